// The store's statistics workers against a real embedded database seeded with the demonstration
// fleet, and the statistics functions through a private ActiveMQ to a database on the Firebird
// server.
#include <gtest/gtest.h>

#include <asio/post.hpp>

#include <fstream>
#include <mutex>

#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbdispositivos/uComandos.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/dbdispositivos/uProcessarEstatistico.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/laco_principal.h"

using namespace dbd;
using namespace teste_dbd;
using namespace plataforma::bd;
using DBDispositivos_Intf::TTipoBaixa;

namespace {

// What the statistics worker needs of the registry beyond the seed: the '$51' configuration item
// of the tracker type, a configuration group for every vehicle, units that already send metres,
// firmware versions and the stored packet of a few units.
void PrepararCadastro(TBancoDados& banco) {
  Executar(banco,
           "UPDATE OR INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, IDENTIFICAO, VALORFIXO) "
           "VALUES (9051, 1, '$51', '256') MATCHING (CODIGO)");
  Executar(banco,
           "UPDATE OR INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (9001, 'CG', 1, 'F') "
           "MATCHING (CODIGO)");
  Executar(banco, "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 9001");
  Executar(banco, "UPDATE DISPOSITIVOS SET HODOMETROCALIBRADO = 1, VERSAO_FW = 'h80'");
  Executar(banco, "UPDATE DISPOSITIVOS SET VERSAO_FW = 'h77' WHERE CODIGO = 4");
  // Units 1, 2, 3 and 5 stored packet 5 at 2026-12-16 10:00 GMT; unit 2 stood at 100.5 km.
  for (int d : {1, 2, 3, 5})
    Executar(banco, fmt::format("UPDATE OR INSERT INTO DISPOSITIVOS_INFO_ESTATISTICOS (CODIGODISPOSITIVO, "
                                "ULTIMO_PACOTE_ESTATISTICO, DATAHORA_ULTPACOTE_ESTATISTICO, ULTIMO_HODOMETRO, "
                                "ULTIMO_HODOMETRO_SOBRA, ULTIMO_CONSUMO_ABSOLUTO) VALUES ({}, 5, TIMESTAMP "
                                "'2026-12-16 10:00:00', {}, {}, 0) MATCHING (CODIGODISPOSITIVO)",
                                d, d == 2 ? 100 : 0, d == 2 ? 500 : 0));
}

// A packet of format 8 at `gmt` (local time three hours earlier).
std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO> Pacote(int id, TDateTime gmt, int64_t hodometro = 1000,
                                                              bool parcial = false) {
  auto p = std::make_unique<DBDispositivos_Intf::TEstatisticoZORO>();
  p->IDPacote = id;
  p->Versao = 8;
  p->DataHoraGMT = gmt;
  p->DataHora = gmt - 3.0 / 24;
  p->HodometroAcumulado = hodometro;
  p->Parcial = parcial;
  p->TempoMovimento = 600;
  p->VelocidadeMaxima = 80;
  p->Tipo = 1;
  return p;
}

TDateTime Gmt(int hora, int minuto = 0, int segundo = 0) {
  return plataforma::CodificarDataHora(2026, 12, 16, hora, minuto, segundo);
}

class Estatistico : public TrabalhadorComBanco {
protected:
  void SetUp() override {
    PrepararBanco("dbd_estat");
    logPrincipal.SetLogLevel(stDebug);
    PrepararCadastro(*banco);
  }
  void TearDown() override {
    if (estatistico) estatistico->EncerrarThread();
    if (envio) envio->EncerrarThread();
    Registro().Definir(std::shared_ptr<TProcessarEstatistico>());
    estatistico.reset();
    envio.reset();
    TrabalhadorComBanco::TearDown();
  }
  // The statistics worker, with a command builder whose commands land in `comandos`.
  // `antes` runs before the worker starts (what it queues is then taken in one batch).
  void Iniciar(const std::function<void()>& antes = {}) {
    envio = std::make_shared<TProcessarEnvioComandos>(ctx, 0);
    RegistrarComandos(*envio);
    envio->DefinirSaida([this](const TipoGeoReferenciamento_Intf::TComandoDispositivo& c) {
      std::lock_guard g(mComandos);
      comandos.emplace_back(c.NumeroSerie, c.RespostaComando, c.InformacaoAdicional);
    });
    Registro().Definir(envio);
    envio->Iniciar();
    estatistico = std::make_shared<TProcessarEstatistico>(ctx, 50);
    estatistico->DefinirVerificarReplicado([](const std::string&) { return false; });
    if (antes) antes();
    estatistico->Iniciar();
    ASSERT_TRUE(Aguardar([&] { return estatistico->VeiculosCarregados() == 100; }));
  }
  // Sends one upload and waits until the worker has handled it.
  void Enviar(const std::string& serial, std::vector<std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO>> pacotes,
              TTipoBaixa tipo = DBDispositivos_Intf::TTipoBaixa_Normal) {
    DBDispositivos_Intf::ListaEstatisticosZORO lista;
    for (auto& p : pacotes) lista.Add(std::move(p));
    const auto antes = estatistico->EnviosTratados();
    estatistico->AdicionarEstatistico(lista, serial, tipo, "10", "00");
    ASSERT_TRUE(Aguardar([&] { return estatistico->EnviosTratados() > antes; }));
  }
  std::vector<std::tuple<std::string, std::string, std::string>> Comandos() {
    std::lock_guard g(mComandos);
    return comandos;
  }

