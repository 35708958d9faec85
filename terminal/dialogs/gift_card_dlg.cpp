/*
 * Runs gift card transactions: it collects a card, an amount and a reference, posts them to the
 * card host and writes the outcome to the bridge. The request's kind either starts a redemption at
 * once or leaves the choice to the function buttons; that choice sets one flag and the two-digit
 * code_, which decide how a swipe, a focus change and an answer are handled, so it has to come
 * first. A swipe goes through OnSwipeKillFocus and TakeTrack2, a keyed card through the keypad and
 * entry_, and both end in PostGiftCard. While a request is out, busy_ holds off the handlers that
 * test it.
 */
#include "terminal/dialogs/gift_card_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/byte_order.h"
#include "terminal/dialogs/card_texts.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "terminal/shell/window/message_box.h"

namespace pos::shell {

namespace {
namespace gift {

constexpr char kHelpFile[] = "C:\\POSHelp\\GiftCardPMT.rtf";
// The widths add up to kBridgeLine: 3 + 1 + 5 + 1 + 8 characters, then card 19, approval 6, amount
// 8, five digits and the last field 8, 64 in all. Each precision equals its width, so a long value
// is cut and a short one is padded with blanks on its left; without that, the fields behind it
// would shift.
constexpr char kLineFormat[] = "1 1%1s97191gGiftCard%19.19s%6.6s%8.8s00001%8.8s";
constexpr std::size_t kBridgeLine = 64;
constexpr std::size_t kBridgeSize = 200;
constexpr std::size_t kShortSwipe = 5;
// A swipe or track of up to about this length is not taken as a full track; the comparisons differ
// at exactly 10, so look at each one before changing the value.
constexpr std::size_t kShortTrack = 10;
constexpr std::size_t kLongestCardNumber = 16;
// Seven digits and the point make eight characters, the length of the amount fields: 1234567 shows
// as 12345.67.
constexpr std::size_t kLongestAmountEntry = 7;

// The form: the fields and the message lines on the left, the keypad and the form's buttons on
// the right, the function buttons (or Post Amount) under the fields.
constexpr int kWidth = 640;
constexpr int kHeight = 430;
constexpr int kLeft = 10;
constexpr int kFieldLeft = 130;
constexpr int kFieldWidth = 180;
constexpr int kRow = 34;
constexpr int kPadLeft = 330;
constexpr int kPadKey = 94;
constexpr int kPadKeyHeight = 50;
constexpr int kPadGap = 6;

// PixelRect takes corners, not a size: at(10, 56, 300, 28) gives 10, 56, 310, 84.
PixelRect at(int x, int y, int w, int h) {
    return PixelRect{x, y, x + w, y + h};
}

struct Function {
    int id;
    const char* caption;
};

constexpr Function kFunctions[] = {
    {CGiftCardDlg::kBalanceId, "Balance Inquiry?"},
    {CGiftCardDlg::kNewIssueId, "New Issue/Add Funds"},
    {CGiftCardDlg::kVoidId, "VOID Trans"},
    {CGiftCardDlg::kPriorIssueId, "Prior Issue/Add Funds"},
    {CGiftCardDlg::kPriorRedemptionId, "Prior Redemption"},
};

// The keypad's rows, as a phone's: 7 8 9, 4 5 6, 1 2 3, then 0, Back and Enter.
constexpr char kPadRows[3][3] = {{'7', '8', '9'}, {'4', '5', '6'}, {'1', '2', '3'}};

// The text of a tagged value as the answer has it: the 10 characters after the tag (found at a
// position above 0), cut after the second digit behind their point.
std::optional<std::string> tagged_value_text(std::string_view answer, std::string_view tag) {
    // A tag at position 0 counts as not found, the same as a missing one. With the tag B1 followed
    // by 12.3456789 the point is at 2, so 2 + 3 = 5 characters stay: 12.34. A value without a
    // point keeps its ten characters, or those before its first NUL.
    const std::size_t found = answer.find(tag);
    if (found == std::string_view::npos || found == 0) return std::nullopt;
    std::string value(answer.substr(found + tag.size(), 10));
    value = value.substr(0, value.find('\0'));
    const std::size_t point = value.find('.');
    if (point != std::string::npos) value = value.substr(0, std::min(value.size(), point + 3));
    return value;
}

std::string up_to_nul(std::string_view text) {
    return std::string(text.substr(0, text.find('\0')));
}

}  // namespace gift
}  // namespace

// Builds the controls first, then stores the request, then calls OnInitDialog, which needs both:
// it reads the request's kind and shows, hides and focuses the controls.
CGiftCardDlg::CGiftCardDlg(std::string_view request, CardHost host, QWidget* parent)
    : CardForm(parent, kFormId, "CGiftCardDlg", kCaption, std::move(host)) {
    using namespace gift;
    setFixedSize(kWidth, kHeight);

    add_button(kFunctionId, "", at(kLeft, 10, 300, 36), {})->SetCaptionEx("", colour::kWhite, colour::kBlue);
    add_message_line(kMessageId, at(kPadLeft, 10, kWidth - kPadLeft - 10, 36));

    // The edits in their tab order: the reader's entry, its track, the card number, the amount,
    // the reference.
    int y = 56;
    add_reader_entry(kSwipeId, at(kLeft, y, 300, 28));
    y += kRow;
    QLineEdit* track = add_edit(kTrackId, at(kLeft, y, 300, 28));
    track->setReadOnly(true);
    // The track's text is kept through track_field_, and text() asks it for this id instead of
    // reading the edit.
    track_field_ = TrackField(track);
    y += kRow;
    add_label(kCardNumberLabelId, "Card Number", at(kLeft, y + 4, kFieldLeft - kLeft - 4, 22));
    add_card_number_edit(kCardNumberId, at(kFieldLeft, y, kFieldWidth, 28), 19);
    y += kRow;
    add_label(kAmountLabelId, "Amount Entry", at(kLeft, y + 4, kFieldLeft - kLeft - 4, 22));
    add_edit(kAmountId, at(kFieldLeft, y, kFieldWidth, 28), 8)->setAlignment(Qt::AlignRight);
    y += kRow;
    add_label(kReferenceLabelId, "Ref# Number", at(kLeft, y + 4, kFieldLeft - kLeft - 4, 22));
    add_edit(kReferenceId, at(kFieldLeft, y, kFieldWidth, 28), 8);
    y += kRow + 4;
    add_progress(kProgressId, at(kLeft, y, 300, 18));
    y += 26;

    // The function buttons, two a row, and Post Amount in their place.
    for (std::size_t k = 0; k < std::size(kFunctions); ++k) {
        // k % 2 picks the column and k / 2 the row: the fourth button, k = 3, sits at x = 10 + 152
        // = 162 and 48 below the first row. Two buttons of 148 and the gap of 4 fill the 300 that
        // Post Amount takes up.
        const int x = kLeft + static_cast<int>(k % 2) * 152;
        const int row = y + static_cast<int>(k / 2) * 48;
        add_button(kFunctions[k].id, kFunctions[k].caption, at(x, row, 148, 44), {});
    }
    button(kBalanceId)->on_click = [this] { OnBalanceInquiry(); };
    button(kNewIssueId)->on_click = [this] { OnNewIssue(); };
    button(kVoidId)->on_click = [this] { OnVoid(); };
    button(kPriorIssueId)->on_click = [this] { OnPriorIssue(); };
    button(kPriorRedemptionId)->on_click = [this] { OnPriorRedemption(); };
    add_button(kPostId, "Post Amount", at(kLeft, y, 300, 60), [this] { PostGiftCard(); });

    // The keypad.
    const int pad_top = 56;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const char digit = kPadRows[r][c];
            // kDigitIds is indexed by the digit itself, not by the key's place on the pad, so the
            // key at the top left, 7, takes kDigitIds[7].
            add_button(kDigitIds[static_cast<std::size_t>(digit - '0')], std::string(1, digit),
                       at(kPadLeft + c * (kPadKey + kPadGap), pad_top + r * (kPadKeyHeight + kPadGap),
                          kPadKey, kPadKeyHeight),
                       [this, digit] { OnDigit(digit); });
        }
    }
    const int last_row = pad_top + 3 * (kPadKeyHeight + kPadGap);
    add_button(kDigitIds[0], "0", at(kPadLeft, last_row, kPadKey, kPadKeyHeight), [this] { OnDigit('0'); });
    add_button(kBackId, "Back", at(kPadLeft + kPadKey + kPadGap, last_row, kPadKey, kPadKeyHeight),
               [this] { OnBack(); });
    add_button(kEnterId, "Enter", at(kPadLeft + 2 * (kPadKey + kPadGap), last_row, kPadKey, kPadKeyHeight),
               [this] { OnEnter(); });

    const int ends = last_row + kPadKeyHeight + 12;
    // The pad is 3 x 94 + 2 x 6 = 294 wide; less one gap that is 288, so each of the two buttons
    // gets 144.
    const int half = (3 * kPadKey + 2 * kPadGap - kPadGap) / 2;
    add_button(kManualEntryId, "Manual Entry", at(kPadLeft, ends, half, 44), [this] { OnManualEntry(); });
    add_button(kClearId, "CLEAR", at(kPadLeft + half + kPadGap, ends, half, 44), [this] { OnClear(); });
    add_button(kHelpId, "Help", at(kPadLeft, ends + 50, half, 44), [this] { OnHelp(); });
    add_button(kCancelId, "Cancel", at(kPadLeft + half + kPadGap, ends + 50, half, 44),
               [this] { done(kIdCancel); });

    request_.assign(request.substr(0, kRequestSize));
    // A short request is filled up with NULs, so the fixed positions read from it later do not
    // depend on the caller's length.
    request_.resize(kRequestSize, '\0');
    OnInitDialog();
}

