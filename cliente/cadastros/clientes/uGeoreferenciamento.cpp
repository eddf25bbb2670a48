#include "cliente/cadastros/clientes/uGeoreferenciamento.h"

#include <fmt/format.h>

#include "cliente/comum/uRegrasClientes.h"

namespace cliente {

namespace {

std::string Texto(const tabelas::Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }

}  // namespace

std::string StatusGeoreferenciamento(int restantes, int total, int georeferenciados) {
  return fmt::format("Georreferenciando {} de {} registros - Total Georeferenciado {}", restantes, total,
                     georeferenciados);
}

TFimGeoreferenciamento TGeoreferenciador::Processar(tabelas::Tabela& local) {
  Georeferenciados = 0;
  const int total = local.QuantidadeRegistros();
  int linha = 0;
  for (local.Primeiro(); !local.Eof(); local.Proximo()) {
    ++linha;
    const auto& numero = local.ValorCampo("NUMERO");
    const std::string textoNumero = Texto(numero);
    if (!numero.Nulo() && !textoNumero.empty() && textoNumero != "0") {
      const TEnderecoGeocode e{.Estado = Texto(local.ValorCampo("UF")),
                               .Cidade = Texto(local.ValorCampo("CIDADE")),
                               .Endereco = Texto(local.ValorCampo("ENDERECO")),
                               .Numero = textoNumero};
      const auto resposta = LerRespostaGeocode(Geocodificar ? Geocodificar(e) : std::string());
      if (resposta.Falha) return TFimGeoreferenciamento::FalhaComunicacao;
      if (resposta.Unico()) {
        const auto& c = resposta.Candidatos.front();
        if (Gravar)
          Gravar(local.ValorCampo("CODIGO").ComoInteiro(), MicroGrausArredondados(*c.Longitude),
                 MicroGrausArredondados(*c.Latitude));
        ++Georeferenciados;
      }
    }
    if (Progresso) Progresso(linha, StatusGeoreferenciamento(total - linha, total, Georeferenciados));
  }
  return TFimGeoreferenciamento::Concluido;
}

}  // namespace cliente
