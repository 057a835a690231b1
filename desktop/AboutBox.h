#pragma once

#include <string>
#include <vector>

namespace engine {
class Scene;
}

// What the desktop host shows for the gift item: a box over the scene on stage with the
// program's version, the folders where recordings and settings are kept, the keyboard map and
// the credits of the sounds and fonts. It takes every touch while it shows; its OK button, a
// tap outside its panel or the back key closes it. Main thread only.

namespace desktop {

class AboutBox {
  public:
    // The box's tag on the scene.
    static constexpr int kBoxTag = 7002;
    static constexpr const char* kTitle = "About drumkit";

    // What the box tells, besides the keys and the credits it knows itself.
    struct Facts {
        std::string version;
        std::string recordingsFolder;
        std::string settingsFile;
    };

    // The lines of each of the box's columns: the program and its files, the keys, the
    // credits.
    static std::vector<std::vector<std::string>> columns(const Facts& facts);

    // Shows the box on `scene` (the scene on stage when null); nothing when it already shows.
    static void show(const Facts& facts, engine::Scene* scene = nullptr);
    // True while the box is on the scene on stage.
    static bool isShowing();
    // Closes the box when it shows; true when it did.
    static bool close();
};

}  // namespace desktop
