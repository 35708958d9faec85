// CGuestEntryDlg: the guest's name and address form (form 198) that the engine asks for while it
// takes a guest for an order. It opens with the customer's name line and address lines 1-3 that
// the engine put in the buffer, and OK hands back all six lines (name, address, city-state-zip and
// three notes); Cancel leaves the engine's buffer as it was.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "terminal/shell/window/modal_run.h"

class QLineEdit;

namespace pos::shell {

// The guest buffer: bytes 0 and 1 are the engine's (its count of fields), then NUL-ended texts of
// at most 24 characters. The engine sends four at fixed places and reads six back in a row.
namespace guest_buffer {
inline constexpr std::size_t kFieldChars = 24;
inline constexpr std::size_t kFirstField = 2;
inline constexpr std::size_t kSentStride = kFieldChars + 1;
inline constexpr std::size_t kSentFields = 4;
inline constexpr std::size_t kFields = 6;
inline constexpr std::size_t kSize = 152;

using Fields = std::array<std::string, kFields>;

// The engine's four fields (each up to its NUL, at most 24 characters, trailing blanks dropped),
// the last two empty.
Fields read_sent(std::span<const std::uint8_t> buffer);
// The six fields written in a row from byte 2, each cut to 24 characters and NUL-ended, the rest
// of the 152 bytes NUL; bytes 0 and 1 stay.
void write_answer(std::span<std::uint8_t> buffer, const Fields& fields);
}  // namespace guest_buffer

class CGuestEntryDlg : public FormDialog {
  public:
    static constexpr int kFormId = 198;
    static constexpr int kGuestNameId = 1035;
    static constexpr int kAddressId = 1036;
    static constexpr int kCityId = 1037;
    static constexpr int kNote1Id = 1038;
    static constexpr int kNote2Id = 1039;
    static constexpr int kNote3Id = 1040;
    // RGB 173,223,255.
    static constexpr unsigned kBackground = 0xFFDFAD;

    explicit CGuestEntryDlg(QWidget* parent = nullptr);

    // The fields as the form opens with them.
    void OnInitDialog(const guest_buffer::Fields& fields);
    // The six texts as they stand, in the system's code page.
    guest_buffer::Fields fields() const;

    QLineEdit* edit(int id) const;

  private:
    std::array<QLineEdit*, guest_buffer::kFields> edits_{};
};

}  // namespace pos::shell
