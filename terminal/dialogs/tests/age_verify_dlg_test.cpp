// The licence age check: the birth date read from either stripe layout, the age against today's
// date, the expiry and card kind line, the stripes it refuses, and the form run for the engine's
// request with the reader's Enter leaving it open.
#include "terminal/dialogs/age_verify_dlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "platform/clock.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::DialogDriver;

namespace age_test {

// 15 December 2026.
std::tm today() {
    std::tm t{};
    // The tm fields hold the year less 1900 and the month counted from 0, so 126 and 11 mean
    // December 2026. The fields not set here stay zero.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 15;
    return t;
}

// A track whose first '=' stands at position 14, the 20 characters after it as given, then the
// end mark.
std::string stripe(const std::string& after_equals) {
    // Counting from 0, the '=' is at 14 and the 20 given characters follow it, so the '?' lands at
    // 35 and the stripe is 36 characters long. The length cases further down build on that: 45
    // more characters make 81, and 44 more make 80.
    return ";6360141234567=" + after_equals + "?";
}

// Sends the text as key events, so the entry's own key handling takes part as it does with a
// reader. The characters are added to whatever the entry already holds, so a test that may have
// text left over has to clear it first.
void type(QLineEdit* edit, const std::string& text) {
    edit->setFocus();
    // The key code is the same for every character. A line edit inserts the text carried by the
    // event, so the code need not match the character.
    for (char c : text) testing::key(edit, Qt::Key_A, Qt::NoModifier, QString(QChar::fromLatin1(c)));
}

}  // namespace age_test

// The paired cases stand on the two sides of a birthday: with today at 15 December 2026, a birth
// date of 20051215 gives 21 and 20051216 still gives 20. The expiry line takes its day from the
// birth date, so 2812 with 20051215 becomes 12/15/2028 in the Arizona form and 12/15/28 in the
// California one. An expiry of 0000 turns the line into zeros and the card into an identity card.
TEST(LicenceCheckTest, TheAgeAndTheExpiryLineOfEachLayout) {
    struct Case {
        const char* what;
        std::string swipe;
        const char* age;
        const char* expiry;  // null: the line is left as it was
    };
    const Case cases[] = {
        // Arizona: a second '=' beyond T's sixth character; the birth date at T's 4-11.
        {"Arizona, born 21 years ago today", age_test::stripe("281220051215=0000000"), "Age   21",
         "12/15/2028 Arizona License"},
        {"Arizona, born a day later", age_test::stripe("281220051216=0000000"), "Age   20",
         "12/16/2028 Arizona License"},
        {"Arizona, born in an earlier month", age_test::stripe("090320051120=0000000"), "Age   21",
         "3/20/2009 Arizona License"},
        {"Arizona, born in January a year later", age_test::stripe("281220060115=0000000"), "Age   20",
         "12/15/2028 Arizona License"},
        {"Arizona identity card", age_test::stripe("000019800704=0000000"), "Age   46",
         "00/00/0000 Arizona ID Card"},
        // California: a second '=' at T's 1-5; the birth date at T's 5-12.
        {"California, born 21 years ago today", age_test::stripe("2812=200512150000000"), "Age   21",
         "12/15/28 California License"},
        {"California, born a day later", age_test::stripe("2812=200512160000000"), "Age   20",
         "12/16/28 California License"},
        {"California identity card", age_test::stripe("0000=198007040000000"), "Age   46",
         "00/00/0000 California ID Card"},
        // California without a second '=': month at T's 2-3, year at 4-7, day at 10-11.
        {"California, one '='", age_test::stripe("2712200500151234567X"), "Age   21",
         "12/15/27 California License"},
        {"California, one '=', a day later", age_test::stripe("2712200500161234567X"), "Age   20",
         "12/16/27 California License"},
        // The first '=' outside positions 11-29 leaves the expiry line.
        {"first '=' at 10", ";636014123=281220051215=0000000?", "Age   21", nullptr},
        {"first '=' at 30", ";" + std::string(29, '1') + "=281220051215=0000000?", "Age   21", nullptr},
        {"first '=' at 11", ";6360141234=281220051215=0000000?", "Age   21", "12/15/2028 Arizona License"},
        {"first '=' at 29", ";" + std::string(28, '1') + "=281220051215=0000000?", "Age   21",
         "12/15/2028 Arizona License"},
    };
    for (const auto& c : cases) {
        // The date is passed in, so these cases need no clock. The tests that run the form pin the
        // platform clock instead.
        const LicenceCheck check = check_licence(c.swipe, age_test::today());
        EXPECT_EQ(check.outcome, LicenceCheck::Outcome::kAge) << c.what;
        EXPECT_EQ(check.age_line, c.age) << c.what;
        if (c.expiry) {
            // A missing line becomes a text that no case expects, so it fails here with a readable
            // value.
            EXPECT_EQ(check.expiry_line.value_or("(none)"), c.expiry) << c.what;
        } else {
            EXPECT_FALSE(check.expiry_line.has_value()) << c.what;
        }
    }
}

