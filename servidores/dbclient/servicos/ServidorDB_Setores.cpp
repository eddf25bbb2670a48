// TServidorDB: which sectors or macro-sectors contain a point.
#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>

#include "componentes/Geo/unAreas.h"
#include "plataforma/bd/banco.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/ServidorDB_Impl.h"
#include "servidores/dbclient/servicos/uComandosClientes.h"
#include "servidores/dbclient/servicos/uLocalizacaoSetor.h"

namespace dbclient {

using plataforma::bd::TComando;
namespace sqc = sql::clientes;
namespace sdb = ServidorDataBase_Intf;

bool TArea::Contem(double lat, double lng) const {
  const size_t n = fVertices.size();
  if (n < 3) return false;
  bool dentro = false;
  for (size_t j = 0; j < n; ++j) {
    const auto& [latJ, lngJ] = fVertices[j];
    const auto& [latK, lngK] = fVertices[(j + 1) % n];
    if ((latJ < lat && lat <= latK) || (latK < lat && lat <= latJ)) {
      const double x = (lat - latJ) / (latK - latJ) * (lngK - lngJ) + lngJ;
      if (lng > x) dentro = !dentro;
    }
  }
  return dentro;
}

namespace {

// The polygon of an area's vertex statement (integer micro-degrees), box checked first. A
// polygon of fewer than three vertices contains nothing.
bool PoligonoContem(TComando& vertices, double lat, double lng) {
  vertices.Executar();
  GPolygon p(vertices, L"", nullptr);
  if (p.Pontos().Count() < 3) return false;
  GLatLng ponto;
  ponto.Lat = lat;
  ponto.Lng = lng;
  return p.Contem(ponto);
}

}  // namespace

std::unique_ptr<sdb::ListaSetores> TServidorDB::VerificarPontoArea(int32_t CodigoOperacao, double Latitude,
                                                                   double Longitude, int32_t /*CodigoUsuario*/) {
  ExigirSessao();
  // The user is the caller's own, whatever the call names.
  auto lista = std::make_unique<sdb::ListaSetores>();
  std::string passo = "AbrirAreas";
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    std::vector<std::pair<int32_t, int32_t>> areas;  // area, sector
    {
      TComando q(t, sqc::SelecionarAreaNoPonto_Areas);
      q.SetInteger("CODIGOOPERACAO", CodigoOperacao);
      q.SetInteger("CODIGOUSUARIO", LerSessaoInteiro("CODIGOUSUARIO", -1));
      q.Executar();
      while (q.Proximo()) {
        const std::pair<int32_t, int32_t> a(q.Campo("CODIGO").AsInteger(), q.Campo("CODIGOSETOR").AsInteger());
        if (std::find(areas.begin(), areas.end(), a) == areas.end()) areas.push_back(a);
      }
    }
    TComando v(t, sqc::SelecionarAreaNoPonto_Areas_Coordenadas);
    for (const auto& [area, setor] : areas) {
      passo = "AbrirPontos";
      TArea a(setor);
      v.SetInteger("CODIGOAREA", area);
      v.Executar();
      while (v.Proximo())
        a.Adicionar(v.Campo("LATITUDE").AsInteger() / 1000000.0, v.Campo("LONGITUDE").AsInteger() / 1000000.0);
      passo = "Verificando ponto";
      // A sector is listed once, however many of its areas hold the point.
      bool listado = false;
      for (int32_t i = 0; i < lista->GetCount() && !listado; ++i) listado = lista->GetItems(i) == a.Codigo;
      if (!listado && a.Contem(Latitude, Longitude)) lista->Add(a.Codigo);
    }
    passo = "Fechando datasets";
    c.Commit();
  } catch (const std::exception& e) {
    // What was found before the failure is answered.
    fDM.Log().AdicionarErroCritico(&e, "VerificarPontoArea » " + passo, false);
    c.Falhou(e);
  }
  return lista;
}

std::unique_ptr<sdb::ListaSetores> TServidorDB::LocalizarMacroSetor(int32_t /*CodigoEmpresa*/, double Lat, double Lng) {
  ExigirSessao();
  auto lista = std::make_unique<sdb::ListaSetores>();
  std::string passo = "Abrindo Query -> Gis.MacroSetores.Browse";
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    std::vector<int32_t> macros;
    {
      TComando q(t, sqc::Gis_MacroSetores_Browse);
      q.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
      q.Executar();
      while (q.Proximo()) macros.push_back(q.Campo("CODIGO").AsInteger());
    }
    TComando v(t, sqc::Gis_MacroSetores_Coordenadas);
    for (int32_t m : macros) {
      passo = "Abrindo Query -> Gis.MacroSetores.Coordenadas";
      v.SetInteger("CODIGOMACROSETOR", m);
      if (PoligonoContem(v, Lat, Lng)) lista->Add(m);
    }
    c.Commit();
  } catch (const std::exception& e) {
    // What was found before the failure is answered.
    fDM.Log().AdicionarErroCritico(&e, "LocalizarMacroSetor » " + passo, false);
    c.Falhou(e);
  }
  return lista;
}

