/*
 * Writes colours into a renderer's material slots through property blocks, at once or as fades run
 * by routines, and fades the scene fog in the same way. SetColor keeps up to four colours, and its
 * setters store a colour first and then push it to the matching slot. OnCreate has to run before
 * the others, because it looks up the shader property id they write to. Fades move a little per
 * frame and, in SetColor, end by raising OnColorChanged. ChangeColor drives a pair of gradient
 * colours on slot 0 instead.
 */
#include "props/colour/set_color.h"

#include <cmath>

#include "platform/bound_event.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/render/render_settings.h"
#include "platform/world.h"

namespace {

// At k = 1 the target itself, so fades land exactly.
engine::Color Toward(const engine::Color& from, const engine::Color& to, float k) {
  if (k >= 1.0f) return to;
  return {from.r + k * (to.r - from.r), from.g + k * (to.g - from.g), from.b + k * (to.b - from.b),
          from.a + k * (to.a - from.a)};
}

// The initialiser is run for its side effect, binding operation names to methods during static
// initialisation.
const bool kRegistered = [] {
  engine::RegisterOperation<SetColor>("DoSetColor", &SetColor::DoSetColor);
  engine::RegisterOperation<SetColor, float>("DoChangeColor", &SetColor::DoChangeColor);
  engine::RegisterOperation<SetColor, float>("DoFlash", &SetColor::DoFlash);
  engine::RegisterOperation<SetColor>("SetDeathColor", &SetColor::SetDeathColor);
  engine::RegisterOperation<ChangeColor, float>("DoChangeColor", &ChangeColor::DoChangeColor);
  return true;
}();

}  // namespace

ColorChangedEvent::ColorChangedEvent() {
  // Token 0 marks this empty placeholder, which Remove refuses to erase.
  handlers_.emplace_back(0, [] {});
}

int ColorChangedEvent::Add(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  handlers_.emplace_back(next_, std::move(handler));
  return next_++;
}

void ColorChangedEvent::Remove(int token) {
  std::lock_guard lock(mutex_);
  std::erase_if(handlers_, [token](const auto& h) { return h.first == token && token != 0; });
}

// Handlers run on a copy with the lock released, so one may call Add or Remove. Such a change
// counts from the next Invoke: a handler removed midway still runs in this pass. An exception in
// one handler is logged and the rest still run.
void ColorChangedEvent::Invoke() {
  std::vector<std::pair<int, std::function<void()>>> copy;
  {
    std::lock_guard lock(mutex_);
    copy = handlers_;
  }
  for (const auto& h : copy) {
    if (h.second) engine::World::Guarded("OnColorChanged", h.second);
  }
}

void SetColor::OnCreate() {
  (void)kRegistered;
  material_color_id = engine::ShaderProperty::PropertyToID(propertyIDName);
  _propBlock = engine::PropertyBlock{};
  _renderer = GetComponent<engine::Renderer>();
  // Must come before the colours are applied and saved below, so that the random colour is both
  // shown and remembered as the start colour.
  if (SetRandomOnStart) {
    const float hue = engine::Random::Range(0.0f, 1.0f);
    const float value = engine::Random::Range(0.5f, 1.0f);
    Color1 = engine::HsvToColor(hue, 1.0f, value);
  }
  if (_renderer) ApplyByMaterialCount();
  Color1_start = Color1;
  Color2_start = Color2;
  Color3_start = Color3;
  Color4_start = Color4;
}

// Slots count from 1: slot 2 writes Color2 to material index 1. The caller keeps slot at 4 or
// less; a slot beyond the material count is ignored.
void SetColor::ApplySlot(int slot) {
  engine::Renderer* r = _renderer.Get();
  if (r == nullptr || slot < 1 || static_cast<std::size_t>(slot) > r->MaterialCount()) return;
  const engine::Color* colors[] = {&Color1, &Color2, &Color3, &Color4};
  const auto index = static_cast<std::size_t>(slot - 1);
  // Reading the slot's block first keeps its other properties when it is written back.
  r->GetPropertyBlock(_propBlock, index);
  _propBlock.SetColor(material_color_id, *colors[index]);
  r->SetPropertyBlock(_propBlock, index);
}

