/*
 * Builds the services of one run, wires them to each other and takes them apart in an order that
 * keeps each one alive while another still uses it. ServicesScope then copies their addresses into
 * the shared context, where static accessors such as Director::getInstance find them. Ending a
 * scope first empties the stage and then restores the saved context, so exit code still sees these
 * services.
 */
#include "engine/runtime/EngineServices.h"

#include "engine/action/ActionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "engine/event/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/HostMethodRegistry.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/Scheduler.h"

namespace engine {

// The order follows the arguments: the queue and the file lookup come first because later services
// take them, and the director needs its four stage services. The text renderer stays null until
// setTextRenderer.
EngineServices::EngineServices(const Clock& clock, const Setup& setup) {
    m_mainThreadQueue = std::make_unique<MainThreadQueue>();
    m_files = std::make_unique<FileUtils>();
    m_files->setResourceRoot(setup.resourceRoot);
    m_files->setWritablePath(setup.writablePath.empty() ? FileUtils::defaultWritablePath()
                                                        : setup.writablePath);
    m_settings = std::make_unique<UserDefault>(*m_files);
    m_audio = std::make_unique<AudioEngine>();
    // The resolver holds a plain pointer to the file lookup, so the audio engine has to be
    // destroyed before m_files. A name that is not found is passed on unchanged.
    m_audio->setPathResolver([files = m_files.get()](const std::string& name) {
        const std::string path = files->fullPathForFilename(name);
        return path.empty() ? name : path;
    });
    m_hostMethods = std::make_unique<HostMethodRegistry>();
    m_scheduler = std::make_unique<Scheduler>();
    m_actionManager = std::make_unique<ActionManager>();
    m_eventDispatcher = std::make_unique<EventDispatcher>();
    m_director = std::make_unique<Director>(clock, *m_scheduler, *m_actionManager,
                                            *m_eventDispatcher, *m_mainThreadQueue);
    m_textures = std::make_unique<TextureCache>(*m_mainThreadQueue, m_files.get());
    m_frames = std::make_unique<SpriteFrameCache>(m_textures.get(), m_files.get());
    m_armatures = std::make_unique<ArmatureDataManager>(*m_mainThreadQueue, m_files.get());
}

EngineServices::~EngineServices() {
    endStage();
    // Loader threads are stopped (outstanding loads dropped) before what they report to goes.
    m_armatures.reset();
    // Built with a pointer to the texture cache, so it goes before it.
    m_frames.reset();
    m_textures.reset();
    m_textRenderer.reset();
    // The director's destructor purges once more and resets the dispatcher's scene root, so the
    // dispatcher must still exist.
    m_director.reset();
    m_eventDispatcher.reset();
    m_actionManager.reset();
    m_scheduler.reset();
    m_hostMethods.reset();
    m_audio->close();
    m_audio.reset();
    m_settings.reset();
    // A background task still running posts to the queue when it ends: wait for it.
    m_mainThreadQueue->waitForTasks();
    m_files.reset();
    m_mainThreadQueue.reset();
}

void EngineServices::setTextRenderer(std::unique_ptr<TextRenderer> renderer) {
    m_textRenderer = std::move(renderer);
    // The assignment destroys the previous renderer, so an installed context must get the new
    // address at once. If other services are installed, their slot is left alone, and a later
    // ServicesScope picks this renderer up.
    if (context().director == m_director.get()) context().textRenderer = m_textRenderer.get();
}

void EngineServices::endStage() {
    if (!m_director) return;
    m_director->purge();
    AutoreleasePool::drain();
}

ServicesScope::ServicesScope(EngineServices& services)
    : m_services(services), m_replaced(context()) {
    // m_replaced was copied in the initialiser list, before the first slot is overwritten.
    Context& slots = context();
    m_services.director().publishTo(slots);
    slots.fileUtils = &services.files();
    slots.userDefault = &services.settings();
    slots.textureCache = &services.textures();
    slots.spriteFrameCache = &services.frames();
    slots.textRenderer = services.textRenderer();
    slots.audio = &services.audio();
    slots.armatureData = &services.armatures();
    slots.hostMethods = &services.hostMethods();
}

ServicesScope::~ServicesScope() {
    // Each set of services owns its own director, so this slot tells which set is installed.
    if (context().director != &m_services.director()) {
        logAssert("ServicesScope", "a scope inside this one is still installed");
    }
    m_services.endStage();
    context() = m_replaced;
}

}  // namespace engine
