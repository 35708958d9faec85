// Hand-worked cases for the order display (Lumacor): command line, order queue follow-up,
// recall rows, item ranges, tiles, tile headers, list colours and bump commands.
//
// Every expected value below was worked out by hand from how the display is meant to behave;
// each row says how. Points where more than one reading is possible are marked "READING:".
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pos::od::oracle {

// A 128-byte order queue record: blanks everywhere, CR LF at bytes 126-127, then each field's
// text written at its 0-based byte offset.
struct Field {
    int at;
    std::string text;
};
struct Record {
    int number;
    std::vector<Field> fields;
};  // number: its record number in the file
struct Colour {
    int r, g, b;
};

// ---------------------------------------------------------------------------------------------
// 1. Command line: "%s%d%s%s%s" = server, frame address, console word (6th character),
//    bump bar word (6th character), monitor word (7th character). A server name of two
//    characters or fewer (or none) is replaced by the computer name; digits missing, too short
//    or not '0'-'9' give console 0, bump bar port 1, monitor 0. Frame address 4 to 32, else
//    refused (message box, exit code 1). Working directory "C:\Lorwen%d" with the console,
//    title "Lumacor %d     Revised ..." with the monitor.
//    For refused rows the other fields hold what the parse gives (the driver may skip them).
// ---------------------------------------------------------------------------------------------
struct CommandLineCase {
    const char* name;
    std::string command_line;
    std::string computer_name;
    bool refused;
    std::string server;
    int frame_address;
    int console;
    int bump_port;
    int monitor;
    std::string working_directory;
    std::string title_start;
};

inline const std::vector<CommandLineCase> command_line_cases = {
    // All five items: "srv" has 3 characters, kept; 20 in 4..32; "CONSL3"[5] = '3';
    // "BUMPB2"[5] = '2'; "MONITR1"[6] = '1'.
    {"full command line", "srv 20 CONSL3 BUMPB2 MONITR1", "KITCHEN1", false, "srv", 20, 3, 2, 1,
     "C:\\Lorwen3", "Lumacor 1"},
    // "ab" has only 2 characters -> own computer name; "CON3" has no 6th character -> console 0;
    // no 4th and 5th items -> bump bar port 1, monitor 0.
    {"short server name and short console word", "ab 6 CON3", "KITCHEN1", false, "KITCHEN1", 6, 0, 1, 0,
     "C:\\Lorwen0", "Lumacor 0"},
    // Empty command line: nothing is read, all defaults; no frame address -> refused.
    {"empty command line refused", "", "KITCHEN1", true, "KITCHEN1", 0, 0, 1, 0, "C:\\Lorwen0", "Lumacor 0"},
    // "x" is not a number: the address is not read (and nothing after it) -> refused.
    {"address not a number refused", "srv x", "KITCHEN1", true, "srv", 0, 0, 1, 0, "C:\\Lorwen0",
     "Lumacor 0"},
    // 3 is below 4 -> refused.
    {"address 3 refused", "srv 3 CONSL1 BUMPB1 MONITR1", "KITCHEN1", true, "srv", 3, 1, 1, 1, "C:\\Lorwen1",
     "Lumacor 1"},
    // 4 is the lowest address taken.
    {"address 4 taken", "srv 4 CONSL1 BUMPB1 MONITR1", "KITCHEN1", false, "srv", 4, 1, 1, 1, "C:\\Lorwen1",
     "Lumacor 1"},
    // 32 is the highest address taken; "BUMPB0" -> port 0, "MONITR0" -> monitor 0.
    {"address 32 taken", "srv 32 CONSL2 BUMPB0 MONITR0", "KITCHEN1", false, "srv", 32, 2, 0, 0, "C:\\Lorwen2",
     "Lumacor 0"},
    // 33 is above 32 -> refused.
    {"address 33 refused", "srv 33 CONSL2 BUMPB0 MONITR0", "KITCHEN1", true, "srv", 33, 2, 0, 0,
     "C:\\Lorwen2", "Lumacor 0"},
    // 0 is not above 0, so no address is taken -> refused.
    {"address 0 refused", "srv 0 CONSL2 BUMPB0 MONITR0", "KITCHEN1", true, "srv", 0, 2, 0, 0, "C:\\Lorwen2",
     "Lumacor 0"},
    // "kds" (3 characters) kept; "CONSLx"[5] = 'x' not a digit -> 0; "BUMPB" has 5 characters
    // -> port 1; "MONITR" has 6 characters -> monitor 0.
    {"digits missing or not digits", "kds 7 CONSLx BUMPB MONITR", "KITCHEN1", false, "kds", 7, 0, 1, 0,
     "C:\\Lorwen0", "Lumacor 0"},
    // The digit is the 6th/7th character, not the last: "CONSOLE4"[5] = 'L' -> 0,
    // "BUMPBAR3"[5] = 'A' -> 1, "MONITOR2"[6] = 'R' -> 0.
    {"digit taken at its place, not at the end", "srv 5 CONSOLE4 BUMPBAR3 MONITOR2", "KITCHEN1", false, "srv",
     5, 0, 1, 0, "C:\\Lorwen0", "Lumacor 0"},
    // Address-like server name kept whole; digit 9 in all three words.
    {"numeric host and nines", "127.0.0.1 6 CONSL9 BUMPB0 MONITR9", "KITCHEN1", false, "127.0.0.1", 6, 9, 0,
     9, "C:\\Lorwen9", "Lumacor 9"},
};

// ---------------------------------------------------------------------------------------------
// 2. Displayable header: byte 8 '0', bytes 102-104 not all blank, byte 98 not 'A'/'P'/'T',
//    line count (value of 102-104 plus value of 105-107) from 1 to 50. line_count is that sum,
//    also for headers not displayable.
//    A field may hold any byte: a NUL in a field does not end the record (a keyed check's line
//    carries NUL bytes where a card's expiry would stand).
// ---------------------------------------------------------------------------------------------
struct DisplayableCase {
    const char* name;
    Record header;
    bool displayable;
    int line_count;
};

inline const std::vector<DisplayableCase> displayable_cases = {
    // 2 + 1 = 3 lines, type 'D', no NUL: every condition holds.
    {"ordinary header",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {98, "D"},
       {102, "  2"},
       {105, "  1"},
       {111, "00008"},
       {116, "00010"}}},
     true,
     3},
    // Byte 8 is '1' (a line record), not '0'.
    {"byte 8 not 0",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "1"},
       {15, "0"},
       {20, "000012"},
       {98, "D"},
       {102, "  2"},
       {105, "  1"},
       {111, "00008"},
       {116, "00010"}}},
     false,
     3},
    // NUL at byte 120 (bytes 116-120 are left out here, the NUL takes byte 120): a byte of a
    // field like any other, the header counts.
    {"NUL at byte 120",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {98, "D"},
       {102, "  2"},
       {105, "  1"},
       {111, "00008"},
       {120, std::string(1, '\0')}}},
     true,
     3},
    // NUL at byte 121.
    {"NUL at byte 121",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {98, "D"},
       {102, "  2"},
       {105, "  1"},
       {111, "00008"},
       {116, "00010"},
       {121, std::string(1, '\0')}}},
     true,
     3},
    // Bytes 102-104 blank (value 0), 105-107 "  3": count 3 but 102-104 are blank.
    {"first count blank",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {98, "D"},
       {105, "  3"},
       {111, "00008"},
       {116, "00010"}}},
     false,
     3},
    // Type 'A' is never displayed.
    {"type A",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {98, "A"},
       {102, "  2"},
       {105, "  1"},
       {111, "00008"},
       {116, "00010"}}},
     false,
     3},
    // Type 'P' is never displayed.
    {"type P",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {98, "P"},
       {102, "  2"},
       {105, "  1"},
       {111, "00008"},
       {116, "00010"}}},
     false,
     3},
    // Type 'T' is never displayed.
    {"type T",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {98, "T"},
       {102, "  2"},
       {105, "  1"},
       {111, "00008"},
       {116, "00010"}}},
     false,
     3},
    // "  0" + "  0" = 0 lines: below 1.
    {"no lines",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {98, "D"},
       {102, "  0"},
       {105, "  0"},
       {111, "00000"},
       {116, "00000"}}},
     false,
     0},
    // "  1" + "  0" = 1 line: the lowest count displayed.
    {"one line",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {98, "D"},
       {102, "  1"},
       {105, "  0"},
       {111, "00008"},
       {116, "00008"}}},
     true,
     1},
    // " 48" + "  2" = 50 lines: the highest count displayed.
    {"fifty lines",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {98, "D"},
       {102, " 48"},
       {105, "  2"},
       {111, "00008"},
       {116, "00057"}}},
     true,
     50},
    // " 50" + "  1" = 51 lines: above 50.
    {"fifty-one lines",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {98, "D"},
       {102, " 50"},
       {105, "  1"},
       {111, "00008"},
       {116, "00058"}}},
     false,
     51},
};

