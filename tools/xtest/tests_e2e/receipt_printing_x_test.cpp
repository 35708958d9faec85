// Receipts on terminal 4's printer (the printer simulator's receipt printer, type 13, on COM3) as
// a person at the terminal asks for them: an order of three items sent, then in the next order
// *Dup prints the previous order again, *CUT cuts the paper, and with the paper taken away *Dup
// says "Printer Not Ready !!" once and prints again once the paper is back. Pictures are kept as
// pelmora_x_receipt_*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "tools/printersim/receipt_decoder.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr int kPrintLimitMs = 60000;
constexpr int kReceiptType = 13;

bool touch_caption(TouchDriver& d, const std::string& caption) {
    const auto screen = d.wait_for([&](const TouchMap& m) { return m.key(caption) != nullptr; });
    return screen && d.touch(*screen->key(caption));
}

class ReceiptsOnTerminal4 : public PelmoraOnDemoSite {
  protected:
    // The duplicate ends the order it was asked from: each step signs on and opens one of its own.
    bool open_empty_order(const std::string& number) {
        const SaleScript s{"1001", number, {"CLASSIC"}, "Send"};
        return driver->wait_for(waits_for_sign_on) && sign_on(*driver, s) && open_order(*driver, s);
    }
    // An order of one CLASSIC sent: the previous order of the next *Dup (a duplicate takes the
    // previous order's lines with it).
    bool send_classic(const std::string& number) {
        const SaleScript s{"1001", number, {"CLASSIC"}, "Send"};
        return open_empty_order(number) && ring_items(*driver, s) && send_order(*driver, s);
    }
    std::string tape() { return receipt_printer->received(0); }
    int cuts() { return tools::count_receipt_cuts(tape(), kReceiptType); }
    // The bytes since `from` once the printer has cut `cuts_wanted` times in all.
    std::string printed_since(std::size_t from, int cuts_wanted) {
        if (!testsupport::poll_for([&] { return cuts() >= cuts_wanted; }, kPrintLimitMs)) return "(no cut)";
        return tape().substr(from);
    }
};

std::string shown(const std::string& bytes) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\n') out += "<LF>\n";
        else if (c >= 32 && c < 127) out += static_cast<char>(c);
        else out += std::string("<") + kHex[c >> 4] + kHex[c & 15] + ">";
    }
    return out;
}

// The type 13 tape of the previous order's duplicate, written from the printer's control bytes:
// the printer reset of the run's first header, the location line in double size (the site's name),
// the header texts (the site's address at column 8 of their lines) and a blank line, the store line
// (its date and time masked), the order line (the header's record in ORDER.QUE: 2, right after the
// file's own record 1: opening a new order writes nothing else), the duplicate banner (message 247
// is blank on the demo site), each item with its quantity line (description mode 0: the long description and
// columns 65-69 below it), the subtotal, the tax and the total (CLASSIC 8.95 + CHEESE 9.50 + BACON
// 10.50 = 28.95; the tax of 8.25 %, 2.388375 -> 2.39; 31.34), the words line "Balance Due" in double size, the savings
// section's blank line, the site's receipt message (TRAILER.DOC: each of its lines printed with the
// carriage return that ends it) and the feed-and-cut.
std::string duplicate_tape() {
    const std::string CRLF = "\r\n", ESC = "\x1b", SI = "\x0f";
    auto sp = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
    auto b = [](int c) { return std::string(1, static_cast<char>(c)); };
    const std::string stars(40, '*');  // the banner's first and last line
    auto item = [&](const std::string& name, const std::string& amount) {
        return CRLF + "t  " + name + sp(28 - static_cast<int>(name.size())) + sp(8 - static_cast<int>(amount.size())) +
               amount + " " + CRLF + sp(11) + "1.00" + sp(25);
    };
    return ESC + "@" + ESC + "@" + ESC + "@" + CRLF + " " +                                              //
           ESC + "R" + b(8) + ESC + "t" + b(1) + ESC + "!" + b(0x30) + "DEMO BISTRO        " +           //
           ESC + "!" + b(0) + ESC + "!" + b(0) + ESC + "!" + b(0) +                                      //
           CRLF + sp(7) + "12 HARBOUR ROAD" + sp(18) + CRLF + sp(7) + "PORTSEA" + sp(26) + CRLF + " " +  //
           CRLF + SI + "SMITH  1001  Ck#1 Gs    MM/DD/YY  HH:MM" +                                       //
           CRLF + "======== Order# " + ESC + "!" + b(0x20) + "000021" + ESC + "!" + b(0) + sp(8) + "0002" +
           CRLF + stars + CRLF + " ********* DUPLICATE   Receipt001****** " + CRLF + stars +  //
           item("CLASSIC BURGER", "8.95") + item("CHEESEBURGER", "9.50") + item("BACON BURGER", "10.50") +
           CRLF + sp(14) + "Subtotal    " + sp(5) + "   28.95" + " " +                               //
           CRLF + sp(14) + "Tax         " + sp(5) + "    2.39" + " " +                               //
           CRLF + sp(14) + "   TOTAL    " + sp(5) + "   31.34" + " " + CRLF + " " +                  //
           CRLF + sp(40) + ESC + "!" + b(0x30) + CRLF + "Balance Due    31.34" + ESC + "!" + b(0) +  //
           CRLF + SI + CRLF + " " +                                                                    //
           CRLF + "THANK YOU FOR DINING WITH US\r" + CRLF + "PLEASE COME AGAIN\r" +                      //
           ESC + "d" + b(5) + ESC + "m";
}

