# How every target of ours is built: one set of compiler settings, one way
# to make a library, a program or a test.

# Programs and libraries find ours only through paths relative to
# themselves, in the build as where they are copied or installed: never an
# absolute folder of the build, nor an empty entry (the working folder).
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)

# The settings every library, program and test links (privately).
add_library(frumento_settings INTERFACE)
# A dropped result that says a window is missing is an error in every build,
# not only in CI's.
target_compile_options(frumento_settings INTERFACE -Wall -Wextra -Woverloaded-virtual -Wnon-virtual-dtor
                                                   -Werror=unused-result $<$<BOOL:${FRUMENTO_WERROR}>:-Werror>)
target_compile_definitions(frumento_settings INTERFACE
  # Nothing that Qt 6.4 calls deprecated (the older macro for 6.4, the newer for later Qt).
  QT_DISABLE_DEPRECATED_BEFORE=0x060500
  QT_DISABLE_DEPRECATED_UP_TO=0x060400
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH
  QT_NO_JAVA_STYLE_ITERATORS
  QT_NO_URL_CAST_FROM_STRING)
# A library that uses another must name it: no symbol is left for the
# program to find.
target_link_options(frumento_settings INTERFACE LINKER:--no-undefined)
# Debug information, most of what an ordinary build writes, is written
# compressed: it halves the tests' objects and programs.
target_compile_options(frumento_settings INTERFACE -gz)
target_link_options(frumento_settings INTERFACE -gz)
# `make sanitize` builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (ON); a finding ends the program.
# `make sanitize-thread` builds with ThreadSanitizer (thread), which cannot
# go with the other two.
set(FRUMENTO_SANITIZE OFF CACHE STRING "Build with sanitizers: OFF, ON (address and undefined behaviour) or thread")
set_property(CACHE FRUMENTO_SANITIZE PROPERTY STRINGS OFF ON thread)
if(FRUMENTO_SANITIZE STREQUAL "thread")
  set(_sanitize -fsanitize=thread -fno-omit-frame-pointer)
