/*
 * Sends the receipt's closing texts and the paper cut that suits the terminal's printer type, and
 * loads the form templates. Output goes through print_bytes to print_line, whose count carries
 * both the length and the choice between new line and continuation. The cut looks up the printer
 * type anew each time, so nothing is cached here. print_receipt_trailer ends with the cut, so
 * whatever belongs on the receipt has to go out before it. The two number helpers stand apart and
 * touch no engine state.
 */
#include "terminal/engine/printing/receipt_print.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/print_line.h"

namespace pos::engine {

namespace {

constexpr int kTemplateLength = 40;
constexpr int kTemplateRecords = 20;

struct Template {
    int record;
    const char* text;
};

// Records 1-9 are the receipt set, 10-18 the invoice set; control bytes go in afterwards.
constexpr Template kTemplates[] = {
    {1, "0                                       "},
    {2, "1nnnnnn  Store#xxx L#xx  mm/dd/yy  hh:mm"},
    {3, "0======== Order# [NnNnNn] =============="},
    {4, "1   Charge To: fnnnnnnnn                "},
    {5, "0         111111111111111111111111      "},
    {6, "0         222222222222222222222222      "},
    {7, "0         333333333333333333333333      "},
    {8, "0         444444444444444444444444      "},
    {9, "0---------------------------------------"},
    {10, "3                                       "},
    {11, "1nnnnnn       Invoice# NNNNNN   mm/dd/yy"},
    {12, "                                        "},
    {13, "0   Client #:  fnnnnnnnn                "},
    {14, "0         11111111111111 Name    1      "},
    {15, "          22222222222222 Address 2      "},
    {16, "1         33333333333333 City, S 3      "},
    {17, "          44444444444444 Info    4      "},
    {18, "2Vh#                                    "},
};

}  // namespace

std::int16_t receipt_printer_type(Engine& e) { return e.state.facility.loaded.printer_type; }

char receipt_end_byte(std::int16_t type) { return (type == 5 || type == 7) ? kDC4 : kSI; }

char receipt_lead_byte(std::int16_t type) { return (type == 6 || type == 7) ? kSO : ' '; }

void print_bytes(Engine& e, const char* bytes, std::int16_t count) { print_line(e, bytes, count); }

void print_blank_line(Engine& e) { print_line(e, " ", 1); }

void load_print_templates(Engine& e) {
    char line[kTemplateLength];
    std::memset(line, ' ', sizeof line);
    // All 20 records are blanked first because the list above fills only 1 to 18. Records 19 and
    // 20 stay blank, and a repeated load leaves no old text behind.
    for (int n = 1; n <= kTemplateRecords; ++n) e.state.tables.write(Role::kPrintTemplates, n, line);
    for (const Template& t : kTemplates) {
        // Copies exactly 40 characters without the terminating NUL, so a template text must not be
        // shorter than that.
        std::memcpy(line, t.text, kTemplateLength);
        if (t.record == 1) {
            line[1] = kSO;
            line[21] = kSI;
            line[22] = '\r';
        }
        // The brackets at 17 and 24 are replaced, not added to, so the six order characters
        // between them keep their places 18 to 23.
        if (t.record == 3) {
            line[17] = kSO;
            line[24] = kSI;
        }
        e.state.tables.write(Role::kPrintTemplates, t.record, line);
    }
}

namespace {

// The feed-and-cut bytes of a printer type; on_key: the *CUT key's variant.
void cut(Engine& e, bool on_key) {
    // A local copy: turning 16 into 0 sends the *CUT key to the default bytes and leaves the
    // terminal record unchanged. After a receipt, type 16 still takes its own case.
    std::int16_t type = receipt_printer_type(e);
    if (on_key && type == 16) type = 0;
    // On the key these three types do without the ESC d sequence that their receipt cut contains.
    if (on_key && (type == 13 || type == 14 || type == 15)) {
        const char b[] = {'\n', kESC, 'm'};
        print_bytes(e, b, 103);
        return;
    }
    switch (type) {
    case 2:
    case 3:
        print_bytes(e, "\r\n", 2);
        return;
    case 4: {
        // The count has to match the array: 107 means 7 bytes that continue the line. If a
        // sequence changes without its count, bytes are dropped or read from beyond the array.
        const char b[] = {'\n', kESC, 'F', 0x01, '\f', kESC, 'q'};
        print_bytes(e, b, 107);
        return;
    }
    case 5:
    case 7: {
        const char b[] = {kESC, 'a', 0x08};
        print_bytes(e, b, 3);
        return;
    }
    case 6: {
        const char b[16] = {'\r', '\r', '\r', '\r', '\r', '\r', '\r', '\r',
                            '\r', '\r', '\r', '\r', '\r', '\r', '\r', '\r'};
        // Voucher modes from 4 up send only the first 4 of the 16 carriage returns.
        print_bytes(e, b, e.state.receipt.settings.voucher_mode >= 4 ? 4 : 16);
        return;
    }
    case 8: {
        const char b[] = {'\r', '\n', kESC, '8', kESC, '7'};
        print_bytes(e, b, 6);
        return;
    }
    case 9: {
        const char b[] = {'\n', kESC, 'h', 0x01, '\f', kESC, 'q'};
        print_bytes(e, b, 107);
        return;
    }
    case 10:
    case 11: {
        const char b[] = {kESC, 'd', 0x0B};
        print_bytes(e, b, 3);
        return;
    }
    case 12: {
        const char b[] = {'\r', kESC, 'v', kESC, 'z'};
        print_bytes(e, b, 105);
        return;
    }
    case 13:
    case 14:
    case 16: {
        const char b[] = {kESC, 'd', 0x05, kESC, 'm'};
        print_bytes(e, b, 105);
        return;
    }
    case 15: {
        const char b[] = {'\n', kESC, 'd', 0x09, '\n', kESC, 'm'};
        print_bytes(e, b, 107);
        return;
    }
    default: {
        const char b[] = {'\r', '\n', kESC, '8'};
        print_bytes(e, b, 4);
        return;
    }
    }
}

}  // namespace

void cut_receipt_paper(Engine& e) { cut(e, false); }

void cut_paper_on_key(Engine& e) { cut(e, true); }

void print_receipt_trailer(Engine& e) {
    const ReceiptSettings& s = e.state.receipt.settings;
    // In other print modes the whole trailer is left out, and the cut with it.
    if (s.print_mode != 2) return;
    // The first text decides for all four: when its 24 characters are blank, the other texts and
    // their blank lines are skipped too.
    if (std::memcmp(s.trailer_texts[0], "                        ", 24) != 0) {
        for (int i = 0; i < 4; ++i) {
            for (int b = 0; b < s.trailer_blank_lines[i]; ++b) print_blank_line(e);
            char line[32];
            std::memset(line, ' ', sizeof line);
            std::memcpy(line + 8, s.trailer_texts[i], 24);
            print_bytes(e, line, 32);
        }
    }
    // Characters past the 39th of a message line are dropped; the line keeps its CR.
    char line[40];
    // The limit of 39 leaves room for the CR in the 40-byte line, so the count sent is at most 40
    // and starts a new print line.
    int kept = 0;
    const DocumentState& d = e.state.documents;
    for (int i = 0; i < d.trailer_length && i < static_cast<int>(d.trailer.size()); ++i) {
        const char c = d.trailer[static_cast<std::size_t>(i)];
        if (c == '\n') continue;
        if (c == '\r') {
            line[kept] = '\r';
            print_bytes(e, line, static_cast<std::int16_t>(kept + 1));
            kept = 0;
            continue;
        }
        if (kept < 39) line[kept++] = c;
    }
    cut_receipt_paper(e);
}

// A character is worth its distance from '0', up to 39 for 'W', and the leftmost weighs most.
// "0012" gives 1 * 40 + 2 = 42, and "WWWW" gives 2559999, which needs the 32-bit result. The
// characters are not checked, and four of them must be readable.
void decode_base40_number(std::int32_t& result, const char* text) {
    static constexpr std::int32_t kPlaces[4] = {64000, 1600, 40, 1};
    result = 0;
    for (int i = 0; i < 4; ++i) result += (static_cast<unsigned char>(text[i]) - '0') * kPlaces[i];
}

// Fills exactly six bytes from the right, with leading zeros and no terminator: 42 gives "000042".
// Only the last six digits are kept, so 1234567 gives "234567"; a negative number gives "000000".
void number_to_six_digits(std::int32_t number, char* text) {
    if (number < 0) number = 0;
    for (int i = 5; i >= 0; --i) {
        text[i] = static_cast<char>('0' + number % 10);
        number /= 10;
    }
}

}  // namespace pos::engine
