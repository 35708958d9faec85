// Items typed and quantities given on terminal 4 of the demo site as a person does it, on the
// real Pelmora under an X server of its own: item codes of every group typed digit by digit and
// Enter, a quantity typed before a preset key with and without the at sign, and the first
// sign-on after a start. Each step waits until the screen shows it was taken; pictures of the
// screen are kept as pelmora_x_keys_*.png.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

using top_view::kLine1;
using top_view::kLine2;
using top_view::kPromptLine;
constexpr char kOrderPrompt[] = "Enter  Order #";
constexpr char kIdleSignOff[] = "No Order # in 15 s: signed off";

// The sign-on dialog's field of the typed code: how many characters it shows, each a mask; -1
// when it shows a digit or is not there.
int code_masks_shown(const TouchMap& m) {
    constexpr int kTypedCodeField = 1262;
    const MapTarget* f = m.edit_with_id(kTypedCodeField);
    if (!f || f->window != kSignOnDialog) return -1;
    int shown = 0;
    for (char c : f->caption) {
        if (c >= '0' && c <= '9') return -1;
        shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // a character's first byte in UTF-8
    }
    return shown;
}

bool prompt_shows(const TouchMap& m, const std::string& text) {
    return field_caption(m, kPromptLine).find(text) != std::string::npos;
}

// The cases share a site (each its own order), but for the first sign-on after a start.
class ItemEntryOnX : public SharedDemoSite {
  public:
    static void SetUpTestSuite() { share_site({"TheFirstSignOnAfterAStartHolds"}); }

  protected:
    // The start-up's box to type at: the receipt printer is out of paper.
    ItemEntryOnX() { receipt_paper = false; }

    // Signed on as 1001 through the sign-on dialog, with the order of this number open: the
    // preset page shows.
    bool order_open(const std::string& number) {
        const SaleScript s{"1001", number, {"CLASSIC"}, "Send"};
        return start_order(s);
    }

    bool enter() { return x.xdotool({"key", "Return"}).first == 0; }

    // The code typed a digit at a time, each digit waited for on the prompt line over the code's
    // mask; false when a digit did not show so. The first digit waits for the empty mask, as a
    // person waits for the entry to be ready: keys typed ahead of an alarm message are dropped.
    bool type_code(const std::string& code) {
        if (!driver->wait_for([](const TouchMap& m) { return field_caption(m, kPromptLine).rfind("xxxxx", 0) == 0; }))
            return false;
        for (std::size_t n = 1; n <= code.size(); ++n) {
            if (!driver->type(code.substr(n - 1, 1))) return false;
            const std::string shown =
                n <= 5 ? code.substr(0, n) + std::string(5 - n, 'x') : code.substr(0, n);
            if (!driver->wait_for(
                    [&](const TouchMap& m) { return field_caption(m, kPromptLine).rfind(shown, 0) == 0; }))
                return false;
        }
        return true;
    }

    std::size_t lines_now() {
        const auto m = driver->wait_for([](const TouchMap&) { return true; });
        return m ? order_list_lines(*m).size() : 0;
    }

    // The order line list once it has more than `before` lines; its last line.
    std::optional<std::string> next_line(std::size_t before) {
        const auto m =
            driver->wait_for([&](const TouchMap& x) { return order_list_lines(x).size() > before; });
        if (!m) return std::nullopt;
        return order_list_lines(*m).back();
    }

    // Sends the order and reads its item lines back from ORDER.QUE.
    std::vector<std::string> send_and_read_back(std::size_t lines) {
        const SaleScript s{"1001", "12", {"CLASSIC"}, "Send"};
        if (!send_order(*driver, s)) return {};
        const std::vector<QueuedOrder> orders = orders_once_posted(", " + std::to_string(lines) + " lines\n");
        return orders.size() == 1 ? orders[0].lines : std::vector<std::string>{};
    }
};

