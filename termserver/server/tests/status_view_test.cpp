// The status view's model: what each kind of record does to the boxes, the "[n]" strings, and
// the records the terminal server builds for itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "termserver/server/status_view_model.h"
#include "termserver/server/view_strings.h"

namespace pos::ts {

using namespace pos::frames;

namespace {

// Takes plain ints and narrows them, so the tables below need no casts. The order is kind,
// terminal, line, column, text.
DisplayRecord rec(std::uint16_t kind, int terminal, int line, int column, const std::string& text) {
    return DisplayRecord{kind, static_cast<std::int16_t>(terminal), static_cast<std::int16_t>(line),
                         static_cast<std::int16_t>(column), text};
}

// Only ever lengthens: the max keeps a string that is already longer than n whole.
std::string pad(std::string s, std::size_t n) {
    s.resize(std::max(n, s.size()), ' ');
    return s;
}

// Both calls go into one list, so a test can check their order as well as that they happened.
struct RecordingHost : StatusViewHost {
    std::vector<std::string> calls;
    void show_alert(std::string_view text) override { calls.push_back("alert:" + std::string(text)); }
    void request_shutdown() override { calls.push_back("shutdown"); }
};

// A reference is replaced in place and the rest of the text is kept, so a blank after "]" stays in
// the result. References may follow each other directly, blanks in front of the number are
// skipped, and a "]" without a "[" is ordinary text.
TEST(ViewStrings, ExpandStringReferences) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"plain text", "plain text"},
        {"[774] ORDER.DAT, 3", "Send File: ORDER.DAT, 3"},
        {"[777] 1234", "TR 1234"},
        {"[776]N", "CLOSE:N"},
        {"[792][793]", "Socket ConnectionTOLVAN TERMINAL SERVER"},
        {"ab[cd", "abd"},  // an unclosed "[" goes with the character after it
        {"x[", "x"},
        {"[999]x", "x"},  // a number without a string gives nothing
        {"[]y", "y"},
        {"[ 108]", "STOP SYSTEM?"},
        {"a]b", "a]b"},
    };
    for (const auto& c : cases) EXPECT_EQ(expand_string_refs(c.in), c.out) << c.in;
}

// The texts are compared character for character, spacing and spelling included, so any edit to
// the string table shows up here.
TEST(ViewStrings, TheTexts) {
    struct Case {
        unsigned id;
        const char* text;
    };
    const Case cases[] = {
        {104, "Windows sockets initialization failed."},
        {108, "STOP SYSTEM?"},
        {770, "TOLVAN KESTRANE CORPORATION"},
        {772, "TKV_TS   V3.8.16   10-AUG- 2004   08:45"},
        {773, "POINT-OF-SALE TERMINAL SERVER"},
        {774, "Send File:"},
        {786, "Request Tr Cycle\""},
        {792, "Socket Connection"},
        {793, "TOLVAN TERMINAL SERVER"},
        {797, "Listening Socket Create Failure"},
        {800, "Listening Socket Memoryr Allocation Error"},
        {801, "Listening Socket Listen Failure"},
    };
    for (const auto& c : cases) {
        // An assertion that stops the test, because the next line dereferences the result.
        ASSERT_TRUE(view_string(c.id).has_value()) << c.id;
        EXPECT_EQ(*view_string(c.id), c.text);
    }
    // The numbers have gaps: 775 lies between two that exist and still gives no string.
    EXPECT_FALSE(view_string(775).has_value());
}

// The second and third lines are strings 773 and 772, so the banner does not follow the order of
// the numbers.
TEST(StatusView, BannerLinesAtStart) {
    StatusViewModel v;
    EXPECT_EQ(v.line(ViewBox::kBanner, 1), "TOLVAN KESTRANE CORPORATION");
    EXPECT_EQ(v.line(ViewBox::kBanner, 2), "POINT-OF-SALE TERMINAL SERVER");
    EXPECT_EQ(v.line(ViewBox::kBanner, 3), "TKV_TS   V3.8.16   10-AUG- 2004   08:45");
}

