// Events/s of the store's card-reader and passenger-counter roads: "InserirEventoRFID",
// "MifareInserirAlarme" and "APCInserirEventos" batches (U units x E events, one batch per unit
// per round) published on a private ActiveMQ until every event is committed through the Firebird
// server; beside each, in the same run and on the same database, the layer's plain insert of the
// same rows (one prepared INSERT per row, keys known, one transaction).
//
// Then the vehicle lookup of a batch: the time a worker takes to find a unit among 100 and among
// 10,000 units (the list is a hash map by serial).
//
// Then the driver lists: building one company's batch of D drivers and an "ELR" for it, against
// the time of the same queries run alone.
#include <asio/post.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/comum/logs_bancada.h"
#include "bench/dbdispositivos/suporte_bench.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/bd/banco.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uListaMotoristasDispositivos.h"
#include "servidores/dbdispositivos/uProcessarAPC.h"
#include "servidores/dbdispositivos/uProcessarMifare.h"
#include "servidores/dbdispositivos/uProcessarPerifericos.h"
#include "servidores/dbdispositivos/uProcessarRFID.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/laco_principal.h"

using namespace std::chrono_literals;
using namespace plataforma::bd;
using Relogio = std::chrono::steady_clock;

namespace {

using namespace bench_dbd;

struct TTipo {
  const char* Nome;     // switch of [HABILITADO]
  const char* Funcao;   // broker function
  int TipoDispositivo;  // seeded device type of the peripheral
  const char* Info;     // packet counter table and column
  const char* ColunaInfo;
  int Base;  // first device code of the peripherals
};

const TTipo kTipos[] = {
    {"RFID", "InserirEventoRFID", 5, "DISPOSITIVOS_INFO_RFID", "ULTIMO_PACOTE_RFID", 100000},
    {"Mifare", "MifareInserirAlarme", 8, "DISPOSITIVOS_INFO_MIFARE", "ULTIMO_PACOTE_MIFARE", 200000},
    {"APC", "APCInserirEventos", 7, "DISPOSITIVOS_INFO_APC", "ULTIMO_PACOTE_APC", 300000},
};

// Units 1..n each carry one peripheral of every kind, with its packet counter at 0.
void PrepararUnidades(TBancoDados& banco, int n) {
  AcrescentarUnidades(banco, n);
  Executar(banco, "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (1, 'CG', 1, 'F')");
  Executar(banco, "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 1");
  Executar(banco, "UPDATE DISPOSITIVOS SET HODOMETROCALIBRADO = 1");
  Executar(banco,
           "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, IDENTIFICAO) VALUES "
           "(51, 1, 'FATOR K', '$51')");
  for (const auto& t : kTipos) {
    Executar(banco,
             fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= {}) DO BEGIN "
                         "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES "
                         "({} + :I, 'P' || ({} + :I), {}, 'F'); "
                         "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, "
                         "CODIGOAVLS) VALUES ({} + :I, :I, {} + :I, 'F', :I); "
                         "INSERT INTO {} (CODIGODISPOSITIVO, {}) VALUES (:I, 0); I = I + 1; END END",
                         n, t.Base, t.Base, t.TipoDispositivo, t.Base, t.Base, t.Info, t.ColunaInfo));
  }
  Executar(banco,
           "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) SELECT CODIGO, "
           "CODIGO, '28', 1 FROM VEICULOS");
}

double Gmt(int rodada, int e) { return 46100.0 + rodada + e / 86400.0; }

