// The PLU editor over a file server on the terminal's main link: the lists from the item index
// and the key pictures, a touched or typed PLU's record in the form and the fields each kind of
// PLU shows, what Accept and Delete write, the new record that only Accept writes, typed amounts,
// the picture list and what happens when a read brings no record.
#include "terminal/dialogs/plu_maint_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <cstring>
#include <map>

#include "platform/byte_order.h"
#include "platform/socket.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/tests/file_server.h"
#include "common/records/record_table.h"
#include "common/hostlink/ctsock.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/colour_button2.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "terminal/shell/window/key_pictures.h"
#include "terminal/shell/window/report_list_ctrl.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {
namespace plu_maint {

using testing::DialogDriver;
using testing::FileServer;
using Record = CPluMaintDlg::Record;

// Works the PLU editor by its control ids against a file server kept in memory, and compares the
// form, the lists and the exact bytes written. The fixture seeds three records, an item index and
// one key picture; open() hands them to a new dialog, so a test changes them before that call. A
// touched row or typed number leads to a read, and Accept or Delete to a write, which the tests
// follow in server.reads, server.written() and server.saved_notices. The small helpers build whole
// records, so bytes the form does not show are compared too. The last test runs the editor through
// PelmoraDialogs instead.
std::string key_of(const std::string& number) {
    std::string k = "18" + number;
    k.resize(22, ' ');
    return k;
}
// A record as the site keeps one: blanks to byte 70, zeros from there.
Record plu_record(const std::string& number) {
    Record r;
    std::fill(r.begin(), r.begin() + 70, ' ');
    std::fill(r.begin() + 70, r.end(), 0);
    const std::string k = key_of(number);
    // The key fills the first 22 bytes of the record, so the record names itself; a reply whose
    // key differs is not taken as the PLU asked for.
    std::memcpy(r.data(), k.data(), 22);
    return r;
}
// Writes just the text's own bytes, without padding or an end mark. A caller who expects a field
// to be cleared behind a short text pads it, as "BURGER      " for the 12 bytes at 46. The text
// must end within the record.
void put_text(Record& r, std::size_t at, const std::string& text) {
    std::memcpy(r.data() + at, text.data(), text.size());
}
void put_word(Record& r, std::size_t at, std::uint16_t v) {
    platform::put_u16(r.data() + at, v);
}
void put_long(Record& r, std::size_t at, std::uint32_t v) {
    platform::put_u32(r.data() + at, v);
}
std::uint32_t long_at(const Record& r, std::size_t at) {
    return platform::get_u32(r.data() + at);
}

// The item index entry: the code, the short name, a group's preset table.
void put_index(RecordTable& tables, int n, const std::string& code, const std::string& name) {
    // Five bytes of code, eight of name and three left zero. The limits cut a longer text, so a
    // name cannot run over the entry's end.
    std::uint8_t entry[16] = {};
    std::memcpy(entry, code.data(), std::min<std::size_t>(code.size(), 5));
    std::memcpy(entry + 5, name.data(), std::min<std::size_t>(name.size(), 8));
    access_record_table(tables, kTableWrite, n, 4, entry);
}
void end_index(RecordTable& tables, int n) {
    // 0x80 in the first byte ends the index. It differs from a first byte of 0, which is an entry
    // to pass over while reading goes on.
    std::uint8_t entry[16] = {0x80};
    access_record_table(tables, kTableWrite, n, 4, entry);
}

QImage picture(Qt::GlobalColor c) {
    QImage i(32, 32, QImage::Format_RGB32);
    i.fill(c);
    return i;
}

// A base and not a member, so that the folder is made before the bases listed after it and removed
// after they are gone.
struct SiteFirst {
    testsupport::TempSiteRoot site;
};

// Bases are built from left to right and all before the members: the site, then the file server on
// its link, and the Qt application before the pictures below. Destruction runs the other way
// round.
class PluMaintDlgTest : protected SiteFirst,
                        protected testing::FileServerOnLink,
                        public ::testing::Test,
                        protected testing::QtApplicationFirst {
  protected:
    PluMaintDlgTest() {
        // The second argument is the record's number on the server, kept in the word at byte 256.
        // Delete later sends this 37 back negated.
        server.put(classic(), 37);
        server.put(plu_record("12345"), 38);
        server.put(plu_record("123  "), 39);
        // The entries are deliberately out of order, because the list must sort them. 11005 is in
        // the index but has no record on the server, which gives the case of a row whose read
        // finds nothing.
        int n = 1;
        // An entry without a code (its first byte 0) lists nothing.
        for (const auto& [code, name] :
             std::vector<std::pair<std::string, std::string>>{{"12345", "ITEM    "},
                                                              {"11001", "CLASSIC "},
                                                              {std::string(5, '\0'), "NO CODE "},
                                                              {"10001", "*Dsc    "},
                                                              {"123  ", "SHORT   "},
                                                              {"11005", "GONE    "}})
            put_index(tables, n++, code, name);
        end_index(tables, n);
        // Picture 12 has an image and a name, while 7 has a name alone.
        pictures.Set(12, picture(Qt::blue));
        names[12] = "Burger.12";
        names[7] = "Fries.7";
    }

    // 11001 as the demo keeps it, with a long short name, a tax code out of range and a pop-up
    // whose high half is set.
    static Record classic() {
        Record r = plu_record("11001");
        put_text(r, 22, "CLASSIC BURGER");
        // Fills all 12 bytes from 46 to 57, of which the form shows the first eight, "CLASSICB".
        // An Accept that leaves the name alone must keep the other four.
        put_text(r, 46, "CLASSICBURGR");
        // Follows the short name directly and is not shown in the form; like "KEPT" at byte 200 it
        // must come through an Accept unchanged.
        put_text(r, 58, "ENGINE");
        put_word(r, 72, 1);
        // Out of range, so the form shows 0, and an Accept then stores that 0.
        put_word(r, 82, 7);
        // Read as a signed word: the form shows -1.
        put_word(r, 102, 0xFFFF);
        // Amounts are kept in whole cents: 895 shows as "    8.95".
        put_long(r, 122, 895);
        // The form shows the low half, 5, and Accept writes the field back without the high half.
        put_long(r, 138, 0x00010005);
        put_text(r, 200, "KEPT");
        return r;
    }

    // An index_count below 10, as in the default 0, makes the dialog read the index up to its end
    // mark; from 10 on it is the number of entries taken.
    std::unique_ptr<CPluMaintDlg> open(int index_count = 0) {
        PluServer s;
        s.link = &link;
        s.tables = &tables;
        s.index_count = index_count;
        s.pictures = &pictures;
        s.picture_names = names;
        auto d = std::make_unique<CPluMaintDlg>(nullptr, std::move(s));
        d->OnInitDialog();
        d->show();
        return d;
    }
    static std::vector<std::string> rows(const CReportListCtrl& list) {
        std::vector<std::string> r;
        for (int i = 0; i < list.count(); ++i) {
            std::string row = list.text(i, 0);
            for (int c = 1; c < list.columnCount(); ++c) row += "|" + list.text(i, c);
            r.push_back(row);
        }
        return r;
    }
    // Emits the list's own signal instead of clicking at a position, so the row need not be
    // scrolled into view. The number must match with its blanks, as "123  ", and the first match
    // is taken. A missing row is reported as a failure but does not stop the test.
    static void touch_row(CPluMaintDlg& d, const std::string& number) {
        for (int r = 0; r < d.plu_list()->count(); ++r) {
            if (d.plu_list()->text(r, 0) != number) continue;
            emit d.plu_list()->itemClicked(d.plu_list()->topLevelItem(r), 0);
            return;
        }
        ADD_FAILURE() << "no row " << number;
    }
    static void touch_picture(CPluMaintDlg& d, const std::string& name) {
        for (int r = 0; r < d.picture_list()->count(); ++r) {
            if (d.picture_list()->text(r, 0) != name) continue;
            emit d.picture_list()->itemClicked(d.picture_list()->topLevelItem(r), 0);
            return;
        }
        ADD_FAILURE() << "no picture " << name;
    }
    // The number typed, then the short name's field reached.
    static void type_number(CPluMaintDlg& d, const std::string& number) {
        d.set_text(1464, number);
        // Setting the text looks nothing up; the lookup belongs to reaching the short name's
        // field. It is called directly here, and the way there with the Enter key has a test of
        // its own.
        d.OnShortNameFocus();
    }
    static void touch(CPluMaintDlg& d, int id) { testing::click(d.button(id)); }
    // isHidden tells whether the field itself was hidden, whatever the state of the window around
    // it.
    static bool shown(CPluMaintDlg& d, int id) { return !d.edit(id)->isHidden(); }
    static bool enabled(CPluMaintDlg& d, int id) { return d.edit(id)->isEnabled(); }

    // Collects the texts of the message boxes and answers them with its answer member, so no test
    // waits for an operator.
    testing::AnsweredMessageBoxes boxes;
    RecordTable tables;
    KeyPictures pictures;
    KeyBitmapNames names{};
};

TEST_F(PluMaintDlgTest, TheListsHoldTheIndexToItsEndMarkAndTheKeyPictures) {
    auto d = open();
    // Sorted as text: "123  " comes before "12345" because a blank sorts before "4". The entry
    // without a code is left out, so six entries give five rows.
    EXPECT_EQ(rows(*d->plu_list()),
              (std::vector<std::string>{"10001|*Dsc    ", "11001|CLASSIC ", "11005|GONE    ",
                                        "123  |SHORT   ", "12345|ITEM    "}));
    EXPECT_EQ(d->plu_list()->headerItem()->text(0).toStdString(), "PLU# ");
    EXPECT_EQ(d->plu_list()->headerItem()->text(1).toStdString(), "PLU Name");
    // "NO BITMAP" comes first, then the names by picture number.
    EXPECT_EQ(rows(*d->picture_list()), (std::vector<std::string>{"NO BITMAP", "Fries.7", "Burger.12"}));
    EXPECT_EQ(d->picture_list()->headerItem()->text(0).toStdString(), "Bitmap Files    ");
    EXPECT_FALSE(d->loaded());
    EXPECT_FALSE(d->button(1398)->isEnabled());
    EXPECT_FALSE(d->button(1408)->isEnabled());
    EXPECT_EQ(d->windowTitle().toStdString(), "");
    EXPECT_EQ(d->picture_button()->face_colour(), 0x0000FFu);  // RGB 255,0,0
    EXPECT_EQ(d->picture_button()->text_colour(), 0x0000FFu);
    EXPECT_EQ(d->picture_button()->third_colour(), 0x0000FFu);
    EXPECT_EQ(d->picture_button()->edge_depth(), 2);
    for (const char* caption : {"Help", "Delete", "Accept", "Clear", "EXIT"}) {
        bool found = false;
        // A caption may be on any of the five buttons; which one has it is not checked here.
        for (int id : {1406, 1408, 1398, 1162, 1156}) found |= d->button(id)->GetCaption() == caption;
        EXPECT_TRUE(found) << caption;
    }
    // The count the engine gives is how many entries are listed; below 10 the index is read
    // to its end mark.
    for (int i = 7; i <= 13; ++i) put_index(tables, i, "2000" + std::to_string(i % 10), "MORE");
    end_index(tables, 14);
    // 13 entries less the one without a code give 12 rows. A count of 10 takes the first ten
    // entries and shows 9, and 11 shows 10.
    EXPECT_EQ(open(0)->plu_list()->count(), 12);
    EXPECT_EQ(open(9)->plu_list()->count(), 12);
    EXPECT_EQ(open(10)->plu_list()->count(), 9);
    EXPECT_EQ(open(11)->plu_list()->count(), 10);
}

TEST_F(PluMaintDlgTest, ATouchedRowShowsItsRecord) {
    auto d = open();
    touch_row(*d, "11001");
    ASSERT_TRUE(d->loaded());
    // One read, by the key "18" and the number, blank padded to 22.
    EXPECT_EQ(server.reads, std::vector<std::string>{"1811001               "});
    const std::map<int, std::string> expected{
        {1464, "11001"},    {1465, "CLASSICB"}, {1466, "CLASSIC BURGER          "},
        {1261, "    8.95"}, {1262, "    0.00"}, {1485, "    0.00"},
        {1259, "0"},        {1273, "1"},        {1478, "-1"},
        {1492, "5"},        {1493, "0"},        {1483, "0"},
        {1484, "0"},        {1496, "0"},
    };
    for (const auto& [id, text] : expected) EXPECT_EQ(d->text(id), text) << id;
    EXPECT_TRUE(d->button(1398)->isEnabled());
    EXPECT_TRUE(d->button(1408)->isEnabled());
    // The selection is cleared after loading, so no row stays marked while the form is edited.
    EXPECT_TRUE(d->plu_list()->selectedItems().isEmpty());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(PluMaintDlgTest, TypedAmountsAreDigitsAndOnePointGivingExactCents) {
    constexpr auto kBad = TypedAmount::kNotAnAmount;
    constexpr auto kLarge = TypedAmount::kTooLarge;
    // Digits without a point are cents already: "150" and "1.50" both give 150, and "1.5" gains
    // its missing second decimal. 1.15, 4.35, 0.29 and 19.99 have no exact binary fraction;
    // multiplied by 100 as a double and cut off they would give 114, 434, 28 and 1998. The limits
    // are those of a signed 32-bit number, so 21474836.47 is the largest amount taken.
    const struct {
        const char* typed;
        std::int32_t cents;  // when taken
        TypedAmount taken = TypedAmount::kCents;
    } cases[] = {
        {"150", 150},
        {"1.50", 150},
        {"1.5", 150},
        {".50", 50},
        {"1.15", 115},
        {"19.99", 1999},
        {"4.35", 435},
        {"0.29", 29},
        {"8.20", 820},
        {"2.50", 250},
        {"    1.50", 150},
        {"  150", 150},
        {"1.50  ", 150},
        {"0150", 150},
        {"01.50", 150},
        {"00.05", 5},
        {".5", 50},
        {".05", 5},
        {"0.1", 10},
        {"0.01", 1},
        {"1.", 100},
        {"1.0", 100},
        {"100", 100},
        {"0", 0},
        {"", 0},
        {"     ", 0},
        {"   -1.50", -150},
        {"-150", -150},
        {"21474836.47", 2147483647},
        {"2147483647", 2147483647},
        {"-21474836.48", -2147483647 - 1},
        {"21474836.48", 0, kLarge},
        {"2147483648", 0, kLarge},
        {"99999999999999999999", 0, kLarge},
        {".", 0, kBad},
        {"-", 0, kBad},
        {"abc", 0, kBad},
        {"1.505", 0, kBad},
        {"1.999", 0, kBad},
        {"1.5.0", 0, kBad},
        {"12a", 0, kBad},
        {"1.5a", 0, kBad},
        {"a1.50", 0, kBad},
        {"$1.50", 0, kBad},
        {"1,50", 0, kBad},
        {"+1.50", 0, kBad},
        {"1e2", 0, kBad},
        {"1 50", 0, kBad},
        {"--1", 0, kBad},
    };
    for (const auto& c : cases) {
        // Starts at a value no accepted case expects, so an amount reported as taken but never
        // stored fails the comparison.
        std::int32_t cents = -1;
        EXPECT_EQ(typed_cents(c.typed, cents), c.taken) << '"' << c.typed << '"';
        if (c.taken == TypedAmount::kCents) {
            EXPECT_EQ(cents, c.cents) << '"' << c.typed << '"';
        }
    }
}

TEST_F(PluMaintDlgTest, AcceptWritesTheFieldsByKeyAndKeepsWhatTheFormDoesNotShow) {
    struct Case {
        const char* what;
        std::function<void(CPluMaintDlg&)> operator_does;
        std::function<void(Record&)> expected_change;
    };
    // What any Accept of 11001 changes: the tax code shown as 0, the pop-up's high half, the
    // record number (0: by key).
    auto accepted = [](Record& r) {
        put_word(r, 82, 0);
        put_long(r, 138, 5);
        put_word(r, 256, 0);
    };
    const Case cases[] = {
        {"price 1 typed 1.5", [](CPluMaintDlg& d) { d.set_text(1261, "1.5"); },
         [](Record& r) { put_long(r, 122, 150); }},
        {"nothing typed", [](CPluMaintDlg&) {}, [](Record&) {}},
        {"short name typed", [](CPluMaintDlg& d) { d.set_text(1465, "BURGER"); },
         [](Record& r) { put_text(r, 46, "BURGER      "); }},
        {"long name and sell limit",
         [](CPluMaintDlg& d) {
             d.set_text(1466, "BIG ONE");
             d.set_text(1485, "0150");
         },
         [](Record& r) {
             // Padded to the field's 24 bytes, or the end of "CLASSIC BURGER" would remain behind
             // the new name.
             put_text(r, 22, "BIG ONE                 ");
             // "0150" has no point and is therefore 150 cents.
             put_long(r, 154, 150);
         }},
        {"pop-up -1, department 40000",
         [](CPluMaintDlg& d) {
             d.set_text(1492, "-1");
             d.set_text(1273, "40000");
         },
         [](Record& r) {
             // -1 goes into the low half alone, 0x0000FFFF and not 0xFFFFFFFF. The department is
             // stored as an unsigned word, so 40000 becomes 0x9C40.
             put_long(r, 138, 0x0000FFFF);
             put_word(r, 72, 0x9C40);
         }},
        {"a number field emptied", [](CPluMaintDlg& d) { d.set_text(1478, "x"); },
         [](Record& r) { put_word(r, 102, 0); }},
    };
    for (const auto& c : cases) {
        // The case before has overwritten the record, so each case starts from the seeded one
        // again.
        server.put(classic(), 37);
        // The server's lists grow over all the cases, so each one is judged by what was added
        // since here.
        const std::size_t before = server.written().size();
        const std::size_t notices = server.saved_notices.size();
        auto d = open();
        touch_row(*d, "11001");
        c.operator_does(*d);
        touch(*d, 1398);
        const auto writes = server.written();
        ASSERT_EQ(writes.size() - before, 1u) << c.what;
        // The file server is told once, after the write, that PLUs were saved.
        ASSERT_EQ(server.saved_notices.size(), notices + 1) << c.what;
        // A notice records how many writes had been made when it came. Equal to the total, it
        // shows that the notice followed this case's write.
        EXPECT_EQ(server.saved_notices.back(), writes.size()) << c.what;
        // Built up in order: the seeded record, the changes any Accept makes, then the case's own,
        // which may set the same field again, as the pop-up case does at byte 138.
        Record expected = classic();
        accepted(expected);
        c.expected_change(expected);
        EXPECT_EQ(writes.back().key, "1811001               ") << c.what;
        // The whole record is compared, so a change to any byte the form does not show fails as
        // well.
        EXPECT_TRUE(writes.back().image == expected) << c.what;
        EXPECT_FALSE(d->loaded()) << c.what;
        EXPECT_EQ(d->text(1464), "") << c.what;
        EXPECT_FALSE(d->button(1398)->isEnabled()) << c.what;
        EXPECT_EQ(d->plu_list()->count(), 5) << c.what;
    }
    EXPECT_TRUE(boxes.texts.empty());
    // No other request follows an Accept.
    EXPECT_TRUE(server.others.empty());
}

TEST_F(PluMaintDlgTest, AnAmountTooLargeOrNotAnAmountIsRefusedAndNothingIsWritten) {
    auto d = open();
    touch_row(*d, "11001");
    // One cent more than a signed 32-bit number of cents can hold.
    d->set_text(1263, "21474836.48");
    touch(*d, 1398);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Amount too large: the PLU is NOT saved"});
    EXPECT_TRUE(server.written().empty());
    EXPECT_TRUE(d->loaded());
    // The refused text stays in its field, where the operator can correct it.
    EXPECT_EQ(d->text(1263), "21474836.48");
    // Letters, a second point or a third decimal: the same, with its own message.
    boxes.texts.clear();
    for (const char* typed : {"12a", "1.5.0", "1.505"}) {
        // The first field gets a valid amount again; otherwise its own message about size could
        // come in place of the one expected for the second field.
        d->set_text(1263, "1.00");
        d->set_text(1292, typed);
        touch(*d, 1398);
        EXPECT_EQ(boxes.texts.back(),
                  "An amount is digits and one point, two decimals at most: the PLU is NOT saved")
            << typed;
        EXPECT_TRUE(d->loaded()) << typed;
    }
    EXPECT_EQ(boxes.texts.size(), 3u);
    EXPECT_TRUE(server.written().empty());
    // Nothing saved, nothing to tell the file server.
    EXPECT_TRUE(server.saved_notices.empty());
}

TEST_F(PluMaintDlgTest, ANumberNotInTheListStartsANewRecordThatOnlyAcceptWrites) {
    auto d = open();
    boxes.answer = 6;  // Yes
    type_number(*d, "70001");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{" Index not in PLU List--Start NEW"});
    ASSERT_TRUE(d->loaded());
    EXPECT_TRUE(d->new_record());
    EXPECT_TRUE(server.written().empty());
    // A number that is not in the list is not asked from the server; the question to the operator
    // comes from the list alone.
    EXPECT_TRUE(server.reads.empty());
    EXPECT_EQ(d->text(1464), "70001");
    EXPECT_EQ(d->text(1466), "                        ");
    EXPECT_EQ(d->text(1465), "        ");
    EXPECT_EQ(d->text(1261), "    0.00");
    d->set_text(1466, "GARDEN SALAD BOWL");
    d->set_text(1465, "SALAD");
    d->set_text(1261, "2.50");
    touch(*d, 1398);

    // The key, blanks to byte 67, zeros from 68.
    Record expected;
    // Not the same as plu_record: a record the editor starts has zeros from byte 68, while the
    // seeded ones have blanks up to 69. The whole image is compared, so the two bytes matter.
    std::fill(expected.begin(), expected.begin() + 68, ' ');
    std::fill(expected.begin() + 68, expected.end(), 0);
    put_text(expected, 0, "1870001");
    put_text(expected, 22, "GARDEN SALAD BOWL       ");
    put_text(expected, 46, "SALAD       ");
    put_long(expected, 122, 250);
    const auto writes = server.written();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].key, "1870001               ");
    // Record number 0 leaves the server to find the place by the key.
    EXPECT_EQ(writes[0].number, 0);
    EXPECT_TRUE(writes[0].image == expected);
    // The new row is sorted in, and 70001 is the highest number, hence the last row.
    EXPECT_EQ(rows(*d->plu_list()).back(), "70001|SALAD   ");
    EXPECT_EQ(d->plu_list()->count(), 6);
    EXPECT_FALSE(d->loaded());
    // Accepted again from the list, it is no new row.
    touch_row(*d, "70001");
    touch(*d, 1398);
    EXPECT_EQ(d->plu_list()->count(), 6);
    // The second time the number is in the list, so the question is not asked again.
    EXPECT_EQ(boxes.texts.size(), 1u);
}

