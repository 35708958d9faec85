#include "fileserver/business/file_server_business.h"

namespace pos::biz {

FileServerBusiness::FileServerBusiness(queues::ServerContext& ctx)
    : pending(ctx), totals(ctx), later(ctx, totals, pending), records(ctx, later) {
    ctx.business = &records;
    ctx.totals = &totals;
}

}  // namespace pos::biz
