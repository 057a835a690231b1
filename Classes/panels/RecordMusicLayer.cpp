/*
 * Lists the recordings in the writable folder and lets them be played, renamed and deleted.
 * fileNames holds the names without extension and fileCount its size; a row number is an index
 * into that list, so the table has to be reloaded whenever the folder is read again. Playing goes
 * out through the delegator, while deleting and renaming go through GameDataManager and end with a
 * fresh listing. Renaming happens in a field laid over the row, and its edit box reports back
 * here. At most one such field is open.
 */
#include "panels/RecordMusicLayer.h"

#include "GameDataManager.h"
#include "MsgBoxManager.h"
#include "RV/RV_Menu.h"
#include "TimeText.h"
#include "WritableFolder.h"
#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/io/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSlice.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "panels/PanelFit.h"
#include "record/RecordNames.h"

using namespace engine;
using listpanel::kButtonMenuTag;
using listpanel::kNameLabelTagBase;
using listpanel::kRowMenuTag;
using listpanel::makeItem;
using listpanel::nameLabelOf;

namespace {

constexpr const char* kEndEvent = "recordmusic_end_event";
constexpr float kCellWidth = 1028;
constexpr float kCellHeight = 80;

// A row's index, as its buttons carry it in their tag.
int rowOf(Ref* sender) {
    // A sender that is no node gives -1, which the callbacks reject together with rows past the
    // end.
    auto* node = dynamic_cast<Node*>(sender);
    return node ? node->getTag() : -1;
}

}  // namespace

RecordMusicLayer* RecordMusicLayer::create() {
    return createNode<RecordMusicLayer>();
}

RecordMusicLayer::RecordMusicLayer() : m_library(writableFolder()) {}

// The table holds the panel as data source and delegate; both are cleared before the Layer base is
// destroyed, so that no call reaches a dying panel.
RecordMusicLayer::~RecordMusicLayer() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

