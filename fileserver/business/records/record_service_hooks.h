// The business routines as the service library reaches them: one object that is both the
// record hooks of the request dispatch and the business hooks of posting. The record service,
// the item blocks and the token records are real; the routines of later work (kitchen routing,
// the printed journal, fuel, the department file, report output) go to the later routines.
#pragma once

#include "fileserver/business/shared/biz_shared.h"
#include "fileserver/business/records/plu_blocks.h"
#include "fileserver/business/records/record_service.h"
#include "fileserver/service/document/record_hooks.h"
#include "fileserver/service/queues/business_hooks.h"

namespace pos::biz {

class RecordServiceHooks : public fs::RecordHooks, public queues::BusinessHooks {
public:
    RecordServiceHooks(queues::ServerContext& ctx, fs::LaterRoutines& later);

    // RecordHooks
    int send_sbase_record(const std::uint8_t* key, int mode, std::uint16_t read_status) override;
    const std::uint8_t* last_record() const override { return shared_.record; }
    int receive_sbase_record() override { return records_.receive_sbase_record(); }
    int send_plu_block() override { return blocks_.send_plu_block(); }
    void reset_record_service() override { records_.reset(); }
    void load_constants() override { biz::load_constants(shared_); }
    // Also the business hook of the start-up rebuild.
    void init_tokens() override { records_.init_tokens(); }

    // BusinessHooks
    void route_order_to_printers(int mode, std::int16_t& kitchen_count, const std::uint8_t* record) override;
    void journal_print_record(const std::uint8_t* record) override;
    void kitchen_tickets_due(const std::uint8_t* header, const std::vector<long>& line_records) override {
        shared_.later.kitchen_tickets_due(header, line_records);
    }
    void update_item_from_transaction(const std::uint8_t* record) override;
    void post_fuel_transaction(int mode, const std::uint8_t* record) override;
    void update_dept_que(int mode, const std::uint8_t* record) override;
    void report_line_out(int mode, int terminal, const char* line40) override;

    BizShared& shared() { return shared_; }
    RecordService& records() { return records_; }
    PluBlocks& blocks() { return blocks_; }

private:
    BizShared shared_;
    RecordService records_;
    PluBlocks blocks_;
};

}  // namespace pos::biz