void SetColor::ApplyByMaterialCount() {
  const std::size_t n = _renderer ? _renderer->MaterialCount() : 0;
  // With more than four materials nothing is written, not even the first four.
  if (n < 1 || n > 4) return;
  for (int slot = 1; slot <= static_cast<int>(n); ++slot)
    ApplySlot(slot);
}

// Moves from the colour now in the block, not from a fixed start, so k is a share of the gap still
// left. With k at 0.25, 0.5, 0.75 and 1, the gap shrinks to 0.75, 0.375, about 0.09 and 0: faster
// than a linear fade.
void SetColor::PullSlot1(const engine::Color& target, float k) {
  engine::Renderer* r = _renderer.Get();
  if (r == nullptr || r->MaterialCount() == 0) return;
  r->GetPropertyBlock(_propBlock, 0);
  const engine::Color current = _propBlock.GetColor(material_color_id);
  _propBlock.SetColor(material_color_id, Toward(current, target, k));
  r->SetPropertyBlock(_propBlock, 0);
}

void SetColor::ChangeColor1() {
  ApplySlot(1);
}
void SetColor::ChangeColor2() {
  ApplySlot(2);
}
void SetColor::ChangeColor3() {
  ApplySlot(3);
}
void SetColor::ChangeColor4() {
  ApplySlot(4);
}

void SetColor::DoSetColor() {
  _propBlock = engine::PropertyBlock{};
  _renderer = GetComponent<engine::Renderer>();
  // Without an active renderer, Color1 goes to MatNameChange, if that is set.
  if (_renderer && _renderer->Owner().ActiveInHierarchy()) {
    ApplyByMaterialCount();
  } else if (MatNameChange) {
    MatNameChange->SetColor(material_color_id, Color1);
  }
}

void SetColor::DoChangeColor(float _time) {
  _propBlock = engine::PropertyBlock{};
  _renderer = GetComponent<engine::Renderer>();
  if (_renderer && _renderer->Owner().ActiveInHierarchy()) {
    const std::size_t n = _renderer->MaterialCount();
    // Fading is for single-material renderers; with another count the colours are set at once and
    // OnColorChanged is not raised.
    if (n == 1) {
      if (_time > 0.0f) {
        StartRoutine(LerpColor(_time));
      } else {
        // A fade of no length would end before its first step: show the colour now.
        ApplySlot(1);
        OnColorChanged.Invoke();
      }
    } else {
      ApplyByMaterialCount();
    }
  } else if (MatNameChange) {
    MatNameChange->SetColor(material_color_id, Color1);
  }
}

// Color1 is read at every step, so changing it midway redirects the fade. While the renderer is
// inactive the steps are skipped but time still runs, and the event is still raised.
engine::TimedRoutine SetColor::LerpColor(float time) {
  float t = 0.0f;
  while (t < time) {
    // Time is added before the step, so the last one clamps to k = 1: with time 1 and frames of
    // 0.4, k is 0.4, 0.8, 1.
    t += engine::Time::deltaTime();
    if (_renderer && _renderer->Owner().ActiveInHierarchy()) {
      PullSlot1(Color1, engine::Clamp01(t / time));
    }
    co_await engine::NextFrame{};
  }
  OnColorChanged.Invoke();
}

void SetColor::DoFlash(float time) {
  StartRoutine(IFlashColor(time, flashColor));
}

engine::TimedRoutine SetColor::IFlashColor(float time, engine::Color _flashColor) {
  for (int cycle = 0; cycle < 3; ++cycle) {
    for (int phase = 0; phase < 2; ++phase) {
      float t = 0.0f;
      while (t < time) {
        t += engine::Time::deltaTime();
        PullSlot1(phase == 0 ? _flashColor : Color1, engine::Clamp01(t / time));
        co_await engine::NextFrame{};
      }
    }
  }
  OnColorChanged.Invoke();
}

void SetColor::SetDeathColor() {
  ChangeColors(DeathColor);
}

