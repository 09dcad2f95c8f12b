# The repeater's local commands served during a flood from another address.
# The flood sender is the tests' own (a header without Qt).
target_link_libraries(bench_repeater_flood PRIVATE frumento_repeater)
target_include_directories(bench_repeater_flood PRIVATE ${CMAKE_BINARY_DIR}/include/tests)
