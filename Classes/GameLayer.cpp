/*
 * Builds the play surface's node tree and connects it to touches, panels, the frame loop and
 * failed saves. Construction runs in a fixed order: the menu bar comes before the name display and
 * the time text, which hang on it, and the time text is placed by the width of the name display.
 * Pictures other than the bar's may be missing, in which case their members stay null. Prompts
 * about failed saves can start on another thread and cross to the main thread through the
 * director's queue.
 */
#include "GameLayer.h"

#include <algorithm>
#include <string>

#include "DrumKitTables.h"
#include "DrumSprite.h"
#include "HostActivity.h"
#include "WritableFolder.h"
#include "engine/action/Actions.h"
#include "engine/base/Context.h"
#include "engine/io/SaveFailures.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Armature.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/ClipNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "panels/ListPanel.h"
#include "record/RecordJournal.h"
#include "record/RecordJournalRecovery.h"
#include "record/UnsavedTakes.h"

using namespace engine;

GameLayer* GameLayer::create() {
    return createNode<GameLayer>();
}

// The player gets a lookup by tag and keeps no pad pointers of its own; the cast gives null for a
// tag no pad has.
GameLayer::GameLayer()
    : m_player([this](int tag) { return dynamic_cast<DrumSprite*>(getChildByTag(tag)); }) {}

// m_alive is set only once init reaches listenToSaveFailures, so a layer whose init failed earlier
// does not clear a listener it never set. Nulling the shared pointer makes prompts already in the
// queue do nothing; clearing the listener stops new ones.
GameLayer::~GameLayer() {
    if (m_alive) {
        *m_alive = nullptr;
        setSaveFailureListener({});
    }
}

bool GameLayer::init() {
    if (!Layer::init()) return false;
    Director* director = Director::getInstance();
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();

    addBackground(visible);
    addPads(origin, visible);
    // The helpers below use tabBar without checking it, so a missing bar has to end init here.
    if (!addMenuBar(visible.width)) return false;
    addNameStrip();
    addMusicTimeAndProgress(visible.width);
    addBanner();
    listenToTouches();
    listenToPanelsClosing();
    schedule([this](float dt) { numUpdate(dt); }, 0.0f, "numUpdate");
    recoverTakes();
    listenToSaveFailures();
    return true;
}

// A save that fails (settings, a recording, on whatever thread) is told once per folder and
// reason in the prompt, besides the line on stderr.
void GameLayer::listenToSaveFailures() {
    const auto promptText = [](const SaveFailure& failure) {
        return "Cannot save in \"" + failure.folder + "\": " + failure.reason;
    };
    // The posted closures share this pointer and may outlive the layer. What it points to is read
    // only on the main thread, where the layer is also destroyed, so it needs no lock.
    m_alive = std::make_shared<GameLayer*>(this);
    // Fetched here, on the main thread, so that the listener need not go to the director from
    // whatever thread the save failed on.
    MainThreadQueue* mainThread = &Director::getInstance()->getMainThreadQueue();
    // A take's fallback folder that fails too is said with the take, not over the data folder's.
    setSaveFailureListener([alive = m_alive, mainThread, promptText](const SaveFailure& failure) {
        if (isUnsavedTakeFolder(failure.folder)) return;
        // The text is made before posting and travels as its own string, because `failure` is a
        // reference that may be gone when the main thread gets to it.
        mainThread->post([alive, text = promptText(failure)] {
            if (GameLayer* layer = *alive) layer->addPromptMsg(text.c_str(), 5.0f);
        });
    });
    // A save may have failed before the play surface existed (the first-run settings).
    if (const std::optional<SaveFailure> earlier = lastSaveFailure())
        addPromptMsg(promptText(*earlier).c_str(), 5.0f);
}

