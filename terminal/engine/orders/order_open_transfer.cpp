// The order-open screen's side of transfers: an order that another order is marked to go into
// completes the transfer when it is opened (the marked order opened by its number opens that
// order instead), and the order then goes on as the server now holds it.
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/orders/order_transfer.h"

namespace pos::engine {

namespace {

constexpr std::uint8_t kRestrictedTerminal = 69;
constexpr char kTerminalRestriction[] = "Trml 69 Restriction ";
constexpr std::size_t kOpenTrainingMark = 61;  // employee image: '9' a training operator
constexpr std::int16_t kTrainingActive = 193;
// The two numbers of a pair fetch: the frame's length word counts its 8-byte header too, and 20
// is what the file server takes for two fields.
constexpr std::uint16_t kPairFetchLength = 12;
constexpr std::uint16_t kOrderFound = 0;

}  // namespace

bool fetch_order_pair(Engine& e, const char* to, const char* from) {
    ServerLink& s = e.state.server;
    char data[kPairFetchLength];
    std::memcpy(data, to, 6);
    std::memcpy(data + 6, from, 6);
    std::uint16_t r = e.bridge.bios_host_request(kFunctionOpenOrder, data, sizeof data, s.result, s.reply);
    if (!host_succeeded(r) ||
        platform::get_u16(s.result + result_block::kLength) != open_order_reply::kSize ||
        platform::get_u16(s.reply + open_order_reply::kStatusWord) != kOrderFound)
        return false;
    const char* h = reinterpret_cast<const char*>(s.reply + open_order_reply::kHeader);
    if (std::memcmp(h + oq::kOrderNumber.at, from, 6) != 0) return false;
    OrderState& o = e.state.order;
    std::memcpy(o.header, h, kOrderHeaderSize);
    o.lead_words[0] = platform::get_u16(s.reply + open_order_reply::kReplyWord);
    o.lead_words[1] = platform::get_u16(s.reply + open_order_reply::kStatusWord);
    return true;
}

// A marked order leaves the server's index under its own number: the server keeps it under the
// pair of its destination and its number. Without this a marked order opened by its number would
// be taken for a new one. The status query of the number says whether it is marked, and to which
// destination: a number that is open, or new, costs the server nothing more.
bool fetch_marked_order(Engine& e, const char* number) {
    if (query_order_status(e, number) != OrderStatus::kNotOpen) return false;
    const char* h = reinterpret_cast<const char*>(e.state.server.reply + open_order_reply::kHeader);
    if (h[oq::kHdrState] != 'T' || all_blank(h + oq::kHdrLinkedOrder.at, 6)) return false;
    char to[6];
    std::memcpy(to, h + oq::kHdrLinkedOrder.at, sizeof to);
    return fetch_order_pair(e, to, number);
}

// The order a marked order goes into, fetched by its number in place of the marked order the
// operator typed: the transfer completes there. False when it cannot be fetched.
bool open_destination_instead(Engine& e) {
    char* h = e.state.order.header;
    char source[6];
    char destination[6];
    std::memcpy(source, h + oq::kOrderNumber.at, sizeof source);
    std::memcpy(destination, h + oq::kHdrLinkedOrder.at, sizeof destination);
    OrderFlow& f = e.state.orders;
    std::memcpy(f.entered, destination, sizeof destination);
    std::memcpy(h + oq::kOrderNumber.at, destination, sizeof destination);
    derive_table_number(e);
    f.entry_mode = 0;
    std::uint16_t fetched = 1;
    send_order_to_server(e, 'R', fetched);
    if (fetched != 0 || e.state.order.lead_words[1] > 1) return false;
    // The transfer asked for, whichever other order the server names in it.
    std::memcpy(h + oq::kHdrLinkedOrder.at, source, sizeof source);
    h[oq::kHdrState] = 'P';
    return true;
}

std::int16_t transfer_open_mode(Engine& e) {
    if (e.state.orders.view_only > 0) return kTransferFirstRestored;
    const char* h = e.state.order.header;
    if (all_blank(h + oq::kHdrLinkedOrder.at, oq::kHdrLinkedOrder.len)) return kTransferFirstRestored;
    if (h[oq::kHdrState] == 'T' && !open_destination_instead(e)) return kTransferNotOpened;
    // 'P': another order is marked to go into this one (84-89 names it).
    if (h[oq::kHdrState] != 'P') return kTransferFirstRestored;
    std::int16_t result = kTransferFirstRestored;
    transfer_order(e, kTransferComplete, result);
    return result == kTransferCompleted ? kTransferCompleted : kTransferFirstRestored;
}

bool send_order_unchanged(Engine& e) {
    if (e.state.terminal.number == kRestrictedTerminal) {
        beep_message(e, kTerminalRestriction);
        return false;
    }
    // The completed transfer put the order back under its own number on the server.
    OrderFlow& f = e.state.orders;
    std::memcpy(f.entered, e.state.order.header + oq::kOrderNumber.at, 6);
    f.entry_mode = 0;
    std::uint16_t fetched = 1;
    send_order_to_server(e, 'R', fetched);
    if (fetched != 0) return false;
    char* h = e.state.order.header;
    if (e.state.orders.employee[kOpenTrainingMark] == '9' &&
        field_digits(h + oq::kHdrLinesPosted.at, 3) > 0) {
        show_message_box(e, kTrainingActive);
        return false;
    }
    h[order_header::kClosingMark] = ' ';
    return true;
}

}  // namespace pos::engine
