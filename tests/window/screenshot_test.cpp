// The game in a real window (under Xvfb with Mesa's software renderer when there is no
// display): the win demo with screenshots at the start screen, in the first section and on the
// won screen, each checked for what must be on it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "content/aim_level.h"
#include "content/archery_level.h"
#include "content/biped_level.h"
#include "content/bomb_level.h"
#include "content/bots_level.h"
#include "content/bowling_level.h"
#include "content/content.h"
#include "content/crash_level.h"
#include "content/crowd_level.h"
#include "content/pickup_level.h"
#include "content/plates_level.h"
#include "content/puffball_level.h"
#include "content/raid_level.h"
#include "content/rocket_level.h"
#include "content/rocket_ring_level.h"
#include "content/saw_level.h"
#include "content/swipe_runner_level.h"
#include "content/tube_race_level.h"
#include "content/visuals.h"
#include "flow/level_section_spawner.h"
#include "platform/camera/camera.h"
#include "platform/render/backend.h"
#include "platform/scene.h"
#include "platform/window/window_backend.h"
#include "support/server_process.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;

std::string Source() {
  const char* s = std::getenv("KORVANI_SOURCE_DIR");
  return s != nullptr ? s : ".";
}

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// A display to draw on: the one of the session, else a private Xvfb started for these tests.
class Display {
 public:
  Display() {
    const char* d = std::getenv("DISPLAY");
    if (d != nullptr && *d != '\0') {
      name_ = d;
      return;
    }
    if (!OnPath("Xvfb")) return;
    // The server picks a free display itself and writes its number once it takes clients:
    // picking one here raced with other tests starting theirs, and two tests could end up
    // on one server, which the first to finish then took down under the other.
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, STDERR_FILENO);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    while (pid_ > 0 && number.find('\n') == std::string::npos && poll(&ready, 1, 10000) > 0) {
      char buffer[16];
      const ssize_t n = read(fds[0], buffer, sizeof(buffer));
      if (n <= 0) break;
      number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    const std::size_t end = number.find('\n');
    if (end != std::string::npos && end > 0 && number.find_first_not_of("0123456789") == end) {
      name_ = ":" + number.substr(0, end);
    } else {
      Stop();
    }
  }
  ~Display() { Stop(); }
  const std::string& Name() const { return name_; }

 private:
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::string name_;
  pid_t pid_ = -1;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;

  // The pixel at a point of the reference screen (pixels from the bottom-left of 1080x1920).
  const unsigned char* At(float x, float y) const {
    const int px = std::clamp(int(x / 1080.0f * float(width)), 0, width - 1);
    const int py = std::clamp(int((1920.0f - y) / 1920.0f * float(height)), 0, height - 1);
    return &rgb[(static_cast<std::size_t>(py) * width + px) * 3];
  }
  // Share of the sampled points of a reference rectangle that pass `test`.
  double Share(float x0, float y0, float x1, float y1,
               const std::function<bool(const unsigned char*)>& test) const {
    int hits = 0, all = 0;
    for (float y = y0; y <= y1; y += 8.0f) {
      for (float x = x0; x <= x1; x += 8.0f) {
        ++all;
        hits += test(At(x, y)) ? 1 : 0;
      }
    }
    return all > 0 ? double(hits) / all : 0.0;
  }
};

Picture Load(const fs::path& file) {
  Picture p;
  int channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 3);
  if (data != nullptr) {
    p.rgb.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 3);
    stbi_image_free(data);
  }
  return p;
}

// Near a colour given in 0..1, each channel within `tolerance` of 255.
std::function<bool(const unsigned char*)> Near(float r, float g, float b, int tolerance = 14) {
  return [=](const unsigned char* px) {
    return std::abs(px[0] - int(r * 255.0f)) <= tolerance &&
           std::abs(px[1] - int(g * 255.0f)) <= tolerance &&
           std::abs(px[2] - int(b * 255.0f)) <= tolerance;
  };
}

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
    out += buffer;
  const int status = pclose(pipe);
  if (status != 0) out += "\nexit status " + std::to_string(status);
  return out;
}

// The flow lines: everything printed but the screenshot notes.
std::vector<std::string> FlowLines(const std::string& out) {
  std::vector<std::string> lines;
  std::stringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("screenshot ", 0) != 0) lines.push_back(line);
  }
  return lines;
}

// Tests run in parallel, each with its own server: two that started theirs at once must not
// share one, or the first to finish takes the display away from the other's game.
TEST(WindowTest, DisplaysStartedAtOnceAreEachTheirOwn) {
  if (const char* d = std::getenv("DISPLAY"); (d != nullptr && *d != '\0') || !OnPath("Xvfb")) {
    GTEST_SKIP() << "a session display, or no Xvfb: no private servers to start";
  }
  constexpr int kDisplays = 6;
  std::vector<std::unique_ptr<Display>> displays(kDisplays);
  std::vector<std::thread> starts;
  for (auto& display : displays) {
    starts.emplace_back([&display] { display = std::make_unique<Display>(); });
  }
  for (auto& start : starts)
    start.join();
  std::vector<std::string> names;
  for (const auto& display : displays) {
    ASSERT_FALSE(display->Name().empty());
    names.push_back(display->Name());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end())
      << "two displays share a server";
}

