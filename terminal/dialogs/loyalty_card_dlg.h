// CLoyaltyCardDlg: the loyalty customer's account (form 331), the key view's modeless panel. It
// shows the account that the loyalty host answered (card number, name, funds and the account's
// PLUs with their pricing strategy), hands the engine a summary record of it, and lets the
// operator add funds through its keypad, enter a new customer's name, ask the host for a status
// or history printout, and accept (byte 1, or 2 for a new customer) or ignore (byte 3) the
// account. The accept record carries the funds added ("%8.2f" at 41) and the name and card.
//
// The key view keeps one panel for the whole program; it is hidden between accounts.
#pragma once

#include <QPointer>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/shell/core/bridge_text.h"
#include "terminal/shell/window/modal_run.h"
#include "common/uimodel/colour_ref.h"

class QLabel;
class QLineEdit;

namespace pos::shell {

class CBtnEnh;
class CReportListCtrl;

// The host's account reply as the panel reads it, the records it hands the engine and the texts
// it sends the host.
namespace loyalty_panel {
inline constexpr std::size_t kReplyTaken = 400;  // bytes of the buffer taken
inline constexpr std::size_t kReplyUsed = 200;   // characters of them the list is read from
inline constexpr std::size_t kCard = 21;
inline constexpr std::size_t kCardLength = 8;
inline constexpr std::size_t kLastName = 31;
inline constexpr std::size_t kLastNameLength = 15;
inline constexpr std::size_t kFirstName = 46;
inline constexpr std::size_t kFirstNameLength = 8;
inline constexpr std::size_t kNameField = 31;
inline constexpr std::size_t kNameFieldLength = 24;
inline constexpr std::size_t kFunds = 61;
inline constexpr std::size_t kFundsLength = 8;
inline constexpr char kEntryMark = '|';
inline constexpr std::size_t kEntryLength = 10;  // '|', PLU (5), strategy (2), units (2)

inline constexpr std::size_t kSummarySize = 50;
inline constexpr std::size_t kSummaryEntries = 16;  // 4 bytes each: strategy and units
inline constexpr std::size_t kAcceptSize = 135;
inline constexpr std::size_t kAddedFunds = 41;  // "%8.2f" and a NUL
inline constexpr std::size_t kAcceptName = 100;
inline constexpr std::size_t kAcceptBlanksEnd = 180;
inline constexpr std::size_t kAcceptCard = 124;

inline constexpr std::uint8_t kAccepted = 1;
inline constexpr std::uint8_t kAcceptedNew = 2;
inline constexpr std::uint8_t kIgnored = 3;

// The greatest amount "%8.2f" writes in its 8 characters.
inline constexpr double kLargestAmount = 99999.99;

using Summary = std::array<char, kSummarySize>;
using Accept = std::array<char, kAcceptSize>;

// The add-funds text as an amount: a text without a '.' past its first character counts cents
// (2500 is 25.00). None for a text that is no amount or does not fit "%8.2f" in 8 characters.
std::optional<double> added_funds(std::string_view text);
// The last and first names as the name presentation shows them: "%15s%8s" and 15 blanks.
std::string name_presentation(std::string_view last, std::string_view first);
// The host's texts at the local time (HH:MM:SS): the status (1) or history (2) printout, and a
// new customer.
std::string printout_request(int kind, const std::tm& now, std::string_view card,
                             std::string_view presentation);
std::string add_customer_request(const std::tm& now, std::string_view card, std::string_view last,
                                 std::string_view first);
// The server file with the card's status: "SD", the card number without its leading blanks, ".SLT".
std::string status_file_name(std::string_view card);
}  // namespace loyalty_panel

// What the panel reaches outside itself: the loyalty host, the engine's text buffer and input,
// the server's files, the engine's tables, and the clock.
struct LoyaltyHost {
    // Sends the text to the loyalty host and waits for its reply; the reply's length (0: nothing
    // went out or nothing came back).
    std::function<int(const std::string&)> exchange;
    // Writes n bytes (and a terminator) into the engine's text buffer, then an input byte.
    std::function<void(const void*, std::size_t)> put_bridge_text;
    std::function<void(std::uint8_t)> push_input;
    // Prints the server's POS file of that name on the receipt printer and deletes it.
    std::function<bool(const std::string&)> print_server_file;
    // Record `record` of memory table `table` into the buffer.
    std::function<void(int table, int record, void* buffer)> read_table;
    // Discount definition n (from 1, 128 bytes) into the buffer; false when there is none.
    std::function<bool(int n, void* buffer)> discount_definition;
    std::function<std::tm()> now;
};

class CLoyaltyCardDlg : public FormDialog {
  public:
    static constexpr int kFormId = 331;

