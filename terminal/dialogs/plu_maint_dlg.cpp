/*
 * Lets a person look up, change, add and delete PLU records that the file server keeps. A row
 * touched in the list, or a number typed and left for the short name, leads to a read by key; the
 * reply lands in `image_`, and the number and short name in it decide which fields show. Accept
 * lays the fields' texts over a copy of `image_` and writes it, and Delete writes the same record
 * with its record number negated. `loaded_` guards both, so a record must be shown first. The
 * focus handlers share `own_focus_`, `new_record_` and `not_found_`, which keep the form's own
 * focus moves from passing for the person's.
 */
#include "terminal/dialogs/plu_maint_dlg.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/byte_order.h"
#include "terminal/dialogs/form_widgets.h"
#include "common/records/record_table.h"
#include "common/hostlink/ctsock.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/widgets/touch_keys.h"
#include "terminal/shell/window/colour_button2.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "terminal/shell/window/key_pictures.h"
#include "terminal/shell/window/message_box.h"
#include "common/uimodel/report_list_rules.h"
#include "terminal/shell/window/report_list_ctrl.h"

namespace pos::shell {

namespace {
namespace plu {

using form::padded;

// The lowest byte is red: 0xA0FFFF is red 0xFF, green 0xFF and blue 0xA0.
constexpr ColourRef kDialogBrush = 0xA0FFFF;    // RGB 255,255,160
constexpr ColourRef kPictureColour = 0x0000FF;  // pure red
constexpr int kPictureEdge = 2;

// A read sends these first bytes of a record as its key and compares the same bytes of the reply,
// so the number at byte 2 has to lie within them.
constexpr std::size_t kKeySize = 22;
constexpr std::size_t kNumber = 2;
constexpr std::size_t kNumberSize = 5;
constexpr std::size_t kLongName = 22;
constexpr std::size_t kLongNameSize = 24;
constexpr std::size_t kShortName = 46;
constexpr std::size_t kShortNameSize = 12;
// The form shows fewer characters than the 12 stored, which is why Accept must not write the short
// name back unless it was changed.
constexpr std::size_t kShortNameShown = 8;
constexpr std::size_t kZeroFrom = 68;  // a new record is zero from here on
constexpr std::size_t kDepartment = 72;
constexpr std::size_t kPicture = 110;
// The sign of this word steers a write: 0 stores the record, a negated number deletes it.
constexpr std::size_t kRecordNumber = 256;

constexpr std::uint16_t kFunctionRead = 2;
// One function both stores and deletes; the word at kRecordNumber makes the difference.
constexpr std::uint16_t kFunctionWrite = 9;
// Tells the file server that PLU records were saved: it builds its item file again at once.
constexpr std::uint16_t kFunctionPluSaved = 96;
constexpr int kPluSavedReplyLimit = 40;
constexpr std::uint16_t kReadMode = 1;
constexpr int kReplyLimit = 260;

constexpr int kIndexTable = 4;
// Of an index entry's 16 bytes the list takes the number from bytes 0 to 4 and the name from bytes
// 5 to 12.
constexpr std::size_t kIndexEntrySize = 16;
constexpr std::size_t kIndexName = 5;
constexpr int kIndexEntriesAtMost = 3350;
// An index count below this is not relied on: the list is then read up to kIndexEntriesAtMost, or
// to the end mark if that comes first.
constexpr int kIndexCountTooSmall = 10;
constexpr std::uint8_t kIndexEnd = 0x80;

// This text must hold no point: a click on the picture list knows the row by that.
constexpr char kNoBitmap[] = "NO BITMAP";
constexpr char kNotInList[] = " Index not in PLU List--Start NEW";
constexpr char kHelpPage[] = "C:\\POSHelp\\PLU_Make.rtf";

// How a number field is kept in the record.
enum class Kind { kWord, kTax, kAmount, kPopup };

// Ties an edit's control id to its place in the record. The kind also sets the width written: two
// bytes for kWord and kTax, four for kAmount and kPopup, so an offset or kind changed alone would
// overwrite a neighbour.
struct NumberField {
    int id;
    const char* caption;
    std::size_t offset;
    Kind kind;
};

constexpr int kTaxId = 1259;
constexpr int kClassId = 1476;
constexpr int kCallId = 1477;
constexpr int kDepartmentId = 1273;
constexpr int kCategoryId = 1274;
constexpr int kReferenceId = 1475;
constexpr int kModToModId = 1496;
constexpr int kPromptModsId = 1478;
constexpr int kEnforceId = 1481;
constexpr int kHoldId = 1480;
constexpr int kTypeId = 1479;
constexpr int kRestrictId = 1482;
constexpr int kBitmapId = 1483;
constexpr int kSellLimitId = 1485;

constexpr int kPriceIds[] = {1261, 1262, 1263, 1292};
// The order matters: entry d here belongs with entry d of kDayLabelIds, kDiscountLabelIds and
// kDiscounts, and the layouts walk them by one index.
constexpr int kDiscountIds[] = {1484, 1486, 1487, 1488, 1489, 1490, 1491};
constexpr int kPopupIds[] = {1492, 1493, 1494, 1495};
constexpr int kDayLabelIds[] = {1498, 1499, 1500, 1501, 1502, 1503, 1504};
constexpr int kDiscountLabelIds[] = {1505, 1506, 1507, 1508, 1509, 1510, 1511};

// The order of the entries is the order of the rows on the form; the offsets follow the record and
// are in no order here.
constexpr NumberField kFirstColumn[] = {
    {kTaxId, "Tax Code", 82, Kind::kTax},          {kClassId, "Classification ", 74, Kind::kWord},
    {kCallId, "Call Indicator", 84, Kind::kWord},  {kDepartmentId, "Department #", kDepartment, Kind::kWord},
    {kCategoryId, "Category", 70, Kind::kWord},    {kReferenceId, "Reference #", 78, Kind::kWord},
    {kModToModId, "Mod To Mod", 100, Kind::kWord},
};
constexpr NumberField kSecondColumn[] = {
    {kPromptModsId, "Prompt Mods", 102, Kind::kWord}, {kEnforceId, "Enforce", 112, Kind::kWord},
    {kHoldId, "PLU Hold", 108, Kind::kWord},          {kTypeId, "PLU Type", 114, Kind::kWord},
    {kRestrictId, "Restrict", 116, Kind::kWord},      {kBitmapId, "BitMap", kPicture, Kind::kWord},
    {kSellLimitId, "Sell Limit", 154, Kind::kAmount},
};
// The captions are empty because the four prices stand in one row under a shared heading.
constexpr NumberField kPrices[] = {
    {1261, "", 122, Kind::kAmount},
    {1262, "", 126, Kind::kAmount},
    {1263, "", 130, Kind::kAmount},
    {1292, "", 134, Kind::kAmount},
};
constexpr NumberField kDiscounts[] = {
    {1484, "Discount 1", 86, Kind::kWord}, {1486, "Discount 2", 88, Kind::kWord},
    {1487, "Discount 3", 90, Kind::kWord}, {1488, "Discount 4", 92, Kind::kWord},
    {1489, "Discount 5", 94, Kind::kWord}, {1490, "Discount 6", 96, Kind::kWord},
    {1491, "Discount 7", 98, Kind::kWord},
};
constexpr NumberField kPopups[] = {
    {1492, "PopUp Mod  #1", 138, Kind::kPopup},
    {1493, "PopUp Mod  #2", 142, Kind::kPopup},
    {1494, "PopUp Mod  #3", 146, Kind::kPopup},
    {1495, "PopUp Mod  #4", 150, Kind::kPopup},
};

// Fields that a layout only ever hides and shows.
constexpr int kNeverDisabled[] = {kClassId,    kCallId,    kTypeId,      kHoldId,      kBitmapId,
                                  kRestrictId, kEnforceId, kReferenceId, kPromptModsId};

struct Button {
    int id;
    const char* caption;
};
constexpr Button kButtons[] = {
    {CPluMaintDlg::kHelpButtonId, "Help"},     {CPluMaintDlg::kDeleteButtonId, "Delete"},
    {CPluMaintDlg::kAcceptButtonId, "Accept"}, {CPluMaintDlg::kClearButtonId, "Clear"},
    {CPluMaintDlg::kExitButtonId, "EXIT"},
};

// Showing and saving both walk the fields through here, so a field added to one of the tables is
// displayed and written back without further code. The order also decides which bad amount is
// reported when there are several.
template <class F>
void each_number_field(F f) {
    for (const auto& n : kFirstColumn) f(n);
    for (const auto& n : kSecondColumn) f(n);
    for (const auto& n : kPrices) f(n);
    for (const auto& n : kDiscounts) f(n);
    for (const auto& n : kPopups) f(n);
}

// An integer read from the text's start as a person typed it: blanks, a sign, decimal digits
// (a leading 0 is no octal mark); 0 when there is none.
std::int64_t typed_integer(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // A sign is taken once, directly before the digits: "-12a" gives -12, while "--12" gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping once the value has passed 2147483648 keeps a long run of digits from
        // overflowing the 64 bits.
        if (value > std::numeric_limits<std::int32_t>::max() + std::int64_t{1}) break;
    }
    return negative ? -value : value;
}

// The bytes are taken by size, with no end mark looked for, so the blanks that fill out a field
// come along.
std::string field(const CPluMaintDlg::Record& r, std::size_t offset, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(r.data() + offset), size);
}

// The text is cut to the field first and then filled out, so exactly `size` bytes are replaced and
// nothing of a longer old text stays behind.
void put_field(CPluMaintDlg::Record& r, std::size_t offset, std::string_view text, std::size_t size) {
    const std::string p = padded(std::string(text.substr(0, size)), size);
    std::memcpy(r.data() + offset, p.data(), size);
}

std::string number_text(std::string_view text) {
    return padded(std::string(text.substr(0, kNumberSize)), kNumberSize);
}

// A new record's image: the key, blanks to byte 67, zeros from there (record number 0).
CPluMaintDlg::Record new_image(const std::string& number) {
    // The array starts with no defined content; the two fills below cover all of it between them.
    CPluMaintDlg::Record r;
    std::fill(r.begin(), r.begin() + kZeroFrom, static_cast<std::uint8_t>(' '));
    std::fill(r.begin() + kZeroFrom, r.end(), static_cast<std::uint8_t>(0));
    // With number "12345" the key reads "1812345" and then blanks up to byte 21.
    r[0] = '1';
    r[1] = '8';
    put_field(r, kNumber, number, kNumberSize);
    return r;
}

// Rows go in by their first cell's text, ascending or descending, as the list keeps them.
int sorted_position(const CReportListCtrl& list, std::string_view text, bool ascending) {
    // The list must already be in this order, as the walk stops at the first row that belongs
    // after the text. Equal texts are passed over: with rows "10000" and "20000", another "10000"
    // goes in at row 1.
    int at = 0;
    while (at < list.count()) {
        const int c = compare_no_case(list.text(at, 0), text);
        if (ascending ? c > 0 : c < 0) break;
        ++at;
    }
    return at;
}

// The columns widen to what their cells show.
void widen_columns(CReportListCtrl& list) {
    for (int c = 0; c < list.columnCount(); ++c) {
        // Fitting to the content can also narrow a column, so the earlier width is put back when
        // it was the larger.
        const int before = list.columnWidth(c);
        list.resizeColumnToContents(c);
        if (list.columnWidth(c) < before) list.setColumnWidth(c, before);
    }
}

}  // namespace plu
}  // namespace

