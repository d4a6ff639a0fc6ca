#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

inline constexpr const char* kSwipeRunnerLevelName = "SwipeRunnerLevel";

// Authors the swipe runner level into the scene being built: one road on which the runner runs
// by itself from the section's start and answers swipes (up: a jump, down: a slide, left and
// right: a two-unit step). A low barrier across the road wants a jump, a bar overhead a slide
// and a block in the middle a step aside; touching any of them loses, the finish line at the
// end wins. A boost pad past the block doubles the runner's speed to the finish; the camera
// keeps to the road's centre line, and the runner's shadow follows it on the ground. Returns the
// row for the level table; the level is named "SwipeRunnerLevel".
LevelData AddSwipeRunnerLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
