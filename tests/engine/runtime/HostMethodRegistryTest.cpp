/*
 * Checks a registry that finds host functions by class path, method name and signature text
 * together. A stored function is one alternative of a variant, and the signature decides which
 * alternative a caller may take out with std::get. The tests add functions, look them up, call
 * some of them and remove them, and also offer functions the registry must refuse. Each test has a
 * registry of its own, but the assert counter is shared, so it is compared as a difference.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/runtime/HostMethodRegistry.h"

namespace {

using engine::HostMethodRegistry;
constexpr const char* kPath = "org/example/Activity";

TEST(HostMethodRegistry, FindsByAllThreeKeys) {
    HostMethodRegistry registry;
    ASSERT_TRUE(registry.add(kPath, "getGiftNum", "()I", [] { return 5; }));
    ASSERT_TRUE(registry.add(kPath, "getGiftNum", "()Z", [] { return true; }));
    EXPECT_EQ(registry.size(), 2);

    const HostMethodRegistry::Method* asInt = registry.find(kPath, "getGiftNum", "()I");
    ASSERT_NE(asInt, nullptr);
    EXPECT_EQ(HostMethodRegistry::signatureOf(*asInt), "()I");
    // std::get throws when the variant holds another alternative, so this line checks the stored
    // type as well as the result.
    EXPECT_EQ(std::get<HostMethodRegistry::IntResultMethod>(*asInt)(), 5);
    const HostMethodRegistry::Method* asBool = registry.find(kPath, "getGiftNum", "()Z");
    ASSERT_NE(asBool, nullptr);
    EXPECT_EQ(HostMethodRegistry::signatureOf(*asBool), "()Z");

    // One key is changed at a time: the signature, the case of the name, then the class path. The
    // match is exact in all three.
    EXPECT_EQ(registry.find(kPath, "getGiftNum", "()D"), nullptr);
    EXPECT_EQ(registry.find(kPath, "getgiftnum", "()I"), nullptr);
    EXPECT_EQ(registry.find("org/example/Other", "getGiftNum", "()I"), nullptr);
}

TEST(HostMethodRegistry, AddingAgainReplaces) {
    HostMethodRegistry registry;
    registry.add(kPath, "getGiftNum", "()I", [] { return 1; });
    // The three keys are the same, so the second function takes the first one's place: the size
    // stays 1 and the call gives 2.
    registry.add(kPath, "getGiftNum", "()I", [] { return 2; });
    EXPECT_EQ(registry.size(), 1);
    EXPECT_EQ(
        std::get<HostMethodRegistry::IntResultMethod>(*registry.find(kPath, "getGiftNum", "()I"))(),
        2);
}

TEST(HostMethodRegistry, RejectsWhatItCannotCall) {
    HostMethodRegistry registry;
    struct Case {
        const char* name;
        bool added;
    };
    // Taken before the table is built, because the add calls run while `cases` is being
    // initialised.
    const int asserts = engine::assertCount();
    const std::vector<Case> cases = {
        {"unsupported signature", registry.add(kPath, "a", "(I)V", [](int) {})},
        {"malformed signature", registry.add(kPath, "a", "()", [] {})},
        {"wrong argument type", registry.add(kPath, "a", "(F)V", [](const std::string&) {})},
        {"wrong result type", registry.add(kPath, "a", "()Z", [] { return std::string(); })},
        {"array from a string",
         registry.add(kPath, "a", "()[Ljava/lang/String;", [] { return std::string(); })},
        // A function without a result, for shapes that have one.
        {"no string", registry.add(kPath, "a", "()Ljava/lang/String;", [] {})},
        {"no string array", registry.add(kPath, "a", "()[Ljava/lang/String;", [] {})},
        {"no number", registry.add(kPath, "a", "()I", [] {})},
        {"empty function", registry.add(kPath, "a", "()V", HostMethodRegistry::VoidMethod())},
        {"empty name", registry.add(kPath, "", "()V", [] {})},
        {"empty class path", registry.add("", "a", "()V", [] {})},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.added) << c.name;
    // The total must rise by one per refused function, 11 for the 11 cases.
    EXPECT_EQ(engine::assertCount(), asserts + static_cast<int>(cases.size()));
    EXPECT_EQ(registry.size(), 0);
}

TEST(HostMethodRegistry, PlainStringListsBecomeArraysWithoutNulls) {
    HostMethodRegistry registry;
    ASSERT_TRUE(registry.add(kPath, "getMusicName", "()[Ljava/lang/String;", [] {
        return std::vector<std::string>{"a", "b"};
    }));
    const auto* method = registry.find(kPath, "getMusicName", "()[Ljava/lang/String;");
    ASSERT_NE(method, nullptr);
    // The stored form can express a missing list and missing items. The plain list given above
    // arrives as a present list whose items are both present.
    const HostMethodRegistry::NullableStringArray array =
        std::get<HostMethodRegistry::StringArrayResultMethod>(*method)();
    ASSERT_TRUE(array.has_value());
    EXPECT_EQ(*array, (std::vector<HostMethodRegistry::NullableString>{"a", "b"}));
}

TEST(HostMethodRegistry, RemovesOneMethodOrAWholeClass) {
    HostMethodRegistry registry;
    registry.add(kPath, "a", "()V", [] {});
    registry.add(kPath, "b", "()V", [] {});
    registry.add("org/example/Other", "a", "()V", [] {});
    // The signature belongs to the key, so a name with the wrong one removes nothing.
    EXPECT_FALSE(registry.remove(kPath, "a", "()I"));
    EXPECT_TRUE(registry.remove(kPath, "a", "()V"));
    EXPECT_EQ(registry.find(kPath, "a", "()V"), nullptr);
    // Of three methods one is already gone and this takes "b". The other class keeps its "a"
    // although the name is the same, which leaves 1.
    registry.removeClass(kPath);
    EXPECT_EQ(registry.find(kPath, "b", "()V"), nullptr);
    EXPECT_NE(registry.find("org/example/Other", "a", "()V"), nullptr);
    EXPECT_EQ(registry.size(), 1);
}

}  // namespace
