#include "terminal/dialogs/check_verify_dlg.h"

#include <QLineEdit>
#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/dialogs/card_texts.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "terminal/shell/window/message_box.h"

namespace pos::shell {

namespace {
namespace checkverify {

constexpr char kHelpFile[] = "C:\\POSHelp\\CheckVerify.rtf";
constexpr char kReadPrompt[] = "Read or Enter Check Nbrs";
constexpr char kClearPrompt[] = "Read or Enter Check#s";
constexpr char kReRead[] = "Re-Read Check";
constexpr char kPosting[] = "Enter Money BACK";
constexpr char kRoutingPrompt[] = "Enter Fed Routing#";
constexpr char kAccountPrompt[] = "Enter Account#";
constexpr char kRoutingShort[] = "Fed Routing 8,9 Digits";
constexpr char kAccountShort[] = "AccountNbr 4-19 Digits";
constexpr char kZeroAmount[] = "    0.00";
constexpr char kLeastAmount[] = "    0.01";
constexpr char kReversalCode[] = "RRRRRR";
constexpr char kTenderCode[] = "35";
constexpr char kRequestCode[] = "10";
constexpr char kReversalMark[] = "9999";

constexpr std::size_t kLineSize = 128;
constexpr std::size_t kShortestRead = 10;
constexpr std::size_t kRoutingLeast = 8;
constexpr std::size_t kAccountLeast = 4;

// The check line and the engine's fields of the input.
constexpr std::size_t kCheckAmountAt = 69;
constexpr std::size_t kAmountWidth = 8;
constexpr std::size_t kTotalDueAt = 137;
constexpr std::size_t kMarkAt = 98;
constexpr std::size_t kServiceAt = 36;
constexpr std::size_t kOrderAt = 20;
constexpr std::size_t kOrderWidth = 6;
constexpr std::size_t kLineTextAt = 90;
constexpr std::size_t kLineTextWidth = 4;

// The tender record handed back. A verified check carries its 'C' where the engine marks the
// checks it authorizes itself, and where every reader of the charge queue looks for it (the
// collection of pending cards, the receipts, the deposit writers): byte 35 holds the card kind.
constexpr std::size_t kVerifiedAt = 44;
constexpr std::size_t kAccountAt = 45;
constexpr std::size_t kAccountWidth = 16;  // 45-60: the line's number field
constexpr std::size_t kZeroAmountAt = 61;
constexpr std::size_t kEntryMarkAt = 81;
constexpr std::size_t kApprovalAt = 82;
constexpr std::size_t kApprovalWidth = 6;
constexpr std::size_t kCodeAt = 88;
constexpr std::size_t kDateAt = 102;
constexpr std::size_t kDateWidth = 4;
constexpr std::size_t kEntryAt = 107;
constexpr std::size_t kCheckNumberAt = 152;
constexpr std::size_t kAnswerPartAt = 164;
constexpr std::size_t kAnswerPartFrom = 4;
constexpr std::size_t kEightWidth = 8;

// The request's data (from the record's byte 25).
constexpr std::size_t kRequestSize = 180;
constexpr std::size_t kDataCodeAt = 2;
constexpr std::size_t kDataDateAt = 26;
constexpr std::size_t kDataServiceAt = 31;
constexpr std::size_t kDataLineAt = 33;
constexpr std::size_t kDataLineWidth = 39;
constexpr std::size_t kDataAmountAt = 72;
constexpr std::size_t kDataOrderAt = 90;
constexpr std::size_t kDataLineTextAt = 97;
constexpr std::size_t kDataSaleAt = 104;

struct Key {
    int id;
    char digit;
};

// The keypad as on the credit card form: 7 4 1 down the first column, 8 5 2, 9 6 3, then 0.
constexpr Key kKeys[] = {{1000, '7'}, {1001, '4'}, {1002, '1'}, {1003, '8'}, {1004, '5'},
                         {1005, '2'}, {1006, '9'}, {1007, '6'}, {1008, '3'}, {1013, '0'}};

// The form's layout (pixels).
constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr int kKeyLeft = 350;
constexpr int kKeyTop = 60;
constexpr int kKeyWidth = 75;
constexpr int kKeyHeight = 50;
constexpr int kKeyGap = 7;

PixelRect key_rect(int column, int row) {
    const int left = kKeyLeft + column * (kKeyWidth + kKeyGap);
    const int top = kKeyTop + row * (kKeyHeight + kKeyGap);
    return {left, top, left + kKeyWidth, top + kKeyHeight};
}

PixelRect bottom_rect(int k) {
    constexpr int kButtonWidth = 110;
    const int left = 10 + k * (kButtonWidth + 7);
    return {left, 340, left + kButtonWidth, 390};
}

// `width` bytes of `s` from `at` (zero bytes past its end).
std::string bytes_at(std::string_view s, std::size_t at, std::size_t width) {
    std::string out(width, '\0');
    if (at < s.size()) std::memcpy(out.data(), s.data() + at, std::min(width, s.size() - at));
    return out;
}

// A text field up to its first NUL.
std::string text_of(std::string bytes) {
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    return bytes;
}

// The text up to its first NUL written at `at` without a terminator, at most `width` bytes; the
// bytes after it as they were.
template <std::size_t N>
void put(std::array<std::uint8_t, N>& r, std::size_t at, std::string_view text, std::size_t width) {
    const std::size_t n = std::min({text.size(), width, text.find('\0')});
    std::memcpy(r.data() + at, text.data(), n);
}

// Exactly `width` bytes: the text up to its first NUL, zero bytes after it.
template <std::size_t N>
void put_zero_padded(std::array<std::uint8_t, N>& r, std::size_t at, std::string_view text,
                     std::size_t width) {
    std::fill_n(r.begin() + at, width, 0);
    put(r, at, text, width);
}

// Exactly `width` bytes: the text up to its first NUL, blanks after it.
template <std::size_t N>
void put_blank_padded(std::array<std::uint8_t, N>& r, std::size_t at, std::string_view text,
                      std::size_t width) {
    std::fill_n(r.begin() + at, width, ' ');
    put(r, at, text, width);
}

// A track's date (year and month) as the tender line keeps it: month first.
std::string turned(const std::string& date) {
    if (date.size() != 4) return date;
    return date.substr(2, 2) + date.substr(0, 2);
}

// The check's date field from what the reader gave: the four characters after an '=' past the
// line's start, month first; "1249" without one.
std::string read_date(const std::string& line) {
    const std::size_t eq = line.find('=');
    const std::string date = card::track_expiry(line);
    return eq != std::string::npos && eq > 10 ? turned(date) : date;
}

// The service the credit program verifies the check with, by the line's item text.
const char* service_of(std::string_view item) {
    if (item == "CbV") return "C1";
    if (item == "CpV") return "C2";
    return "C0";
}

// The account number of a magnetic line: between the 'T' that ends the routing number (the
// first after the line's start) and the 'U' after it, leading blanks removed.
std::string account_of(const std::string& line) {
    const std::size_t t = line.find('T', 1);
    if (t == std::string::npos) return {};
    const std::size_t u = line.find('U', t + 1);
    if (u == std::string::npos) return {};
    std::string account = line.substr(t + 1, u - t - 1);
    account.erase(0, std::min(account.size(), account.find_first_not_of(' ')));
    return account;
}

}  // namespace checkverify
}  // namespace

CCheckVerifyDlg::CCheckVerifyDlg(QWidget* parent, std::string_view input, CardHost host)
    : CardForm(parent, kFormId, "CCheckVerifyDlg", kCaption, std::move(host)) {
    using namespace checkverify;
    setFixedSize(kWidth, kHeight);
    line_ = bytes_at(input, 0, kLineSize);
    total_due_ = text_of(bytes_at(input, kTotalDueAt, kAmountWidth));
    reversal_ = bytes_at(input, kMarkAt, 4) == kReversalMark;

    add_message_line(kMessageId, {10, 10, 590, 50});
    add_reader_entry(kReaderId, {10, 60, 330, 90});
    add_label(kCheckAmountLabelId, "Check Amount", {10, 100, 135, 125});
    add_edit(kCheckAmountId, {140, 100, 260, 125})->setAlignment(Qt::AlignRight);
    add_label(kSaleAmountLabelId, "Sale Amount", {10, 132, 135, 157});
    add_edit(kSaleAmountId, {140, 132, 260, 157})->setAlignment(Qt::AlignRight);
    add_label(kRoutingLabelId, "Fed Routing#", {10, 170, 135, 195});
    add_edit(kRoutingId, {140, 170, 330, 195}, kRoutingMax)->setAlignment(Qt::AlignRight);
    add_label(kAccountLabelId, "Account#", {10, 202, 135, 227});
    add_edit(kAccountId, {140, 202, 330, 227}, kAccountMax)->setAlignment(Qt::AlignRight);
    add_edit(kMagneticLineId, {10, 240, 330, 265});
    add_progress(kProgressId, {10, 280, 330, 300});

    for (const Key& k : kKeys) {
        const int column = k.id == 1013 ? 0 : (k.id - 1000) / 3;
        const int row = k.id == 1013 ? 3 : (k.id - 1000) % 3;
        const char digit = k.digit;
        add_button(k.id, std::string(1, digit), key_rect(column, row), [this, digit] { OnDigit(digit); });
    }
    add_button(kBackId, "Back", key_rect(1, 3), [this] { OnBack(); });
    add_button(kEnterId, "Enter", key_rect(2, 3), [this] { OnEnter(); });

    add_button(kPostId, "Post", bottom_rect(0), [this] { PostCheck(); });
    add_button(kManualId, "Manual", bottom_rect(1), [this] { OnManual(); });
    add_button(kClearId, "Clear", bottom_rect(2), [this] { OnClear(); });
    add_button(kHelpId, "Help", bottom_rect(3), [this] { OnHelp(); });
    add_button(kExitId, "Exit", bottom_rect(4), [this] { done(kIdCancel); });
    OnInitDialog();
}

void CCheckVerifyDlg::OnInitDialog() {
    using namespace checkverify;
    clear_bridge(100);
    const std::string check_amount = text_of(line_.substr(kCheckAmountAt, kAmountWidth));
    const double sale = std::min(card::amount_of(total_due_), card::amount_of(check_amount));
    set_text(kSaleAmountId, card::amount_text(sale));
    set_text(kCheckAmountId, check_amount);
    edit(kSaleAmountId)->setEnabled(false);
    edit(kCheckAmountId)->setEnabled(false);

    edit(kReaderId)->show();
    ShowMessage(kReadPrompt);
    progress()->hide();
    show_keyed_fields(false);
    manual_ = false;
    active_ = Field::kNone;
    back_ = false;
    edit(kReaderId)->clear();
    focus_and_select(kReaderId);
}

void CCheckVerifyDlg::show_keyed_fields(bool shown) {
    show_with_label(kPostId, 0, shown);
    show_with_label(kRoutingId, kRoutingLabelId, shown);
    show_with_label(kAccountId, kAccountLabelId, shown);
}

void CCheckVerifyDlg::on_reader_done(int id) {
    if (id == kReaderId) OnReadDone();
}

void CCheckVerifyDlg::OnReadDone() {
    using namespace checkverify;
    QLineEdit* reader = edit(kReaderId);
    // The entry was hidden under a read (Manual): that is no read.
    if (reader->isHidden()) return;
    const std::string read = text(kReaderId);
    if (read.empty()) return;
    if (read.size() < kShortestRead) {
        reader->clear();
        ShowMessage(kReRead);
        focus_and_select(kReaderId);
        return;
    }
    const std::string line = card::track2_of(read);
    if (line.size() > 10) {
        set_text(kMagneticLineId, line);
        reader->clear();
        date_ = read_date(line);
    }
    ShowMessage(kPosting);
    PostCheck();
}

void CCheckVerifyDlg::OnManual() {
    using namespace checkverify;
    manual_ = true;
    keypad_.clear();
    edit(kReaderId)->hide();
    show_keyed_fields(true);
    edit(kRoutingId)->clear();
    edit(kAccountId)->clear();
    active_ = Field::kRouting;
    edit(kRoutingId)->setFocus();
    ShowMessage(kRoutingPrompt);
}

void CCheckVerifyDlg::focus_field(Field field) {
    using namespace checkverify;
    active_ = field;
    keypad_.clear();
    focus_and_select(field == Field::kAccount ? kAccountId : kRoutingId);
    ShowMessage(field == Field::kAccount ? kAccountPrompt : kRoutingPrompt);
}

void CCheckVerifyDlg::OnEnter() {
    if (!manual_) return;
    focus_field(active_ == Field::kRouting ? Field::kAccount : Field::kRouting);
}

void CCheckVerifyDlg::OnDigit(char digit) {
    if (!manual_ || active_ == Field::kNone) return;
    back_ = false;
    const std::size_t limit = active_ == Field::kRouting ? kRoutingMax : kAccountMax;
    // The digit beyond the field's length is dropped at once.
    if (keypad_.size() < limit) keypad_ += digit;
    show_keypad_entry();
}

void CCheckVerifyDlg::OnBack() {
    if (!manual_ || active_ == Field::kNone) return;
    back_ = true;
    show_keypad_entry();
}

void CCheckVerifyDlg::show_keypad_entry() {
    if (back_) {
        back_ = false;
        if (!keypad_.empty()) keypad_.pop_back();
    }
    set_text(active_ == Field::kAccount ? kAccountId : kRoutingId, keypad_);
}

void CCheckVerifyDlg::OnClear() {
    using namespace checkverify;
    back_ = false;
    active_ = Field::kNone;
    edit(kReaderId)->show();
    show_keyed_fields(false);
    edit(kReaderId)->clear();
    ShowMessage(kClearPrompt);
    focus_and_select(kReaderId);
}

void CCheckVerifyDlg::OnHelp() {
    CHelpFileDlg viewer(this);
    viewer.set_file_name(checkverify::kHelpFile);
    viewer.OnInitDialog();
    run_modal(viewer);
}

std::array<std::uint8_t, CCheckVerifyDlg::kRecordSize> CCheckVerifyDlg::tender_record() const {
    using namespace checkverify;
    std::array<std::uint8_t, kRecordSize> r{};
    std::memcpy(r.data(), line_.data(), kLineSize);
    // The account stays within the line's number field: a longer one would run into the amount
    // after it.
    put(r, kAccountAt, account_, kAccountWidth);
    put(r, kZeroAmountAt, kZeroAmount, kAmountWidth);
    put(r, kCheckAmountAt, text(kCheckAmountId), kAmountWidth);
    r[kEntryMarkAt] = '1';
    put(r, kCodeAt, kTenderCode, 2);
    if (manual_) r[kEntryAt] = '1';
    return r;
}

void CCheckVerifyDlg::put_record(const std::array<std::uint8_t, kRecordSize>& record) {
    put_bridge(record.data(), record.size());
    done(kIdCancel);
}

void CCheckVerifyDlg::PostCheck() {
    using namespace checkverify;
    if (manual_) {
        const std::string routing = text(kRoutingId);
        const std::string account = text(kAccountId);
        if (routing.size() < kRoutingLeast) {
            show_message_box(this, kRoutingShort, MessageBoxStyle::kOk);
            edit(kRoutingId)->setFocus();
            return;
        }
        if (account.size() < kAccountLeast) {
            show_message_box(this, kAccountShort, MessageBoxStyle::kOk);
            return;
        }
        set_text(kMagneticLineId, "T" + routing + "T " + account + "U");
    }
    const std::string magnetic = text(kMagneticLineId);
    account_ = account_of(magnetic);
    clear_bridge(kRecordSize);

    std::string check_text = text(kCheckAmountId).substr(0, kAmountWidth);
    if (check_text.empty()) check_text = kLeastAmount;
    set_text(kCheckAmountId, card::amount_text(card::amount_of(check_text)));
    double sale = card::amount_of(text(kSaleAmountId).substr(0, kAmountWidth));
    if (sale <= 0.01) sale = 0.01;
    const std::string sale_text = card::amount_text(sale);
    set_text(kSaleAmountId, sale_text);

    if (reversal_) {
        auto r = tender_record();
        put(r, kApprovalAt, kReversalCode, kApprovalWidth);
        put(r, kDateAt, line_.substr(9, 2) + line_.substr(13, 2), kDateWidth);
        put_record(r);
        return;
    }

    std::array<std::uint8_t, kRequestSize> data{};
    platform::put_u16(data.data(), manual_ ? 0 : 1);
    put(data, kDataCodeAt, kRequestCode, 3);
    put_zero_padded(data, kDataDateAt, date_, kDateWidth);
    put(data, kDataServiceAt, service_of(line_.substr(kServiceAt, 3)), 2);
    put(data, kDataLineAt, magnetic, kDataLineWidth);
    std::memcpy(data.data() + kDataAmountAt, line_.data() + kCheckAmountAt, kAmountWidth);
    std::memcpy(data.data() + kDataOrderAt, line_.data() + kOrderAt, kOrderWidth);
    std::memcpy(data.data() + kDataLineTextAt, line_.data() + kLineTextAt, kLineTextWidth);
    put(data, kDataSaleAt, sale_text, kAmountWidth);

    if (post_request(data) == CardRequestExchange::Result::kAnswered) {
        const RequestRecord& answer = this->answer();
        if (card_answer::approved(answer)) {
            const std::string text = card_answer::answer_text(answer);
            const std::string check_number = card::tagged_text(text, "CK", kEightWidth).value_or("00");
            auto r = tender_record();
            r[kVerifiedAt] = 'C';
            put(r, kApprovalAt, card_answer::approval_code(answer), kApprovalWidth);
            // The line is a text record of the queues: a keyed check, which has no date from a
            // read, leaves blanks there rather than NUL bytes.
            put_blank_padded(r, kDateAt, date_, kDateWidth);
            r[kEntryAt] = manual_ ? '1' : '2';
            put_zero_padded(r, kCheckNumberAt, check_number, kEightWidth);
            put_zero_padded(r, kAnswerPartAt, text.substr(kAnswerPartFrom, kEightWidth), kEightWidth);
            put_record(r);
            return;
        }
        ShowMessage(card_answer::refusal_text(answer));
    }
    // Refused or unanswered: the next read goes into the reader's entry again.
    if (!edit(kReaderId)->isHidden()) focus_and_select(kReaderId);
}

}  // namespace pos::shell
