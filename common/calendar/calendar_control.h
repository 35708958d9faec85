// The operations of the calendar control that the system's dialogs use: its background colour and
// the selected year, month and day. The dialogs' date logic works on this interface, so that it
// runs without a screen; CCalendar is the control itself.
#pragma once

#include <cstdint>

namespace pos::calendar {

// A colour as the system keeps it: 0x00BBGGRR.
using ColourValue = std::uint32_t;
inline constexpr ColourValue kWhite = 0xFFFFFF;

class CalendarControl {
  public:
    virtual ~CalendarControl() = default;
    virtual ColourValue GetBackColor() const = 0;
    virtual void SetBackColor(ColourValue colour) = 0;
    // The selected date. A year outside 1900-2100, a month outside 1-12 or a day that the shown
    // month does not have is refused and the selection stays; a year or month that the selected
    // day does not fit moves the day to the last of that month.
    virtual std::int16_t GetDay() const = 0;
    virtual void SetDay(std::int16_t day) = 0;
    virtual std::int16_t GetMonth() const = 0;
    virtual void SetMonth(std::int16_t month) = 0;
    virtual std::int16_t GetYear() const = 0;
    virtual void SetYear(std::int16_t year) = 0;
};

}  // namespace pos::calendar
