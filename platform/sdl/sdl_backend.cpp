// The SDL2 backend: one window showing the 240x320 screen scaled by a whole factor with nearest pixels, the
// mouse as the stylus, the keyboard as the hardware keys, window focus as focus. SDL is started and pumped on
// the thread that called PlatformStartup (the programs' window thread); typed text arrives as WM_CHAR. The
// only file that includes SDL.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialogs/message_box.h"
#include "platform/files/instance_lock.h"
#include "platform/graphics/resource_lookup.h"
#include "platform/system/backend.h"
#include "platform/system/wide_text.h"
#include "platform/system/window_internals.h"

namespace {

constexpr int W = 240;
constexpr int H = 320;

int VirtualKeyOf(SDL_Keycode key) {
    switch (key) {
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_z:
        return VK_APP1;
    case SDLK_x:
        return VK_APP2;
    case SDLK_c:
        return VK_APP3;
    case SDLK_RETURN:
        return VK_APP4;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    default:
        break;
    }
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    return 0;
}

// Where nobody chose a video driver and Wayland cannot be reached (no XDG_RUNTIME_DIR for its socket and
// no WAYLAND_DISPLAY path), SDL tries every driver built in except Wayland: libwayland's attempt would
// only print its own error line before SDL falls back.
void SkipUnreachableWayland() {
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER)) return; // the hint or SDL_VIDEODRIVER: a driver was chosen
    if (std::getenv("XDG_RUNTIME_DIR") || std::getenv("WAYLAND_DISPLAY")) return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string driver = SDL_GetVideoDriver(i);
        if (driver == "wayland") continue;
        if (!drivers.empty()) drivers += ',';
        drivers += driver;
    }
    if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

class SdlBackend : public layer::Backend {
public:
    bool Start(const PlatformOptions& options) override {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        SkipUnreachableWayland();
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::fprintf(stderr, "SDL video did not start: %s\n", SDL_GetError());
            return false;
        }
        thread_ = std::this_thread::get_id();
        scale_ = options.scale;
        frame_.assign(static_cast<size_t>(W) * H, 0);
        return true;
    }

    void Stop() override {
        DisplayWindowDestroyed();
        SDL_Quit();
    }

    PlatformBackend Kind() const override { return PLATFORM_SDL; }
    bool VirtualClock() const override { return false; }
    void Sleep(DWORD ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    void DisplayWindowCreated(HWND window, const std::string& title) override {
        if (window_ || std::this_thread::get_id() != thread_) return;
        // 1. The scale: the one asked for, but never more than the desktop shows whole; none asked for, the
        // largest that fits. A desktop smaller than the screen still gets scale 1.
        int fit = scale_ > 0 ? scale_ : 1;
        SDL_Rect bounds;
        if (SDL_GetDisplayUsableBounds(0, &bounds) == 0)
            fit = std::max(1, std::min(bounds.w / W, bounds.h / H));
        const int scale = scale_ > 0 ? std::min(scale_, fit) : fit;
        if (scale < scale_)
            std::fprintf(stderr, "window scale %d does not fit the desktop (%dx%d): using %d\n", scale_,
                         bounds.w, bounds.h, scale);
        scale_in_use_ = scale;
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, W * scale,
                                   H * scale, SDL_WINDOW_SHOWN);
        if (!window_) {
            std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
            return;
        }
        // 2. The icon of the window's class.
        SetIcon(layer::WindowIcon(window));
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_)
            texture_ =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, W, H);
        Render();
    }

    void DisplayWindowDestroyed() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        icon_width_ = icon_height_ = 0;
    }

    void Raise() override {
        if (window_ && std::this_thread::get_id() == thread_) SDL_RaiseWindow(window_);
    }

    void ShowFrame(const uint16_t* pixels) override {
        // Only the window's thread draws; SDL's renderer is not shared between threads.
        if (std::this_thread::get_id() != thread_) return;
        frame_.assign(pixels, pixels + static_cast<size_t>(W) * H);
        Render();
    }

    bool PumpsOnThisThread() const override { return std::this_thread::get_id() == thread_; }

    void Pump() override {
        if (PlatformTakeRaiseRequest()) Raise();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                layer::DeliverClose();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) layer::DeliverFocus(Focus::GAINED);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) layer::DeliverFocus(Focus::LOST);
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) layer::DeliverClose();
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Render();
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT) break;
                layer::DeliverPen(e.type == SDL_MOUSEBUTTONDOWN ? PEN_DOWN : PEN_UP, Unscale(e.button.x),
                                  Unscale(e.button.y));
                break;
            case SDL_MOUSEMOTION:
                layer::DeliverPen(PEN_MOVE, Unscale(e.motion.x), Unscale(e.motion.y));
                break;
            case SDL_MOUSEWHEEL: {
                const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                layer::DeliverWheel(notches * WHEEL_DELTA);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (int vk = VirtualKeyOf(e.key.keysym.sym)) layer::DeliverKey(vk, e.type == SDL_KEYDOWN);
                break;
            case SDL_TEXTINPUT:
                for (wchar_t c : WideFromUtf8(e.text.text)) layer::DeliverChar(c);
                break;
            default:
                break;
            }
        }
    }

    // The box in the window, over its screen, centred on it: a loop of its own takes the window's events
    // (so nothing of the program runs meanwhile) until a button is clicked, Return or Escape is pressed or
    // the window is closed; then the screen under it is shown again. Off the window's thread, or before
    // there is a window, SDL's own box stands in.
    int ShowMessageBox(const MessageBoxRecord& box, const layer::BoxPicture& picture) override {
        if (!window_ || !renderer_ || !texture_ || std::this_thread::get_id() != thread_)
            return DesktopBox(box);
        const std::vector<uint16_t> under = frame_;
        frame_ = picture.pixels;
        Render();
        // Nobody can answer on SDL's dummy display: what was queued before the box is all there is.
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool dummy = driver && std::string(driver) == "dummy";
        int answer = 0, pressed = 0;
        bool close_asked = false;
        while (answer == 0) {
            SDL_Event e;
            if (!SDL_WaitEventTimeout(&e, 100)) {
                if (dummy) {
                    std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
                    answer = picture.default_answer;
                }
                continue;
            }
            switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT)
                    pressed = layer::BoxAnswerAt(picture, Unscale(e.button.x), Unscale(e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    const int at = layer::BoxAnswerAt(picture, Unscale(e.button.x), Unscale(e.button.y));
                    if (at != 0 && at == pressed) answer = at;
                    pressed = 0;
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                    answer = picture.default_answer;
                if (e.key.keysym.sym == SDLK_ESCAPE) answer = picture.closed_answer;
                break;
            case SDL_QUIT:
                close_asked = true;
                answer = picture.closed_answer;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Render();
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    close_asked = true;
                    answer = picture.closed_answer;
                }
                break;
            default:
                break;
            }
        }
        frame_ = under;
        Render();
        // Clicks and keys that came with the answer were meant for the box; a close asked for meanwhile
        // still reaches the program.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
        if (close_asked) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        return answer;
    }

    bool ShownFrame(std::vector<uint16_t>* frame) const override {
        if (!window_ || std::this_thread::get_id() != thread_) return false;
        *frame = frame_;
        return true;
    }

    PlatformWindowState WindowState() const override {
        if (!window_) return PlatformWindowState{0, 0, 0};
        return PlatformWindowState{scale_in_use_, icon_width_, icon_height_};
    }

    std::string VideoDriver() const override {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver ? driver : "";
    }

