// The card purchase vouchers the customer signs (after the closing block, or per slip copy in
// voucher mode 5) and the bank voucher that follows the trailer in voucher modes 1 and 2.
#include "terminal/engine/printing/card_vouchers.h"

#include <cstdlib>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/server_layouts.h"
#include "terminal/engine/printing/card_paperwork.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace card_voucher {

// Check-line columns (from 0).
constexpr int kHour = 4;            // 5-6, then the minute at 7-8
// Month, day and year are two digits each in a row, so the day is read at kMonth + 2 and the year
// at kMonth + 4.
constexpr int kMonth = 9;           // 10-11, the day at 12-13, the year at 14-15
constexpr int kExTail = 16;         // 17-18
constexpr int kExNumber = 20;       // 21-26
constexpr int kState = 29;          // 'V' void
constexpr int kNoSignature = 35;    // 'x'
// This column lies directly before the card number; print_bank blanks it and prints both together
// as 17 characters.
constexpr int kCheckMark = 44;      // 'C' a check tender
constexpr int kNumber = 45;         // 46-61
constexpr int kPoint = 66;          // '.' a line not signed for
constexpr int kAmount = 69;         // 70-77
constexpr int kType = 79;           // '4' or '6' a card tender
constexpr int kAuthorization = 82;  // 83-89
constexpr int kWaiter = 90;         // 91-94
constexpr int kExpiry = 102;        // 103-106 MMYY
constexpr int kKeyed = 107;         // '1' keyed by hand
constexpr int kCardType = 122;      // 123-124

// Order header column 27: above '1' the voucher prints no swipe or keyed-card line.
constexpr int kHeaderSwipeMark = 26;

constexpr int kNumberLength = 16;
constexpr std::int16_t kNoTenderCode = -9;
constexpr std::int16_t kNeverMask = 1;
constexpr std::int16_t kCopiesMode = 5;
// Added to the byte count when control bytes go to print_bytes, so a single one is sent as 101.
constexpr std::int16_t kContinue = 100;

// Messages.
constexpr std::int16_t kTipLine = 285;
constexpr std::int16_t kTotalLine = 287;
constexpr std::int16_t kAgree = 499;
constexpr std::int16_t kAgreement = 501;
constexpr std::int16_t kSign = 503;
constexpr std::int16_t kAccountLine = 505;
constexpr std::int16_t kAuthorizationLine = 507;
constexpr std::int16_t kOmitSignature = 749;
constexpr std::int16_t kFirstCardType = 770;
constexpr std::int16_t kLastCardType = 778;
constexpr std::int16_t kBancomer = 509;
constexpr std::int16_t kDateLine = 510;
constexpr std::int16_t kExpiryLine = 512;
constexpr std::int16_t kSale = 514;
constexpr std::int16_t kConsumption = 515;
constexpr std::int16_t kTip = 517;
constexpr std::int16_t kTotal = 519;
constexpr std::int16_t kWaiterLine = 521;
constexpr std::int16_t kExLine = 522;
constexpr std::int16_t kApproval = 524;
constexpr std::int16_t kSignature = 525;
constexpr std::int16_t kNote1 = 529;
constexpr std::int16_t kNote2 = 531;
constexpr std::int16_t kBanamex = 533;
constexpr std::int16_t kBrandBancomer = 534;
constexpr std::int16_t kBrandCarnet = 535;
constexpr std::int16_t kBrandBanamex = 536;
constexpr std::int16_t kBrandVisa = 537;
constexpr std::int16_t kBrandMastercard = 538;

// The eight '$' at indexes 31 to 38 hold the place of the amount that print_title lays over them.
constexpr char kTitle[] = " CARD PURCHASE Vouchr          $$$$$$$$ ";
constexpr char kManual[] = "                   Manual";
// Each month has four characters, padded where the name is shorter, so month m starts at (m - 1) *
// 4: month 3 is at 8, "Marc".
constexpr char kMonthNames[] = "JanuFebrMarcAprlMay JuneJulyAugtSeptOctbNovbDmbr";

// The merchant records: the first, and the second with '4' as the key's sixth character.
constexpr char kMerchantKey[] = "179981        00      ";
constexpr int kSecondKeyMark = 5;
constexpr std::uint16_t kReadMode = 1;
// Merchant record bytes (from 0).
constexpr int kMerchantName = 70;  // 71-94
constexpr int kMerchantId = 22;    // 23-34
constexpr int kMerchantLine = 46;  // 47-70
constexpr int kBankWord = 222;     // 223-224: 1 names the second bank

void message(Engine& e, std::int16_t number, int n, char* line) {
    get_message_text(e, number, static_cast<std::int16_t>(n), line);
}