std::string Corpo(const TTipo& t, int unidade, int rodada, int eventos) {
  std::string lista;
  for (int e = 0; e < eventos; ++e) {
    const int serial = rodada * eventos + e + 1;
    if (std::string(t.Nome) == "APC")
      lista += fmt::format(R"({}{{"DataHora":{},"DataHoraGMT":{},"Hodometro":{},"Horimetro":5,"Latitude":-23550000,)"
                           R"("Longitude":-46630000,"Motorista":"","QtdePessoas":2,"Serial_Sincronizacao":{},)"
                           R"("Informacoes_Dinamicas":[{{"Porta":"1","QtdeEntrada":1,"QtdeSaida":0}}]}})",
                           e ? "," : "", Gmt(rodada, e) - 0.125, Gmt(rodada, e), 100000 + e, serial);
    else
      lista += fmt::format(R"({}{{"DataHora":{},"DataHoraGMT":{},"Latitude":-23550000,"Longitude":-46630000,)"
                           R"("Motorista":"","Serial_Sincronizacao":{},"Sincronizador_Evento":{},)"
                           R"("Informacoes_Dinamicas":["T{}"]}})",
                           e ? "," : "", Gmt(rodada, e) - 0.125, Gmt(rodada, e), serial, e, e);
  }
  return fmt::format(R"({{"NumeroSerie":"N{:07}","Tecnologia":"10","IdentificadorDispositivo":"13",)"
                     R"("TipoBaixa":false,"InformacaoAdicional":"","{}":[{}]}})",
                     unidade, std::string(t.Nome) == "APC" ? "ListaEventos" : "ListaAlarmes", lista);
}

// The layer's plain insert of the same rows: one prepared INSERT per event and per text or door,
// the packet counter once per unit, one transaction. Events/s.
double InsercaoCrua(TBancoDados& banco, const TTipo& t, int unidades, int eventos, int64_t chave) {
  const bool apc = std::string(t.Nome) == "APC";
  TTransacao tr(banco);
  TComando ev(tr, apc ? "INSERT INTO APC_EVENTOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, ID_PACOTE, DATAHORA, "
                        "DATAHORA_GMT, LATITUDE, LONGITUDE, MOTORISTA, HODOMETRO, HODOMETRO_BK, HORIMETRO, "
                        "TOTALPESSOAS, HODOMETRO_SOBRA) VALUES (:C, :V, :D, :P, :DH, :DG, :LA, :LO, NULL, :H, NULL, 5, "
                        "2, :S)"
                      : "INSERT INTO RFID_EVENTOS (CODIGO, CODIGOVEICULO, CODIGO_DISPOSITIVO, CODIGO_ZORO, MOTORISTA, "
                        "DATAHORA, DATAHORA_GMT, LONGITUDE, LATITUDE, SINCRONIZADOR_EVENTO, ID_PACOTE, ORIGEM) VALUES "
                        "(:C, :V, :D, :Z, NULL, :DH, :DG, :LO, :LA, :SE, :P, '13')");
  TComando inf(tr, apc ? "INSERT INTO APC_EVENTOS_INF_DIN (CODIGO_APC_EVENTOS, PORTA, QTDEENTRADA, QTDESAIDA) VALUES "
                         "(:C, 1, 1, 0)"
                       : "INSERT INTO RFID_EVENTOS_INF_DIN (CODIGO_RFID_EVENTOS, INFORMACAO) VALUES (:C, :I)");
  TComando pac(tr,
               fmt::format("UPDATE {} SET {} = {} WHERE CODIGODISPOSITIVO = :D", t.Info, t.ColunaInfo, t.ColunaInfo));
  const auto inicio = Relogio::now();
  for (int u = 1; u <= unidades; ++u) {
    for (int e = 0; e < eventos; ++e, ++chave) {
      ev.LimparParametros();
      ev.SetInt64("C", chave);
      ev.SetInteger("V", u);
      ev.SetInteger("D", apc ? u : t.Base + u);
      if (!apc) ev.SetInt64("Z", u);
      ev.SetInteger("P", e + 1);
      ev.SetDateTime("DH", Gmt(900, e) - 0.125);
      ev.SetDateTime("DG", Gmt(900, e));
      ev.SetInteger("LA", -23550000);
      ev.SetInteger("LO", -46630000);
      if (apc) {
        ev.SetInteger("H", 100);
        ev.SetInteger("S", e);
      } else {
        ev.SetInteger("SE", e);
      }
      ev.Executar();
      inf.LimparParametros();
      inf.SetInt64("C", chave);
      if (!apc) inf.SetString("I", fmt::format("T{}", e));
      inf.Executar();
    }
    pac.SetInteger("D", u);
    pac.Executar();
  }
  tr.Commit();
  return static_cast<double>(unidades) * eventos / std::chrono::duration<double>(Relogio::now() - inicio).count();
}