// ---------------------------------------------------------------------------------------------
// 3. Recall row of a header: column 0 "%s%s %s %s" = byte 15, bytes 0-3, bytes 20-25,
//    bytes 29-34 (blanks kept); 1 "%s:%s" bytes 4-5, 6-7; 2 "Open", or "%s:%s" bytes 122-123,
//    124-125 when byte 39 is '1'; 3 the line count "%d"; 4 bytes 45-52 as written.
//    A row is added only when the count is 1..50 (a NUL in a field is a byte like any other);
//    an empty `columns` vector means no row is added.
// ---------------------------------------------------------------------------------------------
struct RecallRowCase {
    const char* name;
    Record header;
    std::vector<std::string> columns;
};

inline const std::vector<RecallRowCase> recall_row_cases = {
    // Record 7 ('0' + "0007"), order "000012", "TBL 05"; 11:30; byte 39 blank -> Open;
    // 2 + 1 = 3; amount "   12.50".
    {"open order",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {29, "TBL 05"},
       {45, "   12.50"},
       {98, "D"},
       {102, "  2"},
       {105, "  1"},
       {111, "00008"},
       {116, "00010"}}},
     {"00007 000012 TBL 05", "11:30", "Open", "3", "   12.50"}},
    // Byte 39 '1': closing time from bytes 122-125 "1205" -> "12:05".
    {"closed order",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {29, "TBL 05"},
       {39, "1"},
       {45, "   12.50"},
       {98, "D"},
       {102, "  2"},
       {105, "  1"},
       {111, "00008"},
       {116, "00010"},
       {122, "1205"}}},
     {"00007 000012 TBL 05", "11:30", "12:05", "3", "   12.50"}},
    // Byte 39 '0' is not '1': "Open", although bytes 122-125 hold a time.
    {"byte 39 zero is open",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {29, "TBL 05"},
       {39, "0"},
       {45, "   12.50"},
       {98, "D"},
       {102, "  2"},
       {105, "  1"},
       {111, "00008"},
       {116, "00010"},
       {122, "1205"}}},
     {"00007 000012 TBL 05", "11:30", "Open", "3", "   12.50"}},
    // Record 12345: byte 15 '1', bytes 0-3 "2345"; bytes 29-34 blank -> six trailing blanks;
    // time "0005" -> "00:05"; bytes 45-52 blank -> eight blanks; 1 + 0 = 1.
    {"five-digit record, blanks kept",
     {12345,
      {{0, "2345"},
       {4, "0005"},
       {8, "0"},
       {15, "1"},
       {20, "000031"},
       {98, "D"},
       {102, "  1"},
       {105, "  0"},
       {111, "12346"},
       {116, "12346"}}},
     {"12345 000031       ", "00:05", "Open", "1", "        "}},
    // " 48" + "  2" = 50, the highest count with a row; closed at "0000" -> "00:00".
    {"fifty lines",
     {7,
      {{0, "0007"},
       {4, "2350"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {29, "TBL 05"},
       {39, "1"},
       {45, "  215.00"},
       {98, "D"},
       {102, " 48"},
       {105, "  2"},
       {111, "00008"},
       {116, "00057"},
       {122, "0000"}}},
     {"00007 000012 TBL 05", "23:50", "00:00", "50", "  215.00"}},
    // " 50" + "  1" = 51: above 50, no row.
    {"fifty-one lines: no row",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {29, "TBL 05"},
       {45, "   12.50"},
       {98, "D"},
       {102, " 50"},
       {105, "  1"},
       {111, "00008"},
       {116, "00058"}}},
     {}},
    // "  0" + "  0" = 0: below 1, no row.
    {"no lines: no row",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {29, "TBL 05"},
       {45, "   12.50"},
       {98, "D"},
       {102, "  0"},
       {105, "  0"}}},
     {}},
    // NUL at byte 125: a byte of the closing time, which an open order does not show; a row.
    {"NUL at byte 125",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {29, "TBL 05"},
       {45, "   12.50"},
       {98, "D"},
       {102, "  2"},
       {105, "  1"},
       {111, "00008"},
       {116, "00010"},
       {125, std::string(1, '\0')}}},
     {"00007 000012 TBL 05", "11:30", "Open", "3", "   12.50"}},
    // NUL at byte 126, where CR stands.
    {"NUL at byte 126",
     {7,
      {{0, "0007"},
       {4, "1130"},
       {8, "0"},
       {15, "0"},
       {20, "000012"},
       {29, "TBL 05"},
       {45, "   12.50"},
       {98, "D"},
       {102, "  2"},
       {105, "  1"},
       {111, "00008"},
       {116, "00010"},
       {126, std::string(1, '\0')}}},
     {"00007 000012 TBL 05", "11:30", "Open", "3", "   12.50"}},
};