    static constexpr int kCardId = 1268;
    static constexpr int kNamePresentationId = 1265;
    static constexpr int kFundsId = 1212;
    static constexpr int kAddFundsEditId = 1452;
    static constexpr int kLastNameId = 1448;
    static constexpr int kFirstNameId = 1450;
    static constexpr int kLastNameLabelId = 1593;
    static constexpr int kFirstNameLabelId = 1594;
    static constexpr int kListId = 1270;
    static constexpr int kStatusId = 1446;
    static constexpr int kFirstDigitId = 1598;  // "1" to "9": 1598-1606
    static constexpr int kZeroId = 1607;
    static constexpr int kBackId = 1157;
    static constexpr int kAddFundsId = 1451;
    static constexpr int kAddCustomerId = 1422;
    static constexpr int kPrintStatusId = 1454;
    static constexpr int kHistoryId = 1455;
    static constexpr int kAcceptId = 1398;
    static constexpr int kIgnoreId = 1430;
    static constexpr int kHelpId = 1406;

    static constexpr ColourRef kBackground = 0xBEFFFF;  // RGB 255,255,190
    static constexpr ColourRef kLabelFace = 0xC8FFFF;   // RGB 255,255,200
    static constexpr int kColumns = 6;

    // The panel over the owner window (hidden until an account is shown). It is a window of its
    // own, not the owner's child: the key view's dialogs outlive its windows.
    CLoyaltyCardDlg(QWidget* owner, LoyaltyHost host);
    ~CLoyaltyCardDlg() override;

    // Sets up the list and clears the new-customer flag.
    void OnInitDialog();
    // Shows the account reply that lies in the buffer and puts the summary record there.
    void ShowAccount(BridgeText& buffer);
    void ShowPanel();
    void HidePanel();

    // The form's commands.
    void OnAddFunds();
    void OnDigit(char digit);
    void OnBack();
    void ShowNameEntry();
    void OnAccept();
    void OnIgnore();
    void RequestStatusPrint(int kind);
    void OnHelp();
    void OnLastNameLeft();
    void OnFirstNameLeft();

    QLineEdit* edit(int id) const;
    CBtnEnh* button(int id) const;
    CReportListCtrl* list() const { return list_; }
    std::string text(int id) const;
    const loyalty_panel::Summary& summary() const { return summary_; }
    const std::string& presentation() const { return presentation_; }
    const std::string& keypad_entry() const { return keypad_; }
    bool new_customer() const { return new_customer_; }
    const std::array<int, kColumns>& column_widths() const { return widths_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void build_form();
    void SetupList();
    void ResetAccount();
    void SetListCell(int row, int column, std::string_view text, int width);
    void set_status(std::string_view text);
    void show_keypad(bool on);
    void show_name_fields(bool on);
    void focus_add_funds();
    void SendAddCustomer();
    // The accept record with the amount added (the add-funds field shows it back).
    loyalty_panel::Accept BuildAcceptRecord(double amount);
    void close_panel();
    std::tm now() const;

    LoyaltyHost host_;
    QPointer<QWidget> owner_;
    CReportListCtrl* list_ = nullptr;
    std::array<int, kColumns> widths_{};
    std::string card_;
    std::string funds_;
    std::string last_;
    std::string first_;
    std::string presentation_;
    std::string keypad_;
    loyalty_panel::Summary summary_{};
    std::size_t summary_used_ = loyalty_panel::kSummaryEntries;
    bool new_customer_ = false;
};

}  // namespace pos::shell