// Turns a typed amount into cents, which are set to something other than 0 only along with kCents.
// A point makes the digits before it whole units: "12.5" gives 1250 and "12." gives 1200. Without
// a point the digits are cents already, so "1250" is also 1250.
TypedAmount typed_cents(std::string_view text, std::int32_t& cents) {
    cents = 0;
    const std::size_t first = text.find_first_not_of(' ');
    // An empty or blank field is a valid amount of 0; saving a record with unused prices depends
    // on it.
    if (first == std::string_view::npos) return TypedAmount::kCents;
    text = text.substr(first, text.find_last_not_of(' ') + 1 - first);
    const bool negative = text.front() == '-';
    // The sign goes before the digits are checked, so "-" alone is left empty and refused, while
    // "-.05" becomes -5.
    if (negative) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    const auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // A second point falls into the decimals and fails the digit check there, so "1.2.3" is no
    // amount.
    if (whole.size() + decimals.size() == 0 || !digits(whole) || !digits(decimals) || decimals.size() > 2)
        return TypedAmount::kNotAnAmount;
    // Twelve digits times 100 stay far inside 64 bits, so the sum below cannot overflow before its
    // range is checked.
    if (whole.size() > 12) return TypedAmount::kTooLarge;
    std::int64_t value = 0;
    for (char c : whole) value = value * 10 + (c - '0');
    if (point != std::string_view::npos) {
        value *= 100;
        if (!decimals.empty()) value += (decimals[0] - '0') * 10;
        if (decimals.size() == 2) value += decimals[1] - '0';
    }
    if (negative) value = -value;
    // Checked after the sign is applied because the range is uneven: -21474836.48 fits 32 bits,
    // 21474836.48 does not.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return TypedAmount::kTooLarge;
    cents = static_cast<std::int32_t>(value);
    return TypedAmount::kCents;
}