void CGiftCardDlg::OnInitDialog() {
    clear_bridge(gift::kBridgeLine);
    // Position 24 of the request picks the start: '1' is a partial redemption, '2' a cash out, and
    // with anything else the operator chooses a function.
    kind_ = request_[24];
    edit(kSwipeId)->show();
    ShowMessage("Select Process ");
    progress()->hide();
    show_reference(false);
    show_card_number(false);
    button(kEnterId)->hide();
    clear_function_flags();
    keyed_ = false;
    swipe_ignored_ = false;
    back_ = false;
    // This comes before the kind is looked at, so a redemption started by the request also begins
    // with the function buttons showing and Post Amount hidden; its swipe posts without a button.
    ShowFunctionButtons(true);
    code_.clear();
    if (kind_ == '1') {
        code_ = "73";
        ShowFunction("Partial Redemption");
        StartRedemption();
    } else if (kind_ == '2') {
        code_ = "73";
        ShowFunction("Cash OUT");
        StartRedemption();
    } else {
        ShowFunction("~");
        focus_and_select(kSwipeId);
    }
}

// Prepares a redemption whose amount comes from the request, positions 15 to 22 as far as the
// first NUL, so what is left to get is the card. OnSwipeKillFocus posts code 73 as soon as a card
// is swiped.
void CGiftCardDlg::StartRedemption() {
    clear_function_flags();
    keyed_ = false;
    engine_redemption_ = true;
    code_ = "73";
    set_text(kAmountId, card::eight(gift::up_to_nul(std::string_view(request_).substr(15, 8))));
    ShowMessage("Swipe Gift Card");
    edit(kSwipeId)->setEnabled(true);
    set_text(kSwipeId, "");
    track_field_.set("");
    focus_and_select(kSwipeId);
    // Set after clear_function_flags, which would drop it again. It turns position 103 of the
    // posted data from 'N' to 'Y'.
    if (kind_ == '2') cash_out_ = true;
}

