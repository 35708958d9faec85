// CGiftCardDlg: the gift card form (454), which runs the terminal's stored-value transactions:
// a balance inquiry, a new issue or added funds, a void, the prior issue and prior redemption that
// carry a reference or authorization number, and the redemptions the engine starts for a gift card
// tender (partial or cash out). The card is swiped on the reader into the masked entry or keyed;
// the amount, the card number and the reference are typed on the form's keypad. Each transaction
// is authorized on line through the terminal's request record; an approved one goes back to the
// engine as a ready check line for item 97191 in the bridge's buffer (a balance inquiry's as a
// 'b' record, and the form stays open).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/dialogs/card_form.h"

namespace pos::shell {

class CGiftCardDlg : public CardForm {
  public:
    static constexpr int kFormId = 454;
    static constexpr char kCaption[] = "PMT    Gift Cards";

    static constexpr int kSwipeId = 1599;
    static constexpr int kTrackId = 1601;
    static constexpr int kCardNumberId = 1548;
    static constexpr int kCardNumberLabelId = 1568;
    static constexpr int kAmountId = 1344;
    static constexpr int kAmountLabelId = 1619;
    static constexpr int kReferenceId = 1620;
    static constexpr int kReferenceLabelId = 1621;
    static constexpr int kMessageId = 1600;
    static constexpr int kFunctionId = 1602;
    static constexpr int kProgressId = 1591;
    static constexpr int kBackId = 1157;
    static constexpr int kEnterId = 1158;
    static constexpr int kPostId = 1618;
    static constexpr int kManualEntryId = 1163;
    static constexpr int kClearId = 1162;
    static constexpr int kCancelId = 1156;
    static constexpr int kBalanceId = 1165;
    static constexpr int kNewIssueId = 1164;
    static constexpr int kVoidId = 1166;
    static constexpr int kPriorIssueId = 1167;
    static constexpr int kPriorRedemptionId = 1168;
    static constexpr int kHelpId = 1406;
    // The keypad's digits "0" to "9".
    static constexpr std::array<int, 10> kDigitIds = {1617, 1616, 1611, 1609, 1610,
                                                      1614, 1615, 1608, 1612, 1613};

    static constexpr std::size_t kRequestSize = 50;
    static constexpr std::size_t kDataSize = 120;
    static constexpr std::size_t kAnswerSize = 120;

    CGiftCardDlg(std::string_view request, CardHost host, QWidget* parent = nullptr);

    void OnInitDialog();
    void StartRedemption();
    // The function buttons.
    void OnBalanceInquiry();
    void OnNewIssue();
    void OnVoid();
    void OnPriorIssue();
    void OnPriorRedemption();
    void OnManualEntry();
    // The swipe is done: the reader's entry lost the focus.
    void OnSwipeKillFocus();
    void AskAmount();
    void TakeTrack2();
    void OnEnter();
    void OnDigit(char digit);
    void OnBack();
    void OnClear();
    void OnHelp();
    bool CheckDigitOk() const;
    void PostGiftCard();
    void ShowFunction(std::string_view caption);
    // The five function buttons shown and Post Amount hidden, or the other way round.
    void ShowFunctionButtons(bool shown);

    // What the form holds.
    const std::string& function_code() const { return code_; }
    std::string function_caption() const;
    const std::string& track2() const { return track2_; }
    const std::string& track_field() const { return track_field_.text(); }
    // The track field answers with the number it holds, not the last four digits it shows.
    std::string text(int id) const override;
    bool keyed() const { return keyed_; }

  protected:
    void on_reader_done(int id) override;
    void on_field_focus(int id) override;

  private:
    enum class Target { kNone, kAmount, kCardNumber, kReference };

    void clear_function_flags();
    void choose_function(bool& flag, const char* code, const char* caption);
    bool function_chosen() const;
    void focus_and_select(int id) override;
    void show_card_number(bool shown);
    void show_reference(bool shown);
    void ShowAmountEntry();
    void BackspaceEntry();
    void declined();
    std::string card_text() const;
    void put_answer(char kind, double b1, double second, std::string_view amount_text, bool entry_byte);

    std::string request_;
    char kind_ = '0';
    std::string code_;
    bool balance_ = false;
    bool new_issue_ = false;
    bool void_ = false;
    bool prior_issue_ = false;
    bool prior_redemption_ = false;
    bool engine_redemption_ = false;
    bool cash_out_ = false;
    bool keyed_ = false;
    bool swipe_ignored_ = false;
    bool back_ = false;
    bool busy_ = false;
    int landed_ = 0;  // the field a swipe's closing Enter moved the focus to
    Target target_ = Target::kNone;
    std::string entry_;
    std::string track2_;
    TrackField track_field_;
    std::string approval_;
    std::string answer_chars_;  // characters 4-11 of the answer text
};

}  // namespace pos::shell
