/*
 * Prints the top of a check, receipt or invoice: the name, extra header texts, a store line, an
 * order line and then any banners or copy labels. print_check_header takes the date from the clock
 * state, resets the per-header state and hands over to one of three layouts chosen by printer
 * type; close_header then adds the banners. Lines are built in fixed-width buffers, from template
 * records or message texts, with fields of the order header laid over them by 1-based column. The
 * header and duplicate counters in the receipt state decide which banners appear, so they must be
 * raised before those tests run.
 */
#include <cstring>

#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/core/date_time.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/printing/receipt_print.h"

namespace pos::engine {

namespace {

namespace rh = receipt_header;

// Size of a work line. The furthest field written into one ends at column 41 (stamp or folio
// number on types 11 and 12), beyond the 40 characters of a message text.
constexpr int kWorkLine = 46;
// These ten constants are message numbers, passed to print_message_line or message_text.
constexpr std::int16_t kStars = 247;
constexpr std::int16_t kDuplicate = 249;
constexpr std::int16_t kGuestReceipt = 283;
constexpr std::int16_t kCustomerReceipt = 289;
constexpr std::int16_t kTrainingText = 193;
constexpr std::int16_t kStoreCopy = 361;
constexpr std::int16_t kOfficeCopy = 362;
constexpr std::int16_t kSettlement = 363;
constexpr std::int16_t kStoreLine = 459;
constexpr std::int16_t kOrderLine = 493;

// The receipt_header offsets index into this record. Its fields are used as fixed-width text
// without terminators, so every caller gives the length itself.
const char* header(Engine& e) { return e.state.order.header; }

// A message's record the loaders never wrote (493's second half) reads as 0 bytes; paper gets
// blanks there.
void message_text(Engine& e, std::int16_t number, std::int16_t n, char* destination) {
    get_message_text(e, number, n, destination);
    for (int i = 0; i < n; ++i)
        if (destination[i] == 0) destination[i] = ' ';
}

// Columns count from 1, as on paper, so column 26 is line[25]. Nothing checks the bounds: column -
// 1 + n must stay within the buffer.
void put(char* line, int column, const char* text, int n) { std::memcpy(line + column - 1, text, n); }

void blank_work(char* line) { std::memset(line, ' ', kWorkLine); }

// The line must hold kWorkLine bytes. It is blanked first so that bytes the read does not fill
// print as spaces; in print_template_header a line left blank also counts as a record to skip,
// since ' ' is below '0'.
void read_template(Engine& e, int record, char* line) {
    blank_work(line);
    e.state.tables.read(Role::kPrintTemplates, record, line);
}

void send_blanks(Engine& e, int n) {
    // Counts above 100 in this file are 100 plus the number of bytes passed, so 101 sends one
    // blank. When a control sequence changes length, its count must change with it, because the
    // sequences may contain 0 bytes.
    for (int i = 0; i < n; ++i) print_bytes(e, " ", 101);
}

// Only the digits are written; the separator between hour and minute must already be in the line.
void put_time(Engine& e, char* line, int hour_column, int minute_column) {
    put(line, hour_column, e.state.clock.hour, 2);
    put(line, minute_column, e.state.clock.minute, 2);
}

// The four header texts, at column 8 of their lines, each after a blank line when its flag asks.
void print_header_texts(Engine& e) {
    const LoadedParameters& p = e.state.facility.loaded;
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        const char* text = p.print_options_text + i * 24;
        // A text made up of spaces and 0 bytes counts as empty and is skipped together with its
        // flag, so an unused slot adds no blank line.
        bool blank = true;
        for (int c = 0; c < 24; ++c)
            if (text[c] != ' ' && text[c] != 0) blank = false;
        if (blank) continue;
        if (p.print_option_words[i] != 0) print_blank_line(e);
        char line[40];
        std::memset(line, ' ', sizeof line);
        // Offset 7 is column 8; the 24 characters end at column 31 of the 40 sent.
        std::memcpy(line + 7, text, 24);
        print_bytes(e, line, 40);
        any = true;
    }
    // One blank line sets the texts off from what follows, but only if at least one was printed.
    if (any) print_blank_line(e);
}

bool folio_present(Engine& e) {
    // Besides the switch, the first character of the folio field decides: a blank or 0 byte there
    // means no folio, and the number is not decoded.
    return e.state.receipt.settings.folio_switch != 0 && header(e)[rh::kFolio] != ' ' && header(e)[rh::kFolio] != 0;
}

std::int32_t folio_number(Engine& e) {
    std::int32_t n = 0;
    decode_base40_number(n, header(e) + rh::kFolio);
    return n;
}

// n right-justified in `width` characters at `column`.
void put_number(char* line, int column, std::int32_t n, int width) {
    char digits[6];
    number_to_six_digits(n, digits);
    // The search stops at the last digit, so 0 prints as "0" and not as blanks. For example, 1234
    // gives "001234", first = 2 and length = 4; in width 6 it becomes two blanks and "1234".
    int first = 0;
    while (first < 5 && digits[first] == '0') ++first;
    const int length = 6 - first;
    std::memset(line + column - 1, ' ', width);
    // A number too long for the field keeps its last digits: 123456 in width 4 gives "3456".
    const int shown = length > width ? width : length;
    std::memcpy(line + column - 1 + width - shown, digits + 6 - shown, shown);
}

// The store line (record 2): check reference, server, date and time, and the check digit and
// guests or, in document mode, the store and lane numbers. server: 4 characters.
void compose_store_line(Engine& e, char* line, const char* date, const char* server) {
    const ReceiptSettings& s = e.state.receipt.settings;
    put(line, 2, header(e) + rh::kReference, 6);
    // Clears columns 2-7, the reference just written, so it has to come after that put.
    if (s.reference_blanking == 1) std::memset(line + 1, ' ', 6);
    // When the switch is 1, columns 9-14 keep what the template or message text has there.
    // Otherwise all six are cleared, though the server takes only the first four.
    if (s.server_number_switch != 1) {
        std::memset(line + 8, ' ', 6);
        put(line, 9, server, 4);
    }
    put(line, 26, date, 8);
    put_time(e, line, 36, 39);
    if (s.document_mode != 0) {
        put(line, 16, s.store_number, 3);
        put(line, 22, s.lane_number, 2);
    } else {
        // Column 18 for the check digit falls inside the store number's columns 16-18, and the
        // guests share column 22 with the lane number; that is why the two modes exclude each
        // other.
        line[17] = e.state.receipt.state.check_digit;
        put(line, 22, header(e) + rh::kGuests, 2);
    }
}

void print_training_banner(Engine& e) {
    print_message_line(e, kStars, 40);
    char line[40];
    message_text(e, kStars, 40, line);
    // The training text replaces columns 12-31 of the star line, leaving stars on both sides.
    message_text(e, kTrainingText, 20, line + 11);
    print_bytes(e, line, 40);
    print_message_line(e, kStars, 40);
}

void print_copy_label(Engine& e, std::int16_t message) {
    char line[21];
    line[0] = kSO;
    message_text(e, message, 20, line + 1);
    // The end byte takes the place of the 20th message character, so 19 characters of the label
    // text are sent.
    line[20] = receipt_end_byte(receipt_printer_type(e));
    print_bytes(e, line, 21);
}

// Runs after the layout has printed. Outside document mode a single combined test allows one
// duplicate banner call and the function returns early; the customer banner and copy labels belong
// to document mode only.
void close_header(Engine& e) {
    ReceiptPrint& r = e.state.receipt;
    ReceiptState& st = r.state;
    if (r.settings.training == '9') print_training_banner(e);
    if (r.settings.document_mode == 0) {
        if (st.recall_kind > 0 || e.state.functions.reprint_word == 1 || st.recalled_order == 1) print_duplicate_banner(e);
        if (st.copy_kind == 2) {
            print_blank_line(e);
            print_message_line(e, kStars, 40);
            print_message_line(e, kGuestReceipt, 40);
            print_message_line(e, kStars, 40);
            st.banner_printed = 1;
        }
        return;
    }
    // These are two separate tests, so both can call the banner, and each call raises
    // duplicate_counter. The customer banner below reads that counter and must stay after them.
    if (e.state.functions.reprint_word == 1 || st.recall_kind == 1) print_duplicate_banner(e);
    if (st.recalled_order == 1) print_duplicate_banner(e);
    if (r.settings.customer_banner != 1) print_customer_copy_banner(e);
    // Labels appear only while slip_count is 0. Copy kind 2 is labelled as the store copy and
    // higher kinds as the office copy, with the settlement label added to either.
    if (st.slip_count == 0 && r.settings.copy_label > 0 && st.copy_kind >= 2) {
        print_blank_line(e);
        print_copy_label(e, st.copy_kind == 2 ? kStoreCopy : kOfficeCopy);
        if (st.settlement) print_copy_label(e, kSettlement);
    }
}

// Types 0-10: the three template records of the receipt or the invoice set.
void print_template_header(Engine& e, const char* date) {
    const ReceiptSettings& s = e.state.receipt.settings;
    const std::int16_t type = receipt_printer_type(e);
    const char end = receipt_end_byte(type);
    const char lead = receipt_lead_byte(type);
    const bool receipt_set = s.print_mode == 2;
    // The receipt set uses records 1 to 3, the invoice set 10 to 12.
    const int first = receipt_set ? 1 : 10;
    for (int i = 0; i < 3; ++i) {
        char line[kWorkLine];
        read_template(e, first + i, line);
        // The first byte of a record is a control digit: '5' indents the line by 5 blanks, while
        // anything below '0' drops the line. Dropping the first record also drops the header texts
        // printed after it.
        if (static_cast<unsigned char>(line[0]) < '0') continue;
        const int d = line[0] - '0';
        std::int16_t count = i == 0 ? 23 : 40;
        char line_lead = lead;
        if (i == 0 && receipt_set) {
            // Type 9 sends its own margin and name and then continues, bypassing the common send
            // below, so it must print the header texts itself. With type9_name_size 0 the name is
            // left out but the texts still print.
            if (type == 9) {
                send_blanks(e, s.type9_margin);
                if (s.type9_name_size != 0) {
                    const char on[] = {kFS, 'W', '1'};
                    print_bytes(e, on, 103);
                    print_bytes(e, line + 1, 120);
                    const char off[] = {kFS, 'W', '0', kESC, 'M'};
                    print_bytes(e, off, 105);
                }
                print_header_texts(e);
                continue;
            }
            // The location text covers columns 3-22 and the end byte follows as byte 23, matching
            // the count set for the first record.
            put(line, 3, e.state.facility.loaded.location_text, 20);
            line[22] = end;
        } else if (i == 1) {
            line_lead = end;
            // Type 6 replaces the store line with three narrow pieces of 22, 22 and 21 bytes; the
            // indent goes before the first only. The literals must keep their lengths, because the
            // fields are placed by column.
            if (receipt_set && type == 6) {
                send_blanks(e, d);
                char part[22];
                std::memset(part, ' ', sizeof part);
                std::memcpy(part, "ssss nnnnnn Guests x  ", 22);
                // The fields go on their placeholders ("ssss", "nnnnnn", "x").
                put(part, 1, header(e) + rh::kServer, 4);
                put(part, 6, header(e) + rh::kReference, 6);
                put(part, 20, header(e) + rh::kGuests, 2);
                print_bytes(e, part, 122);
                std::memcpy(part, "MM/DD/YY       HH:MM  ", 22);
                put(part, 1, date, 8);
                // The hour is converted to a 12-hour form without a marker: 17 prints as 05, 12
                // stays 12 and midnight prints as 00.
                int hour = (e.state.clock.hour[0] - '0') * 10 + (e.state.clock.hour[1] - '0');
                if (hour > 12) hour -= 12;
                part[15] = static_cast<char>('0' + hour / 10);
                part[16] = static_cast<char>('0' + hour % 10);
                put(part, 19, e.state.clock.minute, 2);
                print_bytes(e, part, 122);
                std::memcpy(part, " --Check#x  oooooo--  ", 22);
                part[9] = e.state.receipt.state.check_digit;
                put(part, 13, header(e) + rh::kOrderNumber, 6);
                part[0] = kSO;
                print_bytes(e, part, 21);
                continue;
            }
            if (receipt_set) {
                // Outside document mode the message text replaces the template's wording. The
                // indent was already taken from the template's control digit, so the message does
                // not change it.
                if (s.document_mode == 0) {
                    message_text(e, kStoreLine, 40, line);
                    if (static_cast<unsigned char>(line[0]) < '0') line[0] = '0';
                }
                compose_store_line(e, line, date, header(e) + rh::kServer);
            } else {
                put(line, 2, header(e) + rh::kReference, 6);
                put(line, 33, date, 8);
                put(line, 24, header(e) + rh::kOrderNumber, 6);
            }
        } else if (i == 2) {
            line_lead = end;
            if (receipt_set && type == 9) {
                char wide[44];
                // The '~' runs reserve room for control bytes: three at column 18 before the order
                // number and five at column 27 after it. They fill buffer positions but no paper
                // columns.
                std::memcpy(wide, "========= Order# ~~~NNNNNN~~~~~ ========tttt", 44);
                message_text(e, kOrderLine, 15, wide + 1);
                const char on[] = {kESC, '!', 0x31};
                put(wide, 18, on, 3);
                put(wide, 21, header(e) + rh::kOrderNumber, 6);
                const char off[] = {kESC, '!', 0x00, kESC, 'M'};
                put(wide, 27, off, 5);
                put(wide, 41, header(e) + rh::kStamp, 4);
                // The folio number fills columns 39-44 and so overwrites the stamp at 41-44. Folio
                // 1234 gives "Inv#  1234".
                if (folio_present(e)) {
                    put(wide, 35, "Inv#", 4);
                    put_number(wide, 39, folio_number(e), 6);
                }
                send_blanks(e, d);
                wide[0] = end;
                print_bytes(e, wide, 44);
                continue;
            }
            message_text(e, kOrderLine, 15, line + 1);
            put(line, 33, header(e) + rh::kStamp, 4);
            // The caption and its placeholders cover columns 26-36, including the stamp at 33-36,
            // so a line shows either the folio or the stamp.
            if (folio_present(e)) {
                put(line, 26, "Folioiiiiii", 11);
                put_number(line, 31, folio_number(e), 6);
            }
            // On receipts the order number sits in columns 19-24 with the end byte right behind
            // it, and the count of 36 stops at the last stamp or folio column. The invoice set
            // already printed the order number on its second line.
            if (receipt_set) {
                line[24] = end;
                put(line, 19, header(e) + rh::kOrderNumber, 6);
                count = 36;
            }
        }
        send_blanks(e, d);
        // Overwrites the control digit so that it never reaches the paper; d must have been read
        // before this.
        line[0] = line_lead;
        print_bytes(e, line, count);
        if (i == 0) print_header_texts(e);
    }
    const char tail[] = {lead, ' '};
    print_bytes(e, tail, 102);
}

}  // namespace

