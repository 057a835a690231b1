/*
 * Turns a batch of SDL events into engine input, working through the events in order. Mouse and
 * finger positions are scaled to output pixels, then toDesign converts them to design coordinates.
 * Touch reports are gathered in a Pending and handed on by flush, which also runs before a wheel,
 * key or text event is dispatched, so touches arrive ahead of what came after them. The table of
 * fingers and the mouse button's state live on between batches, until a release or cancelFingers
 * ends them.
 */
#include "engine/runtime/backends/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <set>

#include "engine/base/Ref.h"
#include "engine/event/EventDispatcher.h"
#include "engine/runtime/Director.h"

namespace engine {

// Each size is at least 1, so handleBatch can divide by the window size even while a window
// reports 0.
void SdlInput::setSizes(int windowWidth, int windowHeight, int outputWidth, int outputHeight) {
    m_windowWidth = static_cast<float>(std::max(1, windowWidth));
    m_windowHeight = static_cast<float>(std::max(1, windowHeight));
    m_outputWidth = static_cast<float>(std::max(1, outputWidth));
    m_outputHeight = static_cast<float>(std::max(1, outputHeight));
}

// Takes a pixel with y counted down from the top. Without a view only y is turned over: in an
// output 600 high, pixel y 100 becomes 500.
Vec2 SdlInput::toDesign(Vec2 pixel) const {
    const View* view = m_director.getOpenGLView();
    if (!view) return {pixel.x, m_outputHeight - pixel.y};
    // The view maps the pixels we have, whatever frame size it was last told.
    View sized = *view;
    // Set on the copy, so the director's own view keeps its frame size.
    sized.setFrameSize({m_outputWidth, m_outputHeight});
    return sized.framePixelToDesign(pixel);
}

// Gives a finger the smallest free number from 1 up: with 1 and 3 held, the next finger gets 2.
// The key includes the device because two devices may use the same finger number. A finger already
// known keeps its id.
int SdlInput::acquireFingerId(int64_t touchDevice, int64_t finger) {
    const auto key = std::make_pair(touchDevice, finger);
    if (auto it = m_fingers.find(key); it != m_fingers.end()) return it->second;
    std::set<int> taken;
    for (const auto& entry : m_fingers) taken.insert(entry.second);
    int id = 1;
    while (taken.count(id)) ++id;
    m_fingers[key] = id;
    return id;
}

// Returns -1 for a finger not in the table, such as one still on the screen after cancelFingers.
// Callers skip its events.
int SdlInput::fingerId(int64_t touchDevice, int64_t finger) const {
    auto it = m_fingers.find({touchDevice, finger});
    return it == m_fingers.end() ? -1 : it->second;
}

// Fingers and a button still held afterwards stay silent: their moves and releases find no id, or
// m_mouseDown false, until a new press.
void SdlInput::cancelFingers() {
    m_director.getTouchInput().cancelAll();
    AutoreleasePool::drain();
    m_fingers.clear();
    m_mouseDown = false;
}

// Keeps a delivery to one phase with each id at most once. Moves of fingers 1, 2 and 1 again
// become two deliveries, {1, 2} and {1}.
void SdlInput::add(Pending& pending, TouchPhase phase, int id, Vec2 pixel) {
    const bool sameId = std::any_of(pending.fingers.begin(), pending.fingers.end(),
                                    [id](const FingerReport& f) { return f.id == id; });
    // A change of phase, or a second report of one finger, starts a new delivery, so the order
    // of what happened is kept.
    if (!pending.fingers.empty() && (pending.phase != phase || sameId)) flush(pending);
    // The list is empty here or already has this phase, so no earlier report is relabelled.
    pending.phase = phase;
    pending.fingers.push_back({id, toDesign(pixel)});
}

// Does nothing on an empty list, so callers need not check first.
void SdlInput::flush(Pending& pending) {
    if (pending.fingers.empty()) return;
    m_director.getTouchInput().handle(pending.phase, pending.fingers);
    AutoreleasePool::drain();
    pending.fingers.clear();
}

// SDL wants this rectangle in window coordinates, not output pixels. With a design of 480x320 in a
// 960x640 window both factors are 2, and a field whose maxY is 100 has its top at (320 - 100) * 2
// = 440. Without a view text input still starts, just with no rectangle set.
void SdlInput::startTextInput(const Rect& worldRect) {
    if (const View* view = m_director.getOpenGLView()) {
        // The field's corners in window coordinates (y down), for the input method's window.
        const Size design = view->getDesignResolutionSize();
        const float sx = m_windowWidth / std::max(1.0f, design.width);
        const float sy = m_windowHeight / std::max(1.0f, design.height);
        SDL_Rect rect{static_cast<int>(worldRect.minX() * sx),
                      static_cast<int>((design.height - worldRect.maxY()) * sy),
                      static_cast<int>(worldRect.size.width * sx),
                      static_cast<int>(worldRect.size.height * sy)};
        SDL_SetTextInputRect(&rect);
    }
    SDL_StartTextInput();
}

void SdlInput::stopTextInput() {
    SDL_StopTextInput();
}

// SDL hands over a string that the caller must release with SDL_free, so it is copied first. A
// null result becomes an empty string.
std::string SdlInput::getClipboardText() {
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

// Serves two listeners: m_keyCallback hears each press, release and repeat, while the dispatcher
// gets only keys that have an engine code.
void SdlInput::key(const SDL_Event& event) {
    const bool pressed = event.type == SDL_KEYDOWN;
    const bool repeat = event.key.repeat != 0;
    const SDL_Keycode code = event.key.keysym.sym;
    const Uint16 mod = event.key.keysym.mod;
    if (m_keyCallback) {
        // SDL's codes for these keys equal their ASCII values. 127 is left out because it is
        // SDLK_DELETE. The code ignores Shift, so Shift+A gives 'a' with the shift flag set.
        const bool printable = code >= ' ' && code < 127;
        // F1 is named for the callback only; keyCodeFor does not know it, so it is not dispatched.
        const KeyCode named = code == SDLK_F1 ? KeyCode::F1 : keyCodeFor(code);
        m_keyCallback({code, pressed, repeat, printable ? static_cast<char>(code) : '\0',
                       printable ? KeyCode::Character : named, (mod & KMOD_SHIFT) != 0});
    }
    // Held keys repeat in a text field (Backspace, arrows), never for the back key.
    if (repeat && !m_director.getEventDispatcher().hasKeyboardFocus()) return;
    // V and Insert have no engine code of their own, so without the modifier they end as Unknown.
    const bool paste =
        (code == SDLK_v && (mod & KMOD_CTRL)) || (code == SDLK_INSERT && (mod & KMOD_SHIFT));
    const KeyCode engineCode = paste ? KeyCode::Paste : keyCodeFor(code);
    // Letters and digits stop here; typed text comes as SDL_TEXTINPUT instead.
    if (engineCode == KeyCode::Unknown) return;
    m_director.getEventDispatcher().dispatchKey(engineCode, pressed);
    AutoreleasePool::drain();
}

// Escape and Android's back button share Back, and both Enter keys share Return. Unknown tells
// key() to dispatch nothing.
KeyCode SdlInput::keyCodeFor(int32_t code) {
    KeyCode engineCode = KeyCode::Unknown;
    switch (code) {
        case SDLK_DELETE:
            engineCode = KeyCode::Delete;
            break;
        case SDLK_LEFT:
            engineCode = KeyCode::Left;
            break;
        case SDLK_RIGHT:
            engineCode = KeyCode::Right;
            break;
        case SDLK_UP:
            engineCode = KeyCode::Up;
            break;
        case SDLK_DOWN:
            engineCode = KeyCode::Down;
            break;
        case SDLK_HOME:
            engineCode = KeyCode::Home;
            break;
        case SDLK_END:
            engineCode = KeyCode::End;
            break;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            engineCode = KeyCode::Back;
            break;
        case SDLK_BACKSPACE:
            engineCode = KeyCode::Backspace;
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            engineCode = KeyCode::Return;
            break;
        default:
            break;
    }
    return engineCode;
}

void SdlInput::handleBatch(const std::vector<SDL_Event>& events) {
    Pending pending;
    // SDL reports the mouse in window coordinates, which differ from pixels on high-density
    // screens: a window 800 wide with 1600 pixels gives a factor of 2.
    const float mouseX = m_outputWidth / m_windowWidth;
    const float mouseY = m_outputHeight / m_windowHeight;
    for (const SDL_Event& event : events) {
        switch (event.type) {
            case SDL_MOUSEBUTTONDOWN:
                // SDL also makes mouse events out of touches. The same touch arrives as finger
                // events, so taking both would deliver it twice.
                if (event.button.which == SDL_TOUCH_MOUSEID ||
                    event.button.button != SDL_BUTTON_LEFT)
                    break;
                m_mouseDown = true;
                // The mouse is touch 0, which acquireFingerId never hands out.
                add(pending, TouchPhase::Began, 0,
                    {static_cast<float>(event.button.x) * mouseX,
                     static_cast<float>(event.button.y) * mouseY});
                break;
            case SDL_MOUSEWHEEL: {
                if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
                flush(pending);
                float clicks = event.wheel.preciseY;
                // A flipped wheel reports its sign reversed; negating brings it back to the usual
                // direction.
                if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) clicks = -clicks;
                const Vec2 at = toDesign({static_cast<float>(event.wheel.mouseX) * mouseX,
                                          static_cast<float>(event.wheel.mouseY) * mouseY});
                m_director.getEventDispatcher().dispatchMouseScroll(at, clicks);
                AutoreleasePool::drain();
                break;
            }
            case SDL_MOUSEMOTION:
                if (event.motion.which == SDL_TOUCH_MOUSEID) break;
                // Told for hovering too, before the button check, and without waiting for touches
                // still pending.
                m_director.getEventDispatcher().setPointerLocation(
                    toDesign({static_cast<float>(event.motion.x) * mouseX,
                              static_cast<float>(event.motion.y) * mouseY}));
                if (!m_mouseDown) break;
                add(pending, TouchPhase::Moved, 0,
                    {static_cast<float>(event.motion.x) * mouseX,
                     static_cast<float>(event.motion.y) * mouseY});
                break;
            case SDL_MOUSEBUTTONUP:
                // A release without a press on record is dropped, so no Ended goes out after
                // cancelFingers.
                if (event.button.which == SDL_TOUCH_MOUSEID ||
                    event.button.button != SDL_BUTTON_LEFT || !m_mouseDown)
                    break;
                m_mouseDown = false;
                add(pending, TouchPhase::Ended, 0,
                    {static_cast<float>(event.button.x) * mouseX,
                     static_cast<float>(event.button.y) * mouseY});
                break;
            case SDL_FINGERDOWN: {
                // Finger positions run from 0 to 1 across the window, hence the product with the
                // output size: 0.5 of 1600 is 800.
                const int id = acquireFingerId(event.tfinger.touchId, event.tfinger.fingerId);
                add(pending, TouchPhase::Began, id,
                    {event.tfinger.x * m_outputWidth, event.tfinger.y * m_outputHeight});
                break;
            }
            case SDL_FINGERMOTION: {
                const int id = fingerId(event.tfinger.touchId, event.tfinger.fingerId);
                if (id < 0) break;
                add(pending, TouchPhase::Moved, id,
                    {event.tfinger.x * m_outputWidth, event.tfinger.y * m_outputHeight});
                break;
            }
            case SDL_FINGERUP: {
                const int id = fingerId(event.tfinger.touchId, event.tfinger.fingerId);
                if (id < 0) break;
                // The id is free at once, even for a finger landing in the same batch; the change
                // of phase makes add deliver this Ended before that Began.
                m_fingers.erase({event.tfinger.touchId, event.tfinger.fingerId});
                add(pending, TouchPhase::Ended, id,
                    {event.tfinger.x * m_outputWidth, event.tfinger.y * m_outputHeight});
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                flush(pending);
                key(event);
                break;
            case SDL_TEXTINPUT:
                flush(pending);
                if (m_textCallback) m_textCallback(event.text.text);
                m_director.getEventDispatcher().dispatchText(event.text.text);
                AutoreleasePool::drain();
                break;
            case SDL_TEXTEDITING:
                flush(pending);
                m_director.getEventDispatcher().dispatchTextEditing(event.edit.text,
                                                                    event.edit.start);
                AutoreleasePool::drain();
                break;
            default:
                break;
        }
    }
    // The Pending ends with this call, so what it still holds must go out now.
    flush(pending);
}

}  // namespace engine
