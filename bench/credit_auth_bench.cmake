# The credit benchmark runs the real TKV_TS, which starts TKV_FS and TKV_CR on a demo site of its
# own, with the modem simulator in its process and terminals on their host links, posting as
# the card tender's stand-in creditpost does.
target_link_libraries(credit_auth_bench PRIVATE bench_support creditpost_lib cr_exchange modemsim_lib common_hostlink testsupport)
add_dependencies(credit_auth_bench TKV_TS TKV_FS TKV_CR posdb posreg)
# Smoke run: one round with a burst of three terminals.
pos_bench_smoke(credit_auth_bench ARGS 1 3)