void CGiftCardDlg::clear_function_flags() {
    balance_ = new_issue_ = void_ = prior_issue_ = prior_redemption_ = engine_redemption_ = cash_out_ = false;
}

// A function chosen: its flag alone set, swipes taken again, its code and caption, Post Amount
// in place of the function buttons.
void CGiftCardDlg::choose_function(bool& flag, const char* code, const char* caption) {
    // flag refers to one of the members cleared here, so it may be set only afterwards. keyed_ is
    // left as it was, and the function handlers branch on it.
    clear_function_flags();
    swipe_ignored_ = false;
    flag = true;
    code_ = code;
    ShowFunction(caption);
    ShowFunctionButtons(false);
}

bool CGiftCardDlg::function_chosen() const {
    // cash_out_ needs no test of its own: it is set only together with engine_redemption_, and the
    // two are cleared together.
    return balance_ || new_issue_ || void_ || prior_issue_ || prior_redemption_ || engine_redemption_;
}

void CGiftCardDlg::ShowFunction(std::string_view caption) {
    CBtnEnh* b = button(kFunctionId);
    b->SetCaptionEx(caption, colour::kWhite, colour::kBlue);
    // repaint draws at once instead of waiting for the event loop, so the caption is up before the
    // calling handler goes on.
    b->repaint();
}

std::string CGiftCardDlg::function_caption() const {
    return button(kFunctionId)->GetCaption();
}

void CGiftCardDlg::ShowFunctionButtons(bool shown) {
    for (const gift::Function& f : gift::kFunctions) button(f.id)->setVisible(shown);
    button(kPostId)->setVisible(!shown);
}

std::string CGiftCardDlg::text(int id) const {
    if (id == kTrackId) return track_field_.text();
    return CardForm::text(id);
}

void CGiftCardDlg::focus_and_select(int id) {
    // The handler takes the field it lands on itself: its notification is not left over.
    if (id == landed_ && edit(id)) landed_ = 0;
    CardForm::focus_and_select(id);
}

void CGiftCardDlg::show_card_number(bool shown) {
    show_with_label(kCardNumberId, kCardNumberLabelId, shown);
}

void CGiftCardDlg::show_reference(bool shown) {
    show_with_label(kReferenceId, kReferenceLabelId, shown);
}

// The functions. Each clears the others' flags and swipes ignored since CLEAR, shows its caption
// and Post Amount in place of the function buttons.
void CGiftCardDlg::OnBalanceInquiry() {
    choose_function(balance_, "79", "Balance Inquiry");
    set_text(kSwipeId, "");
    track_field_.set("");
    set_text(kAmountId, "");
    set_text(kCardNumberId, "");
    show_reference(false);
    // The amount stays enabled although its label is greyed: when the focus lands on it during an
    // inquiry, on_field_focus fills in 0.00 and posts.
    edit(kAmountId)->setEnabled(true);
    label(kAmountLabelId)->setEnabled(false);
    if (!keyed_) {
        ShowMessage("Swipe Gift Card");
        focus_and_select(kSwipeId);
    } else {
        ShowMessage("Enter Card Number");
        edit(kSwipeId)->setEnabled(false);
        show_card_number(true);
        focus_and_select(kCardNumberId);
    }
}

