// Amounts in words on the receipt tape.
#include <cstring>
#include <string>

#include "terminal/engine/printing/amount_in_words.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

using namespace tape_bytes;

// The printer controls around a line of words: OPEN goes before the new line, CLOSE after the last
// padded column.
const std::string OPEN = "\x1b\x0f";
const std::string CLOSE = "\x12";

// Pads the text with blanks to 60 columns. The resize would also cut a longer text, so a longer
// one must be given as two framed lines.
std::string framed(const std::string& text) {
    std::string line = text;
    line.resize(60, ' ');
    return OPEN + CRLF + line + CLOSE;
}

class AmountInWordsTest : public EngineTest {
  protected:
    AmountInWordsTest() {
        engine.state.receipt.settings.words_switch = 2;
        std::memset(engine.state.order.header, ' ', kOrderHeaderSize);
    }
    // Clears the recorded calls first, so the returned tape holds this one amount only.
    std::string words(double amount) {
        bridge.clear_calls();
        char line[kWordsLineSize];
        print_amount_in_words(engine, amount, line);
        return print_tape(bridge);
    }
};

TEST_F(AmountInWordsTest, AmountsReadAsWords) {
    struct Case {
        double amount;
        std::string line;
    };
    // The first character of each text is the sign. -0.004 comes to zero cents and gets a blank,
    // not a minus; 123456.78 shows its whole pesos as digits.
    const Case cases[] = {
        {21.50, " VEINTE Y UNO PESOS 50/100"},
        {30.00, " TREINTA PESOS 00/100"},
        {1000.00, " UNO MIL PESOS 00/100"},
        {100.00, " CIENTO PESOS 00/100"},
        {0.00, " PESOS 00/100"},
        {-0.004, " PESOS 00/100"},
        {-5.00, "-CINCO PESOS 00/100"},
        {51000.00, " CINCUENTA Y UNO MIL PESOS 00/100"},
        {17000.00, " DIEZ Y SIETE MIL PESOS 00/100"},
        {19019.00, " DIEZ Y NUEVE MIL DIEZ Y NUEVE PESOS 00/100"},
        {999.99, " NOVECIENTOS NOVENTA Y NUEVE PESOS 99/100"},
        {123456.78, " 123456 PESOS 78/100"},
    };
    for (const Case& c : cases) EXPECT_EQ(words(c.amount), framed(c.line)) << c.amount;
}

// The first line ends after 56 characters, because " PESOS" would bring it to 62, past the 60
// columns. The blank at the break is dropped, and the remaining 12 characters are padded as a line
// of their own.
TEST_F(AmountInWordsTest, ALongTextContinuesOnASecondLineAtABlank) {
    // 69 characters: the cents are never cut.
    EXPECT_EQ(words(54454.44), framed(" CINCUENTA Y CUATRO MIL CUATROCIENTOS CINCUENTA Y CUATRO") + framed("PESOS 44/100"));
}

TEST_F(AmountInWordsTest, OnlyWithTheWordsSwitchAndTheFolioInDocumentMode) {
    engine.state.receipt.settings.words_switch = 1;
    EXPECT_EQ(words(21.50), "");
    engine.state.receipt.settings.words_switch = 2;
    engine.state.receipt.settings.document_mode = 1;
    engine.state.receipt.settings.folio_switch = 1;
    std::memcpy(engine.state.order.header + 94, "00=I", 4);  // 545
    EXPECT_EQ(words(30.00), framed(" TREINTA PESOS 00/100") + CRLF + "  Folio    545      ");
}

}  // namespace
}  // namespace pos::engine