void print_message(Engine& e, std::int16_t number, int n) {
    // The buffer limits n to 40.
    char line[40];
    message(e, number, n, line);
    print_bytes(e, line, static_cast<std::int16_t>(n));
}

bool card_tender(const char* l) {
    return l[kType] == '4' || l[kType] == '6';
}

// The card number's characters as paper shows them: 'x' over all but its last four.
void mask_number(char* text, int n) {
    // Counting from the right and skipping blanks makes this work for a number at either end of
    // the field: "12345678" followed by blanks becomes "xxxx5678".
    int kept = 0;
    for (int i = n - 1; i >= 0; --i) {
        if (text[i] == ' ') continue;
        if (kept < 4)
            ++kept;
        else
            text[i] = 'x';
    }
}

// The holder's name of a track-1 swipe: the text between its first two '^'.
void print_swipe_name(Engine& e) {
    const KeyEntryState& k = e.state.keys;
    // The count is held to 0 to 40, so the searches below stay within the first 40 characters of
    // the swipe text.
    const int length = k.card_text_count < 0 ? 0 : (k.card_text_count > 40 ? 40 : k.card_text_count);
    const char* text = k.card_text;
    const void* first = std::memchr(text, '^', static_cast<std::size_t>(length));
    // A swipe without '^' has no name to print and adds no line. If the second '^' is missing, the
    // name runs to the end of the text.
    if (first == nullptr) return;
    const int start = static_cast<int>(static_cast<const char*>(first) - text) + 1;
    int end = start;
    while (end < length && text[end] != '^') ++end;
    char line[40];
    std::memset(line, ' ', sizeof line);
    // The first column stays blank, which leaves 39 characters for the name.
    const int n = end - start > 39 ? 39 : end - start;
    std::memcpy(line + 1, text + start, static_cast<std::size_t>(n));
    print_bytes(e, line, 40);
}

void print_title(Engine& e, const char* l) {
    char line[40];
    std::memcpy(line, kTitle, sizeof line);
    std::memcpy(line + 31, l + kAmount, 8);
    print_bytes(e, line, 40);
}

// The voucher's opening when it stands on its own: a blank line, the check header, a blank line
// and the title with the amount.
void print_voucher_opening(Engine& e, const char* l) {
    print_blank_line(e);
    print_check_header(e);
    print_blank_line(e);
    print_title(e, l);
}

// The voucher of the check line l. purchase: printed after the closing block, where the
// configured tender code -9 takes the tip lines off and printing them marks the order for the
// delivery charge slip.
void print_voucher_body(Engine& e, const char* l, bool purchase) {
    ReceiptPrint& r = e.state.receipt;
    print_blank_line(e);
    // A check tender gets a single line with the authorization and the month and day, and returns
    // before the tip, number and signature lines.
    if (l[kCheckMark] == 'C' && l[kType] == '6') {
        char line[40];
        message(e, kAuthorizationLine, 40, line);
        std::memcpy(line + 17, l + kAuthorization, 7);
        std::memcpy(line + 35, l + kMonth, 4);
        print_bytes(e, line, 40);
        print_blank_line(e);
        return;
    }
    const CheckTotals& t = e.state.check_totals.totals;
    const bool change = t.AmountDue < 0;
    // The tip and total lines print outside document mode, for a line without the '.' mark, when
    // change is due or nothing stands as charged. The tender code counts for purchase vouchers
    // only; copies ignore it.
    if (r.settings.document_mode <= 0 && l[kPoint] != '.' && (change || t.ChargeTotal <= 0) &&
        (!purchase || r.settings.card_setting != kNoTenderCode)) {
        print_message(e, kTipLine, 40);
        print_blank_line(e);
        print_message(e, kTotalLine, 40);
        print_blank_line(e);
        // print_account_slip tests this flag on delivery orders and then leaves its own tip and
        // total lines out.
        if (purchase) r.state.delivery_slip = 1;
    }
    // Each of these messages is matched by its first two characters against the card type of the
    // line. The first match is printed, and a type without a match adds no line.
    for (std::int16_t m = kFirstCardType; m <= kLastCardType; ++m) {
        char line[20];
        message(e, m, 20, line);
        if (line[0] == l[kCardType] && line[1] == l[kCardType + 1]) {
            print_bytes(e, line, 20);
            break;
        }
    }
    if (e.state.order.header[kHeaderSwipeMark] > '1') {
        // Clearing the count also keeps the vouchers that follow from printing this swipe's name,
        // as print_swipe_name finds nothing in an empty text.
        e.state.keys.card_text_count = 0;
    } else {
        print_swipe_name(e);
        if (l[kKeyed] == '1') print_bytes(e, kManual, 25);
    }
    char line[40];
    message(e, kAccountLine, 40, line);
    // The number right-justified in its 16 characters, 'x' over all but the last four.
    char number[kNumberLength];
    std::memset(number, ' ', sizeof number);
    int length = kNumberLength;
    while (length > 0 && l[kNumber + length - 1] == ' ') --length;
    std::memcpy(number + kNumberLength - length, l + kNumber, static_cast<std::size_t>(length));
    std::memcpy(line + 11, number, sizeof number);
    // The twelve positions are covered whatever the number's length: with 15 digits the blank in
    // front becomes 'x' too, and the last four digits stay.
    std::memset(line + 11, 'x', 12);
    print_bytes(e, line, 40);

    message(e, kAuthorizationLine, 40, line);
    std::memcpy(line + 17, l + kAuthorization, 7);
    std::memcpy(line + 35, l + kExpiry, 4);
    // The expiry is taken out again once the banner has been printed, unless the masking mode is
    // kNeverMask. This has to follow the copy above.
    if (r.settings.masking_mode != kNeverMask && r.state.banner_printed != 0) std::memset(line + 35, ' ', 4);
    // Six zeros mean there is no authorization to show: the caption and number in the first 30
    // characters go blank, and the expiry part of the line stays.
    if (std::memcmp(l + kAuthorization, "000000", 6) == 0) std::memset(line, ' ', 30);
    print_bytes(e, line, 40);

    print_blank_line(e);
    print_message(e, kAgree, 40);
    print_message(e, kAgreement, 40);
    print_blank_line(e);
    if (l[kNoSignature] == 'x')
        print_message(e, kOmitSignature, 20);
    else
        print_message(e, kSign, 40);
    print_blank_line(e);
}

