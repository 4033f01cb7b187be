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

# kelvra_fuzz_made_corpus(<test> <fuzzer> <maker> <seconds> [libFuzzer flags...])
# Two ctest entries labelled "fuzz": <test>_corpus runs <maker> to write a
# seed corpus into the build tree, then <test> runs <fuzzer> over it for a
# bounded time.
function(kelvra_fuzz_made_corpus test fuzzer maker seconds)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${test}_corpus)
  add_test(NAME ${test}_corpus COMMAND ${maker} ${corpus})
  set_tests_properties(${test}_corpus PROPERTIES LABELS fuzz FIXTURES_SETUP ${test}_corpus)
  add_test(NAME ${test}
    COMMAND ${fuzzer} -max_total_time=${seconds} -rss_limit_mb=2048 -timeout=10 ${ARGN} ${corpus})
  set_tests_properties(${test} PROPERTIES LABELS fuzz FIXTURES_REQUIRED ${test}_corpus TIMEOUT 300)
endfunction()
