// The settings of one of the four modems that the credit program and the deposit tool use, each
// in its own subkey of the credit settings key, and the modem definitions file that offers the
// modem types with their initialization strings. ModemPortSetup is what the modem port setup
// dialog drives: loading with the defaults written, the lists' choices and OK's save of what
// changed.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "termserver/creditconfig/config_boxes.h"

namespace pos::creditconfig {

inline constexpr const char* kModemDefinitionsFile = "C:\\Pos\\TKVModems.Dat";

// One line of the definitions file.
struct ModemDefinition {
    std::string name;
    std::string speed;
    std::string init1;
    std::string init2;

    // The modem-type entry: "name@speed Baud".
    std::string entry() const;
    bool operator==(const ModemDefinition&) const = default;
};

// The definitions of a file's text, one per non-blank line: each line trimmed, its leading tag up
// to the first "|" skipped, then up to four fields each closed by "|" (name, speed, init 1,
// init 2), trimmed; a field not closed by "|" stays empty.
std::vector<ModemDefinition> parse_modem_definitions(std::string_view text);
// The definitions of the file at `windows_path`; nullopt when it cannot be read.
std::optional<std::vector<ModemDefinition>> read_modem_definitions(
    std::string_view windows_path = kModemDefinitionsFile);

// The modem settings subkeys (full key paths).
inline constexpr const char* kAuthModemKey =
    "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\Auth Modem Settings";
inline constexpr const char* kAuthBackupModemKey =
    "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\Auth Backup Modem Settings";
inline constexpr const char* kDepositModemKey =
    "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\Deposit Modem Settings";
inline constexpr const char* kDepositBackupModemKey =
    "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\Deposit Backup Modem Settings";

// The dialog's lists.
enum class ModemList { kDataLength, kParity, kStopBits, kPortSpeed, kModemType };

// The seven values, in the order they are read and written.
struct ModemValues {
    std::string modem_type;
    std::string port_speed;
    std::string data_length;
    std::string parity;
    std::string stop_bits;
    std::string init1;
    std::string init2;
    bool operator==(const ModemValues&) const = default;
};

class ModemPortSetup {
  public:
    // `port` is only shown; `key` the modem's subkey; `editable` exactly in test mode.
    ModemPortSetup(std::string port, std::string key, bool editable, platform::Registry& registry,
                   ConfigBoxes& boxes, std::string definitions_file = kModemDefinitionsFile);

    const std::string& port() const { return port_; }
    const std::string& registry_key() const { return key_; }
    bool editable() const { return editable_; }

    // Reads the subkey, writing the defaults of missing or empty values; false (after the box)
    // when it cannot be opened.
    bool load_settings();
    // The dialog's opening: loads, takes the snapshot, reads the definitions and gives the modem
    // type and the lists their entries.
    void open();

    const ModemValues& values() const { return values_; }
    // The entries of a list, in the order shown ("NONE" and one per definition for the modem
    // type).
    std::vector<std::string> entries(ModemList list) const;
    // The entry shown selected.
    std::size_t selected(ModemList list) const;
    // A list's selection change to `entry`: taken when editable (a modem type with a definition
    // brings its init strings), else refused with the list's message.
    void choose(ModemList list, std::size_t entry);
    // Text typed into a list's edit field (taken at OK as the framework takes it).
    void set_text(ModemList list, std::string text);

    // OK: trims the values and saves them when they changed (and the dialog is editable).
    void confirm();
    // Writes the values that differ from the snapshot and shows the restart message; false
    // (after the box) when the key cannot be opened.
    bool save_settings();

  private:
    std::string& value(ModemList list);
    const std::string& value(ModemList list) const;
    std::optional<std::size_t> find(ModemList list, std::string_view text) const;

    std::string port_;
    std::string key_;
    bool editable_;
    platform::Registry& registry_;
    ConfigBoxes& boxes_;
    std::string definitions_file_;
    ModemValues values_;
    ModemValues snapshot_;
    std::vector<ModemDefinition> definitions_;
    std::array<std::size_t, 5> selected_{};
};

}  // namespace pos::creditconfig
