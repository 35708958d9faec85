// The manager's back-office menu of the order-open screen and the option menu.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Runs the menu until the manager leaves it; only for a signed-on operator of class 9.
void back_office_menu(Engine& e);
// The menu as the order-open screen calls it: loaded 1 when choice 6 or 16 opened an order (the
// menu then closes and the screen goes on with the order).
void run_back_office_menu_run(Engine& e, std::int16_t& loaded);

}  // namespace pos::engine
