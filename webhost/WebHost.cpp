/*
 * Joins the web page to the running kit. The constructor makes the object the current host,
 * registers the methods the app calls by name and schedules the notices. Files from the page
 * arrive as staged paths: each is kept or imported, the staged copy is deleted, a showing panel is
 * refreshed, and the outcome is both announced and returned. Exports go the other way, into the
 * scratch folder, with the path in the outcome.
 */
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

// Head of a chain of hosts linked through m_previous.
WebHost* g_current = nullptr;

// The error_code overload reports a failed removal instead of throwing, and the result is dropped,
// so a file that is already gone does no harm.
void removeQuietly(const std::string& path) {
    std::error_code error;
    fs::remove(path, error);
}

// The panel of `tag` when it shows, so that what came in is listed at once.
template <typename Panel>
Panel* shownPanel(int tag) {
    // Null without a play surface, without a child of that tag, or when that child is of another
    // type.
    GameLayer* surface = GameScene::findPlaySurface();
    return surface ? dynamic_cast<Panel*>(surface->getChildByTag(tag)) : nullptr;
}

}  // namespace

// m_previous must read g_current in the initializer list, before the body overwrites it.
WebHost::WebHost(engine::EngineServices& services, std::string resourceRoot,
                 std::string scratchFolder)
    : m_services(services),
      m_resourceRoot(std::move(resourceRoot)),
      m_scratchFolder(std::move(scratchFolder)),
      m_methods(services.hostMethods()),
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

// The scheduled callback captures this object, so it is unscheduled before any member goes away.
WebHost::~WebHost() {
    m_services.scheduler().unscheduleAllForOwner(this);
    m_player.stop();
    if (g_current == this) g_current = m_previous;
}

WebHost* WebHost::current() {
    return g_current;
}

std::string WebHost::songsFolder() const {
    return writableFolder() + "songs/";
}

// The signatures are JNI descriptors: "()V" takes and returns nothing, "()[Ljava/lang/String;"
// returns an array of strings.
void WebHost::registerMethods() {
    desktop::addSharedMethods(m_methods, m_player);
    m_methods.add("KeyBackClick", "()V", [] {
        // A tab has no quit: on the bare kit the key does nothing.
        desktop::closeWhatIsOnTop();
    });
    m_methods.add("LinkVantoqApps", "()V", [this] {
        desktop::AboutBox::show({DRUMKIT_VERSION,
                                 "this browser's storage for this site, " + writableFolder(),
                                 m_services.settings().filePath()});
    });

    m_methods.add("resetMusicData", "()V", [this] {
        m_library.scan({m_resourceRoot + "/music", songsFolder()});
        engine::log("host: %d songs found", static_cast<int>(m_library.songs().size()));
    });
    // Names and locations both come from the last scan, so neither call looks at the disk for new
    // songs.
    m_methods.add("getMusicName", "()[Ljava/lang/String;", [this] { return m_library.names(); });
    m_methods.add("getMusicURL", "()[Ljava/lang/String;", [this] { return m_library.locations(); });
}

// Hands the outcome back so that callers can announce and return it in one statement.
HostOutcome WebHost::tell(HostOutcome outcome) {
    m_notices.tell(outcome.message, outcome.prompt);
    return outcome;
}

HostOutcome WebHost::addSong(const std::string& stagedPath, const std::string& fileName) {
    // The staged file is the source, so it may be removed only after this call, and before the
    // failure return so that a refused song leaves nothing behind.
    HostOutcome outcome = keepSong(stagedPath, fileName, songsFolder());
    removeQuietly(stagedPath);
    if (!outcome.ok) return tell(std::move(outcome));
    if (auto* panel = shownPanel<LocalMusicLayer>(GameLayerTag::kLocalMusic)) {
        // The panel's library is renewed before the table reloads, so the rows are drawn from the
        // new list.
        panel->resetMusicLibrary();
        if (engine::TableView* table = panel->getTableView()) table->reloadData();
    }
    return tell(std::move(outcome));
}

HostOutcome WebHost::importMidi(const std::string& stagedPath) {
    const desktop::TransferOutcome imported =
        desktop::importMidiRecording(writableFolder(), stagedPath);
    removeQuietly(stagedPath);
    // Exit code 0 means success; any other becomes an outcome with ok false and an empty path.
    if (imported.exitCode != 0) return tell({false, imported.message, {}, "Not a MIDI drum file"});
    if (auto* panel = shownPanel<RecordMusicLayer>(GameLayerTag::kRecordList)) panel->reloadList();
    return tell({true, imported.message, {}, "Recording imported"});
}

// Only failures go through tell(); a success is returned silently with its path. Formats match
// exactly, so "WAV" ends in the message: no export as "WAV".
HostOutcome WebHost::exportRecording(const std::string& name, const std::string& format) {
    std::error_code error;
    fs::create_directories(m_scratchFolder, error);
    // Plain joining with no separator added, which is why the scratch folder must end with '/'.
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
    // A browser may discard a hidden page without running more of its code, so settings can't wait
    // for a later save.
    m_services.settings().flush();
}

// The order of the checks decides when several panels are present: songs, then recordings, then
// settings.
OpenPanel WebHost::openPanel() const {
    const GameLayer* surface = GameScene::findPlaySurface();
    if (!surface) return OpenPanel::none;
    if (surface->getChildByTag(GameLayerTag::kLocalMusic)) return OpenPanel::songs;
    if (surface->getChildByTag(GameLayerTag::kRecordList)) return OpenPanel::recordings;
    if (surface->getChildByTag(GameLayerTag::kSetting)) return OpenPanel::settings;
    return OpenPanel::none;
}

}  // namespace webhost