// The check line n into the working copy.
void read_line(Engine& e, std::int16_t n) {
    e.state.tables.read(Role::kCheckLines, n, e.state.check.working_line);
}

// The working copy is the caller's again when the vouchers are done.
class SavedWorkingLine {
  public:
    // Keeps the address of the engine's working line as well as its text, so the engine has to
    // outlive this object.
    explicit SavedWorkingLine(Engine& e) : line_(e.state.check.working_line) {
        std::memcpy(saved_, line_, sizeof saved_);
    }
    // Restoring in the destructor covers each way out of the voucher loops, the early breaks
    // included.
    ~SavedWorkingLine() { std::memcpy(line_, saved_, sizeof saved_); }
    // A copy would write the saved line back a second time, possibly over newer text.
    SavedWorkingLine(const SavedWorkingLine&) = delete;
    SavedWorkingLine& operator=(const SavedWorkingLine&) = delete;

  private:
    char* line_;
    char saved_[sizeof(CheckState::working_line)];
};

void print_purchase_vouchers(Engine& e) {
    ReceiptPrint& r = e.state.receipt;
    const ReceiptState& st = r.state;
    const std::int16_t mode = r.settings.voucher_mode;
    // Mode 5 prints its vouchers through print_copies instead, and modes 1 and 2 use the bank
    // voucher.
    if (st.slip_count <= 0 || mode == 1 || mode == 2 || mode == kCopiesMode) return;
    SavedWorkingLine saved(e);
    const char* l = e.state.check.working_line;
    const int count = st.slip_count > kSlipListSize ? kSlipListSize : st.slip_count;
    bool trailer_first = true;
    for (int k = 0; k < count; ++k) {
        const std::int16_t entry = st.slip_lines[k];
        const std::int16_t n = static_cast<std::int16_t>(std::abs(entry));
        if (n == 0 || n > e.state.check.line_count) break;
        read_line(e, n);
        // A line that is not a card tender ends the vouchers altogether; the entries behind it are
        // not tried.
        if (!card_tender(l)) break;
        if (r.settings.document_mode <= 0 && r.settings.card_setting != kNoTenderCode) {
            // Marked entries are passed over only outside document mode and with a tender code
            // other than -9; otherwise the mark has no effect.
            if (entry < 0) continue;
            if (count > 1) {
                // With several vouchers the receipt itself is closed before the first. Two
                // unmarked entries print as trailer, opening, voucher, trailer, opening, voucher.
                // A single one follows the receipt directly, without an opening of its own.
                if (trailer_first) print_receipt_trailer(e);
                trailer_first = false;
                print_voucher_opening(e, l);
            }
        }
        print_voucher_body(e, l, true);
        // The last voucher gets no trailer here, so the paper is left open for the caller to
        // finish.
        if (k < count - 1) print_receipt_trailer(e);
    }
}

