#pragma once

#include <gtest/gtest.h>

#include "engine/base/Ref.h"

// For tests that run no frames: when each test ends, the objects it handed to the autorelease
// pool are released, as the end of a frame would release them, instead of being left in the
// pool when the process exits (where the leak check reports them).
class AutoreleasePoolDrain : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { engine::AutoreleasePool::drain(); }
};

inline const bool kAutoreleasePoolDrainInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new AutoreleasePoolDrain);
    return true;
}();
