// The queue files' byte layouts live with the shared routines, where the terminal's engine reads
// them too; the queue code keeps its own names for them.
#pragma once

#include "common/records/order_queue_layout.h"

namespace pos::queues {

using shared::QueueField;
namespace oq = shared::oq;
namespace cq = shared::cq;

}  // namespace pos::queues
