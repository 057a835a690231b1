// Settings another tool wrote, saved again by the running program: every value keeps its type,
// and the one the player changed is written in the type it had.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "RunDrumkit.h"
#include "tests/support/Plistlib.h"

namespace fs = std::filesystem;
using nlohmann::json;
namespace plistlib = testsupport::plistlib;

TEST(SettingsFromOtherTools, KeepTheirTypesWhenTheProgramSavesThem) {
    if (!plistlib::available()) GTEST_SKIP() << "python3 with plistlib is not installed";
    const fs::path dir =
        fs::temp_directory_path() / ("drumkit-settings-interop-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const std::string settingsFile = (dir / "data/UserDefault.xml").string();
    plistlib::dump(settingsFile, R"({
        "isHaveSaveFileXml": True,
        **{"drumVolume_%d" % i: 1.0 for i in range(10)},
        "bgVolume": 0.75,
        "launchCount": 12,
        "lastOpened": datetime.datetime(2024, 3, 5, 14, 7, 9),
        "token": b"\x00\x01drum",
    })");
    const json before = plistlib::load(settingsFile);
    ASSERT_TRUE(before.is_object());

    // Open the drum settings, step the bass drum's fader down with the Down key, quit.
    std::ofstream(dir / "settings.txt")
        << "wait 4.5\ntap 1115 55\nwait 0.6\npointer 1200 335\nkey Down\nwait 0.3\nquit\n";
    const auto [exitCode, output] =
        runDrumkit("--headless --data-dir data --script settings.txt", dir);
    ASSERT_EQ(exitCode, 0) << output;

    json expected = before;
    expected["drumVolume_0"] = {{"real", "0.9"}};
    EXPECT_EQ(plistlib::load(settingsFile), expected);
    fs::remove_all(dir);
}
