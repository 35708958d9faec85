// The preset grid and the sale panel as the engine drives them (requests 90, 51, 92, 91 and 65,
// 66, 68) and as the operator touches them: touches land on the topmost key under the finger and
// queue the code that the engine's last load gave the key's cell.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/testsupport/temp_site.h"
#include "terminal/shell/files/file_operations.h"
#include "terminal/shell/window/model/panel_forms.h"
#include "terminal/shell/window/testsupport/panel_record_builder.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::PresetRecordBuilder;
using testing::QtDispatcherTest;
using testing::save_screenshot;
using testing::touch;
using Bytes = std::vector<std::uint8_t>;

QRect qrect(const PixelRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

// Codes 100 + unit, so that each cell's code tells its unit.
PresetRecordBuilder preset_record() {
    PresetRecordBuilder r;
    for (int u = 0; u < 50; ++u) r.code(u, static_cast<std::uint8_t>(100 + u));
    return r;
}

// Units 0, 1, 2 and 10, 11 share a caption, unit 12 has another; the rest shows two plain keys
// and leaves the others blank.
PresetRecordBuilder merge_example() {
    PresetRecordBuilder r = preset_record();
    for (auto [row, column] : {std::pair{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}) {
        r.set(row, column, "BURGER  ")
            .colours(row, column, {0xFF, 0xFF, 0xFF, 0x00}, {0x00, 0x00, 0xBC, 0x00});
    }
    r.set(1, 2, "FRIES   ").colours(1, 2, {0x00, 0x00, 0x00, 0x00}, {0x00, 0xFF, 0xFF, 0x00});
    r.set(3, 5, "COLA    ").colours(3, 5, {0xFF, 0xFF, 0xFF, 0x00}, {0x80, 0x00, 0x00, 0x00});
    r.set(4, 9, "COFFEE  ").colours(4, 9, {0x00, 0x00, 0x00, 0x00}, {0xFF, 0xFF, 0x00, 0x00});
    return r;
}

class PresetGridTest : public QtDispatcherTest {
  protected:
    CButtonGridDlg* grid() { return window.panels().grid(); }
    // The cell's place in the grid as it is laid out now.
    QRect cell_rect(int row, int column) {
        return qrect(grid_form::cell_rect(row, column, {grid()->width(), grid()->height()}));
    }
    // A touch at the middle of a cell; the codes it queued.
    Bytes touch_cell(int row, int column) {
        doc.input().clear();
        touch(grid(), cell_rect(row, column).center());
        return queued();
    }
    void create_and_load(const PresetRecordBuilder& record) {
        run(REQ_PRESET_PANEL_CREATE);
        run_bytes(REQ_LOAD_PRESET_BUTTONS, record.bytes());
        run(REQ_PRESET_PANEL_SHOW);
    }
};

// The grid stands tall at the screen's right, its form's width (800 x 600: x 432 to 800), from
// just below the top view down to the key screen's free area's bottom (y 90 to 502); the order
// line list narrows to the room at its left, and takes its row whole again when the grid hides.
TEST_F(PresetGridTest, CreatedTallAtTheScreensRightWithPlaceholdersAndItsKeysHidden) {
    EXPECT_EQ(grid(), nullptr);
    run(REQ_PRESET_PANEL_SHOW);  // nothing before it is created
    EXPECT_EQ(grid(), nullptr);
    EXPECT_EQ(run(REQ_PRESET_PANEL_CREATE).result, 0);
    ASSERT_NE(grid(), nullptr);
    EXPECT_TRUE(grid()->isVisible());
    EXPECT_EQ(grid()->geometry(), QRect(432, 90, 368, 412));
    EXPECT_EQ(window.frame().list_view().geometry(), QRect(0, 90, 430, 309));
    EXPECT_EQ(window.frame().focusWidget(), grid());
    CColorButton2* b = grid()->button(2, 7);
    EXPECT_EQ(b->text(), QStringLiteral("Preset:2,7"));
    EXPECT_EQ(b->face_colour(), 0x00FFFFu);
    EXPECT_EQ(b->text_colour(), 0x800000u);
    EXPECT_FALSE(b->isVisible());
    // The grid's rows are upright: row 2 is the third column of keys, column 7 the eighth key down.
    EXPECT_EQ(b->geometry(), cell_rect(2, 7));
    EXPECT_GT(cell_rect(2, 7).left(), cell_rect(1, 7).left());
    EXPECT_GT(cell_rect(2, 7).top(), cell_rect(2, 6).top());
    run(REQ_PRESET_PANEL_HIDE);
    EXPECT_EQ(window.frame().list_view().geometry(), QRect(0, 90, 800, 309));
    run(REQ_PRESET_PANEL_SHOW);
    EXPECT_EQ(window.frame().list_view().geometry(), QRect(0, 90, 430, 309));
}

// The engine's names are padded with NULs as often as with blanks: a caption ends at its first.
TEST_F(PresetGridTest, ACaptionEndsAtItsFirstNul) {
    PresetRecordBuilder r = preset_record();
    r.set(0, 0, std::string("BACON\0\0\0", 8).c_str());
    r.colours(0, 0, {0xFF, 0xFF, 0xFF, 0x00}, {0x00, 0x00, 0xBC, 0x00});
    create_and_load(r);
    EXPECT_EQ(grid()->button(0, 0)->text(), QStringLiteral("BACON"));
}

// The merge example: one key over rows 0-1 and columns 0-2, and the key of cell (1, 2), laid out
// after it, drawn over it and touched there.
TEST_F(PresetGridTest, MergedKeysAndTheKeyDrawnOnTop) {
    create_and_load(merge_example());
    CColorButton2* burger = grid()->button(0, 0);
    CColorButton2* fries = grid()->button(1, 2);
    EXPECT_EQ(burger->geometry(), cell_rect(0, 0).united(cell_rect(1, 2)));
    EXPECT_EQ(burger->text(), QStringLiteral("BURGER  "));
    EXPECT_EQ(burger->face_colour(), 0xBC0000u);
    for (auto [r, c] : {std::pair{0, 1}, {0, 2}, {1, 0}, {1, 1}})
        EXPECT_FALSE(grid()->button(r, c)->isVisible());
    EXPECT_TRUE(fries->isVisible());
    EXPECT_EQ(fries->geometry(), cell_rect(1, 2));
    EXPECT_EQ(grid()->childAt(cell_rect(1, 2).center()), fries);
    EXPECT_EQ(grid()->childAt(cell_rect(0, 2).center()), burger);

    EXPECT_EQ(touch_cell(1, 2), Bytes{112});
    EXPECT_EQ(touch_cell(0, 2), Bytes{100});
    EXPECT_EQ(touch_cell(1, 1), Bytes{100});
    EXPECT_EQ(touch_cell(3, 5), Bytes{135});
    // A blank unit is hidden and a touch where it was sends nothing.
    EXPECT_FALSE(grid()->button(2, 0)->isVisible());
    EXPECT_TRUE(touch_cell(2, 0).empty());
    save_screenshot(*grid(), "preset_grid_merge");
    save_screenshot(window.frame(), "preset_grid_merge_frame");
}

TEST_F(PresetGridTest, AReloadClearsTheMerge) {
    create_and_load(merge_example());
    PresetRecordBuilder plain = preset_record();
    for (int c = 0; c < 3; ++c) plain.set(0, c, c == 1 ? "SHAKE   " : "BURGER  ");
    run_bytes(REQ_LOAD_PRESET_BUTTONS, plain.bytes());
    EXPECT_EQ(grid()->button(0, 0)->geometry(), cell_rect(0, 0));
    EXPECT_TRUE(grid()->button(0, 1)->isVisible());
    EXPECT_TRUE(grid()->button(0, 2)->isVisible());
    EXPECT_EQ(grid()->button(0, 1)->text(), QStringLiteral("SHAKE   "));
    EXPECT_FALSE(grid()->button(1, 0)->isVisible());
    EXPECT_EQ(touch_cell(0, 1), Bytes{101});
    EXPECT_EQ(touch_cell(0, 2), Bytes{102});
    EXPECT_TRUE(touch_cell(1, 1).empty());
    save_screenshot(*grid(), "preset_grid_reloaded");
}

// Counts the show and hide events of the grid's keys.
class KeyVisibilityChanges : public QObject {
  public:
    explicit KeyVisibilityChanges(CButtonGridDlg& grid) {
        for (int r = 0; r < CButtonGridDlg::kRows; ++r) {
            for (int c = 0; c < CButtonGridDlg::kColumns; ++c) grid.button(r, c)->installEventFilter(this);
        }
    }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide) ++count;
        return false;
    }
};