void print_check_header(Engine& e) {
    std::int16_t ticks = 0;
    // Called before the date and time are taken from the clock state, both here and in the
    // layouts.
    clock_service(e, 4, ticks);
    ReceiptState& st = e.state.receipt.state;
    // print_customer_copy_banner prints only when this counter is 2, so it must be raised before
    // close_header runs.
    ++st.header_counter;
    // Cleared ahead of close_header, which may set it to 1 again through a guest or customer
    // banner.
    st.banner_printed = 0;
    st.header_pending = 0;
    st.printed_sum = 0;
    st.house_sum = 0;
    // Eight characters with no terminator; the puts replace the letters and leave the slashes, as
    // in 03/07/24.
    char date[8] = {'M', 'M', '/', 'D', 'D', '/', 'Y', 'Y'};
    put(date, 1, e.state.clock.month, 2);
    put(date, 4, e.state.clock.day, 2);
    put(date, 7, e.state.clock.year, 2);
    const std::int16_t type = receipt_printer_type(e);
    // Types outside 11-16 fall through to the template layout, including any number above 16.
    if (type >= 13 && type <= 16)
        print_header_types_13_16(e, date);
    else if (type == 11 || type == 12)
        print_header_types_11_12(e, date);
    else
        print_template_header(e, date);
    close_header(e);
}

