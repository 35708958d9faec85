// The pump status record "21088" as a pump controller would keep it on the file server: 18
// entries of 10 bytes from byte 22 (a state digit, sale amounts A and B in cents as 32-bit
// little-endian values, the pump number), and the file server's mailbox C:\Pos\FileSock.Dat
// through which a program outside the suite reads and writes it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos::tools {

inline constexpr int kPumps = 18;
inline constexpr std::size_t kRecordSize = 258;
using PumpRecord = std::array<std::uint8_t, kRecordSize>;

struct PumpEntry {
    int state = 0;              // 0-9
    std::int32_t amount_a = 0;  // cents
    std::int32_t amount_b = 0;
};
using PumpEntries = std::array<PumpEntry, kPumps>;

// One thing told: pump 1-18 to the state, with its amounts (cents).
struct PumpChange {
    int pump = 0;
    PumpEntry entry;
};

// The state's name as the panel shows it ("Idle" ... "Offline").
std::string_view pump_state_name(int state);

// "PUMP STATE [A [B]]", the words apart by blanks or colons: STATE a digit 0-9 or the state's
// name without blanks in any case ("idle", "handleup", "notapp", "authorized", "approved",
// "fueling", "halted", "timedout", "amountdue", "offline"); the amounts in dollars ("12.34",
// "-0.50"), 0 when left out. None when the text is not such a line.
std::optional<PumpChange> parse_change(std::string_view text);

// The record's image: the key, the entries (entry k holds pump k + 1), the rest blank; the
// record number (bytes 256-257) as given.
PumpRecord pump_record(const PumpEntries& entries, std::uint16_t number);
// The entries of a record image, by the pump each names (0: the entry's own position).
PumpEntries read_entries(const PumpRecord& image);

// The file server's requests: read the record (function 2) and write it (function 9; number 0
// adds it), each a type-1 frame body.
std::vector<std::uint8_t> read_request();
std::vector<std::uint8_t> write_request(const PumpRecord& image);

// A client of the mailbox file at the path. Requests go out under the address (the file server
// takes records from the addresses of its own programs only: 100-200).
class MailboxClient {
  public:
    MailboxClient(std::filesystem::path path, int address);

    // Writes the request into a free request slot and waits for its reply; the reply's bytes, or
    // none when the file is not there, no slot came free or no reply came in time (`why` says).
    std::optional<std::vector<std::uint8_t>> exchange(const std::vector<std::uint8_t>& frame,
                                                      std::chrono::milliseconds wait, std::string& why);

  private:
    std::filesystem::path path_;
    int address_;
    std::uint32_t next_flag_;
};

// Reads the record, applies the change and writes it back (a new record when there is none).
// false with `why` when the file server did not take it.
bool apply_change(MailboxClient& box, const PumpChange& change, std::chrono::milliseconds wait,
                  std::string& why);

}  // namespace pos::tools
