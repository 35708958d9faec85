# The report turns benchmark runs the real TKV_TS and TKV_FS, an engine over its host link as the
# measured terminal and a raw port-700 peer as the terminal that asks for reports.
target_link_libraries(report_turns_bench PRIVATE terminal_engine engine_testsupport common_hostlink testsupport common_frames)
target_compile_definitions(report_turns_bench PRIVATE POS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(report_turns_bench TKV_TS TKV_FS posdb)
# Smoke run: one send alone and one beside the reports.
pos_bench_smoke(report_turns_bench ARGS 1)
