/*
 * Loads SDL at run time, opens the window with its OpenGL context, feeds window events to the
 * input system and draws each frame. OpenWindow fetches the table of SDL functions, builds the
 * backend and hands it out only when Open has succeeded, so the drawing methods can count on a
 * current context and both renderers. PumpEvents turns mouse, finger and key events into
 * reference-screen input and notes pointer and key events for the input recorder. Render sets the
 * viewport that SaveScreenshot later relies on, and keeps the pixels only if KeepNextFrame was
 * switched on beforehand.
 */
#include "platform/window/window_backend.h"

#include <SDL.h>
#include <dlfcn.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

#include "platform/app_settings.h"
#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/log.h"
#include "platform/shared_library.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/window/gl.h"
#include "platform/window/ui_renderer.h"
#include "platform/window/world_renderer.h"
#include "platform/world.h"

namespace engine {
namespace {

// The letterboxed reference screen in the drawable, in whole pixels.
struct Viewport {
  int x = 0, y = 0, width = 1, height = 1;
};

// The casts drop fractions, so an edge at 420.5 becomes 420.
Viewport ViewportIn(int width, int height) {
  const Rect r = Letterbox(width, height);
  return Viewport{int(r.x), int(r.y), int(r.width), int(r.height)};
}

// CPU time of this thread: the submission's own work, without the time spent waiting for the
// driver's rasteriser threads to finish earlier pictures.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// SDL and the many libraries it needs (sound, X11, Wayland, ...) are loaded when the window
// opens, so a headless run never loads them.
#define KORVANI_SDL_FUNCTIONS(X)                                                            \
  X(InitSubSystem)                                                                          \
  X(Quit)                                                                                   \
  X(GetError) X(GL_SetAttribute) X(GetDisplayUsableBounds) X(CreateWindow) X(DestroyWindow) \
      X(GL_CreateContext) X(GL_DeleteContext) X(GL_SetSwapInterval) X(GL_GetDrawableSize)   \
          X(GL_SwapWindow) X(GetWindowSize) X(PollEvent) X(GetKeyName) X(GL_GetProcAddress)

// One pointer per name in the list above, typed from the SDL header by decltype, so calls are
// checked by the compiler without linking to SDL. A name added to the list gets both its member
// here and its binding in Sdl().
struct SdlApi {
#define KORVANI_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
  KORVANI_SDL_FUNCTIONS(KORVANI_SDL_POINTER)
#undef KORVANI_SDL_POINTER
};

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

// Null when SDL cannot be loaded.
const SdlApi* Sdl() {
  // The static runs the loader once; a failed load is remembered as null and not tried again.
  static const SdlApi* api = []() -> const SdlApi* {
    void* library = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static SdlApi s;
#define KORVANI_SDL_BIND(name) &&BindSymbol(library, "SDL_" #name, s.name)
    // Expands to true && BindSymbol(...) && ..., so binding stops at the first symbol that fails
    // and the partly filled table is not handed out.
    const bool ok = true KORVANI_SDL_FUNCTIONS(KORVANI_SDL_BIND);
#undef KORVANI_SDL_BIND
    return ok ? &s : nullptr;
  }();
  return api;
}

class WindowBackend final : public DrawBackend {
 public:
  explicit WindowBackend(const SdlApi& sdl) : sdl_(sdl) {}
  // The renderers own OpenGL objects, so they go while the context still exists; left to the
  // member destructors they would go after it. The null checks cover an Open that failed halfway.
  ~WindowBackend() override {
    ui_.reset();
    world_.reset();
    if (context_ != nullptr) sdl_.GL_DeleteContext(context_);
    if (window_ != nullptr) sdl_.DestroyWindow(window_);
    sdl_.Quit();
  }