void CGiftCardDlg::OnNewIssue() {
    choose_function(new_issue_, "70", "NewIssue-AddFunds");
    set_text(kSwipeId, "");
    track_field_.set("");
    set_text(kAmountId, "");
    edit(kSwipeId)->setEnabled(true);
    edit(kAmountId)->setEnabled(true);
    label(kAmountLabelId)->setEnabled(true);
    edit(kAmountId)->show();
    label(kAmountLabelId)->show();
    // Manual Entry pressed earlier leaves keyed_ set, so the form asks for the number instead of a
    // swipe and shuts the swipe entry.
    if (!keyed_) {
        ShowMessage("Swipe Gift Card");
        show_card_number(false);
        show_reference(false);
        focus_and_select(kSwipeId);
    } else {
        ShowMessage("Enter Card Number");
        edit(kSwipeId)->setEnabled(false);
        show_card_number(true);
        focus_and_select(kCardNumberId);
    }
}

void CGiftCardDlg::OnVoid() {
    choose_function(void_, "78", "Void Transaction");
    // A void starts over with a swipe even after manual entry. Manual Entry has to be pressed
    // again to bring up the card number.
    keyed_ = false;
    set_text(kAmountId, "");
    set_text(kReferenceId, "");
    ShowMessage("Swipe Card");
    edit(kSwipeId)->setEnabled(true);
    edit(kAmountId)->setEnabled(true);
    edit(kReferenceId)->setEnabled(true);
    show_reference(true);
    label(kReferenceLabelId)->setText(QStringLiteral("Ref# Number"));
    button(kEnterId)->show();
    focus_and_select(kSwipeId);
}

void CGiftCardDlg::OnPriorIssue() {
    // Code 74, like 77 for a prior redemption, makes OnSwipeKillFocus accept a short swipe and
    // PostGiftCard send the reference at position 105.
    choose_function(prior_issue_, "74", "Prior Issue/Add");
    entry_.clear();
    edit(kAmountId)->show();
    label(kAmountLabelId)->show();
    show_reference(true);
    button(kEnterId)->show();
    ShowMessage("Swipe Gift Card");
    edit(kSwipeId)->setEnabled(true);
    focus_and_select(kSwipeId);
}

void CGiftCardDlg::OnPriorRedemption() {
    choose_function(prior_redemption_, "77", "Prior Redemption");
    entry_.clear();
    edit(kAmountId)->show();
    label(kAmountLabelId)->show();
    set_text(kAmountId, "");
    show_reference(true);
    button(kEnterId)->show();
    ShowMessage("Swipe Gift Card");
    edit(kSwipeId)->setEnabled(true);
    focus_and_select(kSwipeId);
}

// Switches the chosen function from swiping to keying. keyed_ makes PostGiftCard send the card
// number field instead of the track; the branches then show the fields that function needs and put
// the focus on the first to fill in.
void CGiftCardDlg::OnManualEntry() {
    if (busy_) return;
    if (!function_chosen()) {
        // Cleared first, so that the line keeps saying why.
        OnClear();
        ShowMessage(" First SELECT Function  ");
        return;
    }
    // Hiding the entry can take its focus away, which reports a finished swipe; on_reader_done
    // drops that because the entry is no longer visible.
    edit(kSwipeId)->hide();
    button(kEnterId)->show();
    keyed_ = true;
    if (balance_) {
        set_text(kCardNumberId, "");
        show_card_number(true);
        // A disabled edit cannot take the focus, so leaving the card number does not set off the
        // posting that a focused amount starts for an inquiry.
        edit(kAmountId)->setEnabled(false);
        ShowMessage("Enter Card#");
        ShowFunction("Balance Inquiry");
        focus_and_select(kCardNumberId);
    } else if (new_issue_) {
        set_text(kCardNumberId, "");
        show_card_number(true);
        ShowMessage("Enter Amount");
        ShowFunction("New Issue/Add Funds");
        edit(kAmountId)->setEnabled(true);
        focus_and_select(kAmountId);
    } else if (prior_issue_ || prior_redemption_) {
        set_text(kReferenceId, "");
        show_reference(true);
        // The same edit serves as reference and as authorization code; just the label changes, and
        // PostGiftCard sends its text either way.
        if (prior_issue_) label(kReferenceLabelId)->setText(QStringLiteral("Auth Code"));
        set_text(kCardNumberId, "");
        show_card_number(true);
        button(kPostId)->show();
        if (prior_issue_) edit(kCardNumberId)->setEnabled(true);
        focus_and_select(kAmountId);
    } else if (void_) {
        ShowMessage("Enter Amount");
        ShowFunction("Void Transaction");
        edit(kAmountId)->setEnabled(true);
        edit(kReferenceId)->setEnabled(true);
        label(kReferenceLabelId)->setText(QStringLiteral("Ref# Number"));
        set_text(kCardNumberId, "");
        show_card_number(true);
        button(kPostId)->show();
        focus_and_select(kAmountId);
    } else if (engine_redemption_) {
        show_reference(false);
        set_text(kCardNumberId, "");
        show_card_number(true);
        ShowMessage("Enter Card#");
        ShowFunction(kind_ == '2' ? "CashOut Redemption" : "Partial Redemption");
        // The amount was given by the request, so its edit is closed and the operator goes
        // straight to the card number.
        edit(kAmountId)->setEnabled(false);
        focus_and_select(kCardNumberId);
        button(kPostId)->show();
    }
}