TEST_F(PluMaintDlgTest, NoClearOrExitBeforeAcceptLeaveNoRecord) {
    struct Case {
        const char* what;
        int answer;
        std::function<void(CPluMaintDlg&)> then;
    };
    // The answers are the standard button codes, 6 for Yes and 7 for No. After No there is no
    // record to leave; the other three start one and then drop it by a different button.
    const Case cases[] = {
        {"No", 7, [](CPluMaintDlg& d) { EXPECT_FALSE(d.loaded()); }},
        {"Yes, then Clear", 6, [](CPluMaintDlg& d) { touch(d, 1162); }},
        {"Yes, then EXIT", 6,
         [](CPluMaintDlg& d) {
             touch(d, 1156);
             EXPECT_EQ(d.result(), 2);
         }},
        {"Yes, then Delete", 6, [](CPluMaintDlg& d) { touch(d, 1408); }},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the check after the loop sees the boxes of the last one: the
        // question, then the refusal to delete.
        boxes.texts.clear();
        boxes.answer = c.answer;
        auto d = open();
        type_number(*d, "70001");
        c.then(*d);
        EXPECT_TRUE(server.written().empty()) << c.what;
        // Looks at the stored records too, beside the list of writes: the number must not be on
        // file.
        EXPECT_FALSE(server.get(key_of("70001"))) << c.what;
        EXPECT_EQ(d->plu_list()->count(), 5) << c.what;
    }
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{" Index not in PLU List--Start NEW",
                                                     "This PLU is not on file: nothing to delete"}));
}

