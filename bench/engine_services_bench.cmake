# The engine benchmark drives the engine through the scripted bridge and fake host of its tests.
target_link_libraries(engine_services_bench PRIVATE terminal_engine engine_testsupport)
# Smoke run: 1 000 calls a figure.
pos_bench_smoke(engine_services_bench ARGS 1000)