// Codes typed on the keyboard with Enter ring exactly their items, in every group of the menu,
// and the prompt line shows the digits as they are typed; codes of four and six digits ring no
// item and say so. The order posts with the typed items.
TEST_F(ItemEntryOnX, TypedCodesOfEveryGroupRingExactlyTheirItems) {
    ASSERT_TRUE(order_open("12")) << diagnostics();
    struct Row {
        const char* code;
        const char* name;
        const char* amount;
    } rows[] = {
        {"11001", "CLASSIC", "8.95"},   {"11005", "CHICKEN", "9.25"},  {"21001", "MARGHER", "11.00"},
        {"21003", "HAWAIIAN", "12.50"}, {"31001", "CAESAR", "8.50"},   {"41001", "FRIES", "3.50"},
        {"51012", "SHAKE", "4.95"},     {"61008", "FRUITCUP", "3.95"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        const std::size_t before = lines_now();
        ASSERT_TRUE(type_code(r.code)) << diagnostics();
        ASSERT_TRUE(enter());
        const auto line = next_line(before);
        ASSERT_TRUE(line) << diagnostics();
        EXPECT_NE(line->find(r.code), std::string::npos) << *line;
        EXPECT_NE(line->find(r.name), std::string::npos) << *line;
        EXPECT_NE(line->find(r.amount), std::string::npos) << *line;
        keep_screenshot(std::string("pelmora_x_keys_typed_") + r.code);
    }
    // Four and six digits: no item of the menu; a line rung between them clears line 1.
    // Each refusal is followed by an item not rung yet: terminal 4 combines a repeated item into
    // its earlier line.
    const std::vector<std::string> after_refusal = {"11002", "11003"};
    for (const std::string typed : {"2100", "210011"}) {
        SCOPED_TRACE(typed);
        const std::string next_code = after_refusal[typed.size() == 4 ? 0 : 1];
        const std::size_t before = lines_now();
        ASSERT_TRUE(type_code(typed)) << diagnostics();
        ASSERT_TRUE(enter());
        ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
            return field_caption(m, kLine1).find("PLUcode not in table") != std::string::npos;
        })) << diagnostics();
        keep_screenshot("pelmora_x_keys_refused_" + typed);
        EXPECT_EQ(lines_now(), before);
        ASSERT_TRUE(type_code(next_code)) << diagnostics();
        ASSERT_TRUE(enter());
        ASSERT_TRUE(next_line(before)) << diagnostics();
        ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
            return field_caption(m, kLine1).find("PLUcode not in table") == std::string::npos;
        })) << diagnostics();
    }
    const std::vector<std::string> posted = send_and_read_back(std::size(rows) + 2);
    ASSERT_EQ(posted.size(), std::size(rows) + 2) << console();
    // The send sorts the combining terminal's check by item number.
    std::vector<std::string> rung(after_refusal);
    for (const Row& r : rows) rung.push_back(r.code);
    std::sort(rung.begin(), rung.end());
    std::vector<std::string> codes;
    for (const std::string& l : posted) codes.push_back(l.substr(30, 5));
    EXPECT_EQ(codes, rung);
}

// Digits typed and then a preset key touched ring the preset's item that many times, with the at
// sign between them or without; the order line shows the quantity and ORDER.QUE holds it.
TEST_F(ItemEntryOnX, AQuantityTypedBeforeAPresetRingsThatQuantity) {
    ASSERT_TRUE(order_open("13")) << diagnostics();
    ASSERT_TRUE(type_code("2"));
    const auto page = driver->wait_for([](const TouchMap& m) { return m.key("CLASSIC") != nullptr; });
    ASSERT_TRUE(page && driver->touch(*page->key("CLASSIC")));
    const auto first = next_line(0);
    ASSERT_TRUE(first) << diagnostics();
    EXPECT_NE(first->find("CLASSIC"), std::string::npos) << *first;
    EXPECT_NE(first->find("2.0"), std::string::npos) << *first;
    EXPECT_NE(first->find("17.90"), std::string::npos) << *first;

    ASSERT_TRUE(type_code("3"));
    const auto at = driver->wait_for([](const TouchMap& m) { return m.key("@") != nullptr; });
    ASSERT_TRUE(at && driver->touch(*at->key("@")));
    const auto kept =
        driver->wait_for([](const TouchMap& m) { return field_caption(m, kLine1).rfind("3 @", 0) == 0; });
    ASSERT_TRUE(kept) << diagnostics();
    keep_screenshot("pelmora_x_keys_quantity_at");
    ASSERT_TRUE(driver->touch(*kept->key("CHICKEN")));
    const auto second = next_line(1);
    ASSERT_TRUE(second) << diagnostics();
    EXPECT_NE(second->find("CHICKEN"), std::string::npos) << *second;
    EXPECT_NE(second->find("3.0"), std::string::npos) << *second;
    EXPECT_NE(second->find("27.75"), std::string::npos) << *second;
    keep_screenshot("pelmora_x_keys_quantity_lines");

    const std::vector<std::string> posted = send_and_read_back(2);
    ASSERT_EQ(posted.size(), 2u) << console();
    EXPECT_EQ(posted[0].substr(30, 5), "11001");
    EXPECT_EQ(posted[0].substr(60, 8), "    2.00");
    EXPECT_EQ(posted[1].substr(30, 5), "11005");
    EXPECT_EQ(posted[1].substr(60, 8), "    3.00");
}

