// Settings objects persisted as archives named after their class: "C:\POS\<class>.Ini".
#pragma once

#include <string>
#include <string_view>

#include "common/records/archive.h"
#include "platform/file.h"

namespace pos::shared {

class SettingsObject {
  public:
    virtual ~SettingsObject() = default;
    // The run-time class name the archive is named after ("CDrovik32Doc").
    virtual std::string runtime_class_name() const = 0;
    // Stores into or loads from the archive, as ar.is_storing() says. Loading must read what
    // storing writes, in the same order.
    virtual void Serialize(Archive& ar) = 0;
};

// "C:\POS\%s.Ini" with the class name.
std::string settings_archive_name(std::string_view class_name);

// load != 0: loads the archive when it exists; load == 0: stores the object. Returns 1 when the
// archive was loaded or stored, 0 when not (no file to load, a damaged archive, a file error);
// the object is then as it was. A stored archive replaces the old one whole (written under a
// temporary name and renamed), so a crash never leaves half an archive.
int LoadOrCreateIni(SettingsObject& object, int load, platform::FileSystem& fs = platform::default_fs());

}  // namespace pos::shared
