// A kitchen printer port as a site wires one: a serial port (a pseudo-terminal here) with either
// one printer on it, or a channel multiplexer with a printer on each of its channels.
//
// The multiplexer steps to its next channel on each RTS pulse (RTS dropped and raised again) and
// after its last channel comes back to channel 1, its home channel, where it raises carrier
// detect. CTS is the selected printer's ready line (off on a channel without a printer). Each
// printer keeps the bytes that reached it while its channel was selected.
//
// The port's lines are kept one of two ways: in this process (the platform's simulated lines of
// the pseudo-terminal, for tests whose port is opened in this process too), or behind a line
// socket for a port opened by another program (serial_line_bridge.h). Either way every change of
// the port's lines first takes in what the port wrote before it, so no byte is counted to a
// channel selected after it was sent.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/printersim/printer_decoder.h"
#include "tools/printersim/sim_pty.h"

namespace pos::platform {
class SimulatedLines;
}

namespace pos::tools {

struct SimPrinter {
    int type = 13;      // kitchen printer type, for decoding (a receipt printer's: its receipt type 0-16)
    bool ready = true;  // CTS as the printer drives it
    // CTS drops once the printer has received this many bytes (paper out in mid-ticket).
    std::size_t accept_bytes = SIZE_MAX;
    // A printer that prints at a serial line's pace: it takes `bytes_per_second` and holds CTS
    // off while more than `buffer_bytes` wait to be printed. 0: it takes anything at once.
    std::uint32_t bytes_per_second = 0;
    std::uint32_t buffer_bytes = 256;
    std::string received;
    // Monotonic milliseconds at which each byte arrived (kept only when asked for).
    std::vector<std::int64_t> arrivals;
    // Bytes waiting to be printed, as of backlog_at_ms.
    double backlog = 0;
    std::int64_t backlog_at_ms = 0;
    // A receipt printer (ESC/POS): ESC p opens the cash drawer on its kick connector, and the
    // real-time status request DLE EOT 1 is answered at once with the printer status byte, whose
    // bit 2 is clear while the drawer stands open.
    bool receipt = false;
    bool drawer_open = false;
    std::size_t scanned = 0;  // received bytes looked through for those commands
    int drawer_kicks = 0;
};

// The printer status byte a receipt printer answers DLE EOT 1 with: bits 1 and 4 always set,
// bit 2 the drawer kick-out connector's pin 3 (set while the drawer is closed).
std::uint8_t receipt_status_byte(bool drawer_open);

class SimulatedPort {
  public:
    // `channels` 0: one printer, on channel 0, and no multiplexer; else a multiplexer with
    // channels 1..channels (at most 15).
    SimulatedPort(std::string name, int channels);
    ~SimulatedPort();
    SimulatedPort(const SimulatedPort&) = delete;
    SimulatedPort& operator=(const SimulatedPort&) = delete;

    const std::string& name() const { return name_; }
    bool ok() const { return pty_.ok(); }
    const std::string& device_path() const { return pty_.slave_path(); }
    int channels() const { return channels_; }

    // Keeps the lines in this process for a port opened here.
    void keep_lines_here();
    // Serves the lines on a Unix socket for a port opened by another program; false when the
    // socket cannot be made.
    bool serve_lines(const std::string& socket_path);
    const std::string& socket_path() const { return socket_path_; }

    void set_printer(int channel, const SimPrinter& printer);
    void set_ready(int channel, bool ready);
    // A receipt printer's cash drawer pushed shut (or opened by hand).
    void set_drawer_open(int channel, bool open);
    bool drawer_open(int channel);
    int drawer_kicks(int channel);
    // The printer takes `more` bytes beyond what it has before CTS drops (SIZE_MAX: no limit).
    void accept_more(int channel, std::size_t more);
    // The device is gone: the port's writes fail; its lines stay as they are.
    void hang_up();
    // A multiplexer whose carrier-detect line never rises.
    void set_carrier_fault(bool fault);
    void keep_arrival_times(bool on);

    // Takes in what the port wrote so far; the reader thread calls it, tests may too.
    void take_input();

    // What the printer on the channel received, and the channel's decoded text.
    std::string received(int channel);
    std::string text(int channel);
    std::vector<std::int64_t> arrivals(int channel);
    void clear_received();
    int selected_channel();
    // RTS pulses seen since the start (or since clear_pulses).
    int pulses();
    void clear_pulses();
    // Reads of the input lines that the port asked for through the line socket.
    long line_reads();
    // The input lines as the port reads them now.
    std::uint32_t inputs();

    // Called after bytes arrive on a channel, outside the port's lock.
    void on_bytes(std::function<void(int channel, std::size_t count)> fn);

  private:
    friend class LineSocketServer;
    friend class MuxSimulator;
    std::uint32_t inputs_locked();
    void take_locked();
    // A receipt printer's commands among the bytes just taken: the drawer kick and the status
    // request, which is answered on the line.
    void receipt_commands_locked(SimPrinter& p);
    // A line change from the port: what it wrote before is taken first.
    void output_changed_locked(char line, bool on);
    std::uint32_t request_locked(std::uint8_t op, std::uint8_t value);
    void push_inputs_locked();
    SimPrinter& printer_locked(int channel);

    std::string name_;
    int channels_;
    SimPty pty_;
    std::mutex mu_;
    std::map<int, SimPrinter> printers_;
    int position_;
    int rts_ = -1;  // unknown until the port first tells it
    bool carrier_fault_ = false;
    bool keep_arrivals_ = false;
    int pulses_ = 0;
    long line_reads_ = 0;
    std::shared_ptr<platform::SimulatedLines> lines_;
    std::string socket_path_;
    std::unique_ptr<class LineSocketServer> server_;
    std::function<void(int, std::size_t)> on_bytes_;
    std::int64_t drained_at_ms_ = 0;
};

// The ports of one site and a thread that takes in what their ports write.
class MuxSimulator {
  public:
    MuxSimulator() = default;
    ~MuxSimulator();

    SimulatedPort& add_port(const std::string& name, int channels);
    SimulatedPort* port(const std::string& name);
    std::vector<SimulatedPort*> ports();

    // Starts the reader thread (once).
    void start();
    void stop();

  private:
    void read_loop();
    std::vector<std::unique_ptr<SimulatedPort>> ports_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    int wake_fd_ = -1;
};

}  // namespace pos::tools
