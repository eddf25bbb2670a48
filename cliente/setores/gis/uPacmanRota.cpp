#include "cliente/setores/gis/uPacmanRota.h"

#include <cmath>
#include <unordered_map>

#include "plataforma/config/ini.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::gis {

namespace {

constexpr double kDeslocamentoMinimo = 10.0;  // metres past the half that move the point back
constexpr size_t kTamanhoTextoPacman = 64;

std::string Cortar(std::string texto) {
  // Cut on a character boundary: the texts are UTF-8.
  if (texto.size() <= kTamanhoTextoPacman) return texto;
  size_t n = kTamanhoTextoPacman;
  while (n > 0 && (static_cast<unsigned char>(texto[n]) & 0xC0) == 0x80) --n;
  texto.resize(n);
  return texto;
}

}  // namespace

std::optional<web::GLatLng> PontoPacman(const std::vector<web::GLatLng>& p) {
  const size_t n = p.size();
  if (n == 0) return std::nullopt;
  if (n % 2 == 0) return web::PontoMedio(p[n / 2 - 1], p[n / 2]);
  if (n == 1) return p[0];
  double total = 0;
  for (size_t i = 0; i + 1 < n; ++i) total += web::DistanciaLatLng(p[i], p[i + 1]);
  const double metade = total / 2;
  double antes = 0;
  for (size_t j = 0; j + 1 < n; ++j) {
    const double trecho = web::DistanciaLatLng(p[j], p[j + 1]);
    if (antes + trecho >= metade) {
      web::GLatLng m = web::PontoMedio(p[j], p[j + 1]);
      const double e = antes + web::DistanciaLatLng(p[j], m);
      if (e >= metade && e - metade >= kDeslocamentoMinimo) m = web::PontoMedio(m, p[j]);
      return m;
    }
    antes += trecho;
  }
  return p[(n + 1) / 2 - 1];
}

int GerarPacman(tabelas::Tabela& trechos, tabelas::Tabela& pontos, tabelas::Tabela& pacman,
                plataforma::config::ArquivoIni* configuracao) {
  if (configuracao && !configuracao->ExisteChave("GIS", "ToleranciaPacman")) {
    configuracao->GravarInteiro("GIS", "ToleranciaPacman", kToleranciaPacmanPadrao);
    configuracao->SalvarSeModificado();
  }
  pacman.Primeiro();
  while (!pacman.Eof()) pacman.Excluir();
  int sequencia = 1;
  // In route order: after a run of stretches was replaced the table holds the new stretches
  // after the old ones, whatever their numbers.
  trechos.OrdenarPor("SEQUENCIA");
  // The points read once, grouped by stretch: moving the stretch cursor would rebuild the points'
  // detail view for every stretch.
  std::unordered_map<int64_t, std::vector<web::GLatLng>> porTrecho;
  {
    auto todos = pontos.Clonar();
    const int trecho = todos->IndiceCampo("CODIGOTRECHO"), lat = todos->IndiceCampo("LATITUDE"),
              lng = todos->IndiceCampo("LONGITUDE");
    for (int i = 1; i <= todos->QuantidadeRegistros(); ++i) {
      web::GLatLng g;
      web::SetarGLatLng(g, todos->ValorNaLinha(i, lat).ComoInteiro() / 1000000.0,
                        todos->ValorNaLinha(i, lng).ComoInteiro() / 1000000.0);
      porTrecho[todos->ValorNaLinha(i, trecho).ComoInteiro()].push_back(g);
    }
  }
  for (trechos.Primeiro(); !trechos.Eof(); trechos.Proximo()) {
    // A travel stretch gets no point: its placement is not computed at all.
    const std::string tipo = trechos.ValorCampo("TIPO").ComoTexto();
    if (tipo == "DN") continue;
    const auto achado = porTrecho.find(trechos.ValorCampo("CODIGO").ComoInteiro());
    if (achado == porTrecho.end()) continue;
    const auto ponto = PontoPacman(achado->second);
    if (!ponto) continue;
    pacman.Acrescentar();
    pacman.DefinirValor("CODIGO", tabelas::Valor(static_cast<long long>(pacman.ProximaChaveTemporaria())));
    pacman.DefinirValor("CODIGOTRECHO", trechos.ValorCampo("CODIGO"));
    pacman.DefinirValor("SEQUENCIA", sequencia);
    pacman.DefinirValor("RUA", Cortar(trechos.ValorCampo("RUA").ComoTexto()));
    pacman.DefinirValor("TRANSVERSAL_INICIO", Cortar(trechos.ValorCampo("TRANSVERSAL_INICIO").ComoTexto()));
    pacman.DefinirValor("TRANSVERSAL_FIM", Cortar(trechos.ValorCampo("TRANSVERSAL_FIM").ComoTexto()));
    pacman.DefinirValor("TIPO", tipo);
    pacman.DefinirValor("RAIO", kRaioPacman);
    pacman.DefinirValor("LATITUDE", static_cast<int>(std::llround(ponto->Latitude * 1000000.0)));
    pacman.DefinirValor("LONGITUDE", static_cast<int>(std::llround(ponto->Longitude * 1000000.0)));
    pacman.DefinirValor("QUEIMADO", std::string("F"));
    pacman.Gravar();
    ++sequencia;
  }
  return sequencia - 1;
}

void RenumerarPacman(tabelas::Tabela& pacman) {
  int i = 1;
  for (pacman.Primeiro(); !pacman.Eof(); pacman.Proximo()) {
    pacman.Editar();
    pacman.DefinirValor("SEQUENCIA", i++);
    pacman.Gravar();
  }
}

}  // namespace cliente::gis
