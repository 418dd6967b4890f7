/*
 * Connects an SDL window to the engine: events flow in through pump, finished frames flow out
 * through present. The current WindowFit links the two directions, since it converts pointer
 * positions from window to screen coordinates and supplies the size given to Screen; open and each
 * size event renew it. Every SDL call goes through the function table from sdl_library, so open
 * loads that first. The SDL objects live in Native, whose destructor also cleans up after an open
 * that fails halfway.
 */
#include "engine/window/display_window.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_target.h"
#include "engine/window/sdl_library.h"

namespace engine {

// Owns one initialisation of the SDL subsystems and the objects made under it. Create it only
// after SDL_InitSubSystem has succeeded, because its destructor always calls the matching quit.
// Copying is deleted, as two owners would destroy the same handles twice.
struct DisplayWindow::Native {
  explicit Native(const SdlLibrary& library) : sdl(library) {}
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;

  const SdlLibrary& sdl;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // Describes texture, and is meaningful only while that is not null.
  PixelSize texture_size;

  // Releases in reverse order of creation, as the texture belongs to the renderer and the renderer
  // to the window. The null checks cover an open that stopped early. SDL counts subsystem
  // initialisations, so this quit gives back only the one made in open.
  ~Native() {
    if (texture != nullptr) sdl.SDL_DestroyTexture(texture);
    if (renderer != nullptr) sdl.SDL_DestroyRenderer(renderer);
    if (window != nullptr) sdl.SDL_DestroyWindow(window);
    sdl.SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
};

namespace {

// Reads SDL's last error text at once. In open the returned error is built before the local Native
// is destroyed, so the teardown calls cannot replace the message.
LoadError window_error(const SdlLibrary& sdl, const std::string& what) {
  return load_error(LoadErrorCode::kIoError, "window: " + what + ": " + sdl.SDL_GetError());
}

// Letters and digits map by offset, which needs KeyCode to keep a to z and alpha0 to alpha9
// consecutive, as SDL does: SDLK_c lies 2 past SDLK_a and becomes KeyCode::a + 2. Any key not
// listed gives none, which feed drops.
KeyCode key_of(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::a) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::alpha0) + (key - SDLK_0));
  switch (key) {
    case SDLK_LEFT:
      return KeyCode::left_arrow;
    case SDLK_RIGHT:
      return KeyCode::right_arrow;
    case SDLK_UP:
      return KeyCode::up_arrow;
    case SDLK_DOWN:
      return KeyCode::down_arrow;
    case SDLK_SPACE:
      return KeyCode::space;
    case SDLK_RETURN:
      return KeyCode::return_key;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return KeyCode::escape;
    case SDLK_BACKSPACE:
      return KeyCode::backspace;
    case SDLK_TAB:
      return KeyCode::tab;
    case SDLK_LSHIFT:
      return KeyCode::left_shift;
    case SDLK_LCTRL:
      return KeyCode::left_control;
    case SDLK_LALT:
      return KeyCode::left_alt;
    default:
      return KeyCode::none;
  }
}

// Mapped case by case because the orders differ: SDL numbers the middle button before the right
// one, while here right is mouse1 and middle is mouse2.
KeyCode mouse_button_of(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return KeyCode::mouse0;
    case SDL_BUTTON_RIGHT:
      return KeyCode::mouse1;
    case SDL_BUTTON_MIDDLE:
      return KeyCode::mouse2;
    default:
      return KeyCode::none;
  }
}

// Asks about the first display only, less the space taken by taskbars and docks. On failure the
// default PixelSize is returned, so initial_window_fit has to accept that.
PixelSize usable_desktop(const SdlLibrary& sdl) {
  SDL_Rect bounds{};
  if (sdl.SDL_GetDisplayUsableBounds(0, &bounds) != 0) return {};
  return {bounds.w, bounds.h};
}

}  // namespace

LoadResult<std::unique_ptr<DisplayWindow>> DisplayWindow::open(const WindowSettings& settings) {
  const auto library = sdl_library();
  if (!library) return load_error(LoadErrorCode::kIoError, "window: " + library.error());
  const SdlLibrary& sdl = **library;
  // Comes before Native exists, so a failed initialisation is not followed by a quit.
  if (sdl.SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return window_error(sdl, "no display");
  auto native = std::make_unique<Native>(sdl);
  // Without a display the window system falls back to drivers that show nothing; only a
  // caller who names one of them on purpose (tests) gets a window there.
  const std::string_view driver = sdl.SDL_GetCurrentVideoDriver() != nullptr ? sdl.SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && std::getenv("SDL_VIDEODRIVER") == nullptr)
    return load_error(LoadErrorCode::kIoError, "window: no display found (DISPLAY or WAYLAND_DISPLAY names none)");
  const WindowFit fit = initial_window_fit(settings.device_screen, usable_desktop(sdl), settings.max_scale);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | (settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  native->window = sdl.SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        fit.window.width, fit.window.height, flags);
  if (native->window == nullptr) return window_error(sdl, "cannot open a window");
  native->renderer = sdl.SDL_CreateRenderer(native->window, -1, SDL_RENDERER_ACCELERATED);
  // Software rendering is the second choice, for machines where no accelerated renderer can be
  // made.
  if (native->renderer == nullptr) native->renderer = sdl.SDL_CreateRenderer(native->window, -1, SDL_RENDERER_SOFTWARE);
  if (native->renderer == nullptr) return window_error(sdl, "cannot draw into the window");
  // A window manager may have placed the window at another size than asked for.
  int width = 0;
  int height = 0;
  sdl.SDL_GetWindowSize(native->window, &width, &height);
  const WindowFit placed = resized(fit, {width, height});
  // Set here already, so the first frame has the right size even if no size event arrives.
  Screen::set_size(placed.screen.width, placed.screen.height);
  return std::unique_ptr<DisplayWindow>(new DisplayWindow(std::move(native), placed));
}