  std::shared_ptr<TProcessarEnvioComandos> envio;
  std::shared_ptr<TProcessarEstatistico> estatistico;
  std::mutex mComandos;
  std::vector<std::tuple<std::string, std::string, std::string>> comandos;  // serial, kind, data
};

TEST_F(Estatistico, PacoteEmSequenciaGravaEstatisticoEApenasFaixasEEventosComDados) {
  Iniciar();
  auto p = Pacote(6, Gmt(11), 123456);
  auto& g = p->GetTempoFaixaGiro();
  g.TempoFaixaGiro1 = 10;
  g.TempoFaixaGiro3 = 30;  // bands 2, 4 and 5 are 0: null
  auto& pe = p->GetTempoPedalAcelerador();
  pe.TempoPedalAcelerador5 = 7;
  // Every speed band 0: no speed-band row.
  struct Evento {
    int id, quantidade, tempo;
  };
  for (Evento ev : {Evento{28, 3, 0}, Evento{16, 0, 0}, Evento{5, 0, 40}}) {
    auto& e = p->GetEventos().Add();
    e.Identificador = ev.id;
    e.Quantidade = ev.quantidade;
    e.Tempo = ev.tempo;
  }
  std::vector<std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO>> v;
  v.push_back(std::move(p));
  Enviar("N0000001", std::move(v));
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM ESTATISTICOS_ZORO WHERE CODIGOVEICULO = 1 AND CODIGODISPOSITIVO = 1 AND "
                   "SEQUENCIAL = 6 AND HODOMETRO = 123 AND HODOMETRO_SOBRA = 456 AND TIPO = '1' AND "
                   "ESTATISTICO_PARCIAL = 'F' AND VERSAO = '8' AND DATAHORA_GMT = TIMESTAMP '2026-12-16 11:00:00'"),
            1);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM ESTATISTICOS_ZORO_FAIXAGIRO F JOIN ESTATISTICOS_ZORO E ON E.CODIGO = "
                   "F.CODIGO_ESTATISTICO_ZORO WHERE E.CODIGOVEICULO = 1 AND FAIXAGIRO1 = 10 AND FAIXAGIRO2 IS NULL "
                   "AND FAIXAGIRO3 = 30 AND FAIXAGIRO4 IS NULL AND FAIXAGIRO5 IS NULL"),
            1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO_FAIXAVEL"), 0);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM ESTATISTICOS_ZORO_PEDALACEL WHERE TEMPOPEDALACEL5 = 7 AND "
                   "TEMPOPEDALACEL1 IS NULL"),
            1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO_EVENTOS"), 2);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM ESTATISTICOS_ZORO_EVENTOS WHERE IDENTIFICADOR_EVENTO = '28' AND "
                   "QUANTIDADE = 3 AND TEMPO IS NULL"),
            1);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM ESTATISTICOS_ZORO_EVENTOS WHERE IDENTIFICADOR_EVENTO = '5' AND "
                   "TEMPO = 40"),
            1);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM DISPOSITIVOS_INFO_ESTATISTICOS WHERE CODIGODISPOSITIVO = 1 AND "
                   "ULTIMO_PACOTE_ESTATISTICO = 6 AND ULTIMO_HODOMETRO = 123 AND ULTIMO_HODOMETRO_SOBRA = 456 AND "
                   "DATAHORA_ULTPACOTE_ESTATISTICO = TIMESTAMP '2026-12-16 11:00:00'"),
            1);
  EXPECT_TRUE(Comandos().empty());
}

