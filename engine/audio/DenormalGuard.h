#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

// For the duration of a scope, floating-point results too small to be normal numbers become
// zero (flush to zero, and such inputs count as zero): a decaying sound or filter then never
// drops into the slow arithmetic of denormals. The caller's mode comes back at the end.

namespace engine {

class DenormalGuard {
  public:
#if defined(__x86_64__) || defined(__i386__)
    static constexpr unsigned kFlushBits = 0x8040;  // FTZ (bit 15) and DAZ (bit 6) of MXCSR
    DenormalGuard() : m_saved(_mm_getcsr()) {
        _mm_setcsr(m_saved | kFlushBits);
    }
    ~DenormalGuard() {
        _mm_setcsr(m_saved);
    }
    static bool flushing() {
        return (_mm_getcsr() & kFlushBits) == kFlushBits;
    }

  private:
    unsigned m_saved;
#elif defined(__aarch64__)
    static constexpr uint64_t kFlushBits = uint64_t{1} << 24;  // FZ of FPCR
    DenormalGuard() {
        asm volatile("mrs %0, fpcr" : "=r"(m_saved));
        const uint64_t flushed = m_saved | kFlushBits;
        asm volatile("msr fpcr, %0" : : "r"(flushed));
    }
    ~DenormalGuard() {
        asm volatile("msr fpcr, %0" : : "r"(m_saved));
    }
    static bool flushing() {
        uint64_t mode;
        asm volatile("mrs %0, fpcr" : "=r"(mode));
        return (mode & kFlushBits) != 0;
    }

  private:
    uint64_t m_saved;
#else
    // No flush mode to set (WebAssembly's arithmetic always keeps denormals): the guard does
    // nothing, and the mixer's results are the same, only slower on denormals.
    DenormalGuard() = default;
    static bool flushing() {
        return false;
    }
#endif
  public:
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;
};

}  // namespace engine
