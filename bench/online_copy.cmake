# The online-copy benchmark measures COPY through libpq beside the copy.
pkg_check_modules(PQ REQUIRED IMPORTED_TARGET libpq)
target_link_libraries(bench_online_copy PRIVATE PkgConfig::PQ)
