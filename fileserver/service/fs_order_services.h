// The Type 1 functions with which terminals work on orders: open (and hold) an order, hand it
// back, send its lines for posting, ask whether the posting succeeded, fetch an order's lines.
// They keep the concurrency slots (which terminal holds which order and operator) and the
// transaction status each terminal polls after sending an order.
#pragma once

#include <cstdint>

namespace pos::fs {

class CDrovik32Doc;

inline constexpr std::uint16_t LCODE_OPEN_ORDER = 3;
inline constexpr std::uint16_t LCODE_START_ORDER = 4;
inline constexpr std::uint16_t LCODE_SEND_ORDER_FILE = 5;
inline constexpr std::uint16_t LCODE_RECEIVE_TRANSACTIONS = 6;
inline constexpr std::uint16_t LCODE_RETURN_ORDER = 11;
inline constexpr std::uint16_t LCODE_GET_ORDER = 13;
inline constexpr std::uint16_t LCODE_TRANSACTION_STATUS = 14;
inline constexpr std::uint16_t LCODE_START_ORDER_ALT = 15;
inline constexpr std::uint16_t LCODE_TRANSACTION_SET = 16;
inline constexpr std::uint16_t LCODE_SEND_ORDER_FILE_25 = 25;

bool is_order_function(std::uint16_t lcode);
// Serves one of them for a terminal (the dispatch has refused servers already).
void serve_order_function(CDrovik32Doc& doc, std::uint16_t lcode);

}  // namespace pos::fs
