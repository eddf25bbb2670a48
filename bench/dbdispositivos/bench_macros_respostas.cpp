// Keypad answers/s of the device-data store's macro answers road: "InformarDadosMacro" answers of
// 10 fields (one per unit per round, each the next packet of its unit) published on a private
// ActiveMQ until every answer is committed as a TABELAS_REPOSITORIO row with its 10
// TABELAS_REPOSITORIO_CAMPOS rows through the Firebird server; beside it, in the same run and on
// the same database, the layer's raw insert of the same rows (prepared statements, row by row,
// one transaction), and the same raw insert committing after every answer.
#include <asio/post.hpp>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/comum/logs_bancada.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "bench/dbdispositivos/suporte_bench.h"
#include "contrato/Mobile_Intf.h"
#include "plataforma/bd/banco.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/dbdispositivos/uProcessarMacrosInformarDados.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/laco_principal.h"

using namespace std::chrono_literals;
using namespace plataforma::bd;
using Relogio = std::chrono::steady_clock;

namespace {

using namespace bench_dbd;

constexpr int kCampos = 10;

// Units 101..n beside the demonstration fleet's 100, each with a macro row (packet 0), in a
// configuration group, with the odometer-factor item of its type and its odometer calibrated on
// the unit; tree version 7 (checksum 4321) with function 01 of ten text fields.
void Preparar(TBancoDados& banco, int n) {
  AcrescentarUnidades(banco, n);
  Executar(banco, "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (1, 'CG', 1, 'F')");
  Executar(banco, "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 1");
  Executar(banco, "UPDATE DISPOSITIVOS SET HODOMETROCALIBRADO = 1");
  Executar(banco,
           "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, IDENTIFICAO) VALUES (51, 1, "
           "'FATOR K', '$51')");
  Executar(banco,
           "INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_TR, DATAHORA_ULTIMO_PACOTE_TR) "
           "SELECT CODIGO, 0, TIMESTAMP '2026-01-01 00:00:00' FROM DISPOSITIVOS");
  Executar(banco, "INSERT INTO TAB_VERT_CAMPOS_TIPOS (CODIGO, DESCRICAO) VALUES (1, 'STRING')");
  Executar(banco, "INSERT INTO TAB_VERT_CAMPOS (CODIGO, DESCRICAO, CODIGO_CAMPO_TIPO) VALUES (1, 'T', 1)");
  Executar(banco, "INSERT INTO MACROS (CODIGO, VERSAO, CRC, ALTERADO, APAGADO) VALUES (1, 7, 4321, 'F', 'F')");
  Executar(banco,
           "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO) VALUES (100, 1, '01', "
           "'F', 'FUNCAO', 'F')");
  for (int c = 1; c <= kCampos; ++c)
    Executar(banco, fmt::format("INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, "
                                "CAMPO_TABELA, APAGADO) VALUES ({}, 1, '01{:02d}', 'C', 'CAMPO {}', 1, 'F')",
                                100 + c, c, c));
}

// Round r's GMT time of every answer: after the stored one, a day apart per round.
double Gmt(int rodada, int unidade) { return 46100.0 + rodada + unidade / 86400.0; }

std::string Corpo(int unidade, int rodada) {
  std::string campos;
  for (int c = 1; c <= kCampos; ++c)
    campos += fmt::format(R"({}{{"IdCampo":"01{:02d}","ValorCampo":"VALOR {} {}","IdValorValido":"","Status":0}})",
                          c > 1 ? "," : "", c, unidade, c);
  const double gmt = Gmt(rodada, unidade);
  return fmt::format(
      R"({{"Dispositivo":"10","Tecnologia":"10","TunelOrigem":"00","TipoBaixa":false,"ListaDados":{{)"
      R"("NumeroSerieAVL":"N{:07}","NumeroSerieMobile":"","VersaoArvore":"7","CRC":4321,"IDFuncao":"01",)"
      R"("IDPacote":{},"DataHora":{},"DataHoraGMT":{},"Latitude":-23550000,"Longitude":-46630000,)"
      R"("Hodometro":1000000,"Sessao":"1","SeqTabelaDinamica":0,"ListaCampos":[{}]}}}})",
      unidade, rodada + 1, gmt - 0.125, gmt, campos);
}

// The layer's raw insert of the same rows: one repository row (key from the generator) and its
// ten field rows per answer, prepared statements, one transaction. Answers/s.
double InsercaoCrua(TBancoDados& banco, int unidades, bool commitPorResposta = false) {
  TTransacao t(banco);
  TComando rep(
      t,
      "INSERT INTO TABELAS_REPOSITORIO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGO_CABECALHO, DATAHORA, "
      "DATAHORA_GMT, LATITUDE, LONGITUDE, HODOMETRO, HODOMETRO_SOBRA, HORIMETRO, ID_FUNCAO, VERSAO_ARVORE, "
      "CRC, ID_PACOTE, CODIGO_MACROS_ARVORE, SENHA, CONSUMO_ABSOLUTO, SESSAO, ORIGEM, SEQUENCIAL) VALUES (NEXT "
      "VALUE FOR GEN_TABELAS_REPOSITORIO, :V, :D, 0, :H, :G, -23550000, -46630000, 1000, 0, 0, 1, 7, 4321, "
      ":P, 100, '', 0, '1', 'X', 1) RETURNING CODIGO");
  TComando campo(t,
                 "INSERT INTO TABELAS_REPOSITORIO_CAMPOS (CODIGO_TABELAS_REPOSITORIO, CODIGO_MACROS_ARVORE, STATUS, "
                 "VALOR_STRING) VALUES (:R, :A, '0', :S)");
  const auto inicio = Relogio::now();
  for (int u = 1; u <= unidades; ++u) {
    const double gmt = Gmt(900, u);
    rep.SetInteger("V", u);
    rep.SetInteger("D", u);
    rep.SetDateTime("H", gmt - 0.125);
    rep.SetDateTime("G", gmt);
    rep.SetInteger("P", 1);
    rep.Executar();
    const int64_t codigo = rep.Campo(0u).AsInt64();
    for (int c = 1; c <= kCampos; ++c) {
      campo.SetInt64("R", codigo);
      campo.SetInteger("A", 100 + c);
      campo.SetString("S", fmt::format("VALOR {} {}", u, c));
      campo.Executar();
    }
    if (commitPorResposta) t.CommitRetaining();
  }
  t.Commit();
  return unidades / std::chrono::duration<double>(Relogio::now() - inicio).count();
}

}  // namespace