// Builds the whole form in code and wires it; the lists stay empty until OnInitDialog fills them.
// Control ids are set as the widgets are made, because later code finds edits, labels and buttons
// by id and not by pointer.
CPluMaintDlg::CPluMaintDlg(QWidget* parent, PluServer server)
    : FormDialog(parent, kFormId, "CPluMaintDlg", ""), server_(std::move(server)) {
    using namespace plu;
    form::paint(this, kDialogBrush);
    // The labels, and the edits while they are disabled, are drawn on the dialog's brush.
    QPalette p = palette();
    p.setColor(QPalette::Disabled, QPalette::Base, qcolour(kDialogBrush));
    setPalette(p);

    auto caption = [this](const char* text, int id = 0) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        if (id) set_control_id(l, id);
        return l;
    };
    auto edit = [this](int id, int limit) {
        QLineEdit* e = form::line_edit(this, id, limit);
        // Without the filter the dialog would not learn that the number or the short name gets the
        // focus, and a typed number would not be looked up.
        e->installEventFilter(this);
        // A field a layout hides keeps its place: the others do not move.
        QSizePolicy keep = e->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        e->setSizePolicy(keep);
        e->setMinimumWidth(56);
        return e;
    };
    auto keep_place = [](QWidget* w) {
        QSizePolicy keep = w->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        w->setSizePolicy(keep);
    };

    plu_list_ = new CReportListCtrl(this);
    set_control_id(plu_list_, kPluListId);
    plu_list_->setMinimumWidth(186);
    // The row is worked out at the click and not kept with the item, since a PLU added later moves
    // the rows below it.
    connect(plu_list_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { OnPluListClick(plu_list_->indexOfTopLevelItem(item)); });

    // Number and names, the prices on one row.
    auto* names = new QGridLayout;
    const struct {
        int id;
        const char* caption;
        int limit;
    } texts[] = {{kNumberId, "PLU Number", static_cast<int>(kNumberSize)},
                 {kShortNameId, "PLU Short Name", static_cast<int>(kShortNameSize)},
                 {kLongNameId, "PLU Long Name", static_cast<int>(kLongNameSize)}};
    for (int i = 0; i < 3; ++i) {
        names->addWidget(caption(texts[i].caption), i, 0);
        // The long name spans four columns, the same four that hold the prices in the row beneath.
        names->addWidget(edit(texts[i].id, texts[i].limit), i, 1, 1, i == 2 ? 4 : 2);
    }
    prices_heading_ = caption("PLU Prices");
    keep_place(prices_heading_);
    names->addWidget(prices_heading_, 3, 0);
    for (int i = 0; i < 4; ++i) names->addWidget(edit(kPrices[i].id, 0), 3, 1 + i);

    // The three columns of numbers; the discounts under "Price Schedule" with the day labels.
    auto* numbers = new QGridLayout;
    numbers->setHorizontalSpacing(4);
    numbers->setVerticalSpacing(2);
    int row = 0;
    for (const auto& f : kFirstColumn) {
        // Of this column's labels only the tax label gets an id: the layouts change its text and
        // look it up for that.
        QLabel* l = caption(f.caption, f.id == kTaxId ? kTaxLabelId : 0);
        keep_place(l);
        captions_[f.id] = l;
        numbers->addWidget(l, row, 0);
        numbers->addWidget(edit(f.id, 0), row++, 1);
    }
    row = 0;
    for (const auto& f : kSecondColumn) {
        QLabel* l = caption(f.caption);
        keep_place(l);
        captions_[f.id] = l;
        numbers->addWidget(l, row, 2);
        numbers->addWidget(edit(f.id, 0), row++, 3);
    }
    schedule_heading_ = caption("Price Schedule");
    keep_place(schedule_heading_);
    numbers->addWidget(schedule_heading_, 0, 5);
    // Each discount edit has two labels, the discount name on its left and a day name on its
    // right. Row 0 is left to the heading, hence d + 1.
    for (int d = 0; d < 7; ++d) {
        QLabel* discount = caption(kDiscounts[d].caption, kDiscountLabelIds[d]);
        QLabel* day = caption("", kDayLabelIds[d]);
        keep_place(discount);
        keep_place(day);
        day->hide();
        // labels_wanted_ must start in step with what is visible: set_shown goes back to it
        // whenever the edit beside a label is shown or hidden.
        labels_wanted_[kDiscountLabelIds[d]] = true;
        labels_wanted_[kDayLabelIds[d]] = false;
        numbers->addWidget(discount, d + 1, 4);
        numbers->addWidget(edit(kDiscounts[d].id, 0), d + 1, 5);
        numbers->addWidget(day, d + 1, 6);
    }
    labels_wanted_[kTaxLabelId] = true;

    // The pictures and the pop-up modifiers along the bottom.
    picture_list_ = new CReportListCtrl(this);
    set_control_id(picture_list_, kPictureListId);
    picture_list_->setMaximumHeight(110);
    connect(picture_list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        OnPictureListClick(picture_list_->indexOfTopLevelItem(item));
    });
    picture_ = new CColorButton2(this);
    set_control_id(picture_, kPictureButtonId);
    picture_->setFixedSize(96, 96);
    // Kept out of the focus chain, so Tab and Enter do not stop on the picture.
    picture_->setFocusPolicy(Qt::NoFocus);
    auto* popups = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        QLabel* l = caption(kPopups[i].caption);
        keep_place(l);
        captions_[kPopups[i].id] = l;
        popups->addWidget(l, i, 0);
        popups->addWidget(edit(kPopups[i].id, 0), i, 1);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(picture_list_, 2);
    bottom->addWidget(picture_);
    bottom->addLayout(popups, 2);

    auto* buttons = new QHBoxLayout;
    for (const auto& b : kButtons) {
        auto* button = new CBtnEnh(this);
        set_control_id(button, b.id);
        button->SetCaptionEx(b.caption, colour::kBlack, 0xC0C0C0);
        button->setMinimumSize(80, 40);
        button->setMaximumHeight(44);
        buttons->addWidget(button);
    }
    // These look the buttons up by id, so they have to follow the loop that makes them.
    button(kHelpButtonId)->on_click = [this] { OnHelp(); };
    button(kDeleteButtonId)->on_click = [this] { OnDelete(); };
    button(kAcceptButtonId)->on_click = [this] { OnAccept(); };
    button(kClearButtonId)->on_click = [this] { ClearForm(); };
    button(kExitButtonId)->on_click = [this] { reject(); };

    auto* right = new QVBoxLayout;
    right->addLayout(buttons);
    right->addLayout(names);
    right->addLayout(numbers);
    right->addLayout(bottom);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(plu_list_, 1);
    layout->addLayout(right, 4);
    resize(790, 560);
}

