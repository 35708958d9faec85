/*
 * Keeps each field's text in fields_ and shows it from there: an append changes the stored text
 * first, then show_field hands the field's whole text to its control. The constructor creates the
 * controls from the field table and the screen size. Field numbers start at 1.
 */
#include "terminal/shell/window/top_view.h"

#include <QFont>
#include <QPalette>

#include "common/ui/qt_text.h"
#include "terminal/shell/window/model/frame_layout.h"

namespace pos::shell {

namespace {

constexpr ColourRef kFieldText = colour::kWhite;
constexpr ColourRef kFieldFace = colour::kBlue;

// A fixed-pitch bold font whose `kept` characters fill most of the field's width.
QFont field_font(const PixelRect& r, std::size_t kept) {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::TypeWriter);
    f.setBold(true);
    const double advance_per_pixel = 0.602;  // the font's advance against its pixel size
    // The smaller size wins: for 30 characters in a field 400 wide and 40 high, 388 / 18.06 gives
    // 21 and the height gives 24, so 21 is used. The floor of 8 keeps the size positive in a tiny
    // field.
    const int by_width = static_cast<int>((r.width() - 12) / (static_cast<double>(kept) * advance_per_pixel));
    const int by_height = r.height() * 6 / 10;
    f.setPixelSize(std::max(8, std::min(by_width, by_height)));
    return f;
}

}  // namespace

CTopView::CTopView(ScreenSize screen, QWidget* parent) : QWidget(parent), layout_(top_view_layout(screen)) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, qcolour(colour::kLightBlue));
    setPalette(pal);
    for (int n = 1; n <= TopViewFields::kFields; ++n) {
        const TopField& f = TopViewFields::field(n);
        const PixelRect r = TopViewFields::field_rect(n, screen);
        CBtnEnh* c = CBtnEnh::Create("", r, this, f.control_id);
        c->setFont(field_font(r, f.kept));
        c->set_alignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Stored before show_field runs, which finds the control through this array and does
        // nothing while the entry is null.
        controls_[static_cast<std::size_t>(n - 1)] = c;
        show_field(n);
    }
}

CBtnEnh* CTopView::control(int field) const {
    if (field < 1 || field > TopViewFields::kFields) return nullptr;
    return controls_[static_cast<std::size_t>(field - 1)];
}

void CTopView::show_field(int field) {
    if (CBtnEnh* c = control(field)) c->SetCaptionEx(fields_.text(field), kFieldText, kFieldFace);
}

void CTopView::AppendChar(int field, std::uint8_t c) {
    fields_.append_char(field, c);
    show_field(field);
}

void CTopView::AppendText(int field, std::string_view text) {
    fields_.append_text(field, text);
    show_field(field);
}

}  // namespace pos::shell
