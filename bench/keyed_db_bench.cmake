# The stores the keyed data base is measured against.
target_link_libraries(keyed_db_bench PRIVATE keyeddb sqlite3 lmdb)
# Smoke run: every phase at its smallest size.
pos_bench_smoke(keyed_db_bench ARGS --small)
