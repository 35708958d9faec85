/*
 * Works out a licence holder's age from the text of a swiped stripe and shows it with the
 * licence's expiry. The swipe lands in a masked entry, and a touch on the swipe or the age button
 * runs CheckAge, which hands the text and the local date to check_licence. That function keeps no
 * state: it checks the length and the marks, picks a date layout by where a second '=' stands, and
 * returns an outcome with the lines to show. CheckAge then puts those lines on the buttons and
 * either empties the entry or keeps it.
 */
#include "terminal/dialogs/age_verify_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "platform/clock.h"
#include "terminal/dialogs/form_widgets.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"

namespace pos::shell {

namespace {
namespace licence {

constexpr char kCaption[] = "Verify Quest age from CA License Swipe";
// Used twice: as the least length of the whole swipe and as the least index at which its '?' may
// stand.
constexpr std::size_t kShortest = 15;
constexpr std::size_t kLongest = 80;
constexpr std::size_t kFieldChars = 20;  // the text after the first '=' that the dates come from
// The first '=' stands here when the stripe carries an expiry after it.
constexpr std::size_t kExpiryFirst = 11;
// Both ends count. With the first '=' outside 11 to 29 the age is still worked out, but no expiry
// line is set.
constexpr std::size_t kExpiryLast = 29;
// A second '=' at offset 6 or more in the field marks the Arizona layout; at 5 or less, or absent,
// the stripe is taken as Californian.
constexpr int kArizonaBeyond = 5;
constexpr ColourRef kBlueFace = colour::kBlue;
constexpr int kFieldWidth = 300;
constexpr int kFieldHeight = 36;

// The leading decimal digits of `n` characters at `at` (past the end: none), as atoi reads them.
int number_at(std::string_view text, std::size_t at, std::size_t n) {
    // Needed because substr throws when the start lies past the end; a short field thus gives 0
    // instead.
    if (at >= text.size()) return 0;
    const std::string_view part = text.substr(at, n);
    int value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

struct BirthDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Offsets count from just after the first '='. With the second '=' at 12, "250819900715=" gives
// 1990, 07, 15 from offsets 4, 8 and 10. With it at 4, "2508=19900715" gives the same date, each
// part read one place later.
BirthDate birth_date(std::string_view field, int second_equals) {
    BirthDate b;
    if (second_equals > kArizonaBeyond) {
        b.year = number_at(field, 4, 4);
        b.month = number_at(field, 8, 2);
        b.day = number_at(field, 10, 2);
    } else if (second_equals >= 1) {
        b.year = number_at(field, 5, 4);
        b.month = number_at(field, 9, 2);
        b.day = number_at(field, 11, 2);
    } else {
        // With no second '=', or one at offset 0, the month comes from offset 2, the same two
        // characters expiry_of reads as the expiry's month: "250819900715" gives month 08, year
        // 1990, day 15.
        b.month = number_at(field, 2, 2);
        b.year = number_at(field, 4, 4);
        b.day = number_at(field, 10, 2);
    }
    return b;
}

// The expiry's year and month as "%2d%2d" reads the four characters: a number of up to two
// characters each, blanks before it skipped; none read is 0.
void expiry_of(std::string_view four, int& year, int& month) {
    year = 0;
    month = 0;
    // sscanf needs a terminating NUL, which a view into the swipe does not have.
    const std::string text(four);
    std::sscanf(text.c_str(), "%2d%2d", &year, &month);
}

// The parent widget owns the button and deletes it, so callers keep a plain pointer.
CBtnEnh* make_field(QWidget* parent, int id, const char* caption) {
    auto* b = new CBtnEnh(parent);
    set_control_id(b, id);
    b->SetCaptionEx(caption, colour::kBlack, 0xC0C0C0);
    b->setMinimumSize(kFieldWidth, kFieldHeight);
    return b;
}

}  // namespace licence
}  // namespace

LicenceCheck check_licence(std::string_view swipe, const std::tm& today) {
    using namespace licence;
    LicenceCheck check;
    if (swipe.size() < kShortest || swipe.size() > kLongest) {
        check.outcome = LicenceCheck::Outcome::kIncorrectEntry;
        check.age_line = "Incorrect Entry";
        return check;
    }
    const std::size_t question = swipe.find('?');
    const std::size_t equals = swipe.find('=');
    // A stripe without its end mark in place, or without the '=' that the dates follow, cannot be
    // read.
    if (question == std::string_view::npos || question < kShortest || question > kLongest ||
        equals == std::string_view::npos) {
        check.outcome = LicenceCheck::Outcome::kIncorrectFormat;
        check.age_line = "Incorrect Format";
        return check;
    }
    // An '=' as the last character is fine here: the start then equals the length and the field is
    // empty.
    const std::string_view field = swipe.substr(equals + 1, kFieldChars);
    const std::size_t second = field.find('=');
    const int r = second == std::string_view::npos ? -1 : static_cast<int>(second);
    const bool arizona = r > kArizonaBeyond;
    const BirthDate birth = birth_date(field, r);

    const int year = today.tm_year + 1900;
    const int month = today.tm_mon + 1;
    const int day = today.tm_mday;
    // Starts one year low and adds it back once this year's birthday is reached. Born 15 July
    // 2004, on 14 July 2025 the sum stays 2025 - 2004 - 1 = 20; on the 15th the day test makes it
    // 21. At most one of the two tests can hold.
    int age = year - birth.year - 1;
    if (month > birth.month) ++age;
    if (month == birth.month && day >= birth.day) ++age;
    char line[64];
    std::snprintf(line, sizeof line, "Age   %d", age);
    check.age_line = line;

    if (equals >= kExpiryFirst && equals <= kExpiryLast) {
        int expiry_year = 0;
        int expiry_month = 0;
        expiry_of(swipe.substr(equals + 1, 4), expiry_year, expiry_month);
        if (expiry_year == 0 && expiry_month == 0) {
            check.expiry_line = arizona ? "00/00/0000 Arizona ID Card" : "00/00/0000 California ID Card";
        } else if (arizona) {
            // The stripe's expiry has only year and month, so the day shown is the birth day:
            // "2508" with birth day 15 gives "8/15/2025" here and "8/15/25" in the California
            // branch.
            std::snprintf(line, sizeof line, "%d/%d/20%2.2d", expiry_month, birth.day, expiry_year);
            check.expiry_line = std::string(line) + " Arizona License";
        } else {
            std::snprintf(line, sizeof line, "%d/%d/%2.2d", expiry_month, birth.day, expiry_year);
            check.expiry_line = std::string(line) + " California License";
        }
    }
    return check;
}

CAgeVerifyDlg::CAgeVerifyDlg(QWidget* parent)
    : FormDialog(parent, kFormId, "CAgeVerifyDlg", licence::kCaption) {
    edit_ = form::line_edit(this, kSwipeEditId, kMaxSwipe);
    // A licence's stripe never shows, nor can it be copied out of the entry.
    edit_->setEchoMode(QLineEdit::Password);
    swipe_ = licence::make_field(this, kSwipeLicenseId, "Swipe License");
    swipe_->on_click = [this] { CheckAge(); };
    age_ = licence::make_field(this, kAgeId, "AGE ?");
    age_->on_click = [this] { CheckAge(); };
    expiry_ = licence::make_field(this, kExpirationId, "Expiration Date");

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    set_control_id(ok, kIdOk);
    // Enter is the reader's: the OK button takes only a touch.
    ok->setAutoDefault(false);
    ok->setDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { done(kIdOk); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addWidget(swipe_);
    layout->addWidget(age_);
    layout->addWidget(expiry_);
    auto* ends = new QHBoxLayout;
    ends->addStretch();
    ends->addWidget(ok);
    layout->addLayout(ends);
    // The entry must hold the focus for the reader's keystrokes to land in it.
    edit_->setFocus(Qt::OtherFocusReason);
}

void CAgeVerifyDlg::CheckAge() {
    const LicenceCheck check = check_licence(system_text(edit_->text()), platform::local_now());
    // On a failed read the entry keeps its text and gets the focus back; only a swipe that gave an
    // age is cleared.
    if (check.outcome != LicenceCheck::Outcome::kAge) {
        age_->SetCaptionEx(check.age_line, colour::kWhite, licence::kBlueFace);
        edit_->setFocus(Qt::OtherFocusReason);
        return;
    }
    edit_->clear();
    age_->SetCaptionEx(check.age_line, colour::kWhite, colour::kBlack);
    if (check.expiry_line) expiry_->SetCaptionEx(*check.expiry_line, colour::kBlack, licence::kBlueFace);
}

void CAgeVerifyDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Moves the focus on and returns without calling the base class, so an Enter that ends a
        // swipe cannot set off the dialog's own handling of the key.
        focusNextPrevChild(true);
        return;
    }
    FormDialog::keyPressEvent(event);
}

// Finds one of the caption buttons by its control id; null when none has it. The dialog still owns
// the result.
CBtnEnh* CAgeVerifyDlg::field(int id) const {
    for (CBtnEnh* b : findChildren<CBtnEnh*>()) {
        if (control_id(b) == id) return b;
    }
    return nullptr;
}

}  // namespace pos::shell