// The customer record of the company "MIRALD": seven rows of one group per packet of a vehicle with
// a foreign key, the reference point taken from the vehicle's first position from the packet's
// (local) time on. Vehicle 1 has a position there, near reference 2 (reference 1 is deleted);
// vehicle 2 has none; vehicle 3 has no foreign key; vehicle 4 belongs to another company.
TEST_F(Estatistico, RegistroDoClienteMiraldPorPacote) {
  Executar(*banco, "UPDATE EMPRESAS SET APELIDO = 'MIRALD' WHERE CODIGO = 1");
  Executar(*banco, "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, APAGADO) VALUES (2, 'OUTRA', 'OUTRA', 'F')");
  Executar(*banco, "UPDATE VEICULOS SET CODIGOEMPRESA = 2, CHAVE_ESTRANGEIRA = 'V-4' WHERE CODIGO = 4");
  Executar(*banco, "UPDATE VEICULOS SET CHAVE_ESTRANGEIRA = 'V-' || CODIGO WHERE CODIGO IN (1, 2)");
  Executar(*banco, "UPDATE DISPOSITIVOS SET VERSAO_FW = 'h80' WHERE CODIGO = 4");
  Executar(*banco,
           "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CHAVEESTRANGEIRA, LATITUDE, LONGITUDE, RAIO, APAGADO) "
           "VALUES (1, 1, 'REF-APAGADA', -23550000, -46630000, 50, 'T')");
  Executar(*banco,
           "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CHAVEESTRANGEIRA, LATITUDE, LONGITUDE, RAIO, APAGADO) "
           "VALUES (2, 1, 'REF-2', -23550400, -46630400, 50, 'F')");
  // Vehicle 1: one position before the packet's local time (07:59, far away) and the first one
  // after it (08:05, 400 units from reference 2, within 50 x 9).
  Executar(*banco,
           "INSERT INTO RASTREAMENTO_PERIODICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, LATITUDE, "
           "LONGITUDE) VALUES (1, 1, 1, TIMESTAMP '2026-12-16 07:59:00', 0, 0)");
  Executar(*banco,
           "INSERT INTO RASTREAMENTO_PERIODICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, LATITUDE, "
           "LONGITUDE) VALUES (2, 1, 1, TIMESTAMP '2026-12-16 08:05:00', -23550000, -46630000)");
  Executar(*banco,
           "UPDATE OR INSERT INTO DISPOSITIVOS_INFO_ESTATISTICOS (CODIGODISPOSITIVO, "
           "ULTIMO_PACOTE_ESTATISTICO) VALUES (4, 5) MATCHING (CODIGODISPOSITIVO)");
  Iniciar();
  for (const char* serial : {"N0000001", "N0000002", "N0000003", "N0000004"}) {
    auto p = Pacote(6, Gmt(11));  // local 08:00
    for (auto [id, quantidade, tempo] : {std::tuple{28, 4, 0}, std::tuple{16, 0, 35}, std::tuple{5, 1, 1}}) {
      auto& e = p->GetEventos().Add();
      e.Identificador = id;
      e.Quantidade = quantidade;
      e.Tempo = tempo;
    }
    std::vector<std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO>> v;
    v.push_back(std::move(p));
    Enviar(serial, std::move(v));
  }
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO"), 4);
  EXPECT_TRUE(Aguardar([&] { return Contar(*banco, "SELECT COUNT(*) FROM TAB_VERT_REPOSITORIO") == 14; }))
      << Contar(*banco, "SELECT COUNT(*) FROM TAB_VERT_REPOSITORIO");
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(DISTINCT CODIGO_GRUPO) FROM TAB_VERT_REPOSITORIO WHERE CODIGO_TABELA = 10"),
            2);
  // Each group's first row (field 52) has the group's code as its key.
  EXPECT_EQ(
      Contar(*banco, "SELECT COUNT(*) FROM TAB_VERT_REPOSITORIO WHERE CODIGO_CAMPO = 52 AND CODIGO = CODIGO_GRUPO"), 2);
  struct Caso {
    const char* chave;  // field 51: the vehicle's foreign key
    const char* referencia;
  };
  for (Caso c : {Caso{"V-1", "= 'REF-2'"}, Caso{"V-2", "IS NULL"}}) {
    SCOPED_TRACE(c.chave);
    const std::string grupo = fmt::format(
        "(SELECT CODIGO_GRUPO FROM TAB_VERT_REPOSITORIO WHERE CODIGO_CAMPO = 51 AND VALOR_STRING = '{}')", c.chave);
    const std::string identificador = c.chave[2] == '1' ? "001" : "002";
    struct Campo {
      int campo;
      std::string condicao;
    };
    for (const Campo& f : {Campo{52, "VALOR_STRING = 'PROD - " + identificador + " - 2026-12-16 08:00:00'"},
                           Campo{53, "VALOR_DATETIME = TIMESTAMP '2026-12-16 08:00:00'"},
                           Campo{54, std::string("VALOR_STRING ") + c.referencia},
                           Campo{55, "VALOR_STRING = '" + identificador + " - 2026-12-16'"},
                           Campo{56, "VALOR_INTEIRO = 4"}, Campo{57, "VALOR_INTEIRO = 35"}}) {
      EXPECT_EQ(Contar(*banco, fmt::format("SELECT COUNT(*) FROM TAB_VERT_REPOSITORIO WHERE CODIGO_GRUPO = {} AND "
                                           "CODIGO_TABELA = 10 AND CODIGO_CAMPO = {} AND {}",
                                           grupo, f.campo, f.condicao)),
                1)
          << f.campo;
    }
  }
}

