// A window showing a test scene of the rendering layer: pictures loaded from PNG files, labels,
// a progress bar, a clipped scrolling name and turned and faded sprites. Mouse and touch input
// is logged as touch phases at design coordinates. Escape quits.
//
//   render_demo [--size WxH] [--fullscreen] [--frames N] [--screenshot FILE] [--headless]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "DemoPictures.h"
#include "engine/base/Context.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/io/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EngineServices.h"
#include "engine/runtime/HeadlessLoop.h"
#include "engine/runtime/backends/FreeTypeTextRenderer.h"
#include "engine/runtime/backends/OffscreenRenderer.h"
#include "engine/runtime/backends/PngWriter.h"
#include "engine/runtime/backends/SdlWindow.h"
#include "engine/runtime/backends/WindowLoop.h"
#include "engine/scene/ClipNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

struct Options {
    int width = 1280, height = 720;
    bool fullscreen = false, headless = false;
    // Any negative count means no limit in a window, while a headless run, which nobody can close,
    // then stops after 60 frames.
    int frames = -1;  // run until closed
    std::string screenshot;
};

// Fills o as it goes, so after a false return it may be half changed; main then prints the usage
// and exits with 2. An unknown word or a missing value is enough to fail.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Taking a value moves i past it, so the loop does not read that value as an option of its
        // own; at the end of argv it gives null.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--size") {
            const char* v = next();
            // Both numbers must be read, so "1280x" fails. Zero is refused as well because
            // designSizeFor divides by figures derived from the width and height.
            if (!v || std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 ||
                o.height <= 0)
                return false;
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--frames") {
            const char* v = next();
            if (!v) return false;
            o.frames = std::atoi(v);
        } else if (arg == "--screenshot") {
            const char* v = next();
            if (!v) return false;
            o.screenshot = v;
        } else {
            return false;
        }
    }
    return true;
}

// The largest rectangle of the frame's shape inside 1280 x 720.
Size designSizeFor(Size frame) {
    // How far the frame stretches each side of 1280 x 720; the side with the larger factor keeps
    // its full length and the other shrinks.
    const float rw = frame.width / 1280.0f, rh = frame.height / 720.0f;
    // A wide frame of 1920 x 800 gives 1.5 and 1.11, so the design is 1280 x 533.3; a 1024 x 768
    // frame gives 0.8 and 1.07, so it is 960 x 720.
    return rw > rh ? Size(1280, 720 * rh / rw) : Size(1280 * rw / rh, 720);
}

// Writes a picture as a PNG in the demo's folder and returns its path, so the scene loads real
// files through the texture cache.
std::string writePicture(const std::filesystem::path& folder, const char* name, const Texture& t) {
    Image image{t.width(), t.height(), t.pixels()};
    const std::string path = (folder / name).string();
    writePng(image, path);
    return path;
}