std::string masked(std::string tape) {
    static const std::regex kDateTime("[0-9][0-9]/[0-9][0-9]/[0-9][0-9]  [0-9][0-9]:[0-9][0-9]");
    return std::regex_replace(tape, kDateTime, "MM/DD/YY  HH:MM");
}

TEST_F(ReceiptsOnTerminal4, DupPrintsThePreviousOrderCutCutsAndPaperOutSaysSoOnce) {
    const SaleScript first{"1001", "21", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
    ASSERT_TRUE(start_order(first)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, first)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, first)) << diagnostics();
    ASSERT_EQ(orders_once_posted(", 3 lines\n").size(), 1u) << console();

    // A new order, still empty: *Dup prints the order sent before.
    ASSERT_TRUE(open_empty_order("22")) << diagnostics();
    std::size_t before = tape().size();
    int cuts_before = cuts();
    ASSERT_TRUE(touch_caption(*driver, "*Dup")) << driver->describe_map();
    const std::string dup = printed_since(before, cuts_before + 1);
    keep_screenshot("pelmora_x_receipt_dup");
    EXPECT_EQ(shown(masked(dup)), shown(duplicate_tape()));
    EXPECT_EQ(cuts(), cuts_before + 1) << shown(dup);
    // The decoded duplicate, as the simulator shows it, kept for a person to read.
    const std::filesystem::path kept = testsupport::built_path("test-artifacts") / "receipts";
    std::filesystem::create_directories(kept);
    std::ofstream(kept / "receipt_x_duplicate.txt") << masked(receipt_tape());

    // The paper taken away: *Dup says "Printer Not Ready !!" in a box.
    receipt_printer->set_ready(0, false);
    ASSERT_TRUE(send_classic("23")) << diagnostics();
    ASSERT_TRUE(open_empty_order("24")) << diagnostics();
    ASSERT_TRUE(touch_caption(*driver, "*Dup")) << driver->describe_map();
    const auto box = driver->wait_for([](const TouchMap& m) { return load_box_shown(m); });
    ASSERT_TRUE(box) << driver->describe_map();
    keep_screenshot("pelmora_x_receipt_printer_not_ready");
    ASSERT_TRUE(driver->touch(*box->button("OK")));
    // The box's text is in its picture; line 1 says it too once the box is gone.
    EXPECT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "Printer Not Ready !!"); }))
        << driver->describe_map();

    // Once: the next duplicate while the paper is still out shows no box, only line 1.
    ASSERT_TRUE(send_classic("25")) << diagnostics();
    ASSERT_TRUE(open_empty_order("26")) << diagnostics();
    const auto order = driver->wait_for([](const TouchMap& m) { return m.key("*Dup") != nullptr; });
    ASSERT_TRUE(order && driver->touch(*order->key("*Dup"))) << driver->describe_map();
    // The duplicate done, the order ends at the sign-on; a box would stand before it.
    const auto again = driver->wait_for_change(
        order->generation, [](const TouchMap& m) { return load_box_shown(m) || waits_for_sign_on(m); });
    ASSERT_TRUE(again) << driver->describe_map();
    keep_screenshot("pelmora_x_receipt_paper_still_out");
    EXPECT_FALSE(load_box_shown(*again)) << driver->describe_map();
    EXPECT_EQ(cuts(), cuts_before + 1) << "nothing printed without paper";

    // The paper back: the next duplicate prints, and ends with its cut.
    receipt_printer->set_ready(0, true);
    ASSERT_TRUE(send_classic("27")) << diagnostics();
    ASSERT_TRUE(open_empty_order("28")) << diagnostics();
    const std::size_t resumed = tape().size();
    ASSERT_TRUE(touch_caption(*driver, "*Dup")) << driver->describe_map();
    const std::string after = printed_since(resumed, cuts_before + 2);
    keep_screenshot("pelmora_x_receipt_paper_back");
    // CLASSIC 8.95 and its tax, 0.738375 -> 0.74: 9.69.
    EXPECT_NE(after.find("Tax         " + std::string(5, ' ') + "     .74"), std::string::npos) << shown(after);
    EXPECT_NE(after.find("   TOTAL    " + std::string(5, ' ') + "    9.69"), std::string::npos) << shown(after);

    // *CUT (last: the key stays on the check as a line, and a check with lines has no *Dup): the
    // type's key cut, LF ESC m, and nothing else.
    ASSERT_TRUE(open_empty_order("29")) << diagnostics();
    before = tape().size();
    ASSERT_TRUE(touch_caption(*driver, "*CUT")) << driver->describe_map();
    EXPECT_EQ(shown(printed_since(before, cuts_before + 3)), shown("\n\x1bm"));
    keep_screenshot("pelmora_x_receipt_cut");
}

