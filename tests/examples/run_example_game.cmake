# Runs the example game end to end with the built program, headless, at a
# fixed frame rate, in a folder of its own under WORK_DIR:
#   folder   the game's files beside a hard link (or copy) of the program;
#   packed   only the program and the game written by tools/pack_project.ov
#            into a pack named after it;
#   failing  the folder form with an "override.cfg" that ends the run before
#            the game's round is over, so that its checks fail.
# The game's lines ("[frame ...") must equal tests/examples/game_output.txt
# (the failing form: must report its failed checks), and the exit code must
# be the game's verdict. HOME points into WORK_DIR, so "user://" stays there.
#
#   cmake -DORVEX=<program> -DSOURCE=<source root> -DFORM=<form> -DWORK_DIR=<folder> -P run_example_game.cmake

foreach(var ORVEX SOURCE FORM WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(game_src "${SOURCE}/examples/game")
set(run_dir "${WORK_DIR}/run")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/home" "${run_dir}")
set(env_args -E env "HOME=${WORK_DIR}/home" ORVEX_SILENCE_ROOT_WARNING=1)

# The program finds its project beside itself, so each folder gets its own
# link; a symbolic link would resolve to the build folder.
function(place_program folder)
  file(CREATE_LINK "${ORVEX}" "${folder}/orvex" COPY_ON_ERROR)
endfunction()

if(FORM STREQUAL "packed")
  set(pack_src "${WORK_DIR}/source")
  file(MAKE_DIRECTORY "${pack_src}")
  file(COPY "${game_src}/" DESTINATION "${pack_src}")
  place_program("${pack_src}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} ${env_args} "${pack_src}/orvex" --headless --script "${SOURCE}/tools/pack_project.ov" -- "${run_dir}/orvex.pck"
    WORKING_DIRECTORY "${pack_src}"
    RESULT_VARIABLE pack_rc OUTPUT_VARIABLE pack_out ERROR_VARIABLE pack_err TIMEOUT 120)
  if(NOT pack_rc EQUAL 0 OR NOT EXISTS "${run_dir}/orvex.pck")
    message(FATAL_ERROR "Packing failed (${pack_rc}):\n${pack_out}\n${pack_err}")
  endif()
  message(STATUS "${pack_out}")
else()
  file(COPY "${game_src}/" DESTINATION "${run_dir}")
endif()
if(FORM STREQUAL "failing")
  file(WRITE "${run_dir}/override.cfg" "[coin_run]\n\nframes=30\n")
endif()
place_program("${run_dir}")

execute_process(
  COMMAND ${CMAKE_COMMAND} ${env_args} "${run_dir}/orvex" --headless --fixed-fps 60
  WORKING_DIRECTORY "${run_dir}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
message(STATUS "exit code ${rc}\n${out}\n${err}")

# The game's own lines, in order.
string(REGEX MATCHALL "\\[frame [^\n]*\n" game_lines "${out}")
string(JOIN "" game_text ${game_lines})

if(err MATCHES "SCRIPT ERROR")
  message(FATAL_ERROR "The game reported script errors.")
endif()
if(FORM STREQUAL "failing")
  if(NOT rc EQUAL 1)
    message(FATAL_ERROR "A run whose checks fail must exit with 1, not ${rc}.")
  endif()
  if(NOT game_text MATCHES "\\[frame 30\\] 3 of [0-9]+ checks failed: ")
    message(FATAL_ERROR "The failed checks were not reported.")
  endif()
else()
  file(READ "${SOURCE}/tests/examples/game_output.txt" expected)
  if(NOT game_text STREQUAL expected)
    message(FATAL_ERROR "The game's output differs from tests/examples/game_output.txt:\n${game_text}")
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "The game exited with ${rc}.")
  endif()
  file(READ "${WORK_DIR}/home/Library/Application Support/Orvex/app_userdata/Coin Run/coin_run.save" saved)
  if(NOT saved STREQUAL "{\"player\":\"Ada\",\"score\":15}")
    message(FATAL_ERROR "Unexpected save file: ${saved}")
  endif()
endif()
