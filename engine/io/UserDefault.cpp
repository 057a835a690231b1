#include "engine/io/UserDefault.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistWriter.h"

namespace engine {

UserDefault::UserDefault(const FileUtils& files) : m_files(&files) {}

UserDefault::UserDefault(std::string filePath) : m_filePath(std::move(filePath)) {}

std::string UserDefault::filePath() {
    if (m_filePath.empty() && m_files) m_filePath = m_files->getWritablePath() + kFileName;
    return m_filePath;
}

void UserDefault::load() {
    if (m_values) return;
    m_values = makeRef<Dictionary>();
    const PlistReadResult result = PlistReader::readFile(filePath(), *m_values);
    if (result != PlistReadResult::ok && result != PlistReadResult::missing) {
        log("UserDefault: \"%s\" is unreadable; starting from empty settings", m_filePath.c_str());
    }
}

bool UserDefault::getBoolForKey(std::string_view key) {
    load();
    const std::string text = m_values->valueForKey(key);
    // Files written elsewhere may hold <true/> (read as "true") or a number.
    return text == "true" || text == "YES" || textToInt(text) != 0;
}

void UserDefault::setBoolForKey(std::string_view key, bool value) {
    load();
    m_values->setValue(key, value ? "true" : "false");
}

float UserDefault::getFloatForKey(std::string_view key) {
    load();
    return textToFloat(m_values->valueForKey(key));
}

void UserDefault::setFloatForKey(std::string_view key, float value) {
    load();
    // The shortest digits that read back as the same float, never with an exponent (which
    // the number reading of stored texts does not take); not-a-number and infinities store 0.
    if (!std::isfinite(value)) value = 0.0f;
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    m_values->setValue(key, std::string(text, written.ptr));
}

bool UserDefault::flush() {
    load();
    return PlistWriter::writeFile(*m_values, filePath());
}

}  // namespace engine