TEST_F(Estatistico, RegressaoDoHodometroGravaInconformidadeNegativa) {
  Iniciar();
  std::vector<std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO>> v;
  v.push_back(Pacote(6, Gmt(11), 90000));  // stored: 100 km 500 m
  Enviar("N0000002", std::move(v));
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM INCONFORMIDADES_EQUIPAMENTOS I JOIN ESTATISTICOS_ZORO E ON E.CODIGO = "
                   "I.CODIGO_ESTATISTICOS_ZORO WHERE I.CODIGO_VEICULO = 2 AND I.QUANTIDADE_EXCEDIDA = -10500 AND "
                   "E.HODOMETRO = 90 AND E.HODOMETRO_PARCIAL = -10 AND E.HODOMETRO_PARCIAL_SOBRA = -500"),
            1);
}

// The main run's fleet as scripts/calibracao_demo.sql calibrates it: a unit that counts pulses
// (1,000 to the kilometre, as the simulated units) gets its kilometres and metres from the factor,
// and its own count stays beside them, where the statistics reports read it; no failure row. A
// unit whose vehicle has no factor keeps its count and gets 0 km and a failure row.
TEST_F(Estatistico, PulsosConvertidosPeloFatorDaFrotaDaDemonstracao) {
  Executar(*banco, "UPDATE DISPOSITIVOS SET HODOMETROCALIBRADO = 0 WHERE CODIGO IN (1, 2)");
  // The script runs on the database file alone (an embedded database takes one process at a time).
  banco.reset();
  const std::string cmd = "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() + "' consulta '" +
                          arquivo.string() + "' < '" +
                          (teste::DiretorioFontes() / "scripts" / "calibracao_demo.sql").string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  banco = dbd::CriarDatabase(dbd::TConfigBanco{teste::TextoConexaoEmbarcado(arquivo)}, nullptr);
  Executar(*banco, "DELETE FROM VEICULOS_CG WHERE CODIGO_VEICULO = 2");
  Iniciar();
  for (const char* serial : {"N0000001", "N0000002"}) {
    std::vector<std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO>> v;
    v.push_back(Pacote(6, Gmt(11), 125437));
    Enviar(serial, std::move(v));
  }
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM ESTATISTICOS_ZORO WHERE CODIGOVEICULO = 1 AND HODOMETRO = 125 AND "
                   "HODOMETRO_SOBRA = 437 AND HODOMETRO_BK = 125437"),
            1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM HODOMETROFALHAS WHERE CODIGOVEICULO = 1"), 0);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM ESTATISTICOS_ZORO WHERE CODIGOVEICULO = 2 AND HODOMETRO = 0 AND "
                   "HODOMETRO_BK = 125437"),
            1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM HODOMETROFALHAS WHERE CODIGOVEICULO = 2 AND TELEMETRIA = 'T'"), 1);
}

