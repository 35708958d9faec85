// Three order files as the order log writes them (the closing header record, then the check
// lines; 128-character records ending with CR LF) and their expected texts.
#pragma once

#include <string>
#include <vector>

namespace pos::shell::testing {

// The record's text blank padded to 126 characters, then CR LF.
inline std::string record(std::string text) {
    text.resize(126, ' ');
    return text + "\r\n";
}

inline std::string order_file(const std::vector<std::string>& records) {
    std::string file;
    for (const std::string& r : records) file += record(r);
    return file;
}

// Order 001234, cash, a void and a modifier line.
inline const std::vector<std::string> kOrder7 = {
    "0007194201215264    001234101000017             21.45    1.50   25.00    2.05",
    "    19421121526 04  0012341   10001 BURGER                      1.00     8.95",
    "    19421121526 04  0012341   10002 FRIES                       2.00     6.50",
    "    19421121526 04  0012341   20001 NO SALT                                    m",
    "    19421121526 04  0012341  V10003 COLA                        1.00     1.75",
    "    19421121526 04  0012341   10004 SHAKE                       1.00     6.00",
    "    19421121526 04  0012341   90001 CASH                                25.00",
};

// Order 001235, paid by card: the number as the order log writes it.
inline const std::vector<std::string> kOrder8 = {
    "0008200501215264    001235101000018             15.00    1.05   16.05    0.00",
    "    19421121526 04  0012351   10010 PIZZA                       1.00    12.00",
    "    19421121526 04  0012351   10011 SODA                        2.00     3.00",
    "    19421121526 04  0012351   90401 VISA     xxxxxxxxxxxx1111   16.05   16.05  6",
};

// Order 001236, cash.
inline const std::vector<std::string> kOrder9 = {
    "0009211001215264    001236101000019              7.50    0.53   10.00    1.97",
    "    19421121526 04  0012361   10020 SALAD                       1.00     7.50",
    "    19421121526 04  0012361   90001 CASH                                10.00",
};

}  // namespace pos::shell::testing
