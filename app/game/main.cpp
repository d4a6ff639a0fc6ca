// The game: plays the default content, in a window when there is a display, else headless.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/content.h"
#include "flow/flow_logger.h"
#include "flow/game_manager.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "online/analytics.h"
#include "platform/app_settings.h"
#include "platform/format.h"
#include "platform/input/input_script.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/render/backend.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/state_hash.h"
#include "platform/window/window_backend.h"
#include "platform/world.h"

namespace {

// Turns the command line into an Options value, builds one world, loads its "Game" scene and steps
// it frame by frame, with or without a window. Parsing can end the run early: 0 for help or
// version, 2 for a bad option. The setup in main depends on its order, since the data directory
// must be set before the settings store opens, and each exit after that point closes the store. A
// headless loop just steps the world; a windowed one also pumps events, renders and saves the
// screenshots that are due.
constexpr const char* kUsage =
    "usage: game [options]\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "  --headless        run without a window (the default without a display)\n"
    "  --window          play in a window (the default with a display)\n"
    "  --frames N        frames to run (default: 600 headless, until closed in a window)\n"
    "  --fixed-dt S      physics step in seconds (default 0.02)\n"
    "  --seed N          seed of the random draws (default: from the clock)\n"
    "  --level N         level number to play first (default: the level reached)\n"
    "  --input FILE      replay a script of timed touches and key presses\n"
    "  --data-dir DIR    where the settings are kept (default: the user's data directory)\n"
    "  --screenshot FILE --screenshot-at S\n"
    "                    write a PNG of the window at S seconds of play (repeatable)\n"
    "  --record FILE     write what the player does in the window as an input script\n"
    "  --trace-hash N    print the hash of the play state every N frames\n";

// Auto doubles as "not given": Parse uses it to spot conflicting options, and main resolves it by
// asking whether there is a display.
enum class Mode { Auto, Headless, Window };

struct Screenshot {
  std::string file;
  // Negative until --screenshot-at supplies a time; Parse refuses to finish while a shot is still
  // negative.
  float at = -1.0f;
  bool taken = false;
};

struct Options {
  Mode mode = Mode::Auto;
  int frames = 600;
  // Tells an explicit "--frames 600" from the default 600: in a window the first stops after 600
  // fixed steps, while the second plays until closed unless a script is given.
  bool framesGiven = false;
  std::vector<Screenshot> screenshots;
  std::string record;
  float fixedDt = 0.02f;
  // A separate flag because every value of seed, 0 and negatives included, is a valid choice.
  bool seeded = false;
  long long seed = 0;
  // -1 leaves the level number alone; the option itself accepts 0 and up.
  int level = -1;
  std::string dataDir;
  std::string input;
  int traceHash = 0;
};

// Returns the exit code 2, so that callers can report and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "game: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// Returns -1 to go on, otherwise the exit code.
int Parse(int argc, char** argv, Options& options) {
  // Options take effect in order, so --help or --version wins over anything after it, but a bad
  // option before it still fails.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Advances i past the value, so the loop does not read it as an option. The next argument is
    // taken whatever it looks like: "--record --headless" records to a file named "--headless".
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
    } else if (arg == "--headless" || arg == "--window") {
      const Mode mode = arg == "--headless" ? Mode::Headless : Mode::Window;
      // Repeating the same mode is accepted; only a change from one to the other is refused.
      if (options.mode != Mode::Auto && options.mode != mode) {
        return Fail("--headless and --window exclude each other");
      }
      options.mode = mode;
    } else if (arg == "--frames") {
      if (!value(v) || !engine::TryParseInt(v, options.frames) || options.frames < 0) {
        return Fail("--frames needs a whole number of 0 or more");
      }
      options.framesGiven = true;
    } else if (arg == "--screenshot") {
      if (!value(v) || v.empty()) return Fail("--screenshot needs a file");
      options.screenshots.push_back({std::string(v)});
    } else if (arg == "--screenshot-at") {
      float at = 0.0f;
      // Written as a negated comparison so that NaN, which compares false with everything, is
      // refused as well.
      if (!value(v) || !engine::TryParseFloat(v, at) || !(at >= 0.0f)) {
        return Fail("--screenshot-at needs a number of seconds of 0 or more");
      }
      // A time belongs to the latest screenshot and can be set once: "--screenshot a.png
      // --screenshot-at 1 --screenshot-at 2" fails at the second time.
      if (options.screenshots.empty() || options.screenshots.back().at >= 0.0f) {
        return Fail("--screenshot-at follows its --screenshot FILE");
      }
      options.screenshots.back().at = at;
    } else if (arg == "--record") {
      if (!value(v) || v.empty()) return Fail("--record needs a file");
      options.record = std::string(v);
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
    } else if (arg == "--trace-hash") {
      if (!value(v) || !engine::TryParseInt(v, options.traceHash) || options.traceHash < 1) {
        return Fail("--trace-hash needs a whole number of frames above 0");
      }
    } else {
      return Fail("unknown option " + std::string(arg));
    }
  }
  // Catches shots that a later one overtook: with "--screenshot a --screenshot b --screenshot-at
  // 1" the time goes to b, and a is still at -1 here.
  for (const Screenshot& shot : options.screenshots) {
    if (shot.at < 0.0f) return Fail("--screenshot " + shot.file + " needs its --screenshot-at");
  }
  return -1;
}