// The first sign-on after a start: a number typed while the program load still asks to
// acknowledge its printer is kept: the sign-on dialog opens with it in its code field (unseen),
// OK signs on with it, and nothing of it reaches the order number prompt. After the key screen's
// sign-on wait (the dialog cancelled) is left alone for 30 s, four digits sign on, and the order
// number prompt then stays until its own wait ends, when the sign-on comes back with line 1
// saying why.
TEST_F(ItemEntryOnX, TheFirstSignOnAfterAStartHolds) {
    start_pelmora();
    // The number typed while the load's first box waits, then the box acknowledged as every box of
    // the load is (its OK touched once, and its going waited for: touched again, the dialog that
    // opens under the finger would take the touch). More boxes may come; the number is kept through
    // them and waits in the dialog's code field, four masks: OK alone signs on.
    bool typed = false;
    ASSERT_TRUE(after_load(*driver, [&](int box) {
        if (box != 0) return;
        typed = driver->type("1001");
        keep_screenshot("pelmora_x_keys_typed_in_load");
    })) << diagnostics();
    ASSERT_TRUE(typed) << "no box of the load to type at";
    const auto dialog = driver->wait_for(
        [](const TouchMap& m) { return sign_on_dialog_shown(m) && code_masks_shown(m) == 4; });
    ASSERT_TRUE(dialog) << diagnostics();
    keep_screenshot("pelmora_x_keys_dialog_with_typed_number");
    ASSERT_TRUE(driver->touch(*dialog->button("OK", kSignOnDialog)));
    const auto signed_on = past_picture_banner(*driver, [](const TouchMap& m) {
        return m.shows_window(kFrameWindow) && prompt_shows(m, kOrderPrompt) &&
               field_caption(m, kLine2).rfind("1001 SMITH", 0) == 0;
    });
    ASSERT_TRUE(signed_on) << diagnostics();
    keep_screenshot("pelmora_x_keys_signed_on_from_load");
    EXPECT_TRUE(prompt_shows(*signed_on, std::string("?????? ") + kOrderPrompt))
        << field_caption(*signed_on, kPromptLine);

    // CLEAR on the empty order number signs off; the sign-on dialog is cancelled and the key
    // screen's sign-on wait is then left alone.
    const auto clear = driver->wait_for([](const TouchMap& m) { return m.key("CLEAR") != nullptr; });
    ASSERT_TRUE(clear && driver->touch(*clear->key("CLEAR")));
    ASSERT_TRUE(dismiss_sign_on_dialog(*driver)) << diagnostics();
    ASSERT_TRUE(driver->wait_for(sign_on_prompt_shown)) << diagnostics();
    std::this_thread::sleep_for(std::chrono::seconds(30));
    ASSERT_TRUE(driver->wait_for(sign_on_prompt_shown)) << diagnostics();
    // The prompt's 15 s are counted from before the digits are typed: the program's own count
    // cannot start earlier, however long the digits and the map take on a busy machine.
    const auto typed_at = std::chrono::steady_clock::now();
    ASSERT_TRUE(driver->type("1001"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_shows(m, kOrderPrompt); }))
        << diagnostics();
    keep_screenshot("pelmora_x_keys_order_prompt_after_idle");

    // The order number prompt until the sign-on comes back (the dialog, or the key screen's
    // prompt a moment before it opens), and not before the prompt's 15 s are up; watched until
    // it comes, for the prompt's 15 s and the screen's generous limit.
    std::optional<double> back_after;
    std::string last;
    testsupport::poll_for(
        [&] {
            const auto m = read_touch_map(touch_map);
            if (m && m->shows_window(kFrameWindow)) {
                last = field_caption(*m, kLine1) + " / " + field_caption(*m, kPromptLine);
            }
            if (!m || !(sign_on_dialog_shown(*m) || (sign_on_prompt_shown(*m) && !prompt_shows(*m, kOrderPrompt))))
                return false;
            back_after = std::chrono::duration<double>(std::chrono::steady_clock::now() - typed_at).count();
            return true;
        },
        15000 + kScreenLimitMs);
    ASSERT_TRUE(back_after) << "the order number prompt never ended: " << last;
    keep_screenshot("pelmora_x_keys_order_prompt_ended");
    EXPECT_GE(*back_after, 14.0) << "the order number prompt ended early";
    // Line 1 says why, on the key screen behind the dialog.
    const auto behind = dismiss_sign_on_dialog(*driver);
    ASSERT_TRUE(behind) << diagnostics();
    EXPECT_EQ(field_caption(*behind, kLine1), kIdleSignOff) << "back at the sign-on without a reason";
}

}  // namespace
}  // namespace pos::xtest
