// Pelmora, the terminal program: "Pelmora SERVER TERMINAL [FEEDHOST [EXCHANGEHOST]]".
#include <QApplication>
#include <memory>
#include <string>

#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/engine/core/working_tables.h"
#include "common/ui/close_on_signal.h"
#include "terminal/program/engine_run.h"
#include "terminal/shell/window/pelmora_app.h"
#include "terminal/shell/window/touch_map_writer.h"

int main(int argc, char** argv) {
    pos::shell::pin_scale_factor();
    QApplication app(argc, argv);
    pos::shell::apply_program_style(app);
    const auto touch_map = pos::shell::TouchMapWriter::from_environment();  // POS_TOUCH_MAP: for tests
    // The document reads the command line itself, as one line.
    std::string command_line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) command_line += ' ';
        command_line += argv[i];
    }
    pos::shell::AppParts parts;
    // The transaction engine: program load, then the main loop until the order-open screen says
    // stop; a close of the windows stops it at its next request.
    std::atomic<pos::engine::WorkingTables*> engine_tables{nullptr};
    parts.run_engine = [&engine_tables](pos::shell::EngineBridge& b, pos::shell::RecordTable& t) {
        pos::shell::run_terminal_engine(b, t, engine_tables);
    };
    // The terminal's dialogs over the program's windows; they outlive them.
    std::unique_ptr<pos::shell::PelmoraDialogs> dialogs;
    parts.dialogs = [&dialogs](pos::shell::QtWindowSide& window) {
        dialogs = std::make_unique<pos::shell::PelmoraDialogs>(window);
        return dialogs.get();
    };
    pos::shell::CPelmoraApp pelmora(std::move(parts));
    // The loyalty panel prints on the bridge's printer and reads the engine's discount
    // definitions, which the engine loads before it shows any account.
    dialogs->set_loyalty_sources([&pelmora] { return pelmora.shell().bridge_state().print_printer(); },
                                 [&engine_tables](int n, void* record) {
                                     pos::engine::WorkingTables* tables = engine_tables.load();
                                     if (!tables) return false;
                                     tables->read(pos::engine::Role::kDiscountDefinitions, n, record);
                                     return true;
                                 });
    // A stop from outside (the site's scripts, a shutdown) closes as the window's close does,
    // also one that comes while the program starts (it is taken up when the event loop runs).
    pos::shell::CloseOnSignal on_signal([&pelmora] { pelmora.Close(); });
    if (!pelmora.InitInstance(command_line)) return 1;
    return pelmora.Run();
}
