#pragma once

#include <memory>
#include <string>
#include <vector>

#include "log_capture.h"
#include "platform/random.h"
#include "platform/world.h"
#include "temp_settings.h"

// A world stepped frame by frame with a fixed dt, with seeded random draws, a temporary
// settings store and a captured log. Members are torn down world first.
class TestWorld {
 public:
  explicit TestWorld(float dt = 1.0f / 60.0f, std::uint64_t seed = 1) : dt_(dt) {
    engine::Random::Seed(seed);
    world_ = std::make_unique<engine::World>();
  }

  engine::World& world() { return *world_; }
  engine::World* operator->() { return world_.get(); }
  LogCapture& log() { return log_; }
  TempSettings& settings() { return settings_; }
  float dt() const { return dt_; }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i)
      world_->Frame(dt_);
  }
  // Steps until at least `seconds` of real time have gone by.
  void StepSeconds(float seconds) {
    const double until = world_->UnscaledTime() + seconds - 1e-6;
    while (world_->UnscaledTime() < until)
      world_->Frame(dt_);
  }
  // Destroys and recreates the world (the settings store stays open).
  void Restart() {
    world_.reset();
    world_ = std::make_unique<engine::World>();
  }

 private:
  float dt_;
  LogCapture log_;
  TempSettings settings_;
  std::unique_ptr<engine::World> world_;
};

// Records every callback it receives, as "label:Callback", into a shared list.
class CallbackRecorder : public engine::ScriptComponent {
 public:
  CallbackRecorder(std::vector<std::string>* sink, std::string label)
      : sink_(sink), label_(std::move(label)) {}

  void OnCreate() override { Record("OnCreate"); }
  void OnActivate() override { Record("OnActivate"); }
  void OnDeactivate() override { Record("OnDeactivate"); }
  void OnFirstFrame() override { Record("OnFirstFrame"); }
  void OnUpdate() override { Record("OnUpdate"); }
  void OnLateUpdate() override { Record("OnLateUpdate"); }
  void OnPhysicsStep() override { Record("OnPhysicsStep"); }
  void OnDestroyed() override { Record("OnDestroyed"); }

  const std::string& label() const { return label_; }

 private:
  void Record(const char* what) { sink_->push_back(label_ + ":" + what); }

  std::vector<std::string>* sink_;
  std::string label_;
};
