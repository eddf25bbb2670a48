# norvale_library(<name> SOURCES ... [LIBS ...]) : one static library per folder.
function(norvale_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# norvale_test(<name> [SERIAL] SOURCES ... [LIBS ...] [LABELS ...]) : one GoogleTest executable (SERIAL: its
# tests run alone).
# Labels: "broker" needs the real ActiveMQ, "bd" the Firebird server (embedded tests need no label).
function(norvale_test name)
  cmake_parse_arguments(A "SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} norvale_teste_suporte GTest::gtest GTest::gtest_main GTest::gmock)
  set(props TIMEOUT 300)
  if(A_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  # Last: the discovered tests' file spells a list of labels out as separate words.
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${props}
    DISCOVERY_TIMEOUT 60)
endfunction()

# norvale_bench(<name> SOURCES ... [LIBS ...]) : a benchmark program, never run by ctest.
function(norvale_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
