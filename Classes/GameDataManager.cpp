/*
 * Moves property lists between files and dictionaries and tidies the files in the writable folder.
 * A change is a round of three calls: read a dictionary, set values in it, save it; nothing
 * reaches the disk before the save. Failures end in a log line or an assertion message and an
 * early return, so a caller cannot tell from the result that something went wrong.
 */
#include "GameDataManager.h"

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistWriter.h"

namespace {
// `caller` names the public method in the message, as the helper itself would say nothing useful.
engine::FileUtils* files(const char* caller) {
    engine::FileUtils* fileUtils = engine::context().fileUtils;
    if (!fileUtils) engine::logAssert(caller, "no file service in the engine context");
    return fileUtils;
}
}  // namespace

GameDataManager* GameDataManager::getInstance() {
    static GameDataManager* instance = new GameDataManager();
    return instance;
}

engine::Dictionary* GameDataManager::readPlist(const std::string& fileName, bool isWritablePath) {
    // Made before any check, so every way out returns a dictionary, if only an empty one.
    engine::Dictionary* dictionary = engine::Dictionary::create();
    engine::FileUtils* fileUtils = files("GameDataManager::readPlist()");
    if (!fileUtils || fileName.empty()) return dictionary;
    const std::string path = isWritablePath ? fileUtils->getWritablePath() + fileName
                                            : fileUtils->fullPathForFilename(fileName);
    // An empty path means the lookup gave no file, so the dictionary stays empty.
    if (!path.empty()) engine::PlistReader::readFile(path, *dictionary);
    return dictionary;
}

void GameDataManager::writePlistDataWitchDic(engine::Dictionary* dic, const std::string& /*path*/,
                                             const char* parentKey, const std::string& key,
                                             engine::Ref* value) {
    if (!dic || !value) {
        engine::logAssert("GameDataManager::writePlistDataWitchDic()", "null %s for key \"%s\"",
                          dic ? "value" : "dictionary", key.c_str());
        return;
    }
    if (!parentKey) {
        dic->setObject(key, value);
        return;
    }
    // With parent key "a" and key "b" the value ends up at dic["a"]["b"]; an existing "a" keeps
    // its other entries.
    engine::Ref* existing = dic->objectForKey(parentKey);
    engine::Dictionary* parent = dynamic_cast<engine::Dictionary*>(existing);
    if (existing && !parent) {
        // Replacing the text would lose it; the caller mixed up its keys.
        engine::logAssert("GameDataManager::writePlistDataWitchDic()",
                          "\"%s\" holds a value that is not a dictionary", parentKey);
        return;
    }
    if (!parent) {
        parent = engine::Dictionary::create();
        // The new parent goes into `dic` first and is filled below, which relies on `dic` holding
        // this very object and not a copy.
        dic->setObject(parentKey, parent);
    }
    parent->setObject(key, value);
}

void GameDataManager::savePlistDataWitchDic(engine::Dictionary* dic, const std::string& fullPath) {
    if (!dic) return;
    engine::PlistWriter::writeFile(*dic, fullPath);
}

void GameDataManager::deletFile(const std::string& fileName) {
    // Checked before the name is joined to the folder, since a name with a folder part could lead
    // out of the writable folder.
    if (!engine::FileUtils::isBareFileName(fileName)) {
        engine::log("GameDataManager::deletFile: \"%s\" is not a bare file name; ignored",
                    fileName.c_str());
        return;
    }
    engine::FileUtils* fileUtils = files("GameDataManager::deletFile()");
    if (!fileUtils) return;
    fileUtils->removeFile(fileUtils->getWritablePath() + fileName);
}

void GameDataManager::renameFile(const std::string& oldName, const std::string& newName) {
    // Both names must pass, or a file could be moved into or out of the folder.
    if (!engine::FileUtils::isBareFileName(oldName) ||
        !engine::FileUtils::isBareFileName(newName)) {
        engine::log(
            "GameDataManager::renameFile: \"%s\" -> \"%s\" is not a pair of bare file "
            "names; ignored",
            oldName.c_str(), newName.c_str());
        return;
    }
    // Without this, a file renamed to its own name would find that name taken and log a failure.
    if (oldName == newName) return;
    engine::FileUtils* fileUtils = files("GameDataManager::renameFile()");
    if (!fileUtils) return;
    const std::string folder = fileUtils->getWritablePath();
    // The check for a taken name belongs to the rename call itself; a false result does not say
    // which of the two causes applied, so the message names both.
    if (!fileUtils->renameFileNoReplace(folder + oldName, folder + newName)) {
        engine::log(
            "GameDataManager::renameFile: \"%s\" not renamed to \"%s\" (missing, or the "
            "new name is taken)",
            oldName.c_str(), newName.c_str());
    }
}
