// "Next Batch Nbr" in the credit key: after an accepted VisaNet or Paymentech deposit the next
// batch the writer numbers is the posted one plus one; the number has three digits, so the count
// starts again at 1 after 998.
#pragma once

#include <string_view>

namespace pos::batch {

struct PostingEnv;

// The number that follows `posted`.
int NextBatchNumber(int posted);

// Opens (creates) the credit key and, unless -NOINC was given, stores the number that follows
// `posted_batch`. A key that cannot be opened or a value that cannot be written leaves the
// ERROR line "Registery Read Error-Next Batch Number" and asks the program to end with 1; the
// deposit itself stays accepted, so the posted file is still archived.
void StoreNextBatchNumber(PostingEnv& env, std::string_view posted_batch);

}  // namespace pos::batch
