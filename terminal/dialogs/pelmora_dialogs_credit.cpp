#include "terminal/dialogs/pelmora_dialogs.h"

namespace pos::shell {

void PelmoraDialogs::run_credit_card(std::string_view, CardHost) {}

}  // namespace pos::shell