// A load shows or hides only the keys whose visibility it changes, each once: the engine loads
// the page shown again and again (at its program load once for every preset key it looks up),
// and a key shown on the visible grid costs a round trip to the window system.
TEST_F(PresetGridTest, ALoadShowsOrHidesOnlyTheKeysItChanges) {
    PresetRecordBuilder plain = preset_record();
    for (int c = 0; c < 3; ++c) plain.set(0, c, c == 1 ? "SHAKE   " : "BURGER  ");
    struct Case {
        const char* what;
        PresetRecordBuilder first, second;
        int changes;  // keys shown or hidden by the second load
    };
    // The merge example shows keys (0, 0), (1, 2), (3, 5) and (4, 9); the plain page (0, 0),
    // (0, 1) and (0, 2).
    const Case cases[] = {
        {"the merge example again", merge_example(), merge_example(), 0},
        {"the plain page again", plain, plain, 0},
        {"the plain page after the merge example", merge_example(), plain, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        create_and_load(k.first);
        KeyVisibilityChanges changes(*grid());
        run_bytes(REQ_LOAD_PRESET_BUTTONS, k.second.bytes());
        EXPECT_EQ(changes.count, k.changes);
    }
    // What the last load shows.
    for (auto [r, c] : {std::pair{0, 0}, {0, 1}, {0, 2}}) EXPECT_TRUE(grid()->button(r, c)->isVisible());
    for (auto [r, c] : {std::pair{1, 2}, {3, 5}, {4, 9}, {1, 0}}) EXPECT_FALSE(grid()->button(r, c)->isVisible());
}

class PresetPictureTest : public PresetGridTest {
  protected:
    PresetPictureTest() {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(255, 160, 0));
        for (int x = 0; x < 40; ++x) picture.setPixelColor(x, x * 30 / 40, Qt::black);
        const auto folder = site.mkdir("C/POS Bitmaps");
        EXPECT_TRUE(picture.save(QString::fromStdString((folder / "Fries.7").string()), "PNG"));
    }
    PresetRecordBuilder with_picture_key() {
        PresetRecordBuilder r = preset_record();
        r.set(2, 4, "        ", "07").set(2, 5, "TEA     ");
        r.colours(2, 5, {0x01, 0x01, 0x01, 0x00}, {0xFF, 0xFF, 0xFF, 0x00});
        return r;
    }
    testsupport::TempSiteRoot site;
};