private:
    // SDL's own box, for a box that cannot be shown in the window.
    int DesktopBox(const MessageBoxRecord& box) {
        SDL_MessageBoxButtonData buttons[3];
        int count = 0;
        int closed = IDOK;
        switch (box.type & 0xF) {
        case MB_OKCANCEL:
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
            closed = IDCANCEL;
            break;
        case MB_YESNO:
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
            closed = IDNO;
            break;
        case MB_YESNOCANCEL:
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
            buttons[count++] = {0, IDNO, "No"};
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
            closed = IDCANCEL;
            break;
        default:
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                                    SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                                IDOK, "OK"};
            break;
        }
        const Uint32 flags =
            (box.type & 0xF0) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
        const SDL_MessageBoxData data{flags,   nullptr, box.caption.c_str(), box.text.c_str(), count,
                                      buttons, nullptr};
        int answer = -1;
        if (SDL_ShowMessageBox(&data, &answer) != 0) {
            std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
            return layer::DefaultAnswer(box.type);
        }
        return answer < 0 ? closed : answer;
    }

    void SetIcon(HICON icon) {
        int width = 0, height = 0;
        std::vector<uint32_t> argb;
        if (!icon || !layer::IconPixels(icon, &width, &height, &argb)) return;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), width, height, 32, width * 4,
                                                                  SDL_PIXELFORMAT_ARGB8888);
        if (!surface) return;
        SDL_SetWindowIcon(window_, surface); // SDL keeps its own copy
        SDL_FreeSurface(surface);
        icon_width_ = width;
        icon_height_ = height;
    }

    int Unscale(int v) const { return v < 0 ? -1 - (-1 - v) / scale_in_use_ : v / scale_in_use_; }

    void Render() {
        if (!renderer_ || !texture_) return;
        SDL_UpdateTexture(texture_, nullptr, frame_.data(), W * 2);
        SDL_RenderClear(renderer_);
        const SDL_Rect dest{0, 0, W * scale_in_use_, H * scale_in_use_};
        SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
        SDL_RenderPresent(renderer_);
    }

    std::thread::id thread_;
    int scale_ = 0;
    int scale_in_use_ = 1;
    int icon_width_ = 0;
    int icon_height_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<uint16_t> frame_;
};

} // namespace

namespace layer {
Backend* MakeSdlBackend() {
    return new SdlBackend;
}
} // namespace layer
