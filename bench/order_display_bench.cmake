# The order display benchmark runs the real TKV_TS and TKV_FS, engines over their host links as the
# sending terminals, and the order display's console logic on its timers, with a simulated bump bar.
target_link_libraries(order_display_bench PRIVATE od_console bumpbarsim_lib bench_support terminal_engine engine_testsupport
                                                  common_hostlink testsupport)
add_dependencies(order_display_bench TKV_TS TKV_FS posdb posreg)
# Smoke run: three seconds a run (a few orders alone and at (a), 25 terminals without pause at (b)).
pos_bench_smoke(order_display_bench ARGS 3)
