/*
 * Gives the interface's object trees their look: places, sizes, colours, text sizes and captions.
 * The screen functions find objects by name and pass them to small helpers (Place, Paint, Style,
 * Face, Bar, Panel) that accept null, so a lookup can be handed over without a check. Most objects
 * exist beforehand and are only dressed here, but the ranking, mission and voucher panels are
 * created here as well, with their buttons wired to the list readers and the GUIManager. Positions
 * are offsets from an anchor point with y growing upwards, so things hung from the top have
 * negative y.
 */
#include "content/ui_layout.h"

#include <string>

#include "hud/gui_manager.h"
#include "online/missions.h"
#include "online/ranking_list.h"
#include "platform/scene_object.h"
#include "platform/template.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layout.h"
#include "platform/world.h"

namespace content {
namespace {

using engine::Color;
using engine::RectLayout;
using engine::SceneObject;
using engine::Vec2;

constexpr Color kStartGreen{0.2f, 0.75f, 0.3f};
constexpr Color kShopOrange{0.95f, 0.55f, 0.1f};
constexpr Color kNextYellow{1.0f, 0.8f, 0.1f};
constexpr Color kRetryRed{0.9f, 0.25f, 0.2f};
constexpr Color kWonPanel{0.1f, 0.12f, 0.3f, 0.85f};
constexpr Color kDeathPanel{0.3f, 0.05f, 0.05f, 0.85f};
constexpr Color kBarBack{0.0f, 0.0f, 0.0f, 0.45f};
constexpr Color kBarFill{0.3f, 0.85f, 1.0f};
constexpr Color kLoadingBack{0.05f, 0.06f, 0.12f};
constexpr Color kMenuPanel{0.08f, 0.1f, 0.2f, 0.9f};
constexpr Color kMenuBlue{0.2f, 0.45f, 0.9f};

// Anchor points: fractions of the parent.
const Vec2 kTop(0.5f, 1.0f);
const Vec2 kBottom(0.5f, 0.0f);
const Vec2 kCentre(0.5f, 0.5f);
const Vec2 kTopLeft(0.0f, 1.0f);
const Vec2 kTopRight(1.0f, 1.0f);

// Pins an object to a single point of its parent. An existing layout is reused, so placing twice
// just overwrites the values; the pivot is left as it was. For example, kTop with (0, -260) puts
// the pivot 260 below the middle of the parent's top edge. Returns null for a null object, so
// chain on the result only where the object is known to exist.
RectLayout* Place(SceneObject* o, const Vec2& anchor, const Vec2& position, const Vec2& size) {
  if (o == nullptr) return nullptr;
  auto* r = o->GetComponent<RectLayout>();
  if (r == nullptr) r = o->AddComponent<RectLayout>();
  // With both anchors on one point sizeDelta is the full size; with anchors apart, as in Column,
  // it is added to the span between them.
  r->anchorMin = r->anchorMax = anchor;
  r->anchoredPosition = position;
  r->sizeDelta = size;
  return r;
}

// The image of an object (added when it has none).
engine::Image* Paint(SceneObject* o, const Color& colour) {
  if (o == nullptr) return nullptr;
  auto* image = o->GetComponent<engine::Image>();
  if (image == nullptr) image = o->AddComponent<engine::Image>();
  image->SetColor(colour);
  return image;
}

// Works on a text that is already there: an object without a TextGraphic is left unchanged, so
// callers add the label before they style it.
void Style(SceneObject* o, float size, const Color& colour = Color::White(),
           engine::TextAlignment alignment = engine::TextAlignment::Middle) {
  if (o == nullptr) return;
  if (auto* text = o->GetComponent<engine::TextGraphic>()) {
    text->SetFontSize(size);
    text->SetColor(colour);
    text->SetAlignment(alignment);
    // Texts never catch presses meant for what lies under them.
    text->SetRaycastTarget(false);
  }
}

// A button's face: its colour and a caption filling it.
void Face(SceneObject* button, const Color& colour, const char* caption, float size) {
  if (button == nullptr) return;
  Paint(button, colour);
  // Adds a new child on each call, so a button should get its face once; a second call would lay
  // another caption over the first.
  SceneObject* label = engine::World::Get().CreateObject("Caption", button);
  label->AddComponent<engine::TextLabel>()->SetText(caption);
  label->AddComponent<RectLayout>()->Stretch();
  Style(label, size);
}

// Dresses a progress bar hung from the top: a dark back, a fill that grows horizontally and an
// optional number over it. The parts are looked up as "Fill" and "Value", and a bar without one of
// them is still laid out. None of it takes presses.
void Bar(SceneObject* bar, const Vec2& position, const Vec2& size) {
  if (bar == nullptr) return;
  Place(bar, kTop, position, size);
  Paint(bar, kBarBack)->SetRaycastTarget(false);
  if (SceneObject* fill = bar->Find("Fill")) {
    // The margin leaves a rim of the dark back visible around the fill, so an almost full bar
    // still shows where it ends.
    fill->AddComponent<RectLayout>()->Stretch(6.0f);
    auto* image = Paint(fill, kBarFill);
    image->SetFillMethod(engine::FillMethod::Horizontal);
    image->SetRaycastTarget(false);
  }
  if (SceneObject* value = bar->Find("Value")) {
    value->AddComponent<RectLayout>()->Stretch();
    Style(value, 34.0f);
  }
}

void Panel(SceneObject* screen, const Color& colour, const Vec2& size) {
  if (screen == nullptr) return;
  SceneObject* panel = engine::World::Get().CreateObject("Panel", screen);
  // First among the siblings means drawn first, so the board lies behind the screen's texts and
  // buttons; as the newest child it would otherwise cover them.
  panel->SetSiblingIndex(0);
  // The centre is 80 above the screen's middle, so a board 700 high spans -270 to 430. MenuPanel's
  // title sum repeats this 80; change the two together.
  Place(panel, kCentre, Vec2(0.0f, 80.0f), size);
  Paint(panel, colour);
}

void StartScreen(SceneObject& root) {
  SceneObject* start = root.Find("StartScreen");
  if (start == nullptr) return;
  Style(start->Find("LevelTxt"), 96.0f);
  Place(start->Find("LevelTxt"), kTop, Vec2(0.0f, -260.0f), Vec2(1000.0f, 140.0f));
  if (SceneObject* raft = start->Find("RaftProgress")) {
    Place(raft, kTop, Vec2(0.0f, -420.0f), Vec2(800.0f, 90.0f));
    // The slider takes the left 660 of the 800 wide row and the level number the last 100, which
    // leaves a gap of 40 between them.
    Place(raft->Find("RaftSlider"), Vec2(0.0f, 0.5f), Vec2(330.0f, 0.0f), Vec2(660.0f, 60.0f));
    Place(raft->Find("RaftLevelTo"), Vec2(1.0f, 0.5f), Vec2(-50.0f, 0.0f), Vec2(100.0f, 90.0f));
    Style(raft->Find("RaftLevelTo"), 64.0f);
  }
  SceneObject* button = start->Find("StartButton");
  Place(button, kBottom, Vec2(0.0f, 560.0f), Vec2(640.0f, 200.0f));
  Face(button, kStartGreen, "Start", 96.0f);

  SceneObject* shop = root.Find("UpgradeScreen");
  if (shop == nullptr) return;
  // Two buttons 440 wide at -250 and 250 cover -470 to -30 and 30 to 470, a gap of 60 in the
  // middle.
  const struct {
    const char* name;
    const char* caption;
    float x;
  } buttons[] = {{"BuyHealthButton", "Health", -250.0f}, {"BuyPowerButton", "Power", 250.0f}};
  for (const auto& b : buttons) {
    SceneObject* button = shop->Find(b.name);
    if (button == nullptr) continue;
    Place(button, kBottom, Vec2(b.x, 240.0f), Vec2(440.0f, 200.0f));
    Paint(button, kShopOrange);
    // Face is not used here because its caption fills the button. This one keeps to the upper
    // part: of the 200 in height the caption takes 110 to 190 and the icon and price stay below
    // 85.
    SceneObject* caption = engine::World::Get().CreateObject("Caption", button);
    caption->AddComponent<engine::TextLabel>()->SetText(b.caption);
    Place(caption, kTop, Vec2(0.0f, -50.0f), Vec2(420.0f, 80.0f));
    Style(caption, 56.0f);
    Place(button->Find("Icon"), kBottom, Vec2(-150.0f, 50.0f), Vec2(60.0f, 60.0f));
    Paint(button->Find("Icon"), kNextYellow)->SetFillMethod(engine::FillMethod::Radial360);
    Place(button->Find("Price"), kBottom, Vec2(40.0f, 50.0f), Vec2(300.0f, 70.0f));
    if (SceneObject* price = button->Find("Price")) {
      SceneObject* cost = price->Find("Cost");
      if (cost != nullptr) cost->AddComponent<RectLayout>()->Stretch();
      Style(cost, 48.0f);
    }
  }
}

void Hud(SceneObject& root) {
  SceneObject* hud = root.Find("HUD");
  if (hud == nullptr) return;
  Place(hud->Find("PointsText"), kTopLeft, Vec2(200.0f, -90.0f), Vec2(340.0f, 90.0f));
  Style(hud->Find("PointsText"), 64.0f);
  Place(hud->Find("LevelText"), kTop, Vec2(0.0f, -90.0f), Vec2(300.0f, 80.0f));
  Style(hud->Find("LevelText"), 56.0f);
  // The two level numbers flank the progress bar on the same line: the bar reaches from -320 to
  // 320 and the numbers begin at 350 on either side. MenuPanels gives its own HUD the same places,
  // so a change here usually belongs there too.
  Place(hud->Find("LevelFrom"), kTop, Vec2(-400.0f, -180.0f), Vec2(100.0f, 80.0f));
  Style(hud->Find("LevelFrom"), 56.0f);
  Place(hud->Find("LevelTo"), kTop, Vec2(400.0f, -180.0f), Vec2(100.0f, 80.0f));
  Style(hud->Find("LevelTo"), 56.0f);
  Bar(hud->Find("LevelProgress"), Vec2(0.0f, -180.0f), Vec2(640.0f, 56.0f));
  Bar(hud->Find("PlayerProgress"), Vec2(0.0f, -250.0f), Vec2(640.0f, 30.0f));
  if (SceneObject* coins = hud->Find("Coins")) {
    Place(coins, kTopRight, Vec2(-180.0f, -90.0f), Vec2(300.0f, 90.0f));
    SceneObject* icon = engine::World::Get().CreateObject("CoinIcon", coins);
    // Put first among the children so that it is drawn before the value. In the 300 wide box the
    // icon covers 8 to 72 and the value 80 to 280.
    icon->SetSiblingIndex(0);
    Place(icon, Vec2(0.0f, 0.5f), Vec2(40.0f, 0.0f), Vec2(64.0f, 64.0f));
    Paint(icon, kNextYellow)->SetFillMethod(engine::FillMethod::Radial360);
    Place(coins->Find("CoinsValue"), Vec2(0.0f, 0.5f), Vec2(180.0f, 0.0f), Vec2(200.0f, 90.0f));
    Style(coins->Find("CoinsValue"), 64.0f);
  }
  Place(hud->Find("Collected"), kTopRight, Vec2(-180.0f, -330.0f), Vec2(300.0f, 80.0f));
  Style(hud->Find("Collected"), 48.0f);
  Place(hud->Find("ComboPanel"), kCentre, Vec2(0.0f, 300.0f), Vec2(900.0f, 160.0f));
  // The rocket section's controls, in two columns at the sides, clear of the rockets' board,
  // the reticle below it and the drop taps: add, take back and confirm on the left (the budget
  // above them), fire and retry on the right.
  if (SceneObject* rockets = hud->Find("RocketPanel")) {
    // The columns step by 150, which leaves 20 between buttons 130 high. The budget text at 1020
    // starts 15 above the top of the add button, so a taller button needs the whole left column
    // moved.
    const Vec2 size(250.0f, 130.0f);
    const struct {
      const char* name;
      const char* caption;
      Color colour;
      Vec2 position;
    } controls[] = {
        {"ROCKETADDBTN", "+ Rocket", kStartGreen, Vec2(-400.0f, 900.0f)},
        {"ROCKETREMOVEBTN", "- Rocket", kShopOrange, Vec2(-400.0f, 750.0f)},
        {"ROCKETCONFIRMBTN", "Confirm", kMenuBlue, Vec2(-400.0f, 600.0f)},
        {"ROCKETBOOSTBTN", "Fire!", kRetryRed, Vec2(400.0f, 750.0f)},
        {"ROCKETRETRYBTN", "Retry", kRetryRed, Vec2(400.0f, 600.0f)},
    };
    // Place and Face both pass over null, so a control that the panel lacks is simply left out.
    for (const auto& c : controls) {
      SceneObject* button = rockets->Find(c.name);
      Place(button, kBottom, c.position, size);
      Face(button, c.colour, c.caption, 48.0f);
    }
    Place(rockets->Find("ROCKETAVAILABLETEXT"), kBottom, Vec2(-400.0f, 1020.0f),
          Vec2(250.0f, 80.0f));
    Style(rockets->Find("ROCKETAVAILABLETEXT"), 56.0f);
  }
  // The plane's bomb slots, in a row at the bottom while it may drop.
  if (SceneObject* ready = hud->Find("BombUIReady")) {
    Place(ready, kBottom, Vec2(0.0f, 160.0f), Vec2(520.0f, 120.0f));
    Paint(ready, kBarBack)->SetRaycastTarget(false);
    // Slots are 90 wide and 120 apart, with centres at 80, 200, 320 and 440. The fourth ends at
    // 485 of the row's 520; a fifth would be centred at 560, past the edge, so more slots need a
    // wider row or a smaller step.
    for (std::size_t i = 0; i < ready->ChildCount(); ++i) {
      SceneObject* icon = ready->Child(i);
      Place(icon, Vec2(0.0f, 0.5f), Vec2(80.0f + 120.0f * static_cast<float>(i), 0.0f),
            Vec2(90.0f, 90.0f));
      Paint(icon, kNextYellow)->SetRaycastTarget(false);
    }
  }
}

// Dresses the three screens shown between attempts, skipping one that is missing. Each gets a
// board first and then its texts and a large button, with offsets measured from the screen's
// middle and not from the board's.
void EndScreens(SceneObject& root) {
  if (SceneObject* level = root.Find("LevelScreen")) {
    Panel(level, kWonPanel, Vec2(900.0f, 700.0f));
    Place(level->Find("LevelTxtReady"), kCentre, Vec2(0.0f, 250.0f), Vec2(800.0f, 140.0f));
    Style(level->Find("LevelTxtReady"), 96.0f);
    Place(level->Find("PlayButton"), kCentre, Vec2(0.0f, -100.0f), Vec2(600.0f, 200.0f));
    Face(level->Find("PlayButton"), kStartGreen, "Play", 96.0f);
  }
  if (SceneObject* won = root.Find("WonScreen")) {
    Panel(won, kWonPanel, Vec2(900.0f, 1000.0f));
    // The titles of the won and death screens are made here, while the other texts are found by
    // name.
    SceneObject* title = engine::World::Get().CreateObject("Title", won);
    title->AddComponent<engine::TextLabel>()->SetText("Level complete");
    // The board spans -420 to 580 and the title 390 to 530, so it sits 50 below the upper edge.
    // The button at the other end stops 70 above the lower one.
    Place(title, kCentre, Vec2(0.0f, 460.0f), Vec2(860.0f, 140.0f));
    Style(title, 88.0f, kNextYellow);
    Place(won->Find("Points"), kCentre, Vec2(0.0f, 260.0f), Vec2(800.0f, 110.0f));
    Style(won->Find("Points"), 80.0f);
    Place(won->Find("Coins"), kCentre, Vec2(0.0f, 120.0f), Vec2(800.0f, 110.0f));
    Style(won->Find("Coins"), 80.0f, kNextYellow);
    Place(won->Find("BonusMultiplier"), kCentre, Vec2(0.0f, -20.0f), Vec2(800.0f, 100.0f));
    Style(won->Find("BonusMultiplier"), 64.0f);
    Place(won->Find("NextLevelButton"), kCentre, Vec2(0.0f, -250.0f), Vec2(640.0f, 200.0f));
    Face(won->Find("NextLevelButton"), kNextYellow, "Next level", 80.0f);
  }
  if (SceneObject* death = root.Find("DeathScreen")) {
    Panel(death, kDeathPanel, Vec2(900.0f, 700.0f));
    SceneObject* title = engine::World::Get().CreateObject("Title", death);
    title->AddComponent<engine::TextLabel>()->SetText("Level failed");
    Place(title, kCentre, Vec2(0.0f, 260.0f), Vec2(860.0f, 140.0f));
    Style(title, 96.0f);
    Place(death->Find("RetryButton"), kCentre, Vec2(0.0f, -100.0f), Vec2(600.0f, 200.0f));
    Face(death->Find("RetryButton"), kRetryRed, "Retry", 96.0f);
  }
}

void Selection(SceneObject& root) {
  if (SceneObject* opener = root.Find("LevelSelectButton")) {
    // The opener hangs directly under the root, so it gets a canvas of its own unless it already
    // has one.
    if (opener->GetComponent<engine::Canvas>() == nullptr) opener->AddComponent<engine::Canvas>();
    // Half of 120 taken from 90 leaves a margin of 30 to the left and lower edges of the parent.
    Place(opener, Vec2(0.0f, 0.0f), Vec2(90.0f, 90.0f), Vec2(120.0f, 120.0f));
    Face(opener, Color(0.3f, 0.3f, 0.35f, 0.8f), "#", 64.0f);
  }
  SceneObject* selection = root.Find("LevelSelection");
  if (selection == nullptr) return;
  selection->AddComponent<engine::Canvas>();
  int i = 0;
  // Treats each child as a level button, so nothing else should be put under this object. The
  // buttons go down from 300 in steps of 220, at 300, 80, -140 and so on, which leaves 40 between
  // buttons 180 high.
  for (SceneObject* button : selection->Children()) {
    Place(button, kCentre, Vec2(0.0f, 300.0f - 220.0f * float(i++)), Vec2(600.0f, 180.0f));
    Paint(button, kShopOrange);
    Style(button, 72.0f);
  }
}

// The ranking and mission panels share one screen of the interface, each opened by its
// button on the start screen; the voucher dialog shows a solved mission's code over it.
constexpr Color kListPanel{0.08f, 0.1f, 0.22f, 0.97f};
constexpr Color kOwnRow{0.95f, 0.55f, 0.1f, 0.35f};
constexpr Color kOpenMission{0.2f, 0.25f, 0.45f};
constexpr Color kSolvedMission{0.15f, 0.55f, 0.3f};
constexpr Color kOpenerBlue{0.2f, 0.45f, 0.9f};
constexpr Color kCloseGrey{0.35f, 0.35f, 0.4f};
constexpr Color kVoucherPanel{0.1f, 0.12f, 0.3f};
constexpr float kRankingRowHeight = 40.0f;
constexpr float kMissionRowHeight = 190.0f;

SceneObject* Part(SceneObject& parent, const char* name) {
  return engine::World::Get().CreateObject(name, &parent);
}

// Creates a label without a layout; the caller has to add one, through Place or directly. The text
// component goes on before Style, which would otherwise find nothing to style.
engine::TextLabel* Text(SceneObject& parent, const char* name, const char* text, float size,
                        engine::TextAlignment alignment = engine::TextAlignment::MiddleLeft) {
  SceneObject* o = Part(parent, name);
  auto* label = o->AddComponent<engine::TextLabel>();
  label->SetText(text);
  Style(o, size, Color::White(), alignment);
  return label;
}

// A label spanning a horizontal share of its row, from `x0` to `x1` (fractions of the row).
engine::TextLabel* Column(SceneObject& row, const char* name, float x0, float x1,
                          engine::TextAlignment alignment) {
  engine::TextLabel* label = Text(row, name, "", 30.0f, alignment);
  auto* r = label->Owner().AddComponent<RectLayout>();
  r->anchorMin = Vec2(x0, 0.0f);
  r->anchorMax = Vec2(x1, 1.0f);
  // Zero extra size makes the label exactly as wide as its share: in a row 1000 wide, 0.62 to 0.86
  // gives 240.
  r->sizeDelta = Vec2(0.0f);
  return label;
}

// Creates a button from nothing, whereas Face dresses an existing one. The returned component is
// what callers hang their click handlers on.
engine::Button* Button(SceneObject& parent, const char* name, const Color& colour,
                       const char* caption, const Vec2& anchor, const Vec2& position,
                       const Vec2& size) {
  SceneObject* o = Part(parent, name);
  auto* button = o->AddComponent<engine::Button>();
  Place(o, anchor, position, size);
  Face(o, colour, caption, 44.0f);
  return button;
}

// A ranking row: rank, name, points and level.
void AuthorRankingRow(SceneObject& row) {
  // The list's template and the fixed own row are both built by this function, so their columns
  // line up. Name and points share the border at 0.62, but the name is left-aligned and the points
  // right-aligned, which keeps short texts apart.
  auto* item = row.AddComponent<ListItem>();
  item->mUserRanking = Column(row, "Rank", 0.0f, 0.12f, engine::TextAlignment::MiddleRight);
  item->mUserNameTxt = Column(row, "Name", 0.16f, 0.62f, engine::TextAlignment::MiddleLeft);
  item->mUserPoints = Column(row, "Points", 0.62f, 0.86f, engine::TextAlignment::MiddleRight);
  item->mUserLevel = Column(row, "Level", 0.88f, 1.0f, engine::TextAlignment::MiddleRight);
}

// One side of a mission row: its background and the mission's text, target and countdown.
SceneObject* MissionSide(SceneObject& row, const char* name, const Color& colour,
                         engine::Ref<engine::TextLabel>& info,
                         engine::Ref<engine::TextLabel>& target,
                         engine::Ref<engine::TextLabel>& endTime) {
  SceneObject* side = Part(row, name);
  side->AddComponent<RectLayout>()->Stretch(6.0f);
  Paint(side, colour)->SetRaycastTarget(false);
  // The labels go straight into the caller's references, the fields of the row's ListItemMission,
  // so one function serves both sides. Info and target start at 460 - 310 = 150 and the countdown
  // at 510 - 360 = 150; the space to the left of that is for the ticket count.
  info = Text(*side, "Info", "", 40.0f);
  Place(&info->Owner(), kTopLeft, Vec2(460.0f, -35.0f), Vec2(620.0f, 60.0f));
  target = Text(*side, "Target", "", 32.0f);
  Place(&target->Owner(), kTopLeft, Vec2(460.0f, -90.0f), Vec2(620.0f, 50.0f));
  endTime = Text(*side, "EndTime", "", 28.0f);
  Place(&endTime->Owner(), Vec2(0.0f, 0.0f), Vec2(510.0f, 30.0f), Vec2(720.0f, 44.0f));
  return side;
}

// A mission row: the open side with its progress, the solved side with the voucher button.
void AuthorMissionRow(SceneObject& row) {
  auto* item = row.AddComponent<ListItemMission>();
  // Both sides stretch over the whole row and so lie on top of each other. Nothing here hides
  // either; the item keeps a reference to each.
  item->mOpenMission = MissionSide(row, "OpenMission", kOpenMission, item->mMissionInfoText,
                                   item->mMissionTargetText, item->mMissionEndTimeTxt);
  SceneObject* solved =
      MissionSide(row, "SolvedMission", kSolvedMission, item->mMissionInfoTxtSolved,
                  item->mMissionTargetTextSolved, item->mMissionEndTimeTxtSolved);
  item->mSolvedMission = solved;
  SceneObject* slider = Part(*item->mOpenMission, "Progress");
  Place(slider, kTopRight, Vec2(-150.0f, -60.0f), Vec2(240.0f, 40.0f));
  item->mSlider = slider->AddComponent<engine::Slider>();
  // The slider just displays progress; it must not react to a finger that drags over the list.
  item->mSlider->SetInteractable(false);
  item->mSliderTxt =
      Text(*item->mOpenMission, "ProgressText", "", 32.0f, engine::TextAlignment::Middle);
  Place(&item->mSliderTxt->Owner(), kTopRight, Vec2(-150.0f, -115.0f), Vec2(240.0f, 50.0f));
  // A child of the solved side, so it disappears with that side when a mission is still open.
  item->mButtonShow = Button(*solved, "ShowVoucherButton", kNextYellow, "Voucher", kTopRight,
                             Vec2(-150.0f, -80.0f), Vec2(240.0f, 100.0f));
  // Belongs to the row and not to a side, so it stays visible whichever side shows. Being created
  // last, it is drawn over both backgrounds.
  item->mMissionNumOfTickets = Text(row, "Tickets", "", 44.0f, engine::TextAlignment::Middle);
  Place(&item->mMissionNumOfTickets->Owner(), Vec2(0.0f, 0.5f), Vec2(75.0f, 10.0f),
        Vec2(110.0f, 80.0f));
}

// Makes the container that a reader fills with rows. `position` refers to the list's top edge, not
// its centre: with a centred pivot, a list 1280 high placed at -140 would stick out 500 above its
// panel.
SceneObject* ListUnder(SceneObject& panel, const char* name, float rowHeight, float spacing,
                       const Vec2& position, const Vec2& size) {
  SceneObject* list = Part(panel, name);
  // Hangs from its top edge, where the first row goes.
  Place(list, kTop, position, size)->pivot = Vec2(0.5f, 1.0f);
  auto* stack = list->AddComponent<engine::ListLayout>();
  stack->rowHeight = rowHeight;
  stack->spacing = spacing;
  return list;
}

// The frame shared by both lists: the board and its title. Both panels take the same place on the
// screen, so one has to be inactive while the other shows.
SceneObject* ListPanel(SceneObject& screen, const char* name, const char* title) {
  SceneObject* panel = Part(screen, name);
  Place(panel, kCentre, Vec2(0.0f, 0.0f), Vec2(1040.0f, 1800.0f));
  Paint(panel, kListPanel);
  Text(*panel, "Title", title, 72.0f, engine::TextAlignment::Middle)
      ->Owner()
      .AddComponent<RectLayout>(kTop, Vec2(0.0f, -70.0f), Vec2(1000.0f, 100.0f));
  return panel;
}

// The high-score table: 30 rows filled one a frame, the device's own entry at the foot.
SceneObject* RankingPanel(SceneObject& screen, ZINT_HighScoreRead& reader) {
  SceneObject* panel = ListPanel(screen, "RankingPanel", "Ranking");
  // Room for 32 rows of 40 gives 1280, two rows more than the table's 30. From 140 below the top
  // it ends at 1420 of the panel's 1800, well above the own row, which starts at 1625.
  reader.mParentTransList =
      ListUnder(*panel, "RankingList", kRankingRowHeight, 0.0f, Vec2(0.0f, -140.0f),
                Vec2(1000.0f, 32.0f * kRankingRowHeight));
  reader.mPrefabListItem = engine::MakeTemplate("RankingRow", AuthorRankingRow);
  SceneObject* own = Part(*panel, "OwnRow");
  Place(own, kBottom, Vec2(0.0f, 150.0f), Vec2(1000.0f, kRankingRowHeight + 10.0f));
  Paint(own, kOwnRow)->SetRaycastTarget(false);
  AuthorRankingRow(*own);
  // AuthorRankingRow has just added this component, so the lookup has to follow it.
  reader.mMeListItem = own->GetComponent<ListItem>();
  // Handlers are given by name, so renaming the reader's method means changing the string here
  // too; the compiler will not point it out. The same goes for the other string handlers below.
  Button(*panel, "SortScoreButton", kOpenerBlue, "By score", kBottom, Vec2(-250.0f, 70.0f),
         Vec2(360.0f, 90.0f))
      ->OnClick()
      .Add(&reader, "SortListByScore");
  Button(*panel, "SortLevelButton", kOpenerBlue, "By level", kBottom, Vec2(250.0f, 70.0f),
         Vec2(360.0f, 90.0f))
      ->OnClick()
      .Add(&reader, "SortListByLevel");
  return panel;
}

// The missions that concern this device, one every 0.2 s.
SceneObject* MissionPanel(SceneObject& screen, ZINT_MissionRead& reader) {
  SceneObject* panel = ListPanel(screen, "MissionPanel", "Missions");
  // As many rows as the panel has room for.
  reader.MaxListCnt = 6;
  // Six rows of 190 with five gaps of 12 take 1200 of the 1450. Raising MaxListCnt, the row height
  // or the spacing has to keep the sum within that height.
  reader.mParentTransList = ListUnder(*panel, "MissionList", kMissionRowHeight, 12.0f,
                                      Vec2(0.0f, -140.0f), Vec2(1000.0f, 1450.0f));
  reader.mPrefabListItem = engine::MakeTemplate("MissionRow", AuthorMissionRow);
  return panel;
}

// The voucher dialog: the mission's text, the validity footer (its "{0}" is the end date) and
// the code.
void VoucherDialog(SceneObject& root, Korvani::Tools::GUIManager& gui) {
  // Created after the list screen and under the root rather than inside that screen, with its own
  // canvas, so it can lie over the mission list. The GUIManager receives the dialog and its three
  // texts and is the one to fill them.
  SceneObject* dialog = Part(root, "VoucherDialog");
  dialog->AddComponent<engine::Canvas>();
  dialog->AddComponent<VoucherDlg>();
  Place(dialog, kCentre, Vec2(0.0f, 0.0f), Vec2(900.0f, 700.0f));
  // Opaque: the mission rows under it would show their texts through its own.
  Paint(dialog, kVoucherPanel);
  gui.VOUCHERDLG = dialog;
  gui.VOUCHER_TXT_INFO = Text(*dialog, "Info", "", 56.0f, engine::TextAlignment::Middle);
  Place(&gui.VOUCHER_TXT_INFO->Owner(), kTop, Vec2(0.0f, -110.0f), Vec2(860.0f, 140.0f));
  gui.VOUCHER_NUMBER = Text(*dialog, "Number", "", 72.0f, engine::TextAlignment::Middle);
  Place(&gui.VOUCHER_NUMBER->Owner(), kCentre, Vec2(0.0f, 60.0f), Vec2(860.0f, 120.0f));
  gui.VOUCHER_FOOTER_TXT =
      Text(*dialog, "Footer", "Valid until {0}", 40.0f, engine::TextAlignment::Middle);
  Place(&gui.VOUCHER_FOOTER_TXT->Owner(), kCentre, Vec2(0.0f, -70.0f), Vec2(860.0f, 80.0f));
  // The listener holds a Ref and looks it up at the click, so a dialog that is gone by then is
  // skipped instead of reached through a stale pointer.
  const engine::Ref<SceneObject> dialogRef(dialog);
  Button(*dialog, "VoucherCloseButton", kCloseGrey, "OK", kBottom, Vec2(0.0f, 100.0f),
         Vec2(400.0f, 120.0f))
      ->OnClick()
      .AddListener([dialogRef] {
        if (SceneObject* d = dialogRef.Get()) d->SetActive(false);
      });
  // Hidden once it is complete; it waits for a voucher to be shown.
  dialog->SetActive(false);
}

// An opener on the start screen: shows the screen with its own panel and refreshes the list.
void Opener(SceneObject& start, const char* name, const char* caption, float x,
            Korvani::Tools::GUIManager& gui, SceneObject& panel, SceneObject& other,
            engine::Component& reader, const char* refresh) {
  engine::Button* button =
      Button(start, name, kOpenerBlue, caption, kBottom, Vec2(x, 850.0f), Vec2(440.0f, 130.0f));
  const engine::Ref<SceneObject> shown(&panel);
  const engine::Ref<SceneObject> hidden(&other);
  // Both panels live on one screen, so the other panel is switched off before this one is switched
  // on. The handlers are added as swap, show, refresh: the right panel is chosen first, then the
  // shared screen is opened and its list reloaded.
  button->OnClick().AddListener([shown, hidden] {
    if (SceneObject* o = hidden.Get()) o->SetActive(false);
    if (SceneObject* o = shown.Get()) o->SetActive(true);
  });
  button->OnClick().Add(&gui, "SHOWHIGHSCOREMISSION", true);
  button->OnClick().Add(&reader, refresh);
}

// Builds the list screen, its two panels, their openers and the voucher dialog. It needs a
// GUIManager on the root and a "StartScreen" below it; without either it creates nothing. The
// panels come before the openers, which take references to both.
void OnlinePanels(SceneObject& root) {
  auto* gui = root.GetComponent<Korvani::Tools::GUIManager>();
  SceneObject* start = root.Find("StartScreen");
  if (gui == nullptr || start == nullptr) return;
  SceneObject* screen = Part(root, "HighScoreMission");
  // Hidden through a disabled canvas and a group at 0 instead of deactivating the object, which
  // would stop the readers on it as well.
  screen->AddComponent<engine::Canvas>()->SetEnabled(false);
  screen->AddComponent<engine::CanvasGroup>(0.0f);
  gui->HIGHSCOREMISSIONCanvas = screen;
  // The readers stay on the screen, which is always live: a refresh runs whichever panel shows.
  auto* ranking = screen->AddComponent<ZINT_HighScoreRead>();
  auto* missions = screen->AddComponent<ZINT_MissionRead>();
  SceneObject* rankingPanel = RankingPanel(*screen, *ranking);
  SceneObject* missionPanel = MissionPanel(*screen, *missions);
  // The ranking is the panel left active at first; the openers swap the two from then on.
  missionPanel->SetActive(false);
  Button(*screen, "ListCloseButton", kCloseGrey, "Close", kTopRight, Vec2(-130.0f, -150.0f),
         Vec2(200.0f, 90.0f))
      ->OnClick()
      .Add(gui, "SHOWHIGHSCOREMISSION", false);
  // The two calls pass the same panels in opposite order: the first is shown and the second
  // hidden. Mixing them up would open the wrong list for the reader being refreshed.
  Opener(*start, "RankingButton", "Ranking", -250.0f, *gui, *rankingPanel, *missionPanel, *ranking,
         "RefreshHighScore");
  Opener(*start, "MissionButton", "Missions", 250.0f, *gui, *missionPanel, *rankingPanel, *missions,
         "RefreshMission");
  VoucherDialog(root, *gui);
}

// A menu panel: its dark board in the middle and its title at the top of it.
void MenuPanel(SceneObject* panel, const Vec2& size) {
  if (panel == nullptr) return;
  Panel(panel, kMenuPanel, size);
  // Measured from the board: centre 80 plus half the height, less 110. For a board 900 high that
  // is 80 + 450 - 110 = 420, with the board's upper edge at 530, so the title follows when the
  // size changes.
  Place(panel->Find("Title"), kCentre, Vec2(0.0f, 80.0f + 0.5f * size.y - 110.0f),
        Vec2(size.x - 40.0f, 120.0f));
  Style(panel->Find("Title"), 88.0f, kNextYellow);
}

// Dresses the menu buttons on the start screen, the panels under "Menus" and the full-screen
// fader.
void MenuPanels(SceneObject& root) {
  if (SceneObject* start = root.Find("StartScreen")) {
    Place(start->Find("CharacterButton"), kTopLeft, Vec2(190.0f, -620.0f), Vec2(300.0f, 120.0f));
    Face(start->Find("CharacterButton"), kMenuBlue, "Hero", 64.0f);
    Place(start->Find("SettingsButton"), kTopRight, Vec2(-190.0f, -620.0f), Vec2(300.0f, 120.0f));
    Face(start->Find("SettingsButton"), kMenuBlue, "Settings", 56.0f);
  }
  SceneObject* menus = root.Find("Menus");
  if (menus == nullptr) return;
  for (const char* name : {"CharacterPanel", "SettingsPanel", "RewardPanel", "LoadingCanvas"})
    MenuPanel(menus->Find(name), Vec2(900.0f, 900.0f));
  if (SceneObject* settings = menus->Find("SettingsPanel")) {
    Place(settings->Find("NameCaption"), kCentre, Vec2(0.0f, 130.0f), Vec2(700.0f, 80.0f));
    Style(settings->Find("NameCaption"), 56.0f);
    Place(settings->Find("NameInput"), kCentre, Vec2(0.0f, 20.0f), Vec2(700.0f, 110.0f));
  }
  // These names are paths, the panel and then its child, so both back buttons get the same place
  // and face in one loop.
  for (const char* name :
       {"CharacterPanel/CharacterBackButton", "SettingsPanel/SettingsCloseButton"}) {
    SceneObject* button = menus->Find(name);
    Place(button, kCentre, Vec2(0.0f, -220.0f), Vec2(600.0f, 180.0f));
    Face(button, kStartGreen, "Back", 80.0f);
  }
  if (SceneObject* passed = menus->Find("LevelPassedMenu")) {
    // The board's centre is 80 above the middle, and so is the text's, which centres the line on
    // the board.
    Panel(passed, kWonPanel, Vec2(900.0f, 400.0f));
    Place(passed->Find("LevelPassedInfo"), kCentre, Vec2(0.0f, 80.0f), Vec2(860.0f, 160.0f));
    Style(passed->Find("LevelPassedInfo"), 96.0f);
  }
  if (SceneObject* hud = menus->Find("HudMenu")) {
    // Repeats the places and text sizes that Hud gives the matching items, so the display does not
    // jump when one HUD takes over from the other.
    Place(hud->Find("HudScore"), kTopLeft, Vec2(200.0f, -90.0f), Vec2(340.0f, 90.0f));
    Style(hud->Find("HudScore"), 64.0f);
    Place(hud->Find("HudLevel"), kTop, Vec2(0.0f, -90.0f), Vec2(300.0f, 80.0f));
    Style(hud->Find("HudLevel"), 56.0f);
    Place(hud->Find("HudFromLevel"), kTop, Vec2(-400.0f, -180.0f), Vec2(100.0f, 80.0f));
    Style(hud->Find("HudFromLevel"), 56.0f);
    Place(hud->Find("HudToLevel"), kTop, Vec2(400.0f, -180.0f), Vec2(100.0f, 80.0f));
    Style(hud->Find("HudToLevel"), 56.0f);
    Place(hud->Find("HudLevelProgress"), kTop, Vec2(0.0f, -180.0f), Vec2(640.0f, 56.0f));
  }
  if (SceneObject* boss = menus->Find("BossCanvas")) {
    Place(boss->Find("BossName"), kTop, Vec2(0.0f, -300.0f), Vec2(800.0f, 100.0f));
    Style(boss->Find("BossName"), 72.0f, kRetryRed);
    Place(boss->Find("BossProgressBar"), kTop, Vec2(0.0f, -400.0f), Vec2(800.0f, 60.0f));
  }
  Place(menus->Find("MenuComboPanel"), kCentre, Vec2(0.0f, 300.0f), Vec2(900.0f, 160.0f));
  if (SceneObject* fever = menus->Find("FeverBar")) {
    Place(fever, kTop, Vec2(0.0f, -330.0f), Vec2(420.0f, 60.0f));
    int i = 0;
    // Steps 120 wide and 140 apart cover 10 to 130, 150 to 270 and 290 to 410, so three of them
    // fill the 420 wide bar with 10 left at either end. A fourth would fall outside it.
    for (SceneObject* step : fever->Children()) {
      Place(step, Vec2(0.0f, 0.5f), Vec2(70.0f + 140.0f * float(i++), 0.0f), Vec2(120.0f, 50.0f));
      Paint(step, kShopOrange)->SetRaycastTarget(false);
    }
  }
  if (SceneObject* fader = root.Find("ScreenFader")) {
    fader->AddComponent<RectLayout>()->Stretch();
    // Unlike the other backings this one takes presses, so that nothing under the fader can be
    // pressed while it covers the screen.
    Paint(fader, Color(0.0f, 0.0f, 0.0f))->SetRaycastTarget(true);
  }
}

}  // namespace

// Lays out the separate loading screen: a plain backdrop is added behind everything, then title,
// bar and percentage are stacked around the middle. The title's lower edge is at 90, the bar
// covers -30 to 30 and the percentage starts at -70.
void LayOutLoadingScreen(SceneObject& loadingRoot) {
  SceneObject* back = engine::World::Get().CreateObject("Background", &loadingRoot);
  back->SetSiblingIndex(0);
  back->AddComponent<RectLayout>()->Stretch();
  Paint(back, kLoadingBack)->SetRaycastTarget(false);
  Place(loadingRoot.Find("Title"), kCentre, Vec2(0.0f, 160.0f), Vec2(900.0f, 140.0f));
  Style(loadingRoot.Find("Title"), 96.0f);
  Place(loadingRoot.Find("ProgressBar"), kCentre, Vec2(0.0f, 0.0f), Vec2(800.0f, 60.0f));
  Place(loadingRoot.Find("Percent"), kCentre, Vec2(0.0f, -120.0f), Vec2(400.0f, 100.0f));
  Style(loadingRoot.Find("Percent"), 64.0f);
}

// Call it once for a freshly built interface. The steps add captions, boards, canvases and whole
// panels, so a second run on the same tree would create them again and register the click handlers
// on the new copies.
void LayOutUiScene(SceneObject& uiRoot) {
  StartScreen(uiRoot);
  Hud(uiRoot);
  EndScreens(uiRoot);
  Selection(uiRoot);
  OnlinePanels(uiRoot);
  MenuPanels(uiRoot);
}

}  // namespace content
