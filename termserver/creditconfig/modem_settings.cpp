/*
 * Loads, edits and saves the modem settings held under one registry key, and parses the text file
 * that supplies modem types and their init strings. Opening reads the key first, keeps a snapshot
 * of what was loaded, then reads the definitions and matches the loaded texts against the list
 * entries. List choices and typed text change just the values in memory. Confirming trims these
 * and, when editing is allowed, writes those that differ from the snapshot. A single table of
 * value names, members and defaults drives loading, trimming and saving.
 */
#include "termserver/creditconfig/modem_settings.h"

#include <array>
#include <fstream>
#include <sstream>

#include "platform/paths.h"
#include "termserver/creditconfig/setting_values.h"
#include "termserver/server/credit_settings.h"

namespace pos::creditconfig {

namespace {
namespace modem_detail {

constexpr std::array<const char*, 2> kDataLengths = {"7", "8"};
constexpr std::array<const char*, 3> kParities = {"NONE", "EVEN", "ODD"};
constexpr std::array<const char*, 3> kStopBits = {"1", "1.5", "2"};
constexpr std::array<const char*, 13> kSpeeds = {"300",    "600",    "1200",  "2400",  "4800",
                                                 "9600",   "14400",  "38400", "56000", "57600",
                                                 "115200", "128000", "256000"};
constexpr const char* kNoModem = "NONE";

// The member pointer lets one loop reach each field of both the current values and the snapshot,
// so a setting added to the table is loaded, trimmed and saved without further code.
struct ValueDefault {
    const char* name;
    std::string ModemValues::*member;
    const char* default_value;
};
// In the order they are read and written.
constexpr ValueDefault kValues[] = {
    {"Modem Type", &ModemValues::modem_type, "NONE"},
    {"Port Speed", &ModemValues::port_speed, "1200"},
    {"Data Length", &ModemValues::data_length, "7"},
    {"Parity", &ModemValues::parity, "EVEN"},
    {"Stop Bits", &ModemValues::stop_bits, "1"},
    {"Modem Init 1", &ModemValues::init1, "&F"},
    {"Modem Init 2", &ModemValues::init2, "E0Q0V0&C1&D2&M0&U2&N2"},
};

const char* refusal(ModemList list) {
    switch (list) {
        case ModemList::kModemType:
            return "Modem Type is changeable only under Test Mode";
        case ModemList::kDataLength:
            return "Data Length is changeable only under Test Mode";
        case ModemList::kParity:
            return "Parity is changeable only under Test Mode";
        case ModemList::kPortSpeed:
            return "Serial Port Speed is changeable only under Test Mode";
        case ModemList::kStopBits:
            return "Number of Stop Bits are changeable only under Test Mode";
    }
    // Reached just for a value outside the enumeration; every list above has its own text.
    return "";
}

// The spans point into the constant arrays above, so they stay valid after the return. The modem
// type has no fixed list and gives an empty span; its entries are built from the definitions.
std::span<const char* const> fixed_entries(ModemList list) {
    switch (list) {
        case ModemList::kDataLength:
            return kDataLengths;
        case ModemList::kParity:
            return kParities;
        case ModemList::kStopBits:
            return kStopBits;
        case ModemList::kPortSpeed:
            return kSpeeds;
        case ModemList::kModemType:
            break;
    }
    return {};
}

// The entry a list selects when the stored text is none of its own.
std::size_t fallback_entry(ModemList list) {
    // These are positions in kSpeeds and kParities, so reordering or extending those arrays means
    // adjusting the numbers here. The result affects the selection alone, not the stored text.
    switch (list) {
        case ModemList::kPortSpeed:
            return 2;  // "1200"
        case ModemList::kParity:
            return 1;  // "EVEN"
        default:
            return 0;  // "7", "1", "NONE"
    }
}

// The enumerator's position is the slot in selected_, whose size must cover the whole enumeration.
std::size_t index(ModemList list) {
    return static_cast<std::size_t>(list);
}

}  // namespace modem_detail
}  // namespace

std::string ModemDefinition::entry() const {
    return name + "@" + speed + " Baud";
}

// For example, "1|Fast|2400|&F|E0|" gives name "Fast", speed "2400", init 1 "&F" and init 2 "E0",
// shown as "Fast@2400 Baud". Without the last "|" init 2 stays empty.
std::vector<ModemDefinition> parse_modem_definitions(std::string_view text) {
    std::vector<ModemDefinition> out;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string line = ts::trim_value(text.substr(0, nl));
        // A last line without a newline consumes the whole rest; npos + 1 would wrap to 0, remove
        // nothing and loop forever.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (line.empty()) continue;
        ModemDefinition d;
        std::string* fields[] = {&d.name, &d.speed, &d.init1, &d.init2};
        std::size_t at = line.find('|');
        for (std::string* field : fields) {
            // A line without any "|" leaves at once and is still added, with all its fields empty.
            if (at == std::string::npos) break;
            const std::size_t end = line.find('|', at + 1);
            if (end == std::string::npos) break;  // a field not closed by "|" is not taken
            *field = ts::trim_value(std::string_view(line).substr(at + 1, end - at - 1));
            // The bar that closes one field opens the next.
            at = end;
        }
        out.push_back(std::move(d));
    }
    return out;
}

