/*
 * Works out the batch number after an accepted deposit and keeps it in the credit key. Opening the
 * key and writing the value share one success flag, so a failure of either ends in the same log
 * line and the same request to end.
 */
#include "batchtools/posters/next_batch_number.h"

#include <string>

#include "batchtools/depositlog/deposit_result.h"
#include "batchtools/posters/posting_env.h"
#include "batchtools/posters/record_field.h"
#include "common/cardsettings/credit_auth_config.h"
#include "common/cardsettings/credit_setting_names.h"
#include "common/cardsettings/settings_key.h"
#include "platform/registry.h"

namespace pos::batch {

namespace {
constexpr int kLastBatchNumber = 998;
constexpr const char* kStoreError = "Registery Read Error-Next Batch Number";
}  // namespace

int NextBatchNumber(int posted) {
    const int next = posted + 1;
    // 997 gives 998; 998 gives 999, which is over the limit and becomes 1.
    return next > kLastBatchNumber ? 1 : next;
}

void StoreNextBatchNumber(PostingEnv& env, std::string_view posted_batch) {
    bool existed = false;
    // The key is created even when the number is not to be incremented, so a failure here is
    // reported in that case too.
    bool stored = env.registry.create_key(cr::kCreditAuthKey, &existed);
    if (stored && env.increment_batch) {
        const cr::SettingsKey key(env.registry, cr::kCreditAuthKey);
        stored = key.WriteValue(cr::names::kNextBatchNbr,
                                std::to_string(NextBatchNumber(LeadingNumber(posted_batch))));
    }
    if (stored) return;
    write_deposit_result(env.log, kDepositError, "", "", "", false, "", kStoreError);
    if (env.end_program) env.end_program(1);
}

}  // namespace pos::batch
