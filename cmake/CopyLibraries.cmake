# cmake -D DIR=<folder> -D FILES=<libraries> -P CopyLibraries.cmake
cmake_minimum_required(VERSION 3.25)
# Makes DIR hold exactly FILES: copies those that differ and removes any
# other library, so that a folder never keeps one its programs stopped
# loading.
file(MAKE_DIRECTORY ${DIR})
set(_keep)
foreach(_f IN LISTS FILES)
  get_filename_component(_n ${_f} NAME)
  list(APPEND _keep ${_n})
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_f} ${DIR}/${_n} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB _there RELATIVE ${DIR} ${DIR}/*)
foreach(_n IN LISTS _there)
  if(NOT _n IN_LIST _keep)
    file(REMOVE ${DIR}/${_n})
  endif()
endforeach()
