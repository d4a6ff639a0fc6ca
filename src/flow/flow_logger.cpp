/*
 * Turns game events and watched state into text lines for the sink given at construction. Two
 * sources feed it: event handlers write a line when an event arrives, and the late update compares
 * boss bars, the ball duel and five screens with what was last written, so it writes differences
 * only. The section start event begins an attempt: it clears the loss flag and the crowned racer
 * and picks the boss bars that later frames watch. The level number used in win and loss lines is
 * taken earlier, when the sections are created.
 */
#include "flow/flow_logger.h"

#include <string>
#include <utility>
#include <vector>

#include "characters/duel/duel_characters.h"
#include "characters/input/health.h"
#include "flow/game_manager.h"
#include "flow/level_section_spawner.h"
#include "hud/gui_manager.h"
#include "hud/widgets/hud_widgets.h"
#include "platform/format.h"
#include "platform/instance_list.h"
#include "platform/ui/canvas.h"
#include "weapons/balls/tennis_ball.h"

namespace {

namespace names = GameEventNames;

// Whether the objects from `screen` up and their components are the ones `ids` was made of.
// Ids are never reused, so equal ids are the same objects.
bool SameChain(const engine::SceneObject& screen, const std::vector<int>& ids) {
  // `ids` holds, per object from the screen up, its id, its component count and the component ids.
  // A screen with two components under a bare parent takes 4 + 2 = 6 entries.
  std::size_t i = 0;
  for (const engine::SceneObject* o = &screen; o != nullptr; o = o->Parent()) {
    const auto& components = o->Components();
    // The size test comes first so that the reads after it stay inside `ids`; an empty list, as in
    // a new look, fails here at once.
    if (ids.size() < i + 2 + components.size() || ids[i] != o->InstanceId() ||
        ids[i + 1] != static_cast<int>(components.size())) {
      return false;
    }
    i += 2;
    for (const auto& c : components) {
      if (ids[i++] != c->InstanceId()) return false;
    }
  }
  // Entries left over mean the chain has become shorter, for example because the screen lost a
  // parent.
  return i == ids.size();
}

}  // namespace

FlowLogger::FlowLogger(Sink sink) : sink_(std::move(sink)) {
  ListenTo<MMGameEvent>(this);
  ListenTo<ObjectCutEvent>(this);
}

void FlowLogger::OnMMEvent(ObjectCutEvent e) {
  if (!sink_) return;
  sink_(engine::Format("cut {0}: lower {1} upper {2} triangles", e.name, e.lowerTriangles,
                       e.upperTriangles));
}

// The first matching branch ends the chain. Branches with an extra condition fall through when it
// fails, so a repeated crown or a game over for someone other than the player writes nothing.
void FlowLogger::OnMMEvent(MMGameEvent e) {
  if (!sink_) return;
  const engine::Text& name = e.EventName;
  if (name == names::SectionCreated) {
    LevelBuilt();
  } else if (name == names::SectionStart) {
    lost_ = false;
    // Forgetting the leader lets the first crown of a new attempt make a line even when the same
    // racer led the last one.
    crowned_.clear();
    sink_("SectionStart");
    WatchBossBars();
  } else if (name == names::GOTONEXTSEC) {
    const LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance();
    sink_(engine::Format("section {0} start ({1}, {2}, {3})",
                         builder != nullptr ? builder->CurSectionNum : -1, e.EventPos.x,
                         e.EventPos.y, e.EventPos.z));
  } else if (name == names::SectionCompleted) {
    // A completion after the loss of the attempt wins nothing (the game manager ignores it).
    if (!lost_) sink_(engine::Format("won level {0}", level_));
  } else if (name == names::GameOver && e.EventValue == "Player" && !lost_) {
    // Holds until the next section start: further player game overs in the same attempt write no
    // line, and neither does a completion.
    lost_ = true;
    sink_(engine::Format("lost level {0}", level_));
  } else if (name == names::BOMBCOLLECTED) {
    sink_(engine::Format("bomb collected {0}", e.EventValue.str()));
  } else if (name == names::INDROPAREA) {
    sink_("drop area entered");
  } else if (name == names::BOMBExlpoded) {
    sink_("dropped bomb exploded");
  } else if (name == names::BOMBLOST) {
    sink_("bomb lost");
  } else if (name == names::MOVEBOMBS) {
    sink_("rockets dropped");
  } else if (name == names::CANADDNEWROCKET) {
    sink_("rocket placed");
  } else if (name == names::FIREROCKET) {
    sink_("rockets fired");
  } else if (name == names::RELEASEBOMB) {
    sink_("plane bomb released");
  } else if (name == names::STARTMISSLE) {
    sink_("missile launched");
  } else if (name == names::PLANEHITTED) {
    sink_("plane hit");
  } else if (name == names::RAGDOLLDOWN) {
    sink_(engine::Format("fall {0}", e.EventValue.str()));
  } else if (name == names::CROWN && !(e.EventValue == crowned_)) {
    crowned_ = e.EventValue.str();
    sink_("crown " + crowned_);
  } else if (name == names::TRIGGERTIMER) {
    sink_("elimination countdown " + e.EventValue.str());
  } else if (name == names::ELEMINATE) {
    sink_("eliminated " + e.EventValue.str());
  } else if (name == names::CROSSEDLINE) {
    sink_("finish crossed");
  } else if (name == names::ADDTUBE || name == names::LostTube) {
    sink_(engine::Format("{0} {1}", name == names::ADDTUBE ? "tube added" : "tube lost",
                         e.EventValue.str()));
  } else if (name == names::ISLANDAREA) {
    sink_("island reached");
  } else if (name == names::GOALGUARDDOWNN) {
    sink_("guard down");
  } else if (name == names::TARGETDOWN) {
    sink_("house down");
  } else if (name == names::KickVikingFromShip) {
    sink_("crew member overboard");
  }
}

