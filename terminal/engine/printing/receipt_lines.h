// The current check on the receipt printer: one body line per call, and the closing block
// (balance forward, subtotal, tax, total, tender lines, payments, tip and total lines).
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Codes 1, 2, 3 and 5 and above print the check line in the working copy; 0 and 4 the closing
// block over every line of the check.
void print_receipt_line(Engine& e, std::int16_t code);
// Body steps 4-7 of the check line l into buf (two 40-character print lines); false when the
// line is not printed at all. document: the header is not printed when pending.
bool compose_receipt_body(Engine& e, const char* l, char* buf, bool document);
// The document-mode twin of the body: the composed line goes to the pole display only.
void show_document_line(Engine& e, std::int16_t code);
// The quantity-at-price text of the check line (from its column 27).
void format_quantity_at_price(Engine& e, const char* line);
// After the savings section: the tip blocks of the card lines or the charge slips, then the
// trailer and the cut.
void print_tip_and_total_lines(Engine& e);

}  // namespace pos::engine
