// The engine's panels on the frame at the two screens the terminals have, 800 x 600 and
// 1024 x 768, as a person sees them: none over a line of the order line list or a field of the
// top view; the preset grid tall at the screen's right with the list narrowed beside it, the
// keypad in the key screen's free area, or beside the grid while the grid shows; the frame's rows
// across the whole screen; every caption inside its key.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/ui/qt_text.h"
#include "terminal/shell/window/testsupport/panel_record_builder.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::PresetRecordBuilder;
using testing::save_screenshot;

// Terminal 4's page on the demo site: the ten burgers in the first two lines (columns 0 and 1 of
// the grid's upright rows), the six group keys in lines 9 and 10; lines 3 to 8 are empty.
struct PageKey {
    int row;
    int column;
    const char* caption;
};
// clang-format off
const std::array<PageKey, 16> kDemoPage{{
    {0, 0, "CLASSIC "}, {1, 0, "CHEESE  "}, {2, 0, "BACON   "}, {3, 0, "DOUBLE  "}, {4, 0, "CHICKEN "},
    {0, 1, "VEGGIE  "}, {1, 1, "MUSHROOM"}, {2, 1, "BBQ     "}, {3, 1, "FISH    "}, {4, 1, "KIDS    "},
    {0, 8, "&Burgers"}, {1, 8, "&Pizza  "}, {2, 8, "&Salads "},
    {0, 9, "&Sides  "}, {1, 9, "&Drinks "}, {2, 9, "&Dessert"},
}};
// clang-format on

PresetRecordBuilder demo_page() {
    PresetRecordBuilder page;
    for (const PageKey& k : kDemoPage) {
        page.set(k.row, k.column, k.caption);
        page.colours(k.row, k.column, {0xFF, 0xFF, 0xFF, 0x00}, {0xFF, 0x00, 0x00, 0x00});
    }
    return page;
}

// Fifty keys, each of its own caption, white on blue.
PresetRecordBuilder full_page() {
    PresetRecordBuilder page;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 10; ++column) {
            page.set(row, column, ("CHICKN" + std::to_string(row) + std::to_string(column)).c_str());
            page.colours(row, column, {0xFF, 0xFF, 0xFF, 0x00}, {0x00, 0x00, 0xFF, 0x00});
        }
    }
    return page;
}

QRect in_frame(const QWidget* w, QWidget& frame) {
    return QRect(w->mapTo(&frame, QPoint(0, 0)), w->size());
}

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
    // demo's page on the grid and a prompt on the keypad, which the engine shows during item
    // entry without hiding the grid.
    void open_every_panel() {
        run(REQ_PRESET_PANEL_CREATE);
        run_bytes(REQ_LOAD_PRESET_BUTTONS, demo_page().bytes());
        run(REQ_PRESET_PANEL_SHOW);
        run(REQ_ACTIVE_PANEL_CREATE);
        run(REQ_SALE_PANEL_CREATE);
        run(REQ_EDITS_PANEL_CREATE);
        run(REQ_KEYPAD_CREATE);
        run(REQ_KEYPAD_SET_MODE, 6, 0, "To  Sign-On   (Swipe card or Enter ID #)");
    }

    // An order longer than the list shows, as the engine adds its lines: the name from column 2,
    // the quantity from 15, the price from 22, the code from 33.
    void add_order_lines(int count) {
        for (int i = 0; i < count; ++i) {
            std::string line(80, ' ');
            line.replace(0, 38, "  CLASSIC         1.0    8.95    " + std::to_string(11001 + i));
            run(REQ_LIST_ADD_LINE, 0, 0, line);
        }
    }

    // Line i of the list in the frame, whole, where the list now draws it.
    QRect line_rect(int i) {
        CVListView& list = frame().list_view();
        const QRect sight = in_frame(list.viewport(), frame());
        const int h = OrderLineList::kLineHeight;
        return QRect(sight.left(), sight.top() + i * h - list.verticalScrollBar()->value(), list.line_width(),
                     h);
    }

    // The list's lines in sight (the parts of them), in the frame.
    std::vector<QRect> list_lines_in_sight() {
        const QRect sight = in_frame(frame().list_view().viewport(), frame());
        std::vector<QRect> lines;
        for (int i = 0; i < frame().list_view().list().item_count(); ++i) {
            const QRect line = line_rect(i).intersected(sight);
            if (!line.isEmpty()) lines.push_back(line);
        }
        return lines;
    }

    // Every key a finger can touch on the frame: the keys of the panels and of the key screen.
    std::vector<std::pair<std::string, QRect>> shown_keys() {
        std::vector<std::pair<std::string, QRect>> keys;
        for (QAbstractButton* b : frame().findChildren<QAbstractButton*>()) {
            if (b->isVisible()) keys.emplace_back(b->text().toStdString(), in_frame(b, frame()));
        }
        return keys;
    }

    // No shown key over a line of the list in sight or a field of the top view; the list's
    // lines, `at_least` of them, in sight.
    void expect_no_key_over_the_list_or_top_view(const std::string& step, std::size_t at_least) {
        SCOPED_TRACE(step);
        const std::vector<QRect> lines = list_lines_in_sight();
        EXPECT_GE(lines.size(), at_least);
        for (const auto& [caption, key] : shown_keys()) {
            for (const QRect& line : lines)
                EXPECT_FALSE(key.intersects(line)) << "key \"" << caption << "\" over a line at " << line.y();
            for (int f = 1; f <= TopViewFields::kFields; ++f) {
                EXPECT_FALSE(key.intersects(in_frame(frame().top_view().control(f), frame())))
                    << "key \"" << caption << "\" over top-view field " << f;
            }
        }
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
            << what << " at " << r.x() << "," << r.y() << " over the list " << list.x() << "," << list.y()
            << " " << list.width() << "x" << list.height();
        for (int f = 1; f <= TopViewFields::kFields; ++f) {
            EXPECT_FALSE(r.intersects(in_frame(frame().top_view().control(f), frame())))
                << what << " over top-view field " << f;
        }
        EXPECT_TRUE(frame().rect().contains(r)) << what;
        for (const QRect& key : key_screen_keys()) {
            EXPECT_FALSE(r.intersects(key)) << what << " over the key at " << key.x() << "," << key.y();
        }
    }
    // None of the others over the grid while it shows.
    const QRect grid = window.panels().grid()->geometry();
    for (auto& [what, panel] : panels()) {
        if (panel != window.panels().grid()) {
            EXPECT_FALSE(panel->geometry().intersects(grid)) << what;
        }
    }
    // The keyboard keeps the key screen left of the grid while the grid shows, and covers the key
    // screen whole when it does not.
    run(REQ_KEYBOARD_CREATE);
    const QRect keys = frame().key_view().geometry();
    EXPECT_EQ(window.panels().keyboard()->geometry(),
              QRect(keys.left(), keys.top(), grid.left() - 2, keys.height()));
    run(REQ_PRESET_PANEL_HIDE);
    EXPECT_EQ(window.panels().keyboard()->geometry(), keys);
    run(REQ_KEYBOARD_HIDE);
    run(REQ_PRESET_PANEL_SHOW);
    run(REQ_EDITS_PANEL_HIDE);
    save_screenshot(frame(), name("panels_placed"));
}

