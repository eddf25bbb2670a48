// Alarms/s of the device-data store's version-2 alarm road: "InserirBaixaAlarmes" downloads
// (U units x A alarms x T dynamic texts, one download per unit per round) published on a private
// ActiveMQ until every alarm is committed in ALARMES_TEMPOREAL (and its texts in
// ALARMES_TEMPOREAL_INF_DIN) through the Firebird server; beside it, in the same run and on the
// same database, the layer's raw multi-row insert of the same rows (EXECUTE BLOCK, keys known
// beforehand, one transaction). And, in the same run on the store's own alarm worker, the
// hand-over of the same downloads (each with its message's completion token, acknowledged after
// the commit) through the registry's rule (a worker being made again is waited for, a switched-off
// one counted) beside the landed direct hand-over to the worker.
#include <asio/post.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "bench/comum/logs_bancada.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "componentes/Utils/uTradutorMQ.h"
#include "plataforma/json/leitor.h"
#include "plataforma/bd/banco.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/dbdispositivos/uProcessarAlarmes.h"
#include "bench/dbdispositivos/suporte_bench.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/laco_principal.h"

using namespace std::chrono_literals;
using namespace plataforma::bd;
using Relogio = std::chrono::steady_clock;

namespace {

using namespace bench_dbd;

// Units 101..n beside the demonstration fleet's 100, and what the alarm worker needs of each: a
// packet counter row (packet 0 stored), the '$51' calibration item and a configuration group.
void PrepararUnidades(TBancoDados& banco, int n) {
  AcrescentarUnidades(banco, n);
  Executar(banco, "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (1, 'CG', 1, 'F')");
  Executar(banco, "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 1");
  // Units that send metres: no odometer-failure rows, so that store and raw write the same rows.
  Executar(banco, "UPDATE DISPOSITIVOS SET HODOMETROCALIBRADO = 1");
  Executar(banco,
           "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, IDENTIFICAO) VALUES (51, 1, "
           "'FATOR K', '$51')");
  Executar(banco,
           "INSERT INTO DISPOSITIVOS_INFO_ALARMES (CODIGODISPOSITIVO, ULTIMO_PACOTE_ALARME, "
           "DATAHORA_ULTIMO_PACOTE_ALARME) SELECT CODIGO, 0, TIMESTAMP '2026-01-01 00:00:00' FROM DISPOSITIVOS");
}

// The alarm's GMT time in round r (days since 1899-12-30): after the stored date, a second apart.
double Gmt(int rodada, int alarme) { return 46100.0 + rodada + alarme / 86400.0; }

std::string Corpo(int unidade, int rodada, int alarmes, int textos) {
  std::string lista;
  for (int a = 0; a < alarmes; ++a) {
    std::string din;
    for (int t = 0; t < textos; ++t) din += fmt::format("{}\"{}\"", t ? "," : "", 100 + a * textos + t);
    const double gmt = Gmt(rodada, a);
    lista +=
        fmt::format(R"({}{{"DataHora":{},"DataHoraGMT":{},"Evento":{},"Hodometro":"{}","Horimetro":"{}",)"
                    R"("Informacoes_Dinamicas":[{}],"Latitude":{},"Longitude":{},"Motorista":"","Nivel_Celular":20,)"
                    R"("Precisao_GPS":9,"Serial_Sincronizacao":{},"Sincronizador_Evento":{},"Velocidade":{}}})",
                    a ? "," : "", gmt - 0.125, gmt, a % 60, 1000000 + a, 500 + a, din, -23550000 - a, -46630000 + a,
                    rodada + 1, a, a % 120);
  }
  return fmt::format(R"({{"NumeroSerie":"N{:07}","Tecnologia":"10","IdentificadorDispositivo":"00",)"
                     R"("TipoBaixa":false,"InformacaoAdicional":"","ListaAlarmes":[{}]}})",
                     unidade, lista);
}

// The layer's raw multi-row insert of the same rows: keys known, EXECUTE BLOCK of 32 alarms and
// of 128 texts (the shapes the store uses), one transaction. Alarms/s.
double InsercaoCrua(TBancoDados& banco, int unidades, int alarmes, int textos, int64_t chaveInicial) {
  constexpr int kA = 32, kT = 128, kCamposA = 18;
  const char* colunas =
      "CODIGO, IDENTIFICADOR_TECNOLOGIA, IDENTIFICADOR_EVENTO, IDENTIFICADOR_DISPOSITIVO, NUMERO_SERIE, DATAHORA, "
      "DATAHORA_GMT, LONGITUDE, LATITUDE, VELOCIDADE, SINALGPS, MOTORISTA, HODOMETRO, HODOMETRO_BK, HORIMETRO, "
      "SINCRONIZADOR_EVENTO, TEMPO_VALIDACAO, HODOMETRO_SOBRA";
  const char* tipos[kCamposA] = {"BIGINT",    "VARCHAR(10)",      "VARCHAR(10)", "VARCHAR(10)", "VARCHAR(64)",
                                 "TIMESTAMP", "TIMESTAMP",        "INTEGER",     "INTEGER",     "INTEGER",
                                 "INTEGER",   "VARCHAR(64)",      "INTEGER",     "INTEGER",     "INTEGER",
                                 "INTEGER",   "DOUBLE PRECISION", "INTEGER"};
  auto bloco = [&](int n, bool alarme) {
    const int campos = alarme ? kCamposA : 2;
    std::string cab = "EXECUTE BLOCK (", corpo;
    for (int r = 0; r < n; ++r) {
      std::string v;
      for (int c = 0; c < campos; ++c) {
        cab += fmt::format("{}C{}_{} {} = :C{}_{}", (r || c) ? ", " : "", c, r,
                           alarme ? tipos[c] : (c ? "VARCHAR(250)" : "BIGINT"), c, r);
        v += fmt::format("{}:C{}_{}", c ? ", " : "", c, r);
      }
      corpo += alarme ? fmt::format("INSERT INTO ALARMES_TEMPOREAL ({}) VALUES ({});\n", colunas, v)
                      : fmt::format(
                            "INSERT INTO ALARMES_TEMPOREAL_INF_DIN (CODIGO_ALARMES_TEMPOREAL, INFORMACAO) "
                            "VALUES ({});\n",
                            v);
    }
    return cab + ") AS BEGIN\n" + corpo + "END";
  };
  TTransacao t(banco);
  TComando ca(t, bloco(kA, true)), ct(t, bloco(kT, false));
  std::vector<TParametro> pa, pt;
  for (int r = 0; r < kA; ++r)
    for (int c = 0; c < kCamposA; ++c) pa.push_back(ca.Parametro(fmt::format("C{}_{}", c, r)));
  for (int r = 0; r < kT; ++r)
    for (int c = 0; c < 2; ++c) pt.push_back(ct.Parametro(fmt::format("C{}_{}", c, r)));
  const int64_t total = static_cast<int64_t>(unidades) * alarmes;
  std::vector<std::string> textosDe(static_cast<size_t>(alarmes) * textos);
  for (size_t i = 0; i < textosDe.size(); ++i) textosDe[i] = std::to_string(100 + i);
  const auto inicio = Relogio::now();
  int linhaA = 0, linhaT = 0;
  for (int64_t k = 0; k < total; ++k) {
    const int u = static_cast<int>(k / alarmes) + 1, a = static_cast<int>(k % alarmes);
    const int64_t chave = chaveInicial + k;
    const TParametro* p = &pa[static_cast<size_t>(linhaA) * kCamposA];
    const double gmt = Gmt(900, a);
    ca.SetInt64(p[0], chave);
    ca.SetString(p[1], "10");
    ca.SetString(p[2], fmt::format("{:02d}", a % 60));
    ca.SetString(p[3], "00");
    ca.SetString(p[4], fmt::format("N{:07}", u));
    ca.SetDateTime(p[5], gmt - 0.125);
    ca.SetDateTime(p[6], gmt);
    ca.SetInteger(p[7], -46630000 + a);
    ca.SetInteger(p[8], -23550000 - a);
    ca.SetInteger(p[9], a % 120);
    ca.SetInteger(p[10], 9);
    ca.SetNull(p[11]);
    ca.SetInt64(p[12], 1000);
    ca.SetNull(p[13]);
    ca.SetInt64(p[14], 500 + a);
    ca.SetInteger(p[15], a);
    ca.SetInteger(p[16], 0);
    ca.SetInt64(p[17], a);
    if (++linhaA == kA) {
      ca.Executar();
      linhaA = 0;
    }
    for (int x = 0; x < textos; ++x) {
      ct.SetInt64(pt[static_cast<size_t>(linhaT) * 2], chave);
      ct.SetString(pt[static_cast<size_t>(linhaT) * 2 + 1], textosDe[static_cast<size_t>(a * textos + x)]);
      if (++linhaT == kT) {
        ct.Executar();
        linhaT = 0;
      }
    }
  }
  // The last partial blocks row by row (a handful).
  TComando a1(t, fmt::format("INSERT INTO ALARMES_TEMPOREAL (CODIGO, NUMERO_SERIE) VALUES (:C, 'X')"));
  for (int r = 0; r < linhaA; ++r) {
    a1.SetInt64("C", chaveInicial + total + r);
    a1.Executar();
  }
  TComando t1(t, "INSERT INTO ALARMES_TEMPOREAL_INF_DIN (CODIGO_ALARMES_TEMPOREAL, INFORMACAO) VALUES (:C, 'X')");
  for (int r = 0; r < linhaT; ++r) {
    t1.SetInt64("C", chaveInicial);
    t1.Executar();
  }
  t.Commit();
  return static_cast<double>(total) / std::chrono::duration<double>(Relogio::now() - inicio).count();
}

}  // namespace