TEST_F(PluMaintDlgTest, ATypedNumberIsPaddedToFiveAndLoadedFromTheList) {
    // A short number is padded with blanks to five before it is looked up, so "123" and "123  "
    // give the same key and the same text in the field.
    const struct {
        const char* typed;
        const char* key;
        const char* shown;
    } cases[] = {
        {"123", "18123                 ", "123  "},
        {"123  ", "18123                 ", "123  "},
        {"12345", "1812345               ", "12345"},
    };
    for (const auto& c : cases) {
        // The log is shared by the cases and must hold this case's single read.
        server.reads.clear();
        auto d = open();
        type_number(*d, c.typed);
        EXPECT_TRUE(d->loaded()) << c.typed;
        EXPECT_EQ(server.reads, std::vector<std::string>{c.key}) << c.typed;
        EXPECT_EQ(d->text(1464), c.shown) << c.typed;
    }
    EXPECT_TRUE(boxes.texts.empty());
    // A record shown is not looked up again when the short name is reached.
    auto d = open();
    touch_row(*d, "11001");
    server.reads.clear();
    type_number(*d, "12345");
    EXPECT_TRUE(server.reads.empty());
}

TEST_F(PluMaintDlgTest, DeleteRemovesOnlyARecordReadFromTheServer) {
    auto d = open();
    touch_row(*d, "11001");
    touch(*d, 1408);
    auto writes = server.written();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].key, "1811001               ");
    // Delete is a write under the same key with the record number negated: 37 becomes -37, which
    // as a 16-bit word is 65536 - 37 = 0xFFDB.
    EXPECT_EQ(platform::get_u16(writes[0].image.data() + 256), 0xFFDBu);  // -37
    EXPECT_FALSE(server.get(key_of("11001")));
    EXPECT_FALSE(d->loaded());
    EXPECT_EQ(d->text(1464), "");
    // Its row stays; touched again, the number is not on file: the new-record form, which has
    // nothing to delete.
    touch_row(*d, "11001");
    EXPECT_TRUE(d->loaded());
    EXPECT_EQ(d->text(1464), "11001");
    EXPECT_EQ(d->text(1466), "                        ");
    touch(*d, 1408);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"This PLU is not on file: nothing to delete"});
    // Still the one write from the first Delete: the refused one sent nothing.
    EXPECT_EQ(server.written().size(), 1u);
}