elseif(FRUMENTO_SANITIZE)
  set(_sanitize -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
endif()
if(_sanitize)
  target_compile_options(frumento_settings INTERFACE ${_sanitize})
  target_link_options(frumento_settings INTERFACE ${_sanitize})
endif()

# A library's sources compiled in batches (see frumento_library); OFF shows
# a source that compiles only after another of its batch.
option(FRUMENTO_UNITY_BUILD "Compile each library's sources in batches" ON)

# Every folder's headers are reached as "<folder>/Name.h" through a folder of
# the build that holds a link to that folder only, made public by the
# folder's libraries: a target reaches the headers of what it links and
# nothing else, so an include that points up or sideways does not compile.
function(frumento_headers target)
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" _top "${_rel}")
  set(_dir ${CMAKE_BINARY_DIR}/include/${_top})
  if(NOT EXISTS ${_dir}/${_top})
    file(MAKE_DIRECTORY ${_dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${_top} ${_dir}/${_top} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${_dir})
endfunction()

# One library: every .cpp and .h of the calling folder (new files are
# picked up), or the SOURCES given, less EXCLUDE (program entry points).
# LIBS are what its headers need (public), PRIVATE_LIBS what only its
# sources do. Shared, so that the many test programs do not each carry a
# copy of the whole program; STATIC for what must land in each program
# (compiled resources, the tests' set-up); OBJECT for objects that each
# program linking the library directly gets whole, whether it calls them or
# they only register themselves. WIDGET_FREE: see below.
function(frumento_library name)
  cmake_parse_arguments(ARG "WIDGET_FREE;STATIC;OBJECT" "" "SOURCES;EXCLUDE;LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE _src)
  else()
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  foreach(_ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_ex})
  endforeach()
  if(ARG_OBJECT)
    add_library(${name} OBJECT ${_src})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  elseif(ARG_STATIC)
    add_library(${name} STATIC ${_src})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  else()
    add_library(${name} SHARED ${_src})
    # Nothing is exported by name, so no <target>_EXPORTS definition: the
    # objects compile as they would for a static library (and hit the cache).
    # Every library of the build lies in build/lib and finds the others
    # beside it, as they lie in a program folder's lib/ (see
    # frumento_program_libraries).
    set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
                                             INSTALL_RPATH "$ORIGIN")
  endif()
  # CMake 3.25 runs moc again only when a file it scanned before changes: a
  # header with Q_OBJECT added to a built folder would link without its moc
  # output ("undefined reference to vtable"). A changed file list runs it.
  set(_list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_files.txt)
  string(JOIN "\n" _joined ${_src})
  if(EXISTS ${_list_file})
    file(READ ${_list_file} _old)
    if(NOT _old STREQUAL _joined)
      file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
    endif()
  endif()
  file(WRITE ${_list_file} "${_joined}")
  frumento_headers(${name})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE frumento_settings ${ARG_PRIVATE_LIBS})
  # The headers of windows, for the tests' labels (see frumento_tests): the
  # window stand-ins of platform/ (scripted in tests) and the report engine
  # (which writes PDF files without showing a page) are services, not windows.
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/tests/" _in_tests)
  if(NOT ARG_WIDGET_FREE AND NOT _in_tests EQUAL 0 AND NOT name MATCHES "^frumento_(platform_window|report_engine)$")
    foreach(_f IN LISTS _src)
      if(_f MATCHES "\\.h$")
        file(RELATIVE_PATH _f ${PROJECT_SOURCE_DIR} ${_f})
        set_property(GLOBAL APPEND PROPERTY FRUMENTO_WINDOW_HEADERS ${_f})
      endif()
    endforeach()
  endif()
  if(ARG_WIDGET_FREE)
    frumento_widget_free(${name})
  endif()
  # Most of a compile here is reading the same Qt headers: a library's
  # sources are compiled a batch at a time, which reads them once a batch.
  if(FRUMENTO_UNITY_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# One program: SOURCES linked to LIBS, written to OUTPUT (a folder) when given.
# LIBRARIES: where the program finds our libraries when its folder is copied
# elsewhere, relative to the program ("lib", "../lib"); without it, the
# program finds them in build/lib.
function(frumento_program name)
  cmake_parse_arguments(ARG "" "OUTPUT;LIBRARIES" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} frumento_settings)
  set(_out ${CMAKE_CURRENT_BINARY_DIR})
  if(ARG_OUTPUT)
    set(_out ${ARG_OUTPUT})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT})
  endif()
  if(NOT ARG_LIBRARIES)
    file(RELATIVE_PATH ARG_LIBRARIES ${_out} ${CMAKE_BINARY_DIR}/lib)
  endif()
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN/${ARG_LIBRARIES}")
endfunction()