std::optional<std::vector<ModemDefinition>> read_modem_definitions(std::string_view windows_path) {
    const std::filesystem::path path = platform::resolve_path(windows_path);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file is not a failure: it yields an empty list, while nullopt is kept for a path
    // that does not resolve or a file that cannot be opened or read.
    if (in.bad()) return std::nullopt;
    return parse_modem_definitions(text.str());
}

ModemPortSetup::ModemPortSetup(std::string port, std::string key, bool editable, platform::Registry& registry,
                               ConfigBoxes& boxes, std::string definitions_file)
    : port_(std::move(port)),
      key_(std::move(key)),
      editable_(editable),
      registry_(registry),
      boxes_(boxes),
      definitions_file_(std::move(definitions_file)) {}

std::string& ModemPortSetup::value(ModemList list) {
    // Casting const away is sound here because this overload runs on a non-const object; it keeps
    // the mapping from list to field in one place.
    return const_cast<std::string&>(std::as_const(*this).value(list));
}

const std::string& ModemPortSetup::value(ModemList list) const {
    switch (list) {
        case ModemList::kDataLength:
            return values_.data_length;
        case ModemList::kParity:
            return values_.parity;
        case ModemList::kStopBits:
            return values_.stop_bits;
        case ModemList::kPortSpeed:
            return values_.port_speed;
        case ModemList::kModemType:
            break;
    }
    return values_.modem_type;
}

std::vector<std::string> ModemPortSetup::entries(ModemList list) const {
    if (list != ModemList::kModemType) {
        auto fixed = modem_detail::fixed_entries(list);
        return {fixed.begin(), fixed.end()};
    }
    // "NONE" takes entry 0, so entry n belongs to definitions_[n - 1]; open and choose rely on
    // this shift.
    std::vector<std::string> out{modem_detail::kNoModem};
    for (const ModemDefinition& d : definitions_) out.push_back(d.entry());
    return out;
}

std::optional<std::size_t> ModemPortSetup::find(ModemList list, std::string_view text) const {
    const std::vector<std::string> all = entries(list);
    return find_entry(std::span<const std::string>(all), text);
}

bool ModemPortSetup::load_settings() {
    bool existed = false;
    if (!registry_.create_key(key_, &existed)) {
        boxes_.message(access_message(key_));
        return false;
    }
    for (const auto& v : modem_detail::kValues) {
        std::optional<std::string> stored;
        // A key that did not exist before has nothing to read, so each value gets its default.
        if (existed) stored = read_setting(registry_, key_, v.name);
        // An empty text counts as missing, so a value saved empty comes back as its default on the
        // next load. The default is written whether or not the settings are editable.
        if (!stored || stored->empty()) {
            stored = v.default_value;
            registry_.write_string(key_, v.name, *stored);
        }
        values_.*v.member = *stored;
    }
    return true;
}