void FlowLogger::LevelBuilt() {
  const LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance();
  if (builder == nullptr) return;
  // Kept in a member so that win and loss lines name the level that was built, even if the
  // manager's number has moved on by then.
  level_ = Korvani::Tools::MyGameManager::CurLevelNum;
  std::string line = engine::Format("level {0} built:", level_);
  for (const auto& ref : builder->listSections) {
    // A reference whose object is gone yields null and is left out of the line.
    if (const engine::SceneObject* s = ref.Get()) {
      line += engine::Format(" {0}@{1}", s->Name(), s->LocalPosition().z);
    }
  }
  line += engine::Format(" points {0}", builder->CurrentLevelData.PointsToSolve);
  sink_(line);
}

void FlowLogger::WatchBossBars() {
  // The list is made anew for each attempt. Bars that become active later in the attempt are not
  // added.
  bars_.clear();
  // Most levels have no boss bar: the world is walked (for its order) only when several are live.
  engine::World& world = engine::World::Get();
  const auto [only, count] = engine::InstanceList<ZINTProgressBar>::Find(
      world, [](const ZINTProgressBar& bar) { return bar.Owner().ActiveInHierarchy(); });
  // The health at the start is stored without a line, so only a later difference is reported. With
  // no live bar the list stays empty and the per-frame check costs nothing.
  if (count == 1) bars_.push_back({only, only->GetCurHealth()});
  if (count <= 1) return;
  for (ZINTProgressBar* bar : world.FindObjectsOfType<ZINTProgressBar>()) {
    bars_.push_back({bar, bar->GetCurHealth()});
  }
}

void FlowLogger::BossBarsChanged() {
  for (WatchedBar& w : bars_) {
    const ZINTProgressBar* bar = w.bar.Get();
    // Values are compared once per frame, so several hits within one frame give one line with the
    // final health. A destroyed bar reads as null and is passed over.
    if (bar == nullptr || bar->GetCurHealth() == w.health) continue;
    w.health = bar->GetCurHealth();
    sink_(engine::Format("boss hit, health {0}", w.health));
  }
}

void FlowLogger::OnLateUpdate() {
  if (!sink_) return;
  // Bars and duel come before the HUD lookup because they need no HUD; without one, only the
  // screens go unwatched.
  BossBarsChanged();
  WatchDuel();
  const auto* hud = Korvani::Tools::GUIManager::TryInstance();
  if (hud == nullptr) return;
  const engine::Canvas* hudCanvas = hud->HUDMainCanvas.Get();
  // The order must match `kNames`, and each index also selects the entry in `shown_` and `looks_`.
  // A missing screen is null and counts as hidden.
  const std::array<const engine::SceneObject*, 5> screens{
      hud->CanvasStartScreen.Get(), hudCanvas != nullptr ? &hudCanvas->Owner() : nullptr,
      hud->CanvasLevelScreen.Get(), hud->CanvasWonScreen.Get(), hud->DeathScreen.Get()};
  static constexpr std::array<const char*, 5> kNames{"start", "HUD", "level", "won", "death"};
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const int now = Visible(screens[i], looks_[i]) ? 1 : 0;
    // `shown_` starts at -1, which equals neither 0 nor 1, so the first pass writes a line for all
    // five screens, hidden ones included.
    if (now == shown_[i]) continue;
    shown_[i] = now;
    sink_(engine::Format("screen {0} {1}", kNames[i], now == 1 ? "shown" : "hidden"));
  }
}

