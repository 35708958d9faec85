/*
 * Sends requests one at a time to the dispatcher and checks what each leaves behind: its result,
 * its text buffer, the calls recorded on the window side, the document's queues and the trace. The
 * buffer is both input and output, so several tests fill it with old text to see exactly which
 * bytes are replaced. Dispatcher, document and shared state last for a whole test, so one request
 * can prepare the next, as a printer index does for a print. A window reply has to be set before
 * the request that uses it.
 */
#include "terminal/shell/document/request_dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "terminal/shell/document/tests/dispatcher_fixture.h"
#include "terminal/shell/files/file_operations.h"

namespace pos::shell {
namespace {

using testing::DispatcherTest;

// Each request that the window side's later work carries out: which service it reaches, and
// whether the service's answer becomes the request's result.
struct SeamRow {
    RequestCode code;
    // A count the request accepts, since some refuse others before they reach the service: 88
    // takes 3 or 4, so its row has 3.
    std::uint16_t count;
    const char* service;
    bool passes_answer;
};

// Two tests walk this table, one with a recording window side and one with the unavailable one. A
// new row must therefore hold for both: the service is reached here, and there the request answers
// 0 with its trace line.
const std::vector<SeamRow> kSeamRows = {
    {6, 0, "pinpad_display", false},
    {7, 1, "pinpad_operation", false},
    {8, 1, "read_scale", false},
    {10, 1, "read_com_reply", false},
    {22, 0, "play_sound", false},
    {23, 0, "msr_enable", true},
    {24, 0, "msr_disable", true},
    {25, 0, "msr_read", true},
    {29, 0, "list_redraw", false},
    {30, 0, "focus_key_view", false},
    {35, 0, "list_focus", false},
    {40, 0, "html_help", false},
    {41, 0, "html_help", false},
    {42, 0, "html_help", false},
    {43, 0, "html_help", false},
    {44, 0, "html_help", false},
    {45, 0, "html_help", false},
    {47, 0, "message_box", false},
    {48, 0, "html_help", false},
    {49, 0, "html_help", false},
    {54, 0, "message_box", false},
    {55, 2, "pole_display_text", false},
    {56, 0, "run_date_time_dialog", false},
    {60, 0, "message_box", true},
    {61, 0, "edits_panel.create", false},
    {62, 0, "edits_panel.hide", false},
    {63, 0, "edits_panel.show", false},
    {64, 0, "message_box", true},
    {65, 0, "sale_panel.create", false},
    {67, 0, "sale_panel.hide", false},
    {68, 0, "sale_panel.show", false},
    {69, 40, "show_copy_progress", false},
    {70, 0, "keypad.create", true},
    {71, 0, "keypad.hide", false},
    {72, 0, "keypad.show", false},
    {75, 0, "action_panel.create", false},
    {77, 0, "action_panel.hide", false},
    {78, 0, "action_panel.show", false},
    {80, 0, "keyboard.create", false},
    {81, 0, "keyboard.hide", false},
    {82, 0, "keyboard.show", false},
    {83, 0, "inventory_panel.create", true},
    {88, 3, "usb_drawer_open", true},
    {89, 4, "usb_drawer_status", true},
    {90, 0, "preset_grid.create", false},
    {91, 0, "preset_grid.hide", false},
    {92, 0, "preset_grid.show", false},
    {93, 0, "run_table_map_modal", false},
    {94, 0, "table_map.hide", false},
    {413, 30, "show_progress", false},
    {414, 30, "show_progress", false},
    {415, 0, "run_transfer_dialog", false},
    {416, 9, "run_manager_functions", true},
    {417, 0, "close_transfer_dialog", false},
    {418, 0, "run_card_help_dialog", true},
    {419, 0, "card_status.create", false},
    {420, 0, "card_status.hide", false},
    {421, 3, "card_status_show_type", false},
    {423, 0, "fuel_pump.create", true},
    {424, 0, "fuel_pump.hide", false},
    {425, 0, "fuel_panel_start", true},
    {426, 0, "run_delivery_history_dialog", true},
    {430, 1, "run_split_checks_dialog", false},
    {500, 0, "table_map.create", false},
    {501, 0, "table_map.hide", false},
    {502, 7, "table_set_status", false},
    {503, 7, "table_set_server", false},
    {504, 12, "table_status_report", false},
    {505, 0, "table_map.show", false},
    {508, 0, "run_swipe_card_dialog", true},
    {509, 0, "run_age_verify_dialog", false},
    {510, 0, "run_sign_on_dialog", false},
    {513, 0, "order_panel_message", true},
    {514, 0, "order_panel_message", true},
    {516, 0, "order_display.close", false},
    {517, 0, "order_display.create", true},
    {518, 0, "order_panel_message", true},
    {519, 0, "order_panel_message", true},
    {520, 0, "run_closed_orders_dialog", false},
    {526, 0, "swipe_panel.create", false},
    {527, 0, "swipe_panel.hide", false},
    {528, 0, "swipe_panel.show", false},
    {531, 0, "sku_panel.hide", false},
    {532, 0, "sku_panel.show", false},
    {533, 0, "sku_panel.create", false},
    {535, 1, "run_drive_up_orders_dialog", true},
    {536, 4, "run_open_orders_dialog", true},
    {541, 0, "loyalty_show_account", true},
    {542, 0, "loyalty_panel.create", true},
    {543, 0, "loyalty_panel.hide", false},
    {544, 0, "run_card_dialog", false},
    {545, 0, "run_card_dialog", false},
    {546, 0, "run_card_dialog", false},
    {547, 0, "run_card_dialog", false},
    {551, 0, "raise_program_window", true},
};

TEST_F(DispatcherTest, EachWindowRequestReachesItsServiceAndPassesItsAnswerWhereItHasOne) {
    for (const auto& row : kSeamRows) {
        // Rows share services, html_help for example, so calls left from an earlier row would let
        // a later one pass without reaching anything.
        window.calls.clear();
        window.replies.clear();
        // The answer 5 differs from the 0 of a request that keeps its service's answer to itself,
        // so the result alone shows which kind it is.
        window.answer(row.service, 5);
        PostedRequest r = run(row.code, row.count, 0, "text");
        auto names = window.names();
        // The service is searched for among all recorded names, so a request may make other window
        // calls beside it.
        EXPECT_NE(std::find(names.begin(), names.end(), row.service), names.end()) << row.code;
        EXPECT_EQ(r.result, row.passes_answer ? 5 : 0) << "request " << row.code;
    }
}

// Until the windows and devices are built every one of these answers as not available: 0 (a
// print fails), with one trace line that names the request and never shows its buffer.
TEST_F(DispatcherTest, WithoutTheWindowSideEachRequestAnswersNotAvailableWithOneTraceLine) {
    UnavailableWindowSide unavailable(service, trace);
    // A second dispatcher on the same document and state, with only the window side exchanged. Its
    // last argument, the abort action, does nothing here.
    RequestDispatcher d(DispatchContext{doc, unavailable, key_view, state, clock, service, trace, [] {}});
    std::vector<RequestCode> codes;
    for (const auto& row : kSeamRows) codes.push_back(row.code);
    // Print is not in the table and is added by hand, because its answer for failure is 1 where
    // the others give 0.
    codes.push_back(REQ_PRINT);
    for (RequestCode code : codes) {
        const auto before = trace.lines().size();
        PostedRequest r;
        r.seq = ++seq;
        r.code = code;
        // Count 3 gets the requests with a range check as far as the service; the USB drawer
        // requests, for instance, would stop earlier with 2 or 5 and leave no such line.
        r.count = code == REQ_PRINT ? 0 : 3;
        r.value = 8;
        const char secret[] = "4111111111111111=2512";
        // The length leaves out the literal's terminating zero. The text looks like card data, so
        // a trace line that copied the buffer would be noticed.
        r.text.put(secret, sizeof secret - 1);
        d.dispatch(r);
        EXPECT_EQ(r.result, code == REQ_PRINT ? 1 : 0) << code;
        auto lines = trace.lines();
        // The trace keeps growing over the loop, so only the lines added by this request are
        // examined.
        std::vector<std::string> added(lines.begin() + static_cast<long>(before), lines.end());
        const std::string named = "request " + std::to_string(code) + " not available";
        // Exactly one line may name the request. Other lines may be added as well, but the loop
        // below holds them to the same rule about the buffer.
        EXPECT_EQ(std::count_if(added.begin(), added.end(),
                                [&](const std::string& l) { return l.find(named) != std::string::npos; }),
                  1)
            << code;
        for (const auto& l : added) EXPECT_EQ(l.find("4111"), std::string::npos) << code << ": " << l;
    }
}

TEST_F(DispatcherTest, AcknowledgementsAndTheReservedCode) {
    EXPECT_EQ(run(REQ_RESERVED_402).result, 0);
    EXPECT_EQ(run(REQ_SYNC_73).result, 0);
    EXPECT_EQ(run(REQ_SYNC_84).result, 0);
    EXPECT_EQ(run(REQ_SYNC_85).result, 0);
    // Of these codes only 515 is acknowledged with 1; the others answer 0, and none of them
    // touches the window side.
    EXPECT_EQ(run(REQ_SYNC_515).result, 1);
    EXPECT_TRUE(window.calls.empty());
    // Asks whether a code is known without running anything; 79 and 534 lie in gaps between
    // handled codes.
    EXPECT_FALSE(dispatcher.handles(79));
    EXPECT_FALSE(dispatcher.handles(534));
}

TEST_F(DispatcherTest, KeysComeOffTheQueueOneAtATime) {
    doc.PushInput('A');
    EXPECT_EQ(run(REQ_GET_INPUT_BYTE).result, 'A');
    // 0xFF is the answer for an empty queue, so the first request removed the key and did not just
    // look at it.
    EXPECT_EQ(run(REQ_GET_INPUT_BYTE).result, 0xFF);
}

// A panel writes its text for the engine and then pushes the byte that tells the engine to read
// it: the writes reach the engine's buffer, in their order, with the next byte taken, not before
// and not again.
TEST_F(DispatcherTest, APanelsTextReachesTheEngineWithTheNextByteTaken) {
    EXPECT_EQ(run(REQ_GET_INPUT_BYTE, 0, 0, "ENGINE").text.bytes()[0], 'E');
    // Both writes wait in the document. The request below finds no byte to take, so it answers
    // 0xFF and the engine's own text stays.
    doc.PutBridgeText("P003A002000", 11);
    doc.PutBridgeText("M", 1);
    PostedRequest empty = run(REQ_GET_INPUT_BYTE, 0, 0, "ENGINE");
    EXPECT_EQ(empty.result, 0xFF);
    EXPECT_EQ(buffer_text(empty.text), "ENGINE");
    // This byte releases both writes. They are laid over the buffer from its start in order, so
    // the M and its zero cover the first two characters of P003A002000.
    doc.PushInput(1);
    PostedRequest taken = run(REQ_GET_INPUT_BYTE, 0, 0, "ENGINE");
    EXPECT_EQ(taken.result, 1);
    // The second write ended at its terminator; the first's bytes after it stay.
    EXPECT_EQ(buffer_text(taken.text), "M");
    // Offset 2 is the first byte after M and its zero, where the longer text still shows its last
    // nine characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(taken.text.bytes().data()) + 2, 9), "03A002000");
    doc.PushInput(2);
    // The writes were used up with byte 1, so byte 2 arrives with the engine's buffer unchanged.
    EXPECT_EQ(buffer_text(run(REQ_GET_INPUT_BYTE, 0, 0, "NEXT").text), "NEXT");
}

TEST_F(DispatcherTest, TopFieldsTakeCharactersAndTexts) {
    // The count carries the character and the request code picks the field, hence the recorded 2
    // and 'Q'.
    run(REQ_TOP_FIELD_CHAR_2, 'Q');
    run(REQ_TOP_FIELD_CHAR_3, 0);  // a 0 byte does nothing
    run(REQ_TOP_FIELD_TEXT_4, 0, 0, "TOTAL");
    ASSERT_EQ(window.calls.size(), 2u);
    EXPECT_EQ(window.calls[0].name, "append_top_field_char");
    EXPECT_EQ(window.calls[0].args, (std::vector<long>{2, 'Q'}));
    EXPECT_EQ(window.calls[1].args, (std::vector<long>{4}));
    EXPECT_EQ(window.calls[1].text, "TOTAL");
    // The prompt field stays while a scanner sequence is being typed.
    doc.PutKey(0x11);
    run(REQ_TOP_FIELD_TEXT_3, 0, 0, "PROMPT");
    run(REQ_TOP_FIELD_TEXT_1, 0, 0, "LINE1");
    // Text 3 was dropped during the scanner sequence and text 1 became the third call, so the hold
    // covers the prompt field but not field 1.
    EXPECT_EQ(window.calls.size(), 3u);
    EXPECT_EQ(window.calls.back().args, (std::vector<long>{1}));
}

// The count is the slot and the value the switch. The document's accept flag follows the value
// even for slot 9, while a device call is made only for a slot that exists, such as 3.
TEST_F(DispatcherTest, AcceptanceFollowsRequestNineWhateverTheDevice) {
    run(REQ_SET_COM_DEVICE_ENABLE, 9, 1);  // no such slot: only the flag
    EXPECT_TRUE(doc.input().accept());
    EXPECT_TRUE(window.calls.empty());
    run(REQ_SET_COM_DEVICE_ENABLE, 3, 0);
    EXPECT_FALSE(doc.input().accept());
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_EQ(window.calls[0].args, (std::vector<long>{3, 0}));
}

TEST_F(DispatcherTest, PrintGoesToPrinterTwoOutsideOneToEightAndAnswersTheFailedFlag) {
    struct Case {
        std::uint16_t index;
        long printer;
    };
    // 0 and 9 are the nearest values outside the range and fall back to printer 2; 1 and 8 are its
    // ends and are used as they are.
    for (Case c : {Case{0, 2}, Case{9, 2}, Case{1, 1}, Case{8, 8}}) {
        // The index travels in the buffer as two bytes, low byte first, not in the count or value.
        std::vector<std::uint8_t> index = {static_cast<std::uint8_t>(c.index), 0};
        run_bytes(REQ_SET_PRINTER_INDEX, index);
        window.answer("print", 0);
        // The low byte of the value is the length: 0x0305 asks for 5 characters, so only HELLO is
        // printed. The high byte does not add to it, but 0xDE there sends the text another way, as
        // a later test shows.
        PostedRequest r = run(REQ_PRINT, 0, 0x0305, "HELLO PRINTER");
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(window.last("print")->args, (std::vector<long>{c.printer, 5})) << c.index;
        EXPECT_EQ(window.last("print")->text, "HELLO");
    }
    // The window side's answer 1 means failure and becomes the result. The document also keeps a
    // failed flag, which the clear request sets back to 0.
    window.answer("print", 1);
    EXPECT_EQ(run(REQ_PRINT, 0, 3, "ABC").result, 1);
    run(REQ_CLEAR_PRINT_STATUS);
    EXPECT_EQ(doc.print_status().failed, 0);
    // The drawer status goes through a receipt printer, 2 to 6.
    run_bytes(REQ_SET_PRINTER_INDEX, {7, 0});
    window.answer("printer_drawer_status", 1);
    // Index 7 is a valid printer for text but not a receipt printer, so the status is asked of
    // printer 2. The recorded 1 is the request's count.
    EXPECT_EQ(run(REQ_PRINTER_DRAWER_STATUS, 1).result, 1);
    EXPECT_EQ(window.last("printer_drawer_status")->args, (std::vector<long>{2, 1}));
}

// A text marked for an answering device (a card terminal) goes to the device on the printer
// index's serial slot, 11-15 on the window side; without a serial slot it fails unsent.
TEST_F(DispatcherTest, AMarkedPrintGoesToTheAnsweringDeviceOnTheSerialSlot) {
    run_bytes(REQ_SET_PRINTER_INDEX, {3, 0});
    window.answer("print", 0);
    // The high byte 0xDE marks the text and the low byte 5 is its length, the control bytes at
    // both ends included. Index 3 becomes device 13, ten more than the index.
    PostedRequest r = run(REQ_PRINT, 0, 0xDE05, "\x02V02\x03");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(window.last("print")->args, (std::vector<long>{13, 5}));
    window.calls.clear();
    // 0 and 6 lie just outside the serial slots. 8 would be a good index for an ordinary print, so
    // the mark, not the index, decides which range counts.
    for (std::uint8_t index : {0, 6, 8}) {
        run_bytes(REQ_SET_PRINTER_INDEX, {index, 0});
        EXPECT_EQ(run(REQ_PRINT, 0, 0xDE05, "\x02V02\x03").result, 1) << int{index};
    }
    EXPECT_TRUE(window.calls.empty());
    // The device's failures are not the printers'.
    EXPECT_EQ(doc.print_status().failed, 0);
}

TEST_F(DispatcherTest, UsbDrawersAreCountsThreeAndFour) {
    // The service would answer 1, so a result of 0 below can only come from the dispatcher's own
    // refusal.
    window.answer("usb_drawer_open", 1);
    EXPECT_EQ(run(REQ_OPEN_USB_DRAWER, 2).result, 0);
    EXPECT_EQ(run(REQ_OPEN_USB_DRAWER, 5).result, 0);
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(run(REQ_OPEN_USB_DRAWER, 4).result, 1);
    // The service numbers the drawers differently from the request: count 4 arrives as 1.
    EXPECT_EQ(window.last("usb_drawer_open")->args, (std::vector<long>{1}));
}

TEST_F(DispatcherTest, DeviceReadsClearTheBufferFirst) {
    PostedRequest r = run(REQ_READ_SCALE, 1, 0, "OLDTEXT");
    // Only the first five bytes are cleared. OLDTEXT has seven characters, so X and T at offsets 5
    // and 6 remain when the scale answers nothing.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.text.bytes().data()), 7), std::string("\0\0\0\0\0XT", 7));
    window.answer("read_scale", 0, std::string("0012.5\x03"));
    r = run(REQ_READ_SCALE, 1);
    EXPECT_EQ(text_of(r), "0012.5\x03");
    // The PIN pad takes slots 1 to 7 only.
    run(REQ_PINPAD_OPERATION, 8, 2);
    EXPECT_EQ(window.last("pinpad_operation"), nullptr);
}

TEST_F(DispatcherTest, TheCardReadersTraceCarriesLengthsButNoTrackData) {
    SeamReply reply;
    reply.result = 3;
    reply.text = std::string("%B4111111111111111^DOE/JOHN^2512?");
    // The first number is the length of the text above, 33 characters. The trace may show these
    // three numbers but not the text they measure.
    reply.numbers = {33, 0, 0};
    window.replies["msr_read"] = reply;
    PostedRequest r = run(REQ_MSR_READ);
    EXPECT_EQ(r.result, 3);
    EXPECT_TRUE(trace.contains("[PmBios]Read status=3 n1=33 n2=0 n3=0"));
    // Every line of the trace is searched, not only the status line, since any of them could have
    // copied the text.
    for (const auto& l : trace.lines()) EXPECT_EQ(l.find("4111"), std::string::npos) << l;
    window.answer("msr_enable", 0);
    run(REQ_MSR_ENABLE);
    // The expected text includes the blank and line end that close this trace message.
    EXPECT_TRUE(trace.contains("[PmBios]Enable: status=0 \n"));
}

TEST_F(DispatcherTest, TheSelectedLineIsHandedOverOnce) {
    // The buffer counts lines from 1 and the document from 0, so "012" is kept as 11.
    run(REQ_SELECT_LINE, 0, 0, "012");
    EXPECT_EQ(doc.selected_line(), 11);
    // Reading the selection also stores the count, 450, as the idle poll count and resets the
    // selection to -1. The next read gives that -1 as an unsigned 16-bit result, 65535.
    EXPECT_EQ(run(REQ_GET_SELECTED_LINE, 450).result, 11);
    EXPECT_EQ(state.idle_poll_count, 450);
    EXPECT_EQ(run(REQ_GET_SELECTED_LINE).result, 65535);
    // Replacing a line needs a selection and uses it up.
    run(REQ_LIST_REPLACE_LINE, 0, 0, "NO SELECTION");
    EXPECT_EQ(window.last("list_replace_line"), nullptr);
    run(REQ_SELECT_LINE, 0, 0, "003");
    run(REQ_LIST_REPLACE_LINE, 0, 0, "NEW TEXT");
    // "003" selects index 2, and the replacement goes to that line. Using up the selection keeps a
    // second replacement from hitting the same line.
    EXPECT_EQ(window.last("list_replace_line")->args, (std::vector<long>{2}));
    EXPECT_EQ(doc.selected_line(), -1);
}

TEST_F(DispatcherTest, ListRequestsTakeTheirLineNumberFromTheBuffer) {
    run(REQ_LIST_ADD_LINE, 0, 0, "ITEM ONE");
    run(REQ_LIST_ADD_LINE_QUIET, 0, 0, "ITEM TWO");
    // Both requests add a line through one service; its argument is 1 for the ordinary add and 0
    // for the quiet one.
    EXPECT_EQ(window.calls[0].args, (std::vector<long>{1}));
    EXPECT_EQ(window.calls[1].args, (std::vector<long>{0}));
    run(REQ_LIST_HIGHLIGHT_LINE, 0, 0, "005");
    // Highlighting turns the line number into an index, 005 into 4, but truncating and reading
    // below pass theirs on unchanged, 007 as 7 and 004 as 4. The requests must not be given one
    // common conversion.
    EXPECT_EQ(window.last("list_highlight_line")->args, (std::vector<long>{4}));
    run(REQ_LIST_DESELECT_LINES, 0, 0, "000");
    EXPECT_EQ(window.last("list_deselect_lines")->args, (std::vector<long>{0}));
    run(REQ_LIST_DESELECT_LINE, 0, 0, "-01");
    // A negative line number is dropped before the window side is called.
    EXPECT_EQ(window.last("list_deselect_line"), nullptr);
    run(REQ_LIST_TRUNCATE, 0, 0, "007");
    EXPECT_EQ(window.last("list_truncate")->args, (std::vector<long>{7}));
    // The mark is binary, low byte first: 0x34, 0x12 is 0x1234. The other numbers in this test are
    // digits in text.
    run_bytes(REQ_LIST_SET_MARK, {0x34, 0x12});
    EXPECT_EQ(window.last("list_set_mark")->args, (std::vector<long>{0x1234}));
    window.answer("list_read_line", 0, std::string(90, 'L'));
    PostedRequest r = run(REQ_LIST_READ_LINE, 0, 0, "004");
    EXPECT_EQ(window.last("list_read_line")->args, (std::vector<long>{4}));
    // The window side offered 90 characters and the engine's buffer receives the first 75.
    EXPECT_EQ(text_of(r), std::string(75, 'L'));
}

TEST_F(DispatcherTest, FeedLinesAreReadByNumberAndAnswerTheRingIndex) {
    const std::string chunk = "HEADFIRST LINE\nxxxxSECOND\n";
    doc.StoreFeedText(reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size());
    PostedRequest r = run(REQ_READ_FEED_LINE, 0, 0, "0002");
    EXPECT_EQ(text_of(r), "SECOND");
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(run(REQ_GET_FEED_INDEX).result, 2);
    // Line 0 and a line that never came read as empty; above 1000 the buffer is left alone.
    EXPECT_EQ(text_of(run(REQ_READ_FEED_LINE, 0, 0, "0000")), "");
    EXPECT_EQ(text_of(run(REQ_READ_FEED_LINE, 0, 0, "0999")), "");
    EXPECT_EQ(text_of(run(REQ_READ_FEED_LINE, 0, 0, "1001")), "1001");
}

TEST_F(DispatcherTest, HostRequestsWithoutAMainLinkAreNotDone) {
    for (RequestCode code : {REQ_HOST_TRANSACT, REQ_HOST_SEND_RAW, REQ_HOST_TRANSACT8, REQ_HOST_RECEIVE8}) {
        PostedRequest r;
        r.code = code;
        // The request has data to send and room for a reply, so the missing link is what leaves it
        // undone.
        r.host.data = {1, 2, 3};
        r.host.reply_data.assign(1032, 0);
        dispatcher.dispatch(r);
        EXPECT_FALSE(r.host.ok) << code;
    }
    // These two report through the plain result, where 0 stands for not done, and not through
    // host.ok.
    EXPECT_EQ(run(REQ_SEND_FEED_TEXT, 0, 0, "NO FEED").result, 0);
    EXPECT_EQ(run(REQ_SOCKET3_EXCHANGE, 0, 0, "NO LINK").result, 0);
}

TEST_F(DispatcherTest, TheClockIsSetOnlyFromAValidTime) {
    // Builds eight 16-bit values, low byte first, with the third and the last left at 0. The year
    // 2024 is 0x07E8 and becomes the bytes E8, 07.
    auto record = [](int y, int mo, int d, int h, int mi, int s) {
        std::vector<std::uint8_t> b(16, 0);
        const int f[8] = {y, mo, 0, d, h, mi, s, 0};
        for (int i = 0; i < 8; ++i) {
            b[static_cast<std::size_t>(2 * i)] = static_cast<std::uint8_t>(f[i] & 0xFF);
            b[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::uint8_t>(f[i] >> 8);
        }
        return b;
    };
    // Each record breaks one field: 30 February, month 13, hour 24. The result is 0 for a good
    // time as well, so the fake clock and the trace have to show the outcome.
    EXPECT_EQ(run_bytes(REQ_SET_CLOCK, record(2024, 2, 30, 10, 0, 0)).result, 0);
    EXPECT_EQ(run_bytes(REQ_SET_CLOCK, record(2024, 13, 1, 10, 0, 0)).result, 0);
    EXPECT_EQ(run_bytes(REQ_SET_CLOCK, record(2024, 1, 1, 24, 0, 0)).result, 0);
    EXPECT_TRUE(clock.set.empty());
    EXPECT_TRUE(trace.contains("SetClock: not a time"));
    // 2024 is a leap year, so 29 February is a real date and must pass the check that stopped the
    // 30th.
    EXPECT_EQ(run_bytes(REQ_SET_CLOCK, record(2024, 2, 29, 23, 59, 58)).result, 0);
    ASSERT_EQ(clock.set.size(), 1u);
    EXPECT_EQ(clock.set[0].day, 29);
    EXPECT_EQ(clock.set[0].second, 58);
    // The time is valid but the system refuses it. The engine still gets 0, and the refusal shows
    // only in the trace.
    clock.permitted = false;
    EXPECT_EQ(run_bytes(REQ_SET_CLOCK, record(2025, 6, 1, 8, 0, 0)).result, 0);
    EXPECT_TRUE(trace.contains("did not let the clock be set"));
}

TEST_F(DispatcherTest, TheServerComputerIsKnownWithoutRegardToCase) {
    // The document was made for "TERM04" and has no server yet.
    EXPECT_NE(run(REQ_IS_SERVER_COMPUTER).result, 0);
}

TEST_F(DispatcherTest, TerminalNumberAndAbort) {
    EXPECT_EQ(run(REQ_GET_TERMINAL_NUMBER).result, 0);
    run(REQ_ABORT);
    EXPECT_TRUE(aborted);
}

TEST_F(DispatcherTest, ProgramKeysTranslateTheKeyViewsCodes) {
    // Twelve records of 11 bytes, one for each key: a code byte, then a caption of 10 characters.
    // The loop gives key 1 the code 100 and key 12 the code 111.
    std::vector<std::uint8_t> records(12 * 11, ' ');
    for (int i = 0; i < 12; ++i) records[static_cast<std::size_t>(i * 11)] = static_cast<std::uint8_t>(100 + i);
    records[5 * 11] = 255;  // key 6 (code 250) does nothing
    std::memcpy(records.data() + 1, "Up Arrow  ", 10);
    run_bytes(REQ_LOAD_PROGRAM_KEYS, records);
    // A caption goes to the window side without its code byte, at its full ten characters and
    // followed by a bar.
    EXPECT_EQ(window.last("set_program_key_captions")->text.substr(0, 11), "Up Arrow  |");
    // The key view's codes run down from 255, so code c belongs to record 255 - c: 255 is record 0
    // and queues 100, 250 is record 5 and queues nothing, 244 is record 11 and queues 111.
    doc.PutKey(255);
    doc.PutKey(250);
    doc.PutKey(244);
    EXPECT_EQ(doc.GetKey(), 100);
    EXPECT_EQ(doc.GetKey(), 111);
    EXPECT_EQ(doc.GetKey(), 0xFF);
}

TEST_F(DispatcherTest, APanelLoadKeepsTheCodesThatATouchQueues) {
    std::vector<std::uint8_t> grid(50 * 19, ' ');
    // Record 27 is what preset key (2, 7) finds, 2 x 10 + 7. The sale panel below has three to a
    // row, so key (1, 2) is record 1 x 3 + 2 = 5.
    grid[27 * 19] = 201;
    run_bytes(REQ_LOAD_PRESET_BUTTONS, grid);
    EXPECT_EQ(window.last("preset_grid.load")->args, (std::vector<long>{950}));
    std::vector<std::uint8_t> sale(6 * 29, ' ');
    sale[5 * 29] = 77;
    run_bytes(REQ_SALE_PANEL_LOAD, sale);
    doc.QueuePresetKey(2, 7);
    doc.QueueSaleKey(1, 2);
    // A table is queued as '^', three digits and 13, so 7 becomes 007. 1000 does not fit three
    // digits and 0 is no table; neither queues anything.
    doc.QueueTableKeys(7);
    doc.QueueTableKeys(1000);
    doc.QueueTableKeys(0);
    std::vector<int> queued;
    for (std::uint8_t b = doc.GetKey(); b != 0xFF; b = doc.GetKey()) queued.push_back(b);
    EXPECT_EQ(queued, (std::vector<int>{201, 77, '^', '0', '0', '7', 13}));
}

TEST_F(DispatcherTest, KeypadModeAndBannerTakeAStoredPromptWhenNamed) {
    key_view.prompts.SetPrompt(12, "PROMPT TWELVE");
    const std::string buffer_prompt = std::string(40, 'B') + "TAIL";
    // With value 0 the prompt is the buffer's first 40 characters, and TAIL is cut off.
    run(REQ_KEYPAD_SET_MODE, 6, 0, buffer_prompt);
    EXPECT_EQ(window.last("set_keypad_mode")->text, std::string(40, 'B'));
    EXPECT_EQ(window.last("set_keypad_mode")->args, (std::vector<long>{6, 0}));
    run(REQ_KEYPAD_SET_MODE, 6, 12, buffer_prompt);
    // Value 12 names a stored prompt, which replaces the buffer's text and is filled up to the
    // same 40: 13 characters and 27 blanks.
    EXPECT_EQ(window.last("set_keypad_mode")->text, "PROMPT TWELVE" + std::string(27, ' '));
    run(REQ_CUSTOMER_DISPLAY_OPEN, 0, 0, "WELCOME");
    EXPECT_EQ(window.last("open_message_banner")->text, "WELCOME");
    // The banner takes its prompt number from the count, not the value. Prompt 62 was not stored
    // by this test, yet it has a text and wins over WELCOME.
    run(REQ_CUSTOMER_DISPLAY_OPEN, 62, 0, "WELCOME");
    EXPECT_EQ(window.last("open_message_banner")->text, "To  Sign-On   (Swipe card or Enter ID #)");
    run(REQ_CUSTOMER_DISPLAY_CLOSE);
    run(REQ_CUSTOMER_DISPLAY_CLOSE);
    const auto names = window.names();
    // The second close finds no open banner and makes no call.
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string("message_banner.close")), 1);
}

TEST_F(DispatcherTest, PromptFetchReturnsFortyCharactersAndMakesTheBanner) {
    key_view.prompts.SetPrompt(5, "FIVE");
    PostedRequest r = run(REQ_GET_PROMPT_TEXT, 5, 0, "OLD");
    // FIVE and 36 blanks make 40 characters, and a zero follows at offset 40. The zero ends the
    // text whatever the buffer held before.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.text.bytes().data()), 41), "FIVE" + std::string(36, ' ') + '\0');
    EXPECT_NE(window.last("make_message_banner"), nullptr);
    // 0 and 1000 are not prompt numbers. They empty the buffer, so OLD is not mistaken for a
    // prompt.
    EXPECT_EQ(text_of(run(REQ_GET_PROMPT_TEXT, 0, 0, "OLD")), "");
    EXPECT_EQ(text_of(run(REQ_GET_PROMPT_TEXT, 1000, 0, "OLD")), "");
    EXPECT_EQ(text_of(run(REQ_GET_PROMPT_TEXT, 895)), "ENTER Quantity" + std::string(26, ' '));
}

// Text and close follow the bridge's open mark; every open creates (shows) the banner.
TEST_F(DispatcherTest, PictureBannerRequestsFollowTheBridgesOpenMark) {
    run(REQ_LOGO_TEXT, 0, 0, "NOT OPEN");
    run(REQ_LOGO_CLOSE);
    EXPECT_TRUE(window.calls.empty());
    run(REQ_LOGO_OPEN);
    run(REQ_LOGO_OPEN);
    run(REQ_LOGO_TEXT, 0, 0, "12:00");
    run(REQ_LOGO_CLOSE);
    // The first close removed the open mark, so this one reaches nothing and the list below ends
    // with a single close.
    run(REQ_LOGO_CLOSE);
    EXPECT_EQ(window.names(), (std::vector<std::string>{"picture_banner.create", "picture_banner.create",
                                                        "set_picture_banner_text", "picture_banner.close"}));
}

TEST_F(DispatcherTest, CardStatusTextTakesLineCodesOneToNineAndCutsTrailingBlanks) {
    // The answer 1 makes the two refusals visible: line codes 0 and 10 give 0 without asking the
    // window side.
    window.answer("card_status_text", 1);
    EXPECT_EQ(run_bytes(REQ_CARD_STATUS_TEXT, {0, 1, 'A', 0}).result, 0);
    EXPECT_EQ(run_bytes(REQ_CARD_STATUS_TEXT, {10, 1, 'A', 0}).result, 0);
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(run_bytes(REQ_CARD_STATUS_TEXT, {1, 3, 'D', 'I', 'A', 'L', ' ', ' ', 0}).result, 1);
    EXPECT_EQ(window.last("card_status_text")->text, "DIAL");
    // Byte 0 is the line code and byte 1 is passed on beside it; the text starts at offset 2.
    EXPECT_EQ(window.last("card_status_text")->args, (std::vector<long>{1, 3}));
}

TEST_F(DispatcherTest, SwipePanelAndFuelPanelAnswersComeBackInTheBuffer) {
    window.answer("swipe_panel_read", -1, std::string("IGNORED"));
    PostedRequest r = run(REQ_SWIPE_PANEL_READ, 0, 0, "OLD");
    // The answer -1 becomes 0xFFFF in the 16-bit result. Its text is not handed over, and OLD is
    // cleared so that the engine cannot read it as a swipe.
    EXPECT_EQ(r.result, 0xFFFF);
    EXPECT_EQ(text_of(r), "");
    window.answer("swipe_panel_read", 1, std::string(";1234=99?"));
    r = run(REQ_SWIPE_PANEL_READ);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(text_of(r), ";1234=99?");
    window.answer("fuel_panel_start", 3, std::string("P03AUTH"));
    r = run(REQ_FUEL_PANEL_START, 2);
    EXPECT_EQ(r.result, 3);
    EXPECT_EQ(text_of(r), "P03AUTH");
}

// The drive-up dialog starts from an empty buffer: closed without a choice it leaves no text
// that the engine would take for a table number. The open orders dialog is given the engine's
// list of the server's orders, which stays when it closes without a choice.
TEST_F(DispatcherTest, TheOrderListDialogsAnswerInTheBuffer) {
    PostedRequest r = run(REQ_DRIVE_UP_ORDERS_DIALOG, 1000, 0, "001234JONES");
    EXPECT_EQ(text_of(r), "");
    window.answer("run_drive_up_orders_dialog", 1, std::string("105"));
    r = run(REQ_DRIVE_UP_ORDERS_DIALOG, 1000, 0, "001234JONES");
    EXPECT_EQ(text_of(r), "105");
    window.answer("run_open_orders_dialog", 1);
    r = run(REQ_OPEN_ORDERS_DIALOG, 1001, 0, "001234JONES   ");
    // Stops the test here if the dialog was never called, because the next line reads through the
    // pointer.
    ASSERT_NE(window.last("run_open_orders_dialog"), nullptr);
    EXPECT_EQ(window.last("run_open_orders_dialog")->text, "001234JONES   ");
    EXPECT_EQ(text_of(r), "001234JONES   ");
    window.answer("run_open_orders_dialog", 1, std::string("001234"));
    r = run(REQ_OPEN_ORDERS_DIALOG, 1001, 0, "001234JONES   ");
    EXPECT_EQ(text_of(r), "001234");
}

TEST_F(DispatcherTest, SignOnEntriesGoToTheDialogAndItsAnswerComesBack) {
    std::vector<std::uint8_t> list(200, 0);
    std::memcpy(list.data(), "0042SMITH JOHN  ", 16);
    run_bytes(REQ_SET_SIGN_ON_LIST, list);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(key_view.sign_on_entries[0].bytes.data()), 4), "0042");
    window.answer("run_sign_on_dialog", 0, std::string("0042"));
    // The dialog's answer is not returned by this request. It is kept until REQ_GET_SIGN_ON_RESULT
    // asks for it.
    run(REQ_SIGN_ON_DIALOG);
    EXPECT_EQ(window.last("run_sign_on_dialog")->args, (std::vector<long>{6}));
    EXPECT_EQ(window.last("run_sign_on_dialog")->text, "");
    // The 150 z characters show how far the answer reaches: 0042 and zeros fill bytes 0 to 99, and
    // byte 100 is still a z.
    PostedRequest r = run(REQ_GET_SIGN_ON_RESULT, 0, 0, std::string(150, 'z'));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.text.bytes().data()), 6), std::string("0042\0\0", 6));
    EXPECT_EQ(r.text.bytes()[99], 0);
    EXPECT_EQ(r.text.bytes()[100], 'z');
}

