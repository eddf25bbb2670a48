#include "cliente/setores/uQueimaCorredor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::setores {

namespace {

struct TCandidatoTabela {
  int32_t Codigo = 0;
  int64_t Latitude = 0, Longitude = 0;  // micro-degrees
  int32_t Raio = 0;
  int Ordem = 0;  // the row's place in the table
  bool Queimado = false;
};

}  // namespace

int64_t PassosTrilhas(const std::vector<const web::GArrayLatLng*>& trilhas) {
  int64_t n = 0;
  for (const web::GArrayLatLng* t : trilhas)
    if (t && t->Count() > 1) n += t->Count() - 1;
  return n;
}

TResultadoQueima QueimarCorredor(tabelas::Tabela& pacman, tabelas::Tabela* visitados,
                                 const std::vector<const web::GArrayLatLng*>& trilhas, const TOpcoesQueima& opcoes) {
  TResultadoQueima r;
  pacman.DefinirFiltrado(false);
  pacman.DefinirFiltro("");
  // The fields by position, looked up once: the table is walked twice, row by row.
  const auto indice = [&pacman](const char* nome) {
    const int i = pacman.IndiceCampo(nome);
    if (i < 0 && !pacman.Vazia()) (void)pacman.ValorCampo(nome);  // the table's own error for a missing field
    return i;
  };
  const int fCodigo = indice("CODIGO"), fLatitude = indice("LATITUDE"), fLongitude = indice("LONGITUDE"),
            fRaio = indice("RAIO"), fQueimado = indice("QUEIMADO");
  const auto queimadoNaTabela = [&] { return pacman.ValorCampo(fQueimado).ComoTexto() == "T"; };
  std::vector<TCandidatoTabela> pontos;
  for (pacman.Primeiro(); !pacman.Eof(); pacman.Proximo()) {
    if (queimadoNaTabela()) continue;
    TCandidatoTabela c;
    c.Codigo = static_cast<int32_t>(pacman.ValorCampo(fCodigo).ComoInteiro());
    c.Latitude = pacman.ValorCampo(fLatitude).ComoInteiro();
    c.Longitude = pacman.ValorCampo(fLongitude).ComoInteiro();
    c.Raio = static_cast<int32_t>(pacman.ValorCampo(fRaio).ComoInteiro());
    c.Ordem = static_cast<int>(pontos.size());
    pontos.push_back(c);
  }
  // Latitude order: a step's box is one run of this list.
  std::vector<int> porLatitude(pontos.size());
  for (size_t i = 0; i < pontos.size(); ++i) porLatitude[i] = static_cast<int>(i);
  std::stable_sort(porLatitude.begin(), porLatitude.end(), [&](int a, int b) {
    return pontos[static_cast<size_t>(a)].Latitude < pontos[static_cast<size_t>(b)].Latitude;
  });
  std::vector<int64_t> latitudes;
  latitudes.reserve(pontos.size());
  for (int i : porLatitude) latitudes.push_back(pontos[static_cast<size_t>(i)].Latitude);

  std::vector<int> caixa;
  const int ceder = std::max(1, opcoes.CederACada);
  for (const web::GArrayLatLng* trilha : trilhas) {
    if (!trilha) continue;
    for (int k = 1; k < trilha->Count(); ++k) {
      ++r.Passos;
      if (opcoes.AoPasso) opcoes.AoPasso(r.Passos);
      if (opcoes.Ceder && r.Passos % ceder == 0) opcoes.Ceder();
      web::TAreaPontos area(trilha->Items[static_cast<size_t>(k - 1)], trilha->Items[static_cast<size_t>(k)],
                            kLarguraCorredor);
      // The box of the corridor's filter: strict bounds in micro-degrees.
      const double latMax = std::max(area.LatitudeMaxima, area.LatitudeMinima) * 1e6;
      const double latMin = std::min(area.LatitudeMaxima, area.LatitudeMinima) * 1e6;
      const double lngMax = std::max(area.LongitudeMaxima, area.LongitudeMinima) * 1e6;
      const double lngMin = std::min(area.LongitudeMaxima, area.LongitudeMinima) * 1e6;
      caixa.clear();
      auto it = std::upper_bound(latitudes.begin(), latitudes.end(), static_cast<int64_t>(std::floor(latMin)));
      for (; it != latitudes.end() && static_cast<double>(*it) < latMax; ++it) {
        const int i = porLatitude[static_cast<size_t>(it - latitudes.begin())];
        const TCandidatoTabela& c = pontos[static_cast<size_t>(i)];
        if (c.Queimado) continue;
        const double lat = static_cast<double>(c.Latitude), lng = static_cast<double>(c.Longitude);
        if (lat > latMin && lat < latMax && lng > lngMin && lng < lngMax) caixa.push_back(i);
      }
      if (caixa.empty()) continue;
      // The candidates in the table's order, as the filter would list them.
      std::sort(caixa.begin(), caixa.end());
      area.Pontos.reserve(caixa.size());
      for (int i : caixa) {
        const TCandidatoTabela& c = pontos[static_cast<size_t>(i)];
        area.Add(web::TAreaPontos::TCandidato{c.Codigo, c.Latitude / 1000000.0, c.Longitude / 1000000.0, c.Raio});
      }
      // The burnt codes come in the candidates' order: one walk along the box finds their rows.
      size_t j = 0;
      for (int32_t codigo : area.Queimados()) {
        while (j < caixa.size() && pontos[static_cast<size_t>(caixa[j])].Codigo != codigo) ++j;
        if (j == caixa.size()) break;
        TCandidatoTabela& c = pontos[static_cast<size_t>(caixa[j++])];
        if (c.Queimado) continue;
        c.Queimado = true;
        r.Queimados.push_back(codigo);
      }
    }
  }
  if (!r.Queimados.empty()) {
    int ordem = 0;
    for (pacman.Primeiro(); !pacman.Eof(); pacman.Proximo()) {
      if (queimadoNaTabela()) continue;
      if (pontos[static_cast<size_t>(ordem++)].Queimado) {
        pacman.Editar();
        pacman.DefinirValor("QUEIMADO", "T");
        pacman.Gravar();
      }
    }
    if (visitados) {
      const int campo = visitados->IndiceCampo("Codigo");
      const std::string nome = campo >= 0 ? std::string("Codigo") : visitados->Campos().at(0).Nome;
      for (int32_t codigo : r.Queimados) {
        visitados->Acrescentar();
        visitados->DefinirValor(nome, codigo);
        visitados->Gravar();
      }
    }
  }
  pacman.Primeiro();
  return r;
}

}  // namespace cliente::setores
