# The item road benchmark drives the engine through the scripted bridge of its tests.
target_link_libraries(item_road_bench PRIVATE terminal_engine engine_testsupport)
# Smoke run: 10 entries a figure.
pos_bench_smoke(item_road_bench ARGS 10)
