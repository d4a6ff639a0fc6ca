#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/date_time.h"
#include "platform/json/records.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/template.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

// One mission published by the score server.
struct MissionItem {
  int IdRow = 0;
  std::string MissionTxt;
  std::string MissionDetail;
  std::optional<std::string> Device;  // the owners' device ids in one text
  engine::DateTime Enddate;           // local wall-clock time
  int Finished = 0;
  int Amount = 0;
  int Numoftickets = 0;
  std::string MissionType;  // "Level", "Coins" or "Score"

  MissionItem() = default;
  MissionItem(int _id, std::string _MissionName, std::string _MissionDetail,
              std::optional<std::string> _Device, engine::DateTime _EndDate, int _Finished,
              int _Amount, int _NumOfTickets, std::string _MissionType);

  static MissionItem Read(engine::json::RecordFields& fields);

  // Reads 64-bit integers written as JSON texts. Bound to no property.
  class ParseStringConverter {
   public:
    static const ParseStringConverter Singleton;
    // A JSON null gives an empty optional; a text holding a 64-bit integer gives it; anything
    // else fails with "Cannot unmarshal type long" in `error`.
    bool Read(std::string_view json, std::optional<long long>& out, std::string& error) const;
    std::string Write(std::optional<long long> value) const;
  };
};

// One row of the mission list: an open and a solved panel with their texts and the voucher
// button.
class ListItemMission : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> mOpenMission;
  engine::Ref<engine::SceneObject> mSolvedMission;
  engine::Ref<engine::TextLabel> mMissionInfoText;
  engine::Ref<engine::TextLabel> mMissionInfoTxtSolved;
  engine::Ref<engine::TextLabel> mMissionTargetText;
  engine::Ref<engine::TextLabel> mMissionTargetTextSolved;
  engine::Ref<engine::TextLabel> mMissionEndTimeTxt;
  engine::Ref<engine::TextLabel> mMissionEndTimeTxtSolved;
  engine::Ref<engine::TextLabel> mMissionNumOfTickets;
  engine::Ref<engine::Slider> mSlider;
  engine::Ref<engine::TextLabel> mSliderTxt;
  engine::Ref<engine::Button> mButtonShow;
  engine::DateTime EndDateMission;
  int IDRow = 0;
  int VoucherNum = 0;

  void SetValues(const std::string& _missionTxt, const std::string& _missionTargetTxt,
                 int _SliderMaxAmt, bool _openMission, const std::string& _missionType,
                 engine::DateTime _endDate, int _IdRow, int _numOfTickets);
  void TaskOnClick();

  void OnActivate() override;
  void OnDeactivate() override;

  // "Ended in ... Tage ... Std ... Min ... Sec" for the time left until `end`.
  static std::string CountdownText(engine::DateTime end, engine::DateTime now);

 private:
  engine::TimedRoutine ShowTimeUntilEnd(float w);
};

// Fetches the missions of this device and lists the ones that concern it, one every 0.2 s.
class ZINT_MissionRead : public engine::ScriptComponent {
 public:
  ZINT_MissionRead();

  std::string URLGET;
  int MaxListCnt = 30;
  engine::TemplatePtr mPrefabListItem;
  engine::Ref<engine::SceneObject> mParentTransList;
  engine::Ref<ListItemMission> mMeListItem;
  std::vector<MissionItem> missionData;
  std::vector<engine::Ref<ListItemMission>> missionListItems;
  std::string myDeviceId;
  std::string urlToCall;

  void OnFirstFrame() override;
  void RefreshMission();

  // Whether the list shows `m` for a device with this id at this level index.
  static bool IsListed(const MissionItem& m, const std::string& deviceId, int curLevelNum);

 private:
  engine::TimedRoutine GetMissions();
  ListItemMission* NewRow();
};

// The voucher dialog's marker.
class VoucherDlg : public engine::ScriptComponent {};
