/*
 * Fetches the score server's missions and shows the ones that concern this device as list rows
 * with a countdown to their end date. A refresh hides the rows, requests the list with the stored
 * device id, parses the reply into missionData and hands each mission that passes IsListed to a
 * reused or new row. SetValues decides whether the row is open or solved, and a solved row keeps a
 * voucher code in the settings store for its button to show. A row must be filled before it is
 * switched on, because its activation checks which panel is on.
 */
#include "online/missions.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "flow/coins.h"
#include "flow/game_manager.h"
#include "hud/gui_manager.h"
#include "online/list_rows.h"
#include "online/score_settings.h"
#include "platform/bound_event.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/net/http.h"
#include "platform/net/url.h"
#include "platform/settings_store.h"
#include "platform/tween/tween.h"

MissionItem::MissionItem(int _id, std::string _MissionName, std::string _MissionDetail,
                         std::optional<std::string> _Device, engine::DateTime _EndDate,
                         int _Finished, int _Amount, int _NumOfTickets, std::string _MissionType)
    : IdRow(_id),
      MissionTxt(std::move(_MissionName)),
      MissionDetail(std::move(_MissionDetail)),
      Device(std::move(_Device)),
      Enddate(_EndDate),
      Finished(_Finished),
      Amount(_Amount),
      Numoftickets(_NumOfTickets),
      MissionType(std::move(_MissionType)) {}

// Only the device and the end date may be missing. Without an end date the default one stays,
// while a text that is no date fails the record rather than passing as a default.
MissionItem MissionItem::Read(engine::json::RecordFields& fields) {
  MissionItem m;
  m.IdRow = fields.Int("id");
  m.MissionTxt = fields.Text("mission_txt");
  m.MissionDetail = fields.Text("mission_detail");
  m.Device = fields.OptionalText("device");
  if (const std::optional<std::string> end = fields.OptionalText("enddate")) {
    if (!engine::TryParseDateTime(*end, m.Enddate)) fields.Fail("\"enddate\" is not a date");
  }
  m.Finished = fields.Int("finished");
  m.Amount = fields.Int("amount");
  m.Numoftickets = fields.Int("numoftickets");
  m.MissionType = fields.Text("mission_type");
  return m;
}

const MissionItem::ParseStringConverter MissionItem::ParseStringConverter::Singleton;

bool MissionItem::ParseStringConverter::Read(std::string_view json, std::optional<long long>& out,
                                             std::string& error) const {
  // With exceptions turned off, malformed input gives a discarded value, which is neither null nor
  // a string and so ends in the error below. The quoted text "42" gives 42, but a bare JSON number
  // 42 is refused.
  const nlohmann::json value = nlohmann::json::parse(json, nullptr, false);
  if (value.is_null()) {
    out.reset();
    return true;
  }
  long long number = 0;
  if (value.is_string() && engine::TryParseLong(value.get<std::string>(), number)) {
    out = number;
    return true;
  }
  error = "Cannot unmarshal type long";
  return false;
}

std::string MissionItem::ParseStringConverter::Write(std::optional<long long> value) const {
  // The number is written as a quoted text, the form Read accepts, and an empty optional becomes
  // null.
  return value ? nlohmann::json(engine::ToText(*value)).dump() : std::string("null");
}

namespace {

void SetLabel(const engine::Ref<engine::TextLabel>& label, const std::string& text) {
  if (engine::TextLabel* l = label.Get()) {
    // Mission texts come from the score server: shown as typed, never as markup.
    l->SetRichText(false);
    l->SetText(text);
  }
}

void SetPanel(const engine::Ref<engine::SceneObject>& panel, bool on) {
  if (engine::SceneObject* p = panel.Get()) p->SetActive(on);
}

// Whether `panel` is on once the row is: during the row's own activation its children may not
// have been marked active yet, so the switches up to the row are read instead.
bool OnWithRow(const engine::SceneObject* panel, const engine::SceneObject& row) {
  if (panel == nullptr) return false;
  // Climbs from the panel towards the root. Reaching the row with every switch on the way set
  // means the panel will show with it, whatever the row's own state; one switch that is off
  // settles it as hidden. A panel that is not below the row falls through to the ordinary
  // hierarchy check.
  for (const engine::SceneObject* o = panel; o != nullptr; o = o->Parent()) {
    if (o == &row) return true;
    if (!o->ActiveSelf()) return false;
  }
  return panel->ActiveInHierarchy();
}

}  // namespace

