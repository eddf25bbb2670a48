# Copies the map pages, Leaflet and the drawing plugin into the client's pages folder. Run by
# every build (cmake -P), not once at configure time: a build folder configured before
# scripts/setup.sh installed cliente/web/node_modules picks the scripts up as soon as they are
# there, and until then the build fails saying what to run instead of leaving the maps out.
#   -DORIGEM=<cliente/web>  -DDESTINO=<pages folder>
if(NOT ORIGEM OR NOT DESTINO)
  message(FATAL_ERROR "copiar_paginas.cmake: ORIGEM and DESTINO are required")
endif()
set(_leaflet ${ORIGEM}/node_modules/leaflet/dist)
if(NOT EXISTS ${_leaflet}/leaflet.js OR NOT EXISTS ${_leaflet}/leaflet.css)
  message(FATAL_ERROR "The client's map pages need Leaflet in ${ORIGEM}/node_modules, which is missing: "
                      "run scripts/setup.sh (it installs them with npm ci), then build again.")
endif()

# Copies only what changed, so the pages' times stay put when nothing did.
function(_copiar destino)
  file(MAKE_DIRECTORY ${destino})
  foreach(_f IN LISTS ARGN)
    get_filename_component(_nome ${_f} NAME)
    file(COPY_FILE ${_f} ${destino}/${_nome} ONLY_IF_DIFFERENT)
  endforeach()
endfunction()

file(GLOB _paginas LIST_DIRECTORIES false ${ORIGEM}/html/*)
_copiar(${DESTINO} ${_paginas})
# The pages' own images (the routing point's marker) beside the type icons the session writes.
file(GLOB _imagens ${ORIGEM}/html/imagens/*.png)
_copiar(${DESTINO}/imagens ${_imagens})
_copiar(${DESTINO}/leaflet ${_leaflet}/leaflet.js ${_leaflet}/leaflet.css)
file(GLOB _leaflet_imagens ${_leaflet}/images/*)
_copiar(${DESTINO}/leaflet/images ${_leaflet_imagens})
# The drawing plugin only the pages that draw load (npm @geoman-io/leaflet-geoman-free, MIT).
set(_geoman ${ORIGEM}/node_modules/@geoman-io/leaflet-geoman-free)
if(EXISTS ${_geoman}/dist/leaflet-geoman.js)
  _copiar(${DESTINO}/geoman ${_geoman}/dist/leaflet-geoman.js ${_geoman}/dist/leaflet-geoman.css ${_geoman}/LICENSE)
else()
  message(WARNING "Drawing pages without their plugin (cliente/web/node_modules lacks it: scripts/setup.sh)")
endif()
