/*
 * Checks the lenient text-to-number readers and the reference-counted String, Array and
 * Dictionary. The number tests run texts through the free functions, and the table also runs them
 * through String's own methods. The container tests follow ownership by counting destructions and
 * by draining the autorelease pool, after which only references held elsewhere keep an object
 * alive. Misuse does not end the process: it raises engine::assertCount, so those tests compare
 * the count before and after the calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <map>
#include <random>
#include <string>

#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "tests/support/AutoreleasePoolDrain.h"

namespace {

using engine::Array;
using engine::Dictionary;
using engine::RefPtr;
using engine::String;

struct NumberCase {
    const char* text;
    int asInt;
    double asDouble;
};

class TextToNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(TextToNumber, ReadsTheLongestLeadingNumber) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(engine::textToInt(c.text), c.asInt);
    EXPECT_DOUBLE_EQ(engine::textToDouble(c.text), c.asDouble);
    // The expected float is the table's double rounded to float, so the table needs no third
    // column.
    EXPECT_FLOAT_EQ(engine::textToFloat(c.text), static_cast<float>(c.asDouble));
    String value{std::string(c.text)};
    EXPECT_EQ(value.intValue(), c.asInt);
    EXPECT_DOUBLE_EQ(value.doubleValue(), c.asDouble);
}

// The two expected columns can differ by more than a fraction: "1e3" gives the int 1, because
// integer reading stops at the e, and the double 1000. Several rows also part from strtod, which
// would accept leading whitespace, hexadecimal, nan and inf; here they give zero. A text without a
// number gives the same zero as "0", so callers cannot tell the two apart.
INSTANTIATE_TEST_SUITE_P(
    Table, TextToNumber,
    testing::Values(
        NumberCase{"12abc", 12, 12.0}, NumberCase{"abc", 0, 0.0}, NumberCase{"", 0, 0.0},
        NumberCase{"-7.25 s", -7, -7.25}, NumberCase{"+4", 4, 4.0}, NumberCase{"0.500000", 0, 0.5},
        NumberCase{".5", 0, 0.5}, NumberCase{"-.5", 0, -0.5}, NumberCase{"5.", 5, 5.0},
        NumberCase{"12.5.6", 12, 12.5},
        // Reals take an exponent, integers do not.
        NumberCase{"1e3", 1, 1000.0}, NumberCase{"2.5E-1", 2, 0.25}, NumberCase{"3E-1", 3, 0.3},
        NumberCase{"1e-05", 1, 1e-05}, NumberCase{"-1E+2", -1, -100.0}, NumberCase{".5e1", 0, 5.0},
        NumberCase{"1.5e-3x", 1, 0.0015}, NumberCase{"1e3.5", 1, 1000.0},
        // An exponent without digits is not part of the number.
        NumberCase{"1e", 1, 1.0}, NumberCase{"2E+", 2, 2.0}, NumberCase{"e3", 0, 0.0},
        NumberCase{".e3", 0, 0.0}, NumberCase{" 1e3", 0, 0.0}, NumberCase{"nan", 0, 0.0},
        NumberCase{"NaN", 0, 0.0}, NumberCase{"-nan", 0, 0.0}, NumberCase{"inf", 0, 0.0},
        NumberCase{"-infinity", 0, 0.0}, NumberCase{"0x1A", 0, 0.0}, NumberCase{" 3.5", 0, 0.0},
        NumberCase{"\t1", 0, 0.0}, NumberCase{"1,5", 1, 1.0}, NumberCase{"+-3", 0, 0.0},
        NumberCase{"-", 0, 0.0}, NumberCase{".", 0, 0.0}, NumberCase{"-.", 0, 0.0},
        NumberCase{"99999999999", INT_MAX, 99999999999.0},
        NumberCase{"-99999999999", INT_MIN, -99999999999.0}));

TEST(TextToNumber, LongTextIsReadWhole) {
    // The digits that matter come after 100 zeros, so a reader that looked only at a short prefix
    // would return 0.
    const std::string text = std::string(100, '0') + "42.25";
    EXPECT_EQ(engine::textToInt(text), 42);
    EXPECT_DOUBLE_EQ(engine::textToDouble(text), 42.25);
}

TEST(TextToNumber, OutOfRangeClampsToAFiniteLimit) {
    // Builds a 1 followed by 400 zeros, that is 1e400, while a double ends near 1.8e308.
    std::string huge(401, '0');
    huge[0] = '1';
    EXPECT_EQ(engine::textToDouble(huge), DBL_MAX);
    EXPECT_EQ(engine::textToDouble("-" + huge + ".5"), -DBL_MAX);
    EXPECT_EQ(engine::textToFloat(huge), FLT_MAX);
    EXPECT_EQ(engine::textToInt(huge), INT_MAX);
    // This is 1e-401, far below the smallest positive double of about 5e-324, so it becomes zero
    // rather than some smallest value.
    const std::string tiny = "0." + std::string(400, '0') + "1";
    EXPECT_EQ(engine::textToDouble(tiny), 0.0);
    EXPECT_EQ(engine::textToFloat(tiny), 0.0f);
    // The same through an exponent, whatever the digits before it.
    EXPECT_EQ(engine::textToDouble("1e400"), DBL_MAX);
    // The digits and the exponent have to be judged together: 0.0001e313 is 1e309 and too large,
    // and 1000e-330 further down is 1e-327 and too small.
    EXPECT_EQ(engine::textToDouble("0.0001e313"), DBL_MAX);
    EXPECT_EQ(engine::textToDouble("-2E99999999999999999999"), -DBL_MAX);
    EXPECT_EQ(engine::textToFloat("1e39"), FLT_MAX);
    // The int reader stops at the e, so there is nothing to clamp.
    EXPECT_EQ(engine::textToInt("1e400"), 1);
    EXPECT_EQ(engine::textToDouble("1e-400"), 0.0);
    EXPECT_EQ(engine::textToDouble("1000e-330"), 0.0);
    EXPECT_EQ(engine::textToFloat("1e-50"), 0.0f);
    // Zero stays zero under a huge exponent; clamping on the exponent alone would wrongly give
    // DBL_MAX.
    EXPECT_EQ(engine::textToDouble("0e99999"), 0.0);
}

// A counted object that reports its destruction.
struct Probe final : engine::Ref {
    // The counter belongs to the test and must outlive the probe, whose destructor writes to it.
    explicit Probe(int* deaths) : m_deaths(deaths) {}
    ~Probe() override { ++*m_deaths; }
    int* m_deaths;
};

TEST(Dictionary, AnswersQueriesForPresentAndAbsentKeys) {
    RefPtr<Dictionary> dictionary = Dictionary::create();
    EXPECT_EQ(dictionary->count(), 0u);
    EXPECT_TRUE(dictionary->allKeys().empty());
    EXPECT_EQ(dictionary->objectForKey("time"), nullptr);
    // Absent text reads as the empty string, which in turn reads as the number 0, so a caller can
    // parse a missing entry without a check of its own.
    EXPECT_EQ(dictionary->valueForKey("time"), "");
    EXPECT_EQ(engine::textToInt(dictionary->valueForKey("time")), 0);

    dictionary->setValue("time", "0.500000");
    dictionary->setObject("bgMusic", Dictionary::create());
    EXPECT_EQ(dictionary->valueForKey("time"), "0.500000");
    EXPECT_NE(dynamic_cast<String*>(dictionary->objectForKey("time")), nullptr);
    // A nested dictionary is an object but not text.
    EXPECT_NE(dictionary->dictionaryForKey("bgMusic"), nullptr);
    EXPECT_EQ(dictionary->valueForKey("bgMusic"), "");
    EXPECT_EQ(dictionary->dictionaryForKey("time"), nullptr);

    dictionary->setValue("time", "2.000000");  // replaces
    EXPECT_EQ(dictionary->count(), 2u);
    EXPECT_EQ(dictionary->valueForKey("time"), "2.000000");

    dictionary->removeObjectForKey("time");
    // Removing a key that is not there changes nothing.
    dictionary->removeObjectForKey("never there");
    EXPECT_EQ(dictionary->allKeys(), std::vector<std::string>{"bgMusic"});
}

TEST(Dictionary, IsSharedByReferenceAndReleasesItsValues) {
    int deaths = 0;
    RefPtr<Dictionary> holder = Dictionary::create();
    {
        // Copying the RefPtr adds a reference to the same dictionary; it does not copy the
        // entries.
        RefPtr<Dictionary> other = holder;
        other->setObject("probe", engine::makeRef<Probe>(&deaths));
        other->setObject("nested", Dictionary::create());
    }
    // Draining drops whatever references the pool still holds, so from here on holder alone has to
    // keep the dictionary and its values alive.
    engine::AutoreleasePool::drain();
    // The second holder saw the same object: its writes are visible here.
    ASSERT_EQ(holder->count(), 2u);
    EXPECT_EQ(deaths, 0);
    holder->setObject("probe", String::create("x"));  // the replaced value is released
    EXPECT_EQ(deaths, 1);
    holder->setObject("probe", engine::makeRef<Probe>(&deaths));
    // The last reference goes, the dictionary is destroyed and releases the second probe, which
    // brings the count from 1 to 2.
    holder.reset();
    EXPECT_EQ(deaths, 2);
}

TEST(Dictionary, RefusesNullAndItselfWithAnAssertion) {
    RefPtr<Dictionary> dictionary = Dictionary::create();
    const int before = engine::assertCount();
    dictionary->setObject("a", nullptr);
    // A dictionary that held itself would keep its own reference count above zero and never be
    // freed.
    dictionary->setObject("b", dictionary.get());
    EXPECT_EQ(engine::assertCount(), before + 2);
    EXPECT_EQ(dictionary->count(), 0u);
}

// Random stores, replacements and removals against std::map, through the sizes where the
// dictionary switches from scanning to its hash index and back.
TEST(Dictionary, BehavesLikeAMapUnderRandomEdits) {
    // The fixed seed makes the 20000 steps the same on every run.
    std::mt19937 random(7);
    RefPtr<Dictionary> dictionary = engine::makeRef<Dictionary>();
    std::map<std::string, std::string> model;
    for (int step = 0; step < 20000; ++step) {
        const std::string key = std::to_string(random() % 300);
        // Of ten outcomes, 0 to 5 store, 6 to 8 remove and 9 only compares whether the key is
        // present. Stores outnumber removals, so the dictionary tends to grow between clears.
        const int action = static_cast<int>(random() % 10);
        if (action < 6) {
            std::string text = "v";
            text += std::to_string(step);
            dictionary->setValue(key, text);
            model[key] = text;
        } else if (action < 9) {
            dictionary->removeObjectForKey(key);
            model.erase(key);
        } else {
            EXPECT_EQ(dictionary->objectForKey(key) != nullptr, model.count(key) == 1) << key;
        }
        // Every 97th step clears both sides with a chance of one in eight, about 26 times in the
        // run, so that growth from empty is repeated.
        if (step % 97 == 0 && !model.empty() && random() % 8 == 0) {
            dictionary->removeAllObjects();
            model.clear();
        }
    }
    ASSERT_EQ(dictionary->count(), model.size());
    for (const auto& [key, text] : model) EXPECT_EQ(dictionary->valueForKey(key), text) << key;
    std::vector<std::string> keys = dictionary->allKeys();
    // The dictionary's own key order is not checked; sorting brings the keys into the order in
    // which std::map lists them.
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> expected;
    for (const auto& entry : model) expected.push_back(entry.first);
    EXPECT_EQ(keys, expected);
}

TEST(Array, HoldsItsElementsInOrderAndRefusesBadIndexes) {
    RefPtr<Array> array = Array::create();
    array->addObject(String::create("a"));
    array->addObject(Dictionary::create());
    // After the drain the array's own references must be what keeps both elements alive.
    engine::AutoreleasePool::drain();
    ASSERT_EQ(array->count(), 2u);
    EXPECT_EQ(static_cast<String*>(array->objectAtIndex(0))->getString(), "a");
    EXPECT_NE(dynamic_cast<Dictionary*>(array->objectAtIndex(1)), nullptr);

    // Reading past the end, removing past the end and adding null each raise one assertion and
    // leave the two elements as they were.
    const int before = engine::assertCount();
    EXPECT_EQ(array->objectAtIndex(2), nullptr);
    array->removeObjectAtIndex(5);
    array->addObject(nullptr);
    EXPECT_EQ(engine::assertCount(), before + 3);
    // Removing the first element moves the dictionary from index 1 to index 0.
    array->removeObjectAtIndex(0);
    ASSERT_EQ(array->count(), 1u);
    EXPECT_NE(dynamic_cast<Dictionary*>(array->objectAtIndex(0)), nullptr);
}

TEST(String, CreateIsAutoreleased) {
    // The pool may already hold objects from earlier code, so only the increase is compared.
    const int pending = engine::AutoreleasePool::pendingCount();
    String* text = String::create("kept");
    EXPECT_EQ(engine::AutoreleasePool::pendingCount(), pending + 1);
    // This reference has to be taken before the drain; otherwise the pool would release the only
    // one and text would dangle. Afterwards the count is 1, held by kept alone.
    RefPtr<String> kept = text;
    engine::AutoreleasePool::drain();
    EXPECT_EQ(kept->referenceCount(), 1);
    EXPECT_EQ(kept->getString(), "kept");
}

}  // namespace
