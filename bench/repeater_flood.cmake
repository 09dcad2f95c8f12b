# The repeater's local commands served during a flood from another address.
target_link_libraries(bench_repeater_flood PRIVATE frumento_repeater)