// The two messages separate two rules. A length outside the limits is an Incorrect Entry; a
// missing '=' or '?', or a first '?' before position 15, is an Incorrect Format. Length is judged
// first: the 14 character stripe also has its '?' too early, at 11, and still reports Incorrect
// Entry.
TEST(LicenceCheckTest, AStripeOfTheWrongLengthOrWithoutItsMarksInPlaceIsRefused) {
    struct Case {
        const char* what;
        std::string swipe;
        const char* line;
    };
    const Case cases[] = {
        {"14 characters", "=2812200512?12", "Incorrect Entry"},
        {"81 characters", age_test::stripe("281220051215=0000000") + std::string(45, '0'), "Incorrect Entry"},
        {"empty", "", "Incorrect Entry"},
        {"first '?' at 14", ";636=281220051?215=0000000", "Incorrect Format"},
        {"no '?'", ";6360141234567=281220051215=0000000", "Incorrect Format"},
        {"no '='", ";6360141234567:281220051215:0000000?", "Incorrect Format"},
    };
    for (const auto& c : cases) {
        const LicenceCheck check = check_licence(c.swipe, age_test::today());
        EXPECT_NE(check.outcome, LicenceCheck::Outcome::kAge) << c.what;
        EXPECT_EQ(check.age_line, c.line) << c.what;
        EXPECT_FALSE(check.expiry_line.has_value()) << c.what;
    }
    // 16 characters with the end mark at 15, and 80 characters, are read.
    EXPECT_EQ(check_licence("12345=789012345?", age_test::today()).outcome, LicenceCheck::Outcome::kAge);
    // The 36 character stripe and 44 zeros make exactly 80, the upper limit. The zeros come after
    // the '?', so the first end mark stays at 35.
    EXPECT_EQ(
        check_licence(age_test::stripe("281220051215=0000000") + std::string(44, '0'), age_test::today())
            .outcome,
        LicenceCheck::Outcome::kAge);
}

// Runs the form through the dispatcher's request with the clock pinned, so the ages do not change
// with the day the test is run. The window and the clock are both given pointers to members of
// this fixture.
class AgeVerifyRunTest : public testing::QtDispatcherTest {
  protected:
    AgeVerifyRunTest() {
        window.set_terminal_dialogs(&dialogs);
        platform::set_clock(&today);
    }
    // This body runs before the members are destroyed, so the clock and the window let go of their
    // pointers while the objects are still alive.
    ~AgeVerifyRunTest() override {
        platform::set_clock(nullptr);
        window.set_terminal_dialogs(nullptr);
    }

    platform::FixedClock today{platform::make_local_time(2026, 12, 15, 9, 30, 0)};
    PelmoraDialogs dialogs{window};
    DialogDriver driver;
};