DisplayWindow::DisplayWindow(std::unique_ptr<Native> native, WindowFit fit) : native_(std::move(native)), fit_(fit) {}

// Defined here, where Native is complete, because unique_ptr must see the whole type to delete it.
DisplayWindow::~DisplayWindow() = default;

unsigned DisplayWindow::window_id() const { return native_->sdl.SDL_GetWindowID(native_->window); }

// A press and its release within one pump would both land in one frame, where no handler
// could see the button down: the release waits for the next frame.
void DisplayWindow::feed(KeyCode key, bool pressed) {
  if (key == KeyCode::none) return;
  const bool pressed_now = std::find(pressed_.begin(), pressed_.end(), key) != pressed_.end();
  if (!pressed && pressed_now) {
    // For a click that begins and ends within one pump, the press goes to Input at once and the
    // release is delivered at the start of the next pump.
    pending_.push_back({key, false});
    return;
  }
  if (pressed) pressed_.push_back(key);
  pressed ? Input::press_key(key) : Input::release_key(key);
}

void DisplayWindow::pump(World& world) {
  // Cleared before the held releases are replayed, or feed would find their keys still listed and
  // hold them back again.
  pressed_.clear();
  // Replayed ahead of new events, so an old release cannot end a press that arrives in this pump.
  // The exchange empties pending_ first, leaving feed free to append to it during the loop.
  for (const Change& change : std::exchange(pending_, {})) feed(change.key, change.pressed);
  const SdlLibrary& sdl = native_->sdl;
  SDL_Event event;
  while (sdl.SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        world.request_quit();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // For this event data1 and data2 carry the new width and height.
          fit_ = resized(fit_, {event.window.data1, event.window.data2});
          Screen::set_size(fit_.screen.width, fit_.screen.height);
        } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          // SDL also sends SDL_QUIT when the last window closes, so one close may request the quit
          // twice.
          world.request_quit();
        }
        break;
      case SDL_MOUSEMOTION:
        Input::move_mouse(fit_.to_screen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // The pointer moves first, so that the button change takes effect where the click
        // happened.
        Input::move_mouse(fit_.to_screen(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        feed(mouse_button_of(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        break;
      case SDL_MOUSEWHEEL:
        Input::scroll(event.wheel.preciseY);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Auto-repeat events of a held key are skipped; only the real press and release reach
        // Input.
        if (event.key.repeat == 0) feed(key_of(event.key.keysym.sym), event.type == SDL_KEYDOWN);
        break;
      default:
        break;
    }
  }
}

void DisplayWindow::present(const PixelImage& frame) {
  if (frame.empty()) return;
  Native& n = *native_;
  const SdlLibrary& sdl = n.sdl;
  const PixelSize size{frame.width(), frame.height()};
  // The texture is kept between frames and remade only when the frame's size changes.
  if (n.texture == nullptr || !(n.texture_size == size)) {
    if (n.texture != nullptr) sdl.SDL_DestroyTexture(n.texture);
    // Bytes R, G, B, A in memory, as the engine's pixels are laid out.
    n.texture =
        sdl.SDL_CreateTexture(n.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
    n.texture_size = size;
    // With the texture left null, the next present tries again even at the same size.
    if (n.texture == nullptr) {
      log_error(std::string("window: cannot make the frame's texture: ") + sdl.SDL_GetError());
      return;
    }
    // Copies colours as they are, so alpha in the frame does not blend it with the cleared
    // background.
    sdl.SDL_SetTextureBlendMode(n.texture, SDL_BLENDMODE_NONE);
  }
  // The last argument is the length of a row in bytes: a frame 540 pixels wide at 4 bytes each
  // gives 2160.
  sdl.SDL_UpdateTexture(n.texture, nullptr, frame.pixels().data(), size.width * static_cast<int>(sizeof(Rgba8)));
  sdl.SDL_RenderClear(n.renderer);
  // The null rectangles mean the whole texture over the whole render target, stretched where their
  // sizes differ.
  sdl.SDL_RenderCopy(n.renderer, n.texture, nullptr, nullptr);
  sdl.SDL_RenderPresent(n.renderer);
}

}  // namespace engine
