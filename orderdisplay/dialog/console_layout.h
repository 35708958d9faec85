// Dialog 102, the console's one window: its size, font and controls with their resource ids,
// places in dialog units and captions.
#pragma once

#include <QFont>
#include <array>

#include "common/uimodel/screen_geometry.h"

namespace pos::od {

// The template's font, Arial Black of 12 points, has a cell of 11 x 23 pixels at 96 dots an
// inch; the conversion is pinned to it so that the window is laid out alike whatever fonts a
// machine has: 368 x 252 units are 1012 x 725 pixels, inside a 1024 x 768 screen with the caption.
inline constexpr shell::DialogBaseUnits kConsoleUnits{11, 23};
inline constexpr shell::DluPlace kDialogPlace{0, 0, 368, 252};
// Arial Black 12 pt at 96 dots an inch.
inline constexpr int kConsoleFontPixels = 16;

// The bold sans that stands for Arial Black.
QFont console_font();

namespace id {
inline constexpr int kTile1 = 1000;
inline constexpr int kTile2 = 1001;
inline constexpr int kTile3 = 1002;
inline constexpr int kTile4 = 1006;
inline constexpr int kTile5 = 1008;
inline constexpr int kHeader1 = 1158;
inline constexpr int kHeader2 = 1159;
inline constexpr int kHeader3 = 1161;
inline constexpr int kHeader4 = 1162;
inline constexpr int kHeader5 = 1163;
inline constexpr int kDetailList = 1455;
inline constexpr int kRecallList = 1456;
inline constexpr int kSelect1 = 1003;
inline constexpr int kSelect2 = 1004;
inline constexpr int kSelect3 = 1005;
inline constexpr int kSelect4 = 1007;
inline constexpr int kSelect5 = 1009;
inline constexpr int kStatus = 1458;
inline constexpr int kDown = 1166;
inline constexpr int kUp = 1165;
inline constexpr int kBump = 1164;
inline constexpr int kRecall = 1160;
inline constexpr int kExit = 1157;
}  // namespace id

// Index k - 1 for tile k.
inline constexpr std::array<int, 5> kTileIds{id::kTile1, id::kTile2, id::kTile3, id::kTile4, id::kTile5};
inline constexpr std::array<int, 5> kHeaderIds{id::kHeader1, id::kHeader2, id::kHeader3, id::kHeader4,
                                               id::kHeader5};
inline constexpr std::array<int, 5> kSelectIds{id::kSelect1, id::kSelect2, id::kSelect3, id::kSelect4,
                                               id::kSelect5};

enum class ControlKind { kTileList, kReportList, kHeader, kPushButton, kEnhancedButton, kArrowButton };

struct ControlPlace {
    int id;
    ControlKind kind;
    shell::DluPlace place;
    const char* caption;
};

// The bottom row's controls stand on the dialog's last units: those 14 high at 238, those 15
// high at 237; the push buttons "1" to "5" are 22 units apart, clear of the status at 118.
inline constexpr std::array<ControlPlace, 23> kControls{{
    {id::kTile1, ControlKind::kTileList, {2, 0, 72, 218}, ""},
    {id::kTile2, ControlKind::kTileList, {75, 0, 72, 218}, ""},
    {id::kTile3, ControlKind::kTileList, {148, 0, 72, 218}, ""},
    {id::kTile4, ControlKind::kTileList, {221, 0, 72, 218}, ""},
    {id::kTile5, ControlKind::kTileList, {294, 0, 72, 218}, ""},
    {id::kHeader1, ControlKind::kHeader, {2, 218, 72, 17}, ""},
    {id::kHeader2, ControlKind::kHeader, {75, 218, 72, 17}, ""},
    {id::kHeader3, ControlKind::kHeader, {148, 218, 72, 17}, ""},
    {id::kHeader4, ControlKind::kHeader, {221, 218, 72, 17}, ""},
    {id::kHeader5, ControlKind::kHeader, {294, 218, 72, 17}, ""},
    {id::kDetailList, ControlKind::kReportList, {149, 5, 216, 89}, ""},
    {id::kRecallList, ControlKind::kReportList, {149, 95, 216, 123}, ""},
    {id::kSelect1, ControlKind::kPushButton, {4, 238, 21, 14}, "1"},
    {id::kSelect2, ControlKind::kPushButton, {26, 238, 21, 14}, "2"},
    {id::kSelect3, ControlKind::kPushButton, {48, 238, 21, 14}, "3"},
    {id::kSelect4, ControlKind::kPushButton, {70, 238, 21, 14}, "4"},
    {id::kSelect5, ControlKind::kPushButton, {92, 238, 21, 14}, "5"},
    {id::kStatus, ControlKind::kEnhancedButton, {118, 238, 67, 14}, "Note"},
    {id::kDown, ControlKind::kEnhancedButton, {186, 237, 29, 15}, "Down"},
    {id::kUp, ControlKind::kArrowButton, {216, 237, 29, 15}, ""},
    {id::kBump, ControlKind::kEnhancedButton, {246, 237, 39, 15}, "BUMP"},
    {id::kRecall, ControlKind::kEnhancedButton, {286, 237, 39, 15}, "RECALL"},
    {id::kExit, ControlKind::kEnhancedButton, {326, 237, 39, 15}, "Exit"},
}};

}  // namespace pos::od
