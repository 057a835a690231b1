/*
 * Shows a list of songs, plays the one touched and lets a fader set its volume. Names and
 * locations are read before the table is built, because the table calls back here for its row
 * count and cells. A touch on a cell and a press on its play button meet in playRow, which finds
 * the location by name, starts the player and then tells the delegate. The marked button and label
 * are held in `playing` until the end event clears them. Layout is in fixed design points first,
 * and one PanelFit then moves and scales the finished parts together.
 */
#include "panels/LocalMusicLayer.h"

#include <algorithm>

#include "RV/RV_ControlSlider.h"
#include "RV/RV_Menu.h"
#include "RV/RV_MusicManager.h"
#include "SettingsKeys.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/io/Utf8Repair.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "panels/PanelFit.h"

using namespace engine;
using listpanel::kButtonMenuTag;
using listpanel::kNameLabelTagBase;
using listpanel::kRowMenuTag;
using listpanel::makeItem;
using listpanel::nameLabelOf;

namespace {

// The end event is followed only between onEnter and onExit; it takes the yellow and the pressed
// look off the row.
constexpr const char* kEndEvent = "bgmusic_end_event";
constexpr int kBackgroundTag = 888;
constexpr int kSliderTag = 555;
constexpr float kCellWidth = 540;
// The table view is 400 points high, so about 4.65 rows of 86 points show at once and the rest are
// reached by scrolling.
constexpr float kCellHeight = 86;

}  // namespace

LocalMusicLayer* LocalMusicLayer::create() {
    return createNode<LocalMusicLayer>();
}

LocalMusicLayer::LocalMusicLayer() {
    musicURLByName.reserve(10);
}

// The table keeps `this` as its data source and delegate. This body runs before the Layer base is
// destroyed, so clearing both here keeps the table from calling a panel that is half gone. The
// pointer is still null when init gave up before building the table.
LocalMusicLayer::~LocalMusicLayer() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

