// The business routines as TKV_FS wires them into its server context and document: the record
// service and item blocks (record hooks and posting's business hooks), the flash and
// non-resettable totals, the report routines and kitchen printing (routing tables, tickets, the
// remote printers' spool and worker, the printed journal) and the fuel data base; what later work builds goes on to a
// recorder that notes each call. The program and its tests build the server from this one
// object, so that a test runs what the program runs.
#pragma once

#include "fileserver/business/totals/business_totals.h"
#include "fileserver/business/closing/end_of_day_closing.h"
#include "fileserver/business/fuel/fuel_data_base.h"
#include "fileserver/business/kitchen/kitchen_printing.h"
#include "fileserver/business/records/record_service_hooks.h"
#include "fileserver/business/reports/report_routines.h"
#include "fileserver/service/document/later_routines_recorder.h"

namespace pos::biz {

struct FileServerBusiness {
    // Sets the context's business and totals hooks.
    explicit FileServerBusiness(queues::ServerContext& ctx);
    FileServerBusiness(const FileServerBusiness&) = delete;
    FileServerBusiness& operator=(const FileServerBusiness&) = delete;

    fs::LaterRoutinesRecorder pending;  // the routines of later work
    BusinessTotals totals;
    ReportRoutines later;                // the document's later routines
    RecordServiceHooks records;          // the document's record hooks
    KitchenPrinting kitchen;             // reached through `pending` and report 55
    // Reached through `later` (start-up, pump requests, posting, reports 70-91); the closing
    // rolls the day with fuel.roll_day() and tells the kitchen's dues that the queue moved on.
    FuelDataBase fuel;
    EndOfDayClosing closing;             // reached through `later` (the loop and report 99)

    // The document the closing puts to rest and starts again: wired once it exists, before its
    // first Initialize.
    void attach(fs::CDrovik32Doc& doc) { closing.attach(doc); }
};

}  // namespace pos::biz
