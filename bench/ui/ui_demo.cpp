// The UI kit on one screen: a 500-row song-style table, a vertical slider, an edit box and the
// message box. Headless (the default) it drives itself with injected touches, a mouse wheel and
// typed text in virtual time, writing a screenshot after each step:
//   ui-1-table.png  ui-2-drag.png  ui-3-wheel.png  ui-4-slider.png  ui-5-editbox.png
//   ui-6-msgbox.png
// With --window it opens a real window to try by hand (Escape quits when no field is edited;
// --screenshot writes the last frame then).
//
//   ui_demo [--window [--screenshot FILE]] [--out DIR] [--rows N]
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "DemoRows.h"
#include "MsgBoxManager.h"
#include "RV/RV_ControlSlider.h"
#include "engine/base/Context.h"
#include "engine/event/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EngineServices.h"
#include "engine/runtime/HeadlessLoop.h"
#include "engine/runtime/backends/FreeTypeTextRenderer.h"
#include "engine/runtime/backends/OffscreenRenderer.h"
#include "engine/runtime/backends/SdlWindow.h"
#include "engine/runtime/backends/WindowLoop.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"

using namespace engine;

namespace {

// The raw pointers are filled by buildScene and point at nodes held by the scene, so they are good
// only while the stage stands. The slider's handler, the menu item and the edit box's delegate
// keep the address of this object, which is why main holds a single Demo and passes it by
// reference.
struct Demo : EditBoxDelegate {
    DemoRows rows;
    TableView* table = nullptr;
    RV_ControlSlider* slider = nullptr;
    Label* sliderLabel = nullptr;
    EditBox* edit = nullptr;
    Label* editLabel = nullptr;
    Scene* scene = nullptr;

    void editBoxReturned(EditBox& box) override {
        editLabel->setString("Confirmed: " + box.getText());
    }
    // Runs from the menu item and straight from drive. Order 999 puts the box in front of the
    // nodes buildScene adds, as those are given no order of their own. When create gives null the
    // request is dropped.
    void openMessageBox() {
        MsgBoxManager* box = MsgBoxManager::create();
        if (!box) return;
        box->setBuyInfo(nullptr, nullptr, String::create("Are you sure delete all files"),
                        String::create("Delete"));
        box->initContentWithTitle();
        scene->addChild(box, 999);
        box->disPlayAction();
    }
};

void updateSliderLabel(Demo& demo) {
    char text[48];
    std::snprintf(text, sizeof text, "Volume %.2f", demo.slider->getValue());
    demo.sliderLabel->setString(text);
}

// Positions are points of the 1280 x 720 design. drive aims its touches at these same numbers, for
// example (1010, 560) for the edit box and (700, 340) for the slider, so a node moved here needs
// its touch moved there. rows.count must be set before the call, because reloadData runs inside
// it.
Scene* buildScene(Demo& demo) {
    Scene* scene = Scene::create();
    demo.scene = scene;
    scene->addChild(ColorLayer::create({38, 42, 54, 255}));

    Label* title = Label::createWithSystemFont("UI kit", "Arial", 40);
    title->setPosition(640, 680);
    scene->addChild(title);

    if (Sprite* panel = Sprite::createWithSpriteFrameName("home_music_list02_bg2.png")) {
        panel->setAnchorPoint({0, 0});
        panel->setPosition(60, 140);
        scene->addChild(panel);
    }
    // The view spans x 60 to 600 and y 140 to 540. With rows 86 points high, 400 / 86 means that
    // about 4.65 rows fit at a time, whatever the row count.
    demo.table = TableView::create(&demo.rows, {540, 400});
    demo.table->setDelegate(&demo.rows);
    demo.table->setPosition(60, 140);
    demo.table->reloadData();
    scene->addChild(demo.table);
    Label* tableLabel =
        Label::createWithSystemFont("Drag the list, flick it, or turn the wheel", "Arial", 24);
    tableLabel->setPosition(330, 110);
    scene->addChild(tableLabel);

    demo.slider =
        RV_ControlSlider::create(Sprite::createWithSpriteFrameName("volume_set_bg.png"),
                                 Sprite::createWithSpriteFrameName("volume_set_bg_on.png"),
                                 Sprite::createWithSpriteFrameName("volume_set_button.png"),
                                 Sprite::createWithSpriteFrameName("volume_set_button_on.png"));
    // The quarter turn stands the slider upright, which is why drive drags its thumb along y.
    demo.slider->setRotation(-90);
    demo.slider->setPosition(700, 340);
    demo.slider->setMinimumValue(0);
    demo.slider->setMaximumValue(1.0f);
    demo.slider->setMaximumAllowedValue(0.96f);
    demo.slider->setMinimumAllowedValue(0.05f);
    demo.slider->setValue(0.5f);
    // The handler goes on after setValue, since sliderLabel is still null at this point and a
    // change reported now would write through it. The first text is therefore set by hand, by the
    // updateSliderLabel call below.
    demo.slider->addHandler([&demo](Control*, ControlEvent) { updateSliderLabel(demo); },
                            static_cast<ControlEvents>(ControlEvent::ValueChanged));
    scene->addChild(demo.slider);
    demo.sliderLabel = Label::createWithSystemFont("", "Arial", 24);
    demo.sliderLabel->setPosition(700, 110);
    scene->addChild(demo.sliderLabel);
    updateSliderLabel(demo);

    demo.edit = EditBox::create({440, 60}, nullptr);
    demo.edit->setPosition(1010, 560);
    demo.edit->setFontSize(28);
    demo.edit->setPlaceholder("Recording name");
    demo.edit->setDelegate(&demo);
    scene->addChild(demo.edit);
    demo.editLabel = Label::createWithSystemFont("Tap the field and type", "Arial", 24);
    demo.editLabel->setPosition(1010, 500);
    scene->addChild(demo.editLabel);

    // Two labels with the same text, as a node can have only one parent and the item needs one for
    // each state.
    Label* normal = Label::createWithSystemFont("[ Open the message box ]", "Arial", 28);
    Label* lit = Label::createWithSystemFont("[ Open the message box ]", "Arial", 28);
    lit->setColor({255, 220, 90});
    MenuItem* open = MenuItem::create(normal, lit, [&demo](Ref*) { demo.openMessageBox(); });
    open->setPosition(1010, 380);
    Menu* menu = Menu::createWithArray({open});
    menu->setPosition(0, 0);
    scene->addChild(menu);
    return scene;
}

struct Options {
    bool window = false;
    std::string screenshot;  // --window: the last frame, written when the window closes
    std::string out = ".";
    int rows = 500;
};

// False makes main print the usage and exit with 2. An option that needs a value but comes last,
// such as a closing "--out", fails its length test and falls through to the else. atoi turns text
// that is no number into 0, which passes as an empty table, while "--rows -5" is refused by the
// final test.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--window") {
            o.window = true;
        } else if (arg == "--out" && i + 1 < argc) {
            o.out = argv[++i];
        } else if (arg == "--screenshot" && i + 1 < argc) {
            o.screenshot = argv[++i];
        } else if (arg == "--rows" && i + 1 < argc) {
            o.rows = std::atoi(argv[++i]);
        } else {
            return false;
        }
    }
    return o.rows >= 0;
}

