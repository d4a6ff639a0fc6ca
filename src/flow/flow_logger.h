#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "flow/game_events.h"
#include "platform/component.h"
#include "weapons/blades/splitter.h"

// Writes one line per level-flow event to a sink: level built (its number, sections and their
// z), screen shown or hidden, "SectionStart", section changes, every change of a boss health
// bar, win and loss, and the bombs' collections, drop-area entries, blasts and the falls they
// cause; in the ball duel, each serve, hit and change of health; in the island raid, the island
// reached, each guard and house down and each crew member thrown overboard.
class ZINTProgressBar;
namespace engine {
class Canvas;
class CanvasGroup;
}  // namespace engine

class FlowLogger : public engine::ScriptComponent,
                   public engine::IEventListener<MMGameEvent>,
                   public engine::IEventListener<ObjectCutEvent> {
 public:
  using Sink = std::function<void(std::string_view line)>;

  explicit FlowLogger(Sink sink);

  void OnMMEvent(MMGameEvent e) override;
  void OnMMEvent(ObjectCutEvent e) override;
  // Screens are watched once per frame, after the fades of the frame have run.
  void OnLateUpdate() override;

 private:
  void LevelBuilt();
  void WatchBossBars();
  void BossBarsChanged();
  void WatchDuel();
  // What decides whether a screen shows: its canvas and the groups from it up. Finding them
  // takes a type check of every component on the way (the interface root's manager is a costly
  // one to rule out), so they are found again only when an object from the screen up, or the
  // list of its components, is not the one seen last. While no object anywhere changed its
  // parent or components, even that comparison is skipped.
  struct ScreenLook {
    int screenId = 0;
    std::uint64_t hierarchyChanges = 0;
    // Per object from the screen up: its id, its number of components and their ids.
    std::vector<int> ids;
    const engine::Canvas* canvas = nullptr;
    std::vector<const engine::CanvasGroup*> groups;
  };
  bool Visible(const engine::SceneObject* screen, ScreenLook& look);

  Sink sink_;
  int level_ = 0;
  bool lost_ = false;
  // The racer crowned last, so that only a change of leader makes a line.
  std::string crowned_;
  // Per screen: -1 not seen yet, 0 hidden, 1 shown.
  std::array<int, 5> shown_{-1, -1, -1, -1, -1};
  std::array<ScreenLook, 5> looks_;
  // The boss bars of the attempt with the health last written.
  struct WatchedBar {
    engine::Ref<ZINTProgressBar> bar;
    float health;
  };
  std::vector<WatchedBar> bars_;
  // The duel as last seen: the ball in play, whether it was out of play, who hit it last,
  // the two healths (-1: not seen).
  int ballId_ = 0;
  bool ballOut_ = true;
  bool playerHit_ = false;
  std::array<int, 2> health_{-1, -1};
};
