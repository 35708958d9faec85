// The order stream's 66-character records to the order host on the text-feed link: the check's
// lines as they are written, changed and sent.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

void send_order_stream_record(Engine& e, std::int16_t type);
void collect_order_items(Engine& e);

}  // namespace pos::engine
