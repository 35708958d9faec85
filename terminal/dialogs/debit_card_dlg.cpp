/*
 * Runs one debit tender from the swipe to the finished tender line. The reader's swipe becomes
 * track2_ and expiry_, the keypad builds amounts in keypad_ and writes them into the field that
 * target_ names, and Post reads those fields back, asks the pad for a PIN, sends the request and,
 * once it is approved, lays out the output record and ends the dialog. A refusal or a failed PIN
 * entry leaves the dialog open, so Post can be touched again. The pad is opened with the dialog
 * and held until a tender, Exit or the destructor gives it up.
 */
#include "terminal/dialogs/debit_card_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "common/serial/serial_exception.h"
#include "platform/byte_order.h"
#include "terminal/dialogs/card_texts.h"
#include "terminal/shell/devices/pin_pad.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/message_box.h"

namespace pos::shell {

namespace {
namespace debit {

constexpr int kFormWidth = 600;
constexpr int kFormHeight = 430;
constexpr int kStaticId = -1;

// The tender record's fields.
constexpr std::size_t kInputWidth = 138;
constexpr std::size_t kCheckLine = 128;
constexpr std::size_t kOrderNumber = 20;
constexpr std::size_t kSaleAmount = 69;
constexpr std::size_t kLineText = 90;
constexpr std::size_t kGratuityNumber = 130;
constexpr std::size_t kPadPort = 135;

// The output record's fields.
constexpr std::size_t kOutCardNumber = 45;
// The fields up to kOutSwiped lie inside the 128 characters of the check line and overwrite parts
// of it; those from kOutFee on follow it. Some touch without a gap: eight characters from 61 end
// at 68, and the total starts at 69.
constexpr std::size_t kOutGratuityOnLine = 61;
constexpr std::size_t kOutTotal = 69;
constexpr std::size_t kOutCardMark = 81;
constexpr std::size_t kOutApproval = 82;
constexpr std::size_t kOutCode = 88;
constexpr std::size_t kOutExpiry = 102;
constexpr std::size_t kOutSwiped = 107;
constexpr std::size_t kOutFee = 128;
constexpr std::size_t kOutGratuity = 136;
constexpr std::size_t kOutMoneyBack = 144;
constexpr std::size_t kOutDebitValue = 152;
constexpr std::size_t kOutAnswerText = 160;

// The request data's fields.
constexpr std::size_t kReqCode = 2;
// Offsets into the 180 bytes of the request. A width must not outgrow its gap: the track's 41
// bytes from 31 end at 71, just before the amount at 72.
constexpr std::size_t kReqExpiry = 26;
constexpr std::size_t kReqTrack = 31;
constexpr std::size_t kReqTrackWidth = 41;
constexpr std::size_t kReqAmount = 72;
constexpr std::size_t kReqAmountWidth = 9;
constexpr std::size_t kReqOrderNumber = 90;
constexpr std::size_t kReqLineText = 97;
constexpr std::size_t kReqDebit = 102;
constexpr std::size_t kReqPinKey = 104;
constexpr std::size_t kReqPinBlock = 121;
constexpr std::size_t kReqMoneyBack = 138;
constexpr std::size_t kPinBlock = 16;

// Sixteen digits from 45 end at 60, and the gratuity on the line starts at 61.
constexpr std::size_t kMostCardDigits = 16;
constexpr std::size_t kShortestSwipe = 10;
// Seven digits show as at most "99999.99", the eight characters an amount has in the records.
constexpr std::size_t kKeypadDigits = 7;
// EnterPin counts failed reads against these two limits: the tenth failure sends the command
// again, the twenty-first gives up.
constexpr int kPinFailuresBeforeRestart = 10;
constexpr int kPinFailures = 21;
// A shorter reply counts as failed. PostDebit splits off the first character and the last 16, so
// 21 leaves at least 4 for the part between them.
constexpr std::size_t kPinReplyShortest = 21;
constexpr int kPinWaitMs = 1000;

constexpr char kSwipeCard[] = "Swipe Debit Card ";
constexpr char kSwipeAgain[] = "Swipe Debit Card";
constexpr char kReSwipe[] = "Re-Swipe Card";
constexpr char kReEnter[] = "Re-Enter Card Nbr";
constexpr char kCardNumberTooLong[] = "Card# VALIDATION Err";
constexpr char kMoneyBackPrompt[] = "Enter Money BACK";
constexpr char kEnterPin[] = "Customer ENTER PIN";
constexpr char kPinFailed[] = "Failure in PIN Read -- Start over";
constexpr char kPadWait[] = "PLEASE WAIT ";
constexpr char kPadEnterPin[] = "ENTER PIN NUMBER";
constexpr char kNoAmount[] = "    0.00";
constexpr char kSale[] = "21";
constexpr char kSaleWithMoneyBack[] = "22";
constexpr char kReturn[] = "24";

// The keypad: its buttons in rows of three, top to bottom.
struct Key {
    int id;
    const char* caption;
};
constexpr Key kKeys[] = {
    {1000, "7"}, {1003, "8"}, {1006, "9"}, {1001, "4"}, {1004, "5"},
    {1007, "6"}, {1002, "1"}, {1005, "2"}, {1008, "3"}, {1013, "0"},
};

PixelRect rect(int left, int top, int width, int height) {
    return PixelRect{left, top, left + width, top + height};
}

// A number of up to `width` digits at `at` of the record, as the C library reads it.
int number_at(const std::string& record, std::size_t at, std::size_t width) {
    // Blanks or NULs read as 0, so a record that ends early means that the gratuity is taken and
    // the port is 0.
    return std::atoi(record.substr(at, width).c_str());
}

// The expiry of a track as the tender line keeps it: the track's YYMM turned to MMYY; the
// stand-in "1249" of a track without one stays.
std::string settled_expiry(std::string_view track) {
    std::string e = card::track_expiry(track);
    // An '=' at index 10 or lower counts as no track, and the text stays as it came. Otherwise
    // "2512" (YYMM) becomes "1225".
    if (track.find('=') == std::string_view::npos || track.find('=') <= 10 || e.size() != 4) return e;
    return e.substr(2, 2) + e.substr(0, 2);
}

// At most `width` characters of the text at `at` (no NUL).
void put_chars(unsigned char* record, std::size_t at, std::size_t width, std::string_view text) {
    // A shorter text leaves the bytes behind it untouched: zeros in a fresh request, the check
    // line's own characters in the output record.
    std::memcpy(record + at, text.data(), std::min(width, text.size()));
}

}  // namespace debit
}  // namespace

int CDebitCardDlg::digit_id(int d) {
    // The digit is found by its caption, so the table can keep the order of the screen; a number
    // outside 0 to 9 gives 0.
    for (const debit::Key& k : debit::kKeys)
        if (k.caption[0] == '0' + d) return k.id;
    return 0;
}

CDebitCardDlg::CDebitCardDlg(QWidget* parent, std::string_view input, CardHost host)
    : CardForm(parent, kFormId, "CDebitCardDlg", kCaption, std::move(host)),
      input_(input.substr(0, input.find('\0'))) {
    // The fixed offsets are read with substr, which throws when the start lies past the end. The
    // padding keeps a short record readable up to the port at 135-137.
    input_.resize(std::max(input_.size(), debit::kInputWidth), '\0');
    build_form();
    OnInitDialog();
}

// Has to be defined here, where CPinPad is a complete type: the header only declares it, and the
// unique_ptr cannot delete an incomplete one. It also frees the pad when the dialog goes without
// Exit or a tender.
CDebitCardDlg::~CDebitCardDlg() {
    release_pin_pad();
}

void CDebitCardDlg::build_form() {
    using debit::rect;
    setFixedSize(debit::kFormWidth, debit::kFormHeight);
    add_message_line(kMessageId, rect(10, 10, 580, 40));

    add_reader_entry(kSwipeId, rect(10, 60, 280, 28));
    QLineEdit* track = add_edit(kTrackId, rect(300, 60, 290, 28));
    track->setReadOnly(true);
    track_field_ = TrackField(track);

    add_label(debit::kStaticId, "Amount of Sale", rect(10, 104, 130, 24));
    QLineEdit* sale = add_edit(kSaleAmountId, rect(150, 100, 140, 28));
    add_label(debit::kStaticId, "Money Back", rect(10, 140, 130, 24));
    QLineEdit* money_back = add_edit(kMoneyBackId, rect(150, 136, 140, 28));
    add_label(kGratuityLabelId, "Gratuity", rect(10, 176, 130, 24));
    QLineEdit* gratuity = add_edit(kGratuityId, rect(150, 172, 140, 28));
    for (QLineEdit* e : {sale, money_back, gratuity}) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    add_progress(kProgressId, rect(10, 212, 280, 20));

    add_button(kPostId, "Post", rect(10, 244, 135, 52), [this] { PostDebit(); });
    // Only notes the choice; PostDebit turns it into the transaction code and the sign of the
    // request's amount.
    add_button(kReturnId, "Return", rect(155, 244, 135, 52), [this] { return_mode_ = true; });
    add_button(kMoneyBackButtonId, "Money Back", rect(10, 304, 135, 52), {});
    add_button(kClearId, "Clear", rect(155, 304, 135, 52), [this] { clear(); });
    add_button(kExitId, "Exit", rect(10, 364, 280, 52), [this] { exit(); });

    constexpr int kKeyWidth = 86;
    constexpr int kKeyHeight = 70;
    constexpr int kKeyGap = 6;
    constexpr int kKeysLeft = 314;
    constexpr int kKeysTop = 100;
    int n = 0;
    for (const debit::Key& k : debit::kKeys) {
        // The key's place follows from its index: "5" is number 4, so column 1 and row 1, which
        // puts it at 314 + 92 = 406 and 100 + 76 = 176.
        const int left = kKeysLeft + (n % 3) * (kKeyWidth + kKeyGap);
        const int top = kKeysTop + (n / 3) * (kKeyHeight + kKeyGap);
        const char c = k.caption[0];
        // The handler holds its own copy of the character, as c is gone by the time the button is
        // touched.
        add_button(k.id, k.caption, rect(left, top, kKeyWidth, kKeyHeight), [this, c] { digit(c); });
        ++n;
    }
    // The tenth key, "0", takes the first place of the fourth row; Back and Enter fill the two
    // places beside it.
    const int last_row = kKeysTop + 3 * (kKeyHeight + kKeyGap);
    add_button(kBackId, "Back", rect(kKeysLeft + kKeyWidth + kKeyGap, last_row, kKeyWidth, kKeyHeight),
               [this] { back(); });
    add_button(kEnterId, "Enter",
               rect(kKeysLeft + 2 * (kKeyWidth + kKeyGap), last_row, kKeyWidth, kKeyHeight),
               [this] { enter(); });
}

void CDebitCardDlg::OnInitDialog() {
    clear_bridge(100);
    check_line_ = input_.substr(0, debit::kCheckLine);
    gratuity_number_ = debit::number_at(input_, debit::kGratuityNumber, 2);
    pad_port_ = debit::number_at(input_, debit::kPadPort, 3);
    sale_text_ = input_.substr(debit::kSaleAmount, 8);
    // The record is padded with NULs, so the eight characters are cut at the first one before they
    // go to the screen.
    sale_text_.resize(sale_text_.find('\0') == std::string::npos ? sale_text_.size() : sale_text_.find('\0'));

    set_text(kSaleAmountId, sale_text_);
    // The operator cannot change the sale amount, yet PostDebit reads it back from this field, so
    // the field has to be filled before a post.
    edit(kSaleAmountId)->setEnabled(false);
    set_text(kMoneyBackId, debit::kNoAmount);
    const std::size_t minus = sale_text_.find('-');
    // A minus behind the first character starts the dialog as a return: "   -5.00" has it at index
    // 3.
    return_mode_ = minus != std::string::npos && minus > 0;

    if (gratuity_suppressed()) show_with_label(kGratuityId, kGratuityLabelId, false);

    edit(kSwipeId)->show();
    ShowMessage(debit::kSwipeCard);
    progress()->hide();
    target_ = Target::kNone;
    transaction_code_ = debit::kSale;
    edit(kSwipeId)->clear();
    focus_and_select(kSwipeId);

    // A pad that cannot be opened stays off line: nothing goes to it, and its reads fail.
    try {
        // A constructor that throws leaves pin_pad_ null, while a failure in Display alone keeps
        // the pad that was opened. EnterPin copes with both.
        pin_pad_ = std::make_unique<CPinPad>(pad_port_);
        pin_pad_->Display(debit::kPadWait);
    } catch (const serial::CSerialException&) {
    }
}

void CDebitCardDlg::on_reader_done(int id) {
    if (id == kSwipeId) OnSwipeKillFocus();
}

void CDebitCardDlg::OnSwipeKillFocus() {
    // An empty entry (the field merely passed through) keeps the card that was swiped.
    const std::string swiped = text(kSwipeId);
    if (swiped.empty()) return;
    track2_ = swiped;
    // Nine characters or fewer are no card: the entry is emptied and focused again so that the
    // next swipe does not run on behind the remains of this one.
    if (track2_.size() < debit::kShortestSwipe) {
        edit(kSwipeId)->clear();
        ShowMessage(debit::kReSwipe);
        focus_and_select(kSwipeId);
        return;
    }
    if (transaction_code_ != debit::kSale) return;
    TakeTrack2();
    AskMoneyBack();
}

void CDebitCardDlg::TakeTrack2() {
    const std::string track = card::track2_of(track2_);
    // A track of 10 characters or fewer is not taken, and the track field and the expiry stay as
    // they were. PostDebit looks at the track field, so a first card that fails here cannot be
    // posted.
    if (track.size() <= debit::kShortestSwipe) return;
    track2_ = track;
    track_field_.set(track2_);
    edit(kSwipeId)->clear();
    expiry_ = debit::settled_expiry(track2_);
}

void CDebitCardDlg::AskMoneyBack() {
    ShowMessage(debit::kMoneyBackPrompt);
    // The keypad starts empty, so the first digit replaces the amount shown instead of adding to
    // it.
    keypad_.clear();
    target_ = Target::kMoneyBack;
    focus_and_select(kMoneyBackId);
}

int CDebitCardDlg::field_of(Target target) {
    switch (target) {
        case Target::kMoneyBack:
            return kMoneyBackId;
        case Target::kGratuity:
            return kGratuityId;
        case Target::kNone:
            break;
    }
    return 0;
}

void CDebitCardDlg::ShowKeypadEntry() {
    // An eighth digit is dropped before the target is looked at, so keypad_ stays within seven
    // digits even while no field shows them.
    if (keypad_.size() > debit::kKeypadDigits) keypad_.resize(debit::kKeypadDigits);
    const int field = field_of(target_);
    if (!field) return;
    std::string shown;
    // Digits move in from the cents: 5 shows "0.05", 5 and 0 show "0.50", and 1, 2, 5, 0 show
    // "12.50". When Back has taken the last digit the field becomes empty.
    if (keypad_.size() == 1)
        shown = "0.0" + keypad_;
    else if (keypad_.size() == 2)
        shown = "0." + keypad_;
    else if (keypad_.size() > 2)
        shown = keypad_.substr(0, keypad_.size() - 2) + "." + keypad_.substr(keypad_.size() - 2);
    set_text(field, shown);
}

void CDebitCardDlg::digit(char c) {
    keypad_.push_back(c);
    ShowKeypadEntry();
}

void CDebitCardDlg::back() {
    if (!keypad_.empty()) keypad_.pop_back();
    ShowKeypadEntry();
}

// Focus on an amount field makes it the keypad's target and starts its number afresh, so digits
// keyed for one amount do not run on into the other.
void CDebitCardDlg::on_field_focus(int id) {
    if (id == kGratuityId) {
        keypad_.clear();
        target_ = Target::kGratuity;
    } else if (id == kMoneyBackId) {
        // The flag is good for one focus event only; the next time the operator goes to the field
        // it becomes the target as usual.
        if (focus_without_target_) {
            focus_without_target_ = false;
            return;
        }
        keypad_.clear();
        target_ = Target::kMoneyBack;
    }
}

void CDebitCardDlg::enter() {
    // Enter steps from the money back to the gratuity and from there to no target, where a further
    // Enter does nothing until an amount field becomes the target again.
    if (target_ == Target::kMoneyBack) {
        focus_and_select(kGratuityId);
        target_ = Target::kGratuity;
    } else if (target_ == Target::kGratuity) {
        // The focus this gives the field comes to it after this handler: it takes no target.
        focus_without_target_ = !edit(kMoneyBackId)->hasFocus();
        // A field that already has the focus gets no new focus event, so the flag stays down in
        // that case; left up, it would swallow a later touch of the field.
        focus_and_select(kMoneyBackId);
        target_ = Target::kNone;
    }
}

void CDebitCardDlg::clear() {
    // The empty entry is ignored by OnSwipeKillFocus, so the track already taken stays until
    // another swipe replaces it.
    edit(kSwipeId)->clear();
    ShowMessage(debit::kSwipeAgain);
    edit(kMoneyBackId)->clear();
    return_mode_ = false;
    focus_and_select(kSwipeId);
}

void CDebitCardDlg::exit() {
    // The port is given up before the dialog ends and not first in the destructor, whose own
    // release then finds nothing to do.
    release_pin_pad();
    done(kIdCancel);
}

// The pad shows that it is off line as it goes (a port failing then is the driver's to swallow).
void CDebitCardDlg::release_pin_pad() {
    pin_pad_.reset();
}

bool CDebitCardDlg::EnterPin(const std::string& command, std::string& reply) {
    ShowMessage(debit::kEnterPin);
    host().wait(debit::kPinWaitMs);
    CPinPad* pad = pin_pad_.get();
    // Each call on the pad: a port failure is a send that did not go or a read that failed.
    auto on_pad = [pad](auto&& call) {
        // Without a pad the call is skipped, and a read leaves got at the port error it was given,
        // so a missing pad ends through the same count of failures as a silent one.
        if (!pad) return;
        try {
            call(*pad);
        } catch (const serial::CSerialException&) {
        }
    };
    on_pad([&](CPinPad& p) { p.Send(command); });
    int failed = 0;
    for (;;) {
        std::string got = kPinPadErrorPort;
        on_pad([&](CPinPad& p) { got = p.ReadReply(); });
        if (got == kPinPadErrorEot) {
            // An EOT reply sends the whole sequence again and goes back to reading; the continue
            // passes the counter by, so it is no failed read.
            on_pad([&](CPinPad& p) {
                p.GoOnline();
                p.Display(debit::kPadEnterPin);
                p.IsOnline();
                p.SendZ71();
                p.Send(command);
            });
            continue;
        }
        if (got.size() >= debit::kPinReplyShortest) {
            reply = got;
            return true;
        }
        ++failed;
        // The equality makes this restart happen once; failures 1 to 9 and 11 to 20 simply read
        // again.
        if (failed == debit::kPinFailuresBeforeRestart) {
            on_pad([&](CPinPad& p) {
                p.SendZ71();
                p.Send(command);
                p.GoOnline();
                p.Display(debit::kPadEnterPin);
            });
        }
        if (failed >= debit::kPinFailures) {
            show_message_box(this, debit::kPinFailed, MessageBoxStyle::kOk);
            return false;
        }
    }
}

void CDebitCardDlg::PostDebit() {
    if (track_field_.text().size() < debit::kShortestSwipe) {
        ShowMessage(debit::kReEnter);
        return;
    }
    // The whole output record is cleared before any check on the amounts or the PIN, so a post
    // that stops on the way leaves no tender behind.
    clear_bridge(kOutputSize);

    const double sale = card::amount_of(card::eight(text(kSaleAmountId)));
    // The amount is written back as it was parsed, so the operator sees the number that is sent.
    set_text(kSaleAmountId, card::amount_text(sale));
    const double money_back = card::amount_of(card::eight(text(kMoneyBackId)));
    set_text(kMoneyBackId, card::amount_text(money_back));
    const double gratuity = gratuity_suppressed() ? 0 : card::amount_of(text(kGratuityId));

    transaction_code_ = debit::kSale;
    // The order decides: a return overwrites the code for money back, so return mode with money
    // back still goes out as "24".
    if (money_back > 0) transaction_code_ = debit::kSaleWithMoneyBack;
    if (return_mode_) transaction_code_ = debit::kReturn;

    // A sale of 20.00 with 10.00 back and a gratuity of 3.00 asks for 33.00. The fee is not in it,
    // as it comes only with the answer.
    const double total = gratuity + money_back + sale;
    const double request_amount = return_mode_ ? -total : total;

    // The tender line holds 16 digits: a longer number is refused before the customer is asked.
    const std::string card_number = card::before_equals(track2_);
    if (card_number.size() > debit::kMostCardDigits) {
        ShowMessage(debit::kCardNumberTooLong);
        return;
    }

    std::string pin_reply;
    // The separator stands in a literal of its own: written as "\x1CD", the D would be read as one
    // more hex digit of the escape.
    const std::string command = "70" + card_number + '\x1C' + "D" + card::amount_text(total);
    if (!EnterPin(command, pin_reply)) return;

    std::array<std::uint8_t, kRequestSize> data{};
    platform::put_u16(data.data(), 1);
    card::put_field(data.data() + debit::kReqCode, 3, transaction_code_);
    debit::put_chars(data.data(), debit::kReqExpiry, 4, expiry_);
    card::put_field(data.data() + debit::kReqTrack, debit::kReqTrackWidth, track2_);
    card::put_field(data.data() + debit::kReqAmount, debit::kReqAmountWidth,
                    card::amount_text(request_amount));
    debit::put_chars(data.data(), debit::kReqOrderNumber, 6,
                     std::string_view(input_).substr(debit::kOrderNumber, 6));
    debit::put_chars(data.data(), debit::kReqLineText, 4,
                     std::string_view(input_).substr(debit::kLineText, 4));
    data[debit::kReqDebit] = 'D';
    // The reply is one character, the key part and 16 characters of PIN block. A reply of 21 gives
    // 21 - 1 - 16 = 4 key characters, one of 40 is held to 16. The shortest length EnterPin
    // accepts keeps this unsigned subtraction from wrapping.
    const std::size_t key_length = std::min(pin_reply.size() - 1 - debit::kPinBlock, debit::kPinBlock);
    debit::put_chars(data.data(), debit::kReqPinKey, debit::kPinBlock, pin_reply.substr(1, key_length));
    debit::put_chars(data.data(), debit::kReqPinBlock, debit::kPinBlock,
                     pin_reply.substr(pin_reply.size() - debit::kPinBlock));
    debit::put_chars(data.data(), debit::kReqMoneyBack, 8, card::amount_text(money_back));
    // The PIN block is not kept once it went out.
    std::fill(pin_reply.begin(), pin_reply.end(), '\0');

    const auto result = post_request(data);
    // The request data carries the PIN block too, so it is overwritten before any of the returns
    // below.
    std::fill(data.begin(), data.end(), 0);
    if (result != CardRequestExchange::Result::kAnswered) return;
    const RequestRecord& a = answer();
    if (!card_answer::approved(a)) {
        ShowMessage(card_answer::refusal_text(a));
        return;
    }

    const std::string text = card_answer::answer_text(a);
    const double fee = card::debit_fee(text);
    std::array<unsigned char, kOutputSize> out{};
    // The check line has to go in first; copied later, it would wipe out the fields laid over it.
    debit::put_chars(out.data(), 0, debit::kCheckLine, check_line_);
    debit::put_chars(out.data(), debit::kOutCardNumber, debit::kMostCardDigits, card_number);
    debit::put_chars(out.data(), debit::kOutGratuityOnLine, 8, card::amount_text(gratuity));
    // Here the fee is added to what was asked for: 33.00 with a fee of 0.50 makes 33.50.
    debit::put_chars(out.data(), debit::kOutTotal, 8, card::amount_text(sale + money_back + gratuity + fee));
    out[debit::kOutCardMark] = '1';
    debit::put_chars(out.data(), debit::kOutApproval, 6, card_answer::approval_code(a));
    debit::put_chars(out.data(), debit::kOutCode, 2, transaction_code_);
    debit::put_chars(out.data(), debit::kOutExpiry, 4, expiry_);
    out[debit::kOutSwiped] = '2';
    debit::put_chars(out.data(), debit::kOutFee, 8, card::amount_text(fee));
    debit::put_chars(out.data(), debit::kOutGratuity, 8, card::amount_text(gratuity));
    debit::put_chars(out.data(), debit::kOutMoneyBack, 8, card::amount_text(money_back));
    debit::put_chars(out.data(), debit::kOutDebitValue, 8, card::tagged_text(text, "DB", 8).value_or("00"));
    // An answer shorter than four characters would make substr throw; the start is held to the
    // text's length, which gives an empty field.
    debit::put_chars(out.data(), debit::kOutAnswerText, 8,
                     text.substr(std::min<std::size_t>(4, text.size()), 8));
    put_bridge(out.data(), out.size());
    release_pin_pad();
    done(kIdCancel);
}

}  // namespace pos::shell
