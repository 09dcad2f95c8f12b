# cmake -D DIR=<installed program folder> -D STRIP=<strip> -P StripFolder.cmake
cmake_minimum_required(VERSION 3.25)
# Strips every program and library of the folder.
file(GLOB_RECURSE _files LIST_DIRECTORIES false ${DIR}/*)
foreach(_f IN LISTS _files)
  if(IS_SYMLINK ${_f})
    continue()
  endif()
  file(READ ${_f} _magic LIMIT 4 HEX)
  if(_magic STREQUAL "7f454c46")
    execute_process(COMMAND ${STRIP} --strip-unneeded ${_f} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
