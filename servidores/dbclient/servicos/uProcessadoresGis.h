#pragma once
// The processors of the GIS editor's remote tables: macro-sectors and sectors with their polygons
// and vertices (written, vertices and polygons deleted for good, macro-sectors and sectors only
// marked deleted), and a deleted macro-sector's live sectors marked deleted in the same apply.
#include <map>
#include <string>

#include "plataforma/tabelas/servidor_motor.h"

namespace dbclient {

void AdicionarProcessadoresGis(std::map<std::string, tabelas::Processador, std::less<>>& p);

}  // namespace dbclient