// The text has 36 characters, so the padding to 37 adds one blank and the line comes to 3 + 37 =
// 40.
TEST(StatusView, TerminalLineAtColumnZeroAndAtAColumn) {
    StatusViewModel v;
    auto ch = v.ShowRecord(rec(1, 5, 5, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
    EXPECT_EQ(ch, (ViewChange{ViewBox::kTerminalsLow, 5}));
    const std::string first = "05 ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    EXPECT_EQ(v.terminal_line(5), first);
    EXPECT_EQ(first.size(), 40u);

    v.ShowRecord(rec(1, 5, 5, 20, "Hi"));
    // The second record keeps the first 20 characters and writes the terminal number again at the
    // column. The stored line is now 60 long, and nothing of the first text is left behind column
    // 20.
    EXPECT_EQ(v.terminal_line(5), first.substr(0, 20) + "05 " + pad("Hi", 37));

    // A column beyond the old line pads it with blanks.
    v.ShowRecord(rec(1, 6, 6, 4, "x"));
    EXPECT_EQ(v.terminal_line(6), "    06 " + pad("x", 37));
}

TEST(StatusView, WhatEachKindDoes) {
    struct Case {
        const char* name;
        DisplayRecord r;
        std::optional<ViewChange> change;
        ViewBox box;
        int line;
        std::string text;
    };
    const Case cases[] = {
        {"string reference", rec(1, 3, 0, 0, "[774]A.TXT"), ViewChange{ViewBox::kTerminalsLow, 3},
         ViewBox::kTerminalsLow, 3, "03 " + pad("Send File:A.TXT", 37)},
        {"terminal 40 is shown as 32", rec(1, 40, 0, 0, "far"), ViewChange{ViewBox::kTerminalsHigh, 16},
         ViewBox::kTerminalsHigh, 16, "32 " + pad("far", 37)},
        {"terminal 17", rec(1, 17, 0, 0, "r"), ViewChange{ViewBox::kTerminalsHigh, 1},
         ViewBox::kTerminalsHigh, 1, "17 " + pad("r", 37)},
        {"text plus column over 40", rec(1, 5, 0, 30, "elevenchars"), std::nullopt, ViewBox::kTerminalsLow, 5,
         ""},
        {"exactly 40", rec(1, 5, 0, 30, "tenchars.."), ViewChange{ViewBox::kTerminalsLow, 5},
         ViewBox::kTerminalsLow, 5, std::string(30, ' ') + "05 " + pad("tenchars..", 37)},
        {"negative terminal", rec(1, -2, 0, 0, "no"), std::nullopt, ViewBox::kTerminalsLow, 2, ""},
        {"negative column", rec(1, 2, 0, -5, "no"), std::nullopt, ViewBox::kTerminalsLow, 2, ""},
        {"terminal 0 is the message line", rec(1, 0, 0, 10, "msg"), ViewChange{ViewBox::kTitle, 1},
         ViewBox::kTitle, 1, "msg"},
        {"kind 4 ignores its terminal", rec(4, 9, 0, 10, "message"), ViewChange{ViewBox::kTitle, 1},
         ViewBox::kTitle, 1, "message"},
        {"message line over 82", rec(4, 0, 0, 2, std::string(81, 'm')), std::nullopt, ViewBox::kTitle, 1, ""},
        {"kind 2 status bar", rec(2, 0, 0, 0, "pane"), ViewChange{ViewBox::kStatusBar, 0},
         ViewBox::kStatusBar, 0, "pane"},
        {"kind 3 status bar", rec(3, 0, 0, 0, "[792]  4"), ViewChange{ViewBox::kStatusBar, 0},
         ViewBox::kStatusBar, 0, "Socket Connection  4"},
        {"kind 5 line 1", rec(5, 0, 1, 0, "08:45:07"), ViewChange{ViewBox::kLeft, 1}, ViewBox::kLeft, 1,
         "08:45:07"},
        {"kind 5 line 4 ignored", rec(5, 0, 4, 0, "x"), std::nullopt, ViewBox::kLeft, 3, ""},
        {"kind 5 line 0 ignored", rec(5, 0, 0, 0, "x"), std::nullopt, ViewBox::kLeft, 1, ""},
        {"kind 5 over 16", rec(5, 0, 2, 1, std::string(16, 'x')), std::nullopt, ViewBox::kLeft, 2, ""},
        {"kind 6 line 3", rec(6, 0, 3, 0, "[776]Y"), ViewChange{ViewBox::kRight, 3}, ViewBox::kRight, 3,
         "CLOSE:Y"},
        {"kind 7 dropped", rec(7, 5, 5, 0, "x"), std::nullopt, ViewBox::kTerminalsLow, 5, ""},
    };
    for (const auto& c : cases) {
        // A new model for each case, so a text left by an earlier one cannot pass for a result.
        StatusViewModel v;
        EXPECT_EQ(v.ShowRecord(c.r), c.change) << c.name;
        EXPECT_EQ(v.line(c.box, c.line), c.text) << c.name;
    }
}

// The host gets the text with its reference already expanded, and the alert is recorded ahead of
// the shutdown request. The result is nullopt because no line needs repainting.
TEST(StatusView, FatalRecordShowsTheBoxThenAsksForShutdown) {
    RecordingHost host;
    StatusViewModel v(&host);
    EXPECT_EQ(v.ShowRecord(rec(8, 0, 0, 0, "[800]")), std::nullopt);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"alert:Listening Socket Memoryr Allocation Error", "shutdown"}));
}

