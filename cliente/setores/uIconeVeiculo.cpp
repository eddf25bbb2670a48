#include "cliente/setores/uIconeVeiculo.h"

#include <QImage>

#include <fstream>

#include <fmt/format.h>

namespace cliente::setores {

namespace {

// The file holds these bytes already. A screen of a day's few hundred vehicles opens again and
// again over a shift, each opening naming the same files; creating them again was most of its
// opening time, reading them back is not.
bool MesmoConteudo(const std::filesystem::path& arquivo, const std::string& bytes) {
  std::error_code erro;
  const auto tamanho = std::filesystem::file_size(arquivo, erro);
  if (erro || tamanho != bytes.size()) return false;
  std::ifstream f(arquivo, std::ios::binary);
  std::string lido(bytes.size(), '\0');
  return f.read(lido.data(), static_cast<std::streamsize>(lido.size())) && lido == bytes;
}

}  // namespace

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
  const auto caminho = *pasta / "imagens" / (nome + ".png");
  if (!MesmoConteudo(caminho, imagem)) {
    std::ofstream arquivo(caminho, std::ios::binary);
    if (!(arquivo << imagem)) return false;  // a folder that cannot be written: the plain marker
  }
  largura = lida.width();
  altura = lida.height();
  return true;
}

}  // namespace cliente::setores