TEST_F(PresetPictureTest, PictureSevenWhenTheDocumentHoldsIt) {
    window.load_key_bitmap(7, "C:\\POS Bitmaps\\Fries.7");
    create_and_load(with_picture_key());
    CColorButton2* b = grid()->button(2, 4);
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(b->text().isEmpty());
    EXPECT_TRUE(b->has_picture());
    EXPECT_EQ(touch_cell(2, 4), Bytes{124});
    save_screenshot(*grid(), "preset_grid_picture_07");
    // A reload frees the picture before it lays the key out again.
    run_bytes(REQ_LOAD_PRESET_BUTTONS, preset_record().set(2, 4, "TEA     ").bytes());
    EXPECT_FALSE(b->has_picture());
    EXPECT_EQ(b->text(), QStringLiteral("TEA     "));
}

TEST_F(PresetPictureTest, AnEmptyKeyWithoutPictureSeven) {
    window.load_key_bitmap(7, "C:\\POS Bitmaps\\Fries.7");
    window.release_key_bitmaps();
    create_and_load(with_picture_key());
    CColorButton2* b = grid()->button(2, 4);
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(b->text().isEmpty());
    EXPECT_FALSE(b->has_picture());
    // The placeholder's colours stay: a picture key takes no colours of its own.
    EXPECT_EQ(b->face_colour(), 0x00FFFFu);
    EXPECT_EQ(touch_cell(2, 4), Bytes{124});
    save_screenshot(*grid(), "preset_grid_no_picture_07");
}

// The key pictures come from the document's start-up scan of "C:\POS Bitmaps".
TEST_F(PresetPictureTest, TheDocumentLoadsTheKeyPicturesAtItsStart) {
    doc.files().LoadKeyBitmaps();
    ASSERT_NE(window.panels().pictures().Picture(7), nullptr);
    EXPECT_EQ(window.panels().pictures().Picture(7)->size(), QSize(40, 30));
    EXPECT_EQ(window.panels().pictures().Picture(8), nullptr);
}

