// Report 20: the card tender summary. With server number 0 the card tenders of Charge.Que are
// summed by lane and tender kind into Eft.Que, one line a lane, for programs outside the suite
// to pick up; the requester gets one line of confirmation. With any other server number the
// requester gets a listing of Eft.Que.
#pragma once

#include <cstdint>
#include <string>

#include "fileserver/business/shared/report_output.h"
#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

inline constexpr char kEftQueName[] = "Eft.Que";
inline constexpr int kEftLanes = 40;
inline constexpr int kEftKinds = 5;

// The tender kind of a Charge.Que record (0 to 4), or -1 when it is not counted.
int eft_tender_kind(const std::uint8_t* record);

// Writes Eft.Que under a temporary name and renames it, so an outside program never reads half
// a file and a failure keeps the previous one.
void eft_summary(queues::ServerContext& ctx, ReportOutput& out, int address);
void eft_listing(queues::ServerContext& ctx, ReportOutput& out, int address);

}  // namespace pos::biz
