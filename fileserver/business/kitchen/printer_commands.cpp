/*
 * Maps a printer type to the byte strings that the ticket code puts around its text: size on, size
 * off, red, black and end of ticket, in that order. Two helpers add height and wide commands for
 * the few types that need them. Nothing is kept between calls, and a string is empty where a type
 * has no such command, so callers append the results without testing for it.
 */
#include "fileserver/business/kitchen/printer_commands.h"

namespace pos::biz {
namespace {

// The order of these definitions counts: the longer strings below are built from kEsc at start-up,
// so it has to stay above them.
const std::string kEsc = "\x1B";
const std::string kSo = "\x0E";
const std::string kSi = "\x0F";
const std::string kDc3 = "\x13";
const std::string kDc4 = "\x14";
const std::string kHeightOn = kEsc + "h1";
const std::string kHeightOff = kEsc + "h0";
const std::string kEndD1 = kEsc + "d1";
const std::string kEndFeedCut = kEsc + "d\x09" + kEsc + "i";

}  // namespace

PrinterCommands printer_commands(int type, int feed_lines) {
    // The count goes out as one byte, at least 5: 10 lines give byte 10, 3 lines give 5. Only
    // types 5 and 11 use it; the other types ignore feed_lines.
    const std::string feed_end =
        kEsc + "a" + std::string(1, static_cast<char>(feed_lines > 5 ? feed_lines : 5));
    switch (type) {
        case 1:
            return {kSo, kSi, "", "", kEsc + "Z\r"};
        case 2:
            return {kSo, kSi, "", "", ""};
        case 3:
            return {kSo, kSi, "", "", "\r\n" + kEsc + "8" + kEsc + "5"};
        case 4:
            return {kSo, kSi, kDc3, "", "\x0C\x09"};
        case 5:
            return {kSo, kDc4, kEsc + "4", kEsc + "5", feed_end};
        case 6:
            return {kSo, kSi, "", "", "\r\n  " + kEsc + "[7\x7C"};
        case 7:
            return {kSo, kSi, kDc3, "", "\x0C\x09" + kEsc + "P" + std::string(1, '\x01')};
        case 8:
        case 9:
            return {kEsc + "W1", kEsc + "W0", "", "", kEndD1};
        case 10:
            return {kSo, kSi, kSi, "", "\r\n\n"};
        case 11:
            return {kSo + kHeightOn, kDc4, "", "", feed_end};
        case 12:
            return {"", "", "", "", kEndFeedCut};
        case 13:
        case 14:
            // The 0x30 is the 0x20 of wide_command with 0x10 added; size off returns to 0x10
            // alone.
            return {kEsc + "!\x30", kEsc + "!\x10", "", "", kEndFeedCut};
        case 15:
            return {kEsc + "!\x10", kEsc + "!" + std::string(1, '\x01'), kEsc + "r1", kEsc + "r0",
                    kEndFeedCut};
        case 16:
            return {kEsc + "P", kEsc + "M", "", "", kEndD1};
        case 17:
            return {kEsc + "P", kEsc + "M", kEsc + "4", kEsc + "5", kEndD1};
        case 18:
            // Types 18 to 21 carry the height command within the size strings, so messages get it
            // too. Types 16 and 17 get it only through height_command, which messages do not call.
            return {kEsc + "P" + kHeightOn, kHeightOff + kEsc + "M", "", "", kEndD1};
        case 19:
            return {kEsc + "P" + kHeightOn, kHeightOff + kEsc + "M", kEsc + "4", kEsc + "5", kEndD1};
        case 20:
            return {kEsc + "W1" + kHeightOn, kEsc + "W0" + kHeightOff, "", "", kEndD1};
        case 21:
            return {kEsc + "W1" + kHeightOn, kEsc + "W0" + kHeightOff, kEsc + "4", kEsc + "5", kEndD1};
        case 22:
            return {kEsc + "!\x10", kEsc + "!" + std::string(1, '\x01'), kEsc + "r1", kEsc + "r0",
                    "\r\n\x1DVB" + std::string(1, '\x08')};
        case 23:
            return {kEsc + "W1", kEsc + "W0", kEsc + "4", kEsc + "5", kEndD1};
        default:
            // With no end string, a ticket for a type outside 1 to 23 closes with just the line
            // feeds that end_of_order adds.
            return {"\x04", std::string(1, '\x01'), "", "", ""};
    }
}

std::string height_command(int type, bool on) {
    if (type < 16 || type > 21) return "";
    return on ? kHeightOn : kHeightOff;
}

std::string wide_command(int type) {
    return type == 13 || type == 14 ? kEsc + "!\x20" : "";
}

}  // namespace pos::biz
