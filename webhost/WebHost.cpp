#include "webhost/WebHost.h"

#include <filesystem>
#include <system_error>

#include "GameLayer.h"
#include "GameScene.h"
#include "HostActivity.h"
#include "WritableFolder.h"
#include "desktop/AboutBox.h"
#include "desktop/BackKey.h"
#include "desktop/RecordTransfer.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/runtime/EngineServices.h"
#include "engine/runtime/HostMethodRegistry.h"
#include "engine/scene/Scheduler.h"
#include "engine/ui/TableView.h"
#include "panels/LocalMusicLayer.h"
#include "panels/RecordMusicLayer.h"
#include "record/RecordLibrary.h"

namespace fs = std::filesystem;

namespace webhost {

namespace {

WebHost* g_current = nullptr;

void removeQuietly(const std::string& path) {
    std::error_code error;
    fs::remove(path, error);
}

// The panel of `tag` when it shows, so that what came in is listed at once.
template <typename Panel>
Panel* shownPanel(int tag) {
    GameLayer* surface = GameScene::findPlaySurface();
    return surface ? dynamic_cast<Panel*>(surface->getChildByTag(tag)) : nullptr;
}

}  // namespace

WebHost::WebHost(engine::EngineServices& services, std::string resourceRoot,
                 std::string scratchFolder)
    : m_services(services),
      m_resourceRoot(std::move(resourceRoot)),
      m_scratchFolder(std::move(scratchFolder)),
      m_player(&services.audio()),
      m_midi(services.audio()),
      m_previous(g_current) {
    g_current = this;
    registerMethods();
    // The prompts of what the page handed over show one after another, as the desktop's
    // notices do.
    services.scheduler().schedule([this](float) { m_notices.update(); }, this, 0.0f,
                                  "web host notices");
}

WebHost::~WebHost() {
    m_services.scheduler().unscheduleAllForOwner(this);
    m_player.stop();
    for (const auto& [name, signature] : m_registered) {
        m_services.hostMethods().remove(kHostActivityClassPath, name, signature);
    }
    if (g_current == this) g_current = m_previous;
}

WebHost* WebHost::current() {
    return g_current;
}

std::string WebHost::songsFolder() const {
    return writableFolder() + "songs/";
}

template <typename Function>
void WebHost::add(const char* name, const char* signature, Function function) {
    if (m_services.hostMethods().add(kHostActivityClassPath, name, signature,
                                     std::move(function))) {
        m_registered.emplace_back(name, signature);
    }
}

void WebHost::registerMethods() {
    add("showEnterAd", "()V", [] { engine::log("host: showEnterAd (no advert here)"); });
    add("KeyBackClick", "()V", [] {
        // A tab has no quit: on the bare kit the key does nothing.
        desktop::closeWhatIsOnTop();
    });
    add("getGiftNum", "()I", [] { return 0; });
    add("LinkVantoqApps", "()V", [this] {
        desktop::AboutBox::show({DRUMKIT_VERSION,
                                 "this browser's storage for this site, " + writableFolder(),
                                 m_services.settings().filePath()});
    });

    add("resetMusicData", "()V", [this] {
        m_library.scan({m_resourceRoot + "/music", songsFolder()});
        engine::log("host: %d songs found", static_cast<int>(m_library.songs().size()));
    });
    add("getMusicName", "()[Ljava/lang/String;", [this] { return m_library.names(); });
    add("getMusicURL", "()[Ljava/lang/String;", [this] { return m_library.locations(); });
    add("initPlayerWithURL", "(Ljava/lang/String;)V",
        [this](const std::string& location) { m_player.initWithLocation(location); });
    add("playMusic", "()V", [this] { m_player.play(); });
    add("playMusicAtTime", "(D)V", [this](double seconds) { m_player.playAt(seconds); });
    add("playMusicAtTimeOnSample", "(DJ)V",
        [this](double seconds, int64_t sample) { m_player.playAtOnSample(seconds, sample); });
    add("stopMusic", "()V", [this] { m_player.stop(); });
    add("setvolume", "(F)V", [this](float volume) { m_player.setVolume(volume); });
    add("isMusicPlaying", "()Z", [this] { return m_player.isPlaying(); });
    add("getMusicTimes", "()D", [this] { return m_player.lengthSeconds(); });
    add("getMusicCurTimes", "()D", [this] { return m_player.positionSeconds(); });
    add("getCurMusicURL", "()Ljava/lang/String;", [this] { return m_player.location(); });
}

HostOutcome WebHost::tell(HostOutcome outcome) {
    m_notices.tell(outcome.message, outcome.prompt);
    return outcome;
}

HostOutcome WebHost::addSong(const std::string& stagedPath, const std::string& fileName) {
    HostOutcome outcome = keepSong(stagedPath, fileName, songsFolder());
    removeQuietly(stagedPath);
    if (!outcome.ok) return tell(std::move(outcome));
    if (auto* panel = shownPanel<LocalMusicLayer>(GameLayerTag::kLocalMusic)) {
        panel->resetMusicLibrary();
        if (engine::TableView* table = panel->getTableView()) table->reloadData();
    }
    return tell(std::move(outcome));
}

HostOutcome WebHost::importMidi(const std::string& stagedPath) {
    const desktop::TransferOutcome imported =
        desktop::importMidiRecording(writableFolder(), stagedPath);
    removeQuietly(stagedPath);
    if (imported.exitCode != 0) return tell({false, imported.message, {}, "Not a MIDI drum file"});
    if (auto* panel = shownPanel<RecordMusicLayer>(GameLayerTag::kRecordList)) panel->reloadList();
    return tell({true, imported.message, {}, "Recording imported"});
}

HostOutcome WebHost::exportRecording(const std::string& name, const std::string& format) {
    std::error_code error;
    fs::create_directories(m_scratchFolder, error);
    const std::string path = m_scratchFolder + downloadName(name, format);
    desktop::TransferOutcome written;
    if (format == "mid") {
        written = desktop::exportRecordingToMidi(writableFolder(), name, path, true);
    } else if (format == "wav") {
        written =
            desktop::exportRecordingToWav(writableFolder(), name, path, true, true, m_resourceRoot);
    } else {
        return tell({false, "no export as \"" + format + "\"", {}, "Export failed"});
    }
    if (written.exitCode != 0) return tell({false, written.message, {}, "Export failed"});
    return {true, written.message, path, {}};
}

std::vector<std::string> WebHost::recordingNames() const {
    return getFilePathAtVec(writableFolder());
}

void WebHost::pageHidden() {
    m_services.settings().flush();
}

OpenPanel WebHost::openPanel() const {
    const GameLayer* surface = GameScene::findPlaySurface();
    if (!surface) return OpenPanel::none;
    if (surface->getChildByTag(GameLayerTag::kLocalMusic)) return OpenPanel::songs;
    if (surface->getChildByTag(GameLayerTag::kRecordList)) return OpenPanel::recordings;
    if (surface->getChildByTag(GameLayerTag::kSetting)) return OpenPanel::settings;
    return OpenPanel::none;
}

}  // namespace webhost
