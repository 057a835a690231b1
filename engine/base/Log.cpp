/*
 * Formats messages to stderr under one mutex, so that lines logged by two threads do not mix, and
 * counts the assertions among them.
 */
#include "engine/base/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
std::mutex g_logMutex;
// Atomic because it is raised and read outside the log mutex.
std::atomic<int> g_assertCount{0};
}  // namespace

void log(const char* format, ...) {
    std::lock_guard lock(g_logMutex);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void logAssert(const char* source, const char* format, ...) {
    ++g_assertCount;
    std::lock_guard lock(g_logMutex);
    std::fprintf(stderr, "Assert failed (%s): ", source);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

int assertCount() {
    return g_assertCount.load();
}

}  // namespace engine
