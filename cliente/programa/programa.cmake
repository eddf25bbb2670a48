# The composition root: the program start and the one place that registers every screen family.
# Its target is defined once the client's folder has been read, so that every family's library
# built on this machine is known.
function(norvale_cliente_programa)
  if(TARGET norvale_cliente_principal)
    add_library(norvale_cliente_programa STATIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/uProgramaCentralFrota.cpp
                                               ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/uTelasPrograma.cpp)
    target_link_libraries(norvale_cliente_programa PUBLIC norvale_cliente_principal norvale_cliente_nucleo)
    # Each screen library built here joins the program, which registers its screens at start.
    foreach(par IN ITEMS cadastros:CADASTROS configuracoes:CONFIGURACOES colaboradores:COLABORADORES
                         administracao:ADMINISTRACAO administracao_avisos:AVISOS administracao_ajuda:AJUDA
                         parceiros:PARCEIROS empresas:EMPRESAS lotes:LOTES relatorios_janelas:RELATORIOS
                         alarmes_config:ALARMES_CONFIG planos:PLANOS operacao:OPERACAO
                         escalas_cadastro:ESCALAS clientes_edita:CLIENTES_EDITA)
      string(REPLACE ":" ";" par "${par}")
      list(GET par 0 biblioteca)
      list(GET par 1 definicao)
      if(TARGET norvale_cliente_${biblioteca})
        target_link_libraries(norvale_cliente_programa PUBLIC norvale_cliente_${biblioteca})
        target_compile_definitions(norvale_cliente_programa PRIVATE NORVALE_CLIENTE_${definicao}=1)
      endif()
    endforeach()
    add_executable(CentralFrota ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/centralfrota_main.cpp)
    target_link_libraries(CentralFrota PRIVATE norvale_cliente_programa)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}/cliente CALL norvale_cliente_programa)