TEST(WindowTest, WinDemoLooksAsDesignedAndPlaysAsHeadless) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const fs::path dir = fs::temp_directory_path() / ("korvani-window-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string game = std::string(KORVANI_GAME);
  const std::string common =
      " --input " + Source() + "/content/demo/win.txt --frames 1200 --seed 1";
  // The system's GL and D-Bus libraries keep a few blocks to the end: not ours to report.
  const std::string window =
      "env DISPLAY=" + display.Name() + " LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " +
      game + " --window" + common + " --data-dir " + (dir / "w").string() + " --screenshot " +
      (dir / "start.png").string() + " --screenshot-at 0.5 --screenshot " +
      (dir / "play.png").string() + " --screenshot-at 3.1 --screenshot " +
      (dir / "won.png").string() + " --screenshot-at 19 2>/dev/null";
  const std::string headless =
      game + " --headless" + common + " --data-dir " + (dir / "h").string() + " 2>/dev/null";
  const std::string windowOut = RunCommand(window);
  const std::string headlessOut = RunCommand(headless);
  ASSERT_NE(windowOut.find("screenshot " + (dir / "won.png").string()), std::string::npos)
      << windowOut;
  EXPECT_EQ(FlowLines(windowOut), FlowLines(headlessOut));

  // The start screen: its green "Start" button where it is laid out, the shop below it, dimmed:
  // a new player cannot pay its prices yet.
  const Picture start = Load(dir / "start.png");
  ASSERT_GT(start.width, 100);
  EXPECT_GT(start.Share(300, 470, 780, 490, Near(0.2f, 0.75f, 0.3f)), 0.95);
  EXPECT_LT(start.Share(80, 144, 500, 152, Near(0.95f, 0.55f, 0.1f)), 0.05);
  EXPECT_GT(start.Share(80, 144, 500, 152, Near(0.6f, 0.596f, 0.192f, 20)), 0.95);

  // The first section: the level's ground, lit from above, fills most of the lower half.
  const Picture play = Load(dir / "play.png");
  EXPECT_GT(play.Share(0, 0, 1080, 960, Near(0.457f, 0.761f, 0.305f)), 0.6);
  EXPECT_LT(play.Share(300, 470, 780, 490, Near(0.2f, 0.75f, 0.3f, 6)), 0.05);  // no start button

  // The won screen: its dark panel over the world and its yellow "Next level" button.
  const Picture won = Load(dir / "won.png");
  EXPECT_GT(won.Share(120, 560, 180, 1400,
                      [](const unsigned char* p) {
                        return p[2] > p[0] + 20 && p[0] < 90 && p[1] < 110 && p[2] < 130;
                      }),
            0.9);
  EXPECT_GT(won.Share(260, 625, 820, 640, Near(1.0f, 0.8f, 0.1f)), 0.95);
  fs::remove_all(dir);
}

// A level's place in the default level table, found by its name (-1 when it is not there).
int LevelIndex(std::string_view name) {
  TestWorld tw;
  content::RegisterAll();
  if (engine::SceneLoader::LoadNow("Game", engine::LoadMode::Single) == nullptr) return -1;
  const LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance();
  for (std::size_t i = 0; builder != nullptr && i < builder->levelsData.size(); ++i) {
    const engine::SceneObject* root = builder->levelsData[i].rootLevel.Get();
    if (root != nullptr && root->Name() == name) return static_cast<int>(i);
  }
  return -1;
}

// Plays a level's demo in a window and loads the screenshots taken at the given seconds of play;
// empty when the level is missing or a screenshot was not written.
std::vector<Picture> LevelShots(const Display& display, std::string_view levelName,
                                const std::string& script, int frames,
                                std::initializer_list<float> seconds) {
  const int level = LevelIndex(levelName);
  EXPECT_GT(level, 0) << levelName;
  if (level <= 0) return {};
  const fs::path dir = fs::temp_directory_path() /
                       ("korvani-" + std::string(levelName) + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string command = "env DISPLAY=" + display.Name() +
                        " LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " +
                        std::string(KORVANI_GAME) + " --window --level " + std::to_string(level) +
                        " --input " + Source() + "/content/demo/" + script + " --frames " +
                        std::to_string(frames) + " --seed 1 --data-dir " + (dir / "d").string();
  std::vector<fs::path> files;
  for (float at : seconds) {
    files.push_back(dir / ("shot" + std::to_string(files.size()) + ".png"));
    command += " --screenshot " + files.back().string() + " --screenshot-at " + std::to_string(at);
  }
  const std::string out = RunCommand(command + " 2>/dev/null");
  std::vector<Picture> pictures;
  for (const fs::path& file : files) {
    EXPECT_NE(out.find("screenshot " + file.string()), std::string::npos) << out;
    if (out.find("screenshot " + file.string()) == std::string::npos) break;
    pictures.push_back(Load(file));
  }
  fs::remove_all(dir);
  if (pictures.size() != files.size()) pictures.clear();
  return pictures;
}

// Blue, also in the shade.
bool Blue(const unsigned char* p) {
  return p[2] > 70 && p[2] > 2 * p[0] + 20 && p[2] > p[1] + 30;
}
// Red, also in the shade.
bool Red(const unsigned char* p) {
  return p[0] > 90 && p[0] > 3 * p[1] && p[0] > 3 * p[2];
}
bool Green(const unsigned char* p) {
  return p[1] > p[0] + 40 && p[1] > p[2] + 40;
}
bool White(const unsigned char* p) {
  return p[0] > 200 && p[1] > 200 && p[2] > 190;
}
bool Pink(const unsigned char* p) {
  return p[0] > 150 && p[1] < 130 && p[2] > 80;
}

// The level named `name` played in a window from its start with the demo `demo`, shot at `at`
// seconds: the picture, empty when no screenshot was taken.
Picture LevelShot(const Display& display, std::string_view name, const std::string& demo,
                  int frames, const char* at) {
  std::vector<Picture> shots = LevelShots(display, name, demo, frames, {std::strtof(at, nullptr)});
  return shots.empty() ? Picture{} : shots.front();
}

TEST(WindowTest, BombLevelInPlayShowsTheCarrierOverItsTarget) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const int level = LevelIndex(content::kBombLevelName);
  ASSERT_GT(level, 0);
  const fs::path dir = fs::temp_directory_path() / ("korvani-bomb-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string out = RunCommand(
      "env DISPLAY=" + display.Name() + " LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " +
      std::string(KORVANI_GAME) + " --window --level " + std::to_string(level) + " --input " +
      Source() + "/content/demo/bomb_win.txt --frames 480 --seed 1 --data-dir " +
      (dir / "d").string() + " --screenshot " + (dir / "bomb.png").string() +
      " --screenshot-at 7.5 2>/dev/null");
  ASSERT_NE(out.find("screenshot " + (dir / "bomb.png").string()), std::string::npos) << out;
  const Picture play = Load(dir / "bomb.png");
  ASSERT_GT(play.width, 100);
  // Over the drop area: the blue carrier in the middle, its black bomb under it, the red
  // enemies of the target on both sides, the brown area around them.
  EXPECT_GT(
      play.Share(500, 1000, 580, 1060,
                 [](const unsigned char* p) { return p[2] > 150 && p[0] < 90 && p[1] < 150; }),
      0.9);
  EXPECT_GT(play.Share(500, 800, 580, 840,
                       [](const unsigned char* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; }),
            0.9);
  // Lit from one side, the enemies' red runs from dark to bright.
  for (float x : {375.0f, 705.0f}) {
    EXPECT_GT(play.Share(x - 10, 850, x + 10, 930,
                         [](const unsigned char* p) {
                           return p[0] > 90 && p[0] > 3 * p[1] && p[0] > 3 * p[2];
                         }),
              0.8)
        << x;
  }
  EXPECT_GT(play.Share(300, 200, 780, 400,
                       [](const unsigned char* p) {
                         return p[0] > p[1] + 20 && p[1] > p[2] + 20 && p[0] > 100;
                       }),
            0.9);
  fs::remove_all(dir);
}

