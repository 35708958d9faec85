// CFuelPumpDlg: the fuel site's pump panel (form 392), a caption-less popup the key view keeps
// from its first start. It shows up to 18 pumps, each as its button (the pump's number and state
// on the state's colour) and its two sale amounts, read from the pump status record "21088" on
// the file server at every tick of its timer: one second after a start, then every two seconds,
// and not at all while stopped. A touch on a pump gives the pump command of the armed mode
// (authorize, preset, cash or credit prepay, stop, resume, clear); a touch on a sale amount takes
// it. The panel talks to no pump: each command is a short text written into the engine's text
// buffer, followed by the byte 1 on the input queue; Exit pushes 96 and leaves the panel on the
// screen until the engine stops it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "terminal/shell/window/modal_run.h"
#include "common/uimodel/colour_ref.h"

class QTimer;

namespace pos::shell {

class CBtnEnh;
class CTSock;

// The pump status record's entries: state digit, amounts A and B in cents, pump number.
namespace pump_status {
inline constexpr char kKey[] = "21088";
inline constexpr int kEntries = 18;
inline constexpr std::size_t kFirstEntry = 22;  // entry k at 22 + 10k of the record's image
inline constexpr std::size_t kEntrySize = 10;
inline constexpr std::size_t kState = 0;
inline constexpr std::size_t kAmountA = 1;  // 32-bit signed, little-endian, cents
inline constexpr std::size_t kAmountB = 5;
inline constexpr std::size_t kPump = 9;  // 1-18; 0 is the entry's own position
inline constexpr std::size_t kRecordSize = 258;
}  // namespace pump_status

// The pump state's name (the pump button's second line) and face colour; a state outside 0-9 is
// read as Idle.
std::string_view pump_state_name(int state);
ColourRef pump_state_colour(int state);

// What the panel reaches outside itself. The timer calls default to the panel's own timer; a
// test sets them and fires the ticks itself (OnTimer).
struct FuelPumpHost {
    std::function<CTSock*()> link;                      // the main link, at every read
    std::function<void(const std::string&)> put_text;   // into the engine's text buffer
    std::function<void(std::uint8_t)> push_input;       // a byte on the input queue
    std::function<void(const std::string&)> show_help;  // default: the help viewer, modal
    std::function<void(int milliseconds)> set_timer;    // timer 11 armed (one tick)
    std::function<void()> kill_timer;                   // timer 11 killed
    std::function<void()> beep;                         // default: the standard beep
};

class CFuelPumpDlg : public FormDialog {
  public:
    static constexpr int kFormId = 392;
    static constexpr int kPumps = 18;
    static constexpr int kTimerId = 11;
    static constexpr int kFirstTickMs = 1000;
    static constexpr int kTickMs = 2000;

    static constexpr int kCreditPrepayId = 1372;
    static constexpr int kPrepay20Id = 1373;
    static constexpr int kPrepay10Id = 1371;
    static constexpr int kPrepay5Id = 1374;
    static constexpr int kPrepay1Id = 1375;
    static constexpr int kCashPrepayId = 1396;
    static constexpr int kHelpId = 1360;
    static constexpr int kStopId = 1359;
    static constexpr int kResumeId = 1356;
    static constexpr int kClearId = 1361;
    static constexpr int kExitId = 1156;

    // The control ids of pump n's button and its row A and row B amounts (n 1-18).
    static int pump_button_id(int pump);
    static int amount_a_id(int pump);
    static int amount_b_id(int pump);

    // The panel is a window of its own (its owner keeps it, not a parent window), made by
    // CreatePanel over the window it belongs to.
    explicit CFuelPumpDlg(FuelPumpHost host);
    ~CFuelPumpDlg() override;

    // Makes the panel (hidden) over the middle of `over` (the screen's without one); 1.
    int CreatePanel(const QWidget* over = nullptr);
    // Pump count, background, timer at two seconds, the main link. Runs once.
    void OnInitDialog();
    // Last code 0, timer at one second, one status read, every mode off, preset amount empty,
    // shown; the last code.
    int StartPanel();
    // Timer killed, hidden.
    void StopPanel();
    // The timer's tick: the fired timer killed, a status read, the timer again at two seconds.
    void OnTimer();
    void ReadPumpStatus();
    void ShowPumpState(int pump, int state, double amount_a, double amount_b);

    void OnPumpButton(int pump);
    void OnSaleAmount(int pump, bool row_b);
    void OnModeButton(int id);
    void OnPreset(const char* amount);
    void OnCashPrepay();
    void OnExit();
    void OnHelp();

    CBtnEnh* button(int id) const;
    int last_code() const { return last_code_; }
    const std::string& amount_text() const { return amount_text_; }
    const std::string& preset_amount() const { return preset_amount_; }
    int pump_state(int entry) const { return states_[static_cast<std::size_t>(entry)]; }
    bool running() const { return running_; }

    struct Modes {
        bool preset = false;
        bool cash_prepay = false;
        bool credit_prepay = false;
        bool stop = false;
        bool resume = false;
        bool clear = false;
    };
    const Modes& modes() const { return modes_; }

  protected:
    void paintEvent(QPaintEvent* e) override;
    // The panel has no keys of its own: Escape and Enter do not close it.
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void build_form();
    void set_timer(int milliseconds);
    void kill_timer();
    void send(const std::string& text);

    FuelPumpHost host_;
    CTSock* link_ = nullptr;
    QTimer* timer_ = nullptr;
    int pump_count_ = kPumps;
    std::array<int, kPumps> states_{};  // Idle until a read says otherwise
    Modes modes_;
    std::string preset_amount_;
    std::string amount_text_;
    int last_code_ = 0;
    bool initialised_ = false;
    bool running_ = false;
};

}  // namespace pos::shell
