/*
 * Sends requests to the file server in two forms and turns the replies into out flags. Type 1
 * requests go through bios_host_request, which reports in ServerLink::result; Type 2 requests go
 * through bios_host_request8 with a header from build_type2_header and are judged by the reply
 * header. Both bring their data in ServerLink::reply. The functions differ in how often they try
 * and in what the reply has to echo, so one cannot simply stand in for another.
 */
#include "terminal/engine/server/server_requests.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/server/server_seams.h"

namespace pos::engine {

namespace {

constexpr std::uint16_t kInitialReplyLength = 512;
constexpr std::size_t kFileName = 11;
constexpr std::size_t kExchangedRecord = 132;
constexpr std::int16_t kCloseOpenOrder = 2;
constexpr std::int16_t kReviewing = 1;
constexpr std::uint8_t kReadTimeQueue = 23;

// The data has to start with the order number, which is compared with the one in the reply. While
// an order is being transferred only the reply length is tested: a 132-byte reply with status 2
// for another order passes then and fails otherwise.
std::int16_t check_open_order_reply(Engine& e, const void* data) {
    ServerLink& s = e.state.server;
    OrderState& o = e.state.order;
    std::int16_t out = 0;
    if (platform::get_u16(s.result + result_block::kLength) != open_order_reply::kSize) out = 1;
    if (o.order_transfer <= 0) {
        if (platform::get_u16(s.reply + open_order_reply::kStatusWord) > 1) out = 1;
        const std::uint8_t* header = s.reply + open_order_reply::kHeader;
        if (std::memcmp(header + order_header::kOrderNumber, data, order_header::kOrderNumberSize) != 0) out = 1;
    }
    std::memcpy(o.header, s.reply + open_order_reply::kHeader, kOrderHeaderSize);
    o.lead_words[0] = platform::get_u16(s.reply + open_order_reply::kReplyWord);
    o.lead_words[1] = platform::get_u16(s.reply + open_order_reply::kStatusWord);
    return out;
}

std::uint16_t reply_rec_no(const ServerLink& s) { return platform::get_u16(s.reply_header + type2_header::kRecNo); }

// Terminal 5, function 12 and record 3 give the bytes 00 05 0C 00 00 03 00 00. Flag and
// subfunction stay 0 unless the caller sets them afterwards.
void build_type2_header(Engine& e, std::uint8_t* header, std::uint16_t function, std::uint16_t record) {
    std::memset(header, 0, type2_header::kSize);
    header[type2_header::kSource] = e.state.terminal.number;
    header[type2_header::kFun] = static_cast<std::uint8_t>(function & 0xFF);
    platform::put_u16(header + type2_header::kRecNo, record);
}

}  // namespace

std::int16_t send_server_request(Engine& e, std::uint16_t function, const void* data, std::uint16_t length,
                                 std::int16_t& out) {
    ServerLink& s = e.state.server;
    // Blanked once before the first attempt, so an open-order request that brings nothing yields a
    // blank header and not that of an earlier order. The data passed in must not lie in this area.
    std::memset(s.reply + open_order_reply::kHeader, ' ', kOrderHeaderSize);
    for (int attempt = 0; attempt < kRequestAttempts; ++attempt) {
        out = 0;
        std::uint16_t r = e.bridge.bios_host_request(function, data, length, s.result, s.reply);
        if (!host_succeeded(r)) out = 1;
        if (function == kFunctionOpenOrder && check_open_order_reply(e, data) != 0) out = 1;
        if (out == 0) break;
    }
    return out == 0 ? 1 : 0;
}

void send_server_request_checked(Engine& e, std::uint16_t function, const void* data, std::uint16_t length,
                                 std::int16_t& out) {
    ServerLink& s = e.state.server;
    // Data shorter than two bytes has no first word to echo, so the reply's status must then be 0.
    std::uint16_t expected = length >= 2 ? platform::get_u16(static_cast<const std::uint8_t*>(data)) : 0;
    out = 1;
    for (int attempt = 0; attempt < kRequestAttempts; ++attempt) {
        std::uint16_t r = e.bridge.bios_host_request(function, data, length, s.result, s.reply);
        if (host_succeeded(r) && platform::get_u16(s.result + result_block::kStatus) == expected) {
            out = 0;
            return;
        }
    }
}

void send_server_data(Engine& e, std::uint16_t function, const void* data, std::uint16_t length, std::int16_t& out) {
    ServerLink& s = e.state.server;
    std::uint16_t r = e.bridge.bios_host_request(function, data, length, s.result, s.reply);
    out = host_succeeded(r) ? 0 : 1;
}

std::uint16_t send_server_message(Engine& e, std::uint16_t function, std::uint16_t length, const void* data) {
    ServerLink& s = e.state.server;
    if (function == kFunctionReturnOrder && length >= kOrderHeaderSize) {
        const auto* header = static_cast<const char*>(data);
        bool back_to_list = header[order_header::kEntryState] == '1' || header[order_header::kTableService] == '1';
        // Only an order owned by the employee in OrderState is closed in the list. This happens
        // before the request is sent and is not undone when the request fails.
        if (back_to_list && std::memcmp(header + order_header::kOwner, e.state.order.employee_number,
                                        order_header::kOwnerSize) == 0)
            update_server_open_orders(e, kCloseOpenOrder, header + order_header::kOrderNumber, 0);
    }
    return e.bridge.bios_host_request(function, data, length, s.result, s.reply);
}

void server_file_request(Engine& e, std::uint16_t function, std::uint16_t record, const char* name,
                         std::int16_t& out) {
    ServerLink& s = e.state.server;
    OrderState& o = e.state.order;
    out = -1;
    std::uint8_t header[type2_header::kSize];
    build_type2_header(e, header, function, record);
    header[type2_header::kSubfun] = o.review_flag == kReviewing ? o.reviewed_terminal : 0;
    // A time-queue read needs both the subfunction and the flag byte for the employee, so a
    // reviewed terminal set above is overwritten.
    if (function == kReadTimeQueue) {
        header[type2_header::kSubfun] = o.time_queue_employee[0];
        header[type2_header::kFlag] = o.time_queue_employee[1];
    }
    char data[kFileName + 1];
    // Exactly 11 characters are copied, so a shorter name has to be padded, as in "TITLE1.DOC ".
    // With the closing zero 12 bytes are sent.
    std::memcpy(data, name, kFileName);
    data[kFileName] = '\0';
    s.last_reply_length = kInitialReplyLength;
    for (int attempt = 0; attempt < kRequestAttempts; ++attempt) {
        // A failed exchange leaves the reply header as the last reply left it; its refusal must
        // not be read as this request's.
        s.reply_header[type2_header::kFlag] = 0;
        std::uint16_t r = e.bridge.bios_host_request8(header, data, sizeof data, s.reply_header, s.reply);
        // The refusal is looked at before the bridge result, but the echo test below still turns a
        // refusal for another record into 1.
        if (s.reply_header[type2_header::kFlag] == type2_header::kFlagRefused)
            out = 2;
        else
            out = host_succeeded(r) ? 0 : 1;
        // A time-queue read answers with the position of the record it found.
        if (function != kReadTimeQueue && reply_rec_no(s) != record) out = 1;
        s.last_reply_length = platform::get_u16(s.reply_header + type2_header::kReplyLength);
        // A failure is tried again only while the reply header holds a positive record number. A
        // failed exchange can leave an earlier reply's number there, so that number decides about
        // the retry; with 0 there the first failure is final.
        if (out != 1 || static_cast<std::int16_t>(reply_rec_no(s)) <= 0) break;
    }
}

void send_server_file_message(Engine& e, std::uint16_t function, std::uint16_t record, const void* data,
                              std::uint16_t length, std::int16_t& out) {
    ServerLink& s = e.state.server;
    std::uint8_t header[type2_header::kSize];
    build_type2_header(e, header, function, record);
    out = 1;
    for (int attempt = 0; attempt < kRequestAttempts && out == 1; ++attempt) {
        s.reply_header[type2_header::kFlag] = 0;
        std::uint16_t r = e.bridge.bios_host_request8(header, data, length, s.reply_header, s.reply);
        // The flag counts only after an exchange that worked. The reply's record number is not
        // compared here, unlike in server_file_request.
        if (!host_succeeded(r))
            out = 1;
        else if (s.reply_header[type2_header::kFlag] == type2_header::kFlagRefused)
            out = 2;
        else
            out = 0;
        s.last_reply_length = platform::get_u16(s.reply_header + type2_header::kReplyLength);
    }
}

void exchange_server_record(Engine& e, std::uint16_t function, std::uint16_t kind, const void* record,
                            std::int16_t& out) {
    ServerLink& s = e.state.server;
    std::uint8_t header[type2_header::kSize];
    build_type2_header(e, header, function, kind);
    s.reply_header[type2_header::kFlag] = 0;
    std::uint16_t r = e.bridge.bios_host_request8(header, record, kExchangedRecord, s.reply_header, s.reply);
    // The echo is tested first, so a reply for another kind gives 1 even when it is marked as
    // refused.
    if (reply_rec_no(s) != kind)
        out = 1;
    else if (s.reply_header[type2_header::kFlag] == type2_header::kFlagRefused)
        out = 2;
    else
        out = host_succeeded(r) ? 0 : 1;
    s.last_reply_length = platform::get_u16(s.reply_header + type2_header::kReplyLength);
}

}  // namespace pos::engine
