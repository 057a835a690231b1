/*
 * Feeds fake pointer and key events to an X server; a display that cannot be opened or lacks XTest
 * leaves m_display null, which ok() reports.
 */
#include "bench/latency/KeyPresser.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

KeyPresser::KeyPresser(const std::string& display) {
    m_display = XOpenDisplay(display.c_str());
    if (!m_display) return;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        XCloseDisplay(m_display);
        m_display = nullptr;
        return;
    }
    const int screen = DefaultScreen(m_display);
    XTestFakeMotionEvent(m_display, screen, DisplayWidth(m_display, screen) / 2,
                         DisplayHeight(m_display, screen) / 2, CurrentTime);
    XSync(m_display, False);
}

KeyPresser::~KeyPresser() {
    if (m_display) XCloseDisplay(m_display);
}

// Call only when ok(). The key event waits in Xlib's buffer while the clock is read; XSync then
// sends it and waits for the server, a round trip the stamp must not include.
jack_time_t KeyPresser::press(const char* key) {
    const KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(key));
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    const jack_time_t sent = jack_get_time();
    XSync(m_display, False);
    return sent;
}

void KeyPresser::release(const char* key) {
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XStringToKeysym(key)), False,
                      CurrentTime);
    XSync(m_display, False);
}
