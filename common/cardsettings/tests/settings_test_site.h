// A temporary site with its registry for the credit settings' tests, and the keys written out.
#pragma once

#include <map>
#include <string>

#include "common/cardsettings/credit_auth_config.h"
#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"

namespace pos::cr::testing {

inline const std::string kMain = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
inline std::string Sub(const std::string& name) {
    return kMain + "\\" + name;
}

using Values = std::map<std::string, std::string>;

struct SettingsSite {
    testsupport::TempSiteRoot root;
    platform::Registry registry{root.path() / "registry"};

    void Set(const std::string& key, const Values& values) {
        registry.create_key(key);
        for (const auto& [name, data] : values) registry.write_string(key, name, data);
    }
    // Reads a fresh object from this site's registry.
    CCreditAuthConfig Read(int* result = nullptr) {
        CCreditAuthConfig config;
        int r = config.ReadRegistry(registry);
        if (result) *result = r;
        return config;
    }
};

}  // namespace pos::cr::testing