CBtnEnh* CPluMaintDlg::button(int id) const {
    return find_control<CBtnEnh>(const_cast<CPluMaintDlg*>(this), id);
}

QLineEdit* CPluMaintDlg::edit(int id) const {
    return find_control<QLineEdit>(const_cast<CPluMaintDlg*>(this), id);
}

QLabel* CPluMaintDlg::label(int id) const {
    return find_control<QLabel>(const_cast<CPluMaintDlg*>(this), id);
}

// An id with no edit behind it reads as an empty text, and set_text ignores it likewise.
std::string CPluMaintDlg::text(int id) const {
    const QLineEdit* e = edit(id);
    return e ? system_text(e->text()) : std::string();
}

void CPluMaintDlg::set_text(int id, std::string_view text) {
    if (QLineEdit* e = edit(id)) e->setText(screen_text(text));
}

// Must run before the dialog is shown to the person: it fills both lists and leaves the form with
// no record loaded, so Accept and Delete start disabled.
void CPluMaintDlg::OnInitDialog() {
    using namespace plu;
    // The number fields are typed on the digit pad of the dialogs' keys.
    if (QLineEdit* e = edit(kNumberId)) wants_digit_pad(e);
    each_number_field([this](const NumberField& f) {
        if (QLineEdit* e = edit(f.id)) wants_digit_pad(e);
    });
    loaded_ = false;
    FillPluList();
    FillPictureList();
    CColorButton2::SubclassWithColors(kPictureButtonId, this, plu::kPictureColour, plu::kPictureColour,
                                      plu::kPictureColour, plu::kPictureEdge);
    BlankFields();
    set_buttons(false);
}

void CPluMaintDlg::FillPluList() {
    using namespace plu;
    // Rows and columns are both removed first, so a second fill does not add its columns to the
    // old ones.
    plu_list_->clear();
    plu_list_->setColumnCount(0);
    plu_list_->AddColumn("PLU# ", 0);
    plu_list_->AddColumn("PLU Name", 1);
    const int entries = server_.index_count < kIndexCountTooSmall ? kIndexEntriesAtMost : server_.index_count;
    if (server_.tables) {
        for (int n = 1; n <= entries; ++n) {
            // Zeroed on every round, so a read that puts nothing here counts as an entry without a
            // code and is skipped.
            std::uint8_t entry[kIndexEntrySize] = {};
            access_record_table(*server_.tables, kTableRead, n, kIndexTable, entry);
            // The end mark is tested on the first byte alone: 0x80 and above cannot be an ASCII
            // digit of a number.
            if (entry[0] >= kIndexEnd) break;
            // An entry without a code is no PLU to list.
            if (entry[0] == 0) continue;
            // The entry's texts carry no end mark, so the sizes bound them; the name starts right
            // after the five bytes of the number.
            const std::string code(reinterpret_cast<const char*>(entry), kNumberSize);
            const std::string name(reinterpret_cast<const char*>(entry + kIndexName), kShortNameShown);
            add_plu_row(code, name);
        }
    }
    widen_columns(*plu_list_);
}

int CPluMaintDlg::add_plu_row(const std::string& number, const std::string& name) {
    const int at = plu::sorted_position(*plu_list_, number, true);
    plu_list_->SetItem(at, 0, number);
    plu_list_->SetItem(at, 1, name);
    return at;
}

void CPluMaintDlg::FillPictureList() {
    using namespace plu;
    picture_list_->clear();
    picture_list_->setColumnCount(0);
    picture_list_->AddColumn("Bitmap Files    ", 0);
    picture_list_->SetItem(0, 0, kNoBitmap);
    // Slots count from 1, and the names are indexed by the slot itself, so element 0 is passed
    // over.
    for (int n = 1; n <= kKeyBitmaps; ++n) {
        const std::string& name = server_.picture_names[static_cast<std::size_t>(n)];
        if (name.empty()) continue;
        picture_list_->SetItem(sorted_position(*picture_list_, name, false), 0, name);
    }
    // "NO BITMAP" goes in first and is kept in the list's order too.
    const int none = [this] {
        // Searched by its text because the names sorted in before it have moved it from row 0.
        for (int r = 0; r < picture_list_->count(); ++r)
            if (picture_list_->text(r, 0) == kNoBitmap) return r;
        return -1;
    }();
    if (none >= 0) {
        // Taking an item out of a tree widget hands it to the caller, so it has to be deleted
        // here.
        QTreeWidgetItem* item = picture_list_->takeTopLevelItem(none);
        delete item;
        picture_list_->SetItem(sorted_position(*picture_list_, kNoBitmap, false), 0, kNoBitmap);
    }
    widen_columns(*picture_list_);
}

// Leaves the number alone, and also fields such as the reference and the bitmap. ShowItemLayout
// calls this while a number is being shown, so clearing the number here would lose it.
void CPluMaintDlg::BlankFields() {
    using namespace plu;
    for (int id :
         {kClassId, kLongNameId, kShortNameId, kSellLimitId, kTaxId, kDepartmentId, kCategoryId, kModToModId})
        set_text(id, "");
    for (int id : kPriceIds) set_text(id, "");
    for (int id : kPopupIds) set_text(id, "");
    for (int id : kDiscountIds) set_text(id, "");
}