int Argumento(int argc, char** argv, const std::string& nome, int padrao) {
  for (int i = 1; i + 1 < argc; i += 2)
    if (argv[i] == nome) return std::stoi(argv[i + 1]);
  return padrao;
}

// Lookups/s of a worker's list holding `n` units (the accessor tests use: map find and a copy).
double Buscas(dbd::TProcessarPeriferico& w, int n) {
  std::vector<std::string> series;
  for (int u = 1; u <= n; ++u) series.push_back(fmt::format("N{:07}", u));
  const int total = 200000;
  size_t achados = 0;
  const auto inicio = Relogio::now();
  for (int i = 0; i < total; ++i) achados += w.Veiculo(series[static_cast<size_t>(i * 7919) % series.size()]) ? 1 : 0;
  const double s = std::chrono::duration<double>(Relogio::now() - inicio).count();
  if (achados != static_cast<size_t>(total)) std::fprintf(stderr, "lookups: %zu of %d found\n", achados, total);
  return total / s;
}

// Nanoseconds of one lookup as a batch meets it: between two batches the worker's database work
// has evicted the processor caches, so each lookup here follows a walk over 16 MB.
double BuscaPorLote(dbd::TProcessarPeriferico& w, int n) {
  static std::vector<char> lixo(16 << 20, 1);
  std::vector<std::string> series;
  for (int u = 1; u <= n; ++u) series.push_back(fmt::format("N{:07}", u));
  const int total = 2000;
  double ns = 0;
  long soma = 0;
  for (int i = 0; i < total; ++i) {
    for (size_t k = 0; k < lixo.size(); k += 64) soma += ++lixo[k];
    const auto& serie = series[static_cast<size_t>(i * 7919) % series.size()];
    const auto inicio = Relogio::now();
    soma += w.Veiculo(serie) ? 1 : 0;
    ns += std::chrono::duration<double, std::nano>(Relogio::now() - inicio).count();
  }
  if (soma == 42) std::printf(" ");
  return ns / total;
}

}  // namespace