// The self-driving run: every step leaves a screenshot.
int drive(Demo& demo, Director& director, HeadlessLoop& loop, const std::string& out) {
    OffscreenRenderer offscreen(1280, 720);
    if (!offscreen.isValid()) return 1;
    int failures = 0;
    // A picture that cannot be written is counted and the run goes on, so one failure does not
    // cost the later steps; the count decides the exit status at the end.
    auto shot = [&](const char* name) {
        const std::string path = (std::filesystem::path(out) / name).string();
        if (!offscreen.screenshot(director, path)) ++failures;
        std::printf("%s: scroll %.1f, live cells %d, built %d, slider %.2f, text \"%s\"\n", name,
                    demo.table->getScrollPosition(), demo.table->getLiveCellCount(),
                    demo.rows.built, demo.slider->getValue(), demo.edit->getText().c_str());
    };
    // Leaves the finger down, so that a picture can catch the held state; the caller sends Ended
    // with the same id afterwards. The cast keeps i / steps from being an integer division, which
    // would give 0 until the last step. The first drag covers 260 points in 10 steps of 26.
    auto drag = [&](Vec2 from, Vec2 to, int steps, int id) {
        loop.touch(TouchPhase::Began, id, from);
        loop.stepFrame();
        for (int i = 1; i <= steps; ++i) {
            loop.touch(TouchPhase::Moved, id, from + (to - from) * (static_cast<float>(i) / steps));
            loop.stepFrame();
        }
    };
    EventDispatcher& events = director.getEventDispatcher();

    loop.runSeconds(0.5);
    shot("ui-1-table.png");

    // A finger drags the list up by 260 points; the row under it lights up.
    drag({330, 220}, {330, 480}, 10, 1);
    shot("ui-2-drag.png");
    loop.touch(TouchPhase::Ended, 1, {330, 480});
    loop.runSeconds(2.0);

    // The wheel, four clicks towards the user: later rows.
    events.dispatchMouseScroll({330, 340}, -4);
    // The wheel event went straight to the dispatcher instead of through the loop, so the pool is
    // emptied by hand; the text events below are handled the same way.
    AutoreleasePool::drain();
    loop.runSeconds(0.6);
    shot("ui-3-wheel.png");

    // The slider's thumb is dragged up to three quarters and held.
    drag({700, 340}, {700, 340 + 190 * 0.5f}, 6, 2);
    shot("ui-4-slider.png");
    loop.touch(TouchPhase::Ended, 2, {700, 435});
    loop.stepFrame();

    // The edit box: a tap, typed text, and an input method composing a word.
    loop.touch(TouchPhase::Began, 3, {1010, 560});
    loop.stepFrame();
    loop.touch(TouchPhase::Ended, 3, {1010, 560});
    events.dispatchText("Groove take 2 \xE2\x80\x93 Dr\xC3\xBCms ");
    // The literal is cut after the escape because a hex escape takes in every hex digit that
    // follows, and the b of "bung" is one.
    events.dispatchTextEditing(
        "\xC3\x9C"
        "bung",
        5);
    AutoreleasePool::drain();
    loop.runSeconds(0.1);
    // Taken while the composed word is still open. Only after this is it sent as plain text,
    // followed by an empty editing event.
    shot("ui-5-editbox.png");
    events.dispatchText(
        "\xC3\x9C"
        "bung");
    events.dispatchTextEditing("", 0);
    loop.key(KeyCode::Return, true);
    loop.key(KeyCode::Return, false);
    loop.stepFrame();

    demo.openMessageBox();
    loop.runSeconds(0.3);
    shot("ui-6-msgbox.png");
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: ui_demo [--window [--screenshot FILE]] [--out DIR] [--rows N]\n");
        return 2;
    }
    SystemClock systemClock;
    VirtualClock virtualClock;
    // The cast gives both branches the common base, which the conditional operator does not find
    // by itself, and the reference binds without a copy. Both clocks are declared before services
    // and so outlive it.
    const Clock& clock = options.window ? static_cast<const Clock&>(systemClock) : virtualClock;
    EngineServices services(clock, {DRUMKIT_RESOURCES, {}});
    services.files().setSearchPaths(
        {"fonts", "sounds", "picture", "picture/NewAnimation", "picture/ask"});
    services.setTextRenderer(std::make_unique<FreeTypeTextRenderer>(&services.files()));
    ServicesScope scope(services);
    Director& director = services.director();

    std::unique_ptr<SdlWindow> window;
    if (options.window) {
        WindowOptions windowOptions;
        windowOptions.title = "UI kit demo";
        WindowError error = WindowError::none;
        window = SdlWindow::open(windowOptions, director, &error);
        if (!window) {
            std::fprintf(stderr, "ui_demo: cannot open a window\n");
            return 1;
        }
        window->input().stopTextInput();
        director.getEventDispatcher().setTextInputHost(&window->input());
    }
    // Headless, the frame equals the design size, so one point is one pixel and drive's
    // coordinates need no scaling. A real window may have another shape; NoBorder then fills it
    // and crops what sticks out.
    const Size frame = window ? window->frameSizePixels() : Size(1280, 720);
    director.setOpenGLView(std::make_unique<View>("UI kit demo", frame));
    director.getOpenGLView()->setDesignResolutionSize(1280, 720, ResolutionPolicy::NoBorder);
    if (services.frames().addSpriteFramesWithFile("MusicLayer.plist") == 0) {
        std::fprintf(stderr, "ui_demo: the generated pictures are missing (%s)\n",
                     DRUMKIT_RESOURCES);
        return 1;
    }

    int status = 0;
    Demo demo;
    demo.rows.count = options.rows;
    director.runWithScene(buildScene(demo));
    if (window) {
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [&director](KeyCode code, Event*) {
            if (code == KeyCode::Back) director.end();
        };
        director.getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, demo.scene);
        WindowLoop(*window, director, clock).run();
        if (!options.screenshot.empty() && !window->screenshot(director, options.screenshot))
            status = 1;
    } else {
        HeadlessLoop loop(director, virtualClock);
        loop.stepFrame();
        status = drive(demo, director, loop, options.out);
    }
    // The stage (which holds the demo's table) comes down before the demo's rows go.
    services.endStage();
    // The window is declared after services and is destroyed before it, so the dispatcher must let
    // go of the window's input first.
    director.getEventDispatcher().setTextInputHost(nullptr);
    return status;
}
