/*
 * Shows and edits one customer record that the caller keeps in a byte buffer, and lists that
 * customer's sales. CDeliveryHistoryDlg works on the buffer in place: OnInitDialog binds it and
 * fills the fields, ShowCustomer may already write defaults into it, and Accept stores the fields
 * before the serving buttons appear. The outcome is left in answer_, since the buttons that close
 * the form end it with the same cancel code. CDeliverySalesDlg reads the same buffer and turns it
 * into two lists and two text panels. OnInitDialog has to run before the other handlers, and the
 * buffer must outlive the customer form.
 */
#include "terminal/dialogs/delivery_customer_dlg.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/byte_order.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "terminal/shell/window/report_list_ctrl.h"

namespace pos::shell {

namespace {
namespace delivery {

using namespace delivery_buffer;
using Dlg = CDeliveryHistoryDlg;

constexpr ColourRef kButtonFace = 0xC0C0C0;
constexpr ColourRef kPanelFace = colour::kBlue;
// A ColourRef has red in its low byte and blue in the high one, so the 180 of blue is the leading
// B4.
constexpr ColourRef kOddRows = 0xB4FFFF;  // RGB 255,255,180
constexpr int kColumnPadding = 10;
constexpr std::size_t kVisibleCardDigits = 4;
constexpr int kButtonWidth = 130;
constexpr int kButtonHeight = 40;
constexpr int kLineWidth = 240;
constexpr char kHelpPage[] = "C:\\POSHelp\\Delivery.rtf";

// A text field: its control, its place in the buffer and its width there.
struct TextField {
    int id;
    std::size_t at;
    std::size_t chars;
};

constexpr TextField kTextFields[] = {
    {Dlg::kNameId, kName, kLineChars},         {Dlg::kAddress1Id, kAddress1, kLineChars},
    {Dlg::kAddress2Id, kAddress2, kLineChars}, {Dlg::kAddress3Id, kAddress3, kLineChars},
    {Dlg::kAddress4Id, kAddress4, kLineChars}, {Dlg::kAddress5Id, kAddress5, kLineChars},
};

// The fields that edit mode opens (the card number only through the card entry dialog).
constexpr int kEditable[] = {Dlg::kNameId,     Dlg::kAddress1Id, Dlg::kAddress2Id, Dlg::kAddress3Id,
                             Dlg::kAddress4Id, Dlg::kAddress5Id, Dlg::kExpiryId,   Dlg::kZipId};
// The fields whose focus selects their text.
constexpr int kSelecting[] = {Dlg::kNameId,       Dlg::kAddress1Id, Dlg::kAddress2Id,
                              Dlg::kAddress3Id,   Dlg::kAddress4Id, Dlg::kAddress5Id,
                              Dlg::kCardNumberId, Dlg::kExpiryId,   Dlg::kZipId};

// An edit of the form and the most characters it accepts. The limits on the expiry and the zip
// also bound the numbers that StoreCustomer makes of them.
struct Field {
    int id;
    int limit;
};

// The order is the order on the screen: the constructor stacks the lines as they come and puts the
// card number, expiry and zip side by side below them.
constexpr Field kFields[] = {
    {Dlg::kKeyId, 12},        {Dlg::kNameId, 24},     {Dlg::kAddress1Id, 24}, {Dlg::kAddress2Id, 24},
    {Dlg::kAddress3Id, 24},   {Dlg::kAddress4Id, 24}, {Dlg::kAddress5Id, 24}, {Dlg::kSinceId, 32},
    {Dlg::kCardNumberId, 16}, {Dlg::kExpiryId, 4},    {Dlg::kZipId, 5},
};

struct Button {
    int id;
    const char* caption;
};

// The serving buttons and the dialog's own, down its right side.
constexpr Button kSideButtons[] = {
    {Dlg::kEatInId, "Eat In"},       {Dlg::kPickUpId, "Pick Up"},
    {Dlg::kDeliveryId, "Delivery "}, {Dlg::kHouseChargeId, "House Charge"},
    {Dlg::kAcceptId, "Accept"},      {Dlg::kCancelId, "Cancel"},
};

constexpr Button kBottomButtons[] = {
    {Dlg::kEditAddressId, "EDIT ADDRESS BLOCK"}, {Dlg::kEditCardId, "EDIT Credit Card"},
    {Dlg::kHistoryId, "Customer History"},       {Dlg::kHelpId, "HELP"},
    {Dlg::kNewCustomerId, "NEW Customer"},
};

// Takes exactly n bytes, blanks and NULs included, and checks no bounds: at + n must lie within
// the buffer.
std::string text_at(std::span<const std::uint8_t> b, std::size_t at, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(b.data() + at), n);
}

// Blanks inside the text stay; a field of nothing but blanks or NULs becomes empty.
std::string without_trailing_blanks(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// The field is blanked first so that a shorter text leaves nothing of the old one: a name of 3
// characters in a field of 24 is followed by 21 blanks. A longer text is cut, and no NUL is
// written.
void put_text(std::span<std::uint8_t> b, std::size_t at, std::size_t n, std::string_view text) {
    std::memset(b.data() + at, ' ', n);
    std::memcpy(b.data() + at, text.data(), std::min(n, text.size()));
}

// A field read as a decimal number; a field without one gives 0.
long number_of(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return platform::get_u16(b.data() + at);
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return platform::get_u32(b.data() + at);
}

template <class... Args>
std::string format(const char* f, Args... args) {
    // A text of 160 characters or more would be cut, still with its NUL. The arguments go straight
    // to snprintf, so each has to match its conversion; a std::string cannot be passed.
    char text[160];
    std::snprintf(text, sizeof text, f, args...);
    return text;
}

CBtnEnh* make_button(QWidget* parent, int id, const char* caption, ColourRef face = kButtonFace) {
    auto* b = new CBtnEnh(parent);
    set_control_id(b, id);
    b->SetCaptionEx(caption, colour::kBlack, face);
    b->set_word_wrap(true);
    b->setMinimumSize(kButtonWidth, kButtonHeight);
    return b;
}

void paint(QWidget* w, ColourRef colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, qcolour(colour));
    w->setPalette(p);
    // A child widget does not fill its own background by default, so the palette's colour would
    // not show without this.
    w->setAutoFillBackground(true);
}

// Each column as wide as its widest text (its caption too) and 10 pixels.
void fit_columns(CReportListCtrl* list) {
    // The widths come from the list's font and the rows it holds, so the font has to be set and
    // the rows filled before this is called. A widest text of 90 pixels gives a column of 100.
    const QFontMetrics m = list->fontMetrics();
    for (int c = 0; c < list->columnCount(); ++c) {
        int widest = m.horizontalAdvance(list->headerItem()->text(c));
        for (int i = 0; i < list->count(); ++i)
            widest = std::max(widest, m.horizontalAdvance(list->topLevelItem(i)->text(c)));
        list->setColumnWidth(c, widest + kColumnPadding);
    }
}

}  // namespace delivery
}  // namespace