  // Each failure fills error, which must not be null here, and leaves what was already made to the
  // destructor.
  bool Open(std::string* error) {
    if (sdl_.InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      *error = std::string("cannot start SDL video: ") + sdl_.GetError();
      return false;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // first.
    sdl_.GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    sdl_.GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    sdl_.GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    sdl_.GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    sdl_.GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Fits the desktop: at most 960 high, 9:16.
    int height = 960;
    SDL_Rect usable;
    // Leaves a tenth of the usable height free: 1040 usable rows give a height of 936 and, in
    // whole numbers, a width of 526. With 1080 rows the tenth leaves 972, so the 960 limit
    // applies.
    if (sdl_.GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
      height = std::min(height, usable.h * 9 / 10);
    }
    const int width = height * 9 / 16;
    window_ =
        sdl_.CreateWindow("Korvani", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
      *error = std::string("cannot open the window: ") + sdl_.GetError();
      return false;
    }
    context_ = sdl_.GL_CreateContext(window_);
    if (context_ == nullptr) {
      *error = std::string("cannot create an OpenGL 3.3 core context: ") + sdl_.GetError();
      return false;
    }
    // Needs the context made current by the call above, and must come before the renderers' Init,
    // which calls OpenGL. The result is the name of a function that was not found, or null.
    if (const char* missing = gl::LoadFunctions(sdl_.GL_GetProcAddress)) {
      *error = std::string("the OpenGL context has no ") + missing;
      return false;
    }
    ApplySwapInterval();
    world_ = std::make_unique<WorldRenderer>();
    ui_ = std::make_unique<UiRenderer>();
    if (!world_->Init() || !ui_->Init()) {
      *error = "cannot build the shaders";
      return false;
    }
    // The game is told the reference size, not the window's, so resizing the window does not
    // change its coordinates.
    Camera::SetScreenSize(int(kReferenceWidth), int(kReferenceHeight));
    return true;
  }

  // Empties the whole event queue. Once a quit event has come, open_ stays false and so does the
  // result of later calls.
  bool PumpEvents() override {
    SDL_Event e;
    while (sdl_.PollEvent(&e) != 0) {
      switch (e.type) {
        case SDL_QUIT:
          open_ = false;
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          // Repeats of a held key are dropped, so one press gives one down and one up.
          if (e.key.repeat == 0) Key(e.key);
          break;
        case SDL_TEXTINPUT:
          EventSystem::TypeText(e.text.text);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          // SDL also reports touches as mouse events. Those are skipped here, since Finger already
          // handles the touch and it would otherwise count twice.
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
            Pointer(e.type == SDL_MOUSEBUTTONDOWN ? "down" : "up", Map(e.button.x, e.button.y));
          }
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK) != 0) {
            Pointer("move", Map(e.motion.x, e.motion.y));
          }
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
          Finger(e.tfinger);
          break;
        default:
          break;
      }
    }
    return open_;
  }

  void Render(World& world) override {
    const double begin = ThreadSeconds();
    int w = 0, h = 0;
    // Asked again each frame, because the window can be resized and its drawable may have more
    // pixels than its window size says.
    sdl_.GL_GetDrawableSize(window_, &w, &h);
    viewport_ = ViewportIn(w, h);
    // A clear obeys the scissor box, so the test is off until the whole drawable, bars included,
    // is black.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w, h);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ApplySwapInterval();
    // The world is drawn into the main camera's part of the screen, the interface over all of it.
    const Camera* main = Camera::Main();
    glEnable(GL_SCISSOR_TEST);
    Use(main != nullptr ? Part(viewport_, main->rect) : viewport_);
    calls_ = world_->Draw(main);
    Use(viewport_);
    calls_ += ui_->Draw(world, Camera::Main());
    glDisable(GL_SCISSOR_TEST);
    submit_ = ThreadSeconds() - begin;
    // Kept for a screenshot of this frame after the swap.
    pixels_.resize(static_cast<std::size_t>(viewport_.width) * viewport_.height * 4);
    // An earlier picture stops being valid here, since the buffer and viewport may just have
    // changed size.
    shotValid_ = false;
    if (wantShot_) {
      // Read before the swap, because the back buffer's contents are undefined after it.
      glReadBuffer(GL_BACK);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(viewport_.x, viewport_.y, viewport_.width, viewport_.height, GL_RGBA,
                   GL_UNSIGNED_BYTE, pixels_.data());
      shotValid_ = true;
    }
    sdl_.GL_SwapWindow(window_);
  }

