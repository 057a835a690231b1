// What text in every script costs: a label in Latin letters only (the baseline) beside a label
// mixing eight scripts and emoji, the first time (fontconfig's fallback list sorted, fallback
// fonts opened) and then again. Each label is measured and rasterised as a label does on a
// change of text.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/runtime/backends/FreeTypeTextRenderer.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsFor(FreeTypeTextRenderer& text, const std::string& label) {
    const Clock::time_point start = Clock::now();
    text.measureText(label, "Arial", 30);
    text.rasterizeText(label, "Arial", 30, 1.0f);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    const std::string latin = "Record End, Save File";
    const std::string mixed =
        "日本語のうた 中文 한국어 أغنية عربية שיר עברי Русская Ελληνικό "
        "🥁🎶👍🏽";
    FreeTypeTextRenderer text;
    const double firstLatin = millisecondsFor(text, latin);
    const double firstMixed = millisecondsFor(text, mixed);
    std::vector<double> latinRuns, mixedRuns;
    for (int i = 0; i < 200; ++i) {
        latinRuns.push_back(millisecondsFor(text, latin));
        mixedRuns.push_back(millisecondsFor(text, mixed));
    }
    std::printf("bench_text: one label, measured and rasterised at 30 px (ms)\n");
    std::printf("  %-40s first %7.2f  then (median of 200) %6.3f\n", "Latin only (baseline)",
                firstLatin, median(latinRuns));
    std::printf("  %-40s first %7.2f  then (median of 200) %6.3f\n", "eight scripts and emoji",
                firstMixed, median(mixedRuns));
    std::printf("  font faces open after both: %zu\n", text.openFontCount());
    return 0;
}
