/*
 * Keeps the boat's crew count and runs the raid that grows out of it, coordinated through game
 * events. BoatController raises mVikingCollected as characters fall and lowers it as spikes hit
 * the ship; on ISLANDAREA, SpanwerAttackersMgr reads that count and lands one raider more. After
 * ATTAAACK the SimpleMoveTo units run: a finished enemy run ends the game, while a raider goes on
 * to wreck houses. A raider touched by an enemy falls and raises PLAYERDOWN, and the last such
 * loss raises GameOver. SectionPrepare clears the landed raiders, and a restart makes
 * PlayerSpawnerControl place its players anew.
 */
#include "characters/raid/raid_manager.h"

#include <memory>

#include "characters/ragdoll/markers.h"
#include "characters/ragdoll/ragdoll.h"
#include "characters/raid/raid_units.h"
#include "flow/level_section_spawner.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "platform/bound_event.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/tween/delayed_callback.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"

namespace names = GameEventNames;
using engine::SceneObject;
using engine::Vec3;

namespace {

// The raiders landed at the spawn point stand in a row this far apart along x.
constexpr float kRaiderSpacing = 1.2f;

bool IsPlayerValue(const MMGameEvent& e) {
  return e.EventValue == "Player";
}

SceneObject* CurrentRootSection() {
  const LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance();
  return builder != nullptr ? builder->CurrentLevelData.rootSection.Get() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// SpanwerAttackersMgr

SpanwerAttackersMgr::SpanwerAttackersMgr() {
  ListenTo<MMGameEvent>(this);
}

void SpanwerAttackersMgr::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::PLAYERDOWN) {
    // mPlayersSpawned is the number of raiders still to lose: after a landing of 3, the third
    // PLAYERDOWN brings it to 0 and raises GameOver.
    mPlayersSpawned -= 1;
    if (mPlayersSpawned <= 0) MMGameEvent::Trigger(names::GameOver, engine::ValueText("Player"));
  } else if (n == names::GameOver && IsPlayerValue(e)) {
    enemyAttackers.clear();
  } else if (n == names::SectionPrepare) {
    MMObjectPooler* pool = MMObjectPooler::Instance.Get();
    for (const auto& ref : spawnedAttackers) {
      SceneObject* o = ref.Get();
      if (o == nullptr) continue;
      if (pool != nullptr) {
        pool->RemoveSceneObjectFromPool(o, true);
      } else {
        engine::Destroy(o);
      }
    }
    spawnedAttackers.clear();
    enemyAttackers.clear();
  } else if (n == names::ISLANDAREA) {
    if (const SceneObject* root = CurrentRootSection()) {
      if (const auto* spawn = root->GetComponentInChildren<TypeSpawnPoint>(true))
        mSpawnPosition = spawn->Owner().Position();
    }
    const BoatController* boat = mBoatController.Get();
    if (boat == nullptr) {
      engine::Log::Error("SpanwerAttackersMgr: no boat to count the crew of");
      return;
    }
    // The same plus one as on the boat's label: with 4 collected, 5 raiders are asked for. The
    // one-second wait matches the delay after which BoatController hides its crew on the same
    // event.
    StartRoutine(SetAttackers(boat->mVikingCollected + 1, 1.0f));
  }
}

engine::TimedRoutine SpanwerAttackersMgr::SetAttackers(int n, float wait) {
  engine::Log::Info("LETS SPAWN ATTACKERS: " + engine::ToText(n));
  // Set before the wait, so the loss count is ready before the first raider lands.
  mPlayersSpawned = n;
  co_await engine::WaitSeconds{wait};
  newPos = mSpawnPosition;
  if (n <= 0) {
    engine::Log::Error("No Bots Collected to spawn..");
    co_return;
  }
  SpawnAttackers(n);
}