  // Works only between a Render that kept its pixels and the next Render. OpenGL returns the
  // bottom row first and PNG wants the top row first, so at a height of 960 output row 0 is copied
  // from row 959.
  bool SaveScreenshot(const std::string& path) override {
    if (!shotValid_) {
      Log::Error("screenshot: no frame was kept for " + path);
      return false;
    }
    const int stride = viewport_.width * 4;
    std::vector<unsigned char> flipped(pixels_.size());
    for (int y = 0; y < viewport_.height; ++y) {
      std::copy_n(pixels_.data() + static_cast<std::size_t>(viewport_.height - 1 - y) * stride,
                  stride, flipped.data() + static_cast<std::size_t>(y) * stride);
    }
    // Blending can leave alpha below 255 in the frame, which would make the picture partly
    // see-through.
    for (std::size_t i = 3; i < flipped.size(); i += 4)
      flipped[i] = 255;
    if (stbi_write_png(path.c_str(), viewport_.width, viewport_.height, 4, flipped.data(),
                       stride) == 0) {
      Log::Error("screenshot: cannot write " + path);
      return false;
    }
    return true;
  }

  // Stays in force until called with false; each Render in between reads its pixels back.
  void KeepNextFrame(bool on) override { wantShot_ = on; }
  bool HasVsync() const override { return vsync_; }
  int LastDrawCalls() const override { return calls_; }
  // Covers the frame from the clear to the interface, without the pixel read-back and the swap.
  double LastSubmitSeconds() const override { return submit_; }
  void SetBatching(bool on) override { world_->SetBatching(on); }

 private:
  // The vertical syncs per shown frame that the app settings ask for (0: none); a driver that
  // cannot wait for two or more waits for one.
  void ApplySwapInterval() {
    const int wanted = std::max(AppSettings::Get().vSyncCount, 0);
    // Compares with the value asked for, not the one the driver took, so a refused interval is not
    // requested again every frame. The starting value of -1 lets the first call through.
    if (wanted == swapInterval_) return;
    swapInterval_ = wanted;
    bool ok = sdl_.GL_SetSwapInterval(wanted) == 0;
    if (!ok && wanted > 1) ok = sdl_.GL_SetSwapInterval(1) == 0;
    vsync_ = ok && wanted > 0;
  }

  // The rect holds x, y, width and height as fractions of v. Rounding the edges instead of the
  // sizes makes neighbours meet: at a width of 541, two halves cover 0 to 271 and 271 to 541. An
  // empty part still gets one pixel.
  static Viewport Part(const Viewport& v, const Vec4& rect) {
    const int x0 = v.x + int(std::lround(rect.x * float(v.width)));
    const int y0 = v.y + int(std::lround(rect.y * float(v.height)));
    const int x1 = v.x + int(std::lround((rect.x + rect.z) * float(v.width)));
    const int y1 = v.y + int(std::lround((rect.y + rect.w) * float(v.height)));
    return Viewport{x0, y0, std::max(x1 - x0, 1), std::max(y1 - y0, 1)};
  }

  static void Use(const Viewport& v) {
    glViewport(v.x, v.y, v.width, v.height);
    glScissor(v.x, v.y, v.width, v.height);
  }

  // Window pixels (origin top-left) to reference-screen pixels (origin bottom-left).
  Vec2 Map(float windowX, float windowY) const {
    // Events come in window units, which differ from drawable pixels on a high-DPI screen, so the
    // conversion needs both sizes.
    int ww = 1, wh = 1, dw = 1, dh = 1;
    sdl_.GetWindowSize(window_, &ww, &wh);
    sdl_.GL_GetDrawableSize(window_, &dw, &dh);
    return WindowToReference(Vec2(windowX, windowY), Vec2(float(ww), float(wh)),
                             Vec2(float(dw), float(dh)));
  }

  static void Record(const std::string& what) { InputRecorder::Note(what); }

