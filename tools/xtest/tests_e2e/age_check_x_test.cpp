// The licence age check on terminal 4 of the demo site, on the real Pelmora under an X server of
// its own with its clock pinned: "*Lic" on the burgers page's other half opens the check, a
// licence is typed into its entry as a keyboard-wedge reader types it (with the reader's closing
// Enter, which leaves the form open), and "Swipe License" shows the holder's age and the card's
// expiry; a stripe of 14 characters is refused, and an Arizona identity card says so. The entry
// never shows the stripe. Pictures: pelmora_x_age_check_*.png.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {
namespace age_on_x {

constexpr int kThirdProgramKey = 1020;  // the page key: the page's other half
constexpr int kEntry = 1287;
constexpr int kSwipeLicense = 1284;
constexpr int kAgeLine = 1288;
constexpr int kExpiryLine = 1402;

struct Day {
    int year;
    int month;
    int day;
};

Day today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Today at noon, as the terminal's clock is pinned.
std::string pinned_noon(const Day& d) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d 12:00:00", d.year, d.month, d.day);
    return text;
}

// An Arizona licence's track: the first '=' at 17, then the expiry (YYMM), the birth date
// (YYYYMMDD), a second '=' and the rest of the card's number, then the end mark.
std::string arizona_licence(const std::string& expiry, int year, int month, int day) {
    char birth[16];
    std::snprintf(birth, sizeof birth, "%04d%02d%02d", year, month, day);
    return ";6360261234567890=" + expiry + birth + "=1234567?";
}

const MapTarget* lic_key(const TouchMap& m) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "button" && t.enabled && t.caption.find("*Lic") != std::string::npos) return &t;
    return nullptr;
}

bool shows(const TouchMap& m, int id, const std::string& caption) {
    const MapTarget* t = m.control(id);
    return t && t->caption == caption;
}

}  // namespace age_on_x

using namespace age_on_x;

class AgeCheckOnX : public PelmoraOnDemoSite {
  protected:
    // The entry touched and emptied, the licence swiped into it with the reader's Enter, and the
    // check run by a touch on `check` (Swipe License or the age line): the map once line 1 shows
    // `age`.
    std::optional<TouchMap> check(const std::string& licence, int check_id, const std::string& age) {
        const auto form =
            driver->wait_for([](const TouchMap& m) { return m.edit_with_id(kEntry) != nullptr; });
        if (!form || !driver->touch(*form->edit_with_id(kEntry))) return std::nullopt;
        if (!driver->press_key("ctrl+a") || !driver->press_key("BackSpace")) return std::nullopt;
        if (!driver->swipe(licence) || !driver->press_key("Return")) return std::nullopt;
        // The reader's Enter leaves the form open, with the stripe in its entry (masked).
        const auto swiped = driver->wait_for([&](const TouchMap& m) {
            const MapTarget* entry = m.edit_with_id(kEntry);
            return entry && entry->caption.size() >= licence.size() && m.control(check_id);
        });
        if (!swiped) return std::nullopt;
        EXPECT_EQ(swiped->edit_with_id(kEntry)->caption.find("6360"), std::string::npos);
        if (!driver->touch(*swiped->control(check_id))) return std::nullopt;
        return driver->wait_for([&](const TouchMap& m) { return shows(m, kAgeLine, age); });
    }
};

TEST_F(AgeCheckOnX, ALicenceShowsTheHoldersAgeByThePinnedDateAndTheCardsExpiry) {
    const Day d = today();
    pelmora_more_env = {"POS_FAKE_TIME=" + pinned_noon(d)};
    const SaleScript s{"1001", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    const auto page =
        touch_program_key(kThirdProgramKey, [](const TouchMap& m) { return lic_key(m) != nullptr; });
    ASSERT_TRUE(page) << diagnostics();
    ASSERT_TRUE(driver->touch(*lic_key(*page))) << diagnostics();

    const auto form = driver->wait_for([](const TouchMap& m) {
        return m.control(kSwipeLicense) && shows(m, kAgeLine, "AGE ?") &&
               shows(m, kExpiryLine, "Expiration Date");
    });
    ASSERT_TRUE(form) << diagnostics();
    keep_screenshot("pelmora_x_age_check_open");

    // Born 21 years before today: 21; a day later: 20.
    auto shown = check(arizona_licence("2812", d.year - 21, d.month, d.day), kSwipeLicense, "Age   21");
    ASSERT_TRUE(shown) << diagnostics();
    char expiry[48];
    std::snprintf(expiry, sizeof expiry, "12/%d/2028 Arizona License", d.day);
    EXPECT_TRUE(shows(*shown, kExpiryLine, expiry)) << driver->describe_map();
    EXPECT_TRUE(shown->edit_shows(kEntry, ""));
    keep_screenshot("pelmora_x_age_check_21");

    std::tm next{};
    next.tm_year = d.year - 21 - 1900;
    next.tm_mon = d.month - 1;
    next.tm_mday = d.day + 1;
    next.tm_hour = 12;
    std::mktime(&next);
    shown = check(arizona_licence("2812", next.tm_year + 1900, next.tm_mon + 1, next.tm_mday), kAgeLine,
                  "Age   20");
    ASSERT_TRUE(shown) << diagnostics();
    keep_screenshot("pelmora_x_age_check_20");

    // 14 characters: refused, the entry keeps them.
    shown = check(";636026123456=", kSwipeLicense, "Incorrect Entry");
    ASSERT_TRUE(shown) << diagnostics();
    keep_screenshot("pelmora_x_age_check_incorrect_entry");

    // An identity card: "0000" for its expiry.
    const bool birthday_passed = d.month > 7 || (d.month == 7 && d.day >= 4);
    shown = check(arizona_licence("0000", 1980, 7, 4), kSwipeLicense,
                  "Age   " + std::to_string(d.year - 1980 - (birthday_passed ? 0 : 1)));
    ASSERT_TRUE(shown) << diagnostics();
    EXPECT_TRUE(shows(*shown, kExpiryLine, "00/00/0000 Arizona ID Card")) << driver->describe_map();
    keep_screenshot("pelmora_x_age_check_id_card");

    // OK ends the check; the order screen takes the keys again.
    ASSERT_TRUE(driver->touch_button("OK")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return m.control(kSwipeLicense) == nullptr; }))
        << diagnostics();
    keep_screenshot("pelmora_x_age_check_closed");
}

}  // namespace
}  // namespace pos::xtest
