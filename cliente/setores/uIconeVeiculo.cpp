#include "cliente/setores/uIconeVeiculo.h"

#include <QImage>

#include <fstream>

#include <fmt/format.h>

namespace cliente::setores {

bool GravarIconeVeiculo(tabelas::Tabela& icones, int32_t codigo, const std::optional<std::filesystem::path>& pasta,
                        std::string& nome, int& largura, int& altura) {
  if (!pasta || !icones.Ativa() || !icones.Localizar("CODIGO", {tabelas::Valor(codigo)})) return false;
  const tabelas::Valor& v = icones.ValorCampo("ICONE");
  if (v.Nulo()) return false;
  const std::string imagem = v.ComoTexto();
  QImage lida;
  if (!lida.loadFromData(reinterpret_cast<const uchar*>(imagem.data()), static_cast<int>(imagem.size()), "PNG"))
    return false;
  std::error_code erro;
  std::filesystem::create_directories(*pasta / "imagens", erro);
  nome = fmt::format("veiculo_{}", codigo);
  std::ofstream arquivo(*pasta / "imagens" / (nome + ".png"), std::ios::binary);
  if (!(arquivo << imagem)) return false;  // a folder that cannot be written: the plain marker
  largura = lida.width();
  altura = lida.height();
  return true;
}

}  // namespace cliente::setores