std::string masked_card(std::string_view number) {
    // The padding goes first, or the four characters left readable could be blanks.
    std::string shown = delivery::without_trailing_blanks(std::string(number));
    // A number of 16 digits shows twelve x and its last four; one of four digits or fewer shows
    // whole.
    if (shown.size() > delivery::kVisibleCardDigits)
        std::fill(shown.begin(), shown.end() - delivery::kVisibleCardDigits, 'x');
    return shown;
}

std::string credit_authorized_text(std::span<const std::uint8_t> b) {
    using namespace delivery_buffer;
    // Any period above 2 reads as a year.
    const int period = delivery::u16(b, kCreditPeriod);
    const char* word = period == 0   ? "No"
                       : period == 1 ? "each Day"
                       : period == 2 ? "each Week"
                                     : "each Year";
    // The precision of 0 prints an allowance of 0 as five blanks. Period 1 with 50 allowed gives
    // "CREDIT  Authorized (1)    50 $ each Day".
    return delivery::format("CREDIT  Authorized (%d) %5.0d $ %s", period,
                            int{delivery::u16(b, kCreditAllowed)}, word);
}

std::string credit_and_sales_text(std::span<const std::uint8_t> b) {
    using namespace delivery_buffer;
    // Index 0 is the day, 1 the month and 2 the year. The counts are two bytes apart and the
    // amounts four, the amounts in cents: 1234 becomes 12.34.
    auto uses = [&](int i) { return int{delivery::u16(b, kCreditUses + 2 * static_cast<std::size_t>(i))}; };
    auto sales = [&](int i) { return int{delivery::u16(b, kSalesCounts + 2 * static_cast<std::size_t>(i))}; };
    auto credit = [&](int i) {
        return delivery::u32(b, kCreditAmounts + 4 * static_cast<std::size_t>(i)) / 100.0;
    };
    auto amount = [&](int i) {
        return delivery::u32(b, kSalesAmounts + 4 * static_cast<std::size_t>(i)) / 100.0;
    };
    // The three lines repeat the same widths so that the figures stand under each other in a fixed
    // font. A count of 0 prints as blanks, but an amount of 0 prints as 0.00.
    return delivery::format("CREDIT   Day   %4.0d %7.2f $    SALES  %4.0d  %7.2f $", uses(0), credit(0),
                            sales(0), amount(0)) +
           "\r\n" +
           delivery::format("         Month %4.0d %7.2f             %4.0d  %7.2f  ", uses(1), credit(1),
                            sales(1), amount(1)) +
           "\r\n" +
           delivery::format("         Year  %4.0d %7.2f             %4.0d  %7.2f  ", uses(2), credit(2),
                            sales(2), amount(2));
}