void CGiftCardDlg::on_reader_done(int id) {
    if (id != kSwipeId || busy_) return;
    QLineEdit* swipe = edit(kSwipeId);
    // A hidden or disabled entry lost the focus to the form's own change, not to a swipe's end.
    if (!swipe->isVisible() || !swipe->isEnabled()) return;
    // The field the swipe's closing Enter moved to: its focus notification, queued behind this
    // one, belongs to the swipe and is not taken as the operator's.
    QWidget* now = focusWidget();
    // 0 stands for no field. It is set before the swipe is handled, because focus_and_select may
    // clear it again when the handler itself chooses that field.
    landed_ = now && now != swipe ? control_id(now) : 0;
    OnSwipeKillFocus();
}

// Sorts a finished swipe by length first: empty moves on to the track, under 5 characters asks for
// another swipe. After that the function decides: a void asks for the amount, an inquiry or a
// redemption posts at once, and the others ask for the amount if the length suits them.
void CGiftCardDlg::OnSwipeKillFocus() {
    const std::string swipe = text(kSwipeId);
    // The raw swipe stands in until TakeTrack2 replaces it with the track cut out of it.
    track2_ = swipe;
    const std::size_t n = swipe.size();
    if (n == 0) {
        // For a balance inquiry, landing on the track with nothing swiped makes on_field_focus
        // switch to a keyed card number.
        focus_and_select(kTrackId);
        return;
    }
    if (n < gift::kShortSwipe) {
        set_text(kSwipeId, "");
        ShowMessage("Re-Swipe Card");
        focus_and_select(kSwipeId);
        return;
    }
    // Set by CLEAR and lifted by choosing a function, so a card swiped in between starts nothing.
    if (swipe_ignored_) return;
    const bool prior = code_ == "74" || code_ == "77";
    if (void_) {
        button(kEnterId)->show();
        clear_function_flags();
        void_ = true;
        ShowMessage("Enter Amount");
        ShowFunction("Trans Void");
        keyed_ = false;
        TakeTrack2();
        focus_and_select(kAmountId);
    } else if (balance_) {
        code_ = "79";
        if (n < gift::kShortTrack) {
            keyed_ = true;
            show_card_number(true);
            edit(kCardNumberId)->setEnabled(true);
            label(kCardNumberLabelId)->setEnabled(true);
        } else {
            keyed_ = false;
            TakeTrack2();
        }
        PostGiftCard();
    } else if (code_ == "73") {
        // The amount is already in its field from the request, so nothing is left to ask and the
        // redemption is posted directly.
        TakeTrack2();
        PostGiftCard();
    } else if (n > gift::kShortTrack) {
        // The track names the card here, so the card number is closed to typing. A prior
        // transaction with 5 to 9 characters opens it instead; exactly 10 characters falls through
        // to another swipe.
        if (prior) edit(kCardNumberId)->setEnabled(false);
        AskAmount();
    } else if (n < gift::kShortTrack && prior) {
        edit(kCardNumberId)->setEnabled(true);
        AskAmount();
    } else {
        ShowMessage("Re-Swipe Card");
        focus_and_select(kSwipeId);
    }
}

void CGiftCardDlg::AskAmount() {
    ShowMessage("Enter Amount");
    entry_.clear();
    TakeTrack2();
    focus_and_select(kAmountId);
}

// Moves the card from the swipe entry into the track field. On success the swipe is emptied and
// disabled, so a second call finds a short swipe beside a long track and returns quietly; the
// message appears when neither holds a card.
void CGiftCardDlg::TakeTrack2() {
    const std::string swipe = text(kSwipeId);
    if (swipe.size() <= gift::kShortSwipe) {
        if (track_field_.text().size() <= gift::kShortSwipe) ShowMessage("Option Conflict error");
        return;
    }
    const std::string track = card::track2_of(swipe);
    // A track of ten characters or fewer is not taken: track2_, the track field and the swipe stay
    // as they are.
    if (track.size() <= gift::kShortTrack) return;
    track2_ = track;
    track_field_.set(track);
    set_text(kSwipeId, "");
    // Disabling the entry makes it lose the focus, and on_reader_done ignores a disabled entry, so
    // this does not count as another swipe.
    edit(kSwipeId)->setEnabled(false);
}