# Copies into a program folder's lib/ the libraries of ours that its
# PROGRAMS load, and nothing else, at every build, so that the folder runs
# wherever it is copied; installs the folder's libraries under the prefix,
# stripped. Called once every library is defined.
function(frumento_program_libraries folder)
  cmake_parse_arguments(ARG "" "" "PROGRAMS" ${ARGN})
  set(_reached)
  foreach(_p IN LISTS ARG_PROGRAMS)
    _frumento_links(${_p} _reached)
  endforeach()
  set(_libs)
  foreach(_l IN LISTS _reached)
    if(TARGET ${_l})
      get_target_property(_type ${_l} TYPE)
      get_target_property(_imported ${_l} IMPORTED)
      if(_type STREQUAL "SHARED_LIBRARY" AND NOT _imported AND NOT _l IN_LIST ARG_PROGRAMS)
        list(APPEND _libs ${_l})
      endif()
    endif()
  endforeach()
  list(SORT _libs)
  set(_files)
  foreach(_l IN LISTS _libs)
    list(APPEND _files $<TARGET_FILE:${_l}>)
  endforeach()
  add_custom_target(program_libraries_${folder} ALL
    ${CMAKE_COMMAND} -DDIR=${CMAKE_BINARY_DIR}/${folder}/lib "-DFILES=${_files}" -P
    ${PROJECT_SOURCE_DIR}/cmake/CopyLibraries.cmake
    COMMENT "Copying the libraries of ${folder} into its folder" VERBATIM)
  add_dependencies(program_libraries_${folder} ${_libs})
  if(NOT TARGET program_libraries)
    add_custom_target(program_libraries ALL)
  endif()
  add_dependencies(program_libraries program_libraries_${folder})
  install(TARGETS ${_libs} LIBRARY DESTINATION ${folder}/lib)
  # Nobody debugs a counter's copy: its programs and libraries go without
  # their symbols (run after the folder's other install rules).
  install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" -D \"DIR=\${CMAKE_INSTALL_PREFIX}/${folder}\"
                                       -D \"STRIP=${CMAKE_STRIP}\" -P \"${PROJECT_SOURCE_DIR}/cmake/StripFolder.cmake\"
                              COMMAND_ERROR_IS_FATAL ANY)")
endfunction()


# Qt Test programs: every tst_*.cpp in the calling folder becomes one test,
# linked to LIBS (what it tests and the windows it drives) and to BASE, the
# test support library (default frumento_testbase; frumento_testcore for
# the widget-free tests). Tests run offscreen, each in its own temporary
# folder; they know the source and build folders without any environment.
function(frumento_tests prefix)
  cmake_parse_arguments(ARG "WIDGET_FREE" "TIMEOUT;BASE" "LIBS" ${ARGN})
  # CI runs the tests side by side on two cores that other work keeps busy
  # (load 30): a test that takes a minute on a quiet machine can take five.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  # Qt Test's own bound on one test function (five minutes) follows, ending
  # just before ctest's so that the failing function is named.
  math(EXPR _function_ms "(${ARG_TIMEOUT} - 30) * 1000")
  if(NOT ARG_BASE)
    set(ARG_BASE frumento_testbase)
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(_t IN LISTS _tests)
    get_filename_component(_n ${_t} NAME_WE)
    set(_target ${prefix}_${_n})
    # Tests of the main program's windows also get its test support.
    set(_support ${ARG_BASE})
    if(frumento_app IN_LIST ARG_LIBS)
      list(APPEND _support frumento_testsupport)
    endif()
    frumento_program(${_target} SOURCES ${_t} LIBS ${ARG_LIBS} ${_support} Qt6::Test OUTPUT ${CMAKE_BINARY_DIR}/tests)
    # What a test drives is built as the programs are; the test's own code
    # is not optimised, which halves its compile (most of the tests target).
    target_compile_options(${_target} PRIVATE -O0)
    # As the tests of the sound libraries compile (libpulse adds it; the C
    # library reads it as nothing the default does not already give): the
    # tests with windows then share one precompiled header, not two.
    target_compile_options(${_target} PRIVATE -D_REENTRANT)
    if(ARG_WIDGET_FREE)
      frumento_widget_free(${_target})
    endif()
    if(FRUMENTO_PCH)
      set_property(GLOBAL APPEND PROPERTY FRUMENTO_PCH_TESTS ${_target})
      # The tests' own moc output is included by their source: what the
      # generated file compiles is empty, and loading the header for it is not.
      set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${_target}_autogen/mocs_compilation.cpp
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    add_test(NAME ${_target} COMMAND ${_target})
    set_tests_properties(${_target} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT
                                               "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=${_function_ms}")
    _frumento_needs_window(${_t} _window)
    if(NOT _window)
      set_property(TEST ${_target} APPEND PROPERTY LABELS nowindow)
      add_dependencies(nowindow_tests ${_target})
    endif()
  endforeach()
endfunction()

