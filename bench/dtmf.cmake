# DTMF detector measurements: our detector beside spandsp's dtmf_rx.
pkg_check_modules(SPANDSP REQUIRED IMPORTED_TARGET spandsp)

frumento_library(frumento_dtmfmeasure SOURCES DtmfMeasure.cpp DtmfMeasure.h LIBS frumento_tonavi PkgConfig::SPANDSP)

target_link_libraries(bench_dtmf PRIVATE frumento_dtmfmeasure)

# Prints the accuracy table of both detectors (build/bench/dtmf_accuracy).
frumento_program(dtmf_accuracy SOURCES ${CMAKE_CURRENT_LIST_DIR}/dtmf_accuracy.cpp LIBS frumento_dtmfmeasure
                 OUTPUT ${CMAKE_BINARY_DIR}/bench)
add_dependencies(benchmarks dtmf_accuracy)
