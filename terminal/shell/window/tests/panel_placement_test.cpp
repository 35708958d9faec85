// The engine's panels on the frame at the two screens the terminals have, 800 x 600 and
// 1024 x 768, as a person sees them: none over the order line list or a field of the top view;
// the preset grid and the keypad over the key screen's free area, beside its keys; the frame's
// rows across the whole screen; every caption inside its key.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <array>
#include <string>
#include <vector>

#include "terminal/shell/window/testsupport/panel_record_builder.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::PresetRecordBuilder;
using testing::save_screenshot;

// The demo site's burgers page: one key at the top of each of the grid's five rows.
const std::array<const char*, 5> kBurgers{"CLASSIC ", "CHEESE  ", "BACON   ", "DOUBLE  ", "CHICKEN "};
// The demo site's captions of the programmable keys on its order screen and its sign-on screen.
const std::array<std::string, kProgramKeys> kOrderKeys{" Send",  "<<<----", "---->>>",    "Corrct",
                                                       "PRINT",  " Edit",   "TOTAL",      "Function",
                                                       " CLEAR", " CASH",   "HidePreset", "ShowPreset"};
const std::array<std::string, kProgramKeys> kSignOnKeys{"Credit",  "<<<----",    "---->>>",  "",
                                                        "Reports", "Open~Order", "Order#",   "Function",
                                                        " CLEAR",  "Delivery",   "Time Out", "Options~#1"};

class PanelPlacementTest : public testing::QtDispatcherTest,
                           public ::testing::WithParamInterface<ScreenSize> {
  protected:
    PanelPlacementTest() : QtDispatcherTest(GetParam()) {}

    CMainFrame& frame() { return window.frame(); }
    std::string name(const std::string& what) const { return what + "_" + std::to_string(screen_size.width); }

    // Every panel the engine opens on the key screen, as it opens them at its start, with the
    // burgers page on the grid and a prompt on the keypad.
    void open_every_panel() {
        run(REQ_PRESET_PANEL_CREATE);
        PresetRecordBuilder page;
        for (int row = 0; row < 5; ++row) {
            page.set(row, 0, kBurgers[static_cast<std::size_t>(row)]);
            page.colours(row, 0, {0xFF, 0xFF, 0xFF, 0x00}, {0xFF, 0x00, 0x00, 0x00});
        }
        run_bytes(REQ_LOAD_PRESET_BUTTONS, page.bytes());
        run(REQ_PRESET_PANEL_SHOW);
        run(REQ_ACTIVE_PANEL_CREATE);
        run(REQ_SALE_PANEL_CREATE);
        run(REQ_EDITS_PANEL_CREATE);
        run(REQ_KEYPAD_CREATE);
        run(REQ_KEYPAD_SET_MODE, 6, 0, "To  Sign-On   (Swipe card or Enter ID #)");
    }

    std::vector<std::pair<std::string, QWidget*>> panels() {
        KeyScreenPanels& p = window.panels();
        return {{"preset grid", p.grid()},
                {"Active panel", p.action()},
                {"sale panel", p.sale()},
                {"edits panel", p.edits()},
                {"keypad", p.keypad()}};
    }

    // The key screen's own keys, in the frame.
    std::vector<QRect> key_screen_keys() {
        std::vector<QRect> keys;
        for (const KeyDef& k : pos::shell::key_screen_keys()) {
            if (!k.shown) continue;
            const CColorButton2* b = frame().key_view().key(k.id);
            keys.push_back(QRect(b->mapTo(&frame(), QPoint(0, 0)), b->size()));
        }
        return keys;
    }
};

TEST_P(PanelPlacementTest, NoPanelCoversTheOrderListOrTheTopView) {
    open_every_panel();
    const QRect list = frame().list_view().geometry();
    ASSERT_GT(list.height(), 0);
    for (auto& [what, panel] : panels()) {
        ASSERT_NE(panel, nullptr) << what;
        const QRect r = panel->geometry();
        EXPECT_FALSE(r.intersects(list))
            << what << " at " << r.y() << " over the list " << list.y() << "-" << list.bottom();
        for (int f = 1; f <= TopViewFields::kFields; ++f) {
            const CBtnEnh* field = frame().top_view().control(f);
            EXPECT_FALSE(r.intersects(QRect(field->mapTo(&frame(), QPoint(0, 0)), field->size())))
                << what << " over top-view field " << f;
        }
        EXPECT_TRUE(frame().rect().contains(r)) << what;
    }
    // The grid, the keypad and the strip's panels beside the key screen's keys, not over them.
    for (auto& [what, panel] : panels()) {
        if (panel == window.panels().edits()) continue;  // it stands in for the grid, over the same area
        for (const QRect& key : key_screen_keys()) {
            EXPECT_FALSE(panel->geometry().intersects(key))
                << what << " over the key at " << key.x() << "," << key.y();
        }
    }
    // The keyboard covers the key screen, and only it.
    run(REQ_KEYBOARD_CREATE);
    EXPECT_EQ(window.panels().keyboard()->geometry(), frame().key_view().geometry());
    run(REQ_KEYBOARD_HIDE);
    run(REQ_EDITS_PANEL_HIDE);
    save_screenshot(frame(), name("panels_placed"));
}