// A sale paid in cash prints its receipt when the check closes: the items, the subtotal, the tax
// and the total, the cash line and the change, then the cut. CLASSIC 8.95 + CHEESE 9.50 = 18.45;
// the tax of 8.25 %, 1.522125 -> 1.52; due 19.97; the guest's 25.00 leaves 5.03 change.
TEST_F(ReceiptsOnTerminal4, ACashTenderPrintsTheReceipt) {
    const SaleScript s{"1001", "31", {"CLASSIC", "CHEESE"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    const std::size_t before = tape().size();
    const int cuts_before = cuts();
    ASSERT_TRUE(touch_caption(*driver, "TOTAL")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due    19.97") && m.key("CASH") != nullptr;
    })) << driver->describe_map();
    ASSERT_TRUE(driver->type("2500"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("2500") != std::string::npos;
    })) << driver->describe_map();
    ASSERT_TRUE(touch_caption(*driver, "CASH")) << driver->describe_map();
    const std::string receipt = printed_since(before, cuts_before + 1);
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << driver->describe_map();
    keep_screenshot("pelmora_x_receipt_cash_tender");
    const std::string sp5(5, ' ');
    for (const std::string& text :
         {std::string("CLASSIC BURGER"), std::string("CHEESEBURGER"), std::string("8.95"), std::string("9.50"),
          "Subtotal    " + sp5 + "   18.45", "Tax         " + sp5 + "    1.52", "   TOTAL    " + sp5 + "   19.97",
          std::string("25.00"), std::string("Cash CHANGE     5.03")})
        EXPECT_NE(receipt.find(text), std::string::npos) << text << "\n" << shown(receipt);
    EXPECT_EQ(cuts(), cuts_before + 1) << shown(receipt);
    const std::filesystem::path kept = testsupport::built_path("test-artifacts") / "receipts";
    std::filesystem::create_directories(kept);
    std::ofstream(kept / "receipt_x_cash_tender.txt") << shown(receipt);
}

