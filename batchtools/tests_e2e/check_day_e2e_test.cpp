// A day's charge queue with a check among its cards, settled as a site settles it: Bqfix cleans the
// queue, Zelkant writes the deposit. The day holds a card sale, a card sale with a tip, a check the
// check verification approved, and a voided card sale, each line as the terminal writes it and
// the file server copies it into CHARGE.QUE. A check is no card charge: a card deposit carries the
// two card sales only, in its details and in its counts and totals, whichever processor takes it.
// Every line of Credit.Dat is written out here from the processor's layout and the cashier's sums.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch::check_day {
namespace {

namespace fs = std::filesystem;

const std::string FS = "\x1c";
const std::string RS = "\x1e";
const std::string kMain = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
constexpr int kExitLimitMs = 60000;

constexpr const char* kVisa = "4111111111111111";
constexpr const char* kMasterCard = "5454545454545454";
constexpr const char* kVoidedVisa = "4012888888881881";

void put(std::string& r, std::size_t at, const std::string& text) {
    r.replace(at, text.size(), text);
}

// A tender line of order `order` at 10:31 on 03-14-24, terminal 05, server 0101: an approved
// card line ('6', processed, answered by the host: '0' at 106, keyed: '1' at 107).
std::string tender_line(const std::string& order, const std::string& card, const std::string& tip,
                        const std::string& amount, const std::string& approval) {
    std::string r(126, ' ');
    r += "\r\n";
    put(r, 4, "1031");
    put(r, 8, "1");
    put(r, 9, "031424");
    put(r, 16, "05");
    put(r, 20, order);
    put(r, 26, "1");
    put(r, 27, "Z");
    put(r, 30, "92100");
    put(r, 36, "CARD    ");
    put(r, 45, card);
    put(r, 61, tip);
    put(r, 69, amount);
    put(r, 79, "6");
    put(r, 81, "1");
    put(r, 82, approval);
    put(r, 90, "0101");
    put(r, 102, "1227");
    put(r, 106, "0");
    put(r, 107, "1");
    return r;
}

// The check of order 000014 for 11.91, as the check verification hands it back to the terminal
// for a keyed check (routing 021000021, account 123456789): 'C' at 44, the account in the
// number field, no tip, code "35", blanks where a read check keeps its date. A charge file written
// before the form marked checks at 44 holds the form's 'C' at 35 instead (`mark_at`).
std::string check_line(std::size_t mark_at) {
    std::string r = tender_line("000014", "123456789       ", "    0.00", "   11.91", "654321");
    put(r, 30, "91201");
    put(r, 36, "CkV     ");
    put(r, mark_at, "C");
    put(r, 88, "35");
    put(r, 102, "    ");
    return r;
}

// CHARGE.QUE as the file server writes it: its header (the last record written is record 5), the
// day's four lines and the fill of the records never written.
std::string day_queue(std::size_t check_mark_at) {
    std::string header(126, ' ');
    header += "\r\n";
    put(header, 5, "00005");
    put(header, 10, "CHARGE  QUE");
    put(header, 30, "100000");
    put(header, 40, "031424");
    std::string q = header;
    // 20.00 by Visa, no tip.
    q += tender_line("000011", kVisa, "    0.00", "   20.00", "100001");
    // 20.72 by Master Card and a tip of 3.50: 24.22 charged.
    q += tender_line("000012", kMasterCard, "    3.50", "   24.22", "100002");
    q += check_line(check_mark_at);
    // 10.83 by Visa, voided.
    std::string voided = tender_line("000015", kVoidedVisa, "    0.00", "   10.83", "100003");
    put(voided, 29, "V");
    q += voided;
    for (int i = 0; i < 3; ++i) q += std::string(126, '\x1A') + "\r\n";
    return q;
}

using Values = std::vector<std::pair<std::string, std::string>>;

class CheckDay : public ::testing::Test {
  protected:
    void SetUp() override {
        ::unsetenv("POS_ROOT");
        char templ[] = "/tmp/check-day-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        root_ = templ;
        fs::create_directories(work());
        write_day(44);
    }
    void write_day(std::size_t check_mark_at) {
        check_mark_at_ = check_mark_at;
        std::ofstream out(work() / "charge.que", std::ios::binary | std::ios::trunc);
        const std::string q = day_queue(check_mark_at);
        out.write(q.data(), static_cast<std::streamsize>(q.size()));
    }
    void TearDown() override {
        if (!root_.empty()) fs::remove_all(root_);
    }

    fs::path work() const { return root_ / "work"; }

    int run(const std::string& program, const std::vector<std::string>& args, const std::string& output) {
        testsupport::SpawnedProgram p(5000);
        testsupport::SpawnOptions o;
        o.args = args;
        o.env_extra = {"POS_ROOT=" + root_.string()};
        o.cwd = work();
        o.output = root_ / output;
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        if (!p.start(testsupport::built_path(program), o)) return -1;
        return p.wait_exit(kExitLimitMs);
    }

