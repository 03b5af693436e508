/*
 * Maps errno to a smaller set of Win32 codes, so several causes can share one code and the errno
 * cannot be recovered from it.
 */
#include "platform/Win32Errors.h"

#include <cerrno>

namespace platform {

uint32_t Win32ErrorFromErrno(int error)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_DIRECTORY;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EINVAL:
    case ENAMETOOLONG:
        return ERROR_BAD_PATHNAME;
    case EIO:
        return ERROR_IO_DEVICE;
    // An unlisted errno such as EBUSY still counts as a failure, never as ERROR_SUCCESS.
    default:
        return ERROR_GEN_FAILURE;
    }
}

} // namespace platform
