# kelvra_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# A GoogleTest executable whose cases ctest lists one by one. Every test gets
# the label "unit" unless it names its own (gui, e2e, fuzz, bench, slow).
function(kelvra_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kelvra_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  # Parameter values stay out of the names: raw bytes of a case (pointers
  # included) would make the names change from build to build.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    PROPERTIES LABELS "${ARG_LABELS}"
               ENVIRONMENT "KELVRA_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data;SDL_AUDIODRIVER=dummy;QT_QPA_PLATFORM=offscreen")
endfunction()
