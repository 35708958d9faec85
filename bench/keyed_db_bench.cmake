# The stores the keyed data base is measured against.
target_link_libraries(keyed_db_bench PRIVATE keyeddb sqlite3 lmdb)
