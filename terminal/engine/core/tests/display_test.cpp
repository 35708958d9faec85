/*
 * Checks what the display, list, printer and message box routines send out, by running them
 * against a scripted bridge and comparing the requests it recorded. A test sets engine.state or
 * scripts the bridge's answers, calls the routines, then reads the requests back by code. Requests
 * add up until clear_calls empties the record, so the later counts in a test include its earlier
 * steps. texts_of joins the texts of one request code in sending order, each in brackets, so a
 * single comparison proves number, order, padding and cut-off together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

class DisplayTest : public EngineTest {
  protected:
    // The two lengths matter: message 634 has 10 characters and shows padding, while 635 has
    // exactly 20 and fills a 20-character box text without any.
    DisplayTest() {
        set_message(634, "Item Entry");
        set_message(635, "Printer Not Ready !!");
    }

    static std::string line30(std::string s) {
        s.resize(30, ' ');
        return s;
    }
};

TEST_F(DisplayTest, LineOneShowsAMessageOrTheKeptText) {
    // Scripts a single result, 7, which must come back from the call and also stay in
    // line1_result.
    bridge.answer(shell::REQ_TOP_FIELD_TEXT_1, 7);
    EXPECT_EQ(display_message(engine, 635), 7);
    EXPECT_EQ(engine.state.display.line1_result, 7);
    display_message(engine, 0);
    // With the flag set, display_message sends the kept text in place of message 635, but
    // display_text still sends its own.
    engine.state.display.kept_line1_flag = 1;
    std::memcpy(engine.state.display.kept_line1, "CHANGE DUE          12.50     ", 30);
    display_message(engine, 635);
    display_text(engine, "Hello", 5);
    EXPECT_EQ(texts_of(shell::REQ_TOP_FIELD_TEXT_1),
              "[Printer Not Ready !!          ][" + std::string(30, ' ') + "][CHANGE DUE          12.50     ][Hello" +
                  std::string(25, ' ') + "]");
}

TEST_F(DisplayTest, PromptLineWidths) {
    show_prompt(engine, 634, 'x', 12);
    // 12 fill characters and one blank put the message at column 14, counted from 1; the length is
    // 30 - 14 = 16.
    EXPECT_EQ(engine.state.display.prompt_start, 14);
    EXPECT_EQ(engine.state.display.prompt_length, 16);
    show_prompt(engine, 634, 'x', 5);
    // With 28 fill characters the message would start at column 30, and none of it is shown: the
    // line ends in two blanks.
    show_prompt(engine, 634, 'u', 28);
    show_prompt(engine, 0, 'x', 3);  // sends the line as it stands
    EXPECT_EQ(texts_of(shell::REQ_TOP_FIELD_TEXT_3), "[" + line30("xxxxxxxxxxxx Item Entry") + "][" +
                                                         line30("xxxxx Item Entry") + "][" + std::string(28, 'u') +
                                                         "  ][" + std::string(28, 'u') + "  ]");
}

TEST_F(DisplayTest, PromptTextSavesAndRestores) {
    show_prompt(engine, 634, 'x', 5);
    // -2 keeps the current line without sending it, so that the "12" written over its first two
    // characters can be undone. The calls with -1 and 0 together account for one send, the
    // restored line.
    show_prompt_text(engine, nullptr, -2);
    show_prompt_text(engine, "12", 2);
    show_prompt_text(engine, nullptr, -1);
    show_prompt_text(engine, nullptr, 0);
    // While prompts are suppressed the "99" must add no fourth send.
    engine.state.keys.prompt_suppression = 1;
    show_prompt_text(engine, "99", 2);
    EXPECT_EQ(texts_of(shell::REQ_TOP_FIELD_TEXT_3),
              "[" + line30("xxxxx Item Entry") + "][" + line30("12xxx Item Entry") + "][" + line30("xxxxx Item Entry") + "]");
}

TEST_F(DisplayTest, LineFour) {
    display_text_line4(engine, "Total", 5);
    clear_display_line4(engine);
    EXPECT_EQ(texts_of(shell::REQ_TOP_FIELD_TEXT_4), "[Total" + std::string(45, ' ') + "][" + std::string(50, ' ') + "]");
}

// The field shows what it is sent up to the first NUL, added to what it showed: line 4 always goes
// out whole, a NUL in the text given shown as a blank.
TEST_F(DisplayTest, LineFourGoesOutWholeWithNulsInItsText) {
    const char text[] = "Name\0\0\0\0Tail";
    // The length has to be given as 12, since a count up to the first NUL would stop after "Name".
    display_text_line4(engine, text, 12);
    EXPECT_EQ(texts_of(shell::REQ_TOP_FIELD_TEXT_4), "[Name    Tail" + std::string(38, ' ') + "]");
}

TEST_F(DisplayTest, ListLinesAppendOrReplaceThePendingRow) {
    std::string eighty(80, 'L');
    // A length of 0 sends the whole text, here all 80 characters.
    add_list_line(engine, eighty.c_str(), 0);
    // A pending row turns the next add into a replacement: row 3 is selected as "003", then its
    // text is replaced, and no line is added.
    engine.state.display.pending_list_row = 3;
    add_list_line(engine, "Replaced", 8);
    engine.state.loop.list_mark = '^';
    engine.state.display.pending_list_row = 0;
    add_list_line(engine, "Seat line", 9);
    ASSERT_EQ(bridge.count(shell::REQ_LIST_ADD_LINE), 2);
    EXPECT_EQ(bridge.calls_of(shell::REQ_LIST_ADD_LINE)[0].text, eighty);
    EXPECT_EQ(texts_of(shell::REQ_SELECT_LINE), "[003]");
    EXPECT_EQ(texts_of(shell::REQ_LIST_REPLACE_LINE), "[Replaced]");
    // A marked line always goes out with 80 characters and '^' at character 71.
    std::string marked = bridge.calls_of(shell::REQ_LIST_ADD_LINE)[1].raw;
    // The raw bytes are compared because the gap between the text and the mark is NULs, 9 + 61 =
    // 70 of them, where a text comparison would stop early.
    EXPECT_EQ(marked.substr(0, 9), "Seat line");
    EXPECT_EQ(marked[70], '^');
    EXPECT_EQ(marked.substr(9, 61), std::string(61, '\0'));
    EXPECT_EQ(marked[80], '\0');

    // The seat ordering loops drop the pending row outside the tender screen.
    engine.state.loop.list_mark = ' ';
    engine.state.display.pending_list_row = 4;
    engine.state.loop.seat_ordering = 1;
    add_list_line(engine, "x", 1);
    // The third add shows that row 4 was dropped and the line appended instead of replacing it.
    EXPECT_EQ(bridge.count(shell::REQ_LIST_ADD_LINE), 3);
    EXPECT_EQ(engine.state.display.pending_list_row, 0);
}

TEST_F(DisplayTest, ListRowsNumbersAndMarks) {
    // Numbers are right-aligned in six characters, and row numbers go out as three digits with
    // leading zeros.
    add_list_number(engine, -42);
    select_list_row(engine, 7);
    refresh_list_row(engine, 0);
    delete_list_row(engine, 12);
    // The value goes out one lower than given: 5 becomes the byte 4, followed by zeros.
    set_list_value(engine, 5);
    // Both fields get other values first, so that the checks below prove clear_list_view resets
    // them.
    engine.state.keys.selected_line = 4;
    engine.state.display.pending_list_row = 2;
    clear_list_view(engine);
    EXPECT_EQ(texts_of(shell::REQ_LIST_ADD_LINE), "[   -42]");
    EXPECT_EQ(texts_of(shell::REQ_LIST_HIGHLIGHT_LINE), "[007]");
    EXPECT_EQ(texts_of(shell::REQ_LIST_DESELECT_LINES), "[000]");
    EXPECT_EQ(texts_of(shell::REQ_LIST_TRUNCATE), "[012]");
    EXPECT_EQ(bridge.calls_of(shell::REQ_LIST_SET_MARK)[0].raw.substr(0, 3), std::string("\x04\x00\x00", 3));
    EXPECT_EQ(bridge.count(shell::REQ_LIST_CLEAR), 1);
    EXPECT_EQ(engine.state.keys.selected_line, -1);
    EXPECT_EQ(engine.state.display.pending_list_row, 0);
    print_list_text(engine, "Feed", 4);
    print_list_message(engine, 635);
    EXPECT_EQ(texts_of(shell::REQ_LIST_ADD_LINE_QUIET), "[Feed][Printer Not Ready !!]");
}

TEST_F(DisplayTest, PrintLineCounts) {
    // A plain length sends a line break first and then the text, two requests. Adding 100 leaves
    // out the break: 105 sends only "ABCDE", and 100 sends an empty text of length 0. That makes 2
    // + 1 + 1 = 4 requests.
    print_line(engine, "ABCDEFGH", 5);
    print_line(engine, "ABCDEFGH", 105);
    print_line(engine, "ABCDEFGH", 100);
    auto prints = bridge.calls_of(shell::REQ_PRINT);
    ASSERT_EQ(prints.size(), 4u);
    EXPECT_EQ(prints[0].text + "|" + std::to_string(prints[0].value), "\r\n|2");
    EXPECT_EQ(prints[1].text + "|" + std::to_string(prints[1].value), "ABCDE|5");
    EXPECT_EQ(prints[2].text + "|" + std::to_string(prints[2].value), "ABCDE|5");
    EXPECT_EQ(prints[3].text + "|" + std::to_string(prints[3].value), "|0");
    select_printer(engine, 3);
    EXPECT_EQ(bridge.calls_of(shell::REQ_SET_PRINTER_INDEX)[0].raw.substr(0, 2), std::string("\x03\x00", 2));
}

TEST_F(DisplayTest, NothingIsPrintedOnTerminal69OrWithPrintingOff) {
    engine.state.terminal.number = 69;
    print_line(engine, "ABC", 3);
    // Back to an ordinary terminal number, so that only the print switch can stop the second line.
    engine.state.terminal.number = 4;
    engine.state.terminal.print_switches[1] = 0;
    print_line(engine, "ABC", 3);
    EXPECT_TRUE(bridge.calls().empty());
}

TEST_F(DisplayTest, AFailingPrinterDropsNineLinesAfterTwo) {
    bridge.answer_always(shell::REQ_PRINT, 1);
    for (int line = 1; line <= 12; ++line) {
        char text[4];
        std::snprintf(text, sizeof text, "L%02d", line);
        print_line(engine, text, 3);
    }
    // L01 and L02 are tried and fail, L03 to L11 are dropped without a print request, and L12 is
    // tried again. The box appears only once over all twelve lines.
    EXPECT_EQ(texts_of(shell::REQ_PRINT), "[\r\n][L01][\r\n][L02][\r\n][L12]");
    EXPECT_EQ(texts_of(shell::REQ_MESSAGE_BOX), "[Printer Not Ready !!]");
    EXPECT_EQ(bridge.count(shell::REQ_TOP_FIELD_TEXT_1), 12);
    EXPECT_EQ(engine.state.print.copy, 1);
}

TEST_F(DisplayTest, OtherPrinterStatusesNeitherCountNorReset) {
    bridge.answer_always(shell::REQ_PRINT, 2);
    for (int line = 0; line < 5; ++line) print_line(engine, "X", 1);
    // Five lines at two requests each: with status 2 no line is dropped, unlike with status 1.
    EXPECT_EQ(bridge.count(shell::REQ_PRINT), 10);
    EXPECT_EQ(bridge.count(shell::REQ_MESSAGE_BOX), 1);
    EXPECT_EQ(engine.state.print.failures, 0);
}

TEST_F(DisplayTest, MessageBoxes) {
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 2);
    bridge.answer(shell::REQ_ASK_YES_NO, 6);
    show_message_box(engine, 635);
    // Cut to 20 characters, which ends the text at "Open".
    beep_message(engine, "Sorry-Order Now Open and more");
    show_long_text_box(engine, "Transfer Pending", 16);
    // Lengths 0 and 101 show no box.
    show_long_text_box(engine, "never", 0);
    show_long_text_box(engine, "never", 101);
    EXPECT_EQ(ask_ok_cancel(engine, 634), kAnswerCancel);
    EXPECT_EQ(ask_yes_no(engine, 635), kAnswerYes);
    ask_yes_no_text(engine, "Print the receipt? and more");
    EXPECT_EQ(texts_of(shell::REQ_MESSAGE_BOX), "[Printer Not Ready !!][Sorry-Order Now Open][Transfer Pending]");
    EXPECT_EQ(texts_of(shell::REQ_ASK_OK_CANCEL), "[Item Entry          ]");
    EXPECT_EQ(texts_of(shell::REQ_ASK_YES_NO), "[Printer Not Ready !!][Print the receipt? a]");
    // Six boxes appear but eight sounds are expected, so sounds do not match boxes one to one.
    EXPECT_EQ(bridge.count(shell::REQ_PLAY_SOUND), 8);
    EXPECT_EQ(bridge.count(shell::REQ_FOCUS_BUTTON_VIEW), 1);

    bridge.clear_calls();
    engine.state.terminal.sound_off = 2;
    show_message_box(engine, 635);
    EXPECT_EQ(bridge.count(shell::REQ_PLAY_SOUND), 0);
}

TEST_F(DisplayTest, PromptBoxShowsFortyCharactersOfTheStoredPrompt) {
    // The prompt's text is not in the message table: the bridge supplies it when prompt 58 is
    // asked for. Its 40th character is the blank after "Limit", so the "X" is the first one cut.
    bridge.on_request = [](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code == shell::REQ_GET_PROMPT_TEXT && c.count == 58) {
            std::string prompt = "$$$$.$$ ENTRY Exceeds PLU $$$$.$$ Limit X and more";
            b.put_bridge_text(prompt.data(), prompt.size());
        }
    };
    show_prompt_box(engine, 58);
    EXPECT_EQ(texts_of(shell::REQ_MESSAGE_BOX), "[$$$$.$$ ENTRY Exceeds PLU $$$$.$$ Limit ]");
}

TEST_F(DisplayTest, OkCancelTextLeavesTheCallersTextAlone) {
    static const char kText[] = "File HeaderR missing";
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    // A length of 10 shows nine characters, "File Head". The text is a constant array, so the
    // routine must not write an end mark into it.
    EXPECT_EQ(ask_ok_cancel_text(engine, kText, 10), kAnswerOk);
    EXPECT_EQ(texts_of(shell::REQ_ASK_OK_CANCEL), "[File Head]");
    EXPECT_EQ(std::string(kText), "File HeaderR missing");
}

TEST_F(DisplayTest, ConfirmStep) {
    // Order source 'K' skips the question and counts as agreed, 0.
    engine.state.order.order_source = 'K';
    EXPECT_EQ(confirm_step(engine, 634), 0);
    EXPECT_EQ(bridge.count(shell::REQ_ASK_OK_CANCEL), 0);
    engine.state.order.order_source = ' ';
    // The two answers are used up in this order: OK gives 0, Cancel gives 1.
    bridge.answer(shell::REQ_ASK_OK_CANCEL, kAnswerOk);
    bridge.answer(shell::REQ_ASK_OK_CANCEL, kAnswerCancel);
    EXPECT_EQ(confirm_step(engine, 634), 0);
    EXPECT_EQ(confirm_step(engine, 634), 1);
}

TEST_F(DisplayTest, BeepUntilClear) {
    beep_until_clear(engine, 1);
    EXPECT_EQ(bridge.count(shell::REQ_PLAY_SOUND), 1);
    EXPECT_EQ(bridge.count(shell::REQ_TOP_FIELD_TEXT_1), 0);
    beep_until_clear(engine, 2);
    EXPECT_EQ(texts_of(shell::REQ_TOP_FIELD_TEXT_1), "[Beep Active - CLEAR           ]");

    bridge.clear_calls();
    bridge.type("a");
    bridge.type_byte(255);
    bridge.type_byte(13);
    beep_until_clear(engine, 0);
    auto field3 = bridge.calls_of(shell::REQ_TOP_FIELD_CHAR_3);
    ASSERT_EQ(field3.size(), 2u);
    EXPECT_EQ(field3[0].count, 13);
    EXPECT_EQ(field3[1].count, 7);
    EXPECT_EQ(texts_of(shell::REQ_TOP_FIELD_TEXT_1), "[Beep Active - CLEAR           ][" + std::string(30, ' ') + "]");

    // CLEAR ends it without the echo; a sound-off flag of 2 still beeps here, 1 does not.
    bridge.clear_calls();
    engine.state.terminal.sound_off = 2;
    bridge.type_byte(20);
    beep_until_clear(engine, 0);
    EXPECT_EQ(bridge.count(shell::REQ_TOP_FIELD_CHAR_3), 0);
    EXPECT_EQ(bridge.count(shell::REQ_PLAY_SOUND), 1);
    engine.state.terminal.sound_off = 1;
    beep_until_clear(engine, 1);
    // Still 1, the beep from the call before, so a sound-off flag of 1 added none.
    EXPECT_EQ(bridge.count(shell::REQ_PLAY_SOUND), 1);
}

}  // namespace
}  // namespace pos::engine
