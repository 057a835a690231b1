#pragma once

#include <memory>
#include <string>

#include "engine/audio/Sound.h"

// Decodes a whole sound-effect file once and resamples it once to the device rate.

namespace engine {

// Returns the decoded sound, or null if the file is missing or cannot be decoded; a failure is
// logged in one line. Main thread (or any thread that is not the audio thread).
std::shared_ptr<const Sound> loadSound(const std::string& path, int deviceRate);

}  // namespace engine
