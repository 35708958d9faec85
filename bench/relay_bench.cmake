# The relay benchmark runs the real TKV_TS with the stand-in server program installed as TKV_FS.
target_link_libraries(relay_bench PRIVATE common_frames)
add_dependencies(relay_bench TKV_TS ts_standin)
target_compile_definitions(relay_bench PRIVATE
  POS_TKV_TS="$<TARGET_FILE:TKV_TS>"
  POS_TS_STANDIN="$<TARGET_FILE:ts_standin>")
# Smoke run: 0.3 s a run, closed and open loop.
pos_bench_smoke(relay_bench ARGS 0.3)
