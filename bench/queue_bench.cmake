# The queue benchmark posts through the real totals of the business library.
target_link_libraries(queue_bench PRIVATE fileserver_business fs_queues)
# Smoke run: every figure at its smallest size.
pos_bench_smoke(queue_bench ARGS --small)
