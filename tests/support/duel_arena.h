#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "characters/duel/duel_characters.h"
#include "characters/input/health.h"
#include "content/duel_level.h"
#include "flow/game_events.h"
#include "flow/object_pooler.h"
#include "platform/physics/physics.h"
#include "platform/time_scale.h"
#include "support/event_tape.h"
#include "support/test_world.h"
#include "weapons/balls/tennis_ball.h"

// Lines of the captured log that contain `part`.
inline int LogLines(TestWorld& tw, std::string_view part) {
  const auto& lines = tw.log().lines();
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
    return l.text.find(part) != std::string::npos;
  }));
}

// The duel's court without the level flow: the general pool with the ball, the time-scale
// manager, the player at the origin, the opponent 14 ahead and the cannon, as the default level
// authors them. The two characters have found each other once it is made.
class DuelArena {
 public:
  explicit DuelArena(TestWorld& tw) : tw_(tw) {
    engine::Physics::ResetSettings();
    tw->SetFixedDeltaTime(1.0f / 60.0f);
    ball = content::DuelBallTemplate();
    engine::SceneObject* pooler = tw->CreateObject("Pooler");
    pooler->SetActive(false);
    pool = pooler->AddComponent<ObjectPooler>();
    pool->parentPooledObj = tw->CreateObject("Pooled", pooler);
    pool->itemsToPool = {{ball, 2, true, true}};
    pooler->SetActive(true);
    time = tw->CreateObject("TimeScale")->AddComponent<engine::TimeScaleManager>();
    engine::SceneObject* court = tw->CreateObject("Court");
    court->SetActive(false);
    engine::SceneObject* ground = tw->CreateObject("Ground", court);
    ground->SetTag("Ground");
    // Long enough for the strongest shot to land on it.
    ground->SetLocalPosition(engine::Vec3(0.0f, -0.5f, 40.0f));
    ground->AddComponent<engine::BoxCollider>()->SetSize(engine::Vec3(60.0f, 1.0f, 120.0f));
    engine::SceneObject* p = content::AuthorDuelPlayer(*court, engine::Vec3(0.0f));
    engine::SceneObject* o = content::AuthorDuelOpponent(*court, engine::Vec3(0.0f, 0.0f, 14.0f));
    cannon = content::AuthorDuelCannon(*court, engine::Vec3(3.0f, 0.0f, 12.0f), *p, ball)
                 ->GetComponent<ShootProjectile>();
    court->SetActive(true);
    player = p->GetComponent<PlayerSwipeMove>();
    opponent = o->GetComponent<OponnentTennis>();
    MMGameEvent::Trigger(GameEventNames::SectionCreated);
    tw_.StepSeconds(0.6f);
  }

  Korvani::Tools::Health& PlayerHealth() const { return *player->_health.Get(); }
  Korvani::Tools::Health& OpponentHealth() const { return *opponent->_health.Get(); }

  // A ball from the pool, switched on at `at` and handed to both characters, at rest.
  engine::SceneObject* TakeBall(const engine::Vec3& at) {
    engine::SceneObject* b = pool->GetPooledObjectByName(ball->name);
    b->SetParent(nullptr);
    b->SetPosition(at);
    b->SetActive(true);
    player->SetBall(b);
    opponent->SetBall(b);
    return b;
  }

  // Steps until `done` holds or `seconds` of real time have gone by; whether it held.
  template <class F>
  bool StepUntil(F done, float seconds) {
    const double until = tw_->UnscaledTime() + seconds;
    while (!done()) {
      if (tw_->UnscaledTime() >= until) return false;
      tw_.Step();
    }
    return true;
  }

  engine::TemplatePtr ball;
  ObjectPooler* pool = nullptr;
  engine::TimeScaleManager* time = nullptr;
  PlayerSwipeMove* player = nullptr;
  OponnentTennis* opponent = nullptr;
  ShootProjectile* cannon = nullptr;

 private:
  TestWorld& tw_;
};
