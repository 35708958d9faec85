// What the credit settings' tests share: a site with its registry, the window's answers scripted,
// and the values of a key as a map to compare whole.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"
#include "termserver/creditconfig/credit_configuration.h"

namespace pos::creditconfig::testing {

inline const std::string kMainKey = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
inline const std::string kHostsKey = kMainKey + "\\File Server Connections";
inline const std::string kRestart = "The Terminal Server must be restarted before these changes are active";

using Values = std::map<std::string, std::string>;

// `base` with the values of `changed` put over it.
inline Values with(Values base, const Values& changed) {
    for (const auto& [n, v] : changed) base[n] = v;
    return base;
}

// NDC's values as a first opening writes them, which are also what the test-parameters preset
// sets.
inline const Values kNdcDefaults = {
    {"Merchant Nbr", "2929"},
    {"Bank ID Nbr", "095000"},
    {"Terminal Type", "SN2"},
    {"Check Auth Merchant Nbr", "4113"},
    {"Check Auth Bank ID Nbr", "095000"},
    {"Check Auth Terminal Type", "SN2"},
    {"Industry Code", "F - Food/Restaurant"},
    {"Check Authorization Service", "NONE"},
    {"Allow Duplicate Authorizations For Same Amount", "YES"},
};

// VisaNet's values as a first opening writes them, which are also what the test-parameters
// preset sets.
inline const Values kVisaNetDefaults = {
    {"Requested ACI", "Y - CPS Capable Terminal"},
    {"Industry Code", "F - Food/Restaurant"},
    {"Merchant Nbr", "888000002004"},
    {"Acquirer BIN", "999995"},
    {"Agent Nbr", "000000"},
    {"Store Nbr", "5999"},
    {"Terminal Nbr", "1515"},
    {"Chain Nbr", "111111"},
    {"Device Code", "D"},
    {"Currency Code", "840"},
    {"Country Code", "840"},
    {"Time Zone Differential", "708"},
    {"Category Code", "5812"},
    {"Merchant State", "CA - California"},
    {"Merchant Name", "Tolvan Kestrane Test"},
    {"Merchant City", "TESTVILLE"},
    {"Merchant ZIP", "999990001"},
    {"Merchant Location Nbr", "00001"},
    {"Terminal ID Nbr", "71004512"},
};

// Boxes and dialogs answered from scripts; every box and question is recorded in order.
class ScriptedUi : public CreditConfigUi {
  public:
    std::vector<std::string> boxes;
    std::vector<std::string> questions;
    std::deque<bool> answers;  // Yes/No questions; none left: No
    std::deque<std::optional<std::string>> host_names;
    std::deque<std::optional<std::string>> passwords;

    void message(std::string_view text) override { boxes.emplace_back(text); }
    bool ask_yes_no(std::string_view text) override {
        questions.emplace_back(text);
        if (answers.empty()) return false;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> ask_host_name() override { return next(host_names); }
    std::optional<std::string> ask_test_password() override { return next(passwords); }

  private:
    static std::optional<std::string> next(std::deque<std::optional<std::string>>& q) {
        if (q.empty()) return std::nullopt;
        auto v = q.front();
        q.pop_front();
        return v;
    }
};

struct Site {
    testsupport::TempSiteRoot root;
    platform::Registry registry{root.path() / "registry"};

    // Every text value of the key by name (another type reads as absent).
    Values values(const std::string& key) {
        Values out;
        for (const std::string& n : registry.value_names(key))
            if (auto v = registry.read_string(key, n)) out[n] = *v;
        return out;
    }
    void set(const std::string& key, const Values& values) {
        for (const auto& [n, v] : values) registry.write_string(key, n, v);
    }
};

// What changed from `before` to `after`: new and changed values with their data, removed ones
// as "<removed>".
inline Values changes(const Values& before, const Values& after) {
    Values out;
    for (const auto& [n, v] : after) {
        auto it = before.find(n);
        if (it == before.end() || it->second != v) out[n] = v;
    }
    for (const auto& [n, v] : before)
        if (!after.contains(n)) out[n] = "<removed>";
    return out;
}

}  // namespace pos::creditconfig::testing
