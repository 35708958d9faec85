// One transaction record of a NOVA detail line, filled from the charge and, when the credit
// program journaled its authorization, from that request and answer.
#pragma once

#include <string>
#include <string_view>

namespace pos::batch {

class CNovaTransaction {
  public:
    // Charge record (128 bytes) values; `sequence` is the item sequence number (N10). A credit
    // carries its amount as a positive value and no second amount.
    void FillFromCharge(const char* charge, int sequence);
    // The journaled request text (FS as '\'): N9, N12, N14.
    void FillFromRequest(std::string_view text);
    // The journaled answer text (FS as '\', RS as '~'): N5, N6, N11, N15 and the extra card data
    // appended to N9.
    void FillFromResponse(std::string_view text);

    // RS, N1 to N9, then N10 to N15 each behind an FS, and a closing FS.
    std::string Record() const;

    int mark = 0;
    std::string n1 = "5", n2 = "    ", n3 = "    ", n4 = "0", n5 = "9", n6 = " ", n7 = " ", n8 = "@", n9, n10,
                n11 = "      ", n12, n13, n14, n15, n16, n17;
};

// The card data a request carries after its first '\': up to four characters after an '=' that
// stands within the next 22 characters; empty without one, or when the '=' comes first.
std::string NovaRequestCardData(std::string_view text);

// The text between the k-th and the (k+1)-th '\' (k from 1); empty when either is missing.
std::string_view NovaBetweenBackslashes(std::string_view text, int k);

}  // namespace pos::batch