TEST(WindowTest, RunnerLevelInPlayShowsTheStackOnTheRoadBeforeTheSpikes) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const int level = LevelIndex("RunnerLevel");
  ASSERT_GE(level, 1);
  const fs::path dir =
      fs::temp_directory_path() / ("korvani-runner-window-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string out = RunCommand(
      "env DISPLAY=" + display.Name() + " LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " +
      std::string(KORVANI_GAME) + " --window --level " + std::to_string(level) + " --input " +
      Source() + "/content/demo/runner_win.txt --frames 300 --seed 1 --data-dir " +
      (dir / "w").string() + " --screenshot " + (dir / "play.png").string() +
      " --screenshot-at 4.5 2>/dev/null");
  ASSERT_NE(out.find("screenshot " + (dir / "play.png").string()), std::string::npos) << out;

  // The camera follows the runner: the road's ground fills the lower part, the runner's stack
  // of seven items stands on the left, a spike row lies ahead on the right.
  const Picture play = Load(dir / "play.png");
  ASSERT_GT(play.width, 100);
  EXPECT_GT(play.Share(500, 0, 1080, 600, Near(0.455f, 0.71f, 0.357f)), 0.9);
  EXPECT_GT(
      play.Share(220, 720, 300, 880,
                 [](const unsigned char* p) { return p[0] > 150 && p[1] > 130 && p[2] < 80; }),
      0.6);
  EXPECT_GT(play.Share(600, 1060, 900, 1150, Near(0.6f, 0.106f, 0.106f)), 0.8);
  fs::remove_all(dir);
}

TEST(WindowTest, DuelStandsStillOnTheIndicatorAndPlaysAsHeadless) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const int level = LevelIndex("DuelLevel");
  ASSERT_GT(level, 0);
  const fs::path dir = fs::temp_directory_path() / ("korvani-duel-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string game = std::string(KORVANI_GAME);
  const std::string common = " --level " + std::to_string(level) + " --input " + Source() +
                             "/content/demo/duel_win.txt --frames 690 --seed 1";
  const std::string window =
      "env DISPLAY=" + display.Name() + " LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " +
      game + " --window" + common + " --data-dir " + (dir / "w").string() + " --screenshot " +
      (dir / "duel.png").string() + " --screenshot-at 4 2>/dev/null";
  const std::string headless =
      game + " --headless" + common + " --data-dir " + (dir / "h").string() + " 2>/dev/null";
  const std::string windowOut = RunCommand(window);
  const std::string headlessOut = RunCommand(headless);
  ASSERT_NE(windowOut.find("screenshot " + (dir / "duel.png").string()), std::string::npos)
      << windowOut;
  EXPECT_EQ(FlowLines(windowOut), FlowLines(headlessOut));
  EXPECT_NE(windowOut.find("won level " + std::to_string(level)), std::string::npos);

  // Time stands still on the first ball: the blue court below, the red opponent across it
  // and the orange needle of the power indicator swinging above the player.
  const Picture duel = Load(dir / "duel.png");
  ASSERT_GT(duel.width, 100);
  EXPECT_GT(duel.Share(0, 0, 1080, 600, Near(0.255f, 0.506f, 0.863f)), 0.6);
  EXPECT_GT(duel.Share(520, 1070, 555, 1160,
                       [](const unsigned char* p) { return p[0] > 150 && p[1] < 90 && p[2] < 90; }),
            0.5);
  EXPECT_GT(duel.Share(200, 800, 880, 1000,
                       [](const unsigned char* p) {
                         return p[0] > 200 && p[1] > 80 && p[1] < 170 && p[2] < 60;
                       }),
            0.005);
  fs::remove_all(dir);
}

TEST(WindowTest, BossLevelInPlayShowsTheGiantAheadOfTheThrower) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const int level = LevelIndex("BossLevel");
  ASSERT_GT(level, 0);
  const fs::path dir = fs::temp_directory_path() / ("korvani-boss-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string out = RunCommand(
      "env DISPLAY=" + display.Name() + " LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " +
      std::string(KORVANI_GAME) + " --window --level " + std::to_string(level) + " --input " +
      Source() + "/content/demo/boss_win.txt --frames 560 --seed 1 --data-dir " +
      (dir / "d").string() + " --screenshot " + (dir / "boss.png").string() +
      " --screenshot-at 9 2>/dev/null");
  ASSERT_NE(out.find("screenshot " + (dir / "boss.png").string()), std::string::npos) << out;
  const Picture play = Load(dir / "boss.png");
  ASSERT_GT(play.width, 100);
  // In the arena: the purple giant ahead in the middle (left of where the first axe sticks),
  // the blue thrower below him.
  EXPECT_GT(play.Share(480, 1420, 525, 1560,
                       [](const unsigned char* p) { return p[0] > p[1] + 20 && p[2] > p[1] + 25; }),
            0.9);
  EXPECT_GT(play.Share(500, 760, 580, 870,
                       [](const unsigned char* p) { return p[2] > p[0] + 60 && p[2] > 150; }),
            0.9);
  fs::remove_all(dir);
}

TEST(WindowTest, GunLevelInPlayShowsTheGunnerBehindItsGatesAndTargets) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const int level = LevelIndex("GunLevel");
  ASSERT_GT(level, 0);
  const fs::path dir = fs::temp_directory_path() / ("korvani-gun-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string out = RunCommand(
      "env DISPLAY=" + display.Name() + " LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " +
      std::string(KORVANI_GAME) + " --window --level " + std::to_string(level) + " --input " +
      Source() + "/content/demo/gun_win.txt --frames 200 --seed 1 --data-dir " +
      (dir / "d").string() + " --screenshot " + (dir / "gun.png").string() +
      " --screenshot-at 2.8 2>/dev/null");
  ASSERT_NE(out.find("screenshot " + (dir / "gun.png").string()), std::string::npos) << out;
  const Picture play = Load(dir / "gun.png");
  ASSERT_GT(play.width, 100);
  // The level's own shot from behind the gunner: the blue gunner at the bottom middle (left of
  // the magazine on his back), the red enemies to the left and right still standing ahead.
  EXPECT_GT(play.Share(490, 645, 520, 795,
                       [](const unsigned char* p) { return p[2] > p[0] + 60 && p[2] > p[1] + 40; }),
            0.9);
  for (float x : {255.0f, 820.0f}) {
    EXPECT_GT(play.Share(x - 15, 1330, x + 15, 1410,
                         [](const unsigned char* p) {
                           return p[0] > 90 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
                         }),
              0.9)
        << x;
  }
  fs::remove_all(dir);
}