void print_duplicate_banner(Engine& e) {
    ReceiptState& st = e.state.receipt.state;
    ++st.duplicate_counter;
    // While a document is being reprinted the first call is counted but prints nothing, so the
    // first banner seen carries 002.
    if (st.duplicate_counter == 1 && st.reprinting_document != 0) return;
    print_message_line(e, kStars, 40);
    char line[40];
    message_text(e, kDuplicate, 40, line);
    // The number takes columns 31-33 as three digits with leading zeros and wraps at 1000: 57
    // gives 057 and 1002 gives 002.
    const int n = st.duplicate_counter % 1000;
    line[30] = static_cast<char>('0' + n / 100);
    line[31] = static_cast<char>('0' + n / 10 % 10);
    line[32] = static_cast<char>('0' + n % 10);
    print_bytes(e, line, 40);
    print_message_line(e, kStars, 40);
}

void print_customer_copy_banner(Engine& e) {
    ReceiptState& st = e.state.receipt.state;
    if (st.header_counter != 2) return;
    // On the second header the banner is held back only when all three hold: duplicate_counter is
    // at most 2, reprint_word is at least 1 and a document is being reprinted.
    if (!(st.duplicate_counter > 2 || e.state.functions.reprint_word < 1 || st.reprinting_document == 0)) return;
    print_message_line(e, kStars, 40);
    print_message_line(e, kCustomerReceipt, 40);
    print_message_line(e, kStars, 40);
    st.banner_printed = 1;
}

