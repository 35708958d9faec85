/*
 * Moves one processor's settings between its registry subkey and memory, driven by the field table
 * given at construction. texts_, flags_ and their snapshots run parallel to table_.fields, so one
 * index addresses a field in all of them. open() loads, takes the snapshot and then fits the lists
 * to their entries. The setters and choose_entry() change only memory, and confirm() checks, trims
 * and saves what differs from the snapshot. Loading and saving use the key current at that moment,
 * so it must be set before open().
 */
#include "termserver/creditconfig/processor_settings.h"

#include "termserver/creditconfig/setting_values.h"
#include "termserver/server/credit_settings.h"

namespace pos::creditconfig {

namespace {
namespace processor_detail {

bool is_list(const ProcessorField& f) {
    return f.kind == FieldKind::kList || f.kind == FieldKind::kEditList;
}

// The rules differ only for a text that is neither word: a stored "Y" is off under kOnOnlyYes and
// on under kOffOnlyNo.
bool reads_on(const ProcessorField& f, std::string_view text) {
    return f.flag_rule == FlagRule::kOnOnlyYes ? equal_no_case(text, "YES") : !equal_no_case(text, "NO");
}

}  // namespace processor_detail
}  // namespace

ProcessorConfiguration::ProcessorConfiguration(const ProcessorTable& table, platform::Registry& registry,
                                               ConfigBoxes& boxes)
    : table_(table), registry_(registry), boxes_(boxes), key_(table.key) {
    texts_.resize(table_.fields.size());
    for (const ProcessorField& f : table_.fields)
        flags_.push_back(f.kind == FieldKind::kFlag && f.constructed_on);
    snapshot_texts_ = texts_;
    snapshot_flags_ = flags_;
}

std::size_t ProcessorConfiguration::field_index(std::string_view value_name) const {
    for (std::size_t i = 0; i < table_.fields.size(); ++i)
        if (value_name == table_.fields[i].value_name) return i;
    return table_.fields.size();
}

bool ProcessorConfiguration::load_settings() {
    bool existed = false;
    if (!registry_.create_key(key_, &existed)) {
        boxes_.message(access_message(key_));
        return false;
    }
    for (std::size_t i = 0; i < table_.fields.size(); ++i) {
        const ProcessorField& f = table_.fields[i];
        std::optional<std::string> stored;
        if (existed) stored = read_setting(registry_, key_, f.value_name);
        // An empty value counts as missing, so loading also writes to the registry, even when the
        // dialog is not editable.
        if (!stored || stored->empty()) {
            stored = f.default_value;
            registry_.write_string(key_, f.value_name,
                                   *stored);  // a value that cannot be written is not reported
        }
        if (f.kind == FieldKind::kFlag) {
            flags_[i] = processor_detail::reads_on(f, *stored);
        } else {
            texts_[i] = *stored;
        }
    }
    return true;
}

void ProcessorConfiguration::open() {
    load_settings();
    // Taken before the lists are fitted below, so a stored "R" that becomes "R - Retail" differs
    // from the snapshot, and an editable confirm() writes the full entry.
    snapshot_texts_ = texts_;
    snapshot_flags_ = flags_;
    // A list shows one of its entries, and OK takes the entry shown.
    for (std::size_t i = 0; i < table_.fields.size(); ++i) {
        const ProcessorField& f = table_.fields[i];
        if (!processor_detail::is_list(f)) continue;
        // The text can be empty here after a failed load. Every entry begins with the empty text,
        // so the search would pick the first one; putting the default in first lets NDC's check
        // services show "NONE", their second entry.
        if (texts_[i].empty()) texts_[i] = f.default_value;
        texts_[i] = f.entries[selected_entry(i)];
    }
}

std::string ProcessorConfiguration::title() const {
    if (table_.amx_key && key_ == table_.amx_key) return table_.amx_title;
    return table_.title ? table_.title : table_.caption;
}

std::size_t ProcessorConfiguration::selected_entry(std::size_t i) const {
    return find_entry(table_.fields[i].entries, texts_[i]).value_or(0);
}

void ProcessorConfiguration::choose_entry(std::size_t i, std::size_t entry) {
    const ProcessorField& f = table_.fields[i];
    if (!editable_) {
        boxes_.message(f.list_message);
        return;
    }
    if (entry < f.entries.size() && *f.entries[entry] != '\0') texts_[i] = f.entries[entry];
}

std::optional<ProcessorConfiguration::Refusal> ProcessorConfiguration::confirm() {
    for (std::size_t i = 0; i < table_.fields.size(); ++i) {
        const ProcessorField& f = table_.fields[i];
        // The first text that is too long ends the confirmation with nothing trimmed or saved.
        // Blanks count: with a limit of 4, "0002 " has five characters and is refused.
        if (f.kind != FieldKind::kText || static_cast<int>(texts_[i].size()) <= f.limit) continue;
        Refusal r{i, max_chars_message(f.limit)};
        boxes_.message(r.message);
        return r;
    }
    // Loaded values are trimmed as well, so trimming before the comparison keeps an added blank at
    // either end from counting as a change.
    for (std::string& t : texts_) t = ts::trim_value(t);
    // Outside test mode the dialog only shows the values, and its OK writes nothing.
    if (editable_ && (texts_ != snapshot_texts_ || flags_ != snapshot_flags_)) save_settings();
    return std::nullopt;
}

bool ProcessorConfiguration::save_settings() {
    return save(false);
}

bool ProcessorConfiguration::save_test_values() {
    for (std::size_t i = 0; i < table_.fields.size(); ++i) {
        const ProcessorField& f = table_.fields[i];
        if (f.kind == FieldKind::kFlag) {
            flags_[i] = processor_detail::reads_on(f, f.test_value);
        } else {
            texts_[i] = f.test_value;
        }
    }
    // The preset promises the test values: they are written whatever the snapshot holds, which is
    // that of the construction when the dialog has not been opened.
    return save(true);
}

bool ProcessorConfiguration::save(bool everything) {
    if (!registry_.create_key(key_)) {
        boxes_.message(update_access_message(key_));
        return false;
    }
    for (std::size_t i = 0; i < table_.fields.size(); ++i) {
        const ProcessorField& f = table_.fields[i];
        const bool is_flag = f.kind == FieldKind::kFlag;
        const bool changed = is_flag ? flags_[i] != snapshot_flags_[i] : texts_[i] != snapshot_texts_[i];
        if (!everything && !changed) continue;
        registry_.write_string(key_, f.value_name, is_flag ? flag_text(flags_[i]) : texts_[i]);
    }
    settings_saved_ = true;
    return true;
}

}  // namespace pos::creditconfig