void GameLayer::recoverTakes() {
    const std::string folder = writableFolder();
    // Without a writable folder there is nowhere to look for journals or to put recordings.
    if (folder.empty()) return;
    JournalRecovery report = recoverRecordJournals(folder);
    // Takes the folder could not take in an earlier run come home now.
    const JournalRecovery kept = recoverUnsavedTakes(folder);
    // Both reports are merged so that one prompt speaks for all takes, instead of a second prompt
    // following at once.
    report.recovered.insert(report.recovered.end(), kept.recovered.begin(), kept.recovered.end());
    report.movedAside.insert(report.movedAside.end(), kept.movedAside.begin(),
                             kept.movedAside.end());
    // With one take recovered and one journal damaged the text reads: Record Recovered; a damaged
    // take journal was kept as "name". With only the damage it starts at "A damaged". Only the
    // first damaged journal is named, however many there are.
    std::string text = report.recovered.empty() ? "" : "Record Recovered";
    if (!report.movedAside.empty()) {
        text += (text.empty() ? "A" : "; a") + std::string(" damaged take journal was kept as \"") +
                report.movedAside.front() + "\"";
    }
    if (!text.empty()) addPromptMsg(text.c_str(), report.movedAside.empty() ? 3.0f : 6.0f);
}

void GameLayer::addBackground(Size visible) {
    Sprite* background = Sprite::create("home_bg.jpg");
    if (!background) return;
    background->setPosition(visible.width / 2, visible.height / 2);
    addChild(background, 0);
    background->setOpacity(0);
    background->runAction(FadeIn::create(1.0f));
}

void GameLayer::addPads(Vec2 origin, Size visible) {
    const float W = visible.width;
    const float H = visible.height;
    // Scales a reference point to the visible area, each axis by itself. For a visible size of 960
    // x 720 with its origin at 0, pad 1 at (460, 360) lands at (345, 360).
    const auto target = [&](int i) {
        const Vec2 p = padPosition[padTableIndex(i)];
        // In double, so that 490 / 720 * 720 comes back as exactly 490.
        return Vec2(static_cast<float>(origin.x + p.x / 1280.0 * W),
                    static_cast<float>(origin.y + p.y / 720.0 * H));
    };
    const Vec2 reference = target(0);
    for (int i = 0; i < currentPadCount(); ++i) {
        DrumSprite* pad = DrumSprite::createWithSpriteFrameName(padImage[padTableIndex(i)], i);
        // A skipped pad does not shift the others: tags come from the loop index, not from the
        // place in drumSprites.
        if (!pad) continue;  // the factory has reported the missing picture
        pad->setAnchorPoint({0.5f, 0.5f});
        addChild(pad, 0);
        pad->setTag(i);
        // Pads in line with the bass drum rise from below, the others come in from their side.
        const Vec2 end = target(i);
        // Starting a full width or height away puts the pad out of view. At 1280 x 720 pad 2
        // slides from x 2100 to 820, pad 1 from -820 to 460, and pad 5 rises from y -210 to 510.
        Vec2 start(end.x + W, end.y);
        // Exact comparison works because both values come out of the same formula, so equal table
        // entries give equal results.
        if (end.x == reference.x) {
            start = Vec2(end.x, end.y - H);
        } else if (end.x < reference.x) {
            start = Vec2(end.x - W, end.y);
        }
        pad->setPosition(start);
        // One value serves as the duration and as the easing rate, so changing a pad's time also
        // changes the shape of its movement. With the half-second delay the last pad arrives after
        // 1.3 s.
        const float t = padMoveInTime[padTableIndex(i)];
        pad->runAction(
            Sequence::create({DelayTime::create(0.5f), EaseIn::create(MoveTo::create(t, end), t)}));
        drumSprites.push_back(pad);
    }
    // Hit tests try the pad created last first.
    std::reverse(drumSprites.begin(), drumSprites.end());
}

