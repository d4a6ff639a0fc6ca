/*
 * Ranks racers and runs the elimination countdown, with the pieces talking mainly through game
 * events. Section start, checkpoint and elimination events make the ranking manager sort the bars
 * a frame later, raise CROWN with the leader's id and hand the last racer's id to the eliminator.
 * TRIGGERTIMER starts the countdown; at zero it raises ELEMINATE with that id, which drops the
 * racer and ranks the rest again. The "#" place label is separate: it compares the runners' world
 * positions instead of their bars.
 */
#include "hud/rankings/rankings.h"

#include <algorithm>
#include <cmath>

#include "characters/runners/runners.h"
#include "flow/game_event_names.h"
#include "hud/gui_manager.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/tween/tween.h"
#include "platform/world.h"

using engine::SceneObject;
using Korvani::Tools::FillBarWidget;
namespace names = GameEventNames;

namespace {

constexpr const char* kPlayerId = "Player1";
// The level's kill-progress bar shares the HUD's bars but is no racer.
constexpr const char* kLevelProgressId = "LEVELPROGRESS";

void SetTextIfSet(const engine::Ref<engine::TextLabel>& label, const std::string& text) {
  if (engine::TextLabel* l = label.Get()) l->SetText(text);
}

}  // namespace

// A bar that is gone counts as 0. Progress A 0.5, B 0.8, C 0.5 gives B, A, C: the stable sort
// leaves the tied A and C as they came.
void SortByProgress(std::vector<RankedBar>& bars) {
  std::stable_sort(bars.begin(), bars.end(), [](const RankedBar& a, const RankedBar& b) {
    const FillBarWidget* x = a.second.Get();
    const FillBarWidget* y = b.second.Get();
    return (x != nullptr ? x->BarProgress() : 0.0f) > (y != nullptr ? y->BarProgress() : 0.0f);
  });
}

// ---------------------------------------------------------------------------------------------
// RankingManager

RankingManager::RankingManager() {
  ListenTo<MMGameEvent>(this);
}

void RankingManager::OnFirstFrame() {
  if (allProgressBars.empty()) {
    if (auto* gui = Korvani::Tools::GUIManager::TryInstance()) allProgressBars = gui->HealthBars;
  }
  RegisterAll();
}

// Rebuilds `players` from allProgressBars, which keeps eliminated racers too, so a new attempt
// starts with the full field.
void RankingManager::RegisterAll() {
  players.clear();
  for (const auto& ref : allProgressBars) {
    FillBarWidget* bar = ref.Get();
    if (bar == nullptr || bar->PlayerID == kLevelProgressId) continue;
    const bool known = std::any_of(players.begin(), players.end(),
                                   [&](const RankedBar& p) { return p.first == bar->PlayerID; });
    // A second bar of one id is skipped so that the bars after it still register.
    if (known) {
      engine::Log::Error("RankingManager: a second progress bar with the id \"" + bar->PlayerID +
                         "\" is skipped");
      continue;
    }
    players.emplace_back(bar->PlayerID, ref);
  }
}

void RankingManager::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionPrepare) {
    // Eliminated racers come back for the next attempt, their bars with them.
    RegisterAll();
    for (const auto& [id, ref] : players) {
      if (FillBarWidget* bar = ref.Get()) bar->Owner().SetActive(true);
    }
  } else if (e.EventName == names::SectionStart || e.EventName == names::CHECKPOS) {
    StartRoutine(CheckRanking());
  } else if (e.EventName == names::ELEMINATE) {
    Eliminate(e.EventValue.str());
    StartRoutine(CheckRanking());
  }
}

// The bar is hidden but stays in allProgressBars, so that SectionPrepare can bring it back; an id
// without a bar changes nothing.
void RankingManager::Eliminate(const std::string& id) {
  for (const auto& ref : allProgressBars) {
    FillBarWidget* bar = ref.Get();
    if (bar != nullptr && bar->PlayerID == id) bar->Owner().SetActive(false);
  }
  std::erase_if(players, [&](const RankedBar& p) { return p.first == id; });
}

engine::TimedRoutine RankingManager::CheckRanking() {
  // CrownCntrl hides its crown on SectionStart. Ranking a frame later puts CROWN after that event,
  // so the leader's crown is not hidden again.
  co_await engine::NextFrame{};
  // Sorting a copy keeps `players` in registration order, which decides ties the same way each
  // time.
  sortedPlayer = players;
  SortByProgress(sortedPlayer);
  for (std::size_t i = 0; i < sortedPlayer.size(); ++i) {
    if (FillBarWidget* bar = sortedPlayer[i].second.Get()) {
      bar->Owner().SetSiblingIndex(static_cast<int>(i));
    }
    // A lone racer is both leader and last; with no racers no CROWN is raised and lastPosPlayer is
    // emptied.
    if (i == 0) MMGameEvent::Trigger(names::CROWN, sortedPlayer[i].first);
  }
  EliminateScript& eliminator = *EliminateScript::Instance();
  eliminator.lastPosPlayer = sortedPlayer.empty() ? std::string() : sortedPlayer.back().first;
}

