/*
 * Turns one logical line into shaping runs in display order. visualRuns first gets a bidi level
 * for every code point, then walks the line once, extending the last run or opening a new one,
 * while a parallel vector keeps each run's level. reorderForDisplay finally permutes both vectors
 * together, leaving the text inside each run untouched.
 */
#include "engine/runtime/backends/TextRuns.h"

#include <fribidi.h>

#include <algorithm>

#include "engine/runtime/backends/UnicodeText.h"

namespace engine {

namespace {

std::vector<FriBidiLevel> embeddingLevels(const std::u32string& line) {
    const auto length = static_cast<FriBidiStrIndex>(line.size());
    std::vector<FriBidiChar> chars(line.begin(), line.end());
    std::vector<FriBidiCharType> types(line.size());
    std::vector<FriBidiBracketType> brackets(line.size());
    std::vector<FriBidiLevel> levels(line.size(), 0);
    fribidi_get_bidi_types(chars.data(), length, types.data());
    // Reads the types filled in just above, so the order of these two calls matters.
    fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                            levels.data()) == 0) {
        // FriBidi returns 0 on failure; the line then counts as plain left to right.
        std::fill(levels.begin(), levels.end(), FriBidiLevel(0));
    }
    return levels;
}

// Reverses every maximal sequence of runs at or above each level, from the highest level down to
// the lowest odd one.
void reorderForDisplay(std::vector<TextRun>& runs, std::vector<FriBidiLevel>& levels) {
    if (runs.empty()) return;
    const FriBidiLevel highest = *std::max_element(levels.begin(), levels.end());
    // Starts above every level, so a line with no odd level skips the loop below.
    FriBidiLevel lowestOdd = highest + 1;
    for (FriBidiLevel level : levels) {
        if (level % 2 == 1) lowestOdd = std::min(lowestOdd, level);
    }
    // Runs A B C D at levels 0 1 2 1: level 2 reverses C alone, level 1 reverses B C D, giving A D
    // C B.
    for (int level = highest; level >= lowestOdd; --level) {
        size_t i = 0;
        while (i < runs.size()) {
            if (levels[i] < level) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < runs.size() && levels[end] >= level) ++end;
            std::reverse(runs.begin() + static_cast<long>(i),
                         runs.begin() + static_cast<long>(end));
            // Levels move with their runs, since the next lower pass tests them by position.
            std::reverse(levels.begin() + static_cast<long>(i),
                         levels.begin() + static_cast<long>(end));
            i = end;
        }
    }
}

}  // namespace

std::vector<TextRun> visualRuns(const std::u32string& line, const FaceChooser& faceFor) {
    if (line.empty()) return {};
    const std::vector<FriBidiLevel> levels = embeddingLevels(line);

    std::vector<TextRun> runs;
    std::vector<FriBidiLevel> runLevels;
    int previousFace = -1;
    for (size_t i = 0; i < line.size(); ++i) {
        const char32_t cp = line[i];
        // The character after a zero width joiner also keeps the face, so a joined emoji sequence
        // isn't split between fonts.
        const bool joined = i > 0 && (joinsPrevious(cp) || line[i - 1] == 0x200D);
        const int face = joined ? previousFace : faceFor(line, i, previousFace);
        const std::string script = scriptTag(cp);
        const bool rightToLeft = levels[i] % 2 == 1;
        // Compares levels, not just directions: 0 and 2 both read left to right but reorder
        // differently.
        const bool continues =
            !runs.empty() && runs.back().face == face && runLevels.back() == levels[i] &&
            (script.empty() || runs.back().script.empty() || runs.back().script == script);
        if (!continues) {
            runs.push_back({{}, face, rightToLeft, {}});
            runLevels.push_back(levels[i]);
        }
        runs.back().text.push_back(cp);
        // A run opened by a space or digit takes the first real script that follows.
        if (runs.back().script.empty()) runs.back().script = script;
        previousFace = face;
    }
    reorderForDisplay(runs, runLevels);
    return runs;
}

}  // namespace engine