TEST(WindowTest, SawLevelShowsTheFirstCutFallingApartBesideTheRunner) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const int level = LevelIndex(content::kSawLevelName);
  ASSERT_GT(level, 0);
  const fs::path dir = fs::temp_directory_path() / ("korvani-saw-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string out = RunCommand(
      "env DISPLAY=" + display.Name() + " LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " +
      std::string(KORVANI_GAME) + " --window --level " + std::to_string(level) + " --input " +
      Source() + "/content/demo/saw_win.txt --frames 300 --seed 1 --data-dir " +
      (dir / "d").string() + " --screenshot " + (dir / "saw.png").string() +
      " --screenshot-at 3.6 2>/dev/null");
  ASSERT_NE(out.find("screenshot " + (dir / "saw.png").string()), std::string::npos) << out;
  const Picture play = Load(dir / "saw.png");
  ASSERT_GT(play.width, 100);
  // The blue runner in the bonus lane, the two green halves of the first bonus block flying
  // off on either side, the left one showing its pale cut face.
  EXPECT_GT(play.Share(510, 860, 570, 950,
                       [](const unsigned char* p) { return p[2] > 100 && p[2] > p[0] + 60; }),
            0.9);
  auto green = [](const unsigned char* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 40; };
  EXPECT_GT(play.Share(290, 730, 330, 770, green), 0.8);
  EXPECT_GT(play.Share(760, 770, 800, 810, green), 0.8);
  EXPECT_GT(play.Share(415, 755, 440, 790,
                       [](const unsigned char* p) {
                         return p[0] > 200 && p[1] > 190 && p[2] > 150 && p[2] < p[0];
                       }),
            0.8);
  fs::remove_all(dir);
}

TEST(WindowTest, PickupLevelShowsTheThrownAxeStuckInTheFirstChaser) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const int level = LevelIndex(content::kPickupLevelName);
  ASSERT_GT(level, 0);
  const fs::path dir = fs::temp_directory_path() / ("korvani-pickup-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string out = RunCommand(
      "env DISPLAY=" + display.Name() + " LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " +
      std::string(KORVANI_GAME) + " --window --level " + std::to_string(level) + " --input " +
      Source() + "/content/demo/pickup_win.txt --frames 320 --seed 1 --data-dir " +
      (dir / "d").string() + " --screenshot " + (dir / "pickup.png").string() +
      " --screenshot-at 4.9 2>/dev/null");
  ASSERT_NE(out.find("screenshot " + (dir / "pickup.png").string()), std::string::npos) << out;
  const Picture play = Load(dir / "pickup.png");
  ASSERT_GT(play.width, 100);
  // The blue runner, the red chaser just ahead of it and the grey blade of the axe in it.
  EXPECT_GT(play.Share(510, 700, 570, 880,
                       [](const unsigned char* p) { return p[2] > 100 && p[2] > p[0] + 60; }),
            0.9);
  EXPECT_GT(play.Share(510, 1050, 570, 1180,
                       [](const unsigned char* p) { return p[0] > 120 && p[0] > 2 * p[2]; }),
            0.9);
  EXPECT_GT(play.Share(555, 1275, 585, 1292,
                       [](const unsigned char* p) {
                         return p[0] > 50 && p[0] < 150 && std::abs(p[0] - p[2]) < 25;
                       }),
            0.8);
  fs::remove_all(dir);
}

TEST(WindowTest, TurretLevelShowsTheTurretAimedLeftAtTheHoveringCrate) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const Picture play = LevelShot(display, "TurretLevel", "turret_win.txt", 200, "2.6");
  ASSERT_GT(play.width, 100);
  // The dark turret at the bottom middle with its barrel turned to the left (none of it to
  // the right), the brown crate hovering ahead on the left and the blue vase on the right.
  auto dark = [](const unsigned char* p) { return p[0] < 100 && p[1] < 110 && p[2] < 120; };
  EXPECT_GT(play.Share(500, 650, 580, 700, dark), 0.9);
  EXPECT_GT(play.Share(490, 830, 520, 850, dark), 0.9);
  EXPECT_LT(play.Share(560, 830, 600, 850, dark), 0.1);
  EXPECT_GT(play.Share(220, 1360, 280, 1440,
                       [](const unsigned char* p) {
                         return p[0] > 110 && p[0] > p[1] + 20 && p[1] > p[2] + 20;
                       }),
            0.9);
  EXPECT_GT(play.Share(1050, 1340, 1075, 1420,
                       [](const unsigned char* p) { return p[2] > 100 && p[2] > p[0] + 60; }),
            0.9);
}

TEST(WindowTest, ArcheryLevelShowsTheDrawnArcAndThenTheLeftEnemyDown) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  auto blue = [](const unsigned char* p) { return p[2] > 100 && p[2] > p[0] + 60; };
  auto green = [](const unsigned char* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 40; };
  auto red = [](const unsigned char* p) {
    return p[0] > 120 && p[0] > 2 * p[2] && p[0] > 2 * p[1];
  };
  auto white = [](const unsigned char* p) {
    return p[0] > 200 && p[1] > 200 && p[2] > 200 && p[0] - p[2] < 35;
  };
  const Picture draw =
      LevelShot(display, content::kArcheryLevelName, "archery_win.txt", 150, "2.2");
  ASSERT_GT(draw.width, 100);
  // The blue archer in front, the green bystander and the three red enemies ahead, the white
  // arc of the drawn bow rising over the range towards the left enemy.
  EXPECT_GT(draw.Share(500, 560, 580, 680, blue), 0.9);
  EXPECT_GT(draw.Share(515, 1060, 565, 1160, green), 0.9);
  for (float x : {246.0f, 829.0f})
    EXPECT_GT(draw.Share(x - 15, 1190, x + 15, 1260, red), 0.9) << x;
  EXPECT_GT(draw.Share(240, 1300, 440, 1560, white), 0.01);
  // Once the first arrow has struck, the left enemy has fallen out of its place; the right
  // one still stands, and no bow is drawn.
  const Picture hit = LevelShot(display, content::kArcheryLevelName, "archery_win.txt", 280, "4.4");
  ASSERT_GT(hit.width, 100);
  EXPECT_LT(hit.Share(240, 1300, 440, 1560, white), 0.01);
  EXPECT_LT(hit.Share(231, 1190, 261, 1260, red), 0.1);
  EXPECT_GT(hit.Share(814, 1190, 844, 1260, red), 0.9);
}

}  // namespace

