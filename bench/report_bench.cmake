# The report benchmark runs the real TKV_TS, which starts the real TKV_FS, on sites made for it;
# the clients are raw-frame terminals over loopback.
target_link_libraries(report_bench PRIVATE bench_support common_frames keyeddb platform)
add_dependencies(report_bench TKV_TS TKV_FS)
target_compile_definitions(report_bench PRIVATE
  POS_TKV_TS="$<TARGET_FILE:TKV_TS>"
  POS_TKV_FS="$<TARGET_FILE:TKV_FS>")
# The in-process figures run the business routines and queues of the file server directly.
target_link_libraries(report_bench PRIVATE fileserver_business fs_queues)
# The figures under load run on the demo site, with engines sending orders over their host links.
target_link_libraries(report_bench PRIVATE terminal_engine engine_testsupport common_hostlink testsupport)
target_compile_definitions(report_bench PRIVATE POS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(report_bench posdb posreg)
# Smoke run: one run a figure, the smallest queue only.
pos_bench_smoke(report_bench ARGS 1 --small)