void CPluMaintDlg::set_buttons(bool enabled) {
    button(kAcceptButtonId)->SetEnabled(enabled);
    button(kDeleteButtonId)->SetEnabled(enabled);
}

void CPluMaintDlg::focus_number() {
    // Qt can deliver the focus event inside setFocus, so the flag has to be up around the call.
    // Otherwise OnPluNumberFocus would take this for the person coming back to the number and drop
    // new_record_ and not_found_.
    own_focus_ = true;
    if (QLineEdit* e = edit(kNumberId)) {
        e->setFocus();
        e->selectAll();
    }
    own_focus_ = false;
}

void CPluMaintDlg::drop_picture() {
    picture_->FreeImages();
    picture_->update();
}

void CPluMaintDlg::show_picture(int slot) {
    const QImage* image = server_.pictures ? server_.pictures->Picture(slot) : nullptr;
    // A slot without a picture leaves the button as it is; ShowRecord has emptied it by then.
    if (!image) return;
    picture_->SetImage(QPixmap::fromImage(*image), picture_->width() - 1, picture_->height() - 5);
}

void CPluMaintDlg::ClearForm() {
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->clear();
    drop_picture();
    set_buttons(false);
    // With this down Accept and Delete do nothing, and leaving the number for the short name looks
    // a number up again. The image itself is not reset here.
    loaded_ = false;
    focus_number();
}

// ---- the layouts ----

void CPluMaintDlg::set_enabled(int id, bool enabled) {
    if (QLineEdit* e = edit(id)) e->setEnabled(enabled);
}

// Records what the layout wants of a label and shows it only if its edit shows too. The wish is
// kept even when the label stays hidden, so the label can come back together with the edit.
void CPluMaintDlg::show_label(int id, bool shown) {
    labels_wanted_[id] = shown;
    // A label beside a hidden field goes with it.
    int field = 0;
    if (id == kTaxLabelId) field = plu::kTaxId;
    for (int d = 0; d < 7; ++d)
        if (id == plu::kDayLabelIds[d] || id == plu::kDiscountLabelIds[d]) field = plu::kDiscountIds[d];
    const QLineEdit* e = field ? edit(field) : nullptr;
    // isHidden tells whether the edit itself was hidden; isVisible would also be false for every
    // field before the dialog is on the screen.
    if (QLabel* l = label(id)) l->setVisible(shown && (!e || !e->isHidden()));
}

// Shows or hides an edit together with what names it. Most captions simply follow, but the tax,
// discount and day labels depend on the layout as well, so they go through show_label with the
// wish recorded last.
void CPluMaintDlg::set_shown(int id, bool shown) {
    QLineEdit* e = edit(id);
    if (!e) return;
    e->setVisible(shown);
    const auto c = captions_.find(id);
    if (c != captions_.end() && id != plu::kTaxId) c->second->setVisible(shown);
    if (id == plu::kTaxId) show_label(kTaxLabelId, labels_wanted_[kTaxLabelId]);
    for (int d = 0; d < 7; ++d) {
        if (id != plu::kDiscountIds[d]) continue;
        show_label(plu::kDayLabelIds[d], labels_wanted_[plu::kDayLabelIds[d]]);
        show_label(plu::kDiscountLabelIds[d], labels_wanted_[plu::kDiscountLabelIds[d]]);
    }
}

void CPluMaintDlg::set_state(int id, bool enabled, bool shown) {
    set_enabled(id, enabled);
    set_shown(id, shown);
}

// The layout for numbers that begin with 9: one price, with no pop-ups or discounts to type. It
// sets only the fields it names; the others keep the state that the layout before left them in.
void CPluMaintDlg::ShowSpecialLayout() {
    using namespace plu;
    for (int id : {kNumberId, kTaxId, kDepartmentId, kCategoryId, kPriceIds[0], kLongNameId, kShortNameId})
        set_enabled(id, true);
    for (int id : {kPriceIds[1], kPriceIds[2], kPriceIds[3], kSellLimitId, kModToModId})
        set_enabled(id, false);
    for (int id : kPopupIds) set_enabled(id, false);
    for (int id : kDiscountIds) set_enabled(id, false);
    for (int id : {kBitmapId, kTaxId, kDepartmentId, kCategoryId, kPriceIds[0]}) set_shown(id, true);
    for (int id : {kReferenceId, kRestrictId, kHoldId, kModToModId}) set_shown(id, false);
    if (QLabel* l = label(kTaxLabelId)) l->setText(QStringLiteral("Tax Code"));
    show_label(kTaxLabelId, true);
}

void CPluMaintDlg::ShowGroupLayout() {
    using namespace plu;
    for (int id : {kNumberId, kLongNameId, kShortNameId}) set_enabled(id, true);
    // These are disabled as well as hidden, so a rule that brings one back has to set both, as
    // ApplyFieldRules does through set_state.
    std::vector<int> off{kTaxId, kDepartmentId, kCategoryId, kSellLimitId, kModToModId};
    off.insert(off.end(), std::begin(kPriceIds), std::end(kPriceIds));
    off.insert(off.end(), std::begin(kPopupIds), std::end(kPopupIds));
    off.insert(off.end(), std::begin(kDiscountIds), std::end(kDiscountIds));
    for (int id : off) set_state(id, false, false);
    for (int id : {kClassId, kCallId, kTypeId, kHoldId, kBitmapId, kRestrictId, kEnforceId, kReferenceId})
        set_shown(id, false);
    // The tax label's text is removed here; the special and item layouts put it back when they
    // bring the field in.
    if (QLabel* l = label(kTaxLabelId)) l->clear();
    // Cleared for every group first; ApplyFieldRules turns the day labels on again for a
    // one-character number.
    for (int id : kDayLabelIds) show_label(id, false);
}