// The folder is read first because the count label and the table both take their numbers from
// fileCount. Either of the two main pictures missing makes init fail; the lower strip and the
// buttons may be absent.
bool RecordMusicLayer::init() {
    if (!Layer::init()) return false;
    resetFileData();
    const Size visible = Director::getInstance()->getVisibleSize();
    const float W = visible.width;
    const float H = visible.height;

    Sprite* background = Sprite::createWithSpriteFrameName("home_recording_list02_bg.png");
    if (!background) return false;
    background->setAnchorPoint({0.5f, 0});
    background->setPosition(W / 2, 132);
    background->setCascadeOpacityEnabled(true);
    addChild(background);
    const Size bg = background->getContentSize();

    Sprite* titleBar = Sprite::createWithSpriteFrameName("home_recording_list01_litle_bg.png");
    if (!titleBar) return false;
    titleBar->setAnchorPoint({0.5f, 0});
    // Overlaps the background by half a point, as the lower strip does at the other end, so no gap
    // shows between the pictures.
    titleBar->setPosition(bg.width / 2, bg.height - 0.5f);
    titleBar->setCascadeOpacityEnabled(true);
    background->addChild(titleBar);
    const Size title = titleBar->getContentSize();

    Sprite* bottom = Sprite::createWithSpriteFrameName("home_recording_list03_bg.png");
    if (bottom) {
        bottom->setAnchorPoint({0.5f, 1});
        // Anchored at its top edge, the strip hangs below the background. It therefore reaches
        // lower than the background's own position and has to be measured for the fit.
        bottom->setPosition(bg.width / 2, 0.5f);
        background->addChild(bottom);
    }

    Menu* titleMenu = Menu::create();
    titleMenu->setPosition(0, 0);
    titleMenu->setAnchorPoint({0.5f, 0.5f});
    titleBar->addChild(titleMenu);
    if (MenuItem* close = makeItem("home_music_button06.png", "home_music_button06_on.png",
                                   [this](Ref* sender) { menuCloseCallback(sender); })) {
        close->setPosition(40, title.height / 2);
        titleMenu->addChild(close);
    }
    if (MenuItem* deleteAll =
            makeItem("home_recording_button09.png", "home_recording_button09_on.png",
                     [this](Ref* sender) { menuDeletAllCallback(sender); })) {
        // About 94 % of the way along: on a 1028-point title bar, x is roughly 970.
        deleteAll->setPosition(title.width / 1.06f, title.height / 2);
        titleMenu->addChild(deleteAll);
    }

    Label* titleLabel = Label::createWithSystemFont("Drum Recording", "Arial", 35);
    titleLabel->setColor(Color3B::white());
    titleLabel->setAnchorPoint({0, 0.5f});
    titleLabel->setPosition(80, title.height / 2);
    titleBar->addChild(titleLabel);

    // Created empty and filled by updateCountLabel, so the wording of the count is kept in one
    // place for this and reloadList.
    countLabel = Label::createWithSystemFont("", "Arial", 35);
    countLabel->setColor(Color3B::white());
    // Anchored at its right end, so a longer count grows to the left, away from the delete button.
    countLabel->setAnchorPoint({1, 0.5f});
    countLabel->setPosition(title.width / 1.128f, title.height / 2);
    titleBar->addChild(countLabel);
    updateCountLabel();

    tableView = TableView::create(this, Size(1028, 400));
    tableView->setDelegate(this);
    tableView->setAnchorPoint({0.5f, 0.5f});
    // On the background, where a 720-point-high screen puts it; the fit below keeps it there on
    // every other screen.
    tableView->setPosition(W / 2, 720.0f / 2 - 38);
    tableView->setFillOrder(TableView::FillOrder::TopDown);
    tableView->reloadData();
    addChild(tableView);

    // Scaled about its bottom centre where the screen is too low or too narrow for it.
    const PanelFit fit(outlineIn(*this, {background, titleBar, bottom}), panelArea(visible),
                       {0.5f, 0});
    // The title bar and the lower strip are children of the background and scale with it; applying
    // the fit to them as well would shrink them twice.
    fit.apply(*background);
    fit.apply(*tableView);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The box is read at the time of the touch, so it is the table's box after the fit. A touch
    // outside it closes the panel, and the touch is claimed in both cases, so it does not act on
    // what lies behind.
    listener->onTouchBegan = [this](Touch* touch, Event*) {
        if (tableView &&
            !tableView->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) {
            removeLayerAtion();
        }
        return true;
    };
    Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                         this);

    // Only the panel node slides; the parts were fitted in its own space, so their places hold
    // during the movement.
    listpanel::slideIn(*this, H);
    return true;
}

// The handler captures `this` and is taken off again in onExit, before the base class leaves the
// stage.
void RecordMusicLayer::onEnter() {
    Layer::onEnter();
    listpanel::listenForEndEvent(kEndEvent, [this](Event* event) { resumePlayState(event); });
}

void RecordMusicLayer::onExit() {
    listpanel::stopListeningForEndEvent(kEndEvent);
    Layer::onExit();
}

// The removal waits for the end of the slide, so the panel is still in the scene when this
// returns.
void RecordMusicLayer::removeLayerAtion() {
    listpanel::slideOut(*this, [this] { removeNode(this); });
}

void RecordMusicLayer::removeNode(Node* node) {
    if (node) node->removeFromParent();
}

// --- Listing ---

void RecordMusicLayer::resetFileData() {
    // Names and count must change together: the row checks use fileCount and then index fileNames
    // without another test. Callers that run after init also reload the table, since rows already
    // built keep their old index.
    fileNames = getFilePathAtVec(m_library.folder());
    fileCount = static_cast<int>(fileNames.size());
}

std::vector<std::string> RecordMusicLayer::getFilePathAtVec(const std::string& directory) {
    // The leading :: picks the free function; without it the method would call itself. The two
    // text helpers below do the same.
    return ::getFilePathAtVec(directory);
}

// Expects the file name with its extension, unlike the entries of fileNames.
float RecordMusicLayer::getRecordMusciTimes(const std::string& fileName) {
    return static_cast<float>(m_library.lengthOf(fileName));
}