// Fails only when the base layer fails or the background picture is missing; the other pictures
// are optional and their part is simply left out. The song list has to be read before the table is
// created, since numberOfCellsInTable answers from musicCount.
bool LocalMusicLayer::init() {
    if (!Layer::init()) return false;
    const Size visible = Director::getInstance()->getVisibleSize();
    const float H = visible.height;
    resetMusicLibrary();

    Sprite* background = Sprite::createWithSpriteFrameName("home_music_list02_bg2.png");
    if (!background) return false;
    background->setAnchorPoint({0, 0});
    background->setPosition(0, 109.5f);
    // Opacity has to be passed on at each level, background to title to label, or the fade of the
    // slide would leave the inner parts fully drawn.
    background->setCascadeOpacityEnabled(true);
    addChild(background, 0, kBackgroundTag);
    const Size bg = background->getContentSize();

    Sprite* title = Sprite::createWithSpriteFrameName("home_music_list01_litle_bg.png");
    if (title) {
        title->setAnchorPoint({0.5f, 0});
        // Half a point below the background's top edge, so that the two pictures overlap instead
        // of meeting at a seam. As a child of the background, the title also follows the fit
        // without being listed there.
        title->setPosition(bg.width / 2, bg.height - 0.5f);
        title->setCascadeOpacityEnabled(true);
        background->addChild(title);
        const float strip = title->getContentSize().height;
        Menu* menu = Menu::create();
        menu->setPosition(0, 0);
        menu->setAnchorPoint({0.5f, 0.5f});
        title->addChild(menu);
        if (MenuItem* close = makeItem("home_music_button06.png", "home_music_button06_on.png",
                                       [this](Ref* sender) { menuCloseCallback(sender); })) {
            close->setPosition(40, strip / 2);
            menu->addChild(close);
        }
        Label* label = Label::createWithSystemFont("Music", "Arial", 45);
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(80, strip / 2);
        label->setColor(Color3B::white());
        title->addChild(label);
    }

    // The panel is passed in as data source, which is why the destructor has to take it out again.
    // Until addChild below, nothing in the panel owns the table.
    tableView = TableView::create(this, Size(540, 400));
    tableView->setAnchorPoint({0, 0});
    // The same corner as the background, so the list starts at the picture's lower left and both
    // keep together when the fit maps them.
    tableView->setPosition(0, 109.5f);
    tableView->setDelegate(this);
    tableView->setFillOrder(TableView::FillOrder::TopDown);
    tableView->reloadData();
    tableView->setCascadeOpacityEnabled(true);
    addChild(tableView);

    // The touch is claimed whether it hits the background or not, and being swallowed it does not
    // go on to what lies behind the panel. One outside the background also closes the panel. The
    // point is converted to the panel's space because getBoundingBox gives the box in the space of
    // the parent.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event*) {
        Node* panel = getChildByTag(kBackgroundTag);
        if (panel &&
            !panel->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) {
            removeLayerAtion();
        }
        return true;
    };
    Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                         this);

    // The slide moves the panel node itself, while the fit below measures and changes only its
    // children in the panel's own space. Starting the slide first therefore does not disturb the
    // fit.
    listpanel::slideIn(*this, H);

    // Without the track picture there is no fader at all, and the code below has to cope with a
    // null slider.
    Sprite* track = Sprite::createWithSpriteFrameName("volume_set_bg.png");
    RV_ControlSlider* slider =
        track ? RV_ControlSlider::create(
                    track, Sprite::createWithSpriteFrameName("volume_set_bg_on.png"),
                    Sprite::createWithSpriteFrameName("volume_set_button.png"),
                    Sprite::createWithSpriteFrameName("volume_set_button_on.png"))
              : nullptr;
    if (slider) {
        slider->setRotation(-90);
        // After the quarter turn the track's height runs sideways, so half of it is added to the
        // list's width, less half a point of overlap. With a 540-point background and a 60-point
        // track, x is 540 + 30 - 0.5 = 569.5.
        const double x = bg.width + track->getContentSize().height / 2.0 - 0.5;
        // Beside the list, where a 720-point-high screen puts it; the fit below keeps it there
        // on every other screen.
        const double y = 353.0 - 1;
        slider->setPosition(static_cast<float>(x), static_cast<float>(y));
        // The scale runs from 0 to 1, but the knob may only stand between 0.05 and 0.96 of it.
        slider->setMinimumValue(0);
        slider->setMaximumValue(1.0f);
        slider->setMaximumAllowedValue(0.96f);
        slider->setMinimumAllowedValue(0.05f);
        slider->setTag(kSliderTag);
        float volume = SettingsKeys::bgVolume();
        // A stored full volume lies beyond the knob's upper stop, so 1.0 is shown as 0.96. The
        // stored setting itself is not changed here.
        if (volume >= 1.0f) volume = 0.96f;
        slider->setValue(volume);
        // Only now: building the panel sends nothing to the host.
        slider->addTarget(this, Control::handler(&LocalMusicLayer::slideCallback),
                          ControlEvent::ValueChanged);
        // Two events share the fader: value changes reach the player while the knob moves, and the
        // release also stores the setting.
        slider->addTarget(this, Control::handler(&LocalMusicLayer::slideCallbackUP),
                          ControlEvent::TouchUpInside);
        addChild(slider);
    }

    // Scaled about its bottom left corner where the screen is too low or too narrow for it.
    const PanelFit fit(outlineIn(*this, {background, title, slider}), panelArea(visible), {0, 0});
    // The title is measured but not listed, since it is scaled through its parent, the background.
    // The table is the reverse: not measured, yet it must be mapped with the same fit to stay on
    // the background.
    for (Node* part : {static_cast<Node*>(background), static_cast<Node*>(tableView),
                       static_cast<Node*>(slider)}) {
        if (part) fit.apply(*part);
    }
    return true;
}

// The handler captures `this`, so it may exist only while the panel is on the stage; onExit has to
// undo it with the same event name.
void LocalMusicLayer::onEnter() {
    Layer::onEnter();
    listpanel::listenForEndEvent(kEndEvent, [this](Event* event) { resumePlayState(event); });
}

void LocalMusicLayer::onExit() {
    listpanel::stopListeningForEndEvent(kEndEvent);
    Layer::onExit();
}