void CPluMaintDlg::ShowItemLayout() {
    using namespace plu;
    // The values go before the fields are opened, and the short name goes with them, so whoever
    // asks for this layout has to fill the form afterwards.
    BlankFields();
    std::vector<int> on{kNumberId,    kTaxId,      kDepartmentId, kCategoryId,
                        kSellLimitId, kLongNameId, kShortNameId};
    on.insert(on.end(), std::begin(kPriceIds), std::end(kPriceIds));
    on.insert(on.end(), std::begin(kPopupIds), std::end(kPopupIds));
    on.insert(on.end(), std::begin(kDiscountIds), std::end(kDiscountIds));
    for (int id : on) set_enabled(id, true);
    // Mod To Mod stays visible in this layout but cannot be typed; the loop below shows it with
    // the rest.
    set_enabled(kModToModId, false);
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        if (control_id(e) != kNumberId) set_shown(control_id(e), true);
    }
    if (QLabel* l = label(kTaxLabelId)) l->setText(QStringLiteral("Tax Code"));
    show_label(kTaxLabelId, true);
    for (int id : kDayLabelIds) show_label(id, false);
    for (int id : kDiscountLabelIds) show_label(id, true);
}

// The prices' and the schedule's headings stand over fields that show.
void CPluMaintDlg::show_headings() {
    auto any_shown = [this](const auto& ids) {
        return std::any_of(std::begin(ids), std::end(ids), [this](int id) { return !edit(id)->isHidden(); });
    };
    prices_heading_->setVisible(any_shown(plu::kPriceIds));
    schedule_heading_->setVisible(any_shown(plu::kDiscountIds));
}

// Chooses the layout by the number's characters. "90001" is special. "12345" and "12304" are
// items. A 0 or blank in the second or third place, or a blank in the fourth or fifth, makes a
// group: "10234", "12034", "12". It needs the number and short name in their edits and the record
// in `image_`.
void CPluMaintDlg::ApplyFieldRules() {
    using namespace plu;
    const std::string p = text(kNumberId);
    const std::string s = text(kShortNameId);
    if (p.empty()) return;
    // Places past the end count as blanks, so "12" is judged like the number filled out to five.
    auto at = [&p](std::size_t i) { return i < p.size() ? p[i] : ' '; };
    if (at(0) == '9') {
        ShowSpecialLayout();
        return;
    }
    for (int id : {kNumberId, kLongNameId, kShortNameId}) set_enabled(id, true);
    if (at(1) == '0' || at(2) == '0' || at(1) == ' ' || at(2) == ' ' || at(3) == ' ' || at(4) == ' ') {
        ShowGroupLayout();
        // A number of one character, such as "1", uses the seven discount fields as days: the
        // labels Day 1 to Day 7 replace the discount names.
        if (at(1) == ' ') {
            for (int id : kDiscountIds) set_state(id, true, true);
            set_enabled(kModToModId, false);
            for (int d = 0; d < 7; ++d) {
                if (QLabel* l = label(kDayLabelIds[d])) l->setText(QString::fromLatin1("Day %1").arg(d + 1));
                show_label(kDayLabelIds[d], true);
                show_label(kDiscountLabelIds[d], false);
            }
        }
        // A group number that fills all five places, such as "10234", gets its first price and Mod
        // To Mod back.
        if (at(4) != ' ') {
            set_state(kPriceIds[0], true, true);
            set_state(kModToModId, true, true);
            std::string trimmed = s;
            trimmed.erase(trimmed.find_last_not_of(' ') + 1);
            // This name opens the discount fields. It begins with '*' too, so the branch further
            // down still hides the price, Prompt Mods and Mod To Mod.
            if (trimmed == "*Dsc") {
                for (int id : kDiscountIds) set_state(id, true, true);
            }
            if (!s.empty() && s[0] == '&') {
                // Taken from the image and not from the edit, because show_image applies these
                // rules before it fills the number fields.
                const auto department =
                    static_cast<std::int16_t>(platform::get_u16(image_.data() + kDepartment));
                // The department can be typed only while the record holds none; a positive one is
                // shown but locked.
                set_state(kDepartmentId, department <= 0, true);
                for (int id : {kPriceIds[0], kPromptModsId, kModToModId}) set_shown(id, false);
            } else if (!s.empty() && s[0] == '*') {
                for (int id : {kPriceIds[0], kPromptModsId, kModToModId}) set_shown(id, false);
            }
        }
        return;
    }
    ShowItemLayout();
}

// ---- showing and reading a record ----

void CPluMaintDlg::show_image(const std::string& number) {
    using namespace plu;
    // The order counts: the rules read the number and the short name, so both go in first, and the
    // remaining fields are filled only after the layout is settled.
    set_text(kNumberId, number_text(number));
    shown_short_name_ = field(image_, kShortName, kShortNameShown);
    set_text(kShortNameId, shown_short_name_);
    ApplyFieldRules();
    show_headings();
    set_text(kLongNameId, field(image_, kLongName, kLongNameSize));
    // Set a second time because the item layout blanks the short name along with the other fields.
    set_text(kShortNameId, shown_short_name_);
    char t[32];
    each_number_field([&](const NumberField& f) {
        const std::uint8_t* at = image_.data() + f.offset;
        switch (f.kind) {
            case Kind::kAmount:
                // 1250 cents show as "   12.50"; typed_cents drops the leading blanks when the
                // text is read back.
                std::snprintf(t, sizeof t, "%8.2f", static_cast<std::int32_t>(platform::get_u32(at)) / 100.0);
                break;
            case Kind::kPopup:
                // Only the first two bytes of the four-byte slot are shown, as a signed number.
                std::snprintf(t, sizeof t, "%d", static_cast<std::int16_t>(platform::get_u16(at)));
                break;
            case Kind::kTax: {
                const auto v = static_cast<std::int16_t>(platform::get_u16(at));
                // A code outside 0 to 5 shows as 0, and since Accept reads the edit, 0 is then
                // what it writes.
                std::snprintf(t, sizeof t, "%d", v >= 0 && v <= 5 ? v : 0);
                break;
            }
            case Kind::kWord:
                std::snprintf(t, sizeof t, "%d", static_cast<std::int16_t>(platform::get_u16(at)));
                break;
        }
        set_text(f.id, t);
    });
    const auto slot = static_cast<std::int16_t>(platform::get_u16(image_.data() + kPicture));
    if (slot >= 1 && slot <= 99) {
        show_picture(slot);
    } else {
        drop_picture();
    }
    // Raised only here, once `image_` and the fields agree; Accept and Delete rely on that.
    loaded_ = true;
    set_buttons(true);
    focus_number();
}