std::string RecordMusicLayer::convertTimesToStr(double seconds) {
    return ::convertTimesToStr(seconds);
}

std::string RecordMusicLayer::mySubstr(const std::string& name) {
    return ::mySubstr(name);
}

void RecordMusicLayer::updateCountLabel() {
    if (countLabel) countLabel->setString(std::to_string(fileCount) + " Music");
}

// --- Rows ---

Size RecordMusicLayer::tableCellSizeForIndex(TableView&, int) {
    return Size(kCellWidth, kCellHeight);
}

// Short lists are filled up to five rows; tableCellAtIndex leaves the extra ones without buttons
// or text.
int RecordMusicLayer::numberOfCellsInTable(TableView&) {
    return fileCount >= 5 ? fileCount : 5;
}

// The row's tag, the three button tags and the label tag all derive from `index`, and the touch
// handlers find their way back to the file through them.
TableViewCell* RecordMusicLayer::tableCellAtIndex(TableView&, int index) {
    TableViewCell* cell = TableViewCell::create();
    cell->setContentSize(Size(kCellWidth, kCellHeight));

    MenuItem* row = makeItem("home_recording_list02_line.png", "home_recording_list02_line_on.png",
                             [this](Ref* sender) { menuNotingCallback(sender); });
    if (!row) return cell;
    row->setPosition(kCellWidth / 2, kCellHeight / 2);
    row->setTag(index);
    RV_Menu* rowMenu = RV_Menu::createWithArray({row});
    rowMenu->setPosition(0, 0);
    rowMenu->setAnchorPoint({0.5f, 0.5f});
    rowMenu->settouchEvenType(RV_Menu::ACTIVATE_ON_PRESS);
    cell->addChild(rowMenu, 0, kRowMenuTag);
    // A filler row ends here with its picture only, which also keeps the fileNames lookup below in
    // range.
    if (index >= fileCount) return cell;

    Menu* buttons = Menu::create();
    buttons->setPosition(0, 0);
    buttons->setAnchorPoint({0.5f, 0.5f});
    cell->addChild(buttons, 0, kButtonMenuTag);
    // Picture pair, place and handler of each button. With the 1028-point cell, delete lands near
    // x = 970 and rename near 894.
    const struct {
        const char* normal;
        const char* selected;
        float x;
        void (RecordMusicLayer::*callback)(Ref*);
    } kButtons[] = {
        {"home_music_button08.png", "home_music_button08_on.png", 40,
         &RecordMusicLayer::menuStartCallback},
        {"home_recording_button09.png", "home_recording_button09_on.png", kCellWidth / 1.06f,
         &RecordMusicLayer::menuDeletCallback},
        {"home_recording_button10.png", "home_recording_button10_on.png", kCellWidth / 1.15f,
         &RecordMusicLayer::menuRenameCallback},
    };
    for (const auto& b : kButtons) {
        // Copied out because `b` refers into a local array that is gone by the time the button is
        // pressed; the lambda must hold its own copy of the member pointer.
        auto callback = b.callback;
        if (MenuItem* button = makeItem(b.normal, b.selected, [this, callback](Ref* sender) {
                (this->*callback)(sender);
            })) {
            button->setPosition(b.x, 40);
            button->setTag(index);
            buttons->addChild(button);
        }
    }

    const std::string& name = fileNames[static_cast<size_t>(index)];
    // Names above 40 bytes are shortened for display only; playing, deleting and renaming use the
    // full entry in fileNames.
    Label* nameLabel =
        Label::createWithSystemFont(name.size() > 40 ? mySubstr(name) : name, "Arial", 30);
    nameLabel->setColor(Color3B::white());
    nameLabel->setAnchorPoint({0, 0.5f});
    nameLabel->setPosition(80, 40);
    row->addChild(nameLabel, 0, index + kNameLabelTagBase);

    // The length is looked up for each row as it is built, so the extension has to be put back on.
    // The text ends at 1028 / 1.25, about x = 822, left of the rename button.
    Label* lengthLabel = Label::createWithSystemFont(
        convertTimesToStr(getRecordMusciTimes(name + std::string(kRecordExtension))), "Arial", 25);
    lengthLabel->setColor(Color3B::white());
    lengthLabel->setAnchorPoint({1, 0.5f});
    lengthLabel->setPosition(kCellWidth / 1.25f, 40);
    row->addChild(lengthLabel);
    return cell;
}

