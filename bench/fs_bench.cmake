# The file server benchmark runs the real TKV_TS, which starts the real TKV_FS, on a site made
# for it; the clients are raw-frame terminals over loopback.
target_link_libraries(fs_bench PRIVATE bench_support common_frames keyeddb platform)
add_dependencies(fs_bench TKV_TS TKV_FS)
target_compile_definitions(fs_bench PRIVATE
  POS_TKV_TS="$<TARGET_FILE:TKV_TS>"
  POS_TKV_FS="$<TARGET_FILE:TKV_FS>")
# Smoke run: one second a phase.
pos_bench_smoke(fs_bench ARGS 1)
