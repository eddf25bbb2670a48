# The pages' copy as a build runs it: without cliente/web/node_modules it fails naming
# scripts/setup.sh; once the scripts are there, the same folder copies them (no new configure).
#   -DSCRIPT=<cliente/web/copiar_paginas.cmake> -DTRABALHO=<scratch folder>
file(REMOVE_RECURSE ${TRABALHO})
set(_origem ${TRABALHO}/web)
set(_destino ${TRABALHO}/html)
file(WRITE ${_origem}/html/MapaBase.html "<html></html>\n")
file(WRITE ${_origem}/html/imagens/pontorot.png "png")

execute_process(COMMAND ${CMAKE_COMMAND} -DORIGEM=${_origem} -DDESTINO=${_destino} -P ${SCRIPT}
                RESULT_VARIABLE _r OUTPUT_VARIABLE _saida ERROR_VARIABLE _saida)
if(_r EQUAL 0)
  message(FATAL_ERROR "the copy succeeded without Leaflet installed:\n${_saida}")
endif()
if(NOT _saida MATCHES "scripts/setup.sh")
  message(FATAL_ERROR "the failure does not name scripts/setup.sh:\n${_saida}")
endif()

# What scripts/setup.sh installs, then the same build again.
file(WRITE ${_origem}/node_modules/leaflet/dist/leaflet.js "L={};\n")
file(WRITE ${_origem}/node_modules/leaflet/dist/leaflet.css "")
file(WRITE ${_origem}/node_modules/leaflet/dist/images/marker-icon.png "png")
execute_process(COMMAND ${CMAKE_COMMAND} -DORIGEM=${_origem} -DDESTINO=${_destino} -P ${SCRIPT}
                RESULT_VARIABLE _r OUTPUT_VARIABLE _saida ERROR_VARIABLE _saida)
if(NOT _r EQUAL 0)
  message(FATAL_ERROR "the copy failed with Leaflet installed:\n${_saida}")
endif()
foreach(_f MapaBase.html imagens/pontorot.png leaflet/leaflet.js leaflet/leaflet.css leaflet/images/marker-icon.png)
  if(NOT EXISTS ${_destino}/${_f})
    message(FATAL_ERROR "${_f} was not copied into the pages folder")
  endif()
endforeach()
