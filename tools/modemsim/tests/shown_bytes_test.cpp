// What the simulator shows of the bytes it received: card numbers by their last four digits, no
// track data, control bytes by their codes.
#include <gtest/gtest.h>

#include <string>

#include "tools/modemsim/modem_sim.h"

namespace pos::modemsim {
namespace {

struct ShownCase {
    const char* bytes;
    const char* shown;
};

class ShownBytes : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownBytes, CardNumbersKeepTheirLastFourDigitsAndTracksAreHidden) {
    EXPECT_EQ(shown_bytes(GetParam().bytes), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShownBytes,
                         ::testing::Values(
                             // A keyed card: number, FS, expiry; the amount and the expiry stay.
                             ShownCase{"\x1c"
                                       "2500\x1c"
                                       "4111111111111111\x1c"
                                       "1226\x1c",
                                       "<1c>2500<1c>************1111<1c>1226<1c>"},
                             // A swiped card: the track after '=' is hidden up to the next control byte.
                             ShownCase{"5454545454545454=29121010000012300000\x1c"
                                       "90",
                                       "************5454=********************<1c>90"},
                             // Eleven digits are no card number; '=' after them is no track.
                             ShownCase{"12345678901=77", "12345678901=77"},
                             ShownCase{"\x02"
                                       "E.AP123456\x1c"
                                       "1215\x03"
                                       "e",
                                       "<02>E.AP123456<1c>1215<03>e"}));

}  // namespace
}  // namespace pos::modemsim
