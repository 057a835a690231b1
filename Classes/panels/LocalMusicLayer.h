#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "PlayDelegates.h"
#include "engine/base/RefPtr.h"
#include "engine/base/String.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Control.h"
#include "engine/ui/TableView.h"
#include "panels/ListPanel.h"

namespace engine {
class Event;
class Label;
class MenuItem;
}  // namespace engine

// The local music library panel: slides up over the play surface, lists the songs the host
// offers (at least five rows), starts the chosen one on the host's player and tells the play
// surface to show it; the row that plays keeps its play button pressed and its name yellow
// until "bgmusic_end_event". A vertical fader beside the panel sets the background-music volume.
// Main thread only.
class LocalMusicLayer : public engine::Layer,
                        public engine::TableViewDataSource,
                        public engine::TableViewDelegate {
  public:
    // Rows shown at least, and the length in bytes above which a name is shortened.
    static constexpr int kMinRows = 5;
    static constexpr size_t kNameBytes = 30;

    static LocalMusicLayer* create();
    LocalMusicLayer();
    ~LocalMusicLayer() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    virtual playMusicDelegate* getDelegator() const { return musicDelegate; }
    virtual void setDelegator(playMusicDelegate* delegate) { musicDelegate = delegate; }

    // Reads the song list from the host again.
    void resetMusicLibrary();
    // Slides the panel down while it fades out (0.4 s), then removes it.
    void removeLayerAtion();
    void removeNode(engine::Node* node);
    // The first whole UTF-8 characters of `text` covering at least `n` bytes, then "...".
    static std::string mySubstr(const std::string& text, int n);

    void menuStartCallback(engine::Ref* sender);
    void menuCloseCallback(engine::Ref* sender);
    void menuNotingCallback(engine::Ref* sender);
    void resetPlayItem(engine::MenuItem* item);
    void resetLabelNameColor(engine::Label* label);
    void resumePlayState(engine::Event* event);
    void slideCallback(engine::Ref* sender, engine::ControlEvent event);
    void slideCallbackUP(engine::Ref* sender, engine::ControlEvent event);

    // Table view.
    engine::Size tableCellSizeForIndex(engine::TableView& table, int index) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView& table, int index) override;
    int numberOfCellsInTable(engine::TableView& table) override;
    void tableCellTouched(engine::TableView& table, engine::TableViewCell& cell) override;

    // For tests and the script mode.
    engine::TableView* getTableView() const { return tableView; }
    const std::vector<std::string>& getMusicNames() const { return musicNames; }
    int getMusicCount() const { return musicCount; }
    engine::MenuItem* getPlayingItem() const { return playing.item(); }
    engine::Label* getPlayingNameLabel() const { return playing.nameLabel(); }
    const char* typeName() const override { return "LocalMusicLayer"; }

  private:
    void playRow(int row, engine::Label* nameLabel, engine::MenuItem* playButton);

    engine::TableView* tableView = nullptr;
    listpanel::PlayingRow playing;
    int musicCount = kMinRows;
    std::vector<std::string> musicNames;
    std::unordered_map<std::string, engine::RefPtr<engine::String>> musicURLByName;
    playMusicDelegate* musicDelegate = nullptr;
};