// ---------------------------------------------------------------------------------------------
// 4. Item ranges from C:\pos\VpluList.doc: lines "console,low,high", each number read as a
//    decimal integer (leading blanks, optional sign, digits; 0 when none). A line is used when
//    its console is 1..10 and equals ours and low, high are each 1..99999; reading stops at the
//    first empty line or the end; at most 100 ranges; none used -> the single range 1-99999.
//    file_text "<none>" means there is no file. concerns: item number -> lies in a range
//    (low and high included).
// ---------------------------------------------------------------------------------------------
struct ItemRangeCase {
    const char* name;
    std::string file_text;
    int console;
    std::vector<std::pair<int, int>> ranges;
    std::vector<std::pair<int, bool>> concerns;
};

inline const std::vector<ItemRangeCase> item_range_cases = {
    // No file: default range 1-99999, every item concerns the station.
    {"no file", "<none>", 1, {{1, 99999}}, {{1, true}, {11001, true}, {99999, true}}},
    // Console 0 matches no line (a line's console must be 1..10, "0,..." included): default.
    {"console 0", "0,100,200\n1,11001,11999\n", 0, {{1, 99999}}, {{50, true}, {150, true}, {21001, true}}},
    // Console 1 takes its two lines, not console 2's.
    {"console 1 of the demo file",
     "1,11001,11999\n1,41001,41999\n2,21001,21999\n",
     1,
     {{11001, 11999}, {41001, 41999}},
     {{11000, false},
      {11001, true},
      {11999, true},
      {12000, false},
      {21500, false},
      {41001, true},
      {41999, true},
      {42000, false}}},
    // Console 2 takes the last line, which has no line end (end of file ends it).
    {"console 2, last line without line end",
     "1,11001,11999\n1,41001,41999\n2,21001,21999",
     2,
     {{21001, 21999}},
     {{11001, false}, {21001, true}, {21999, true}, {22000, false}}},
    // Console 11 is above 10: its line is not used, default.
    {"console 11", "11,100,200\n", 11, {{1, 99999}}, {{50, true}, {150, true}}},
    // Console 10 is the highest console a line may name.
    {"console 10", "10,100,200\n", 10, {{100, 200}}, {{99, false}, {100, true}, {200, true}, {201, false}}},
    // Low 0 and high 100000 are out of 1..99999, those lines are not used; 99999-99999 and
    // 1-1 are used, in file order.
    {"low 0 and high 100000",
     "1,0,500\n1,600,100000\n1,99999,99999\n1,1,1\n",
     1,
     {{99999, 99999}, {1, 1}},
     {{1, true}, {2, false}, {500, false}, {600, false}, {99998, false}, {99999, true}}},
    // The empty second line stops the reading: 300-400 is never read.
    {"empty line stops the reading",
     "1,100,200\n\n1,300,400\n",
     1,
     {{100, 200}},
     {{150, true}, {350, false}}},
    // An empty first line leaves the default.
    {"empty first line", "\n1,100,200\n", 1, {{1, 99999}}, {{150, true}, {5000, true}}},
    // "  1,  +100, 200" -> 1, 100, 200 (blanks and '+' before the digits); "+1,-5,50": low -5
    // not used; "-1,...": console -1 not used; "+1,700,800" -> 1, 700, 800.
    {"signs and leading blanks",
     "  1,  +100, 200\n+1,-5,50\n-1,300,400\n+1,700,800\n",
     1,
     {{100, 200}, {700, 800}},
     {{50, false}, {100, true}, {200, true}, {350, false}, {750, true}}},
    // A title line reads as console 0, low 0, high 0: not used, the reading goes on.
    {"text line skipped", "VPLU list\n1,100,200\n", 1, {{100, 200}}, {{150, true}, {250, false}}},
    // 101 usable lines "1,10i,10i+5" (i = 1..101): the first 100 are kept, 1010-1015 is not.
    {"101 lines",
     [] {
         std::string s;
         for (int i = 1; i <= 101; ++i)
             s += "1," + std::to_string(10 * i) + "," + std::to_string(10 * i + 5) + "\n";
         return s;
     }(),
     1,
     [] {
         std::vector<std::pair<int, int>> r;
         for (int i = 1; i <= 100; ++i) r.push_back({10 * i, 10 * i + 5});
         return r;
     }(),
     {{9, false}, {10, true}, {1005, true}, {1006, false}, {1010, false}}},
};

