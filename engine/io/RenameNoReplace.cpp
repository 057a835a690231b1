#include "engine/io/RenameNoReplace.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2 and RENAME_NOREPLACE, where the C library has them
#include <unistd.h>

#include <cerrno>

namespace engine {

namespace {

// errno values that mean "this way is not offered here", not "this move is refused".
bool notOffered(int error) {
    return error == EINVAL || error == ENOSYS || error == EPERM || error == EMLINK ||
           error == EOPNOTSUPP || error == ENOTSUP || error == EXDEV;
}

bool byRenameFlag(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0;
#else
    (void)from;
    (void)to;
    errno = ENOSYS;
    return false;
#endif
}

bool byHardLink(const char* from, const char* to) {
    if (::link(from, to) != 0) return false;
    if (::unlink(from) == 0) return true;
    const int error = errno;
    ::unlink(to);
    errno = error;
    return false;
}

// The empty file claims the name as O_EXCL does, so a rename over it replaces only our own file.
bool byPlaceholder(const char* from, const char* to) {
    if (::access(from, F_OK) != 0) return false;
    const int fd = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    if (::rename(from, to) == 0) return true;
    const int error = errno;
    ::unlink(to);
    errno = error;
    return false;
}

}  // namespace

bool renameNoReplace(const char* from, const char* to, NoReplaceWay way) {
    switch (way) {
        case NoReplaceWay::renameFlag:
            return byRenameFlag(from, to);
        case NoReplaceWay::hardLink:
            return byHardLink(from, to);
        case NoReplaceWay::placeholder:
            return byPlaceholder(from, to);
        case NoReplaceWay::best:
            break;
    }
    if (byRenameFlag(from, to)) return true;
    if (!notOffered(errno)) return false;
    if (byHardLink(from, to)) return true;
    if (!notOffered(errno)) return false;
    return byPlaceholder(from, to);
}

}  // namespace engine