void SpanwerAttackersMgr::SpawnAttackers(int n) {
  // The raiders are taken from the section pool and listed as they land, so the guards find
  // them and the loss test counts them; "SectionPrepare" destroys them with the list.
  MMObjectPooler* pool = MMObjectPooler::Instance.Get();
  if (!mSpawnPrefab || pool == nullptr) {
    engine::Log::Error("SpanwerAttackersMgr: no raider template or section pool to land from");
    return;
  }
  // Moves the start back by half the row's width, which centres the row on the spawn point: 4
  // raiders stand at -1.8, -0.6, 0.6 and 1.8 from it.
  newPos.x -= 0.5f * kRaiderSpacing * static_cast<float>(n - 1);
  for (int i = 0; i < n; ++i) {
    SceneObject* raider = pool->GetPooledByName(mSpawnPrefab->name);
    if (raider == nullptr) {
      engine::Log::Warning("SpanwerAttackersMgr: the section pool has no free raider");
      return;
    }
    raider->SetParent(Owner().Parent(), true);
    raider->SetPosition(newPos);
    raider->SetRotation(Owner().Rotation());
    raider->SetActive(true);
    spawnedAttackers.emplace_back(raider);
    newPos.x += kRaiderSpacing;
  }
}

// ---------------------------------------------------------------------------------------------
// SimpleMoveTo

SimpleMoveTo::SimpleMoveTo() {
  ListenTo<MMGameEvent>(this);
  static const bool registered = (RegisterOperations(), true);
  (void)registered;
}

void SimpleMoveTo::RegisterOperations() {
  engine::RegisterOperation<SimpleMoveTo>("OnCompletetRun", &SimpleMoveTo::OnCompletetRun);
}

void SimpleMoveTo::OnFirstFrame() {
  localTrans = OwnerPtr();
  engine::PrepareIfSet(feedBackHit, &Owner());
  if (!mCharAnim) mCharAnim = GetComponent<engine::AnimationController>();
}

void SimpleMoveTo::OnMMEvent(MMGameEvent e) {
  // A fallen unit obeys no more attack signals.
  if (e.EventName != names::ATTAAACK || isDead) return;
  if (engine::AnimationController* a = Anim()) a->SetBool("Run", true);
  DOMoveMe(e.EventPos);
}

// A point closer than 0.00001 to the origin (1e-10 is compared with the squared length) counts as
// no target; the unit then heads for its local position multiplied by mMoveZValue. The tween is
// kept in mCurrentRunTween so that a fall can stop it.
void SimpleMoveTo::DOMoveMe(const Vec3& point) {
  const Vec3 target =
      glm::dot(point, point) < 1e-10f ? Owner().LocalPosition() * mMoveZValue : point;
  mCurrentRunTween = engine::ValueTween::Move(Owner(), target, mDuration);
  mCurrentRunTween.OnComplete([this] { OnCompletetRun(); });
}

// The end of the run depends on the tag: an enemy ends the game, a raider lists the section's
// houses and starts on them. Units with other tags just stop running.
void SimpleMoveTo::OnCompletetRun() {
  if (engine::AnimationController* a = Anim()) a->SetBool("Run", false);
  if (Owner().CompareTag("Enemy")) {
    MMGameEvent::Trigger(names::GameOver, engine::ValueText("Player"));
  } else if (Owner().CompareTag("Player")) {
    std::vector<engine::Ref<HausHelper>> houses;
    if (const SceneObject* root = CurrentRootSection()) {
      for (HausHelper* h : root->GetComponentsInChildren<HausHelper>(true))
        houses.emplace_back(h);
    }
    houseRoutine_ = StartRoutine(CheckNextHaus(std::move(houses), 1.0f));
  }
}