TEST_F(Estatistico, FaltaDePacoteEPedidoDoOperadorPedemBEST) {
  Iniciar();
  std::vector<std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO>> v;
  v.push_back(Pacote(9, Gmt(11)));  // stored 5: packets 6 to 8 are missing
  Enviar("N0000003", std::move(v));
  EXPECT_GT(estatistico->InserirBaixaEstatistico("N0000004", "00", "Baixa Telemetria - Firmware", "10"), 0);
  struct Caso {
    const char* serial;
    const char* dados;
  };
  for (Caso c : {Caso{"N0000003", "Versao=h80DataInicial=16/12/2026 10:00:00"},
                 Caso{"N0000004", "Versao=h77DataInicial=01/01/2000 00:00:00"}}) {
    SCOPED_TRACE(c.serial);
    EXPECT_TRUE(Aguardar([&] {
      for (auto& [serial, tipo, dados] : Comandos())
        if (serial == c.serial && tipo == "EST" && dados == c.dados) return true;
      return false;
    }));
  }
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO"), 0);
}

// Uploads taken together share a transaction: one the tables refuse (a badge longer than its
// column) takes back only its own rows, and is not asked for again.
TEST_F(Estatistico, EnvioRecusadoNaoLevaOsOutrosDoMesmoLote) {
  struct Caso {
    const char* serial;
    std::string motorista;
  };
  const Caso casos[] = {{"N0000001", "A1"}, {"N0000002", std::string(100, 'X')}, {"N0000003", "C3"}};
  Iniciar([&] {
    for (const auto& c : casos) {
      DBDispositivos_Intf::ListaEstatisticosZORO lista;
      auto p = Pacote(6, Gmt(11));
      p->Motorista = c.motorista;
      lista.Add(std::move(p));
      estatistico->AdicionarEstatistico(lista, c.serial, DBDispositivos_Intf::TTipoBaixa_Normal, "10", "00");
    }
  });
  ASSERT_TRUE(Aguardar([&] { return estatistico->EnviosTratados() == 3; }));
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO WHERE CODIGOVEICULO IN (1, 3)"), 2);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO WHERE CODIGOVEICULO = 2"), 0);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM DISPOSITIVOS_INFO_ESTATISTICOS WHERE ULTIMO_PACOTE_ESTATISTICO = 6"),
            2);
  EXPECT_TRUE(Comandos().empty());
}

// An upload longer than one round trip's block is taken or refused whole.
TEST_F(Estatistico, EnvioDeVariosBlocosEGravadoOuRecusadoInteiro) {
  Iniciar();
  struct Caso {
    const char* serial;
    int ruim;  // the packet with a badge too long for its column; -1: none
    int64_t linhas;
  };
  for (Caso c : {Caso{"N0000001", 17, 0}, Caso{"N0000002", -1, 20}}) {
    std::vector<std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO>> v;
    for (int k = 0; k < 20; ++k) {
      v.push_back(Pacote(6 + k, Gmt(11, k)));
      if (k == c.ruim) v.back()->Motorista = std::string(100, 'X');
    }
    Enviar(c.serial, std::move(v));
    EXPECT_EQ(Contar(*banco, fmt::format("SELECT COUNT(*) FROM ESTATISTICOS_ZORO WHERE CODIGODISPOSITIVO = {}",
                                         c.serial[7] - '0')),
              c.linhas)
        << c.serial;
  }
  EXPECT_EQ(Contar(*banco,
                   "SELECT ULTIMO_PACOTE_ESTATISTICO FROM DISPOSITIVOS_INFO_ESTATISTICOS WHERE "
                   "CODIGODISPOSITIVO = 2"),
            25);
}

// A firmware version learnt meanwhile applies from the next upload: "h77" and older units are
// checked by time (a packet with interval 0 is always taken), newer ones by packet number.
TEST_F(Estatistico, VersaoDeFirmwareInformadaValeParaOProximoEnvio) {
  Iniciar();
  estatistico->AtualizarVersaoFW("N0000005", " h77 ");
  struct Caso {
    const char* serial;
    int64_t linhas;
  };
  for (Caso c : {Caso{"N0000003", 0}, Caso{"N0000005", 1}}) {
    std::vector<std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO>> v;
    v.push_back(Pacote(9, Gmt(11)));  // stored 5: out of sequence by number
    Enviar(c.serial, std::move(v));
    EXPECT_EQ(Contar(*banco, fmt::format("SELECT COUNT(*) FROM ESTATISTICOS_ZORO WHERE CODIGODISPOSITIVO = {}",
                                         c.serial[7] - '0')),
              c.linhas)
        << c.serial;
  }
  // The old firmware's row keeps the interval and no type.
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM ESTATISTICOS_ZORO WHERE CODIGODISPOSITIVO = 5 AND INTERVALO = 0 "
                   "AND TIPO IS NULL"),
            1);
}

