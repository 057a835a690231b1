#pragma once

#include "engine/runtime/Application.h"

// The app's life cycle: fixes the design resolution from the frame's shape, the resource folders
// and the frame interval, and runs the preloading scene. Main thread only.
class AppDelegate : public engine::Application {
  public:
    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // A recording in progress is ended and saved before the program ends.
    void applicationWillTerminate() override;

    // Hands the resource folder order to the file lookup, replacing any earlier list.
    void setResourceSearchResolution();
    // Starts the preloading scene's loads before the program has a window: the host calls it
    // first thing, so decoding runs while the window and the sound device open, and the scene
    // finds its loads done or under way.
    void startLoadingEarly();
};
