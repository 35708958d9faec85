#include "orderdisplay/console/console_link.h"

#include <poll.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "orderdisplay/console/journal_link.h"
#include "platform/byte_order.h"
#include "platform/paths.h"
#include "common/records/host_reply_rule.h"
#include "common/hostlink/socket_wait.h"
#include "common/sharefiles/share_copies.h"
#include "common/frames/message_bodies.h"

namespace pos::od {

namespace {

// The file server's service of command 98 that writes the order queue's snapshot as Orderw.Que
// in its POS folder; it answers with a short reply that is not looked at.
constexpr std::uint16_t kServiceWriteOrderwQue = 7;
constexpr int kServiceReplyMax = 40;
// Names of two characters or fewer are no host.
constexpr std::size_t kShortestHost = 3;

constexpr char kShareOrderQueueCopy[] = "POS\\Orderw.Que";
constexpr char kShareJournal[] = "POS\\ORDERQ.Seq";
constexpr char kLocalOrderQueue[] = "\\ORDER.QUE";
constexpr char kLocalJournal[] = "\\ORDERQ.SEQ";

std::string share_prefix_of(const std::string& server) {
    return "\\\\" + server + "\\C\\";
}

}  // namespace

// The follower keeps one source for its whole life, while the link socket is made anew at every
// connection: each request goes to the socket of the moment. A request that failed is noted, so
// that a server that went away can be told from one that had nothing new.
class ConsoleLink::LinkSource : public JournalSource {
  public:
    explicit LinkSource(ConsoleLink& owner) : owner_(owner) {}

    int RequestLength(std::uint32_t position, std::uint8_t* reply, int max) override {
        if (!owner_.link_) return Note(-1);
        return Note(JournalLinkSource(*owner_.link_).RequestLength(position, reply, max));
    }
    int RequestRecord(std::uint32_t n, std::uint8_t* reply, int max) override {
        if (!owner_.link_) return Note(-1);
        return Note(JournalLinkSource(*owner_.link_).RequestRecord(n, reply, max));
    }

    void ClearFailures() { failed_ = false; }
    bool failed() const { return failed_; }

  private:
    int Note(int result) {
        if (result < 0) failed_ = true;
        return result;
    }

