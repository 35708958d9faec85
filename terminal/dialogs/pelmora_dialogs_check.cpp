#include "terminal/dialogs/pelmora_dialogs.h"

namespace pos::shell {

void PelmoraDialogs::run_check_verify(std::string_view, CardHost) {}

}  // namespace pos::shell