int main(int argc, char** argv) {
  int unidades = 1000, alarmes = 100, textos = 3, rodadas = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--unidades")
      unidades = std::stoi(v);
    else if (a == "--alarmes")
      alarmes = std::stoi(v);
    else if (a == "--textos")
      textos = std::stoi(v);
    else if (a == "--rodadas")
      rodadas = std::stoi(v);
    else {
      std::fprintf(stderr, "usage: bench_alarmes [--unidades U] [--alarmes A] [--textos T] [--rodadas R]\n");
      return 2;
    }
  }
  DBDispositivos_Intf::Registrar();
  ServidorDataBase_Intf::Registrar();
  TipoGeoReferenciamento_Intf::Registrar();
  teste::BrokerPrivado broker("bench_alarmes");
  const auto pasta = teste::PastaTemporaria("bench_alarmes");
  const auto arquivo = teste::NovoBancoServidor("bench_alarmes");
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
  const auto cred = broker.Credenciais();

  teste::LacoPrincipal laco;
  std::shared_ptr<dbd::TProcessarAlarmes_V2> w;
  auto dm = IniciarGravador(laco, pasta, [&] {
    w = dbd::Registro().AlarmesV2();
    return w && w->VeiculosCarregados() == static_cast<size_t>(unidades);
  });
  if (!w || w->VeiculosCarregados() != static_cast<size_t>(unidades)) {
    std::fprintf(stderr, "the alarm worker did not load %d units\n", unidades);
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

  const int64_t porRodada = static_cast<int64_t>(unidades) * alarmes;
  std::vector<double> loja, crua, envio;
  for (int rodada = 0; rodada <= rodadas; ++rodada) {  // round 0 warms up and is not counted
    std::vector<std::string> corpos;
    corpos.reserve(static_cast<size_t>(unidades));
    for (int u = 1; u <= unidades; ++u) corpos.push_back(Corpo(u, rodada, alarmes, textos));
    const uint64_t antes = w->AlarmesGravados();
    const auto inicio = Relogio::now();
    for (auto& c : corpos)
      for (;;) {
        try {
          gerente.EnviarMensagemServidores("", "DBDispositivos", "InserirBaixaAlarmes", c);
          break;
        } catch (const std::exception&) {
          std::this_thread::sleep_for(5ms);
        }
      }
    const double enviado = std::chrono::duration<double>(Relogio::now() - inicio).count();
    const auto limite = Relogio::now() + 600s;
    while (w->AlarmesGravados() - antes < static_cast<uint64_t>(porRodada) && Relogio::now() < limite)
      std::this_thread::sleep_for(10ms);
    const double total = std::chrono::duration<double>(Relogio::now() - inicio).count();
    if (w->AlarmesGravados() - antes < static_cast<uint64_t>(porRodada)) {
      std::fprintf(stderr, "round %d: only %llu of %lld alarms committed\n", rodada,
                   static_cast<unsigned long long>(w->AlarmesGravados() - antes), static_cast<long long>(porRodada));
      return 1;
    }
    if (rodada > 0) {
      loja.push_back(porRodada / total);
      envio.push_back(porRodada / enviado);
      crua.push_back(InsercaoCrua(*banco, unidades, alarmes, textos, 9000000000LL + rodada * 100000000LL));
    }
  }
  // Registry hand-over beside the direct one: the same downloads (next rounds' packets), each with
  // a completion token as the reader makes them, from the first hand-over until every alarm is
  // committed and every token released (acknowledged). The two alternate, the order swapped each
  // round.
  auto controle = std::make_shared<TControleConfirmacao>();
  std::vector<double> registro, direta;
  int proxima = rodadas + 1;
  for (int r = 0; r < 2 * rodadas; ++r) {
    for (int vez = 0; vez < 2; ++vez) {
      const bool peloRegistro = (vez == 0) == (r % 2 == 0);
      std::vector<dbd::TEventosRecebidosV2> baixas;
      baixas.reserve(static_cast<size_t>(unidades));
      for (int u = 1; u <= unidades; ++u) {
        const auto o = plataforma::json::Json::parse(Corpo(u, proxima, alarmes, textos));
        auto l = JsonToObjetoRO<DBDispositivos_Intf::Lista_AlarmesV2>(plataforma::json::Membro(o, "ListaAlarmes"));
        baixas.push_back(dbd::CopiarBaixaAlarmes(fmt::format("N{:07}", u), "10", false, *l, "00"));
      }
      ++proxima;
      const uint64_t antes = w->AlarmesGravados();
      const auto inicio = Relogio::now();
      for (auto& b : baixas) {
        auto c = std::make_shared<TConclusaoMensagem>(controle, controle->Registrar("m"));
        if (peloRegistro) {
          auto p = std::make_shared<dbd::TEventosRecebidosV2>(std::move(b));
          dbd::Registro().Entregar<dbd::TProcessarAlarmes_V2>(
              "InserirBaixaAlarmes", std::move(c), [p](dbd::TProcessarAlarmes_V2& x, std::shared_ptr<void> t) {
                p->Conclusao = std::move(t);
                x.AdicionarBaixaAlarmes(std::move(*p));
              });
        } else {
          b.Conclusao = std::move(c);
          w->AdicionarBaixaAlarmes(std::move(b));
        }
      }
      const auto limite = Relogio::now() + 600s;
      while ((w->AlarmesGravados() - antes < static_cast<uint64_t>(porRodada) || controle->Pendentes() > 0) &&
             Relogio::now() < limite)
        std::this_thread::sleep_for(2ms);
      while (controle->ParaConfirmar()) {
      }
      const double total = std::chrono::duration<double>(Relogio::now() - inicio).count();
      if (w->AlarmesGravados() - antes < static_cast<uint64_t>(porRodada)) {
        std::fprintf(stderr, "hand-over round %d: not every alarm committed\n", r);
        return 1;
      }
      if (r >= 2) (peloRegistro ? registro : direta).push_back(porRodada / total);  // two rounds warm up
    }
  }
  std::printf(
      "hand-over to the alarm worker, acknowledged after commit: registry median %.0f [%s]  direct (landed) median "
      "%.0f [%s]  registry/direct %.2f\n",
      Mediana(registro), Lista(registro).c_str(), Mediana(direta), Lista(direta).c_str(),
      Mediana(registro) / Mediana(direta));
  const int64_t linhas = Contar(*banco, "SELECT COUNT(*) FROM ALARMES_TEMPOREAL WHERE CODIGO < 9000000000");
  const int64_t textosGravados = Contar(*banco,
                                        "SELECT COUNT(*) FROM ALARMES_TEMPOREAL_INF_DIN WHERE "
                                        "CODIGO_ALARMES_TEMPOREAL < 9000000000");
  std::printf("%d units x %d alarms x %d texts per round, %d rounds (after one unmeasured); alarms/s\n", unidades,
              alarmes, textos, rodadas);
  std::printf(
      "store median %.0f [%s]  raw multi-row insert median %.0f [%s]  store/raw %.2f  (publishing alone: "
      "median %.0f/s); rows stored %lld alarms, %lld texts\n",
      Mediana(loja), Lista(loja).c_str(), Mediana(crua), Lista(crua).c_str(), Mediana(loja) / Mediana(crua),
      Mediana(envio), static_cast<long long>(linhas), static_cast<long long>(textosGravados));
  gerente.Encerrar();
  laco.Executar([&] { dm->Parar(); });
  w.reset();
  dm.reset();
  plataforma::config::DefinirPastaPrograma({});
  return 0;
}
