#include "engine/io/UserDefault.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/base/Log.h"
#include "engine/base/NumberText.h"
#include "engine/base/String.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistScalar.h"
#include "engine/io/PlistWriter.h"

namespace engine {

UserDefault::UserDefault(const FileUtils& files) : m_files(&files) {}

UserDefault::UserDefault(std::string filePath) : m_filePath(std::move(filePath)) {}

std::string UserDefault::filePath() {
    if (m_filePath.empty() && m_files) m_filePath = m_files->getWritablePath() + kFileName;
    return m_filePath;
}

namespace {

// Moves `path` to "<path>.<what>-<local date and time>" (with "-2", "-3", ... when taken),
// never over another file. The new path, or "" when it could not be moved.
std::string moveAside(const std::string& path, const char* what) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    const std::string base = path + "." + what + "-" + stamp;
    const FileUtils files;
    for (int attempt = 1; attempt < 100; ++attempt) {
        const std::string target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (files.renameFileNoReplace(path, target)) return target;
        if (::access(target.c_str(), F_OK) != 0)
            break;  // failed for another reason than a taken name
    }
    return {};
}

}  // namespace

void UserDefault::load() {
    if (m_values) return;
    m_values = makeRef<Dictionary>();
    const std::string path = filePath();
    const PlistReadResult result =
        PlistReader::readFile(path, *m_values, PlistDamage::keepReadable);
    if (result == PlistReadResult::ok || result == PlistReadResult::missing) return;
    // The file was moved aside: the next flush writes every value held.
    m_rewriteAll = true;
    if (result == PlistReadResult::unreadable) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        const int error = fd < 0 ? errno : EIO;
        if (fd >= 0) ::close(fd);
        m_keptAside = moveAside(path, "unreadable");
        std::fprintf(stderr,
                     "drumkit: the settings file \"%s\" cannot be read (%s); %s, and the "
                     "settings start from their defaults\n",
                     path.c_str(), std::strerror(error),
                     m_keptAside.empty() ? "it could not be moved aside"
                                         : ("it is kept as \"" + m_keptAside + "\"").c_str());
        return;
    }
    m_keptAside = moveAside(path, "damaged");
    std::fprintf(stderr,
                 "drumkit: the settings file \"%s\" is damaged; %zu value(s) could be read and "
                 "are kept, %s\n",
                 path.c_str(), m_values->count(),
                 m_keptAside.empty() ? "the file could not be moved aside"
                                     : ("the file is kept as \"" + m_keptAside + "\"").c_str());
}

bool UserDefault::getBoolForKey(std::string_view key) {
    load();
    const std::string text = m_values->valueForKey(key);
    // Files written elsewhere may hold <true/> (read as "true") or a number.
    return text == "true" || text == "YES" || textToInt(text) != 0;
}

bool UserDefault::hasValueForKey(std::string_view key) {
    load();
    return m_values->objectForKey(key) != nullptr;
}

namespace {

bool isWhole(const std::string& number) {
    return number.find('.') == std::string::npos;
}

// The value to store for a changed setting: in the element its key had when that element can
// hold it, else as a String. A float that was a whole <integer> and is no longer whole goes
// to <real>.
RefPtr<Ref> settingValue(const Ref* old, std::string text, bool isBool) {
    const auto* scalar = dynamic_cast<const PlistScalar*>(old);
    if (!scalar) return makeRef<String>(std::move(text));
    const bool yes = text == "true";
    switch (scalar->element()) {
        case PlistElement::boolean:
            if (isBool) return makeRef<PlistScalar>(PlistElement::boolean, std::move(text));
            break;
        case PlistElement::integer:
            if (isBool) return makeRef<PlistScalar>(PlistElement::integer, yes ? "1" : "0");
            return makeRef<PlistScalar>(isWhole(text) ? PlistElement::integer : PlistElement::real,
                                        std::move(text));
        case PlistElement::real:
            if (isBool) return makeRef<PlistScalar>(PlistElement::real, yes ? "1" : "0");
            return makeRef<PlistScalar>(PlistElement::real, std::move(text));
        case PlistElement::date:
        case PlistElement::data:
            break;
    }
    return makeRef<String>(std::move(text));
}

bool sameValue(const Ref* a, const Ref* b) {
    const auto* aText = dynamic_cast<const String*>(a);
    const auto* bText = dynamic_cast<const String*>(b);
    if (!aText || !bText || aText->getString() != bText->getString()) return false;
    const auto* aScalar = dynamic_cast<const PlistScalar*>(a);
    const auto* bScalar = dynamic_cast<const PlistScalar*>(b);
    if (!aScalar || !bScalar) return !aScalar && !bScalar;
    return aScalar->element() == bScalar->element();
}

}  // namespace

void UserDefault::store(std::string_view key, std::string text, bool isBool) {
    load();
    Ref* old = m_values->objectForKey(key);
    RefPtr<Ref> value = settingValue(old, std::move(text), isBool);
    if (old && sameValue(old, value.get())) return;  // unchanged: nothing to write
    m_values->setObject(key, std::move(value));
    m_changed.insert(std::string(key));
}

void UserDefault::setBoolForKey(std::string_view key, bool value) {
    store(key, value ? "true" : "false", true);
}

float UserDefault::getFloatForKey(std::string_view key) {
    load();
    return textToFloat(m_values->valueForKey(key));
}

void UserDefault::setFloatForKey(std::string_view key, float value) {
    load();
    // The shortest digits that read back as the same float, as a plain decimal (as the
    // program has always written them); not-a-number and infinities store 0.
    if (!std::isfinite(value)) value = 0.0f;
    store(key, shortestPlainText(value), false);
}

bool UserDefault::flush() {
    load();
    if (m_changed.empty() && !m_rewriteAll) return true;
    // The file as it is now, with this run's changes on top: an edit made to the file while the
    // program runs keeps every value the program did not change.
    const std::string path = filePath();
    RefPtr<Dictionary> onDisk = makeRef<Dictionary>();
    if (!m_rewriteAll &&
        PlistReader::readFile(path, *onDisk, PlistDamage::keepReadable) == PlistReadResult::ok) {
        for (const std::string& key : m_changed) {
            if (Ref* value = m_values->objectForKey(key))
                onDisk->setObject(key, RefPtr<Ref>(value));
        }
        m_values = onDisk;
    }
    if (!PlistWriter::writeFile(*m_values, path)) return false;
    m_changed.clear();
    m_rewriteAll = false;
    return true;
}

}  // namespace engine
