/*
 * Sorts a body into one of four kinds and reads or changes its fields at fixed offsets in the
 * message buffer. classify asks the strictest tests first, so each later kind may assume that the
 * earlier ones failed. The single-field readers do not look at m_length, so the caller has to know
 * the kind before it trusts a value.
 */
#include "common/frames/message_bodies.h"

#include <utility>

#include "common/frames/little_endian.h"

namespace pos::frames {

bool is_type1(const CTermMsg& msg) {
    // A body shorter than the mark cannot carry it, whatever the buffer still holds beyond it.
    if (msg.m_length < type1::kMarkTested) return false;
    for (std::size_t i = 0; i < type1::kMarkTested; ++i) {
        if (msg.m_mesg[type1::kMark + i] != ':') return false;
    }
    return true;
}

bool is_transaction(const CTermMsg& msg) {
    // The frame length is compared before any field is read, so irc, ntrn and leng are bytes of
    // this message and not leftovers.
    return !is_type1(msg) && msg.m_length == transaction::kLength &&
           transaction_irc(msg) <= transaction::kMaxIrc && transaction_ntrn(msg) != 0 &&
           transaction_leng(msg) == transaction::kLength;
}

BodyKind classify(const CTermMsg& msg) {
    if (is_type1(msg)) return BodyKind::kType1;
    if (is_transaction(msg)) return BodyKind::kTransaction;
    // Three bytes already make a Type 2, although its header takes 8, so the kind alone does not
    // prove that every header field arrived.
    if (msg.m_length > 2) return BodyKind::kType2;
    return BodyKind::kAck;
}

std::uint16_t type1_lcode(const CTermMsg& msg) {
    return get_u16(msg.m_mesg + type1::kLcode);
}

std::uint16_t type1_mslng(const CTermMsg& msg) {
    return get_u16(msg.m_mesg + type1::kMslng);
}

std::uint16_t type1_word(const CTermMsg& msg, int n) {
    if (n < 1 || n > 3) return 0;
    // Word 3, for instance, is read at 8 + 2 * 2 = 12.
    return get_u16(msg.m_mesg + type1::kWord1 + 2 * static_cast<std::size_t>(n - 1));
}

std::uint16_t function_number(const CTermMsg& msg) {
    return is_transaction(msg) ? LCODE_TRANSACTION : type1_lcode(msg);
}

std::uint8_t transaction_irc(const CTermMsg& msg) {
    return msg.m_mesg[transaction::kIrc];
}

std::int16_t transaction_ntrn(const CTermMsg& msg) {
    return get_i16(msg.m_mesg + transaction::kNtrn);
}

std::uint16_t transaction_leng(const CTermMsg& msg) {
    return get_u16(msg.m_mesg + transaction::kLeng);
}

std::uint16_t type2_rec_no(const CTermMsg& msg) {
    return get_u16(msg.m_mesg + type2::kRecNo);
}

void set_type2_rec_no(CTermMsg& msg, std::uint16_t rec_no) {
    put_u16(msg.m_mesg + type2::kRecNo, rec_no);
}

void swap_dest_source(CTermMsg& msg) {
    std::swap(msg.m_mesg[type2::kDest], msg.m_mesg[type2::kSource]);
}

}  // namespace pos::frames
