# The line monitor's sound work: decoders, spectra and MP3 writers.
target_link_libraries(bench_line_monitor PRIVATE frumento_audio frumento_tonavi)