bool GameLayer::addMenuBar(float W) {
    tabBar = Sprite::createWithSpriteFrameName("home_tab_bg.jpg");
    if (!tabBar) return false;
    tabBar->setAnchorPoint({0, 0});
    // The bar starts one bar height below the screen's lower edge, just out of sight, and slides
    // up.
    tabBar->setPosition(0, -tabBar->getContentSize().height);
    addChild(tabBar, GameLayerTag::kMenuBarZ);
    tabBar->runAction(MoveTo::create(0.5f, {0, 0}));
    const float h = tabBar->getContentSize().height;

    menu = Menu::create();
    menu->setPosition(0, 0);
    menu->setAnchorPoint({0.5f, 0.5f});
    tabBar->addChild(menu, 0, GameLayerTag::kMenu);

    auto start = [this](Ref* sender) { menuStartCallback(sender); };
    // Adds an item centred at the fraction `f` of the bar's width and hands it back for its
    // member. A null item passes straight through, so the member stays null and one missing
    // picture does not stop the rest of the bar.
    auto place = [&](MenuItem* item, float f, int tag, bool visibleAtStart) {
        if (!item) return item;
        item->setPosition(W * f, h / 2);
        // The replay and recording items get no tag, so they can be reached only through their
        // members.
        if (tag != Node::kNoTag) item->setTag(tag);
        item->setVisible(visibleAtStart);
        menu->addChild(item);
        return item;
    };
    // The four items at the left end share a place; one of them shows at a time.
    constexpr float kLeft = 0.04296875f;
    localMusicItem = place(listpanel::makeItem("home_button01.jpg", "home_button01_on.jpg", start),
                           kLeft, GameLayerTag::kLocalMusicItem, true);
    musicPlayingItem =
        place(listpanel::makeItem("home_button02.jpg", "home_button02_on.jpg", start), kLeft,
              GameLayerTag::kMusicPlayingItem, false);
    recordPlayingItem =
        place(listpanel::makeItem("home_button07.jpg", "home_button07_on.jpg",
                                  [this](Ref* sender) { menuPlayRecordCallback(sender); }),
              kLeft, Node::kNoTag, false);
    // Both states use the same picture, so this item looks the same while pressed.
    recordingItem = place(listpanel::makeItem("home_button06.jpg", "home_button06.jpg", start),
                          kLeft, Node::kNoTag, false);
    // Has to follow the song item's creation, as the animation becomes its child.
    addSongAnimation();

    MenuItem* giftItem =
        place(listpanel::makeItem("home_button08.jpg", "home_button08_on.jpg", start), 0.95703125f,
              GameLayerTag::kGiftItem, true);
    recordListItem = place(listpanel::makeItem("home_button04.jpg", "home_button04_on.jpg", start),
                           0.78515625f, GameLayerTag::kRecordListItem, true);
    recordItem = place(listpanel::makeItem("home_button03.jpg", "home_button03_on.jpg", start),
                       0.69921875f, GameLayerTag::kRecordItem, true);
    settingItem = place(listpanel::makeItem("home_button05.jpg", "home_button05_on.jpg", start),
                        0.87109375f, GameLayerTag::kSettingItem, true);
    addGiftBadge(giftItem);
    return true;
}

// As a child of the song item, the animation shows and hides with it; without that item it is
// added nowhere.
void GameLayer::addSongAnimation() {
    // The song-playing animation sits on the song item.
    if (ArmatureDataManager* armatures = context().armatureData) {
        armatures->addArmatureFileInfo("NewAnimation.ExportJson");
    }
    Armature* animation = Armature::create("NewAnimation");
    if (!animation) return;
    animation->getAnimation()->playWithIndex(0);
    if (musicPlayingItem) {
        const Size s = musicPlayingItem->getContentSize();
        animation->setPosition(s.width / 2, s.height / 2);
        musicPlayingItem->addChild(animation);
    }
}

void GameLayer::addGiftBadge(MenuItem* giftItem) {
    if (!giftItem) return;
    Sprite* badge = Sprite::create("icon_shop_bg.png");
    if (!badge) return;
    const Size s = giftItem->getContentSize();
    // Puts the badge's centre up and to the right of the item's middle: on an item of 140 x 155
    // points it stands at (100, 100).
    badge->setPosition(static_cast<float>(s.width / 1.4), static_cast<float>(s.height / 1.55));
    badge->setScale(0.55f);
    giftItem->addChild(badge);
    giftNumLabel = Label::createWithSystemFont(std::to_string(hostGiftCount()), "Arial", 30);
    const Size b = badge->getContentSize();
    giftNumLabel->setPosition(b.width / 2, b.height / 2);
    badge->addChild(giftNumLabel);
}

