/*
 * Asks the engine's file utilities for the path on each call.
 */
#include "WritableFolder.h"

#include "engine/base/Context.h"
#include "engine/io/FileUtils.h"

std::string writableFolder() {
    engine::FileUtils* files = engine::context().fileUtils;
    return files ? files->getWritablePath() : std::string();
}
