// What a NOVA transaction takes from a journaled request and answer.
#include "batchtools/nova/nova_transaction.h"

#include <gtest/gtest.h>

#include <string>

namespace pos::batch {
namespace {

// One row of the card data table: `text` goes in, `expected` comes out, and an empty `expected`
// means that no card data may be taken.
struct CardDataCase {
    const char* name;
    std::string text;
    std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const CardDataCase& c, std::ostream* os) {
    *os << c.name;
}

class RequestCardData : public ::testing::TestWithParam<CardDataCase> {};

TEST_P(RequestCardData, KeepsFourCharactersAfterTheEquals) {
    EXPECT_EQ(NovaRequestCardData(GetParam().text), GetParam().expected);
}

// In the Track row "2612101" follows the equals sign and only "2612" is kept. The lambda turns
// `name` into the test name, so names must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Rows, RequestCardData,
    ::testing::Values(CardDataCase{"Track", "*ANV0000000NB\\4111111111111111=2612101\\1250\\",
                                   "4111111111111111=2612"},
                      // 21 characters before the '=' put it at the 22nd place: still found.
                      CardDataCase{"EqualsAtTheTwentySecondPlace", "x\\123456789012345678901=2612\\",
                                   "123456789012345678901=2612"},
                      CardDataCase{"EqualsBeyondTwentyTwo", "x\\1234567890123456789012=2612\\", ""},
                      CardDataCase{"EqualsRightAfterTheBackslash", "x\\=2612\\", ""},
                      CardDataCase{"NoEquals", "x\\4111111111111111\\1250\\", ""},
                      CardDataCase{"NoBackslash", "4111111111111111=2612", ""},
                      CardDataCase{"TextEndsAfterTwoCharacters", "x\\4111=26", "4111=26"}),
    [](const auto& info) { return std::string(info.param.name); });

// The backslashes stand at positions 1, 3, 6 and 7, and piece n lies between the nth backslash and
// the next one.
TEST(NovaBetweenBackslashes, CountsFromTheTextStartAndNeedsBothEnds) {
    const std::string text = "a\\b\\cc\\\\d";
    EXPECT_EQ(NovaBetweenBackslashes(text, 1), "b");
    EXPECT_EQ(NovaBetweenBackslashes(text, 2), "cc");
    // Backslashes 3 and 4 touch, so this piece exists but is empty, and the result cannot be told
    // from a missing piece.
    EXPECT_EQ(NovaBetweenBackslashes(text, 3), "");
    EXPECT_EQ(NovaBetweenBackslashes(text, 4), "");  // no fifth backslash: "d" is not taken
    EXPECT_EQ(NovaBetweenBackslashes(text, 5), "");
}

// An answer: "AA", N5 "X" at 2, approval at 5-10, N6 "M" at 26, N15 between the third and fourth
// backslash, and `tail` after the fourth.
std::string Answer(const std::string& tail) {
    return "AAX  654321031424140230   M\\01\\APPROVED\\K7\\" + tail;
}

// `n4` and `tail` are the inputs of a row, `n9` is the card data expected after the answer has
// been taken in.
struct ExtraCase {
    const char* name;
    std::string n4;
    std::string tail;
    std::string n9;
};

void PrintTo(const ExtraCase& c, std::ostream* os) {
    *os << c.name;
}

class ResponseExtra : public ::testing::TestWithParam<ExtraCase> {};

// N9 is preset as a request would leave it, because the answer only appends to it. The other
// fields are checked in each row to show that they are filled whether or not N9 grows.
TEST_P(ResponseExtra, AppendsTheTextBeforeTheTildeToSwipedCards) {
    const ExtraCase& c = GetParam();
    CNovaTransaction t;
    t.n4 = c.n4;
    t.n9 = "4111111111111111=2612";
    t.FillFromResponse(Answer(c.tail));
    EXPECT_EQ(t.n9, c.n9);
    EXPECT_EQ(t.n5, "X");
    EXPECT_EQ(t.n6, "M");
    EXPECT_EQ(t.n11, "654321");
    EXPECT_EQ(t.n15, "K7");
}

INSTANTIATE_TEST_SUITE_P(Rows, ResponseExtra,
                         ::testing::Values(ExtraCase{"Swiped", "0", "XYZ~  ", "4111111111111111=2612=XYZ"},
                                           ExtraCase{"Keyed", "2", "XYZ~  ", "4111111111111111=2612"},
                                           ExtraCase{"NothingBeforeTheTilde", "0", "~XYZ",
                                                     "4111111111111111=2612"},
                                           ExtraCase{"NoTilde", "0", "XYZ   ", "4111111111111111=2612"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Seven separators are expected: one before each of N10 to N15 and a closing one, with N11 as six
// blanks. The literal is split after "\x1e" because the "5" behind it would otherwise be read as
// part of the hex escape.
TEST(CNovaTransaction, DefaultsMakeTheRecordLayout) {
    CNovaTransaction t;
    EXPECT_EQ(t.Record(),
              "\x1e"
              "5        09  @"
              "\x1c\x1c      \x1c\x1c\x1c\x1c\x1c");
}

}  // namespace
}  // namespace pos::batch