// ---------------------------------------------------------------------------------------------
// 5. Filling tile 1 (all tiles free) or, in recall mode, the detail list, from the local copy.
//    Time: bytes 122-125 when byte 39 is '1', else bytes 4-7. Lines are walked from the last
//    (header bytes 116-120) backwards through each line's bytes 111-115, at most line-count
//    steps; a line that does not read whole, or a stretch of the copy never written (NUL
//    bytes only), ends the walk; a NUL inside a line's fields is a byte like any other.
//    Tile text: bytes 45-68 without trailing blanks when bytes 45-52 are not blank, else the
//    short name 36-43; padded to 26; then "##0", replaced by "##1" (modifier, byte 79 'm'),
//    then "##3" (special, byte 30 '9'), then "##2" (void, byte 29 'V'): last wins. Only lines
//    whose item (30-34) lies in a range go on a tile; special items never do.
//    Detail row (recall mode, every line, ranges not looked at): column 0 "%3.3d-%s%s" (running
//    number from 0 at the LAST line, record number) + "##1", "##3", "##2" as they apply, padded
//    or cut to 13; column 1 the short name, or for a modifier five blanks + the description,
//    padded or cut to 14; column 2 "%s:%s" bytes 4-5, 6-7; column 3 bytes 18-19; column 4 the
//    record number (5 characters). Rows are inserted at the top, so both lists read from the
//    first line to the last.
//    Filling a tile leaves the detail list empty; filling the detail list leaves tiles alone.
//    time/number/open are stored for the target before the walk, whether or not a line shows;
//    occupied is the tile's flag (the detail list has none: false).
//    READING: columns 2 and 3 of the detail list are shown as they are built ("11:30", "01"),
//    without padding.
//    Records not listed are not part of the order (blank or absent in the local copy).
// ---------------------------------------------------------------------------------------------
struct TileCase {
    const char* name;
    std::vector<Record> records;
    int order_record;
    bool recall_mode;
    std::vector<std::pair<int, int>> ranges;
    std::vector<std::string> tile_rows;
    std::vector<std::vector<std::string>> detail_rows;
    bool occupied;
    int time_hhmm;
    int order_number;
    bool open;
};