void ListItemMission::SetValues(const std::string& _missionTxt,
                                const std::string& _missionTargetTxt, int _SliderMaxAmt,
                                bool _openMission, const std::string& _missionType,
                                engine::DateTime _endDate, int _IdRow, int _numOfTickets) {
  SetLabel(mMissionInfoText, _missionTxt);
  SetLabel(mMissionInfoTxtSolved, _missionTxt);
  SetLabel(mMissionTargetText, _missionTargetTxt);
  SetLabel(mMissionTargetTextSolved, _missionTargetTxt);
  if (engine::TextLabel* l = mMissionNumOfTickets.Get())
    l->SetText(engine::ToText(_numOfTickets) + "x");
  // Both numbers take the mission's id; the button later uses VoucherNum as the key of the voucher
  // code.
  IDRow = VoucherNum = _IdRow;
  EndDateMission = _endDate;

  const int a = _SliderMaxAmt;
  bool open = _openMission;
  // Stays empty for a type other than the three below; such a mission then depends on _openMission
  // alone and leaves the slider as it was. Progress can only close a mission, never reopen one
  // that the server marked finished. With an amount of 10, a "Level" mission is solved at level
  // index 10, while "Coins" and "Score" are still open at 10 and solved from 11.
  std::optional<int> progress;
  if (_missionType == "Level") {
    progress = Korvani::Tools::MyGameManager::CurLevelNum;
    open = open && *progress < a;
  } else if (_missionType == "Coins") {
    progress = CoinManager::Instance()->CoinsAvailable;
    open = open && *progress <= a;
  } else if (_missionType == "Score") {
    progress = Korvani::Tools::MyGameManager::Instance()->Points;
    open = open && *progress <= a;
  }
  engine::Slider* slider = mSlider.Get();
  if (slider != nullptr && progress) {
    slider->SetMinValue(0.0f);
    slider->SetMaxValue(static_cast<float>(a));
    slider->SetValue(static_cast<float>(*progress));
  }
  if (engine::TextLabel* l = mSliderTxt.Get()) {
    // The text takes the number back from the slider, so the two agree, and the cast drops any
    // fraction. Without a slider it shows 0.
    const float value = slider != nullptr ? slider->Value() : 0.0f;
    l->SetText(engine::ToText(static_cast<long long>(value)) + "/" + engine::ToText(a));
  }
  if (open) {
    SetPanel(mOpenMission, true);
    SetPanel(mSolvedMission, false);
    return;
  }
  SetPanel(mOpenMission, false);
  SetPanel(mSolvedMission, true);
  if (engine::SceneObject* solved = mSolvedMission.Get()) {
    // The punch goes to the solved panel's parent, so it scales everything under that parent and
    // not just the panel.
    if (engine::SceneObject* parent = solved->Parent())
      engine::ValueTween::PunchScale(*parent, engine::Vec3(0.2f), 0.5f, 5, 0.5f).Play();
  }
  const std::string key = engine::ToText(_IdRow);
  // A missing entry comes back as the key itself, which marks a voucher not yet issued. Mission 12
  // with 5 tickets then stores "12_0005" under "12". Later fillings find that code and keep it,
  // even if the number of tickets has changed since.
  if (engine::SettingsStore::GetString(key, key) == key) {
    engine::SettingsStore::SetString(key, key + "_" + engine::FormatZeroPadded(_numOfTickets, 4));
  }
  if (engine::Button* button = mButtonShow.Get())
    button->OnClick().AddListener([this] { TaskOnClick(); });
}

void ListItemMission::TaskOnClick() {
  const std::string key = engine::ToText(VoucherNum);
  // Falls back to the plain id when no code is stored.
  const std::string code = engine::SettingsStore::GetString(key, key);
  const engine::TextLabel* info = mMissionInfoText.Get();
  if (auto* gui = Korvani::Tools::GUIManager::Instance())
    gui->ShowVoucherDlg(info != nullptr ? info->GetText() : std::string(),
                        engine::ToText(EndDateMission), code);
}

void ListItemMission::OnActivate() {
  // A row with neither panel on starts no countdown. SetValues switches one of them on, which is
  // why GetMissions calls it before activating the row.
  if (OnWithRow(mOpenMission.Get(), Owner()) || OnWithRow(mSolvedMission.Get(), Owner()))
    StartRoutine(ShowTimeUntilEnd(1.0f));
}

void ListItemMission::OnDeactivate() {
  if (engine::Button* button = mButtonShow.Get()) button->OnClick().RemoveAllListeners();
}

std::string ListItemMission::CountdownText(engine::DateTime end, engine::DateTime now) {
  const engine::TimeSpan s = end - now;
  return engine::Format(
      "Ended in <color=green>{0}</color> Tage <color=green>{1}</color> Std "
      "<color=green>{2}</color> "
      "Min <color=green>{3}</color> Sec",
      s.Days(), s.Hours(), s.Minutes(), s.Seconds());
}

