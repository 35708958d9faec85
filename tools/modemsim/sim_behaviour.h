// What the simulated modem does when a number is dialled, what the card processor's host behind
// it does on each call, and what the simulator keeps of every call for tests to compare.
//
// All waits of the simulator are in milliseconds, so that a test asks for a keep-alive every
// 50 ms where a site's host sends one every 5 s.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pos::modemsim {

// The modem's result to a dial.
enum class DialOutcome {
    kAnswer,      // "CONNECT" (or with the speed), carrier on, the host takes the call
    kBusy,        // "BUSY"
    kNoCarrier,   // "NO CARRIER"
    kNoAnswer,    // "NO ANSWER"
    kNoDialtone,  // "NO DIALTONE"
    kError,       // "ERROR"
    kSilent,      // no result at all
};

struct NumberBehaviour {
    DialOutcome outcome = DialOutcome::kAnswer;
    int connect_speed = 2400;  // 0: "CONNECT"; 1200: "CONNECT 1200"; 2400: "CONNECT 2400"; else "CONNECT n"
    int result_delay_ms = 20;  // from the dial command to its result
};

// Which processor's host answers a call: chosen by the number dialled (ModemSim::set_host).
enum class HostKind {
    kCes,         // acknowledges the request, then answers; "T." keeps the call, the terminal closes it
    kAmex,        // the plain exchange: ENQ, request, answer, ACK, EOT
    kNdc,         // the plain exchange, answers by FS fields; "1" in the request keeps the call
    kNova,        // the plain exchange, slow, RS inside answers, may send a second message after the ACK
    kVisaNet,     // ACK before the answer; "K2." keeps the call; a failing terminal closes with DLE EOT
    kPaymentech,  // the plain exchange; "2" after the head keeps the call; credit, check, debit, gift
    // The deposit hosts (deposit_host.h): a batch of blocks, each asked for with ENQ.
    kVisaNetDeposit,     // blocks acknowledged with ACK and BEL in turn; the trailer answered
    kPaymentechDeposit,  // records acknowledged with ACK; the header and the trailer answered
    kCesDeposit,         // every message acknowledged, then answered; the trailer's answer ends it
    kNdcDeposit,         // every line answered (no ACK); the final block's answer ends it
    kNovaDeposit,        // blocks acknowledged with ACK and BEL in turn; the trailer answered
};
// "ces", "amex", "ndc", "nova", "visanet", "paymentech", "visanet-deposit", "paymentech-deposit",
// "ces-deposit", "ndc-deposit", "nova-deposit"
const char* host_kind_name(HostKind kind);

// Where the host lets the carrier go in the middle of a call.
enum class CarrierDrop {
    kNever,
    kAfterEnq,      // right after its ENQ
    kAfterRequest,  // when the request has come (before any ACK)
    // CES and VisaNet: after the host acknowledged the request, before the answer; the hosts
    // that never acknowledge a request (American Express, NDC, NOVA): once the terminal
    // acknowledged the answer.
    kAfterAck,
};

