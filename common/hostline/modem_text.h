// The texts the modem reads and writes, apart from the port: result lines to result codes, the
// registry's phone number to a dial command, and the trace lines of the bytes on the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/cardsettings/setting_text.h"

namespace pos::cr {

// The result code of a modem line (CR and LF removed, trimmed): the echo of a command, a numeric
// result (V0), or a verbal one compared without regard to case by prefix.
int ModemResultOfLine(std::string_view line);

// The dial command for a number as the registry holds it (trimmed, unless `trim` is off as the
// deposit program has it): a bare number gets "ATDT" in front, a command beginning with "AT" but
// not "ATDT" gets "DT" after its "AT". Empty when it is too short to be a number (six characters
// or fewer).
std::string DialCommandOf(std::string_view number, bool trim = true);

// "SND: |...|" with card numbers and the value of a card-verification block ("CVPI1VF", its
// length, the value) masked first and control bytes then shown as "<%02.2x>" (two hex digits), so
// that a number cut by an escaped byte is still masked whole.
std::string SendTraceLine(const std::uint8_t* data, std::size_t n);
// "RCV: |c|", or "RCV: |<%02.2x>|" for a byte outside 32 to 126.
std::string ReceiveTraceLine(std::uint8_t byte);
// The deposit program's traces of a modem command and of a result line: "SND: |AT<CR>|",
// "RCV: |OK<CR>|", CR and LF by name and other control bytes as "<%02.2x>", card numbers masked
// first all the same.
std::string CommandTraceLine(std::string_view command);
std::string ResultLineTraceLine(std::string_view line, char ending);

std::string Trimmed(std::string_view text);

// Why a dial failed, by its result code ("No Carrier", "Auth Nbr Busy", "No Answer", "Modem
// Reported ERROR", "Modem FAILURE", "No Dial Tone"); null for a result that says nothing of it
// (none came, or an unknown one), whose text each dial chooses.
const char* DialFailureText(int result);

}  // namespace pos::cr
