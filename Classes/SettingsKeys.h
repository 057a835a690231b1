#pragma once

#include <string>

// The stored settings keys and typed accessors over engine::context().userDefault. A key that
// was never written reads as false / 0.0f; values are read afresh on every call.
// Main thread only.

namespace SettingsKeys {

// First-run marker (bool): true once the first-run defaults have been written.
inline constexpr const char* kIsHaveSaveFileXml = "isHaveSaveFileXml";
// Background-music volume (float, 0.0 to 1.0).
inline constexpr const char* kBgVolume = "bgVolume";

// The volume key of a pad: "drumVolume_%d" with the pad index (0 to 9).
std::string drumVolumeKey(int padIndex);

// True when `key` holds a stored value (a damaged settings file may have kept some).
bool hasStoredValue(const std::string& key);

bool isHaveSaveFileXml();
void setHaveSaveFileXml(bool value);
// The stored volume of pad `padIndex`.
float drumVolume(int padIndex);
void setDrumVolume(int padIndex, float volume);
float bgVolume();
void setBgVolume(float volume);
// Makes the settings written so far durable; false when the file could not be written.
bool flush();

}  // namespace SettingsKeys
