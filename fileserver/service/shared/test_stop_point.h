// Points at which an end-to-end test ends a server as a crash would, so that what the server
// keeps across its end is tried at exactly the step that matters (a posting half done, a spool
// about to be removed). POS_TEST_STOP_AT names the point; when the program first reaches it, it
// stops itself (SIGSTOP) and the test kills it, or its terminal server, while it is stopped. A
// marker file below the site root ($POS_ROOT/run/stop-at-NAME) keeps the point from stopping the
// program that is started again afterwards. Without POS_TEST_STOP_AT nothing happens.
#pragma once

namespace pos::shared {

void test_stop_point(const char* name);

}  // namespace pos::shared
