/*
 * Keeps a list of the slots with an open client, so that opening one can first close those whose
 * server has gone; one mutex covers both opening and closing.
 */
#include "desktop/midi/JackClient.h"

#include <jack/jack.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace desktop::midi {

namespace {

// libjack prints its own lines when no server answers; the program says it in its own words.
void ignoreJackMessage(const char*) {}

std::mutex g_mutex;
std::vector<JackClientSlot*>& openSlots() {
    static std::vector<JackClientSlot*> slots;
    return slots;
}

void onShutdown(void* slot) {
    static_cast<JackClientSlot*>(slot)->serverGone = true;
}

// The caller holds g_mutex. A slot without a client passes through unchanged, so closing twice
// does no harm.
void closeLocked(JackClientSlot& slot) {
    if (slot.client) jack_client_close(slot.client);
    slot.client = nullptr;
    std::erase(openSlots(), &slot);
}

}  // namespace

jack_client_t* openJackClient(JackClientSlot& slot, const char* name) {
    std::lock_guard lock(g_mutex);
    if (slot.client) closeLocked(slot);
    // A copy, because closeLocked erases from the list that would otherwise be walked.
    const std::vector<JackClientSlot*> open = openSlots();
    for (JackClientSlot* other : open) {
        if (other->serverGone) closeLocked(*other);
    }
    jack_set_error_function(&ignoreJackMessage);
    jack_set_info_function(&ignoreJackMessage);
    slot.serverGone = false;
    slot.client = jack_client_open(name, JackNoStartServer, nullptr);
    if (!slot.client) return nullptr;
    // JACK keeps the slot's address, so the slot must not move or die before its client is closed.
    jack_on_shutdown(slot.client, &onShutdown, &slot);
    openSlots().push_back(&slot);
    return slot.client;
}

void closeJackClient(JackClientSlot& slot) {
    std::lock_guard lock(g_mutex);
    closeLocked(slot);
}

}  // namespace desktop::midi