// Lays everything out from the director's visible size, so the view and its design resolution must
// be set before this is called.
Scene* buildScene(const std::filesystem::path& folder) {
    Director* director = Director::getInstance();
    const Size size = director->getVisibleSize();
    Scene* scene = Scene::create();

    if (Sprite* background = Sprite::create("home_bg.jpg")) {
        background->setPosition(size.width / 2, size.height / 2);
        scene->addChild(background);
    } else if (Sprite* fallback = Sprite::create(writePicture(
                   folder, "gradient.png", *demo::gradient(int(size.width), int(size.height))))) {
        // The gradient was drawn at the visible size, so holding it by its corner instead of its
        // centre lets it cover the area without being positioned.
        fallback->setAnchorPoint({0, 0});
        scene->addChild(fallback);
    }

    const uint8_t colours[5][3] = {
        {220, 80, 60}, {70, 180, 90}, {60, 120, 230}, {230, 190, 60}, {180, 90, 210}};
    for (int i = 0; i < 5; ++i) {
        const std::string name = "pad" + std::to_string(i) + ".png";
        // The picture returned by disc lives until the end of this whole statement, long enough
        // for writePicture to read it through the reference.
        Sprite* pad = Sprite::create(writePicture(
            folder, name.c_str(), *demo::disc(180, colours[i][0], colours[i][1], colours[i][2])));
        if (!pad) continue;
        // Five pads sit on the inner marks of six equal parts: at a width of 1280 their centres
        // are about 213, 427, 640, 853 and 1067.
        pad->setPosition(size.width * (i + 1) / 6.0f, size.height * 0.55f);
        // Pads 1, 3 and 4 each show one effect, turning, fading to about half and shrinking; pads
        // 0 and 2 stay plain for comparison.
        if (i == 1) pad->setRotation(30);
        if (i == 3) pad->setOpacity(128);
        if (i == 4) pad->setScale(0.6f);
        scene->addChild(pad);
    }

    Label* title = Label::createWithSystemFont("Render test scene", "Arial", 48);
    title->setPosition(size.width / 2, size.height - 50);
    scene->addChild(title);

    Label* touchLabel = Label::createWithSystemFont("click or drag anywhere", "Arial", 30);
    touchLabel->setPosition(size.width / 2, size.height * 0.25f);
    touchLabel->setColor({255, 230, 150});
    scene->addChild(touchLabel);

    // A name strip: a label scrolling through a clip the size of the strip.
    RefPtr<Texture> stripPicture = Texture::createSolid(420, 56, 30, 30, 40, 220);
    Sprite* strip = Sprite::createWithTexture(stripPicture.get());
    strip->setAnchorPoint({0, 0.5f});
    strip->setPosition(100, 60);
    Node* stencil = Node::create();
    // The stencil uses the strip's own picture, anchor and position, so the clip matches the strip
    // exactly. Move or resize one and the other must follow.
    Sprite* stencilShape = Sprite::createWithTexture(stripPicture.get());
    stencilShape->setAnchorPoint({0, 0.5f});
    stencilShape->setPosition(100, 60);
    stencil->addChild(stencilShape);
    ClipNode* clip = ClipNode::create(stencil);
    clip->addChild(strip);
    scene->addChild(clip);
    Label* name =
        Label::createWithSystemFont("A song name much longer than its strip", "Arial", 40);
    name->setAnchorPoint({0, 0.5f});
    // The name is a child of the strip, so this is in the strip's coordinates: 28 is half its
    // height of 56. The x value lasts only until the scheduled function first runs.
    name->setPosition(10, 28);
    strip->addChild(name);

    Label* time = Label::createWithSystemFont("00:00", "Arial", 40);
    time->setPosition(size.width / 2 + 200, 60);
    scene->addChild(time);

    RefPtr<Texture> barPicture = Texture::createSolid(int(size.width), 12, 90, 200, 255);
    ProgressBar* bar = ProgressBar::create(Sprite::createWithTexture(barPicture.get()));
    // With the midpoint at x 0 and change in x only, the bar grows from its left edge and keeps
    // its full height.
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setAnchorPoint({0, 0});
    bar->setPosition(0, 110);
    scene->addChild(bar);

    // Progress fills over 10 s and starts again; the name scrolls; the clock ticks.
    auto elapsed = std::make_shared<float>(0.0f);
    scene->schedule(
        [=](float dt) {
            *elapsed += dt;
            // The remainder runs from 0 to just under 10, so 3.5 s gives 35 percent and 10 s gives
            // 0 again.
            bar->setPercentage(std::fmod(*elapsed, 10.0f) * 10.0f);
            // One pass is the strip's width plus the name's, so the name enters at the right edge
            // and wraps once it has wholly left. A name 780 wide has a span of 1200, which takes
            // 10 s at 120 points a second; after 5 s its x is -180.
            const float span = name->getContentSize().width + 420;
            name->setPosition(420 - std::fmod(*elapsed * 120.0f, span), name->getPositionY());
            char text[16];
            // Minutes are not wrapped into hours: 75 s reads 01:15 and an hour reads 60:00.
            std::snprintf(text, sizeof text, "%02d:%02d", int(*elapsed) / 60, int(*elapsed) % 60);
            time->setString(text);
        },
        0, "demo");

    auto* touches = EventListenerTouchAllAtOnce::create();
    // Builds one handler per phase. Keeping phase as a bare pointer works because the callers pass
    // string literals, which last for the whole run.
    auto report = [touchLabel](const char* phase) {
        return [touchLabel, phase](const std::vector<Touch*>& list, Event*) {
            for (Touch* t : list) {
                const Vec2 p = t->getLocation();
                std::printf("touch %s id=%d at (%.1f, %.1f)\n", phase, t->getId(), p.x, p.y);
                char text[96];
                std::snprintf(text, sizeof text, "%s %d at (%.0f, %.0f)", phase, t->getId(), p.x,
                              p.y);
                // With several touches in one event each gets a printed line, but the label is
                // left showing the last of them.
                touchLabel->setString(text);
            }
            std::fflush(stdout);
        };
    };
    touches->onTouchesBegan = report("began");
    touches->onTouchesMoved = report("moved");
    touches->onTouchesEnded = report("ended");
    touches->onTouchesCancelled = report("cancelled");
    director->getEventDispatcher().addEventListenerWithSceneGraphPriority(touches, scene);

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [director](KeyCode code, Event*) {
        if (code == KeyCode::Back) director->end();
    };
    director->getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, scene);
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: render_demo [--size WxH] [--fullscreen] [--frames N] "
                     "[--screenshot FILE] [--headless]\n");
        return 2;
    }

    SystemClock systemClock;
    VirtualClock virtualClock;
    // The cast gives both branches the common base type, so the reference binds to the chosen
    // clock itself. Headless, the services thus read the same virtual clock that HeadlessLoop is
    // given.
    const Clock& clock = options.headless ? static_cast<const Clock&>(virtualClock) : systemClock;
    EngineServices services(clock, {DRUMKIT_RESOURCES, {}});
    services.files().setSearchPaths(
        {"fonts", "sounds", "picture", "picture/NewAnimation", "picture/ask"});
    services.setTextRenderer(std::make_unique<FreeTypeTextRenderer>(&services.files()));
    // Must come before buildScene, which is handed no services and finds the director through
    // Director::getInstance.
    ServicesScope scope(services);
    Director& director = services.director();

    std::unique_ptr<SdlWindow> window;
    if (!options.headless) {
        WindowOptions windowOptions;
        windowOptions.title = "render demo";
        windowOptions.width = options.width;
        windowOptions.height = options.height;
        windowOptions.fullscreen = options.fullscreen;
        WindowError error = WindowError::none;
        window = SdlWindow::open(windowOptions, director, &error);
        if (!window) {
            std::fprintf(stderr, error == WindowError::noDisplay
                                     ? "no display: run with --headless\n"
                                     : "cannot open a window\n");
            return 1;
        }
    }

    // The window is asked for its real size in pixels, since fullscreen or a scaled display can
    // differ from the size requested.
    const Size frame = window ? window->frameSizePixels() : Size(options.width, options.height);
    director.setOpenGLView(std::make_unique<View>("render demo", frame));
    const Size design = designSizeFor(frame);
    // The design has the frame's own shape, so NoBorder fills the frame without cutting anything
    // off.
    director.getOpenGLView()->setDesignResolutionSize(design.width, design.height,
                                                      ResolutionPolicy::NoBorder);

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "render_demo";
    std::filesystem::create_directories(folder);
    director.runWithScene(buildScene(folder));

    if (options.frames >= 0) {
        // The count is shared with the scheduled function, which outlives this block. A limit of 3
        // counts 2, 1, 0 and ends on the third call; a limit of 0 ends on the first.
        auto left = std::make_shared<int>(options.frames);
        director.getScheduler().schedule(
            [&director, left](float) {
                if (--*left <= 0) director.end();
            },
            &director, 0, "frame limit");
    }

    int status = 0;
    if (window) {
        std::printf("window %gx%g pixels, design %gx%g points, vsync %s\n", frame.width,
                    frame.height, design.width, design.height, window->hasVsync() ? "on" : "off");
        WindowLoop(*window, director, clock).run();
        // The picture is taken after the loop has returned, so it shows the scene as the run left
        // it; a failed one makes the exit status 1.
        if (!options.screenshot.empty() && !window->screenshot(director, options.screenshot))
            status = 1;
    } else {
        HeadlessLoop loop(director, virtualClock);
        loop.runFrames(options.frames >= 0 ? options.frames : 60);
        if (!options.screenshot.empty()) {
            OffscreenRenderer offscreen(int(frame.width), int(frame.height));
            if (!offscreen.screenshot(director, options.screenshot)) status = 1;
        }
    }

    return status;
}
