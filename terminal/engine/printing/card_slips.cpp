/*
 * Prints the card details block, the signature slips built around it, and the charge slips for
 * house accounts and customer orders. Most lines start as a message or fixed text of 40
 * characters, over which fields of the check line, the stored card reply or the order header are
 * laid at set columns. print_signature_slips passes each noted check line to print_card_details
 * through the shared working copy and puts the caller's line back at the end. The charge slip
 * depends on the tender kind and order kind in the order header and reads customers into the
 * shared server record.
 */
#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/server_layouts.h"
#include "terminal/engine/printing/card_paperwork.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace {

constexpr int kLine = 40;
constexpr int kReplySize = 256;

// Check-line columns (from 0) the card details read.
namespace card_line {
constexpr int kDescription = 36;  // 8
constexpr int kAccount = 45;      // 16
constexpr int kCardKind = 63;     // 'V' 'D' 'A' 'C'
constexpr int kAlternateId = 64;  // 'A'
constexpr int kSequence = 65;     // 4
constexpr int kAmount = 69;       // 8
constexpr int kCode = 82;         // 4 (debit) or 6 (authorization)
constexpr int kEntry = 88;        // 2; the first 'D' debit, 'O' settlement
constexpr int kKeyed = 107;       // '1': the number was keyed by hand
}  // namespace card_line

// Stored card reply columns (from 0).
namespace card_reply {
constexpr int kAccountName = 121;  // 26
constexpr int kExpiry = 152;       // 5
// 'D' here makes the date and time come from the second pair of columns. The first pair lies
// inside the 24 characters of the diagnostic text that starts at 204.
constexpr int kSecondDateMark = 201;
constexpr int kDate = 204;        // 8
constexpr int kDiagnostic = 204;  // 24
constexpr int kTime = 213;        // 5
constexpr int kTerminalId = 231;  // 15
constexpr int kSecondDate = 236;  // 8
constexpr int kSecondTime = 245;  // 5
}  // namespace card_reply

// These are message numbers. kAccountName and kDiagnostic are also the names of reply columns,
// which need the card_reply prefix; without it the message number would be used as an offset.
constexpr int kCardDetails = 541;
constexpr int kAccountName = 543;
constexpr int kAccountNumber = 545;
constexpr int kCardAuthorization = 547;
constexpr int kTermPart = 549;
constexpr int kDebitSequence = 550;
constexpr int kDiagnostic = 552;
constexpr int kContactBank = 554;
constexpr int kAuthorizedAt = 556;
constexpr int kTipBlankMessage = 285;
constexpr int kTotalBlankMessage = 287;
constexpr int kAgreement = 499;
constexpr int kAgreementEnd = 501;
constexpr int kSignLine = 503;
constexpr int kAccountSlip = 505;
constexpr int kEatIn = 179;

// Order header columns (from 0) the charge slips read.
namespace charge_header {
constexpr int kOrderKind = 35;    // '4' eat in, '5' pick up, '6' delivery
constexpr int kAccountHead = 36;  // 3
constexpr int kCharged = 39;      // '1': the room charge needs no slip when settled
constexpr int kRoomMark = 42;     // '5'
constexpr int kCustomer = 78;     // at least '1': a customer is on the order
constexpr int kAccountTail = 79;  // 5
constexpr int kTenderKind = 88;   // 2
}  // namespace charge_header

constexpr int kCustomerLines = 5;  // print templates 5-8
constexpr int kCustomerLine = 24;

// The column counts from 1 while the offsets in the source records count from 0: column 11 is
// line[10]. Nothing is checked, so column - 1 + n has to stay within the line.
void put_field(char* line, int column, const char* text, int n) {
    std::memcpy(line + column - 1, text, n);
}

void message_line(Engine& e, int number, char* line) {
    std::memset(line, ' ', kLine);
    get_message_text(e, static_cast<std::int16_t>(number), kLine, line);
}

void print_message(Engine& e, int number) {
    print_message_line(e, static_cast<std::int16_t>(number), kLine);
}

// The reply of the card-voucher list whose first 30 characters are the check line's; blanks
// when there is none.
void find_reply(Engine& e, const char* line, char* reply) {
    // The search covers voucher_count replies, so the count must still be set when the card
    // details are printed; with a count of 0 the reply is blank.
    const ReceiptState& st = e.state.receipt.state;
    for (int i = 1; i <= st.voucher_count; ++i) {
        e.state.tables.read(Role::kCardReplies, i, reply);
        if (std::memcmp(reply, line, 30) == 0) return;
    }
    // Without this the last reply read would stay in the buffer, and another card's name and
    // expiry would be printed.
    std::memset(reply, ' ', kReplySize);
}

