# The order send benchmark runs the real TKV_TS and TKV_FS and engines over their host links.
target_link_libraries(order_send_bench PRIVATE terminal_engine engine_testsupport common_hostlink testsupport)
target_compile_definitions(order_send_bench PRIVATE POS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(order_send_bench TKV_TS TKV_FS posdb)
# Smoke run: one send of each size.
pos_bench_smoke(order_send_bench ARGS 1)
