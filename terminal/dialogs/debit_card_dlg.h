// CDebitCardDlg: the debit card tender (form 456). The card is swiped, the operator adds money
// back and a gratuity on the form's keypad, the customer enters the PIN on the PIN pad of the port
// the engine names, and the tender is authorized on line through the terminal's request record,
// with the PIN block, the money back and the debit marker in the request. An approved tender goes
// back to the engine as the completed tender line in the request's buffer; the dialog always ends
// with IDCANCEL, and a dialog that ends without a tender leaves the buffer's first byte 0.
//
// The engine's tender record (the input text):
//   0-127   the tender's check line, which the output record starts from
//   20-25   the order number, 90-93 four characters of the line (both copied into the request)
//   69-76   the sale amount
//   130-131 a number above 0 when the gratuity is not taken (its field and label hidden)
//   135-137 the PIN pad's port number
// The output record (200 bytes): the check line with the card number at 45, the gratuity at 61,
// the total at 69, '1' at 81, the approval code at 82, the transaction code at 88, the expiry
// (MMYY) at 102 and '2' at 107; then the fee at 128, the gratuity at 136, the money back at 144,
// the answer's "DB" value at 152 and characters 4-11 of its text at 160.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "terminal/dialogs/card_form.h"

class QLineEdit;

namespace pos::shell {

class CPinPad;

class CDebitCardDlg : public CardForm {
  public:
    static constexpr int kFormId = 456;
    static constexpr char kCaption[] = "Dialog    Process DEBIT card with Money BACK prompt";

    static constexpr int kSwipeId = 1623;
    static constexpr int kTrackId = 1601;
    static constexpr int kMessageId = 1624;
    static constexpr int kSaleAmountId = 1625;
    static constexpr int kMoneyBackId = 1626;
    static constexpr int kGratuityId = 1351;
    static constexpr int kGratuityLabelId = 1639;
    static constexpr int kProgressId = 1591;
    static constexpr int kBackId = 1157;
    static constexpr int kEnterId = 1158;
    static constexpr int kPostId = 1618;
    static constexpr int kReturnId = 1159;
    static constexpr int kMoneyBackButtonId = 1160;
    static constexpr int kClearId = 1629;
    static constexpr int kExitId = 1156;
    // The keypad's digit buttons, '0' to '9'.
    static int digit_id(int digit);

    static constexpr std::size_t kOutputSize = 200;
    static constexpr std::size_t kRequestSize = 180;

    // Where the keypad's digits show.
    enum class Target { kNone, kMoneyBack, kGratuity };

    // `input`: the engine's tender record (up to its first NUL).
    CDebitCardDlg(QWidget* parent, std::string_view input, CardHost host);
    ~CDebitCardDlg() override;

    void OnInitDialog();
    // The swipe entry lost the focus: the reader's swipe is taken.
    void OnSwipeKillFocus();
    void TakeTrack2();
    void AskMoneyBack();
    void ShowKeypadEntry();
    void PostDebit();

    // What the dialog holds.
    const std::string& transaction_code() const { return transaction_code_; }
    bool return_mode() const { return return_mode_; }
    const std::string& track2() const { return track2_; }
    const std::string& expiry() const { return expiry_; }
    const std::string& keypad_entry() const { return keypad_; }
    Target target() const { return target_; }
    bool gratuity_suppressed() const { return gratuity_number_ > 0; }
    int pin_pad_port() const { return pad_port_; }
    // The track field (1601): it shows only the card number's last four digits.
    const TrackField& track_field() const { return track_field_; }

  protected:
    void on_reader_done(int id) override;
    void on_field_focus(int id) override;

  private:
    void build_form();
    void digit(char c);
    void back();
    void enter();
    void clear();
    void exit();
    // The customer's PIN on the pad for the command: the pad's reply (more than 20 characters),
    // or nothing when the entry failed (the operator was told).
    bool EnterPin(const std::string& command, std::string& reply);
    void release_pin_pad();
    // The edit the keypad's digits go to (0: none).
    static int field_of(Target target);

    std::string input_;       // the tender record, NUL padded to its known width
    std::string check_line_;  // its first 128 characters
    std::string sale_text_;
    int gratuity_number_ = 0;
    int pad_port_ = 0;
    std::string track2_;
    std::string expiry_;
    std::string transaction_code_ = "21";
    bool return_mode_ = false;
    std::string keypad_;
    Target target_ = Target::kNone;
    // Enter moved the focus to the money back and left no target: that focus does not take one.
    bool focus_without_target_ = false;
    std::unique_ptr<CPinPad> pin_pad_;
    TrackField track_field_;
};

}  // namespace pos::shell
