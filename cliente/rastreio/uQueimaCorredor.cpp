#include "cliente/rastreio/uQueimaCorredor.h"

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

  // A grid of cells over the points (in table order within a cell): a step's box looks only at
  // the cells it covers. Streets run along one latitude, so the latitude run of a step alone holds
  // a whole street of points. A step whose box covers more cells than points, or a grid that would
  // be much larger than the points, keeps to the latitude run.
  constexpr int64_t kCelula = 1000;  // micro-degrees, about 110 m
  const auto celulaDe = [](int64_t v) { return v >= 0 ? v / kCelula : -((-v + kCelula - 1) / kCelula); };
  int64_t latCel0 = 0, lngCel0 = 0, linhas = 0, colunas = 0;
  std::vector<int> inicioCelula, naCelula;  // the cells' runs in naCelula, as offsets
  if (!pontos.empty()) {
    int64_t latCel1 = 0, lngCel1 = 0;
    latCel0 = latCel1 = celulaDe(pontos[0].Latitude);
    lngCel0 = lngCel1 = celulaDe(pontos[0].Longitude);
    for (const auto& c : pontos) {
      latCel0 = std::min(latCel0, celulaDe(c.Latitude));
      latCel1 = std::max(latCel1, celulaDe(c.Latitude));
      lngCel0 = std::min(lngCel0, celulaDe(c.Longitude));
      lngCel1 = std::max(lngCel1, celulaDe(c.Longitude));
    }
    linhas = latCel1 - latCel0 + 1;
    colunas = lngCel1 - lngCel0 + 1;
    if (linhas * colunas <= 4 * static_cast<int64_t>(pontos.size()) + 1024) {
      const auto indiceCelula = [&](const TCandidatoTabela& c) {
        return static_cast<size_t>((celulaDe(c.Latitude) - latCel0) * colunas + (celulaDe(c.Longitude) - lngCel0));
      };
      inicioCelula.assign(static_cast<size_t>(linhas * colunas) + 1, 0);
      for (const auto& c : pontos) ++inicioCelula[indiceCelula(c) + 1];
      for (size_t k = 1; k < inicioCelula.size(); ++k) inicioCelula[k] += inicioCelula[k - 1];
      naCelula.resize(pontos.size());
      std::vector<int> proximo(inicioCelula.begin(), inicioCelula.end() - 1);
      for (size_t i = 0; i < pontos.size(); ++i)
        naCelula[static_cast<size_t>(proximo[indiceCelula(pontos[i])]++)] = static_cast<int>(i);
    }
  }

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
      const auto naCaixa = [&](int i) {
        const TCandidatoTabela& c = pontos[static_cast<size_t>(i)];
        if (c.Queimado) return;
        const double lat = static_cast<double>(c.Latitude), lng = static_cast<double>(c.Longitude);
        if (lat > latMin && lat < latMax && lng > lngMin && lng < lngMax) caixa.push_back(i);
      };
      bool pelaGrade = false;
      if (!inicioCelula.empty()) {
        const int64_t l0 = std::max(latCel0, celulaDe(static_cast<int64_t>(std::floor(latMin))));
        const int64_t l1 = std::min(latCel0 + linhas - 1, celulaDe(static_cast<int64_t>(std::ceil(latMax))));
        const int64_t g0 = std::max(lngCel0, celulaDe(static_cast<int64_t>(std::floor(lngMin))));
        const int64_t g1 = std::min(lngCel0 + colunas - 1, celulaDe(static_cast<int64_t>(std::ceil(lngMax))));
        if (l1 < l0 || g1 < g0) {
          pelaGrade = true;  // outside every point's cell
        } else if ((l1 - l0 + 1) * (g1 - g0 + 1) <= static_cast<int64_t>(pontos.size())) {
          pelaGrade = true;
          for (int64_t l = l0; l <= l1; ++l)
            for (int64_t g = g0; g <= g1; ++g) {
              const size_t k = static_cast<size_t>((l - latCel0) * colunas + (g - lngCel0));
              for (int n = inicioCelula[k]; n < inicioCelula[k + 1]; ++n) naCaixa(naCelula[static_cast<size_t>(n)]);
            }
        }
      }
      if (!pelaGrade) {
        auto it = std::upper_bound(latitudes.begin(), latitudes.end(), static_cast<int64_t>(std::floor(latMin)));
        for (; it != latitudes.end() && static_cast<double>(*it) < latMax; ++it)
          naCaixa(porLatitude[static_cast<size_t>(it - latitudes.begin())]);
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
