// Client charge accounts: the account chosen for an order (typed or swiped, read from the server,
// added or edited through the client dialog of the window side), the client record's update after
// a charge, its text lines and the client statement.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::engine {

struct Engine;

// The client record: "16" + the 20-character account (left-justified), a 258-byte server record.
namespace client_record {
inline constexpr char kPrefix[] = "16";
inline constexpr std::size_t kAccountAt = 2;
inline constexpr std::size_t kAccountLength = 20;
// Four 24-character lines: name, address, city, information.
inline constexpr std::size_t kLineLength = 24;
inline constexpr std::size_t kLines[4] = {22, 46, 70, 94};
inline constexpr std::size_t kOptionWord = 130;   // i16: above 0, no option list
inline constexpr std::size_t kBalance = 132;      // i16
inline constexpr std::size_t kSecondCount = 134;  // i16
inline constexpr std::size_t kKind = 136;         // i16: 1, 2 or 3 (1 for a new client)
// The account's history, binary: the opening date, the last charge's date, this month's, this
// year's, last month's and last year's counts (i16) and totals (i32 cents), and the ten latest
// charges (MMDD, YY, cents), newest first.
inline constexpr std::size_t kOpenedDay = 138;   // MMDD
inline constexpr std::size_t kOpenedYear = 140;  // YY
inline constexpr std::size_t kLastDay = 142;     // MMDD of the last charge
inline constexpr std::size_t kLastYear = 144;    // YY of the last charge
inline constexpr std::size_t kMonthCount = 146;
inline constexpr std::size_t kMonthCents = 148;
inline constexpr std::size_t kYearCount = 152;
inline constexpr std::size_t kYearCents = 154;
inline constexpr std::size_t kLastMonthCount = 158;
inline constexpr std::size_t kLastMonthCents = 160;
inline constexpr std::size_t kLastYearCount = 164;
inline constexpr std::size_t kLastYearCents = 166;
inline constexpr std::size_t kEntries = 170;
inline constexpr std::size_t kEntrySize = 8;  // MMDD (i16), YY (i16), cents (i32)
inline constexpr int kEntryCount = 10;
// The short-form record (key "16" + account with "0002" at key positions 18-21): five
// 33-character item texts of the last charged check from 90.
inline constexpr std::size_t kItemsAt = 90;
inline constexpr std::size_t kItemsArea = 166;
inline constexpr std::size_t kItemText = 33;
inline constexpr int kItemTexts = 5;
}  // namespace client_record

// The client kept for the update after the charge (table 10 from 31001): its record, then the
// number of the order it was taken for.
namespace kept_client {
inline constexpr std::size_t kOrderAt = 258;
inline constexpr std::size_t kOrderLength = 6;
}  // namespace kept_client

// The client dialog's record (request 46): byte 0 = 1, byte 1 = 6, four 24-character lines from
// 2, 27, 52 and 77, each followed by a NUL, NUL to 152 characters. After OK the dialog leaves six
// NUL-ended texts in a row from byte 2 (name, address, city, three notes), each of at most 24
// characters, its NUL looked for within 40 bytes.
namespace client_dialog {
inline constexpr std::size_t kSize = 152;
inline constexpr std::size_t kLines[4] = {2, 27, 52, 77};
inline constexpr std::size_t kFirstField = 2;
inline constexpr std::size_t kFieldReach = 40;
inline constexpr int kFields = 6;
}  // namespace client_dialog

// The charge account selection (mode 1: the tender screen and the order screen's key, which
// post no sales history): result 0 charged, 1 nothing done. Runs only with charge accounts on
// (terminal option 232 above 0).
void select_charge_account_run(Engine& e, std::int16_t mode, std::int16_t& result);
// The client dialog on table 7's client record: result = the dialog's answer (0 or below:
// cancelled); the answer's six fields into `fields` (6 x 24 characters, blank padded).
void run_client_dialog(Engine& e, std::int16_t& result, char* fields);
// The dialog, and with any field entered the four lines stored in the client record and
// written to the server: result 0 written, 1 not.
void edit_client_record(Engine& e, std::int16_t& result);

// After a charge to a client account (the paid check's header byte 43 '1' and the client record
// kept in table 10 for this order): the charge entered in the record's history, the record written, the
// short- form record written with the check's items; the kept record is blanked.
void update_client_account_run(Engine& e);
// Mode 1: the statement with the month and year totals and the ten latest charges (lines 31-43);
// modes 2 and 3: from line 9; mode 4: the 43 lines printed; other modes: lines 1-43 and the
// caption area cleared, then built from line 1.
void build_client_statement(Engine& e, std::int16_t mode);
// Form 1: the two short lines of the client record's first two lines, any other form the four
// lines, each edited on the prompt line; a changed one is written to the server and kept.
// result 0 written, 1 nothing changed, 2 the write failed.
void edit_client_text_lines(Engine& e, std::int16_t form, std::int16_t& result);

}  // namespace pos::engine