// Takes the screenshots due by `now` from the frame just drawn.
void TakeScreenshots(engine::DrawBackend& backend, std::vector<Screenshot>& shots, double now) {
  for (Screenshot& shot : shots) {
    // The small tolerance absorbs rounding in the summed frame times: a shot for 1 s is due at
    // 0.9999995 instead of slipping a frame.
    if (shot.taken || now + 1e-6 < shot.at) continue;
    // Marked before the write, so a file that cannot be written is reported once and not retried
    // on each later frame.
    shot.taken = true;
    if (backend.SaveScreenshot(shot.file)) {
      std::printf("screenshot %s\n", shot.file.c_str());
    } else {
      std::fprintf(stderr, "game: cannot write the screenshot %s\n", shot.file.c_str());
    }
  }
}

// Uses the same test and tolerance as TakeScreenshots. Given the same time, the two agree on
// whether a frame is needed; change them together.
bool ShotDueNext(const std::vector<Screenshot>& shots, double next) {
  for (const Screenshot& shot : shots) {
    if (!shot.taken && next + 1e-6 >= shot.at) return true;
  }
  return false;
}

// Adds up the non-empty references of both pools. A pool that does not exist, or a shared one of
// another type, adds nothing.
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

// The command-line fuzz target compiles this file for its parser alone.
#ifndef KORVANI_GAME_PARSER_ONLY
int main(int argc, char** argv) {
  Options options;
  if (const int code = Parse(argc, argv, options); code >= 0) return code;

  // The display is queried only in Auto. An explicit --window without one goes on to OpenWindow
  // and exits with 1 if that fails.
  const bool windowed =
      options.mode == Mode::Window || (options.mode == Mode::Auto && engine::DisplayAvailable());
  // Checked after the mode is resolved, so that an Auto run that fell back to headless is refused
  // too.
  if (!windowed && (!options.screenshots.empty() || !options.record.empty())) {
    return Fail("--screenshot and --record need the window");
  }
  // The window is opened before anything else; headless runs never touch SDL or GL.
  std::unique_ptr<engine::DrawBackend> backend;
  if (windowed) {
    std::string error;
    backend = engine::OpenWindow(&error);
    if (backend == nullptr) {
      std::fprintf(stderr, "game: %s\n", error.c_str());
      return 1;
    }
  }
  // Scripted or counted runs step fixed frames in the window too, so that they play the same as
  // headless; a window without either plays in real time until closed.
  const bool fixedFrames = !windowed || !options.input.empty() || options.framesGiven;
  // -1 means no limit. A window given --input but no --frames still stops, after the default 600.
  const int frameLimit =
      windowed && !options.framesGiven && options.input.empty() ? -1 : options.frames;

  if (!options.dataDir.empty()) engine::SetDataDirectory(options.dataDir);
  engine::SettingsStore::Open(engine::DataDirectory() / "settings.db");
  // A negative seed wraps to a large unsigned value, the same one on each run. The clock counts
  // whole seconds, so two runs started within one second draw alike.
  engine::Random::Seed(options.seeded ? static_cast<std::uint64_t>(options.seed)
                                      : static_cast<std::uint64_t>(std::time(nullptr)));
  content::RegisterAll();

  int framesRun = 0;
  std::size_t objects = 0;
  std::size_t pooled = 0;
  {
    // The world is left standing when the process ends: taking it apart object by object
    // costs a sixth of a short run and changes nothing that outlives the process (the
    // settings are closed below). Held here, it is not a leak.
    static engine::World* const kept = new engine::World;
    engine::World& world = *kept;
    world.SetFixedDeltaTime(options.fixedDt);
    if (!options.input.empty() && !engine::InstallInputScript(options.input)) {
      std::fprintf(stderr, "game: cannot use the input script %s\n", options.input.c_str());
      engine::SettingsStore::Close();
      return 2;
    }
    // The analytics and social reports are flow lines too (and developer-log lines).
    GameSinks().flowLine = [](std::string_view line) {
      // A string_view need not end in a zero byte, so the length is passed along, as the int that
      // printf expects.
      std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
    };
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
    if (options.level >= 0) {
      Korvani::Tools::MyGameManager::CurLevelNum =
          Korvani::Tools::MyGameManager::ClampLevelNum(options.level);
    }
    if (!options.record.empty() && !engine::InputRecorder::Start(options.record)) {
      engine::SettingsStore::Close();
      return 2;
    }
    constexpr float kFrameDt = 1.0f / 60.0f;
    // framesRun goes up only after the loop body, so the +1 names the frame just finished: with N
    // = 10 the lines come at 10, 20 and so on. Testing for above 0 first keeps the modulo from
    // dividing by zero.
    const auto traceHash = [&] {
      if (options.traceHash > 0 && (framesRun + 1) % options.traceHash == 0) {
        std::printf("hash %d %s\n", framesRun + 1,
                    engine::StateHashText(engine::StateHash(world)).c_str());
      }
    };
    if (backend == nullptr) {
      // The step is constant, so game time does not depend on how fast the machine runs. With
      // --frames 0 nothing is stepped, but the summary is still printed.
      for (; framesRun < options.frames && !engine::AppSettings::Get().quitRequested; ++framesRun) {
        world.Frame(kFrameDt);
        traceHash();
      }
    } else {
      // Real-time play is paced by the app settings (frame rate, vertical syncs, capture rate).
      engine::FramePacer pacer;
      pacer.Start();
      float dt = kFrameDt;
      for (; frameLimit < 0 || framesRun < frameLimit; ++framesRun) {
        // Leaves before the step, so the frame in which the window closes is not counted.
        if (!backend->PumpEvents() || engine::AppSettings::Get().quitRequested) break;
        world.Frame(dt);
        traceHash();
        // Decided between the step and the drawing, because the backend must be told to keep a
        // frame before it renders it.
        const bool shoot = ShotDueNext(options.screenshots, world.UnscaledTime());
        backend->KeepNextFrame(shoot);
        backend->Render(world);
        if (shoot) TakeScreenshots(*backend, options.screenshots, world.UnscaledTime());
        // Only real-time play feeds the measured frame time into the next step; fixed runs stay at
        // 1/60 s and skip the pacing.
        if (!fixedFrames) dt = pacer.EndFrame(engine::AppSettings::Get(), backend->HasVsync());
      }
    }
    // Reached whether or not a recording was started.
    engine::InputRecorder::Stop();
    objects = world.ObjectCount();
    pooled = PooledCopies();
  }
  engine::SettingsStore::Close();
  backend.reset();
  std::printf("frames %d, objects %zu, pooled %zu\n", framesRun, objects, pooled);
  return 0;
}
#endif