// The grid's five burgers fill the free area: five keys side by side, each as high as the area.
TEST_P(PanelPlacementTest, ThePagesKeysFillTheKeyScreensFreeArea) {
    open_every_panel();
    run(REQ_KEYPAD_HIDE);
    run(REQ_EDITS_PANEL_HIDE);
    const CButtonGridDlg* grid = window.panels().grid();
    const int least = scale_trunc(50, screen_scale(screen_size).sy);
    int right = 0;
    for (int row = 0; row < 5; ++row) {
        const CColorButton2* b = grid->button(row, 0);
        ASSERT_TRUE(b->isVisible()) << row;
        EXPECT_GE(b->height(), grid->height() - 8) << row;
        EXPECT_GE(b->width(), least) << row;
        EXPECT_GT(b->x(), right) << row;
        right = b->geometry().right();
    }
    EXPECT_GE(right, grid->width() - 4);
    save_screenshot(frame(), name("order_screen_grid"));
}

// The top view's fields and the list reach across the whole screen, as the key screen's keys do.
TEST_P(PanelPlacementTest, TheFrameFillsTheScreen) {
    const int width = screen_size.width;
    EXPECT_EQ(frame().size(), QSize(width, screen_size.height));
    EXPECT_EQ(frame().list_view().width(), width);
    const int slack = scale_trunc(16, screen_scale(screen_size).sx);
    for (int f : {2, 4}) EXPECT_GE(frame().top_view().control(f)->geometry().right(), width - slack) << f;
    EXPECT_GE(frame().key_view().key(1022)->geometry().right(), width - slack);
}

// What the caption is drawn in is never wider than the room inside its key's bevel, and never
// smaller than the smallest readable size: on the grid (the burgers page, and a page of ten keys
// down each row), on the key screen's keys and on the button panels.
TEST_P(PanelPlacementTest, EveryCaptionFitsItsKey) {
    open_every_panel();
    run(REQ_KEYPAD_HIDE);
    run(REQ_EDITS_PANEL_HIDE);
    auto fits = [](const std::string& what, const FittedFont& f, QSize key, int depth) {
        const Size room = caption_room({key.width(), key.height()}, depth);
        EXPECT_GE(f.fit.pixel_size, kSmallestCaptionPixels) << what;
        for (const std::string& line : f.fit.lines) {
            EXPECT_LE(QFontMetrics(f.font).horizontalAdvance(QString::fromStdString(line)), room.width)
                << what << ": \"" << line << "\" in " << key.width() << " pixels";
        }
    };
    CButtonGridDlg* grid = window.panels().grid();
    for (int row = 0; row < 5; ++row) {
        const CColorButton2* b = grid->button(row, 0);
        fits(kBurgers[static_cast<std::size_t>(row)], b->fitted_caption(), b->size(), b->edge_depth());
        EXPECT_FALSE(b->fitted_caption().fit.elided) << row;
    }
    for (const auto* keys : {&kOrderKeys, &kSignOnKeys}) {
        frame().key_view().SetProgramKeyCaptions(*keys);
        save_screenshot(frame(), name(keys == &kOrderKeys ? "order_screen_keys" : "sign_on_keys"));
        for (int k = 1; k <= kProgramKeys; ++k) {
            const CColorButton2* b = frame().key_view().key(program_key_id(k));
            fits((*keys)[static_cast<std::size_t>(k - 1)], b->fitted_caption(), b->size(), b->edge_depth());
            EXPECT_FALSE(b->fitted_caption().fit.elided) << (*keys)[static_cast<std::size_t>(k - 1)];
        }
    }
    run(REQ_SALE_PANEL_SHOW);
    auto sale = testing::sale_record();
    sale.caption(0, "SUBTOTAL").caption(1, "TAX EXEMPT").caption(2, "CASH");
    run_bytes(REQ_SALE_PANEL_LOAD, sale.bytes());
    for (int c = 0; c < 3; ++c) {
        const CColorButton* b = window.panels().sale()->button(0, c);
        fits("sale " + std::to_string(c), b->fitted_caption(), b->size(), b->edge_depth());
    }
    // Ten keys down each row at the smallest: the font stops at the smallest size and what still
    // does not fit is cut at its end, never at both edges.
    PresetRecordBuilder crowded;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 10; ++column) {
            crowded.set(row, column, ("CHICKN" + std::to_string(row) + std::to_string(column)).c_str());
        }
    }
    run_bytes(REQ_LOAD_PRESET_BUTTONS, crowded.bytes());
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 10; ++column) {
            const CColorButton2* b = grid->button(row, column);
            fits("crowded " + std::to_string(row) + "," + std::to_string(column), b->fitted_caption(),
                 b->size(), b->edge_depth());
        }
    }
    save_screenshot(*grid, name("preset_grid_crowded"));
}

INSTANTIATE_TEST_SUITE_P(Screens, PanelPlacementTest,
                         ::testing::Values(ScreenSize{800, 600}, ScreenSize{1024, 768}),
                         [](const ::testing::TestParamInfo<ScreenSize>& i) {
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

}  // namespace
}  // namespace pos::shell
