// The morning after the end-of-day closing, on the real Pelmora: the demo site's servers stopped,
// the location's automatic closing switched on at 03:00 in a copy of its data base (posdb), the
// servers started again with the clock pinned to 15 March 2001 03:00 (the last closing 14 March),
// so that the file server closes the day as soon as it runs. Then a server signs on through the
// sign-on dialog with the employee record the closing left as it was, and opens an order. The
// picture of the opened order is kept as pelmora_x_closing_next_day_order.png.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/single_instance.h"
#include "platform/testsupport/poll.h"
#include "tools/dbtool/db_text.h"
#include "tools/xtest/tests_e2e/closing_steps.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

namespace fsys = std::filesystem;

constexpr std::size_t kKeyBytes = 22;  // a dumped record's data begins after its key

void put_word(std::string& data, std::size_t record_offset, int value) {
    data[record_offset - kKeyBytes] = static_cast<char>(value & 0xFF);
    data[record_offset - kKeyBytes + 1] = static_cast<char>((value >> 8) & 0xFF);
}

int run(const std::string& command) {
    return std::system(command.c_str());
}

// The location record "001601" of the site's data base with the automatic closing on at 03:00,
// through the site tool's text form.
bool switch_automatic_closing_on(const fsys::path& pos_dir) {
    const std::string posdb = testsupport::built_path("tools/dbtool/posdb").string();
    const fsys::path text = pos_dir.parent_path().parent_path() / "pos-r.txt";
    const std::string data = (pos_dir / "POS-R").string(), index = (pos_dir / "POS-R.XXX").string();
    if (run(posdb + " dump " + data + " " + index + " " + text.string() + " > /dev/null") != 0) return false;
    std::ifstream in(text);
    std::stringstream edited;
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        if (line.rfind("001601", 0) == 0) {
            const std::size_t tab = line.rfind('\t');
            std::string bytes;
            if (!tools::unescape_bytes(line.substr(tab + 1), &bytes)) return false;
            put_word(bytes, 208, 1);
            put_word(bytes, 210, 300);
            line = line.substr(0, tab + 1) + tools::escape_bytes(bytes);
            found = true;
        }
        edited << line << "\n";
    }
    in.close();
    std::ofstream(text) << edited.str();
    // The tool builds a data base anew only: under new names, then put in place of the old.
    if (!found ||
        run(posdb + " load " + text.string() + " " + data + ".new " + index + ".new > /dev/null") != 0) {
        return false;
    }
    std::error_code e1, e2;
    fsys::rename(data + ".new", data, e1);
    fsys::rename(index + ".new", index, e2);
    return !e1 && !e2;
}

// ORDER.QUE's header as the last closing (14 March 2001 at 03:00) left it.
bool set_last_closing(const fsys::path& queue) {
    std::fstream f(queue, std::ios::in | std::ios::out | std::ios::binary);
    if (!f) return false;
    f.seekp(80);
    f.write("0314010300", 10);
    return static_cast<bool>(f);
}

using ClosingNextDayOnX = PelmoraOnDemoSite;

TEST_F(ClosingNextDayOnX, AServerSignsOnAndOpensAnOrderAfterTheAutomaticClosing) {
    ts.stop();
    // The file server ends with its terminal server, closing the data base first.
    ASSERT_TRUE(
        testsupport::poll_for([] { return !platform::SingleInstance::is_held("OnlyOneTKV_FS"); }, 90000));
    ASSERT_TRUE(switch_automatic_closing_on(pos_dir)) << "the data base was not changed";
    ASSERT_TRUE(set_last_closing(find_without_case(pos_dir, "ORDER.QUE")));
    ASSERT_TRUE(start_terminal_server(true, {"POS_FAKE_TIME=2001-03-15 03:00:00"}));
    const std::string fs_up = "TKV_FS: site up, data base open and registered with TKV_TS\n";
    ASSERT_TRUE(testsupport::poll_for([&] { return occurrences(console(), fs_up) >= 2; }, 90000))
        << diagnostics();
    // The closing: the day's queue archived, the demo's closing program run in C:\Pos.
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            return fsys::exists(find_without_case(pos_dir, "Order1.que")) && closing_program_ran(pos_dir);
        },
        90000))
        << diagnostics();
    EXPECT_TRUE(fsys::exists(find_without_case(pos_dir, "RP050315")));

    const SaleScript s{"1001", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, s)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, s)) << diagnostics();
    keep_screenshot("pelmora_x_closing_next_day_order");
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, s)) << diagnostics();
    const auto orders = orders_once_posted(", 1 line\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    EXPECT_EQ(orders[0].lines.size(), 1u);
}

}  // namespace
}  // namespace pos::xtest