// Escape does nothing on the grid; Return is the key screen's Enter (a scanner's closing Return
// while the grid holds the focus, as it does once created).
TEST_F(PresetGridTest, EscapeDoesNothingAndReturnIsEnter) {
    create_and_load(merge_example());
    grid()->setFocus();
    testing::key(grid(), Qt::Key_Escape);
    ASSERT_NE(grid(), nullptr);
    EXPECT_TRUE(grid()->isVisible());
    EXPECT_TRUE(queued().empty());
    testing::key(grid(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    testing::key(grid(), Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
    EXPECT_TRUE(grid()->isVisible());
    EXPECT_EQ(queued(), (Bytes{13, 13}));
    EXPECT_EQ(touch_cell(0, 0), Bytes{100});
}

TEST_F(PresetGridTest, HideShowAndTheHiddenExtraKeys) {
    create_and_load(merge_example());
    run(REQ_PRESET_PANEL_HIDE);
    EXPECT_FALSE(grid()->isVisible());
    run(REQ_PRESET_PANEL_SHOW);
    EXPECT_TRUE(grid()->isVisible());
    EXPECT_EQ(window.frame().focusWidget(), &window.frame().key_view());
    // The extra keys over the even columns of rows 0 and 3 stay hidden; a touch on one counts as
    // a touch on its cell.
    CColorButton2* extra = grid()->extra_button(3, 4);
    ASSERT_NE(extra, nullptr);
    EXPECT_FALSE(extra->isVisible());
    EXPECT_EQ(grid()->extra_button(3, 3), nullptr);
    doc.input().clear();
    extra->click();
    EXPECT_EQ(queued(), Bytes{134});
}

class RecordingPresetEditor : public PresetEditor {
  public:
    void EditPresetButton(int row, int column) override { cells.emplace_back(row, column); }
    std::vector<std::pair<int, int>> cells;
};

// While the preset editor runs on the grid, a touch edits the cell instead of selling it.
TEST_F(PresetGridTest, InEditModeTheEditorGetsTheTouchedCell) {
    create_and_load(merge_example());
    RecordingPresetEditor editor;
    window.panels().SetPresetEditor(&editor);
    EXPECT_TRUE(touch_cell(1, 2).empty());
    EXPECT_TRUE(touch_cell(0, 1).empty());
    EXPECT_EQ(editor.cells, (std::vector<std::pair<int, int>>{{1, 2}, {0, 0}}));
    window.panels().SetPresetEditor(nullptr);
    EXPECT_EQ(touch_cell(1, 2), Bytes{112});
}

class SalePanelTest : public QtDispatcherTest {
  protected:
    CSalePanelDlg* sale() { return window.panels().sale(); }
};

TEST_F(SalePanelTest, AllThreeRowZeroButtonsSendUnitZero) {
    EXPECT_EQ(run(REQ_SALE_PANEL_CREATE).result, 0);
    ASSERT_NE(sale(), nullptr);
    // In the strip under the key screen's keys, at its right end: not over the order line list.
    EXPECT_EQ(sale()->geometry(), QRect(420, 562, 375, 38));
    EXPECT_EQ(sale()->button(0, 1)->text(), QStringLiteral("Totals:0,1"));
    EXPECT_EQ(sale()->button(1, 0)->face_colour(), 0xFF0000u);
    auto record = testing::sale_record();
    record.code(0, 0x31)
        .caption(0, "SUBTOTAL")
        .colours(0, {0x01, 0x01, 0x01, 0x00}, {0x00, 0xFF, 0xFF, 0x00});
    record.code(1, 0x32)
        .caption(1, "TAX EXEMPT")
        .colours(1, {0xFF, 0xFF, 0xFF, 0x00}, {0xBC, 0x00, 0x00, 0x00});
    record.code(2, 0x33).caption(2, "CASH").colours(2, {0x00, 0x00, 0x00, 0x00}, {0x00, 0xBC, 0x00, 0x00});
    record.code(4, 0x35);
    run_bytes(REQ_SALE_PANEL_LOAD, record.bytes());
    run(REQ_SALE_PANEL_SHOW);
    EXPECT_EQ(sale()->button(0, 2)->text(), QStringLiteral("CASH                "));
    EXPECT_EQ(sale()->button(0, 1)->face_colour(), 0x0000BCu);
    EXPECT_EQ(sale()->button(0, 1)->text_colour(), 0xFFFFFFu);
    for (int column = 0; column < 3; ++column) {
        doc.input().clear();
        EXPECT_TRUE(touch(sale(), sale()->button(0, column)->geometry().center()));
        EXPECT_EQ(queued(), Bytes{0x31}) << column;
    }
    // Row 1 stays hidden; its buttons stand for their own cells.
    EXPECT_FALSE(sale()->button(1, 1)->isVisible());
    doc.input().clear();
    sale()->button(1, 1)->click();
    EXPECT_EQ(queued(), Bytes{0x35});
    save_screenshot(*sale(), "sale_panel");
    run(REQ_SALE_PANEL_HIDE);
    EXPECT_FALSE(sale()->isVisible());
}

}  // namespace
}  // namespace pos::shell