namespace {

// The sectors one of whose areas contains the point, each once, in the order given.
template <class Acrescentar>
void SetoresNoPonto(plataforma::bd::TTransacao& t, const std::vector<int32_t>& setores, double lat, double lng,
                    std::string& passo, Acrescentar&& acrescentar) {
  TComando areas(t, sqc::Gis_Setores_Areas);
  TComando vertices(t, sqc::Gis_Setores_Areas_Coordenadas);
  for (size_t i = 0; i < setores.size(); ++i) {
    passo = "Abrindo Query -> Gis.Setores.Areas";
    std::vector<int32_t> codigos;
    areas.SetInteger("CODIGOSETOR", setores[i]);
    areas.Executar();
    while (areas.Proximo()) codigos.push_back(areas.Campo("CODIGO").AsInteger());
    for (int32_t a : codigos) {
      passo = "Abrindo Query -> Gis.Setores.Areas.Coordenadas";
      vertices.SetInteger("CODIGOAREA", a);
      if (PoligonoContem(vertices, lat, lng)) {
        acrescentar(i);
        break;
      }
    }
  }
}

}  // namespace

std::unique_ptr<sdb::ListaSetores> TServidorDB::LocalizarSetor(int32_t /*CodigoEmpresa*/, int32_t CodigoTipo,
                                                               double Lat, double Lng) {
  ExigirSessao();
  auto lista = std::make_unique<sdb::ListaSetores>();
  std::string passo = "Abrindo Query -> Gis.Setores.Browse";
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    std::vector<int32_t> setores;
    {
      TComando q(t, sqc::Gis_Setores_Browse);
      q.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
      q.SetInteger("CODIGOTIPO", CodigoTipo);
      q.Executar();
      while (q.Proximo()) setores.push_back(q.Campo("CODIGO").AsInteger());
    }
    SetoresNoPonto(t, setores, Lat, Lng, passo, [&](size_t i) { lista->Add(setores[i]); });
    c.Commit();
  } catch (const std::exception& e) {
    // What was found before the failure is answered.
    fDM.Log().AdicionarErroCritico(&e, "LocalizarSetor » " + passo, false);
    c.Falhou(e);
  }
  return lista;
}

std::unique_ptr<sdb::ListaSetoresOperacao> TServidorDB::LocalizarSetorPorUsuario(int32_t /*CodigoUsuario*/,
                                                                                 int32_t CodigoTipo, double Lat,
                                                                                 double Lng) {
  ExigirSessao();
  auto lista = std::make_unique<sdb::ListaSetoresOperacao>();
  std::string passo = "Abrindo Query -> RastreamentoSetores.SetoresPorUsuario";
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    std::vector<int32_t> setores, operacoes;
    {
      TComando q(t, sqc::RastreamentoSetores_SetoresPorUsuario);
      q.SetInteger("CODIGOUSUARIO", LerSessaoInteiro("CODIGOUSUARIO", -1));
      q.SetInteger("CODIGOTIPO", CodigoTipo);
      q.Executar();
      std::vector<std::pair<int32_t, int32_t>> pares;
      while (q.Proximo()) {
        const std::pair<int32_t, int32_t> p(q.Campo("CODIGO").AsInteger(), q.Campo("CODIGOOPERACAO").AsInteger());
        if (std::find(pares.begin(), pares.end(), p) == pares.end()) pares.push_back(p);
      }
      for (const auto& [s, o] : pares) {
        setores.push_back(s);
        operacoes.push_back(o);
      }
    }
    SetoresNoPonto(t, setores, Lat, Lng, passo, [&](size_t i) {
      auto& so = lista->Add();
      so.CodigoSetor = setores[i];
      so.CodigoOperacao = operacoes[i];
    });
    c.Commit();
  } catch (const std::exception& e) {
    // What was found before the failure is answered.
    fDM.Log().AdicionarErroCritico(&e, "LocalizarSetorPorUsuario » " + passo, false);
    c.Falhou(e);
  }
  return lista;
}

}  // namespace dbclient
