# One static library per source folder: every .cpp of the folder except the
# files listed in EXCLUDE (program entry points).
function(frumento_library name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(_ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_ex})
  endforeach()
  add_library(${name} STATIC ${_src})
  # moc runs again only when a file it scanned before changes; a file added
  # to the folder must make it run too.
  set(_list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_files.txt)
  string(JOIN "\n" _joined ${_src})
  if(EXISTS ${_list_file})
    file(READ ${_list_file} _old)
    if(NOT _old STREQUAL _joined)
      file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
    endif()
  endif()
  file(WRITE ${_list_file} "${_joined}")
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# Qt Test programs: every tst_*.cpp in the calling folder becomes one test,
# linked to LIBS (what it tests and the windows it drives).
# Tests run offscreen, each in its own temporary folder.
function(frumento_tests prefix)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(_t IN LISTS _tests)
    get_filename_component(_n ${_t} NAME_WE)
    set(_target ${prefix}_${_n})
    add_executable(${_target} ${_t})
    # Tests of the main program's windows also get its test support.
    set(_support frumento_testbase)
    if(frumento_main IN_LIST ARG_LIBS)
      list(APPEND _support frumento_testsupport)
    endif()
    target_link_libraries(${_target} PRIVATE ${ARG_LIBS} ${_support} Qt6::Test)
    set_target_properties(${_target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${_target} COMMAND ${_target})
    set_tests_properties(${_target} PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FRUMENTO_SOURCE_DIR=${PROJECT_SOURCE_DIR};FRUMENTO_BINARY_DIR=${CMAKE_BINARY_DIR}")
  endforeach()
endfunction()
