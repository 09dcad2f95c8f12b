# DTMF detector measurements: our detector beside spandsp's dtmf_rx.
pkg_check_modules(SPANDSP REQUIRED IMPORTED_TARGET spandsp)

add_library(frumento_dtmfmeasure STATIC ${CMAKE_CURRENT_LIST_DIR}/DtmfMeasure.cpp ${CMAKE_CURRENT_LIST_DIR}/DtmfMeasure.h)
target_include_directories(frumento_dtmfmeasure PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(frumento_dtmfmeasure PUBLIC frumento_tonavi PkgConfig::SPANDSP)

target_link_libraries(bench_dtmf PRIVATE frumento_dtmfmeasure)

# Prints the accuracy table of both detectors (build/bench/dtmf_accuracy).
add_executable(dtmf_accuracy ${CMAKE_CURRENT_LIST_DIR}/dtmf_accuracy.cpp)
target_link_libraries(dtmf_accuracy PRIVATE frumento_dtmfmeasure)
set_target_properties(dtmf_accuracy PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(benchmarks dtmf_accuracy)