// A partial packet at the GMT second of a stored final one is taken (also once the units were
// loaded again from the database); a second partial one at that second is not.
TEST_F(Estatistico, ParcialNoMesmoSegundoDoFinalArmazenadoEAceito) {
  Iniciar();
  std::vector<std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO>> v;
  v.push_back(Pacote(6, Gmt(11, 30, 0) + 0.4 / 86400, 1000, false));
  Enviar("N0000005", std::move(v));
  estatistico->AtualizarVeiculos();
  struct Caso {
    int id;
    bool parcial;
    int64_t linhas;
  };
  for (Caso c : {Caso{7, true, 2}, Caso{8, true, 2}}) {
    v.clear();
    v.push_back(Pacote(c.id, Gmt(11, 30, 0), 1000, c.parcial));
    Enviar("N0000005", std::move(v));
    EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO WHERE CODIGOVEICULO = 5"), c.linhas) << c.id;
  }
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM ESTATISTICOS_ZORO WHERE CODIGOVEICULO = 5 AND SEQUENCIAL = 7 AND "
                   "ESTATISTICO_PARCIAL = 'T'"),
            1);
}

// ------------------------------------------------------------------------------------------------
class EstatisticoOpTempoReal : public Estatistico {
protected:
  // Lines of the worker's log (its files are Windows-1252) that hold `texto`.
  int LinhasDoLog(const std::string& texto) {
    return teste_dbd::LinhasDoLog(pasta, "TProcessarEstatisticoOpTempoReal_", texto);
  }
};

// 4,500 pending rows: the pending row 700 fails once, so the rows since the commit at row 500
// stay pending; the next step follows at once (more than 4,000 rows) and takes those 200.
TEST_F(EstatisticoOpTempoReal, CommitsDe500EPassoSeguinteImediato) {
  Executar(*banco, "UPDATE EMPRESAS SET UTILIZA_OPERACAO_TEMPOREAL = 'T', CODIGO_OPERACAO_DESLOCAMENTO = 1");
  Executar(*banco, "UPDATE VEICULOS SET UTILIZA_OPERACAO_TEMPOREAL = 'T' WHERE CODIGO = 1");
  Executar(*banco, "INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (7, 2, 1)");
  Executar(*banco,
           "INSERT INTO VEICULOS_OPERACAO_REALIZADA (CODIGO_VEICULO, CODIGO_OPERACAO, DATA_HORA_INI, DATA_HORA_FIM, "
           "APAGADO) VALUES (1, 2, TIMESTAMP '2026-12-16 00:00:00', TIMESTAMP '2026-12-17 00:00:00', 'F')");
  // Vehicle 1's packets get the realised operation's link (7); vehicle 2 does not use real-time
  // operations: its pending rows go without an update.
  Executar(*banco,
           "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 4500) DO BEGIN "
           "INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT) VALUES "
           "(:I, IIF(:I <= 4000, 1, 2), 1, TIMESTAMP '2026-12-16 09:00:00', "
           "IIF(:I = 1, NULL, TIMESTAMP '2026-12-16 12:00:00')); "
           "INSERT INTO ESTAT_ZORO_OPTEMPOREAL (CODIGO, CODIGO_ESTATISTICOS_ZORO, TIPOINSERCAO) VALUES (:I, :I, 'T'); "
           "I = I + 1; END END");
  Executar(*banco, "CREATE SEQUENCE GEN_FALHA_TESTE");
  Executar(*banco, "CREATE EXCEPTION E_FALHA_TESTE 'falha de teste'");
  Executar(*banco,
           "CREATE TRIGGER BD_FALHA_TESTE FOR ESTAT_ZORO_OPTEMPOREAL BEFORE DELETE AS BEGIN "
           "IF (OLD.CODIGO = 700 AND GEN_ID(GEN_FALHA_TESTE, 1) = 1) THEN EXCEPTION E_FALHA_TESTE; END");
  // The trigger holds what its body uses, as the schema's triggers do: the store's role does not.
  Executar(*banco, "GRANT USAGE ON SEQUENCE GEN_FALHA_TESTE TO TRIGGER BD_FALHA_TESTE");
  Executar(*banco, "GRANT USAGE ON EXCEPTION E_FALHA_TESTE TO TRIGGER BD_FALHA_TESTE");

  // Only a wake-up runs a second step before an hour.
  auto w = std::make_shared<TProcessarEstatisticoOpTempoReal>(ctx, 3600000);
  w->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return Contar(*banco, "SELECT COUNT(*) FROM ESTAT_ZORO_OPTEMPOREAL") == 0; }, 60s));
  // The step commits its last rows before it records how many it took: the table can be empty
  // while the figure still holds the first step's 4,500.
  Aguardar([&] { return w->LinhasUltimoPasso() == 200; }, 5s);
  EXPECT_EQ(w->LinhasUltimoPasso(), 200);
  w->EncerrarThread();
  EXPECT_EQ(LinhasDoLog(" : TProcessarEstatisticoOpTempoReal - Apontamentos pendentes: 4500"), 1);
  EXPECT_EQ(LinhasDoLog(" : TProcessarEstatisticoOpTempoReal - Apontamentos pendentes: 200"), 1);
  EXPECT_EQ(LinhasDoLog("Telemetria pendente PK: 700"), 1);
  // The procedure is not in the schema: its failure is logged and the steps went on.
  EXPECT_GE(LinhasDoLog("REPROCESSAR_TELE"), 1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO WHERE CODIGOOPERACAO = 7"), 4000);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO WHERE CODIGOOPERACAO IS NULL"), 500);
}

