# Runs scripts/build.sh on a small project of its own (a copy of the script
# beside a CMakeLists.txt with a globbed source folder, as the program's has):
# a build with nothing to do prints nothing, a build with work still prints
# its progress, and a compile error is printed and fails the script. Run with
# cmake -P; SOURCE_DIR (the checkout) and WORK_DIR (a scratch folder) are
# given with -D.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/scripts ${WORK_DIR}/src)
file(COPY ${SOURCE_DIR}/scripts/build.sh DESTINATION ${WORK_DIR}/scripts
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(WRITE ${WORK_DIR}/CMakeLists.txt
"cmake_minimum_required(VERSION 3.25)
project(small C)
file(GLOB _src CONFIGURE_DEPENDS src/*.c)
add_executable(small \${_src})
")
file(WRITE ${WORK_DIR}/src/main.c "int main(void) { return 0; }\n")

# Runs the script with the given targets; sets _rc, _out and _err.
macro(build)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env KORVAN_BUILD_DIR=${WORK_DIR}/build
                          ${WORK_DIR}/scripts/build.sh ${ARGN}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
endmacro()
function(fail what)
  message(SEND_ERROR "${what}\n--- exit: ${_rc}\n--- output:\n${_out}\n--- errors:\n${_err}")
endfunction()

build()
if(NOT _rc EQUAL 0 OR NOT _out MATCHES "Linking C executable")
  fail("a first build succeeds and shows its progress")
endif()

foreach(_targets "" "small")
  build(${_targets})
  if(NOT _rc EQUAL 0 OR NOT _out STREQUAL "" OR NOT _err STREQUAL "")
    fail("a build with nothing to do succeeds and prints nothing (targets: ${_targets})")
  endif()
endforeach()

# Nor with a progress form of the user's own (NINJA_STATUS).
foreach(_status "%p [%f/%t] " "" "%e ")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env KORVAN_BUILD_DIR=${WORK_DIR}/build "NINJA_STATUS=${_status}"
                          ${WORK_DIR}/scripts/build.sh small
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0 OR NOT _out STREQUAL "" OR NOT _err STREQUAL "")
    fail("a build with nothing to do prints nothing (NINJA_STATUS '${_status}')")
  endif()
endforeach()

file(WRITE ${WORK_DIR}/src/main.c "int main(void) { return korvan_undeclared_name; }\n")
build(small)
if(_rc EQUAL 0 OR NOT "${_out}${_err}" MATCHES "korvan_undeclared_name")
  fail("a compile error fails the script and is printed")
endif()

# A source file added to the globbed folder is built, and said so.
file(WRITE ${WORK_DIR}/src/main.c "int other(void);\nint main(void) { return other(); }\n")
file(WRITE ${WORK_DIR}/src/other.c "int other(void) { return 0; }\n")
build(small)
if(NOT _rc EQUAL 0 OR NOT _out MATCHES "other\\.c")
  fail("a build after the fix succeeds and builds the new file")
endif()
build(small)
if(NOT _rc EQUAL 0 OR NOT _out STREQUAL "" OR NOT _err STREQUAL "")
  fail("then nothing to do again, and nothing printed")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
