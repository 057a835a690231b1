#pragma once

// What the back key closes before anything else, in every host: the About box, then the top
// message box (as its Cancel), then the open panel of the play surface. Main thread only.

namespace desktop {

enum class OnTop { nothing, aboutBox, messageBox, panel };

// The topmost of them on the scene on stage; nothing on the bare play surface or without a
// scene.
OnTop whatIsOnTop();

// Closes the topmost of them; false when none shows.
bool closeWhatIsOnTop();

}  // namespace desktop