// Touching the row does the same as its play button: both find the label and the button by tag and
// hand them to playRow.
void RecordMusicLayer::tableCellTouched(TableView&, TableViewCell& cell) {
    const int row = cell.getIndex();
    if (row < 0 || row >= fileCount) return;
    Node* buttons = cell.getChildByTag(kButtonMenuTag);
    playRow(row, nameLabelOf(&cell, row),
            buttons ? dynamic_cast<MenuItem*>(buttons->getChildByTag(row)) : nullptr);
}

void RecordMusicLayer::menuStartCallback(Ref* sender) {
    const int row = rowOf(sender);
    if (row < 0 || row >= fileCount) return;
    auto* playButton = dynamic_cast<MenuItem*>(sender);
    // The play button's menu hangs on the cell, which also holds the row's background.
    Node* cell =
        playButton && playButton->getParent() ? playButton->getParent()->getParent() : nullptr;
    playRow(row, nameLabelOf(cell, row), playButton);
}

// `row` must already be checked against fileCount. A null label or button is accepted and leaves
// the matching mark unchanged.
void RecordMusicLayer::playRow(int row, Label* nameLabel, MenuItem* playButton) {
    resetLabelNameColor(nameLabel);
    if (playButton) resetPlayItem(playButton);
    const std::string& name = fileNames[static_cast<size_t>(row)];
    const std::string fileName = name + std::string(kRecordExtension);
    if (!delegator) return;
    // The delegator needs two forms of the name: the file name with extension to play, and the
    // bare name with the length in seconds to show.
    delegator->playRecordMusic(fileName.c_str());
    delegator->showMusicPlayer(name.c_str(), getRecordMusciTimes(fileName));
}

void RecordMusicLayer::resetPlayItem(MenuItem* item) {
    playing.pressItem(item);
}

void RecordMusicLayer::resetLabelNameColor(Label* label) {
    playing.markName(label);
}

// Runs on the end event. The row loses its marks, but `playing` goes on holding the button and the
// label.
void RecordMusicLayer::resumePlayState(Event*) {
    playing.clear();
}

void RecordMusicLayer::menuNotingCallback(Ref*) {}

void RecordMusicLayer::menuCloseCallback(Ref*) {
    removeLayerAtion();
}

// --- Deleting ---

void RecordMusicLayer::menuDeletCallback(Ref* sender) {
    const int row = rowOf(sender);
    if (row < 0 || row >= fileCount) return;
    // The full file name is a new string, so it does not depend on fileNames, which reloadList
    // replaces right after.
    deleteRecording(fileNames[static_cast<size_t>(row)] + std::string(kRecordExtension));
    reloadList();
}

// The listing comes first, because the label and the table both read what it stores.
void RecordMusicLayer::reloadList() {
    resetFileData();
    updateCountLabel();
    if (tableView) tableView->reloadData();
}

void RecordMusicLayer::deleteRecording(const std::string& fileName) {
    // Only what still reads as a recording: the file may have been replaced since the listing.
    if (readsAsRecording(m_library.folder() + fileName)) {
        GameDataManager::getInstance()->deletFile(fileName);
    } else {
        log("recordings: \"%s\" is no recording; not deleted", fileName.c_str());
    }
}

// Nothing is deleted here. The box is given deletAllFiles to call, and without a box the request
// is dropped.
void RecordMusicLayer::menuDeletAllCallback(Ref*) {
    MsgBoxManager* box = MsgBoxManager::create();
    if (!box) return;
    box->setBuyInfo(this, MsgBoxManager::buyFun(&RecordMusicLayer::deletAllFiles),
                    String::create("Are you sure delete all files"), String::create("Delete"));
    box->initContentWithTitle();
    // The high order puts the question above the table and an open rename field.
    addChild(box, 999);
    box->disPlayAction();
}