TEST_F(PluMaintDlgTest, AReadWithoutThePlusRecordNeverLeavesAnotherPlusFields) {
    auto d = open();
    // Loaded first on purpose: if the next read left the form alone, this PLU's names and price
    // would show under the other number.
    touch_row(*d, "11001");
    // Not on file: the new-record form for the row's number.
    touch_row(*d, "11005");
    EXPECT_TRUE(d->loaded());
    EXPECT_EQ(d->text(1464), "11005");
    EXPECT_EQ(d->text(1466), "                        ");
    EXPECT_EQ(d->text(1465), "        ");
    EXPECT_EQ(d->text(1261), "    0.00");
    touch(*d, 1398);
    const auto stored = server.get(key_of("11005"));
    ASSERT_TRUE(stored);
    // The 36 bytes from 22 are the long name (24) and the short name (12), all blank; nothing of
    // 11001 was stored.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored->data() + 22), 36), std::string(36, ' '));
    // 11005 was in the index already, so accepting it adds no row.
    EXPECT_EQ(d->plu_list()->count(), 5);
    // A record of another key is no record of this one.
    Record other = classic();
    server.put(other, 37);
    {
        // The map is changed directly, under the server's lock, so that the key of 12345 leads to
        // the record of 11001. The editor must notice that the record's own key is another.
        std::lock_guard lock(server.mutex);
        server.records[key_of("12345")] = server.records[key_of("11001")];
    }
    touch_row(*d, "12345");
    EXPECT_EQ(d->text(1464), "12345");
    EXPECT_EQ(d->text(1466), "                        ");
    // No answer: a message and the empty form.
    touch_row(*d, "11001");
    set_server_silent(true);
    touch_row(*d, "123  ");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"No answer from the server: the PLU is NOT read"});
    EXPECT_FALSE(d->loaded());
    EXPECT_EQ(d->text(1464), "");
    EXPECT_EQ(d->text(1466), "");
    EXPECT_FALSE(d->button(1398)->isEnabled());
}