void CPluMaintDlg::ShowRecord(const std::string& number) {
    // The form is emptied without dropping what the image holds.
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->clear();
    drop_picture();
    show_image(number);
}

CPluMaintDlg::Read CPluMaintDlg::read_record(const std::string& number) {
    using namespace plu;
    // Only the key of this image is used, so it is built exactly as a new record's key would be.
    const Record asked = new_image(number);
    std::uint8_t request[2 + kKeySize];
    // The request is 24 bytes: the mode word, then the 22 bytes of the key.
    platform::put_u16(request, kReadMode);
    std::memcpy(request + 2, asked.data(), kKeySize);
    std::uint8_t head[5] = {};
    std::uint8_t reply[kReplyLimit] = {};
    const int got = server_.link ? server_.link->FSRequest1(kFunctionRead, sizeof request, request, head,
                                                            reply, kReplyLimit)
                                 : -1;
    // `image_` is untouched on both failing returns; the caller decides what replaces it.
    if (got < 0) return Read::kNoAnswer;
    // Only the whole record of the key asked for is taken; anything else is no record of it.
    if (got != static_cast<int>(kRecordSize) || std::memcmp(reply, asked.data(), kKeySize) != 0)
        return Read::kNotOnFile;
    std::memcpy(image_.data(), reply, kRecordSize);
    return Read::kRecord;
}

void CPluMaintDlg::ReadAndShow(const std::string& number) {
    switch (read_record(number)) {
        case Read::kRecord:
            ShowRecord(number);
            break;
        case Read::kNotOnFile:
            // A number not on file is shown as an empty record. Its record number is 0, so Delete
            // refuses it, while Accept can store it.
            image_ = plu::new_image(number);
            ShowRecord(number);
            break;
        case Read::kNoAnswer:
            // The previous record is dropped from memory too, so it cannot pass for the one that
            // was asked for.
            image_ = plu::new_image("");
            show_message_box(this, "No answer from the server: the PLU is NOT read", MessageBoxStyle::kOk);
            ClearForm();
            break;
    }
}

void CPluMaintDlg::OnPluListClick(int row) {
    // The index of an item that is not at the top level is -1, which ends here.
    if (row < 0 || row >= plu_list_->count()) return;
    const int first = plu_list_->GetSelectedItem();
    // The selected row wins over the one reported by the click.
    if (first >= 0) row = first;
    plu_list_->ClearSelection();
    clicked_number_ = plu::number_text(plu_list_->text(row, 0));
    // The record has a row already, so a later Accept must not add another.
    new_record_ = false;
    not_found_ = false;
    ReadAndShow(clicked_number_);
}

// The look-up by typed number ends here when the number is listed. Unlike a click it leaves the
// row selected and in view; the row must exist.
void CPluMaintDlg::LoadListedPlu(int row) {
    plu_list_->SelectItem(row);
    plu_list_->scrollToItem(plu_list_->topLevelItem(row));
    ReadAndShow(plu::number_text(plu_list_->text(row, 0)));
}

// Compares whole texts, so the number has to be filled out to five places like the list's own; -1
// means it is not listed.
int CPluMaintDlg::list_row_of(const std::string& number) const {
    for (int r = 0; r < plu_list_->count(); ++r)
        if (plu_list_->text(r, 0) == number) return r;
    return -1;
}

// ---- a typed number ----

void CPluMaintDlg::OnPluNumberFocus() {
    // Only a person's return to the number ends a started new record or a question already
    // answered; the form's own focus moves pass by.
    if (own_focus_) return;
    new_record_ = false;
    not_found_ = false;
}

// Looks up the number just typed once the focus has moved on to the short name. A listed number is
// read from the server; for any other the person is asked whether to start a new record.
void CPluMaintDlg::OnShortNameFocus() {
    if (loaded_) return;
    std::string typed = text(kNumberId);
    if (typed.empty()) return;
    if (typed.size() < plu::kNumberSize) {
        // Trimmed and filled out again so that "12" and "12 " both match the same five-place row.
        typed.erase(typed.find_last_not_of(' ') + 1);
        typed = plu::padded(typed, plu::kNumberSize);
    }
    const int row = list_row_of(typed);
    if (row >= 0) {
        plu_list_->setFocus();
        LoadListedPlu(row);
        return;
    }
    // Raised before the box opens, so a focus event that arrives while it is up does not ask a
    // second time.
    if (!not_found_) {
        not_found_ = true;
        // The box answers 6 for Yes; any other answer counts as No.
        if (show_message_box(this, plu::kNotInList, MessageBoxStyle::kYesNo) != 6) {
            // No: nothing is started; the number may be typed again.
            not_found_ = false;
            focus_number();
            return;
        }
    }
    StartNewRecord(typed);
    // This ends with the focus on the number, so the short name is given it again below, with
    // own_focus_ up to keep that from starting another look-up.
    ShowRecord(typed);
    new_record_ = true;
    own_focus_ = true;
    if (QLineEdit* e = edit(kShortNameId)) {
        e->setFocus();
        e->selectAll();
    }
    own_focus_ = false;
}

void CPluMaintDlg::StartNewRecord(const std::string& number) {
    // Only Accept writes it: a record left with Clear or EXIT is never on file.
    image_ = plu::new_image(plu::number_text(number));
    // Tells Accept to add a row to the list once the record is stored.
    new_record_ = true;
    not_found_ = false;
    if (QLineEdit* e = edit(kShortNameId)) e->selectAll();
}

// ---- Accept, Delete, the pictures, Help ----

bool CPluMaintDlg::write_record() {
    // Sends `image_` as it stands, so callers put their record there first and restore the old one
    // when this returns false. Any reply that is not negative counts as success.
    std::uint8_t head[5] = {};
    std::uint8_t reply[plu::kReplyLimit];
    if (!server_.link) return false;
    return server_.link->FSRequest1(plu::kFunctionWrite, static_cast<std::uint16_t>(image_.size()),
                                    image_.data(), head, reply, sizeof reply) >= 0;
}

