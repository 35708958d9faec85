// The fuel pump panel: the pump status record painted on the pump and amount buttons, the pump
// commands of the armed modes, the sale amounts, Exit, the timer's reads (pinned: the test fires
// the ticks), and the key view's panel made, started and stopped over the window's document.
#include "terminal/dialogs/fuel_pump_dlg.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/tests/file_server.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {
namespace fuel_pump_test {

// Builds pump status records byte by byte, serves them to a panel and compares the button
// captions, colours and visibility with what the bytes call for. In the first group of tests a
// fixture stands in for the panel's host: a start or a hand-fired tick reads a record over the
// link, touches come back as strings in one ordered event log, and that log must be emptied before
// an exact comparison. Tables then repeat this with raw bytes and button sequences. The last group
// drives the panel by engine requests instead, and looks at the input queue and the bridge text
// that a touch leaves behind.
constexpr ColourRef kBlack = 0x000000;
constexpr ColourRef kWhite = 0xFFFFFF;

// Red sits in the low byte and blue in the high one, so rgb(0, 180, 0) is 0x00B400 and rgb(255, 0,
// 0) is 0x0000FF. Swapping the shifts would exchange red and blue in the expected colours.
constexpr ColourRef rgb(int r, int g, int b) {
    return static_cast<ColourRef>(r | (g << 8) | (b << 16));
}

// The pump buttons of pumps 1-18 and their row A and row B amounts, as the form numbers them.
constexpr int kPumpIds[18] = {1362, 1377, 1364, 1365, 1366, 1367, 1368, 1370, 1376,
                              1378, 1379, 1380, 1381, 1382, 1397, 1398, 1400, 1401};
// All three id tables are indexed by pump number less one and must stay in the same order. The ids
// have gaps, so they can't be computed from the pump number: row B runs 1100 to 1111 for pumps 1
// to 12, then goes on at 1113 for pump 13.
constexpr int kAmountAIds[18] = {1369, 1383, 1384, 1385, 1386, 1387, 1388, 1389, 1390,
                                 1391, 1392, 1393, 1394, 1395, 1399, 1402, 1403, 1404};
constexpr int kAmountBIds[18] = {1100, 1101, 1102, 1103, 1104, 1105, 1106, 1107, 1108,
                                 1109, 1110, 1111, 1113, 1114, 1115, 1116, 1117, 1118};

// One entry of the pump status record.
struct Entry {
    // The state is the character the record carries, not a number: '5' is the byte 0x35.
    char state = '0';
    std::int32_t a = 0;  // cents
    std::int32_t b = 0;
    // Zero leaves the choice to the entry's position, so entry k paints pump k + 1; 1 to 18 names
    // a pump whatever the position; 19 paints none.
    std::uint8_t pump = 0;
};

// Record "21088": key blank padded to 22, entry k at 22 + 10k.
testing::FileServer::Record status_record(const std::vector<std::pair<int, Entry>>& entries) {
    testing::FileServer::Record r{};
    std::memset(r.data(), ' ', 22);
    std::memcpy(r.data(), "21088", 5);
    // Entries the caller leaves out become Idle with zero amounts and pump byte 0, so they still
    // paint the pump of their own position.
    for (std::size_t k = 0; k < 18; ++k) r[22 + 10 * k] = '0';
    for (const auto& [k, e] : entries) {
        std::uint8_t* p = r.data() + 22 + 10 * k;
        p[0] = static_cast<std::uint8_t>(e.state);
        // The cast keeps the two's complement bits, so -50 is stored as 0xFFFFFFCE and can be read
        // back as a signed amount.
        platform::put_u32(p + 1, static_cast<std::uint32_t>(e.a));
        platform::put_u32(p + 5, static_cast<std::uint32_t>(e.b));
        p[9] = e.pump;
    }
    return r;
}

const std::string kStatusKey = "21088                 ";

// Base classes are constructed before members, so QtApplicationFirst is complete before the server
// and the event log exist. The panels are locals of the tests and go before the fixture does,
// which matters because their callbacks hold a pointer to it.
class FuelPumpTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    // Makes a panel whose host callbacks append to one log, so the order between different
    // callbacks can be checked too, such as a command's text before its byte. The timer callback
    // just records its interval; no tick comes unless a test calls OnTimer. Creating the panel
    // already logs "timer 2000". Without a link, the host's link callback stays empty.
    std::unique_ptr<CFuelPumpDlg> open(bool with_link = true) {
        FuelPumpHost host;
        if (with_link) host.link = [this] { return &server.link; };
        host.put_text = [this](const std::string& t) { events.push_back("text " + t); };
        host.push_input = [this](std::uint8_t b) { events.push_back("byte " + std::to_string(b)); };
        host.show_help = [this](const std::string& page) { events.push_back("help " + page); };
        host.set_timer = [this](int ms) { events.push_back("timer " + std::to_string(ms)); };
        host.kill_timer = [this] { events.push_back("kill"); };
        host.beep = [this] { events.push_back("beep"); };
        auto d = std::make_unique<CFuelPumpDlg>(host);
        d->CreatePanel();
        return d;
    }
    // Replaces what the next read will find; the panel doesn't change until a start or a tick
    // reads the record.
    void put_status(const std::vector<std::pair<int, Entry>>& entries) {
        server.server.put(status_record(entries), 1);
    }
    // The list of reads belongs to the file server and is counted under the server's mutex.
    std::size_t reads() {
        std::lock_guard lock(server.server.mutex);
        return server.server.reads.size();
    }
    static CBtnEnh* pump(CFuelPumpDlg& d, int n) { return d.button(kPumpIds[n - 1]); }
    static CBtnEnh* amount_a(CFuelPumpDlg& d, int n) { return d.button(kAmountAIds[n - 1]); }
    static CBtnEnh* amount_b(CFuelPumpDlg& d, int n) { return d.button(kAmountBIds[n - 1]); }
    static void touch(CBtnEnh* b) { testing::click(b); }
    // Hands over the log and leaves it empty, so a later comparison sees just what happened since
    // this call.
    std::vector<std::string> take_events() { return std::exchange(events, {}); }