TEST_F(PluMaintDlgTest, AWriteTheServerDoesNotAnswerKeepsTheFormAndSaysSo) {
    auto d = open();
    touch_row(*d, "11001");
    d->set_text(1261, "1.5");
    set_server_silent(true);
    // Accept and Delete each fail once while the server is silent. The second still has a record
    // to delete because the first kept the form.
    touch(*d, 1398);
    touch(*d, 1408);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"No answer from the server: the PLU is NOT saved",
                                                     "No answer from the server: the PLU is NOT deleted"}));
    EXPECT_TRUE(d->loaded());
    EXPECT_EQ(d->text(1261), "1.5");
    set_server_silent(false);
    // The same form, typed price included, is accepted once the server answers; 1.5 is stored as
    // 150 cents.
    touch(*d, 1398);
    const auto stored = server.get(key_of("11001"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(long_at(*stored, 122), 150u);
    // Only the Accept whose write was answered told the file server.
    EXPECT_EQ(server.saved_notices.size(), 1u);
}

TEST_F(PluMaintDlgTest, TheFieldsShownFollowTheKindOfPlu) {
    // The expected fields are given by control id. Hidden and disabled are checked apart, so an id
    // may stand in both lists.
    struct Case {
        const char* number;
        const char* short_name;
        std::vector<int> shown_enabled;
        std::vector<int> hidden;
        std::vector<int> disabled;
        const char* tax_label;
        bool day_labels;
    };
    // The kind follows from the number and the short name: 10001 with "*Dsc" and 11001 with
    // "&Burgers" are shown differently from a plain name, and 11001 appears twice to prove that
    // the name decides.
    const Case cases[] = {
        {"90001",
         "",
         {1464, 1259, 1273, 1274, 1261, 1466, 1465, 1483},
         {1475, 1482, 1480, 1496},
         {1262, 1263, 1292, 1485, 1492, 1493, 1494, 1495, 1484, 1486, 1487, 1488, 1489, 1490, 1491, 1496},
         "Tax Code",
         false},
        {"5    ",
         "",
         {1464, 1466, 1465, 1484, 1486, 1487, 1488, 1489, 1490, 1491},
         {1259, 1273, 1274, 1261, 1262, 1263, 1292, 1485, 1492, 1493, 1494,
          1495, 1496, 1476, 1477, 1479, 1480, 1483, 1482, 1481, 1475},
         {1496},
         "",
         true},
        {"12345",
         "",
         {1464, 1259, 1273, 1274, 1261, 1262, 1263, 1292, 1485, 1492, 1493, 1494, 1495, 1466, 1465, 1484,
          1486, 1487, 1488, 1489, 1490, 1491, 1476, 1477, 1475, 1478, 1481, 1480, 1479, 1482, 1483},
         {},
         {1496},
         "Tax Code",
         false},
        {"10001",
         "*Dsc",
         {1464, 1466, 1465, 1484, 1486, 1487, 1488, 1489, 1490, 1491},
         {1261, 1478, 1496, 1259, 1273, 1274, 1262, 1263, 1292, 1485},
         {1259},
         "",
         false},
        {"11001",
         "&Burgers",
         {1464, 1466, 1465, 1273 /* department 0 */},
         {1261, 1478, 1496, 1259, 1274},
         {},
         "",
         false},
        {"11001",
         "CLASSIC",
         {1464, 1466, 1465, 1261, 1496, 1478},
         {1259, 1273, 1274, 1262, 1484},
         {},
         "",
         false},
    };
    for (const auto& c : cases) {
        Record r = plu_record(c.number);
        put_text(r, 46, c.short_name);
        server.put(r, 50);
        // Index entry 1 is used again for each case, and the short name goes into both the index
        // and the record, so the row and the form agree.
        put_index(tables, 1, c.number, c.short_name);
        auto d = open();
        touch_row(*d, c.number);
        ASSERT_TRUE(d->loaded()) << c.number;
        EXPECT_EQ(d->text(1464), c.number);
        for (int id : c.shown_enabled) {
            EXPECT_TRUE(shown(*d, id)) << c.number << " " << id;
            EXPECT_TRUE(enabled(*d, id)) << c.number << " " << id;
        }
        for (int id : c.hidden) EXPECT_FALSE(shown(*d, id)) << c.number << " " << id;
        for (int id : c.disabled) EXPECT_FALSE(enabled(*d, id)) << c.number << " " << id;
        EXPECT_EQ(d->label(1497)->text().toStdString(), c.tax_label) << c.number;
        // Seven labels from 1498 to 1504. When they show, the seven from 1505 to 1511 must be
        // hidden.
        for (int i = 0; i < 7; ++i) {
            QLabel* day = d->label(1498 + i);
            EXPECT_EQ(!day->isHidden(), c.day_labels) << c.number << " " << i;
            if (c.day_labels) {
                EXPECT_EQ(day->text().toStdString(), "Day " + std::to_string(i + 1));
                EXPECT_TRUE(d->label(1505 + i)->isHidden());
            }
        }
    }
    // A group's department can be set only while it has none.
    Record group = plu_record("11001");
    put_text(group, 46, "&Burgers");
    // Department 3 instead of the 0 in the group case above: the field still shows but can no
    // longer be changed.
    put_word(group, 72, 3);
    server.put(group, 50);
    put_index(tables, 1, "11001", "&Burgers");
    auto d = open();
    touch_row(*d, "11001");
    EXPECT_TRUE(shown(*d, 1273));
    EXPECT_FALSE(enabled(*d, 1273));
}

TEST_F(PluMaintDlgTest, ThePictureListSetsTheBitmapField) {
    auto d = open();
    // With no record, "NO BITMAP" leaves the field alone.
    d->set_text(1483, "7");
    touch_picture(*d, "NO BITMAP");
    EXPECT_EQ(d->text(1483), "7");
    touch_row(*d, "11001");
    EXPECT_FALSE(d->picture_button()->has_picture());
    touch_picture(*d, "Burger.12");
    // The number behind the point in the name goes into the field.
    EXPECT_EQ(d->text(1483), "12");
    EXPECT_TRUE(d->picture_button()->has_picture());
    touch_picture(*d, "NO BITMAP");
    EXPECT_EQ(d->text(1483), "0");
    EXPECT_FALSE(d->picture_button()->has_picture());
    touch_picture(*d, "Burger.12");
    touch(*d, 1398);
    // The bitmap's number is the word at byte 110 of the record.
    EXPECT_EQ(platform::get_u16(server.get(key_of("11001"))->data() + 110), 12u);
    // A record's picture shows when it is loaded.
    touch_row(*d, "11001");
    EXPECT_TRUE(d->picture_button()->has_picture());
}

TEST_F(PluMaintDlgTest, APictureNumberOutOfRangeChangesNothing) {
    // Entered at place 9, but the name carries 150. The field must take neither.
    names[9] = "Huge.150";
    auto d = open();
    touch_row(*d, "11001");
    touch_picture(*d, "Huge.150");
    EXPECT_EQ(d->text(1483), "0");
    EXPECT_FALSE(d->picture_button()->has_picture());
}

TEST_F(PluMaintDlgTest, EnterMovesToTheNextFieldAndTheShortNameLooksTheNumberUp) {
    auto d = open();
    // Qt gives the keyboard focus to a field only in the active window, so hasFocus would be false
    // without this.
    QApplication::setActiveWindow(d.get());
    QLineEdit* number = d->edit(1464);
    number->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(number->hasFocus());
    number->setText("12345");
    testing::key(number, Qt::Key_Return);
    // Waited for, because the lookup need not be done when the key event returns.
    EXPECT_TRUE(testing::process_until([&] { return d->loaded(); }));
    EXPECT_EQ(d->text(1466), "                        ");
    EXPECT_EQ(server.reads, std::vector<std::string>{"1812345               "});
    d->edit(1466)->setFocus(Qt::MouseFocusReason);
    testing::key(d->edit(1466), Qt::Key_Return);
    // From the long name Enter goes on to the first price.
    EXPECT_TRUE(d->edit(1261)->hasFocus());
}

TEST_F(PluMaintDlgTest, KeysTypedAtOnceAfterATouchOnAFieldReplaceItsWholeText) {
    // A field touched, then typed into before the program's event loop came round: before the
    // first key, after the first key, or only after the last. Every key typed is kept, and the
    // text shown before the touch is gone.
    const struct {
        int id;
        const char* shown;
        const char* typed;
    } fields[] = {{1261, "    8.95", "1.5"}, {1466, "CLASSIC BURGER          ", "GARDEN SALAD"}};
    for (const auto& f : fields) {
        // How many keys go in before the event loop runs: none, one, or, as 99 is more than either
        // text has, all of them.
        for (std::size_t loop_after : {0u, 1u, 99u}) {
            auto d = open();
            touch_row(*d, "11001");
            QApplication::setActiveWindow(d.get());
            QApplication::processEvents();  // the window active, as it is long before a touch
            QLineEdit* field = d->edit(f.id);
            ASSERT_EQ(d->text(f.id), f.shown);
            testing::touch_field(field);
            const std::string typed = f.typed;
            if (loop_after == 0) QApplication::processEvents();
            testing::type_keys(field, typed.substr(0, loop_after));
            QApplication::processEvents();
            // With 99 no keys are left, and substr from beyond the end of the text would throw.
            if (loop_after < typed.size()) testing::type_keys(field, typed.substr(loop_after));
            QApplication::processEvents();
            EXPECT_EQ(d->text(f.id), f.typed) << f.id << " the loop after key " << loop_after;
        }
    }
}

TEST_F(PluMaintDlgTest, HelpShowsThePlusPageInTheHelpViewer) {
    // Set up before the touch, because the help viewer opens within it and has to be dealt with
    // there.
    DialogDriver driver;
    std::string page;
    driver.when<CHelpFileDlg>("CHelpFileDlg", [&](CHelpFileDlg& h) { page = h.file_name(); });
    auto d = open();
    touch(*d, 1406);
    EXPECT_EQ(page, "C:\\POSHelp\\PLU_Make.rtf");
    // The test's site has no such page, so the viewer reports that; the path it was given is what
    // is checked.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Information file not available"});
    EXPECT_TRUE(d->isVisible());
}

// The manager's PLU choice runs the editor over the window's document and its item index.
class PluEditorRunTest : protected SiteFirst, public testing::QtDispatcherTest {
  protected:
    PluEditorRunTest() { window.set_terminal_dialogs(&dialogs); }
    // The dialogs are a member here and the window belongs to the base, so the window outlives
    // them and must let go of its pointer first.
    ~PluEditorRunTest() override { window.set_terminal_dialogs(nullptr); }

    PelmoraDialogs dialogs{window};
    DialogDriver driver;
};

TEST_F(PluEditorRunTest, TheEditorListsTheDocumentsIndexAndExitEndsIt) {
    put_index(tables, 1, "11001", "CLASSIC ");
    put_index(tables, 2, "10001", "*Dsc    ");
    end_index(tables, 3);
    std::vector<std::string> listed;
    driver.when<CPluMaintDlg>("CPluMaintDlg", [&](CPluMaintDlg& d) {
        for (int r = 0; r < d.plu_list()->count(); ++r) listed.push_back(d.plu_list()->text(r, 0));
        // The handler ends the editor with EXIT, so that the call below returns.
        testing::click(d.button(1156));
    });
    dialogs.run_plu_maintenance(2);
    EXPECT_EQ(driver.seen, std::vector<std::string>{"CPluMaintDlg"});
    // Entered as 11001, 10001 and listed in sorted order, as in the editor opened directly.
    EXPECT_EQ(listed, (std::vector<std::string>{"10001", "11001"}));
    // No modal window may be left behind once the editor has ended, or it would block the main
    // window.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace plu_maint
}  // namespace
}  // namespace pos::shell
