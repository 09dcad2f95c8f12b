# The repeater's local commands served during a flood from another address.
# The flood sender is the tests' own (tests/plugin-repeater/Flood.h), whose
# headers come with the tests' widget-free core library.
target_link_libraries(bench_repeater_flood PRIVATE frumento_testcore)
