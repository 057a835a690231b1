/*
 * Turns playback times into clock text and a progress percentage.
 */
#include "TimeText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string convertTimesToStr(double seconds) {
    // The bound also keeps the hours within an int: 10^12 / 3600 is about 277.8 million.
    double x = std::isnan(seconds) ? 0.0 : std::clamp(seconds, -1e12, 1e12);
    const int h = static_cast<int>(x / 3600);
    // For 3725.9 seconds: h = 1, r = 125.9, m = 2, s = 5, giving "01:02:05".
    const double r = x - h * 3600.0;
    const int m = static_cast<int>(r / 60);
    const int s = static_cast<int>(r - m * 60.0);
    char text[64];
    if (h != 0) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d", m, s);
    }
    return text;
}

float musicProgressPercent(double positionSeconds, double lengthSeconds) {
    if (!(lengthSeconds > 0) || std::isnan(positionSeconds)) return 0.0f;
    const double percent = positionSeconds / lengthSeconds * 100.0;
    // Infinity divided by infinity is not a number, hence the second check.
    return static_cast<float>(std::isnan(percent) ? 0.0 : std::clamp(percent, 0.0, 100.0));
}