    testing::FileServerOnLink server;
    std::vector<std::string> events;
};

TEST_F(FuelPumpTest, TheFormHasItsButtonsPumpsOneToEightShownAndAWhiteBackground) {
    // The panel is neither linked nor started here, so the captions checked are those of the form
    // itself and not of a status record.
    auto d = open(false);
    EXPECT_EQ(d->form_id(), 392);
    for (int n = 1; n <= 18; ++n) {
        SCOPED_TRACE(n);
        ASSERT_NE(pump(*d, n), nullptr);
        ASSERT_NE(amount_a(*d, n), nullptr);
        ASSERT_NE(amount_b(*d, n), nullptr);
        EXPECT_EQ(pump(*d, n)->GetCaption(), "Pump " + std::to_string(n));
        EXPECT_EQ(amount_a(*d, n)->GetCaption(), "");
        // The panel is still hidden, and Qt's isVisible is false for a child of a hidden parent.
        // isVisibleTo asks instead whether the button would show if the panel did.
        EXPECT_EQ(pump(*d, n)->isVisibleTo(d.get()), n <= 8);
    }
    const std::pair<int, const char*> functions[] = {
        {1372, "Credit PrePay"}, {1373, "$20 PrePay"},  {1371, "$10 PrePay"}, {1374, "$5 PrePay"},
        {1375, "$1 PrePay"},     {1396, "CASH PrePay"}, {1360, "Help"},       {1359, "STOP"},
        {1356, "RESUME"},        {1361, "CLEAR"},       {1156, "Exit"}};
    for (const auto& [id, caption] : functions) {
        ASSERT_NE(d->button(id), nullptr) << id;
        EXPECT_EQ(d->button(id)->GetCaption(), caption);
        EXPECT_TRUE(d->button(id)->isVisibleTo(d.get()));
    }
    // Nothing overlaps: every shown button stands apart from the others, inside the panel.
    std::vector<QRect> places;
    for (CBtnEnh* b : d->findChildren<CBtnEnh*>())
        if (b->isVisibleTo(d.get())) places.push_back(b->geometry());
    // Pairs are compared once each, with j starting after i. Buttons that merely touch edge to
    // edge pass, since QRect counts an intersection only when pixels are shared.
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_TRUE(d->rect().contains(places[i]));
        for (std::size_t j = i + 1; j < places.size(); ++j) EXPECT_FALSE(places[i].intersects(places[j]));
    }
    EXPECT_TRUE(d->isHidden());
    // grab renders the widget even though it is hidden, so the background can be checked without
    // showing the panel.
    const QImage image = d->grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
}