# Gives the tests `label` and makes `target` build them.
function(_frumento_label_tests label target)
  foreach(_t IN LISTS ARGN)
    set_property(TEST ${_t} APPEND PROPERTY LABELS ${label})
    add_dependencies(${target} ${_t})
  endforeach()
endfunction()

# Tests that show windows, offscreen only, and that `make sanitize` runs
# too (label sanitize) for the logic they drive: byte formats and parsers
# that no window-free test reaches.
function(frumento_sanitize_tests)
  _frumento_label_tests(sanitize nowindow_tests ${ARGN})
endfunction()

# Tests of the program's own threads, which `make sanitize-thread` runs
# under ThreadSanitizer (label tsan), in them and in the programs they
# start. Qt's libraries are built without it: what their own code reads
# and writes through the C library (memcpy, free) is not checked, while
# the locks and waits they take still order our code's accesses;
# tests/common/tsan_preload.cpp tells it of the orders Qt makes in code of
# its own (a thread pool's tasks, queued calls) and passes QProcess's start
# of a program by; scripts/tsan.supp names what remains.
function(frumento_tsan_tests)
  _frumento_label_tests(tsan tsan_tests ${ARGN})
  if(FRUMENTO_SANITIZE STREQUAL "thread")
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT "LD_PRELOAD=$<TARGET_FILE:tsan_preload>"
      "TSAN_OPTIONS=ignore_noninstrumented_modules=1:suppressions=${PROJECT_SOURCE_DIR}/scripts/tsan.supp:history_size=4")
  endif()
endfunction()

