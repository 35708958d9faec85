// The amount of a check written out in Spanish words, ending in "PESOS XX/100", for the country
// mode that asks for it (the words switch 2).
#pragma once

namespace pos::engine {

struct Engine;

inline constexpr int kWordsLineSize = 71;

// Composes the words into words_line (71 characters) and prints them; a text over 60
// characters goes on two lines, broken at a blank. In document mode the folio number follows.
void print_amount_in_words(Engine& e, double amount, char* words_line);

}  // namespace pos::engine