engine::TimedRoutine ListItemMission::ShowTimeUntilEnd(float w) {
  co_await engine::WaitSeconds{w};
  while (true) {
    // The row's end date as it is now: a row made from the template starts counting before
    // its first filling.
    const std::string text = CountdownText(EndDateMission, engine::LocalNow());
    // The countdown's own colour tags stay markup; only numbers of ours go between them.
    for (const auto* label : {&mMissionEndTimeTxt, &mMissionEndTimeTxtSolved}) {
      if (engine::TextLabel* l = label->Get()) {
        // These labels need markup for the colour tags, unlike the mission texts, for which
        // SetLabel turns it off.
        l->SetRichText(true);
        l->SetText(text);
      }
    }
    co_await engine::WaitSeconds{1.0f};
  }
}

ZINT_MissionRead::ZINT_MissionRead()
    : URLGET(
          ScoreServerSettings::Current().Address("/highscore/getMission.php?table=NOVIK_MISSION")) {
  // The refresh is the list's button, bound by name.
  static const bool registered = [] {
    engine::RegisterOperation<ZINT_MissionRead>("RefreshMission",
                                                &ZINT_MissionRead::RefreshMission);
    return true;
  }();
  (void)registered;
}

void ZINT_MissionRead::OnFirstFrame() {
  myDeviceId = engine::SettingsStore::GetString(kDeviceIdKey, "");
  // Rows already placed under the parent are gathered first, so the first missions reuse them
  // before the template is needed.
  CollectRows(mParentTransList.Get(), missionListItems);
}

void ZINT_MissionRead::RefreshMission() {
  // The old rows disappear at once and return one by one as they are filled; if the request fails,
  // the list stays empty.
  HideRows(missionListItems);
  StartRoutine(GetMissions());
}

bool ZINT_MissionRead::IsListed(const MissionItem& m, const std::string& deviceId,
                                int curLevelNum) {
  // Owners are matched by searching for this device's id inside the one text that holds them all.
  // An owned mission is listed whatever its tickets or level. Any other needs tickets left and a
  // level index below its amount: with 3 tickets and an amount of 10 it shows at index 9 but not
  // at 10.
  const bool owned = m.Device && m.Device->find(deviceId) != std::string::npos;
  return (m.Numoftickets > 0 || owned) && (curLevelNum < m.Amount || owned);
}

ListItemMission* ZINT_MissionRead::NewRow() {
  ListItemMission* row =
      InstantiateRow<ListItemMission>(mPrefabListItem, mParentTransList.Get(), "ZINT_MissionRead");
  // Keeping the row in the list lets the next refresh hide and reuse it.
  if (row != nullptr) missionListItems.emplace_back(row);
  return row;
}

engine::TimedRoutine ZINT_MissionRead::GetMissions() {
  urlToCall =
      engine::Format("{0}&device={1}&versionnum=1", URLGET, engine::PercentEncode(myDeviceId));
  std::shared_ptr<const engine::HttpRequest> request =
      engine::WebTransport().Send(engine::HttpMethod::Get, urlToCall);
  co_await engine::WaitForRequest(request);
  // Cleared before the outcome is known, so a failed request or an unreadable reply leaves no
  // missions behind.
  missionData.clear();
  if (!request->Succeeded()) {
    engine::Log::Warning("GetMissions: " + request->Error());
    co_return;
  }
  std::string error;
  auto missions = engine::json::ReadRecordList<MissionItem>(
      request->Text(), std::function<MissionItem(engine::json::RecordFields&)>(MissionItem::Read),
      error);
  if (!missions) {
    engine::Log::Error("GetMissions: " + error);
    co_return;
  }
  missionData = std::move(*missions);
  int i = 0;
  // k walks the fetched missions and i the rows, so skipped missions leave no gap: if the first is
  // not listed, the second takes row 0. Another refresh may change missionData during a wait, so
  // the size is read again on each pass and m is not used after the wait.
  for (std::size_t k = 0; k < missionData.size(); ++k) {
    const MissionItem& m = missionData[k];
    if (!IsListed(m, myDeviceId, Korvani::Tools::MyGameManager::CurLevelNum)) continue;
    ListItemMission* row = static_cast<std::size_t>(i) < missionListItems.size()
                               ? missionListItems[static_cast<std::size_t>(i)].Get()
                               : NewRow();
    if (row != nullptr) {
      row->SetValues(m.MissionTxt, m.MissionDetail, m.Amount, m.Finished == 0, m.MissionType,
                     m.Enddate, m.IdRow, m.Numoftickets);
      row->Owner().SetActive(true);
    }
    ++i;
    // Tested before the wait, so the routine ends as soon as the last allowed row is filled.
    if (i == MaxListCnt) break;
    co_await engine::WaitSeconds{0.2f};
  }
}