std::array<std::string, 2> sales_history_row(std::span<const std::uint8_t> b, int entry) {
    using namespace delivery_buffer;
    const std::size_t at = kHistory + static_cast<std::size_t>(entry) * kHistoryEntry;
    // Month and day share one number: 1225 gives "12/25". An entry of zeros still makes a row,
    // "00/00/00".
    const int month_day = delivery::u16(b, at);
    // The amount is split as whole numbers, without rounding: 1205 cents give " 12.05". The
    // largest 32-bit value divided by 100 still fits an int.
    const std::uint32_t cents = delivery::u32(b, at + kHistoryAmount);
    return {delivery::format("%2.2d/%2.2d/%2.2d", month_day / 100, month_day % 100,
                             int{delivery::u16(b, at + kHistoryYear)}),
            delivery::format("%3d.%2.2d", static_cast<int>(cents / 100), static_cast<int>(cents % 100))};
}

// ---- form 395 ----

CDeliveryHistoryDlg::CDeliveryHistoryDlg(QWidget* parent)
    : FormDialog(parent, kFormId, "CDeliveryHistoryDlg", kCaption) {
    delivery::paint(this, colour::kWhite);
    auto* group = new QGroupBox(QStringLiteral("Address/Information"), this);
    delivery::paint(group, colour::kWhite);
    auto* block = new QVBoxLayout(group);
    auto* card = new QHBoxLayout;
    for (const auto& f : delivery::kFields) {
        auto* e = new QLineEdit(group);
        set_control_id(e, f.id);
        e->setMaxLength(f.limit);
        // The fields start locked; ToggleEditMode opens those of kEditable, and the card number
        // stays locked even then.
        e->setReadOnly(true);
        // The focus events of the fields reach the dialog only through this filter.
        e->installEventFilter(this);
        if (f.id == kCardNumberId || f.id == kExpiryId || f.id == kZipId) {
            // The card number gets three fifths of the row's stretch, the expiry and the zip one
            // fifth each.
            card->addWidget(e, f.id == kCardNumberId ? 3 : 1);
        } else {
            e->setMinimumWidth(delivery::kLineWidth);
            block->addWidget(e);
        }
    }
    block->addLayout(card);

    auto* side = new QVBoxLayout;
    for (const auto& b : delivery::kSideButtons) {
        CBtnEnh* button = delivery::make_button(this, b.id, b.caption);
        side->addWidget(button);
        switch (b.id) {
            case kEatInId:
                button->on_click = [this] { close_with(kEatIn); };
                break;
            case kPickUpId:
                button->on_click = [this] { close_with(kPickUp); };
                break;
            case kDeliveryId:
                button->on_click = [this] { close_with(kDelivery); };
                break;
            case kHouseChargeId:
                button->on_click = [this] { close_with(kHouseCharge); };
                break;
            case kCancelId:
                button->on_click = [this] { close_with(kCancelled); };
                break;
            default:
                // Accept has no case of its own and lands here; a button added to the table
                // without a case would act as Accept too.
                button->on_click = [this] { OnAccept(); };
                break;
        }
    }
    side->addStretch();

    auto* bottom = new QHBoxLayout;
    for (const auto& b : delivery::kBottomButtons) {
        CBtnEnh* button = delivery::make_button(this, b.id, b.caption);
        bottom->addWidget(button);
        switch (b.id) {
            case kEditAddressId:
                button->on_click = [this] { ToggleEditMode(); };
                break;
            case kEditCardId:
                button->on_click = [this] { OnEditCard(); };
                break;
            case kHistoryId:
                button->on_click = [this] { OnHistory(); };
                break;
            case kHelpId:
                button->on_click = [this] { OnHelp(); };
                break;
            default:
                break;  // a marker only
        }
    }

    auto* top = new QHBoxLayout;
    top->addWidget(group, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
}

void CDeliveryHistoryDlg::OnInitDialog(std::span<std::uint8_t> buffer, int count, int value,
                                       const std::tm& today) {
    // No copy is made: the dialog reads and writes the caller's bytes. The buffer must have at
    // least kSize bytes, as first() on a shorter span is undefined.
    buffer_ = buffer.first(delivery_buffer::kSize);
    // The serving buttons wait until OnAccept has stored the customer.
    for (int id : {kEatInId, kPickUpId, kDeliveryId}) button(id)->hide();
    button(kAcceptId)->show();
    // Has to be reset before the new customer's case below, which relies on the toggle to turn
    // edit mode on.
    edit_mode_ = false;
    ShowCustomer(today);
    button(kCancelId)->show();
    charge_customer_ = value == kChargeCustomer;
    // Charging a customer needs no card and no Accept, so those controls go and House Charge
    // stays; in the other case House Charge goes.
    if (charge_customer_) {
        for (int id : {kAcceptId, kEditCardId}) button(id)->hide();
        for (int id : {kCardNumberId, kExpiryId, kZipId}) edit(id)->hide();
    } else {
        button(kHouseChargeId)->hide();
    }
    if (count == kNewCustomer) {
        ToggleEditMode();
        // ToggleEditMode hides this marker, so it can only be shown after that call.
        button(kNewCustomerId)->show();
    } else {
        button(kNewCustomerId)->hide();
    }
}

void CDeliveryHistoryDlg::ShowCustomer(const std::tm& today) {
    using namespace delivery_buffer;
    auto set = [this](int id, const std::string& s) { edit(id)->setText(screen_text(s)); };
    set(kKeyId, delivery::text_at(buffer_, kKeyShown, kKeyShownChars));
    for (const auto& f : delivery::kTextFields)
        set(f.id, delivery::without_trailing_blanks(delivery::text_at(buffer_, f.at, f.chars)));
    // Without the mark the bytes of the card fields are not taken as data. They are blanked and
    // zeroed once and then marked, so a later showing keeps what was stored. This changes the
    // caller's buffer even when the operator cancels.
    if (delivery::u16(buffer_, kCardFieldsMark) != kCardFieldsReady) {
        std::memset(buffer_.data() + kCardNumber, ' ', kCardNumberChars);
        platform::put_u16(buffer_.data() + kCardExpiry, 0);
        platform::put_i32(buffer_.data() + kZip, 0);
        platform::put_u16(buffer_.data() + kCardFieldsMark, kCardFieldsReady);
    }
    set(kCardNumberId, masked_card(delivery::text_at(buffer_, kCardNumber, kCardNumberChars)));
    set(kExpiryId, delivery::format("%4.4d", int{delivery::u16(buffer_, kCardExpiry)}));
    set(kZipId, delivery::format("%5.5d", platform::get_i32(buffer_.data() + kZip)));

    // The day is kept as month times 100 plus day: 315 is March 15.
    int month = delivery::u16(buffer_, kSinceDay) / 100;
    int day = delivery::u16(buffer_, kSinceDay) % 100;
    int year = delivery::u16(buffer_, kSinceYear);
    const int this_year = today.tm_year + 1900;
    // A missing or future year, a month outside 1 to 12 or a day above 31 makes the customer one
    // since today, and the date is written back so that it stays the same next time.
    if (year == 0 || year > this_year || month < 1 || month > 12 || day > 31) {
        // std::tm counts months from 0 and years from 1900.
        month = today.tm_mon + 1;
        day = today.tm_mday;
        year = this_year;
        platform::put_u16(buffer_.data() + kSinceDay, static_cast<std::uint16_t>(month * 100 + day));
        platform::put_u16(buffer_.data() + kSinceYear, static_cast<std::uint16_t>(year));
    }
    set(kSinceId, delivery::format("Since %2.2d/%2.2d/%4.4d", month, day, year));
}

void CDeliveryHistoryDlg::ToggleEditMode() {
    edit_mode_ = !edit_mode_;
    set_editable(edit_mode_);
    // Entering edit mode takes Accept away; OnFieldFocus brings it back when the operator reaches
    // the first address line, so a new entry is not accepted before its name has been passed.
    button(kAcceptId)->setVisible(!edit_mode_);
    button(kNewCustomerId)->hide();
    // The focus also selects the name, by way of eventFilter and OnFieldFocus, so typing replaces
    // it.
    if (edit_mode_) edit(kNameId)->setFocus(Qt::OtherFocusReason);
}

void CDeliveryHistoryDlg::set_editable(bool editable) {
    for (int id : delivery::kEditable) edit(id)->setReadOnly(!editable);
}

void CDeliveryHistoryDlg::OnFieldFocus(int id) {
    const bool line = id == kNameId || id == kAddress1Id;
    // The name and the first address line are selected only while they can be edited; the other
    // fields of kSelecting are selected at every focus.
    if (!line || edit_mode_) edit(id)->selectAll();
    if (id == kAddress1Id && edit_mode_) button(kAcceptId)->show();
}

void CDeliveryHistoryDlg::StoreCustomer() {
    using namespace delivery_buffer;
    answer_ = kStored;
    for (const auto& f : delivery::kTextFields) delivery::put_text(buffer_, f.at, f.chars, text(f.id));
    // The field shows the masked number, and storing that would put x's into the buffer. The
    // number comes from the card entry instead, and without one the buffer keeps what it has.
    if (card_entered_) delivery::put_text(buffer_, kCardNumber, kCardNumberChars, card_entry_.number);
    // Leading zeros are lost in the number and come back on the screen: "0127" is stored as 127
    // and shown with four digits. Four digits fit 16 bits; the five of the zip need the wider
    // field.
    platform::put_u16(buffer_.data() + kCardExpiry,
                      static_cast<std::uint16_t>(delivery::number_of(text(kExpiryId))));
    platform::put_i32(buffer_.data() + kZip, static_cast<std::int32_t>(delivery::number_of(text(kZipId))));
}

void CDeliveryHistoryDlg::OnAccept() {
    // Stored before either way on, so the buffer is complete when the form closes or a serving
    // button ends it.
    StoreCustomer();
    if (edit_mode_) {
        done(kIdCancel);
        return;
    }
    // Outside edit mode the form stays open for the way of serving, and the button touched then
    // replaces kStored in answer_.
    button(kAcceptId)->hide();
    for (int id : {kEatInId, kPickUpId, kDeliveryId}) button(id)->show();
}

void CDeliveryHistoryDlg::OnEditCard() {
    CCardEntryDlg entry(this);
    // The entry dialog starts from the last card entered here, so a second visit can correct it.
    entry.OnInitDialog(card_entry_);
    if (run_modal(entry) != kIdOk) return;
    // The entry is kept only in the dialog until StoreCustomer runs; a cancelled entry has already
    // returned and changed nothing.
    card_entry_ = entry.entry();
    card_entered_ = true;
    edit(kCardNumberId)->setText(screen_text(masked_card(card_entry_.number)));
    edit(kExpiryId)->setText(screen_text(card_entry_.expiry));
    edit(kZipId)->setText(screen_text(card_entry_.zip));
}

void CDeliveryHistoryDlg::OnHistory() {
    CDeliverySalesDlg sales(this);
    // Shows what the buffer holds, not edits in the fields that have yet to be stored.
    sales.OnInitDialog(buffer_);
    run_modal(sales);
}

void CDeliveryHistoryDlg::OnHelp() {
    ShowHelpFile(delivery::kHelpPage);
}

void CDeliveryHistoryDlg::close_with(int answer) {
    // Cancel after Accept changes the answer only; it does not undo what StoreCustomer wrote.
    answer_ = answer;
    done(kIdCancel);
}

bool CDeliveryHistoryDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        for (int id : delivery::kSelecting) {
            // Runs before the field handles the event, and the event is still passed on below, so
            // the field takes the focus as usual.
            if (watched == edit(id)) OnFieldFocus(id);
        }
    }
    return FormDialog::eventFilter(watched, event);
}

void CDeliveryHistoryDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    FormDialog::keyPressEvent(event);
}

QLineEdit* CDeliveryHistoryDlg::edit(int id) const {
    // The result is used unchecked throughout, so the id must be one the constructor made from
    // kFields.
    return find_control<QLineEdit>(const_cast<CDeliveryHistoryDlg*>(this), id);
}

CBtnEnh* CDeliveryHistoryDlg::button(int id) const {
    return find_control<CBtnEnh>(const_cast<CDeliveryHistoryDlg*>(this), id);
}

std::string CDeliveryHistoryDlg::text(int id) const {
    return system_text(edit(id)->text());
}

// ---- form 402 ----

CDeliverySalesDlg::CDeliverySalesDlg(QWidget* parent)
    : FormDialog(parent, kFormId, "CDeliverySalesDlg", kCaption) {
    auto make_list = [this](int id, std::initializer_list<const char*> columns) {
        auto* l = new CReportListCtrl(this);
        set_control_id(l, id);
        // The current count is the next free index, so the columns stand in the order given.
        for (const char* c : columns) l->AddColumn(c, l->columnCount());
        l->SetAltRowTextColor(colour::kBlack);
        l->SetAltRowBkColor(delivery::kOddRows);
        return l;
    };
    items_ = make_list(kItemsId, {"PLU Item Description #"});
    history_ = make_list(kHistoryId, {"  Date", "  $ Sales"});
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The item lines are shown with their blanks, which keep their columns only in a font of one
    // width; the figures panel needs the same.
    items_->setFont(fixed);
    // The two panels are buttons that get no click handler: they serve as coloured text areas.
    credit_ = delivery::make_button(this, kCreditId, "", delivery::kPanelFace);
    figures_ = delivery::make_button(this, kFiguresId, "", delivery::kPanelFace);
    figures_->setFont(fixed);
    figures_->set_alignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    set_control_id(cancel, kIdCancel);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Itemized Last Sale"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Sales History"), this), 0, 1);
    lists->addWidget(items_, 1, 0);
    lists->addWidget(history_, 1, 1);
    lists->setColumnStretch(0, 3);
    lists->setColumnStretch(1, 2);
    auto* ends = new QHBoxLayout;
    ends->addStretch();
    ends->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(credit_);
    layout->addWidget(figures_);
    layout->addLayout(ends);
}