// The host's conduct on one call. A multi-transaction call ("T.") answers each of its requests
// the same way, with its counters (NAKs, bad check bytes) fresh for each request.
struct HostScenario {
    int enq_delay_ms = 50;  // from CONNECT to the first ENQ
    bool send_enq = true;   // false: silence, the host never sends ENQ
    bool eot_for_enq = false;
    int naks = 0;  // the request is refused with NAK this many times, then taken
    // false: the request is never answered (CES and VisaNet acknowledge it first); every host
    // but CES goes on taking the terminal's resends.
    bool answer = true;
    // From the request taken (CES, VisaNet: its ACK) to the answer (a slow answer: long); NOVA:
    // also from the terminal's ACK to a second message.
    int answer_delay_ms = 20;
    // Keep-alives while the answer is prepared: DC2 every `keepalive_every_ms` for
    // `keepalive_for_ms`, then the answer.
    int keepalive_every_ms = 0;
    int keepalive_for_ms = 0;
    int bad_lrcs = 0;  // answers sent with a wrong check byte before the good one
    CarrierDrop drop = CarrierDrop::kNever;
    // After the terminal's ACK of an answer to a "T." request, EOT instead of the next ENQ.
    bool close_after_answer = false;
    // CES field A of the answer: "AP" + the approval when `decline_text` is empty, else that
    // text. The other hosts approve or refuse by the same two (host_answers.h).
    std::string approval = "123456";
    std::string decline_text;
    // CES field B "MMDD"; empty: today's date by the platform clock (the other hosts always date
    // their answers by the platform clock, see host_answers.h).
    std::string answer_date;
    // The text between STX and ETX sent as the answer instead of the host's own (control bytes
    // as they are: "\x1c" for FS); empty: the host's own approval or refusal.
    std::string raw_answer;
    bool keepalive_syn = false;    // the keep-alives are SYN instead of DC2
    bool eot_for_request = false;  // EOT instead of any answer once the request has come
    // NOVA: after the terminal's ACK a second message (`second_answer`, or the host's own answer
    // with approval "654321" when empty), then EOT once that is acknowledged.
    bool second_message = false;
    std::string second_answer;
    bool silent_after_ack = false;  // nothing after the terminal's ACK: neither EOT nor a message
    // The payment library's road (the Paymentech host without a modem): the send fails with this
    // code and text (code 0: it does not fail), is held without an answer, or is answered with 0
    // bytes; the processor cannot be created.
    int send_error_code = 0;
    std::string send_error_text;
    bool hold_send = false;
    bool empty_response = false;
    bool no_processor = false;
    // The deposit hosts. The NAKs, the keep-alives, a repeated acknowledgement, an EOT for the
    // request and a carrier drop fall on the batch's message `fault_message` (1: the first) only;
    // wrong check bytes on every answer.
    int fault_message = 1;
    // VisaNet and NOVA: the acknowledgement of `fault_message` is the one the message before got
    // (ACK after ACK: the terminal's sync error), or an ACK when it is the first.
    bool repeat_ack = false;
    // The code of the answer to the trailer; empty: the host's own acceptance ("GB" VisaNet,
    // "GBOK" NOVA). VisaNet: that answer cut to 68 bytes (ETX at 66) instead of 69; the trailer
    // acknowledged (next in turn) before its answer comes.
    std::string deposit_code;
    bool short_deposit_answer = false;
    bool ack_trailer_first = false;
    // Paymentech: the answers' kind and code ("A901": accepted, "E903": refused, duplicate
    // amount). An empty header answer: the header is only acknowledged, and EOT comes instead of
    // the next ENQ.
    std::string header_answer = "A901";
    std::string trailer_answer = "A100";
    // CES: the status ("NG"...) of the answer to `fault_message`, in place of "OK"; NDC: its code
    // ("051"...) in place of "000". Empty: every message accepted.
    std::string refuse_code;
    // CES: the trailer accepted with a text of 12 characters, too short for a batch's answer.
    bool short_trailer_text = false;
    // The batch number the host gives: NDC in its answer to the header (4 digits, "0001" when
    // empty), NOVA in field 1 of its answer to the trailer (3 digits, "001" when empty).
    std::string deposit_batch;

    static HostScenario approve(const std::string& approval = "123456");
    static HostScenario decline(const std::string& text);
    static HostScenario nak(int times);
    static HostScenario bad_lrc(int times);
    static HostScenario keep_alive(int every_ms, int for_ms);
    static HostScenario no_enq();
    static HostScenario no_answer();
    static HostScenario eot_instead_of_enq();
    static HostScenario carrier_drop(CarrierDrop where = CarrierDrop::kAfterRequest);
    static HostScenario slow(int answer_delay_ms);
    static HostScenario closes_after_answer();
    static HostScenario raw(const std::string& text);
};

// One dial, from the dial command to the hang-up.
struct CallRecord {
    HostKind host = HostKind::kCes;
    std::string dial_command;  // as received, without its CR: "ATDT5551234"
    std::string number;        // the dialled digits: "5551234"
    std::string result;        // the verbal result given ("CONNECT 2400", "BUSY"); empty: none
    bool connected = false;
    // Every byte the host received on this call, and every byte it sent, in order.
    std::string received;
    std::string sent;
    // Each request frame received whole (STX through ETX and its check byte).
    std::vector<std::string> requests;
    int answers_acknowledged = 0;  // answers the terminal acknowledged with ACK
    bool terminal_sent_eot = false;
    bool terminal_sent_dle_eot = false;  // DLE EOT: a VisaNet terminal gave up
    bool ended = false;
    std::string ended_by;  // "DTR", "ATH", "host", "carrier drop"
};

}  // namespace pos::modemsim
