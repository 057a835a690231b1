#pragma once

#include <optional>
#include <string>

#include "desktop/RecordTransfer.h"
#include "engine/io/AtomicFileWriter.h"

// The file an export writes. It is written under a temporary name beside it (created
// exclusively, so nothing planted there is written through) and put in place whole at the end.
// Something already at the target is refused unless the user allows replacing it, and even then
// only a regular file is ever replaced: never a link, a folder, a pipe or a device.

namespace desktop {

// Why the export to `path` must not start, or nothing when it may.
std::optional<TransferOutcome> refuseExportTarget(const std::string& path, bool replace);

// Puts the written `file` in place at `path`; the outcome of a failure, or nothing.
std::optional<TransferOutcome> commitExport(engine::PendingFile& file, const std::string& path,
                                            bool replace);

}  // namespace desktop