// Entries are painted in record order, and a pump byte may send two of them to the same pump.
// Entries 1 and 2 both paint pump 3, so the later one decides its face and amounts, while pump 2
// gets no paint at all. Amounts count from -10000 to 200000 cents; the two in entry 3 lie one cent
// outside.
TEST_F(FuelPumpTest, AStatusReadPaintsEachEntrysPumpStateAndAmounts) {
    put_status({
        {0, {'0', 0, 0, 0}},            // pump byte 0: the entry's position, pump 1, Idle
        {1, {'5', 1234, -50, 3}},       // entry 2 paints pump 3, Fueling at 12.34 and -0.50
        {2, {'1', 0, 0, 0}},            // pump 3 again, from its own entry: Handle Up
        {3, {'9', 200001, -10001, 4}},  // amounts out of range read as none
        {4, {'x', 700, 0, 0}},          // not a digit: Idle
        {5, {'8', 0, 0, 19}},           // pump above 18: nothing painted, but its state is kept
        {6, {'2', 0, 0, 0}},
        {7, {'7', 100000, 0, 0}},
    });
    auto d = open();
    d->StartPanel();
    // One start makes exactly one read. This is an assertion that ends the test, since the next
    // check indexes the first request.
    ASSERT_EQ(server.server.read_requests().size(), 1u);
    // The expected request is 24 bytes: 1, 0, then the key with its blanks up to 22 characters. A
    // key sent without its padding would fail the comparison.
    std::vector<std::uint8_t> expected{1, 0};
    for (char c : kStatusKey) expected.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(server.server.read_requests()[0], expected);

    const struct {
        int pump;
        const char* caption;
        ColourRef face;
        ColourRef text;
    } faces[] = {
        {1, "1\nIdle", rgb(0, 180, 0), kWhite},
        {3, "3\nHandle Up", rgb(173, 223, 255), kBlack},  // the later entry wins
        {4, "4\nOffline", rgb(255, 255, 255), kBlack},
        {5, "5\nIdle", rgb(0, 180, 0), kWhite},
        {7, "7\nHandle Up (Not App)", rgb(255, 0, 0), kWhite},
        {8, "8\nTimed Out", rgb(0, 255, 0), kWhite},
        {6, "Pump 6", 0, kBlack},  // its entry named pump 19
    };
    for (const auto& f : faces) {
        SCOPED_TRACE(f.pump);
        CBtnEnh* b = pump(*d, f.pump);
        EXPECT_EQ(b->GetCaption(), f.caption);
        // A face of 0 marks a row that checks the caption alone; the colours of a pump no entry
        // painted are left out.
        if (f.face == 0) continue;
        EXPECT_EQ(static_cast<ColourRef>(b->property45()), f.face);
        EXPECT_EQ(b->text_colour(), f.text);
        // The button has two colours: painting a state changes property 45, while face_colour
        // stays the same yellow in all states. Checking one in place of the other would miss a
        // wrong face.
        EXPECT_EQ(b->face_colour(), rgb(255, 252, 16));
        // The face that shows is property 45's.
        const QColor shown = b->grab().toImage().pixelColor(3, b->height() / 2);
        // Unpacks the colour in the reverse of rgb: 0x00B400 gives red 0, green 180 and blue 0.
        EXPECT_EQ(shown, QColor(f.face & 0xFF, (f.face >> 8) & 0xFF, (f.face >> 16) & 0xFF));
    }
    // The state is kept by the entry's zero-based index, not by the pump painted. Entry 5 named
    // pump 19 and painted nothing, yet its state 8 is stored at index 5.
    EXPECT_EQ(d->pump_state(5), 8);

    // Pump 3's amounts came from entry 2 and were then painted again by entry 3 (both zero).
    EXPECT_FALSE(amount_a(*d, 3)->isVisibleTo(d.get()));
    EXPECT_FALSE(amount_b(*d, 4)->isVisibleTo(d.get()));
    // An amount out of range is treated as zero: the caption becomes "  0.00" and the button is
    // hidden, just as for a real zero.
    EXPECT_EQ(amount_a(*d, 4)->GetCaption(), "  0.00");
    // Captions are right-aligned in six characters and grow when they need more: 100000 cents
    // gives the seven characters "1000.00", 700 gives "  7.00".
    EXPECT_EQ(amount_a(*d, 8)->GetCaption(), "1000.00");
    EXPECT_TRUE(amount_a(*d, 8)->isVisibleTo(d.get()));
    EXPECT_EQ(amount_a(*d, 5)->GetCaption(), "  7.00");
    EXPECT_EQ(static_cast<ColourRef>(amount_a(*d, 5)->property45()), kWhite);  // Idle
}

TEST_F(FuelPumpTest, ANegativeAmountShowsAndFuelingAndAmountDueMarkTheirPumps) {
    put_status({{1, {'5', 1234, -50, 0}}, {2, {'8', 0, 0, 0}}});
    auto d = open();
    d->StartPanel();
    EXPECT_EQ(amount_a(*d, 2)->GetCaption(), " 12.34");
    EXPECT_EQ(amount_b(*d, 2)->GetCaption(), " -0.50");
    EXPECT_TRUE(amount_a(*d, 2)->isVisibleTo(d.get()));
    EXPECT_TRUE(amount_b(*d, 2)->isVisibleTo(d.get()));
    // A Fueling pump's amount takes the yellow face; on an Idle pump the amount's face is white.
    EXPECT_EQ(static_cast<ColourRef>(amount_a(*d, 2)->property45()), rgb(255, 252, 16));
    EXPECT_EQ(pump(*d, 2)->GetCaption(), "2\nFueling");
    EXPECT_EQ(pump(*d, 3)->GetCaption(), "3\nAmount Due");
    // The beep comes from the Amount Due state itself: that entry's amounts are both zero, and the
    // Fueling pump beside it adds no beep.
    EXPECT_EQ(std::count(events.begin(), events.end(), "beep"), 1);
    // The amounts of a pump the form hides still show.
    put_status({{11, {'0', 250, 0, 0}}});
    d->OnTimer();
    EXPECT_TRUE(amount_a(*d, 12)->isVisibleTo(d.get()));
    EXPECT_FALSE(pump(*d, 12)->isVisibleTo(d.get()));
}