    // Bqfix cleans the day (nothing pairs, nothing is zero or refused: every record stays, the
    // check's as the terminal wrote it), then Zelkant writes the deposit of `service`.
    void settle(const std::string& service, const std::string& subkey, const Values& values) {
        platform::Registry reg(root_ / "registry");
        ASSERT_TRUE(reg.replace_values(kMain, {{"Service", service}, {"Next Batch Nbr", "7"}}));
        ASSERT_TRUE(reg.replace_values(kMain + "\\" + subkey, values));
        ASSERT_EQ(run("consoletools/bqfix/Bqfix", {"charge.que", "clean.que", "edit.rpt"}, "bqfix.out"), 0)
            << testsupport::read_file(root_ / "bqfix.out");
        EXPECT_EQ(testsupport::read_file(work() / "clean.que"), day_queue(check_mark_at_));
        ASSERT_EQ(run("batchtools/zelkant/Zelkant", {"clean.que"}, "zelkant.out"), 0)
            << testsupport::read_file(root_ / "zelkant.out");
    }

    void ces_day_is_the_cards_alone();
    std::string deposit() const { return testsupport::read_file(work() / "Credit.Dat"); }

    fs::path root_;
    std::size_t check_mark_at_ = 44;
};

// The cashier's sums of the card sales: 20.00 + 24.22 = 44.22 in two charges; the check (11.91)
// and the voided card (10.83) are in neither.
TEST_F(CheckDay, CesDepositCarriesTheCardSalesNotTheCheck) {
    for (const std::size_t mark_at : {std::size_t{44}, std::size_t{35}}) {
        SCOPED_TRACE(mark_at == 44 ? "the check marked at 44" : "a file written when the form marked checks at 35");
        write_day(mark_at);
        ces_day_is_the_cards_alone();
    }
}

void CheckDay::ces_day_is_the_cards_alone() {
    ASSERT_NO_FATAL_FAILURE(settle("CES", "CES",
                                   {{"Merchant Nbr", "123456789012"},
                                    {"Terminal Nbr", "000001"},
                                    {"Industry Code", "Retail"},
                                    {"Multi-Trans Capable", "NO"}}));
    // No journaled exchange: each detail takes the charge's own data. Fields 3 (amount in cents),
    // 5 (card number), 6 (expiry), 7 (month and day), 22 (approval) and 23 (sequence): bitmap
    // '@'+0x20+0x08+0x04+0x02 = "n", "@", '@'+0x04+0x02 = "F", "@". Code "11": searched sales.
    const std::string header = "E.123456789012000001" + FS + "@@@@" + FS + "98";
    const std::string visa = "B.95" + FS + "n@F@" + FS + "11" + FS + "2000" + FS + kVisa + FS + "1227" + FS +
                             "0314" + FS + "100001" + FS + "1";
    const std::string master = "B.95" + FS + "n@F@" + FS + "11" + FS + "2422" + FS + kMasterCard + FS + "1227" +
                               FS + "0314" + FS + "100002" + FS + "2";
    // Field 24 the count, field 27 the net in cents.
    const std::string trailer = "B.99" + FS + "@@A`" + FS + "99" + FS + "2" + FS + "4422";
    EXPECT_EQ(deposit(), header + "\r\n" + visa + "\r\n" + master + "\r\n" + trailer + "\r\n");
}

TEST_F(CheckDay, PaymentechDepositCarriesTheCardSalesNotTheCheck) {
    ASSERT_NO_FATAL_FAILURE(settle("Paymentech", "Paymentech",
                                   {{"Client Nbr", "0012"},
                                    {"Merchant Nbr", "700000001234"},
                                    {"Terminal Nbr", "001"},
                                    {"Industry Code", "002"}}));
    // The headers: client, merchant, terminal, "1", "000", batch 007, "F", "51" or "54", batch
    // 000007, "0000", the count 2 in six columns, the net 44.22 as ten characters.
    auto head = [](const std::string& kind) {
        return std::string("K.A02000") + "0012" + "700000001234" + "001" + "1" + "000" + "007" + "F" + kind +
               "000007" + "0000" + "     2" + "0000044.22" + FS + "ZELKANT1030010000000001" + FS + "00000000";
    };
    // A detail: "000", its sequence, "F", eight "0", entry "01" (no journal, none searched past
    // the queue's first record), "A" without a tip or "C" with one, "02" keyed; the card; FS, the
    // expiry and the amount; four FS, date, time, "00", approval, card type, "00" and "0" without
    // a response, two FS; the restaurant addendum: "002", batch "  7", the sequence, "02", the tip
    // and the server number.
    const std::string visa = "000  1F0000000001A02" + std::string(kVisa) + FS + "1227" + "00020.00" + FS + FS + FS +
                             FS + "031424" + "1031" + "00" + "100001" + "VI" + "00" + "0" + FS + FS + "002" + "  7" +
                             "001" + "02" + "00000.00" + "00000101" + RS;
    const std::string master = "000  2F0000000001C02" + std::string(kMasterCard) + FS + "1227" + "00024.22" + FS +
                               FS + FS + FS + "031424" + "1031" + "00" + "100002" + "MC" + "00" + "0" + FS + FS +
                               "002" + "  7" + "002" + "02" + "00003.50" + "00000101" + RS;
    // The trailer's sequence: the two charges and one.
    const std::string trailer = "000003F0000000055";
    EXPECT_EQ(deposit(), head("51") + "\r\n" + head("54") + "\r\n" + visa + "\r\n" + master + "\r\n" + trailer + "\r\n");
}

}  // namespace
}  // namespace pos::batch::check_day