// One form goes through three checks, and look() copies its state at opening and after each of
// them. The copies are compared once run() has returned, so those expectations do not need the
// form to be still open.
TEST_F(AgeVerifyRunTest, TheReadersEnterLeavesTheFormOpenAndSwipeLicenseShowsTheAgeByTheClock) {
    struct Shown {
        std::string age;
        ColourRef age_text = 0;
        ColourRef age_face = 0;
        std::string expiry;
        ColourRef expiry_face = 0;
        std::string entry;
        bool entry_focused = false;
    };
    std::vector<Shown> shown;
    std::string caption;
    bool masked = false;
    bool open_after_enter = false;
    auto look = [&shown](CAgeVerifyDlg& d) {
        // The values fill Shown in the order of its members. The neighbouring colours have the
        // same type, so a swapped pair would still compile.
        shown.push_back({d.field(1288)->GetCaption(), d.field(1288)->text_colour(),
                         d.field(1288)->face_colour(), d.field(1402)->GetCaption(),
                         d.field(1402)->face_colour(), d.edit()->text().toStdString(),
                         d.focusWidget() == d.edit()});
    };
    driver.when<CAgeVerifyDlg>("CAgeVerifyDlg", [&](CAgeVerifyDlg& d) {
        caption = d.windowTitle().toStdString();
        masked = d.edit()->echoMode() == QLineEdit::Password;
        look(d);
        age_test::type(d.edit(), ";636014123456=281220051215=0000000?");
        testing::key(d.edit(), Qt::Key_Return);
        // Both conditions are needed: QDialog gives 0 for a rejected form too, so the result alone
        // would not show that the form is still open.
        open_after_enter = d.isVisible() && d.result() == 0;
        testing::click(d.field(1284));
        look(d);
        testing::save_screenshot(d, "age_verify");
        // A card a day younger, checked by a touch on the result line.
        age_test::type(d.edit(), ";636014123456=281220051216=0000000?");
        // The check before emptied the entry, so this stripe stands alone in it without a clear().
        // Field 1288, which shows the age, starts the check just as 1284 does.
        testing::click(d.field(1288));
        look(d);
        // Too short: the entry keeps its text and the focus, line 2 stays.
        age_test::type(d.edit(), ";636014123456=");
        // These are 14 characters, one below the shortest length that gets as far as the format
        // check, so the answer is Incorrect Entry.
        testing::click(d.field(1284));
        look(d);
        testing::click(find_control<QPushButton>(&d, 1));
    });
    run(REQ_AGE_VERIFY_DIALOG);
    EXPECT_EQ(driver.seen, std::vector<std::string>{"CAgeVerifyDlg"});
    EXPECT_EQ(caption, "Verify Quest age from CA License Swipe");
    EXPECT_TRUE(masked);
    EXPECT_TRUE(open_after_enter);
    // An assertion rather than an expectation, because the lines below index the four entries and
    // a shorter vector would be read past its end.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].age, "AGE ?");
    EXPECT_EQ(shown[0].expiry, "Expiration Date");
    EXPECT_TRUE(shown[0].entry_focused);

    EXPECT_EQ(shown[1].age, "Age   21");
    EXPECT_EQ(shown[1].age_text, colour::kWhite);
    EXPECT_EQ(shown[1].age_face, colour::kBlack);
    EXPECT_EQ(shown[1].expiry, "12/15/2028 Arizona License");
    EXPECT_EQ(shown[1].expiry_face, 0xFF0000u);  // blue
    EXPECT_EQ(shown[1].entry, "");

    EXPECT_EQ(shown[2].age, "Age   20");
    EXPECT_EQ(shown[2].expiry, "12/16/2028 Arizona License");

    EXPECT_EQ(shown[3].age, "Incorrect Entry");
    EXPECT_EQ(shown[3].age_text, colour::kWhite);
    // A refusal changes the face from black to blue while the text stays white, so the face colour
    // is what sets an error apart from an age.
    EXPECT_EQ(shown[3].age_face, 0xFF0000u);
    EXPECT_EQ(shown[3].expiry, "12/16/2028 Arizona License");
    EXPECT_EQ(shown[3].entry, ";636014123456=");
    EXPECT_TRUE(shown[3].entry_focused);
}

}  // namespace
}  // namespace pos::shell

