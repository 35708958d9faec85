// The main link to the terminal server: connecting over the host list with the operator's
// reconnect question, and rebuilding the link when the server drops it.
#include <poll.h>

#include "platform/clock.h"

#include "terminal/shell/document/pelmora_doc.h"
#include "common/hostlink/host_name.h"
#include "terminal/shell/settings/shell_messages.h"

namespace pos::shell {

namespace {

// Names of two characters or less are no host.
constexpr std::size_t kShortestHost = 3;

// Counts a nesting level for as long as it lives.
class Busy {
  public:
    explicit Busy(int& level) : level_(level) { ++level_; }
    ~Busy() { --level_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

  private:
    int& level_;
};

}  // namespace

void CPelmoraDoc::watch_main_link() {
    unwatch_main_link();
    if (!main_link_ || !main_link_->connected()) return;
    std::weak_ptr<int> alive = alive_;
    main_link_->set_close_handler([this, alive](CTSock&) {
        // Only the loss is queued here: the link object is still inside its own notification.
        unwatch_main_link();
        services_.loop.post([this, alive] {
            if (alive.lock()) OnMainLinkLost();
        });
    });
    CTSock* link = main_link_.get();
    main_watch_ = services_.loop.watch(link->fd(), POLLRDHUP, [link](short) { link->OnClose(); });
}

void CPelmoraDoc::unwatch_main_link() {
    if (main_watch_) services_.loop.unwatch(main_watch_);
    main_watch_ = 0;
}

void CPelmoraDoc::drop_main_link() {
    unwatch_main_link();
    main_link_.reset();
}

int CPelmoraDoc::ConnectMainLink(const std::string& server, std::uint16_t port) {
    Busy busy(connecting_);
    exit_chosen_ = false;
    WindowSide& w = services_.window;
    for (;;) {
        drop_main_link();
        main_link_ = std::make_unique<CTSock>();
        main_link_->set_address(terminal_);
        build_share_path(server);
        ReadHostList();

        int tries_left = kConnectTries;
        int slot = -1;
        bool program_control_ran = false;
        for (;;) {
            if (tries_left == kProgramControlAt && !program_control_ran) {
                program_control_ran = true;
                RunProgramControl();
            }
            slot = (slot + 1) % kHostSlots;
            if (hosts_[static_cast<std::size_t>(slot)].empty()) slot = 0;
            const std::string host = hosts_[static_cast<std::size_t>(slot)];
            if (host.size() >= kShortestHost && main_link_ && main_link_->Connect(host, port)) {
                w.show_progress(0, text::kReconnectProgress);
                server_ = host;
                build_share_path(server_);
                remote_server_ = !same_computer_name(computer_, host);
                reconnect_backoff_.linked(platform::monotonic_ms());
                watch_main_link();
                trace("[CPelmoraDoc::ConnectMainLink] linked to %s", host.c_str());
                return 1;
            }
            if (tries_left == 0) break;
            if (w.show_progress((kConnectTries - tries_left) * 2, text::kReconnectProgress) == 0) break;
            services_.pause.pause_ms(kTryPauseMs);
            --tries_left;
        }
        drop_main_link();
        const int answer = w.run_reconnect_dialog();
        if (answer == kExitProgram) {
            exit_chosen_ = true;
            PushInput(kExitKey);
            return 1;
        }
        // "Retry", and Escape or a dialog closed without a button: another round of tries.
        trace("[CPelmoraDoc::ConnectMainLink] no host answered; trying again");
    }
}

int CPelmoraDoc::OnMainLinkLost() {
    if (next_settings_) {
        server_ = next_settings_->server;
        terminal_ = next_settings_->terminal;
        hosts_[0] = server_;
        next_settings_.reset();
        trace("[CPelmoraDoc::OnMainLinkLost] server %s, terminal %d from the settings page", server_.c_str(),
              static_cast<int>(terminal_));
    }
    for (auto& h : hosts_) {
        if (h.empty()) h = server_;
    }
    PushInput(kLinkLostKey);
    services_.window.stop_fuel_panel_if_present();
    // A connection under way (this loss was queued while it paused) is already finding a host.
    if (connecting()) return 0;
    if (const std::int64_t wait = reconnect_backoff_.lost(platform::monotonic_ms()); wait > 0) {
        trace("[CPelmoraDoc::OnMainLinkLost] the link was lost again soon after it was made; next try in %lld ms",
              static_cast<long long>(wait));
        services_.pause.pause_ms(static_cast<int>(wait));
    }
    for (int pass = 0; pass < kLinkLostPasses; ++pass) {
        for (int slot = 0; slot < kHostSlots; ++slot) {
            const std::string host = hosts_[static_cast<std::size_t>(slot)];
            if (host.empty()) break;
            const int linked = ConnectMainLink(host, main_port_);
            if (exit_chosen_ || linked) {
                if (main_link_) main_link_->set_address(terminal_);
                return 1;
            }
        }
    }
    return 0;
}

}  // namespace pos::shell
