#pragma once

#include <atomic>

typedef struct _jack_client jack_client_t;

// Every JACK client of the program is opened and closed here. When the server has gone, the
// next jack_client_open that fails frees every client still open in the process, and closing
// one of those afterwards crashes; so before a client is opened, the clients of a server that
// has gone are closed (their slots then hold no client). Main thread, but for the shutdown
// flag, which JACK's thread sets.

namespace desktop::midi {

struct JackClientSlot {
    jack_client_t* client = nullptr;
    // Set when the server went away (shut down, or died) while the client was open.
    std::atomic<bool> serverGone{false};
};

// Opens a client named `name` into `slot` (which must hold none), without starting a server;
// nullptr when no server answers. The client is ready to be set up and activated.
jack_client_t* openJackClient(JackClientSlot& slot, const char* name);
// Closes the slot's client, if it holds one.
void closeJackClient(JackClientSlot& slot);

}  // namespace desktop::midi
