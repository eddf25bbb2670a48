# Writes the catalogue's JSON text into a C++ source (a raw string, in pieces below the
# compiler's literal limit) so that the program carries the catalogue it was built with.
file(READ ${ENTRADA} texto)
string(LENGTH "${texto}" tamanho)
set(saida "// Generated from ${ENTRADA}; do not edit.\n#include <string>\n#include <string_view>\nnamespace tabelas {\nstd::string_view TextoCatalogoEmbutido() {\n  static const std::string t = std::string()")
set(pos 0)
while(pos LESS tamanho)
  string(SUBSTRING "${texto}" ${pos} 8000 pedaco)
  string(APPEND saida "\n    + R\"NCAT(${pedaco})NCAT\"")
  math(EXPR pos "${pos} + 8000")
endwhile()
string(APPEND saida ";\n  return t;\n}\n}  // namespace tabelas\n")
file(WRITE ${SAIDA} "${saida}")
