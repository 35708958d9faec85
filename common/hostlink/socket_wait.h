// Waiting for a count of bytes to be waiting on a socket, by readiness rather than by polling
// the count in a sleep loop. A peer that closes ends the wait at once instead of at its deadline.
#pragma once

namespace pos::shell {

// kStopped: `stop_fd` became readable (a stop from outside) before the bytes came.
enum class PendingWait { kReady, kTimedOut, kClosed, kError, kStopped };

// Waits up to timeout_ms for at least `count` bytes to be waiting on the connected socket `fd`,
// and no longer than until `stop_fd` (when not -1) is readable.
PendingWait wait_for_pending(int fd, long count, int timeout_ms, int stop_fd = -1);

// Bytes waiting on `fd` (FIONREAD); -1 on an error.
long bytes_waiting(int fd);

// True once the peer has closed its side (or the connection failed), data still waiting or not.
bool peer_has_closed(int fd);

}  // namespace pos::shell
