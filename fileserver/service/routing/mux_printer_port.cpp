/*
 * Steers a channel multiplexer with RTS pulses and passes bytes to the printer selected. Only the
 * home channel can be seen on the lines, so m_nChannel is a remembered position, with 0 for
 * unknown, and other channels are reached by counting pulses from home. Home and ready are both
 * judged from the modem lines as last read.
 */
#include "fileserver/service/routing/mux_printer_port.h"

#include <thread>

#include "platform/serial_settings.h"

namespace pos::routing {

int CMuxPrinterPort::Open(int port_number) {
    ClosePort();
    m_bLinesLost = false;
    m_nPort = port_number;
    if (!GetDefaultPortConfig(port_number)) return 0;
    if (!CSerialPort::Open(port_number, 9600, serial::kParityNone, 8, serial::kStopOne, serial::kFlowNone,
                           false)) {
        m_nPort = 0;
        return 0;
    }
    GetModemLines(&m_dwModemLines);
    std::uint32_t errors = 0;
    platform::QueueStatus queues;
    ClearLineErrors(&errors, &queues);
    platform::Timeouts t;
    GetTimeouts(&t);
    SetQueueSizes(kPrinterQueueBytes, kPrinterQueueBytes);
    ClearWriteTimeouts();
    SetNoWaitReads();
    // Read back after the calls above, so that setting the write limit keeps the no-wait reads.
    if (GetTimeouts(&t)) {
        t.write_total_constant = kWriteLimitMs;
        SetTimeouts(t);
    }
    // Opening raised RTS, which the multiplexer may have taken as a pulse.
    m_nChannel = 0;
    return Calibrate();
}

int CMuxPrinterPort::ClosePort() {
    Close();
    m_nChannel = 0;
    return 1;
}

int CMuxPrinterPort::Calibrate() {
    m_delay = std::chrono::duration_cast<std::chrono::steady_clock::duration>(kPulseDelay);
    return m_delay.count() > 0 ? 1 : 0;
}

void CMuxPrinterPort::WaitOneDelay() const {
    const auto end = std::chrono::steady_clock::now() + m_delay;
    while (std::chrono::steady_clock::now() < end) {
    }
}

void CMuxPrinterPort::ReadModemLines() {
    if (GetModemLines(&m_dwModemLines)) return;
    // With all lines taken as off, neither home nor ready can be reported from an old reading.
    m_dwModemLines = 0;
    m_bLinesLost = true;
}

int CMuxPrinterPort::Pulse() {
    DropRTS();
    WaitOneDelay();
    SetRTS();
    WaitOneDelay();
    ReadModemLines();
    return (m_dwModemLines & platform::kMsRlsd) ? 1 : 0;
}

int CMuxPrinterPort::Home() {
    // It pulses before it looks, so a multiplexer already at home is stepped on until home comes
    // round again.
    for (int i = 0; i < kHomePulses; ++i)
        if (Pulse()) return 1;
    return 0;
}

int CMuxPrinterPort::SelectChannel(int n) {
    if (n == m_nChannel) return 1;
    if (pause_)
        pause_(kSelectPauseMs);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(kSelectPauseMs));
    if (!Home()) {
        m_nChannel = 0;
        return 0;
    }
    m_nChannel = n;
    // Home is channel 1: channel 4 takes three pulses, channel 1 none.
    for (int i = 1; i < n; ++i) Pulse();
    return 1;
}

int CMuxPrinterPort::ReturnHome() {
    if (!Home()) {
        m_nChannel = 0;
        return 0;
    }
    m_nChannel = kHomeChannel;
    return 1;
}

int CMuxPrinterPort::IsReady() {
    ReadModemLines();
    return (m_dwModemLines & platform::kMsCts) ? 1 : 0;
}

int CMuxPrinterPort::SendIfReady(std::uint8_t byte) {
    if (!IsReady()) return 0;
    return Write(&byte, 1) == 1 ? 1 : 0;
}

}  // namespace pos::routing
