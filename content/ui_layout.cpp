#include "content/ui_layout.h"

#include <string>

#include "platform/scene_object.h"
#include "platform/ui/canvas.h"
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

// Anchor points: fractions of the parent.
const Vec2 kTop(0.5f, 1.0f);
const Vec2 kBottom(0.5f, 0.0f);
const Vec2 kCentre(0.5f, 0.5f);
const Vec2 kTopLeft(0.0f, 1.0f);
const Vec2 kTopRight(1.0f, 1.0f);

RectLayout* Place(SceneObject* o, const Vec2& anchor, const Vec2& position, const Vec2& size) {
  if (o == nullptr) return nullptr;
  auto* r = o->GetComponent<RectLayout>();
  if (r == nullptr) r = o->AddComponent<RectLayout>();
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
  SceneObject* label = engine::World::Get().CreateObject("Caption", button);
  label->AddComponent<engine::TextLabel>()->SetText(caption);
  label->AddComponent<RectLayout>()->Stretch();
  Style(label, size);
}

void Bar(SceneObject* bar, const Vec2& position, const Vec2& size) {
  if (bar == nullptr) return;
  Place(bar, kTop, position, size);
  Paint(bar, kBarBack)->SetRaycastTarget(false);
  if (SceneObject* fill = bar->Find("Fill")) {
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
  panel->SetSiblingIndex(0);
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
    Place(raft->Find("RaftSlider"), Vec2(0.0f, 0.5f), Vec2(330.0f, 0.0f), Vec2(660.0f, 60.0f));
    Place(raft->Find("RaftLevelTo"), Vec2(1.0f, 0.5f), Vec2(-50.0f, 0.0f), Vec2(100.0f, 90.0f));
    Style(raft->Find("RaftLevelTo"), 64.0f);
  }
  SceneObject* button = start->Find("StartButton");
  Place(button, kBottom, Vec2(0.0f, 560.0f), Vec2(640.0f, 200.0f));
  Face(button, kStartGreen, "Start", 96.0f);

  SceneObject* shop = root.Find("UpgradeScreen");
  if (shop == nullptr) return;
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
  Place(hud->Find("LevelFrom"), kTop, Vec2(-400.0f, -180.0f), Vec2(100.0f, 80.0f));
  Style(hud->Find("LevelFrom"), 56.0f);
  Place(hud->Find("LevelTo"), kTop, Vec2(400.0f, -180.0f), Vec2(100.0f, 80.0f));
  Style(hud->Find("LevelTo"), 56.0f);
  Bar(hud->Find("LevelProgress"), Vec2(0.0f, -180.0f), Vec2(640.0f, 56.0f));
  Bar(hud->Find("PlayerProgress"), Vec2(0.0f, -250.0f), Vec2(640.0f, 30.0f));
  if (SceneObject* coins = hud->Find("Coins")) {
    Place(coins, kTopRight, Vec2(-180.0f, -90.0f), Vec2(300.0f, 90.0f));
    SceneObject* icon = engine::World::Get().CreateObject("CoinIcon", coins);
    icon->SetSiblingIndex(0);
    Place(icon, Vec2(0.0f, 0.5f), Vec2(40.0f, 0.0f), Vec2(64.0f, 64.0f));
    Paint(icon, kNextYellow)->SetFillMethod(engine::FillMethod::Radial360);
    Place(coins->Find("CoinsValue"), Vec2(0.0f, 0.5f), Vec2(180.0f, 0.0f), Vec2(200.0f, 90.0f));
    Style(coins->Find("CoinsValue"), 64.0f);
  }
  Place(hud->Find("Collected"), kTopRight, Vec2(-180.0f, -330.0f), Vec2(300.0f, 80.0f));
  Style(hud->Find("Collected"), 48.0f);
  Place(hud->Find("ComboPanel"), kCentre, Vec2(0.0f, 300.0f), Vec2(900.0f, 160.0f));
  // The plane's bomb slots, in a row at the bottom while it may drop.
  if (SceneObject* ready = hud->Find("BombUIReady")) {
    Place(ready, kBottom, Vec2(0.0f, 160.0f), Vec2(520.0f, 120.0f));
    Paint(ready, kBarBack)->SetRaycastTarget(false);
    for (std::size_t i = 0; i < ready->ChildCount(); ++i) {
      SceneObject* icon = ready->Child(i);
      Place(icon, Vec2(0.0f, 0.5f), Vec2(80.0f + 120.0f * static_cast<float>(i), 0.0f),
            Vec2(90.0f, 90.0f));
      Paint(icon, kNextYellow)->SetRaycastTarget(false);
    }
  }
}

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
    SceneObject* title = engine::World::Get().CreateObject("Title", won);
    title->AddComponent<engine::TextLabel>()->SetText("Level complete");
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
    title->AddComponent<engine::TextLabel>()->SetText("You fell");
    Place(title, kCentre, Vec2(0.0f, 260.0f), Vec2(860.0f, 140.0f));
    Style(title, 96.0f);
    Place(death->Find("RetryButton"), kCentre, Vec2(0.0f, -100.0f), Vec2(600.0f, 200.0f));
    Face(death->Find("RetryButton"), kRetryRed, "Retry", 96.0f);
  }
}

void Selection(SceneObject& root) {
  if (SceneObject* opener = root.Find("LevelSelectButton")) {
    if (opener->GetComponent<engine::Canvas>() == nullptr) opener->AddComponent<engine::Canvas>();
    Place(opener, Vec2(0.0f, 0.0f), Vec2(90.0f, 90.0f), Vec2(120.0f, 120.0f));
    Face(opener, Color(0.3f, 0.3f, 0.35f, 0.8f), "#", 64.0f);
  }
  SceneObject* selection = root.Find("LevelSelection");
  if (selection == nullptr) return;
  selection->AddComponent<engine::Canvas>();
  int i = 0;
  for (SceneObject* button : selection->Children()) {
    Place(button, kCentre, Vec2(0.0f, 300.0f - 220.0f * float(i++)), Vec2(600.0f, 180.0f));
    Paint(button, kShopOrange);
    Style(button, 72.0f);
  }
}

}  // namespace

void LayOutUiScene(SceneObject& uiRoot) {
  StartScreen(uiRoot);
  Hud(uiRoot);
  EndScreens(uiRoot);
  Selection(uiRoot);
}

}  // namespace content
