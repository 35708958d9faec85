# The engine benchmark drives the engine through the scripted bridge and fake host of its tests.
target_link_libraries(engine_services_bench PRIVATE terminal_engine engine_testsupport)
