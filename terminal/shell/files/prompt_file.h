// Prompt text files "c:/pos/TKV_Prompts" + digit + ".txt": lines of a four-digit prompt number,
// a separator and the text, which ends at a double quote 10 to 40 characters in. Each line
// stores its text (blank-padded to the slot) under its number in the prompt table.
#pragma once

#include <string>

#include "terminal/shell/settings/prompt_table.h"

namespace pos::shell {

std::string prompt_file_path(int digit);

// The count of lines of at least six characters read (0 when the file cannot be opened);
// reading stops at the first shorter line.
int LoadPromptFile(const std::string& windows_path, CPromptDefaults& prompts);

}  // namespace pos::shell
