// The manager function chooser's answers (request 416) and who may have them: the editors and
// the inventory maintenance are for managers, employee level 9; the others for everyone who
// reaches the chooser.
#pragma once

namespace pos::shell {

inline constexpr int kManagerLevel = 9;

enum ManagerFunction {
    kNoManagerFunction = 0,
    kOrderTransferFunction = 1,
    kReportsAndMaintenanceFunction = 2,
    kEditPresetsFunction = 3,
    kEditPlusFunction = 4,
    kEditUpcsFunction = 5,  // the inventory maintenance program
    kEditEmployeesFunction = 6,
};

namespace text {
inline constexpr char kPresetsForManagers[] = "Editing PRESETS is a Manager process";
inline constexpr char kPlusForManagers[] = "Editing PLUs is a Manager process";
inline constexpr char kEmployeesForManagers[] = "Editing Employee Rcs is a Manager process";
// Ours: the inventory maintenance is a manager's as the other editors are.
inline constexpr char kUpcsForManagers[] = "Editing UPC's is a Manager process";
}  // namespace text

// The refusal to show an employee of `level` who chose `function`; none when it is theirs.
inline const char* manager_refusal(int function, int level) {
    if (level == kManagerLevel) return nullptr;
    switch (function) {
        case kEditPresetsFunction:
            return text::kPresetsForManagers;
        case kEditPlusFunction:
            return text::kPlusForManagers;
        case kEditUpcsFunction:
            return text::kUpcsForManagers;
        case kEditEmployeesFunction:
            return text::kEmployeesForManagers;
        default:
            return nullptr;
    }
}

}  // namespace pos::shell
