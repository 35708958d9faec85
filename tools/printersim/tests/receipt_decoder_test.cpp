// A terminal's receipt printer as the simulator shows its tape, by receipt printer type: the
// terminal's feed-and-cut sequences show as cuts, every command leaves no letter of its arguments
// on the paper.
#include <gtest/gtest.h>

#include <string>

#include "common/serial/serial_port_by_number.h"
#include "platform/registry.h"
#include "platform/serial_settings.h"
#include "platform/testsupport/temp_site.h"
#include "tools/printersim/mux_simulator.h"
#include "tools/printersim/printer_decoder.h"
#include "tools/printersim/receipt_decoder.h"

namespace pos::tools {
namespace {

std::string raw(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}
const std::string kCut = std::string(kCutLine) + "\n";
constexpr int ESC = 0x1B, FS = 0x1C, GS = 0x1D, LF = 0x0A, CR = 0x0D, FF = 0x0C;

// Each type's own cut (what the form ends with) and the *CUT key's, after a line of text.
TEST(ReceiptDecoder, EveryTypesCutSequencesShowAsOneCut) {
    struct Case {
        int type;
        std::string cut;
    };
    const Case cases[] = {
        {0, raw({CR, LF, ESC, '8'})},
        {1, raw({CR, LF, ESC, '8'})},
        {4, raw({LF, ESC, 'F', 0x01, FF, ESC, 'q'})},
        {5, raw({CR, LF, ESC, 'a', 0x08})},
        {6, raw({CR, LF}) + std::string(16, '\r')},
        {6, raw({CR, LF}) + std::string(4, '\r')},  // voucher mode 4 and above
        {7, raw({CR, LF, ESC, 'a', 0x08})},
        {8, raw({CR, LF, CR, LF, ESC, '8', ESC, '7'})},
        {9, raw({LF, ESC, 'h', 0x01, FF, ESC, 'q'})},
        {10, raw({CR, LF, ESC, 'd', 0x0B})},
        {11, raw({CR, LF, ESC, 'd', 0x0B})},
        {12, raw({CR, ESC, 'v', ESC, 'z'})},
        {13, raw({ESC, 'd', 0x05, ESC, 'm'})},
        {14, raw({ESC, 'd', 0x05, ESC, 'm'})},
        {15, raw({LF, ESC, 'd', 0x09, LF, ESC, 'm'})},
        {16, raw({ESC, 'd', 0x05, ESC, 'm'})},
        // *CUT: 13 to 15 LF ESC m, 16 the older printers' CR LF ESC 8.
        {13, raw({LF, ESC, 'm'})},
        {15, raw({LF, ESC, 'm'})},
        {16, raw({CR, LF, ESC, '8'})},
    };
    for (const Case& c : cases) {
        const std::string bytes = raw({CR, LF}) + "   TOTAL    8.95" + c.cut + raw({CR, LF}) + "NEXT";
        EXPECT_EQ(decode_receipt_bytes(bytes, c.type), "   TOTAL    8.95\n" + kCut + "NEXT\n") << "type " << c.type;
        EXPECT_EQ(count_receipt_cuts(bytes, c.type), 1) << "type " << c.type;
    }
    // Types 2 and 3 end a form with a line break only: nothing marks a cut.
    EXPECT_EQ(count_receipt_cuts(raw({CR, LF}) + "A" + raw({CR, LF}) + raw({CR, LF}) + "B", 2), 0);
    // Two or three carriage returns on type 6 are line ends (a receipt message line's CR).
    EXPECT_EQ(decode_receipt_bytes("A\r\r\nB\r\r\r\nC", 6), "A\nB\nC\n");
}

// The header's and the closing lines' commands of each type go with their argument bytes.
TEST(ReceiptDecoder, CommandsLeaveNoneOfTheirBytesOnThePaper) {
    struct Case {
        const char* what;
        int type;
        std::string bytes;
        std::string tape;
    };
    const Case cases[] = {
        {"type 12's first header line", 12,
         raw({ESC, 'u', 0x00, ESC, 'n', ESC, 'p', 0x05, ESC, '0', ESC, 'f'}) + "DEMO" + raw({ESC, 'H', CR, LF, 0x0F}), "DEMO\n"},
        {"type 12's location line", 12,
         raw({ESC, 'u', 0x00, ESC, 'I', 0x01, ESC, 'n', 0x12, ESC, '0', ESC, 'E', ESC, 'G', ESC, 'f'}) + "DEMO" +
             raw({ESC, 'F', 0x0F}),
         "DEMO\n"},
        {"type 12's order number", 12, raw({0x12, ESC, 'I', 0x02, ESC, 'G', ESC, 'E'}) + "000123" + raw({ESC, 'F', 0x0F}),
         "000123\n"},
        {"type 11's double size", 11, raw({ESC, '!', 0x21}) + "000123" + raw({ESC, '!', 0x01}), "000123\n"},
        {"type 9's name size", 9, raw({FS, 'W', '1'}) + "DEMO" + raw({FS, 'W', '0', ESC, 'M'}), "DEMO\n"},
        {"type 9's order line", 9, "Order# " + raw({ESC, '!', 0x31}) + "000123" + raw({ESC, '!', 0x00, ESC, 'M'}),
         "Order# 000123\n"},
        {"type 13's reset, code page and logo", 13,
         raw({ESC, '@', ESC, '@', ESC, 'R', 0x08, ESC, 't', 0x01, ESC, '!', 0x30, LF, GS, '/', 0x03, LF}) + "DEMO" +
             raw({ESC, '!', 0x00}),
         "DEMO\n"},
        {"type 14's FS sequences", 14, raw({FS, 'C', 0x01, ESC, '!', 0x30, FS, '!', 0x0C}) + "DEMO" + raw({FS, '!', 0x00}),
         "DEMO\n"},
        {"type 15's font B", 15, raw({ESC, '!', 0x31}) + "Cash CHANGE  3.25" + raw({ESC, '!', 0x01}), "Cash CHANGE  3.25\n"},
        {"the amount in words", 1, raw({0x0E, ESC, 0x0F}) + "VEINTE PESOS 00/100" + raw({0x12}), "VEINTE PESOS 00/100\n"},
        {"type 5's end byte", 5, raw({0x0E}) + "TOTAL" + raw({0x14}), "TOTAL\n"},
        {"a status request", 13, "A" + raw({0x10, 0x04, 0x01}) + "B", "AB\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_receipt_bytes(c.bytes, c.type), c.tape) << c.what;
        EXPECT_EQ(count_receipt_cuts(c.bytes, c.type), 0) << c.what;
    }
}

TEST(ReceiptDecoder, TheDrawerKickIsALineOnEveryType) {
    const std::string drawer = std::string(kDrawerLine) + "\n";
    for (int type = 0; type <= kHighestReceiptType; ++type) {
        const std::string kick = type == 7 ? raw({0x07, 'G'}) : raw({ESC, 'p', 0x00, '}', '}'});
        EXPECT_EQ(decode_receipt_bytes("PAID\n" + kick + "THANKS\n", type), "PAID\n" + drawer + "THANKS\n") << type;
    }
}

// A receipt printer's tape is read by its receipt type, not as a kitchen printer of that number:
// kitchen type 5 is an older printer, receipt type 5 cuts with ESC a n.
TEST(ReceiptDecoder, TheSimulatedReceiptPrinterShowsItsTapeByItsReceiptType) {
    testsupport::TempSiteRoot site;
    MuxSimulator sim;
    SimulatedPort& port = sim.add_port("COM3", 0);
    ASSERT_TRUE(port.ok());
    SimPrinter printer;
    printer.receipt = true;
    printer.type = 5;
    port.set_printer(0, printer);
    port.keep_lines_here();
    ASSERT_TRUE(platform::Registry::machine().write_string("Ports", "COM3", port.device_path()));
    serial::CSerialPort serial;
    ASSERT_EQ(serial.Open(3, 9600, serial::kParityNone, 8, serial::kStopOne, serial::kFlowNone), 1);
    const std::string bytes = "TOTAL" + raw({CR, LF, ESC, 'a', 0x08}) + "NEXT\n";
    ASSERT_EQ(serial.Write(bytes.data(), bytes.size()), bytes.size());
    EXPECT_EQ(port.text(0), "TOTAL\n" + kCut + "NEXT\n");
    EXPECT_EQ(decode_printer_bytes(bytes, command_set_for_type(5)).find(kCutLine), std::string::npos);
}

}  // namespace
}  // namespace pos::tools
