#pragma once

// A name for a JACK server of a test's or a bench's own, from a small pool shared by every run
// on the machine ("drumkit-jack-0" to "drumkit-jack-3"), held with a lock file while the server
// lives. JACK keeps each server in a machine-wide registry of eight entries; the entry of a
// server that died without leaving it is only ever reclaimed by a server of the same name, so
// names of their own (a process id in them) fill the registry for good after a few killed runs
// ("Too many servers already active"). From the pool, a name left behind is taken up again by
// the next server under it, and at most four of our servers run at once, whatever runs beside.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

class JackServerSlot {
  public:
    static constexpr int kSlots = 4;

    // Waits up to `patience` for a free name; name() is empty when none came free.
    explicit JackServerSlot(std::chrono::seconds patience = std::chrono::seconds(120)) {
        const auto end = std::chrono::steady_clock::now() + patience;
        do {
            for (int slot = 0; slot < kSlots; ++slot) {
                const std::string lock = "/tmp/drumkit-jack-" + std::to_string(slot) + ".lock";
                // Not close-on-exec: the server inherits it, so a server that outlives its
                // starter keeps its name to itself. Read-only: any user may take the lock.
                const int fd = ::open(lock.c_str(), O_RDONLY | O_CREAT, 0644);
                if (fd < 0) continue;
                if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                    m_fd = fd;
                    m_name = "drumkit-jack-" + std::to_string(slot);
                    return;
                }
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        } while (std::chrono::steady_clock::now() < end);
    }
    ~JackServerSlot() {
        if (m_fd >= 0) ::close(m_fd);
    }
    JackServerSlot(const JackServerSlot&) = delete;
    JackServerSlot& operator=(const JackServerSlot&) = delete;

    const std::string& name() const { return m_name; }

  private:
    int m_fd = -1;
    std::string m_name;
};
