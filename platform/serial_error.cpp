/*
 * Turns a Linux errno into the Windows error number for the same failure, and such a number into
 * its English system text. Both are plain switches without state. Each code the first returns has
 * a text in the second, so a mapping to a new code needs a case in both.
 */
#include "platform/serial_error.h"

#include <cerrno>

namespace pos::platform {

// Expects a positive errno. The -errno from a backend's read_now or write_now must be negated
// first: -EBUSY would reach the default and give 31 instead of 5.
std::uint32_t win32_error_from_errno(int err, ErrnoContext context) {
    switch (err) {
        case 0: return kErrorSuccess;
        case ENOENT: return kErrorFileNotFound;
        case ENOTDIR: return kErrorPathNotFound;
        case EMFILE:
        case ENFILE: return kErrorTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EBUSY:
        // EAGAIN is the same number on Linux, so adding it as a case of its own would not compile.
        case EWOULDBLOCK: return kErrorAccessDenied;  // a port in use is refused this way
        case EBADF: return kErrorInvalidHandle;
        case ENOMEM: return kErrorNotEnoughMemory;
        case EINVAL: return kErrorInvalidParameter;
        case ENOTTY:
        case ENOSYS: return kErrorInvalidFunction;
        case EOPNOTSUPP: return kErrorNotSupported;
        case ECANCELED: return kErrorOperationAborted;
        case ETIMEDOUT: return kErrorTimeout;
        case EIO:
        case ENXIO:
        case ENODEV:
            // EIO gives 2 at open but 31 in a transfer, the default context.
            return context == ErrnoContext::kOpen ? kErrorFileNotFound : kErrorGenFailure;
        default: return kErrorGenFailure;
    }
}

std::string win32_error_message(std::uint32_t code) {
    switch (code) {
        case kErrorSuccess: return "The operation completed successfully.";
        case kErrorInvalidFunction: return "Incorrect function.";
        case kErrorFileNotFound: return "The system cannot find the file specified.";
        case kErrorPathNotFound: return "The system cannot find the path specified.";
        case kErrorTooManyOpenFiles: return "The system cannot open the file.";
        case kErrorAccessDenied: return "Access is denied.";
        case kErrorInvalidHandle: return "The handle is invalid.";
        case kErrorNotEnoughMemory: return "Not enough storage is available to process this command.";
        case kErrorGenFailure: return "A device attached to the system is not functioning.";
        case kErrorNotSupported: return "The request is not supported.";
        case kErrorInvalidParameter: return "The parameter is incorrect.";
        case kErrorOperationAborted:
            return "The I/O operation has been aborted because of either a thread exit or an application request.";
        case kErrorTimeout: return "This operation returned because the timeout period expired.";
        // 996 and 997 have constants but no text, so they come out empty too.
        default: return {};
    }
}

}  // namespace pos::platform