namespace {

TEST(WindowTest, CrashLevelShowsTheCrateWallBrokenBehindTheRunner) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const int level = LevelIndex(content::kCrashLevelName);
  ASSERT_GT(level, 0);
  const fs::path dir = fs::temp_directory_path() / ("korvani-crash-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string out = RunCommand(
      "env DISPLAY=" + display.Name() + " LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " +
      std::string(KORVANI_GAME) + " --window --level " + std::to_string(level) + " --input " +
      Source() + "/content/demo/crash_win.txt --frames 200 --seed 1 --data-dir " +
      (dir / "d").string() + " --screenshot " + (dir / "crash.png").string() +
      " --screenshot-at 2.6 2>/dev/null");
  ASSERT_NE(out.find("screenshot " + (dir / "crash.png").string()), std::string::npos) << out;
  const Picture play = Load(dir / "crash.png");
  ASSERT_GT(play.width, 100);
  // The blue runner, the wall's crates knocked apart behind it (one lying on the road, one
  // tipped over beside it, the road clear to their left), and the red barrier ahead.
  EXPECT_GT(play.Share(480, 690, 600, 870,
                       [](const unsigned char* p) { return p[2] > 100 && p[2] > p[0] + 60; }),
            0.9);
  auto crate = [](const unsigned char* p) {
    return p[0] > 80 && p[0] > p[1] + 25 && p[1] > p[2] + 25;
  };
  EXPECT_GT(play.Share(520, 230, 720, 380, crate), 0.9);
  EXPECT_GT(play.Share(800, 180, 1000, 480, crate), 0.9);
  EXPECT_GT(play.Share(200, 250, 420, 400,
                       [](const unsigned char* p) {
                         return std::abs(p[0] - p[2]) < 40 && p[0] > 90 && p[0] < 160;
                       }),
            0.9);
  EXPECT_GT(play.Share(620, 1330, 820, 1400,
                       [](const unsigned char* p) { return p[0] > 120 && p[0] > 2 * p[2]; }),
            0.9);
  fs::remove_all(dir);
}

TEST(WindowTest, BowlingLevelShowsTheBallRollingAtTheStandingPins) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const std::vector<Picture> shots =
      LevelShots(display, content::kBowlingLevelName, "bowling_win.txt", 400, {5.0f});
  ASSERT_EQ(shots.size(), 1u);
  const Picture& play = shots[0];
  // The lane fills the lower half; the blue ball rolls down its middle at the white pins, which
  // still stand (no lane shows between them); the restart button in the top corner.
  auto lane = [](const unsigned char* p) {
    return p[0] > 180 && p[0] > p[1] + 20 && p[1] > p[2] + 30;
  };
  EXPECT_GT(play.Share(0, 0, 1080, 700, lane), 0.9);
  EXPECT_GT(play.Share(515, 1150, 580, 1210, Blue), 0.8);
  EXPECT_GT(play.Share(505, 1316, 570, 1360,
                       [](const unsigned char* p) {
                         return p[0] > 160 && p[1] > 160 && std::abs(p[0] - p[2]) < 20;
                       }),
            0.25);
  EXPECT_LT(play.Share(505, 1316, 570, 1360, lane), 0.1);
  EXPECT_GT(play.Share(850, 1435, 1030, 1450, Near(0.9f, 0.25f, 0.2f)), 0.9);
}

TEST(WindowTest, PlatesLevelShowsTheCarrierWithItsPlatesUnderTheTimer) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const std::vector<Picture> shots =
      LevelShots(display, content::kPlatesLevelName, "plates_win.txt", 400, {5.0f});
  ASSERT_EQ(shots.size(), 1u);
  const Picture& play = shots[0];
  // The blue carrier with a row of white plates on either side (three left, two right: the
  // fifth plate is the last shown), and the timer's bar still more than a third full and green.
  EXPECT_GT(play.Share(500, 780, 580, 900, Blue), 0.9);
  EXPECT_GT(play.Share(330, 795, 440, 810, White), 0.8);
  EXPECT_GT(play.Share(640, 795, 720, 810, White), 0.8);
  EXPECT_GT(play.Share(210, 1492, 560, 1508,
                       [](const unsigned char* p) { return p[1] > p[0] + 20 && p[1] > p[2] + 60; }),
            0.9);
}

TEST(WindowTest, PuffBallLevelShowsTheBallBlownUpAtTheDoorThenTheOpenRoad) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const std::vector<Picture> shots =
      LevelShots(display, content::kPuffBallLevelName, "puffball_win.txt", 760, {9.9f, 12.0f});
  ASSERT_EQ(shots.size(), 2u);
  // Blowing: the grey chained door ahead, the big pink ball on the blower over the orange
  // runner, the unloaded balls beside it.
  const Picture& blowing = shots[0];
  auto grey = [](const unsigned char* p) {
    return p[0] > 60 && p[0] < 130 && std::abs(p[0] - p[1]) < 12 && p[2] >= p[0];
  };
  EXPECT_GT(blowing.Share(200, 1200, 420, 1400, grey), 0.9);
  EXPECT_GT(blowing.Share(460, 1030, 500, 1090, Pink), 0.9);
  EXPECT_GT(blowing.Share(490, 700, 590, 780,
                          [](const unsigned char* p) {
                            return p[0] > 130 && p[1] > 60 && p[1] < 130 && p[2] < 70;
                          }),
            0.9);
  // The rope cut: where the door stood the road shows, the ball has rolled on into the burst
  // point, with the ring of balls it turned into on either side of it.
  const Picture& open = shots[1];
  EXPECT_LT(open.Share(200, 1200, 420, 1400, grey), 0.05);
  EXPECT_GT(open.Share(515, 1350, 565, 1400, Pink), 0.9);
  EXPECT_GT(open.Share(425, 1225, 445, 1250, Pink), 0.5);
  EXPECT_GT(open.Share(635, 1225, 655, 1250, Pink), 0.5);
}

