/*
 * Loads the program's own texts into the message table, one numbered range at a time. The public
 * loaders pass their limits to one shared routine, which blanks the records, lays in the texts cut
 * into 20-character pieces and then calls the protection step. A text is picked by its first
 * number alone, so where it starts decides which loader writes it. Loading a range again discards
 * what its records held, except for a few numbers that are left as they are.
 */
#include "terminal/engine/built_in_messages.h"

#include <cstring>

#include "terminal/engine/engine.h"
#include "terminal/engine/message_table.h"
#include "terminal/engine/messages.h"

namespace pos::engine {

namespace {

// One entry may fill several consecutive message numbers; the number given is the first of them.
// The next entry has to start after the last record the text reaches: the 80 characters at 1 take
// records 1 to 4, so 5 is the next free number. On an overlap the later entry wins, as entries are
// written in table order.
struct BuiltInText {
    std::int16_t number;
    const char* text;  // blank padded over as many 20-character records as it needs
};

// The program's own texts; a message not listed here starts blank.
constexpr BuiltInText kTexts[] = {
    {1, "F1        2         3         4         5         6         7         8  Cancel "},
    {5, "1 Send    2 Credit  3 Display 4 Drawer  5 Print   6 ReOrder 7 Gst & Ck8 Cancel  "},
    {9, "1 Open Acs2 Closed A3 Accntng 4 Time Out5 Revision6 Tax all 7 Manager 8 Log Off "},
    {13, "1 Send    2 Credit  3 Print   4 PrintAll5 PrintSlt6 Void Itm7 Pay Cash8 Cancel  "},
    {17, "Accept Trs 1"},
    {18, "Reject Trs 2"},
    {19, "Review Trs 3"},
    {20, "AddNew Trs 4"},
    {21, "1 Discount2 Presets 3 C Drawer4 Load Cnt5 Edits   6 LoadPLUs7 RefreshS8 Cancel  "},
    {25, "Change Trs 5"},
    {26, "Cancel Trs 8"},
    {27, "Card# Sort"},
    {28, "ReDisplay"},
    {29, "Page Down"},
    {30, "Page All"},
    {31, "SplitChecks"},
    {32, "Constants Loading"},
    {33, "SELECT function only"},
    {34, "Improper data entry"},
    {35, "Entry not acceptable"},
    {36, "PLUcode not in table"},
    {38, "See manager to void"},
    {41, "Complete Trans entry"},
    {42, "This check tendered"},
    {43, "Invalid  check #"},
    {44, "Excess tendering"},
    {45, "Tender multiple cks"},
    {47, "NO  transfer order"},
    {52, "NO transfers allowed"},
    {53, "Improper transfer"},
    {55, "Concurrent Activity"},
    {56, "Data Being collected"},
    {57, "PLUs  Now loading"},
    {58, "ERROR In PLU loading"},
    {59, "Invalid Server #"},
    {60, "You can not open Ord"},
    {61, "Invalid Order   #   "},
    {62, "Start-SIGN ON entry "},
    {63, "Enter  Order #      "},
    {64, "Enter Guests & Chks "},
    {65, "Card access required"},
    {68, "Tendering restricted"},
    {69, "NOTE Enter BEVERAGES"},
    {72, "RE-ENTER  Card      "},
    {75, "NO Discount provided"},
    {77, "NO Employee time rcd"},
    {78, "Sending  In Process"},
    {79, "Trns Limit--Tender"},
    {80, "Communications Delay"},
    {81, "CLOSE Open  ORDERS  "},
    {83, "ORDER Entry"},
    {84, "MANAGER Options"},
    {85, "DISPLAY Detail"},
    {92, "ENTER Employee PIN #"},
    {97, "PLU X Reference"},
    {105, "Item CAN NOT ReOrder"},
    {132, "Display Ck"},
    {133, "Re-Try"},
    {136, "EDIT Ck#, Hd, Vd, Rv"},
    {137, "Split Checks"},
    {138, "NO Tax  on"},
    {139, "Tax ALL on"},
    {140, " Discounts"},
    {144, "   TOTAL"},
    {146, "Service Chgs"},
    {147, "Balance Due      $$$"},
    {149, "Paid in full     -0-"},
    {154, " Closed"},
    {155, " Open"},
    {158, "91101 Cash"},
    {160, "Chg Tips xxxxxxx"},
    {161, "Doc ID#  xxxxxxx"},
    {164, "No-CASH-when CC Open"},
    {171, "Time Worked   HHMM  "},
    {173, "Time Out"},
    {174, "Time In"},
    {176, "93101 HouseChg"},
    {177, "93102 Room Chg"},
    {178, "93104 MemberCh"},
    {179, "      EAT  In"},
    {180, "      PICK Up"},
    {181, "      DELIVERY"},
    {183, "        CHANGE   -0-"},
    {186, "--Reversals Active--"},
    {193, "TRAINING Mode Active"},
    {194, "Enter ID#"},
    {199, "Units"},
    {200, " POSTING  In Process"},
    {201, " Did NOT  POST"},
    {202, " POSTED   Properly"},
    {207, "Enter Manager Card  "},
    {220, " OUT Of Stock..."},
    {221, " Liq  Mods"},
    {222, " Word Mods"},
    {223, " A-Z  Mods"},
    {224, " More A-Z "},
    {225, "Adjust/Cc$"},
    {227, "Change Alternate Idx"},
    {229, "Duplicate FUEL item"},
    {234, "Voided PREVIOUSLY"},
    {235, "MANAGER  Operation  "},
    {236, "1 1e91101 PPayFuel  "},
    {240, "   DLLS USA  $$$$$.$"},
    {245, "Cash CHANGE 12345678"},
    {246, "FdSt CHANGE 12345678"},
    {249, " ********* DUPLICATE   Receipt ******** "},
    {272, "Card# VALIDATION Err"},
    {274, "For Deposit Only"},
    {275, "Store Name"},
    {276, "Bank Acct xxxxxxxxx"},
    {283, " ********* G U E S T  Receipt **********"},
    {288, "TOTAL _____________ "},
    {289, " ****** C U S T O M E R   Receipt ******"},
    {291, "Check#"},
    {292, "Ck x"},
    {293, "*RETURN*"},
    {295, "*VOID*  "},
    {297, "ENTER (1) TO Display"},
    {298, "ORDER CLOSED-Review"},
    {300, "ENTER Days PREVIOUS "},
    {301, "Now Time"},
    {304, "Order    N"},
    {305, "Receipt  N"},
    {306, "Terminal N"},
    {307, "Server  Nu"},
    {308, "Cashier Nu"},
    {309, "Credit TRANS Error"},
    {310, "ExcessChange--SeeMgr"},
    {321, "To Go"},
    {324, "LOCAL Credit Active"},
    {330, "Student"},
    {331, "Safari"},
    {332, "Senior"},
    {333, "Employ ON"},
    {334, "Employ OFF"},
    {335, "Manager"},
    {336, "Corp Famly"},
    {337, "Corporate"},
    {338, "Reject"},
    {339, "Choose All"},
    {340, "Reject All"},
    {342, "OK    To VERIFY Tips"},
    {343, "Excess TIP Entered"},
    {345, "ADV. CREDIT"},
    {346, "Deposit"},
    {353, "TRANSACTION DECLINED"},
    {361, "      STORE Copy    "},
    {362, "   Main OFFICE Copy "},
    {363, "  *** SETTLEMENT ***"},
    {365, "Mfg Coupon"},
    {370, "Card AuthorizeActive"},
    {394, "TENDER Function  N/A"},
    {397, "Enter Customer ID Info"},
    {402, "-SALES  Manager Rqrd"},
    {407, "Authorization Active"},
    {450, "Employee LONG NAME  "},
    {459, "1nnnnnn       Ck#N GsNN  mm/dd/yy  hh:mm"},
    {463, "##Ruzevozed SAVINGS Member#      67890##"},
    {465, "No Member CARD #"},
    {466, " dddddddd CentsOff~~~~~~~~~~~~~$$$$$.$$-"},
    {468, "UUUUU.UU @ $$$$$.$$"},
    {475, "### Ruzevozed S A V I N G S $$$$$.$$ ###"},
    {477, "            TOTAL   Ruzevozed  $$$$$.$$-"},
    {481, "                 TOTAL         $$$$$.$$ "},
    {485, "##### STAMPS Earned this ORDER  xx #####"},
    {487, "1h1 99901 dddddddd     iiiiiiiiii#uuuuu."},
    {493, "======== Order# ~~~NNNNNN~~~ ========ttt"},
    {503, "  Sign      _________________________   "},
    {505, " Account # 1234567890123456"},
    {539, "Book"},
    {540, "Magazine"},
    {543, " Account Name 1234567890123456789012345 "},
    {547, " Seq:xxxx Auth:xxxxxx ID:123456789012345"},
    {549, "    TERM:  2ssstt "},
    {550, " Seq:xxxx Code:xxxx"},
    {552, " Diagnostic: 123456789012345678901234   "},
    {554, "  CONTACT YOUR financial INSTITUTION    "},
    {574, "Fq Not Participating"},
    {577, " Temporary OFF Line"},
    {591, "Code"},
    {592, "AMOUNT"},
    {593, " CLEAR"},
    {594, "Order#"},
    {595, "Reports"},
    {596, "Function"},
    {597, "Corrct"},
    {598, " CASH"},
    {599, "Credit"},
    {600, "TOTAL"},
    {601, "Cancel"},
    {602, "ManagerOn"},
    {607, "ENTER"},
    {608, "*RETURN*"},
    {611, "9 Transfrs"},
    {612, "GUESTS              "},
    {613, "CHECKS              "},
    {614, "Bussed"},
    {615, "Void~Sale"},
    {616, "Void~Item"},
    {617, "Add~Cc Tips"},
    {618, " Send"},
    {619, "Subtotal"},
    {620, "      PAID"},
    {621, "Balance Due"},
    {632, " Edit"},
    {633, "9 TouchSet"},
    {634, "Item Entry"},
    {635, "Printer Not Ready !!"},
    {636, "Option NOT set in DB"},
    {638, "MMYY Enter Expiration Date"},
    {640, " Authorization #"},
    {641, "No OPEN Credit TRANS"},
    {643, "pp  Enter % (10=10%)"},
    {644, "aaaAA Enter Discount"},
    {652, " Current   ORDER xxxxxx  nnnnnn"},
    {658, "APcccccc    Approved"},
    {659, "Items"},
    {673, "ACCEPT"},
    {675, "EDIT"},
    {683, "ENTER Transfer From "},
    {684, "Enter Transfer -> TO"},
    {691, "Server MAIL..."},
    {692, "Global MAIL..."},
    {693, "Daily SPECIALS"},
    {694, "NO RESPONSE Request"},
    {695, "PRINT"},
    {697, "Next"},
    {699, "Open~Orders"},
    {700, "Select HOST Function"},
    {720, "This item  REVERSED"},
    {730, "SEE SUPERVISOR to time OUT"},
    {737, "xx Card NOT Accepted"},
    {738, "Excess TIME Worked  "},
    {739, "Early  TIME IN      "},
    {741, "Time DAY  HH:MM"},
    {742, "Time WEEK HH:MM"},
    {743, "Improper EDIT       "},
    {745, "Now OFF Shift"},
    {748, "Scan 978 Code"},
    {762, "Time    HHMM   Hi Lo"},
    {768, "No Matching Item"},
    {788, "NO Order to Transfer"},
    {794, "Ordxxxxxx IsNot Open"},
    {795, "Ordxxxxxx NotAllowed"},
    {796, "Ordxxxxxx NowPending"},
    {809, "7 DISPLAY Host Rprts"},
    {857, "Customer QueryFailed"},
    {858, "CAUTION--Cash ONLY"},
    {861, "9 DELETE Employee   "},
    {862, "Emp#  TIME.QUE  Edit"},
    {863, "-ENTER-  Accept Edit"},
    {864, "-ENTER-PRINT TimeLog"},
    {865, "Mgr~Edits"},
    {870, "xxxXX Enter Increase"},
    {871, "REVIEW"},
    {889, "AMT DUE"},
    {890, "OTROS CONSUMOS"},
    {893, "ENTER Bussed  TABLE#"},
};

// Cuts one text into records and writes those numbered first to last, both included. Each record
// is written as exactly kMessageRecordLength bytes, with blanks behind the text and no terminating
// 0.
void write_text(Engine& e, const BuiltInText& t, int first, int last) {
    std::size_t length = std::strlen(t.text);
    // Rounds up to whole records: 26 characters give (26 + 19) / 20 = 2, exactly 20 give 1. An
    // empty text still counts as one record, so its number is written as blanks, not skipped.
    int records = length == 0 ? 1 : static_cast<int>((length + kMessageRecordLength - 1) / kMessageRecordLength);
    for (int part = 0; part < records; ++part) {
        int number = t.number + part;
        // Skips the piece, not the whole text. Message 493 has 40 characters: with last = 493 its
        // first half is written and the half meant for 494 is dropped.
        if (number < first || number > last) continue;
        char record[kMessageRecordLength];
        // The blanks go in first because the copy below may cover only part of the record.
        std::memset(record, ' ', sizeof record);
        std::size_t from = static_cast<std::size_t>(part) * kMessageRecordLength;
        // The last piece may be shorter than a record. For the 26 characters of message 638 the
        // second piece starts at 20 and copies 6, "n Date", into record 639. The subtraction
        // cannot wrap, since part stays below the rounded-up count and from therefore never passes
        // length.
        std::size_t n = length - from < sizeof record ? length - from : sizeof record;
        std::memcpy(record, t.text + from, n);
        e.state.tables.write(Role::kMessages, number, record);
    }
}

// Names the records that blanking must leave alone, so that their contents survive a reload. Only
// the blanking loop asks; write_text does not, so a text added to kTexts over one of these numbers
// would replace what is there.
bool never_written(int number) {
    // 899 and 900 lie above the highest range loaded below, so they matter only if that range is
    // extended.
    for (int n : {409, 451, 453, 455, 457, 458, 899, 900})
        if (n == number) return true;
    return false;
}

// Blanks the range, then writes the texts that start in it (a longer text stops at the range's
// end), then protects the range's protected messages.
void load_range(Engine& e, int first, int last) {
    char blank[kMessageRecordLength];
    std::memset(blank, ' ', sizeof blank);
    // Blanking has to come before the texts, or it would wipe them.
    for (int n = first; n <= last; ++n)
        if (!never_written(n)) e.state.tables.write(Role::kMessages, n, blank);
    // Tests the starting number only. A text that starts below first is not continued into this
    // range; one that runs past last is cut by write_text.
    for (const auto& t : kTexts)
        if (t.number >= first && t.number <= last) write_text(e, t, first, last);
    // Comes once the writes above are done, and is repeated for each range loaded.
    protect_standard_messages(e);
}

}  // namespace

// Of the three loaders only this one calls reset_message_codes, before it writes a record. The
// higher numbers are not loaded here; they need the two loaders below.
void load_messages_1_300(Engine& e) {
    reset_message_codes(e);
    load_range(e, 1, 300);
}

// Ends in the middle of the text that starts at 493, so record 494 is not written here. The
// unblanked numbers from 409 to 458 fall in this range.
void load_messages_301_493(Engine& e) { load_range(e, 301, 493); }

// Starts at 495, so 494 is in no loader's range. The last text fills record 893 alone; 894 to 898
// get blanks.
void load_messages_495_898(Engine& e) { load_range(e, 495, 898); }

}  // namespace pos::engine
