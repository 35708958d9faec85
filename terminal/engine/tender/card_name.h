// The card holder's name from the last card swipe.
#pragma once

namespace pos::engine {

struct Engine;

// The name into 20 characters: the text between '=' and '!' of the swipe, else the name that
// the first fitting card format (working table role kCardFormats) cuts from it. When neither
// applies the destination keeps what it held.
void extract_card_name(Engine& e, char* destination);

}  // namespace pos::engine