void print_copies(Engine& e, std::int16_t code) {
    ReceiptPrint& r = e.state.receipt;
    if (r.settings.voucher_mode != kCopiesMode) return;
    SavedWorkingLine saved(e);
    const std::int16_t copy_kind = r.state.copy_kind;
    // The copy kind is shared receipt state: it holds the requested code while these vouchers
    // print and gets its former value back after the loop.
    r.state.copy_kind = code;
    const char* l = e.state.check.working_line;
    for (std::int16_t n = 1; n <= e.state.check.line_count; ++n) {
        read_line(e, n);
        // Type '4' is taken without further tests, while type '6' has to be neither void nor
        // marked with '.'. Unlike the purchase vouchers, a line that does not qualify is skipped
        // and the loop goes on.
        const bool taken = l[kType] == '4' || (l[kType] == '6' && l[kState] != 'V' && l[kPoint] != '.');
        if (!taken) continue;
        if (r.settings.document_mode <= 0) print_voucher_opening(e, l);
        // Passing false means the tender code does not suppress the tip lines, and printing them
        // does not set the delivery slip flag.
        print_voucher_body(e, l, false);
        print_receipt_trailer(e);
    }
    r.state.copy_kind = copy_kind;
}

// The merchant record under key into the image; false when it is not found.
bool read_merchant(Engine& e, const char* key) {
    // The result starts as not found, so only a 0 written by the read counts as success. Each read
    // uses the same shared image, so its fields have to be copied out before the next one.
    std::int16_t out = 1;
    read_server_record(e, key, kReadMode, out);
    return out == 0;
}

std::int16_t brand_of(const char* number) {
    static constexpr const char* kBancomerCards[] = {"4555", "4520"};
    static constexpr const char* kCarnetCards[] = {"4556", "4938", "5205", "5887"};
    static constexpr const char* kBanamexCards[] = {"4540", "5290", "8548"};
    // The listed prefixes have to be tried before the first digit: 4555 is in a list, and would
    // otherwise get the general brand for '4', as 4111 does.
    for (const char* p : kBancomerCards)
        if (std::memcmp(number, p, 4) == 0) return kBrandBancomer;
    for (const char* p : kCarnetCards)
        if (std::memcmp(number, p, 4) == 0) return kBrandCarnet;
    for (const char* p : kBanamexCards)
        if (std::memcmp(number, p, 4) == 0) return kBrandBanamex;
    return number[0] == '4' ? kBrandVisa : kBrandMastercard;
}

// The n characters at p left-justified, then right-justified: the text ends at the last of them.
void justify_right(char* p, int n) {
    // " 8.50   " in eight characters first becomes "8.50    " and then "    8.50". The moves
    // overlap, hence memmove, and a field of blanks stays blank.
    int first = 0;
    while (first < n && p[first] == ' ') ++first;
    std::memmove(p, p + first, static_cast<std::size_t>(n - first));
    std::memset(p + n - first, ' ', static_cast<std::size_t>(first));
    int length = n;
    while (length > 0 && p[length - 1] == ' ') --length;
    std::memmove(p + n - length, p, static_cast<std::size_t>(length));
    std::memset(p, ' ', static_cast<std::size_t>(n - length));
}

