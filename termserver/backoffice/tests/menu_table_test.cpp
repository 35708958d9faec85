// The back-office menu without its window: what every command starts, with which command line,
// and what the report option dialogs make of their fields.
#include "termserver/backoffice/menu_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/clock.h"

namespace pos::backoffice {
namespace {

using K = CommandKind;
using W = WindowKind;

// One expected row. The line is compared as exact text, so blanks, letter case and backslashes in
// it all count.
struct FixedLine {
    int id;
    W window;
    const char* line;
};

// Commands that start a program without a dialog, with the command line they start.
const FixedLine kFixedLines[] = {
    {32771, W::kMaximized, "fg.bat bodbedit.exe"},
    {32773, W::kMaximized, "fg.bat bofedit.exe -COLOR -F SALES -S MNPOS"},
    {32774, W::kMaximized, "fg.bat bofedit.exe -COLOR -F INV-R -S MNFDS"},
    {32775, W::kMaximized, "fg.bat bofedit.exe -COLOR -F TIPS  -S MNPOS"},
    {32776, W::kMaximized, "botqedit.exe -COLOR -Q TIME.QUE"},
    {32777, W::kMinimized, "UPBATCH.BAT"},
    {32800, W::kMaximized, "boleg01.exe"},
    {32827, W::kMaximized, "boleg02.exe"},
    {32802, W::kMaximized, "boleg03.exe"},
    {32803, W::kMaximized, "boleg04.exe"},
    {32804, W::kMaximized, "boleg05.exe"},
    {32845, W::kMinimized, "borpt.exe -F POS-B -RPT 04"},
    {32847, W::kMinimized, "borpt.exe -F POS-B -RPT 05"},
    {32848, W::kMinimized, "borpt.exe -F POS-B -RPT 06"},
    {32849, W::kMinimized, "borpt.exe -F POS-B -RPT 07"},
    {32850, W::kMinimized, "borpt.exe -F POS-B -RPT 08"},
    {32851, W::kMinimized, "borpt.exe -F POS-B -RPT 11"},
    {32852, W::kMinimized, "borpt.exe -F POS-B -RPT 12"},
    {32853, W::kMinimized, "borpt.exe -F POS-B -RPT 13"},
    {32854, W::kMinimized, "borpt.exe -F POS-B -RPT 14"},
    {32846, W::kMinimized, "borpt.exe -F POS-B -RPT 24"},
    {32783, W::kMinimized, "boskurpt.exe -F SKU-B -RPT 03"},
    {32872, W::kMinimized, "boinvrpt.exe -F INV-R -RPT 01"},
    {32873, W::kMinimized, "boinvrpt.exe -F INV-R -RPT 02"},
    {32874, W::kMinimized, "boinvrpt.exe -F INV-R -RPT 03"},
    {32875, W::kMinimized, "boinvrpt.exe -F INV-R -RPT 04"},
    {32876, W::kMinimized, "boinvrpt.exe -F INV-R -RPT 05"},
    {32877, W::kMinimized, "boinvrpt.exe -F INV-R -RPT 06"},
    {32878, W::kMinimized, "boinvrpt.exe -F INV-R -RPT 08"},
    {32788, W::kMinimized, "bohist.exe"},
    {32772, W::kMaximized, "boleg06.exe"},
    {32779, W::kMaximized, "boleg07.exe"},
    {32797, W::kMaximized, "boleg07.exe"},
    {32781, W::kMaximized, "boleg07.exe"},
    {32785, W::kMaximized, "boleg07.exe"},
    {32790, W::kMaximized, "boleg07.exe"},
    {32791, W::kMaximized, "boleg07.exe"},
    {32794, W::kMaximized, "boleg07.exe"},
    {32795, W::kMaximized, "boleg08.exe"},
    {32807, W::kMinimized, "recover.bat"},
    {32808, W::kMinimized, "POS-2PR.BAT"},
    {32809, W::kMinimized, "POS-2CF.BAT"},
    {32792, W::kMinimized, "POS-2CF.BAT"},
    {32842, W::kMinimized, "POS-2CL1.BAT"},
    {32843, W::kMinimized, "POS-2CL2.BAT"},
    {32844, W::kMinimized, "POS-2CL3.BAT"},
    {32879, W::kMinimized, "pos-2clt.bat"},
    {32880, W::kMinimized, "pos-2cly.bat"},
    {32882, W::kMinimized, "pos-2ctq.bat"},
    {32883, W::kMinimized, "pos-2ct1.bat"},
    {32884, W::kMinimized, "pos-2ct2.bat"},
    {32885, W::kMinimized, "pos-2ct3.bat"},
    {32887, W::kMinimized, "boinvcyc.exe -F INV-R -CYC 1"},
    {32888, W::kMinimized, "boinvcyc.exe -F INV-R -CYC 2"},
    {32889, W::kMinimized, "boinvcyc.exe -F INV-R -CYC 3"},
    {32890, W::kMinimized, "boinvcyc.exe -F INV-R -CYC 4"},
    {32891, W::kMinimized, "boinvcyc.exe -F INV-R -CYC 5"},
    {32812, W::kMinimized, "boprtcmn.bat"},
    {32805, W::kMaximized, "boleg09.exe"},
    {32814, W::kMaximized, "boleg10.exe"},
    {32796, W::kMaximized, "tkvut2.exe"},
    {32816, W::kMinimized, "unz.exe -o close.zip"},
    {32817, W::kMinimized, "unz.exe -o data.zip"},
    {32818, W::kMinimized, "DOSCOPY.BAT sales-nd.* sales.*"},
    {32819, W::kMinimized, "DOSCOPY.BAT tips-nd.* tips.*"},
    {32820, W::kMinimized, "DOSCOPY.BAT inv-nd.* inr-r.*"},
    {32892, W::kMinimized, "bostitle.exe POS-B SALES"},
    {32897, W::kNormal, "C:\\Pos\\Brantix.Exe"},
    {32815, W::kMinimized, "c:\\POS\\PRSETUP1.BAT"},
    {32824, W::kMinimized, "c:\\POS\\PRSETUP2.BAT"},
};

// Looks each id up the way the console does and compares the whole entry. The id is streamed into
// the checks, so a failing row can be told from the others that run in the same loop.
TEST(BackOfficeMenu, EveryProgramCommandStartsItsCommandLine) {
    for (const FixedLine& f : kFixedLines) {
        const MenuCommand* c = find_command(f.id);
        // An assertion that ends the test, because the checks below dereference the pointer.
        ASSERT_NE(c, nullptr) << f.id;
        EXPECT_TRUE(enabled(*c)) << f.id;
        // Called without a second argument here, which for 32815 and 32824 gives the batch files.
        // The comparison also keeps odd spacing: the line of 32775 has two blanks after TIPS, and
        // dropping one would fail.
        EXPECT_EQ(command_line(*c), f.line) << f.id;
        // The window state is looked up apart from the line, so a row can have the right program
        // and still fail here.
        EXPECT_EQ(window_kind(*c), f.window) << f.id;
    }
    // The prompts the status bar shows for its items.
    EXPECT_STREQ(find_command(32771)->prompt, "Edit data in POS-R and SKU-R while file server is running");
    // With the rows for POS-2CL1.BAT, POS-2CL2.BAT and POS-2CL3.BAT above, these prompts tie each
    // batch file to its period: month, quarter and year.
    EXPECT_STREQ(find_command(32842)->prompt, "Sales Data Base: new month");
    EXPECT_STREQ(find_command(32843)->prompt, "Sales Data Base: new quarter");
    EXPECT_STREQ(find_command(32844)->prompt, "Sales Data Base: new year");
}

// Passing 0 as the second argument selects the utilities in place of the batch files. The same two
// ids without that argument give PRSETUP1.BAT and PRSETUP2.BAT, minimized, in the table above.
// Line and window kind have to be asked with the same argument, or a utility would be paired with
// the window state meant for a batch file.
TEST(BackOfficeMenu, PrinterSetupWithoutBatchFilesStartsThePrinterUtilitiesMaximized) {
    EXPECT_EQ(command_line(*find_command(32815), 0), "c:\\POS\\boprtnrm.exe");
    EXPECT_EQ(command_line(*find_command(32824), 0), "c:\\POS\\boprtalt.exe");
    EXPECT_EQ(window_kind(*find_command(32815), 0), W::kMaximized);
    EXPECT_EQ(window_kind(*find_command(32824), 0), W::kMaximized);
}

// Walks the table itself instead of a list of known ids, so a row added later is covered by the
// duplicate and program checks without a change here.
TEST(BackOfficeMenu, CommandsWithoutAnActionAreDisabledAndEveryIdIsListedOnce) {
    std::set<int> ids;
    std::set<int> disabled;
    for (const MenuCommand& c : menu_commands()) {
        // The insert reports false for an id that is already in the set. find_command hands back a
        // single entry for an id, so of two rows sharing one only one could ever be reached.
        EXPECT_TRUE(ids.insert(c.id).second) << c.id;
        // Collected first and compared as a whole after the loop, so the failure shows the
        // complete set.
        if (!enabled(c)) disabled.insert(c.id);
        // A command with an action has something to run it with.
        if (c.kind == K::kProgram || c.kind == K::kDialogProgram) {
            // Both kinds build their command line around the program name. Other kinds, such as
            // the file server commands, may leave it null.
            EXPECT_NE(c.program, nullptr) << c.id;
        }
    }
    // Equality of the sets works both ways: it fails when another command loses its action and
    // when one of these three gains one.
    EXPECT_EQ(disabled, (std::set<int>{32778, 32831, 32784}));
    // These four start no program, so the kind is what leads the console to the right action.
    EXPECT_EQ(find_command(57665)->kind, K::kExit);
    EXPECT_EQ(find_command(32806)->kind, K::kManualClosing);
    EXPECT_EQ(find_command(32813)->kind, K::kSetBatchNumber);
    EXPECT_EQ(find_command(32895)->kind, K::kCreditSettings);
    // An enabled command may have no caption: 32792 starts POS-2CF.BAT, as 32809 does. Code that
    // shows captions has to allow for null.
    EXPECT_EQ(find_command(32792)->caption, nullptr);
    // An unknown id gives null and not some default entry; the console depends on this to ignore
    // such ids.
    EXPECT_EQ(find_command(12345), nullptr);
}

// Number and subcode are checked together because 32821, 32822 and 32871 share the number 98 and
// differ only in the subcode: 0, 1 and 4.
TEST(BackOfficeMenu, UtilityCommandsQueueTheirFileServerCommand) {
    const struct {
        int id;
        int number;
        int subcode;
    } cases[] = {{32798, 96, 0}, {32821, 98, 0}, {32822, 98, 1}, {32823, 97, 0}, {32871, 98, 4}};
    for (const auto& k : cases) {
        const MenuCommand* c = find_command(k.id);
        // Ends the test on another kind, since the number and subcode are used only for file
        // server commands.
        ASSERT_EQ(c->kind, K::kFileServer) << k.id;
        EXPECT_EQ(c->file_server.number, k.number) << k.id;
        EXPECT_EQ(c->file_server.subcode, k.subcode) << k.id;
    }
}

// 15 March 2005, 14:07:09 local time.
std::time_t march_15_2005() {
    // The month is counted from 1, so 3 is March. Building the value from local time keeps the
    // expected date the same in whatever time zone the test runs.
    return platform::make_local_time(2005, 3, 15, 14, 7, 9);
}

// Runs each command through the two steps the console takes, the preset made from the command and
// the time and then the line made from the preset. The options stay untouched in the loop, so the
// lines are what the operator gets by pressing OK at once.
TEST(BackOfficeMenu, TransactionReportCommandsWithTheirPresets) {
    const std::time_t now = march_15_2005();
    const struct {
        int id;
        const char* line;
    } cases[] = {
        {32825, "bopsum.exe -F POS-B -Q ORDER1.QUE -RPT 01 -DT 031505"},
        {32826, "bopsum.exe -F POS-B -Q ORDER1.QUE -RPT 02 -DT 031505"},
        {32828, "bopsum.exe -F POS-B -Q ORDER1.QUE -RPT 03 -DT 031505"},
        {32832, "boaudit.exe -F POS-B -Q ORDER1.QUE -RPT 01 -DT 031505"},
        {32834, "boaudit.exe -F POS-B -Q ORDER1.QUE -RPT 02 -DT 031505"},
        {32836, "boaudit.exe -F POS-B -Q ORDER1.QUE -RPT 03 -DT 031505"},
        {32838, "boaudit.exe -F POS-B -Q ORDER1.QUE -RPT 04 -DT 031505"},
        {32839, "boaudit.exe -F POS-B -Q ORDER1.QUE -RPT 05 -DT 031505"},
        {32835, "boaudit.exe -F POS-B -Q ORDER1.QUE -RPT 06 -DT 031505"},
        {32837, "boaudit.exe -F POS-B -Q ORDER1.QUE -RPT 07 -DT 031505"},
        {32840, "boaudit.exe -F POS-B -Q ORDER1.QUE -RPT 08 -DT 031505"},
        {32841, "boaudit.exe -F POS-B -Q ORDER1.QUE -RPT 09 -DT 031505"},
        // The transaction list's preset has Order Headers checked.
        {32780, "borpt.exe -F POS-B -RPT 02 -Q ORDER1.QUE -DT 031505"},
    };
    for (const auto& k : cases) {
        const MenuCommand& c = *find_command(k.id);
        EXPECT_EQ(c.dialog, OptionDialog::kTransactionReport) << k.id;
        EXPECT_EQ(window_kind(c), W::kMinimized) << k.id;
        // The preset needs the command as well as the time, because the transaction list opens
        // with a box checked that decides its report number.
        const TransactionReportOptions o = transaction_report_preset(c, now);
        // The date is one number made of month, day and two-digit year: 3 * 10000 + 15 * 100 + 5 =
        // 31505. The line pads it to six digits, which gives 031505.
        EXPECT_EQ(o.date, 31505) << k.id;  // the field shows no leading zero
        EXPECT_EQ(command_line(c, o), k.line) << k.id;
    }

    // By Terminal, queue 3, the rest as preset.
    TransactionReportOptions o = transaction_report_preset(*find_command(32828), now);
    // The queue number changes only the file name, ORDER1.QUE to ORDER3.QUE. The 03 after -RPT
    // belongs to the command and was there with queue 1 too.
    o.queue = 3;
    EXPECT_EQ(command_line(*find_command(32828), o), "bopsum.exe -F POS-B -Q ORDER3.QUE -RPT 03 -DT 031505");
    // A zero date still prints its -DT here, as six zeros. The transaction list differs: it leaves
    // -DT out, as the next test shows.
    o.date = 0;
    EXPECT_EQ(command_line(*find_command(32828), o), "bopsum.exe -F POS-B -Q ORDER3.QUE -RPT 03 -DT 000000");
}

// The two boxes together choose the report number: transactions alone 01, headers alone 02, both
// 03, and neither leaves -RPT out. A date of 0 drops -DT, while 10105 is padded to 010105.
TEST(BackOfficeMenu, TransactionListReportByTheBoxesChecked) {
    const struct {
        int headers, transactions;
        long date;
        const char* line;
    } cases[] = {
        {0, 0, 0, "borpt.exe -F POS-B -Q ORDER1.QUE"},
        {1, 1, 0, "borpt.exe -F POS-B -RPT 03 -Q ORDER1.QUE"},
        {1, 0, 0, "borpt.exe -F POS-B -RPT 02 -Q ORDER1.QUE"},
        {0, 1, 0, "borpt.exe -F POS-B -RPT 01 -Q ORDER1.QUE"},
        {0, 1, 10105, "borpt.exe -F POS-B -RPT 01 -Q ORDER1.QUE -DT 010105"},
    };
    for (const auto& k : cases) {
        // A fresh preset for each case keeps one case's boxes from reaching the next. The queue
        // stays at its preset 1, hence ORDER1.QUE in each line.
        TransactionReportOptions o = transaction_report_preset(*find_command(32780), march_15_2005());
        // All three preset values are overwritten, so the date in the line comes from the case and
        // not from the clock value passed above.
        o.order_headers = k.headers, o.transactions = k.transactions, o.date = k.date;
        EXPECT_EQ(command_line(*find_command(32780), o), k.line);
    }
}

// The two pitch boxes share one switch, and 16.5 wins: with both checked the line has -TYPEPR 1,
// with 17 alone -TYPEPR 2, and with neither the switch is missing. The last case checks the other
// two boxes together and expects -ALPHA before -NPLU.
TEST(BackOfficeMenu, PresetKeyboardOptions) {
    const struct {
        int plu, p165, p17, alpha;
        const char* line;
    } cases[] = {
        {0, 0, 1, 0, "bokbmask.exe -F POS-B -FPS 01 -LPS 01 -TYPEPR 2"},  // the presets
        {0, 1, 1, 0, "bokbmask.exe -F POS-B -FPS 01 -LPS 01 -TYPEPR 1"},
        {0, 1, 0, 0, "bokbmask.exe -F POS-B -FPS 01 -LPS 01 -TYPEPR 1"},
        {0, 0, 0, 0, "bokbmask.exe -F POS-B -FPS 01 -LPS 01"},
        {1, 0, 0, 1, "bokbmask.exe -F POS-B -FPS 01 -LPS 01 -ALPHA -NPLU"},
    };
    for (const auto& k : cases) {
        // Default options in each round, so the table numbers stay at 1 and print as 01.
        KeyboardMaskOptions o;
        o.plu_numbers = k.plu, o.pitch_16_5 = k.p165, o.pitch_17 = k.p17, o.alpha_keys = k.alpha;
        EXPECT_EQ(command_line(*find_command(32782), o), k.line);
    }
    KeyboardMaskOptions o;
    o.first_table = 12, o.last_table = 3;  // nothing compares them
    // Each number is checked only against its own range of 1 to 99, so a first table above the
    // last one passes. In the line below 3 becomes 03.
    EXPECT_EQ(o.check(), std::nullopt);
    EXPECT_EQ(command_line(*find_command(32782), o), "bokbmask.exe -F POS-B -FPS 12 -LPS 03 -TYPEPR 2");
}

// Default options mean the current period, -TYPE 1. The report number comes from the command, so
// the one options object serves all of these commands.
TEST(BackOfficeMenu, SalesSummaryReportsByTheirCaptionsNumber) {
    const struct {
        int id;
        const char* current;
    } cases[] = {
        {32855, "bosales.exe -F SALES -RPT 09 -TYPE 1"}, {32856, "bosales.exe -F SALES -RPT 10 -TYPE 1"},
        {32857, "bosales.exe -F SALES -RPT 11 -TYPE 1"}, {32858, "bosales.exe -F SALES -RPT 20 -TYPE 1"},
        {32859, "bosales.exe -F SALES -RPT 21 -TYPE 1"}, {32860, "bosales.exe -F SALES -RPT 25 -TYPE 1"},
        {32862, "bosales.exe -F SALES -RPT 30 -TYPE 1"}, {32863, "bosales.exe -F SALES -RPT 41 -TYPE 1"},
        {32864, "bosales.exe -F SALES -RPT 42 -TYPE 1"}, {32865, "bosales.exe -F SALES -RPT 43 -TYPE 1"},
        {32866, "bosales.exe -F SALES -RPT 50 -TYPE 1"}, {32867, "bosales.exe -F SALES -RPT 60 -TYPE 1"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(command_line(*find_command(k.id), ReportTypeOptions{}), k.current) << k.id;
    }
    // The captions begin with the number their lines carry after -RPT, 09 and 60. A change to one
    // without the other would send the operator to a different report than the menu names.
    EXPECT_STREQ(find_command(32855)->caption, "09 Total Media");
    EXPECT_STREQ(find_command(32867)->caption, "60 Hourly Sales");
    ReportTypeOptions o;
    // Switching there and back shows that the later choice replaces the earlier one: -TYPE 2, then
    // -TYPE 1 again.
    o.choose_year_to_date();
    EXPECT_EQ(command_line(*find_command(32855), o), "bosales.exe -F SALES -RPT 09 -TYPE 2");
    o.choose_current();
    EXPECT_EQ(command_line(*find_command(32855), o), "bosales.exe -F SALES -RPT 09 -TYPE 1");
}

// The three commands differ only in -RPT 01, 02 and 03. The exclusion after -SX is set
// right-aligned in at least four places: empty gives four blanks after the separating one, and AB
// gives two blanks and then AB.
TEST(BackOfficeMenu, TimeAndAttendanceOptions) {
    TimeAttendanceOptions o;
    EXPECT_EQ(command_line(*find_command(32868), o),
              "botime.exe -F POS-B -RPT 01 -OPT 1 -IT 1 -SM 1 -SP 7 -SS 5 -SX     ");
    EXPECT_EQ(command_line(*find_command(32869), o),
              "botime.exe -F POS-B -RPT 02 -OPT 1 -IT 1 -SM 1 -SP 7 -SS 5 -SX     ");
    // Page breaks off turns -OPT to 0, while the two sort names become codes before they are
    // stored: "no sort" gives -SP 0 and "by task" gives -SS 1.
    o.page_breaks = 0, o.primary_sort = sort_code("no sort"), o.secondary_sort = sort_code("by task");
    o.sort_exclusion = "AB";
    EXPECT_EQ(command_line(*find_command(32870), o),
              "botime.exe -F POS-B -RPT 03 -OPT 0 -IT 1 -SM 1 -SP 0 -SS 1 -SX   AB");
    // The four places are a minimum, so six characters are written whole and not cut.
    o.sort_exclusion = "LONGER";
    EXPECT_EQ(command_line(*find_command(32870), o),
              "botime.exe -F POS-B -RPT 03 -OPT 0 -IT 1 -SM 1 -SP 0 -SS 1 -SX LONGER");

    // The names run in alphabetical order while the codes run down from 7 to 0, so a position in
    // such a list is not the code: "by card #" stands first and has code 7.
    const struct {
        const char* name;
        int code;
    } sorts[] = {{"by card #", 7}, {"by class", 6}, {"by date", 5}, {"by dept", 4},
                 {"by div", 3},    {"by job", 2},   {"by task", 1}, {"no sort", 0}};
    for (const auto& s : sorts) {
        // Checked in both directions, so the dialog can turn a name into a code and back without
        // losing the choice.
        EXPECT_EQ(sort_code(s.name), s.code) << s.name;
        EXPECT_EQ(sort_name(s.code), s.name);
    }
    // An unknown name gives -1 and not 0, because 0 is already the code of "no sort".
    EXPECT_EQ(sort_code("by week"), -1);
    // The names the dialog opens with agree with -SP 7 and -SS 5 in the default lines above.
    EXPECT_EQ(sort_name(kPrimarySortOnOpen), "by card #");
    EXPECT_EQ(sort_name(kSecondarySortOnOpen), "by date");
}

// Each options type has its own form of command_line, and the type passed has to match the dialog
// of the command.
TEST(BackOfficeMenu, SpecialReprintBatchAndInventoryPostLines) {
    SpecialReportOptions special;
    special.report_name = "WEEKLY";
    EXPECT_EQ(command_line(*find_command(32787), special), "bospcrpt.exe -F TIPS -RPT WEEKLY");

    ReprintReportsOptions reprint;
    // The three texts go into the line in this order: day, drive, report name.
    reprint.day_of_week = "MO", reprint.drive = "D", reprint.report_name = "PSUM01";
    EXPECT_EQ(command_line(*find_command(32789), reprint), "pos-rpt1.bat MO D PSUM01");

    // Both batch commands use the same options type and differ only in the batch file they start.
    EXPECT_EQ(command_line(*find_command(32810), SelectBatchOptions{}), "boprtbat.bat ORDER1.QUE");
    EXPECT_EQ(command_line(*find_command(32811), SelectBatchOptions{}), "bodepbat.bat ORDER1.QUE");

    InventoryPostOptions post;
    // The month goes in without padding, so April is 4 and not 04, unlike the table and report
    // numbers of other dialogs.
    post.month = 4;
    EXPECT_EQ(command_line(*find_command(32793), post), "boinvpst.exe -F INV-R -CM 4 -RI -PP -PS -RP -RS");
    // Clearing these two boxes removes -RI and -RP only; the other switches keep their order.
    post.inventory_report = 0, post.post_purchases_report = 0;
    EXPECT_EQ(command_line(*find_command(32793), post), "boinvpst.exe -F INV-R -CM 4 -PP -PS -RS");

    // A dialog's options make no line for a command of another dialog.
    EXPECT_EQ(command_line(*find_command(32787), post), "");
    // This command starts its program without a dialog, so any options at all are a mismatch and
    // the line stays empty.
    EXPECT_EQ(command_line(*find_command(32771), special), "");
}

// Fields are joined by one blank each, and an empty field still adds its blank. Between 12 and 345
// lies one empty field, so two blanks; four empty fields before 12345678 give five, and the four
// after it leave four at the end.
TEST(BackOfficeMenu, VoidCreditTransactionsKeepsEmptyFields) {
    VoidBatchItemsOptions o;
    o.items[0] = "12";
    o.items[2] = "345";
    o.items[7] = "12345678";
    EXPECT_EQ(command_line(*find_command(32893), o), "bovoid.exe CHARGE1.QUE 12  345     12345678    ");
    // Empty fields are no reason to refuse OK.
    EXPECT_EQ(o.check(), std::nullopt);
}

// Uses values far longer than the dialogs' usual ones, so a builder with a fixed buffer or a
// cut-off would fail on the missing end of the line.
TEST(BackOfficeMenu, LongLinesAreBuiltWhole) {
    VoidBatchItemsOptions o;
    o.batch = std::string(48, 'B') + ".QUE";
    // Fills each field to its limit: eight characters at index 7, four elsewhere.
    for (std::size_t i = 0; i < o.items.size(); ++i) o.items[i] = i == 7 ? "87654321" : "1234";
    const std::string line = command_line(*find_command(32893), o);
    EXPECT_EQ(line, "bovoid.exe " + std::string(48, 'B') +
                        ".QUE 1234 1234 1234 1234 1234 1234 1234 87654321 1234 1234 1234 1234");
    // Guards the test itself: 11 for the program and its blank, 52 for the batch name, 12 blanks
    // and 52 for the fields make 127 characters.
    EXPECT_GE(line.size(), 120u);

    InventoryPostOptions post;
    post.data_base = std::string(120, 'D');
    post.month = 13;
    EXPECT_EQ(command_line(*find_command(32793), post),
              "boinvpst.exe -F " + std::string(120, 'D') + " -CM 13 -RI -PP -PS -RP -RS");

    TimeAttendanceOptions ta;
    // A hundred characters against the usual four places; the whole text must follow -SX.
    ta.sort_exclusion = std::string(100, 'X');
    EXPECT_EQ(command_line(*find_command(32868), ta),
              "botime.exe -F POS-B -RPT 01 -OPT 1 -IT 1 -SM 1 -SP 7 -SS 5 -SX " + std::string(100, 'X'));
}

// A check returns the text to show when OK is refused, or nullopt when the fields are accepted.
// Where an options object is used again, the earlier field is first put right, so the next message
// can only come from the field under test.
TEST(BackOfficeMenu, DialogChecksRefuseOkWithTheFrameworksMessages) {
    InventoryPostOptions post;
    EXPECT_EQ(post.check(), "Please enter an integer between 1 and 13.");  // the preset 0
    // Both ends of the range belong to it; 0 and 14 around it are refused.
    for (int month : {1, 13}) {
        post.month = month;
        EXPECT_EQ(post.check(), std::nullopt) << month;
    }
    post.month = 14;
    EXPECT_EQ(post.check(), "Please enter an integer between 1 and 13.");

    KeyboardMaskOptions keys;
    keys.first_table = 100;
    EXPECT_EQ(keys.check(), "Please enter an integer between 1 and 99.");
    // The first table is valid again, so the refusal is for the last one.
    keys.first_table = 1, keys.last_table = 0;
    EXPECT_EQ(keys.check(), "Please enter an integer between 1 and 99.");

    TransactionReportOptions report;
    report.queue = 10;
    EXPECT_EQ(report.check(), "Please enter an integer between 1 and 9.");
    // Queue 9 is the highest allowed, and 1000000 is the first number with more than six digits.
    report.queue = 9, report.date = 1000000;
    EXPECT_EQ(report.check(), "Please enter an integer between 0 and 999999.");

    SpecialReportOptions special;
    special.report_name = "NINECHARS";
    EXPECT_EQ(special.check(), "Please enter no more than 8 characters.");

    ReprintReportsOptions reprint;
    reprint.day_of_week = "MON";
    EXPECT_EQ(reprint.check(), "Please enter no more than 2 characters.");
    // The limit is put into a fixed sentence, so the wording stays "1 characters" for a limit of
    // one.
    reprint.day_of_week = "MO", reprint.drive = "DA";
    EXPECT_EQ(reprint.check(), "Please enter no more than 1 characters.");

    VoidBatchItemsOptions items;
    items.items[0] = "12345";
    EXPECT_EQ(items.check(), "Please enter no more than 4 characters.");
    // Index 7 has its own limit of 8; the other limit shown, 4, is that of index 0.
    items.items[0] = "", items.items[7] = "123456789";
    EXPECT_EQ(items.check(), "Please enter no more than 8 characters.");

    // An integer field's text: a number in range, or the range message.
    std::string message;
    // Blanks around the number are accepted, and the parsed value is returned.
    EXPECT_EQ(check_integer_field(" 7 ", 1, 9, &message), 7);
    // Empty, not a number, below the range, above it, and a number with something after it: 3x
    // must not pass as 3.
    for (const char* refused : {"", "x", "0", "10", "3x"}) {
        // Cleared each time, or the message of the previous text would satisfy the check.
        message.clear();
        EXPECT_EQ(check_integer_field(refused, 1, 9, &message), std::nullopt) << refused;
        EXPECT_EQ(message, "Please enter an integer between 1 and 9.") << refused;
    }
}

}  // namespace
}  // namespace pos::backoffice
