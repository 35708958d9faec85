// The delivery customer dialogs run for the engine's request over the customer buffer: the
// customer shown, Accept and the serving buttons' answers, the edited fields and a keyed card
// stored into the buffer, a new customer, a charge customer, the customer-since date, and the
// sales and credit history form.
#include "terminal/dialogs/delivery_customer_dlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "platform/testsupport/pinned_clock.h"
#include "terminal/dialogs/card_entry_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/report_list_ctrl.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::DialogDriver;
namespace delivery_test {

using Bytes = std::vector<std::uint8_t>;

// Text fields are padded with blanks to their full width and carry no terminating zero. s must not
// be longer than width, or it runs into the next field, and at + width must stay within b.
void text(Bytes& b, std::size_t at, const char* s, std::size_t width) {
    std::memset(b.data() + at, ' ', width);
    std::memcpy(b.data() + at, s, std::strlen(s));
}
// Low byte first: 307 is 0x0133 and is stored as 33 01.
void u16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Four bytes, low byte first: 2550 is 0x09F6 and is stored as F6 09 00 00.
void u32(Bytes& b, std::size_t at, unsigned v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A customer on file, as the engine sends it (512 bytes, the rest of the buffer zero).
Bytes customer_on_file() {
    // Bytes not written below stay zero, and the test of Customer History relies on that: the last
    // three rows of the sales history show as 00/00/00 with 0.00.
    Bytes b(512, 0);
    text(b, 0, "165551234567", 22);
    text(b, 22, "JOHN SMITH", 24);
    text(b, 46, "12 ELM STREET", 24);
    text(b, 70, "APT 4B", 24);
    text(b, 94, "SPRINGFIELD IL", 24);
    // Dates are stored as month x 100 + day with the year in the next two bytes, so 307 and 2019
    // show as 03/07/2019.
    u16(b, 120, 307);  // 7 March
    u16(b, 122, 2019);
    // The credit allowance in whole dollars, followed at 136 by the period it applies to: 500 and
    // 2 read as "500 $ each Week".
    u16(b, 132, 500);
    u16(b, 136, 2);
    // Six counts follow, credit for day, month and year and then sales for the same three. The
    // amounts from offset 150 keep that order, in cents: the day's credit is 1 for 25.50, the
    // day's sales are 3 for 42.75.
    u16(b, 138, 1);
    u16(b, 140, 4);
    u16(b, 142, 30);
    u16(b, 144, 3);
    u16(b, 146, 12);
    u16(b, 148, 150);
    u32(b, 150, 2550);
    u32(b, 154, 10200);
    u32(b, 158, 76550);
    u32(b, 162, 4275);
    u32(b, 166, 35640);
    u32(b, 170, 418025);
    // Each row is month and day, year, and cents. The rows cover a four-digit and a two-digit
    // year, a day of zero (300 shows as 03/00) and an amount that fills its column (1234.56).
    const unsigned history[4][3] = {
        {1214, 2026, 4275}, {1201, 26, 1250}, {300, 2026, 5}, {1130, 2025, 123456}};
    // A row takes eight bytes: two for month and day, two for the year, four for the amount. Seven
    // rows from 174 end at 230, just where the card fields begin, and the history form lists
    // seven.
    for (std::size_t i = 0; i < 4; ++i) {
        u16(b, 174 + 8 * i, history[i][0]);
        u16(b, 176 + 8 * i, history[i][1]);
        u32(b, 178 + 8 * i, history[i][2]);
    }
    u16(b, 230, 99);
    // Expiry and ZIP are kept as numbers and lose their leading zeros; the dialog puts them back,
    // so 2134 shows as 02134.
    u16(b, 232, 1228);
    u32(b, 234, 2134);
    text(b, 240, "4111111111111111", 16);
    text(b, 256, "165551234567", 22);
    text(b, 278, "NEAR THE PARK", 24);
    text(b, 302, "RING TWICE", 24);
    const char* items[5] = {"10001 BURGER            2   17.90", "10002 FRIES             1    3.25",
                            "20001 COLA              2    4.00", "", ""};
    // Five lines of 33 characters from 346 end at 511, inside the 512 bytes. The filled lines use
    // the whole width, so a longer one would overwrite the line after it.
    for (std::size_t i = 0; i < 5; ++i) text(b, 346 + 33 * i, items[i], 33);
    return b;
}

}  // namespace delivery_test

// Sends a customer request through the dispatcher and lets the driver act on the dialog while it
// is open. The action stores what it sees in the test's locals; the returned request holds the
// answer number and the buffer as the dialog left it, both checked after the dialog has closed.
class DeliveryCustomerDlgTest : public testing::QtDispatcherTest {
  protected:
    DeliveryCustomerDlgTest() { window.set_terminal_dialogs(&dialogs); }
    // The window lives in the base class and outlasts dialogs, so it has to let go of the pointer
    // before the member is destroyed.
    ~DeliveryCustomerDlgTest() override { window.set_terminal_dialogs(nullptr); }

