# The terminal bridge benchmark runs the real TKV_TS (which starts TKV_FS) on the demo site.
target_link_libraries(terminal_bridge_bench PRIVATE terminal_shell testsupport)
add_dependencies(terminal_bridge_bench TKV_TS TKV_FS posdb)
target_compile_definitions(terminal_bridge_bench PRIVATE
  POS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  POS_BUILD_DIR="${PROJECT_BINARY_DIR}")
# Smoke run: one second a timed phase.
pos_bench_smoke(terminal_bridge_bench ARGS 1)
