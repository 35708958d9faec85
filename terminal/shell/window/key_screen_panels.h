// The key view's panels, pads and banners as the engine's requests reach them: each is built on
// the first request that needs it and kept (the banners until their close), shown, hidden and
// loaded on later requests; a request for a panel not yet built does nothing. They float over the
// frame as the frame's children, placed in what the key screen's keys leave (key_screen_area.h),
// so that none covers the top view or a line of the order line list: the preset grid stands at
// the screen's right beside a narrowed list, and while it is shown the keypad, the edits panel
// and the keyboard stand clear of it (the engine shows the keypad during item entry without
// hiding the grid), the list ending above the keypad or the edits panel. Touches on the button
// panels hand the touched cell to the document, which queues the code it kept from the engine's
// last load; the pads type through the document's PutKey like the key screen's own keys.
//
// The panels of the terminal dialogs (inventory item, table map, SKU editor, card status, fuel
// pump, order display, loyalty, swipe) are not here: CommandPanel leaves them to the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "terminal/shell/document/pelmora_doc.h"
#include "terminal/shell/window/action_panel_dlg.h"
#include "terminal/shell/window/banner_dlg.h"
#include "terminal/shell/window/button_grid_dlg.h"
#include "terminal/shell/window/edits_panel_dlg.h"
#include "terminal/shell/window/key_pictures.h"
#include "terminal/shell/window/keyboard_dlg.h"
#include "terminal/shell/window/keypad_dlg.h"
#include "terminal/shell/window/logo_dlg.h"
#include "terminal/shell/window/main_frame.h"
#include "terminal/shell/window/sale_panel_dlg.h"

namespace pos::shell {

class KeyScreenPanels {
  public:
    KeyScreenPanels(ScreenSize screen, CMainFrame& frame, PutKeyFunction put_key);
    ~KeyScreenPanels();
    KeyScreenPanels(const KeyScreenPanels&) = delete;
    KeyScreenPanels& operator=(const KeyScreenPanels&) = delete;

    // The document the button panels hand their touches to.
    void attach_document(CPelmoraDoc* doc) { doc_ = doc; }

    // Create, hide, show or close one of these panels: its answer (the keypad's creation answers
    // 1, the others 0). None for a panel that is not one of these.
    std::optional<int> Command(Panel panel, PanelCommand command);
    void Load(Panel panel, std::span<const std::uint8_t> records);
    void SetKeypadMode(int max_length, int prompt_number, std::string_view prompt);
    // The keypad hides (also for the preset editor's canvas).
    void HideKeypad();
    void SetPictureBannerText(std::string_view text);
    // Builds the message banner when it is missing, shows it and gives it the text.
    void OpenMessageBanner(std::string_view text);
    // The banner object, built without showing it.
    void MakeMessageBanner();
    // The preset editor takes the grid's touches while it runs (null: they go to the engine).
    void SetPresetEditor(PresetEditor* editor);
    // The grid lays out the engine's last preset record again (after the preset editor put its
    // own table there) and is shown or hidden as `shown` says.
    void GiveBackGrid(bool shown);
    // A window of its own that stands over the key screen's free area while the keypad serves it
    // (the count sheet, its rows typed on the keypad), in the frame's pixels; none when it goes.
    // The keypad keeps to the free area's part beside it, so that none of its keys is hidden.
    void KeepKeypadClearOf(std::optional<PixelRect> over);

    KeyPictures& pictures() { return pictures_; }
    CButtonGridDlg* grid() const { return grid_.get(); }
    CEditsPanelDlg* edits() const { return edits_.get(); }
    CSalePanelDlg* sale() const { return sale_.get(); }
    CActionPanelDlg* action() const { return action_.get(); }
    CKeypadDlg* keypad() const { return keypad_.get(); }
    CKeyboardDlg* keyboard() const { return keyboard_.get(); }
    CLogoDlg* picture_banner() const { return logo_.get(); }
    CBannerDlg* message_banner() const { return banner_.get(); }

  private:
    int grid_command(PanelCommand command);
    int edits_command(PanelCommand command);
    int sale_command(PanelCommand command);
    int action_command(PanelCommand command);
    int keypad_command(PanelCommand command);
    int keyboard_command(PanelCommand command);
    int picture_banner_command(PanelCommand command);
    int message_banner_command(PanelCommand command);
    // Where the panels may go on the key screen as the frame now lays it out.
    KeyScreenArea area() const;
    // The grid's place: at the screen's right, from the list's top down to the free area's bottom.
    PixelRect grid_place() const;
    // The area for the other panels: the key screen's, or the room beside the grid while it shows.
    KeyScreenArea room() const;
    // The keypad's place: in room(), beside the window it keeps clear of.
    PixelRect keypad_place() const;
    // Called whenever a panel is shown or hidden: the keypad, the edits panel and the keyboard
    // go where room() says, and the list keeps clear of the panels shown over its row.
    void arrange();
    void keep_banner_hide_clear();
    // The panel reports its showing and hiding to arrange().
    void pass_keys_on(EnginePanel& panel);
    void watch(EnginePanel& panel);
    void focus_key_view();

    ScreenSize screen_;
    CMainFrame& frame_;
    PutKeyFunction put_key_;
    CPelmoraDoc* doc_ = nullptr;
    KeyPictures pictures_;
    std::unique_ptr<CButtonGridDlg> grid_;
    std::vector<std::uint8_t> grid_record_;  // what the engine last loaded into the grid
    std::unique_ptr<CEditsPanelDlg> edits_;
    std::unique_ptr<CSalePanelDlg> sale_;
    std::unique_ptr<CActionPanelDlg> action_;
    std::unique_ptr<CKeypadDlg> keypad_;
    std::optional<PixelRect> keypad_clear_of_;
    std::unique_ptr<CKeyboardDlg> keyboard_;
    std::unique_ptr<CLogoDlg> logo_;
    std::unique_ptr<CBannerDlg> banner_;
};

}  // namespace pos::shell