bool FlowLogger::Visible(const engine::SceneObject* screen, ScreenLook& look) {
  if (screen == nullptr || !screen->ActiveInHierarchy()) return false;
  const std::uint64_t changes = engine::SceneObject::HierarchyChanges();
  const bool unchanged = screen->InstanceId() == look.screenId && changes == look.hierarchyChanges;
  look.screenId = screen->InstanceId();
  look.hierarchyChanges = changes;
  // The full comparison runs only if the screen or the change counter differs from the last look.
  // The cached canvas and groups are raw pointers, so they must be found again whenever the chain
  // differs, before anything below reads them.
  if (!unchanged && !SameChain(*screen, look.ids)) {
    look.ids.clear();
    look.groups.clear();
    for (const engine::SceneObject* o = screen; o != nullptr; o = o->Parent()) {
      look.ids.push_back(o->InstanceId());
      look.ids.push_back(static_cast<int>(o->Components().size()));
      for (const auto& c : o->Components())
        look.ids.push_back(c->InstanceId());
      // Groups are stored from the screen upward; the alpha loop relies on that order to stop at
      // the right one.
      o->ForEachComponent<engine::CanvasGroup>(
          [&](const engine::CanvasGroup& g) { look.groups.push_back(&g); });
    }
    look.canvas = screen->GetComponent<engine::Canvas>();
  }
  // Enabled flags and alphas can change without a hierarchy change, so they are read afresh on
  // each call and never cached.
  if (look.canvas == nullptr || !look.canvas->Enabled()) return false;
  // The product engine::CanvasGroup::EffectiveAlpha makes, over the groups found.
  float alpha = 1.0f;
  // Alphas of 0.5 and 0 multiply to 0, which is hidden. If the nearer group ignores its parents,
  // the loop stops there and the result is 0.5, which is shown. A disabled group is skipped
  // together with its ignore flag.
  for (const engine::CanvasGroup* g : look.groups) {
    if (!g->Enabled()) continue;
    alpha *= g->Alpha();
    if (g->IgnoreParentGroups()) break;
  }
  return alpha > 0.0f;
}

void FlowLogger::WatchDuel() {
  const PlayerSwipeMove* player = PlayerSwipeMove::TryInstance();
  const ShootProjectile* cannon = ShootProjectile::TryInstance();
  if (player == nullptr || cannon == nullptr) return;
  const engine::SceneObject* served = cannon->CurrentBall.Get();
  const Ball* ball = served != nullptr ? served->GetComponent<Ball>() : nullptr;
  if (ball != nullptr) {
    // A serve is either a different ball or the same ball back in play after being out. A new ball
    // that is still inactive writes nothing yet; its id and out state are stored below, and the
    // serve line comes once it turns active.
    const bool fresh = served->InstanceId() != ballId_ || (ballOut_ && !ball->inactive);
    if (fresh && !ball->inactive) {
      sink_("serve");
      // Each serve starts from "not hit by the player", so a first player hit is a change even if
      // the previous ball ended with one.
      playerHit_ = false;
    }
    // Only a switch of the flag makes a line, and the damage is the hitter's amount at the time of
    // this check.
    if (ball->playerHit != playerHit_) {
      const OponnentTennis* opponent = player->OpponentScript.Get();
      sink_(ball->playerHit ? engine::Format("player hit {0}", player->DamangeAmount)
                            : engine::Format("opponent hit {0}",
                                             opponent != nullptr ? opponent->DamangeAmount : 0));
      playerHit_ = ball->playerHit;
    }
    ballId_ = served->InstanceId();
    ballOut_ = ball->inactive;
  }
  const OponnentTennis* opponent = player->OpponentScript.Get();
  const std::array<const Korvani::Tools::Health*, 2> healths{
      player->_health.Get(), opponent != nullptr ? opponent->_health.Get() : nullptr};
  static constexpr std::array<const char*, 2> kSides{"player", "opponent"};
  for (std::size_t i = 0; i < healths.size(); ++i) {
    if (healths[i] == nullptr || healths[i]->CurrentHealth == health_[i]) continue;
    // A stored -1 means no health was seen yet: the first value is kept silently. A first reading
    // of 100 writes nothing, and a later 80 writes "player health 80".
    if (health_[i] >= 0)
      sink_(engine::Format("{0} health {1}", kSides[i], healths[i]->CurrentHealth));
    health_[i] = healths[i]->CurrentHealth;
  }
}
