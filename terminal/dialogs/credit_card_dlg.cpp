/*
 * Takes a card for one tender line and leaves the finished line in the bridge buffer. OnInitDialog
 * copies the incoming line into record_ and sets the starting mode from it; the card then comes
 * from the reader, the keypad or a typed authorization, and these paths meet in PostCard. PostCard
 * completes reversals, refunds and voice authorizations by itself, while other cards go through
 * post_on_line to the host and on to take_result. The keypad works through field_, entry_ and
 * back_. The form closes with done(kIdCancel) even after an approval, so the bridge contents, not
 * the dialog result, tell what happened.
 */
#include "terminal/dialogs/credit_card_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/dialogs/card_texts.h"
#include "common/ui/btn_enh.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/widgets/touch_keys.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "terminal/shell/window/message_box.h"

namespace pos::shell {

namespace {
namespace credit {

constexpr char kSwipePrompt[] = "Swipe Credit Card ";
constexpr char kSwipeAgain[] = "Swipe Credit Card";
constexpr char kReSwipe[] = "Re-Swipe Card";
constexpr char kCheckDigitWrong[] = " Card CheckDigit Incorrect";
constexpr char kCardTooLong[] = "Card# VALIDATION Err";
constexpr char kKeyedPrompt[] = "Enter Card#, ExDate, Zip";
constexpr char kVoicePrompt[] = "Enter Auth#, Card#, ExpDate";
// Eight characters, the exact distance from kAmount (61) to kSaleAmount (69), so put_text replaces
// the whole amount and touches nothing after it.
constexpr char kZeroAmount[] = "    0.00";
constexpr char kBusy[] = "Authorization Active";

// The card number field of the tender line holds 16 characters.
constexpr std::size_t kCardNumberWidth = 16;
constexpr std::size_t kShortestCard = 12;
constexpr std::size_t kShortestSwipe = 10;
constexpr std::size_t kShortestTrack = 10;
constexpr std::size_t kHolderWidth = 50;
// Much wider than the 16 characters the line can hold, because a swipe can land in this field as
// typed text and TakeSwipeFromCardNumber needs it whole. PostCard applies the limit of 16.
constexpr int kCardNumberLimit = 200;
constexpr int kAuthorizationLimit = 6;
constexpr int kZipLimit = 9;
constexpr int kCvdLimit = 4;

// The tender line (input and output record) and the request's data.
namespace line {
constexpr std::size_t kOrderNumber = 20;
// Several fields lie edge to edge: the number fills 45 to 60 and the amount starts at 61; the
// approval fills 82 to 87 and the transaction 88 to 89. A text longer than its field runs into its
// neighbour.
constexpr std::size_t kCardNumber = 45;
constexpr std::size_t kAmount = 61;
constexpr std::size_t kSaleAmount = 69;
constexpr std::size_t kOne = 81;
constexpr std::size_t kApproval = 82;
constexpr std::size_t kTransaction = 88;
constexpr std::size_t kTenderText = 90;
constexpr std::size_t kReversalMark = 98;
constexpr std::size_t kExpiry = 102;
constexpr std::size_t kEntry = 107;
constexpr std::size_t kZeroAmountNumber = 130;
constexpr std::size_t kHolder = 150;
}  // namespace line

namespace request {
constexpr std::size_t kSize = 150;
constexpr std::size_t kAccount = 5;
constexpr std::size_t kAccountWidth = 21;
constexpr std::size_t kExpiry = 26;
// Offset 31 has two uses. A swiped card puts its track here, 41 bytes up to the amount at 72;
// otherwise the zip takes the first 11 bytes and the CVD follows at 42.
constexpr std::size_t kTrack = 31;
constexpr std::size_t kTrackWidth = 41;
constexpr std::size_t kZipWidth = 11;
constexpr std::size_t kCvd = 42;
constexpr std::size_t kCvdWidth = 10;
constexpr std::size_t kAmount = 72;
constexpr std::size_t kAmountWidth = 9;
constexpr std::size_t kOrderNumber = 90;
constexpr std::size_t kTenderText = 97;
}  // namespace request

// The bounds are three-digit texts compared as strings, `from` included and `to` excluded unless
// to_included is set. Each text is padded to seven characters, which ParseSwipe counts on when it
// lays out the holder text.
struct CardType {
    const char* from;
    const char* to;
    bool to_included;
    const char* text;
};

// Tried in this order; a later match replaces an earlier one.
constexpr CardType kCardTypes[] = {
    {"400", "499", true, "Visa   "},  {"510", "599", true, "MstCard"},  {"340", "350", false, "AmExprs"},
    {"370", "380", false, "AmExprs"}, {"389", "390", false, "CarteBl"}, {"601", "602", false, "Discovr"},
    {"300", "306", false, "Diners "}, {"360", "370", false, "DC     "}, {"380", "389", false, "Diners "},
    {"308", "333", false, "JCB    "}, {"352", "359", false, "JCB    "},
};

// The four characters after a track's '=' (YYMM) as the tender line keeps an expiry (MMYY);
// "1249" when the track has no '=' above position 10.
std::string track_expiry_mmyy(std::string_view track) {
    // A track with "=2512" gives "2512" here and "1225" on return. The size test also keeps
    // substr(2, 2) from throwing on a short text.
    const std::string yymm = card::track_expiry(track);
    const std::size_t eq = track.find('=');
    if (eq == std::string_view::npos || eq <= 10 || yymm.size() != 4) return yymm;
    return yymm.substr(2, 2) + yymm.substr(0, 2);
}

// The text before the first '=' when it stands above position 10.
bool number_before_equals(std::string_view track, std::string* number) {
    // On false *number is left as it was. PostCard relies on that: card_number_ then keeps what
    // was read from the card number field.
    const std::size_t eq = track.find('=');
    if (eq == std::string_view::npos || eq <= 10) return false;
    *number = std::string(track.substr(0, eq));
    return true;
}

// Writes no NUL and checks no width, so the caller must pass a text that fits its field. For card
// numbers PostCard's check against 16 characters has to come first.
void put_text(std::uint8_t* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
}

// At most four characters, the rest of the four NUL.
void put_expiry(std::uint8_t* at, std::string_view expiry) {
    // Clearing first means that a short or empty expiry leaves no characters of the line's former
    // expiry behind.
    std::memset(at, 0, 4);
    std::memcpy(at, expiry.data(), std::min<std::size_t>(4, expiry.size()));
}

// The layout: the fields on the left, the keypad on the right, the buttons below.
constexpr int kLabelLeft = 12;
constexpr int kFieldLeft = 190;
constexpr int kRowHeight = 28;
constexpr int kPadLeft = 470;
constexpr int kKey = 62;
constexpr int kKeyGap = 6;
constexpr int kWidth = 700;
constexpr int kHeight = 560;

PixelRect row(int left, int top, int width) {
    return PixelRect{left, top, left + width, top + kRowHeight};
}

}  // namespace credit
}  // namespace

// The controls must exist before OnInitDialog runs, since it fills, hides and focuses them.
CCreditCardDlg::CCreditCardDlg(QWidget* parent, std::string_view input, CardHost host)
    : CardForm(parent, kFormId, "CCreditCardDlg", kCaption, std::move(host)), input_(input) {
    // Its keypad types every field it asks for: no dialog keys come up over its buttons.
    keeps_own_pad(this);
    make_controls();
    set_give_up_button(kExitId);
    OnInitDialog();
    // Queued, so that it runs from the event loop after construction: taking up a card can wait
    // for an answer and then end the form with done(). With `this` as context, Qt drops the call
    // if the dialog is destroyed first.
    QMetaObject::invokeMethod(this, [this] { take_up_line_card(); }, Qt::QueuedConnection);
}

void CCreditCardDlg::make_controls() {
    using namespace credit;
    setFixedSize(kWidth, kHeight);
    add_message_line(kMessageId, PixelRect{12, 10, kWidth - 12, 56});

    // Fields in the order Enter and Tab move through them: a swipe's closing Enter leaves the
    // reader's entry for the card number, one typed into the card number field for the expiry.
    add_label(kAmountId + kLabelOffset, "Amount of Sale", row(kLabelLeft, 70, 170));
    add_reader_entry(kSwipeId, row(kFieldLeft, 110, 260));
    add_label(kCardNumberId + kLabelOffset, "CardNbr", row(kLabelLeft, 150, 170));
    add_card_number_edit(kCardNumberId, row(kFieldLeft, 150, 260), kCardNumberLimit);
    add_label(kExpiryId + kLabelOffset, "Expiration Date MMYY", row(kLabelLeft, 190, 170));
    add_edit(kExpiryId, row(kFieldLeft, 190, 90));
    add_label(kZipId + kLabelOffset, "Zip", row(kLabelLeft, 230, 170));
    add_edit(kZipId, row(kFieldLeft, 230, 130), kZipLimit);
    add_label(kCvdId + kLabelOffset, "CVD", row(kLabelLeft, 270, 170));
    add_edit(kCvdId, row(kFieldLeft, 270, 90), kCvdLimit);
    add_label(kAuthorizationId + kLabelOffset, "AuthorizationNbr", row(kLabelLeft, 310, 170));
    add_edit(kAuthorizationId, row(kFieldLeft, 310, 130), kAuthorizationLimit);

    // Disabled for typing, yet still the source of the posted amount: PostCard reads it back and
    // writes the normalised text into it.
    QLineEdit* amount = add_edit(kAmountId, row(kFieldLeft, 70, 130));
    amount->setAlignment(Qt::AlignRight);
    amount->setEnabled(false);
    QLineEdit* track = add_edit(kTrackId, row(kFieldLeft, 350, 260));
    track->setReadOnly(true);
    // Without focus the field cannot catch the reader's characters or typed keys; its text is set
    // through track_.
    track->setFocusPolicy(Qt::NoFocus);
    track_ = TrackField(track);
    add_progress(kProgressId, PixelRect{kLabelLeft, 392, kFieldLeft + 260, 414});

    // The keypad: 7 8 9 / 4 5 6 / 1 2 3 / 0 Back ENTER.
    struct Key {
        int id;
        char digit;
    };
    constexpr Key kDigits[] = {{1000, '7'}, {1003, '8'}, {1006, '9'}, {1001, '4'}, {1004, '5'},
                               {1007, '6'}, {1002, '1'}, {1005, '2'}, {1008, '3'}, {1013, '0'}};
    // Index counts from the top left, three keys to a row. Back is index 10: column 1, row 3, so
    // left is 470 + 68 = 538 and top is 70 + 3 * 68 = 274.
    auto key_rect = [](int index) {
        const int left = kPadLeft + (index % 3) * (kKey + kKeyGap);
        const int top = 70 + (index / 3) * (kKey + kKeyGap);
        return PixelRect{left, top, left + kKey, top + kKey};
    };
    for (int k = 0; k < 10; ++k) {
        const char digit = kDigits[k].digit;
        // The digit is captured by value because the loop's variable is gone by the time the
        // button is touched.
        add_button(kDigits[k].id, std::string(1, digit), key_rect(k), [this, digit] { OnDigit(digit); });
    }
    add_button(kBackId, "Back", key_rect(10), [this] { OnBack(); });
    add_button(kEnterId, "ENTER", key_rect(11), [this] { OnEnter(); });

    constexpr int kButtonTop = 430;
    constexpr int kButtonWidth = 128;
    constexpr int kButtonGap = 7;
    struct Action {
        int id;
        const char* caption;
        void (CCreditCardDlg::*run)();
    };
    const Action actions[] = {
        {kPostId, "Post", &CCreditCardDlg::PostCard},
        {kManualEntryId, "Manual Entry", &CCreditCardDlg::OnManualEntry},
        {kVoiceId, "Voice Authorization", &CCreditCardDlg::OnVoiceAuthorization},
        {kClearId, "Clear", &CCreditCardDlg::OnClear},
        {kExitId, "Exit", &CCreditCardDlg::OnExitTouched},
    };
    for (int k = 0; k < 5; ++k) {
        // Five buttons at a step of 135: the last starts at 552 and ends at 680, inside the width
        // of 700. A sixth would not fit in this row.
        const int left = 12 + k * (kButtonWidth + kButtonGap);
        CBtnEnh* b = add_button(actions[k].id, actions[k].caption,
                                PixelRect{left, kButtonTop, left + kButtonWidth, kButtonTop + 54},
                                [this, run = actions[k].run] { (this->*run)(); });
        b->set_word_wrap(true);
    }
    struct Help {
        int id;
        const char* caption;
        const char* page;
    };
    constexpr Help kHelps[] = {
        {kManualHelpId, "CC-Manual", "C:\\POSHelp\\CCManual.rtf"},
        {kForcedHelpId, "CC-Forced", "C:\\POSHelp\\CCForced.rtf"},
        {kAuthorizeHelpId, "CC-Authorize", "C:\\POSHelp\\CCAuthorize.rtf"},
        {kReverseHelpId, "CC-Reverse", "C:\\POSHelp\\CCReversal.rtf"},
    };
    constexpr int kHelpTop = 496;
    constexpr int kHelpWidth = 160;
    for (int k = 0; k < 4; ++k) {
        const int left = 12 + k * (kHelpWidth + 9);
        const char* page = kHelps[k].page;
        CBtnEnh* b = add_button(kHelps[k].id, kHelps[k].caption,
                                PixelRect{left, kHelpTop, left + kHelpWidth, kHelpTop + 48},
                                [this, page] { ShowHelp(page); });
        b->SetCaptionEx(kHelps[k].caption, colour::kWhite, colour::kBlue);
    }
}

void CCreditCardDlg::OnInitDialog() {
    using namespace credit;
    // A longer input is cut to the record's size; a shorter one replaces just the start of
    // record_.
    const std::size_t n = std::min(input_.size(), kRecordSize);
    std::memcpy(record_.data(), input_.data(), n);
    const char* bytes = reinterpret_cast<const char*>(record_.data());
    sale_amount_ = std::string(bytes + line::kSaleAmount, 8);
    // The amount ends at the first NUL. With no NUL, find gives npos and all eight characters
    // stay.
    sale_amount_ = sale_amount_.substr(0, sale_amount_.find('\0'));
    const std::string reversal_mark(bytes + line::kReversalMark, 4);
    zero_amount_number_ = std::atoi(std::string(bytes + line::kZeroAmountNumber, 2).c_str());
    // A line that comes with a card not yet processed: a card given up while its request was out.
    line_card_.clear();
    // write_common sets this mark to '1' on a finished line, while put_waiting_line leaves it
    // alone. That difference is how a waiting card is recognised when its line comes back.
    if (record_[line::kOne] != '1') {
        line_card_ = std::string(bytes + line::kCardNumber, kCardNumberWidth);
        // The explicit length 2 makes the NUL part of the set to strip. For a field of nothing but
        // spaces and NULs, find_last_not_of gives npos, npos + 1 is 0, and the whole text is
        // erased.
        line_card_.erase(line_card_.find_last_not_of(std::string(" \0", 2)) + 1);
        if (line_card_.find_first_not_of(' ') == std::string::npos) line_card_.clear();
        line_entry_ = record_[line::kEntry] == '2' ? '2' : '1';
        if (!line_card_.empty()) expiry_ = std::string(bytes + line::kExpiry, 4);
    }

    set_text(kAmountId, sale_amount_);
    ShowMessage(kSwipePrompt);
    progress()->hide();
    set_text(kSwipeId, "");
    focus_and_select(kSwipeId);

    swiped_ = keyed_ = voice_ = refund_ = false;
    field_ = Field::kNone;
    reversal_ = reversal_mark == "9999";
    // "11" stands until PostCard has accepted a card number. OnSwipeKillFocus posts a swipe by
    // itself only while it does.
    transaction_ = "11";
    clear_bridge(100);

    button(kPostId)->hide();
    show_with_label(kCvdId, kCvdId + kLabelOffset, false);
    show_with_label(kAuthorizationId, kAuthorizationId + kLabelOffset, false);
    show_with_label(kExpiryId, kExpiryId + kLabelOffset, false);
    show_with_label(kZipId, kZipId + kLabelOffset, false);
    label(kCardNumberId + kLabelOffset)->hide();

    // A minus sign after the first position, as in "  -12.50", makes this a refund: the reader
    // entry and Manual Entry go, and the card number, expiry and Post are shown at once.
    const std::size_t minus = sale_amount_.find('-');
    if (minus != std::string::npos && minus > 0) {
        refund_ = true;
        edit(kSwipeId)->hide();
        button(kManualEntryId)->hide();
        show_with_label(kCardNumberId, kCardNumberId + kLabelOffset, true);
        show_with_label(kExpiryId, kExpiryId + kLabelOffset, true);
        button(kPostId)->show();
        focus_and_select(kCardNumberId);
        ShowMessage(kVoicePrompt);
    }
    holder_ = std::string(kHolderWidth, ' ');
}

void CCreditCardDlg::on_reader_done(int id) {
    if (id == kSwipeId) OnSwipeKillFocus();
}

void CCreditCardDlg::on_field_focus(int id) {
    // Focus reaching the expiry means that the reader's closing Enter has left the card number
    // field, so a swipe typed there is complete and can be taken apart.
    if (id == kExpiryId) TakeSwipeFromCardNumber();
}

void CCreditCardDlg::on_field_touched(int id) {
    // A field touched (or reached with a typed Enter) while the card is keyed takes the
    // keypad's digits from then on, as Enter's step to it does: its prompt shown, the next digit
    // replacing what it holds.
    if (!keyed_ && !voice_) return;
    struct Step {
        int id;
        Field field;
        const char* prompt;
    };
    static constexpr Step kSteps[] = {
        {kCardNumberId, Field::kCardNumber, "Enter CardNbr"},
        {kExpiryId, Field::kExpiry, "Enter Expiration MMYY"},
        {kZipId, Field::kZip, "Enter Zip Code"},
        {kCvdId, Field::kCvd, "Enter CVD Code"},
        {kAuthorizationId, Field::kAuthorization, "Enter AuthNbr"},
    };
    for (const Step& s : kSteps) {
        // The field already being filled is passed over, so touching it again does not throw away
        // the digits in entry_.
        if (s.id != id || s.field == field_) continue;
        QLineEdit* shown = edit(id);
        if (!shown || !shown->isVisible()) return;
        field_ = s.field;
        entry_.clear();
        ShowMessage(s.prompt);
        return;
    }
}

// Called when the reader entry is finished. An empty entry is ignored, so leaving the field
// without a swipe changes nothing; fewer than 10 characters count as a misread and ask for another
// swipe.
void CCreditCardDlg::OnSwipeKillFocus() {
    const std::string swipe = text(kSwipeId);
    if (swipe.empty()) return;
    if (swipe.size() < credit::kShortestSwipe) {
        set_text(kSwipeId, "");
        ShowMessage(credit::kReSwipe);
        focus_and_select(kSwipeId);
        return;
    }
    // Once manual entry is chosen a swipe is not taken; the focus goes back to the card number.
    if (keyed_) {
        focus_and_select(kCardNumberId);
        return;
    }
    // Both parsers work on the local copy, because TakeTrack2 empties the field. swiped_ has to be
    // set before PostCard, which otherwise would not take the number from the track.
    ParseSwipe(swipe);
    swiped_ = true;
    TakeTrack2(swipe);
    if (transaction_ == "11") {
        PostCard();
        return;
    }
    // After a first post a swipe only takes the card: the operator posts it.
    keep_post_at_hand();
}

// Builds the 50-character holder text of an approved line from track 1. The text is blanked first,
// so a swipe without a usable track 1 cannot keep the holder of an earlier card.
void CCreditCardDlg::ParseSwipe(const std::string& swipe) {
    holder_ = std::string(credit::kHolderWidth, ' ');
    const std::size_t end = swipe.find('?');
    if (swipe.size() <= 40 || swipe.find('%') == std::string::npos || end == std::string::npos || end < 10)
        return;
    // Skips the '?' that ends track 1 and the character after it, then takes three digits:
    // "?;4111..." gives "411", which CardTypeOf turns into "Visa   ". With fewer than six
    // characters after the '?', blanks are used; they sort below the digits and match no type.
    const std::string prefix = swipe.size() - end - 1 < 6 ? std::string(6, ' ') : swipe.substr(end + 2, 3);
    const std::string track1 = swipe.substr(0, end);
    const std::size_t first = track1.find('^');
    if (first == std::string::npos || first <= 10) return;
    const std::size_t second = track1.find('^', first + 1);
    std::string name =
        track1.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    name.erase(name.find_last_not_of(' ') + 1);
    // The parts before the padding take 11 characters plus the name. With a name of 8 the text is
    // 48 long and is padded to 50; with a name of 20 it is 60 long and is cut, losing only
    // trailing blanks. The type survives whole for names up to 39 characters.
    std::string text = "^" + name + "   " + CardTypeOf(prefix) + std::string(29, ' ');
    text.resize(credit::kHolderWidth, ' ');
    holder_ = text;
}

// Compares as text, which orders three-digit prefixes like numbers: "385" falls in 380 to 389 and
// gives "Diners ", while "389" is excluded there and gives "CarteBl". A prefix in no range gives
// an empty text.
std::string CCreditCardDlg::CardTypeOf(std::string_view prefix) {
    std::string type;
    for (const credit::CardType& row : credit::kCardTypes) {
        const bool below = row.to_included ? prefix <= row.to : prefix < row.to;
        if (prefix >= row.from && below) type = row.text;
    }
    return type;
}

// A track of 10 characters or fewer changes neither track_ nor expiry_, and the raw swipe then
// stays in its field.
void CCreditCardDlg::TakeTrack2(const std::string& swipe) {
    const std::string track = card::track2_of(swipe);
    if (track.size() <= credit::kShortestTrack) return;
    track_.set(track);
    set_text(kSwipeId, "");
    expiry_ = credit::track_expiry_mmyy(track);
}

// Handles a swipe that went into the card number field. For ";4111111111111111=2512...?" the field
// is reduced to the 16 digits and the expiry becomes "1225". Plain typing has no ';' and is left
// alone, and so is the reduced number when the expiry gets the focus again.
void CCreditCardDlg::TakeSwipeFromCardNumber() {
    const std::string typed = text(kCardNumberId);
    const std::size_t semi = typed.find(';');
    if (semi == std::string::npos) return;
    const std::string swipe = typed.substr(semi + 1);
    const std::size_t end = swipe.find('?');
    if (end != std::string::npos && end > 10) track_.set(swipe.substr(0, end));
    if (credit::number_before_equals(swipe, &card_number_)) set_text(kCardNumberId, card_number_);
    const std::size_t eq = swipe.find('=');
    if (eq == std::string::npos) {
        expiry_ = swipe.substr(0, 4);
    } else {
        expiry_ = swipe.substr(eq + 1, 4);
        if (expiry_.size() == 4) expiry_ = expiry_.substr(2, 2) + expiry_.substr(0, 2);
    }
    // Lets a refund keep this expiry; PostCard clears it otherwise. Keyed and voice posts read the
    // expiry field instead, which is why it is filled here too.
    expiry_from_card_number_ = true;
    set_text(kExpiryId, expiry_);
    button(kPostId)->setFocus();
}

// Starts keyed entry with empty fields. entry_ is cleared as well, because digits touched before a
// mode was chosen collect there unseen and would otherwise open the card number.
void CCreditCardDlg::OnManualEntry() {
    keyed_ = true;
    for (int id : {kAuthorizationId, kCardNumberId, kExpiryId, kZipId, kCvdId}) set_text(id, "");
    entry_.clear();
    for (int id : {kCardNumberId, kExpiryId, kZipId, kCvdId}) show_with_label(id, id + kLabelOffset, true);
    button(kPostId)->show();
    edit(kSwipeId)->hide();
    // Each mode hides the other's button, so keyed_ and voice_ are not both switched on from the
    // form. OnClear brings both buttons back.
    button(kVoiceId)->hide();
    show_with_label(kAuthorizationId, kAuthorizationId + kLabelOffset, false);
    field_ = Field::kCardNumber;
    focus_and_select(kCardNumberId);
    ShowMessage(credit::kKeyedPrompt);
}

// Like manual entry, but it starts at the authorization number and asks for neither zip nor CVD.
// PostCard then completes the line without sending a request.
void CCreditCardDlg::OnVoiceAuthorization() {
    voice_ = true;
    for (int id : {kAuthorizationId, kCardNumberId, kExpiryId}) set_text(id, "");
    entry_.clear();
    for (int id : {kCardNumberId, kAuthorizationId, kExpiryId}) show_with_label(id, id + kLabelOffset, true);
    button(kPostId)->show();
    edit(kSwipeId)->hide();
    button(kManualEntryId)->hide();
    field_ = Field::kAuthorization;
    focus_and_select(kAuthorizationId);
    ShowMessage(credit::kVoicePrompt);
}

// Returns to waiting for a swipe. reversal_ and refund_ stay, since they come from the line and
// not from the operator. transaction_ stays too, so after a first post a new swipe still waits for
// Post.
void CCreditCardDlg::OnClear() {
    swiped_ = keyed_ = voice_ = false;
    field_ = Field::kNone;
    for (int id : {kAuthorizationId, kCardNumberId, kExpiryId, kZipId, kCvdId, kSwipeId}) set_text(id, "");
    edit(kSwipeId)->show();
    button(kManualEntryId)->show();
    button(kVoiceId)->show();
    button(kPostId)->hide();
    for (int id : {kCvdId, kAuthorizationId, kExpiryId, kZipId})
        show_with_label(id, id + kLabelOffset, false);
    label(kCardNumberId + kLabelOffset)->hide();
    ShowMessage(credit::kSwipeAgain);
    focus_and_select(kSwipeId);
}

void CCreditCardDlg::OnExitTouched() {
    // While the request is out the touch gives it up; the post then ends the form.
    if (posting()) {
        ask_give_up();
        return;
    }
    OnExit();
}

// Leaves one of three results: a waiting line if a request for the current card is still noted,
// the line with its card number blanked if it arrived with a card that is no longer waiting, or
// nothing new in the bridge.
void CCreditCardDlg::OnExit() {
    using namespace credit;
    if (request_given_up_for(card_number_)) {
        put_waiting_line(swiped_ ? '2' : '1');
    } else if (!line_card_.empty()) {
        // The line's card is answered and gone (refused): the line goes back without it.
        clear_bridge(kApprovedSize);
        std::memset(record_.data() + line::kCardNumber, ' ', kCardNumberWidth);
        put_record(kRecordSize);
    }
    done(kIdCancel);
}

QLineEdit* CCreditCardDlg::field_edit(Field f) const {
    switch (f) {
        case Field::kCardNumber:
            return edit(kCardNumberId);
        case Field::kExpiry:
            return edit(kExpiryId);
        case Field::kZip:
            return edit(kZipId);
        case Field::kCvd:
            return edit(kCvdId);
        case Field::kAuthorization:
            return edit(kAuthorizationId);
        case Field::kNone:
            break;
    }
    return nullptr;
}

// The digit joins entry_ before ShowKeypadEntry looks at the mode or the width; that method
// decides whether it is shown.
void CCreditCardDlg::OnDigit(char digit) {
    entry_.push_back(digit);
    back_ = false;
    ShowKeypadEntry();
}

void CCreditCardDlg::OnBack() {
    back_ = true;
    ShowKeypadEntry();
}

// Carries out the last key touched: Back removes a digit, a digit is shown if the current field
// has room. Since the field is set from entry_ as a whole, the first digit after entry_ was
// cleared replaces the field's old content.
void CCreditCardDlg::ShowKeypadEntry() {
    QLineEdit* shown = field_edit(field_);
    if (back_) {
        back_ = false;
        // With nothing in entry_, Back leaves the field as it is, even if it still shows an
        // earlier value.
        if (!entry_.empty()) {
            entry_.pop_back();
            if (shown) shown->setText(screen_text(entry_));
        }
        return;
    }
    // No field chosen, or neither keyed nor voice entry: the digit stays in entry_ and nothing is
    // shown.
    if (!shown || !(keyed_ || voice_)) return;
    std::size_t limit = 0;
    switch (field_) {
        case Field::kCardNumber:
            // A 17th digit is dropped at once.
            if (entry_.size() > credit::kCardNumberWidth) entry_.pop_back();
            limit = credit::kCardNumberWidth;
            break;
        case Field::kExpiry:
            limit = 4;
            break;
        case Field::kZip:
            // A limit of 0 turns the field off for the other mode, because entry_ holds at least
            // one digit here.
            limit = keyed_ ? credit::kZipLimit : 0;
            break;
        case Field::kCvd:
            limit = keyed_ ? credit::kCvdLimit : 0;
            break;
        case Field::kAuthorization:
            limit = voice_ ? credit::kAuthorizationLimit : 0;
            break;
        case Field::kNone:
            break;
    }
    // Beyond its field's width a digit stays in the entry unseen (Back takes it first).
    if (entry_.size() <= limit) shown->setText(screen_text(entry_));
}

// Moves on without posting; that is left to Post. Keyed entry goes round card number, expiry, zip,
// CVD and back to the card number; voice entry goes round authorization, card number, expiry and
// back. Without a mode it does no more than drop the collected digits.
void CCreditCardDlg::OnEnter() {
    entry_.clear();
    struct Step {
        Field next;
        int id;
        const char* prompt;
    };
    Step step{Field::kNone, 0, nullptr};
    if (keyed_) {
        switch (field_) {
            case Field::kCardNumber:
                step = {Field::kExpiry, kExpiryId, "Enter Expiration MMYY"};
                break;
            case Field::kExpiry:
                step = {Field::kZip, kZipId, "Enter Zip Code"};
                break;
            case Field::kZip:
                step = {Field::kCvd, kCvdId, "Enter CVD Code"};
                break;
            default:
                step = {Field::kCardNumber, kCardNumberId, "Enter CardNbr"};
                break;
        }
    } else if (voice_) {
        switch (field_) {
            case Field::kAuthorization:
                step = {Field::kCardNumber, kCardNumberId, "Enter CardNbr"};
                break;
            case Field::kCardNumber:
                step = {Field::kExpiry, kExpiryId, "Enter Expiration MMYY"};
                break;
            default:
                step = {Field::kAuthorization, kAuthorizationId, "Enter AuthNbr"};
                break;
        }
    } else {
        return;
    }
    // Set before the focus moves, so that on_field_touched for the same field finds it current and
    // changes nothing.
    field_ = step.next;
    focus_and_select(step.id);
    ShowMessage(step.prompt);
}

// Returns false in every case, so ValidateEntry can report and fail in one statement. A null box
// skips the message box and leaves just the prompt line.
bool CCreditCardDlg::refuse(int id, const char* box, const char* prompt) {
    if (box) show_message_box(this, box, MessageBoxStyle::kOk);
    ShowMessage(prompt);
    focus_and_select(id);
    return false;
}

// Checks keyed and voice entries; swipes and refunds without such a mode pass straight through.
// PostCard must have set card_number_ first, as the length test reads that member and not the
// field.
bool CCreditCardDlg::ValidateEntry() {
    if (!keyed_ && !voice_) return true;
    if (card_number_.size() < credit::kShortestCard)
        return refuse(kCardNumberId, "Card Nbr REQUIRED", "Re-Enter Card Nbr");
    // Tests the length alone: four characters are required, but the month is not checked here.
    if (text(kExpiryId).size() != 4)
        return refuse(kExpiryId, keyed_ ? "Expiration Dare REQUIRED" : "Expiration Date REQUIRED",
                      "Re-Enter Exp Date");
    if (voice_ && text(kAuthorizationId).size() < 6)
        return refuse(kAuthorizationId, "Authorization Nbr REQUIRED", "Re-Enter Auth Nbr");
    return true;
}

bool CCreditCardDlg::CheckDigitOk(std::string_view number) {
    return card::check_digit_ok(number);
}

void CCreditCardDlg::put_record(std::size_t n) {
    put_bridge(record_.data(), n);
}

// Marks the line as finished and writes how the card was entered, '2' or '1'. expiry_ must hold
// its final value before the call.
void CCreditCardDlg::write_common(char entry) {
    using namespace credit;
    record_[line::kOne] = '1';
    record_[line::kEntry] = static_cast<std::uint8_t>(entry);
    put_expiry(record_.data() + line::kExpiry, expiry_);
}

// A swipe normally posts itself with Post hidden. After a failure, or on a later swipe, the button
// is needed to send the card; in keyed and voice entry it is already shown.
void CCreditCardDlg::keep_post_at_hand() {
    if (swiped_ && !keyed_ && !voice_) button(kPostId)->show();
}

// Checks the card, then finishes the line in one of four ways, tried in this order: reversal,
// refund, voice authorization, request to the host. A line that is both a reversal and a refund is
// therefore handled as a reversal.
void CCreditCardDlg::PostCard() {
    using namespace credit;
    // Done before the checks, so a card refused below leaves no earlier answer in the bridge.
    clear_bridge(kApprovedSize);
    card_number_ = text(kCardNumberId);
    if (!ValidateEntry()) return;
    std::string track;
    if (swiped_) {
        track = track_.text();
        // A swipe without a usable track cannot be posted, so the form goes back to waiting for
        // another.
        if (track.size() <= kShortestTrack) {
            OnClear();
            return;
        }
        number_before_equals(track, &card_number_);
    }
    // A reversal writes the swiped track's card number, or the keyed one, into the tender line.
    std::string reversed_number;
    bool reversal_writes_number = false;
    if (reversal_) {
        // Keyed entry overrides the track. With neither source the flag stays false and the line
        // keeps the card number it came with.
        reversal_writes_number = number_before_equals(track_.text(), &reversed_number);
        if (keyed_) {
            reversed_number = card_number_;
            reversal_writes_number = true;
        }
    }
    // The tender line holds 16 characters of a card number: a longer one is refused, not cut.
    if (card_number_.size() > kCardNumberWidth || reversed_number.size() > kCardNumberWidth) {
        ShowMessage(kCardTooLong);
        if (edit(kCardNumberId)->isVisible()) focus_and_select(kCardNumberId);
        keep_post_at_hand();
        return;
    }
    if (!CheckDigitOk(card_number_)) {
        ShowMessage(kCheckDigitWrong);
        keep_post_at_hand();
        return;
    }
    // Set after the checks: a card turned away above leaves "11", so the next swipe still posts
    // itself. From here on a further swipe waits for Post.
    transaction_ = "02";
    std::string typed = text(kAmountId).substr(0, 8);
    if (typed.empty()) typed = kZeroAmount;
    const std::string amount = card::amount_text(card::amount_of(typed));
    set_text(kAmountId, amount);

    const bool zero_amount = zero_amount_number_ > 0;
    // No request is sent for a reversal. The line gets the same placeholder approval, "RRRRRR",
    // that put_waiting_line uses, but also the '1' mark, so it is not taken for a waiting card
    // later.
    if (reversal_) {
        approval_ = "RRRRRR";
        expiry_ = std::string(reinterpret_cast<const char*>(record_.data()) + 9, 2) +
                  std::string(reinterpret_cast<const char*>(record_.data()) + 13, 2);
        std::string unused;
        // The track's expiry, when there is a usable one, replaces the characters just taken from
        // the line.
        if (number_before_equals(track_.text(), &unused)) expiry_ = track_expiry_mmyy(track_.text());
        if (reversal_writes_number) put_text(record_.data() + line::kCardNumber, reversed_number);
        write_common(swiped_ ? '2' : '1');
        put_text(record_.data() + line::kApproval, approval_);
        if (zero_amount) put_text(record_.data() + line::kAmount, kZeroAmount);
        put_record(kRecordSize);
        done(kIdCancel);
        return;
    }
    // A refund is written with transaction "06", a blank approval and an amount of 0.00, and the
    // form ends without asking the host.
    if (refund_) {
        transaction_ = "06";
        approval_ = "      ";
        if (!expiry_from_card_number_) expiry_.clear();
        put_text(record_.data() + line::kCardNumber, card_number_);
        put_text(record_.data() + line::kAmount, kZeroAmount);
        put_text(record_.data() + line::kApproval, approval_);
        put_text(record_.data() + line::kTransaction, transaction_);
        write_common('1');
        put_record(kRecordSize);
        done(kIdCancel);
        return;
    }
    if (voice_) {
        // Two digits above zero at offset 130 of the line ask for an amount of 0.00; for a voice
        // authorization this also changes the transaction from "02" to "01".
        if (zero_amount) {
            put_text(record_.data() + line::kAmount, kZeroAmount);
            transaction_ = "01";
        }
        expiry_ = text(kExpiryId);
        approval_ = text(kAuthorizationId).substr(0, 6);
        put_text(record_.data() + line::kCardNumber, card_number_);
        put_text(record_.data() + line::kApproval, approval_);
        put_text(record_.data() + line::kTransaction, transaction_);
        // A track longer than 10 characters marks the line as swiped even though the authorization
        // was typed.
        write_common(track_.text().size() > kShortestTrack ? '2' : '1');
        put_record(kRecordSize);
        done(kIdCancel);
        return;
    }
    post_on_line(amount);
}

// Builds the request and waits for its result. A swiped card is sent as its track with the account
// field left empty; otherwise the number, zip and CVD are sent. PostCard must have checked the
// number first.
void CCreditCardDlg::post_on_line(const std::string& amount) {
    using namespace credit;
    if (keyed_) expiry_ = text(kExpiryId);
    // Zeroed at the start, so the bytes between the fields and those of an unused account field
    // are NUL.
    std::array<std::uint8_t, request::kSize> data{};
    platform::put_u16(data.data(), swiped_ ? 1 : 0);
    if (!swiped_) card::put_field(data.data() + request::kAccount, request::kAccountWidth, card_number_);
    put_expiry(data.data() + request::kExpiry, expiry_);
    if (swiped_) {
        // Track 2 takes at most 40 characters and its NUL.
        card::put_field(data.data() + request::kTrack, request::kTrackWidth, track_.text());
    } else {
        card::put_field(data.data() + request::kTrack, request::kZipWidth, text(kZipId));
        card::put_field(data.data() + request::kCvd, request::kCvdWidth, text(kCvdId));
    }
    card::put_field(data.data() + request::kAmount, request::kAmountWidth, amount);
    // The order number and tender text go over byte for byte from the line, at their fixed widths
    // of 6 and 4.
    std::copy_n(record_.begin() + line::kOrderNumber, 6, data.begin() + request::kOrderNumber);
    std::copy_n(record_.begin() + line::kTenderText, 4, data.begin() + request::kTenderText);

    take_result(post_request(data, card_number_), swiped_ ? '2' : '1');
}

// Shared by a new request and one taken up again. A given-up request ends the form with a waiting
// line, a missing answer or a refusal keeps it open for another try, and an approval writes the
// finished line and ends it.
void CCreditCardDlg::take_result(CardRequestExchange::Result result, char entry) {
    using namespace credit;
    if (result == CardRequestExchange::Result::kGivenUp) {
        put_waiting_line(entry);
        done(kIdCancel);
        return;
    }
    if (result != CardRequestExchange::Result::kAnswered) {
        keep_post_at_hand();
        return;
    }
    // A refusal leaves record_ untouched, so the same or another card can be posted on it.
    if (!card_answer::approved(answer())) {
        ShowMessage(card_answer::refusal_text(answer()));
        keep_post_at_hand();
        return;
    }
    approval_ = card_answer::approval_code(answer());
    put_card_number();
    // Blanks first, so an approval code shorter than six characters is padded and no old
    // characters remain.
    std::memset(record_.data() + line::kApproval, ' ', 6);
    put_text(record_.data() + line::kApproval, approval_);
    put_text(record_.data() + line::kTransaction, transaction_);
    write_common(entry);
    if (zero_amount_number_ > 0) put_text(record_.data() + line::kAmount, kZeroAmount);
    put_text(record_.data() + line::kHolder, holder_);
    // The approved line goes out at its own size; this is the one ending that writes the holder
    // text.
    put_record(kApprovedSize);
    done(kIdCancel);
}

// The card number field holds the whole number and nothing of another card before it.
void CCreditCardDlg::put_card_number() {
    using namespace credit;
    std::memset(record_.data() + line::kCardNumber, ' ', kCardNumberWidth);
    put_text(record_.data() + line::kCardNumber, card_number_);
}

// The card whose request is still out when the form ends: the line goes back with the card, its
// placeholder approval and no amount of its own yet, so that it waits on the check for its answer
// (it pays nothing meanwhile and no other tender closes the check); the card is taken up again
// from the line, and its late answer with it.
void CCreditCardDlg::put_waiting_line(char entry) {
    using namespace credit;
    clear_bridge(kApprovedSize);
    put_card_number();
    // Eight blanks, not 0.00: the amount stays open until the answer is known.
    std::memset(record_.data() + line::kAmount, ' ', 8);
    put_text(record_.data() + line::kApproval, "RRRRRR");
    put_text(record_.data() + line::kTransaction, "02");
    // Entry and expiry are written here and not through write_common, which would also set the '1'
    // mark; OnInitDialog would then pass over the card when the line comes back.
    record_[line::kEntry] = static_cast<std::uint8_t>(entry);
    put_expiry(record_.data() + line::kExpiry, expiry_);
    put_record(kRecordSize);
}

// A line that came with a card whose request is still noted: its answer is waited for at once.
void CCreditCardDlg::take_up_line_card() {
    // Does nothing for a line without a card, or with one whose request is no longer noted; the
    // form then waits for a swipe as usual.
    if (line_card_.empty() || !request_given_up_for(line_card_)) return;
    // take_result and OnExit both work with card_number_, so it must hold the line's card before
    // the wait begins.
    card_number_ = line_card_;
    // Goes into the line if the late answer is an approval. If it is a refusal, it keeps the next
    // swipe from posting itself.
    transaction_ = "02";
    ShowMessage(credit::kBusy);
    take_result(take_up_request(line_card_), line_entry_);
}

// The viewer lives on the stack, so run_modal has to finish before this method returns; the file
// name is set before OnInitDialog.
void CCreditCardDlg::ShowHelp(const char* page) {
    CHelpFileDlg viewer(this);
    viewer.set_file_name(page);
    viewer.OnInitDialog();
    run_modal(viewer);
}

}  // namespace pos::shell
