// The console's main link to the terminal server and what comes over it: the connection over the
// host list, the order queue copy taken from the server's share at every connection, and the
// journal follow-up of timer 1. A lost link is made again one attempt a tick; the tiles stay.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "orderdisplay/console/journal_follower.h"
#include "orderdisplay/console/order_history.h"
#include "orderdisplay/console/recall_rows.h"
#include "platform/file.h"
#include "common/hostlink/ctsock.h"
#include "common/sharefiles/host_list_file.h"
#include "common/sharefiles/stable_file_watch.h"

namespace pos::od {

inline constexpr std::uint16_t kMainLinkPort = 700;
// The first connection: this many attempts over the host list, this far apart.
inline constexpr int kFirstConnectAttempts = 50;
inline constexpr int kConnectPauseMs = 1000;

// What the link needs from around it; tests replace each part.
struct ConsoleLinkEnv {
    platform::FileSystem& fs;
    // Milliseconds of a monotonic clock.
    std::function<std::int64_t()> now_ms;
    // Waits between two attempts of the first connection.
    std::function<void(int ms)> pause_ms;
    // The port of the terminal server (700; the site's POS_PORT in a test or a demo).
    std::uint16_t port = kMainLinkPort;
    // Readable once the program is asked to stop (-1 none): the first connection's tries end, and
    // a reply awaited from the server is given up, so that the stop is taken at once.
    int stop_fd = -1;
};

struct ConsoleLinkSettings {
    std::string server_name;
    std::uint16_t frame_address = 0;
    // "C:\Lorwen%d"; the copies ORDER.QUE and ORDERQ.SEQ lie in it.
    std::string working_directory;
};

enum class LinkTick {
    kLinked,      // the journal was followed (or nothing was due)
    kCopying,     // the order queue copy is being waited for on the share
    kConnecting,  // no link at the end of the tick: the attempt failed, or the server went away
};

class ConsoleLink {
  public:
    ConsoleLink(ConsoleLinkEnv env, ConsoleLinkSettings settings, OrderHistory& history, RecallRows& recall);
    ~ConsoleLink();

    // Whether the working directory exists or could be created (the copy is skipped without it).
    bool PrepareWorkingDirectory();

    // The start-up connection: hosts 0-3 in turn, at most kFirstConnectAttempts attempts
    // kConnectPauseMs apart. Connected, the connected host becomes the server and the order queue
    // copy is asked for. False: the program ends (also at once when a stop has come).
    bool ConnectFirst();
    // Whether the program has been asked to stop (ConsoleLinkEnv::stop_fd).
    bool Stopped() const;

    // Timer 1: one attempt when the link is down; else the copy's wait when a copy is under way,
    // its load when it has come; else one journal follow-up. A copy is asked for again when the
    // server's journal became shorter than what was applied, and when the last one did not come.
    LinkTick Tick();

    bool linked() const;
    const std::string& server_name() const { return settings_.server_name; }
    // "\\SERVER\C\".
    const std::string& share_prefix() const { return share_prefix_; }
    const shell::HostSlots& hosts() const { return hosts_; }
    // The local copy's Windows path ("C:\Lorwen1\ORDER.QUE").
    std::string local_copy() const;
    const JournalFollower& follower() const { return *follower_; }

  private:
    class LinkSource;

    // One attempt at the next slot of the host list.
    bool TryNextSlot();
    bool TryHost(const std::string& host);
    void ReadHostList();
    void FetchOrderQueueCopy();
    void PollCopy();
    void TakeCopy();
    // The server closed the link (or it failed): it is dropped, and made again on later ticks.
    bool PeerGone() const;
    void DropLink();
    LinkTick State() const;

    ConsoleLinkEnv env_;
    ConsoleLinkSettings settings_;
    std::string share_prefix_;
    shell::HostSlots hosts_;
    int next_slot_ = 0;
    bool working_directory_ready_ = false;
    std::unique_ptr<shell::CTSock> link_;
    std::unique_ptr<LinkSource> source_;
    std::unique_ptr<JournalFollower> follower_;
    bool copy_pending_ = false;
    shell::StableFileWatch copy_watch_;
};

}  // namespace pos::od
