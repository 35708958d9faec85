// The account text of a check slip's tender line: a card's only its last four characters on paper,
// another tender's as it stands.
#include <cstring>
#include <string>

#include "terminal/engine/printing/check_slip_account.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

class CheckSlipAccountTest : public EngineTest {};

// A tender line of line type `type` (column 80) with `mark` in column 36 and the text at `at`.
std::string tender_line(char mark, int at, const char* text, char type = '6') {
    std::string l(128, ' ');
    l[35] = mark;
    l[79] = type;
    l.replace(static_cast<std::size_t>(at), std::strlen(text), text);
    return l;
}

TEST_F(CheckSlipAccountTest, ACardShowsItsLastFourOnEveryCopyAnotherTenderItsWholeText) {
    struct Case {
        const char* what;
        std::string line;
        std::string field;  // columns 12-30
    };
    // A food-stamp tender: "FdSt" at 46-49 and the amount tendered at 50-57.
    std::string food_stamps = tender_line(' ', 45, "FdSt   12.50", '3');
    const Case cases[] = {
        // A card: the receipt's card field, 12 'x' and the last four in columns 13-28.
        {"card", tender_line(' ', 45, "4111111111111234"), " " + std::string(12, 'x') + "1234" + "  "},
        {"debit card", tender_line(' ', 45, "4111111111111234", '4'), " " + std::string(12, 'x') + "1234" + "  "},
        {"card with a short number", tender_line(' ', 45, "123456789"), " " + std::string(12, 'x') + "6789" + "  "},
        {"gift line (45-63)", tender_line('g', 44, "G60000000000009876", '4'), std::string(15, 'x') + "9876"},
        {"gift line of 19", tender_line('g', 44, "7777666655554444321", '4'), std::string(15, 'x') + "4321"},
        // No card tender: its text prints as it stands.
        {"food stamps", food_stamps, std::string(7, ' ') + "FdSt   12.50"},
        {"room charge", tender_line(' ', 45, "GUEST LEDGER", '5'), std::string(7, ' ') + "GUEST LEDGER"},
        {"cash with a text", tender_line(' ', 45, "REF 00012345", '0'), std::string(7, ' ') + "REF 00012345"},
    };
    for (const Case& c : cases) {
        for (std::int16_t masking : {0, 1, 2}) {
            for (std::int16_t copy : {1, 2, 3}) {
                engine.state.receipt.settings.masking_mode = masking;
                engine.state.receipt.state.copy_kind = copy;
                std::string slip(40, '.');
                format_slip_account_text(engine, c.line.data(), slip.data());
                EXPECT_EQ(slip, std::string(11, '.') + c.field + std::string(10, '.'))
                    << c.what << ", masking mode " << masking << ", copy " << copy;
            }
        }
    }
}

TEST_F(CheckSlipAccountTest, NothingWhenColumns46To54AreBlank) {
    std::string line = tender_line(' ', 54, "1234567");  // 55-61 only
    std::string slip(40, '.');
    format_slip_account_text(engine, line.data(), slip.data());
    EXPECT_EQ(slip, std::string(40, '.'));
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

TEST_F(CheckSlipAccountTest, TheTenderLineReversesTheSignAndKeepsTheReferenceUnlessAnAccountCovers) {
    struct Case {
        const char* what;
        std::string line;
        std::string slip;
    };
    auto line = [](const char* description, const char* amount) {
        std::string l(128, ' ');
        l.replace(36, 8, description);
        l.replace(69, 8, amount);
        return l;
    };
    std::string cash = line("CASH    ", "   20.00");
    std::string refund = line("CASH    ", "   -5.00");
    std::string check = line("CHECK   ", "   12.00");
    check.replace(55, 14, "Ref # 00004567");  // column 60 '#'
    std::string visa = line("VISA    ", "   30.00");
    visa.replace(45, 16, "4111111111115678");
    visa[79] = '6';
    std::string food_stamps = line("FoodStmp", "    2.50");
    food_stamps.replace(45, 12, "FdSt    2.50");  // 46-49 "FdSt", 50-57 the amount tendered
    food_stamps[79] = '3';
    const Case cases[] = {
        {"paid", cash, "   CASH    " + std::string(20, ' ') + "   20.00-"},
        {"given back", refund, "   CASH    " + std::string(20, ' ') + "    5.00+"},
        {"reference", check, "   CHECK   " + std::string(6, ' ') + "Ref # 00004567" + "   12.00-"},
        {"card", visa, "   VISA     " + std::string(12, 'x') + "5678" + "   " + "   30.00-"},
        // (Not "FoodStmpxxxxxxxxxxxxxx2.50": only a card's number is masked.)
        {"food stamps", food_stamps, "   FoodStmp       FdSt    2.50     2.50-"},
    };
    for (const Case& c : cases) {
        for (std::int16_t masking : {0, 2}) {
            engine.state.receipt.settings.masking_mode = masking;
            engine.state.receipt.state.copy_kind = 2;
            std::string slip(40, '.');
            compose_slip_tender_line(engine, c.line.data(), slip.data());
            EXPECT_EQ(slip, c.slip) << c.what << ", masking mode " << masking;
        }
    }
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// A card tender line of a check's slip, as the customer reads it: the caption from column 4, the
// card field of 12 'x' and the last four digits in columns 13-28, blanks, the amount in columns
// 32-39 and the sign in column 40. (The number never prints whole: every row is masked.)
TEST_F(CheckSlipAccountTest, ACardLineShowsTwelveXAndTheLastFourWithABlankBeforeTheAmount) {
    struct Case {
        const char* number;
        const char* amount;
        const char* slip;
    };
    const Case cases[] = {
        {"4111111111111111", "   12.39", "   Card     xxxxxxxxxxxx1111      12.39-"},
        {"4111111111111111", "  123.45", "   Card     xxxxxxxxxxxx1111     123.45-"},
        {"4111111111111111", "     .50", "   Card     xxxxxxxxxxxx1111        .50-"},
        {"378282246310005", "   12.39", "   Card     xxxxxxxxxxxx0005      12.39-"},
        {"378282246310005", "  123.45", "   Card     xxxxxxxxxxxx0005     123.45-"},
        {"378282246310005", "     .50", "   Card     xxxxxxxxxxxx0005        .50-"},
        {"4222222222222", "   12.39", "   Card     xxxxxxxxxxxx2222      12.39-"},
        {"4222222222222", "  123.45", "   Card     xxxxxxxxxxxx2222     123.45-"},
        {"4222222222222", "     .50", "   Card     xxxxxxxxxxxx2222        .50-"},
        {"4111111111111111", "   23.22", "   Card     xxxxxxxxxxxx1111      23.22-"},
        {"4111111111111111", "  -12.39", "   Card     xxxxxxxxxxxx1111      12.39+"},
    };
    for (const Case& c : cases) {
        std::string l(128, ' ');
        l.replace(36, 8, "Card    ");
        l.replace(45, std::strlen(c.number), c.number);
        l.replace(69, 8, c.amount);
        l[79] = '6';
        for (std::int16_t masking : {0, 1, 2}) {
            engine.state.receipt.settings.masking_mode = masking;
            engine.state.receipt.state.copy_kind = 1;
            std::string slip(40, '.');
            compose_slip_tender_line(engine, l.data(), slip.data());
            EXPECT_EQ(slip, c.slip) << c.number << " " << c.amount << ", masking mode " << masking;
        }
    }
}

}  // namespace
}  // namespace pos::engine