void CDeliverySalesDlg::OnInitDialog(std::span<const std::uint8_t> b) {
    using namespace delivery_buffer;
    for (int i = 0; i < kHistoryEntries; ++i) {
        const auto row = sales_history_row(b, i);
        history_->SetItem(i, 0, row[0]);
        history_->SetItem(i, 1, row[1]);
    }
    for (int i = 0; i < kLastSaleLines; ++i)
        items_->SetItem(
            i, 0,
            delivery::text_at(b, kLastSale + static_cast<std::size_t>(i) * kLastSaleLine, kLastSaleLine));
    // Comes after both lists are filled, as the widths are measured from the rows.
    delivery::fit_columns(history_);
    delivery::fit_columns(items_);
    credit_->SetCaption(credit_authorized_text(b));
    figures_->SetCaption(credit_and_sales_text(b));
    // Three lines of figures.
    figures_->setMinimumHeight(figures_->fontMetrics().lineSpacing() * 4);
    // The lines of figures are 55 characters long at their normal widths, so 60 digits leave a
    // little room.
    figures_->setMinimumWidth(figures_->fontMetrics().horizontalAdvance(QString(60, u'0')));
}

void CDeliverySalesDlg::hideEvent(QHideEvent* event) {
    // The rows go when the dialog is hidden, so OnInitDialog has to fill them again before another
    // showing.
    items_->clear();
    history_->clear();
    FormDialog::hideEvent(event);
}

CReportListCtrl* CDeliverySalesDlg::list(int id) const {
    // An id other than the two lists' gives null, which the caller has to expect.
    return id == kItemsId ? items_ : id == kHistoryId ? history_ : nullptr;
}

CBtnEnh* CDeliverySalesDlg::panel(int id) const {
    return id == kCreditId ? credit_ : id == kFiguresId ? figures_ : nullptr;
}

}  // namespace pos::shell
