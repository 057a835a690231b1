#pragma once

#include <functional>
#include <string>
#include <vector>

// Splits one line of text into runs that one font can shape in one go: the same font face, the
// same direction and the same script, put in the order they show from left to right (the
// Unicode bidirectional algorithm, through FriBidi; the paragraph's direction is that of its
// first letter). Within a right-to-left run the characters stay in logical order: the shaper
// lays them out right to left. Any thread.

namespace engine {

struct TextRun {
    std::u32string text;  // logical order
    int face = 0;         // as chosen by the caller's face function
    bool rightToLeft = false;
    std::string script;  // ISO 15924 tag; "" when the run has only shared characters
};

// The face for the character at `index` of `line`, which begins a cluster; `previousFace` is the
// face of the character before it (-1 at the start). Characters that join the one before them
// (marks, joiners, selectors) take its face without asking.
using FaceChooser = std::function<int(const std::u32string& line, size_t index, int previousFace)>;

std::vector<TextRun> visualRuns(const std::u32string& line, const FaceChooser& faceFor);

}  // namespace engine