// ------------------------------------------------------------------------------------------------
// Through the broker: an upload becomes rows, and a download request is obeyed only from the
// broker users of [ActiveMQ] UsuariosComandos.
class EstatisticoBroker : public GravadorComBroker<EstatisticoBroker> {
protected:
  void SetUp() override {
    PrepararBanco("dbd_estat_broker");
    PrepararCadastro(*banco);
    IniciarGravador();
    ASSERT_TRUE(Aguardar([&] {
      auto e = Registro().Estatistico();
      return e && e->VeiculosCarregados() == 100;
    }));
  }
  // The first message of function `funcao` on `par` within `limite`.
  static std::optional<nlohmann::json> Resposta(plataforma::stomp::ClienteStomp& par, const std::string& funcao,
                                                std::chrono::milliseconds limite) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (std::chrono::steady_clock::now() < fim)
      if (auto q = par.Receber(200ms); q && q->Cabecalho("Funcao") == funcao) return nlohmann::json::parse(q->Corpo);
    return std::nullopt;
  }
  int LinhasDoLog(const std::string& texto) { return teste_dbd::LinhasDoLog(pasta, "LogServidorDB_", texto); }
};

TEST_F(EstatisticoBroker, PedidoDeBaixaDeQuemNaoTemDireitoNaoFazNadaEOGravadorContinua) {
  auto dbc = Par("DBClient", "norvale");
  auto intruso = Par("AtualizadorFirmware", "supervisao");
  const std::string pedido =
      R"({"NumeroSerie":"N0000004","IdentificadorDispositivo":"00","IdentificadorTecnologia":"10",)"
      R"("Descricao":"Baixa Telemetria - Firmware"})";
  Pedir(*intruso, "AtualizadorFirmware", "InserirComandoEstatistico", pedido);
  ASSERT_TRUE(Aguardar([&] { return LinhasDoLog("recusada: usuário do ActiveMQ [supervisao] não autorizado") == 1; }));
  EXPECT_FALSE(Resposta(*intruso, "InserirComandoEstatistico", 2s));
  EXPECT_FALSE(Resposta(*dbc, "EnviarComandosDispositivo", 1s));
  EXPECT_EQ(Contar(*banco, "SELECT GEN_ID(GEN_COMANDOS_DISPOSITIVOS, 0) FROM RDB$DATABASE"), 0);

  // The store carries on: the same request from a server program is answered with its code (a
  // command key, whole past 2^31) and builds the download command; an upload through the broker
  // becomes a row.
  Executar(*banco, "ALTER SEQUENCE GEN_COMANDOS_DISPOSITIVOS RESTART WITH 3000000000");
  auto avl = Par("AvlQuorel", "norvale");
  Pedir(*avl, "AvlQuorel", "InserirComandoEstatistico", pedido);
  auto r = Resposta(*avl, "InserirComandoEstatistico", 15s);
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["NumeroSerie"], "N0000004");
  EXPECT_GE((*r)["Resultado"].get<int64_t>(), 3000000000);
  auto cmd = Resposta(*dbc, "EnviarComandosDispositivo", 15s);
  ASSERT_TRUE(cmd);
  EXPECT_NE(cmd->dump().find("Versao=h77DataInicial=01/01/2000 00:00:00"), std::string::npos) << cmd->dump();
  Pedir(*avl, "AvlQuorel", "InformarDadosEstatisticos",
        R"({"NumeroSerie":"N0000001","IdentificadorDispositivo":"00","Tecnologia":"10","TipoBaixa":0,)"
        R"("Estatistico":[{"IDPacote":6,"Versao":8,"DataHora":46372.375,"DataHoraGMT":46372.5,)"
        R"("HodometroAcumulado":5000,"TempoFaixaVelocidade":{"TempoFaixaVelocidade2":12}}]})");
  EXPECT_TRUE(Aguardar([&] {
    return Contar(*banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO_FAIXAVEL WHERE FAIXAVELOCIDADE2 = 12") == 1;
  }));
  EXPECT_EQ(LinhasDoLog("recusada"), 1);
}