// Takes the list by value because the coroutine goes on after its caller has returned; a reference
// would point at a vector that is gone.
engine::TimedRoutine SimpleMoveTo::CheckNextHaus(std::vector<engine::Ref<HausHelper>> houses,
                                                 float wait) {
  while (true) {
    if (engine::AnimationController* a = Anim()) a->SetBool("Run", true);
    co_await engine::WaitSeconds{wait};
    engine::Ref<HausHelper> house;
    // Searched from the front again on each round, so houses wrecked by others in the meantime are
    // skipped.
    for (const auto& h : houses) {
      if (h && !h->HausIsDestoryed) {
        house = h;
        break;
      }
    }
    if (!house) co_return;
    // Shared with the move's completion, which may outlive a stopped routine.
    auto reached = std::make_shared<bool>(false);
    // The upper bound is exclusive, so the offset is -2, -1, 0 or 1 along x, which helps to spread
    // raiders sharing a house.
    const Vec3 goal = house->Owner().Position() +
                      Vec3(static_cast<float>(engine::Random::Range(-2, 2)), 0.0f, 0.0f);
    engine::ValueTween::LookAt(Owner(), goal, 0.5f);
    // The run to the house is the unit's running move too: a fall stops it.
    mCurrentRunTween = engine::ValueTween::Move(Owner(), goal, 2.0f);
    mCurrentRunTween.OnComplete([this, reached] {
      if (engine::AnimationController* a = Anim()) a->SetBool("Attack", true);
      *reached = true;
    });
    while (house && !house->HausIsDestoryed) {
      // Nothing is damaged before the run ends. After that each blow costs 1 and follows thirty
      // end-of-frame waits, about half a second at 60 frames per second.
      if (*reached) {
        for (int i = 0; i < 30; ++i)
          co_await engine::WaitEndOfFrame{};
        if (!house) break;
        house->Damage(1);
      }
      co_await engine::NextFrame{};
    }
    if (house) engine::Log::Info(engine::Format("{0} got Destroyed.", house->Owner().Name()));
    wait = 1.0f;
  }
}

// Each unit handles its own fall: it acts when the two tags are Player and Enemy, in either order,
// and isDead keeps a second touch from reporting the fall again.
void SimpleMoveTo::OnTriggerEnter(engine::Collider& other) {
  if (isDead) return;
  const SceneObject& o = other.Owner();
  const bool mine = Owner().CompareTag("Player");
  if (!((o.CompareTag("Enemy") && mine) || (o.CompareTag("Player") && Owner().CompareTag("Enemy"))))
    return;
  engine::Log::Info(engine::Format("{0} has Triggered with {1}", Owner().Name(), o.Name()));
  engine::PlayIfSet(feedBackHit);
  // The run has to end here, because a completed enemy run raises GameOver and a completed first
  // run of a raider starts the houses.
  mCurrentRunTween.Pause();
  mCurrentRunTween.Kill();
  isDead = true;
  // A fallen raider wrecks no more houses.
  StopRoutine(houseRoutine_);
  if (engine::Collider* c = mCollider.Get()) c->SetEnabled(false);
  if (engine::AnimationController* a = Anim()) {
    a->SetBool("Attack", true);
    // Picks index 0, 1 or 2, so dieBlendFloat needs at least three entries. The blend is in place
    // a second before the Die trigger is set.
    a->SetFloat("DieBlend", dieBlendFloat[static_cast<std::size_t>(engine::Random::Range(0, 3))]);
  }
  engine::DelayedCallback::Start(this, 1.0f, [this] {
    if (engine::AnimationController* a = Anim()) a->SetTrigger("Die");
  });
  if (Owner().CompareTag("Enemy")) {
    engine::DelayedCallback::Start(this, 2.0f, [] { MMGameEvent::Trigger(names::TARGETDOWN); });
  } else {
    MMGameEvent::Trigger(names::PLAYERDOWN);
  }
}

// ---------------------------------------------------------------------------------------------
// PlayerSpawnerControl

PlayerSpawnerControl::PlayerSpawnerControl() {
  ListenTo<MMGameEvent>(this);
}

void PlayerSpawnerControl::OnFirstFrame() {
  CreatePlayer();
}

