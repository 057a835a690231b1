/*
 * Builds the About box as a layer, puts it on a scene, finds it and takes it down again. The text
 * comes from AboutBox::columns as plain lines, in which a tab parts a key from its meaning and a
 * closing colon marks a heading; AboutLayer turns them into wrapped and scaled labels on a panel.
 * No pointer to the box is kept: its tag on the scene is the record that it is open, and showing,
 * asking and closing all go by that tag.
 */
#include "desktop/AboutBox.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <sstream>

#include "desktop/Credits.h"
#include "desktop/PadKeyboard.h"
#include "engine/base/Context.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/render/TextRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/NineSlice.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

using namespace engine;

namespace desktop {

namespace {

constexpr const char* kFont = "Arial";
constexpr float kTitlePoints = 40;
constexpr float kTextPoints = 20;
constexpr float kLineGap = 3;
constexpr float kColumnGap = 36;
// The dialog picture's top strip (title) and bottom strip (button) keep their height; its
// middle stretches.
constexpr float kStripPoints = 108;
constexpr Color3B kHeading{255, 200, 80};

engine::Scene* stageScene() {
    Director* director = Director::getInstance();
    return director ? director->getRunningScene() : nullptr;
}

// Gives 0 for empty text or when there is no text renderer; wrap then never breaks a line, and the
// fitting is left to the scale in AboutLayer::line. It measures with kFont, the font the labels
// use, or the breaks would not match what is drawn.
float textWidth(const std::string& text, float points) {
    TextRenderer* renderer = context().textRenderer;
    return renderer && !text.empty() ? renderer->measureText(text, kFont, points).width : 0.0f;
}

// `text` broken between words into lines no wider than `width` points.
std::vector<std::string> wrap(const std::string& text, float width, float points) {
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word, line;
    while (words >> word) {
        const std::string longer = line.empty() ? word : line + " " + word;
        // A line is broken only when it already holds a word, so a single word wider than the
        // column gets a line of its own and is shrunk later by AboutLayer::line.
        if (!line.empty() && textWidth(longer, points) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

// The keyboard map's lines ("  e      crash (left)") as "E<tab>crash (left)": the key and what
// it plays go in two columns.
std::vector<std::string> keyLines() {
    std::vector<std::string> lines;
    std::istringstream map(keyboardLayoutText());
    std::string line;
    while (std::getline(map, line)) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        // Two spaces in a row part the key from its meaning, so a key name may hold a single
        // space. In the example above, start is 2, gap is 3 and the meaning begins at 9. A line
        // without such a gap is kept whole.
        const size_t gap = line.find("  ", start);
        if (gap == std::string::npos) {
            lines.push_back(line.substr(start));
            continue;
        }
        std::string key = line.substr(start, gap - start);
        // Only one-character keys are raised to capitals. The cast to unsigned char is needed
        // because toupper is undefined for other negative values than EOF.
        if (key.size() == 1)
            key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
        lines.push_back(key + "\t" + line.substr(line.find_first_not_of(' ', gap)));
    }
    return lines;
}

// rfind with position 0 tests for a prefix. The colon rule is what colours the credits, as columns
// adds a colon to each subject.
bool isHeading(const std::string& line) {
    return line == "Keys" || line == "Credits" || line.rfind("drumkit ", 0) == 0 ||
           (!line.empty() && line.back() == ':');
}

// The box: a dimmed full-screen layer that takes every touch, with the panel in the middle.
class AboutLayer : public ColorLayer {
  public:
    // A layer that fails to build is deleted at once, as it is not in the pool yet. On success the
    // caller gets an autoreleased layer and must add it to a parent to keep it.
    static AboutLayer* create(const AboutBox::Facts& facts) {
        auto* layer = new AboutLayer();
        if (!layer->build(facts)) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }
    const char* typeName() const override { return "AboutBox"; }

  private:
    bool build(const AboutBox::Facts& facts);
    Node* column(const std::vector<std::string>& lines, float width);
    static Label* line(const std::string& text, Color3B colour, float width, Vec2 at, Node* parent);

    Rect m_panel;  // in the layer's points
    RefPtr<EventListenerTouchOneByOne> m_listener;
};

// The anchor makes `at` the label's top left corner. Text that is too wide is scaled as a whole:
// 500 points in a column of 400 gives 0.8, so the letters get lower as well.
Label* AboutLayer::line(const std::string& text, Color3B colour, float width, Vec2 at,
                        Node* parent) {
    Label* label = Label::createWithSystemFont(text.empty() ? " " : text, kFont, kTextPoints);
    label->setAnchorPoint({0, 1});
    label->setColor(colour);
    const float w = label->getContentSize().width;
    if (w > width) label->setScale(width / w);  // a long folder name
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

// Works in two passes, as the indent must clear the widest key before any row is placed. y starts
// at 0 and falls by 23 a row, so the rows hang below the node's origin and -y is their height: 69
// after three. build reads that height from the content size.
Node* AboutLayer::column(const std::vector<std::string>& lines, float width) {
    Node* node = Node::create();
    // Lines "key<tab>what" put what at one indent, past the widest key.
    float indent = 0;
    for (const std::string& text : lines) {
        const size_t tab = text.find('\t');
        if (tab != std::string::npos) {
            indent = std::max(indent, textWidth(text.substr(0, tab), kTextPoints) + 16);
        }
    }
    float y = 0;
    for (const std::string& text : lines) {
        const size_t tab = text.find('\t');
        if (tab != std::string::npos) {
            line(text.substr(0, tab), kHeading, indent, {0, y}, node);
            line(text.substr(tab + 1), Color3B::white(), width - indent, {indent, y}, node);
            y -= kTextPoints + kLineGap;
            continue;
        }
        const Color3B colour = isHeading(text) ? kHeading : Color3B::white();
        for (const std::string& part : wrap(text, width, kTextPoints)) {
            line(part, colour, width, {0, y}, node);
            y -= kTextPoints + kLineGap;
        }
    }
    node->setContentSize(Size(width, -y));
    return node;
}

bool AboutLayer::build(const AboutBox::Facts& facts) {
    if (!ColorLayer::init({0, 0, 0, 120}, -1, -1)) return false;
    Director* director = Director::getInstance();
    if (!director) return false;
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    const float width = std::min(1180.0f, visible.width - 40);
    const float height = std::min(660.0f, visible.height - 30);
    m_panel = Rect(origin.x + (visible.width - width) / 2, origin.y + (visible.height - height) / 2,
                   width, height);

    NineSlice* panel =
        NineSlice::create("dialog_bg.png", Rect(40, kStripPoints, 560, 360 - 2 * kStripPoints));
    if (!panel) return false;
    panel->setAnchorPoint({0, 0});
    panel->setPreferredSize(Size(width, height));
    panel->setPosition(m_panel.origin);
    addChild(panel);

    Label* title = Label::createWithSystemFont(AboutBox::kTitle, kFont, kTitlePoints);
    title->setPosition(width / 2, height - kStripPoints / 2);
    panel->addChild(title);

    // Three columns in the middle strip, the credits widest, shrunk together when the window
    // is short.
    const std::vector<std::vector<std::string>> texts = AboutBox::columns(facts);
    constexpr float kShares[] = {0.3f, 0.28f, 0.42f};
    // Takes off the side margins of 40 and the gaps between columns. At a width of 1180 with three
    // columns, 1180 - 80 - 72 leaves 1028, and the first share of 0.3 is 308.4. Shares go by
    // index, so they must stay in step with the order that columns returns.
    const float shared = width - 80 - kColumnGap * float(texts.size() - 1);
    Node* body = Node::create();
    float tallest = 0, x = 0;
    for (size_t i = 0; i < texts.size() && i < std::size(kShares); ++i) {
        Node* c = column(texts[i], shared * kShares[i]);
        c->setPosition(x, 0);
        x += shared * kShares[i] + kColumnGap;
        body->addChild(c);
        tallest = std::max(tallest, c->getContentSize().height);
    }
    // At a height of 660, 660 - 216 - 24 leaves 420. Columns 525 tall then get a scale of 0.8, and
    // the 220 points of width this frees are halved, moving the body 110 to the right to keep it
    // centred.
    const float room = height - 2 * kStripPoints - 24;
    const float scale = tallest > room ? room / tallest : 1.0f;
    body->setScale(scale);
    body->setPosition(40 + (width - 80) * (1 - scale) / 2, height - kStripPoints - 16);
    panel->addChild(body);

    MenuItem* ok = MenuItem::create(Sprite::create("dialog_button01.png"),
                                    Sprite::create("dialog_button01_on.png"), [this](Ref*) {
                                        // Removal can drop the last reference to the layer, and
                                        // this handler with it; the extra reference holds the
                                        // layer until the handler returns.
                                        RefPtr<AboutLayer> keepAlive(this);
                                        removeFromParent();
                                    });
    if (Menu* menu = ok ? Menu::createWithArray({ok}) : nullptr) {
        ok->setPosition(width / 2, kStripPoints / 2 - 8);
        menu->setPosition(0, 0);
        panel->addChild(menu, 1);
    }

    // Every touch the button does not take is the box's; one that starts and ends outside the
    // panel closes it.
    m_listener = EventListenerTouchOneByOne::create();
    m_listener->setSwallowTouches(true);
    m_listener->onTouchBegan = [](Touch*, Event*) { return true; };
    m_listener->onTouchEnded = [this](Touch* touch, Event*) {
        // Both ends are tested so that a drag out of the panel, or into it, does not close the
        // box.
        if (!m_panel.containsPoint(touch->getStartLocation()) &&
            !m_panel.containsPoint(touch->getLocation())) {
            RefPtr<AboutLayer> keepAlive(this);
            removeFromParent();
        }
    };
    if (EventDispatcher* events = context().eventDispatcher) {
        events->addEventListenerWithSceneGraphPriority(m_listener.get(), this);
    }
    return true;
}

}  // namespace

std::vector<std::vector<std::string>> AboutBox::columns(const Facts& facts) {
    std::vector<std::string> program = {
        "drumkit " + facts.version,
        "",
        "Recordings are kept in:",
        facts.recordingsFolder.empty() ? "(no folder)" : facts.recordingsFolder,
        "",
        "Settings are kept in:",
        facts.settingsFile.empty() ? "(not kept)" : facts.settingsFile,
    };
    std::vector<std::string> keys = {"Keys"};
    for (std::string& line : keyLines()) keys.push_back(std::move(line));
    keys.push_back("Esc\tback");
    keys.push_back("F1, H\tthe keys on the pads");
    std::vector<std::string> thanks = {"Credits"};
    for (const Credit& credit : credits()) {
        thanks.push_back(credit.subject + ":");
        thanks.push_back(credit.text);
    }
    return {program, keys, thanks};
}

// The tag check keeps a second box from going up. isShowing and close look only at the scene on
// stage, so a box put on another `scene` is not seen by them until that scene runs.
void AboutBox::show(const Facts& facts, engine::Scene* scene) {
    if (!scene) scene = stageScene();
    if (!scene || scene->getChildByTag(kBoxTag)) return;
    if (AboutLayer* box = AboutLayer::create(facts)) scene->addChild(box, 100000, kBoxTag);
}

bool AboutBox::isShowing() {
    engine::Scene* scene = stageScene();
    return scene && scene->getChildByTag(kBoxTag);
}

bool AboutBox::close() {
    engine::Scene* scene = stageScene();
    engine::Node* box = scene ? scene->getChildByTag(kBoxTag) : nullptr;
    if (!box) return false;
    box->removeFromParent();
    return true;
}

}  // namespace desktop