inline const std::vector<TileCase> tile_cases = {
    // Order 12 at 11:30, lines 21, 22 (voided), 23; engine item lines: bytes 45-52 blank and
    // "    1.00" at 60-67, so the short names show. 22 has 'V' in byte 29 -> "##2".
    {"three lines, the second voided",
     {{20,
       {{0, "0020"},
        {4, "1130"},
        {8, "0"},
        {15, "0"},
        {20, "000012"},
        {102, "  2"},
        {105, "  1"},
        {111, "00021"},
        {116, "00023"}}},
      {21,
       {{0, "0021"},
        {4, "1130"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000012"},
        {30, "11001"},
        {36, "CLASSIC "},
        {60, "    1.00"},
        {111, "00000"},
        {116, "00020"}}},
      {22,
       {{0, "0022"},
        {4, "1130"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000012"},
        {29, "V"},
        {30, "11002"},
        {36, "CHEESE  "},
        {60, "    1.00"},
        {111, "00021"},
        {116, "00020"}}},
      {23,
       {{0, "0023"},
        {4, "1131"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000012"},
        {30, "11003"},
        {36, "BACON   "},
        {60, "    1.00"},
        {111, "00022"},
        {116, "00020"}}}},
     20,
     false,
     {{1, 99999}},
     {"CLASSIC                   ##0", "CHEESE                    ##2", "BACON                     ##0"},
     {},
     true,
     1130,
     12,
     true},

    // The same order recalled: the walk starts at 23 with running number 0, so 21 is "002".
    // 22 carries "##2" after its record number; blanks pad column 0 to 13, column 1 to 14.
    {"three lines recalled",
     {{20,
       {{0, "0020"},
        {4, "1130"},
        {8, "0"},
        {15, "0"},
        {20, "000012"},
        {102, "  2"},
        {105, "  1"},
        {111, "00021"},
        {116, "00023"}}},
      {21,
       {{0, "0021"},
        {4, "1130"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000012"},
        {30, "11001"},
        {36, "CLASSIC "},
        {60, "    1.00"},
        {111, "00000"},
        {116, "00020"}}},
      {22,
       {{0, "0022"},
        {4, "1130"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000012"},
        {29, "V"},
        {30, "11002"},
        {36, "CHEESE  "},
        {60, "    1.00"},
        {111, "00021"},
        {116, "00020"}}},
      {23,
       {{0, "0023"},
        {4, "1131"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000012"},
        {30, "11003"},
        {36, "BACON   "},
        {60, "    1.00"},
        {111, "00022"},
        {116, "00020"}}}},
     20,
     true,
     {{1, 99999}},
     {},
     {{"002-00021    ", "CLASSIC       ", "11:30", "01", "00021"},
      {"001-00022##2 ", "CHEESE        ", "11:30", "01", "00022"},
      {"000-00023    ", "BACON         ", "11:31", "01", "00023"}},
     false,
     1130,
     12,
     true},

    // Order 13 at 11:40: 31 ordinary; 32 modifier ('m') "NO ONION" in 45-68 -> "##1";
    // 33 modifier and voided "EXTRA CHEESE" -> "##1" replaced by "##2" (last wins).
    // Bytes 45-52 are not blank on 32 and 33, so the descriptions show.
    {"modifier and voided modifier on a tile",
     {{30,
       {{0, "0030"},
        {4, "1140"},
        {8, "0"},
        {15, "0"},
        {20, "000013"},
        {102, "  3"},
        {105, "  0"},
        {111, "00031"},
        {116, "00033"}}},
      {31,
       {{0, "0031"},
        {4, "1140"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000013"},
        {30, "11001"},
        {36, "CLASSIC "},
        {60, "    1.00"},
        {111, "00000"},
        {116, "00030"}}},
      {32,
       {{0, "0032"},
        {4, "1140"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000013"},
        {30, "11501"},
        {36, "NOONION "},
        {45, "NO ONION"},
        {79, "m"},
        {111, "00031"},
        {116, "00030"}}},
      {33,
       {{0, "0033"},
        {4, "1140"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000013"},
        {29, "V"},
        {30, "11502"},
        {36, "XCHEESE "},
        {45, "EXTRA CHEESE"},
        {79, "m"},
        {111, "00032"},
        {116, "00030"}}}},
     30,
     false,
     {{1, 99999}},
     {"CLASSIC                   ##0", "NO ONION                  ##1", "EXTRA CHEESE              ##2"},
     {},
     true,
     1140,
     13,
     true},

    // The same order recalled. Column 1 of a modifier: five blanks + description, cut to 14
    // ("     EXTRA CHE"). 33's sequence text is "000-00033##1##2" (15 characters);
    // READING: the cut to 13 characters applies to it as to every row, leaving "000-00033##1#"
    // (it still starts with "##1", so the row is coloured as a modifier).
    {"modifier and voided modifier recalled",
     {{30,
       {{0, "0030"},
        {4, "1140"},
        {8, "0"},
        {15, "0"},
        {20, "000013"},
        {102, "  3"},
        {105, "  0"},
        {111, "00031"},
        {116, "00033"}}},
      {31,
       {{0, "0031"},
        {4, "1140"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000013"},
        {30, "11001"},
        {36, "CLASSIC "},
        {60, "    1.00"},
        {111, "00000"},
        {116, "00030"}}},
      {32,
       {{0, "0032"},
        {4, "1140"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000013"},
        {30, "11501"},
        {36, "NOONION "},
        {45, "NO ONION"},
        {79, "m"},
        {111, "00031"},
        {116, "00030"}}},
      {33,
       {{0, "0033"},
        {4, "1140"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000013"},
        {29, "V"},
        {30, "11502"},
        {36, "XCHEESE "},
        {45, "EXTRA CHEESE"},
        {79, "m"},
        {111, "00032"},
        {116, "00030"}}}},
     30,
     true,
     {{1, 99999}},
     {},
     {{"002-00031    ", "CLASSIC       ", "11:40", "01", "00031"},
      {"001-00032##1 ", "     NO ONION ", "11:40", "01", "00032"},
      {"000-00033##1#", "     EXTRA CHE", "11:40", "01", "00033"}},
     false,
     1140,
     13,
     true},

    // Order 14 at 11:50: 42 is a special item ('9' in byte 30): passed over on a tile, although
    // 90001 lies in the range 1-99999. The tile holds 41 and 43.
    {"special item not on a tile",
     {{40,
       {{0, "0040"},
        {4, "1150"},
        {8, "0"},
        {15, "0"},
        {20, "000014"},
        {102, "  3"},
        {105, "  0"},
        {111, "00041"},
        {116, "00043"}}},
      {41,
       {{0, "0041"},
        {4, "1150"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000014"},
        {30, "11001"},
        {36, "CLASSIC "},
        {60, "    1.00"},
        {111, "00000"},
        {116, "00040"}}},
      {42,
       {{0, "0042"},
        {4, "1150"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000014"},
        {30, "90001"},
        {36, "ALLERGY "},
        {111, "00041"},
        {116, "00040"}}},
      {43,
       {{0, "0043"},
        {4, "1152"},
        {8, "1"},
        {15, "0"},
        {18, "02"},
        {20, "000014"},
        {30, "11003"},
        {36, "BACON   "},
        {60, "    1.00"},
        {111, "00042"},
        {116, "00040"}}}},
     40,
     false,
     {{1, 99999}},
     {"CLASSIC                   ##0", "BACON                     ##0"},
     {},
     true,
     1150,
     14,
     true},

    // The same order recalled with the ranges 11001-11999: on the detail list every line shows,
    // the special one with "##3" (90001 outside the ranges does not matter); 43 was sent second
    // (bytes 18-19 "02") at 11:52.
    {"special item recalled",
     {{40,
       {{0, "0040"},
        {4, "1150"},
        {8, "0"},
        {15, "0"},
        {20, "000014"},
        {102, "  3"},
        {105, "  0"},
        {111, "00041"},
        {116, "00043"}}},
      {41,
       {{0, "0041"},
        {4, "1150"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000014"},
        {30, "11001"},
        {36, "CLASSIC "},
        {60, "    1.00"},
        {111, "00000"},
        {116, "00040"}}},
      {42,
       {{0, "0042"},
        {4, "1150"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000014"},
        {30, "90001"},
        {36, "ALLERGY "},
        {111, "00041"},
        {116, "00040"}}},
      {43,
       {{0, "0043"},
        {4, "1152"},
        {8, "1"},
        {15, "0"},
        {18, "02"},
        {20, "000014"},
        {30, "11003"},
        {36, "BACON   "},
        {60, "    1.00"},
        {111, "00042"},
        {116, "00040"}}}},
     40,
     true,
     {{11001, 11999}},
     {},
     {{"002-00041    ", "CLASSIC       ", "11:50", "01", "00041"},
      {"001-00042##3 ", "ALLERGY       ", "11:50", "01", "00042"},
      {"000-00043    ", "BACON         ", "11:52", "02", "00043"}},
     false,
     1150,
     14,
     true},

    // Order 15 at 12:00, items 11001 and 11003, ranges 21001-21999 only: no line concerns the
    // station, no tile is taken (occupied false); time, number and open are still stored.
    {"all lines outside the ranges",
     {{50,
       {{0, "0050"},
        {4, "1200"},
        {8, "0"},
        {15, "0"},
        {20, "000015"},
        {102, "  2"},
        {105, "  0"},
        {111, "00051"},
        {116, "00052"}}},
      {51,
       {{0, "0051"},
        {4, "1200"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000015"},
        {30, "11001"},
        {36, "CLASSIC "},
        {60, "    1.00"},
        {111, "00000"},
        {116, "00050"}}},
      {52,
       {{0, "0052"},
        {4, "1200"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000015"},
        {30, "11003"},
        {36, "BACON   "},
        {60, "    1.00"},
        {111, "00051"},
        {116, "00050"}}}},
     50,
     false,
     {{21001, 21999}},
     {},
     {},
     false,
     1200,
     15,
     true},

    // Order 16 at 12:10 with ranges 11001-11999 and 41001-41999: 11001 (low end) and 41999
    // (high end) show; 21005 and 42000 lie outside.
    {"mixed order, range ends",
     {{60,
       {{0, "0060"},
        {4, "1210"},
        {8, "0"},
        {15, "0"},
        {20, "000016"},
        {102, "  4"},
        {105, "  0"},
        {111, "00061"},
        {116, "00064"}}},
      {61,
       {{0, "0061"},
        {4, "1210"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000016"},
        {30, "11001"},
        {36, "CLASSIC "},
        {60, "    1.00"},
        {111, "00000"},
        {116, "00060"}}},
      {62,
       {{0, "0062"},
        {4, "1210"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000016"},
        {30, "21005"},
        {36, "PEPPERON"},
        {60, "    1.00"},
        {111, "00061"},
        {116, "00060"}}},
      {63,
       {{0, "0063"},
        {4, "1210"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000016"},
        {30, "41999"},
        {36, "FRIES   "},
        {60, "    1.00"},
        {111, "00062"},
        {116, "00060"}}},
      {64,
       {{0, "0064"},
        {4, "1210"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000016"},
        {30, "42000"},
        {36, "SHAKE   "},
        {60, "    1.00"},
        {111, "00063"},
        {116, "00060"}}}},
     60,
     false,
     {{11001, 11999}, {41001, 41999}},
     {"CLASSIC                   ##0", "FRIES                     ##0"},
     {},
     true,
     1210,
     16,
     true},

    // Order 17 at 12:20: 71 has "DOUBLE CHEESEBURGER" in 45-68 (45-52 not blank) -> the
    // description without its trailing blanks; 72 has 45-52 blank and "    1.00" at 60-67 ->
    // the short name "FRIES"; 73 fills all 24 characters of 45-68 -> shown whole.
    {"description or short name",
     {{70,
       {{0, "0070"},
        {4, "1220"},
        {8, "0"},
        {15, "0"},
        {20, "000017"},
        {102, "  3"},
        {105, "  0"},
        {111, "00071"},
        {116, "00073"}}},
      {71,
       {{0, "0071"},
        {4, "1220"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000017"},
        {30, "11004"},
        {36, "DBLCHZ  "},
        {45, "DOUBLE CHEESEBURGER"},
        {111, "00000"},
        {116, "00070"}}},
      {72,
       {{0, "0072"},
        {4, "1220"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000017"},
        {30, "11005"},
        {36, "FRIES   "},
        {60, "    1.00"},
        {111, "00071"},
        {116, "00070"}}},
      {73,
       {{0, "0073"},
        {4, "1220"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000017"},
        {30, "11006"},
        {36, "SHAKE   "},
        {45, "EXTRA LARGE CHOCOLATE SH"},
        {111, "00072"},
        {116, "00070"}}}},
     70,
     false,
     {{1, 99999}},
     {"DOUBLE CHEESEBURGER       ##0", "FRIES                     ##0", "EXTRA LARGE CHOCOLATE SH  ##0"},
     {},
     true,
     1220,
     17,
     true},

    // Order 18 opened at 11:30 and closed (byte 39 '1') at 12:15 (bytes 122-125): the tile's
    // time is 1215 and it is not open.
    {"closed order",
     {{80,
       {{0, "0080"},
        {4, "1130"},
        {8, "0"},
        {15, "0"},
        {20, "000018"},
        {39, "1"},
        {102, "  1"},
        {105, "  0"},
        {111, "00081"},
        {116, "00081"},
        {122, "1215"}}},
      {81,
       {{0, "0081"},
        {4, "1130"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000018"},
        {30, "11001"},
        {36, "CLASSIC "},
        {60, "    1.00"},
        {111, "00000"},
        {116, "00080"}}}},
     80,
     false,
     {{1, 99999}},
     {"CLASSIC                   ##0"},
     {},
     true,
     1215,
     18,
     false},

    // Order 19 at 12:40, header 12340 (byte 15 '1', bytes 0-3 "2340"), recalled. Its lines
    // are 12341 (first), 12345, 12343 (last); 12342 and 12344 belong to another order and lie
    // between them. The walk: 12343 -> bytes 111-115 "12345" -> 12345 -> "12341" -> 12341.
    {"walk follows the previous-line links",
     {{12340,
       {{0, "2340"},
        {4, "1240"},
        {8, "0"},
        {15, "1"},
        {20, "000019"},
        {102, "  3"},
        {105, "  0"},
        {111, "12341"},
        {116, "12343"}}},
      {12341,
       {{0, "2341"},
        {4, "1240"},
        {8, "1"},
        {15, "1"},
        {18, "01"},
        {20, "000019"},
        {30, "11001"},
        {36, "CLASSIC "},
        {60, "    1.00"},
        {111, "00000"},
        {116, "12340"}}},
      {12342,
       {{0, "2342"},
        {4, "1239"},
        {8, "1"},
        {15, "1"},
        {18, "01"},
        {20, "000011"},
        {30, "11010"},
        {36, "COLA    "},
        {60, "    1.00"},
        {111, "00000"},
        {116, "12339"}}},
      {12343,
       {{0, "2343"},
        {4, "1241"},
        {8, "1"},
        {15, "1"},
        {18, "01"},
        {20, "000019"},
        {30, "11003"},
        {36, "BACON   "},
        {60, "    1.00"},
        {111, "12345"},
        {116, "12340"}}},
      {12344,
       {{0, "2344"},
        {4, "1239"},
        {8, "1"},
        {15, "1"},
        {18, "01"},
        {20, "000011"},
        {30, "11011"},
        {36, "SHAKE   "},
        {60, "    1.00"},
        {111, "12342"},
        {116, "12339"}}},
      {12345,
       {{0, "2345"},
        {4, "1240"},
        {8, "1"},
        {15, "1"},
        {18, "01"},
        {20, "000019"},
        {30, "11002"},
        {36, "CHEESE  "},
        {60, "    1.00"},
        {111, "12341"},
        {116, "12340"}}}},
     12340,
     true,
     {{1, 99999}},
     {},
     {{"002-12341    ", "CLASSIC       ", "12:40", "01", "12341"},
      {"001-12345    ", "CHEESE        ", "12:40", "01", "12345"},
      {"000-12343    ", "BACON         ", "12:41", "01", "12343"}},
     false,
     1240,
     19,
     true},

    // Order 20 at 12:50: the last line 93 has a NUL at byte 126, the next one, 92, one at byte
    // 125: bytes of their records like any other, all three lines show.
    {"NUL bytes in the lines",
     {{90,
       {{0, "0090"},
        {4, "1250"},
        {8, "0"},
        {15, "0"},
        {20, "000020"},
        {102, "  3"},
        {105, "  0"},
        {111, "00091"},
        {116, "00093"}}},
      {91,
       {{0, "0091"},
        {4, "1250"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000020"},
        {30, "11001"},
        {36, "CLASSIC "},
        {60, "    1.00"},
        {111, "00000"},
        {116, "00090"}}},
      {92,
       {{0, "0092"},
        {4, "1250"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000020"},
        {30, "11002"},
        {36, "CHEESE  "},
        {60, "    1.00"},
        {111, "00091"},
        {116, "00090"},
        {125, std::string(1, '\0')}}},
      {93,
       {{0, "0093"},
        {4, "1250"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000020"},
        {30, "11003"},
        {36, "BACON   "},
        {60, "    1.00"},
        {111, "00092"},
        {116, "00090"},
        {126, std::string(1, '\0')}}}},
     90,
     false,
     {{1, 99999}},
     {"CLASSIC                   ##0", "CHEESE                    ##0", "BACON                     ##0"},
     {},
     true,
     1250,
     20,
     true},

    // Order 21 at 13:00 paid by a keyed check: CLASSIC (101), then the check line (102) of the
    // check medium 91201, whose bytes 102-105 hold NUL where a card's expiry would stand. The
    // walk starts at the check line: a special item, passed over on a tile; CLASSIC shows.
    {"a keyed check's line on a tile",
     {{100,
       {{0, "0100"},
        {4, "1300"},
        {8, "0"},
        {15, "0"},
        {20, "000021"},
        {102, "  2"},
        {105, "  0"},
        {111, "00101"},
        {116, "00102"}}},
      {101,
       {{0, "0101"},
        {4, "1300"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000021"},
        {30, "11001"},
        {36, "CLASSIC "},
        {60, "    1.00"},
        {111, "00000"},
        {116, "00100"}}},
      {102,
       {{0, "0102"},
        {4, "1301"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000021"},
        {30, "91201"},
        {36, "CHECK   "},
        {44, "C"},
        {98, "0009"},
        {102, std::string(4, '\0')},
        {107, "1"},
        {111, "00101"},
        {116, "00100"}}}},
     100,
     false,
     {{1, 99999}},
     {"CLASSIC                   ##0"},
     {},
     true,
     1300,
     21,
     true},

    // The same order recalled: the detail list shows both lines, the check line with "##3".
    {"a keyed check's line on the detail list",
     {{100,
       {{0, "0100"},
        {4, "1300"},
        {8, "0"},
        {15, "0"},
        {20, "000021"},
        {102, "  2"},
        {105, "  0"},
        {111, "00101"},
        {116, "00102"}}},
      {101,
       {{0, "0101"},
        {4, "1300"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000021"},
        {30, "11001"},
        {36, "CLASSIC "},
        {60, "    1.00"},
        {111, "00000"},
        {116, "00100"}}},
      {102,
       {{0, "0102"},
        {4, "1301"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000021"},
        {30, "91201"},
        {36, "CHECK   "},
        {44, "C"},
        {98, "0009"},
        {102, std::string(4, '\0')},
        {107, "1"},
        {111, "00101"},
        {116, "00100"}}}},
     100,
     true,
     {{1, 99999}},
     {},
     {{"001-00101    ", "CLASSIC       ", "13:00", "01", "00101"},
      {"000-00102##3 ", "CHECK         ", "13:01", "01", "00102"}},
     false,
     1300,
     21,
     true},

    // Order 22 at 13:10 names three lines, but line 112 was never written: the copy holds NUL
    // bytes there (between 111 and 113). The walk shows 113 and ends at the gap.
    {"a stretch never written ends the walk",
     {{110,
       {{0, "0110"},
        {4, "1310"},
        {8, "0"},
        {15, "0"},
        {20, "000022"},
        {102, "  3"},
        {105, "  0"},
        {111, "00111"},
        {116, "00113"}}},
      {111,
       {{0, "0111"},
        {4, "1310"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000022"},
        {30, "11001"},
        {36, "CLASSIC "},
        {60, "    1.00"},
        {111, "00000"},
        {116, "00110"}}},
      {113,
       {{0, "0113"},
        {4, "1310"},
        {8, "1"},
        {15, "0"},
        {18, "01"},
        {20, "000022"},
        {30, "11003"},
        {36, "BACON   "},
        {60, "    1.00"},
        {111, "00112"},
        {116, "00110"}}}},
     110,
     false,
     {{1, 99999}},
     {"BACON                     ##0"},
     {},
     true,
     1310,
     22,
     true},
};

// ---------------------------------------------------------------------------------------------
// 6. Tile header caption " %d  %2.2d:%2.2d ": order number, waiting hours and minutes;
//    waiting minutes = now (hh*60+mm) - tile time (hh*60+mm), plus 1440 when negative.
// ---------------------------------------------------------------------------------------------
struct HeaderCaptionCase {
    const char* name;
    int order_number;
    int tile_time_hhmm;
    int now_hhmm;
    std::string caption;
};

inline const std::vector<HeaderCaptionCase> header_caption_cases = {
    // 5 - 1430 = -1425, + 1440 = 15 minutes.
    {"over midnight", 12, 2350, 5, " 12  00:15 "},
    // 690 - 690 = 0.
    {"just placed", 12, 1130, 1130, " 12  00:00 "},
    // 765 - 690 = 75 = 1 h 15 min; one-digit order number.
    {"an hour and a quarter", 7, 1130, 1245, " 7  01:15 "},
    // 1439 - 0 = 1439 = 23 h 59 min.
    {"placed at midnight, seen at 23:59", 100, 0, 2359, " 100  23:59 "},
    // 719 - 720 = -1, + 1440 = 1439.
    {"a minute in the future", 12, 1200, 1159, " 12  23:59 "},
    // 604 - 545 = 59.
    {"fifty-nine minutes", 3, 905, 1004, " 3  00:59 "},
    // 603 - 600 = 3; six-digit order number.
    {"six-digit order", 123456, 1000, 1003, " 123456  00:03 "},
    // 0 - 1439 = -1439, + 1440 = 1.
    {"23:59 seen at 00:00", 45, 2359, 0, " 45  00:01 "},
};

// ---------------------------------------------------------------------------------------------
// 7. Row colours from the first-column text (at most its first 40 characters): the first '#',
//    the character two places after it: '1' red on cyan, '2' black on yellow, '3' yellow on red;
//    any other character, or no '#', leaves the list's own colours (nullopt).
// ---------------------------------------------------------------------------------------------
struct MarkerColourCase {
    const char* name;
    std::string first_column;
    std::optional<Colour> text;
    std::optional<Colour> background;
};

inline const std::vector<MarkerColourCase> marker_colour_cases = {
    // No '#'.
    {"no marker", "000-00021    ", std::nullopt, std::nullopt},
    // '0' is not a colour digit.
    {"ordinary tile line", "CLASSIC                   ##0", std::nullopt, std::nullopt},
    // '1': red text on cyan.
    {"modifier", "000-00032##1 ", Colour{255, 0, 0}, Colour{0, 255, 255}},
    // '2': black text on yellow.
    {"voided tile line", "CHEESE                    ##2", Colour{0, 0, 0}, Colour{255, 255, 0}},
    // '3': yellow text on red.
    {"special item", "000-00042##3 ", Colour{255, 255, 0}, Colour{255, 0, 0}},
    // First '#' at 9, character 11 is '1': coloured as a modifier although it is also voided.
    {"voided modifier on the detail list", "000-00033##1#", Colour{255, 0, 0}, Colour{0, 255, 255}},
    // First '#' at 0, character 2 is '#' (not the '1' right after the '#').
    {"digit right after the first '#'", "#1#2", std::nullopt, std::nullopt},
    // First '#' at 1, character 3 is '2': the marker needs no second '#'.
    {"any character between", "A#B2", Colour{0, 0, 0}, Colour{255, 255, 0}},
    // READING: a '#' with nothing two places after it (end of text) counts as "any other".
    {"marker cut short", "ABC#", std::nullopt, std::nullopt},
    // '#' at 42: beyond the 40 characters read.
    {"marker beyond 40 characters", std::string(42, 'X') + "##2", std::nullopt, std::nullopt},
    // '9' is not a colour digit.
    {"unknown digit", "##9", std::nullopt, std::nullopt},
    {"empty text", "", std::nullopt, std::nullopt},
};

// ---------------------------------------------------------------------------------------------
// 8. Bump bar words "1"-"5" (toggle a tile's selection) and "bump" (case matters; any other
//    text is dropped). "bump" with at least one tile selected: the selected tiles are emptied,
//    then ONE compaction pass k = 1..4 (when tile k is free, tile k+1's lines, number, time and
//    open flag move into it, and its header with them), then the first tile's header becomes
//    "~" when it holds no order. A tile freed by the bump or by the compaction shows "~". The
//    status caption is "~" after every word.
//    occupied_before / after: order number per tile 1..5, 0 = free; nothing selected before.
//    captions_after: "~" where fixed; "header k" the header tile k showed before (it came
//    with its order); "" where the caption is left as it was.
//    READING: a header that stayed behind its moved order would stand over the next order
//    until timer 2 writes the headers again; tile 1 holding an order keeps that order's header.
// ---------------------------------------------------------------------------------------------
struct BumpCase {
    const char* name;
    std::vector<int> occupied_before;
    std::vector<std::string> words;
    std::vector<int> after;
    std::vector<std::string> captions_after;
    std::string status_after;
};

inline const std::vector<BumpCase> bump_cases = {
    // Tile 2 emptied; pass: k=2 takes 103 from 3, k=3 takes 104 from 4, k=4 takes 105 from 5;
    // tile 5 freed by the compaction.
    {"2 then bump",
     {101, 102, 103, 104, 105},
     {"2", "bump"},
     {101, 103, 104, 105, 0},
     {"", "header 3", "header 4", "header 5", "~"},
     "~"},
    // Tiles 1, 2 emptied; k=1: tile 2 has no lines, tile 1 stays free; k=2 takes 103,
    // k=3 takes 104, k=4 takes 105. Tiles 2-4 hold the former 3-5, tile 1 is free.
    {"1, 2, bump with all five occupied",
     {101, 102, 103, 104, 105},
     {"1", "2", "bump"},
     {0, 103, 104, 105, 0},
     {"~", "header 3", "header 4", "header 5", "~"},
     "~"},
    // Tiles 1 and 2 free and selected: emptying them changes nothing; the same pass as above.
    {"1, 2, bump with tiles 3 to 5 occupied",
     {0, 0, 103, 104, 105},
     {"1", "2", "bump"},
     {0, 103, 104, 105, 0},
     {"~", "header 3", "header 4", "header 5", "~"},
     "~"},
    // Tiles 1, 3 emptied -> {0,102,0,104,105}; k=1: 102 into tile 1, tile 2 freed; k=2: tile 3
    // is empty, tile 2 stays free; k=3: 104 into 3; k=4: 105 into 4. One pass leaves the gap at
    // tile 2; tiles 2 and 5 were freed by the compaction.
    {"1, 3, bump leaves a gap",
     {101, 102, 103, 104, 105},
     {"1", "3", "bump"},
     {102, 0, 104, 105, 0},
     {"header 2", "~", "header 4", "header 5", "~"},
     "~"},
    // Tile 5 emptied, nothing to move.
    {"5 then bump",
     {101, 102, 103, 104, 105},
     {"5", "bump"},
     {101, 102, 103, 104, 0},
     {"", "", "", "", "~"},
     "~"},
    // Nothing selected: no tile changes, no header is touched; status back to "~".
    {"bump with nothing selected",
     {101, 102, 0, 0, 0},
     {"bump"},
     {101, 102, 0, 0, 0},
     {"", "", "", "", ""},
     "~"},
    // Nothing selected: not even the gaps are closed.
    {"bump with nothing selected keeps gaps",
     {0, 102, 0, 104, 0},
     {"bump"},
     {0, 102, 0, 104, 0},
     {"", "", "", "", ""},
     "~"},
    // "Bump" is not "bump": dropped; tile 2 stays selected but nothing is bumped.
    {"capital Bump ignored",
     {101, 102, 103, 0, 0},
     {"2", "Bump"},
     {101, 102, 103, 0, 0},
     {"", "", "", "", ""},
     "~"},
    // The selection made before the dropped "Bump" still holds for the real "bump":
    // tile 2 emptied, k=2 takes 103; tile 3 freed by the compaction (4 and 5 were free already).
    {"Bump then bump",
     {101, 102, 103, 0, 0},
     {"2", "Bump", "bump"},
     {101, 103, 0, 0, 0},
     {"", "header 3", "~", "", ""},
     "~"},
    // "2" twice selects and unselects tile 2: nothing selected at the bump.
    {"2 twice then bump",
     {101, 102, 103, 0, 0},
     {"2", "2", "bump"},
     {101, 102, 103, 0, 0},
     {"", "", "", "", ""},
     "~"},
    // "6" is not a key word (dropped); "3" selects tile 3, which is emptied; nothing to move
    // into it (tiles 4, 5 free).
    {"6 ignored, 3 bumped",
     {101, 102, 103, 0, 0},
     {"6", "3", "bump"},
     {101, 102, 0, 0, 0},
     {"", "", "~", "", ""},
     "~"},
};

}  // namespace pos::od::oracle
