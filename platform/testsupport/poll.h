// Waiting for a condition in tests: readiness is polled for with a generous deadline, never slept for.
#pragma once

#include <functional>

namespace pos::testsupport {

// True as soon as `done` holds; false when it still does not after `limit_ms`.
bool poll_for(const std::function<bool()>& done, int limit_ms);

}  // namespace pos::testsupport
