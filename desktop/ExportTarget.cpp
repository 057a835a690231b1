/*
 * Guards the path an export writes to: one check before the work, and the same check again at
 * commit. Both functions return nothing on success. A failure's first value is 2 when what is at
 * the target forbids the export, 1 when the system reports another error.
 */
#include "desktop/ExportTarget.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace desktop {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

std::optional<TransferOutcome> refuseExportTarget(const std::string& path, bool replace) {
    struct stat status {};
    // lstat reports a symbolic link itself, where stat would follow it and show the file behind.
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return TransferOutcome{1, "cannot write " + path + ": " + std::strerror(errno)};
    }
    // Tested before replace, so a folder or a pipe never gets the advice to add --force.
    if (!S_ISREG(status.st_mode)) {
        return TransferOutcome{
            2, path + " is " + kindOf(status.st_mode) + "; an export replaces only a regular file"};
    }
    if (!replace) return TransferOutcome{2, path + " exists; add --force to replace it"};
    return std::nullopt;
}

std::optional<TransferOutcome> commitExport(engine::PendingFile& file, const std::string& path,
                                            bool replace) {
    // What the check before the export saw may have changed since: look again.
    if (auto refused = refuseExportTarget(path, replace)) {
        file.discard();
        return refused;
    }
    const auto existing =
        replace ? engine::PendingFile::Existing::replace : engine::PendingFile::Existing::keep;
    if (file.commit(existing)) return std::nullopt;
    // Something can still appear at the path after the second look; without replace, that gets the
    // same answer as the early check.
    if (errno == EEXIST) return TransferOutcome{2, path + " exists; add --force to replace it"};
    return TransferOutcome{1, "cannot write " + path + ": " + std::strerror(errno)};
}

}  // namespace desktop