void print_bank(Engine& e) {
    // Works on the check line already in the working copy, which the caller has to have put there.
    char* l = e.state.check.working_line;
    const std::uint8_t* record = e.state.server.record;
    char header[4][40];
    // A merchant record that is not found leaves its header lines blank, and the four lines still
    // print, so the layout keeps its height.
    std::memset(header, ' ', sizeof header);
    char key[sizeof kMerchantKey];
    std::memcpy(key, kMerchantKey, sizeof key);
    std::int16_t bank_word = 0;
    if (read_merchant(e, key)) {
        std::memcpy(header[0] + 8, record + kMerchantName, 24);
        std::memcpy(header[3] + 13, record + kMerchantId, 12);
        bank_word = platform::get_i16(record + kBankWord);
    }
    key[kSecondKeyMark] = '4';
    if (read_merchant(e, key)) {
        std::memcpy(header[1] + 8, record + kMerchantLine, 24);
        std::memcpy(header[2] + 8, record + kMerchantName, 24);
        // The second record's word wins when that record is there, otherwise the first one's
        // stays. With neither the word is 0 and the title is the one for values other than 1.
        bank_word = platform::get_i16(record + kBankWord);
    }
    const std::int16_t type = receipt_printer_type(e);
    const char so = kSO;
    // The byte that ends the SO print depends on the printer type; both SO sections, the title and
    // the card number, close with it.
    const char end = receipt_end_byte(type);
    print_bytes(e, &so, kContinue + 1);
    print_message(e, bank_word == 1 ? kBanamex : kBancomer, 18);
    print_bytes(e, &end, kContinue + 1);
    print_blank_line(e);
    for (const char* h : header) print_bytes(e, h, 40);

    char line[40];
    message(e, kDateLine, 40, line);
    // The line's order is day, month name, year: "031524" prints as 15, "Marc" and 24.
    std::memcpy(line + 9, l + kMonth + 2, 2);
    const int month = (l[kMonth] - '0') * 10 + (l[kMonth + 1] - '0');
    const bool digits = l[kMonth] >= '0' && l[kMonth] <= '9' && l[kMonth + 1] >= '0' && l[kMonth + 1] <= '9';
    // The month is worked out before its characters are known to be digits, so it counts only
    // together with that test. A month outside 1 to 12 prints blanks instead of reading beyond the
    // table.
    if (digits && month >= 1 && month <= 12)
        std::memcpy(line + 12, kMonthNames + (month - 1) * 4, 4);
    else
        std::memset(line + 12, ' ', 4);
    std::memcpy(line + 17, l + kMonth + 4, 2);
    std::memcpy(line + 34, l + kHour, 2);
    std::memcpy(line + 37, l + kHour + 2, 2);
    print_bytes(e, line, 40);
    print_blank_line(e);

    print_bytes(e, &so, kContinue + 1);
    // Blanked so that the 17 characters from here are a blank and the number. The change is made
    // in the working copy itself and stays there.
    l[kCheckMark] = ' ';
    char number[17];
    std::memcpy(number, l + kCheckMark, sizeof number);
    // The masking starts behind that blank and works on the local copy, so the working line keeps
    // the full number.
    mask_number(number + 1, kNumberLength);
    print_bytes(e, number, 17);
    print_bytes(e, &end, kContinue + 1);

    message(e, kExpiryLine, 40, line);
    std::memcpy(line + 9, l + kExpiry, 2);
    std::memcpy(line + 12, l + kExpiry + 2, 2);
    // The brand needs the first four digits and therefore reads the working line, as they are
    // masked in the local copy.
    message(e, brand_of(l + kNumber), 10, line + 29);
    print_bytes(e, line, 40);
    print_blank_line(e);

    print_message(e, kSale, 20);
    message(e, kConsumption, 40, line);
    std::memcpy(line + 31, l + kAmount, 8);
    // The amount is laid at 31 to 38 and then moved within 29 to 38, so it ends at index 38 even
    // when it had trailing blanks.
    justify_right(line + 29, 10);
    print_bytes(e, line, 40);
    print_blank_line(e);

    // In mode 1 the voucher has no tip and total lines to fill in.
    if (e.state.receipt.settings.voucher_mode != 1) {
        print_message(e, kTip, 40);
        print_blank_line(e);
        print_message(e, kTotal, 40);
        print_blank_line(e);
    }
    message(e, kWaiterLine, 20, line);
    std::memcpy(line + 11, l + kWaiter, 4);
    print_bytes(e, line, 20);

    message(e, kExLine, 40, line);
    std::memcpy(line + 11, l + kExNumber, 6);
    std::memcpy(line + 22, l + kExTail, 2);
    if (l[kKeyed] == '1') line[6] = 'T';
    print_bytes(e, line, 40);

    std::memset(line, ' ', sizeof line);
    message(e, kApproval, 20, line);
    std::memcpy(line + 15, l + kAuthorization, 6);
    // The six authorization characters end at index 20, one past the 20 of the message, so 21 are
    // printed.
    print_bytes(e, line, 21);

    for (int i = 0; i < 3; ++i) print_blank_line(e);
    print_message(e, kSignature, 40);
    print_blank_line(e);
    print_message(e, kNote1, 40);
    print_message(e, kNote2, 40);
    cut_receipt_paper(e);
}

}  // namespace card_voucher

void print_card_purchase_voucher(Engine& e) {
    card_voucher::print_purchase_vouchers(e);
}

void print_voucher_copies(Engine& e, std::int16_t code) {
    card_voucher::print_copies(e, code);
}

// The slip dispatch asks for the vouchers of copies 1 and 2 together.
void print_voucher_copies(Engine& e) {
    card_voucher::print_copies(e, 1);
    card_voucher::print_copies(e, 2);
}

// Does not test the voucher mode for whether to print at all; that choice is the caller's.
void print_bank_voucher(Engine& e) {
    card_voucher::print_bank(e);
}

}  // namespace pos::engine
