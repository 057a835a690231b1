#pragma once

#include <string>

#include "engine/base/Geometry.h"

// The platform's side of text entry: the text input (keyboard layouts, input methods and their
// composition window) switched on only while a field is being edited, and the clipboard.
// The window backend implements it; without one, typed text and keys still arrive through the
// event dispatcher and the clipboard reads as empty. Main thread only.

namespace engine {

class TextInputHost {
  public:
    // Starts delivering typed text and compositions; `worldRect` (design points) is where the
    // field is, so an input method can place its window beside it.
    virtual void startTextInput(const Rect& worldRect) = 0;
    virtual void stopTextInput() = 0;
    // The clipboard's text (UTF-8), "" when it holds none.
    virtual std::string getClipboardText() = 0;

  protected:
    ~TextInputHost() = default;
};

}  // namespace engine