// The card number as paper shows it: 'x' over every digit but the last four.
void put_masked_account(char* at, const char* account) {
    // Trailing blanks are left out of the length so that the four characters kept are digits. The
    // number stays left-justified: one of 15 digits gets 'x' at 0 to 10 and shows 11 to 14.
    int end = 16;
    while (end > 0 && account[end - 1] == ' ') --end;
    std::memcpy(at, account, 16);
    for (int i = 0; i < end - 4; ++i) at[i] = 'x';
}

// The TERM part with the store and lane numbers at 23 of the line.
void put_term_part(Engine& e, char* line) {
    char term[18];
    get_message_text(e, kTermPart, 18, term);
    put_field(term, 13, e.state.receipt.settings.store_number, 3);
    put_field(term, 16, e.state.receipt.settings.lane_number, 2);
    // The 18 characters fill columns 23 to 40 exactly, which puts the store number at column 35 of
    // the line and the lane number at 38.
    put_field(line, 23, term, 18);
}

}  // namespace

void print_card_details(Engine& e) {
    // The check line has to be in the working copy already; the stored reply is found from it.
    const char* l = e.state.check.working_line;
    char reply[kReplySize];
    find_reply(e, l, reply);
    const char kind = l[card_line::kCardKind];
    const bool check = kind == 'C';
    char line[kLine];

    message_line(e, kCardDetails, line);
    put_field(line, 2, l + card_line::kDescription, 8);
    // This is the text for a kind not tested below. The other kinds replace the first four
    // characters and keep the rest, so 'V' gives "VISA Pur".
    char card_text[] = "M/C  Pur";
    if (kind == 'V') std::memcpy(card_text, "VISA", 4);
    if (kind == 'D') std::memcpy(card_text, "DISC", 4);
    if (kind == 'A') std::memcpy(card_text, "ATM ", 4);
    if (check) std::memcpy(card_text, "CHK ", 4);
    put_field(line, 11, card_text, 8);
    put_field(line, 25, l + card_line::kEntry, 2);
    put_field(line, 32, l + card_line::kAmount, 8);
    print_blank_line(e);
    print_bytes(e, line, kLine);
    print_blank_line(e);

    if (!check) {
        message_line(e, kAccountName, line);
        put_field(line, 15, reply + card_reply::kAccountName, 26);
        print_bytes(e, line, kLine);
    }

    // Whatever the masking mode, paper carries no more than the number's last four digits.
    message_line(e, kAccountNumber, line);
    put_masked_account(line + 10, l + card_line::kAccount);
    put_field(line, 35, reply + card_reply::kExpiry, 5);
    if (check) {
        // A check loses the first nine characters of the masked number and also the expiry placed
        // just above, at indexes 34 to 38, so this has to follow both.
        std::memset(line + 10, ' ', 9);
        std::memset(line + 27, ' ', 12);
    }
    // The trailing blanks of the text matter: its twelve characters reach index 38 and wipe out
    // the expiry as well.
    if (l[card_line::kAlternateId] == 'A') put_field(line, 28, "ALT. ID#    ", 12);
    print_bytes(e, line, kLine);
    // A check has no authorization or date lines, so its block ends with the account line.
    if (check) return;

    if (l[card_line::kEntry] == 'D') {
        std::memset(line, ' ', kLine);
        // The message is limited to 19 characters because the TERM part takes the line from column
        // 23 on.
        get_message_text(e, kDebitSequence, 19, line);
        put_field(line, 6, l + card_line::kSequence, 4);
        put_field(line, 16, l + card_line::kCode, 4);
        put_term_part(e, line);
        print_bytes(e, line, kLine);
        message_line(e, kDiagnostic, line);
        put_field(line, 14, reply + card_reply::kDiagnostic, 24);
        print_bytes(e, line, kLine);
        print_message(e, kContactBank);
    } else {
        message_line(e, kCardAuthorization, line);
        put_field(line, 6, l + card_line::kSequence, 4);
        put_field(line, 16, l + card_line::kCode, 6);
        put_field(line, 26, reply + card_reply::kTerminalId, 15);
        // For this kind the TERM part covers columns 23 to 40, and with them the terminal id
        // written just before; swapping the two would mix them.
        if (kind == 'A') put_term_part(e, line);
        print_bytes(e, line, kLine);
    }

    message_line(e, kAuthorizedAt, line);
    const bool second = reply[card_reply::kSecondDateMark] == 'D';
    put_field(line, 8, reply + (second ? card_reply::kSecondDate : card_reply::kDate), 8);
    put_field(line, 18, reply + (second ? card_reply::kSecondTime : card_reply::kTime), 5);
    if (l[card_line::kKeyed] != '1') put_field(line, 25, "Entered", 7);
    print_bytes(e, line, kLine);
    print_blank_line(e);
}

