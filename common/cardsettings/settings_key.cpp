#include "common/cardsettings/settings_key.h"

#include <optional>

#include "common/cardsettings/setting_text.h"
#include "platform/registry.h"

namespace pos::cr {

bool SettingsKey::Open() const {
    return reg_.key_exists(path_);
}

bool SettingsKey::ReadValue(std::string_view name, std::string& text) const {
    text.clear();
    std::optional<std::string> data = reg_.read_string(path_, std::string(name));
    if (!data) {
        // The store lists values of other types but reads them as absent: such a value is there
        // and reads as empty text, which differs from a missing one where only "missing" takes
        // the default.
        for (const std::string& listed : reg_.value_names(path_))
            if (EqualsNoCase(listed, name)) return true;
        return false;
    }
    if (data->size() + 1 > kValueBufferBytes) return false;
    text = TrimBlanks(std::string_view(*data).substr(0, data->find('\0')));
    return true;
}

bool SettingsKey::WriteValue(std::string_view name, const std::string& text) const {
    return reg_.write_string(path_, std::string(name), text);
}

std::string SettingsKey::Text(std::string_view name, std::string_view fallback) const {
    std::string text;
    if (!ReadValue(name, text) || text.empty()) return std::string(fallback);
    return text;
}

std::string SettingsKey::TextIfPresent(std::string_view name, std::string_view fallback) const {
    std::string text;
    if (!ReadValue(name, text)) return std::string(fallback);
    return text;
}

bool SettingsKey::Switch(std::string_view name) const {
    std::string text;
    ReadValue(name, text);
    return IsSwitchOn(text);
}

}  // namespace pos::cr
