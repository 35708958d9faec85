// The remote printer routing worker: it wakes at least every 250 ms (and when text is put into
// the spool), and on each pass sends every printer's pending text to the location its prefix
// names, through the multiplexed ports COM1 to COM4. A location is off once it has stayed not
// ready for 20 seconds, or at once when its port cannot be opened or its device went away (a
// printer simulator that is not running, an adapter unplugged); the text then goes on to the
// prefix's next location. A text whose every location is off is kept, and printed where one of
// them comes back: a kitchen ticket is never lost because its printer was off. Only a text that
// names port 0, or a port that has no printer configured, is thrown away (with an alert). Every
// 15 seconds the locations that are off are shown on the status view ("PR OFF:"); the console
// hears of each change at once.
//
// A location belongs to one printer at a time, from the printer's first character there to the
// end of its text (or until its text moves on, or the location is marked off), so that two
// tickets never mix on one printer.
//
// The pass and the time rules run on the clock of RoutingOutputs, so that tests run passes
// directly, at the times they choose, without the thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "fileserver/service/routing/line_states.h"
#include "fileserver/service/routing/mux_printer_port.h"
#include "fileserver/service/routing/remote_spool.h"
#include "common/services/worker_thread.h"

namespace pos::routing {

inline constexpr std::int64_t kWakeMs = 250;
inline constexpr std::int64_t kStatusCheckMs = 15000;
inline constexpr std::int64_t kOffAfterMs = 20000;
inline constexpr std::int64_t kAlertEveryMs = 15000;
inline constexpr std::int64_t kSpoolRetryMs = 1000;
// A port that did not open is tried again at most this often (each try reads the site's port
// mapping).
inline constexpr std::int64_t kReopenMs = 1000;
// Writes that fail while CTS is on are tried this many times before the location counts as off.
inline constexpr int kSendTries = 5;

class CRoutingThread : public shared::CWorkerThread {
  public:
    explicit CRoutingThread(RemoteSpool& spool);
    ~CRoutingThread() override;

    void set_outputs(RoutingOutputs outputs);
    // The pause of 1 ms between tries of a byte and of 25 ms before a channel change.
    void set_pause(std::function<void(int ms)> pause) { pause_ = std::move(pause); }
    // The printers' port numbers (printer 1 first) from the routing tables; set before Start.
    void configure(const std::array<int, kRemotePrinters>& printer_ports);

    // Run's first step: a port object for each configured port 1 to 4, opened when it can be.
    void open_ports();
    // One pass of Run: the status check when it is due, then every printer with text pending.
    void run_pass();
    // Waits up to 250 ms for the stop or the work event: 0 on the stop, else 1 (work reset).
    int WaitForWork();
    // Sends the printer's pending text while its location is ready.
    void SpoolToSinglePort(int printer);

    int printers_in_service() const { return in_service_; }
    LineState line_state(int port, int channel) const;
    // The printer that holds a location, 0 when it is free.
    int holder(int port, int channel) const;
    CMuxPrinterPort* port_object(int port);

  protected:
    int Run() override;

  private:
    // kNext: this location cannot take the text; it goes on to the prefix's next one.
    enum class Outcome { kSent, kWait, kTextGone, kNext };

    Outcome send_held(int printer, std::uint8_t c);
    Outcome send_on_port(int printer, std::uint8_t c, int index, Location loc, bool last);
    bool claim(Location loc, int printer);
    void release(Location loc, int printer);
    void free_claims(int printer);
    // `with_port`: off because its port is not open; it is ready again once the port opens.
    void mark_off(Location loc, bool with_port = false);
    void mark_ready(Location loc);
    // The port opened again: the locations that were off only for want of it are ready.
    void port_back(int port);
    // Opens a closed port, at most once every kReopenMs; true when it is open.
    bool open_port(CMuxPrinterPort* port, Location loc);
    // The location's port cannot print (not open, device gone, writes fail): the port is closed
    // to be opened afresh, the location is off, and the text goes on to its next location.
    Outcome port_off(CMuxPrinterPort* port, Location loc);
    // Tells the console when the locations that are off have changed.
    void tell_console();
    Outcome throw_away(int printer, const char* why);
    void status_check();
    void note_sent(int printer);
    void close_ports();
    bool stopping() const;
    std::int64_t now_ms() const;
    void show(int kind, const std::string& text);
    void log(const std::string& line);
    void show_limited(std::int64_t* last, const std::string& text);
    LineState& state(Location loc) {
        return states_[static_cast<std::size_t>(loc.port)][static_cast<std::size_t>(loc.channel)];
    }

    RemoteSpool& spool_;
    RoutingOutputs out_;
    std::function<void(int)> pause_;
    std::atomic<bool> stop_{false};
    std::array<int, kRemotePrinters> printer_ports_{};
    int in_service_ = 0;
    std::array<std::unique_ptr<CMuxPrinterPort>, kLastComPort + 1> ports_{};
    LineStates states_{};
    std::array<std::array<int, kChannels>, kLastComPort + 1> holders_{};
    // Per printer (index printer - 1): the location index that sent its last character, the
    // locations its text had then, failed writes of the held character, and what was sent
    // since the last log line.
    std::array<int, kRemotePrinters> send_index_{};
    std::array<std::array<Location, kPrefixLocations>, kRemotePrinters> text_locations_{};
    std::array<int, kRemotePrinters> failed_writes_{};
    std::array<std::uint32_t, kRemotePrinters> sent_count_{};
    std::array<Location, kRemotePrinters> sent_to_{};
    int next_printer_ = 1;
    std::int64_t last_check_ms_ = -1;
    bool off_line_shown_ = false;
    std::array<std::int64_t, kLastComPort + 1> next_open_ms_{};
    std::array<std::array<bool, kChannels>, kLastComPort + 1> off_with_port_{};
    std::string console_line_;  // the off line the console was last told; empty: none off
    std::int64_t last_bad_location_alert_ = -1;
    std::int64_t last_mux_alert_ = -1;
    std::int64_t last_forward_alert_ = -1;
};

}  // namespace pos::routing
