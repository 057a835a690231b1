/*
 * Asks on the running scene whether to quit when the back key is pressed. onBackKey offers the key
 * to closeWhatIsOnTop first and builds the message box only if that closed nothing. The box is
 * found again by its tag, so no separate flag has to be kept in step with the scene.
 */
#include "desktop/QuitPrompt.h"

#include <utility>

#include "MsgBoxManager.h"
#include "desktop/BackKey.h"
#include "engine/base/String.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

namespace desktop {

namespace {

// The OK button's receiver.
class QuitTarget : public engine::Ref {
  public:
    explicit QuitTarget(std::function<void()> quit) : m_quit(std::move(quit)) {}
    void confirmed() {
        // Calling an empty std::function would throw, so an empty one is skipped.
        if (m_quit) m_quit();
    }

  private:
    std::function<void()> m_quit;
};

engine::Scene* stageScene() {
    engine::Director* director = engine::Director::getInstance();
    return director ? director->getRunningScene() : nullptr;
}

}  // namespace

QuitPrompt::QuitPrompt(std::function<void()> quit)
    : m_target(engine::makeRef<QuitTarget>(std::move(quit))) {}

bool QuitPrompt::isShowing() const {
    engine::Scene* scene = stageScene();
    return scene && scene->getChildByTag(kBoxTag);
}

void QuitPrompt::onBackKey() {
    engine::Scene* scene = stageScene();
    if (!scene) return;
    // What is on top goes first (this box among them, as Cancel); only the bare play surface
    // asks.
    if (closeWhatIsOnTop()) return;
    MsgBoxManager* box = MsgBoxManager::create();
    if (!box) return;
    box->setBuyInfo(m_target.get(), MsgBoxManager::buyFun(&QuitTarget::confirmed),
                    engine::String::create(""), engine::String::create(kQuestion));
    box->initContentWithTitle();
    // The high order draws the box above siblings with a lower one.
    scene->addChild(box, 100000, kBoxTag);
    box->disPlayAction();
}

}  // namespace desktop
