# Runs a libFuzzer program once over every file of FOLDERS (a list), as the fuzz build's check:
# a missing or empty folder, a crash, a sanitizer report or a leak fails it.
#   cmake -DTARGET=build-fuzz/bin/fuzz_<name> "-DFOLDERS=a;b" -P replay_sanitized.cmake
set(_inputs)
foreach(_folder IN LISTS FOLDERS)
    if(NOT IS_DIRECTORY "${_folder}")
        message(FATAL_ERROR "missing folder: ${_folder}")
    endif()
    file(GLOB_RECURSE _files LIST_DIRECTORIES false "${_folder}/*")
    if(NOT _files)
        message(FATAL_ERROR "no input in ${_folder}")
    endif()
    list(SORT _files)
    list(APPEND _inputs ${_files})
endforeach()
execute_process(COMMAND "${TARGET}" -timeout=60 -rss_limit_mb=2048 ${_inputs}
                RESULT_VARIABLE _result)
list(LENGTH _inputs _count)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "${TARGET} failed (${_result}) over the ${_count} inputs")
endif()
message(STATUS "${_count} inputs replayed under the sanitizers")
