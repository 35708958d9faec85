/*
 * Edits numbered tables of preset keys, each held as three pages on the file server: item numbers
 * in pages '1' and '2', colours in page '4'. Choosing a group row in the list makes start_table
 * set table_, and BuildGrid reads the pages and draws one half of the table. After that, list,
 * colour and Delete choices only set a mode, which EditPresetButton applies to the touched cell,
 * in the page images and in panel_. SaveTable writes the images back, while OnShow hands panel_ to
 * the key screen's own grid, borrowed until Back, Exit or destruction. A table_ of 0 means no
 * table is loaded, and nothing is then read or saved.
 */
#include "terminal/dialogs/preset_mask_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/byte_order.h"
#include "common/records/record_table.h"
#include "common/hostlink/ctsock.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/colour_button2.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "terminal/shell/window/message_box.h"
#include "terminal/shell/window/report_list_ctrl.h"

namespace pos::shell {

namespace {
namespace preset_mask {

// Red goes in the lowest byte and blue in the third, so rgb(255, 0, 0) is 255, the same value as
// kBlankColour.
constexpr ColourRef rgb(int r, int g, int b) {
    return static_cast<ColourRef>(r | g << 8 | b << 16);
}

constexpr ColourRef kWhite = rgb(255, 255, 255);
constexpr ColourRef kNearBlack = rgb(1, 1, 1);
// A blank cell: red on red.
constexpr ColourRef kBlankColour = 255;
// A number into kColours counted from 1, so 9 is the entry {rgb(200, 0, 0), kWhite}.
constexpr int kEmptyColour = 9;

// Each pair is a key's face and text colour. Page '4' stores the position counted from 1, so
// reordering or removing entries would recolour the tables already saved.
constexpr PresetColour kColours[] = {
    {rgb(223, 184, 128), kNearBlack}, {rgb(255, 255, 255), kNearBlack}, {rgb(1, 1, 1), kWhite},
    {rgb(128, 128, 128), kWhite},     {rgb(192, 192, 192), kNearBlack}, {rgb(255, 255, 0), kNearBlack},
    {rgb(128, 128, 0), kWhite},       {rgb(255, 0, 0), kWhite},         {rgb(200, 0, 0), kWhite},
    {rgb(0, 0, 255), kWhite},         {rgb(0, 0, 128), kWhite},         {rgb(0, 255, 255), kNearBlack},
    {rgb(0, 128, 128), kWhite},       {rgb(0, 255, 0), kNearBlack},     {rgb(255, 255, 195), kNearBlack},
    {rgb(255, 0, 255), kWhite},       {rgb(231, 142, 23), kWhite},
};

constexpr std::size_t kKeySize = 22;
// The entries of a page start right after its 22-byte key. Fifty 4-byte items or a hundred 2-byte
// colours both end at byte 222, clear of the record number at 256.
constexpr std::size_t kData = 22;
constexpr std::size_t kRecordNumber = 256;
constexpr int kNotOnFile = 10;  // a reply of this many bytes or fewer holds no page
constexpr std::uint16_t kFunctionRead = 2;
constexpr std::uint16_t kFunctionWrite = 9;
constexpr std::uint16_t kReadMode = 1;
constexpr int kWriteReplyLimit = 2;

// The PLU index: memory table 4, 16-byte entries from 1; an entry whose first byte is 0x80 or
// above ends it.
constexpr int kIndexTable = 4;
constexpr int kIndexEntrySize = 16;
// Limits the list only; item_name searches the index over its full record count.
constexpr int kListEntries = 3350;
constexpr std::size_t kCodeLength = 5;
constexpr std::size_t kName = 5;
constexpr std::size_t kNameLength = 8;
// Two bytes, the last of the 16-byte entry; for a name starting with '&' they hold the number
// shown in the Dept column.
constexpr std::size_t kGroup = 14;
constexpr std::uint8_t kEndMark = 0x80;

// The panel table: 19-byte entries, unit 10 x grid row + grid column.
constexpr std::size_t kEntrySize = 19;
constexpr std::size_t kEntryCaption = 1;
constexpr std::size_t kEntryCaptionSize = 10;
// Face and text colours take 4 bytes each, at 11 to 14 and 15 to 18, and so fill the 19-byte entry
// to its end.
constexpr std::size_t kEntryFace = 11;
constexpr std::size_t kEntryText = 15;

constexpr char kBlankCaption[] = "          ";
// Page '4' must be among them on both reading and saving, since it alone holds the colours.
constexpr char kPages[] = {'1', '2', '4'};

struct Button {
    int id;
    const char* caption;
};
constexpr Button kButtons[] = {
    {CPresetMaskDlg::kHalfId, "LEFT"}, {CPresetMaskDlg::kSaveId, "SAVE"},
    {CPresetMaskDlg::kShowId, "Show"}, {CPresetMaskDlg::kDeleteId, "Delete"},
    {CPresetMaskDlg::kBackId, "Back"}, {CPresetMaskDlg::kExitId, "Exit"},
    {CPresetMaskDlg::kHelpId, "Help"},
};
constexpr ColourRef kButtonFace = 0xC0C0C0;

// The item and colour slots of a grid cell: grid row a (0-4) is the key a of a table row, plus
// 5 on the right half; grid column b (0-9) is the table row.
struct Slots {
    // The item is counted within its page, 0 to 49, while the colour is counted over the whole
    // table, 0 to 99, because page '4' covers both item pages.
    char item_page;
    std::size_t item;
    std::size_t colour;
};
// Grid row 2, column 7 on the right half gives key 7, so the item is entry 10 * 2 + 7 = 27 of page
// '2' and the colour is entry 77 of page '4'. The caller keeps row and column inside the grid;
// nothing is checked here.
Slots slots_of(int row, int column, bool right) {
    const int key = row + (right ? 5 : 0);
    const bool upper = column < 5;
    return {upper ? '1' : '2', static_cast<std::size_t>(10 * (upper ? column : column - 5) + key),
            static_cast<std::size_t>(10 * column + key)};
}

std::int32_t item_at(const CPresetMaskDlg::Page& p, std::size_t entry) {
    return static_cast<std::int32_t>(platform::get_u32(p.data() + kData + 4 * entry));
}
void put_item(CPresetMaskDlg::Page& p, std::size_t entry, std::int32_t v) {
    platform::put_u32(p.data() + kData + 4 * entry, static_cast<std::uint32_t>(v));
}
// The stored 16 bits are read as signed, so 0xFFFF comes back as -1, which preset_colour turns
// into the empty colour.
int colour_at(const CPresetMaskDlg::Page& p, std::size_t entry) {
    return static_cast<std::int16_t>(platform::get_u16(p.data() + kData + 2 * entry));
}
void put_colour(CPresetMaskDlg::Page& p, std::size_t entry, int v) {
    platform::put_u16(p.data() + kData + 2 * entry, static_cast<std::uint16_t>(v));
}

std::string chars(const std::uint8_t* p, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}

// The name's first 8 characters and two blanks: a key's caption.
std::string key_caption(std::string_view name) {
    // Cut and padded to exactly 10 characters, because EditPresetButton copies that many bytes
    // from the result: "Tea" becomes "Tea" and seven blanks.
    std::string c(name.substr(0, kNameLength));
    c.resize(kEntryCaptionSize, ' ');
    return c;
}

}  // namespace preset_mask
}  // namespace

// Numbers count from 1. Anything outside the table gives colour 9, which covers the 0 found in
// every entry of a newly made page '4'.
PresetColour preset_colour(int number) {
    if (number < 1 || number > static_cast<int>(std::size(preset_mask::kColours)))
        number = preset_mask::kEmptyColour;
    return preset_mask::kColours[number - 1];
}

CPresetMaskDlg::CPresetMaskDlg(QWidget* parent, PresetKeyScreen key_screen)
    : FormDialog(parent, kFormId, "CPresetMaskDlg", ""), key_screen_(std::move(key_screen)) {
    using namespace preset_mask;
    // No caption: the editor and its grid stand over the key screen as one panel.
    setWindowFlag(Qt::FramelessWindowHint, true);
    // The list, status line and buttons sit on a widget of their own, so that the dialog can be
    // narrowed to it when Show hides the editor's grid.
    form_ = new QWidget(this);
    list_ = new CReportListCtrl(form_);
    set_control_id(list_, kListId);
    connect(list_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { OnListClick(list_->indexOfTopLevelItem(item)); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { OnListDoubleClick(list_->indexOfTopLevelItem(item)); });

    status_ = new CBtnEnh(form_);
    set_control_id(status_, kStatusId);
    status_->SetCaptionEx("", colour::kBlack, rgb(255, 255, 180));
    status_->setMinimumHeight(32);

    auto* buttons = new QGridLayout;
    int n = 0;
    for (const auto& b : kButtons) {
        auto* button = new CBtnEnh(form_);
        set_control_id(button, b.id);
        button->SetCaptionEx(b.caption, colour::kBlack, kButtonFace);
        button->setMinimumSize(70, 40);
        // Two buttons to a row in the order of kButtons: the third, Show, has n = 2 and lands in
        // row 1, column 0.
        buttons->addWidget(button, n / 2, n % 2);
        ++n;
    }
    // The handlers can be attached only now, since button() finds a button by the id given to it
    // in the loop above.
    button(kHalfId)->on_click = [this] { OnLeftRight(); };
    button(kSaveId)->on_click = [this] { SaveTable(); };
    button(kShowId)->on_click = [this] { OnShow(); };
    button(kDeleteId)->on_click = [this] { OnDelete(); };
    button(kBackId)->on_click = [this] { OnBack(); };
    button(kExitId)->on_click = [this] { OnExit(); };
    button(kHelpId)->on_click = [this] { OnHelp(); };

    auto* colours = new QVBoxLayout;
    colours->setSpacing(1);
    for (std::size_t i = 0; i < kColourIds.size(); ++i) {
        auto* b = new CColorButton2(form_);
        set_control_id(b, kColourIds[i]);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(36, 20);
        // Captured by value in the click handler, so each button keeps its own number, counted
        // from 1 as in kColours.
        const int number = static_cast<int>(i) + 1;
        connect(b, &QAbstractButton::clicked, this, [this, number] { SelectColour(number); });
        colours->addWidget(b, 1);
    }

    auto* left = new QVBoxLayout;
    left->addWidget(list_, 1);
    left->addWidget(status_);
    left->addLayout(buttons);
    auto* layout = new QHBoxLayout(form_);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(left, 1);
    layout->addLayout(colours);

    // Static, so that the reference passed to the grid when the key screen has no pictures stays
    // valid after this constructor returns.
    static const KeyPictures no_pictures;
    grid_ = new CButtonGridDlg(key_screen_.screen, this, {},
                               key_screen_.pictures ? *key_screen_.pictures : no_pictures);
}

// Covers closings that do not pass through OnExit. Qt deletes the children of a widget with it, so
// a grid still lent has to get its old parent back first; the key screen's grid must therefore
// still exist here.
CPresetMaskDlg::~CPresetMaskDlg() {
    // The key screen's grid is the key screen's: never deleted with the editor.
    return_key_screen_grid();
}

// Does nothing when the grid is already lent. A second run would record the editor as the grid's
// home and lose the real parent and place.
void CPresetMaskDlg::lend_key_screen_grid() {
    CButtonGridDlg* grid = key_screen_.grid;
    if (!grid || grid_lent_) return;
    // While the editor runs it holds the keyboard and the touches; the key screen's grid takes
    // touches for it as a window of the editor's own, at the place it has on the key screen.
    grid_home_ = grid->parentWidget();
    grid_home_rect_ = grid->geometry();
    // Taken before the parent changes: as a window the grid is placed in screen coordinates, while
    // its geometry so far was relative to the key screen.
    const QPoint at = grid->mapToGlobal(QPoint(0, 0));
    grid->setParent(this, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    grid->move(at);
    grid->setWindowTitle(QStringLiteral("Preset keys"));
    grid_lent_ = true;
}

// Undoes lend_key_screen_grid and may be called at any time, since it returns at once when nothing
// is lent. The grid comes back hidden, as an ordinary child, and its geometry is set after the
// parent because it is relative to that parent.
void CPresetMaskDlg::return_key_screen_grid() {
    CButtonGridDlg* grid = key_screen_.grid;
    if (!grid || !grid_lent_) return;
    grid->hide();
    grid->setParent(grid_home_);
    grid->setGeometry(grid_home_rect_);
    grid_lent_ = false;
}

CBtnEnh* CPresetMaskDlg::button(int id) const {
    return find_control<CBtnEnh>(const_cast<CPresetMaskDlg*>(this), id);
}

// Takes the colour number from 1, not the control id, and gives null for a number without a
// button.
CColorButton2* CPresetMaskDlg::colour_button(int number) const {
    if (number < 1 || number > static_cast<int>(kColourIds.size())) return nullptr;
    return find_control<CColorButton2>(const_cast<CPresetMaskDlg*>(this),
                                       kColourIds[static_cast<std::size_t>(number - 1)]);
}

const CPresetMaskDlg::Page& CPresetMaskDlg::page(char which) const {
    return const_cast<CPresetMaskDlg*>(this)->page_image(which);
}

// Any character other than '2' or '4' gives page '1', so callers must pass one of kPages.
CPresetMaskDlg::Page& CPresetMaskDlg::page_image(char which) {
    if (which == '2') return page2_;
    if (which == '4') return page4_;
    return page1_;
}

// Must run before the other handlers: it creates the grid's panel and sets the two widths that
// Show and Back switch between. With table_ at 0, the BuildGrid call here only blanks the grid and
// reads nothing.
void CPresetMaskDlg::OnInitDialog() {
    using namespace preset_mask;
    table_ = 0;
    right_ = false;
    clear_ = assign_ = colour_ = false;
    key_screen_grid_changed_ = false;

    // The editor at the screen's left edge, its grid right of it with the same top and bottom.
    // The grid is as wide as the key screen's, so that Show, which uncovers that one, shows the
    // table in the same size.
    const ScreenSize s = key_screen_.screen;
    // On a 1024 x 768 screen the form is 409 wide and top is 25, leaving a height of 718. Without
    // a key screen grid wider than 100, the editor's grid gets half the screen, 512.
    const int form_width = std::max(300, s.width * 2 / 5);
    const int grid_width = key_screen_.grid && key_screen_.grid->width() > 100 ? key_screen_.grid->width()
                                                                               : std::max(300, s.width / 2);
    const int top = s.height / 30;
    const int height = s.height - 2 * top;
    setFixedSize(form_width + grid_width, height);
    move(0, top);
    form_->setGeometry(0, 0, form_width, height);
    grid_->CreatePanel({form_width, 0, form_width + grid_width, height});
    // Kept for OnShow, which narrows the dialog to form_width_, and OnBack, which restores
    // full_width_.
    full_width_ = form_width + grid_width;
    form_width_ = form_width;
    if (key_screen_.hide_keypad) key_screen_.hide_keypad();
    grid_->SetEditMode(this);
    assign_ = false;

    FillPluList();
    BuildGrid(true);
    for (int number = 1; number <= static_cast<int>(kColourIds.size()); ++number) {
        const PresetColour c = preset_colour(number);
        if (CColorButton2* b = CColorButton2::SubclassWithColors(
                kColourIds[static_cast<std::size_t>(number - 1)], this, c.face, c.text, c.face, 5)) {
            b->SetText(std::to_string(number));
        }
    }
    button(kHalfId)->SetCaption("LEFT");
    // The keys go to the editor while it runs: its own grid takes the focus.
    grid_->setFocus();
    clear_ = false;
}

void CPresetMaskDlg::FillPluList() {
    using namespace preset_mask;
    list_->clear();
    list_->setColumnCount(0);
    for (const char* caption : {"PLU# ", "PLU Name", "Dept"}) list_->AddColumn(caption, list_->columnCount());
    int j = 0;
    if (key_screen_.tables) {
        std::uint8_t e[kIndexEntrySize];
        for (int n = 1; n <= kListEntries; ++n) {
            // Cleared before each read, so that an entry the read leaves untouched cannot pass for
            // the one before it.
            std::memset(e, 0, sizeof e);
            access_record_table(*key_screen_.tables, kTableRead, n, kIndexTable, e);
            // The end mark stops the scan, whereas an entry with a zero first byte is unused and
            // only skipped.
            if (e[0] >= kEndMark) break;
            if (e[0] == 0) continue;
            const std::string name = chars(e + kName, kNameLength);
            list_->SetItem(j, 0, chars(e, kCodeLength));
            list_->SetItem(j, 1, name);
            if (name[0] == '&') {
                char group[16];
                // OnListClick and OnListDoubleClick turn this text back into the table number with
                // atoi, so the column must stay a plain number; the leading blanks do no harm.
                std::snprintf(group, sizeof group, "%4d", platform::get_u16(e + kGroup));
                list_->SetItem(j, 2, group);
                ++j;
            }
        }
    }
    for (int c = 0; c < list_->columnCount(); ++c) {
        // Fitting to the contents may widen a column but not narrow it below the width it had.
        const int before = list_->columnWidth(c);
        list_->resizeColumnToContents(c);
        if (list_->columnWidth(c) < before) list_->setColumnWidth(c, before);
    }
    grid_->ShowPanel();
    grid_->setFocus();
    grid_->raise();
}

void CPresetMaskDlg::BlankGrid() {
    using namespace preset_mask;
    for (int r = 0; r < CButtonGridDlg::kRows; ++r) {
        for (int c = 0; c < CButtonGridDlg::kColumns; ++c) {
            grid_->SetButtonText(r, c, kBlankCaption);
            grid_->SetButtonColors(r, c, kBlankColour, kBlankColour);
            grid_->ShowButton(r, c, true);
        }
    }
    grid_->update();
}

// Builds the 22-character key: "14", two digits of table number, seven blanks, the page character
// and ten blanks. Table 7, page '4' begins "1407". A three-digit table would push the page
// character one place on and cut the last blank, which is why the callers admit only 1 to 99.
std::string CPresetMaskDlg::page_key(int table, char which) {
    char key[32];
    std::snprintf(key, sizeof key, "14%2.2d       %c          ", table, which);
    return std::string(key, preset_mask::kKeySize);
}

// An empty page is all zeros after its key: item 0 draws as a blank key and colour 0 as the empty
// colour. Nothing reaches the server until SaveTable.
void CPresetMaskDlg::NewTablePage(char which) {
    if (table_ == 0) return;
    Page& p = page_image(which);
    p.fill(0);
    const std::string key = page_key(table_, which);
    std::memcpy(p.data(), key.data(), key.size());
}

// True means the page image can be edited: either the server's page or a new empty one when the
// reply is 10 bytes or fewer. On false the image is left as it was, because the reply is received
// in a separate buffer and copied only after its length and key have been checked.
bool CPresetMaskDlg::read_page(char which) {
    using namespace preset_mask;
    std::uint8_t request[2 + kKeySize];
    // The request is a 2-byte mode followed by the page key.
    platform::put_u16(request, kReadMode);
    const std::string key = page_key(table_, which);
    std::memcpy(request + 2, key.data(), kKeySize);
    std::uint8_t head[5] = {};
    Page reply{};
    const int got = key_screen_.link
                        ? key_screen_.link->FSRequest1(kFunctionRead, sizeof request, request, head,
                                                       reply.data(), static_cast<int>(reply.size()))
                        : -1;
    // Also taken when there is no link, which counts as -1.
    if (got < 0) return false;
    if (got <= kNotOnFile) {
        NewTablePage(which);
        return true;
    }
    // Anything but the whole page asked for is no page to edit and write back.
    if (got < static_cast<int>(kRecordSize) || std::memcmp(reply.data(), key.data(), kKeySize) != 0)
        return false;
    page_image(which) = reply;
    return true;
}

// Any reply of zero bytes or more counts as success; its contents are not examined. The record
// number is cleared in the image itself before sending.
bool CPresetMaskDlg::write_page(char which) {
    using namespace preset_mask;
    Page& p = page_image(which);
    platform::put_u16(p.data() + kRecordNumber, 0);
    std::uint8_t head[5] = {};
    std::uint8_t reply[kWriteReplyLimit];
    if (!key_screen_.link) return false;
    return key_screen_.link->FSRequest1(kFunctionWrite, static_cast<std::uint16_t>(kRecordSize), p.data(),
                                        head, reply, sizeof reply) >= 0;
}

// Looks the number up as the index stores it, left-justified in 5 characters: 123 is compared as
// "123  ". A number needing more than 5 characters cannot match and gives no name, as does a
// number missing from the index.
std::optional<std::string> CPresetMaskDlg::item_name(std::int32_t number) const {
    using namespace preset_mask;
    if (!key_screen_.tables) return std::nullopt;
    char code[16];
    std::snprintf(code, sizeof code, "%-5ld", static_cast<long>(number));
    if (std::strlen(code) != kCodeLength) return std::nullopt;
    std::uint8_t e[kIndexEntrySize];
    // The whole index, up to its end mark.
    for (int n = 1; n <= kRecordTableShapes[kIndexTable - 1].record_count; ++n) {
        std::memset(e, 0, sizeof e);
        access_record_table(*key_screen_.tables, kTableRead, n, kIndexTable, e);
        if (e[0] >= kEndMark) break;
        if (std::memcmp(e, code, kCodeLength) == 0) return chars(e + kName, kNameLength);
    }
    return std::nullopt;
}

// Writes one key into panel_, the table that OnShow loads into the key screen's grid. Without a
// caption the old one stays and only the colours change. Row 2, column 3 is unit 23 and starts at
// byte 437.
void CPresetMaskDlg::set_panel_entry(int row, int column, std::optional<std::string_view> caption,
                                     const PresetColour& c) {
    using namespace preset_mask;
    std::uint8_t* e = panel_.data() + kEntrySize * static_cast<std::size_t>(row * 10 + column);
    if (caption) {
        std::string text(caption->substr(0, kEntryCaptionSize));
        text.resize(kEntryCaptionSize, ' ');
        std::memcpy(e + kEntryCaption, text.data(), kEntryCaptionSize);
    }
    // Where the key screen's grid reads a key's face and text colours.
    platform::put_u32(e + kEntryFace, c.face);
    platform::put_u32(e + kEntryText, c.text);
}

// Draws the current half from the page images and rebuilds panel_ to match. With read false the
// images are used as they stand, so unsaved edits survive a change of half or a return from Show;
// with read true all three pages are fetched first and replace them.
void CPresetMaskDlg::BuildGrid(bool read) {
    using namespace preset_mask;
    clear_ = false;
    BlankGrid();
    if (table_ == 0) return;
    button(kHalfId)->SetCaption(right_ ? "RIGHT" : "LEFT");
    if (read) {
        for (char which : kPages) {
            if (read_page(which)) continue;
            // Nothing of this table is known: SAVE must not write over it.
            const int table = table_;
            table_ = 0;
            status_->SetCaption("");
            BlankGrid();
            char text[80];
            std::snprintf(text, sizeof text, "Preset table %d could not be read from the server", table);
            show_message_box(this, text, MessageBoxStyle::kOk);
            return;
        }
    }
    // Cells that get no caption below show no key on the key screen's grid either.
    for (int r = 0; r < CButtonGridDlg::kRows; ++r) {
        for (int c = 0; c < CButtonGridDlg::kColumns; ++c) {
            set_panel_entry(r, c, std::string_view(kBlankCaption), {kBlankColour, kBlankColour});
        }
    }
    for (int b = 0; b < CButtonGridDlg::kColumns; ++b) {
        for (int a = 0; a < CButtonGridDlg::kRows; ++a) {
            const Slots s = slots_of(a, b, right_);
            const std::int32_t item = item_at(page_image(s.item_page), s.item);
            const PresetColour colour = preset_colour(colour_at(page4_, s.colour));
            std::string caption;
            // An empty slot still takes its colour from page '4', unlike a cell skipped below.
            if (item == 0) {
                caption = kBlankCaption;
            } else if (const auto name = item_name(item)) {
                caption = key_caption(*name);
            } else {
                // The item is not in the index: the cell stays blank in both grids, but its number
                // remains in the page image, so saving does not lose it.
                continue;
            }
            grid_->SetButtonText(a, b, caption);
            grid_->SetButtonColors(a, b, colour.face, colour.text);
            set_panel_entry(a, b, std::string_view(caption), colour);
        }
    }
    grid_->update();
}

// Copies the row's texts, so that later touches on the grid do not depend on the list's selection.
// It also ends Delete mode.
void CPresetMaskDlg::select_row(int row) {
    clear_ = false;
    plu_ = list_->text(row, 0);
    name_ = list_->text(row, 1);
    table_text_ = list_->text(row, 2);
}

void CPresetMaskDlg::show_active() {
    char text[64];
    std::snprintf(text, sizeof text, "%8s %2d Active", name_.c_str(), table_);
    status_->SetCaption(text);
}

void CPresetMaskDlg::WarnNoMask() {
    show_message_box(this, "Select &nnnnnnn PLU to set Mask #", MessageBoxStyle::kOk);
}

// BuildGrid sets table_ back to 0 when a page cannot be read, so callers must look at table_
// afterwards rather than at the number they passed.
void CPresetMaskDlg::start_table(int table) {
    table_ = table;
    BuildGrid(true);
    if (table_ != 0) show_active();
}

// With a table loaded, a click picks the row's PLU for the keys touched next. With none loaded, it
// must be a group row, and its number opens that table.
void CPresetMaskDlg::OnListClick(int row) {
    if (row < 0) return;
    select_row(row);
    if (table_ != 0) {
        assign_ = true;
        colour_ = false;
        return;
    }
    const int table = std::atoi(table_text_.c_str());
    // Only a group row names a table, and only tables 1 to 99 have pages.
    if (name_.find('&') == std::string::npos || table < 1 || table > 99) {
        WarnNoMask();
        return;
    }
    start_table(table);
    assign_ = colour_ = clear_ = false;
}

// Switches from the loaded table to another group's table. Qt reports a click before the double
// click, so a group row double-clicked with no table loaded has usually opened its table already;
// it then equals table_ and goes on to OnListClick as a PLU to assign.
void CPresetMaskDlg::OnListDoubleClick(int row) {
    if (row < 0) return;
    select_row(row);
    if (table_ != 0 && name_.find('&') != std::string::npos) {
        const int table = std::atoi(table_text_.c_str());
        if (table == table_ || table < 1 || table > 99) {
            OnListClick(row);
            return;
        }
        // Any answer but 6 keeps the current table. The row has been taken by select_row by then,
        // so its PLU stays the selected one.
        if (show_message_box(this, "Save current mask and start new one?", MessageBoxStyle::kYesNo) != 6)
            return;
        SaveTable();
        right_ = false;
        start_table(table);
        if (table_ == 0) return;
        // The group PLU that opened the table is at once ready to be placed on a key.
        assign_ = true;
        colour_ = false;
        return;
    }
    OnListClick(row);
}

// Applies the current mode to one cell, changing the grid, the page image and panel_ together so
// that a redraw, Show and SAVE agree. The mode stays on, so one choice can be applied to several
// keys. Delete is tested first because OnDelete leaves the other two flags set.
void CPresetMaskDlg::EditPresetButton(int row, int column) {
    using namespace preset_mask;
    if (row < 0 || row >= CButtonGridDlg::kRows || column < 0 || column >= CButtonGridDlg::kColumns) return;
    const Slots s = slots_of(row, column, right_);
    if (clear_) {
        const PresetColour c = preset_colour(kEmptyColour);
        grid_->SetButtonText(row, column, kBlankCaption);
        put_item(page_image(s.item_page), s.item, 0);
        grid_->SetButtonColors(row, column, c.face, c.text);
        grid_->RedrawButton(row, column);
        put_colour(page4_, s.colour, kEmptyColour);
        set_panel_entry(row, column, std::string_view(kBlankCaption), c);
    } else if (assign_) {
        const std::string caption = key_caption(name_);
        grid_->SetButtonText(row, column, caption);
        grid_->RedrawButton(row, column);
        put_item(page_image(s.item_page), s.item, std::atoi(plu_.c_str()));
        // Only the caption is written, since set_panel_entry would also need the colours, and
        // assigning an item leaves the key's colour alone.
        std::uint8_t* e = panel_.data() + kEntrySize * static_cast<std::size_t>(row * 10 + column);
        std::memcpy(e + kEntryCaption, caption.data(), kEntryCaptionSize);
    } else if (colour_) {
        const PresetColour c = preset_colour(colour_number_);
        grid_->SetButtonColors(row, column, c.face, c.text);
        grid_->RedrawButton(row, column);
        put_colour(page4_, s.colour, colour_number_);
        set_panel_entry(row, column, std::nullopt, c);
    }
    // The table shown on the key screen's grid shows the change too.
    if (grid_lent_ && key_screen_.grid->isVisible()) key_screen_.grid->LoadButtons(panel_);
}

void CPresetMaskDlg::SelectColour(int number) {
    colour_ = true;
    colour_number_ = number;
    clear_ = assign_ = false;
}

// Leaves assign_ and colour_ as they are, so the earlier mode is in force again once another
// handler clears clear_.
void CPresetMaskDlg::OnDelete() {
    clear_ = true;
}

// Writes the three pages one by one and stops at the first that gets no answer. table_ and the
// images are kept then, so SAVE can be pressed again.
void CPresetMaskDlg::SaveTable() {
    clear_ = false;
    // No table read: nothing known to write.
    if (table_ == 0) return;
    for (char which : preset_mask::kPages) {
        if (write_page(which)) continue;
        show_message_box(this, "No answer from the server: the preset table is NOT saved",
                         MessageBoxStyle::kOk);
        return;
    }
}

// Shows the edited half, unsaved changes included, on the key screen's own grid. While it is
// visible, EditPresetButton reloads it after each change.
void CPresetMaskDlg::OnShow() {
    clear_ = false;
    CButtonGridDlg* grid = key_screen_.grid;
    if (!grid) return;
    lend_key_screen_grid();
    grid->LoadButtons(panel_);
    grid->ShowPanel();
    key_screen_grid_changed_ = true;
    // The editor's own grid makes way for the key screen's.
    grid_->HidePanel();
    setFixedSize(form_width_, height());
}

// Reverses OnShow: the borrowed grid goes home hidden, and the dialog regains its full width
// before its own grid is shown again.
void CPresetMaskDlg::OnBack() {
    clear_ = false;
    BuildGrid(false);
    if (key_screen_.grid) {
        return_key_screen_grid();
        key_screen_.grid->HidePanel();
        key_screen_grid_changed_ = true;
    }
    setFixedSize(full_width_, height());
    grid_->ShowPanel();
    grid_->setFocus();
}

// Both halves live in the same page images, so switching reads nothing and edits on the other half
// are kept.
void CPresetMaskDlg::OnLeftRight() {
    right_ = !right_;
    button(kHalfId)->SetCaption(right_ ? "RIGHT" : "LEFT");
    BuildGrid(false);
}

void CPresetMaskDlg::OnHelp() {
    clear_ = false;
    CHelpFileDlg viewer(this);
    viewer.set_file_name(kHelpFile);
    viewer.OnInitDialog();
    run_modal(viewer);
}

// Enter leaves the editor just as the Exit button does; other keys go to the base dialog.
void CPresetMaskDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnExit();
        return;
    }
    FormDialog::keyPressEvent(event);
}

// Saves nothing: changes made since the last SAVE exist only in the page images. The grid is
// detached from the editor and the borrowed one returned before the dialog closes.
void CPresetMaskDlg::OnExit() {
    grid_->SetEditMode(nullptr);
    grid_->HidePanel();
    return_key_screen_grid();
    FormDialog::reject();
}

}  // namespace pos::shell