// Digits queued before the dialog opens (typed while the program load ran) go to the dialog and
// leave the queue; the first key that is no digit, and all after it, stay for the engine.
TEST_F(DispatcherTest, DigitsQueuedBeforeTheSignOnDialogGoToIt) {
    for (std::uint8_t k : std::vector<std::uint8_t>{'1', '0', '0', '4', 20, '7'}) doc.PutKey(k);
    window.answer("run_sign_on_dialog", 0, std::string("1004"));
    run(REQ_SIGN_ON_DIALOG);
    EXPECT_EQ(window.last("run_sign_on_dialog")->text, "1004");
    EXPECT_EQ(doc.GetKey(), 20);
    // This 7 is a digit, but it was typed after the 20 and stays behind it, so the engine sees the
    // keys in their order.
    EXPECT_EQ(doc.GetKey(), '7');
    EXPECT_EQ(doc.GetKey(), kQueueEmpty);
}

TEST_F(DispatcherTest, TheOrderQueueTaskActsOnlyOnceEnabled) {
    OrderQueueTransfer& queue = doc.files().order_queue();
    run(REQ_RUN_ORDER_QUEUE_TASK);
    run(REQ_TRANSFER_ORDER_QUEUE);
    // Both requests came before the enabling one and changed nothing; -1 is the position of a
    // queue that has not taken its place.
    EXPECT_FALSE(queue.transfer_active());
    EXPECT_EQ(queue.position(), -1);
    run(REQ_ENABLE_ORDER_QUEUE_TASK);
    // Enabling sets a flag in two places, the key view's timer and the dispatcher's state, and
    // both must be on.
    EXPECT_TRUE(key_view.order_queue_timer);
    EXPECT_TRUE(state.order_queue_enabled);
    // The first run takes its place from the server (none here) and makes the transfer active.
    run(REQ_RUN_ORDER_QUEUE_TASK);
    EXPECT_TRUE(queue.transfer_active());
    EXPECT_EQ(queue.position(), 0);
    // Without a main link the transfer does nothing, not even its first full fetch.
    run(REQ_TRANSFER_ORDER_QUEUE);
    EXPECT_FALSE(queue.files_fetched());
}

