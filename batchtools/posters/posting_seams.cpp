// The CES, NDC and NOVA posters are not built yet: each records that it was asked and fails the
// run as a deposit-file error would, before any dialling.

#include "batchtools/posters/deposit_posters.h"

namespace pos::batch {

namespace {
int Record(const char* call) {
    posting_seams().calls.emplace_back(call);
    return 1;
}
}  // namespace

PostingSeams& posting_seams() {
    static PostingSeams seams;
    return seams;
}

int CPostCesBatch::ValidateBatch() {
    return Record("CPostCesBatch::ValidateBatch");
}
int CPostCesBatch::PostBatch(cr::LinkLine&) {
    return Record("CPostCesBatch::PostBatch");
}
int CPostNdcBatch::ValidateBatch() {
    return Record("CPostNdcBatch::ValidateBatch");
}
int CPostNdcBatch::PostBatch(cr::LinkLine&) {
    return Record("CPostNdcBatch::PostBatch");
}
int CPostNovaBatch::ValidateBatch() {
    return Record("CPostNovaBatch::ValidateBatch");
}
int CPostNovaBatch::PostBatch(cr::LinkLine&) {
    return Record("CPostNovaBatch::PostBatch");
}

}  // namespace pos::batch
