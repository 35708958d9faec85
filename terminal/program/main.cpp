// Pelmora, the terminal program: "Pelmora SERVER TERMINAL [FEEDHOST [EXCHANGEHOST]]".
#include <QApplication>

#include <string>

#include "terminal/program/engine_seam.h"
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
    pos::shell::EngineNotBuilt engine;
    pos::shell::AppParts parts;
    parts.run_engine = [&engine](pos::shell::EngineBridge& b, pos::shell::RecordTable& t) { engine.run(b, t); };
    parts.before_close = [&engine] { engine.wake(); };
    pos::shell::CPelmoraApp pelmora(std::move(parts));
    if (!pelmora.InitInstance(command_line)) return 1;
    return pelmora.Run();
}