void ModemPortSetup::open() {
    load_settings();
    // Taken before the adjustments below, so a type reset here counts as a change, and confirming
    // in an editable setup writes it even if the user touched nothing.
    snapshot_ = values_;

    definitions_.clear();
    if (auto read = read_modem_definitions(definitions_file_)) {
        definitions_ = std::move(*read);
    } else {
        // With no definitions the list holds "NONE" alone, so the loaded type is replaced before
        // the lookup.
        values_.modem_type = modem_detail::kNoModem;
    }

    // The stored type's entry brings its definition's init strings; a type no longer defined is
    // reset, init strings and all.
    if (auto found = find(ModemList::kModemType, values_.modem_type)) {
        selected_[modem_detail::index(ModemList::kModemType)] = *found;
        values_.modem_type = entries(ModemList::kModemType)[*found];
        // Entry 0 has no definition, so the loaded init strings stay as they are.
        if (*found > 0) {
            const ModemDefinition& d = definitions_[*found - 1];
            values_.init1 = d.init1;
            values_.init2 = d.init2;
        }
    } else {
        selected_[modem_detail::index(ModemList::kModemType)] = 0;
        values_.modem_type = modem_detail::kNoModem;
        values_.init1.clear();
        values_.init2.clear();
    }

    // A stored text that is none of a list's entries stays in the list's edit field.
    for (ModemList list :
         {ModemList::kPortSpeed, ModemList::kDataLength, ModemList::kParity, ModemList::kStopBits}) {
        if (auto found = find(list, value(list))) {
            selected_[modem_detail::index(list)] = *found;
            value(list) = entries(list)[*found];
        } else {
            selected_[modem_detail::index(list)] = modem_detail::fallback_entry(list);
        }
    }
}

std::size_t ModemPortSetup::selected(ModemList list) const {
    return selected_[modem_detail::index(list)];
}

void ModemPortSetup::choose(ModemList list, std::size_t entry) {
    if (!editable_) {
        boxes_.message(modem_detail::refusal(list));
        // The stored value is shown again.
        selected_[modem_detail::index(list)] = find(list, value(list)).value_or(0);
        return;
    }
    const std::vector<std::string> all = entries(list);
    // An entry out of range or with empty text is ignored, leaving value and selection unchanged.
    if (entry >= all.size() || all[entry].empty()) return;
    selected_[modem_detail::index(list)] = entry;
    value(list) = all[entry];
    // Choosing "NONE" keeps the init strings of the previous type.
    if (list == ModemList::kModemType && entry > 0) {
        values_.init1 = definitions_[entry - 1].init1;
        values_.init2 = definitions_[entry - 1].init2;
    }
}

// Neither the editable flag nor the list's entries are checked here, and the selection does not
// move; confirm keeps the text from being written when editing is off.
void ModemPortSetup::set_text(ModemList list, std::string text) {
    value(list) = std::move(text);
}

void ModemPortSetup::confirm() {
    // Trimming comes before the comparison, so blanks typed around an otherwise unchanged text do
    // not cause a save.
    for (const auto& v : modem_detail::kValues) values_.*v.member = ts::trim_value(values_.*v.member);
    // Outside test mode the dialog only shows the settings, and its OK writes nothing.
    if (editable_ && values_ != snapshot_) save_settings();
}

bool ModemPortSetup::save_settings() {
    if (!registry_.create_key(key_)) {
        boxes_.message(update_access_message(key_));
        return false;
    }
    for (const auto& v : modem_detail::kValues)
        if (values_.*v.member != snapshot_.*v.member) registry_.write_string(key_, v.name, values_.*v.member);
    boxes_.message(kRestartMessage);
    return true;
}

}  // namespace pos::creditconfig
