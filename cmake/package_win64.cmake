# Makes the Windows release archive: the two executables (stripped), the
# README as text with CR LF line ends, and the example configurations.
#   cmake -DTW_SOURCE_DIR=... -DTW_BINARY_DIR=... -DTW_VERSION=... -DTW_STRIP=... -P package_win64.cmake
set(_name tarnwick-${TW_VERSION}-win64)
set(_stage ${TW_BINARY_DIR}/package/${_name})
file(REMOVE_RECURSE ${TW_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${_stage}/examples)

foreach(_exe tarnwick.exe tarnwick-sim.exe)
  if(TW_STRIP)
    execute_process(COMMAND ${TW_STRIP} -o ${_stage}/${_exe} ${TW_BINARY_DIR}/${_exe} RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "cannot strip ${_exe}")
    endif()
  else()
    file(COPY ${TW_BINARY_DIR}/${_exe} DESTINATION ${_stage})
  endif()
endforeach()

file(READ ${TW_SOURCE_DIR}/README.md _readme)
string(REPLACE "\r\n" "\n" _readme "${_readme}")
string(REPLACE "\n" "\r\n" _readme "${_readme}")
file(WRITE ${_stage}/README.txt "${_readme}")

file(GLOB _examples ${TW_SOURCE_DIR}/examples/*.txt)
file(COPY ${_examples} DESTINATION ${_stage}/examples)

file(REMOVE ${TW_BINARY_DIR}/${_name}.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${TW_BINARY_DIR}/${_name}.zip --format=zip ${_name}
                WORKING_DIRECTORY ${TW_BINARY_DIR}/package RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "cannot make ${_name}.zip")
endif()
message(STATUS "${TW_BINARY_DIR}/${_name}.zip")
