/*
 * Builds the time zone map from the database and answers offset lookups on it. CarregarHorariosGMT
 * fills a local TGMT in two passes, companies with their zones and zone points first, then units
 * with their operation's offsets, and hands it to a shared read-only THorarioGMTArea.
 * RetornaFusoServidor then queries that object, falling back to the default offset.
 */
#include "ferramentas/leitorlogs/fusos.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace bd = plataforma::bd;
using namespace DBDispositivos_Intf;

namespace leitorlogs {

TTabelaFusos CarregarHorariosGMT(bd::TBancoDados& banco, TNorvaleLogger* logger, int fusoPadrao,
                                 const std::function<void(const std::string&)>& log) {
  // Names the current step for the error line, so it is set back after each inner loop; otherwise
  // a failure on the next company would be reported under the zones' step.
  std::string passo = "Carregar Empresas";
  try {
    TGMT gmt;
    bd::TTransacao t(banco, {.SomenteLeitura = true});
    bd::TComando empresas(t,
                          "SELECT CODIGO, GMT_DEFAULT FROM EMPRESAS WHERE APAGADO = 'F' AND USAR_GMT_OPERACAO = "
                          "'F' ORDER BY CODIGO");
    // Created outside the loops and run again with a new parameter, for each company here and for
    // each zone in the points query.
    bd::TComando fusos(t,
                       "SELECT DATAHORA_INI, DATAHORA_FIM, VALOR, CODIGOFORMA FROM FUSOS_HORARIOS WHERE "
                       "CODIGOEMPRESA = :CODIGOEMPRESA AND APAGADO = 'F' ORDER BY DATAHORA_INI NULLS LAST");
    bd::TComando pontos(t,
                        "SELECT LATITUDE, LONGITUDE FROM FORMAS_COORDENADAS WHERE CODIGOFORMA = :CODIGOFORMA "
                        "ORDER BY SEQUENCIA");
    empresas.Executar();
    while (empresas.Proximo()) {
      auto& e = gmt.GetListaEmpresas().Add();
      e.Codigo = empresas.Campo(0u).AsInteger();
      // Rounds to the nearest whole number: -2.9999 becomes -3, where a plain cast would give -2.
      e.FusoDefault = static_cast<int32_t>(std::lround(empresas.Campo(1u).AsDouble()));
      passo = "Carregar Fusos";
      fusos.SetInteger("CODIGOEMPRESA", e.Codigo);
      fusos.Executar();
      while (fusos.Proximo()) {
        auto& f = e.GetFusos().Add();
        // A zone without a start keeps both dates at their initial values, its end ignored; the
        // query sorts such zones last. A start without an end gets 0 as its end.
        if (!fusos.Campo(0u).IsNull()) {
          f.DataHoraInicio = fusos.Campo(0u).AsDateTime();
          f.DataHoraFim = fusos.Campo(1u).IsNull() ? 0 : fusos.Campo(1u).AsDateTime();
        }
        // atoi gives 0 for text that does not begin with a number, without raising.
        f.Fuso = std::atoi(fusos.Campo(2u).AsString().c_str());
        passo = "Carregar Fusos Pontos";
        pontos.SetInteger("CODIGOFORMA", fusos.Campo(3u).AsInteger());
        pontos.Executar();
        while (pontos.Proximo()) {
          auto& p = f.GetListaPontos().Add();
          p.Latitude = pontos.Campo(0u).AsInteger();
          p.Longitude = pontos.Campo(1u).AsInteger();
        }
        passo = "Carregar Fusos";
      }
      passo = "Carregar Empresas";
    }
    passo = "Abrir DataSet - Operacao";
    // The inner joins leave out units without a current vehicle, group or operation. DISTINCT
    // removes repeated rows, but a unit in two operations with different offsets still gives two.
    bd::TComando veiculos(t,
                          "SELECT DISTINCT D.NUMERO_SERIE, E.CODIGO, E.USAR_GMT_OPERACAO, "
                          "O.HORARIOVERAO_SERVIDOR_INICIO, O.HORARIOVERAO_SERVIDOR_FIM, O.FUSOHORARIO_OFICIAL, "
                          "O.FUSOHORARIO_VERAO FROM DISPOSITIVOS D "
                          "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.RASTREADOR = 'T' "
                          "JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGODISPOSITIVO = D.CODIGO AND VD.REMOVIDO = 'F' "
                          "JOIN GRUPOSCONTROLE_VEICULOS GCV ON GCV.CODIGODISPOSITIVO = D.CODIGO AND "
                          "GCV.CODIGOVEICULO = VD.CODIGOVEICULO "
                          "JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = GCV.CODIGOOPERACOES "
                          "JOIN OPERACOES O ON O.CODIGO = OT.CODIGOOPERACOES AND O.APAGADO = 'F' "
                          "JOIN EMPRESAS E ON E.CODIGO = O.CODIGOEMPRESA "
                          "WHERE D.APAGADO = 'F' ORDER BY D.NUMERO_SERIE");
    veiculos.Executar();
    passo = "Correr DataSet - Operacao";
    while (veiculos.Proximo()) {
      auto& v = gmt.GetListaVeiculos().Add();
      v.NumeroSerie = veiculos.Campo(0u).AsString();
      v.CodigoEmpresa = veiculos.Campo(1u).AsInteger();
      v.UsarGMTOperacao = veiculos.Campo(2u).AsString() == "T";
      if (v.UsarGMTOperacao) {
        v.HorarioVeraoInicioAVL = veiculos.Campo(3u).IsNull() ? 0 : veiculos.Campo(3u).AsDateTime();
        v.HorarioVeraoFimAVL = veiculos.Campo(4u).IsNull() ? 0 : veiculos.Campo(4u).AsDateTime();
        // The sign is turned round from the table's: 3 there becomes -3 here.
        v.FusoHorarioOficial = -veiculos.Campo(5u).AsInteger();
        v.FusoHorarioVerao = -veiculos.Campo(6u).AsInteger();
      }
    }
    passo = "Commitar transação";
    t.Commit();
    if (log)
      log(fmt::format("{:02} Horários baseados em Mapas e {:02} veículos carregados", gmt.GetListaEmpresas().GetCount(),
                      gmt.GetListaVeiculos().GetCount()));
    return std::make_shared<const THorarioGMTArea>(gmt, logger, static_cast<int16_t>(fusoPadrao));
  } catch (const std::exception& e) {
    if (log) log("getListaHorarioGMT." + passo + ":" + e.what());
    return nullptr;
  }
}

int RetornaFusoServidor(const TTabelaFusos& mapa, int fusoPadrao, const std::string& serial, int32_t latitude,
                        int32_t longitude, double gmt, int origem) {
  if (!mapa) return fusoPadrao;
  const int r = mapa->GMTAplicado(serial, latitude, longitude, origem, gmt);
  // -12 and 12 themselves are accepted; a result such as 13 gives the default, as a null map does.
  return r < -12 || r > 12 ? fusoPadrao : r;
}

}  // namespace leitorlogs
