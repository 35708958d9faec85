// The program's authorization worker: the modem worker thread of creditauth/worker.
#pragma once

#include <memory>

#include "creditauth/service/auth_worker.h"

namespace pos::cr {

std::unique_ptr<AuthWorker> MakeModemWorker(AuthQueues& queues, CCreditAuthConfig& config);

}  // namespace pos::cr
