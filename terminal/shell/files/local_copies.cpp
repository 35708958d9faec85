/*
 * Holds the caller until a file on the share has settled or the watch gives up.
 */
#include "terminal/shell/files/local_copies.h"

#include <string>

namespace pos::shell {

int WaitStableFile(FileOpsEnv& env, std::string_view windows_path) {
    StableFileWatch watch{std::string(windows_path)};
    for (;;) {
        switch (watch.look(env.fs)) {
            case StableFileWatch::State::kStable:
                return 1;
            case StableFileWatch::State::kGaveUp:
                return 0;
            case StableFileWatch::State::kWaiting:
                // The watch chooses each pause, and its giving up is what bounds this loop.
                env.clock.sleep_ms(watch.pause());
                break;
        }
    }
}

}  // namespace pos::shell
