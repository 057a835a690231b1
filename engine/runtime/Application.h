#pragma once

// The app's life cycle as the runtime reports it. Main thread only.

namespace engine {

class Application {
  public:
    virtual ~Application() = default;
    // Lets the app ask for drawing-surface attributes before the surface exists.
    virtual void initGLContextAttrs() {}
    // The runtime is ready: set up and run the first scene. Return false to quit.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    // The program is about to end (window closed, back key, a signal): the last moment to save
    // what is still only in memory. The stage is still up.
    virtual void applicationWillTerminate() {}
};

}  // namespace engine