void PlayerSpawnerControl::OnMMEvent(MMGameEvent e) {
  if (e.EventName != names::SectionStart || e.EventValue != "RESTART") return;
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  // The old players go back to the pool before CreatePlayer draws from it, so they can be used
  // again.
  for (const auto& ref : allPlayers) {
    if (SceneObject* o = ref.Get(); o != nullptr && pool != nullptr) pool->ReturnToPool(o);
  }
  allPlayers.clear();
  CreatePlayer();
}

void PlayerSpawnerControl::CreatePlayer() {
  if (NumOfPlayers <= 0) return;
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  for (int i = 0; i < NumOfPlayers; ++i) {
    // With XStart -2 and XOffset 2, three players stand at x -2, 0 and 2.
    const float x = XStart + static_cast<float>(i) * XOffset;
    SceneObject* player = pool != nullptr ? pool->GetPooledObjectByTag("Player") : nullptr;
    if (player == nullptr) {
      engine::Log::Warning(
          engine::Format("PlayerSpawnerControl: no free \"Player\" in the pool for player {0}", i));
      return;
    }
    player->SetParent(nullptr, true);
    player->SetPosition(Vec3(x, 0.0f, -10.0f));
    player->SetActive(true);
    allPlayers.emplace_back(player);
  }
}

// ---------------------------------------------------------------------------------------------
// BoatController

BoatController::BoatController() {
  ListenTo<MMGameEvent>(this);
  static const bool registered = (RegisterOperations(), true);
  (void)registered;
}

void BoatController::RegisterOperations() {
  engine::RegisterOperation<BoatController>("KickAllFromShip", &BoatController::KickAllFromShip);
  engine::RegisterOperation<BoatController>("DisableRandomCrew",
                                            &BoatController::DisableRandomCrew);
  engine::RegisterOperation<BoatController, float>("SetPlayerInitSpeed",
                                                   &BoatController::SetPlayerInitSpeed);
}

void BoatController::OnFirstFrame() {
  engine::PrepareIfSet(mFeedBackCollectWiking, &Owner());
  // Inactive members are included, and their order in the list is the order in which they appear
  // on deck.
  if (const SceneObject* crew = mCrewMembersParentTransform.Get()) {
    for (engine::AnimationController* a :
         crew->GetComponentsInChildren<engine::AnimationController>(true))
      allCrewMembersList.emplace_back(a);
  }
  engine::Log::Info("Found CREW: " + engine::ToText(static_cast<int>(allCrewMembersList.size())));
}

void BoatController::ShowMainCrew(bool on) {
  if (SceneObject* m = mMainCrewRagDoll.Get()) m->SetActive(on);
}

void BoatController::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::RAGDOLLDOWN) {
    // The next member to appear sits at index mVikingCollected, and the count goes up afterwards.
    // Once the list is used up, the count still rises without a new figure. The event's value is
    // not looked at, so a fall of any kind counts.
    if (mVikingCollected < static_cast<int>(allCrewMembersList.size())) {
      const auto& member = allCrewMembersList[static_cast<std::size_t>(mVikingCollected)];
      if (member) member->Owner().SetActive(true);
      engine::PlayIfSet(mFeedBackCollectWiking);
    }
    mVikingCollected += 1;
    SetCountAmount();
  } else if (n == names::SectionCreated) {
    mVikingCollected = 0;
    SetCountAmount();
    ShowMainCrew(true);
  } else if (n == names::SectionCompleted || n == names::SectionPrepare) {
    mReady = false;
  } else if (n == names::SectionStart) {
    StartRoutine(DisableShipCrew(0.0f));
    // Spike contacts start to count three seconds after SectionStart.
    engine::DelayedCallback::Start(this, 3.0f, [this] { mReady = true; });
  } else if (n == names::ISLANDAREA) {
    mReady = false;
    ShowMainCrew(false);
    StartRoutine(DisableShipCrew(1.0f));
  } else if (n == names::KickVikingFromShip) {
    engine::Log::Info("VIKING DOWN..");
    // The count drops before DisableRandomCrew, which takes the member at the new count: from 3 to
    // 2 it removes index 2, the last to appear. At 0 there is nobody left to lose.
    if (mVikingCollected > 0) {
      mVikingCollected -= 1;
      SetCountAmount();
      DisableRandomCrew();
    }
  }
}

