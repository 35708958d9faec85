// Points at which an end-to-end test ends a program as a crash would, so that what the program
// keeps across its end is tried at exactly the step that matters (a posting half done, a spool
// about to be removed, a step of the end-of-day closing, a deposit's closing message on the
// line, a card answer kept but not yet written back). POS_TEST_STOP_AT names a point at which the
// program stops itself (SIGSTOP) and the test kills it, or its terminal server, while it is
// stopped; POS_TEST_KILL_AT names a point at which it ends itself at once (SIGKILL), as a power cut
// would end it. A marker file below the site root
// ($POS_ROOT/run/stop-at-NAME) keeps the point from ending the program that is started again
// afterwards. POS_TEST_HOLD_AT names a point at which the thread that gets there waits, the rest
// of the program going on (a report held mid-build while other requests are served): it makes the
// pipe $POS_ROOT/run/hold-NAME and waits until the test has opened it for writing and closed it
// again. Without any of the variables nothing happens.
#pragma once

namespace pos::platform {

void test_stop_point(const char* name);

}  // namespace pos::platform