    PostedRequest run_customer(const delivery_test::Bytes& buffer, int count, int value,
                               std::function<void(CDeliveryHistoryDlg&)> does) {
        // The action has to be registered before the request goes out, because the dialog opens,
        // is worked and closes while the request is being run.
        driver.when<CDeliveryHistoryDlg>("CDeliveryHistoryDlg", std::move(does));
        PostedRequest r = run_bytes(REQ_DELIVERY_HISTORY_DIALOG, buffer, static_cast<std::uint16_t>(count));
        (void)value;
        return r;
    }
    // Fills in the request field by field so that value reaches the dialog; a value of 2 is what
    // makes the customer a charge customer in these tests.
    PostedRequest run_customer_valued(const delivery_test::Bytes& buffer, int count, int value,
                                      std::function<void(CDeliveryHistoryDlg&)> does) {
        driver.when<CDeliveryHistoryDlg>("CDeliveryHistoryDlg", std::move(does));
        PostedRequest r;
        r.seq = ++seq;
        r.code = REQ_DELIVERY_HISTORY_DIALOG;
        r.count = static_cast<std::uint16_t>(count);
        r.value = static_cast<std::uint16_t>(value);
        // The whole buffer is copied, so it must not be larger than the request's text.
        std::memcpy(r.text.bytes().data(), buffer.data(), buffer.size());
        dispatcher.dispatch(r);
        return r;
    }
    // Reads from the request's own text, which the dialog has written back into. The range at to
    // at + n must lie inside it.
    static delivery_test::Bytes bytes_of(const PostedRequest& r, std::size_t at, std::size_t n) {
        return delivery_test::Bytes(r.text.bytes().begin() + static_cast<long>(at),
                                    r.text.bytes().begin() + static_cast<long>(at + n));
    }
    // Drops the terminating zero, so the literal must have exactly the length of the field it is
    // compared with, blanks included.
    static delivery_test::Bytes chars(const char* s) { return delivery_test::Bytes(s, s + std::strlen(s)); }
    static void click(CDeliveryHistoryDlg& d, int id) { testing::click(d.button(id)); }
    // The buttons shown, by caption.
    static std::vector<std::string> buttons_shown(CDeliveryHistoryDlg& d) {
        std::vector<std::string> shown;
        // The order of these ids fixes the order of the captions in the expected lists, so a
        // change here changes the expectations of several tests.
        for (int id : {1401, 1400, 1399, 1403, 1398, 1402, 1404, 1385, 1405, 1406, 1422}) {
            if (d.button(id)->isVisible()) shown.push_back(d.button(id)->GetCaption());
        }
        return shown;
    }
    static std::vector<std::string> fields(CDeliveryHistoryDlg& d) {
        std::vector<std::string> texts;
        // In the order of the expected lists: phone, name, the address block with its two further
        // lines, card number, expiry, ZIP and the customer-since text.
        for (int id : {1376, 1377, 1378, 1379, 1380, 1381, 1382, 1394, 1392, 1353, 1407})
            texts.push_back(d.text(id));
        return texts;
    }