// Both types share the same lines and differ in the control sequences around the enlarged parts.
// Each switch to large print has to be paired with its switch back, or the following text stays
// large.
void print_header_types_11_12(Engine& e, const char* date) {
    const std::int16_t type = receipt_printer_type(e);
    const ReceiptSettings& s = e.state.receipt.settings;
    char line[kWorkLine];
    read_template(e, 1, line);
    line[1] = ' ';
    if (type == 12) {
        const char on[] = {kESC, 'u', 0x00, kESC, 'I', 0x01, kESC, 'n', 0x12, kESC, '0', kESC, 'E', kESC, 'G', kESC, 'f'};
        print_bytes(e, on, 117);
    } else {
        // In ESC/POS, 0x31 combines double width (0x20), double height (0x10) and the second font
        // (0x01); the 0x01 sent after the name keeps only that font.
        const char on[] = {kESC, '!', 0x31};
        print_bytes(e, on, 103);
    }
    print_bytes(e, line + 1, 120);
    if (type == 12) {
        const char off[] = {kESC, 'H', '\r', '\n', kSI};
        print_bytes(e, off, 105);
    } else {
        const char off[] = {kESC, '!', 0x01};
        print_bytes(e, off, 103);
    }

    const char font[] = {kESC, 'F', kSI};
    print_bytes(e, font, 103);
    read_template(e, 2, line);
    // This layout fills the store line itself instead of calling compose_store_line: it prints
    // store and lane numbers whatever the document mode, and does not consult reference_blanking.
    put(line, 2, header(e) + rh::kReference, 6);
    if (s.server_number_switch != 1) put(line, 9, header(e) + rh::kServer, 4);
    put(line, 26, date, 8);
    put_time(e, line, 36, 39);
    put(line, 16, s.store_number, 3);
    put(line, 22, s.lane_number, 2);
    line[0] = kSI;
    print_bytes(e, line, 40);

    blank_work(line);
    message_text(e, kOrderLine, 40, line);
    // The order line goes out in parts: 16 bytes of the message, the enlarged order number
    // straight from the header, then the tail from column 29. The line buffer is kept, since the
    // tail is taken from it.
    print_bytes(e, line, 116);
    if (type == 12) {
        const char big[] = {kDC2, kESC, 'I', 0x02, kESC, 'G', kESC, 'E'};
        print_bytes(e, big, 108);
    } else {
        const char big[] = {kESC, '!', 0x21};
        print_bytes(e, big, 103);
    }
    print_bytes(e, header(e) + rh::kOrderNumber, 106);
    if (type == 12) {
        const char small[] = {kESC, 'F', kSI};
        print_bytes(e, small, 103);
    } else {
        const char small[] = {kESC, '!', 0x01};
        print_bytes(e, small, 103);
    }
    put(line, 38, header(e) + rh::kStamp, 4);
    if (folio_present(e)) {
        put(line, 32, "Inv#", 4);
        // Fills columns 36-41 and so replaces the stamp at 38-41. Unlike put_number, it keeps the
        // leading zeros: 1234 gives 001234.
        number_to_six_digits(folio_number(e), line + 35);
    }
    print_bytes(e, line + 28, type == 12 ? 13 : 113);
}