// Points the keypad at the field the operator landed on. entry_ starts empty while the field keeps
// its text, so the first digit replaces what is shown: with 5.00 in the amount, a 7 gives 0.07.
// For a balance inquiry, landing on the amount or the track can also post.
void CGiftCardDlg::on_field_focus(int id) {
    // Skips one notification and then forgets the field, so the operator's next visit to it
    // counts.
    if (id == landed_) {
        landed_ = 0;
        return;
    }
    if (busy_) return;
    QLineEdit* e = edit(id);
    // A notification the focus has already moved on from.
    if (!e || !e->hasFocus()) return;
    switch (id) {
        case kReferenceId:
            entry_.clear();
            target_ = Target::kReference;
            ShowMessage("Enter Ref#");
            break;
        case kCardNumberId:
            entry_.clear();
            target_ = Target::kCardNumber;
            ShowMessage("Enter Card#");
            break;
        case kAmountId:
            entry_.clear();
            target_ = Target::kAmount;
            ShowMessage("Enter Amount");
            if (balance_) {
                set_text(kAmountId, "0.00");
                entry_ = "0.00";
                ShowMessage("Posting Selection");
                PostGiftCard();
            }
            break;
        case kTrackId:
            if (!balance_) break;
            track2_ = text(kSwipeId);
            // The swipe is read again here because the focus can reach the track without a swipe
            // having been handled.
            code_ = "79";
            if (track2_.size() < gift::kShortTrack) {
                // The card is keyed now, as after a short swipe: the number keyed is the one
                // posted.
                keyed_ = true;
                edit(kSwipeId)->setEnabled(false);
                show_card_number(true);
                edit(kCardNumberId)->setEnabled(true);
                label(kCardNumberLabelId)->setEnabled(true);
                focus_and_select(kCardNumberId);
            } else {
                TakeTrack2();
                PostGiftCard();
            }
            break;
        default:
            break;
    }
}

// Steps the keypad through the fields. A new issue alternates between amount and card number; the
// others go from amount to reference to card number and back to the amount.
void CGiftCardDlg::OnEnter() {
    if (busy_) return;
    int next = 0;
    switch (target_) {
        case Target::kAmount:
            next = new_issue_ ? kCardNumberId : kReferenceId;
            break;
        case Target::kReference:
            next = kCardNumberId;
            break;
        case Target::kCardNumber:
            next = kAmountId;
            break;
        case Target::kNone:
            return;
    }
    // Dropped before the focus moves, since landing on the amount with this flag set would post an
    // inquiry.
    balance_ = false;
    // Set here as well as in on_field_focus, which does nothing when the field did not get the
    // focus, as with a disabled edit.
    target_ = next == kAmountId       ? Target::kAmount
              : next == kCardNumberId ? Target::kCardNumber
                                      : Target::kReference;
    focus_and_select(next);
}

// Appends the digit to entry_, the raw digits without a point, and redraws the amount or the card
// number from it.
void CGiftCardDlg::OnDigit(char digit) {
    if (busy_) return;
    entry_ += digit;
    back_ = false;
    if (target_ == Target::kAmount) ShowAmountEntry();
    if (target_ == Target::kCardNumber) BackspaceEntry();
}

// The amount as typed: the last two digits are the cents.
void CGiftCardDlg::ShowAmountEntry() {
    // An eighth digit is cut off. The digits are then read as cents: 5 shows as 0.05, 50 as 0.50
    // and 1250 as 12.50; an empty entry empties the field.
    if (entry_.size() > gift::kLongestAmountEntry) entry_.resize(gift::kLongestAmountEntry);
    std::string shown;
    if (entry_.size() == 1) {
        shown = "0.0" + entry_;
    } else if (entry_.size() == 2) {
        shown = "0." + entry_;
    } else if (!entry_.empty()) {
        shown = entry_.substr(0, entry_.size() - 2) + "." + entry_.substr(entry_.size() - 2);
    }
    set_text(kAmountId, shown);
}

// The card number as keyed: at most 16 digits, a 17th is dropped at once.
void CGiftCardDlg::BackspaceEntry() {
    if (entry_.size() > gift::kLongestCardNumber) entry_.resize(gift::kLongestCardNumber);
    set_text(kCardNumberId, entry_);
}

void CGiftCardDlg::OnBack() {
    if (busy_) return;
    back_ = true;
    switch (target_) {
        case Target::kAmount: {
            // The amount is made again from its digits less the last, so that the point never
            // stays in the entry (a digit typed after Back would make a second one).
            std::string digits;
            for (char c : text(kAmountId))
                if (c >= '0' && c <= '9') digits += c;
            if (!digits.empty()) digits.pop_back();
            // Zeros that stood only for the layout go, or they would count as typed digits: 0.50
            // gives 050, less the last 05, then 5, shown as 0.05. From 0.05 nothing is left and
            // the field is emptied.
            digits.erase(0, digits.find_first_not_of('0'));
            entry_ = digits;
            ShowAmountEntry();
            break;
        }
        case Target::kCardNumber:
            // Taken from the field, not from entry_, so digits typed on a keyboard can be deleted
            // too.
            entry_ = text(kCardNumberId);
            if (!entry_.empty()) entry_.pop_back();
            set_text(kCardNumberId, entry_);
            break;
        case Target::kReference:
            entry_ = text(kReferenceId);
            break;
        case Target::kNone:
            break;
    }
}

// Brings the form back to choosing a function. It also ends a redemption the request started,
// since its flag and code are cleared with the others.
void CGiftCardDlg::OnClear() {
    if (busy_) return;
    ShowFunctionButtons(true);
    clear_bridge(gift::kBridgeLine);
    edit(kSwipeId)->setEnabled(true);
    edit(kSwipeId)->show();
    progress()->hide();
    show_reference(false);
    show_card_number(false);
    button(kEnterId)->hide();
    edit(kAmountId)->setEnabled(true);
    label(kAmountLabelId)->setEnabled(true);
    for (int id : {kSwipeId, kAmountId, kReferenceId, kCardNumberId}) set_text(id, "");
    // The track is held by track_field_, so the loop over the edits does not reach it.
    track_field_.set("");
    entry_.clear();
    track2_.clear();
    code_.clear();
    keyed_ = false;
    ShowMessage("Select Process");
    clear_function_flags();
    // Has to be set here because CLEAR puts the focus back on the swipe entry, where a card could
    // be swiped with no function chosen.
    swipe_ignored_ = true;
    ShowFunction("Clear");
    focus_and_select(kSwipeId);
}

