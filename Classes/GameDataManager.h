#pragma once

#include <string>

#include "engine/base/Dictionary.h"

// The app's one door to its own data files in the writable folder: reads a property-list file
// into a dictionary, sets a value one or two levels deep in a dictionary, saves a dictionary,
// and deletes or renames a file. Every save replaces the file atomically, so a crash or a full
// disk leaves the old file whole. Delete and rename take bare file names only and act inside
// the writable folder; rename never replaces another file. The store keeps no state.
// Main thread only; needs engine::context().fileUtils.

class GameDataManager {
  public:
    // The single store, created on first use and never destroyed.
    static GameDataManager* getInstance();

    // A new, autoreleased dictionary with the content of the property list `fileName`: with
    // `isWritablePath` the file is the writable folder's, otherwise the name is resolved through
    // the resource lookup. Never null: a missing, unreadable or malformed file, or one whose
    // root is not a dictionary, gives an empty dictionary.
    engine::Dictionary* readPlist(const std::string& fileName, bool isWritablePath);

    // Stores `value` (text or dictionary) in `dic` under `key`, or, when `parentKey` is not
    // null, under `key` in the dictionary held under `parentKey`, which is created when absent.
    // In memory only; `path` is not used.
    void writePlistDataWitchDic(engine::Dictionary* dic, const std::string& path,
                                const char* parentKey, const std::string& key, engine::Ref* value);

    // Replaces the file at `fullPath` with `dic` as a property list. A null `dic` does
    // nothing. Failures are logged, not reported.
    void savePlistDataWitchDic(engine::Dictionary* dic, const std::string& fullPath);

    // Removes the writable folder's file `fileName` (a bare name); a missing file, or a name
    // with a folder in it, does nothing.
    void deletFile(const std::string& fileName);

    // Renames the writable folder's file `oldName` to `newName` (both bare names). Does nothing
    // when either name is not bare, `oldName` is missing or `newName` already exists.
    void renameFile(const std::string& oldName, const std::string& newName);

  private:
    GameDataManager() = default;
};
