// The folio printed on terminal 4 of the demo site, on the real Pelmora under an X server of its
// own with the printer simulator's receipt printer on COM3: order 41 with three items rung by
// touch, the folio key on the burgers page's other half, the client account 7002 typed at the
// client prompt, and the invoice form on the printer. Pictures: pelmora_x_folio_*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr int kPrintLimitMs = 60000;
constexpr int kPageKey = 1020;  // " ---->>>  ": the page's other half

const MapTarget* folio_key(const TouchMap& m) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "button" && t.enabled && t.caption.find("*Mxc") != std::string::npos) return &t;
    return nullptr;
}

std::string shown(const std::string& bytes) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\n')
            out += "<LF>\n";
        else if (c >= 32 && c < 127)
            out += static_cast<char>(c);
        else
            out += std::string("<") + kHex[c >> 4] + kHex[c & 15] + ">";
    }
    return out;
}

// The day's date and the time on the form, which the run decides.
std::string masked(std::string tape) {
    static const std::regex kDate(" [0-9][0-9]  [0-9][0-9]  [0-9][0-9]\r");
    static const std::regex kDateTime("[0-9][0-9]/[0-9][0-9]/[0-9][0-9]  [0-9][0-9]:[0-9][0-9]");
    tape = std::regex_replace(tape, kDate, " DD  MM  YY\r");
    return std::regex_replace(tape, kDateTime, "MM/DD/YY  HH:MM");
}

// The form as the Parts lay it out, type 13 on the demo site (no words: the site's words switch is
// off; no folio number: its folio switch is off): ESC 'P', the feed of 4, the order's date day
// first at 31, 35 and 39, the feed of 2, client 7002's four lines at column 8, the feed of 5, the
// store line (check reference, server 1001, check digit, the order's date and time), the order
// line (message 493's first 16 characters, the order number between the wide and narrow bytes,
// then columns 29-40 with the stamp at 37-40: the demo's message 493 is 20 characters), the three
// items' long descriptions, 8 characters at column 4, with their amounts at 32-39, 27 blank lines (30 - 3),
// one blank line and the net 28.95 (CLASSIC 8.95 + CHEESE 9.50 + BACON 10.50), the tax 2.39 (8.25
// %: 2.388375) and the total 31.34 at 32-40, the feeds of 9 and 4.
std::string folio_tape(const std::string& stamp) {
    const std::string CRLF = "\r\n", ESC = "\x1b";
    auto sp = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
    auto pad = [&](const std::string& s, int n) { return s + sp(n - static_cast<int>(s.size())); };
    auto item = [&](const std::string& name, const std::string& amount) {
        return CRLF + sp(3) + pad(name, 28) + sp(8 - static_cast<int>(amount.size())) + amount + " ";
    };
    std::string t = ESC + "P" + CRLF + "\r\n\n\n" + CRLF + sp(30) + "DD  MM  YY" + CRLF + "\r\n";
    for (const char* line : {"QUAYSIDE CAFE", "9 PIER STREET", "PORTSEA", "WEEKLY STATEMENT"})
        t += CRLF + sp(7) + pad(line, 24) + sp(9);
    t += CRLF + "\r\n\n\n\n";
    t += CRLF + " SMITH  1001  Ck#1 Gs    MM/DD/YY  HH:MM";
    t += CRLF + "======== Order# " + ESC + "! " + "000041" + ESC + std::string("!\0", 2) + sp(8) + stamp;
    t += item("CLASSIC", "8.95") + item("CHEESEBU", "9.50") + item("BACON BU", "10.50");
    for (int i = 0; i < 28; ++i) t += CRLF + " ";
    t += CRLF + sp(31) + "    28.95" + CRLF + sp(31) + "     2.39" + CRLF + sp(31) + "    31.34";
    t += CRLF + "\r\n\n\n\n\n\n\n\n" + CRLF + "\r\n\n\n";
    return t;
}

class FolioOnTerminal4 : public SharedDemoSite {
  protected:
    std::string tape() { return receipt_printer->received(0); }
    std::optional<TouchMap> touch_page_key(const std::function<bool(const TouchMap&)>& after) {
        const auto before = driver->wait_for([](const TouchMap& m) { return m.key("Send") != nullptr; });
        if (!before) return std::nullopt;
        const MapTarget* page_key = nullptr;
        for (const MapTarget& t : before->targets)
            if (t.kind == "button" && t.id == kPageKey && t.enabled &&
                (!page_key || t.rect.left() < page_key->rect.left()))
                page_key = &t;
        if (!page_key || !driver->touch(*page_key)) return std::nullopt;
        return driver->wait_for_change(before->generation, after);
    }
};

TEST_F(FolioOnTerminal4, TheFolioKeyPrintsTheCheckOnTheInvoiceFormForTheClientAccount) {
    const SaleScript s{"1001", "41", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    const std::size_t before = tape().size();

    const auto page = touch_page_key([](const TouchMap& m) { return folio_key(m) != nullptr; });
    ASSERT_TRUE(page) << diagnostics();
    keep_screenshot("pelmora_x_folio_key");
    ASSERT_TRUE(driver->touch(*folio_key(*page))) << diagnostics();

    // The client prompt first; the account 7002 needs no option.
    const auto asked = driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("Client Acct or Swipe") != std::string::npos;
    });
    keep_screenshot("pelmora_x_folio_client_prompt");
    ASSERT_TRUE(asked) << driver->describe_map();
    ASSERT_TRUE(driver->type("7002\r"));

    const std::string end = "\r\n\r\n\n\n\n\n\n\n\n\r\n\r\n\n\n";
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            const std::string t = tape();
            return t.size() >= before + end.size() && t.compare(t.size() - end.size(), end.size(), end) == 0;
        },
        kPrintLimitMs))
        << shown(tape().substr(before));
    keep_screenshot("pelmora_x_folio_printed");
    const std::string folio = masked(tape().substr(before));
    // The stamp is the order's place in the site's order queue: the four characters before the
    // first item line.
    const std::size_t first_item = folio.find("\r\n   CLASSIC");
    ASSERT_NE(first_item, std::string::npos) << shown(folio);
    EXPECT_EQ(shown(folio), shown(folio_tape(folio.substr(first_item - 4, 4))));
    const std::filesystem::path kept = testsupport::built_path("test-artifacts") / "receipts";
    std::filesystem::create_directories(kept);
    std::ofstream(kept / "folio_x_three_items.txt") << shown(folio);
}

}  // namespace
}  // namespace pos::xtest
