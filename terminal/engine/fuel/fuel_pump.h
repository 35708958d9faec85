// The fuel pump key: the pump commands of the window side's fuel pump panel become requests to
// the file server's pump list (function 2 with a key of record type "20"), and completed fuel
// sales become check lines.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Results of authorize_fuel_pump.
inline constexpr std::int16_t kFuelCancelled = 19;   // cancelled, refused below $.50, or failed
inline constexpr std::int16_t kFuelLineWritten = 4;  // over the limit, or a sale line written
inline constexpr std::int16_t kFuelPrepayDone = 5;   // a completed prepay rebuilt in the entry
inline constexpr std::int16_t kFuelPanelGoesOn = 7;  // the request could not be sent

// Runs the panel's commands until one ends the key. amount: the amount of the last request
// (dollars); status: one of the results above. The fuel state is as it was when the key ends.
void authorize_fuel_pump_run(Engine& e, double& amount, std::int16_t& status);

// Called by the order send and by the function-key dispatch: there is nothing for it to do.
void order_send_hook_run(Engine& e, std::int16_t mode);

}  // namespace pos::engine