void CPluMaintDlg::OnAccept() {
    using namespace plu;
    if (!loaded_) return;
    // Work goes on in a copy: bytes that no field covers are kept, and a refused amount leaves
    // `image_` unchanged.
    Record r = image_;
    const std::string number = number_text(text(kNumberId));
    put_field(r, kNumber, number, kNumberSize);
    put_field(r, kLongName, text(kLongNameId), kLongNameSize);
    // The form shows a short name's first characters only: untouched, the stored one stays whole.
    if (text(kShortNameId) != shown_short_name_) put_field(r, kShortName, text(kShortNameId), kShortNameSize);
    TypedAmount amounts = TypedAmount::kCents;
    each_number_field([&](const NumberField& f) {
        std::uint8_t* at = r.data() + f.offset;
        const std::string t = text(f.id);
        switch (f.kind) {
            case Kind::kAmount: {
                std::int32_t cents = 0;
                const TypedAmount typed = typed_cents(t, cents);
                // Only the first fault is kept for the message; the walk goes on, but the copy it
                // fills is then thrown away.
                if (typed != TypedAmount::kCents && amounts == TypedAmount::kCents) amounts = typed;
                platform::put_u32(at, static_cast<std::uint32_t>(cents));
                break;
            }
            case Kind::kPopup:
                // The upper half of the four bytes is cleared: -1 is stored as 65535, which
                // show_image reads back as -1 from the first two bytes.
                platform::put_u32(at, static_cast<std::uint32_t>(typed_integer(t)) & 0xFFFFu);
                break;
            case Kind::kTax:
            case Kind::kWord:
                platform::put_u16(at, static_cast<std::uint16_t>(typed_integer(t)));
                break;
        }
    });
    if (amounts != TypedAmount::kCents) {
        show_message_box(
            this,
            amounts == TypedAmount::kTooLarge
                ? "Amount too large: the PLU is NOT saved"
                : "An amount is digits and one point, two decimals at most: the PLU is NOT saved",
            MessageBoxStyle::kOk);
        return;
    }
    // The number that came with the read is replaced by 0, so this write stores and cannot be
    // taken for a delete.
    platform::put_u16(r.data() + kRecordNumber, 0);
    const Record before = image_;
    image_ = r;
    if (!write_record()) {
        image_ = before;
        show_message_box(this, "No answer from the server: the PLU is NOT saved", MessageBoxStyle::kOk);
        return;
    }
    // This has to come before ClearForm, which empties the short name that the row is made from.
    if (new_record_) {
        // The new PLU's row shows in the list.
        const int row =
            add_plu_row(number, padded(text(kShortNameId).substr(0, kShortNameShown), kShortNameShown));
        plu_list_->scrollToItem(plu_list_->topLevelItem(row));
    }
    new_record_ = false;
    ClearForm();
    // Sent only after a write that succeeded.
    NotifyPluSaved();
}

void CPluMaintDlg::NotifyPluSaved() {
    std::uint8_t head[5] = {};
    std::uint8_t reply[plu::kPluSavedReplyLimit];
    // The answer is not looked at: the record is already stored, and there is nothing here to
    // undo.
    if (server_.link) server_.link->FSRequest1(plu::kFunctionPluSaved, 0, nullptr, head, reply, sizeof reply);
}

void CPluMaintDlg::OnDelete() {
    using namespace plu;
    if (!loaded_) return;
    const auto number = static_cast<std::int16_t>(platform::get_u16(image_.data() + kRecordNumber));
    // A record that did not come from the server has no number to delete by (a negated 0
    // would store it).
    if (number <= 0) {
        show_message_box(this, "This PLU is not on file: nothing to delete", MessageBoxStyle::kOk);
        return;
    }
    Record r = image_;
    // Record number 57 goes out as -57, the word 0xFFC7; the rest of the record is sent unchanged.
    platform::put_u16(r.data() + kRecordNumber, static_cast<std::uint16_t>(-number));
    const Record before = image_;
    image_ = r;
    if (!write_record()) {
        // The positive number comes back with the old image, so Delete can be pressed again.
        image_ = before;
        show_message_box(this, "No answer from the server: the PLU is NOT deleted", MessageBoxStyle::kOk);
        return;
    }
    ClearForm();
}

// Puts the chosen picture on the button and its slot in the bitmap field; the record itself
// changes only at Accept.
void CPluMaintDlg::OnPictureListClick(int row) {
    if (row < 0 || row >= picture_list_->count()) return;
    const std::string name = picture_list_->text(row, 0);
    const auto dot = name.find('.');
    if (dot == std::string::npos) {
        drop_picture();
        if (loaded_) set_text(plu::kBitmapId, "0");
        return;
    }
    // The slot is the number after the first point of the name: "COLA.012" gives 12.
    const std::int64_t n = plu::typed_integer(std::string_view(name).substr(dot + 1));
    // A name with no number from 1 to 99 after its point changes nothing, neither the picture nor
    // the field.
    if (n < 1 || n > 99) return;
    show_picture(static_cast<int>(n));
    set_text(plu::kBitmapId, std::to_string(n));
}

void CPluMaintDlg::OnHelp() {
    CHelpFileDlg viewer(this);
    // The file name has to be set before OnInitDialog and the modal run that follow.
    viewer.set_file_name(plu::kHelpPage);
    viewer.OnInitDialog();
    run_modal(viewer);
    focus_number();
}

bool CPluMaintDlg::eventFilter(QObject* watched, QEvent* event) {
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (e) select_on_entry(*e, *event);
    if (e && event->type() == QEvent::FocusIn) {
        const int id = control_id(e);
        if (id == kNumberId) OnPluNumberFocus();
        // The form's own move to the short name is left out, or starting a new record would at
        // once look its number up again.
        if (id == kShortNameId && !own_focus_) {
            // After the focus has moved: the look-up may ask with a box. The focus that a box
            // gives back on closing, then moved on, looks nothing up.
            QMetaObject::invokeMethod(
                this,
                [this, e] {
                    if (e->hasFocus()) OnShortNameFocus();
                },
                Qt::QueuedConnection);
        }
    }
    // The event is passed on in every case, so the edits still handle their focus and keys as
    // usual.
    return FormDialog::eventFilter(watched, event);
}

void CPluMaintDlg::keyPressEvent(QKeyEvent* event) {
    // Enter goes on to the next field, as Tab does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning here keeps Enter from the base dialog, where Qt would press the default
        // button.
        focusNextChild();
        return;
    }
    FormDialog::keyPressEvent(event);
}

}  // namespace pos::shell
