// The byte layouts of the VisaNet writer: the bytes of the charge and exchange journal records
// that only it reads, and the four "K1.Z" records of Credit.Dat. Offsets count from 0.
#pragma once

namespace pos::batch::visanet {

struct Field {
    int at;
    int width;
};

// The VisaNet test of a charge beyond the shared charge record fields (charge_record.h).
namespace charge {
inline constexpr int kSecondAmountPoint = 66;  // "." in a charge the batch may deposit
inline constexpr char kAuthorized = '6';
inline constexpr const char* kNeverDeposited = "RRRRRR";
}  // namespace charge

// The exchange journal records' bytes beyond the shared ones: where a VisaNet request carries the
// card number and a response the fields the detail record copies.
namespace journal {
inline constexpr int kRequestCard = 85;
inline constexpr int kAuthSource = 24;
inline constexpr int kAci = 33;
inline constexpr Field kResponseCode{38, 2};
inline constexpr Field kApproval{40, 6};
inline constexpr Field kMonthDay{46, 4};
inline constexpr Field kTime{52, 4};
inline constexpr Field kSeconds{56, 2};
inline constexpr int kAvs = 74;
// The text fields that end at a backslash (the processor's FS as the journal stores it).
inline constexpr int kTextFields = 88;
inline constexpr int kFirstFieldScan = 20;  // a backslash must stand within this many characters
inline constexpr int kSecondFieldScan = 5;
inline constexpr char kFieldEnd = '\\';
}  // namespace journal

inline constexpr const char* kRecordTag = "K1.Z";

namespace header {
inline constexpr int kLength = 65;
inline constexpr const char* kType = "H@@@@";
inline constexpr Field kAcquirerBin{9, 6};
inline constexpr Field kAgentNbr{15, 6};
inline constexpr Field kChainNbr{21, 6};
inline constexpr Field kMerchantNbr{27, 12};
inline constexpr Field kStoreNbr{39, 4};
inline constexpr Field kTerminalNbr{43, 4};
inline constexpr Field kDeviceCode{47, 1};
inline constexpr Field kIndustryCode{48, 1};
inline constexpr Field kCurrencyCode{49, 3};
inline constexpr Field kZeros{52, 2};
inline constexpr Field kTimeZone{54, 3};
inline constexpr Field kDate{57, 4};
inline constexpr Field kBatchNumber{61, 3};
inline constexpr Field kLastZero{64, 1};
}  // namespace header

namespace parameter {
inline constexpr int kLength = 78;
inline constexpr const char* kType = "P@@@@";
inline constexpr Field kCountryCode{9, 3};
inline constexpr Field kMerchantZip{12, 9};
inline constexpr Field kCategoryCode{21, 4};
inline constexpr Field kMerchantName{25, 25};
inline constexpr Field kMerchantCity{50, 13};
inline constexpr Field kMerchantState{63, 2};
inline constexpr Field kLocationNbr{65, 5};
inline constexpr Field kTerminalIdNbr{70, 8};
}  // namespace parameter

namespace detail {
inline constexpr int kRetailLength = 108;
inline constexpr int kFoodLength = 120;  // industry "F": the second amount at the end
inline constexpr const char* kRetailType = "D@@@@";
inline constexpr const char* kFoodType = "D@@@B";
inline constexpr Field kTransactionCode{9, 2};
inline constexpr Field kAt{11, 1};
inline constexpr Field kEntry{12, 1};
inline constexpr Field kCardNumber{13, 16};
inline constexpr Field kY{35, 1};
inline constexpr Field kAuthSource{36, 1};
inline constexpr Field kAci{37, 1};
inline constexpr Field kSequence{38, 4};
inline constexpr Field kResponseCode{42, 2};
inline constexpr Field kApproval{44, 6};
inline constexpr Field kMonthDay{50, 4};
inline constexpr Field kTime{54, 4};
inline constexpr Field kSeconds{58, 2};
inline constexpr Field kAvs{60, 1};
inline constexpr Field kFirstText{61, 15};
inline constexpr Field kSecondText{76, 4};
inline constexpr Field kZeros{81, 2};
inline constexpr Field kZero{83, 1};
inline constexpr Field kAmount{84, 12};
inline constexpr Field kAmountLessSecond{96, 12};
inline constexpr Field kSecondAmount{108, 12};
inline constexpr int kMaxSequence = 9999;
}  // namespace detail

namespace trailer {
inline constexpr int kLength = 73;
inline constexpr const char* kType = "T@@@@";
inline constexpr Field kDate{9, 4};
inline constexpr Field kBatchNumber{13, 3};
inline constexpr Field kRecordCount{16, 9};
inline constexpr Field kGrossTotal{25, 16};
inline constexpr Field kZeros{41, 16};
inline constexpr Field kNetTotal{57, 16};
// The header, parameter and trailer records besides the details.
inline constexpr int kOtherRecords = 3;
}  // namespace trailer

}  // namespace pos::batch::visanet
