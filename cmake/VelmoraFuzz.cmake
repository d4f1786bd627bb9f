# SPDX-License-Identifier: MIT
# libFuzzer targets. Built only in a clang configuration with VELMORA_FUZZ=ON
# (scripts/test.sh makes one); each target becomes a CTest test that runs a
# bounded number of inputs from its seed folders under ASan + UBSan, so a crash or
# sanitizer report fails the test run.
#
#   velmora_add_fuzzer(NAME <name> SOURCES <files...> LIBS <targets...>
#                      SEEDS <folders...> [RUNS <n>] [MAX_LEN <bytes>])
set(VELMORA_FUZZ_RUNS 20000 CACHE STRING "Inputs each fuzz test runs in CI")

function(velmora_add_fuzzer)
  cmake_parse_arguments(FZ "" "NAME;RUNS;MAX_LEN" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(NOT VELMORA_FUZZ)
    return()
  endif()
  if(NOT FZ_RUNS)
    set(FZ_RUNS ${VELMORA_FUZZ_RUNS})
  endif()
  if(NOT FZ_MAX_LEN)
    set(FZ_MAX_LEN 65536)
  endif()
  add_executable(${FZ_NAME} ${FZ_SOURCES})
  target_compile_options(${FZ_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${FZ_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${FZ_NAME} PRIVATE ${FZ_LIBS})
  # A fresh corpus folder per run keeps the seed folders untouched.
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${FZ_NAME}-corpus)
  add_test(NAME ${FZ_NAME}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
            sh -c "rm -rf '${corpus}' && mkdir -p '${corpus}' && exec \"$0\" -runs=${FZ_RUNS} -max_len=${FZ_MAX_LEN} -timeout=20 -rss_limit_mb=2048 \"$@\""
            $<TARGET_FILE:${FZ_NAME}> ${corpus} ${FZ_SEEDS})
endfunction()