// The grid stands tall at the right, from just below the top view down to the free area's bottom,
// and the list narrows to the room at its left; a keypad shown with the grid up stands left of the
// grid at the list's foot, and the list ends above it. Hidden again, each gives its room back: the
// keypad returns to the free area and the list takes its row whole. At no step is a key over a
// line of the list in sight or a field of the top view.
TEST_P(PanelPlacementTest, TheListMakesRoomForTheGridAndTheKeypadBesideIt) {
    const ScreenScale s = screen_scale(screen_size);
    add_order_lines(14);
    run(REQ_PRESET_PANEL_CREATE);
    run_bytes(REQ_LOAD_PRESET_BUTTONS, demo_page().bytes());
    run(REQ_PRESET_PANEL_SHOW);
    const QRect row(0, frame().rows().top, screen_size.width, frame().rows().list);
    const QRect keys = frame().key_view().geometry();
    const QRect grid = window.panels().grid()->geometry();
    const int form_width = scale_trunc(245, s.sx) * 6 / 4;
    EXPECT_NEAR(grid.width(), form_width, 1);
    EXPECT_EQ(grid.right(), screen_size.width - 1);
    EXPECT_EQ(grid.top(), row.top());
    // 2 pixels above the key screen's bottom row of keys, the row below the grid.
    int bottom_row = keys.bottom();
    for (const QRect& key : key_screen_keys()) {
        if (key.right() >= grid.left()) bottom_row = std::min(bottom_row, key.top());
    }
    EXPECT_EQ(grid.bottom(), bottom_row - 3);
    EXPECT_EQ(frame().list_view().geometry(), QRect(0, row.top(), grid.left() - 2, row.height()));
    expect_no_key_over_the_list_or_top_view("the grid", 10);
    save_screenshot(frame(), name("grid_beside_the_list"));

    run(REQ_KEYPAD_CREATE);
    run(REQ_KEYPAD_SET_MODE, 6, 0, "Quantity");
    const QRect pad = window.panels().keypad()->geometry();
    EXPECT_FALSE(pad.intersects(grid));
    EXPECT_EQ(pad.right(), grid.left() - 3);
    EXPECT_EQ(pad.bottom(), keys.top() - 3);
    const QRect shortened = frame().list_view().geometry();
    EXPECT_EQ(shortened, QRect(0, row.top(), grid.left() - 2, pad.top() - 2 - row.top()));
    expect_no_key_over_the_list_or_top_view("the grid and the keypad", 6);
    // The last line added stays in sight above the keypad.
    EXPECT_TRUE(in_frame(frame().list_view().viewport(), frame()).contains(line_rect(13)));
    save_screenshot(frame(), name("keypad_beside_the_grid"));

    run(REQ_PRESET_PANEL_HIDE);
    EXPECT_TRUE(keys.contains(window.panels().keypad()->geometry()));
    EXPECT_EQ(window.panels().keypad()->geometry().top(), keys.top());
    EXPECT_EQ(frame().list_view().geometry(), row);
    expect_no_key_over_the_list_or_top_view("the keypad alone", 10);
    run(REQ_KEYPAD_HIDE);
    EXPECT_EQ(frame().list_view().geometry(), row);
    run(REQ_PRESET_PANEL_SHOW);
    run(REQ_KEYPAD_SET_MODE, 6, 0, "Quantity");
    EXPECT_EQ(frame().list_view().geometry(), shortened);
    run(REQ_KEYPAD_HIDE);
    EXPECT_EQ(frame().list_view().geometry(), QRect(0, row.top(), grid.left() - 2, row.height()));
}

