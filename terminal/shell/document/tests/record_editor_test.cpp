/*
 * Runs the two record editors on a marked text buffer against a recording window side, and checks
 * which dialog field each text reaches and where each returned field lands. A test builds the
 * buffer with editor_buffer, stores a reply under the dialog's service name, runs the editor, then
 * compares the recorded call and the texts read back. The reply must be stored first, because the
 * dialog call takes it during the run. Refused and cancelled runs are compared byte for byte with
 * a copy made beforehand.
 */
#include "terminal/shell/document/record_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "terminal/shell/testsupport/shell_fakes.h"

namespace pos::shell {
namespace {

using testing::RecordingWindowSide;

// Marker bytes, then the texts each ended by a zero byte.
BridgeText editor_buffer(std::uint8_t count, const std::vector<std::string>& texts) {
    BridgeText b;
    auto bytes = b.bytes();
    // The fill is not zero, so a text that lost its terminator runs on into 0xEE bytes instead of
    // ending by chance.
    std::memset(bytes.data(), 0xEE, bytes.size());
    bytes[0] = 1;
    bytes[1] = count;
    // Texts start after the two markers: "A" and "BC" put A at 2, its zero at 3, BC at 4 and 5,
    // and its zero at 6. Together they must fit in the buffer.
    std::size_t at = 2;
    for (const auto& t : texts) {
        std::memcpy(bytes.data() + at, t.data(), t.size());
        at += t.size();
        bytes[at++] = 0;
    }
    return b;
}

// Steps over each text by its length plus its zero. n must not exceed the number of texts in the
// buffer, or the fill is read as text.
std::vector<std::string> texts_back(const BridgeText& b, int n) {
    std::vector<std::string> out;
    std::size_t at = 2;
    for (int i = 0; i < n; ++i) {
        const char* s = reinterpret_cast<const char*>(b.bytes().data() + at);
        out.emplace_back(s);
        at += out.back().size() + 1;
    }
    return out;
}

// The numbers count from 1, so T4 is element 3. No two texts are equal, which makes a swapped
// field visible.
std::vector<std::string> numbered(const char* prefix) {
    std::vector<std::string> t;
    for (int i = 1; i <= 14; ++i) t.push_back(prefix + std::to_string(i));
    return t;
}

// A text of blanks only shrinks to one blank, not to nothing; an empty text has no first character
// to keep.
TEST(RecordEditor, TrimKeepsTheFirstCharacter) {
    EXPECT_EQ(TrimTrailingBlanks("AB   "), "AB");
    EXPECT_EQ(TrimTrailingBlanks("    "), " ");
    EXPECT_EQ(TrimTrailingBlanks(""), "");
}

TEST(RecordEditor, AnInventoryBufferWithoutItsMarkersIsNotTouched) {
    RecordingWindowSide window;
    BridgeText b = editor_buffer(13, numbered("T"));
    BridgeText before = b;
    EXPECT_EQ(run_inventory_item_editor(b, window), 0);
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(std::memcmp(b.bytes().data(), before.bytes().data(), kBridgeTextSize), 0);
    // Now the count is right and the first marker wrong. The SKU editor refuses this too, although
    // it accepts any count.
    b.bytes()[0] = 2;
    b.bytes()[1] = 14;
    EXPECT_EQ(run_inventory_item_editor(b, window), 0);
    EXPECT_EQ(run_sku_editor(b, window), 0);
    EXPECT_TRUE(window.calls.empty());
}

TEST(RecordEditor, InventoryTextsFillTheirFieldsAndComeBackInTheSameOrderAfterOk) {
    RecordingWindowSide window;
    std::vector<std::string> in = numbered("T");
    in[0] = "ITEM   ";  // trailing blanks are cut; the next text is still found after its zero
    BridgeText b = editor_buffer(14, in);
    SeamReply ok;
    ok.result = 1;
    for (int f = 1; f <= 14; ++f) ok.fields.push_back("F" + std::to_string(f));
    window.replies["run_inventory_item_dialog"] = ok;
    EXPECT_EQ(run_inventory_item_editor(b, window), 1);
    // Buffer text i fills dialog field 4, 3, 11, 6, 7, 12, 8, 1, 5, 10, 9, 2, 13, 14.
    EXPECT_EQ(window.calls[0].text, "T8|T12|T2|ITEM|T9|T4|T5|T7|T11|T10|T3|T6|T13|T14|");
    // The same order read backwards: text 1 went to field 4, so field 4's answer F4 returns as
    // text 1.
    EXPECT_EQ(texts_back(b, 14), (std::vector<std::string>{"F4", "F3", "F11", "F6", "F7", "F12", "F8", "F1", "F5",
                                                           "F10", "F9", "F2", "F13", "F14"}));
    EXPECT_EQ(b.bytes()[1], 14);
}

TEST(RecordEditor, ACancelledEditorLeavesTheBufferAsItWas) {
    RecordingWindowSide window;
    BridgeText b = editor_buffer(14, numbered("T"));
    BridgeText before = b;
    // Any answer but 1 would do for a cancel only if the editor treats it so; 2 is the one tried
    // here, and the editor itself then returns 0.
    window.answer("run_inventory_item_dialog", 2);
    EXPECT_EQ(run_inventory_item_editor(b, window), 0);
    EXPECT_EQ(std::memcmp(b.bytes().data(), before.bytes().data(), kBridgeTextSize), 0);
}

TEST(RecordEditor, SkuEditorSetsItsCheckFromTextTenAndAnswersFifteenTexts) {
    for (const std::string& ten : {std::string("81"), std::string("82")}) {
        RecordingWindowSide window;
        std::vector<std::string> in = numbered("S");
        in[9] = ten;
        BridgeText b = editor_buffer(0, in);  // any count for this editor
        SeamReply ok;
        ok.result = 1;
        ok.check = ten == "81";
        for (int f = 1; f <= 14; ++f) ok.fields.push_back("G" + std::to_string(f));
        window.replies["run_sku_edit_dialog"] = ok;
        EXPECT_EQ(run_sku_editor(b, window), 1);
        // Text ten has two uses: "81" turns the check on, "82" leaves it off, and the text itself
        // still goes to field 11.
        EXPECT_EQ(window.calls[0].args, std::vector<long>{ten == "81" ? 1 : 0});
        // Buffer text i fills field 1, 2, 3, 6, 7, 8, 4, 5, 10, 11, 9, 12, 13, 14.
        EXPECT_EQ(window.calls[0].text, "S1|S2|S3|S7|S8|S4|S5|S6|S11|S9|" + ten + "|S12|S13|S14|");
        // The check comes back as an extra text 9, so later texts move up one: text ten, sent to
        // field 11, returns as text 11.
        EXPECT_EQ(texts_back(b, 15),
                  (std::vector<std::string>{"G1", "G2", "G3", "G6", "G7", "G8", "G4", "G5", ten == "81" ? "1" : "0",
                                            "G10", "G11", "G9", "G12", "G13", "G14"}));
    }
}

// The dialog's fields after OK must fit the 2000-byte buffer whole: 14 inventory texts of 142
// characters need 2 + 14 x 143 = 2004 bytes and are refused, the buffer as it was; one less
// each (1990 bytes) fits. The SKU editor's 15 texts (the check flag "1" or "0" among them) need
// 2 + 14 x 143 + 2 = 2006 and 1992 bytes.
TEST(RecordEditor, FieldsThatDoNotFitTheBufferAreRefusedAndTheBufferStaysAsItWas) {
    struct Case {
        const char* service;
        std::size_t field_chars;
        int result;
    };
    const Case cases[] = {{"run_inventory_item_dialog", 142, 0},
                          {"run_inventory_item_dialog", 141, 1},
                          {"run_sku_edit_dialog", 142, 0},
                          {"run_sku_edit_dialog", 141, 1}};
    for (const auto& c : cases) {
        RecordingWindowSide window;
        BridgeText b = editor_buffer(14, numbered("T"));
        const BridgeText before = b;
        SeamReply ok;
        ok.result = 1;
        for (int f = 1; f <= 14; ++f) ok.fields.push_back(std::string(c.field_chars, static_cast<char>('A' + f)));
        window.replies[c.service] = ok;
        const bool sku = std::string(c.service) == "run_sku_edit_dialog";
        EXPECT_EQ(sku ? run_sku_editor(b, window) : run_inventory_item_editor(b, window), c.result)
            << c.service << " " << c.field_chars;
        if (c.result == 0) {
            // Comparing the whole buffer also catches a write that stopped halfway, after some
            // fields had already been copied.
            EXPECT_EQ(std::memcmp(b.bytes().data(), before.bytes().data(), kBridgeTextSize), 0) << c.service;
        } else {
            EXPECT_EQ(texts_back(b, 1)[0].size(), c.field_chars) << c.service;
        }
    }
}

}  // namespace
}  // namespace pos::shell
