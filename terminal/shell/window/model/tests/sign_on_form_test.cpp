// The sign-on dialog's answers: a row's code, CLEAR's four blanks, Cancel's empty answer, the
// typed code after Enter.
#include "terminal/shell/window/model/sign_on_form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace pos::shell {
namespace {

// Only row 0 is filled; the other rows stay as SignOnRow default-constructs them. The form is
// returned by value, so each caller changes its own.
SignOnForm form() {
    std::array<SignOnRow, SignOnForm::kRows> rows;
    rows[0] = {"1234", "ANNA"};
    return SignOnForm(rows);
}

TEST(SignOnForm, EachWayOfEndingGivesItsOwnAnswer) {
    struct Case {
        const char* what;
        // A lambda that captures nothing converts to this plain function pointer, so each table
        // line can carry its own action.
        int (*end)(SignOnForm&);
        int result;
        const char* answer;
    };
    // TouchRow is given 4321 while row 0 was built with 1234: the answer must follow the code
    // passed at the touch, not the one stored when the form was made.
    const Case cases[] = {
        {"row with its code changed", [](SignOnForm& f) { return f.TouchRow("4321"); }, 2, "4321"},
        {"CLEAR", [](SignOnForm& f) { return f.TouchClear(); }, 2, "    "},
        {"Cancel", [](SignOnForm& f) { return f.Cancel(); }, 2, ""},
        {"Enter", [](SignOnForm& f) { return f.Ok("5555"); }, 1, "5555"},
        {"Enter with nothing typed", [](SignOnForm& f) { return f.Ok(""); }, 1, ""},
    };
    for (const auto& c : cases) {
        // A fresh form for each case, so that an answer left by one ending cannot satisfy the
        // next.
        SignOnForm f = form();
        const int result = c.end(f);
        EXPECT_EQ(result, c.result) << c.what;
        // The first three cases all end with result 2 yet expect different answers, so the result
        // alone does not decide the answer: the form has to remember which way it was ended.
        EXPECT_EQ(f.answer_for(result), c.answer) << c.what;
    }
}

TEST(SignOnForm, TheTypedCodeIsCutToOneHundredCharacters) {
    SignOnForm f = form();
    EXPECT_EQ(f.answer_for(f.Ok(std::string(150, '7'))), std::string(100, '7'));
}

TEST(SignOnForm, ThePadTypesTheCodeByTouch) {
    struct Case {
        const char* what;
        std::vector<int> ids;
        std::string typed;
        SignOnForm::PadPress last;
    };
    // As the cases spell out, 1042, 1043 and 1044 type 1, 2 and 3, 1036 types 7, 1045 types one
    // zero and 1046 two.
    const Case cases[] = {
        {"one, zero, zero, one", {1042, 1045, 1045, 1042}, "1001", SignOnForm::PadPress::kTyped},
        {"double zero", {1043, 1046}, "200", SignOnForm::PadPress::kTyped},
        {"rub-out takes the last one off", {1036, 1037, 1105}, "7", SignOnForm::PadPress::kTyped},
        {"rub-out on nothing", {1105}, "", SignOnForm::PadPress::kTyped},
        {"Enter ends the dialog", {1044, 1050}, "3", SignOnForm::PadPress::kEnter},
        {"the entry pad's X is not the dialog's", {1391}, "", SignOnForm::PadPress::kNone},
    };
    for (const auto& c : cases) {
        std::string typed;
        SignOnForm::PadPress last = SignOnForm::PadPress::kNone;
        // PressPad edits the string in place, and only the last press's result is kept. In the
        // Enter case 1044 types the 3 and 1050 then returns kEnter without changing the text.
        for (int id : c.ids) last = SignOnForm::PressPad(id, typed);
        EXPECT_EQ(typed, c.typed) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
    }
}

TEST(SignOnForm, ThePadKeepsTheCodeToOneHundredCharacters) {
    std::string typed(99, '5');
    // With 99 characters there is room for one more, so the double zero adds a single 0; the press
    // of 1045 that follows finds the field full and adds nothing.
    SignOnForm::PressPad(1046, typed);
    EXPECT_EQ(typed, std::string(99, '5') + "0");
    SignOnForm::PressPad(1045, typed);
    EXPECT_EQ(typed.size(), 100u);
}

TEST(SignOnForm, AnEntryGivesFourCharactersOfCodeAndTwelveOfName) {
    std::uint8_t entry[20] = {};
    // Copies exactly 20 bytes, leaving out the literal's closing NUL. Bytes 0 to 3 are the code
    // and 4 to 15 the name; the last four, ITHX, must not appear in it.
    std::memcpy(entry, "0042JOHNATHAN SMITHX", 20);
    EXPECT_EQ(sign_on_row(entry).code, "0042");
    EXPECT_EQ(sign_on_row(entry).name, "JOHNATHAN SM");
    // A zero byte ends either part early, so the padding does not become part of the text.
    std::uint8_t short_entry[20] = {'7', 0, 0, 0, 'B', 'O', 'B', 0};
    EXPECT_EQ(sign_on_row(short_entry).code, "7");
    EXPECT_EQ(sign_on_row(short_entry).name, "BOB");
}

}  // namespace
}  // namespace pos::shell
