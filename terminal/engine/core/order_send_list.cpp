#include "terminal/engine/core/order_send_list.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/order_fields.h"

namespace pos::engine {

namespace {

using cl = CheckLine;

constexpr int kOperatorAtVoid = 122;

bool is_marked(char status) { return status != ' ' && status != '\0'; }

// What a line becomes on its way to the server; false when it does not go.
bool prepare_line(Engine& e, char* w, const char* send_number, bool resend_voids) {
    const char* op = e.state.order.employee_number;
    if (w[cl::kVoid] == 'V') {
        if (w[cl::kChanged] == '1' && e.state.orders.transfer <= 0) std::memcpy(w + kOperatorAtVoid, op, 4);
        if (w[cl::kSent] > '1') return false;
        if (w[cl::kSent] != '1') {
            if (!resend_voids) return false;
            std::memcpy(w + cl::kOperator, op, 4);
        }
    }
    // A line sent before goes again only when it changed since; a line never sent is new and
    // always goes (the item road writes new lines without the changed mark).
    if (w[cl::kSent] == '1' && w[cl::kChanged] != '1') return false;
    if (w[cl::kSent] != '1') std::memcpy(w + order_header::kSendNumber, send_number, 2);
    if (w[cl::kMark] != 'e' && w[cl::kMark] != 'r' && w[cl::kMark] != 'h') w[cl::kMark] = 's';
    return true;
}

}  // namespace

SendList build_send_list(Engine& e, const char* send_number, bool resend_voids) {
    SendList list;
    const char* order = e.state.order.header + order_header::kOrderNumber;
    for (std::int16_t n = 1; n <= e.state.check.line_count; ++n) {
        char status = ' ';
        e.state.tables.read(Role::kLineMarks, n, &status);
        if (!is_marked(status)) continue;
        SendLine s;
        s.line = n;
        e.state.tables.read(Role::kCheckLines, n, s.text.data());
        char* w = s.text.data();
        if (w[cl::kStatus] == kMessageLineKind) {
            s.message = true;
            s.first_time = status == kMessageLineUnsent;
            list.message_sent = true;
        } else {
            if (!prepare_line(e, w, send_number, resend_voids)) continue;
            s.first_time = w[cl::kSent] != '1';
        }
        // Every line names its order, so the server chains it under the right header; the lines
        // a transfer moves name the order they move into.
        if (e.state.orders.transfer <= 0) std::memcpy(w + cl::kOrder, order, order_header::kOrderNumberSize);
        e.state.tables.write(Role::kCheckLines, n, w);
        if (s.first_time) ++list.first_time;
        list.lines.push_back(s);
    }
    return list;
}

void fill_transaction_message(const SendList& list, std::size_t i, std::uint8_t* message) {
    std::memset(message, 0, kTransactionMessage);
    const std::size_t n = list.lines.size();
    message[0] = i == 0 && n > 1 ? 2 : (i + 1 == n ? 1 : 0);
    platform::put_u16(message + 1, static_cast<std::uint16_t>(i + 1));
    platform::put_u16(message + 3, kTransactionMessage);
    std::memcpy(message + kTransactionLine, list.lines[i].text.data(), CheckLine::kSize);
}

}  // namespace pos::engine