// The demo's page and a full page: fifty keys in the same places whatever the page holds (the
// demo's empty lines 3-8 keep their room), at least 40 pixels high and 70 across at 800 x 600 and
// as much more as the screen is larger, inside the grid, clear of the top view and the keys.
TEST_P(PanelPlacementTest, AFullPagesKeysAreTouchKeysAndKeepTheirPlaces) {
    const ScreenScale s = screen_scale(screen_size);
    open_every_panel();
    run(REQ_KEYPAD_HIDE);
    run(REQ_EDITS_PANEL_HIDE);
    CButtonGridDlg* grid = window.panels().grid();
    std::array<QRect, 50> demo_places{};
    for (const PageKey& k : kDemoPage) {
        const CColorButton2* b = grid->button(k.row, k.column);
        ASSERT_TRUE(b->isVisible()) << k.caption;
        demo_places[static_cast<std::size_t>(k.row * 10 + k.column)] = b->geometry();
    }
    save_screenshot(frame(), name("demo_page"));
    run_bytes(REQ_LOAD_PRESET_BUTTONS, full_page().bytes());
    const int least_height = scale_trunc(40, s.sy);
    const int least_width = scale_trunc(70, s.sx);
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 10; ++column) {
            const CColorButton2* b = grid->button(row, column);
            ASSERT_TRUE(b->isVisible()) << row << "," << column;
            EXPECT_GE(b->height(), least_height) << row << "," << column;
            EXPECT_GE(b->width(), least_width) << row << "," << column;
            EXPECT_TRUE(grid->rect().contains(b->geometry())) << row << "," << column;
            const QRect demo = demo_places[static_cast<std::size_t>(row * 10 + column)];
            if (!demo.isNull()) {
                EXPECT_EQ(b->geometry(), demo) << row << "," << column;
            }
        }
    }
    // The group keys stand in the grid's two lowest lines, below the empty lines' room.
    EXPECT_GE(grid->button(0, 8)->y(), 8 * least_height);
    expect_no_key_over_the_list_or_top_view("a full page", 0);
    save_screenshot(frame(), name("full_page"));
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
// smaller than the smallest readable size (a shortcut's '&' is not drawn): on the grid (the demo's page, and a full page), on the
// key screen's keys and on the button panels.
TEST_P(PanelPlacementTest, EveryCaptionFitsItsKey) {
    open_every_panel();
    run(REQ_KEYPAD_HIDE);
    run(REQ_EDITS_PANEL_HIDE);
    auto fits = [](const std::string& what, const FittedFont& f, QSize key, int depth) {
        const Size room = caption_room({key.width(), key.height()}, depth);
        EXPECT_GE(f.fit.pixel_size, kSmallestCaptionPixels) << what;
        for (const std::string& line : f.fit.lines) {
            EXPECT_LE(QFontMetrics(f.font).horizontalAdvance(caption_without_marks(QString::fromStdString(line))), room.width)
                << what << ": \"" << line << "\" in " << key.width() << " pixels";
        }
    };
    CButtonGridDlg* grid = window.panels().grid();
    for (const PageKey& k : kDemoPage) {
        const CColorButton2* b = grid->button(k.row, k.column);
        fits(k.caption, b->fitted_caption(), b->size(), b->edge_depth());
        EXPECT_FALSE(b->fitted_caption().fit.elided) << k.caption;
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
    // A full page: eight characters on every key, none cut.
    run_bytes(REQ_LOAD_PRESET_BUTTONS, full_page().bytes());
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 10; ++column) {
            const CColorButton2* b = grid->button(row, column);
            const std::string what = "full page " + std::to_string(row) + "," + std::to_string(column);
            fits(what, b->fitted_caption(), b->size(), b->edge_depth());
            EXPECT_FALSE(b->fitted_caption().fit.elided) << what;
        }
    }
    save_screenshot(*grid, name("preset_grid_full_page"));
}

INSTANTIATE_TEST_SUITE_P(Screens, PanelPlacementTest,
                         ::testing::Values(ScreenSize{800, 600}, ScreenSize{1024, 768}),
                         [](const ::testing::TestParamInfo<ScreenSize>& i) {
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

}  // namespace
}  // namespace pos::shell
