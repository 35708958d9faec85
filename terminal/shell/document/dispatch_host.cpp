// Host links and text feed: the main link's four transactions, the port 721 feed and the port
// 9435 exchange, and the host list.
#include <string>

#include "common/records/host_reply_rule.h"
#include "terminal/shell/document/request_dispatcher.h"
#include "terminal/shell/files/file_operations.h"

namespace pos::shell {

namespace {

constexpr int kFeedLineDigits = 4;
constexpr std::size_t kFeedLineMax = 80;

// The line number is read out of r.text before the found line overwrites that same buffer. When
// ReadFeedLine finds nothing the buffer keeps the request's own digits, and the result is the feed
// index in both cases.
DispatchOutcome read_feed_line(DispatchContext& c, PostedRequest& r) {
    std::string line;
    // The line goes into the buffer with a terminator, so that none of the request's own
    // number is taken for part of it.
    if (c.doc.ReadFeedLine(buffer_number(r.text, kFeedLineDigits), kFeedLineMax, &line)) {
        r.text.put(line.data(), line.size());
    }
    r.result = static_cast<std::uint16_t>(c.doc.feed_index());
    return {};
}

DispatchOutcome get_feed_index(DispatchContext& c, PostedRequest& r) {
    r.result = static_cast<std::uint16_t>(c.doc.feed_index());
    return {};
}

// Without a feed link the request completes with its result as it came in.
DispatchOutcome send_feed_text(DispatchContext& c, PostedRequest& r) {
    FeedLink* link = c.doc.feed_link();
    if (!link) return {};
    // SendString takes a NUL-terminated string, so the buffer's text is copied into one that has
    // its own terminator.
    std::string text(buffer_text(r.text));
    r.result = static_cast<std::uint16_t>(link->SendString(text.c_str()));
    return {};
}

// r.text carries the text out and is also handed to the call as its second argument, so the
// outgoing text is copied first and can't change under the exchange.
DispatchOutcome socket3_exchange(DispatchContext& c, PostedRequest& r) {
    std::string text(buffer_text(r.text));
    r.result = static_cast<std::uint16_t>(c.doc.ExchangeSocket3Text(text.c_str(), r.text));
    return {};
}

// A transaction is done when the link call answered 0 or more; without a main link it is not.
DispatchOutcome host_transaction(DispatchContext& c, PostedRequest& r) {
    HostTransaction& h = r.host;
    CTSock* link = c.doc.main_link();
    if (!link) return {};
    // Waiting paint work is done first, because this handler doesn't return until the link call
    // does.
    c.window.paint_pending();
    const auto length = static_cast<std::uint16_t>(h.data.size());
    switch (r.code) {
        case REQ_HOST_TRANSACT: {
            // The kind of reply is worked out from the function and its data before sending: kNone
            // asks for a limit of 0 bytes, the other kinds for kHostReplyLimit.
            const HostReply expects = host_reply(h.function, h.data.data(), length);
            h.call_result = link->FSRequest1(h.function, length, h.data.data(), h.reply_header.data(),
                                             h.reply_data.data(), expects == HostReply::kNone ? 0 : kHostReplyLimit);
            // For kShortIfAny a missing reply is no failure. A call result of -1 on a link that is
            // still connected becomes 0 and so counts as done, while on a dropped link it stays -1
            // and ok becomes false.
            if (expects == HostReply::kShortIfAny && h.call_result < 0 && link->connected()) h.call_result = 0;
            break;
        }
        case REQ_HOST_SEND_RAW: h.call_result = link->SendRaw(h.data.data(), length, 0); break;
        case REQ_HOST_TRANSACT8:
            h.call_result = link->FSRequest2(h.caller_header.data(), h.data.data(), length, h.reply_header.data(),
                                             h.reply_data.data(), kHost8ReplyLimit);
            break;
        case REQ_HOST_RECEIVE8:
            h.call_result = link->Receive8(h.reply_header.data(), h.reply_data.data(), kHost8ReplyLimit);
            break;
        // A code without a case leaves call_result and ok untouched.
        default: return {};
    }
    h.ok = h.call_result >= 0;
    return {};
}

DispatchOutcome read_host_list(DispatchContext& c, PostedRequest&) {
    c.doc.ReadHostList();
    return {};
}

DispatchOutcome release_concurrency(DispatchContext& c, PostedRequest&) {
    c.doc.files().ReleaseConcurrency();
    return {};
}

DispatchOutcome check_terminal_record(DispatchContext& c, PostedRequest& r) {
    r.result = static_cast<std::uint16_t>(c.doc.files().CheckTerminalRecord());
    return {};
}

}  // namespace

void add_host_handlers(HandlerTable& t) {
    t[REQ_READ_FEED_LINE] = read_feed_line;
    t[REQ_GET_FEED_INDEX] = get_feed_index;
    t[REQ_SEND_FEED_TEXT] = send_feed_text;
    t[REQ_SOCKET3_EXCHANGE] = socket3_exchange;
    // The four transaction codes share one handler that switches on r.code, so a further code
    // needs a case there as well as its entry here.
    t[REQ_HOST_TRANSACT] = host_transaction;
    t[REQ_HOST_SEND_RAW] = host_transaction;
    t[REQ_HOST_TRANSACT8] = host_transaction;
    t[REQ_HOST_RECEIVE8] = host_transaction;
    t[REQ_READ_HOST_LIST] = read_host_list;
    t[REQ_RELEASE_CONCURRENCY] = release_concurrency;
    t[REQ_CHECK_TERMINAL_RECORD] = check_terminal_record;
}

}  // namespace pos::shell
