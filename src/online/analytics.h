#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "flow/game_events.h"
#include "platform/component.h"
#include "platform/singleton.h"

// Where progression reports and the app activation go. There is no analytics or social
// service behind them: the game's sinks write to the developer log and a flow line; nothing
// is sent anywhere.
enum class ProgressionStatus { Start, Complete, Fail };

class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  virtual void Initialize() = 0;
  virtual void Progression(ProgressionStatus status, std::string_view name) = 0;
};

class SocialSink {
 public:
  virtual ~SocialSink() = default;
  virtual bool IsInitialized() const = 0;
  virtual void Init(std::function<void()> onInit, std::function<void(bool)> onHideUnity) = 0;
  virtual void ActivateApp() = 0;
};

// The game's sinks: one log line per call, and the same line to `flowLine` when set.
class LogAnalyticsSink final : public AnalyticsSink, public SocialSink {
 public:
  std::function<void(std::string_view)> flowLine;

  void Initialize() override;
  void Progression(ProgressionStatus status, std::string_view name) override;
  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> onInit, std::function<void(bool)> onHideUnity) override;
  void ActivateApp() override;

 private:
  void Line(std::string_view line);
  bool initialized_ = false;
};

// The sinks in use: the game's own unless a test put others in place (nullptr restores them).
AnalyticsSink& Analytics();
SocialSink& Social();
LogAnalyticsSink& GameSinks();
void SetAnalyticsSink(AnalyticsSink* sink);
void SetSocialSink(SocialSink* sink);

// Reports level starts, completions and failures under its own level counter.
class GameAnal : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  GameAnal();

  int CurLevel = 1;  // kept under "TrackedLevel"

  void OnCreate() override;
  void OnMMEvent(MMGameEvent e) override;
};

// Reports the app's activation to the social service. It lives and dies with its scene.
class FaceBookMgr : public engine::GlobalSingleton<FaceBookMgr> {
 public:
  void OnCreate() override;

 protected:
  // Its own creation step: not registered, not kept across scene loads.
  void PreCreate() override {}

 private:
  void InitCallback();
  static void OnHideUnity(bool isGameShown);
};