void GameLayer::addNameStrip() {
    // The display on the bar: the song or recording name on the left, cut to the room the time
    // text leaves it (see showNameAndTime), the time text at its right end.
    musicNameStrip = Sprite::createWithSpriteFrameName("home_tab_bg_name.jpg");
    // Without the strip's picture the name label is not made either, so musicNameLabel can be null
    // later on.
    if (!musicNameStrip) return;
    const float h = tabBar->getContentSize().height;
    musicNameStrip->setAnchorPoint({0, 0.5f});
    musicNameStrip->setPosition(kNameStripX, h / 2);
    tabBar->addChild(musicNameStrip);

    // A second sprite of the same picture serves as the clip's shape. Being separate from the
    // visible strip, the name's room can differ from the display's full width.
    Node* stencil = Node::create();
    musicNameRoom = Sprite::createWithSpriteFrameName("home_tab_bg_name.jpg");
    musicNameRoom->setAnchorPoint({0, 0.5f});
    musicNameRoom->setPosition(kNameStripX, h / 2);
    stencil->addChild(musicNameRoom);
    ClipNode* clip = ClipNode::create(stencil);
    clip->setInverted(false);
    clip->setAlphaThreshold(0);
    tabBar->addChild(clip);

    musicNameLabel = Label::createWithSystemFont("", "Arial", 40);
    musicNameLabel->setAnchorPoint({0, 0.5f});
    musicNameLabel->setPosition(kNameStripX + kNameInset, h / 2);
    musicNameLabel->setColor(Color3B::white());
    // The clip stays at the bar's origin, so the label is placed in the same coordinates as the
    // strip.
    clip->addChild(musicNameLabel);
    // The name's resting place, x 110 (strip at 100 plus the inset of 10), kept because a long
    // name scrolls away from it.
    musicNameHome = musicNameLabel->getPosition();
}

void GameLayer::addMusicTimeAndProgress(float W) {
    const float h = tabBar->getContentSize().height;
    musicTimeLabel = Label::createWithSystemFont("", "Arial", 28);
    musicTimeLabel->setAnchorPoint({1, 0.5f});
    // Half the bar's width stands in for a missing strip: at 1280 the text then ends at 100 + 640
    // - 12 = 728. The label is anchored at its right edge, so longer times grow to the left.
    const float stripWidth = musicNameStrip ? musicNameStrip->getContentSize().width : W / 2;
    musicTimeLabel->setPosition(kNameStripX + stripWidth - kTimeInset, h / 2);
    musicTimeLabel->setColor(Color3B::white());
    tabBar->addChild(musicTimeLabel);

    if (Sprite* bar = Sprite::createWithSpriteFrameName("home_music_progress.png")) {
        musicProgress = ProgressBar::create(bar);
        // The midpoint at the left and a change rate in x only make the bar fill from left to
        // right at full height.
        musicProgress->setMidpoint({0, 0});
        musicProgress->setBarChangeRate({1, 0});
        musicProgress->setPercentage(0);
        musicProgress->setAnchorPoint({0, 0});
        musicProgress->setPosition(0, 110);
        // Added to the layer and not to tabBar, so it does not slide in with the bar; at 0 percent
        // it shows nothing yet.
        addChild(musicProgress, 0);
    }
}

void GameLayer::addBanner() {
    logoBoard = Sprite::create("ad_logo.png");
    if (!logoBoard) return;
    logoBoard->setAnchorPoint({0.5f, 1});
    logoBoard->setPosition(getContentSize().width / 2, getContentSize().height);
    // Above the pads at z 0 but below the menu bar at 9999.
    addChild(logoBoard, GameLayerTag::kBannerZ);
}

void GameLayer::listenToTouches() {
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event*) { onTouchesBegan(t); };
    listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event*) { onTouchesMoved(t); };
    listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event*) { onTouchesEnded(t); };
    listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event*) {
        onTouchesCancelled(t);
    };
    // Tied to this layer's node, so touches come by its place in the scene. Without a dispatcher
    // the surface is still built but hears no touches.
    if (EventDispatcher* events = context().eventDispatcher)
        events->addEventListenerWithSceneGraphPriority(listener, this);
}