TEST_F(DispatcherTest, ManagerChoiceFiveRunsTheInventoryMaintenance) {
    window.answer("run_manager_functions", 5);
    // The choice is the request's result and also starts the program, so the engine still learns
    // that 5 was chosen.
    EXPECT_EQ(run(REQ_MANAGER_FUNCTIONS, 9, 1).result, 5);
    ASSERT_EQ(programs.started.size(), 1u);
    EXPECT_EQ(programs.started[0].program, "C:\\POS\\TKV_InvMnt.exe");
    EXPECT_EQ(programs.started[0].args, (std::vector<std::string>{"SKU-B"}));
    EXPECT_EQ(programs.started[0].working_dir, "C:\\report");
    window.answer("run_manager_functions", 2);
    run(REQ_MANAGER_FUNCTIONS, 9, 1);
    // The count is still 1 from the first choice: choice 2 starts no program.
    EXPECT_EQ(programs.started.size(), 1u);
}

TEST_F(DispatcherTest, FuelSelectRunsTheDialogOnlyWhenTransactionsWereLoaded) {
    // No journal to load: the dialog is not run and the request answers the count, 0.
    window.answer("run_fuel_select_dialog", 1);
    // The dialog's answer was set to 1, so this 0 has to be the number of transactions loaded.
    EXPECT_EQ(run(REQ_FUEL_TRANSACTION_SELECT, 2).result, 0);
    EXPECT_EQ(window.last("run_fuel_select_dialog"), nullptr);
}

}  // namespace
}  // namespace pos::shell
