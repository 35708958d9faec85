// One 40-character report line as the report generators build it: blanks, with texts placed at
// 0-based columns and clipped at the line's end. The 40 characters are followed by a NUL, so the
// line can be handed on as a terminated text too.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace pos::biz {

class ReportLine {
public:
    static constexpr std::size_t kWidth = 40;

    ReportLine() { clear(); }
    explicit ReportLine(std::string_view text) {
        clear();
        put(0, text);
    }
    // A line shorter than 40 characters as the output routines take it: the text, then NUL bytes.
    static ReportLine terminated(std::string_view text) {
        ReportLine l;
        l.text_.fill('\0');
        std::memcpy(l.text_.data(), text.data(), text.size() < kWidth ? text.size() : kWidth);
        return l;
    }

    void clear() {
        text_.fill(' ');
        text_[kWidth] = '\0';
    }
    ReportLine& put(std::size_t column, std::string_view text) {
        if (column >= kWidth) return *this;
        std::size_t n = text.size() < kWidth - column ? text.size() : kWidth - column;
        std::memcpy(text_.data() + column, text.data(), n);
        return *this;
    }
    char* at(std::size_t column) { return text_.data() + column; }
    const char* data() const { return text_.data(); }
    std::string_view view() const { return {text_.data(), kWidth}; }

private:
    std::array<char, kWidth + 1> text_;
};

}  // namespace pos::biz