void print_header_types_13_16(Engine& e, const char* date) {
    const std::int16_t type = receipt_printer_type(e);
    ReceiptPrint& r = e.state.receipt;
    // The font bit is merged into each ESC ! below, because that command sets font and size
    // together; leaving it out would switch type 15 to the other font.
    const char font = type == 15 ? 0x01 : 0x00;
    // ESC @ clears the printer's settings, so the reset comes before the codes below, and the flag
    // limits it to one header. The waits add about three seconds to that header.
    if (r.state.printer_reset_done == 0) {
        r.state.printer_reset_done = 1;
        const char reset[] = {kESC, '@'};
        for (int i = 0; i < 3; ++i) {
            print_bytes(e, reset, 102);
            wait_seconds(e, 1);
        }
        print_blank_line(e);
    }
    const char codes[] = {kESC, 'R', 0x08};
    print_bytes(e, codes, 103);
    const char table[] = {kESC, 't', 0x01};
    print_bytes(e, table, 103);
    if (type == 14) {
        const char kanji[] = {kFS, 'C', 0x01};
        print_bytes(e, kanji, 103);
    }
    const char big[] = {kESC, '!', static_cast<char>(0x30 | font)};
    print_bytes(e, big, 103);
    if (type == 14) {
        const char fs_big[] = {kFS, '!', 0x0C};
        print_bytes(e, fs_big, 103);
    }
    const ReceiptSettings& s = r.settings;
    if (s.logo_switch != 0) {
        const int n = s.logo_number;
        // The logo number carries two choices. Numbers five apart share a mode, so 1 and 6 both
        // give 1, while 0, 4, 5 and 9 give 0.
        const char m = (n == 3 || n == 8) ? 3 : (n == 2 || n == 7) ? 2 : (n == 1 || n == 6) ? 1 : 0;
        const char logo[] = {'\n', kGS, '/', m, '\n'};
        print_bytes(e, logo, 105);
    }
    // A logo numbered up to 4 stands in for the name line; from 5 on, the name is printed below
    // the logo as well. Logo 2 prints alone, logo 7 prints in the same mode with the name.
    if (!(s.logo_switch != 0 && s.logo_number <= 4)) {
        char line[kWorkLine];
        read_template(e, 1, line);
        print_bytes(e, line + 2, 119);
    }
    const char normal[] = {kESC, '!', font};
    for (int i = 0; i < 3; ++i) print_bytes(e, normal, 103);
    if (type == 14) {
        const char fs_normal[] = {kFS, '!', 0x00};
        print_bytes(e, fs_normal, 103);
    }
    print_header_texts(e);

    char line[kWorkLine];
    read_template(e, 2, line);
    if (s.document_mode == 0) {
        message_text(e, kStoreLine, 40, line);
    }
    compose_store_line(e, line, date, e.state.order.employee_number);
    // A recalled order of kind 1 shows its own date and time from the order header. This must
    // follow compose_store_line, whose clock values it overwrites and whose slashes it relies on:
    // 030724 becomes 03/07/24.
    if (r.state.recall_kind == 1) {
        const char* h = header(e);
        put(line, 26, h + rh::kDate, 2);
        put(line, 29, h + rh::kDate + 2, 2);
        put(line, 32, h + rh::kDate + 4, 2);
        put(line, 36, h + rh::kTime, 2);
        put(line, 39, h + rh::kTime + 2, 2);
    }
    line[0] = kSI;
    print_bytes(e, line, 40);

    blank_work(line);
    message_text(e, kOrderLine, 40, line);
    print_bytes(e, line, 16);
    // Double width only, unlike the name's 0x30, which adds double height.
    const char order_big[] = {kESC, '!', static_cast<char>(0x20 | font)};
    print_bytes(e, order_big, 103);
    print_bytes(e, header(e) + rh::kOrderNumber, 106);
    print_bytes(e, normal, 103);
    put(line, 37, header(e) + rh::kStamp, 4);
    if (folio_present(e)) {
        put(line, 30, "Folio ", 6);
        // The number fills columns 35-40, over both the caption's last blank and the stamp at
        // 37-40. The send below covers columns 29-40, so caption and number both fit.
        put_number(line, 35, folio_number(e), 6);
    }
    print_bytes(e, line + 28, 112);
}

}  // namespace pos::engine
