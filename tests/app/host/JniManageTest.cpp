/*
 * Calls the RV_JniManage helpers against methods that each test registers itself, and checks what
 * comes back and how often the host was reached. A TestHost installs its registry in the process
 * context for as long as it lives, so it must be built before a helper is called. Two tables drive
 * the broad tests: the signatures a method can be registered under, and the call shapes, each tied
 * to one of those signatures. The remaining tests fix single rules: exact values, UTF-8 text,
 * nulls, exceptions and a method replaced while it runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "HostActivity.h"
#include "RV/RV_JniManage.h"
#include "app/host/TestHost.h"
#include "engine/base/Log.h"

namespace {

using Registry = engine::HostMethodRegistry;

RV_JniManage* jni() {
    return RV_JniManage::sharedManage();
}
const char* const kPath = kHostActivityClassPath;

// Each entry needs a branch in addNonDefault and a shape in kShapes; a signature added here alone
// fails the assertion at the end of addNonDefault.
const std::vector<std::string> kSignatures = {
    "()V",
    "(F)V",
    "(D)V",
    "(Ljava/lang/String;)V",
    "()I",
    "()Z",
    "()D",
    "()Ljava/lang/String;",
    "()[Ljava/lang/String;",
};

// Registers `name` under `signature` with a method whose result is never the default.
void addNonDefault(TestHost& host, const std::string& name, const std::string& signature) {
    // Stays false when no branch matches or the registry refuses the method, so both cases fail
    // below. The assertion leaves only this helper; the calling test carries on.
    bool added = false;
    if (signature == "()V") added = host.add(name, signature, [] {});
    if (signature == "(F)V") added = host.add(name, signature, [](float) {});
    if (signature == "(D)V") added = host.add(name, signature, [](double) {});
    if (signature == "(Ljava/lang/String;)V") {
        added = host.add(name, signature, [](const std::string&) {});
    }
    if (signature == "()I") added = host.add(name, signature, [] { return 42; });
    if (signature == "()Z") added = host.add(name, signature, [] { return true; });
    if (signature == "()D") added = host.add(name, signature, [] { return 4.5; });
    if (signature == "()Ljava/lang/String;") {
        added = host.add(name, signature, [] { return Registry::NullableString("x"); });
    }
    if (signature == "()[Ljava/lang/String;") {
        // One element is enough to differ from the default, which is an empty vector.
        added = host.add(name, signature, [] {
            return Registry::NullableStringArray(std::vector<Registry::NullableString>{"x"});
        });
    }
    ASSERT_TRUE(added) << signature;
}

// One call shape of the helper: its signature, and a call of `method` that tells whether the
// result was the shape's default (always true for shapes without a result).
struct Shape {
    const char* operation;
    const char* signature;
    // Needs the method name only; the class path is kPath, the one TestHost::add registers under,
    // and the arguments are fixed in the table.
    std::function<bool(const char* method)> callGivesDefault;
};

const std::vector<Shape> kShapes = {
    {"getStaticMethod", "()V",
     [](const char* m) {
         jni()->getStaticMethod(kPath, m);
         return true;
     }},
    {"getStaticMethodWithFloat_P", "(F)V",
     [](const char* m) {
         jni()->getStaticMethodWithFloat_P(kPath, m, 0.5f);
         return true;
     }},
    {"getStaticMethodWithDouble_P", "(D)V",
     [](const char* m) {
         jni()->getStaticMethodWithDouble_P(kPath, m, 0.5);
         return true;
     }},
    {"getStaticMethodWithString_P", "(Ljava/lang/String;)V",
     [](const char* m) {
         jni()->getStaticMethodWithString_P(kPath, m, "text");
         return true;
     }},
    {"getStaticMethodWithInt_R", "()I",
     [](const char* m) { return jni()->getStaticMethodWithInt_R(kPath, m) == 0; }},
    {"getStaticMethodWithBool_R", "()Z",
     [](const char* m) { return !jni()->getStaticMethodWithBool_R(kPath, m); }},
    {"getStaticMethodWithDouble_R", "()D",
     [](const char* m) { return jni()->getStaticMethodWithDouble_R(kPath, m) == 0.0; }},
    {"getStaticMethodWithString_R", "()Ljava/lang/String;",
     [](const char* m) { return jni()->getStaticMethodWithString_R(kPath, m).empty(); }},
    {"getStaticMethodWithStrVector_R", "()[Ljava/lang/String;",
     [](const char* m) { return jni()->getStaticMethodWithStrVector_R(kPath, m).empty(); }},
};

TEST(JniManage, SharedManageIsOneInstance) {
    EXPECT_NE(RV_JniManage::sharedManage(), nullptr);
    EXPECT_EQ(RV_JniManage::sharedManage(), RV_JniManage::sharedManage());
}

TEST(JniManage, EveryShapeGivesItsDefaultWithoutAHost) {
    // A registry still installed here would let the test pass because the method is missing, not
    // because the host is.
    ASSERT_EQ(engine::context().hostMethods, nullptr);
    for (const Shape& shape : kShapes) {
        EXPECT_TRUE(shape.callGivesDefault("getGiftNum")) << shape.operation;
    }
}

// The method exists under every other signature: nothing is called and the default comes back.
// Registered under the shape's own signature, it is called exactly once.
TEST(JniManage, OnlyTheShapesOwnSignatureIsCalled) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.operation);
        // A new host for each shape drops the previous shape's methods and starts the counts at
        // zero.
        TestHost host;
        for (const std::string& signature : kSignatures) {
            // Leaves eight methods sharing one name. TestHost counts by name, so a call of any of
            // them would show in the total.
            if (signature != shape.signature) addNonDefault(host, "method", signature);
        }
        EXPECT_TRUE(shape.callGivesDefault("method"));
        EXPECT_EQ(host.totalCalls(), 0);
        // No signature has this name, so the lookup fails on the name itself and not on the
        // signature.
        EXPECT_TRUE(shape.callGivesDefault("absent"));
        EXPECT_EQ(host.totalCalls(), 0);

        // All nine signatures now exist side by side; a total of one means the lookup picked a
        // single method among them.
        addNonDefault(host, "method", shape.signature);
        const bool gaveDefault = shape.callGivesDefault("method");
        EXPECT_EQ(host.totalCalls(), 1);
        // A signature ending in V returns nothing, and its shape always answers true, so only the
        // others can prove that the result came from the host. For "()I" the host gives 42, which
        // is not the default 0.
        if (std::string(shape.signature).back() != 'V') {
            EXPECT_FALSE(gaveDefault);
        }
    }
}

// Class path and method name must both match in full: "getGiftNumber" begins with the requested
// name and still does not answer. These methods go straight into the registry because
// TestHost::add would fix the class path, so a local counter stands in for its counts. The final
// result of 1 is that counter after its first increment.
TEST(JniManage, AnotherClassPathIsNotFound) {
    TestHost host;
    int calls = 0;
    host.registry.add("org/other/Activity", "getGiftNum", "()I", [&] { return ++calls; });
    host.registry.add(kPath, "getGiftNumber", "()I", [&] { return ++calls; });
    EXPECT_EQ(jni()->getStaticMethodWithInt_R(kPath, "getGiftNum"), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(jni()->getStaticMethodWithInt_R("org/other/Activity", "getGiftNum"), 1);
}

// The result type is part of the lookup: the host's int 1 is not converted to true, and the method
// is not even called.
TEST(JniManage, IsMusicPlayingUnderAnIntSignatureReadsFalse) {
    TestHost host;
    host.add("isMusicPlaying", "()I", [] { return 1; });
    EXPECT_FALSE(jni()->getStaticMethodWithBool_R(kPath, "isMusicPlaying"));
    EXPECT_EQ(host.callCount("isMusicPlaying"), 0);
}

// The comparisons are exact on purpose. Neighbouring floats near 61 lie about 0.000004 apart, so
// 61.000000001 would come back as 61 if a double were narrowed to float on the way.
TEST(JniManage, ArgumentsAndResultsPassUnchanged) {
    TestHost host;
    float floatSeen = 0;
    double doubleSeen = 0;
    host.add("setvolume", "(F)V", [&](float v) { floatSeen = v; });
    host.add("playMusicAtTime", "(D)V", [&](double v) { doubleSeen = v; });
    host.add("getGiftNum", "()I", [] { return -7; });
    host.add("isMusicPlaying", "()Z", [] { return true; });
    host.add("getMusicTimes", "()D", [] { return 185.123456789; });

    jni()->getStaticMethodWithFloat_P(kPath, "setvolume", 0.37f);
    jni()->getStaticMethodWithDouble_P(kPath, "playMusicAtTime", 61.000000001);
    EXPECT_EQ(floatSeen, 0.37f);
    EXPECT_EQ(doubleSeen, 61.000000001);
    EXPECT_EQ(jni()->getStaticMethodWithInt_R(kPath, "getGiftNum"), -7);
    EXPECT_TRUE(jni()->getStaticMethodWithBool_R(kPath, "isMusicPlaying"));
    EXPECT_EQ(jni()->getStaticMethodWithDouble_R(kPath, "getMusicTimes"), 185.123456789);
}

TEST(JniManage, Utf8BytesRoundTripThroughTheHost) {
    TestHost host;
    std::string held;
    host.add("initPlayerWithURL", "(Ljava/lang/String;)V",
             [&](const std::string& text) { held = text; });
    host.add("getCurMusicURL", "()Ljava/lang/String;", [&] { return held; });

    // The texts hold UTF-8 sequences of two, three and four bytes. The empty text comes last, when
    // held still contains the previous path, so finding it empty shows that the argument was
    // really delivered.
    for (const std::string text : {"/music/Café del Mar.ogg", "/音乐/鼓 🥁.flac", ""}) {
        jni()->getStaticMethodWithString_P(kPath, "initPlayerWithURL", text);
        EXPECT_EQ(held, text);
        EXPECT_EQ(jni()->getStaticMethodWithString_R(kPath, "getCurMusicURL"), text);
    }
}

TEST(JniManage, NullStringsAndArraysReadAsEmpty) {
    TestHost host;
    // Captured by reference below, so one registration serves every case in the loop.
    Registry::NullableStringArray array;
    host.add("getCurMusicURL", "()Ljava/lang/String;", [] { return Registry::NullableString(); });
    host.add("getMusicName", "()[Ljava/lang/String;", [&] { return array; });

    EXPECT_EQ(jni()->getStaticMethodWithString_R(kPath, "getCurMusicURL"), "");
    // A missing method would give the same empty string; the count shows that the host was asked
    // and answered null.
    EXPECT_EQ(host.callCount("getCurMusicURL"), 1);

    struct Case {
        Registry::NullableStringArray array;
        std::vector<std::string> expected;
    };
    // A null array reads like an empty one, but a null element keeps its place as an empty string:
    // four entries in, four out, so indexes still match the host's.
    const std::vector<Case> cases = {
        {std::nullopt, {}},
        {std::vector<Registry::NullableString>{}, {}},
        {std::vector<Registry::NullableString>{"b", std::nullopt, "a", std::nullopt},
         {"b", "", "a", ""}},
        {std::vector<Registry::NullableString>{std::nullopt}, {""}},
    };
    for (const Case& c : cases) {
        array = c.array;
        EXPECT_EQ(jni()->getStaticMethodWithStrVector_R(kPath, "getMusicName"), c.expected);
    }
}

TEST(JniManage, StrVectorKeepsArrayOrderAndLength) {
    TestHost host;
    std::vector<std::string> names;
    // Runs from "song 199" down to "song 0", so a result that was sorted, reversed or cut short
    // would differ.
    for (int i = 0; i < 200; ++i) names.push_back("song " + std::to_string(199 - i));
    host.add("getMusicName", "()[Ljava/lang/String;", [&] { return names; });
    EXPECT_EQ(jni()->getStaticMethodWithStrVector_R(kPath, "getMusicName"), names);
}

// The second method throws an int, which a handler for std::exception alone would let through.
// Calls are counted before the method body runs, so the total of two shows that both were entered
// and threw.
TEST(JniManage, AThrowingHostMethodGivesTheDefault) {
    TestHost host;
    host.add("getGiftNum", "()I", []() -> int { throw std::runtime_error("host failure"); });
    host.add("showEnterAd", "()V", [] { throw 1; });
    EXPECT_EQ(jni()->getStaticMethodWithInt_R(kPath, "getGiftNum"), 0);
    EXPECT_NO_THROW(jni()->getStaticMethod(kPath, "showEnterAd"));
    EXPECT_EQ(host.totalCalls(), 2);
}

TEST(JniManage, NullNamesAreReportedAndSkipped) {
    TestHost host;
    host.add("getGiftNum", "()I", [] { return 3; });
    // Only the growth of the count matters, since earlier asserts in the same process may already
    // be in it. Each null name adds one, and the call ends without reaching the host.
    const int asserts = engine::assertCount();
    EXPECT_EQ(jni()->getStaticMethodWithInt_R(nullptr, "getGiftNum"), 0);
    EXPECT_EQ(jni()->getStaticMethodWithInt_R(kPath, nullptr), 0);
    EXPECT_EQ(engine::assertCount(), asserts + 2);
    EXPECT_EQ(host.totalCalls(), 0);
}

// A host method may replace itself while it runs; the running call finishes intact.
TEST(JniManage, AMethodMayReplaceItselfWhileItRuns) {
    TestHost host;
    std::string marker = "first";
    // Registered without the counting wrapper of TestHost::add, so the lambda and its copy of
    // marker are what the registry holds. Adding the same class path, name and signature replaces
    // that entry mid-call; marker is read afterwards, which works only if the running function
    // outlives its entry.
    host.registry.add(kPath, "getCurMusicURL", "()Ljava/lang/String;", [&host, marker] {
        host.registry.add(kPath, "getCurMusicURL", "()Ljava/lang/String;",
                          [] { return std::string("second"); });
        return marker;  // a capture of the replaced function
    });
    EXPECT_EQ(jni()->getStaticMethodWithString_R(kPath, "getCurMusicURL"), "first");
    EXPECT_EQ(jni()->getStaticMethodWithString_R(kPath, "getCurMusicURL"), "second");
}

}  // namespace
