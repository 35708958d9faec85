// The remote printer spool and the table of the 20 remote printers: the business routines put
// tickets in on the server's thread, the routing worker takes characters out on its own, and
// report 55 reads a printer's port-5 text. One lock guards the file and the table; every
// operation holds it for its whole length (the table's own lock, always taken inside the
// spool's, is folded into it).
//
// The file is created anew, 200 000 zero bytes, once per run; the table is kept in memory and the
// text is written through to the file, so the file always shows what waits to be printed.
//
// A printer's ring holds at most 10 000 bytes of text. Text that does not fit is refused whole
// (put_text) or byte by byte (spool_put_char); nothing pending is ever written over.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "fileserver/service/routing/spool_layout.h"
#include "platform/file.h"

namespace pos::routing {

// The status view's kinds the spool and the worker use.
inline constexpr int kStatusPane = 2;
inline constexpr int kStatusError = 3;

struct RoutingOutputs {
    // A line for the terminal server's status view (kStatusPane or kStatusError); called from
    // any thread.
    std::function<void(int kind, std::string_view text)> show;
    // A line for the trace log.
    std::function<void(std::string_view line)> log;
    // Monotonic milliseconds.
    std::function<std::int64_t()> now_ms;
    // A line for a person at the program's console, as soon as the set of printer locations that
    // are off changes: the "PR OFF:" line, or kPrintersReadyLine once none is off.
    std::function<void(std::string_view line)> console;
};

inline constexpr char kPrintersReadyLine[] = "remote printers ready again";

// What the routing worker's reader took out.
enum class SpoolRead { kChar, kNothing, kTextEnd };

struct RemotePrinterState {
    std::uint32_t read = 0;     // offset of the next byte to read in the region
    std::uint32_t pending = 0;  // bytes of text waiting, 0 to kRegionBytes
    int held = -1;              // a character taken out but not yet printed, -1 none
    std::array<Location, kPrefixLocations> locations{};
    std::uint64_t written = 0;  // bytes ever put into the ring
    std::uint64_t taken = 0;    // bytes ever taken out of it
};

// A ticket put in with put_ticket is done once its printer has taken its last byte and printed
// it (printed), or once its text has been thrown away (not printed).
using TicketDone = std::function<void(int printer, long id, bool printed)>;

class RemoteSpool {
  public:
    explicit RemoteSpool(platform::FileSystem& fs = platform::default_fs());
    RemoteSpool(const RemoteSpool&) = delete;
    RemoteSpool& operator=(const RemoteSpool&) = delete;

    void set_outputs(RoutingOutputs outputs);
    // Called after text was put in (to wake the worker), outside the lock.
    void set_on_text(std::function<void()> fn);

    // Creates the file anew once per run; true once it is there. A failure is shown at most
    // once every 30 seconds.
    bool prepare();
    bool ready() const;

    // ---- the business routines (server thread) ----
    // One byte of text into the printer's ring: 1 written, 0 when the spool is not ready, the
    // printer is not 1 to 20, the ring is full or the write failed.
    int spool_put_char(int printer, std::uint8_t c);
    // All the bytes or none: false when the spool is not ready, the printer is not 1 to 20, the
    // bytes do not fit or the write failed.
    bool put_text(int printer, const std::uint8_t* bytes, std::size_t n);
    // As put_text, for a ticket whose end is told to the ticket-done callback.
    bool put_ticket(int printer, const std::uint8_t* bytes, std::size_t n, long id);
    // Called outside the lock, on the thread that took the ticket's last byte or threw it away.
    void set_on_ticket_done(TicketDone fn);
    // Bytes the printer's ring can still take.
    std::uint32_t room(int printer);
    // The next character of the printer's text, prefixes taken (kSpoolNothing, kSpoolTextEnd).
    std::uint16_t spool_get_char(int printer);
    // As spool_get_char, but only text whose location 0 is port 5: the text of a printer that
    // prints through a report. Another printer's text stays for the worker (its prefix is taken,
    // so that the worker sees where it goes), and kSpoolNothing is answered.
    std::uint16_t get_port5_char(int printer);

    // ---- the routing worker ----
    // The next character, prefixes taken; kTextEnd also when a prefix names port 5 as location
    // 0 (the text is left for the port-5 reader).
    SpoolRead read_next(int printer, std::uint8_t* c);
    bool has_work(int printer);
    std::uint32_t pending(int printer);
    int held(int printer);
    void set_held(int printer, int c);
    Location location(int printer, int index);
    // The location 0 the printer's next character goes to: the next prefix's, when its text
    // begins with one.
    Location next_location(int printer);
    // Throws away all the printer's pending text (its prefixes are still taken) and the held
    // character; the bytes of text thrown away.
    std::uint32_t discard(int printer);
    // Moves the held character and the rest of `from`'s text into `to`'s ring behind a prefix
    // naming port 5 and `to` three times; all or nothing (false: `to` has no room, or a write
    // failed; the text stays).
    bool forward(int from, int to);

    // The printer's state (tests and reports).
    RemotePrinterState state(int printer);

  private:
    bool valid(int printer) const { return printer >= 1 && printer <= kRemotePrinters; }
    RemotePrinterState& slot(int printer) { return table_[static_cast<std::size_t>(printer - 1)]; }
    std::uint8_t byte_at(int printer, std::uint32_t offset_in_ring) const;
    // Reads the next byte of the state's ring; false when nothing is pending.
    bool take(int printer, RemotePrinterState& st, std::uint8_t* b) const;
    bool peek(int printer, const RemotePrinterState& st, std::uint32_t ahead, std::uint8_t* b) const;
    // Takes a prefix at the read position (the '\' included) into the state's locations; false
    // when it was cut short.
    bool take_prefix(int printer, RemotePrinterState& st) const;
    // The common reader: kChar, kNothing, or kTextEnd (cut-short prefix, or port 5 named by the
    // prefix when `stop_at_port5`).
    SpoolRead read_locked(int printer, RemotePrinterState& st, bool stop_at_port5, std::uint8_t* c) const;
    bool write_locked(int printer, const std::uint8_t* bytes, std::size_t n);
    struct TicketMark {
        std::uint64_t end;  // the stream position after the ticket's last byte
        long id;
    };
    struct Finished {
        int printer;
        long id;
        bool printed;
    };
    // The printer's tickets whose last byte has been printed (all of them when `thrown`).
    void finish_marks(int printer, bool thrown, std::vector<Finished>* out);
    void report(const std::vector<Finished>& finished);
    void show_limited(std::int64_t* last, std::string_view text);
    std::int64_t now_ms() const;

    platform::FileSystem& fs_;
    mutable std::mutex mu_;
    RoutingOutputs out_;
    std::function<void()> on_text_;
    std::unique_ptr<platform::RandomFile> file_;
    bool prepared_ = false;
    std::vector<std::uint8_t> image_;  // the file's bytes
    std::array<RemotePrinterState, kRemotePrinters> table_{};
    std::array<std::deque<TicketMark>, kRemotePrinters> marks_{};
    TicketDone on_ticket_done_;
    std::int64_t last_prepare_alert_ = -1;
};

}  // namespace pos::routing
