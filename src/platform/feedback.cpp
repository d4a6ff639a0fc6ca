/*
 * Plays and stops a bundle's effect steps and tracks how long it counts as playing. Play and
 * PlayAt meet in PlayInternal, which prepares the player if needed, runs the enabled steps and
 * sets the end time that IsPlaying compares with the world's clock. While recording is on, it also
 * adds a record to one list shared by all players.
 */
#include "platform/feedback.h"

#include <algorithm>

#include "platform/world.h"

namespace engine {
namespace {

bool g_recording = false;

std::vector<FeedbackPlayRecord>& Records() {
  static std::vector<FeedbackPlayRecord> records;
  return records;
}

}  // namespace

void FeedbackPlayer::Prepare(const Object* owner) {
  prepared_ = true;
  // The given owner wins, then the player's own object; 0 means neither.
  ownerId_ = owner != nullptr ? owner->InstanceId() : OwnerPtr() ? Owner().InstanceId() : 0;
}

void FeedbackPlayer::Play() {
  PlayInternal(false, OwnerPtr() ? Owner().Position() : Vec3(0.0f));
}

void FeedbackPlayer::PlayAt(const Vec3& position) {
  PlayInternal(true, position);
}

void FeedbackPlayer::PlayInternal(bool atPosition, const Vec3& position) {
  if (!prepared_) Prepare(nullptr);
  FeedbackPlayRecord record;
  record.player = OwnerPtr() ? Owner().Name() : std::string();
  record.ownerId = ownerId_;
  record.atPosition = atPosition;
  record.position = position;
  World* world = World::Current();
  record.frame = world ? world->FrameCount() : 0;
  float longest = 0.0f;
  // By index, with the size read again each time, because a step may append to Steps and move its
  // storage.
  for (std::size_t i = 0; i < Steps.size(); ++i) {
    FeedbackStep* step = Steps[i].get();
    if (!step->Active || !step->KindEnabled()) continue;
    record.steps.emplace_back(step->Kind());
    longest = std::max(longest, step->Duration());
    World::Guarded("feedback step", [&] { step->Play(*this, position); });
  }
  if (world) playingUntil_ = world->Time() + longest;
  if (g_recording) Records().push_back(std::move(record));
}

void FeedbackPlayer::Stop() {
  playingUntil_ = -1.0;
  // By index: a step may add steps while it stops.
  for (std::size_t i = 0; i < Steps.size(); ++i) {
    FeedbackStep* step = Steps[i].get();
    World::Guarded("feedback step stop", [&] { step->Stop(*this); });
  }
}

bool FeedbackPlayer::IsPlaying() const {
  World* world = World::Current();
  // The margin absorbs rounding; a bundle whose longest step lasts 0 seconds does not count as
  // playing.
  return world != nullptr && playingUntil_ >= 0.0 && world->Time() + 1e-5 < playingUntil_;
}

void FeedbackPlayer::SetRecording(bool on) {
  g_recording = on;
}
const std::vector<FeedbackPlayRecord>& FeedbackPlayer::Recording() {
  return Records();
}
void FeedbackPlayer::ClearRecording() {
  Records().clear();
}

}  // namespace engine
