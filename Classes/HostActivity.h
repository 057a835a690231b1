#pragma once

// The class path of the host activity, in the slash-separated JNI form; every call to the host
// names this class.
constexpr const char* kHostActivityClassPath = "org/drumkit/app/DrumKitActivity";

// The host's gift count ("getGiftNum"; 0 when the host lacks it). Main thread only.
int hostGiftCount();
