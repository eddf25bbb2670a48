#pragma once
// A vehicle's own marker icon for the sector screens' pages: the image of its type from an icon
// table (CODIGO, ICONE) written under the pages folder's imagens/ as "veiculo_<code>.png".
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "plataforma/tabelas/tabela.h"

namespace cliente::setores {

// Its name, width and height when the table holds a PNG for the vehicle and the folder took it;
// false otherwise (the screen draws its plain marker).
bool GravarIconeVeiculo(tabelas::Tabela& icones, int32_t codigo, const std::optional<std::filesystem::path>& pasta,
                        std::string& nome, int& largura, int& altura);

}  // namespace cliente::setores
