// The Type 1 functions with which terminals work on orders: open (and hold) an order, hand it
// back, send its lines for posting, ask whether the posting succeeded, fetch an order's lines.
// They keep the concurrency slots (which terminal holds which order and operator) and the
// transaction status each terminal polls after sending an order.
#pragma once

#include <cstdint>

#include "common/frames/message_bodies.h"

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

// The record of ORDER.QUE that answers the requesting terminal's read of record `asked` (Type 2
// function 20, with which a terminal confirms its send by its stored header): `asked` itself, or,
// when the terminal's last send was posted after a closing had carried its order to another
// record (the terminal still naming the record of the day before, where ORDER1.QUE has the
// order's header), the record it was posted at, until the terminal moves on to its next order.
long order_record_for_terminal(CDrovik32Doc& doc, long asked);

}  // namespace pos::fs
