# The caller-ID road from the sound server to the main program's control,
# through the real plug-in program.
target_compile_definitions(bench_caller_path
                           PRIVATE FRUMENTO_PLUGIN_PROGRAM="${FRUMENTO_PROGRAM_DIR}/TonaviPlugIn/PlugInTonavi")
add_dependencies(bench_caller_path PlugInTonavi)
