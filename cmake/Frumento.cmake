# One shared library per source folder: every .cpp of the folder except the
# files listed in EXCLUDE (program entry points). Shared, so that the many
# test programs do not each carry a copy of the whole program.
function(frumento_library name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(_ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_ex})
  endforeach()
  add_library(${name} SHARED ${_src})
  frumento_shared(${name})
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

# Nothing is exported by name, so no <target>_EXPORTS definition: the
# objects compile as they would for a static library (and hit the cache).
function(frumento_shared)
  set_target_properties(${ARGN} PROPERTIES DEFINE_SYMBOL "")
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

# Targets that must never reach a widget: a widget header in their sources,
# however spelt, stops the compile (the guard folder stands before Qt's
# headers), and linking a widget module stops the configure.
function(frumento_widget_free)
  foreach(_t IN LISTS ARGN)
    target_include_directories(${_t} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/widget-free)
    set(_seen)
    _frumento_widget_links(${_t} _seen)
  endforeach()
endfunction()

function(_frumento_widget_links target seen_var)
  set(_seen ${${seen_var}})
  if(target IN_LIST _seen)
    return()
  endif()
  list(APPEND _seen ${target})
  set(${seen_var} ${_seen} PARENT_SCOPE)
  get_target_property(_alias ${target} ALIASED_TARGET)
  if(_alias)
    set(target ${_alias})
  endif()
  get_target_property(_imported ${target} IMPORTED)
  set(_links)
  if(NOT _imported)
    get_target_property(_links ${target} LINK_LIBRARIES)
  endif()
  get_target_property(_iface ${target} INTERFACE_LINK_LIBRARIES)
  foreach(_l IN LISTS _links _iface)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _l "${_l}")
    if(_l MATCHES "^Qt[0-9]*::(Widgets|PrintSupport|SvgWidgets|MultimediaWidgets|OpenGLWidgets)$")
      message(FATAL_ERROR "${_l} reaches a widget-free target (through ${target})")
    endif()
    if(TARGET "${_l}")
      _frumento_widget_links(${_l} _seen)
    endif()
  endforeach()
  set(${seen_var} ${_seen} PARENT_SCOPE)
endfunction()

# Makes \p target build every program and library that \p dir and its
# subfolders define (helper programs of the tests included).
function(frumento_add_folder_targets target dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t IN LISTS _targets)
    get_target_property(_type ${_t} TYPE)
    if(_type MATCHES "EXECUTABLE|LIBRARY" AND NOT _type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(${target} ${_t})
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_d IN LISTS _subdirs)
    frumento_add_folder_targets(${target} ${_d})
  endforeach()
endfunction()
