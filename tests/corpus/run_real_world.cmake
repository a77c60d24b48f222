cmake_minimum_required(VERSION 3.25)
# Runs MIDITEXT over every file under CORPUS, one process per file with its
# output thrown away, and fails on anything but a clean end: a status other
# than 0 (read) or 1 (malformed), a signal, a hang, or any text on standard
# error, where miditext never writes but a sanitizer report goes. Sanitizers
# are told to exit with statuses of their own, since theirs default to 1.
if(NOT IS_DIRECTORY "${CORPUS}")
  message("SKIPPED: no real-world corpus at ${CORPUS} (put the files there to run this test)")
  return()
endif()
set(ENV{ASAN_OPTIONS} "exitcode=86:detect_leaks=1:abort_on_error=0")
set(ENV{UBSAN_OPTIONS} "exitcode=87:print_stacktrace=1:halt_on_error=1")
if(NOT DEFINED SECONDS_PER_FILE)
  set(SECONDS_PER_FILE 5)
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false "${CORPUS}/*")
list(SORT files)
set(read 0)
set(malformed 0)
set(faults "")
foreach(file IN LISTS files)
  execute_process(COMMAND "${MIDITEXT}" "${file}"
    OUTPUT_FILE /dev/null ERROR_VARIABLE err RESULT_VARIABLE status
    TIMEOUT ${SECONDS_PER_FILE})
  if(status STREQUAL "0" AND err STREQUAL "")
    math(EXPR read "${read} + 1")
  elseif(status STREQUAL "1" AND err STREQUAL "")
    math(EXPR malformed "${malformed} + 1")
  else()
    string(SUBSTRING "${err}" 0 2000 err)
    list(APPEND faults "${file}: ${status}\n${err}")
  endif()
endforeach()

list(LENGTH files total)
list(LENGTH faults failed)
message("${total} files: ${read} read (status 0), ${malformed} malformed (status 1), ${failed} faults")
if(failed GREATER 0)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
