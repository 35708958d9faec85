# The receipt printing benchmark: the terminal's port slots printing to the printer simulator's
# receipt printer through its line socket, as request 11 does.
target_link_libraries(receipt_print_bench PRIVATE shell_devices printersim_lib platform)
# Smoke run: one print.
pos_bench_smoke(receipt_print_bench ARGS 1)