// The model keeps the full line and only shown_text cuts it: 40 stored characters show as 39, and
// a title of 82 shows as 81.
TEST(StatusView, ABoxShowsItsFirstNMinusOneCharacters) {
    StatusViewModel v;
    v.ShowRecord(rec(1, 5, 0, 0, "x"));
    EXPECT_EQ(v.shown_text(ViewBox::kTerminalsLow, 5), v.terminal_line(5).substr(0, 39));
    v.ShowRecord(rec(4, 0, 0, 0, std::string(82, 'm')));
    EXPECT_EQ(v.shown_text(ViewBox::kTitle, 1), std::string(81, 'm'));
}

// Worked in cells of 10 by 40. The title's frame is 82 + 2 cells wide and 1 + 2 high, so 840 by
// 120, and its text line starts one cell in from the left and the top.
TEST(StatusView, BoxGeometry) {
    const auto& title = kViewBoxes[static_cast<int>(ViewBox::kTitle)];
    ViewRect f = box_frame_rect(title, kViewCellWidth, kViewCellHeight);
    EXPECT_EQ((std::vector<int>{f.left, f.top, f.right, f.bottom}), (std::vector<int>{0, 0, 840, 120}));
    ViewRect l = box_line_rect(title, 1, kViewCellWidth, kViewCellHeight);
    EXPECT_EQ((std::vector<int>{l.left, l.top, l.right, l.bottom}), (std::vector<int>{10, 40, 830, 80}));
    const auto& high = kViewBoxes[static_cast<int>(ViewBox::kTerminalsHigh)];
    // The last line of the right-hand terminal box: left (42 + 1) * 10 = 430, top (8 + 16) * 40 =
    // 960. It ends at 1000, one cell above the bottom of the frame.
    ViewRect h = box_line_rect(high, 16, kViewCellWidth, kViewCellHeight);
    EXPECT_EQ((std::vector<int>{h.left, h.top, h.right, h.bottom}), (std::vector<int>{430, 960, 830, 1000}));
}

TEST(StatusLines, RecordsTheServerBuildsForItself) {
    DisplayRecord t = make_terminal_line_record(7, 0, "10.0.0.107");
    EXPECT_EQ(t.kind, 1);
    EXPECT_EQ(t.terminal, 7);
    EXPECT_EQ(t.line, 7);
    // Values just outside 1 to 32 and a negative one. They fall back to terminal 1 and the record
    // is still built, with its column unchanged.
    for (int addr : {0, 33, -1}) {
        DisplayRecord o = make_terminal_line_record(addr, 3, "x");
        EXPECT_EQ(o.terminal, 1) << addr;
        EXPECT_EQ(o.line, 1) << addr;
        EXPECT_EQ(o.column, 3);
    }
    DisplayRecord m = make_message_line_record(0, "Cannot Open Trans Log File 5");
    EXPECT_EQ(m.kind, 4);

    std::tm tm{};
    // Years count from 1900 and months from 0, so 104 and 7 are August 2004. The single-digit
    // hour, minute and second check the leading zeros.
    tm.tm_year = 104;
    tm.tm_mon = 7;
    tm.tm_mday = 10;
    tm.tm_hour = 8;
    tm.tm_min = 5;
    tm.tm_sec = 7;
    auto clock = make_clock_records(tm);
    EXPECT_EQ(clock[0].kind, 5);
    EXPECT_EQ(clock[0].line, 1);
    EXPECT_EQ(clock[0].text, "08:05:07");
    EXPECT_EQ(clock[1].line, 2);
    EXPECT_EQ(clock[1].text, "08/10/04");

    EXPECT_EQ(socket_count_text(3), "Socket Connection  3");
}

// Only the last three characters count. 164 gives 64, the highest number accepted, and 165 is one
// too many. 100 gives 0 by subtraction, while ".99", "0.5" and "0.1" all read as 0 and fall below
// the range, so a result of 0 does not tell these cases apart.
TEST(StatusLines, TerminalNumberOfANewConnection) {
    struct Case {
        const char* peer;
        int terminal;
    };
    for (Case c : {Case{"192.168.1.104", 4}, Case{"10.0.0.164", 64}, Case{"10.0.0.165", 0},
                   Case{"10.0.0.100", 0}, Case{"10.0.0.99", 0}, Case{"10.0.0.5", 0}, Case{"127.0.0.1", 0}}) {
        EXPECT_EQ(status_terminal_from_peer(c.peer), c.terminal) << c.peer;
    }
}

}  // namespace
}  // namespace pos::ts
