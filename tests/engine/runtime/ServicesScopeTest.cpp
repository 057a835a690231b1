/*
 * Checks that engine services put into the shared context are taken out again in reverse order.
 * ServicesScope fills the context's slots from one set of services, while ScopedSlot changes a
 * single slot; both restore the earlier values when their block ends. The tests nest them and
 * compare the slots inside and after the inner blocks.
 */
#include <gtest/gtest.h>

#include "engine/base/Clock.h"
#include "engine/base/Context.h"
#include "engine/base/ScopedSlot.h"
#include "engine/io/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EngineServices.h"
#include "engine/scene/Scene.h"

namespace {

// A scope inside another installs its own services and, when it ends, takes its stage down and
// gives the outer services back, slot for slot.
TEST(ServicesScope, NestedScopesPutBackTheServicesTheyReplaced) {
    // The null checks at the end hold only if no services are installed at the start.
    ASSERT_EQ(engine::context().director, nullptr);
    engine::VirtualClock clock;
    engine::EngineServices outer(clock, {"", "/nonexistent/drumkit-outer"});
    engine::EngineServices inner(clock, {"", "/nonexistent/drumkit-inner"});
    {
        engine::ServicesScope outerScope(outer);
        EXPECT_EQ(engine::Director::getInstance(), &outer.director());
        {
            engine::ServicesScope innerScope(inner);
            EXPECT_EQ(engine::Director::getInstance(), &inner.director());
            EXPECT_EQ(engine::context().fileUtils, &inner.files());
            EXPECT_EQ(engine::context().scheduler, &inner.scheduler());
            // Gives the inner scope a running scene to take down; without one the null check after
            // the block would prove nothing.
            inner.director().runWithScene(engine::Scene::create());
            inner.director().advanceFrame(1.0f / 60);
            ASSERT_NE(inner.director().getRunningScene(), nullptr);
        }
        // The inner services are declared outside the block, so they still exist here and can be
        // asked although their scope has ended.
        EXPECT_EQ(inner.director().getRunningScene(), nullptr) << "the inner stage outlived it";
        const engine::Context& now = engine::context();
        EXPECT_EQ(now.director, &outer.director());
        EXPECT_EQ(now.scheduler, &outer.scheduler());
        EXPECT_EQ(now.actionManager, &outer.actionManager());
        EXPECT_EQ(now.eventDispatcher, &outer.eventDispatcher());
        EXPECT_EQ(now.mainThreadQueue, &outer.mainThreadQueue());
        EXPECT_EQ(now.fileUtils, &outer.files());
        EXPECT_EQ(now.userDefault, &outer.settings());
        EXPECT_EQ(now.textureCache, &outer.textures());
        EXPECT_EQ(now.spriteFrameCache, &outer.frames());
        EXPECT_EQ(now.audio, &outer.audio());
        EXPECT_EQ(now.armatureData, &outer.armatures());
        EXPECT_EQ(now.hostMethods, &outer.hostMethods());
    }
    // The outer scope replaced empty slots, so empty is what it puts back.
    EXPECT_EQ(engine::context().director, nullptr);
    EXPECT_EQ(engine::context().fileUtils, nullptr);
}

// One slot set over an installed set of services, then the one before it back.
TEST(ScopedSlot, SetsOneSlotAndPutsBackWhatItHeld) {
    engine::VirtualClock clock;
    engine::EngineServices services(clock, {"", "/nonexistent/drumkit-slot"});
    engine::ServicesScope scope(services);
    // Declared outside the block so that it outlives the slot pointing to it.
    engine::FileUtils mine;
    {
        // The pointer to member chooses which slot is replaced.
        engine::ScopedSlot files(&engine::Context::fileUtils, &mine);
        EXPECT_EQ(engine::context().fileUtils, &mine);
        EXPECT_EQ(engine::context().director, &services.director());  // the others stay
        {
            // Null is set and undone like any other value, so a slot can be emptied for a while.
            engine::ScopedSlot none(&engine::Context::fileUtils, nullptr);
            EXPECT_EQ(engine::context().fileUtils, nullptr);
        }
        EXPECT_EQ(engine::context().fileUtils, &mine);
    }
    EXPECT_EQ(engine::context().fileUtils, &services.files());
}

}  // namespace
