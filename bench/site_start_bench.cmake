# The site start benchmark runs the run command (tools/run-site.sh) on a site of its own, reads
# Pelmora's touch map for its sign-on dialog and runs the engine's program load alone beside it.
target_sources(site_start_bench PRIVATE ${PROJECT_SOURCE_DIR}/tools/xtest/tests_e2e/touch_map_file.cpp)
target_link_libraries(site_start_bench PRIVATE terminal_engine engine_testsupport common_hostlink testsupport Qt6::Core)
target_compile_definitions(site_start_bench PRIVATE POS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(site_start_bench TKV_TS TKV_FS TKV_CR posdb posreg printersim modemsim logtee Pelmora xshot)
# Smoke run: the first start alone (the site laid out), then one program load.
pos_bench_smoke(site_start_bench ARGS 0)
