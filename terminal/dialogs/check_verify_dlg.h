// CCheckVerifyDlg: the check verification form (form 460). A check reader types the check's
// magnetic line (routing and account numbers) into the form's reader entry, or the cashier keys
// the two numbers on the form's keypad (Manual); the form asks the credit program to verify the
// check through the terminal's request record and hands the completed tender line back to the
// engine in the bridge's buffer (200 bytes). A line marked for reversal goes back without asking.
// The form always ends with IDCANCEL: a first buffer byte of 0 is no tender.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/dialogs/card_form.h"

namespace pos::shell {

class CCheckVerifyDlg : public CardForm {
  public:
    static constexpr int kFormId = 460;
    static constexpr char kCaption[] = "Dialog                Check Verification Process";

    static constexpr int kReaderId = 1623;
    static constexpr int kMessageId = 1624;
    static constexpr int kCheckAmountId = 1625;
    static constexpr int kSaleAmountId = 1626;
    static constexpr int kRoutingId = 1643;
    static constexpr int kAccountId = 1644;
    static constexpr int kMagneticLineId = 1601;
    static constexpr int kProgressId = 1642;
    static constexpr int kBackId = 1157;
    static constexpr int kEnterId = 1158;
    static constexpr int kPostId = 1618;
    static constexpr int kManualId = 1163;
    static constexpr int kClearId = 1629;
    static constexpr int kExitId = 1156;
    static constexpr int kHelpId = 1406;
    // The labels of the amounts and the keyed numbers.
    static constexpr int kCheckAmountLabelId = 2625;
    static constexpr int kSaleAmountLabelId = 2626;
    static constexpr int kRoutingLabelId = 2643;
    static constexpr int kAccountLabelId = 2644;

    static constexpr int kRoutingMax = 9;
    static constexpr int kAccountMax = 19;
    // The tender record handed back.
    static constexpr std::size_t kRecordSize = 200;

    enum class Field { kNone, kRouting, kAccount };

    // `input`: the engine's tender record (the check line, its numbers and the total due).
    CCheckVerifyDlg(QWidget* parent, std::string_view input, CardHost host);

    // The amounts shown, the reader layout with its entry focused.
    void OnInitDialog();
    // A read ended (the reader entry lost the focus): the magnetic line taken and posted.
    void OnReadDone();
    void OnManual();
    void OnEnter();
    void OnDigit(char digit);
    void OnBack();
    void OnClear();
    void OnHelp();
    // Validates the keyed numbers, then hands back the reversal or asks for the verification.
    void PostCheck();

    bool manual() const { return manual_; }
    bool reversal() const { return reversal_; }
    Field active_field() const { return active_; }
    const std::string& date_field() const { return date_; }
    const std::string& account() const { return account_; }

  protected:
    void on_reader_done(int id) override;

  private:
    void show_keyed_fields(bool shown);
    void show_keypad_entry();
    void focus_field(Field field);
    std::array<std::uint8_t, kRecordSize> tender_record() const;
    void put_record(const std::array<std::uint8_t, kRecordSize>& record);

    std::string line_;  // the check line: the input's first 128 bytes, zero filled
    std::string total_due_;
    bool reversal_ = false;
    bool manual_ = false;
    Field active_ = Field::kNone;
    std::string keypad_;
    bool back_ = false;
    std::string date_;  // the four characters taken from the read ("" when nothing was read)
    std::string account_;
};

}  // namespace pos::shell
