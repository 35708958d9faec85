# The deposit benchmark runs both writers in its process, through their libraries.
target_link_libraries(deposit_bench PRIVATE bt_visanet bt_paymentech)
# Smoke run: a queue of 101 records, one round.
pos_bench_smoke(deposit_bench ARGS --small)