int main(int argc, char** argv) {
  const int unidades = Argumento(argc, argv, "--unidades", 1000), eventos = Argumento(argc, argv, "--eventos", 50),
            rodadas = Argumento(argc, argv, "--rodadas", 3), motoristas = Argumento(argc, argv, "--motoristas", 20000);
  DBDispositivos_Intf::Registrar();
  ServidorDataBase_Intf::Registrar();
  TipoGeoReferenciamento_Intf::Registrar();
  teste::BrokerPrivado broker("bench_perifericos");
  const auto pasta = teste::PastaTemporaria("bench_perifericos");
  const auto arquivo = teste::NovoBancoServidor("bench_perifericos");
  if (std::system(("'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() +
                   "' seed '127.0.0.1:" + arquivo.string() + "' >/dev/null 2>&1")
                      .c_str()) != 0) {
    std::fprintf(stderr, "seeding %s failed\n", arquivo.c_str());
    return 1;
  }
  const std::string texto = teste::TextoConexaoTcp(arquivo);
  dbd::TConfigBanco cb;
  cb.TextoConexao = texto;
  auto banco = dbd::CriarDatabase(cb, nullptr);
  PrepararUnidades(*banco, unidades);
  PrepararPasta(pasta, texto, broker.ArquivoCredenciais(), broker.Porta());
  {
    plataforma::config::ArquivoIni hab(pasta / "ConfigNorvaleServers.dat");
    for (const auto& t : kTipos) hab.GravarTexto("HABILITADO", t.Nome, "T");
    hab.Salvar();
  }
  const auto cred = broker.Credenciais();
  teste::LacoPrincipal laco;
  auto& reg = dbd::Perifericos();
  auto carregados = [&] {
    for (std::shared_ptr<dbd::TProcessarPeriferico> w : {std::shared_ptr<dbd::TProcessarPeriferico>(reg.RFID()),
                                                         std::shared_ptr<dbd::TProcessarPeriferico>(reg.Mifare()),
                                                         std::shared_ptr<dbd::TProcessarPeriferico>(reg.APC())})
      if (!w || w->VeiculosEmCache() != static_cast<size_t>(unidades)) return false;
    return true;
  };
  auto dm = IniciarGravador(laco, pasta, carregados);
  if (!carregados()) {
    std::fprintf(stderr, "the peripheral workers did not load %d units\n", unidades);
    return 1;
  }
  TNorvaleLogger logRemetente;
  bancada::LogDeBancada(logRemetente);
  TConfigServidoresStomp remetente;
  remetente.Ip = "127.0.0.1";
  remetente.Porta = broker.Porta();
  remetente.Aplicacao = "AvlQuorel";
  remetente.Login = cred.login;
  remetente.Senha = cred.senha;
  remetente.LogEscritor = &logRemetente;
  TOpcoesGerente og;
  og.LimiteFila = static_cast<size_t>(unidades) + 1000;
  TGerenteComunicacao gerente(og);
  gerente.IniciarGerenciamentoEscrita(remetente);
  std::this_thread::sleep_for(1s);

  const int64_t porRodada = static_cast<int64_t>(unidades) * eventos;
  std::printf("%d units x %d events per batch, %d rounds (after one unmeasured); events/s\n", unidades, eventos,
              rodadas);
  int64_t chave = 9000000000LL;
  for (const auto& t : kTipos) {
    std::shared_ptr<dbd::TProcessarPeriferico> w =
        std::string(t.Nome) == "RFID"     ? std::shared_ptr<dbd::TProcessarPeriferico>(reg.RFID())
        : std::string(t.Nome) == "Mifare" ? std::shared_ptr<dbd::TProcessarPeriferico>(reg.Mifare())
                                          : std::shared_ptr<dbd::TProcessarPeriferico>(reg.APC());
    std::vector<double> loja, crua;
    for (int rodada = 0; rodada <= rodadas; ++rodada) {
      std::vector<std::string> corpos;
      for (int u = 1; u <= unidades; ++u) corpos.push_back(Corpo(t, u, rodada, eventos));
      const uint64_t antes = w->EventosGravados();
      const auto inicio = Relogio::now();
      for (auto& c : corpos)
        for (;;) {
          try {
            gerente.EnviarMensagemServidores("", "DBDispositivos", t.Funcao, c);
            break;
          } catch (const std::exception&) {
            std::this_thread::sleep_for(5ms);
          }
        }
      const auto limite = Relogio::now() + 600s;
      while (w->EventosGravados() - antes < static_cast<uint64_t>(porRodada) && Relogio::now() < limite)
        std::this_thread::sleep_for(10ms);
      const double total = std::chrono::duration<double>(Relogio::now() - inicio).count();
      if (w->EventosGravados() - antes < static_cast<uint64_t>(porRodada)) {
        std::fprintf(stderr, "%s round %d: only %llu of %lld events committed\n", t.Nome, rodada,
                     static_cast<unsigned long long>(w->EventosGravados() - antes), static_cast<long long>(porRodada));
        return 1;
      }
      if (rodada > 0) {
        loja.push_back(porRodada / total);
        crua.push_back(InsercaoCrua(*banco, t, unidades, eventos, chave));
        chave += porRodada;
      }
    }
    std::printf("%-6s store median %.0f [%s]  raw insert median %.0f [%s]  store/raw %.2f\n", t.Nome, Mediana(loja),
                Lista(loja).c_str(), Mediana(crua), Lista(crua).c_str(), Mediana(loja) / Mediana(crua));
  }
  gerente.Encerrar();
  laco.Executar([&] { dm->Parar(); });
  dm.reset();

  // Lookups: a worker's list of 100 units, then of 10,000.
  {
    dbd::TContextoProcessar ctx;
    ctx.Banco = cb;
    TNorvaleLogger logPrincipal;
    bancada::LogDeBancada(logPrincipal);
    ctx.LogPrincipal = &logPrincipal;
    std::vector<double> poucos, muitos, frioPoucos, frioMuitos;
    for (int n : {100, 10000}) {
      if (n > unidades)
        Executar(*banco,
                 fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = {}; BEGIN WHILE (I <= {}) DO BEGIN "
                             "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES "
                             "(:I, 'N' || LPAD(:I, 7, '0'), 1, 'F'); "
                             "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, APAGADO) "
                             "VALUES (:I, 'BENCH', 'NVB' || LPAD(:I, 5, '0'), 1, 1, 'F'); I = I + 1; END END",
                             std::max(unidades, 100) + 1, n));
      Executar(*banco, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = {}; BEGIN WHILE (I <= {}) DO BEGIN "
                                   "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) "
                                   "VALUES (100000 + :I, 'P' || (100000 + :I), 5, 'F'); "
                                   "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                                   "REMOVIDO, CODIGOAVLS) VALUES (100000 + :I, :I, 100000 + :I, 'F', :I); "
                                   "INSERT INTO DISPOSITIVOS_INFO_RFID (CODIGODISPOSITIVO, ULTIMO_PACOTE_RFID) VALUES "
                                   "(:I, 0); I = I + 1; END END",
                                   unidades + 1, n));
      auto w = std::make_shared<dbd::TProcessarRFID>(ctx, 0);
      w->DefinirSqlVeiculos(fmt::format(
          "SELECT VD.CODIGOAVLS, D_AVL.NUMERO_SERIE, VD.CODIGOVEICULO, VD.CODIGODISPOSITIVO, NULL, 0, 0, 0, '13', 5, "
          "'', 0, 1 FROM VEICULOS_DISPOSITIVOS VD JOIN DISPOSITIVOS D_AVL ON D_AVL.CODIGO = VD.CODIGOAVLS WHERE "
          "VD.CODIGODISPOSITIVO > 100000 AND VD.CODIGODISPOSITIVO < 200000 AND VD.CODIGOAVLS <= {}",
          n));
      w->Iniciar();
      const auto prazo = Relogio::now() + 120s;
      while (w->VeiculosEmCache() != static_cast<size_t>(n) && Relogio::now() < prazo)
        std::this_thread::sleep_for(20ms);
      for (int r = 0; r < 5; ++r) (n == 100 ? poucos : muitos).push_back(Buscas(*w, n));
      for (int r = 0; r < 5; ++r) (n == 100 ? frioPoucos : frioMuitos).push_back(BuscaPorLote(*w, n));
      w->EncerrarThread();
    }
    std::printf("lookups/s: 100 units median %.0f [%s]  10,000 units median %.0f [%s]  10,000/100 %.2f\n",
                Mediana(poucos), Lista(poucos).c_str(), Mediana(muitos), Lista(muitos).c_str(),
                Mediana(muitos) / Mediana(poucos));
    std::printf(
        "one lookup per batch (caches cold), ns: 100 units median %.0f [%s]  10,000 units median %.0f [%s]  "
        "10,000/100 %.2f\n",
        Mediana(frioPoucos), Lista(frioPoucos).c_str(), Mediana(frioMuitos), Lista(frioMuitos).c_str(),
        Mediana(frioMuitos) / Mediana(frioPoucos));
  }

  // Driver lists: one company's batch of `motoristas` drivers and an "ELR" for it.
  {
    Executar(*banco,
             "UPDATE EMPRESAS SET CODIGO_TABVERTICAL_MOT_RFID = 501, CODIGO_TABVERTICAL_MOT_STATUS = 502, "
             "CODIGO_TABVERTICAL_MOT_APAGADO = 503, LOTE_RFID = 0 WHERE CODIGO = 1");
    Executar(*banco, "UPDATE EMPRESAS SET CODIGO_TABVERTICAL_MOT_RFID = NULL WHERE CODIGO <> 1");
    Executar(*banco, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= {}) DO BEGIN "
                                 "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_CAMPO, VALOR_STRING) "
                                 "VALUES (:I * 10 + 1, :I, 501, 'C' || LPAD(:I, 8, '0')); "
                                 "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_CAMPO, VALOR_STRING) "
                                 "VALUES (:I * 10 + 2, :I, 502, 'I'); "
                                 "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_CAMPO, VALOR_STRING) "
                                 "VALUES (:I * 10 + 3, :I, 503, 'F'); I = I + 1; END END",
                                 motoristas));
    dbd::TContextoProcessar ctx;
    ctx.Banco = cb;
    TNorvaleLogger logPrincipal;
    bancada::LogDeBancada(logPrincipal);
    ctx.LogPrincipal = &logPrincipal;
    // The queries alone: the pending changes, then the whole list.
    const auto q0 = Relogio::now();
    {
      TTransacao t(*banco);
      TComando q(t,
                 "SELECT R.CODIGO, S.CODIGO, S.VALOR_STRING FROM EMPRESAS E JOIN TAB_VERT_REPOSITORIO S ON "
                 "S.CODIGO_CAMPO = E.CODIGO_TABVERTICAL_MOT_STATUS AND S.VALOR_STRING <> 'T' JOIN "
                 "TAB_VERT_REPOSITORIO R ON R.CODIGO_GRUPO = S.CODIGO_GRUPO AND R.CODIGO_CAMPO = "
                 "E.CODIGO_TABVERTICAL_MOT_RFID WHERE E.CODIGO = 1 ORDER BY S.CODIGO");
      q.Executar();
      while (q.Proximo()) {
      }
      TComando l(t,
                 "SELECT R.VALOR_STRING, E.LOTE_RFID FROM EMPRESAS E JOIN TAB_VERT_REPOSITORIO R ON R.CODIGO_CAMPO "
                 "= E.CODIGO_TABVERTICAL_MOT_RFID JOIN TAB_VERT_REPOSITORIO A ON A.CODIGO_GRUPO = R.CODIGO_GRUPO "
                 "AND A.CODIGO_CAMPO = E.CODIGO_TABVERTICAL_MOT_APAGADO AND A.VALOR_STRING = 'F' WHERE E.CODIGO = "
                 "1 AND R.VALOR_STRING IS NOT NULL AND R.VALOR_STRING <> '' ORDER BY 1");
      l.Executar();
      while (l.Proximo()) {
      }
      t.Rollback();
    }
    const double consultas = std::chrono::duration<double>(Relogio::now() - q0).count();
    auto w = std::make_shared<dbd::TListaMotoristasDispositivos>(ctx, 50);
    std::mutex m;
    size_t tamanho = 0;
    w->DefinirSaidaComandos([&](const DBDispositivos_Intf::TEnvioComandos& c) {
      std::lock_guard g(m);
      tamanho = c.VersaoFW.size();
    });
    const auto inicio = Relogio::now();
    w->Iniciar();
    while (w->Passagens() < 1) std::this_thread::sleep_for(5ms);
    const double lote = std::chrono::duration<double>(Relogio::now() - inicio).count();
    dbd::TVeiculoPeriferico v;
    v.NumeroSerie = "N0000001";
    v.CodigoDispositivo = 1;
    v.CodigoEmpresa = 1;
    v.Tipo = "RFID";
    const auto i2 = Relogio::now();
    w->ValidarEnvioLote(v, 0, {});
    while (w->Validacoes() < 1) std::this_thread::sleep_for(1ms);
    const double elr = std::chrono::duration<double>(Relogio::now() - i2).count();
    w->EncerrarThread();
    std::printf(
        "driver lists, %d drivers: batch built in %.2f s, ELR (%zu bytes of badges) in %.2f s; the two "
        "queries alone %.2f s\n",
        motoristas, lote, tamanho, elr, consultas);
  }
  plataforma::config::DefinirPastaPrograma({});
  return 0;
}