// Names and locations are two lists joined by index, and the loop ends with the shorter one. Three
// names with two locations leave the third name unmapped, yet it still counts as a row. The table
// is not told: once it exists, a caller must reload it, or its cells keep showing the old names.
void LocalMusicLayer::resetMusicLibrary() {
    RV_MusicManager::resetMusicData();
    musicURLByName.clear();
    musicNames = RV_MusicManager::getMusicName();
    const std::vector<std::string> musicURLs = RV_MusicManager::getMusicURL();
    musicCount = static_cast<int>(musicNames.size());
    // A later song of the same name takes the name's location; a name without one gets none.
    for (size_t i = 0; i < musicNames.size() && i < musicURLs.size(); ++i) {
        musicURLByName[musicNames[i]] = makeRef<String>(musicURLs[i]);
    }
}

// Returns at once; the panel stays in the scene until the slide has ended and then takes itself
// out.
void LocalMusicLayer::removeLayerAtion() {
    listpanel::slideOut(*this, [this] { removeNode(this); });
}

// When `node` is the panel itself, this can drop the last reference to it, so nothing may use the
// panel afterwards.
void LocalMusicLayer::removeNode(Node* node) {
    if (node) node->removeFromParent();
}

// Walks whole characters until at least `n` bytes are copied, so the result can run a little past
// `n`. With three-byte characters and n = 4, k goes 0, 3, 6 and two characters are kept. The dots
// are added even when nothing was cut, so callers check the length first; an `n` of zero or less
// gives the dots alone.
std::string LocalMusicLayer::mySubstr(const std::string& text, int n) {
    std::string result;
    size_t k = 0;
    const size_t limit = n > 0 ? static_cast<size_t>(n) : 0;
    while (k < limit && k < text.size()) {
        // Plain char may be signed, and a lead byte of 0x80 or above would then arrive as a
        // negative number.
        const auto lead = static_cast<unsigned char>(text[k]);
        // The loop relies on this length being at least 1; a zero would leave k where it is and
        // never end.
        size_t bytes = static_cast<size_t>(engine::utf8LeadLength(lead));
        // A character cut off by the end of the text is copied as far as it goes.
        bytes = std::min(bytes, text.size() - k);
        result.append(text, k, bytes);
        k += bytes;
    }
    return result + "...";
}

// --- Rows ---

Size LocalMusicLayer::tableCellSizeForIndex(TableView&, int) {
    return Size(kCellWidth, kCellHeight);
}

// With two songs the table still gets five rows, so a row index can lie beyond musicNames and has
// to be checked before use.
int LocalMusicLayer::numberOfCellsInTable(TableView&) {
    return std::max(musicCount, kMinRows);
}

// Builds a new cell on each call. The tags set here are the only link from a cell or button back
// to its song, and tableCellTouched, menuStartCallback and nameLabelOf depend on them. When the
// row picture is missing the cell stays bare, without a button or name.
TableViewCell* LocalMusicLayer::tableCellAtIndex(TableView&, int index) {
    TableViewCell* cell = TableViewCell::create();
    cell->setContentSize(Size(kCellWidth, kCellHeight));

    MenuItem* row = makeItem("home_music_list02_line.png", "home_music_list02_line_on.png",
                             [this](Ref* sender) { menuNotingCallback(sender); });
    if (!row) return cell;
    row->setPosition(kCellWidth / 2, kCellHeight / 2);
    row->setTag(index);
    RV_Menu* rowMenu = RV_Menu::create();
    rowMenu->setPosition(0, 0);
    rowMenu->setAnchorPoint({0.5f, 0.5f});
    rowMenu->addChild(row);
    cell->addChild(rowMenu, 0, kRowMenuTag);

    Menu* buttons = Menu::create();
    buttons->setPosition(0, 0);
    buttons->setAnchorPoint({0.5f, 0.5f});
    cell->addChild(buttons, 0, kButtonMenuTag);
    // Filler rows get a play button too; menuStartCallback ignores it because their index is past
    // the last name.
    if (MenuItem* play = makeItem("home_music_button08.png", "home_music_button08_on.png",
                                  [this](Ref* sender) { menuStartCallback(sender); })) {
        play->setPosition(40, 43);
        play->setTag(index);
        buttons->addChild(play);
    }

    if (index >= 0 && index < static_cast<int>(musicNames.size())) {
        std::string name = musicNames[static_cast<size_t>(index)];
        // The limit counts bytes, not characters. A plain 31-byte name becomes its first 30 bytes
        // and three dots.
        if (name.size() > kNameBytes) name = mySubstr(name, static_cast<int>(kNameBytes));
        Label* label = Label::createWithSystemFont(name, "Arial", 30);
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(80, row->getContentSize().height / 2);
        label->setColor(Color3B::white());
        // Row 3 gives its label the tag 10003, which keeps label tags apart from the row tags.
        row->addChild(label, 0, index + kNameLabelTagBase);
    }
    return cell;
}

