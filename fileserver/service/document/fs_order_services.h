// The Type 1 functions with which terminals work on orders: open (and hold) an order, hand it
// back, send its lines for posting, ask whether the posting succeeded, fetch an order's lines.
// They keep the concurrency slots (which terminal holds which order and operator) and the
// transaction status each terminal polls after sending an order.
#pragma once

#include <cstdint>

#include "termserver/frames/message_bodies.h"

namespace pos::fs {

class CDrovik32Doc;

using frames::LCODE_GET_ORDER;
using frames::LCODE_OPEN_ORDER;
using frames::LCODE_RECEIVE_TRANSACTIONS;
using frames::LCODE_RETURN_ORDER;
using frames::LCODE_SEND_ORDER_FILE;
using frames::LCODE_SEND_ORDER_FILE_25;
using frames::LCODE_START_ORDER;
using frames::LCODE_START_ORDER_ALT;
using frames::LCODE_TRANSACTION_SET;
using frames::LCODE_TRANSACTION_STATUS;

bool is_order_function(std::uint16_t lcode);
// A Type 1 reply with status 0 and no data: never the answer a terminal waits for (status 1 with
// the data length it expects), so its request counts as failed and is asked again. Unlike two
// zero bytes it replaces the reply head that the terminal's link keeps from its previous request.
void answer_not_served(CDrovik32Doc& doc);
// Serves one of them for a terminal (the dispatch has refused servers already).
void serve_order_function(CDrovik32Doc& doc, std::uint16_t lcode);

}  // namespace pos::fs