// Works through the lines noted by note_card_line_for_slip. An ordinary card line gets one slip
// and a settlement two, and the paper is cut once after the slips of a line.
void print_signature_slips(Engine& e) {
    ReceiptState& st = e.state.receipt.state;
    char saved[128];
    // The loop puts other check lines into the working copy, so the caller's line is kept here and
    // copied back at the end.
    std::memcpy(saved, e.state.check.working_line, sizeof saved);
    for (int i = 0; i < st.voucher_count; ++i) {
        char line[128];
        e.state.tables.read(Role::kCheckLines, st.voucher_lines[i], line);
        char reply[kReplySize];
        // The two lists run in parallel: the line noted at index i belongs to reply i + 1. If the
        // first 30 characters differ they are not a pair, and the line gets no slip.
        e.state.tables.read(Role::kCardReplies, i + 1, reply);
        if (std::memcmp(reply, line, 30) != 0) continue;
        const bool settlement = line[card_line::kEntry] == 'O';
        // This is marked before the next test, so a check line with a settlement entry sets it
        // although it prints no slip.
        if (settlement) st.settlement = 1;
        if (line[card_line::kCardKind] == 'C' || line[card_line::kEntry] == 'D') continue;
        st.copy_kind = 2;
        const int slips = settlement ? 2 : 1;
        for (int s = 0; s < slips; ++s) {
            if (s > 0) {
                print_blank_line(e);
                print_blank_line(e);
            }
            st.header_pending = 1;
            print_check_header(e);
            // The line is copied in after the header and anew for each slip, so print_card_details
            // reads this line whatever the working copy held before.
            std::memcpy(e.state.check.working_line, line, sizeof line);
            print_card_details(e);
            print_blank_line(e);
            // A settlement's slips are copy kinds 2 and 3. The first has the sign line, the second
            // only when header_counter is 1, and kind 'A' has none on either.
            if (line[card_line::kCardKind] != 'A' && (st.copy_kind == 2 || st.header_counter == 1)) {
                print_blank_line(e);
                print_bytes(e, "  Sign -------------------------------- ", kLine);
            }
            ++st.copy_kind;
        }
        cut_receipt_paper(e);
    }
    // The count is cleared only now, because the loop and find_reply both depend on it.
    st.voucher_count = 0;
    std::memcpy(e.state.check.working_line, saved, sizeof saved);
}

