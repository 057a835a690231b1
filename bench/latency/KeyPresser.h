#pragma once

// Presses keys on an X display through the X test extension, the way a keyboard would, and
// stamps each press on JACK's clock right before it leaves for the X server.

#include <jack/jack.h>

#include <string>

typedef struct _XDisplay Display;

class KeyPresser {
  public:
    // `display`: ":N". The pointer is moved to the screen's centre, so the window there has
    // the keyboard (no window manager: the focus follows the pointer).
    explicit KeyPresser(const std::string& display);
    ~KeyPresser();
    KeyPresser(const KeyPresser&) = delete;
    KeyPresser& operator=(const KeyPresser&) = delete;

    bool ok() const { return m_display != nullptr; }
    // Sends the key with X keysym name `key` down and returns the jack_get_time() taken just
    // before the request was flushed to the server.
    jack_time_t press(const char* key);
    void release(const char* key);

  private:
    Display* m_display = nullptr;
};
