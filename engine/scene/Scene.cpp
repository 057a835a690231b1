/*
 * Sizes a scene to the stage's design size; without a stage, the content size is left as it was.
 */
#include "engine/scene/Scene.h"

#include "engine/base/Context.h"
#include "engine/scene/Stage.h"

namespace engine {

Scene* Scene::create() {
    return createNode<Scene>();
}

bool Scene::init() {
    if (Stage* stage = context().stage) setContentSize(stage->getWinSize());
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorPointForPosition(true);
    return true;
}

}  // namespace engine
