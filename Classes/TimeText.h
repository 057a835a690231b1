#pragma once

#include <string>

// The time text of the music player and the recording library: the whole hours, minutes and
// seconds of `seconds`, each "%02d", as "mm:ss", or "hh:mm:ss" when the hours are not 0.
// Each part truncates toward zero; a time that is not a number reads as 0, and one beyond 10^12
// seconds either way is held there. Any thread.
std::string convertTimesToStr(double seconds);

// The music player's progress bar: position / length × 100, held to 0..100; 0 for a length
// that is 0, negative or not a number (such a song ends at its first frame). Any thread.
float musicProgressPercent(double positionSeconds, double lengthSeconds);