// The touch path for the cell itself. A cell without its button menu still plays; only the pressed
// look is left out.
void LocalMusicLayer::tableCellTouched(TableView&, TableViewCell& cell) {
    const int row = cell.getIndex();
    if (row < 0 || row >= static_cast<int>(musicNames.size())) return;
    Node* buttons = cell.getChildByTag(kButtonMenuTag);
    playRow(row, nameLabelOf(&cell, row),
            buttons ? dynamic_cast<MenuItem*>(buttons->getChildByTag(row)) : nullptr);
}

// A sender that is no menu item gets row -1 and is dropped with the filler rows. The marks are set
// here, so playRow is given nulls and leaves them as they are.
void LocalMusicLayer::menuStartCallback(Ref* sender) {
    auto* button = dynamic_cast<MenuItem*>(sender);
    const int row = button ? button->getTag() : -1;
    if (row < 0 || row >= static_cast<int>(musicNames.size())) return;
    // Two steps up: the button's parent is the button menu, and that menu's parent is the cell.
    Node* cell = button->getParent() ? button->getParent()->getParent() : nullptr;
    resetPlayItem(button);
    resetLabelNameColor(nameLabelOf(cell, row));
    playRow(row, nullptr, nullptr);
}

// `row` must be a valid index into musicNames; both callers check it. A null label or button means
// that mark is left alone.
void LocalMusicLayer::playRow(int row, Label* nameLabel, MenuItem* playButton) {
    if (nameLabel) resetLabelNameColor(nameLabel);
    if (playButton) resetPlayItem(playButton);
    // This refers into musicNames and is used until the last line, so the song list must not be
    // read again before the delegate has returned.
    const std::string& name = musicNames[static_cast<size_t>(row)];
    const auto found = musicURLByName.find(name);
    const std::string location = found != musicURLByName.end() ? found->second->getString() : "";
    RV_MusicManager::initPlayerWithURL(location.c_str());
    RV_MusicManager::playMusic();
    // The stored volume is applied with each song started, so the player follows the setting and
    // not its own last level.
    RV_MusicManager::setvolume(SettingsKeys::bgVolume());
    if (musicDelegate) musicDelegate->showMusicPlayer(name.c_str());
}

void LocalMusicLayer::menuCloseCallback(Ref*) {
    removeLayerAtion();
}

// The row item needs a callback but has nothing to do in it; a touched row is played through
// tableCellTouched.
void LocalMusicLayer::menuNotingCallback(Ref*) {}

void LocalMusicLayer::resetPlayItem(MenuItem* item) {
    playing.pressItem(item);
}

void LocalMusicLayer::resetLabelNameColor(Label* label) {
    playing.markName(label);
}

void LocalMusicLayer::resumePlayState(Event*) {
    playing.clear();
}

// Runs as the value changes and reaches only the player; nothing is stored until the release.
void LocalMusicLayer::slideCallback(Ref* sender, ControlEvent) {
    if (auto* slider = dynamic_cast<RV_ControlSlider*>(sender)) {
        RV_MusicManager::setvolume(slider->getValue());
    }
}

// Writing and flushing the setting once, on release, avoids a write for each step of a drag.
void LocalMusicLayer::slideCallbackUP(Ref* sender, ControlEvent) {
    auto* slider = dynamic_cast<RV_ControlSlider*>(sender);
    if (!slider) return;
    RV_MusicManager::setvolume(slider->getValue());
    SettingsKeys::setBgVolume(slider->getValue());
    SettingsKeys::flush();
}