// ---------------------------------------------------------------------------------------------
// CrownCntrl

CrownCntrl::CrownCntrl() {
  ListenTo<MMGameEvent>(this);
}

void CrownCntrl::OnFirstFrame() {
  rootTrans = Owner().Root();
  if (SceneObject* crown = Crown.Get()) crown->SetActive(false);
}

void CrownCntrl::OnMMEvent(MMGameEvent e) {
  SceneObject* crown = Crown.Get();
  if (crown == nullptr) return;
  if (e.EventName == names::SectionStart) {
    crown->SetActive(false);
  } else if (e.EventName == names::CROWN) {
    crown->SetActive(e.EventValue == PlName);
  }
}

// ---------------------------------------------------------------------------------------------
// EliminateScript

EliminateScript::EliminateScript() {
  ListenTo<MMGameEvent>(this);
}

void EliminateScript::OnFirstFrame() {
  if (SceneObject* panel = UIPanelGO.Get()) panel->SetActive(false);
}

void EliminateScript::ShowWhoIsLast() {
  SetTextIfSet(UIPlayerToKill, lastPosPlayer == kPlayerId ? "YOU" : "PLAYER");
}

void EliminateScript::OnMMEvent(MMGameEvent e) {
  if (e.EventName != names::TRIGGERTIMER) return;
  ShowWhoIsLast();
  if (SceneObject* panel = UIPanelGO.Get()) panel->SetActive(true);
  float length = 0.0f;
  if (!engine::TryParseFloat(e.EventValue, length)) {
    engine::Log::Error("EliminateScript: the countdown length \"" + e.EventValue.str() +
                       "\" is not a number");
    return;
  }
  // The id is read when the countdown ends, not when it starts, so a ranking made meanwhile still
  // decides who is out.
  StartRoutine(StartTimerFrom(
      length, [this] { MMGameEvent::Trigger(names::ELEMINATE, lastPosPlayer); }, 0.0f));
}

// The check for zero sits at the top of each pass, so the finish callback comes in the frame after
// the time runs out, and a length of 0 or less finishes without counting. The callback runs before
// the label is set to zero.
engine::TimedRoutine EliminateScript::StartTimerFrom(float time,
                                                     std::function<void()> onFinishEvent,
                                                     float delay) {
  if (delay > 0.0f) co_await engine::WaitSeconds{delay};
  float t = time;
  int shown = 0;
  for (;;) {
    if (t <= 0.0f) {
      if (onFinishEvent) onFinishEvent();
      SetTextIfSet(UITimeLeft, engine::FormatMinutesSeconds(0.0f));
      co_return;
    }
    t -= engine::Time::deltaTime();
    // The seconds within the minute, rounded towards zero: 63.4 gives 3. The label and the last
    // racer are refreshed when this number changes, not every frame.
    curSecond = static_cast<int>(std::fmod(t, 60.0f));
    if (curSecond >= 0 && curSecond != shown) {
      SceneObject* panel = UIPanelGO.Get();
      if (panel != nullptr && curSecond >= 1 && curSecond <= 3) {
        engine::ValueTween::PunchScale(*panel, engine::Vec3(0.1f), 0.3f, 0, 0.0f);
      }
      SetTextIfSet(UITimeLeft, engine::FormatMinutesSeconds(t));
      ShowWhoIsLast();
      shown = curSecond;
    }
    co_await engine::NextFrame{};
  }
}

// ---------------------------------------------------------------------------------------------
// PosRankingMgr

void PosRankingMgr::OnFirstFrame() {
  AllPlayers.clear();
  // The runners in play: every level shares the world, and the runners of the levels not played
  // (and pooled copies) stand switched off.
  for (AutoMove* runner : engine::FindObjectsOfType<AutoMove>())
    AllPlayers.emplace_back(runner);
  StartRoutine(Refresh());
}

engine::TimedRoutine PosRankingMgr::Refresh() {
  for (;;) {
    sortedPlayer.clear();
    for (const auto& ref : AllPlayers) {
      // Runners destroyed since the last pass are left out, as the sort reads each one's position.
      if (ref) sortedPlayer.push_back(ref);
    }
    std::stable_sort(sortedPlayer.begin(), sortedPlayer.end(), [](const auto& a, const auto& b) {
      return a->Owner().Position().z > b->Owner().Position().z;
    });
    for (std::size_t i = 0; i < sortedPlayer.size(); ++i) {
      const int place = static_cast<int>(i) + 1;
      // An unchanged place is not written again; lastPos starts at 0, which is no valid place, so
      // the first place found is written.
      if (&sortedPlayer[i]->Owner() == RootTrans.Get() && place != lastPos) {
        SetTextIfSet(UIRanking, engine::Format("{0} {1}", "#", place));
        lastPos = place;
      }
    }
    // RefreshFrameRate is a number of frames to wait, not a rate: 100 waits a hundred frames, and
    // values below 1 wait one.
    co_await engine::WaitFrames{std::max(1, static_cast<int>(RefreshFrameRate))};
  }
}
