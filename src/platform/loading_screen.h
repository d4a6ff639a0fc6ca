#pragma once

#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace engine {

class Slider;
class TextLabel;

// The scene that replacing loads through `SceneLoader::LoadScene` pass through.
inline constexpr const char* kLoadingScreenScene = "LoadingScreen";

// The loader of the "LoadingScreen" scene: loads the scene asked for through
// `SceneLoader::LoadScene`, replacing the loaded scenes, with its activation held until the
// bar has been shown full for one frame.
class LoadingScreen : public ScriptComponent {
 public:
  Ref<Slider> progressBar;
  Ref<TextLabel> progressText;

  // The load under way (empty before the first frame and when nothing was asked for).
  const std::shared_ptr<AsyncLoad>& Load() const { return load_; }

  void OnFirstFrame() override;

 private:
  TimedRoutine LoadTarget(std::string name);
  void Show(float progress);

  std::shared_ptr<AsyncLoad> load_;
};

}  // namespace engine
