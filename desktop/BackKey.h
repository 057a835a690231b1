#pragma once

// What the back key closes before anything else, in every host: the About box, then the top
// message box (as its Cancel), then the open panel of the play surface. Main thread only.

namespace desktop {

// Closes the topmost of them; false when none shows (the bare play surface, or no scene).
bool closeWhatIsOnTop();

}  // namespace desktop
