// The game: plays the default content. Headless (no drawing backend yet).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/content.h"
#include "flow/flow_logger.h"
#include "flow/game_manager.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "platform/format.h"
#include "platform/input/input_script.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/world.h"

namespace {

constexpr const char* kUsage =
    "usage: game [options]\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "  --headless        run without a window (the only mode for now)\n"
    "  --frames N        frames to run (default 600)\n"
    "  --fixed-dt S      physics step in seconds (default 0.02)\n"
    "  --seed N          seed of the random draws (default: from the clock)\n"
    "  --level N         level number to play first (default: the level reached)\n"
    "  --input FILE      replay a script of timed touches and key presses\n"
    "  --data-dir DIR    where the settings are kept (default: the user's data directory)\n";

struct Options {
  int frames = 600;
  float fixedDt = 0.02f;
  bool seeded = false;
  long long seed = 0;
  int level = -1;
  std::string dataDir;
  std::string input;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "game: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// Returns -1 to go on, otherwise the exit code.
int Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string_view v;
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("game %s\n", KORVANI_VERSION);
      return 0;
    } else if (arg == "--headless") {
      continue;
    } else if (arg == "--frames") {
      if (!value(v) || !engine::TryParseInt(v, options.frames) || options.frames < 0) {
        return Fail("--frames needs a whole number of 0 or more");
      }
    } else if (arg == "--fixed-dt") {
      if (!value(v) || !engine::TryParseFloat(v, options.fixedDt) || !(options.fixedDt > 0.0f) ||
          options.fixedDt > 1.0f) {
        return Fail("--fixed-dt needs a number of seconds above 0 and at most 1");
      }
    } else if (arg == "--seed") {
      if (!value(v) || !engine::TryParseLong(v, options.seed)) {
        return Fail("--seed needs a whole number");
      }
      options.seeded = true;
    } else if (arg == "--level") {
      if (!value(v) || !engine::TryParseInt(v, options.level) || options.level < 0) {
        return Fail("--level needs a whole number of 0 or more");
      }
    } else if (arg == "--input") {
      if (!value(v) || v.empty()) return Fail("--input needs a file");
      options.input = std::string(v);
    } else if (arg == "--data-dir") {
      if (!value(v) || v.empty()) return Fail("--data-dir needs a directory");
      options.dataDir = std::string(v);
    } else {
      return Fail("unknown option " + std::string(arg));
    }
  }
  return -1;
}

std::size_t PooledCopies() {
  std::size_t n = 0;
  if (ObjectPooler* p = ObjectPooler::SharedInstance.Get()) {
    for (const auto& ref : p->pooledObjects)
      n += ref ? 1 : 0;
  }
  if (auto* s = dynamic_cast<ZINTMultiObjectPooler*>(MMObjectPooler::Instance.Get())) {
    for (const auto& ref : s->_pooledSceneObjects)
      n += ref ? 1 : 0;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int code = Parse(argc, argv, options); code >= 0) return code;

  if (!options.dataDir.empty()) engine::SetDataDirectory(options.dataDir);
  engine::SettingsStore::Open(engine::DataDirectory() / "settings.db");
  engine::Random::Seed(options.seeded ? static_cast<std::uint64_t>(options.seed)
                                      : static_cast<std::uint64_t>(std::time(nullptr)));
  content::RegisterAll();

  int framesRun = 0;
  std::size_t objects = 0;
  std::size_t pooled = 0;
  {
    engine::World world;
    world.SetFixedDeltaTime(options.fixedDt);
    if (!options.input.empty() && !engine::InstallInputScript(options.input)) {
      std::fprintf(stderr, "game: cannot use the input script %s\n", options.input.c_str());
      engine::SettingsStore::Close();
      return 2;
    }
    if (engine::SceneLoader::LoadNow("Game", engine::LoadMode::Single) == nullptr) {
      std::fprintf(stderr, "game: the default content has no \"Game\" scene\n");
      engine::SettingsStore::Close();
      return 1;
    }
    world.CreateObject("FlowLogger")->AddComponent<FlowLogger>([](std::string_view line) {
      std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
    });
    // The level to play is read when the game scene is created; the builder clamps it into
    // the level table when it builds.
    if (options.level >= 0) Korvani::Tools::MyGameManager::CurLevelNum = options.level;
    constexpr float kFrameDt = 1.0f / 60.0f;
    for (; framesRun < options.frames; ++framesRun)
      world.Frame(kFrameDt);
    objects = world.ObjectCount();
    pooled = PooledCopies();
  }
  engine::SettingsStore::Close();
  std::printf("frames %d, objects %zu, pooled %zu\n", framesRun, objects, pooled);
  return 0;
}
