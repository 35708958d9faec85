// The authorization exchange the credit program journaled for a charge, looked for among the
// journal records before it in the charge file.
#pragma once

namespace pos::batch {

class ChargeFile;
class CCesRequestFields;
class CCesResponseFields;

// Looks back from the record before charge `n` to record 2 for the nearest request for the
// charge's card (its field 4 starting with the card number, or with no field 4 its field 5 equal
// to it); then, between that request and the charge, for the first response whose approval code
// starts the charge's. The nearest request decides: when no response follows it no other request
// is tried. True with both filled; false with both cleared, so that the detail falls back to the
// charge's own data.
bool FindCesExchange(const ChargeFile& file, int n, CCesRequestFields& request, CCesResponseFields& response);

}  // namespace pos::batch
