/*
 * Draws a floor plan of table buttons and colours them from a status report. Report lines are read
 * by fixed columns into list rows and a colour status from 0 to 3, measured against the current
 * minute of the day. Each button tells its owning map about touches and drags, and shows only when
 * it is both placed and on the page in view. The map must create its tables before a stored layout
 * is applied, and Serialize only parks what it reads until OnInitDialog takes it. Leaving through
 * reject stores the layout again.
 */
#include "terminal/dialogs/table_map_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "terminal/dialogs/order_list_text.h"
#include "common/hostlink/ctsock.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/dib.h"
#include "terminal/shell/window/message_box.h"
#include "terminal/shell/window/report_list_ctrl.h"

namespace pos::shell {

namespace {
namespace table_map {

// Every button starts at this place, so tables without a stored layout lie on top of each other
// until they are put down one by one.
constexpr PixelRect kFirstPlace{0, 100, 30, 120};
constexpr ColourRef kButtonFace = 0xC0C0C0;
// The strip kept for the buttons at the bottom: both lists and the floor for placing tables end
// this many pixels above the form's lower edge.
constexpr int kBarHeight = 56;
constexpr int kListWidth = 96;
constexpr int kHeadingRoom = 15;
constexpr int kCellRoom = 10;
constexpr char kNotFound[] = "Status file not found";
constexpr char kCaption[] = "Table Map";

struct Button {
    int id;
    const char* caption;
};
constexpr Button kButtons[] = {
    {CTableMapDlg::kExitId, "Exit"},
    {CTableMapDlg::kSection1Id, "Section 1"},
    {CTableMapDlg::kSection2Id, "Section 2"},
    {CTableMapDlg::kSection3Id, "Section 3"},
    {CTableMapDlg::kSection4Id, "Section 4"},
    {CTableMapDlg::kSection5Id, "Section 5"},
    {CTableMapDlg::kStatusAllId, "Status ALL"},
    {CTableMapDlg::kStatusOpenId, "Status OPEN"},
    {CTableMapDlg::kClearStatusId, "CLEAR Status"},
};

// The order must match the texts of table_status_row, as column c of the list shows row[c].
constexpr const char* kColumns[11] = {"Tb#",      "Server", "Status", "Gst",    "Open ", "Closed",
                                      "TimeOpen", "1st Tr", "LastTr", "IdelTm", "#Trans"};

// Report lines by their 1-based columns; a short line reads blanks.
namespace report_line {

// The result has exactly count characters whatever the line's length: columns 1 to 3 of "12" read
// "12 ".
std::string columns(std::string_view line, std::size_t first, std::size_t count) {
    std::string text(count, ' ');
    for (std::size_t i = 0; i < count; ++i)
        if (first - 1 + i < line.size()) text[i] = line[first - 1 + i];
    return text;
}

// atoi skips leading blanks and gives 0 for text without digits, so " 12" is 12 and a missing
// field counts as 0.
int number(std::string_view line, std::size_t first, std::size_t count) {
    return std::atoi(columns(line, first, count).c_str());
}

// "HH:MM" of the hour and minute at the columns.
std::string clock_text(std::string_view line, std::size_t first) {
    return columns(line, first, 2) + ":" + columns(line, first + 2, 2);
}

// Four digits HHMM as the minute of the day: "1335" gives 13 * 60 + 35 = 815.
int minutes(std::string_view line, std::size_t first) {
    return number(line, first, 2) * 60 + number(line, first + 2, 2);
}

// The minutes between two times of the day. A later time that reads more than half a day
// earlier has passed midnight and lies a day on; one that reads a little earlier is the clocks
// disagreeing (an order whose opening was stamped after its first line, a terminal whose clock is
// behind the file server's) and is no time at all, never most of a day.
int span(int from, int to) {
    // From 23:50 (1430) to 00:10 (10) the difference is -1420, which becomes 20 minutes; from
    // 10:05 to 10:00 it is -5, which becomes 0. Exactly -720 still counts as past midnight and
    // gives 720.
    const int minutes = to - from;
    if (minutes <= -720) return minutes + 1440;
    return minutes < 0 ? 0 : minutes;
}

// Minutes as "HH:MM".
std::string duration_text(int minutes) {
    // The precision pads each part with zeros, so 65 minutes read "01:05".
    char text[16];
    std::snprintf(text, sizeof text, "%2.2d:%2.2d", minutes / 60, minutes % 60);
    return text;
}

// Pads with blanks or cuts, so the text has exactly this width.
std::string fit(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

}  // namespace report_line

// The page counts from 0 here while the captions count from 1: "Section 1" shows TablePage0.bmp.
std::string picture_name(int page) {
    char name[40];
    std::snprintf(name, sizeof name, "c:\\pos\\TablePage%d.bmp", page);
    return name;
}

// The name holds report, month and day but no year: report 64 on 7 March ends in RP640307. tm_mon
// counts from 0, hence the 1 added.
std::string report_file(const char* folder, int report, const std::tm& local) {
    char name[64];
    std::snprintf(name, sizeof name, "%sRP%02d%02d%02d", folder, report, local.tm_mon + 1, local.tm_mday);
    return name;
}

// The report's lines, without their line ends; false when the file cannot be read.
bool read_report(std::vector<std::string>& lines) {
    // An empty name means that no report could be fetched, and it fails here before a path is
    // looked up. Lines are added to the vector as it stands, so callers pass an empty one.
    const std::string& name = CTableMapDlg::report_name();
    if (name.empty()) return false;
    const std::filesystem::path path = platform::resolve_path(name);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so a CR before the line feed is still there and is
        // taken off here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

}  // namespace table_map
}  // namespace

// ---- the report's lines ----

int table_report_number(std::string_view line) {
    return table_map::report_line::number(line, 1, 3);
}

// An order closed without its closing time (emptied by a transfer, handed back empty, or closed
// at midnight) reads "0000" there but its state says closed: it is not open.
namespace {
bool report_line_closed(std::string_view line) {
    return table_map::report_line::columns(line, 5, 1) == "2";
}
}  // namespace

// Hour and minute must both read 0. Blank columns read 0 too, so a line that ends early counts as
// open unless its state is "2"; fill_status_list drops blank lines before asking.
bool table_still_open(std::string_view line) {
    return !report_line_closed(line) && table_map::report_line::number(line, 22, 2) <= 0 &&
           table_map::report_line::number(line, 24, 2) <= 0;
}

int table_report_status(std::string_view line, int now_minutes) {
    if (!table_still_open(line)) return 0;
    // How long the table has been open, a day on when it was opened before midnight.
    const int open_for = table_map::report_line::span(table_map::report_line::minutes(line, 17), now_minutes);
    // The limits are exclusive: a table open for exactly 60 minutes is still 1 and for exactly 120
    // still 2. One opened at 23:30 and looked at 00:45 has been open 75 minutes and gets 2.
    if (open_for > 120) return 3;
    if (open_for > 60) return 2;
    return 1;
}

std::array<std::string, 11> table_status_row(std::string_view line, int now_minutes) {
    using namespace table_map::report_line;
    // Each text is brought to a fixed width, so an empty value shows as blanks and the columns
    // keep their shape.
    std::array<std::string, 11> row;
    const std::string opening = clock_text(line, 17);
    const std::string closing = clock_text(line, 22);
    const std::string first = clock_text(line, 27);
    const std::string last = clock_text(line, 32);
    row[0] = fit(columns(line, 1, 3), 3);
    row[1] = fit(columns(line, 11, 6), 6);
    const std::string state = columns(line, 5, 1);
    row[2] = state == "1" ? "Open  " : state == "2" ? "Closed" : "No Use";
    const std::string guests = columns(line, 9, 2);
    row[3] = guests == "00" ? fit("", 2) : fit(guests, 2);
    row[4] = fit(opening, 5);
    row[5] = fit(closing == "00:00" ? "" : closing, 5);
    // A closed order whose closing time is not known has no time open: the clock does not run
    // on for it.
    if (closing == "00:00" && report_line_closed(line)) {
        row[6] = fit("", 5);
    } else {
        // An open order is measured up to now: opened at 18:15 and read at 19:30, it shows
        // "01:15". A closed one is measured up to its closing time and no longer changes.
        const int until = closing == "00:00" ? now_minutes : minutes(line, 22);
        row[6] = fit(duration_text(span(minutes(line, 17), until)), 5);
    }
    row[7] = fit(first == "00:00" ? "" : first, 5);
    row[8] = fit(last == "00:00" ? "" : last, 5);
    // A table without a transaction has no idle time.
    const std::string idle = duration_text(span(minutes(line, 17), minutes(line, 27)));
    // The idle time runs from the opening (column 17) to the first transaction (column 27): 1200
    // and 1207 give "00:07". A gap of zero is left blank as well.
    row[9] = fit(first == "00:00" || idle == "00:00" ? "" : idle, 5);
    row[10] = fit(columns(line, 37, 4), 4);
    return row;
}

// ---- CTable ----

void CTable::SetStatus(int status, CTableMapDlg* owner) {
    status_ = status;
    // A null owner keeps the one set before, so later colour changes need not name the map again.
    if (owner) owner_ = owner;
    if (status < 0 || status > 3) return;
    const ColourRef face = kStatusFaces[static_cast<std::size_t>(status)];
    SetColors(face, TextColourOn(face), kThirdColour);
    update();
}

ColourRef CTable::TextColourOn(ColourRef face) {
    // The face's relative luminance (sRGB); above the point where black and white read equally
    // well against it, black reads better.
    auto linear = [](unsigned channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // Red is the lowest byte of the colour. Pure red 0x0000FF gives 0.2126, just over the limit,
    // and so gets black text; pure blue would give 0.0722 and get white.
    const double luminance = 0.2126 * linear(face & 0xFF) + 0.7152 * linear((face >> 8) & 0xFF) +
                             0.0722 * linear((face >> 16) & 0xFF);
    return luminance > 0.179 ? 0x000000 : 0xFFFFFF;
}

void CTable::SetNumber(int number) {
    number_ = number;
    if (number <= 0) return;
    char caption[16];
    // The number is padded to three places, so 7 becomes "  7". This replaces a server caption set
    // earlier.
    std::snprintf(caption, sizeof caption, "%3d", number);
    label_ = caption;
    SetText(label_);
}

void CTable::SetServerLabel(std::string_view text) {
    // Only the caption changes. The number stays, so table_on_page still finds the button and a
    // touch still sends the same number.
    label_ = std::string(text);
    SetText(label_);
}

void CTable::SetOnPage(bool on) {
    on_page_ = on;
    show_by_rule();
}

void CTable::SetPlaced(bool placed) {
    placed_ = placed;
    show_by_rule();
}

// Sets the fields without showing, hiding or recolouring the button. The caller must follow with
// SetOnPage and SetStatus, which bring visibility and colour into line with them.
void CTable::restore(int control_id, bool placed, int number, int status, std::string label) {
    control_id_ = control_id;
    placed_ = placed;
    number_ = number;
    status_ = status;
    label_ = std::move(label);
    if (number > 0) SetText(label_);
}

void CTable::show_by_rule() {
    // Both marks are needed: page changes alter only on_page_, so a table taken off the plan stays
    // hidden when its page comes into view.
    SetVisible(placed_ && on_page_);
}

void CTable::mouseReleaseEvent(QMouseEvent* e) {
    // A touch counts only when the left button is let go inside a table that cannot be moved, so
    // the end of a drag never sends a table number.
    const bool click =
        e->button() == Qt::LeftButton && !movable() && rect().contains(e->position().toPoint());
    CColorButton2::mouseReleaseEvent(e);
    if (click && owner_) owner_->OnTableClicked(*this);
}

void CTable::mouseMoveEvent(QMouseEvent* e) {
    CColorButton2::mouseMoveEvent(e);
    // The map is told during the drag, not just at its end, so that it repaints while the button
    // moves.
    if (movable() && (e->buttons() & Qt::LeftButton) && owner_) owner_->OnTableMoved();
}

// ---- CTableMapDlg ----

CTableMapDlg::CTableMapDlg(TableMapHost host)
    : FormDialog(nullptr, kFormId, "CTableMapDlg", table_map::kCaption), host_(std::move(host)) {
    setWindowFlag(Qt::FramelessWindowHint);
    build_form();
}

CTableMapDlg::CTableMapDlg(QWidget* parent, TableMapHost host)
    : FormDialog(parent, kFormId, "CTableMapDlg", table_map::kCaption), host_(std::move(host)) {
    build_form();
}

CTableMapDlg::~CTableMapDlg() = default;

std::string& CTableMapDlg::report_name() {
    static std::string name = "XX";
    return name;
}

void CTableMapDlg::build_form() {
    using namespace table_map;
    tables_per_page_.fill(kTablesPerPage);
    for (const auto& b : kButtons) {
        auto* button = new CBtnEnh(this);
        set_control_id(button, b.id);
        button->SetCaptionEx(b.caption, colour::kBlack, kButtonFace);
        button->set_word_wrap(true);
    }
    this->button(kExitId)->on_click = [this] { OnExit(); };
    // The ids do not run in page order (Section 1 is 1158, Section 2 is 1157), so the page comes
    // from the place in this array and not from the id.
    const int sections[kPages] = {kSection1Id, kSection2Id, kSection3Id, kSection4Id, kSection5Id};
    for (int page = 0; page < kPages; ++page)
        this->button(sections[page])->on_click = [this, page] { OnSection(page + 1); };
    this->button(kStatusAllId)->on_click = [this] { OnStatusView(1); };
    this->button(kStatusOpenId)->on_click = [this] { OnStatusView(2); };
    this->button(kClearStatusId)->on_click = [this] { OnTableView(); };

    edit_ = new QCheckBox(QStringLiteral("Enable table edit"), this);
    set_control_id(edit_, kEditId);
    // Without its own background the box would let the floor picture painted by the map show
    // through.
    edit_->setAutoFillBackground(true);
    connect(edit_, &QCheckBox::toggled, this, [this](bool on) { OnEditToggled(on); });

    numbers_ = new QListWidget(this);
    set_control_id(numbers_, kNumberListId);
    numbers_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    numbers_->hide();
    connect(numbers_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { OnNumberChosen(numbers_->row(item)); });

    status_ = new CReportListCtrl(this);
    set_control_id(status_, kStatusListId);
    status_->hide();
    // Comes last because resizeEvent lays out the buttons, the edit box and both lists without
    // checking that they exist.
    resize(800, 600);
}

bool CTableMapDlg::editing() const {
    return edit_->isChecked();
}

CBtnEnh* CTableMapDlg::button(int id) const {
    return find_control<CBtnEnh>(const_cast<CTableMapDlg*>(this), id);
}

int CTableMapDlg::CreatePanel() {
    // The whole screen; the bottom edge at the key view's.
    QRect place = screen() ? screen()->geometry() : QRect(0, 0, 800, 600);
    // moveTop keeps the height, so the whole panel shifts: on a screen 600 high with the key view
    // ending at 580, the top lies at -20.
    if (host_.key_view_bottom) place.moveTop(host_.key_view_bottom() - place.height());
    setGeometry(place);
    OnInitDialog();
    return 1;
}

void CTableMapDlg::OnInitDialog() {
    if (initialised_) return;
    initialised_ = true;
    // Entry 0 is table 1; OnNumberChosen relies on this order to get the number from the row.
    for (int n = 1; n <= kTablesPerPage; ++n) {
        char entry[8];
        std::snprintf(entry, sizeof entry, "%2d", n);
        numbers_->addItem(QString::fromLatin1(entry));
    }
    init_status_list();
    create_tables();
    loaded_.clear();
    // Mode 1 reads the settings through Serialize, which leaves loaded_ empty when it refuses the
    // data. The size check therefore decides between the stored layout and the defaults.
    if (shared::LoadOrCreateIni(*this, 1) == 1 && loaded_.size() == kTables) {
        apply(loaded_, loaded_page_);
    } else {
        current_page_ = 0;
        page_count_ = kPages;
        tables_per_page_.fill(kTablesPerPage);
        // The defaults number each page from 1 again: position 100 is table 1 of the second page.
        // None is placed, so the plan stays empty until tables are chosen from the number list.
        for (int position = 0; position < kTables; ++position) {
            CTable* t = tables_[static_cast<std::size_t>(position)];
            t->restore(kFirstTableId + position, false, 0, 0, {});
            t->SetNumber(position % kTablesPerPage + 1);
            t->SetStatus(0, this);
            t->SetOnPage(false);
        }
    }
    loaded_.clear();
    // The picture's name depends on current_page_, so it is loaded only after the layout has set
    // the page.
    load_picture();
}

void CTableMapDlg::init_status_list() {
    status_->SetAltRowTextColor(colour::kBlack);
    status_->clear();
    status_->setColumnCount(0);
    const QFontMetrics fm(status_->header()->font());
    for (int c = 0; c < 11; ++c) {
        status_->AddColumn(table_map::kColumns[c], c);
        const int width =
            fm.horizontalAdvance(QString::fromLatin1(table_map::kColumns[c])) + table_map::kHeadingRoom;
        status_->setColumnWidth(c, width);
        // Keeps the width got from the heading alone; fill_status_list may widen the shown column
        // later without changing this value.
        widths_[static_cast<std::size_t>(c)] = width;
    }
    status_->hide();
    RequestStatusReport(host_, kStatusReport);
}

// A table's place in the vector fixes its page: position / 100 is the page, counted from 0. The
// buttons are children of the map, which deletes them; the vector only points to them.
void CTableMapDlg::create_tables() {
    const PixelRect r = table_map::kFirstPlace;
    tables_.reserve(kTables);
    for (int position = 0; position < kTables; ++position) {
        auto* t = new CTable(this);
        set_control_id(t, kFirstTableId + position);
        t->setGeometry(r.left, r.top, r.width(), r.height());
        t->SetColors(CTable::kStatusFaces[0], CTable::TextColourOn(CTable::kStatusFaces[0]), CTable::kThirdColour);
        t->SetStatus(0, this);
        t->hide();
        tables_.push_back(t);
    }
}

// Needs one stored entry per table, in the order of tables_, and a page within range; Serialize
// checks both before it fills loaded_.
void CTableMapDlg::apply(const std::vector<StoredTable>& stored, int page) {
    current_page_ = page;
    for (int position = 0; position < kTables; ++position) {
        const StoredTable& s = stored[static_cast<std::size_t>(position)];
        CTable* t = tables_[static_cast<std::size_t>(position)];
        const PixelRect& r = s.placement.normal;
        t->setGeometry(r.left, r.top, r.width(), r.height());
        t->restore(s.control_id, s.placed == 1, s.number, s.status, s.label);
        // Position 230 belongs to page 2, so it shows only if that was the page in view when the
        // layout was stored.
        t->SetOnPage(s.placed == 1 && position / kTablesPerPage == page);
        // restore has only noted the status; this call sets the matching colour and the owner.
        t->SetStatus(s.status, this);
    }
}

void CTableMapDlg::Serialize(shared::Archive& ar) {
    if (ar.is_storing()) {
        // The reading half below must take the same fields in the same order and width: page, page
        // count, five table counts, then for each table placement, status, number, label, control
        // id and placed mark.
        ar << static_cast<std::int32_t>(current_page_) << static_cast<std::int32_t>(page_count_);
        for (int n : tables_per_page_) ar << static_cast<std::int32_t>(n);
        for (CTable* t : tables_) {
            WindowPlacement p = t->StorePlacement();
            serialize_placement(ar, p);
            ar << static_cast<std::int32_t>(t->status()) << static_cast<std::int32_t>(t->number());
            ar << std::string_view(t->label());
            ar << static_cast<std::int32_t>(t->stored_control_id())
               << static_cast<std::int32_t>(t->placed() ? 1 : 0);
        }
        return;
    }
    // Read whole before any of it is taken: a short or foreign file leaves the map as it is.
    std::int32_t page = 0;
    std::int32_t pages = 0;
    ar >> page >> pages;
    std::array<std::int32_t, kPages> per_page{};
    for (auto& n : per_page) ar >> n;
    loaded_.clear();
    // The page later picks the tables and the picture, so a value outside 0 to 4 is refused.
    // Another page count or page size would shift every position and is refused too.
    if (!ar.ok() || pages != kPages || page < 0 || page >= kPages) return;
    for (std::int32_t n : per_page)
        if (n != kTablesPerPage) return;
    std::vector<StoredTable> stored(kTables);
    for (StoredTable& s : stored) {
        serialize_placement(ar, s.placement);
        ar >> s.status >> s.number >> s.label >> s.control_id >> s.placed;
    }
    if (!ar.ok()) return;
    // Filled only after every read succeeded, so a full loaded_ is the sign of a usable layout.
    loaded_ = std::move(stored);
    loaded_page_ = page;
}

void CTableMapDlg::load_picture() {
    picture_path_ = table_map::picture_name(current_page_);
    CDib dib;
    // A result of 0 means nothing was loaded, and picture_ then stays as it was, though
    // picture_path_ already names the new page.
    if (dib.LoadFromFile(picture_path_) != 0) picture_ = dib.image();
}

void CTableMapDlg::mark_pages() {
    // Marks placed and unplaced tables alike; the button's own rule keeps the unplaced ones
    // hidden.
    for (int position = 0; position < kTables; ++position)
        tables_[static_cast<std::size_t>(position)]->SetOnPage(position / kTablesPerPage == current_page_);
}

void CTableMapDlg::redraw() {
    update();
}

void CTableMapDlg::ShowMap() {
    OnTableView();
    show();
    raise();
    numbers_->hide();
    redraw();
}

CTable* CTableMapDlg::table_on_page(int page, int number) const {
    for (int j = 0; j < kTablesPerPage; ++j) {
        // The number is compared on each button instead of being worked out from the position,
        // because a stored layout brings its own numbers.
        CTable* t = tables_[static_cast<std::size_t>(page * kTablesPerPage + j)];
        if (t->number() == number) return t;
    }
    return nullptr;
}

void CTableMapDlg::SetTableStatus(int table, int status) {
    // The same number may stand on several pages, so every page is searched and each match is
    // coloured.
    for (int page = 0; page < kPages; ++page)
        if (CTable* t = table_on_page(page, table)) t->SetStatus(status);
}

void CTableMapDlg::SetTableServer(int table, std::string_view text) {
    // The text may carry a NUL and filler after the name; it is cut at the first NUL, or taken
    // whole when there is none.
    const std::string server(text.substr(0, text.find('\0')));
    std::string caption;
    if (!server.empty()) {
        char label[32];
        // The server's name is cut to six characters and set to the right: table 7 with ANNA reads
        // "  7/  ANNA".
        std::snprintf(label, sizeof label, "%3d/%6s", table, server.substr(0, 6).c_str());
        caption = label;
    }
    for (int page = 0; page < kPages; ++page)
        if (CTable* t = table_on_page(page, table)) t->SetServerLabel(caption);
}

void CTableMapDlg::RequestStatusReport(const TableMapHost& host, int report) {
    const std::tm local = platform::local_now();
    // Cleared before the fetch, so a failed fetch leaves it empty. The fetch and the file name use
    // the same clock reading, so both carry the same day even around midnight.
    report_name().clear();
    if (!fetch_server_report({host.link, !host.remote_server}, report, 0, local).empty())
        report_name() = table_map::report_file("C:\\report\\", report, local);
}

void CTableMapDlg::OnSection(int n) {
    // Forgets the table waiting to be put down, or the next touch could move one that belongs to
    // the page just left.
    placing_ = nullptr;
    OnTableView();
    current_page_ = n - 1;
    load_picture();
    mark_pages();
    redraw();
}

void CTableMapDlg::OnTableView() {
    status_->hide();
    // Brings back the buttons that OnStatusView took off the page.
    mark_pages();
    redraw();
}

void CTableMapDlg::OnStatusView(int mode) {
    // The report as the tables stand now, not as they stood when the map was made (a table
    // opened since would be missing); without an answer the last report fetched is shown.
    const std::string last = report_name();
    RequestStatusReport(host_, kStatusReport);
    // A failed fetch has emptied the name, so the earlier one is put back. If that was empty as
    // well, fill_status_list reports the missing file.
    if (report_name().empty()) report_name() = last;
    status_->show();
    status_->raise();
    redraw();
    status_->setFocus();
    // Hides all tables while the list is up, whatever their page; current_page_ is untouched, so
    // OnTableView can restore the view.
    for (CTable* t : tables_) t->SetOnPage(false);
    fill_status_list(mode);
}

void CTableMapDlg::fill_status_list(int mode) {
    status_->clear();
    std::vector<std::string> lines;
    // Returns before colouring, so a missing report brings up one message and not a second one
    // from colour_from_report.
    if (!table_map::read_report(lines)) {
        show_message_box(this, table_map::kNotFound, MessageBoxStyle::kOk);
        return;
    }
    const std::tm local = platform::local_now();
    const int now = local.tm_hour * 60 + local.tm_min;
    const QFontMetrics fm(status_->font());
    for (const std::string& line : lines) {
        // The file server opens and ends the report with a blank line: no table's.
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        // Mode 2 leaves out closed orders; with mode 1 every line that is not blank is listed.
        if (mode == 2 && !table_still_open(line)) continue;
        const std::array<std::string, 11> row = table_status_row(line, now);
        const int item = status_->count();
        status_->SetItem(item, 0, row[0]);
        for (int c = 1; c < 11; ++c) status_->SetItem(item, c, row[static_cast<std::size_t>(c)]);
        for (int c = 0; c < 11; ++c) {
            const int need =
                fm.horizontalAdvance(screen_text(row[static_cast<std::size_t>(c)])) + table_map::kCellRoom;
            // Columns only grow, so a width needed by an earlier report, or set by the heading, is
            // kept.
            if (status_->columnWidth(c) < need) status_->setColumnWidth(c, need);
        }
    }
    // Reads the report again and colours from all its lines, so "Status OPEN" also turns closed
    // tables white.
    colour_from_report();
}

void CTableMapDlg::colour_from_report() {
    std::vector<std::string> lines;
    if (!table_map::read_report(lines)) {
        show_message_box(this, table_map::kNotFound, MessageBoxStyle::kOk);
        return;
    }
    const std::tm local = platform::local_now();
    const int now = local.tm_hour * 60 + local.tm_min;
    // A table without a line keeps its colour, and with several lines the last one decides.
    for (const std::string& line : lines) {
        const int number = table_report_number(line);
        // Keeps the index below within the page. A blank line reads as table 0 and is dropped
        // here.
        if (number < 1 || number > kTablesPerPage) continue;
        const int status = table_report_status(line, now);
        // Tables are picked by position: number 12 on page 1 is 1 * 100 + 12 - 1 = 111.
        for (int page = 0; page < kPages; ++page)
            tables_[static_cast<std::size_t>(page * kTablesPerPage + number - 1)]->SetStatus(status);
    }
}

void CTableMapDlg::OnEditToggled(bool on) {
    placing_ = nullptr;
    // Only the page in view is switched: with current_page_ 2 these are positions 200 to 299.
    for (int j = 0; j < kTablesPerPage; ++j)
        tables_[static_cast<std::size_t>(current_page_ * kTablesPerPage + j)]->SetMovable(on);
    numbers_->setVisible(on);
    if (on) numbers_->raise();
    redraw();
}

void CTableMapDlg::OnNumberChosen(int entry) {
    if (entry < 0 || entry >= kTablesPerPage) return;
    CTable* t = table_on_page(current_page_, entry + 1);
    if (!t) return;
    // Choosing a number works as a switch: the first choice puts the table on the plan, the next
    // takes it off.
    const bool placed = !t->placed();
    t->SetPlaced(placed);
    t->SetOnPage(placed);
    if (placed) t->raise();
    // Only a table just put on the plan waits for a touch on the floor; taking one off ends the
    // waiting.
    placing_ = placed ? t : nullptr;
    redraw();
}

void CTableMapDlg::mouseReleaseEvent(QMouseEvent* e) {
    FormDialog::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || !editing() || !placing_ || !placing_->isVisible()) return;
    // Centred on the touch, kept on the floor above the buttons.
    const QPoint at = e->position().toPoint();
    QRect r = placing_->geometry();
    // A button 60 by 40 touched at (10, 300) would start at (-20, 280); the clamping below brings
    // its left edge to 0.
    r.moveTopLeft(at - QPoint(r.width() / 2, r.height() / 2));
    const QRect floor(0, 0, width(), height() - table_map::kBarHeight);
    // QRect::right() is the last pixel inside, hence the 1 added. The max keeps the upper bound
    // from falling below the lower one when the button is wider than the floor, as std::clamp
    // requires.
    r.moveLeft(std::clamp(r.left(), floor.left(), std::max(floor.left(), floor.right() + 1 - r.width())));
    r.moveTop(std::clamp(r.top(), floor.top(), std::max(floor.top(), floor.bottom() + 1 - r.height())));
    placing_->setGeometry(r);
    // One choice from the list is good for one touch; later touches on the floor move nothing.
    placing_ = nullptr;
    OnTableMoved();
}

void CTableMapDlg::OnExit() {
    // Goes through reject, so that Exit stores the layout just as Esc does.
    reject();
}

void CTableMapDlg::reject() {
    // Mode 0 writes the map through Serialize. It comes before the base call, while the form is
    // still as the user left it.
    shared::LoadOrCreateIni(*this, 0);
    FormDialog::reject();
}

void CTableMapDlg::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter goes to accept, which passes by the storing in reject, so layout changes stay
            // in this object only.
            accept();
            return;
        case Qt::Key_Escape:
            reject();
            return;
        default:
            FormDialog::keyPressEvent(e);
    }
}

void CTableMapDlg::OnTableClicked(CTable& table) {
    // The host may leave this callback unset; a touch then sends nothing.
    if (host_.queue_table_keys) host_.queue_table_keys(table.number());
    if (editing()) redraw();
}

void CTableMapDlg::OnTableMoved() {
    if (editing()) redraw();
}

void CTableMapDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The picture is drawn unscaled from the top left corner and may be smaller than the form or
    // absent, so the background is filled first.
    p.fillRect(rect(), palette().window());
    if (!picture_.isNull()) p.drawImage(0, 0, picture_);
}

void CTableMapDlg::resizeEvent(QResizeEvent* e) {
    FormDialog::resizeEvent(e);
    using namespace table_map;
    // The buttons and the edit box in a row along the bottom, the number list at the right above
    // it, the status list over the rest.
    const int w = width();
    const int h = height();
    // The edit box takes two cells: its caption does not wrap.
    const int count = static_cast<int>(std::size(kButtons)) + 2;
    // Nine buttons and two cells for the box make 11: at a width of 800 a cell is 72, the buttons
    // take 648, and the box gets the remaining 152 less its margins, with the rounding remainder.
    const int cell = w / count;
    int x = 0;
    for (const auto& b : kButtons) {
        button(b.id)->setGeometry(x + 2, h - kBarHeight + 4, cell - 4, kBarHeight - 8);
        x += cell;
    }
    edit_->setGeometry(x + 2, h - kBarHeight + 4, w - x - 4, kBarHeight - 8);
    numbers_->setGeometry(w - kListWidth, 0, kListWidth, h - kBarHeight);
    // This area also covers the number list's place, so whichever list was raised last lies on
    // top.
    status_->setGeometry(0, 0, w, h - kBarHeight);
}

}  // namespace pos::shell
