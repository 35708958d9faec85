/*
 * Builds Paymentech request heads, answer texts and record tails as fixed-position strings, by
 * joining padded pieces or by overwriting a NUL-filled buffer.
 */
#include "creditauth/program/tests_e2e/paymentech_frames.h"

#include <algorithm>

#include "creditauth/program/tests_e2e/credit_site.h"

namespace pos::cr::e2e {

std::string pmt_head(const std::string& prefix, const std::string& numbers, char more,
                     const std::string& number) {
    return prefix + "A02000" + numbers + std::string(1, more) + "000" + number + "F";
}

std::string pmt_answer(char result, const std::string& approval, const std::string& reference,
                       const std::string& message, const std::string& card_type, const std::string& more) {
    return std::string(1, result) + "." + padded(approval, 6) + "......" + padded(reference, 8) + "......" +
           padded(message, 32) + padded(card_type, 2) + more;
}

std::string answer_at_79(const std::string& answer_text) {
    return padded("\x02" + answer_text + "\x03", 120);
}

std::string pmt_tail(const PmtTail& t) {
    // Offsets less 106, where the tail begins.
    std::string tail(150, '\0');
    auto put = [&](std::size_t record_offset, const std::string& text) {
        // Overwrites in place, so the tail stays 150 bytes as long as the text ends within it;
        // record offset 163 becomes index 57.
        tail.replace(record_offset - 106, text.size(), text);
    };
    put(106, "AUTH001");
    put(115, t.order_number);
    put(122, t.further_data);
    tail[127 - 106] = t.tender;
    tail[128 - 106] = t.flag;
    put(129, t.at_129);
    // Laid down after the text at 129, so it replaces that text from its second character on.
    if (!t.at_130.empty()) put(130, t.at_130);
    put(146, t.at_146);
    put(163, t.at_163);
    return tail;
}

}  // namespace pos::cr::e2e
