// The card processors' settings: one subkey of the credit settings key per processor, which the
// credit program and the batch tools read to build their host messages. The five processors are
// one family told by tables (ProcessorTable): their values with limits, defaults and test values,
// their lists, titles and subkeys. ProcessorConfiguration is what each processor's dialog drives:
// loading with the defaults written, the lists' choices, OK's checks and saving what changed.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "termserver/creditconfig/config_boxes.h"

namespace pos::creditconfig {

enum class FieldKind {
    kText,      // an edit
    kFlag,      // a check box, stored as "YES" or "NO"
    kList,      // a drop-down list: one of its entries
    kEditList,  // a combo box with an edit field: an entry or a typed text
};

// How a stored flag reads.
enum class FlagRule {
    kOnOnlyYes,  // on only for "YES" (without regard to case)
    kOffOnlyNo,  // off only for "NO" (without regard to case); any other text is on
};

struct ProcessorField {
    const char* value_name;
    int control_id;
    const char* label;
    FieldKind kind;
    int limit = 0;  // the most characters a text takes; 0 for flags and lists
    bool digits_only = false;
    bool read_only = false;
    const char* default_value = "";             // flags: "YES" or "NO"
    const char* test_value = "";                // what the test-parameters preset sets
    std::span<const char* const> entries = {};  // lists: in the order shown
    const char* list_message = "";              // lists: the refusal outside test mode
    FlagRule flag_rule = FlagRule::kOnOnlyYes;
    bool constructed_on = false;  // flags: the value before the dialog first loads
};

struct ProcessorTable {
    int resource;
    const char* caption;                     // the resource's caption
    const char* title;                       // the title shown; nullptr keeps the caption
    const char* amx_title;                   // the title for the split-dial subkey
    const char* key;                         // the main subkey
    const char* amx_key;                     // the split-dial subkey; nullptr where there is none
    std::span<const ProcessorField> fields;  // in load and save order
};

extern const ProcessorTable kAmexSplitDialTable;
extern const ProcessorTable kCesTable;
extern const ProcessorTable kNdcTable;
extern const ProcessorTable kVisaNetTable;
extern const ProcessorTable kPaymentechTable;

// Our own texts where the processors' are not at hand, all fictitious: the test hosts' dial
// numbers that the test-parameters preset enters (phone characters only) and the VisaNet test
// merchant's city (at most 13 characters) and nine-digit ZIP code.
struct TestTexts {
    const char* ndc_first;
    const char* ndc_second;
    const char* paymentech;
    const char* visanet;
    const char* visanet_city;
    const char* visanet_zip;
};
inline constexpr TestTexts kTestTexts = {"1-800-555-0101", "1-800-555-0102", "1-800-555-0111",
                                         "1-800-555-0121", "TESTVILLE",      "999990001"};

class ProcessorConfiguration {
  public:
    // Every text empty, every flag at its construction value, the snapshot equal to these, not
    // editable, nothing saved, the key the main subkey.
    ProcessorConfiguration(const ProcessorTable& table, platform::Registry& registry, ConfigBoxes& boxes);

    const ProcessorTable& table() const { return table_; }
    void set_registry_key(std::string key) { key_ = std::move(key); }
    const std::string& registry_key() const { return key_; }
    void set_editable(bool editable) { editable_ = editable; }
    bool editable() const { return editable_; }
    // Set by every successful save, for the life of the object.
    bool settings_saved() const { return settings_saved_; }

    // Reads the subkey, writing the defaults of missing or empty values; false (after the box)
    // when the key cannot be opened.
    bool load_settings();
    // The dialog's opening: loads, takes the snapshot, gives each list's value an entry.
    void open();
    // The title for the current subkey.
    std::string title() const;

    std::size_t field_count() const { return table_.fields.size(); }
    // The field of `value_name`; the fields' count when there is none.
    std::size_t field_index(std::string_view value_name) const;
    const ProcessorField& field(std::size_t i) const { return table_.fields[i]; }
    // Texts of edits and lists (empty for flags); flags of check boxes.
    const std::string& text(std::size_t i) const { return texts_[i]; }
    bool flag(std::size_t i) const { return flags_[i]; }
    void set_text(std::size_t i, std::string text) { texts_[i] = std::move(text); }
    void set_flag(std::size_t i, bool on) { flags_[i] = on; }
    // Whether the edits and check boxes take input (the lists always do).
    bool fields_enabled() const { return editable_; }

    // The entry a list shows selected for its value (the first when none is found).
    std::size_t selected_entry(std::size_t i) const;
    // A list's selection change to `entry`: taken when editable, else refused with the list's
    // message (the stored value stays selected).
    void choose_entry(std::size_t i, std::size_t entry);

    // OK: the length checks, the trimming and, when something changed, the save (only when
    // editable). nullopt lets the dialog close; otherwise the field refused, whose message the
    // box has shown.
    struct Refusal {
        std::size_t field;
        std::string message;
    };
    std::optional<Refusal> confirm();

    // Writes the values that differ from the snapshot; false (after the box) when the key cannot
    // be opened.
    bool save_settings();
    // The test-parameters preset: every value takes its test value and is written, whatever the
    // snapshot holds.
    bool save_test_values();

  private:
    bool save(bool everything);

    const ProcessorTable& table_;
    platform::Registry& registry_;
    ConfigBoxes& boxes_;
    std::string key_;
    bool editable_ = false;
    bool settings_saved_ = false;
    std::vector<std::string> texts_;
    std::vector<bool> flags_;
    std::vector<std::string> snapshot_texts_;
    std::vector<bool> snapshot_flags_;
};

}  // namespace pos::creditconfig
