// CCreditCardDlg: the credit card tender (form 459). The card is swiped into the reader's entry,
// keyed on the form's keypad, or entered with the authorization number the card center gave by
// voice; a negative sale becomes a refund and a line marked "9999" a reversal. A swiped or keyed
// sale is authorized on line through the terminal's request record while the progress bar runs.
// The completed tender line goes back to the engine through the bridge's buffer: 150 bytes, or
// 200 after an on-line approval (the card holder's name and the card's type behind it). The dialog
// always ends with IDCANCEL; Exit leaves no tender (a first buffer byte of 0).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/dialogs/card_form.h"

namespace pos::shell {

class CCreditCardDlg : public CardForm {
  public:
    static constexpr int kFormId = 459;
    static constexpr char kCaption[] = "Dialog ---- Process Credit Card Transactions";

    static constexpr int kSwipeId = 1623;
    static constexpr int kMessageId = 1624;
    static constexpr int kAmountId = 1625;
    static constexpr int kAuthorizationId = 1632;
    static constexpr int kCardNumberId = 1548;
    static constexpr int kExpiryId = 1635;
    static constexpr int kZipId = 1634;
    static constexpr int kCvdId = 1640;
    static constexpr int kTrackId = 1601;
    static constexpr int kProgressId = 1591;
    static constexpr int kEnterId = 1014;
    static constexpr int kBackId = 1157;
    static constexpr int kPostId = 1618;
    static constexpr int kManualEntryId = 1163;
    static constexpr int kVoiceId = 1164;
    static constexpr int kClearId = 1629;
    static constexpr int kExitId = 1156;
    static constexpr int kManualHelpId = 1414;
    static constexpr int kForcedHelpId = 1415;
    static constexpr int kAuthorizeHelpId = 1417;
    static constexpr int kReverseHelpId = 1416;
    // The labels of the fields (the field's id and 10000).
    static constexpr int kLabelOffset = 10000;

    // The output record: 150 bytes, 200 with the card holder's text.
    static constexpr std::size_t kRecordSize = 150;
    static constexpr std::size_t kApprovedSize = 200;

    // The keypad's field.
    enum class Field { kNone, kCardNumber, kExpiry, kZip, kCvd, kAuthorization };

    // `input` is the engine's card tender record, up to its first NUL.
    CCreditCardDlg(QWidget* parent, std::string_view input, CardHost host);

    void OnInitDialog();
    // The reader's entry lost the focus: the swipe is done.
    void OnSwipeKillFocus();
    // Track 1's holder name and the card type of track 2's prefix into the holder text.
    void ParseSwipe(const std::string& swipe);
    // Track 2 out of the swipe into the track field, with its expiry.
    void TakeTrack2(const std::string& swipe);
    // A swipe typed into the card number field, taken when the expiry field gets the focus.
    void TakeSwipeFromCardNumber();
    void PostCard();
    bool ValidateEntry();
    static bool CheckDigitOk(std::string_view number);
    // The card type of track 2's first three characters ("" when no row matches).
    static std::string CardTypeOf(std::string_view prefix);

    void OnManualEntry();
    void OnVoiceAuthorization();
    void OnClear();
    // Exit touched: gives a request that is out up, else OnExit.
    void OnExitTouched();
    void OnExit();
    void OnDigit(char digit);
    void OnBack();
    void OnEnter();
    void ShowKeypadEntry();
    void ShowHelp(const char* page);

    Field active_field() const { return field_; }
    bool swiped() const { return swiped_; }
    bool keyed() const { return keyed_; }
    bool voice() const { return voice_; }
    bool refund() const { return refund_; }
    bool reversal() const { return reversal_; }
    const std::string& holder_text() const { return holder_; }
    const std::string& expiry() const { return expiry_; }
    const TrackField& track_field() const { return track_; }

  protected:
    void on_reader_done(int id) override;
    void on_field_focus(int id) override;
    void on_field_touched(int id) override;

  private:
    void make_controls();
    // A failed check: the box (when there is one), the prompt, the field focused and selected.
    bool refuse(int id, const char* box, const char* prompt);
    QLineEdit* field_edit(Field f) const;
    void put_record(std::size_t n);
    void write_common(char entry);
    void post_on_line(const std::string& amount);
    void take_result(CardRequestExchange::Result result, char entry);
    void put_card_number();
    void put_waiting_line(char entry);
    void take_up_line_card();
    // Shows Post again after a swiped post that did not end the dialog.
    void keep_post_at_hand();

    std::string input_;
    std::array<std::uint8_t, kApprovedSize> record_{};
    std::string sale_amount_;
    int zero_amount_number_ = 0;  // the engine's number at 130-131

    bool swiped_ = false;
    bool keyed_ = false;
    bool voice_ = false;
    bool refund_ = false;
    bool reversal_ = false;
    Field field_ = Field::kNone;
    std::string entry_;
    bool back_ = false;

    std::string card_number_;
    std::string expiry_;
    bool expiry_from_card_number_ = false;  // a card swiped into the card number field gave it
    std::string approval_;
    std::string transaction_ = "11";
    std::string holder_;
    TrackField track_;
    std::string line_card_;  // the card the line came with, not yet processed
    char line_entry_ = '1';
};

}  // namespace pos::shell