namespace {

void print_tip_and_total(Engine& e) {
    print_message(e, kTipBlankMessage);
    print_blank_line(e);
    print_message(e, kTotalBlankMessage);
}

void print_agreement(Engine& e) {
    print_blank_line(e);
    print_message(e, kAgreement);
    print_message(e, kAgreementEnd);
}

void print_sign_line(Engine& e) {
    print_blank_line(e);
    print_message(e, kSignLine);
    print_blank_line(e);
}

// A slip line with the account's 3 + 5 header characters at `column`.
void print_with_account(Engine& e, const char* text, int column) {
    char line[kLine];
    // Exactly 40 characters are copied, so each text passed in has to be padded to that width.
    std::memcpy(line, text, kLine);
    const char* h = e.state.order.header;
    put_field(line, column, h + charge_header::kAccountHead, 3);
    put_field(line, column + 3, h + charge_header::kAccountTail, 5);
    print_bytes(e, line, kLine);
}

// Room, account and comp charges: the slip of tender kinds 3x.
void print_house_charge_slip(Engine& e, float d) {
    const char* h = e.state.order.header;
    // The second character of the tender kind chooses the slip: '5' comp, '6' account, others
    // room.
    const char kind = h[charge_header::kTenderKind + 1];
    if (kind == '5') {
        print_blank_line(e);
        // Column 12 lays the eight account characters exactly over "^^^*****".
        print_with_account(e, "Comp Slip# ^^^*****                     ", 12);
    } else if (kind == '6') {
        print_blank_line(e);
        print_with_account(e, "Acct# _______ Print Name________________", 7);
    } else {
        const bool room_mark = kind == '7' && h[charge_header::kRoomMark] == '5';
        // d is the square of the amount due, so credits count as well: -2.50 gives 6.25 and is
        // due.
        const bool due = d >= 0.0001f;
        // Kind '7' prints when the room mark is '5', or when an amount is due and the header does
        // not say it is already charged; other kinds need an amount due. Returning here also
        // leaves out the sign line.
        if (kind == '7' ? !(room_mark || (h[charge_header::kCharged] != '1' && due)) : !due) return;
        print_with_account(e, "Room# ________ Print Room#______________", 7);
        print_blank_line(e);
        print_bytes(e, "Print Name _____________________________", kLine);
        // With the room mark the slip asks for room, name and signature, but has no tip, total or
        // agreement lines.
        if (!room_mark) {
            print_blank_line(e);
            print_tip_and_total(e);
            if (h[charge_header::kOrderKind] != '6') print_agreement(e);
        }
    }
    print_sign_line(e);
}

// The customer's record (sub-record "0001" when sub) into the server's record image; false when
// it is not there.
bool read_customer(Engine& e, const char* account, bool sub) {
    // The key is "16", then the account in eight characters, blanks, and for the sub-record "0001"
    // at offset 18. The record goes into the shared image, so one customer record has to be
    // printed before the next is read.
    char key[server_record::kKeySize];
    std::memset(key, ' ', sizeof key);
    key[0] = '1';
    key[1] = '6';
    std::memcpy(key + 2, account, 8);
    if (sub) std::memcpy(key + 18, "0001", 4);
    std::int16_t out = 1;
    read_server_record(e, key, 1, out);
    return out == 0;
}

void print_customer_lines(Engine& e, int count) {
    const char* data = reinterpret_cast<const char*>(e.state.server.record + server_record::kData);
    for (int i = 0; i < count; ++i) {
        char line[kLine];
        std::memset(line, ' ', kLine);
        e.state.tables.read(Role::kPrintTemplates, kCustomerLines + i, line);
        // Line i takes the 24 characters at offset 24 * i, so the four lines of the main record
        // use offsets 0, 24, 48 and 72. The field goes over the template text and has to be placed
        // after it is read.
        put_field(line, 11, data + i * kCustomerLine, kCustomerLine);
        line[0] = ' ';
        print_bytes(e, line, kLine);
    }
}

// The account slip of a customer's order: the account, the name and address, then what the
// order kind asks the customer to fill in and sign.
void print_account_slip(Engine& e, float d) {
    const char* h = e.state.order.header;
    // The account is the header's 3 + 5 characters, left-justified in the key.
    char joined[8];
    std::memcpy(joined, h + charge_header::kAccountHead, 3);
    std::memcpy(joined + 3, h + charge_header::kAccountTail, 5);
    char account[8];
    std::memset(account, ' ', sizeof account);
    int first = 0;
    while (first < 8 && joined[first] == ' ') ++first;
    // Only leading blanks are removed: "  1" and "23   " join to "123", while blanks inside the
    // account stay where they are.
    std::memcpy(account, joined + first, 8 - first);
    // A customer who is not on file gets no slip at all.
    if (!read_customer(e, account, false)) return;

    const char kind = h[charge_header::kOrderKind];
    char line[kLine];
    message_line(e, kAccountSlip, line);
    // The message's digits only mark the field: what the account, the order kind and its name do
    // not cover prints blank.
    std::memset(line + 11, ' ', 16);
    // The account takes indexes 11 to 18, the kind stands at 20 and its name starts at 21.
    put_field(line, 12, account, 8);
    line[20] = kind;
    // Kinds '4' to '6' map to three messages in a row, so '5' takes 180. Other kinds have no name
    // and leave the place blank.
    if (kind >= '4' && kind <= '6')
        get_message_text(e, static_cast<std::int16_t>(kEatIn + (kind - '4')), 14, line + 21);
    print_bytes(e, line, kLine);
    print_blank_line(e);
    print_customer_lines(e, 4);
    // This read replaces the main record in the image, so it has to come after the four lines
    // above. Its two lines come from the start of the sub-record's data.
    if (kind > '1' && read_customer(e, account, true)) print_customer_lines(e, 2);
    print_blank_line(e);

    if (kind == '6') {
        // The flag is set when a card purchase voucher has printed its tip and total lines; the
        // customer is then not asked for them a second time.
        if (e.state.receipt.state.delivery_slip != 0) return;
        print_tip_and_total(e);
        print_sign_line(e);
        return;
    }
    // Eat-in and pick-up orders end here without a signature; the lower order kinds go on.
    if (kind > '3') return;
    bool tail_blank = true;
    // The agreement and sign line need a character in the last five of the account; an account
    // held in the first three alone ends the slip here.
    for (int i = 0; i < 5; ++i) tail_blank = tail_blank && h[charge_header::kAccountTail + i] == ' ';
    if (tail_blank) return;
    if (e.state.receipt.settings.document_mode <= 0 && d >= 0.0001f) print_tip_and_total(e);
    print_agreement(e);
    print_sign_line(e);
}

}  // namespace

void print_charge_slip(Engine& e) {
    const float due = static_cast<float>(e.state.check_totals.totals.AmountDue);
    // Squaring drops the sign, so the slips below need one comparison to learn whether an amount
    // is open in either direction.
    const float d = due * due;
    const char* h = e.state.order.header;
    if (h[charge_header::kTenderKind] == '3') {
        print_house_charge_slip(e, d);
        return;
    }
    // An order with neither a customer nor an order kind gets no charge slip.
    if (h[charge_header::kCustomer] >= '1' || h[charge_header::kOrderKind] >= '1') print_account_slip(e, d);
}

}  // namespace pos::engine
