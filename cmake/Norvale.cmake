# norvale_library(<name> SOURCES ... [LIBS ...]) : one static library per folder.
function(norvale_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# norvale_test(<name> [SERIAL] [POR_SUITE] SOURCES ... [LIBS ...] [LABELS ...]) : one GoogleTest
# executable (SERIAL: its tests run alone; POR_SUITE: one process per suite, see
# norvale_teste_por_suite).
# Labels: "broker" needs the real ActiveMQ, "bd" the Firebird server (embedded tests need no label).
function(norvale_test name)
  cmake_parse_arguments(A "SERIAL;POR_SUITE" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} norvale_teste_suporte GTest::gtest GTest::gtest_main GTest::gmock)
  if(A_POR_SUITE AND A_SERIAL)
    norvale_teste_por_suite(${name} SERIAL LABELS ${A_LABELS})
    return()
  elseif(A_POR_SUITE)
    norvale_teste_por_suite(${name} LABELS ${A_LABELS})
    return()
  endif()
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

# norvale_teste_processo_unico(<exe> [TIMEOUT s] [PARTES n] [COST c] [LABELS ...] [ENVIRONMENT ...]) : the
# tests of an executable as one ctest entry, run in one process one after the other, so they share
# what the process starts once (the application server of tests/cliente/nucleo/suporte_nucleo.h).
# Its failures name the test inside gtest's output.
# PARTES n: n entries instead ("<exe>/1" ... "<exe>/n"), each a process of its own running every
# n-th test (gtest's own sharding, GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX) and starting what the
# process shares once for its part, so that a long executable spreads over the cores.
# COST c: about the seconds it takes (of each part), so that ctest starts the longest first also in
# a clean checkout, where it has no times of its own.
function(norvale_teste_processo_unico exe)
  cmake_parse_arguments(A "" "TIMEOUT;PARTES;COST" "LABELS;ENVIRONMENT" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 900)
  endif()
  if(NOT A_PARTES)
    set(A_PARTES 1)
  endif()
  foreach(k RANGE 1 ${A_PARTES})
    set(nome ${exe})
    set(ambiente ${A_ENVIRONMENT})
    if(A_PARTES GREATER 1)
      set(nome ${exe}/${k})
      math(EXPR indice "${k} - 1")
      list(APPEND ambiente GTEST_TOTAL_SHARDS=${A_PARTES} GTEST_SHARD_INDEX=${indice})
    endif()
    add_test(NAME ${nome} COMMAND ${exe} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${nome} PROPERTIES TIMEOUT ${A_TIMEOUT})
    if(A_LABELS)
      set_tests_properties(${nome} PROPERTIES LABELS "${A_LABELS}")
    endif()
    if(ambiente)
      set_tests_properties(${nome} PROPERTIES ENVIRONMENT "${ambiente}")
    endif()
    if(A_COST)
      set_tests_properties(${nome} PROPERTIES COST ${A_COST})
    endif()
  endforeach()
endfunction()

# norvale_teste_por_suite(<exe> [SERIAL] [TIMEOUT s] [LABELS ...] [ENVIRONMENT ...]) : one ctest entry per
# gtest suite of the executable ("<exe>/<Suite>", run as --gtest_filter=<Suite>.*), for suites whose
# tests share what the suite starts once (a private broker: teste::SuiteComBroker). The suites are
# listed when ctest starts, from the built executable.
function(norvale_teste_por_suite exe)
  cmake_parse_arguments(A "SERIAL" "TIMEOUT" "LABELS;ENVIRONMENT" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  set(props "WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\" TIMEOUT ${A_TIMEOUT}")
  if(A_SERIAL)
    string(APPEND props " RUN_SERIAL TRUE")
  endif()
  if(A_LABELS)
    string(APPEND props " LABELS \"${A_LABELS}\"")
  endif()
  if(A_ENVIRONMENT)
    string(APPEND props " ENVIRONMENT \"${A_ENVIRONMENT}\"")
  endif()
  set(arquivo "${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake")
  file(GENERATE OUTPUT "${arquivo}" CONTENT
"set(exe \"$<TARGET_FILE:${exe}>\")
execute_process(COMMAND \"\${exe}\" --gtest_list_tests OUTPUT_VARIABLE saida RESULT_VARIABLE r TIMEOUT 120)
if(NOT r EQUAL 0)
  add_test(\"${exe}/NAO_LISTADO\" \"\${exe}\" --gtest_list_tests)
else()
  string(REPLACE \"\\n\" \";\" linhas \"\${saida}\")
  foreach(linha IN LISTS linhas)
    if(linha MATCHES \"^([^ #][^ ]*)\\\\.\")
      set(suite \"\${CMAKE_MATCH_1}\")
      add_test(\"${exe}/\${suite}\" \"\${exe}\" \"--gtest_filter=\${suite}.*\")
      set_tests_properties(\"${exe}/\${suite}\" PROPERTIES ${props})
    endif()
  endforeach()
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${arquivo}")
endfunction()

# norvale_definir_caminhos(<alvo> <NOME>="<valor>" ...) : target_compile_definitions(<alvo> PRIVATE
# ...) for definitions naming a path in the build folder ("$<TARGET_FILE:...>" too), in the source
# tree or var/. Such a NOME expands to teste::NoBuild("<relative path>"), teste::NasFontes(...) or
# teste::DiretorioVarPadrao() (tests/suporte/ambiente.h; a const char*, so no string-literal
# concatenation), so that the compile command and the preprocessed text are the same in every
# checkout and the compiler cache serves a fresh clone; only tests/suporte/ambiente.cpp names the
# folders. Other definitions pass unchanged.
function(norvale_definir_caminhos alvo)
  set(defs)
  foreach(def IN LISTS ARGN)
    if(NOT def MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=\"(.*)\"$")
      list(APPEND defs "${def}")
      continue()
    endif()
    set(nome "${CMAKE_MATCH_1}")
    set(valor "${CMAKE_MATCH_2}")
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${valor}" NORMALIZE no_build)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${valor}" NORMALIZE nas_fontes)
    if(valor MATCHES "^\\$<TARGET_FILE:[^>]*>$")
      list(APPEND defs "${nome}=teste::NoBuild(\"$<PATH:RELATIVE_PATH,${valor},${CMAKE_BINARY_DIR}>\")")
    elseif(valor STREQUAL NORVALE_VAR_DIR)
      list(APPEND defs "${nome}=teste::DiretorioVarPadrao()")
    elseif(no_build)
      file(RELATIVE_PATH rel "${CMAKE_BINARY_DIR}" "${valor}")
      list(APPEND defs "${nome}=teste::NoBuild(\"${rel}\")")
    elseif(nas_fontes)
      file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${valor}")
      list(APPEND defs "${nome}=teste::NasFontes(\"${rel}\")")
    else()
      list(APPEND defs "${def}")
      continue()
    endif()
  endforeach()
  target_compile_definitions(${alvo} PRIVATE ${defs})
  target_link_libraries(${alvo} PRIVATE norvale_teste_suporte)
endfunction()