// Covers two ways a read can bring nothing: the server answers without such a record, or doesn't
// answer at all. In both, the captions and the stored states must stay from the last good read
// rather than fall back to Idle.
TEST_F(FuelPumpTest, AMissingRecordOrNoReplyLeavesEveryFaceAsItWas) {
    put_status({{2, {'5', 1234, 0, 0}}});
    auto d = open();
    d->StartPanel();
    ASSERT_EQ(pump(*d, 3)->GetCaption(), "3\nFueling");
    {
        std::lock_guard lock(server.server.mutex);
        server.server.records.clear();
    }
    d->OnTimer();
    // The count proves that the tick did ask the server, so the unchanged face is the result of a
    // failed read and not of a skipped one.
    EXPECT_EQ(reads(), 2u);
    EXPECT_EQ(pump(*d, 3)->GetCaption(), "3\nFueling");
    EXPECT_EQ(amount_a(*d, 3)->GetCaption(), " 12.34");
    EXPECT_EQ(d->pump_state(2), 5);
    server.set_server_silent(true);
    d->OnTimer();
    EXPECT_EQ(pump(*d, 3)->GetCaption(), "3\nFueling");
    EXPECT_EQ(d->pump_state(2), 5);
}

// A command is a mode letter, the pump in three digits and "A"; a preset adds its amount as six
// digits of cents. Touching $20 and then pump 3 gives "P003A002000"; with no mode armed, pump 1
// gives "A001A". The pumps are all Idle here, so no preset is refused.
TEST_F(FuelPumpTest, ThePumpCommandIsTheLastArmedModesLetterAndPresetWins) {
    put_status({});
    const struct {
        std::vector<int> modes;  // buttons touched before the pump
        int pump;
        const char* text;
    } cases[] = {
        {{}, 1, "A001A"},
        {{1361}, 2, "C002A"},
        {{1356}, 3, "R003A"},
        {{1359}, 18, "S018A"},
        {{1372}, 4, "B004A"},
        {{1396}, 5, "M005A"},
        {{1373}, 3, "P003A002000"},
        {{1371}, 3, "P003A001000"},
        {{1374}, 3, "P003A000500"},
        {{1375}, 3, "P003A000100"},
        {{1371, 1396}, 1, "P001A001000"},  // preset wins over cash prepay
        {{1359, 1396}, 6, "M006A"},        // cash prepay over the rest: it keeps STOP armed
        {{1396, 1359}, 6, "S006A"},        // STOP turns the others off
        {{1373, 1359}, 6, "S006A"},
        {{1359, 1361}, 7, "C007A"},
    };
    auto d = open();
    d->StartPanel();
    // One panel serves all the cases, so a mode left armed by one would change the next. The extra
    // touch on pump 1 at the end of the loop catches that.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (int id : c.modes) touch(d->button(id));
        // Drops whatever the mode buttons logged, so that the comparison covers the pump touch
        // alone.
        take_events();
        touch(pump(*d, c.pump));
        // The text must come before the byte: the engine reads the byte and then fetches the text
        // that goes with it.
        EXPECT_EQ(take_events(), (std::vector<std::string>{std::string("text ") + c.text, "byte 1"}));
        EXPECT_EQ(d->last_code(), 1);
        // Every mode is off after a command: the next touch authorizes.
        touch(pump(*d, 1));
        EXPECT_EQ(take_events(), (std::vector<std::string>{"text A001A", "byte 1"}));
    }
}

TEST_F(FuelPumpTest, APresetGoesOnlyToAnIdlePumpAndStaysArmedOtherwise) {
    put_status({{2, {'0', 0, 0, 0}}, {4, {'5', 1234, 0, 0}}});
    auto d = open();
    d->StartPanel();
    touch(d->button(1373));
    take_events();
    touch(pump(*d, 5));
    // A refused preset sends neither text nor byte and leaves the last code at 0, so the clerk can
    // go on to another pump without touching the amount again.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(d->modes().preset);
    EXPECT_EQ(d->last_code(), 0);
    touch(pump(*d, 3));
    EXPECT_EQ(take_events(), (std::vector<std::string>{"text P003A002000", "byte 1"}));
    EXPECT_FALSE(d->modes().preset);
    EXPECT_EQ(d->preset_amount(), "002000");  // kept until the next preset or start
}

