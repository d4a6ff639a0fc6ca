#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/routine.h"
#include "platform/singleton.h"

// A parameterless, process-wide callback list; add and remove are safe from any thread.
class ColorChangedEvent {
 public:
  ColorChangedEvent();
  // Returns a token for Remove.
  int Add(std::function<void()> handler);
  void Remove(int token);
  void Invoke();

 private:
  std::mutex mutex_;
  std::vector<std::pair<int, std::function<void()>>> handlers_;
  int next_ = 1;
};

// Up to four colours, one per material slot of the own renderer, written through the
// renderer's per-slot overrides (the shared materials stay as they are).
class SetColor : public engine::ScriptComponent {
 public:
  bool SetRandomOnStart = false;
  std::string propertyIDName = "_BaseColor";
  // Fallback coloured (the asset itself) when there is no active renderer.
  engine::MaterialPtr MatNameChange;
  engine::Color Color1{0, 0, 0, 0};
  engine::Color Color2{0, 0, 0, 0};
  engine::Color Color3{0, 0, 0, 0};
  engine::Color Color4{0, 0, 0, 0};
  engine::Color flashColor{0, 0, 0, 0};
  engine::Color feverModeColor{0, 0, 0, 0};
  engine::Color DeathColor{0, 0, 0, 0};
  engine::Ref<engine::Renderer> _renderer;
  engine::PropertyBlock _propBlock;
  int material_color_id = engine::ShaderProperty::PropertyToID("_BaseColor");
  engine::Color Color1_start{0, 0, 0, 0};
  engine::Color Color2_start{0, 0, 0, 0};
  engine::Color Color3_start{0, 0, 0, 0};
  engine::Color Color4_start{0, 0, 0, 0};

  // Invoked when a fade or a flash ends.
  static inline ColorChangedEvent OnColorChanged;

  void OnCreate() override;

  void ChangeColor1();
  void ChangeColor2();
  void ChangeColor3();
  void ChangeColor4();
  void DoSetColor();
  // Fades slot 1 over `_time` on a one-material renderer (at once when `_time` <= 0); two to
  // four materials are coloured at once.
  void DoChangeColor(float _time);
  void DoFlash(float time);
  void SetDeathColor();
  void ChangeColors(engine::Color col1);
  void ChangeColors(engine::Color col, int clrNum);
  void ChangeColors(engine::Color col1, engine::Color col2);
  void ChangeColors(engine::Color col1, engine::Color col2, engine::Color col3);
  void ChangeColors(engine::Color col1, engine::Color col2, engine::Color col3, engine::Color col4);

  engine::TimedRoutine LerpColor(float time);
  engine::TimedRoutine IFlashColor(float time, engine::Color _flashColor);

 private:
  void ApplySlot(int slot);
  void ApplyByMaterialCount();
  // Moves slot 1 a fraction k of the way from its shown override to `target`.
  void PullSlot1(const engine::Color& target, float k);
};

// The global fader of the vertical-gradient sky colours and the scene fog.
class ChangeColor : public engine::GlobalSingleton<ChangeColor> {
 public:
  ChangeColor();

  engine::Color FogColor{1, 1, 1, 1};
  engine::Color Color1{1, 1, 1, 1};
  engine::Color Color2{0, 0, 0, 1};
  engine::Ref<engine::Renderer> _renderer;
  engine::PropertyBlock _propBlock;
  int IDColorTop = 0;
  int IDColorBottom = 0;

  void DoChangeColor(float _time);
  // A transparent black colour keeps the stored FogColor as the target.
  void DoChangeFog(float _time, engine::Color _fogColor);

  engine::TimedRoutine LerpColor(float time);
  engine::TimedRoutine LerpFogColor(float time);
};
