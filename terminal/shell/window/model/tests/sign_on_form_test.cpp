// The sign-on dialog's answers: a row's code, CLEAR's four blanks, Cancel's empty answer, the
// typed code after Enter.
#include "terminal/shell/window/model/sign_on_form.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pos::shell {
namespace {

SignOnForm form() {
    std::array<SignOnRow, SignOnForm::kRows> rows;
    rows[0] = {"1234", "ANNA"};
    return SignOnForm(rows);
}

TEST(SignOnForm, EachWayOfEndingGivesItsOwnAnswer) {
    struct Case {
        const char* what;
        int (*end)(SignOnForm&);
        int result;
        const char* answer;
    };
    const Case cases[] = {
        {"row with its code changed", [](SignOnForm& f) { return f.TouchRow("4321"); }, 2, "4321"},
        {"CLEAR", [](SignOnForm& f) { return f.TouchClear(); }, 2, "    "},
        {"Cancel", [](SignOnForm& f) { return f.Cancel(); }, 2, ""},
        {"Enter", [](SignOnForm& f) { return f.Ok("5555"); }, 1, "5555"},
        {"Enter with nothing typed", [](SignOnForm& f) { return f.Ok(""); }, 1, ""},
    };
    for (const auto& c : cases) {
        SignOnForm f = form();
        const int result = c.end(f);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(f.answer_for(result), c.answer) << c.what;
    }
}

TEST(SignOnForm, TheTypedCodeIsCutToOneHundredCharacters) {
    SignOnForm f = form();
    EXPECT_EQ(f.answer_for(f.Ok(std::string(150, '7'))), std::string(100, '7'));
}

TEST(SignOnForm, AnEntryGivesFourCharactersOfCodeAndTwelveOfName) {
    std::uint8_t entry[20] = {};
    std::memcpy(entry, "0042JOHNATHAN SMITHX", 20);
    EXPECT_EQ(sign_on_row(entry).code, "0042");
    EXPECT_EQ(sign_on_row(entry).name, "JOHNATHAN SM");
    std::uint8_t short_entry[20] = {'7', 0, 0, 0, 'B', 'O', 'B', 0};
    EXPECT_EQ(sign_on_row(short_entry).code, "7");
    EXPECT_EQ(sign_on_row(short_entry).name, "BOB");
}

}  // namespace
}  // namespace pos::shell
