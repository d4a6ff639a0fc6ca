#pragma once

#include <string>

namespace engine {

class World;

// What draws a world and feeds the input from a real device. The game picks one at start:
// none at all headless, a window otherwise; game code never sees which.
class DrawBackend {
 public:
  virtual ~DrawBackend() = default;

  // Moves the device's events into the input (to be sampled by the next frame). False once
  // the player has closed the window.
  virtual bool PumpEvents() = 0;
  // Draws the world as it is now and shows it.
  virtual void Render(World& world) = 0;
  // Keeps the picture of the following Render calls for SaveScreenshot (reading it back costs).
  virtual void KeepNextFrame(bool on) = 0;
  // Writes the picture last kept as a PNG; false (logged) when it cannot.
  virtual bool SaveScreenshot(const std::string& path) = 0;
  // Whether showing a frame waits for the display's refresh (otherwise the caller paces).
  virtual bool HasVsync() const = 0;
  // Draw calls issued by the last Render.
  virtual int LastDrawCalls() const = 0;
  // CPU seconds the last Render's thread spent submitting the picture (before showing it).
  virtual double LastSubmitSeconds() const = 0;
  // Whether meshes are batched (on by default); off draws each instance on its own, which is
  // what the batching is measured against.
  virtual void SetBatching(bool on) = 0;
};

}  // namespace engine
