/*
 * Reads and writes the app's settings through the store in the engine context. The store is looked
 * up again on each access, and a missing one is reported under the name of the calling accessor.
 * Reads then give false or zero and writes do nothing. Setters do not flush, so a caller that
 * needs its changes durable calls flush() after them.
 */
#include "SettingsKeys.h"

#include <cstdio>

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"

namespace SettingsKeys {

namespace {
// May return null after the report, so callers test the pointer before using it.
engine::UserDefault* settings(const char* caller) {
    engine::UserDefault* userDefault = engine::context().userDefault;
    if (!userDefault) engine::logAssert(caller, "no stored settings in the engine context");
    return userDefault;
}
}  // namespace

std::string drumVolumeKey(int padIndex) {
    // Large enough for any int: 11 characters of prefix, at most 11 for the number ("-2147483648")
    // and the terminator make 23.
    char key[32];
    std::snprintf(key, sizeof key, "drumVolume_%d", padIndex);
    return key;
}

// Tells a stored false or 0 from a key never written, which the typed getters cannot.
bool hasStoredValue(const std::string& key) {
    engine::UserDefault* store = settings("SettingsKeys::hasStoredValue()");
    return store && store->hasValueForKey(key);
}

bool isHaveSaveFileXml() {
    engine::UserDefault* store = settings("SettingsKeys::isHaveSaveFileXml()");
    return store && store->getBoolForKey(kIsHaveSaveFileXml);
}

void setHaveSaveFileXml(bool value) {
    if (engine::UserDefault* store = settings("SettingsKeys::setHaveSaveFileXml()")) {
        store->setBoolForKey(kIsHaveSaveFileXml, value);
    }
}

float drumVolume(int padIndex) {
    engine::UserDefault* store = settings("SettingsKeys::drumVolume()");
    return store ? store->getFloatForKey(drumVolumeKey(padIndex)) : 0.0f;
}

void setDrumVolume(int padIndex, float volume) {
    if (engine::UserDefault* store = settings("SettingsKeys::setDrumVolume()")) {
        store->setFloatForKey(drumVolumeKey(padIndex), volume);
    }
}

float bgVolume() {
    engine::UserDefault* store = settings("SettingsKeys::bgVolume()");
    return store ? store->getFloatForKey(kBgVolume) : 0.0f;
}

void setBgVolume(float volume) {
    if (engine::UserDefault* store = settings("SettingsKeys::setBgVolume()")) {
        store->setFloatForKey(kBgVolume, volume);
    }
}

bool flush() {
    engine::UserDefault* store = settings("SettingsKeys::flush()");
    return store && store->flush();
}

}  // namespace SettingsKeys
