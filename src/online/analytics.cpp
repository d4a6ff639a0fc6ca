/*
 * Reports level progress and the app's activation to replaceable sinks, which by default are one
 * shared object that writes log lines. Game events reach GameAnal, which turns them into start,
 * complete and fail reports under a level number of its own, kept in the settings store.
 * FaceBookMgr activates the app at once when the social sink is already initialised, and otherwise
 * initialises it first and activates from the callback. Callers go through Analytics() and
 * Social() on each use, so a replaced sink takes effect from the next call.
 */
#include "online/analytics.h"

#include "platform/log.h"
#include "platform/settings_store.h"

namespace {

namespace names = GameEventNames;

constexpr const char* kTrackedLevelKey = "TrackedLevel";

// Null means the game's own sink. The pointers do not own their targets, so a sink set here must
// stay alive until it is replaced or reset with nullptr.
AnalyticsSink* analyticsSink = nullptr;
SocialSink* socialSink = nullptr;

const char* StatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  return "?";
}

}  // namespace

void LogAnalyticsSink::Line(std::string_view line) {
  engine::Log::Info(line);
  // An empty std::function throws when called, so the hook is tested first.
  if (flowLine) flowLine(line);
}

void LogAnalyticsSink::Initialize() {
  Line("analytics initialised");
}

void LogAnalyticsSink::Progression(ProgressionStatus status, std::string_view name) {
  // Level 3 being started gives the line "analytics start Level 3".
  Line("analytics " + std::string(StatusName(status)) + " " + std::string(name));
}

void LogAnalyticsSink::Init(std::function<void()> onInit, std::function<void(bool)>) {
  // The flag is set before the callback runs, because FaceBookMgr::InitCallback asks
  // IsInitialized() and would log a warning instead of activating. The callback runs inside this
  // call, and the second one, for hiding, is dropped.
  initialized_ = true;
  if (onInit) onInit();
}

void LogAnalyticsSink::ActivateApp() {
  Line("social app activated");
}

LogAnalyticsSink& GameSinks() {
  // Built on first use and kept until the program ends, so the initialised flag outlives a scene:
  // a FaceBookMgr created later goes straight to ActivateApp.
  static LogAnalyticsSink sinks;
  return sinks;
}

AnalyticsSink& Analytics() {
  return analyticsSink != nullptr ? *analyticsSink : GameSinks();
}

SocialSink& Social() {
  return socialSink != nullptr ? *socialSink : GameSinks();
}

void SetAnalyticsSink(AnalyticsSink* sink) {
  analyticsSink = sink;
}

void SetSocialSink(SocialSink* sink) {
  socialSink = sink;
}

GameAnal::GameAnal() {
  ListenTo<MMGameEvent>(this);
}

void GameAnal::OnCreate() {
  Analytics().Initialize();
  // The current value is passed as the default, so a first run without a stored number stays at
  // level 1.
  CurLevel = engine::SettingsStore::GetInt(kTrackedLevelKey, CurLevel);
}

void GameAnal::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  const std::string level = "Level " + std::to_string(CurLevel);
  if (name == names::SectionStart) {
    Analytics().Progression(ProgressionStatus::Start, level);
  } else if (name == names::SectionCompleted) {
    // The report uses the text built before the increment: completing level 3 reports "Level 3",
    // then stores 4 for the next start. A game over leaves the number alone, so a retry reports
    // the same level again.
    Analytics().Progression(ProgressionStatus::Complete, level);
    ++CurLevel;
    engine::SettingsStore::SetInt(kTrackedLevelKey, CurLevel);
  } else if (name == names::GameOver) {
    Analytics().Progression(ProgressionStatus::Fail, level);
  }
}

void FaceBookMgr::OnCreate() {
  if (Social().IsInitialized()) {
    Social().ActivateApp();
    return;
  }
  // The callback captures this, so a sink that calls back later must do so while this manager
  // still exists.
  Social().Init([this] { InitCallback(); }, &FaceBookMgr::OnHideUnity);
}

void FaceBookMgr::InitCallback() {
  if (Social().IsInitialized()) {
    Social().ActivateApp();
  } else {
    engine::Log::Warning("The social-network SDK failed to initialise");
  }
}

void FaceBookMgr::OnHideUnity(bool isGameShown) {
  engine::Log::Info(std::string("Game is shown: ") + (isGameShown ? "True" : "False"));
}
