# norvale_contrato_gerar(<target> FILES <x.contrato>... [REFERENCIAS <y.contrato>...]
#                        [SOURCES <hand-written>...] [LIBS ...] [AGREGADO])
# Generates one header and one source per contract unit described in FILES into
# <build>/gerado (included as "contrato/<Unit>.h") and builds them into the static library
# <target>. REFERENCIAS are descriptions of units that FILES import and that another library
# generates (read only to resolve types). AGREGADO also generates contrato/Unidades.h with
# contrato::RegistrarUnidades().
set(NORVALE_GERADOR_DIR "${CMAKE_CURRENT_LIST_DIR}" CACHE INTERNAL "")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The function runs in other folders, where find_package results are not visible.
set(NORVALE_PYTHON "${Python3_EXECUTABLE}" CACHE INTERNAL "")

function(norvale_contrato_gerar alvo)
  cmake_parse_arguments(A "AGREGADO" "" "FILES;REFERENCIAS;SOURCES;LIBS" ${ARGN})
  set(saida "${CMAKE_CURRENT_BINARY_DIR}/gerado_${alvo}")
  set(gerador "${NORVALE_GERADOR_DIR}/gerador.py")
  file(GLOB scripts "${NORVALE_GERADOR_DIR}/*.py")
  # Any edit of a description re-runs configuration, so the list of units stays right.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${A_FILES} ${scripts})
  set(unidades "")
  if(A_FILES)
    execute_process(COMMAND ${NORVALE_PYTHON} ${gerador} --listar ${A_FILES}
      OUTPUT_VARIABLE lista RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "contrato: could not list the units of ${A_FILES}")
    endif()
    string(STRIP "${lista}" lista)
    if(lista)
      string(REPLACE "\n" ";" unidades "${lista}")
    endif()
  endif()
  set(saidas "")
  foreach(u IN LISTS unidades)
    list(APPEND saidas "${saida}/contrato/${u}.h" "${saida}/contrato/${u}.cpp")
  endforeach()
  set(opcoes "")
  if(A_AGREGADO)
    list(APPEND saidas "${saida}/contrato/Unidades.h" "${saida}/contrato/Unidades.cpp")
    list(APPEND opcoes --agregado)
  endif()
  foreach(r IN LISTS A_REFERENCIAS)
    list(APPEND opcoes --referencia ${r})
  endforeach()
  set(fontes "")
  foreach(f IN LISTS saidas)
    if(f MATCHES "\\.cpp$")
      list(APPEND fontes ${f})
    endif()
  endforeach()
  if(saidas)
    add_custom_command(
      OUTPUT ${saidas}
      COMMAND ${NORVALE_PYTHON} ${gerador} --saida ${saida} ${opcoes} ${A_FILES}
      DEPENDS ${A_FILES} ${A_REFERENCIAS} ${scripts}
      COMMENT "Generating contract units for ${alvo}"
      VERBATIM)
  endif()
  add_library(${alvo} STATIC ${fontes} ${A_SOURCES})
  target_include_directories(${alvo} PUBLIC ${saida} ${CMAKE_SOURCE_DIR})
  target_link_libraries(${alvo} PUBLIC norvale_contrato_base ${A_LIBS})
endfunction()

# norvale_contrato_remoto_gerar(<target> FILES <x.contrato>... [REFERENCIAS ...] [SEM_TIPOS]
#                               [CONFORMIDADE <var>] [SOURCES ...] [LIBS ...])
# Generates the remote parts (<Unit>_Remoto, <Base>_Invk, <Base>_Async) of every unit of FILES
# that has services, event sinks or exceptions, and builds them into <target>. SEM_TIPOS: the
# type files come from another library (link it through LIBS). CONFORMIDADE sets <var> to the
# generated conformance test sources (they are not part of <target>).
function(norvale_contrato_remoto_gerar alvo)
  cmake_parse_arguments(A "SEM_TIPOS" "CONFORMIDADE" "FILES;REFERENCIAS;SOURCES;LIBS" ${ARGN})
  set(saida "${CMAKE_CURRENT_BINARY_DIR}/gerado_${alvo}")
  set(gerador "${NORVALE_GERADOR_DIR}/gerador.py")
  file(GLOB scripts "${NORVALE_GERADOR_DIR}/*.py")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${A_FILES} ${A_REFERENCIAS} ${scripts})
  set(refs "")
  foreach(r IN LISTS A_REFERENCIAS)
    list(APPEND refs --referencia ${r})
  endforeach()
  execute_process(COMMAND ${NORVALE_PYTHON} ${gerador} --listar-remoto ${refs} ${A_FILES}
    OUTPUT_VARIABLE lista RESULT_VARIABLE rc ERROR_VARIABLE erro)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "contrato: ${erro}")
  endif()
  string(STRIP "${lista}" lista)
  set(saidas "")
  set(conformidade "")
  if(lista)
    string(REPLACE "\n" ";" linhas "${lista}")
    foreach(par IN LISTS linhas)
      string(REPLACE "|" ";" par "${par}")
      list(GET par 0 u)
      list(GET par 1 b)
      list(APPEND saidas "${saida}/contrato/${u}_Remoto.cpp" "${saida}/contrato/${b}_Invk.cpp" "${saida}/contrato/${b}_Async.cpp")
      list(APPEND saidas "${saida}/contrato/${b}_AsyncCliente.cpp")
      if(NOT A_SEM_TIPOS)
        list(APPEND saidas "${saida}/contrato/${u}.cpp")
      endif()
      if(A_CONFORMIDADE)
        list(APPEND conformidade "${saida}/contrato/${u}_Conformidade.cpp")
      endif()
    endforeach()
  endif()
  set(opcoes --remoto)
  if(A_SEM_TIPOS)
    list(APPEND opcoes --sem-tipos)
  endif()
  if(A_CONFORMIDADE)
    list(APPEND opcoes --conformidade)
  endif()
  if(saidas)
    add_custom_command(
      OUTPUT ${saidas} ${conformidade}
      COMMAND ${NORVALE_PYTHON} ${gerador} --saida ${saida} ${opcoes} ${refs} ${A_FILES}
      DEPENDS ${A_FILES} ${A_REFERENCIAS} ${scripts}
      COMMENT "Generating remote parts for ${alvo}"
      VERBATIM)
  endif()
  add_library(${alvo} STATIC ${saidas} ${A_SOURCES})
  target_include_directories(${alvo} PUBLIC ${saida} ${CMAKE_SOURCE_DIR})
  target_link_libraries(${alvo} PUBLIC norvale_contrato_base norvale_remoto ${A_LIBS})
  if(A_CONFORMIDADE)
    set(${A_CONFORMIDADE} ${conformidade} PARENT_SCOPE)
  endif()
endfunction()