int main(int argc, char** argv) {
  int unidades = 1000, rodadas = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--unidades")
      unidades = std::stoi(v);
    else if (a == "--rodadas")
      rodadas = std::stoi(v);
    else {
      std::fprintf(stderr, "usage: bench_macros_respostas [--unidades U] [--rodadas R]\n");
      return 2;
    }
  }
  DBDispositivos_Intf::Registrar();
  ServidorDataBase_Intf::Registrar();
  TipoGeoReferenciamento_Intf::Registrar();
  Mobile_Intf::Registrar();
  teste::BrokerPrivado broker("bench_macros_respostas");
  const auto pasta = teste::PastaTemporaria("bench_macros_respostas");
  const auto arquivo = teste::NovoBancoServidor("bench_macros_respostas");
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
  Preparar(*banco, unidades);
  PrepararPasta(pasta, texto, broker.ArquivoCredenciais(), broker.Porta());
  {
    plataforma::config::ArquivoIni hab(pasta / "ConfigNorvaleServers.dat");
    hab.GravarTexto("HABILITADO", "Teclado", "T");
    hab.Salvar();
  }
  const auto cred = broker.Credenciais();

  teste::LacoPrincipal laco;
  std::shared_ptr<dbd::TProcessarMacrosInformarDados> w;
  const size_t esperadas = static_cast<size_t>(std::max(unidades, 100));
  auto dm = IniciarGravador(laco, pasta, [&] {
    w = dbd::Registro().MacrosInformarDados();
    return w && w->QuantidadeVeiculos() == esperadas;
  });
  if (!w || w->QuantidadeVeiculos() != esperadas) {
    std::fprintf(stderr, "the macro answers worker did not load %zu units\n", esperadas);
    return 1;
  }

  TNorvaleLogger logRemetente;
  bancada::LogDeBancada(logRemetente);
  TConfigServidoresStomp remetente;
  remetente.Ip = "127.0.0.1";
  remetente.Porta = broker.Porta();
  remetente.Aplicacao = "TecladoQuorel";
  remetente.Login = cred.login;
  remetente.Senha = cred.senha;
  remetente.LogEscritor = &logRemetente;
  TOpcoesGerente og;
  og.LimiteFila = static_cast<size_t>(unidades) + 1000;
  TGerenteComunicacao gerente(og);
  gerente.IniciarGerenciamentoEscrita(remetente);
  std::this_thread::sleep_for(1s);

  std::vector<double> loja, crua, cruaPorResposta;
  for (int rodada = 0; rodada <= rodadas; ++rodada) {  // round 0 warms up and is not counted
    std::vector<std::string> corpos;
    corpos.reserve(static_cast<size_t>(unidades));
    for (int u = 1; u <= unidades; ++u) corpos.push_back(Corpo(u, rodada));
    const uint64_t antes = w->RespostasGravadas();
    const auto inicio = Relogio::now();
    for (auto& c : corpos)
      for (;;) {
        try {
          gerente.EnviarMensagemServidores("", "DBDispositivos", "InformarDadosMacro", c);
          break;
        } catch (const std::exception&) {
          std::this_thread::sleep_for(5ms);
        }
      }
    const auto limite = Relogio::now() + 600s;
    while (w->RespostasGravadas() - antes < static_cast<uint64_t>(unidades) && Relogio::now() < limite)
      std::this_thread::sleep_for(10ms);
    const double total = std::chrono::duration<double>(Relogio::now() - inicio).count();
    if (w->RespostasGravadas() - antes < static_cast<uint64_t>(unidades)) {
      std::fprintf(stderr, "round %d: only %llu of %d answers committed\n", rodada,
                   static_cast<unsigned long long>(w->RespostasGravadas() - antes), unidades);
      return 1;
    }
    if (rodada > 0) {
      loja.push_back(unidades / total);
      crua.push_back(InsercaoCrua(*banco, unidades));
      cruaPorResposta.push_back(InsercaoCrua(*banco, unidades, true));
    }
  }
  const int64_t linhas = Contar(*banco, "SELECT COUNT(*) FROM TABELAS_REPOSITORIO WHERE ORIGEM = 'E'");
  const int64_t campos = Contar(*banco,
                                "SELECT COUNT(*) FROM TABELAS_REPOSITORIO_CAMPOS C JOIN TABELAS_REPOSITORIO R ON "
                                "R.CODIGO = C.CODIGO_TABELAS_REPOSITORIO WHERE R.ORIGEM = 'E'");
  std::printf("%d units x 1 answer of %d fields per round, %d rounds (after one unmeasured); answers/s\n", unidades,
              kCampos, rodadas);
  std::printf(
      "store median %.0f [%s]  raw insert median %.0f [%s]  store/raw %.2f; rows stored %lld answers, %lld "
      "fields\n",
      Mediana(loja), Lista(loja).c_str(), Mediana(crua), Lista(crua).c_str(), Mediana(loja) / Mediana(crua),
      static_cast<long long>(linhas), static_cast<long long>(campos));
  // What one commit per answer (as the store does, so that an answer is either whole or absent)
  // costs the raw insert on its own.
  std::printf("raw insert with one commit per answer median %.0f [%s]  store/that %.2f\n", Mediana(cruaPorResposta),
              Lista(cruaPorResposta).c_str(), Mediana(loja) / Mediana(cruaPorResposta));
  gerente.Encerrar();
  laco.Executar([&] { dm->Parar(); });
  w.reset();
  dm.reset();
  plataforma::config::DefinirPastaPrograma({});
  return 0;
}