void CGiftCardDlg::OnHelp() {
    if (busy_) return;
    CHelpFileDlg viewer(this);
    viewer.set_file_name(gift::kHelpFile);
    if (viewer.OnInitDialog()) run_modal(viewer);
}

bool CGiftCardDlg::CheckDigitOk() const {
    return card::check_digit_ok(text(kCardNumberId));
}

// Reopens the form for another card after a refusal. void_, engine_redemption_, cash_out_ and
// code_ stay, so a void or a redemption goes on with the next swipe without being chosen again.
void CGiftCardDlg::declined() {
    keyed_ = false;
    balance_ = new_issue_ = swipe_ignored_ = prior_issue_ = prior_redemption_ = false;
    edit(kSwipeId)->setEnabled(true);
    edit(kAmountId)->setEnabled(true);
}

// Checks the card, builds the fixed-position request, waits for the answer and, when it is
// approved, writes the bridge. A refusal or a missing answer keeps the form open.
void CGiftCardDlg::PostGiftCard() {
    if (busy_) return;
    // Cleared before the checks, so leaving early cannot leave an earlier transaction's answer in
    // the bridge.
    clear_bridge(gift::kBridgeSize);
    if (!CheckDigitOk()) {
        ShowMessage(" Card CheckDigit Incorrect");
        return;
    }
    const bool is_void = code_ == "78";
    // In effect this guards codes 74, 77 and 79: they need a keyed card, a swipe or a track. The
    // track counts because TakeTrack2 empties the swipe once it has taken it.
    if (code_ != "70" && code_ != "73" && !is_void && !keyed_ && text(kSwipeId).empty() &&
        track_field_.text().empty()) {
        show_message_box(this, " Enter a Card # to continue", MessageBoxStyle::kOk);
        focus_and_select(kSwipeId);
        return;
    }
    ShowMessage("Waiting Authorization");
    double amount = 0;
    std::string amount_sent = "    0.00";
    if (code_ != "79") {
        amount = card::amount_of(card::eight(text(kAmountId)));
        amount_sent = card::amount_text(amount);
        // The field is rewritten from the parsed number, so the operator sees the amount that is
        // sent. An inquiry skips this and sends 0.00.
        set_text(kAmountId, amount_sent);
    }

    // Starts as zeros, so the positions between the fields and the unused rest of a field go out
    // as NUL.
    std::array<std::uint8_t, kDataSize> data{};
    // A void is never sent as swiped: its flag is 0 and position 31 takes the card number field.
    const bool swiped = !keyed_ && !is_void;
    platform::put_u16(data.data(), swiped ? 1 : 0);
    card::put_field(data.data() + 2, 3, code_);
    std::memcpy(data.data() + 26, "4912", 4);
    // Track 2 takes at most 40 characters and its NUL; a keyed number at most 19 and its NUL.
    if (swiped)
        card::put_field(data.data() + 31, 41, track2_);
    else
        card::put_field(data.data() + 31, 20, text(kCardNumberId));
    // This lies inside the room a track may take, 31 to 71. The two cannot meet, because a void
    // sends the 20-character card number, which ends at 50.
    if (is_void) card::put_field(data.data() + 51, 9, text(kReferenceId));
    card::put_field(data.data() + 72, 9, amount_sent);
    // Two pieces of the request go back unchanged: its positions 3 to 8 to 90 to 95, and 10 to 13
    // to 97 to 100.
    std::memcpy(data.data() + 90, request_.data() + 3, 6);
    std::memcpy(data.data() + 97, request_.data() + 10, 4);
    data[102] = 'G';
    data[103] = cash_out_ ? 'Y' : 'N';
    if (code_ == "74" || code_ == "77") card::put_field(data.data() + 105, 9, text(kReferenceId));

    busy_ = true;
    const auto result = post_request(data);
    busy_ = false;
    // With no answer the function and the fields stay as they are, so the same transaction can be
    // posted again; the bridge stays cleared.
    if (result != CardRequestExchange::Result::kAnswered) return;

    const RequestRecord& record = answer();
    if (!card_answer::approved(record)) {
        ShowMessage(card_answer::refusal_text(record));
        declined();
        return;
    }
    approval_ = card_answer::approval_code(record);
    const std::string answer_text = card_answer::answer_text(record);
    // Kept for put_answer, which writes these eight characters at position 88.
    answer_chars_ = answer_text.substr(4, 8);
    if (code_ == "70" || code_ == "74" || is_void) {
        const double b1 = card::tagged_amount(answer_text, "B1");
        const double b3 = card::tagged_amount(answer_text, "B3");
        // What was issued is the difference between the two amounts answered: B1 10.00 and B3
        // 35.00 give 25.00. A void reports the amount entered with its sign turned, 25.00 as
        // -25.00.
        const double issued = is_void ? -amount : b3 - b1;
        ShowMessage(card_answer::message_text(record));
        put_answer('g', b1, b3, card::amount_text(issued), true);
        // An approved transaction closes with kIdCancel too, so the outcome has to be read from
        // the bridge, not from the dialog's result.
        done(kIdCancel);
    } else if (code_ == "73" || code_ == "77") {
        const double b1 = card::tagged_amount(answer_text, "B1");
        const double b4 = card::tagged_amount(answer_text, "B4");
        // For a redemption the request started, B4 counts, not the amount asked for: asked 25.00
        // with B4 at 20.00 reports 20.00. A prior redemption reports the amount entered.
        const double redeemed = engine_redemption_ ? b4 : amount;
        ShowMessage(card_answer::message_text(record));
        put_answer('g', b1, b4, card::amount_text(redeemed), false);
        done(kIdCancel);
    } else if (code_ == "79") {
        const auto b1_text = gift::tagged_value_text(answer_text, "B1");
        // Without a B1 value there is nothing to show, and the bridge stays cleared.
        if (!b1_text) return;
        ShowMessage(*b1_text + " Funds Available");
        edit(kSwipeId)->setEnabled(true);
        put_answer('b', card::tagged_amount(answer_text, "B1"), 0, "0.00", false);
        // With the flag down, a later landing on the amount or the track does not repeat the
        // inquiry. The form stays open for the next card.
        balance_ = false;
        focus_and_select(kSwipeId);
    } else {
        declined();
    }
}

