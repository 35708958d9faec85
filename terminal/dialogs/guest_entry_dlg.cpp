/*
 * Turns the engine's guest buffer into six line edits and back. read_sent gives the texts that
 * OnInitDialog takes, and fields() gives the ones that write_answer takes; nothing here joins the
 * two halves, so the caller does. The layouts differ by direction: the sent texts stand at fixed
 * steps of 25 bytes, while the answered ones follow one another without gaps.
 */
#include "terminal/dialogs/guest_entry_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"

namespace pos::shell {

namespace {
namespace guest {

struct Field {
    int id;
    const char* label;
};

// In the buffer's order.
constexpr Field kFields[guest_buffer::kFields] = {
    {CGuestEntryDlg::kGuestNameId, "Guest Name"},      {CGuestEntryDlg::kAddressId, "Address, Apt#"},
    {CGuestEntryDlg::kCityId, "City, State, Zip"},     {CGuestEntryDlg::kNote1Id, "Information Note #1"},
    {CGuestEntryDlg::kNote2Id, "Information Note #2"}, {CGuestEntryDlg::kNote3Id, "Information Note #3"},
};

constexpr int kEditWidth = 260;

}  // namespace guest
}  // namespace

namespace guest_buffer {

// The four texts start at bytes 2, 27, 52 and 77. A buffer that ends early leaves the remaining
// fields empty, and a text cut off by the buffer's end is taken as far as it goes.
Fields read_sent(std::span<const std::uint8_t> buffer) {
    Fields fields;
    for (std::size_t i = 0; i < kSentFields; ++i) {
        const std::size_t at = kFirstField + i * kSentStride;
        if (at >= buffer.size()) break;
        const std::size_t room = std::min(kFieldChars, buffer.size() - at);
        const char* text = reinterpret_cast<const char*>(buffer.data() + at);
        std::size_t n = 0;
        while (n < room && text[n] != '\0') ++n;
        while (n > 0 && text[n - 1] == ' ') --n;
        fields[i].assign(text, n);
    }
    return fields;
}

// A buffer shorter than the full 152 bytes is left untouched, since a partial answer could not
// hold six fields.
void write_answer(std::span<std::uint8_t> buffer, const Fields& fields) {
    if (buffer.size() < kSize) return;
    // Clearing first supplies the NUL after each text and removes what is left of longer texts
    // sent before.
    std::memset(buffer.data() + kFirstField, 0, kSize - kFirstField);
    std::size_t at = kFirstField;
    for (const std::string& f : fields) {
        const std::size_t n = std::min(f.size(), kFieldChars);
        std::memcpy(buffer.data() + at, f.data(), n);
        // The next text follows directly: "ANN" at byte 2 ends at 4, its NUL is byte 5, and the
        // next field starts at 6. Six full fields take 2 + 6 * 25 = 152 bytes, just the size
        // checked above.
        at += n + 1;  // past its NUL
    }
}

}  // namespace guest_buffer

CGuestEntryDlg::CGuestEntryDlg(QWidget* parent) : FormDialog(parent, kFormId, "CGuestEntryDlg", "") {
    QPalette p = palette();
    p.setColor(QPalette::Window, qcolour(kBackground));
    setPalette(p);
    setAutoFillBackground(true);

    auto* grid = new QGridLayout;
    for (std::size_t i = 0; i < guest_buffer::kFields; ++i) {
        const auto& f = guest::kFields[i];
        auto* edit = new QLineEdit(this);
        set_control_id(edit, f.id);
        edit->setMaxLength(static_cast<int>(guest_buffer::kFieldChars));
        edit->setMinimumWidth(guest::kEditWidth);
        auto* label = new QLabel(QString::fromLatin1(f.label), this);
        label->setBuddy(edit);
        grid->addWidget(label, static_cast<int>(i), 0);
        grid->addWidget(edit, static_cast<int>(i), 1);
        edits_[i] = edit;
    }

    const auto [ok, cancel] = make_ok_cancel();
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(QStringLiteral("Tab to EDIT fields"), this));
    ends->addStretch();
    ends->addWidget(ok);
    ends->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ends);
}

void CGuestEntryDlg::OnInitDialog(const guest_buffer::Fields& fields) {
    for (std::size_t i = 0; i < guest_buffer::kFields; ++i) edits_[i]->setText(screen_text(fields[i]));
    edits_[0]->setFocus(Qt::OtherFocusReason);
}

guest_buffer::Fields CGuestEntryDlg::fields() const {
    guest_buffer::Fields fields;
    for (std::size_t i = 0; i < guest_buffer::kFields; ++i) fields[i] = system_text(edits_[i]->text());
    return fields;
}

// An id that belongs to none of the six edits gives null, so the caller must check.
QLineEdit* CGuestEntryDlg::edit(int id) const {
    for (QLineEdit* e : edits_) {
        if (control_id(e) == id) return e;
    }
    return nullptr;
}

}  // namespace pos::shell
