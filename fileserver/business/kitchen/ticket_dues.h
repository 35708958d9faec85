// The kitchen tickets that posted orders still owe, kept in "C:\TDrive\Remotes.Due" so that a
// ticket is not lost when the file server ends before its printer has printed it: the spool
// C:\TDrive\Remotes.Spl is made anew at every start, and whatever waited there is gone.
//
// A posting notes its order (the header's record number in ORDER.QUE, the order number and the
// record numbers of the lines it routed) before it routes a line; once the tickets are made it
// notes the printers that got one; each printer's ticket is noted printed once the printer has
// taken its last character (or once the routing worker has thrown it away, with its alert). At
// start the entries still open are routed again from ORDER.QUE, for the printers that have not
// printed theirs. A ticket is therefore printed once, except that one cut short by the end of the
// server is printed again whole.
//
// The file is text, one note a line (CR LF), each appended and synced:
//   D <id> <header record> <order number> <line record> ...   an order owes tickets
//   T <id> <printers>                                           the printers (a 20-bit mask, hex)
//   P <id> <printer>                                            that printer's ticket is done
//   X <closing>                                                 the end-of-day closing <closing>
//                                                               moved ORDER.QUE on to Order1.que
//   G <id> <generation>                                         the entry's records are in the
//                                                               queue that many closings old
//   L <closing>                                                 the last closing counted in
// An entry is open from its D until every printer of its T has its P (a T of 0: none owed). The
// record numbers of an entry noted before a closing are those of the day's queue, which the
// closing keeps whole as Order1.que (then Order2.que, ...): the entry follows its order there, and
// its tickets are printed from the records it names. At start the file is written anew with the
// open entries only, each with its generation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file.h"

namespace pos::biz {

inline constexpr char kTicketDuesName[] = "C:\\TDrive\\Remotes.Due";

struct TicketDue {
    long id = 0;
    long header_record = 0;
    std::string order;                // six characters
    std::vector<long> line_records;
    int generation = 0;               // 0: ORDER.QUE; g: Order<g>.que, the queue g closings old
    bool printers_known = false;      // its T has been noted
    std::uint32_t printers = 0;       // bit p - 1 for printer p
    std::uint32_t done = 0;           // printers whose P has been noted
    // The printers that still owe their ticket; all of them while none are known yet.
    std::uint32_t owed() const { return printers_known ? printers & ~done : 0xFFFFFu; }
    bool open() const { return !printers_known || (printers & ~done) != 0; }
};

class TicketDues {
  public:
    explicit TicketDues(platform::FileSystem& fs = platform::default_fs()) : fs_(fs) {}

    // Reads the file: the entries still open, oldest first. The file is written anew with them
    // (a file that cannot be read is kept aside as Remotes.Due.bad, and is no error).
    std::vector<TicketDue> load();

    // The notes; each is on disk when it returns (false: it could not be written, which is
    // logged by the caller). Safe from any thread.
    long order_due(long header_record, const std::string& order, const std::vector<long>& line_records,
                   bool synced = true);
    // Unsynced (`synced` false) when the caller makes sync() before the order's records are
    // synced and before any of the entry's tickets is printed: the file server syncs the notes
    // of the orders it serves together once.
    bool printers_due(long id, std::uint32_t printers, bool synced = true);
    // Makes every note written so far durable.
    bool sync();
    bool printed(long id, int printer);
    // The closing `closing` (its date and time) moved the day's queue on: every entry noted so far
    // is one generation older. Noted once: taken again for the same closing it changes nothing.
    bool queue_moved_on(const std::string& closing);

    std::filesystem::path path() const;

  private:
    std::vector<TicketDue> load_locked();
    std::string read_text() const;
    bool append(const std::string& line, bool synced = true);

    platform::FileSystem& fs_;
    std::mutex mu_;
    long next_id_ = 1;
    bool loaded_ = false;
};

}  // namespace pos::biz