    // Fixes today at 15 December 2026, the date expected wherever the dialog puts in the current
    // day.
    testsupport::PinnedClock today{2026, 12, 15, 11, 30, 0};
    PelmoraDialogs dialogs{window};
    DialogDriver driver;
};

TEST_F(DeliveryCustomerDlgTest, AFoundCustomerShowsAcceptOffersTheServingButtonsAndPickUpAnswersFive) {
    std::vector<std::string> shown, at_open, after_accept;
    bool read_only = false;
    const PostedRequest r =
        run_customer(delivery_test::customer_on_file(), 0, 0, [&](CDeliveryHistoryDlg& d) {
            shown = fields(d);
            at_open = buttons_shown(d);
            read_only =
                d.edit(1377)->isReadOnly() && d.edit(1392)->isReadOnly() && d.edit(1376)->isReadOnly();
            testing::save_screenshot(d, "delivery_customer");
            // Outside edit mode Accept does not close the dialog: it gives way to Eat In, Pick Up
            // and Delivery, and so has to come before the click on Pick Up.
            click(d, 1398);
            after_accept = buttons_shown(d);
            click(d, 1400);
        });
    // The phone is shown without its first two characters, so 165551234567 becomes 5551234567 and
    // two blanks. The card shows its last four digits, with the others masked.
    EXPECT_EQ(shown, (std::vector<std::string>{"5551234567  ", "JOHN SMITH", "12 ELM STREET", "APT 4B",
                                               "SPRINGFIELD IL", "NEAR THE PARK", "RING TWICE",
                                               "xxxxxxxxxxxx1111", "1228", "02134", "Since 03/07/2019"}));
    EXPECT_TRUE(read_only);
    EXPECT_EQ(at_open, (std::vector<std::string>{"Accept", "Cancel", "EDIT ADDRESS BLOCK", "EDIT Credit Card",
                                                 "Customer History", "HELP"}));
    EXPECT_EQ(after_accept,
              (std::vector<std::string>{"Eat In", "Pick Up", "Delivery ", "Cancel", "EDIT ADDRESS BLOCK",
                                        "EDIT Credit Card", "Customer History", "HELP"}));
    EXPECT_EQ(r.result, 5);
    // Stored as it was shown: the card on file stays as it is, not its mask.
    EXPECT_EQ(bytes_of(r, 0, 512), delivery_test::customer_on_file());
}

// Outside edit mode Accept must come before a serving answer of 4, 5 or 6. Enter gives 7 after
// Accept but 0 before it, the same as Cancel, while Accept in edit mode closes with 7 by itself.
TEST_F(DeliveryCustomerDlgTest, EachWayOfClosingAnswersItsNumber) {
    struct Case {
        const char* what;
        // The request's value: 2 for a charge customer, 0 otherwise.
        int value;
        // Button ids, clicked from left to right before any key is sent.
        std::vector<int> clicks;
        int key;  // 0: none
        int answer;
    };
    const Case cases[] = {
        {"Cancel at once", 0, {1402}, 0, 0},
        {"Accept, Eat In", 0, {1398, 1401}, 0, 4},
        {"Accept, Delivery", 0, {1398, 1399}, 0, 6},
        {"Accept, Cancel", 0, {1398, 1402}, 0, 0},
        {"Accept, Enter", 0, {1398}, Qt::Key_Return, 7},
        {"Enter at once", 0, {}, Qt::Key_Return, 0},
        {"EDIT ADDRESS BLOCK, address line 1, Accept", 0, {1404}, 0, 7},
        {"House Charge", 2, {1403}, 0, 1},
    };
    for (const auto& c : cases) {
        bool closed = false;
        const PostedRequest r =
            run_customer_valued(delivery_test::customer_on_file(), 0, c.value, [&](CDeliveryHistoryDlg& d) {
                for (int id : c.clicks) click(d, id);
                if (d.edit_mode()) {
                    d.OnFieldFocus(1378);
                    click(d, 1398);
                }
                if (c.key) testing::key(&d, c.key);
                // Has to be read here, while the dialog object still exists; it shows that the
                // clicks and the key closed the dialog.
                closed = !d.isVisible();
            });
        EXPECT_TRUE(closed) << c.what;
        EXPECT_EQ(r.result, c.answer) << c.what;
    }
}

TEST_F(DeliveryCustomerDlgTest, TheEditedNameReachesTheBufferAndAnEmptyExpiryOrZipStoresZero) {
    const PostedRequest r =
        run_customer(delivery_test::customer_on_file(), 0, 0, [&](CDeliveryHistoryDlg& d) {
            click(d, 1398);
            click(d, 1404);
            d.edit(1377)->setText(QStringLiteral("JANE SMITH"));
            d.edit(1392)->clear();
            d.edit(1353)->clear();
            // The second click ends edit mode. Without it the next Accept would store and close
            // with 7 instead of leading to Pick Up and its 5.
            click(d, 1404);
            click(d, 1398);
            click(d, 1400);
        });
    EXPECT_EQ(r.result, 5);
    EXPECT_EQ(bytes_of(r, 22, 24), chars("JANE SMITH              "));
    // Two bytes of expiry and four of ZIP, all zero because both fields were emptied.
    EXPECT_EQ(bytes_of(r, 232, 6), (delivery_test::Bytes{0, 0, 0, 0, 0, 0}));
    // The field shows the masked number even while other fields are edited, yet the full number in
    // the buffer must survive.
    EXPECT_EQ(bytes_of(r, 240, 16), chars("4111111111111111"));
}

TEST_F(DeliveryCustomerDlgTest, ANewCustomerOpensEditableAndAcceptShowsOnceTheFocusReachesAddressLineOne) {
    // Blanks instead of zeros: a number read from them would be 0x2020, or 8224. The dialog must
    // therefore show 0000 and 00000 and take today as the date rather than use what is there.
    delivery_test::Bytes blank(512, ' ');
    delivery_test::text(blank, 0, "165559876543", 22);
    std::vector<std::string> at_open, after_address;
    std::vector<std::string> shown;
    bool editable = false;
    // A count of 1 goes with a new customer, where the tests of a customer on file pass 0.
    const PostedRequest r = run_customer(blank, 1, 0, [&](CDeliveryHistoryDlg& d) {
        at_open = buttons_shown(d);
        // The phone number stays read-only even here, while the name and the last line of the
        // address block can be typed into.
        editable = !d.edit(1377)->isReadOnly() && !d.edit(1382)->isReadOnly() && d.edit(1376)->isReadOnly();
        shown = fields(d);
        d.edit(1377)->setText(QStringLiteral("ANN LEE"));
        // Calls the focus handler directly, so the test does not depend on the window system
        // giving the dialog the focus. Accept is missing from the buttons before this call and
        // present after it.
        d.OnFieldFocus(1378);
        after_address = buttons_shown(d);
        click(d, 1398);
    });
    EXPECT_TRUE(editable);
    EXPECT_EQ(at_open, (std::vector<std::string>{"Cancel", "EDIT ADDRESS BLOCK", "EDIT Credit Card",
                                                 "Customer History", "HELP", "NEW Customer"}));
    EXPECT_EQ(after_address,
              (std::vector<std::string>{"Accept", "Cancel", "EDIT ADDRESS BLOCK", "EDIT Credit Card",
                                        "Customer History", "HELP", "NEW Customer"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"5559876543  ", "", "", "", "", "", "", "", "0000", "00000",
                                               "Since 12/15/2026"}));
    // Accept in edit mode stores and closes.
    EXPECT_EQ(r.result, 7);
    EXPECT_EQ(bytes_of(r, 22, 24), chars("ANN LEE                 "));
    // The card fields made ready (99, no expiry, no ZIP, a blank number) and today as the
    // customer-since date (12 x 100 + 15 = 1215, 2026).
    EXPECT_EQ(bytes_of(r, 230, 8), (delivery_test::Bytes{99, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bytes_of(r, 240, 16), chars("                "));
    // 1215 is 0x04BF and 2026 is 0x07EA, each stored low byte first.
    EXPECT_EQ(bytes_of(r, 120, 4), (delivery_test::Bytes{0xBF, 0x04, 0xEA, 0x07}));
}

TEST_F(DeliveryCustomerDlgTest, AChargeCustomerIsOfferedHouseChargeAndNoCardFields) {
    std::vector<std::string> at_open;
    // Starts as true so that the test fails if the dialog never opens and the line that sets it is
    // not reached.
    bool card_fields = true;
    const PostedRequest r =
        run_customer_valued(delivery_test::customer_on_file(), 0, 2, [&](CDeliveryHistoryDlg& d) {
            at_open = buttons_shown(d);
            card_fields = d.edit(1394)->isVisible() || d.edit(1392)->isVisible() || d.edit(1353)->isVisible();
            click(d, 1403);
        });
    // House Charge stands in the place of Accept, and EDIT Credit Card is missing along with the
    // card fields.
    EXPECT_EQ(at_open, (std::vector<std::string>{"House Charge", "Cancel", "EDIT ADDRESS BLOCK",
                                                 "Customer History", "HELP"}));
    EXPECT_FALSE(card_fields);
    EXPECT_EQ(r.result, 1);
}

TEST_F(DeliveryCustomerDlgTest, ACardKeyedWithEditCreditCardIsStoredAndOffersItselfNextTime) {
    std::vector<std::vector<std::string>> entries_given;
    std::vector<std::string> refusals;
    int entry_runs = 0;
    // One action serves both openings of the card entry, told apart by entry_runs: the first keys
    // a card, the second looks at what is offered and cancels.
    driver.when<CCardEntryDlg>("CCardEntryDlg", [&](CCardEntryDlg& e) {
        // Read before anything is keyed, so this records what the entry dialog was opened with.
        entries_given.push_back({e.edit(1387)->text().toStdString(), e.edit(1388)->text().toStdString(),
                                 e.edit(1389)->text().toStdString()});
        if (entry_runs++ > 0) {
            testing::click(find_control<QPushButton>(&e, 2));
            return;
        }
        e.edit(1387)->setText(QStringLiteral("5500000000000004"));
        // Three digits are refused with a message and the entry stays open, which lets the same
        // run correct the expiry and press OK again.
        e.edit(1388)->setText(QStringLiteral("327"));
        testing::click(find_control<QPushButton>(&e, 1));
        // Copied right after the first OK, so it holds the message for the short expiry and
        // nothing that a later step might add.
        refusals = boxes.texts;
        e.edit(1388)->setText(QStringLiteral("0327"));
        e.edit(1389)->setText(QStringLiteral("62701"));
        testing::click(find_control<QPushButton>(&e, 1));
    });
    std::vector<std::string> shown;
    const PostedRequest r =
        run_customer(delivery_test::customer_on_file(), 0, 0, [&](CDeliveryHistoryDlg& d) {
            click(d, 1385);
            // The click returns once the card entry has closed, so the fields already show the new
            // card, again masked to its last four digits.
            shown = {d.text(1394), d.text(1392), d.text(1353)};
            // Cancelling this second entry must leave the card keyed before in place, and the
            // stored number checked below is that card.
            click(d, 1385);
            click(d, 1398);
            click(d, 1400);
        });
    EXPECT_EQ(refusals, std::vector<std::string>{"Expiration date must have 4 digits"});
    // First empty, not the card on file; then the card keyed before.
    EXPECT_EQ(entries_given,
              (std::vector<std::vector<std::string>>{{"", "", ""}, {"5500000000000004", "0327", "62701"}}));
    EXPECT_EQ(shown, (std::vector<std::string>{"xxxxxxxxxxxx0004", "0327", "62701"}));
    EXPECT_EQ(r.result, 5);
    EXPECT_EQ(bytes_of(r, 240, 16), chars("5500000000000004"));
    // 327 and 62701 little-endian.
    EXPECT_EQ(bytes_of(r, 232, 6), (delivery_test::Bytes{0x47, 0x01, 0xED, 0xF4, 0x00, 0x00}));
}

// Month, day and year are checked one by one, not as a calendar date: 02/31 and a day of 00 are
// kept, and so is 12/31/2026, though it lies after today. Month 0 or 13, day 32, year 0 and the
// coming year 2027 give today's date.
TEST_F(DeliveryCustomerDlgTest, AnImpossibleCustomerSinceDateBecomesToday) {
    struct Case {
        unsigned month_day;
        unsigned year;
        const char* shown;
    };
    const Case cases[] = {
        {231, 2020, "Since 02/31/2020"}, {500, 2020, "Since 05/00/2020"},  {1231, 2026, "Since 12/31/2026"},
        {307, 2027, "Since 12/15/2026"}, {1307, 2020, "Since 12/15/2026"}, {332, 2020, "Since 12/15/2026"},
        {307, 0, "Since 12/15/2026"},    {7, 2020, "Since 12/15/2026"},
    };
    for (const auto& c : cases) {
        delivery_test::Bytes b = delivery_test::customer_on_file();
        delivery_test::u16(b, 120, c.month_day);
        delivery_test::u16(b, 122, c.year);
        std::string shown;
        const PostedRequest r = run_customer(b, 0, 0, [&](CDeliveryHistoryDlg& d) {
            shown = d.text(1407);
            // The dialog is left with Cancel, and the corrected date is expected in the buffer all
            // the same.
            click(d, 1402);
        });
        EXPECT_EQ(shown, c.shown) << c.month_day << " " << c.year;
        // Picks the cases whose date was replaced; a case that had 1215 stored from the start
        // would prove nothing and is left out.
        const bool today = std::string(c.shown) == "Since 12/15/2026" && c.month_day != 1215;
        if (today) {
            EXPECT_EQ(bytes_of(r, 120, 4), (delivery_test::Bytes{0xBF, 0x04, 0xEA, 0x07}))
                << c.month_day << " " << c.year;
        }
    }
}

TEST_F(DeliveryCustomerDlgTest, CustomerHistoryShowsTheCreditAndSalesFiguresAndTheLastSale) {
    std::string credit, figures;
    std::vector<std::string> history, items;
    // Both this action and the one for the help dialog must be registered before the customer
    // dialog runs, since its buttons open these dialogs from within it.
    driver.when<CDeliverySalesDlg>("CDeliverySalesDlg", [&](CDeliverySalesDlg& s) {
        credit = s.panel(1372)->GetCaption();
        figures = s.panel(1373)->GetCaption();
        CReportListCtrl* h = s.list(1412);
        // Joins date and amount with a bar so that one string per row checks both columns, padding
        // included.
        for (int i = 0; i < h->count(); ++i) history.push_back(h->text(i, 0) + "|" + h->text(i, 1));
        CReportListCtrl* l = s.list(1413);
        for (int i = 0; i < l->count(); ++i) items.push_back(l->text(i, 0));
        testing::save_screenshot(s, "delivery_sales");
    });
    std::string help;
    driver.when<CHelpFileDlg>("CHelpFileDlg", [&](CHelpFileDlg& h) { help = h.file_name(); });
    run_customer(delivery_test::customer_on_file(), 0, 0, [&](CDeliveryHistoryDlg& d) {
        click(d, 1405);
        click(d, 1406);
        click(d, 1422);  // a marker: nothing happens
        click(d, 1402);
    });
    EXPECT_EQ(credit, "CREDIT  Authorized (2)   500 $ each Week");
    // Cents become dollars with two decimals, 418025 giving 4180.25, and the dollar sign stands in
    // the first row alone. The comparison takes in each blank, so a changed column width shows up
    // here.
    EXPECT_EQ(figures,
              "CREDIT   Day      1   25.50 $    SALES     3    42.75 $\r\n"
              "         Month    4  102.00               12   356.40  \r\n"
              "         Year    30  765.50              150  4180.25  ");
    // A year below 100 is shown with two digits, 26 as 26 and 0 as 00, while 2026 keeps its four.
    // The last three rows come from the zero bytes after the fourth entry.
    EXPECT_EQ(history, (std::vector<std::string>{"12/14/2026| 42.75", "12/01/26| 12.50", "03/00/2026|  0.05",
                                                 "11/30/2025|1234.56", "00/00/00|  0.00", "00/00/00|  0.00",
                                                 "00/00/00|  0.00"}));
    // Lines without an item are still listed, as 33 blanks, so the list has five rows whatever was
    // sold.
    EXPECT_EQ(items, (std::vector<std::string>{
                         "10001 BURGER            2   17.90", "10002 FRIES             1    3.25",
                         "20001 COLA              2    4.00", std::string(33, ' '), std::string(33, ' ')}));
    EXPECT_EQ(help, "C:\\POSHelp\\Delivery.rtf");
}

// The texts are built from the buffer alone, so this test needs neither a dialog nor the fixture.
// Period 1 reads Day, and 3 and 7 both read Year; with an allowance of 0 the amount stays blank
// and No takes the place of the period.
TEST(DeliveryCreditTexts, ThePeriodWordAndAnAllowanceOfNone) {
    struct Case {
        unsigned period;
        unsigned allowed;
        const char* text;
    };
    const Case cases[] = {
        {7, 150, "CREDIT  Authorized (7)   150 $ each Year"},
        {0, 0, "CREDIT  Authorized (0)       $ No"},
        {1, 25, "CREDIT  Authorized (1)    25 $ each Day"},
        {3, 1000, "CREDIT  Authorized (3)  1000 $ each Year"},
    };
    for (const auto& c : cases) {
        delivery_test::Bytes b(512, 0);
        delivery_test::u16(b, 132, c.allowed);
        delivery_test::u16(b, 136, c.period);
        EXPECT_EQ(credit_authorized_text(b), c.text) << c.period;
    }
    const std::string figures = credit_and_sales_text(delivery_test::Bytes(512, 0));
    // The text has three lines parted by a carriage return and line feed; cutting at the first
    // return leaves the Day line. A count of zero is left blank, while an amount of zero is
    // written as 0.00.
    EXPECT_EQ(figures.substr(0, figures.find('\r')),
              "CREDIT   Day           0.00 $    SALES           0.00 $");
}

}  // namespace
}  // namespace pos::shell