void BoatController::OnContactEnter(const engine::Contact& contact) {
  SceneObject* o = contact.gameObject.Get();
  if (!mReady || o == nullptr || !o->CompareTag("Spike")) return;
  MMGameEvent::Trigger(names::KickVikingFromShip);
  // Each spike counts once.
  o->SetTag("Untagged");
}

// Hides the figures but leaves mVikingCollected alone, so the raid can still be sized from it.
engine::TimedRoutine BoatController::DisableShipCrew(float wait) {
  co_await engine::WaitSeconds{wait};
  for (const auto& member : allCrewMembersList) {
    if (member) member->Owner().SetActive(false);
  }
}

void BoatController::SetCountAmount() {
  engine::WorldTextLabel* label = mUiVikingCount.Get();
  if (label == nullptr) {
    engine::Log::Error("BoatController: no crew count label");
    return;
  }
  label->SetText(engine::ToText(mVikingCollected + 1));
  SceneObject& o = label->Owner();
  engine::ValueTween::Scale(o, 1.2f, 0.2f).SetEase(engine::TweenEase::OutElastic).OnComplete([&o] {
    engine::ValueTween::Scale(o, 1.0f, 0.1f);
  });
  // The reference is tested when the tween ends, since the label may be gone by then.
  engine::Ref<engine::WorldTextLabel> ref = label;
  engine::ValueTween::ColorTo(*label, engine::Color(1.0f, 1.0f, 1.0f, 1.0f), 0.25f)
      .OnComplete([ref] {
        if (engine::WorldTextLabel* l = ref.Get())
          l->SetColor(engine::Color(1.0f, 0.0f, 1.0f, 1.0f));
      });
  engine::Log::Info("VIKINGS COLLECTED AFTER: " + engine::ToText(mVikingCollected));
}

// The choice is not random: it is the figure at index mVikingCollected, so callers must lower the
// count first. With 5 figures and 7 collected, the losses down to 6 and 5 remove nobody, and the
// next one removes index 4.
void BoatController::DisableRandomCrew() {
  if (mVikingCollected < 0 || mVikingCollected >= static_cast<int>(allCrewMembersList.size()))
    return;
  engine::AnimationController* m =
      allCrewMembersList[static_cast<std::size_t>(mVikingCollected)].Get();
  if (m == nullptr) return;
  SceneObject& member = m->Owner();
  member.SetActive(false);
  MMObjectPooler* pool = MMObjectPooler::Instance.Get();
  SceneObject* r = pool != nullptr && mPrefabVikingRagDoll
                       ? pool->GetPooledByName(mPrefabVikingRagDoll->name)
                       : nullptr;
  if (r == nullptr) {
    engine::Log::Warning("No Ragdoll found to Kick from ship");
    return;
  }
  // Sharing the member's parent is what lets its local position be copied unchanged.
  r->SetParent(member.Parent(), true);
  r->SetLocalPosition(member.LocalPosition());
  r->SetActive(true);
  if (RagdollScript* ragdoll = r->GetComponent<RagdollScript>()) ragdoll->KickMeFromShip();
  engine::Destroy(r, 2.0f);
}

// Empties the deck from the last figure to the first: with 3 collected, indexes 2, 1 and 0 go.
// mReady is cleared first, so spike contacts add no losses of their own.
void BoatController::KickAllFromShip() {
  mReady = false;
  ShowMainCrew(false);
  for (int k = mVikingCollected; k > 0; --k) {
    if (mVikingCollected <= 0) break;
    mVikingCollected -= 1;
    SetCountAmount();
    DisableRandomCrew();
  }
  MMGameEvent::Trigger(names::GameOver, engine::ValueText("Player"));
}
