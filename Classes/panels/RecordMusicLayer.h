#pragma once

#include <string>
#include <vector>

#include "PlayDelegates.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/TableView.h"
#include "panels/ListPanel.h"
#include "panels/RecordRenameField.h"
#include "record/RecordLibrary.h"

namespace engine {
class Event;
class Label;
class MenuItem;
}  // namespace engine

// The recording library panel: slides up over the play surface and lists the recordings of the
// writable folder, newest first, each with its length, a play, a rename and a delete button;
// the title bar holds the count, a close button and a delete-all button that asks first. Plays
// go to the play surface through playRecordDelegate; the row last played stays highlighted
// until "recordmusic_end_event". A row's length is read when its cell is built, so a folder of
// a thousand recordings opens as fast as one of five. Main thread only.
class RecordMusicLayer : public engine::Layer,
                         public engine::TableViewDataSource,
                         public engine::TableViewDelegate,
                         public engine::EditBoxDelegate {
  public:
    static RecordMusicLayer* create();
    RecordMusicLayer();
    ~RecordMusicLayer() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    playRecordDelegate* getDelegator() const { return delegator; }
    void setDelegator(playRecordDelegate* delegate) { delegator = delegate; }

    // Slides the panel down while it fades out (0.4 s), then removes it.
    void removeLayerAtion();
    void removeNode(engine::Node* node);
    // Lists the writable folder again.
    void resetFileData();
    // The same, and shows it: the rows and the count (a recording came in from outside).
    void reloadList();
    // The recordings of `directory` (see getFilePathAtVec in RecordLibrary.h).
    std::vector<std::string> getFilePathAtVec(const std::string& directory);
    // The length in seconds of the recording file `fileName`; 0 when it cannot be read.
    float getRecordMusciTimes(const std::string& fileName);
    std::string convertTimesToStr(double seconds);
    std::string mySubstr(const std::string& name);

    void menuStartCallback(engine::Ref* sender);
    void menuDeletCallback(engine::Ref* sender);
    // Opens the rename field over the button's row, the name selected.
    void menuRenameCallback(engine::Ref* sender);
    // Renames the recording being renamed to `newName` and closes the rename field, unless the
    // name is refused (see checkRecordRename) or the file cannot be renamed: then nothing
    // changes and the field, if open, says why and stays open.
    void reameRecordFile(engine::Node* sender, const std::string& newName);
    void menuDeletAllCallback(engine::Ref* sender);
    void deletAllFiles();
    void menuCloseCallback(engine::Ref* sender);
    void menuNotingCallback(engine::Ref* sender);
    void resetPlayItem(engine::MenuItem* item);
    void resetLabelNameColor(engine::Label* label);
    void resumePlayState(engine::Event* event);

    // Table view.
    engine::Size tableCellSizeForIndex(engine::TableView& table, int index) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView& table, int index) override;
    int numberOfCellsInTable(engine::TableView& table) override;
    void tableCellTouched(engine::TableView& table, engine::TableViewCell& cell) override;

    // Edit box.
    void editBoxReturned(engine::EditBox& editBox) override;
    void editBoxCancelled(engine::EditBox& editBox) override;

    // For tests and the script mode.
    const std::vector<std::string>& getFileNames() const { return fileNames; }
    int getFileCount() const { return fileCount; }
    engine::TableView* getTableView() const { return tableView; }
    engine::EditBox* getRenameEditBox() const { return renameEditBox.get(); }
    RecordRenameField* getRenameField() const { return m_renameField.get(); }
    const RecordLibrary& library() const { return m_library; }
    const char* typeName() const override { return "RecordMusicLayer"; }

  private:
    void playRow(int row, engine::Label* nameLabel, engine::MenuItem* playButton);
    void updateCountLabel();
    void closeRenameField();
    // Deletes the file `fileName` of the folder when it still reads as a recording.
    void deleteRecording(const std::string& fileName);

    engine::TableView* tableView = nullptr;
    std::vector<std::string> fileNames;
    int fileCount = 5;
    engine::Label* countLabel = nullptr;
    listpanel::PlayingRow playing;
    std::string selectedFileName;
    engine::RefPtr<engine::EditBox> renameEditBox;
    playRecordDelegate* delegator = nullptr;
    RecordLibrary m_library;
    engine::RefPtr<RecordRenameField> m_renameField;
};
