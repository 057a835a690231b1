#pragma once

#include <cstdarg>

// Developer log lines on stderr. Main thread or loader threads; never the audio callback.

namespace engine {

// Writes one line, printf-style.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reports misuse of an API: the message names the function; execution goes on.
void logAssert(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Counts logAssert calls, so tests can see that an assertion was reported.
int assertCount();

}  // namespace engine