TEST(WindowTest, RocketRingLevelShowsTheRingOverTheTargetThenTheRocketCamera) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const std::vector<Picture> shots =
      LevelShots(display, content::kRocketRingLevelName, "rocket_ring_win.txt", 700, {8.5f, 9.8f});
  ASSERT_EQ(shots.size(), 2u);
  // Over the drop area: the yellow carrier in the middle, its red rockets in a ring about it,
  // the purple foes beyond it.
  const Picture& over = shots[0];
  EXPECT_GT(
      over.Share(510, 790, 570, 900,
                 [](const unsigned char* p) { return p[0] > 140 && p[1] > 100 && p[2] < 80; }),
      0.8);
  for (float x : {45.0f, 1030.0f}) {
    EXPECT_GT(over.Share(x - 10, 140, x + 10, 220, Red), 0.8) << x;
  }
  auto purple = [](const unsigned char* p) { return p[2] > p[1] + 40 && p[0] > p[1] + 30; };
  EXPECT_GT(over.Share(430, 900, 460, 1000, purple), 0.8);
  // Dropped: the rocket camera follows the rockets down onto the area; no foe stands.
  const Picture& dropped = shots[1];
  EXPECT_GT(dropped.Share(0, 200, 600, 1500, Near(0.58f, 0.39f, 0.42f, 20)), 0.9);
  EXPECT_LT(dropped.Share(0, 0, 1080, 1600, purple), 0.01);
}

TEST(WindowTest, RocketLevelShowsThePlaneOverItsReticleBeforeTheFoes) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const std::vector<Picture> shots =
      LevelShots(display, content::kRocketLevelName, "rocket_win.txt", 400, {3.5f});
  ASSERT_EQ(shots.size(), 1u);
  const Picture& play = shots[0];
  // The green plane in the middle, its red reticle on the ground below, two purple foes ahead.
  EXPECT_GT(play.Share(300, 1105, 470, 1125, Green), 0.9);
  EXPECT_GT(play.Share(505, 335, 575, 385, Red), 0.9);
  // The rocket controls at the sides: the add button on the left, the fire button that the
  // confirmation showed on the right.
  EXPECT_GT(play.Share(30, 845, 250, 855, Near(0.2f, 0.75f, 0.3f)), 0.95);
  EXPECT_GT(play.Share(830, 695, 1050, 705, Near(0.9f, 0.25f, 0.2f)), 0.95);
  for (float x : {500.0f, 580.0f}) {
    EXPECT_GT(
        play.Share(x - 8, 1500, x + 8, 1540,
                   [](const unsigned char* p) { return p[0] > p[1] + 40 && p[2] > p[1] + 30; }),
        0.8)
        << x;
  }
}

// The level's own buttons are drawn where a finger finds them: the lift level's two choices
// side by side at the bottom before the choice is made.
TEST(WindowTest, LiftLevelShowsItsLightAndHeavyChoices) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const Picture play = LevelShot(display, "LiftLevel", "lift_win.txt", 110, "1.7");
  ASSERT_GT(play.width, 100);
  EXPECT_GT(play.Share(90, 230, 490, 250, Near(0.2f, 0.75f, 0.3f)), 0.95);
  EXPECT_GT(play.Share(590, 230, 990, 250, Near(0.95f, 0.55f, 0.1f)), 0.95);
}

TEST(WindowTest, BipedLevelShowsTheBipedWalkingToTheFinish) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const Picture play = LevelShot(display, content::kBipedLevelName, "biped_win.txt", 300, "4.0");
  ASSERT_GT(play.width, 100);
  // The orange body of the biped upright in the middle, seen from behind by the camera that
  // keeps its line behind the start, the white finish line across the ground ahead of it; none
  // of the body where a camera following it along would show it.
  auto orange = [](const unsigned char* p) {
    return p[0] > 200 && p[1] > 100 && p[1] < 180 && p[2] < 90;
  };
  EXPECT_GT(play.Share(510, 700, 570, 800, orange), 0.8);
  EXPECT_GT(play.Share(150, 906, 930, 913, Near(1.0f, 1.0f, 1.0f, 40)), 0.8);
  EXPECT_LT(play.Share(505, 530, 575, 590, orange), 0.05);
}

TEST(WindowTest, RaidLevelShowsTheFourRaidersMeetingTheGuardsBeforeTheHouses) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const Picture play = LevelShot(display, content::kRaidLevelName, "raid_win.txt", 660, "10.5");
  ASSERT_GT(play.width, 100);
  auto blue = [](const unsigned char* p) { return p[2] > 100 && p[2] > p[0] + 60; };
  auto red = [](const unsigned char* p) {
    return p[0] > 100 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
  };
  // The outer two of the four blue raiders landed on the sand, a red guard between them, the
  // left house's red roof behind (beside the HUD's bars), and the brown boat aground.
  EXPECT_GT(play.Share(265, 1220, 315, 1400, blue), 0.9);
  EXPECT_GT(play.Share(765, 1220, 815, 1400, blue), 0.9);
  EXPECT_GT(play.Share(680, 1300, 715, 1480, red), 0.9);
  EXPECT_GT(play.Share(155, 1632, 200, 1650, red), 0.8);
  EXPECT_GT(play.Share(300, 500, 650, 850,
                       [](const unsigned char* p) {
                         return p[0] > 90 && p[0] < 160 && p[0] > p[1] + 20 && p[1] > p[2];
                       }),
            0.9);
}

TEST(WindowTest, AimLevelShowsThePistolDraggedLeftBeforeTheVase) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const Picture play = LevelShot(display, content::kAimLevelName, "aim_win.txt", 200, "2.9");
  ASSERT_GT(play.width, 100);
  // The dark pistol held close to the camera over on the left, where the finger dragged it
  // (none of it left in the middle), and the blue vase still hovering on the right.
  auto dark = [](const unsigned char* p) { return p[0] < 60 && p[1] < 60 && p[2] < 70; };
  EXPECT_GT(play.Share(250, 1090, 370, 1210, dark), 0.9);
  EXPECT_LT(play.Share(480, 1090, 600, 1210, dark), 0.05);
  EXPECT_GT(play.Share(790, 1110, 850, 1200,
                       [](const unsigned char* p) { return p[2] > 100 && p[2] > p[0] + 60; }),
            0.9);
}

