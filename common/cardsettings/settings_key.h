// One key of the credit settings as the readers see it: opened only when it exists (a reader never
// creates one), values read as trimmed text within the readers' buffer, a value of another type
// than text read as empty text.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace pos::platform {
class Registry;
}

namespace pos::cr {

// The readers' buffer: a text value with its terminator must fit in it.
inline constexpr size_t kValueBufferBytes = 256;

class SettingsKey {
  public:
    SettingsKey(platform::Registry& reg, std::string path) : reg_(reg), path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    platform::Registry& registry() const { return reg_; }

    // The key exists (is opened for reading and writing).
    bool Open() const;

    // Clears `text`; false when the value cannot be read (missing, or too long for the buffer).
    // A text value is taken up to its first NUL and trimmed; a value of another type leaves
    // `text` empty.
    bool ReadValue(std::string_view name, std::string& text) const;
    // Stores `text` as a text value; false when the store cannot be written.
    bool WriteValue(std::string_view name, const std::string& text) const;

    // The value's text, or `fallback` when it is missing or empty.
    std::string Text(std::string_view name, std::string_view fallback) const;
    // The value's text, or `fallback` only when it is missing (an empty value stays empty).
    std::string TextIfPresent(std::string_view name, std::string_view fallback) const;
    // On when the text is "YES" without regard to case; missing is off.
    bool Switch(std::string_view name) const;

  private:
    platform::Registry& reg_;
    std::string path_;
};

}  // namespace pos::cr