// A unit's backlog of uploads delivered at once, the first one long (its handler reads it for
// longer than the short ones after it take), with another unit's uploads among them: each unit's
// uploads reach the worker in their order, so each follows the packet before it and all are stored.
TEST_F(EstatisticoBroker, RajadaDeEnviosDeUmaUnidadeNaOrdemDeEntrega) {
  auto avl = Par("AvlQuorel", "norvale");
  auto envio = [&](const std::string& ns, int primeiro, int quantos) {
    nlohmann::json pacotes = nlohmann::json::array();
    for (int i = 0; i < quantos; ++i) {
      const int n = primeiro + i;
      pacotes.push_back({{"IDPacote", n},
                         {"Versao", 8},
                         {"DataHora", Gmt(11) - 3.0 / 24 + n / 86400.0},
                         {"DataHoraGMT", Gmt(11) + n / 86400.0},
                         {"HodometroAcumulado", 1000 + n},
                         {"TempoMovimento", 1},
                         {"Tipo", 1}});
    }
    Pedir(*avl, "AvlQuorel", "InformarDadosEstatisticos",
          nlohmann::json{{"NumeroSerie", ns},
                         {"IdentificadorDispositivo", "00"},
                         {"Tecnologia", "10"},
                         {"TipoBaixa", 0},
                         {"Estatistico", pacotes}}
              .dump());
  };
  constexpr int kLongo = 1000, kCurtos = 8;  // packet numbers of format 8 stop at 1023
  envio("N0000001", 6, kLongo);
  for (int k = 0; k < kCurtos; ++k) {
    envio("N0000001", 6 + kLongo + k, 1);
    envio("N0000002", 6 + k, 1);
  }
  auto ultimo = [&](int dispositivo) {
    return Contar(*banco,
                  "SELECT ULTIMO_PACOTE_ESTATISTICO FROM DISPOSITIVOS_INFO_ESTATISTICOS WHERE CODIGODISPOSITIVO = " +
                      std::to_string(dispositivo));
  };
  ASSERT_TRUE(Aguardar([&] { return ultimo(1) == 5 + kLongo + kCurtos && ultimo(2) == 5 + kCurtos; }, 60s))
      << ultimo(1) << " " << ultimo(2);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO WHERE CODIGODISPOSITIVO = 1"), kLongo + kCurtos);
}

// A queue that holds a commit's worth of packets is written at once, whatever the number of uploads
// that carry them: 63 uploads of 8 packets do not wait for the worker's next look (a minute here).
TEST_F(Estatistico, FilaComPacotesDeUmCommitNaoEsperaAProximaVolta) {
  Iniciar();
  estatistico->EncerrarThread();
  estatistico = std::make_shared<TProcessarEstatistico>(ctx, 60000);
  estatistico->DefinirVerificarReplicado([](const std::string&) { return false; });
  estatistico->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return estatistico->VeiculosCarregados() == 100; }));
  constexpr int kEnvios = 63, kPacotes = 8;  // 504 packets
  for (int u = 1; u <= kEnvios; ++u) {
    DBDispositivos_Intf::ListaEstatisticosZORO lista;
    for (int k = 0; k < kPacotes; ++k) lista.Add(Pacote(6 + k, Gmt(11, k)));
    estatistico->AdicionarEstatistico(lista, fmt::format("N{:07}", u), DBDispositivos_Intf::TTipoBaixa_BaixaOk, "10",
                                      "00");
  }
  EXPECT_TRUE(Aguardar([&] { return estatistico->EnviosTratados() >= static_cast<uint64_t>(kEnvios); }, 10s));
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO"), kEnvios * kPacotes);
}

}  // namespace
