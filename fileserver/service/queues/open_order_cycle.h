// The open-order cycle of the end-of-day closing: flcpy writes the next day's order file from
// the day's one, carrying the kind '5' records and every order still open (found through
// ORDER.INX), each renumbered into consecutive records with its lines marked as carried over.
#pragma once

#include <string>
#include <string_view>

#include "fileserver/service/queues/posting_context.h"

namespace pos::queues {

// What the cycle writes beside the output: the journal OrderQ.Seq started anew with the output's
// records, and the closing stamp in the input's header record. A closing that moves the day's
// files from a plan writes neither here: the new queue's journal is made when it is opened, and
// the stamp goes into the day's queue with the closing's other records.
struct FlcpyOptions {
    bool journal = true;
    bool stamp_input = true;
};

// Names relative to the working folder (C:\Pos). Every outcome is logged under "[flcpy] ". True
// when the output was written whole (every record written and synced).
bool flcpy(ServerContext& ctx, std::string_view input_name, std::string_view output_name,
           const FlcpyOptions& options = {});

// The base, then n when n > 0, then ".que" ("Order", 3 gives "Order3.que").
std::string order_file_name(std::string_view base, int n);

}  // namespace pos::queues
