#pragma once

#include <functional>

#include "engine/base/RefPtr.h"

namespace engine {
class Ref;
}  // namespace engine

namespace desktop {

// What the desktop host's back key does: it closes what is on top first (closeWhatIsOnTop: the
// About box, a message box as its Cancel, the open panel); on the bare play surface it asks "Quit
// drumkit?" with the app's message box on the scene on stage (OK quits, Cancel closes the box).
// Main thread only.
class QuitPrompt {
  public:
    // The box's tag on the scene.
    static constexpr int kBoxTag = 7001;
    static constexpr const char* kQuestion = "Quit drumkit?";

    // `quit` ends the program (after the frame; a recording in progress is saved on the way).
    // The prompt must outlive the scenes it shows its box on (the box does not keep its
    // receiver).
    explicit QuitPrompt(std::function<void()> quit);
    QuitPrompt(const QuitPrompt&) = delete;
    QuitPrompt& operator=(const QuitPrompt&) = delete;

    // The back key: closes what is on top, or asks.
    void onBackKey();
    // True while the box is on the scene on stage.
    bool isShowing() const;

  private:
    engine::RefPtr<engine::Ref> m_target;  // receives OK
};

}  // namespace desktop