# Sets out_var to whether the test source \p file shows windows: it
# includes a Qt widget header, a header of a window folder or the main
# program's test support. The others are labelled `nowindow` (see
# `make sanitize`).
function(_frumento_needs_window file out_var)
  get_property(_headers GLOBAL PROPERTY FRUMENTO_WINDOW_HEADERS)
  get_target_property(_qt_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  file(STRINGS ${file} _includes REGEX "^#include")
  foreach(_i IN LISTS _includes)
    string(REGEX REPLACE "^#include *[<\"]([^>\"]+)[>\"].*" "\\1" _i "${_i}")
    if(_i IN_LIST _headers OR _i MATCHES "^tests/common/(TestSupport|PassoModal)\\.h$|^QtWidgets")
      set(${out_var} TRUE PARENT_SCOPE)
      return()
    endif()
    foreach(_d IN LISTS _qt_dirs)
      if(_d MATCHES "/QtWidgets$" AND EXISTS ${_d}/${_i})
        set(${out_var} TRUE PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  set(${out_var} FALSE PARENT_SCOPE)
endfunction()

# Targets that must never reach a widget: a widget header in their sources,
# however spelt, stops the compile (the guard folder stands before Qt's
# headers), and linking a widget module stops the configure.
function(frumento_widget_free)
  foreach(_t IN LISTS ARGN)
    target_include_directories(${_t} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/widget-free)
    set(_reached)
    _frumento_links(${_t} _reached)
    foreach(_l IN LISTS _reached)
      if(_l MATCHES "^Qt[0-9]*::(Widgets|PrintSupport|SvgWidgets|MultimediaWidgets|OpenGLWidgets)$")
        message(FATAL_ERROR "${_l} reaches a widget-free target (${_t})")
      endif()
    endforeach()
  endforeach()
endfunction()

# Adds to seen_var \p target and everything it links, directly or through
# others (the names of targets and of plain libraries alike).
function(_frumento_links target seen_var)
  set(_seen ${${seen_var}})
  if(target IN_LIST _seen)
    return()
  endif()
  list(APPEND _seen ${target})
  if(TARGET "${target}")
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
      if(_l)
        _frumento_links(${_l} _seen)
      endif()
    endforeach()
  endif()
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

# Precompiled headers for the test programs. A test's compile is mostly
# reading Qt Test, which reads the whole of Qt Core, and the Qt headers the
# test and what it drives include. Only Qt's and the standard library's
# headers are precompiled: a source still has to include ours, and a
# widget-free test gets no widget header. Each header is some 300 MB, so
# the tests that compile alike share one whatever their folder: one for the
# tests with windows, one for the widget-free tests (see
# frumento_test_precompile).
option(FRUMENTO_PCH "Precompile the Qt headers the test programs include" ON)
set(_frumento_pch_core <algorithm> <functional> <memory> <optional> <vector> <QByteArray> <QCoreApplication>
    <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QHash> <QList> <QLocale> <QObject> <QPointer>
    <QRegularExpression> <QSaveFile> <QScopeGuard> <QSet> <QString> <QStringList> <QThread> <QTimer> <QUrl>
    <QVariant>)
set(_frumento_pch_Sql <QSqlDatabase> <QSqlError> <QSqlQuery> <QSqlRecord>)
set(_frumento_pch_Gui <QCloseEvent> <QColor> <QGuiApplication> <QIcon> <QKeyEvent> <QPainter>)
set(_frumento_pch_Widgets <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QGroupBox>
    <QHBoxLayout> <QHeaderView> <QLabel> <QLineEdit> <QMdiArea> <QMdiSubWindow> <QPlainTextEdit> <QPushButton>
    <QRadioButton> <QTableWidget> <QVBoxLayout> <QWidget>)
# The Qt modules whose definitions (QT_<MODULE>_LIB) Qt Test's headers read:
# GCC takes a precompiled header only where they are the same.
set(_frumento_pch_modules Gui Widgets Network)

# Qt Test names each test's folder in its definitions, for QFINDTESTDATA;
# our tests find their files through testSourceDir() instead. Without those
# definitions the tests of all folders compile alike and share a header.
if(FRUMENTO_PCH)
  set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
endif()

# The compiler cache takes compiles that make or use a precompiled header
# only when told that the header's definitions and time macros may be
# trusted; no other compile gets that leave. A launcher given on the
# command line is left as given.
function(_frumento_pch_launcher)
  if(CCACHE_PROGRAM AND FRUMENTO_OWN_CCACHE)
    set_property(TARGET ${ARGN} PROPERTY CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros
                                                              ${CCACHE_PROGRAM})
  endif()
endfunction()

# Adds to seen_var \p target and what its users compile with through it:
# its interface links, transitively (a library's private links and links
# only for the linker add nothing to its users' compiles).
function(_frumento_usage target seen_var)
  set(_seen ${${seen_var}})
  if(target IN_LIST _seen OR target MATCHES "^\\$<LINK_ONLY:")
    return()
  endif()
  list(APPEND _seen ${target})
  if(TARGET "${target}")
    get_target_property(_iface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(_l IN LISTS _iface)
      if(_l)
        _frumento_usage(${_l} _seen)
      endif()
    endforeach()
  endif()
  set(${seen_var} ${_seen} PARENT_SCOPE)
endfunction()

# Test programs are one source each, so a header of their own would not
# pay: the tests that reach the same modules of _frumento_pch_modules and
# are compiled with the same options, in whatever folder, reuse one header
# made by a target that compiles nothing else. That target defines only
# what every one of them defines (GCC refuses a header made with a
# definition the compile lacks; CMake's -Winvalid-pch says so, an error in
# CI). Called once every test is defined.
function(frumento_test_precompile)
  get_property(_tests GLOBAL PROPERTY FRUMENTO_PCH_TESTS)
  set(_keys)
  foreach(_t IN LISTS _tests)
    set(_reached)
    _frumento_links(${_t} _reached)
    set(_modules)
    foreach(_m IN LISTS _frumento_pch_modules)
      if(Qt6::${_m} IN_LIST _reached)
        list(APPEND _modules ${_m})
      endif()
    endforeach()
    get_target_property(_opts ${_t} COMPILE_OPTIONS)
    # What the other libraries it uses add to its compile (libpulse's
    # -D_REENTRANT, which the C library's headers read).
    set(_usage)
    get_target_property(_direct ${_t} LINK_LIBRARIES)
    foreach(_l IN LISTS _direct)
      _frumento_usage(${_l} _usage)
    endforeach()
    set(_iface_opts)
    set(_iface_defs)
    foreach(_l IN LISTS _usage)
      if(TARGET ${_l} AND NOT _l MATCHES "^Qt6?::" AND NOT _l STREQUAL "frumento_settings")
        get_target_property(_o ${_l} INTERFACE_COMPILE_OPTIONS)
        get_target_property(_d ${_l} INTERFACE_COMPILE_DEFINITIONS)
        if(_o)
          list(APPEND _iface_opts ${_o})
        endif()
        if(_d)
          list(APPEND _iface_defs ${_d})
        endif()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES _iface_opts)
    list(REMOVE_DUPLICATES _iface_defs)
    # An option the test gives itself is given once.
    if(_opts)
      list(REMOVE_ITEM _iface_opts ${_opts})
    endif()
    list(SORT _iface_opts)
    list(SORT _iface_defs)
    string(MD5 _key "${_modules}|${_opts}|${_iface_opts}|${_iface_defs}")
    if(NOT _key IN_LIST _keys)
      list(APPEND _keys ${_key})
      set(_modules_${_key} ${_modules})
      set(_opts_${_key} ${_opts} ${_iface_opts})
      set(_defs_${_key} ${_iface_defs})
      set(_sql_${_key} FALSE)
    endif()
    list(APPEND _members_${_key} ${_t})
    if(Qt6::Sql IN_LIST _reached)
      set(_sql_${_key} TRUE)
    endif()
  endforeach()
  set(_n 0)
  foreach(_key IN LISTS _keys)
    list(LENGTH _members_${_key} _count)
    if(_count LESS 2)
      continue()
    endif()
    set(_owner pch_tests_${_n})
    math(EXPR _n "${_n} + 1")
    set(_src ${CMAKE_BINARY_DIR}/tests/${_owner}.cpp)
    if(NOT EXISTS ${_src})
      file(WRITE ${_src} "// Only the precompiled header of the tests that reuse it.\n")
    endif()
    add_library(${_owner} OBJECT ${_src})
    set_target_properties(${_owner} PROPERTIES AUTOMOC OFF)
    set(_h <QtTest> ${_frumento_pch_core})
    set(_links frumento_settings Qt6::Core)
    foreach(_m IN LISTS _modules_${_key})
      list(APPEND _links Qt6::${_m})
    endforeach()
    # Qt Test's and Qt Sql's headers without their definitions, which not
    # every test has.
    set(_incs $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    if(_sql_${_key})
      list(APPEND _h ${_frumento_pch_Sql})
      list(APPEND _incs $<TARGET_PROPERTY:Qt6::Sql,INTERFACE_INCLUDE_DIRECTORIES>)
    endif()
    foreach(_m IN ITEMS Gui Widgets)
      if(_m IN_LIST _modules_${_key})
        list(APPEND _h ${_frumento_pch_${_m}})
      endif()
    endforeach()
    target_link_libraries(${_owner} PRIVATE ${_links})
    target_include_directories(${_owner} SYSTEM PRIVATE ${_incs})
    if(_opts_${_key})
      target_compile_options(${_owner} PRIVATE ${_opts_${_key}})
    endif()
    if(_defs_${_key})
      target_compile_definitions(${_owner} PRIVATE ${_defs_${_key}})
    endif()
    target_precompile_headers(${_owner} PRIVATE ${_h})
    foreach(_t IN LISTS _members_${_key})
      target_precompile_headers(${_t} REUSE_FROM ${_owner})
    endforeach()
    _frumento_pch_launcher(${_owner} ${_members_${_key}})
  endforeach()
endfunction()
