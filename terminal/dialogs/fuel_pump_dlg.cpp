/*
 * Turns an 18-entry status record on the file server into pump faces and sale amounts, and turns
 * touches into short text commands for the engine. Control runs in two separate paths. A timer
 * tick reads the record and paints each entry through ShowPumpState. A touch either arms a mode in
 * modes_ or, on a pump, spends that mode in a command that leaves through send. CreatePanel must
 * come before StartPanel, since it runs the one-time setup and places the window. Host functions
 * are tested before each call, so any of them may be empty.
 */
#include "terminal/dialogs/fuel_pump_dlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"
#include "common/hostlink/ctsock.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "common/uimodel/screen_geometry.h"

namespace pos::shell {

namespace {
namespace fuel_panel {

// Packs red into the low byte and blue into the third, so rgb(255, 252, 16) is 0x10FCFF, not
// 0xFFFC10.
constexpr ColourRef rgb(int r, int g, int b) {
    return static_cast<ColourRef>(r) | (static_cast<ColourRef>(g) << 8) | (static_cast<ColourRef>(b) << 16);
}

// One pump state's caption line and button face.
struct StateFace {
    const char* name;
    ColourRef colour;
};
// Indexed by the state digit of the status record, so the order is fixed. ShowPumpState also tests
// positions 0, 1, 5, 8 and 9 by number; moving a row means changing those tests too.
constexpr StateFace kStates[10] = {
    {"Idle", rgb(0, 180, 0)},
    {"Handle Up", rgb(173, 223, 255)},
    {"Handle Up (Not App)", rgb(255, 0, 0)},
    {"Authorized", rgb(210, 0, 0)},
    {"Approved", rgb(100, 0, 0)},
    {"Fueling", rgb(255, 252, 16)},
    {"Halted", rgb(253, 208, 23)},
    {"Timed Out", rgb(0, 255, 0)},
    {"Amount Due", rgb(0, 0, 255)},
    {"Offline", rgb(255, 255, 255)},
};

// Serves both as the colour argument of the pump captions and as the face of a row A amount while
// its pump is fueling.
constexpr ColourRef kCaptionFace = rgb(255, 252, 16);
constexpr ColourRef kFunctionFace = 0xC0C0C0;

// The ids of pumps 1-18: the pump button, the row A and the row B amount.
constexpr int kPumpIds[18] = {1362, 1377, 1364, 1365, 1366, 1367, 1368, 1370, 1376,
                              1378, 1379, 1380, 1381, 1382, 1397, 1398, 1400, 1401};
// The ids follow no formula (row B skips 1112, for one), so they are looked up at index pump - 1.
// An id must stay unique on the form, because button() finds a control by nothing else.
constexpr int kAmountAIds[18] = {1369, 1383, 1384, 1385, 1386, 1387, 1388, 1389, 1390,
                                 1391, 1392, 1393, 1394, 1395, 1399, 1402, 1403, 1404};
constexpr int kAmountBIds[18] = {1100, 1101, 1102, 1103, 1104, 1105, 1106, 1107, 1108,
                                 1109, 1110, 1111, 1113, 1114, 1115, 1116, 1117, 1118};
constexpr int kShownPumps = 8;  // the form shows pumps 1-8

struct Function {
    int id;
    const char* caption;
};
// Along the bottom, in two rows.
constexpr Function kFunctions[] = {
    {CFuelPumpDlg::kCreditPrepayId, "Credit PrePay"},
    {CFuelPumpDlg::kPrepay20Id, "$20 PrePay"},
    {CFuelPumpDlg::kPrepay10Id, "$10 PrePay"},
    {CFuelPumpDlg::kPrepay5Id, "$5 PrePay"},
    {CFuelPumpDlg::kPrepay1Id, "$1 PrePay"},
    {CFuelPumpDlg::kCashPrepayId, "CASH PrePay"},
    {CFuelPumpDlg::kHelpId, "Help"},
    {CFuelPumpDlg::kStopId, "STOP"},
    {CFuelPumpDlg::kResumeId, "RESUME"},
    {CFuelPumpDlg::kClearId, "CLEAR"},
    {CFuelPumpDlg::kExitId, "Exit"},
};
// The first six entries of kFunctions fill the upper row and the rest the lower one, so inserting
// an entry early in the table pushes a later one down a row.
constexpr int kFirstRowFunctions = 6;

// The form in dialog units (296 x 208) in its font, Arial Black 12, whose base units are pinned
// at 10 x 22 pixels: 740 x 572 pixels, a touch panel nearly the size of an 800 x 600 screen.
constexpr DialogBaseUnits kFormUnits{10, 22};
// The layout adds up in dialog units. The left column ends at 4 + 67 + 34 + 34 = 139 and the right
// one runs from 153 to 288, inside 296. Nine pump rows end where the functions start, 4 + 9 * 17 =
// 157, and the second function row ends at 157 + 24 + 23 = 204, inside 208.
constexpr int kFormWidth = 296;
constexpr int kFormHeight = 208;
constexpr int kMargin = 4;
constexpr int kRowPitch = 17;
constexpr int kRowHeight = 16;
constexpr int kPumpWidth = 67;
constexpr int kAmountWidth = 34;
constexpr int kRightColumn = 153;
constexpr int kFunctionTop = kMargin + 9 * kRowPitch;
constexpr int kFunctionHeight = 23;
constexpr int kFunctionPitch = 24;
constexpr int kFontPixels = 16;  // 12 points

constexpr char kHelpPage[] = "C:\\POSHelp\\Fueling.rtf";
constexpr std::uint16_t kFunctionRead = 2;
constexpr std::uint16_t kReadMode = 1;
constexpr std::size_t kKeySize = 22;
constexpr std::uint16_t kMissingRecord = 6;  // the reply's length field for a missing record

// Amounts beyond these (cents) are read as none.
constexpr std::int32_t kMostCents = 200000;
// Refunds or corrections below zero are kept down to and including this limit; -10001 cents would
// read as none.
constexpr std::int32_t kLeastCents = -10000;

// The six characters the engine reads of a sale amount: a caption longer than that (1000.00
// and more) goes as its digits of cents, without the point.
std::string command_amount(const std::string& caption) {
    // "999.99" fits and goes unchanged, while "1000.00" has seven characters and goes as "100000".
    // The limits on cents keep the result within six: the largest is "200000" and the longest
    // negative "-10000".
    constexpr std::size_t kAmountColumns = 6;
    if (caption.size() <= kAmountColumns) return caption;
    std::string digits;
    for (char c : caption)
        if (c != '.') digits += c;
    return digits;
}

// A dialog unit is a quarter of the base width across and an eighth of the base height down, so a
// margin of 4 becomes 10 pixels across and 11 down.
void place(QWidget* w, int x, int y, int width, int height) {
    const PixelRect r = map_dialog_rect(DluPlace{x, y, width, height}, kFormUnits);
    w->setGeometry(r.left, r.top, r.width(), r.height());
}

}  // namespace fuel_panel
}  // namespace

// The range test guards the table index; a state outside it gets the first row's name.
std::string_view pump_state_name(int state) {
    if (state < 0 || state > 9) state = 0;
    return fuel_panel::kStates[state].name;
}

ColourRef pump_state_colour(int state) {
    if (state < 0 || state > 9) state = 0;
    return fuel_panel::kStates[state].colour;
}

// No range check here or in the two functions below: the caller must pass 1-18, as pump 0 would
// index before the table.
int CFuelPumpDlg::pump_button_id(int pump) {
    return fuel_panel::kPumpIds[pump - 1];
}
int CFuelPumpDlg::amount_a_id(int pump) {
    return fuel_panel::kAmountAIds[pump - 1];
}
int CFuelPumpDlg::amount_b_id(int pump) {
    return fuel_panel::kAmountBIds[pump - 1];
}

// Without a parent the panel is a top-level window, and being non-modal it leaves the other
// windows usable. The timer is single-shot, so a tick repeats only because OnTimer arms it again.
CFuelPumpDlg::CFuelPumpDlg(FuelPumpHost host)
    : FormDialog(nullptr, kFormId, "CFuelPumpDlg", ""), host_(std::move(host)) {
    setWindowFlag(Qt::FramelessWindowHint);
    setModal(false);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    build_form();
}

CFuelPumpDlg::~CFuelPumpDlg() = default;

void CFuelPumpDlg::build_form() {
    using namespace fuel_panel;
    QFont font(QStringLiteral("Arial Black"));
    font.setPixelSize(kFontPixels);
    font.setWeight(QFont::Black);
    setFont(font);
    const PixelRect form = map_dialog_rect(DluPlace{0, 0, kFormWidth, kFormHeight}, kFormUnits);
    setFixedSize(form.width(), form.height());

    // Controls are made for all 18 pumps even though 9-18 start hidden, because ShowPumpState uses
    // what button() finds without a null test and the record has 18 entries. Pump 10 starts the
    // right column: row (10 - 1) % 9 = 0.
    for (int pump = 1; pump <= kPumps; ++pump) {
        const int row = (pump - 1) % 9;
        const int x = pump <= 9 ? kMargin : kRightColumn;
        const int y = kMargin + row * kRowPitch;
        auto* b = new CBtnEnh(this);
        set_control_id(b, pump_button_id(pump));
        place(b, x, y, kPumpWidth, kRowHeight);
        b->set_word_wrap(true);
        b->SetCaption("Pump " + std::to_string(pump));
        b->on_click = [this, pump] { OnPumpButton(pump); };
        auto* a = new CBtnEnh(this);
        set_control_id(a, amount_a_id(pump));
        place(a, x + kPumpWidth, y, kAmountWidth, kRowHeight);
        a->on_click = [this, pump] { OnSaleAmount(pump, false); };
        auto* bb = new CBtnEnh(this);
        set_control_id(bb, amount_b_id(pump));
        place(bb, x + kPumpWidth + kAmountWidth, y, kAmountWidth, kRowHeight);
        bb->on_click = [this, pump] { OnSaleAmount(pump, true); };
        const bool shown = pump <= kShownPumps;
        b->setVisible(shown);
        a->setVisible(shown);
        bb->setVisible(shown);
    }

    // Gives (296 - 8) / 6 = 48 units a column. Each button is placed one unit narrower, which
    // leaves the gap between neighbours.
    const int width = (kFormWidth - 2 * kMargin) / kFirstRowFunctions;
    int index = 0;
    for (const Function& f : kFunctions) {
        auto* b = new CBtnEnh(this);
        set_control_id(b, f.id);
        b->SetCaptionEx(f.caption, colour::kBlack, kFunctionFace);
        b->set_word_wrap(true);
        const int row = index < kFirstRowFunctions ? 0 : 1;
        const int column = row == 0 ? index : index - kFirstRowFunctions;
        place(b, kMargin + column * width, kFunctionTop + row * kFunctionPitch, width - 1, kFunctionHeight);
        ++index;
    }
    // Handlers are attached by id after the loop, so each id used here needs its entry in
    // kFunctions; otherwise the lookup has no button to return.
    button(kCreditPrepayId)->on_click = [this] { OnModeButton(kCreditPrepayId); };
    button(kStopId)->on_click = [this] { OnModeButton(kStopId); };
    button(kResumeId)->on_click = [this] { OnModeButton(kResumeId); };
    button(kClearId)->on_click = [this] { OnModeButton(kClearId); };
    // Preset amounts are six digits of cents, so "002000" is $20.00. OnPumpButton appends them to
    // the command as they stand.
    button(kPrepay20Id)->on_click = [this] { OnPreset("002000"); };
    button(kPrepay10Id)->on_click = [this] { OnPreset("001000"); };
    button(kPrepay5Id)->on_click = [this] { OnPreset("000500"); };
    button(kPrepay1Id)->on_click = [this] { OnPreset("000100"); };
    button(kCashPrepayId)->on_click = [this] { OnCashPrepay(); };
    button(kHelpId)->on_click = [this] { OnHelp(); };
    button(kExitId)->on_click = [this] { OnExit(); };
}

CBtnEnh* CFuelPumpDlg::button(int id) const {
    return find_control<CBtnEnh>(const_cast<CFuelPumpDlg*>(this), id);
}

// Setup runs first, then the panel is centred. The position is in screen coordinates because the
// panel has no parent, hence mapToGlobal. Over an 800 x 600 area at the origin, the centre (399,
// 299) less half of 740 x 572 puts the corner at (29, 13).
int CFuelPumpDlg::CreatePanel(const QWidget* over) {
    OnInitDialog();
    QRect area = screen() ? screen()->geometry() : QRect(0, 0, 800, 600);
    if (over) area = QRect(over->mapToGlobal(QPoint(0, 0)), over->size());
    move(area.center() - QPoint(width() / 2, height() / 2));
    hide();
    return 1;
}

void CFuelPumpDlg::OnInitDialog() {
    // A second CreatePanel only moves and hides the panel; it neither arms the timer again nor
    // fetches the link.
    if (initialised_) return;
    initialised_ = true;
    pump_count_ = kPumps;
    set_timer(kTickMs);
    link_ = host_.link ? host_.link() : nullptr;
}

// The status is read before show(), so the panel appears with current faces when the read
// succeeds. When it fails, the faces and states of the previous run remain, since StopPanel does
// not reset them.
int CFuelPumpDlg::StartPanel() {
    last_code_ = 0;
    running_ = true;
    set_timer(kFirstTickMs);
    ReadPumpStatus();
    modes_ = Modes{};
    preset_amount_.clear();
    show();
    raise();
    return last_code_;
}

void CFuelPumpDlg::StopPanel() {
    kill_timer();
    running_ = false;
    hide();
}

// The timer is armed again only after the read returns, so a slow server delays the next tick
// instead of letting ticks pile up.
void CFuelPumpDlg::OnTimer() {
    kill_timer();
    ReadPumpStatus();
    set_timer(kTickMs);
}

// A host that supplies set_timer must supply kill_timer as well, and call OnTimer itself. With
// only one of the two, arming and killing would act on different timers.
void CFuelPumpDlg::set_timer(int milliseconds) {
    if (host_.set_timer)
        host_.set_timer(milliseconds);
    else
        timer_->start(milliseconds);
}

void CFuelPumpDlg::kill_timer() {
    if (host_.kill_timer)
        host_.kill_timer();
    else
        timer_->stop();
}

void CFuelPumpDlg::ReadPumpStatus() {
    namespace ps = pump_status;
    pump_count_ = kPumps;
    // An amount taken by OnSaleAmount is therefore held only until the next read, even when that
    // read fails.
    amount_text_.clear();
    // The link is fetched anew at each read, so a link that was replaced or dropped since the last
    // tick is not used.
    link_ = host_.link ? host_.link() : nullptr;
    if (!link_) return;
    // A two-byte read mode, then the key padded with blanks to 22 characters: "21088" and 17
    // blanks. The key's terminating zero is left out of the copy.
    std::uint8_t request[2 + fuel_panel::kKeySize];
    platform::put_u16(request, fuel_panel::kReadMode);
    std::memset(request + 2, ' ', fuel_panel::kKeySize);
    std::memcpy(request + 2, ps::kKey, std::strlen(ps::kKey));
    std::uint8_t head[5] = {};
    std::uint8_t image[ps::kRecordSize] = {};
    const int got = link_->FSRequest1(fuel_panel::kFunctionRead, sizeof request, request, head, image,
                                      static_cast<int>(sizeof image));
    // No reply, a failed request or a missing record: every face stays as it is. So does a reply
    // too short to hold the entries, which would otherwise paint what the buffer held before.
    if (got <= 0) return;
    if (platform::get_u16(head + 3) == fuel_panel::kMissingRecord) return;
    // The last entry ends at 22 + 18 * 10 = 202, so a reply of 202 bytes is enough although the
    // record has 258.
    if (static_cast<std::size_t>(got) < ps::kFirstEntry + ps::kEntries * ps::kEntrySize) return;
    for (int k = 0; k < ps::kEntries; ++k) {
        const std::uint8_t* entry = image + ps::kFirstEntry + static_cast<std::size_t>(k) * ps::kEntrySize;
        const char digit = static_cast<char>(entry[ps::kState]);
        // Anything but a digit counts as Idle, which keeps the state within the ten faces.
        const int state = digit >= '0' && digit <= '9' ? digit - '0' : 0;
        states_[static_cast<std::size_t>(k)] = state;
        // The entry names its pump, so entries may come in any order; a number above 18 is dropped
        // by ShowPumpState.
        const int pump = entry[ps::kPump] == 0 ? k + 1 : entry[ps::kPump];
        auto cents = [](const std::uint8_t* p) {
            // The cast to signed comes before the limits, so 0xFFFFFF38 is -200 cents and shows as
            // -2.00 instead of failing as a huge amount.
            const auto v = static_cast<std::int32_t>(platform::get_u32(p));
            return v > fuel_panel::kMostCents || v < fuel_panel::kLeastCents ? 0 : v;
        };
        ShowPumpState(pump, state, cents(entry + ps::kAmountA) / 100.0, cents(entry + ps::kAmountB) / 100.0);
    }
}

// Repaints one pump's three controls. A zero amount hides its button, so there is nothing to touch
// when no sale is waiting.
void CFuelPumpDlg::ShowPumpState(int pump, int state, double amount_a, double amount_b) {
    if (pump < 1 || pump > kPumps) return;
    CBtnEnh* b = button(pump_button_id(pump));
    b->SetProperty45(static_cast<std::int32_t>(pump_state_colour(state)));
    // Black on the light faces (Handle Up, Fueling, Offline), white on the others.
    const bool light = state == 1 || state == 5 || state == 9;
    const std::string caption = std::to_string(pump) + "\n" + std::string(pump_state_name(state));
    b->SetCaptionEx(caption, light ? colour::kBlack : colour::kWhite, fuel_panel::kCaptionFace, 0, 0, 0, 0,
                    0);

    CBtnEnh* a = button(amount_a_id(pump));
    CBtnEnh* bb = button(amount_b_id(pump));
    char text[32];
    // The width of 6 pads small amounts with leading blanks: 5 dollars gives "  5.00".
    // OnSaleAmount later builds its command from this caption, so the format is part of the
    // command as well as the display.
    std::snprintf(text, sizeof text, "%6.2lf", amount_a);
    a->SetCaption(text);
    std::snprintf(text, sizeof text, "%6.2lf", amount_b);
    bb->SetCaption(text);
    a->setVisible(amount_a != 0);
    bb->setVisible(amount_b != 0);

    // Only these two states set the face of row A; in the others it keeps its last colour. An
    // amount that turned yellow while fueling stays yellow through Amount Due until the pump is
    // idle.
    if (state == 0) a->SetProperty45(static_cast<std::int32_t>(colour::kWhite));
    if (state == 5) a->SetProperty45(static_cast<std::int32_t>(fuel_panel::kCaptionFace));
    // Sounds at each read that finds the pump in Amount Due, so it repeats with the ticks until
    // the state changes.
    if (state == 8) {
        if (host_.beep)
            host_.beep();
        else
            QApplication::beep();
    }
}

void CFuelPumpDlg::OnModeButton(int id) {
    // Clearing the whole set first makes these modes exclusive: STOP after RESUME leaves only stop
    // armed. An id without a case just disarms everything.
    modes_ = Modes{};
    switch (id) {
        case kClearId:
            modes_.clear = true;
            break;
        case kResumeId:
            modes_.resume = true;
            break;
        case kStopId:
            modes_.stop = true;
            break;
        case kCreditPrepayId:
            modes_.credit_prepay = true;
            break;
        default:
            break;
    }
}

void CFuelPumpDlg::OnPreset(const char* amount) {
    // Choosing another preset replaces the amount, and a mode armed before it is dropped.
    modes_ = Modes{};
    modes_.preset = true;
    preset_amount_ = amount;
}

void CFuelPumpDlg::OnCashPrepay() {
    // Unlike the other mode buttons this one leaves earlier modes armed, and the order in
    // OnPumpButton settles the result: after Credit PrePay the letter is M, after a preset it is
    // still P.
    modes_.cash_prepay = true;
}

void CFuelPumpDlg::OnPumpButton(int pump) {
    if (pump < 1 || pump > kPumps) return;
    // The last armed mode in this order wins: preset over all, cash prepay over the rest.
    char letter = 'A';
    if (modes_.clear) letter = 'C';
    if (modes_.resume) letter = 'R';
    if (modes_.stop) letter = 'S';
    if (modes_.credit_prepay) letter = 'B';
    if (modes_.cash_prepay) letter = 'M';
    if (modes_.preset) letter = 'P';
    // A preset goes only to an idle pump; on another it stays armed.
    if (modes_.preset && states_[static_cast<std::size_t>(pump - 1)] != 0) return;
    char head[16];
    // Letter, three-digit pump and A: stop on pump 3 is "S003A", and a $20 preset on pump 12 is
    // "P012A002000".
    std::snprintf(head, sizeof head, "%c%03dA", letter, pump);
    std::string text = head;
    if (modes_.preset) text += preset_amount_;
    // A mode serves one command; the next touch authorizes with A unless something is armed again.
    // The text must be complete by now, as it depends on modes_.preset.
    modes_ = Modes{};
    last_code_ = 1;
    send(text);
}

void CFuelPumpDlg::OnSaleAmount(int pump, bool row_b) {
    if (pump < 1 || pump > kPumps) return;
    // Only clear is disarmed; a preset or prepay armed before taking a sale still applies to the
    // next pump touched.
    modes_.clear = false;
    char head[16];
    if (row_b)
        std::snprintf(head, sizeof head, pump <= 9 ? "T00%dB" : "T0%dB", pump);
    else
        std::snprintf(head, sizeof head, pump <= 9 ? "T10%dA" : "T1%dA", pump);
    // The second character tells the rows apart, 1 for A and 0 for B, and the pump takes two
    // digits: pump 9 gives "T109A" or "T009B", pump 12 "T112A" or "T012B". The amount follows
    // directly.
    const CBtnEnh* b = button(row_b ? amount_b_id(pump) : amount_a_id(pump));
    amount_text_ = fuel_panel::command_amount(b->GetCaption());
    last_code_ = 1;
    send(head + amount_text_);
}

void CFuelPumpDlg::OnExit() {
    // Drops the armed mode, so it cannot act on a pump touched later. The timer keeps running and
    // no text is written.
    modes_ = Modes{};
    last_code_ = 96;
    if (host_.push_input) host_.push_input(96);
}

void CFuelPumpDlg::OnHelp() {
    if (host_.show_help) {
        host_.show_help(fuel_panel::kHelpPage);
        return;
    }
    CHelpFileDlg viewer(this);
    viewer.set_file_name(fuel_panel::kHelpPage);
    viewer.OnInitDialog();
    run_modal(viewer);
}

// The text goes in before the byte that announces it; in the other order the engine could act on
// the previous text.
void CFuelPumpDlg::send(const std::string& text) {
    if (host_.put_text) host_.put_text(text);
    if (host_.push_input) host_.push_input(1);
}

void CFuelPumpDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}

void CFuelPumpDlg::keyPressEvent(QKeyEvent* e) {
    // The base class is not called, since a dialog's own handler would close it on Escape.
    e->ignore();
}

}  // namespace pos::shell
