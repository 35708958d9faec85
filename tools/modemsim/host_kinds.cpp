/*
 * Ties each host kind to the word the console uses for it and to the class that plays it. The
 * dialled number's kind comes in, and make_host() gives back a host that works through the common
 * SimHost interface.
 */
#include "tools/modemsim/ces_host.h"
#include "tools/modemsim/common_host.h"
#include "tools/modemsim/deposit_host.h"
#include "tools/modemsim/sim_host.h"
#include "tools/modemsim/visanet_host.h"

namespace pos::modemsim {

const char* host_kind_name(HostKind kind) {
    // parse_host_kind() compares typed words with these same names, so changing one changes what
    // the console accepts as well as what it prints.
    switch (kind) {
        case HostKind::kCes:
            return "ces";
        case HostKind::kAmex:
            return "amex";
        case HostKind::kNdc:
            return "ndc";
        case HostKind::kNova:
            return "nova";
        case HostKind::kVisaNet:
            return "visanet";
        case HostKind::kPaymentech:
            return "paymentech";
        case HostKind::kVisaNetDeposit:
            return "visanet-deposit";
        case HostKind::kPaymentechDeposit:
            return "paymentech-deposit";
        case HostKind::kCesDeposit:
            return "ces-deposit";
        case HostKind::kNdcDeposit:
            return "ndc-deposit";
        case HostKind::kNovaDeposit:
            return "nova-deposit";
    }
    return "?";
}

std::unique_ptr<SimHost> make_host(HostKind kind, const HostScenario& scenario, CallRecord& record,
                                   AnswerReferences& references) {
    // The caller owns the host. The record is the caller's too and is written to during the call,
    // so it has to outlive the host.
    switch (kind) {
        case HostKind::kCes:
            return std::make_unique<CesHost>(scenario, record);
        case HostKind::kVisaNet:
            return std::make_unique<VisaNetHost>(scenario, record);
        case HostKind::kVisaNetDeposit:
        case HostKind::kPaymentechDeposit:
        case HostKind::kCesDeposit:
        case HostKind::kNdcDeposit:
        case HostKind::kNovaDeposit:
            return std::make_unique<DepositHost>(kind, scenario, record);
        case HostKind::kAmex:
        case HostKind::kNdc:
        case HostKind::kNova:
        case HostKind::kPaymentech:
            break;
    }
    // The four kinds that break above share one class, which also gets the common reference
    // source.
    return std::make_unique<CommonHost>(kind, scenario, record, references);
}

}  // namespace pos::modemsim