TEST(WindowTest, RankingAndMissionPanelsShowWhatTheScoreServerSends) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const fs::path dir = fs::temp_directory_path() / ("korvani-panels-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ScoreServerProcess server(KORVANI_SCORE_SERVER_BIN);
  ASSERT_TRUE(server.Start(dir / "scores.db"));
  ASSERT_TRUE(ExecOnDatabase(
      dir / "scores.db",
      "INSERT INTO highscore (device, name, score, levelnum, reached) VALUES"
      " ('aaaaaaaa-1111-4222-8333-000000000001', 'Zed', 9000, 0, 1),"
      " ('aaaaaaaa-1111-4222-8333-000000000002', 'Amy', 700, 0, 2);"
      "INSERT INTO mission (id, mission_txt, mission_detail, enddate, amount, numoftickets,"
      " mission_type) VALUES (7, 'Collect coins', 'More than 50 coins', '2999-03-01 12:00:00',"
      " 50, 3, 'Coins'), (9, 'Score big', 'More than 1000 points', '2999-02-01 18:30:00', 1000,"
      " 2, 'Score');"));
  const std::string out = RunCommand(
      "env DISPLAY=" + display.Name() + " KORVANI_SCORE_URL=" + server.Base() +
      " LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " + std::string(KORVANI_GAME) +
      " --window --input " + Source() + "/content/demo/score_panels.txt --frames 490 --seed 1" +
      " --data-dir " + (dir / "d").string() + " --screenshot " + (dir / "ranking.png").string() +
      " --screenshot-at 4 --screenshot " + (dir / "missions.png").string() +
      " --screenshot-at 8 2>/dev/null");
  ASSERT_NE(out.find("screenshot " + (dir / "missions.png").string()), std::string::npos) << out;
  auto white = [](const unsigned char* p) { return p[0] > 180 && p[1] > 180 && p[2] > 180; };
  auto navy = [](const unsigned char* p) { return p[2] > p[0] + 20 && p[0] < 60 && p[2] < 100; };
  // The ranking over the start screen: the dark panel, its two rows of white text at the top
  // (names and points), nothing in the rows below them.
  const Picture ranking = Load(dir / "ranking.png");
  ASSERT_GT(ranking.width, 100);
  EXPECT_GT(ranking.Share(60, 400, 1020, 1400, navy), 0.9);
  for (float y : {1700.0f, 1660.0f}) {
    EXPECT_GT(ranking.Share(200, y - 12, 270, y + 12, white), 0.05) << y;
    EXPECT_GT(ranking.Share(840, y - 12, 900, y + 12, white), 0.015) << y;
  }
  EXPECT_LT(ranking.Share(60, 1300, 1020, 1620, white), 0.002);
  // The missions: two open rows in their blue, the panel's dark below them.
  const Picture missions = Load(dir / "missions.png");
  ASSERT_GT(missions.width, 100);
  for (float y : {1560.0f, 1360.0f})
    EXPECT_GT(missions.Share(80, y, 160, y + 20, Near(0.2f, 0.25f, 0.45f)), 0.9) << y;
  EXPECT_GT(missions.Share(60, 400, 1020, 1200, navy), 0.9);
  fs::remove_all(dir);
}

TEST(WindowTest, TheVoucherDialogHidesTheMissionRowsBehindIt) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const fs::path dir = fs::temp_directory_path() / ("korvani-voucher-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "d");
  ScoreServerProcess server(KORVANI_SCORE_SERVER_BIN);
  ASSERT_TRUE(server.Start(dir / "scores.db"));
  // Two open missions, then (oldest, listed last) one that 100 coins have solved: its row, with
  // its yellow voucher button, lies under the dialog.
  ASSERT_TRUE(ExecOnDatabase(
      dir / "scores.db",
      "INSERT INTO mission (id, mission_txt, mission_detail, enddate, amount, numoftickets,"
      " mission_type) VALUES (1, 'Collect coins', 'More than 50 coins', '2999-03-01 12:00:00',"
      " 50, 3, 'Coins'), (2, 'Score big', 'More than 1000 points', '2999-02-01 18:30:00', 1000,"
      " 2, 'Score'), (3, 'Score more', 'More than 2000 points', '2999-02-01 18:30:00', 2000, 2,"
      " 'Score');"));
  ASSERT_TRUE(ExecOnDatabase(dir / "d" / "settings.db",
                             "CREATE TABLE settings (key TEXT NOT NULL PRIMARY KEY, value NOT "
                             "NULL); INSERT INTO settings VALUES ('MyCoins', 100);"));
  const fs::path script = dir / "voucher.txt";
  std::ofstream(script) << "2.00 press MissionButton\n4.50 press ShowVoucherButton\n";
  const std::string out =
      RunCommand("env DISPLAY=" + display.Name() + " KORVANI_SCORE_URL=" + server.Base() +
                 " LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " +
                 std::string(KORVANI_GAME) + " --window --input " + script.string() +
                 " --frames 330 --seed 1 --data-dir " + (dir / "d").string() + " --screenshot " +
                 (dir / "voucher.png").string() + " --screenshot-at 5.2 2>/dev/null");
  ASSERT_NE(out.find("screenshot " + (dir / "voucher.png").string()), std::string::npos) << out;
  const Picture voucher = Load(dir / "voucher.png");
  ASSERT_GT(voucher.width, 100);
  // The dialog's own colour where the solved row's voucher button lies under it.
  EXPECT_GT(voucher.Share(800, 1190, 960, 1260, Near(0.1f, 0.12f, 0.3f)), 0.95);
  fs::remove_all(dir);
}

TEST(WindowTest, CrowdLevelShowsARowOfThrowersBehindThePlayer) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const Picture play = LevelShot(display, content::kCrowdLevelName, "crowd_win.txt", 540, "8.4");
  ASSERT_GT(play.width, 100);
  // In the second section: the blue thrower, and the crowd of three in a row behind it.
  const auto blue = [](const unsigned char* p) { return p[2] > p[0] + 60 && p[2] > 150; };
  EXPECT_GT(play.Share(515, 800, 560, 860, blue), 0.9);
  for (const float x : {323.0f, 538.0f, 755.0f})
    EXPECT_GT(play.Share(x - 20.0f, 440, x + 20.0f, 530, blue), 0.9) << x;
}

TEST(WindowTest, BotsLevelShowsTheRunnerLeadingItsRedCrowd) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const Picture play = LevelShot(display, content::kBotsLevelName, "bots_win.txt", 780, "12.5");
  ASSERT_GT(play.width, 100);
  // The blue runner, and behind it the bots it leads, turned red when they joined.
  EXPECT_GT(play.Share(515, 900, 560, 980,
                       [](const unsigned char* p) { return p[2] > p[0] + 60 && p[2] > 150; }),
            0.9);
  const auto red = [](const unsigned char* p) { return p[0] > 150 && p[1] < 80 && p[2] < 80; };
  for (const float x : {538.0f, 755.0f})
    EXPECT_GT(play.Share(x - 20.0f, 560, x + 20.0f, 610, red), 0.9) << x;
}

