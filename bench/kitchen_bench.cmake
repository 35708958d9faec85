# The kitchen printing benchmark: the ticket formatter and spool in this process, then the real
# TKV_TS and TKV_FS printing to the printer simulator's pseudo-terminals.
target_link_libraries(kitchen_bench PRIVATE bench_support fileserver_business printersim_lib common_frames keyeddb platform)
add_dependencies(kitchen_bench TKV_TS TKV_FS)
target_compile_definitions(kitchen_bench PRIVATE
  POS_TKV_TS="$<TARGET_FILE:TKV_TS>"
  POS_TKV_FS="$<TARGET_FILE:TKV_FS>")
# Smoke run: one second a phase.
pos_bench_smoke(kitchen_bench ARGS 1)
