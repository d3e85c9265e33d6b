# Checks the target korvan_run that ./run.sh builds, on the build's own ninja
# graph: it leads to every program in NEEDED ("|"-separated paths) and to
# every file run.sh links into the program folder, and to nothing of the tests,
# fuzz programs or benchmarks. Run with cmake -P; NINJA, BUILD_DIR,
# SOURCE_DIR and NEEDED are given with -D.
cmake_minimum_required(VERSION 3.25)
# Everything korvan_run is built from: its own inputs (query) and theirs (inputs).
set(_inputs "")
foreach(_tool query inputs)
  execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t ${_tool} korvan_run
                  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "ninja cannot list the inputs of korvan_run: ${_err}")
  endif()
  string(REPLACE "\n" ";" _lines "${_out}")
  foreach(_l ${_lines})
    string(STRIP "${_l}" _l)
    if(_l AND NOT _l MATCHES ":$" AND NOT _l MATCHES "^input: ")
      list(APPEND _inputs "${_l}")
    endif()
  endforeach()
endforeach()

file(READ ${SOURCE_DIR}/run.sh _run)
if(NOT _run MATCHES "scripts/build\\.sh\"? korvan_run\n")
  message(FATAL_ERROR "run.sh does not build the target korvan_run alone")
endif()
string(REPLACE "|" ";" _needed "${NEEDED}")
string(REGEX MATCHALL "ln -sfn \"\\$build/[^\"]+\"" _links "${_run}")
if(NOT _links)
  message(FATAL_ERROR "run.sh links nothing from the build folder into the program folder")
endif()
foreach(_l ${_links})
  string(REGEX REPLACE "^ln -sfn \"\\$build/([^\"]+)\"$" "\\1" _rel "${_l}")
  list(APPEND _needed ${BUILD_DIR}/${_rel})
endforeach()

foreach(_n ${_needed})
  file(RELATIVE_PATH _rel ${BUILD_DIR} ${_n})
  if(NOT _rel IN_LIST _inputs)
    message(FATAL_ERROR "korvan_run does not build ${_rel}")
  endif()
endforeach()

foreach(_i ${_inputs})
  if(_i MATCHES "^(tests|bench|fuzz)/" OR _i MATCHES "^${SOURCE_DIR}/(tests|bench|fuzz)/")
    message(FATAL_ERROR "korvan_run builds ${_i}, which only the tests, fuzz programs or benchmarks need")
  endif()
endforeach()
list(LENGTH _inputs _count)
message(STATUS "korvan_run: ${_count} inputs, none of the tests")
