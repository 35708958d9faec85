// The delivery customer dialogs. CDeliveryHistoryDlg, "Delivery History" (form 395), shows the
// customer that the engine looked up (its two customer records in the bridge buffer) for the
// order taker to check or edit, and asks how the order is served: Eat In, Pick Up, Delivery or,
// for a charge customer, House Charge. Accept stores the fields into the buffer; the serving
// buttons then close with their answer. CDeliverySalesDlg, "Delivery Sales & Credit History"
// (form 402), shows the customer's credit and sales figures and the last sale's items.
//
// The card on file shows masked to its last four digits; only a card keyed with "EDIT Credit
// Card" replaces it.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "terminal/dialogs/card_entry_dlg.h"
#include "terminal/shell/window/modal_run.h"

class QLineEdit;
class QLabel;

namespace pos::shell {

class CBtnEnh;
class CReportListCtrl;

// The delivery customer buffer: two 256-byte customer record images, blank-padded texts without
// terminator and little-endian numbers, offsets from 0.
namespace delivery_buffer {
inline constexpr std::size_t kSize = 512;
inline constexpr std::size_t kKey = 0;
inline constexpr std::size_t kKeyShown = 2;  // the key's characters 3-14
inline constexpr std::size_t kKeyShownChars = 12;
inline constexpr std::size_t kLineChars = 24;
inline constexpr std::size_t kName = 22;
inline constexpr std::size_t kAddress1 = 46;
inline constexpr std::size_t kAddress2 = 70;
inline constexpr std::size_t kAddress3 = 94;
inline constexpr std::size_t kSinceDay = 120;  // month x 100 + day
inline constexpr std::size_t kSinceYear = 122;
inline constexpr std::size_t kCreditAllowed = 132;
inline constexpr std::size_t kCreditPeriod = 136;
inline constexpr std::size_t kCreditUses = 138;     // today, month, year: u16 each
inline constexpr std::size_t kSalesCounts = 144;    // u16 each
inline constexpr std::size_t kCreditAmounts = 150;  // u32 cents each
inline constexpr std::size_t kSalesAmounts = 162;   // u32 cents each
inline constexpr std::size_t kHistory = 174;        // 7 x (u16 mmdd, u16 year, u32 cents)
inline constexpr std::size_t kHistoryEntry = 8;
inline constexpr std::size_t kHistoryYear = 2;    // within an entry
inline constexpr std::size_t kHistoryAmount = 4;  // within an entry
inline constexpr int kHistoryEntries = 7;
inline constexpr std::size_t kCardFieldsMark = 230;
inline constexpr std::uint16_t kCardFieldsReady = 99;
inline constexpr std::size_t kCardExpiry = 232;
inline constexpr std::size_t kZip = 234;
inline constexpr std::size_t kCardNumber = 240;
inline constexpr std::size_t kCardNumberChars = 16;
inline constexpr std::size_t kAddress4 = 278;
inline constexpr std::size_t kAddress5 = 302;
inline constexpr std::size_t kLastSale = 346;
inline constexpr std::size_t kLastSaleLine = 33;
inline constexpr int kLastSaleLines = 5;
}  // namespace delivery_buffer

// The card number as the screen shows it: 'x' for each character but the last four.
std::string masked_card(std::string_view number);
// Form 402's texts from the buffer.
std::string credit_authorized_text(std::span<const std::uint8_t> buffer);
std::string credit_and_sales_text(std::span<const std::uint8_t> buffer);
// A sales history row (0-6): its date and its amount.
std::array<std::string, 2> sales_history_row(std::span<const std::uint8_t> buffer, int entry);

class CDeliveryHistoryDlg : public FormDialog {
  public:
    static constexpr int kFormId = 395;
    static constexpr char kCaption[] = "Delivery History";
    static constexpr int kKeyId = 1376;
    static constexpr int kNameId = 1377;
    static constexpr int kAddress1Id = 1378;
    static constexpr int kAddress2Id = 1379;
    static constexpr int kAddress3Id = 1380;
    static constexpr int kAddress4Id = 1381;
    static constexpr int kAddress5Id = 1382;
    static constexpr int kCardNumberId = 1394;
    static constexpr int kExpiryId = 1392;
    static constexpr int kZipId = 1353;
    static constexpr int kSinceId = 1407;
    static constexpr int kEatInId = 1401;
    static constexpr int kPickUpId = 1400;
    static constexpr int kDeliveryId = 1399;
    static constexpr int kHouseChargeId = 1403;
    static constexpr int kCancelId = 1402;
    static constexpr int kAcceptId = 1398;
    static constexpr int kEditAddressId = 1404;
    static constexpr int kEditCardId = 1385;
    static constexpr int kHistoryId = 1405;
    static constexpr int kHelpId = 1406;
    static constexpr int kNewCustomerId = 1422;

    // The answers: how the order is served, or that the fields were stored.
    static constexpr int kCancelled = 0;
    static constexpr int kHouseCharge = 1;
    static constexpr int kEatIn = 4;
    static constexpr int kPickUp = 5;
    static constexpr int kDelivery = 6;
    static constexpr int kStored = 7;
    // The request's count for a customer not on file, its value for a charge customer.
    static constexpr int kNewCustomer = 1;
    static constexpr int kChargeCustomer = 2;

    explicit CDeliveryHistoryDlg(QWidget* parent = nullptr);

    // The customer of the buffer (its first 512 bytes, which the dialog reads and writes) in the
    // fields; `today` stands in for a customer-since date that cannot be.
    void OnInitDialog(std::span<std::uint8_t> buffer, int count, int value, const std::tm& today);
    void ToggleEditMode();
    void StoreCustomer();
    void OnAccept();
    void OnEditCard();
    void OnHistory();
    void OnHelp();
    void OnFieldFocus(int id);
    // Enter closes with the answer as it stands.
    void accept() override { done(kIdOk); }

    int answer() const { return answer_; }
    bool edit_mode() const { return edit_mode_; }
    QLineEdit* edit(int id) const;
    CBtnEnh* button(int id) const;
    // The field's text in the system's code page.
    std::string text(int id) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void ShowCustomer(const std::tm& today);
    void close_with(int answer);
    void set_editable(bool editable);
    std::span<std::uint8_t> field(std::size_t at, std::size_t n) { return buffer_.subspan(at, n); }

    std::span<std::uint8_t> buffer_;
    int answer_ = kCancelled;
    bool edit_mode_ = false;
    bool charge_customer_ = false;
    // The last card keyed here (none yet: the card on file stays).
    CardEntry card_entry_;
    bool card_entered_ = false;
};

class CDeliverySalesDlg : public FormDialog {
  public:
    static constexpr int kFormId = 402;
    static constexpr char kCaption[] = "Delivery Sales & Credit History";
    static constexpr int kItemsId = 1413;
    static constexpr int kHistoryId = 1412;
    static constexpr int kCreditId = 1372;
    static constexpr int kFiguresId = 1373;

    explicit CDeliverySalesDlg(QWidget* parent = nullptr);

    void OnInitDialog(std::span<const std::uint8_t> buffer);

    CReportListCtrl* list(int id) const;
    CBtnEnh* panel(int id) const;

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    CReportListCtrl* items_;
    CReportListCtrl* history_;
    CBtnEnh* credit_;
    CBtnEnh* figures_;
};

}  // namespace pos::shell