  // Input gets the exact position, while the recorded line is rounded, as in "down 540 960". A
  // verb other than "down" or "move" counts as a release.
  void Pointer(const char* verb, const Vec2& p) {
    const std::string verbText(verb);
    if (verbText == "down") {
      Input::PointerDown(p);
    } else if (verbText == "move") {
      Input::PointerMove(p);
    } else {
      Input::PointerUp(p);
    }
    Record(verbText + " " + std::to_string(std::lround(p.x)) + " " +
           std::to_string(std::lround(p.y)));
  }

  // The first finger down is the pointer (finger 0); the others are touches 1, 2, ...
  void Finger(const SDL_TouchFingerEvent& f) {
    // SDL gives finger positions as fractions of the window; scaling them to window units lets Map
    // serve both mouse and touch. At a width of 540, 0.5 becomes 270.
    int ww = 1, wh = 1;
    sdl_.GetWindowSize(window_, &ww, &wh);
    const Vec2 p = Map(f.x * float(ww), f.y * float(wh));
    if (f.type == SDL_FINGERDOWN) {
      int id = 0;
      // Takes the lowest free number. If fingers 0 and 1 are down and 0 lifts, the next finger
      // becomes 0 and so the pointer, while 1 keeps its number.
      while (
          std::any_of(fingers_.begin(), fingers_.end(), [&](auto& kv) { return kv.second == id; }))
        ++id;
      fingers_[f.fingerId] = id;
      if (id == 0) {
        Pointer("down", p);
      } else {
        Input::TouchBegin(id, p);
      }
      return;
    }
    const auto it = fingers_.find(f.fingerId);
    // Ignores a finger whose press was not seen.
    if (it == fingers_.end()) return;
    const int id = it->second;
    if (f.type == SDL_FINGERMOTION) {
      if (id == 0) {
        Pointer("move", p);
      } else {
        Input::TouchMove(id, p);
      }
      return;
    }
    fingers_.erase(it);
    if (id == 0) {
      Pointer("up", p);
    } else {
      Input::TouchEnd(id);
    }
  }

  void Key(const SDL_KeyboardEvent& k) {
    const bool down = k.type == SDL_KEYDOWN;
    // Text editing gets the first look at a press; if it takes the key, neither Input nor the
    // recorder sees that press. Releases are not held back.
    if (down && EventSystem::HandleEditingKey(
                    k.keysym.sym == SDLK_BACKSPACE,
                    k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER)) {
      return;
    }
    const char* name = sdl_.GetKeyName(k.keysym.sym);
    if (name == nullptr || *name == '\0') return;
    std::string key(name);
    // Names with spaces do not fit a script line.
    std::replace(key.begin(), key.end(), ' ', '_');
    // The game and the recorded script share one spelling: "Left Shift" becomes "Left_Shift" in
    // both.
    Input::SetKey(key, down);
    Record("key " + key + (down ? " down" : " up"));
  }

  const SdlApi& sdl_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<WorldRenderer> world_;
  std::unique_ptr<UiRenderer> ui_;
  Viewport viewport_;
  // RGBA rows of the kept frame, bottom row first, sized by viewport_.
  std::vector<unsigned char> pixels_;
  // SDL finger ids to the small numbers given by Finger; holds only fingers that are down.
  std::map<SDL_FingerID, int> fingers_;
  bool open_ = true;
  bool vsync_ = false;
  int swapInterval_ = -1;
  bool wantShot_ = false;
  bool shotValid_ = false;
  int calls_ = 0;
  double submit_ = 0.0;
};

}  // namespace

// A variable that is set but empty counts as no display.
bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

std::unique_ptr<DrawBackend> OpenWindow(std::string* error) {
  const SdlApi* sdl = Sdl();
  if (sdl == nullptr) {
    if (error != nullptr) *error = std::string("cannot load ") + kSdlLibrary;
    return nullptr;
  }
  auto backend = std::make_unique<WindowBackend>(*sdl);
  // Open always needs somewhere to write, while the caller's error may be null.
  std::string message;
  if (!backend->Open(&message)) {
    if (error != nullptr) *error = message;
    // Leaving here destroys the backend, which releases whatever Open had already made.
    return nullptr;
  }
  return backend;
}

}  // namespace engine
