#include "fileserver/business/file_server_business.h"

namespace pos::biz {

FileServerBusiness::FileServerBusiness(queues::ServerContext& ctx)
    : pending(ctx),
      totals(ctx),
      later(ctx, totals, pending),
      records(ctx, later),
      kitchen(records.shared()),
      fuel(records.shared(), later.area(), later.lines()),
      closing(ctx, later) {
    ctx.business = &records;
    ctx.totals = &totals;
    // The first ticket after a start may come before the start-up has loaded the routing: it
    // loads the tables and starts the worker itself.
    kitchen.set_start_with_first_text(true);
    pending.set_kitchen(&kitchen);
    later.set_kitchen(&kitchen);
    later.set_closing(&closing);
    closing.roll_fuel_day = [this] { return fuel.roll_day(); };
    closing.note_queue_moved = [this](const std::string& closing_stamp) {
        return kitchen.dues().queue_moved_on(closing_stamp);
    };
    later.set_fuel(&fuel);
}

}  // namespace pos::biz