void RecordMusicLayer::deletAllFiles() {
    // Works from the names of the last listing. fileNames must not change during the loop, so the
    // folder is read again only afterwards.
    for (const std::string& name : fileNames) deleteRecording(name + std::string(kRecordExtension));
    if (countLabel) countLabel->setString("0 Music");
    resetFileData();
    if (tableView) tableView->reloadData();
}

// --- Renaming ---

void RecordMusicLayer::menuRenameCallback(Ref* sender) {
    const int row = rowOf(sender);
    if (row < 0 || row >= fileCount) return;
    auto* button = dynamic_cast<Node*>(sender);
    // The rename button's menu hangs on the cell.
    Node* cell = button && button->getParent() ? button->getParent()->getParent() : nullptr;
    if (!cell || !tableView) return;
    // An open field is closed first, so a second press on rename moves the field to the new row
    // instead of adding another.
    closeRenameField();
    // The rename goes by this name and not by the row number, so it does not depend on the row
    // once the field is open.
    selectedFileName = fileNames[static_cast<size_t>(row)];
    m_renameField = RecordRenameField::create(selectedFileName, cell->getContentSize(), this);
    // Over the row, as large as the list draws it.
    m_renameField->setPosition(convertToNodeSpace(cell->convertToWorldSpace({0, 0})));
    // The fit scaled the table equally on both axes, so its x scale serves for the whole field.
    m_renameField->setScale(tableView->getScaleX());
    renameEditBox = m_renameField->editBox();
    addChild(m_renameField.get(), 1);
}

// The delegate is cleared before the field is removed, so that the edit box cannot report back
// during its own removal. Does nothing harmful when no field is open, since both pointers are
// simply set to null again.
void RecordMusicLayer::closeRenameField() {
    if (m_renameField) {
        if (EditBox* box = m_renameField->editBox()) box->setDelegate(nullptr);
        m_renameField->removeFromParent();
    }
    m_renameField = nullptr;
    renameEditBox = nullptr;
}

void RecordMusicLayer::editBoxReturned(EditBox& editBox) {
    // Held while the field is removed, since the edit box is still reporting.
    RefPtr<EditBox> box(&editBox);
    // A successful rename closes the field, and with it the edit box whose text is being passed
    // in.
    reameRecordFile(nullptr, editBox.getText());
}

// Closes the field without touching the file or the list.
void RecordMusicLayer::editBoxCancelled(EditBox& editBox) {
    RefPtr<EditBox> box(&editBox);
    closeRenameField();
}

void RecordMusicLayer::reameRecordFile(Node*, const std::string& newName) {
    // The name is checked against the current listing before anything on disk changes; renameFile
    // is reached only when there is no refusal.
    const RenameRefusal refusal = checkRecordRename(selectedFileName, newName, fileNames);
    std::string reason = renameRefusalText(refusal);
    if (refusal == RenameRefusal::none) {
        const std::string newFile = newName + std::string(kRecordExtension);
        GameDataManager::getInstance()->renameFile(selectedFileName + std::string(kRecordExtension),
                                                   newFile);
        FileUtils* files = context().fileUtils;
        // The outcome is judged by looking for the new file in the folder. If it is not there, the
        // attempt is treated like a refusal; without file utilities this check is skipped.
        if (files && !files->isFileExist(m_library.folder() + newFile)) {
            reason = "The file could not be renamed";
        }
    }
    if (!reason.empty()) {
        log("recordings: \"%s\" not renamed to \"%s\": %s", selectedFileName.c_str(),
            newName.c_str(), reason.c_str());
        if (m_renameField) {
            // The field stays open with the reason shown, so another name can be tried; the list
            // is not read again in that case.
            m_renameField->showRefusal(reason);
            return;
        }
    }
    closeRenameField();
    // Whatever happened, the list shows what the folder holds.
    resetFileData();
    // The new name may change where the file stands in the listing, so the rows are all rebuilt
    // from the fresh names.
    if (tableView) tableView->reloadData();
}