namespace pos::shell {
namespace {

// Stripes of both layouts and of the edge positions, checked in one running form with the date
// pinned at 15 June 2025; line 2 keeps what the check before left when a stripe gives none.
class AgeVerifyCasesTest : public AgeVerifyRunTest {
  protected:
    // The base constructor has already handed this clock to the platform, so moving its time is
    // enough and no second set_clock() is needed. It runs before the form is opened.
    AgeVerifyCasesTest() { today.set(platform::make_local_time(2025, 6, 15, 14, 0, 0)); }
};

TEST_F(AgeVerifyCasesTest, EachStripeShowsItsAgeAndExpiryLineOrItsErrorInTheRunningForm) {
    // The '=' is at 17 and the whole stripe is 39 characters long, so 41 zeros bring it to 80 and
    // 42 to 81.
    const std::string az21 = ";6360261234567890=270820040615=1234567?";
    struct Case {
        const char* id;
        std::string stripe;
        const char* line1;
        const char* line2;  // what line 2 shows after the check
        bool error;
    };
    // In R0 the first '=' is at 9 and the second directly after it, at T's 0, which is too early
    // for the layout with two. The stripe is read as the one with a single '=': month 06 at T's
    // 2-3, year 2004 at 4-7, day 15 at 10-11, so age 21. Position 9 is also too early for an
    // expiry line, so the one from C0ID stays. Q15 shows that a '?' at 15 is accepted even when it
    // stands before the '='.
    const Case cases[] = {
        {"AZ21", az21, "Age   21", "8/15/2027 Arizona License", false},
        {"AZ20", ";6360261234567890=270820040616=1234567?", "Age   20", "8/16/2027 Arizona License", false},
        {"AZID", ";6360261234567890=000020040615=1234567?", "Age   21", "00/00/0000 Arizona ID Card", false},
        {"CA21", ";6360141234567890=2708=200406159876543?", "Age   21", "8/15/27 California License", false},
        {"CA20", ";6360141234567890=2708=200406169876543?", "Age   20", "8/16/27 California License", false},
        {"CAID", ";6360141234567890=0000=200406159876543?", "Age   21", "00/00/0000 California ID Card",
         false},
        {"C021", ";6360141234567890=27062004011512345678?", "Age   21", "6/15/27 California License", false},
        {"C020", ";6360141234567890=27062004011612345678?", "Age   20", "6/16/27 California License", false},
        {"C0ID", ";6360141234567890=00002004011512345678?", "Age   21", "00/00/0000 California ID Card",
         false},
        {"R0", ";12345678==90620040015123456789?", "Age   21", "00/00/0000 California ID Card", false},
        {"EQ11", ";1234567890=251219990101=0000000?", "Age   26", "12/1/2025 Arizona License", false},
        {"EQ29", ";" + std::string(28, '1') + "=251219990101=0000000?", "Age   26",
         "12/1/2025 Arizona License", false},
        {"AZ21 again", az21, "Age   21", "8/15/2027 Arizona License", false},
        {"EQ10", ";123456789=251219990101=0000000?", "Age   26", "8/15/2027 Arizona License", false},
        {"EQ30", ";" + std::string(29, '1') + "=251219990101=0000000?", "Age   26",
         "8/15/2027 Arizona License", false},
        {"L80", az21 + std::string(41, '0'), "Age   21", "8/15/2027 Arizona License", false},
        {"born 2004-06-14", ";6360261234567890=270820040614=1234567?", "Age   21",
         "8/14/2027 Arizona License", false},
        {"born 2004-05-31", ";6360261234567890=270820040531=1234567?", "Age   21",
         "8/31/2027 Arizona License", false},
        {"born 2004-07-01", ";6360261234567890=270820040701=1234567?", "Age   20", "8/1/2027 Arizona License",
         false},
        {"born 2005-06-15", ";6360261234567890=270820050615=1234567?", "Age   20",
         "8/15/2027 Arizona License", false},
        {"born 2003-12-31", ";6360261234567890=270820031231=1234567?", "Age   21",
         "8/31/2027 Arizona License", false},
        {"L14", ";1234567890=1?", "Incorrect Entry", "8/31/2027 Arizona License", true},
        {"L15", ";1234567890=12?", "Incorrect Format", "8/31/2027 Arizona License", true},
        {"Q13", ";123456789012?=270820040615=1234567", "Incorrect Format", "8/31/2027 Arizona License", true},
        {"Q14", ";1234567890123?=270820040615=1234567", "Incorrect Format", "8/31/2027 Arizona License",
         true},
        {"Q15", ";12345678901234?=270820040615=1234567", "Age   21", "8/15/2027 Arizona License", false},
        {"NOQ", ";6360261234567890=270820040615=1234567", "Incorrect Format", "8/15/2027 Arizona License",
         true},
        {"empty", "", "Incorrect Entry", "8/15/2027 Arizona License", true},
        {"no '=' at all", ";63602612345678901234?", "Incorrect Format", "8/15/2027 Arizona License", true},
        {"swiped again after an error", az21, "Age   21", "8/15/2027 Arizona License", false},
    };
    driver.when<CAgeVerifyDlg>("CAgeVerifyDlg", [&](CAgeVerifyDlg& d) {
        for (const auto& c : cases) {
            // A refused stripe stays in the entry, so without this the next one would be typed
            // onto its end.
            d.edit()->clear();
            age_test::type(d.edit(), c.stripe);
            // The Enter that ends a swipe must do nothing by itself. If it ran the check, a good
            // stripe would already be gone from the entry and the click after it would report
            // Incorrect Entry for an empty text.
            testing::key(d.edit(), Qt::Key_Return);
            testing::click(d.field(1284));
            EXPECT_EQ(d.field(1288)->GetCaption(), c.line1) << c.id;
            EXPECT_EQ(d.field(1288)->face_colour(), c.error ? 0xFF0000u : colour::kBlack) << c.id;
            EXPECT_EQ(d.field(1402)->GetCaption(), c.line2) << c.id;
            // A stripe that was read is removed from the entry, and a refused one is kept as
            // typed.
            EXPECT_EQ(d.edit()->text().toStdString(), c.error ? c.stripe : "") << c.id;
        }
        // The entry takes 80 characters: an 81st typed is refused and the 80 are read.
        d.edit()->clear();
        age_test::type(d.edit(), az21 + std::string(42, '0'));
        // 39 and 42 characters were typed, 81 in all. Had the last one been taken, the length
        // would be over the limit and the check below would refuse the stripe.
        EXPECT_EQ(d.edit()->text().size(), 80);
        testing::click(d.field(1288));
        EXPECT_EQ(d.field(1288)->GetCaption(), "Age   21");
        testing::click(find_control<QPushButton>(&d, 1));
    });
    run(REQ_AGE_VERIFY_DIALOG);
    // The expectations on the cases sit inside the driver's function, so a form that did not open
    // would skip them without a failure. This line catches that.
    EXPECT_EQ(driver.seen, std::vector<std::string>{"CAgeVerifyDlg"});
}

}  // namespace
}  // namespace pos::shell