// The receipt of an order that took in another's lines by a transfer: order 16 (CLASSIC 8.95,
// CHEESE 9.50) sent, marked on the transfer screen to go into 50, accepted when 50 is opened and
// paid there in cash. The moved lines print as sold: 18.45, tax 8.25 %, 1.522125 -> 1.52, due
// 19.97; 25.00 leaves 5.03. (They carry 16 in their columns 103-108; the
// receipt took its last digit for a void and printed both "*VOID*" with a minus sign.)
TEST_F(ReceiptsOnTerminal4, LinesMovedInByATransferPrintAsSold) {
    const SaleScript sixteen{"1001", "16", {"CLASSIC", "CHEESE"}, "Send"};
    ASSERT_TRUE(start_order(sixteen)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sixteen)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, sixteen)) << diagnostics();
    ASSERT_EQ(orders_once_posted("order 000016 posted from terminal 4, 2 lines\n").size(), 1u) << console();

    // At the order number: Function, "9 Transfrs", "AddNew Trs", 16 and 50.
    auto type_number = [&](const std::string& digits, const std::string& shown) {
        return driver->type(digits) && driver->wait_for([&](const TouchMap& m) {
                   return field_caption(m, top_view::kPromptLine).find(shown) != std::string::npos;
               }) && driver->touch_button("Enter");
    };
    auto prompt_says = [&](const std::string& text) {
        return driver->wait_for([&](const TouchMap& m) {
            return field_caption(m, top_view::kPromptLine).find(text) != std::string::npos;
        }).has_value();
    };
    ASSERT_TRUE(sign_on(*driver, sixteen)) << diagnostics();
    ASSERT_TRUE(touch_caption(*driver, "Function")) << diagnostics();
    ASSERT_TRUE(touch_caption(*driver, "9 Transfrs")) << diagnostics();
    ASSERT_TRUE(touch_caption(*driver, "AddNew Trs")) << diagnostics();
    ASSERT_TRUE(prompt_says("Order# to transfer")) << diagnostics();
    ASSERT_TRUE(type_number("16", "16")) << diagnostics();
    ASSERT_TRUE(prompt_says("Enter Transfer-> Order#")) << diagnostics();
    ASSERT_TRUE(type_number("50", "50")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kLine4).find("Transfer From  000016") != std::string::npos &&
               m.key("AddNew Trs") != nullptr;
    })) << diagnostics();
    ASSERT_TRUE(touch_caption(*driver, "CLEAR")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "Enter  Order #"); }))
        << diagnostics();
    ASSERT_TRUE(type_number("50", "50????")) << diagnostics();
    ASSERT_TRUE(touch_caption(*driver, "Accept Trs")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Item Entry") && m.key("CLASSIC") != nullptr && order_list_lines(m).size() == 2;
    })) << diagnostics();
    keep_screenshot("pelmora_x_receipt_transfer_accepted");

    const std::size_t before = tape().size();
    const int cuts_before = cuts();
    ASSERT_TRUE(touch_caption(*driver, "TOTAL")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due    19.97") && m.key("CASH") != nullptr;
    })) << driver->describe_map();
    ASSERT_TRUE(driver->type("2500"));
    ASSERT_TRUE(prompt_says("2500")) << driver->describe_map();
    ASSERT_TRUE(touch_caption(*driver, "CASH")) << driver->describe_map();
    const std::string receipt = printed_since(before, cuts_before + 1);
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << driver->describe_map();
    keep_screenshot("pelmora_x_receipt_transfer_paid");
    const std::string sp5(5, ' ');
    // Each item at column 4 with its amount at 32-39 and a blank in 40; its quantity line below.
    auto item = [](const std::string& name, const std::string& amount) {
        return "t  " + name + std::string(28 - name.size() + 8 - amount.size(), ' ') + amount + " \r\n";
    };
    for (const std::string& text :
         {item("CLASSIC BURGER", "8.95"), item("CHEESEBURGER", "9.50"), "Subtotal    " + sp5 + "   18.45",
          "Tax         " + sp5 + "    1.52", "   TOTAL    " + sp5 + "   19.97", std::string("Cash CHANGE     5.03")})
        EXPECT_NE(receipt.find(text), std::string::npos) << text << "\n" << shown(receipt);
    EXPECT_EQ(receipt.find("*VOID*"), std::string::npos) << shown(receipt);
    const std::filesystem::path kept = testsupport::built_path("test-artifacts") / "receipts";
    std::filesystem::create_directories(kept);
    std::ofstream(kept / "receipt_x_transferred_order.txt") << shown(receipt);
}