// The text is "T", then 1 for row A or 0 for row B, the pump in two digits, the row letter and six
// characters of amount. Pump 3's row A at 1234 cents gives "T103A 12.34". From 1000.00 the caption
// is seven characters long, so the point is dropped to fit: "1234.56" is sent as "123456".
TEST_F(FuelPumpTest, ASaleAmountTouchSendsItsCaptionAndLeavesOtherModesArmed) {
    put_status({{2, {'6', 1234, 575, 0}}, {11, {'6', 123456, 200000, 0}}, {7, {'6', -50, 0, 0}}});
    auto d = open();
    d->StartPanel();
    const struct {
        CBtnEnh* button;
        const char* text;
    } cases[] = {
        {amount_a(*d, 3), "T103A 12.34"},  {amount_b(*d, 3), "T003B  5.75"}, {amount_a(*d, 8), "T108A -0.50"},
        {amount_a(*d, 12), "T112A123456"},  // 1234.56: six digits of cents, no point
        {amount_b(*d, 12), "T012B200000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        touch(d->button(1359));  // STOP
        take_events();
        touch(c.button);
        EXPECT_EQ(take_events(), (std::vector<std::string>{std::string("text ") + c.text, "byte 1"}));
        EXPECT_EQ(d->last_code(), 1);
        // Pump 1 answers with STOP's letter, which shows that the sale amount left that mode
        // armed. This touch also uses the mode up, so the next case starts with none.
        touch(pump(*d, 1));
        EXPECT_EQ(take_events(), (std::vector<std::string>{"text S001A", "byte 1"}));
    }
    // CLEAR is the one mode a sale amount turns off.
    touch(d->button(1361));
    touch(amount_a(*d, 3));
    take_events();
    touch(pump(*d, 2));
    // An A and not a C: CLEAR was armed before the amount was touched and is gone afterwards.
    EXPECT_EQ(take_events(), (std::vector<std::string>{"text A002A", "byte 1"}));
}

TEST_F(FuelPumpTest, ExitPushes96WithoutTextAndTheStartEmptiesTheAmountText) {
    put_status({{2, {'6', 1234, 0, 0}}});
    auto d = open();
    d->StartPanel();
    touch(d->button(1359));
    touch(amount_a(*d, 3));
    // A sale amount's text stays in the panel after it is sent, until the next start empties it.
    EXPECT_EQ(d->amount_text(), " 12.34");
    take_events();
    touch(d->button(1156));
    // Exit pushes its byte with no text before it, unlike pump and amount touches. The panel
    // remains on screen and still takes touches.
    EXPECT_EQ(take_events(), (std::vector<std::string>{"byte 96"}));
    EXPECT_EQ(d->last_code(), 96);
    EXPECT_FALSE(d->isHidden());  // until the engine stops it
    touch(pump(*d, 1));
    EXPECT_EQ(take_events(), (std::vector<std::string>{"text A001A", "byte 1"}));  // STOP went with Exit

    touch(d->button(1373));
    // This start comes without a stop before it, on a panel with a preset armed. It must succeed
    // and clear the armed mode along with both amount texts, so nothing carries over into the new
    // run.
    EXPECT_EQ(d->StartPanel(), 0);
    EXPECT_EQ(d->amount_text(), "");
    EXPECT_EQ(d->preset_amount(), "");
    EXPECT_FALSE(d->modes().preset);
    touch(d->button(1360));
    EXPECT_EQ(events.back(), "help C:\\POSHelp\\Fueling.rtf");
}

TEST_F(FuelPumpTest, TheTimerReadsOneSecondAfterAStartThenEveryTwoAndNotAfterAStop) {
    put_status({});
    auto d = open();
    EXPECT_EQ(take_events(), (std::vector<std::string>{"timer 2000"}));
    // Reads are counted from here, so the test doesn't depend on whether creating the panel made
    // one.
    const std::size_t before = reads();
    d->StartPanel();
    EXPECT_EQ(take_events(), (std::vector<std::string>{"timer 1000"}));
    EXPECT_EQ(reads(), before + 1);
    for (int tick = 1; tick <= 3; ++tick) {
        d->OnTimer();  // the armed timer fires
        // A tick kills the running timer before arming it at two seconds, which is how the
        // one-second interval of the start lasts for a single tick.
        EXPECT_EQ(take_events(), (std::vector<std::string>{"kill", "timer 2000"}));
        EXPECT_EQ(reads(), before + 1 + tick);
    }
    d->StopPanel();
    // The stop logs a kill and no new timer, so no further tick is due.
    EXPECT_EQ(take_events(), (std::vector<std::string>{"kill"}));
    EXPECT_TRUE(d->isHidden());
    EXPECT_FALSE(d->running());
}

// The panel's own timer, as the program runs it: armed at one second by a start, killed by a
// stop.
TEST_F(FuelPumpTest, TheProgramsTimerIsArmedByAStartAndKilledByAStop) {
    // With no timer callbacks in the host, the panel falls back on a QTimer it owns as a child,
    // and findChild can reach it. The link is empty too, yet the start still arms the timer.
    FuelPumpHost host;
    CFuelPumpDlg d(host);
    d.CreatePanel();
    auto* timer = d.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    d.StartPanel();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    d.OnTimer();
    EXPECT_EQ(timer->interval(), 2000);
    d.StopPanel();
    EXPECT_FALSE(timer->isActive());
}

// ---- the cases of the record, the commands and the sale amounts, as tables ----

// One entry's bytes as a case gives them (hex), put at entry k of an otherwise idle record.
testing::FileServer::Record record_with(int k, const std::vector<std::uint8_t>& bytes) {
    testing::FileServer::Record r = status_record({});
    std::memcpy(r.data() + 22 + 10 * k, bytes.data(), bytes.size());
    return r;
}

// Amounts are written low byte first: d2 04 00 00 is 0x04D2, or 1234 cents. The pairs of rows one
// cent apart fix the limits: 40 0d 03 00 is 200000 and shows as 2000.00 while 200001 reads as
// none, and f0 d8 ff ff is -10000 and shows as -100.00 while -10001 reads as none.
TEST_F(FuelPumpTest, CaseTableEntriesPaintTheirPumps) {
    const struct {
        int k;
        std::vector<std::uint8_t> bytes;
        int pump;             // 0: nothing painted
        const char* caption;  // the pump button's
        ColourRef face;       // its property 45
        ColourRef text;
        const char* a;  // amount A's caption, and whether it shows
        bool a_shown;
        const char* b;
        bool b_shown;
    } cases[] = {
        {2,
         {0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0x03},
         3,
         "3\nIdle",
         rgb(0, 180, 0),
         kWhite,
         "  0.00",
         false,
         "  0.00",
         false},
        {4,
         {0x35, 0xd2, 0x04, 0, 0, 0, 0, 0, 0, 0x05},
         5,
         "5\nFueling",
         rgb(255, 252, 16),
         kBlack,
         " 12.34",
         true,
         "  0.00",
         false},
        {4,
         {0x35, 0x40, 0xe2, 0x01, 0, 0, 0, 0, 0, 0x05},
         5,
         "5\nFueling",
         rgb(255, 252, 16),
         kBlack,
         "1234.56",
         true,
         "  0.00",
         false},
        {0,
         {0x38, 0xce, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0},
         1,
         "1\nAmount Due",
         rgb(0, 0, 255),
         kWhite,
         " -0.50",
         true,
         "  0.00",
         false},
        {6,
         {0x34, 0, 0, 0, 0, 0x40, 0x0d, 0x03, 0, 0x07},
         7,
         "7\nApproved",
         rgb(100, 0, 0),
         kWhite,
         "  0.00",
         false,
         "2000.00",
         true},
        {6,
         {0x34, 0, 0, 0, 0, 0x41, 0x0d, 0x03, 0, 0x07},
         7,
         "7\nApproved",
         rgb(100, 0, 0),
         kWhite,
         "  0.00",
         false,
         "  0.00",
         false},
        {1,
         {0x36, 0xf0, 0xd8, 0xff, 0xff, 0, 0, 0, 0, 0x02},
         2,
         "2\nHalted",
         rgb(253, 208, 23),
         kWhite,
         "-100.00",
         true,
         "  0.00",
         false},
        {1,
         {0x36, 0xef, 0xd8, 0xff, 0xff, 0, 0, 0, 0, 0x02},
         2,
         "2\nHalted",
         rgb(253, 208, 23),
         kWhite,
         "  0.00",
         false,
         "  0.00",
         false},
        {3,
         {0x30, 0x9f, 0x86, 0x01, 0, 0xa0, 0x86, 0x01, 0, 0x04},
         4,
         "4\nIdle",
         rgb(0, 180, 0),
         kWhite,
         "999.99",
         true,
         "1000.00",
         true},
        {5,
         {0x58, 0, 0, 0, 0, 0, 0, 0, 0, 0x06},
         6,
         "6\nIdle",
         rgb(0, 180, 0),
         kWhite,
         "  0.00",
         false,
         "  0.00",
         false},
        {0,
         {0x31, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         1,
         "1\nHandle Up",
         rgb(173, 223, 255),
         kBlack,
         "  0.00",
         false,
         "  0.00",
         false},
        {0,
         {0x39, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         1,
         "1\nOffline",
         rgb(255, 255, 255),
         kBlack,
         "  0.00",
         false,
         "  0.00",
         false},
        {0,
         {0x35, 0xf4, 0x01, 0, 0, 0, 0, 0, 0, 0x12},
         18,
         "18\nFueling",
         rgb(255, 252, 16),
         kBlack,
         "  5.00",
         true,
         "  0.00",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption + std::string(" ") + c.a + "/" + c.b);
        testing::FileServer::Record r = record_with(c.k, c.bytes);
        // Entry 17 would paint pump 18 again after the case's entry: it names no pump here.
        if (c.pump == 18) r[22 + 10 * 17 + 9] = 19;
        server.server.put(r, 1);
        // A fresh panel for each case, so no face or caption from the previous record can satisfy
        // the checks.
        auto d = open();
        d->StartPanel();
        CBtnEnh* b = pump(*d, c.pump);
        EXPECT_EQ(b->GetCaption(), c.caption);
        EXPECT_EQ(static_cast<ColourRef>(b->property45()), c.face);
        EXPECT_EQ(b->text_colour(), c.text);
        EXPECT_EQ(b->face_colour(), rgb(255, 252, 16));
        // Painting a state doesn't bring up a hidden pump button: pump 18 gets its caption and
        // colours but remains hidden.
        EXPECT_EQ(b->isVisibleTo(d.get()), c.pump <= 8);
        EXPECT_EQ(amount_a(*d, c.pump)->GetCaption(), c.a);
        EXPECT_EQ(amount_a(*d, c.pump)->isVisibleTo(d.get()), c.a_shown);
        EXPECT_EQ(amount_b(*d, c.pump)->GetCaption(), c.b);
        EXPECT_EQ(amount_b(*d, c.pump)->isVisibleTo(d.get()), c.b_shown);
        EXPECT_EQ(std::count(events.begin(), events.end(), "beep"),
                  c.caption == std::string("1\nAmount Due") ? 1 : 0);
        // The log outlives the panel of this case. Left in place, the beep of the Amount Due row
        // would be counted again in the rows after it.
        take_events();
    }
    // A pump byte of 19 paints nothing: pump 8 keeps the caption of its form.
    server.server.put(record_with(7, {0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0x13}), 1);
    auto d = open();
    d->StartPanel();
    EXPECT_EQ(pump(*d, 8)->GetCaption(), "Pump 8");
}

// The pairs show which mode wins. Cash prepay beats an armed STOP, CLEAR, RESUME or credit; a
// preset beats cash in either order; a later STOP or CLEAR replaces what was armed; and of two
// presets the second amount counts, so $20 then $1 sends 000100.
TEST_F(FuelPumpTest, CaseTableCommandTexts) {
    const int kClear = 1361, kResume = 1356, kStop = 1359, kCredit = 1372, kCash = 1396, k20 = 1373,
              k10 = 1371, k5 = 1374, k1 = 1375;
    const struct {
        std::vector<int> buttons;
        int pump;
        const char* text;
    } cases[] = {
        {{}, 3, "A003A"},
        {{}, 1, "A001A"},
        {{}, 8, "A008A"},
        {{kClear}, 3, "C003A"},
        {{kResume}, 3, "R003A"},
        {{kStop}, 3, "S003A"},
        {{kCredit}, 3, "B003A"},
        {{kCash}, 3, "M003A"},
        {{k20}, 3, "P003A002000"},
        {{k10}, 3, "P003A001000"},
        {{k5}, 3, "P003A000500"},
        {{k1}, 3, "P003A000100"},
        {{kStop, kCash}, 3, "M003A"},
        {{kClear, kCash}, 3, "M003A"},
        {{kResume, kCash}, 3, "M003A"},
        {{kCredit, kCash}, 3, "M003A"},
        {{kCash, kStop}, 3, "S003A"},
        {{k10, kCash}, 3, "P003A001000"},
        {{kCash, k5}, 3, "P003A000500"},
        {{k20, k1}, 3, "P003A000100"},
        {{kStop, kClear}, 3, "C003A"},
        {{k20, kStop}, 3, "S003A"},
        {{kStop}, 5, "S005A"},
        {{kCash}, 5, "M005A"},
    };
    // Pump 5 is Fueling so that STOP and cash prepay can be shown to reach a pump that isn't Idle;
    // the Idle condition applies to presets.
    server.server.put(record_with(4, {0x35, 0xd2, 0x04, 0, 0, 0, 0, 0, 0, 0x05}), 1);
    auto d = open();
    d->StartPanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (int id : c.buttons) touch(d->button(id));
        take_events();
        touch(pump(*d, c.pump));
        EXPECT_EQ(take_events(), (std::vector<std::string>{std::string("text ") + c.text, "byte 1"}));
    }
    // A preset on a pump that is not idle gives nothing and stays armed; flags go off after a command.
    for (char state = '1'; state <= '9'; ++state) {
        SCOPED_TRACE(state);
        server.server.put(record_with(2, {static_cast<std::uint8_t>(state), 0, 0, 0, 0, 0, 0, 0, 0, 0}), 1);
        // The panel is kept through the loop, and this tick makes it read the new state before the
        // preset is tried.
        d->OnTimer();
        touch(d->button(k20));
        take_events();
        touch(pump(*d, 3));
        EXPECT_TRUE(take_events().empty());
        touch(pump(*d, 4));
        EXPECT_EQ(take_events(), (std::vector<std::string>{"text P004A002000", "byte 1"}));
        touch(pump(*d, 4));
        EXPECT_EQ(take_events(), (std::vector<std::string>{"text A004A", "byte 1"}));
    }
}

TEST_F(FuelPumpTest, CaseTableSaleAmounts) {
    const struct {
        int pump;
        bool row_b;
        std::int32_t cents;
        const char* caption;
        const char* text;
    } cases[] = {
        {5, false, 1234, " 12.34", "T105A 12.34"},    {5, true, 750, "  7.50", "T005B  7.50"},
        {1, false, 99999, "999.99", "T101A999.99"},   {9, false, 5, "  0.05", "T109A  0.05"},
        {9, true, 5, "  0.05", "T009B  0.05"},        {12, false, 4500, " 45.00", "T112A 45.00"},
        {12, true, 4500, " 45.00", "T012B 45.00"},    {10, false, 100, "  1.00", "T110A  1.00"},
        {18, true, 100, "  1.00", "T018B  1.00"},     {5, false, 123456, "1234.56", "T105A123456"},
        {12, true, 100000, "1000.00", "T012B100000"}, {5, false, 200000, "2000.00", "T105A200000"},
        {3, false, -50, " -0.50", "T103A -0.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The tested row gets the amount and the other row zero, which hides it. The pump byte is
        // 0, so the entry's position picks the pump: pump 12 goes into entry 11.
        Entry e{'6', c.row_b ? 0 : c.cents, c.row_b ? c.cents : 0, 0};
        put_status({{c.pump - 1, e}});
        auto d = open();
        d->StartPanel();
        CBtnEnh* b = c.row_b ? amount_b(*d, c.pump) : amount_a(*d, c.pump);
        EXPECT_EQ(b->GetCaption(), c.caption);
        // Amounts show even for pumps whose own button the form hides, such as 9, 10, 12 and 18.
        ASSERT_TRUE(b->isVisibleTo(d.get()));
        take_events();
        touch(b);
        EXPECT_EQ(take_events(), (std::vector<std::string>{std::string("text ") + c.text, "byte 1"}));
    }
}

// ---- the key view's panel over the window's document ----

struct SiteFirst {
    testsupport::TempSiteRoot site;
};

class FuelPumpRunTest : protected SiteFirst, public testing::QtDispatcherTest {
  protected:
    // The window gets a pointer to a member of this class, so the destructor takes it back first.
    // The members are destroyed after the destructor's body, while the window in the base class is
    // still there.
    FuelPumpRunTest() { window.set_terminal_dialogs(&dialogs); }
    ~FuelPumpRunTest() override { window.set_terminal_dialogs(nullptr); }

    // What a request taking the next byte would hand the engine.
    std::string engine_text() {
        BridgeText b;
        doc.HandOverBridgeText(b);
        return std::string(buffer_text(b));
    }

    PelmoraDialogs dialogs{window};
};

TEST_F(FuelPumpRunTest, TheEngineCreatesStartsAndStopsThePanelAndItsCommandsReachTheEngine) {
    // A stop with no panel answers 0 and must not create one as a side effect.
    EXPECT_EQ(run(REQ_FUEL_PANEL_STOP).result, 0);  // no panel: nothing
    EXPECT_EQ(dialogs.fuel_pump(), nullptr);
    EXPECT_EQ(run(REQ_FUEL_PANEL_CREATE).result, 1);
    CFuelPumpDlg* panel = dialogs.fuel_pump();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isHidden());

    const PostedRequest start = run(REQ_FUEL_PANEL_START, 1, 0, "leftover");
    EXPECT_EQ(start.result, 0);
    // The start was sent with "leftover" in the bridge text and answers with it empty, so old text
    // can't be taken for a pump command.
    EXPECT_EQ(text_of(start), "");
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(dialogs.fuel_pump(), panel);

    testing::click(panel->button(1373));
    // The preset is accepted although this panel has no record yet: a pump counts as Idle until a
    // read says otherwise.
    testing::click(panel->button(1364));  // pump 3, Idle before any read
    EXPECT_EQ(queued(), (std::vector<std::uint8_t>{1}));
    EXPECT_EQ(engine_text(), "P003A002000");
    testing::click(panel->button(1156));
    // Looking at the queue doesn't drain it, so the earlier 1 is still there and Exit's 96 follows
    // it. The engine thus gets the pump command before the cancel byte.
    EXPECT_EQ(queued(), (std::vector<std::uint8_t>{1, 96}));
    EXPECT_FALSE(panel->isHidden());

    run(REQ_FUEL_PANEL_STOP);
    EXPECT_TRUE(panel->isHidden());
    run(REQ_FUEL_PANEL_START, 1);
    EXPECT_FALSE(panel->isHidden());
    // The main link lost: the panel stops.
    window.stop_fuel_panel_if_present();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(panel->running());
}

TEST_F(FuelPumpRunTest, HelpShowsTheFuelingPageInTheHelpViewer) {
    // The page is written beneath the temporary site's root, where the path C:\POSHelp\Fueling.rtf
    // is looked up as C/POSHelp/Fueling.rtf.
    site.write("C/POSHelp/Fueling.rtf", "{\\rtf1 Pumps: touch a pump to authorize it.}");
    run(REQ_FUEL_PANEL_START, 1);
    CFuelPumpDlg* panel = dialogs.fuel_pump();
    ASSERT_NE(panel, nullptr);
    testing::DialogDriver driver;
    std::string page, shown;
    // The handler must be in place before Help is touched, since the viewer comes up during that
    // click. It copies what it needs and then closes the dialog, because the dialog can't be
    // relied on after the click.
    driver.when<CHelpFileDlg>("CHelpFileDlg", [&](CHelpFileDlg& d) {
        page = d.file_name();
        shown = d.shown_text();
        d.reject();
    });
    testing::click(panel->button(1360));
    EXPECT_EQ(driver.seen, std::vector<std::string>{"CHelpFileDlg"});
    EXPECT_EQ(page, "C:\\POSHelp\\Fueling.rtf");
    EXPECT_NE(shown.find("touch a pump to authorize it"), std::string::npos) << shown;
    // Help stays between the panel and the viewer: no byte is queued, so the engine doesn't see
    // the touch.
    EXPECT_TRUE(queued().empty());
}

TEST_F(FuelPumpRunTest, AStartWithoutACreateMakesThePanel) {
    const PostedRequest start = run(REQ_FUEL_PANEL_START, 1);
    EXPECT_EQ(start.result, 0);
    ASSERT_NE(dialogs.fuel_pump(), nullptr);
    EXPECT_FALSE(dialogs.fuel_pump()->isHidden());
    // Creating answers 1 here too, with a panel already made and running. The checks that follow
    // ask for the panel afresh rather than keep a pointer from before this request.
    EXPECT_EQ(run(REQ_FUEL_PANEL_CREATE).result, 1);
    run(REQ_FUEL_PANEL_STOP);
    EXPECT_TRUE(dialogs.fuel_pump()->isHidden());
}

}  // namespace fuel_pump_test
}  // namespace
}  // namespace pos::shell
