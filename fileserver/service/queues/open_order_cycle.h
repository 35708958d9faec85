// The open-order cycle of the end-of-day closing: flcpy writes the next day's order file from
// the day's one, carrying the kind '5' records and every order still open (found through
// ORDER.INX), each renumbered into consecutive records with its lines marked as carried over.
#pragma once

#include <string>
#include <string_view>

#include "fileserver/service/queues/posting_context.h"

namespace pos::queues {

// Names relative to the working folder (C:\Pos). No result; every outcome is logged under
// "[flcpy] ".
void flcpy(ServerContext& ctx, std::string_view input_name, std::string_view output_name);

// The base, then n when n > 0, then ".que" ("Order", 3 gives "Order3.que").
std::string order_file_name(std::string_view base, int n);

}  // namespace pos::queues
