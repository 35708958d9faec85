// The two text links to outside hosts: the port 721 feed, whose lines go into the feed ring,
// and the port 9435 exchange of request 540.
#include <poll.h>

#include <algorithm>

#include "terminal/shell/document/pelmora_doc.h"

namespace pos::shell {

namespace {

// The exchange reply is kept inside a 200-byte buffer together with its terminator.
constexpr std::size_t kExchangeReplyMax = 199;

}  // namespace

int CPelmoraDoc::ConnectFeedLink(const std::string& host, std::uint16_t port) {
    if (feed_watch_) services_.loop.unwatch(feed_watch_);
    feed_watch_ = 0;
    feed_link_ = std::make_unique<FeedLink>();
    for (int i = 0; i < kFeedConnectTries; ++i) {
        if (feed_link_->Connect(host, port)) return 1;
    }
    feed_link_.reset();
    return 0;
}

int CPelmoraDoc::ConnectSocket3Link(const std::string& host, std::uint16_t port) {
    if (exchange_watch_) services_.loop.unwatch(exchange_watch_);
    exchange_watch_ = 0;
    exchange_link_ = std::make_unique<CTSocket3>();
    for (int i = 0; i < kExchangeConnectTries; ++i) {
        if (exchange_link_->Connect(host, port)) return 1;
    }
    exchange_link_.reset();
    return 0;
}

void CPelmoraDoc::watch_feed_link() {
    feed_link_->set_address(terminal_);
    feed_watch_ = services_.loop.watch(feed_link_->fd(), POLLIN, [this](short) { on_feed_readable(); });
}

void CPelmoraDoc::on_feed_readable() {
    long n = feed_link_->OnReceive();
    if (n > 0) {
        StoreFeedText(feed_link_->buffer(), static_cast<std::size_t>(n));
        return;
    }
    // The host closed the feed (or it failed): the link is rebuilt once this notification is over.
    services_.loop.unwatch(feed_watch_);
    feed_watch_ = 0;
    std::weak_ptr<int> alive = alive_;
    services_.loop.post([this, alive] {
        if (alive.lock()) ReconnectFeedLink();
    });
}

void CPelmoraDoc::watch_exchange_link() {
    exchange_link_->set_address(terminal_);
    std::weak_ptr<int> alive = alive_;
    exchange_link_->set_close_handler([this, alive](CTSocket3&) {
        services_.loop.unwatch(exchange_watch_);
        exchange_watch_ = 0;
        services_.loop.post([this, alive] {
            if (alive.lock()) ReconnectSocket3Link();
        });
    });
    CTSocket3* link = exchange_link_.get();
    exchange_watch_ = services_.loop.watch(link->fd(), POLLRDHUP, [link](short) { link->OnClose(); });
}

int CPelmoraDoc::ReconnectFeedLink() {
    for (int i = 0; i < kSideReconnects; ++i) {
        if (!host2_.empty() && ConnectFeedLink(host2_, feed_port_)) {
            watch_feed_link();
            return 1;
        }
    }
    return 0;
}

int CPelmoraDoc::ReconnectSocket3Link() {
    for (int i = 0; i < kSideReconnects; ++i) {
        if (!host3_.empty() && ConnectSocket3Link(host3_, exchange_port_)) {
            watch_exchange_link();
            return 1;
        }
    }
    return 0;
}

int CPelmoraDoc::ExchangeSocket3Text(const char* text, BridgeText& reply) {
    if (!exchange_link_ || exchange_link_->address() == 0) return 0;
    exchange_link_->FlushSocket();
    if (exchange_link_->SendString(text) <= 0) return 0;
    char received[kExchangeReplyMax + 1];
    long n = exchange_link_->Receive(received, kExchangeReplyMax);
    // A failed receive is an empty reply.
    n = std::max(n, 0L);
    received[n] = 0;
    reply.put(received, static_cast<std::size_t>(n));
    return static_cast<int>(n);
}

}  // namespace pos::shell
