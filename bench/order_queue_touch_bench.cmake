# The touch benchmark runs the terminal's shell against a stand-in server of its own.
target_link_libraries(order_queue_touch_bench PRIVATE terminal_shell testsupport)
pos_bench_smoke(order_queue_touch_bench ARGS 1)
