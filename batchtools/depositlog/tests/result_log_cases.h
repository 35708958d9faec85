// Cmn.Log result lines (line form A): what follows the 17-character stamp and its blank.
//
// Every expected line was put together column by column from the line table:
//   kind word (14) ' ' batch ' ' count (5) ' ' amount (10) ' ' identifier (12) [' ' message]
// kind 0 "DEPOSIT OK    ", 1 "DEPOSIT FAILED", 2 "SET BATCH NBR ", anything else "ERROR         ";
// batch "%04.4d", "****" for 0/empty/not a number; count "%5.d", "    0" for 0/empty/not a number;
// amount "%7.d.%02.2d", "      0.%02.2d" when the dollars are 0; identifier "%12.12s", twelve '*'
// when empty. No line end in after_stamp, and no trailing blank unless the message has one.
#pragma once

namespace pos::batch::oracle {

struct ResultLineCase {
    int kind;
    const char* batch;
    const char* count;
    const char* amount;
    bool cents;  // amount-in-cents flag
    const char* id;
    const char* message;
    const char* after_stamp;
};

// clang-format off
inline constexpr ResultLineCase kResultLineCases[] = {
    // Setup error, every field empty: "ERROR"+9 pad, ' ', "****", ' ', "    0", ' ',
    // "      0.00" (dollars 0 -> six blanks "0." cents 00), ' ', 12 '*', ' ', message.
    {3, "", "", "", true, "", "No Credit Service Defined",
     "ERROR          ****     0       0.00 ************ No Credit Service Defined"},
    // "012" -> 12 -> "0012"; 25 -> "   25"; cents "123456": cents "56", dollars "1234" ->
    // "   1234.56"; id "123456" right in 12 -> 6 blanks + 123456; no message, no trailing blank.
    {0, "012", "25", "123456", true, "123456", "",
     "DEPOSIT OK     0012    25    1234.56       123456"},
    // One cent character "5" is "05": dollars 0 -> "      0.05".
    {1, "012", "25", "5", true, "", "",
     "DEPOSIT FAILED 0012    25       0.05 ************"},
    // Two characters "99" are the cents, dollars 0 -> "      0.99".
    {1, "012", "25", "99", true, "", "",
     "DEPOSIT FAILED 0012    25       0.99 ************"},
    // "100": cents "00", dollars "1" -> "%7.d" 1 = "      1" + ".00".
    {1, "012", "25", "100", true, "", "",
     "DEPOSIT FAILED 0012    25       1.00 ************"},
    // Empty cents text is 0.00.
    {0, "7", "7", "", true, "GB", "GOOD BATCH",
     "DEPOSIT OK     0007     7       0.00           GB GOOD BATCH"},
    // "000": cents "00", dollars "0" -> 0 -> "      0.00".
    {1, "7", "7", "000", true, "", "x",
     "DEPOSIT FAILED 0007     7       0.00 ************ x"},
    // A 16-digit VisaNet amount field: cents "45", dollars "00000000000123" -> 123 ->
    // "    123.45".
    {0, "012", "000000004", "0000000000012345", true, "GB", "GOOD BATCH",
     "DEPOSIT OK     0012     4     123.45           GB GOOD BATCH"},
    // Dollars wider than 7: "12345678901" -> dollars 123456789, cents 01 -> "123456789.01" (12).
    {0, "1", "1", "12345678901", true, "", "",
     "DEPOSIT OK     0001     1 123456789.01 ************"},
    // Flag clear: "12.5" -> dollars 12, one cent digit 5 read as 50 -> "     12.50".
    {1, "41", "1", "12.5", false, "", "",
     "DEPOSIT FAILED 0041     1      12.50 ************"},
    // "12." -> point at the end: dollars only -> "     12.00".
    {1, "41", "1", "12.", false, "", "",
     "DEPOSIT FAILED 0041     1      12.00 ************"},
    // ".75" -> point first -> 0.00.
    {1, "41", "1", ".75", false, "", "",
     "DEPOSIT FAILED 0041     1       0.00 ************"},
    // "1275" -> no point -> 0.00.
    {1, "41", "1", "1275", false, "", "",
     "DEPOSIT FAILED 0041     1       0.00 ************"},
    // "12.345" -> cents cut to the first two digits "34" -> "     12.34".
    {1, "41", "1", "12.345", false, "", "",
     "DEPOSIT FAILED 0041     1      12.34 ************"},
    // "0.5" -> point after the first character: dollars "0" -> 0, cents "50" -> "      0.50".
    {1, "41", "1", "0.5", false, "", "",
     "DEPOSIT FAILED 0041     1       0.50 ************"},
    // "5." -> two characters, point after the first: dollars 5 -> "      5.00".
    {1, "41", "1", "5.", false, "", "",
     "DEPOSIT FAILED 0041     1       5.00 ************"},
    // "0.05" -> cents "05" -> 5 -> "      0.05".
    {1, "41", "1", "0.05", false, "", "",
     "DEPOSIT FAILED 0041     1       0.05 ************"},
    // "." alone is one character -> 0.00.
    {1, "41", "1", ".", false, "", "",
     "DEPOSIT FAILED 0041     1       0.00 ************"},
    // Empty text with the flag clear -> 0.00.
    {1, "41", "1", "", false, "", "",
     "DEPOSIT FAILED 0041     1       0.00 ************"},
    // "1234567.89" -> dollars 1234567 fill "%7.d" exactly -> "1234567.89".
    {0, "41", "1", "1234567.89", false, "", "A 000 <OK BATCH ACCEPTED>",
     "DEPOSIT OK     0041     1 1234567.89 ************ A 000 <OK BATCH ACCEPTED>"},
    // The Paymentech header amount "0000123.45" -> dollars "0000123" -> 123 -> "    123.45".
    {0, "000041", "1", "0000123.45", false, "", "A 000 <OK BATCH ACCEPTED>",
     "DEPOSIT OK     0041     1     123.45 ************ A 000 <OK BATCH ACCEPTED>"},
    // Identifier of 15 characters: only the first 12 ("%12.12s").
    {1, "012", "4", "0000000000012345", true, "ABCDEFGHIJKLMNO", "m",
     "DEPOSIT FAILED 0012     4     123.45 ABCDEFGHIJKL m"},
    // Identifier of exactly 12 characters stands as it is.
    {1, "012", "4", "12345", true, "123456789012", "m",
     "DEPOSIT FAILED 0012     4     123.45 123456789012 m"},
    // Batch "0" -> 0 -> "****".
    {1, "0", "4", "12345", true, "", "m",
     "DEPOSIT FAILED ****     4     123.45 ************ m"},
    // Batch "abc" -> not a number -> 0 -> "****"; count "abc" -> "    0".
    {1, "abc", "abc", "12345", true, "", "m",
     "DEPOSIT FAILED ****     0     123.45 ************ m"},
    // Batch "12ab" -> leading digits 12 -> "0012"; count "0" -> "    0".
    {1, "12ab", "0", "12345", true, "", "m",
     "DEPOSIT FAILED 0012     0     123.45 ************ m"},
    // Batch 1000 -> "1000"; count 99999 fills the 5 columns.
    {1, "1000", "99999", "12345", true, "", "m",
     "DEPOSIT FAILED 1000 99999     123.45 ************ m"},
    // Batch 12345 -> the field grows to 5; count 123456 grows to 6: the columns after shift.
    {1, "12345", "123456", "12345", true, "", "m",
     "DEPOSIT FAILED 12345 123456     123.45 ************ m"},
    // Kind 2 word "SET BATCH NBR " (13 + 1 pad).
    {2, "7", "", "", true, "", "",
     "SET BATCH NBR  0007     0       0.00 ************"},
    // Any kind other than 0, 1, 2 writes "ERROR         ".
    {7, "7", "7", "7", true, "7", "Port Open Error",
     "ERROR          0007     7       0.07            7 Port Open Error"},
    {-1, "", "", "", true, "", "Internal Error",
     "ERROR          ****     0       0.00 ************ Internal Error"},
    // A message's own trailing blank stays (the poster's "Error Opening: %s ").
    {1, "", "", "", true, "", "Error Opening: Credit.Dat ",
     "DEPOSIT FAILED ****     0       0.00 ************ Error Opening: Credit.Dat "},
    // The file with no transactions is logged as kind 0.
    {0, "012", "3", "0000000000000000", true, "", "Empty Deposit File",
     "DEPOSIT OK     0012     3       0.00 ************ Empty Deposit File"},
};

// Rows where the table leaves the reading open; each comment says which reading was taken.
inline constexpr ResultLineCase kResultLineDisputedCases[] = {
    // A negative Paymentech net ("-%0*.*ld.%02.2ld" of the deposit file writer): dollars "-000012"
    // read as a signed decimal integer (-12, as the C library reads it) -> "%7.d" -> "    -12".
    // A reader that takes digits only would write "      0.50".
    {1, "41", "1", "-000012.50", false, "", "",
     "DEPOSIT FAILED 0041     1     -12.50 ************"},
    // Cents flag, "-5". Read character by character, the two characters would be the cents
    // (-5, "%02.2d" -> "-05", dollars 0 -> "0.-05", eleven columns, which shifts the identifier).
    // The log keeps the amount's sign in front of the number instead ("-50" in cents gives
    // "     -0.50"), so the one digit after the sign is cents "05": "     -0.05".
    {1, "41", "1", "-5", true, "", "",
     "DEPOSIT FAILED 0041     1      -0.05 ************"},
};
// clang-format on

}  // namespace pos::batch::oracle
