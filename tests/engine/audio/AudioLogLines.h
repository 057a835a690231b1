#pragma once

#include <string>

// The number of the audio engine's own log lines in captured stderr; a decoder library may add
// notes of its own, which do not count.
inline int audioLogLines(const std::string& log) {
    int count = 0;
    for (std::size_t at = log.find("audio: "); at != std::string::npos;
         at = log.find("audio: ", at + 1)) {
        ++count;
    }
    return count;
}
