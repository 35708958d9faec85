# The program load benchmark runs the real TKV_TS and TKV_FS and the engine over the host link.
target_link_libraries(program_load_bench PRIVATE terminal_engine engine_testsupport common_hostlink testsupport)
target_compile_definitions(program_load_bench PRIVATE POS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(program_load_bench TKV_TS TKV_FS posdb)
# Smoke run: the first load alone (the item file built, then read whole).
pos_bench_smoke(program_load_bench ARGS 0)
