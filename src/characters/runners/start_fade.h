#pragma once

#include "platform/math.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/world.h"

// Fades an audio source's volume to `targetVolume` over `duration` seconds (frame time), then
// stops it. Start it as a routine on any live component. The source needs Volume(),
// SetVolume(float) and Stop().
template <class AudioSource>
engine::TimedRoutine StartFade(engine::Ref<AudioSource> audioSource, float duration,
                               float targetVolume) {
  if (!audioSource) co_return;
  const float start = audioSource->Volume();
  float t = 0.0f;
  while (true) {
    t += engine::World::Get().DeltaTime();
    AudioSource* source = audioSource.Get();
    if (source == nullptr) co_return;
    const float k = duration > 0.0f ? engine::Clamp(t / duration, 0.0f, 1.0f) : 1.0f;
    source->SetVolume(start + k * (targetVolume - start));
    if (t >= duration) {
      source->Stop();
      co_return;
    }
    co_await engine::NextFrame{};
  }
}
