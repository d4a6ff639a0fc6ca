#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "flow/game_events.h"
#include "hud/widgets/fill_bars.h"
#include "platform/routine.h"
#include "platform/singleton.h"
#include "platform/ui/graphics.h"

class AutoMove;

// A racer's progress bar under its id, in the order the bars were registered.
using RankedBar = std::pair<std::string, engine::Ref<Korvani::Tools::FillBarWidget>>;

// Orders the bars highest progress first; equal progress keeps the given order.
void SortByProgress(std::vector<RankedBar>& bars);

// Ranks the racers by their HUD progress bars, lists the bars in race order, crowns the leader
// and tells the eliminator who is last.
class RankingManager : public engine::GlobalSingleton<RankingManager>, public MMGameEventListener {
 public:
  RankingManager();

  // The HUD's bars; taken from the HUD before the first frame when none are set.
  std::vector<engine::Ref<Korvani::Tools::FillBarWidget>> allProgressBars;
  // The racers still in the race, in registration order.
  std::vector<RankedBar> players;
  std::vector<RankedBar> sortedPlayer;

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;

  engine::TimedRoutine CheckRanking();

 private:
  // Every bar under its id, once; the level's kill bar is not a racer.
  void RegisterAll();
  void Eliminate(const std::string& id);
};

// The crown over the racer that leads.
class CrownCntrl : public engine::ScriptComponent, public MMGameEventListener {
 public:
  CrownCntrl();

  engine::Ref<engine::SceneObject> Crown;
  std::string PlName = "Player1";
  engine::Ref<engine::SceneObject> rootTrans;

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;
};

// The countdown of an elimination phase; at zero the racer in last place is out.
class EliminateScript : public engine::GlobalSingleton<EliminateScript>,
                        public MMGameEventListener {
 public:
  EliminateScript();

  engine::Ref<engine::TextLabel> UITimeLeft;
  engine::Ref<engine::TextLabel> UIPlayerToKill;
  engine::Ref<engine::SceneObject> UIPanelGO;
  std::string lastPosPlayer;
  int curSecond = 0;
  engine::Ref<engine::Image> UIPanelImg;

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;

  engine::TimedRoutine StartTimerFrom(float time, std::function<void()> onFinishEvent, float delay);

 private:
  void ShowWhoIsLast();
};

// A runner's place among all auto runners, as "# N", refreshed every few frames.
class PosRankingMgr : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> RootTrans;
  std::vector<engine::Ref<AutoMove>> AllPlayers;
  engine::Ref<engine::TextLabel> UIRanking;
  float RefreshFrameRate = 100.0f;
  std::vector<engine::Ref<AutoMove>> sortedPlayer;
  int lastPos = 0;

  void OnFirstFrame() override;

 private:
  engine::TimedRoutine Refresh();
};