// FISH SANDWICH with BACON (1.00) and CHEESE (0.75) from its modifier page, paid in cash: the
// receipt prints the item's name once and each modifier by its own name and price, as the kitchen
// ticket does. 9.95 + 1.00 + 0.75 = 11.70; tax 8.25 %, 0.96525 -> 0.97; due 12.67; 20.00 leaves
// 7.33. (Each modifier line printed "FISH SANDWICH".)
TEST_F(ReceiptsOnTerminal4, AModifierPrintsByItsOwnName) {
    const SaleScript s{"1001", "33", {"FISH"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(touch_caption(*driver, "FISH")) << diagnostics();
    for (const char* modifier : {"BACON", "CHEESE"}) {
        SCOPED_TRACE(modifier);
        const auto page = driver->wait_for([](const TouchMap& m) {
            return m.key("ONION") != nullptr && m.key("BACON") != nullptr && m.key("CLASSIC") == nullptr;
        });
        ASSERT_TRUE(page) << diagnostics();
        const std::size_t rows = order_list_lines(*page).size();
        ASSERT_TRUE(driver->touch(*page->key(modifier)));
        ASSERT_TRUE(driver->wait_for([&](const TouchMap& m) { return order_list_lines(m).size() > rows; }))
            << diagnostics();
    }
    ASSERT_TRUE(driver->press_key("Return"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return m.key("CLASSIC") != nullptr && order_list_lines(m).size() == 3;
    })) << diagnostics();

    const std::size_t before = tape().size();
    const int cuts_before = cuts();
    ASSERT_TRUE(touch_caption(*driver, "TOTAL")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due    12.67") && m.key("CASH") != nullptr;
    })) << driver->describe_map();
    ASSERT_TRUE(driver->type("2000"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("2000") != std::string::npos;
    })) << driver->describe_map();
    ASSERT_TRUE(touch_caption(*driver, "CASH")) << driver->describe_map();
    const std::string receipt = printed_since(before, cuts_before + 1);
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << driver->describe_map();
    keep_screenshot("pelmora_x_receipt_modifiers_paid");
    const std::string sp5(5, ' ');
    // The item's long description at column 4, its amount with its modifiers at 32-39; each
    // modifier's name and price (check-line columns 45-64) at 12-31.
    for (const std::string& text :
         {"\r\nt  FISH SANDWICH" + std::string(15, ' ') + "   11.70 \r\n",
          "\r\n" + std::string(12, ' ') + "BACON     1.00$" + std::string(13, ' ') + "\r\n",
          "\r\n" + std::string(12, ' ') + "CHEESE     .75$" + std::string(13, ' ') + "\r\n",
          "Tax         " + sp5 + "     .97", "   TOTAL    " + sp5 + "   12.67", std::string("Cash CHANGE     7.33")})
        EXPECT_NE(receipt.find(text), std::string::npos) << text << "\n" << shown(receipt);
    EXPECT_EQ(receipt.find("FISH SANDWICH"), receipt.rfind("FISH SANDWICH")) << shown(receipt);
    const std::filesystem::path kept = testsupport::built_path("test-artifacts") / "receipts";
    std::filesystem::create_directories(kept);
    std::ofstream(kept / "receipt_x_modifiers.txt") << shown(receipt);
}

}  // namespace
}  // namespace pos::xtest