void SetColor::ChangeColors(engine::Color col1) {
  if (!_renderer) return;
  // Replaces the stored colour too, so later fades and flashes settle on it; Color1_start keeps
  // the earlier one.
  Color1 = col1;
  ApplySlot(1);
}

void SetColor::ChangeColors(engine::Color col, int clrNum) {
  if (!_renderer) return;
  engine::Color* colors[] = {&Color1, &Color2, &Color3, &Color4};
  if (clrNum < 1 || clrNum > 4) return;
  *colors[clrNum - 1] = col;
  // The colour stays stored even if the renderer has no such slot.
  ApplySlot(clrNum);
}

void SetColor::ChangeColors(engine::Color col1, engine::Color col2) {
  if (!_renderer) return;
  Color1 = col1;
  Color2 = col2;
  const std::size_t n = _renderer->MaterialCount();
  // A renderer with more materials than colours given is left untouched, though the fields have
  // changed.
  if (n == 1 || n == 2) {
    for (int slot = 1; slot <= static_cast<int>(n); ++slot)
      ApplySlot(slot);
  }
}

void SetColor::ChangeColors(engine::Color col1, engine::Color col2, engine::Color col3) {
  if (!_renderer) return;
  Color1 = col1;
  Color2 = col2;
  Color3 = col3;
  const std::size_t n = _renderer->MaterialCount();
  if (n >= 1 && n <= 3) {
    for (int slot = 1; slot <= static_cast<int>(n); ++slot)
      ApplySlot(slot);
  }
}

void SetColor::ChangeColors(engine::Color col1, engine::Color col2, engine::Color col3,
                            engine::Color col4) {
  if (!_renderer) return;
  Color1 = col1;
  Color2 = col2;
  Color3 = col3;
  Color4 = col4;
  ApplyByMaterialCount();
}

ChangeColor::ChangeColor()
    : IDColorTop(engine::ShaderProperty::PropertyToID("_TopColor")),
      IDColorBottom(engine::ShaderProperty::PropertyToID("_BottomColor")) {}

void ChangeColor::DoChangeColor(float _time) {
  _propBlock = engine::PropertyBlock{};
  _renderer = GetComponent<engine::Renderer>();
  if (_renderer) StartRoutine(LerpColor(_time));
}

engine::TimedRoutine ChangeColor::LerpColor(float time) {
  float t = 0.0f;
  while (t < time) {
    t += engine::Time::deltaTime();
    const float k = engine::Clamp01(t / time);
    if (engine::Renderer* r = _renderer.Get(); r != nullptr && r->MaterialCount() > 0) {
      // Both colours go through one read and one write of the block, and ease like PullSlot1.
      r->GetPropertyBlock(_propBlock, 0);
      _propBlock.SetColor(IDColorTop, Toward(_propBlock.GetColor(IDColorTop), Color1, k));
      _propBlock.SetColor(IDColorBottom, Toward(_propBlock.GetColor(IDColorBottom), Color2, k));
      r->SetPropertyBlock(_propBlock, 0);
    }
    co_await engine::NextFrame{};
  }
}

void ChangeColor::DoChangeFog(float _time, engine::Color _fogColor) {
  const float sq = _fogColor.r * _fogColor.r + _fogColor.g * _fogColor.g +
                   _fogColor.b * _fogColor.b + _fogColor.a * _fogColor.a;
  // A colour with all four channels near zero means "keep the current FogColor". Opaque black
  // still passes, since its alpha alone gives 1.
  if (sq >= 1e-10f) FogColor = _fogColor;
  StartRoutine(LerpFogColor(_time));
}

engine::TimedRoutine ChangeColor::LerpFogColor(float time) {
  // Captured once, so the fog fade is linear: 0.5 seconds into a 2 second fade it is a quarter of
  // the way.
  const engine::Color start = engine::RenderSettings::FogColor();
  float t = 0.0f;
  while (t < time) {
    t += engine::Time::deltaTime();
    engine::RenderSettings::SetFogColor(Toward(start, FogColor, engine::Clamp01(t / time)));
    co_await engine::NextFrame{};
  }
}