    ConsoleLink& owner_;
    bool failed_ = false;
};

ConsoleLink::ConsoleLink(ConsoleLinkEnv env, ConsoleLinkSettings settings, OrderHistory& history,
                         RecallRows& recall)
    : env_(std::move(env)),
      settings_(std::move(settings)),
      share_prefix_(share_prefix_of(settings_.server_name)),
      source_(std::make_unique<LinkSource>(*this)) {
    hosts_[0] = settings_.server_name;
    follower_ = std::make_unique<JournalFollower>(*source_, history, recall,
                                                  platform::resolve_path(local_copy()).string());
}

ConsoleLink::~ConsoleLink() = default;

std::string ConsoleLink::local_copy() const {
    return settings_.working_directory + kLocalOrderQueue;
}

bool ConsoleLink::linked() const {
    return link_ && link_->connected();
}

bool ConsoleLink::PrepareWorkingDirectory() {
    const std::filesystem::path dir = platform::resolve_path(settings_.working_directory);
    std::error_code ec;
    working_directory_ready_ = !dir.empty() && (std::filesystem::is_directory(dir, ec) ||
                                                std::filesystem::create_directory(dir, ec));
    return working_directory_ready_;
}

void ConsoleLink::ReadHostList() {
    shell::read_host_list_file(share_prefix_, settings_.server_name, hosts_, nullptr);
}

bool ConsoleLink::ConnectFirst() {
    DropLink();
    share_prefix_ = share_prefix_of(settings_.server_name);
    ReadHostList();
    for (int attempt = 1;; ++attempt) {
        if (Stopped()) return false;
        if (TryNextSlot()) return true;
        if (attempt == kFirstConnectAttempts) return false;
        env_.pause_ms(kConnectPauseMs);
    }
}

bool ConsoleLink::Stopped() const {
    if (env_.stop_fd < 0) return false;
    pollfd p{env_.stop_fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// Hosts 0 to 3 in turn; after host 3, or at an empty slot, host 0 again. A slot whose name is too
// short still takes its turn, so the attempts keep their count and their spacing.
bool ConsoleLink::TryNextSlot() {
    const int slot = next_slot_;
    next_slot_ = slot + 1;
    if (next_slot_ >= shell::kHostListSlots || hosts_[static_cast<std::size_t>(next_slot_)].empty())
        next_slot_ = 0;
    return TryHost(hosts_[static_cast<std::size_t>(slot)]);
}

bool ConsoleLink::TryHost(const std::string& host) {
    if (host.size() < kShortestHost) return false;
    auto link = std::make_unique<shell::CTSock>();
    link->set_address(settings_.frame_address);
    link->set_stop_fd(env_.stop_fd);
    if (!link->Connect(host, env_.port)) return false;
    link_ = std::move(link);
    next_slot_ = 0;
    settings_.server_name = host;
    share_prefix_ = share_prefix_of(host);
    FetchOrderQueueCopy();
    return true;
}

bool ConsoleLink::PeerGone() const {
    return !link_ || !link_->connected() || shell::peer_has_closed(link_->fd());
}

// The history, the recall rows and the tiles stay: the copy taken at the next connection adds
// only the orders the console has not seen.
void ConsoleLink::DropLink() {
    link_.reset();
    copy_pending_ = false;
    next_slot_ = 0;
}

void ConsoleLink::FetchOrderQueueCopy() {
    copy_pending_ = false;
    if (!working_directory_ready_ || !link_) return;
    follower_->ForgetPosition();
    follower_->NoteJournalBeforeCopy();
    std::uint8_t request[4];
    platform::put_u16(request, shell::kServerServiceCommand);
    platform::put_u16(request + 2, kServiceWriteOrderwQue);
    std::uint8_t result[frames::type1_reply::kHeaderSize] = {};
    std::uint8_t reply[kServiceReplyMax];
    const int asked =
        link_->FSRequest1(frames::LCODE_COMMAND, sizeof request, request, result, reply, kServiceReplyMax);
    if (asked < 0 && PeerGone()) {
        DropLink();
        return;
    }
    // No snapshot was asked for: the position stays unset, so the next tick asks again.
    if (asked == 0) return;
    copy_watch_ = shell::StableFileWatch(share_prefix_ + kShareOrderQueueCopy);
    copy_pending_ = true;
    PollCopy();
}

void ConsoleLink::PollCopy() {
    if (copy_watch_.poll(env_.fs, env_.now_ms()) == shell::StableFileWatch::State::kWaiting) return;
    TakeCopy();
}

// Taken once the watch has settled, stable or not: an empty order queue gives an empty snapshot,
// which never counts as stable but is the copy all the same.
void ConsoleLink::TakeCopy() {
    copy_pending_ = false;
    const std::string& wd = settings_.working_directory;
    // No snapshot on the share (or it could not be copied): the position stays unset, and the
    // next tick asks the server again.
    if (!shell::copy_file_safely(env_.fs, share_prefix_ + kShareOrderQueueCopy, wd + kLocalOrderQueue))
        return;
    shell::copy_file_safely(env_.fs, share_prefix_ + kShareJournal, wd + kLocalJournal);
    follower_->LoadOrderQueueCopy();
}

LinkTick ConsoleLink::State() const {
    if (!linked()) return LinkTick::kConnecting;
    return copy_pending_ ? LinkTick::kCopying : LinkTick::kLinked;
}

LinkTick ConsoleLink::Tick() {
    if (link_ && PeerGone()) DropLink();
    if (!link_) {
        TryNextSlot();
        return State();
    }
    if (copy_pending_) {
        PollCopy();
        return State();
    }
    if (working_directory_ready_ && follower_->position() < 0) {
        FetchOrderQueueCopy();
        return State();
    }
    source_->ClearFailures();
    if (follower_->FollowJournal() == FollowResult::kRetakeCopy) FetchOrderQueueCopy();
    if (source_->failed() && PeerGone()) DropLink();
    return State();
}

}  // namespace pos::od
