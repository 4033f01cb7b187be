# ASan + UBSan for the whole tree when KELVRA_SANITIZE is on; UB stops the test.
if(KELVRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The flags a libFuzzer target adds on top.
function(kelvra_fuzzer target)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endfunction()

# kelvra_sources_of(<var> <target>): the target's sources with full paths, to
# compile a library into a fuzzer so that its branches count as coverage.
function(kelvra_sources_of var target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  list(TRANSFORM sources PREPEND "${dir}/")
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# kelvra_fuzz_test(<fuzzer> [SECONDS n] [MAKER <exe>] [FLAGS <libFuzzer flags...>]
#                  [SEEDS <more seed folders...>])
# The ctest entry of a libFuzzer target, labelled "fuzz". Inputs that once
# broke something, kept in crashes/<fuzzer>/ beside the target, run first;
# then it fuzzes for a bounded time (30 s unless SECONDS says) from the seeds
# in corpus/<fuzzer>/ or, with MAKER, from a corpus that <exe> writes at test
# time (an entry <fuzzer>_corpus of its own). New inputs and any crash file
# go to the build tree.
function(kelvra_fuzz_test fuzzer)
  cmake_parse_arguments(ARG "" "SECONDS;MAKER" "FLAGS;SEEDS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 30)
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${fuzzer}_corpus)
  file(MAKE_DIRECTORY ${work})
  set(inputs)
  foreach(kept crashes corpus)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${kept}/${fuzzer})
      list(APPEND inputs ${CMAKE_CURRENT_SOURCE_DIR}/${kept}/${fuzzer})
    endif()
  endforeach()
  add_test(NAME ${fuzzer}
    COMMAND ${fuzzer} -max_total_time=${ARG_SECONDS} -rss_limit_mb=2048 -timeout=20
            -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/ ${ARG_FLAGS} ${work} ${inputs} ${ARG_SEEDS})
  math(EXPR limit "${ARG_SECONDS} * 3 + 120")
  set_tests_properties(${fuzzer} PROPERTIES LABELS fuzz TIMEOUT ${limit})
  if(ARG_MAKER)
    add_test(NAME ${fuzzer}_corpus COMMAND ${ARG_MAKER} ${work})
    set_tests_properties(${fuzzer}_corpus PROPERTIES LABELS fuzz FIXTURES_SETUP ${fuzzer}_corpus)
    set_tests_properties(${fuzzer} PROPERTIES FIXTURES_REQUIRED ${fuzzer}_corpus)
  endif()
endfunction()
