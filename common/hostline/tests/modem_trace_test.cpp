// The trace line of the bytes sent: a Paymentech request's card-verification value never reaches
// the log, whatever else the line holds.
#include <gtest/gtest.h>

#include <string>

#include "common/hostline/modem_text.h"

namespace pos::cr::test {
namespace {

// Passes the size along with the data, so control bytes in a request are traced like the rest.
std::string TraceOf(const std::string& bytes) {
    return SendTraceLine(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(SendTrace, TheVerificationValueIsMasked) {
    struct Row {
        const char* name;
        std::string sent;
        std::string traced;
    };
    // The digit after "VF" says how many bytes to mask, whatever they are: "VF2" before "a" and
    // two separators hides the "a" and the first separator and leaves one <1c>. "VF3" with two
    // bytes left masks just those two. Without a digit there, nothing is masked.
    const Row rows[] = {
        {"three digits",
         "\x1c\x1c"
         "CVPI1VF3"
         "123\x1c\x03",
         "SND: |<1c><1c>CVPI1VF3***<1c><03>|"},
        {"four digits",
         "CVPI1VF4"
         "9876\x1c",
         "SND: |CVPI1VF4****<1c>|"},
        {"the value is not digits",
         "CVPI1VF2"
         "a\x1c\x1c",
         "SND: |CVPI1VF2**<1c>|"},
        {"CVPI2 carries no value",
         "\x1c\x1c"
         "CVPI2\x1c\x03",
         "SND: |<1c><1c>CVPI2<1c><03>|"},
        {"a value cut by the end of the write",
         "CVPI1VF3"
         "12",
         "SND: |CVPI1VF3**|"},
        {"the marker at the end", "xCVPI1VF", "SND: |xCVPI1VF|"},
        {"no length",
         "CVPI1VF"
         "\x1c"
         "123",
         "SND: |CVPI1VF<1c>123|"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(TraceOf(r.sent), r.traced);
    }
}

// Paymentech writes the entry code and the card as one run of digits after the transaction
// number and kind ("...007" "F" "021" "02" "4111..."): the number is masked all the same.
TEST(SendTrace, PaymentechRequestsKeepNeitherNumberNorValue) {
    struct Row {
        const char* name;
        std::string sent;
        std::string traced;
    };
    // Literals are split where a hex escape meets text, as "\x1c" followed by "C" or a digit would
    // be read as one longer escape. Other splits only mark the fields.
    const std::string head =
        "\x02K.A020000001000000123456001100000"
        "7F";
    const std::string traced_head =
        "SND: |<02>K.A020000001000000123456001100000"
        "7F";
    const std::string tail =
        "\x1c"
        "00000000\x1c\x1c\x1c"
        "0020000000200000.000000WXYZ\x1c\x1c\x1c\x1c";
    const std::string traced_tail = "<1c>00000000<1c><1c><1c>0020000000200000.000000WXYZ<1c><1c><1c><1c>";
    // A keyed number keeps its first six and last four digits: 16 digits get six stars, 15 get
    // five, and the "02102" before them stays. In the swiped row "02103" and the card's 16 digits
    // are masked as one run of 21, so the six kept are "021034", then eleven stars and "1111". The
    // 16 digits after "=" all become stars.
    const Row rows[] = {
        {"keyed, with address and value",
         head +
             "021"
             "02"
             "4111111111111111\x1c"
             "1227\x1c"
             "25.00" +
             tail +
             "12345\x1c\x1c"
             "CVPI1VF3"
             "737\x1c\x03"
             "A",
         traced_head +
             "021"
             "02"
             "411111******1111<1c>1227<1c>25.00" +
             traced_tail + "12345<1c><1c>CVPI1VF3***<1c><03>A|"},
        {"keyed, a 15-digit number",
         head +
             "021"
             "02"
             "378282246310005\x1c"
             "1227\x1c"
             "25.00" +
             tail +
             "\x1c\x1c\x03"
             "A",
         traced_head +
             "021"
             "02"
             "378282*****0005<1c>1227<1c>25.00" +
             traced_tail + "<1c><1c><03>A|"},
        {"swiped: the track's number and everything after its separator",
         head +
             "021"
             "03"
             "4111111111111111=2712101123456789\x1c"
             "25.00" +
             tail +
             "\x1c\x1c\x03"
             "A",
         traced_head + "021034***********1111=****************<1c>25.00" + traced_tail + "<1c><1c><03>A|"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string line = TraceOf(r.sent);
        EXPECT_EQ(line, r.traced);
        // A check apart from the expected text: the 4111... number has fifteen ones in a row,
        // while its masked forms keep at most five together.
        EXPECT_EQ(line.find("111111111"), std::string::npos);
    }
}

}  // namespace
}  // namespace pos::cr::test
