#pragma once
// What the history store's tests share: a seeded embedded database (trackers N0000001 .. N0000100
// on vehicles 1 .. 100, each with its DISPOSITIVOS_INFO_HISTORICOS row), packets and points.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/DBDispositivos_Intf.h"
#include "contrato/ServidorTramix_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbdispositivos/FuncoesComunsDB.h"
#include "servidores/dbdispositivos/uProcessar.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"
#include "tests/suporte/espera.h"

namespace teste_hist {

using namespace std::chrono_literals;
using DBDispositivos_Intf::THistoricoRastreamento;
using DBDispositivos_Intf::TPontosBaixaRastreamento;

// A point at `gmt` (local time 3 hours earlier) with nothing optional set.
inline TPontosBaixaRastreamento& NovoPonto(THistoricoRastreamento& p, TDateTime gmt, int32_t lat, int32_t lon) {
  auto& pt = p.GetPontosLista().Add();
  pt.DataHoraGMT = gmt;
  pt.DataHora = gmt - 3.0 / 24.0;
  pt.Latitude = lat;
  pt.Longitude = lon;
  pt.Velocidade = 40;
  pt.Ignicao = "T";
  pt.Parado = "F";
  pt.Temperatura = -99;
  pt.Trena = -1;
  pt.Frenagem = -1;
  pt.GiroMotor = -1;
  pt.HodometroRelativo = -1;
  pt.EmColeta = DBDispositivos_Intf::TInfoStatusColeta_Desconhecido;
  return pt;
}

inline std::unique_ptr<THistoricoRastreamento> NovoPacote(const std::string& ns, int32_t id, int32_t versao,
                                                          bool tipoBaixa = false) {
  auto p = std::make_unique<THistoricoRastreamento>();
  p->NumeroSerie = ns;
  p->IDPacotes = id;
  p->Versao = versao;
  p->TipoBaixa = tipoBaixa;
  p->Dispositivo = "00";
  p->Tecnologia = "10";
  return p;
}

// A worker of the history store or the feeder on an embedded seeded database: the worker's context
// connects as the program's own user with its role, `banco` (the test's own rows) as SYSDBA.
class BancoHistorico : public ::testing::Test {
protected:
  void PrepararBanco(const std::string& nome, const std::string& usuario = "NORVALE_HISTORICO",
                     const std::string& papel = "historico") {
    DBDispositivos_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    ServidorTramix_Intf::Registrar();
    pasta = teste::PastaTemporaria(nome);
    plataforma::config::DefinirPastaPrograma(pasta);
    arquivo = teste::NovoBancoEmbarcado(nome);
    teste::Semear(arquivo.string());
    ctx.Banco.TextoConexao = teste::TextoConexaoEmbarcadoComo(arquivo, usuario);
    ctx.Banco.Role = papel;
    ctx.LogPrincipal = &logPrincipal;
    logPrincipal.SetDiretorio("Logs/DBDispositivosHistorico/");
    banco = dbd::CriarDatabase(dbd::TConfigBanco{teste::TextoConexaoEmbarcado(arquivo)}, nullptr);
  }
  void TearDown() override {
    banco.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  int64_t Contar(const std::string& sql) { return teste::Contar(*banco, sql); }
  void Executar(const std::string& sql) { teste::Executar(*banco, sql); }
  int64_t Dispositivo(const std::string& ns) {
    return Contar("SELECT CODIGO FROM DISPOSITIVOS WHERE NUMERO_SERIE = '" + ns + "'");
  }
  int64_t Veiculo(const std::string& ns) {
    return Contar(
        "SELECT VD.CODIGOVEICULO FROM VEICULOS_DISPOSITIVOS VD JOIN DISPOSITIVOS D ON D.CODIGO = "
        "VD.CODIGODISPOSITIVO WHERE VD.REMOVIDO = 'F' AND D.NUMERO_SERIE = '" +
        ns + "'");
  }

  std::filesystem::path pasta, arquivo;
  TNorvaleLogger logPrincipal;
  dbd::TContextoProcessar ctx;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
};

}  // namespace teste_hist