// The card as the answer line names it: the swiped track when it has its '=', else the keyed
// number (a void's exactly as keyed).
std::string CGiftCardDlg::card_text() const {
    if (code_ == "78") return text(kCardNumberId);
    std::string card;
    if (keyed_) {
        card = text(kCardNumberId);
    } else {
        const std::size_t equals = track2_.find('=');
        // A track without '=' or with it in first place leaves the card empty, and the answer line
        // then shows blanks.
        if (equals != std::string::npos && equals > 0) card = track2_;
    }
    card.erase(0, card.find_first_not_of(' '));
    if (card.find_first_not_of(' ') == std::string::npos) card.clear();
    // The blanks keep the card at the left of its 19 columns, which the line format would
    // otherwise pad in front: 12 digits + 7 fill them exactly, and 16 digits + 7 are cut to the
    // number and three blanks.
    return card + std::string(7, ' ');
}

// Lays out the answer for the bridge: the 64-character text line first, then single fields at
// fixed positions behind it. Positions not written stay NUL.
void CGiftCardDlg::put_answer(char kind, double b1, double second, std::string_view amount_text,
                              bool entry_byte) {
    std::array<char, kAnswerSize> out{};
    // The line has room for one digit of the code, the second: 73 gives 3. A code shorter than two
    // characters gives 0.
    const std::string digit = code_.size() >= 2 ? code_.substr(1, 1) : std::string("0");
    const auto sv = card::tagged_text(card_answer::answer_text(answer()), "SV", 8);
    const std::string stored = sv ? gift::up_to_nul(*sv) : std::string("00");
    const std::string card = card_text();
    const std::string approval = approval_;
    const std::string shown_amount(amount_text);
    // One character more than the line, for the NUL snprintf adds; the copy below leaves that NUL
    // out.
    char line[gift::kBridgeLine + 1];
    std::snprintf(line, sizeof line, gift::kLineFormat, digit.c_str(), card.c_str(), approval.c_str(),
                  shown_amount.c_str(), stored.c_str());
    std::memcpy(out.data(), line, gift::kBridgeLine);
    // Writes over the 'g' that is fixed in the format, so that an inquiry's line carries 'b'.
    out[9] = kind;
    const std::string first = card::amount_text(b1);
    // The copies from here on take at most the field's width and no more than the text holds, so a
    // short text leaves NULs and a long one loses its end.
    std::memcpy(out.data() + 64, first.data(), std::min<std::size_t>(8, first.size()));
    // An inquiry has no second amount; 72 to 79 stay NUL.
    if (kind != 'b') {
        const std::string value = card::amount_text(second);
        std::memcpy(out.data() + 72, value.data(), std::min<std::size_t>(8, value.size()));
    }
    std::memcpy(out.data() + 80, shown_amount.data(), std::min<std::size_t>(8, shown_amount.size()));
    std::memcpy(out.data() + 88, answer_chars_.data(), std::min<std::size_t>(8, answer_chars_.size()));
    std::memcpy(out.data() + 98, code_.data(), std::min<std::size_t>(2, code_.size()));
    std::memcpy(out.data() + 100, approval.data(), std::min<std::size_t>(6, approval.size()));
    // Asked for by issues and voids: '1' for a keyed card, '2' otherwise. For the other codes the
    // position stays NUL.
    if (entry_byte) out[110] = keyed_ ? '1' : '2';
    std::memcpy(out.data() + 112, "1249", 4);
    put_bridge(out.data(), out.size());
}

}  // namespace pos::shell
