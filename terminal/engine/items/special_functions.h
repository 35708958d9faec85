// The special-function dispatch: items whose short name begins with one of 58 mnemonics ("*" and
// three letters, only the first three characters compared) are functions, not sales. Item entry
// calls the dispatch with the item's function number as the entry mode; the answer tells item
// entry how the entry ends.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr int kSpecialFunctions = 58;
inline constexpr int kMnemonicRows = 7;
inline constexpr int kMnemonicRowWidth = 36;

// The mnemonics as nine to a row, the last row padded with blanks; the table is rebuilt from
// these rows at every call.
inline constexpr char kMnemonicRows7[kMnemonicRows][kMnemonicRowWidth + 1] = {
    "*Dbl*Dsc*Act*Tx^*FAu*FTe*FCl*FSt*FRe", "*Qry*Dup*FDs*Mgr*Rvs*Shw*Szr*Srs*Tar",
    "*ID#*Mem*Zvf*Ves*NTx*ATx*Vds*TKf*CDx", "*CUT*Mod*BUt*Cot*Cam*Vie*Mxc*Cnv*E86",
    "*Rep*Dis*Add*Cha*MOD*Cmp*CMP*GoK*CpX", "*CCr*SKU*UPC*Loy*Lic*CVe*LOr*Spl*Tim",
    "*Fue*See*Gas*Gif                    ",
};

// Answers.
inline constexpr std::int16_t kFunctionDone = 1;
inline constexpr std::int16_t kNotAFunction = 3;
inline constexpr std::int16_t kFunctionNothingEntered = 4;  // the entry is cleared, nothing rung
inline constexpr std::int16_t kFunctionFinished = 7;
inline constexpr std::int16_t kFunctionLoyalty = 8;
inline constexpr std::int16_t kFunctionPriceRefused = 9;
inline constexpr std::int16_t kFunctionToggled = 10;

inline constexpr char kOrderNowOpen[] = "Sorry-Order Now Open";
inline constexpr char kNoPreviousOrder[] = "Sorry-No Previous Ord";  // 20 characters are shown
inline constexpr std::int16_t kUnitsMessage = 199;
inline constexpr std::int16_t kUnitsPrompt = 594;
inline constexpr std::int16_t kReversalsOffMessage = 83;
inline constexpr std::int16_t kManagerOptionsMessage = 84;
inline constexpr std::int16_t kReversalsActiveMessage = 186;
inline constexpr char kLoyaltyCode[] = "80201";

// The mnemonic at index 1-58 (4 characters, not terminated).
const char* special_function_mnemonic(int index);
// The Active panel's indicator of index 1-58: 0 none, 1 toggling, 2 set.
std::int16_t special_function_indicator(int index);
// The index whose mnemonic's first three characters begin the name, 0 when none.
int find_special_function(const char* name);

// entry mode: the item's function number. result: see the answers above; the others (11, 13,
// 14, 18, a routine's status) are passed up by item entry as its outcome.
void dispatch_special_function(Engine& e, std::int16_t mode, double amount_in, double& amount_out,
                               std::int16_t& result);

}  // namespace pos::engine