TEST(WindowTest, TubeRaceShowsTheRankingBarsReorderedAndTheEliminationPanel) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const std::vector<Picture> shots =
      LevelShots(display, "TubeRaceLevel", "tube_race_win.txt", 760, {4.0f, 12.0f});
  ASSERT_EQ(shots.size(), 2u);
  auto yellow = [](const unsigned char* p) { return p[0] > 180 && p[1] > 130 && p[2] < 80; };
  // Each row of the column at the top left is a racer's bar in its colour, leader on top: the
  // player first, faster while the computer racers stack, and the countdown panel above the
  // track.
  const auto rows = [](const Picture& shot, int row,
                       const std::function<bool(const unsigned char*)>& colour) {
    const float y = 1292.0f - 59.0f * static_cast<float>(row);
    return shot.Share(56, y - 6, 130, y + 6, colour);
  };
  EXPECT_GT(rows(shots[0], 0, Blue), 0.9);
  EXPECT_GT(rows(shots[0], 1, Red), 0.9);
  EXPECT_GT(rows(shots[0], 2, Green), 0.9);
  EXPECT_GT(rows(shots[0], 3, yellow), 0.9);
  auto panel = [](const unsigned char* p) { return p[0] < 90 && p[2] > p[0] + 40 && p[2] < 150; };
  EXPECT_GT(shots[0].Share(280, 1500, 420, 1535, panel), 0.9);
  // Later: the player still leads, the green racer has passed the red one, and the last
  // racer's bar is gone with it.
  EXPECT_GT(rows(shots[1], 0, Blue), 0.9);
  EXPECT_GT(rows(shots[1], 1, Green), 0.9);
  EXPECT_GT(rows(shots[1], 2, Red), 0.9);
  EXPECT_LT(rows(shots[1], 3, yellow), 0.1);
}

}  // namespace

TEST(WindowTest, KitLevelShowsTheRespawnedPlayerOnTheLanePastTheSpikes) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const Picture play = LevelShot(display, "KitLevel", "kit_win.txt", 380, "6.2");
  ASSERT_GT(play.width, 100);
  // Back from the spikes: the green player in the middle below, the red spikes ahead on the
  // left, the lane he walks between them and the road's right edge.
  EXPECT_GT(play.Share(500, 720, 570, 860,
                       [](const unsigned char* p) { return p[1] > p[0] + 60 && p[1] > p[2] + 40; }),
            0.9);
  EXPECT_GT(play.Share(40, 1060, 380, 1150,
                       [](const unsigned char* p) { return p[0] > p[1] + 80 && p[0] > p[2] + 80; }),
            0.9);
}

// The next test opens the window in this process: the system's GL and D-Bus libraries keep a few
// blocks to the end, which are not ours to report (the games run with the same option).
extern "C" const char* __lsan_default_options() {
  return "detect_leaks=0";
}

// The window backend itself: the world is drawn into the main camera's part of the screen
// (black bars beside it), and the camera's unlit replacement shader draws surfaces in their
// plain colour where the lit shader shades them.
TEST(WindowTest, TheMainCamerasRectAndReplacementShaderAreDrawn) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  setenv("DISPLAY", display.Name().c_str(), 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  const fs::path dir = fs::temp_directory_path() / ("korvani-rect-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  TestWorld tw;
  std::string error;
  std::unique_ptr<engine::DrawBackend> backend = engine::OpenWindow(&error);
  ASSERT_NE(backend, nullptr) << error;
  engine::SceneObject* camObject = tw->CreateObject("MainCamera");
  camObject->SetTag("MainCamera");
  camObject->SetPosition(engine::Vec3(0.0f, 0.0f, -5.0f));
  auto* cam = camObject->AddComponent<engine::Camera>();
  cam->rect = engine::Vec4(0.25f, 0.0f, 0.5f, 1.0f);
  engine::SceneObject* wall = tw->CreateObject("Wall");
  wall->SetLocalScale(engine::Vec3(40.0f, 40.0f, 1.0f));
  const engine::Color colour(0.8f, 0.2f, 0.2f);
  content::AddMeshRenderer(*wall, engine::Primitive::Box, colour);
  const auto shoot = [&](const char* name) {
    tw.Step();
    backend->KeepNextFrame(true);
    backend->Render(tw.world());
    EXPECT_TRUE(backend->SaveScreenshot((dir / name).string()));
    return Load(dir / name);
  };
  const Picture lit = shoot("lit.png");
  ASSERT_GT(lit.width, 100);
  const auto black = Near(0.0f, 0.0f, 0.0f, 2);
  EXPECT_GT(lit.Share(10, 100, 240, 1800, black), 0.99);
  EXPECT_GT(lit.Share(840, 100, 1070, 1800, black), 0.99);
  const auto plain = Near(colour.r, colour.g, colour.b, 3);
  EXPECT_LT(lit.Share(400, 600, 680, 1300, plain), 0.05);
  EXPECT_GT(lit.Share(400, 600, 680, 1300,
                      [](const unsigned char* p) { return p[0] > p[1] + 40 && p[0] > p[2] + 40; }),
            0.99);

  cam->replacementShader = "Unlit";
  cam->replacementTag = "RenderType";
  const Picture unlit = shoot("unlit.png");
  EXPECT_GT(unlit.Share(400, 600, 680, 1300, plain), 0.99);
  EXPECT_GT(unlit.Share(10, 100, 240, 1800, black), 0.99);
  cam->replacementShader.clear();
  EXPECT_LT(shoot("again.png").Share(400, 600, 680, 1300, plain), 0.05);
  backend.reset();
  fs::remove_all(dir);
}

namespace {

TEST(WindowTest, SwipeRunnerLevelShowsTheRunnerJumpingPastTheBarrier) {
  Display display;
  if (display.Name().empty()) {
    GTEST_SKIP() << "no display and no Xvfb: the window tests are skipped (install xvfb)";
  }
  const Picture play =
      LevelShot(display, content::kSwipeRunnerLevelName, "swipe_runner_win.txt", 300, "3.4");
  ASSERT_GT(play.width, 100);
  // From behind: the blue runner in the air over the road, the red barrier it jumped across
  // the road below it, the red bar it will slide under ahead.
  auto red = [](const unsigned char* p) { return p[0] > 140 && p[0] > 2 * p[1]; };
  EXPECT_GT(play.Share(500, 700, 580, 860,
                       [](const unsigned char* p) { return p[2] > 120 && p[2] > p[0] + 60; }),
            0.9);
  EXPECT_GT(play.Share(150, 230, 950, 300, red), 0.9);
  EXPECT_GT(play.Share(350, 1255, 750, 1300, red), 0.9);
  EXPECT_LT(play.Share(500, 560, 580, 620,
                       [](const unsigned char* p) { return p[2] > 120 && p[2] > p[0] + 60; }),
            0.05);
}

}  // namespace
