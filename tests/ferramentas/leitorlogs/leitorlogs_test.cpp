// LeitorLogs' core: unit log lines and download reassembly on a fixture folder, the command file
// literals, the decoders' values, and the history rebuild against a real (embedded) database.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <stdexcept>

#include <fmt/ranges.h>

#include "ferramentas/leitorlogs/armazem.h"
#include "ferramentas/leitorlogs/historico.h"
#include "ferramentas/leitorlogs/leitor_linhas.h"
#include "ferramentas/leitorlogs/script.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/base/datahora.h"
#include "servidores/avl/ControleTrajeto.h"
#include "tests/ferramentas/leitorlogs/fixtura.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"

using namespace leitorlogs;
using namespace fixtura;
namespace fs = std::filesystem;
namespace bd = plataforma::bd;
using plataforma::CodificarDataHora;

namespace {

struct Recebido {
  std::string hex;
  bool parcial;
  std::string codigo;
};

struct Leitura {
  std::vector<Recebido> pacotes;
  std::vector<std::string> logs;
  double inicio = CodificarDataHora(2026, 12, 17), fim = CodificarDataHora(2026, 12, 17, 23, 59, 59);
  TLeitorLinhas leitor;
  explicit Leitura(std::vector<TTipoPacote> tipos)
      : leitor(std::move(tipos), {[this](double t) { return inicio <= t && t <= fim; },
                                  [this](const std::string&, const std::string& h, bool p, const TTipoPacote& tp) {
                                    pacotes.push_back({h, p, tp.Codigo});
                                  },
                                  [this](const std::string& s) { logs.push_back(s); },
                                  {}}) {}
  bool Logou(const std::string& trecho) const {
    for (auto& l : logs)
      if (l.find(trecho) != std::string::npos) return true;
    return false;
  }
};

std::vector<TTipoPacote> Todos() {
  std::vector<TTipoPacote> r;
  for (auto n : {"Macro", "Histórico", "Eventos (Alarmes)", "Telemetria"})
    for (auto& t : TiposDoNome(n)) r.push_back(t);
  return r;
}

double Hora(int h, int m, int s) { return CodificarDataHora(2026, 12, 17, h, m, s); }

// A history download of three points, the first with its odometer (123,456 m).
std::string Trajeto() {
  return PontoLongo(26, 12, 17, 13, 0, 0, -1400000, -1300000, 40) + "F" + Be(123456, 4) +
         PontoLongo(26, 12, 17, 13, 0, 30, -1400600, -1300600, 42) +
         PontoLongo(26, 12, 17, 13, 1, 0, -1401200, -1301200, 44);
}

TEST(LeitorLinhas, DownloadsRemontadosDoArquivoDeLogDaUnidade) {
  const std::string trajeto = Trajeto();
  const std::string baixa = std::string("[\x08", 2) + Be(trajeto.size(), 2) + trajeto;
  // Split in 5 frames: 14, 10, 10, 10 and the rest.
  std::vector<std::string> quadros = {baixa.substr(0, 14), baixa.substr(14, 10), baixa.substr(24, 10),
                                      baixa.substr(34, 10), baixa.substr(44)};
  std::vector<std::string> l;
  l.push_back(Linha(Hora(10, 0, 0), false, 1, 0, 4, 1, 1, "6B080000"));
  for (size_t i = 0; i < quadros.size(); ++i) {
    l.push_back(Linha(Hora(10, 0, 1 + i), true, 0, 1, quadros[i].size(), 1, 1, Hex(quadros[i])));
    if (i == 2) l.push_back(Linha(Hora(10, 0, 1 + i), true, 0, 1, quadros[i].size(), 1, 1, Hex(quadros[i])));
  }
  l.push_back(Linha(Hora(10, 0, 9), true, 0, 1, 2, 1, 1, "5B5B"));
  // Multi-part telemetry from the CAN reader (0x0C), part 3 lost.
  auto parte = [](int n, const std::string& dados) {
    return std::string("[\x65", 2) + Be(n, 2) + Be(0, 2) + Be(dados.size(), 2) + Be(24, 2) + dados;
  };
  const std::string d1 = "ABCDEF", d2 = "GHIJKL", d4 = "STUVWX";
  l.push_back(Linha(Hora(11, 0, 0), false, 1, 0x0C, 4, 1, 1, "70650000"));
  l.push_back(Linha(Hora(11, 0, 1), true, 0x0C, 1, 16, 1, 1, Hex(parte(1, d1))));
  l.push_back(Linha(Hora(11, 0, 2), true, 0x0C, 1, 16, 1, 1, Hex(parte(2, d2))));
  l.push_back(Linha(Hora(11, 0, 3), true, 0x0C, 1, 16, 1, 1, Hex(parte(4, d4))));
  l.push_back(Linha(Hora(11, 0, 4), true, 0x0C, 1, 2, 1, 1, "5B5B"));
  // An alarm packet longer than its frame, a macro that fits, a truncated line, and a request
  // outside the file window (nothing of it is used).
  const std::string alarme = std::string("[\x67", 2) + Be(16, 2) + std::string(16, '\x11');
  l.push_back(Linha(Hora(12, 0, 0), true, 0, 1, 14, 1, 2, Hex(alarme.substr(0, 14))));
  l.push_back(Linha(Hora(12, 0, 0), true, 0, 1, 6, 2, 2, Hex(alarme.substr(14))));
  l.push_back(Linha(Hora(12, 1, 0), true, 0, 1, 4, 1, 1, "5B210102"));
  l.push_back("17/12/26 12:0");
  l.push_back(Linha(CodificarDataHora(2026, 12, 16, 23, 0, 0), false, 1, 0, 4, 1, 1, "6B080000"));
  l.push_back(Linha(Hora(13, 0, 0), true, 0, 1, 6, 1, 1, "5B0800021234"));

  const fs::path arquivo = teste::PastaTemporaria("leitorlogs_linhas") / "N0000001" / "avl_N0000001_261217.log";
  Gravar(arquivo, l);
  Leitura r(Todos());
  EXPECT_FALSE(r.leitor.VerificarAdicionarArquivo("N0000001", arquivo, false));
  ASSERT_EQ(r.pacotes.size(), 4u);
  EXPECT_EQ(r.pacotes[0].codigo, "5B08");
  EXPECT_EQ(r.pacotes[0].hex, Hex(trajeto));  // without "[" 0x08 and the size; the repeat once
  EXPECT_FALSE(r.pacotes[0].parcial);
  EXPECT_TRUE(r.Logou("Acumulando - Pacote de baixa repetido"));
  EXPECT_EQ(r.pacotes[1].codigo, "5B65");
  EXPECT_TRUE(r.pacotes[1].parcial);
  EXPECT_EQ(r.pacotes[1].hex, Hex(Be(24, 2) + d1 + d2) + std::string(12, '0') + Hex(d4));
  EXPECT_EQ(r.pacotes[2].codigo, "5B67");
  EXPECT_EQ(r.pacotes[2].hex, Hex(alarme));
  EXPECT_EQ(r.pacotes[3].codigo, "5B21");
  EXPECT_EQ(r.pacotes[3].hex, "5B210102");
}

TEST(LeitorLinhas, PayloadQueNaoEHexaTerminaOArquivoComUmaLinhaDeLog) {
  Leitura r(Todos());
  std::vector<std::string> l = {Linha(Hora(10, 0, 0), false, 1, 0, 4, 1, 1, "6B080000"),
                                Linha(Hora(10, 0, 1), true, 0, 1, 4, 1, 1, "5B08ZZ12"),
                                Linha(Hora(10, 0, 2), true, 0, 1, 4, 1, 1, "5B210102")};
  r.leitor.VerificarAdicionarLinhas("N0000001", l, false);
  EXPECT_TRUE(r.Logou("VerificarAdicionarArquivo_Resultado -> [1 de 3]"));
  EXPECT_TRUE(r.pacotes.empty());
  // The next file is read again from its start.
  r.leitor.Limpar();
  r.leitor.VerificarAdicionarLinhas("N0000001", {l[2]}, false);
  EXPECT_EQ(r.pacotes.size(), 1u);
}

TEST(ScriptComandos, LiteraisSemLocaleEDatasSoEmParametrosDeDataHora) {
  struct Caso {
    TValorSQL valor;
    const char* esperado;
  };
  const Caso casos[] = {
      {std::monostate{}, "NULL"},
      {int64_t{-500}, "'-500'"},
      {double{25.5}, "'25.5'"},
      {TDataHoraSQL{CodificarDataHora(2026, 12, 17, 13, 5, 9)}, "'17.12.2026 13:05:09'"},
      {TDataHoraSQL{(13 * 3600 + 5 * 60 + 9) / 86400.0}, "'13:05:09'"},
      {TDataHoraSQL{0}, "'00:00'"},
      {std::string(" D'Ávila "), "'D''Ávila'"},
      // A text that reads as a date stays as it is.
      {std::string("12/05"), "'12/05'"},
      {std::string(""), "''"},
  };
  for (auto& c : casos) EXPECT_EQ(LiteralSQL(c.valor), c.esperado);

  std::vector<std::string> nomes;
  for (int i = 0; i < 30; ++i) nomes.push_back("P" + std::to_string(i));
  auto proc = TComandoSQL::Procedimento("Sys_Proc", nomes);
  proc.Set("P3", std::string("x"));
  const std::string texto = proc.Renderizar();
  EXPECT_EQ(texto.rfind("EXECUTE PROCEDURE SYS_PROC (\r", 0), 0u);
  EXPECT_EQ(texto.substr(texto.size() - 2), ");");
  static const std::regex linha(R"(^ {11}(, )?('x'|NULL) +--P\d+$)");
  int linhas = 0;
  size_t de = texto.find('\r') + 1;
  for (size_t ate; (ate = texto.find('\r', de)) != std::string::npos; de = ate + 1, ++linhas) {
    const std::string l = texto.substr(de, ate - de);
    EXPECT_TRUE(std::regex_match(l, linha)) << l;
    EXPECT_GE(l.find(" --"), 50u);
  }
  EXPECT_EQ(linhas, 30);

  auto up = TComandoSQL::Upsert("T", {"A", "B"}, "MATCHING (%s)");
  up.Set("A", int64_t{1});
  EXPECT_EQ(up.Renderizar(), "UPDATE OR INSERT INTO T (A\r, B\r) VALUES ('1', NULL) MATCHING (A\r, B\r);");
  EXPECT_EQ(up.Sql(), "UPDATE OR INSERT INTO T (A, B) VALUES (:A, :B) MATCHING (A, B)");
  EXPECT_EQ(NomeArquivoComandos("/x", "Telemetria", "N1", CodificarDataHora(2026, 12, 17, 9, 7, 0)),
            fs::path("/x/Telemetria_N1_261217_0907.sql"));
}

TEST(Decodificadores, PesoSensorAnoCentenarioEHistoricoDoPeriodico) {
  TContextoDecodificacao ctx;
  ctx.RetornaFusoServidor = [](const std::string&, int32_t, int32_t, double, int) { return -3; };
  ctx.Agora = [] { return CodificarDataHora(2029, 8, 17, 12, 0, 0); };
  // Year byte 110 on 1 January: 1900 + 110 and 1024 weeks later.
  std::string t = PontoLongo(110, 1, 1, 15, 0, 0, -1400000, -1300000, 10) + "E" + std::string("\xA0\x04\xD2", 3) + "A" +
                  std::string("\x01\x05\xFF\x01", 4);
  TTrajetoGPS g(ctx, "N0000001");
  g.Decodificar(t);
  ASSERT_EQ(g.Pontos.size(), 1u);
  EXPECT_EQ(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", g.Pontos[0].DataHoraGMT), "17/08/2029 15:00");
  EXPECT_EQ(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", g.Pontos[0].DataHora), "17/08/2029 12:00");
  EXPECT_DOUBLE_EQ(g.Pontos[0].PesoValor, -123.4);
  ASSERT_EQ(g.Pontos[0].SensoresTemperatura.size(), 1u);
  EXPECT_EQ(g.Pontos[0].SensoresTemperatura[0].second, -255);

  // A "5B62" periodic packet carrying a track tail, through the packet store.
  ctx.Agora = [] { return CodificarDataHora(2026, 12, 17, 14, 0, 0); };
  const std::string trajeto = Trajeto();
  std::string periodico(19, '\0');
  periodico[0] = '[';
  periodico[1] = 0x62;
  periodico += '\0';  // byte 20: bit 0 clear
  periodico += Be(trajeto.size(), 2) + trajeto;
  std::vector<std::string> logs;
  TArmazemPacotes armazem(
      ctx, [](double) { return true; }, [&](const std::string& s) { logs.push_back(s); });
  armazem.AdicionarPacoteEquipamento("N0000001", Hex(periodico), false, {"5B62", "Histórico"});
  armazem.AdicionarPacoteEquipamento("N0000001", Hex(periodico), false, {"5B62", "Histórico"});  // same times: once
  armazem.AdicionarPacoteEquipamento("N0000001", "5B62ZZ", false, {"5B62", "Histórico"});
  auto* u = armazem.Unidade("N0000001");
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(u->Historico.size(), 3u);
  EXPECT_EQ(u->Historico.begin()->second->Hodometro, 123456);
  EXPECT_EQ(plataforma::FormatarDataHora("hh:nn:ss", u->Historico.begin()->second->DataHora), "10:00:00");
  ASSERT_FALSE(logs.empty());
  EXPECT_NE(logs.back().find("AdicionarPacoteEquipamento [Equipamento = N0000001 Pacote = 5B62ZZ"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------

class ReconstrucaoHistorico : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("leitorlogs_historico");
    caminho = teste::NovoBancoEmbarcado("leitorlogs_hist");
    copia = pasta / "antes.fdb";
    bd::ParametrosConexao p;
    p.Banco = caminho.string();
    banco = std::make_unique<bd::TBancoDados>(p);
    // A point already stored (13:00:30 GMT) under a key far above the generator, with an
    // information row pointing at it.
    teste::Executar(*banco,
                    "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                    "DATAHORA_GMT, HODOMETRO) VALUES (1000, 10, 20, '17.12.2026 10:00:30', "
                    "'17.12.2026 13:00:30', 123)");
    teste::Executar(*banco,
                    "INSERT INTO RASTREAMENTO_HISTORICO_INFO (CODIGOHISTORICO, IDENTIFICADOR) VALUES (1000, 'X')");
    banco.reset();
    fs::copy_file(caminho, copia);
    banco = std::make_unique<bd::TBancoDados>(p);
  }
  TListaHistorico Pontos() {
    TContextoDecodificacao ctx;
    ctx.RetornaFusoServidor = [](const std::string&, int32_t, int32_t, double, int) { return -3; };
    ctx.Agora = [] { return CodificarDataHora(2026, 12, 17, 14, 0, 0); };
    TTrajetoGPS g(ctx, "N0000001");
    g.Decodificar(Trajeto());
    auto l = g.getListaBaixaRastreamento();
    TListaHistorico r;
    for (int i = 0; i < l->GetCount(); ++i) {
      auto p = std::make_unique<DBDispositivos_Intf::TPontosBaixaRastreamento>();
      p->Assign(*(*l)[i]);
      r.emplace(ChaveTempo(p->DataHora), std::move(p));
    }
    return r;
  }
  static std::string Linhas(bd::TBancoDados& b) {
    bd::TTransacao t(b);
    bd::TComando q(t,
                   "SELECT DATAHORA_GMT, CODIGODISPOSITIVO, LATITUDE, LONGITUDE, VELOCIDADE, HODOMETRO, "
                   "HODOMETRO_SOBRA, CODIGO_PENDENCIA, IGNICAO, TEMPOMOVIMENTO FROM RASTREAMENTO_HISTORICO "
                   "ORDER BY DATAHORA_GMT");
    q.Executar();
    std::string r;
    while (q.Proximo()) {
      for (unsigned i = 0; i < q.QuantidadeCampos(); ++i) r += q.Campo(i).AsString() + "|";
      r += "\n";
    }
    return r;
  }
  fs::path pasta, caminho, copia;
  std::unique_ptr<bd::TBancoDados> banco;
  std::atomic<bool> cancelar{false};
};

TEST_F(ReconstrucaoHistorico, PontosQueFaltamInseridosUmaVezComHodometroEOrdemDeChaves) {
  TOpcoesReprocessamento o;
  o.DataInicio = CodificarDataHora(2026, 12, 17);
  o.DataFim = CodificarDataHora(2026, 12, 17, 23, 59, 59);
  o.HodometroMetros = true;
  o.OrdenarHistorico = true;
  o.ExecutarScript = true;
  o.CaminhoLogs = pasta;
  std::vector<std::string> logs;
  const double agora = CodificarDataHora(2026, 12, 17, 15, 42, 0);
  TReconstrucaoHistorico h(
      *banco, o, [&](const std::string& s) { logs.push_back(s); }, cancelar, [&] { return agora; });
  TVeiculo v;
  v.CodigoVeiculo = 10;
  v.CodigoDispositivo = 20;
  v.NumeroSerie = "N0000001";
  auto pontos = Pontos();
  int processados = 0;
  auto arquivo = h.Processar(v, pontos, processados);
  ASSERT_TRUE(arquivo);
  EXPECT_EQ(arquivo->filename(), "ComandosHistoricos_N0000001_261217_1542.sql");
  EXPECT_EQ(processados, 2);  // the stored 13:00:30 is not rendered
  EXPECT_EQ(teste::Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO"), 3);
  // The first point's own odometer (123,456 m); the last one carries it on by the distance.
  EXPECT_EQ(teste::Contar(*banco,
                          "SELECT HODOMETRO * 1000 + HODOMETRO_SOBRA FROM RASTREAMENTO_HISTORICO "
                          "WHERE DATAHORA_GMT = '17.12.2026 13:00:00'"),
            123456);
  EXPECT_GT(teste::Contar(*banco,
                          "SELECT HODOMETRO * 1000 + HODOMETRO_SOBRA FROM RASTREAMENTO_HISTORICO "
                          "WHERE DATAHORA_GMT = '17.12.2026 13:01:00'"),
            123456);
  // Keys in time order; the information row follows its point.
  EXPECT_EQ(teste::Contar(*banco,
                          "SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO A JOIN RASTREAMENTO_HISTORICO B ON "
                          "A.DATAHORA < B.DATAHORA AND A.CODIGO > B.CODIGO"),
            0);
  EXPECT_EQ(teste::Contar(*banco,
                          "SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO_INFO I JOIN RASTREAMENTO_HISTORICO R "
                          "ON R.CODIGO = I.CODIGOHISTORICO WHERE R.DATAHORA_GMT = '17.12.2026 13:00:30'"),
            1);

  // Again over the same logs: nothing new.
  auto deNovo = Pontos();
  int outra = 0;
  h.Processar(v, deNovo, outra);
  EXPECT_EQ(outra, 0);
  EXPECT_EQ(teste::Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO"), 3);

  // The file run by hand (its text, statement by statement) on the database as it was before
  // gives the same rows.
  std::ifstream f(*arquivo, std::ios::binary);
  std::string conteudo((std::istreambuf_iterator<char>(f)), {});
  bd::ParametrosConexao p;
  p.Banco = copia.string();
  bd::TBancoDados antes(p);
  {
    bd::TTransacao t(antes);
    size_t de = 0;
    for (size_t ate; (ate = conteudo.find("\r\n", de)) != std::string::npos; de = ate + 2) {
      std::string s = plataforma::Cp1252ParaUtf8(conteudo.substr(de, ate - de));
      if (s.rfind("--", 0) == 0) continue;
      s.pop_back();  // ";"
      antes.ExecutarDireto(t, s);
    }
    t.Commit();
  }
  EXPECT_EQ(Linhas(antes), Linhas(*banco));
}

}  // namespace

namespace {
TEST(Decodificadores, BaixaDeTelemetriaRecusaVersaoUmEQuebraMaiorQueORestante) {
  TContextoDecodificacao ctx;
  std::vector<std::string> logs;
  TArmazemPacotes armazem(
      ctx, [](double) { return true; }, [&](const std::string& s) { logs.push_back(s); });
  // Single frame: version byte 5; multi-part: byte 3.
  EXPECT_TRUE(armazem.CreatePontoTelemetriaBaixa("N1", std::string("[\x65\x00\x02\x01\x00", 6), false).empty());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0], "CreatePontoTelemetriaBaixa[N1].Descartado por não identificar o VersaoProtocolo: \"1\"");
  EXPECT_TRUE(
      armazem.CreatePontoTelemetriaBaixa("N1", std::string("\x00\x50\x02", 3) + std::string(40, '\0'), true).empty());
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[1],
            "CreatePontoTelemetriaBaixa[N1].Pacote descartado, falha na definição de tamanho de quebra. "
            "VersaoProtocolo >> 2");
}
}  // namespace

namespace {
// The reprocessor's own lines for alarm events and single telemetry packets, and a macro whose
// zone cannot be looked up: kept, with the server's time, and the log says so.
TEST(Decodificadores, LinhasDosAlarmesDaTelemetriaEMacroSemFuso) {
  TContextoDecodificacao ctx;
  const double agora = CodificarDataHora(2026, 12, 20, 10, 0, 0);
  ctx.Agora = [agora] { return agora; };
  ctx.RetornaFusoServidor = [](const std::string&, int32_t, int32_t, double, int) -> int {
    throw std::runtime_error("sem fuso");
  };
  std::vector<std::string> logs;
  TArmazemPacotes armazem(
      ctx, [](double) { return true; }, [&](const std::string& s) { logs.push_back(s); });
  auto tem = [&](const std::string& l) { return std::find(logs.begin(), logs.end(), l) != logs.end(); };

  armazem.AdicionarPacoteEquipamento("N1", Hex(Macro(3, 10, 1000, 7, {{1, "X", 2, 0}})), false, {"5B21", "Macro"});
  auto* u = armazem.Unidade("N1");
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(u->Macros.size(), 1u);
  EXPECT_DOUBLE_EQ(u->Macros.begin()->second->DataHora, agora);
  EXPECT_DOUBLE_EQ(u->Macros.begin()->second->DataHoraGMT, CodificarDataHora(2026, 12, 17, 13, 10, 0));
  EXPECT_TRUE(
      tem("TThreadLeitorLogs.CreatePacoteMacro.ProcessarCabecalhoMacros[N1].Erro conversão DataHora - usada "
          "data do servidor - EncodeDate(Ano[26], Mes[12], Dia[17]) + EncodeTime(Hora[13], Minuto[10], "
          "Segundo[0], 0)"))
      << fmt::format("{}", fmt::join(logs, "\n"));

  // Alarms: a year 0 record, the zone fallback of a dated one, and a cut packet that empties the list.
  std::string zero = RegistroAlarme(33, 13, 0, 0, 1, {});
  zero[11] = 0;  // year
  const std::string datado = RegistroAlarme(12, 13, 5, 0, 2, {});
  const std::string pacote = std::string("[\x67", 2) + Be(zero.size() + datado.size(), 2) + zero + datado;
  logs.clear();
  auto lista = armazem.CreatePacoteEventoAlarme("N1", pacote);
  ASSERT_TRUE(lista);
  ASSERT_EQ(lista->GetCount(), 2);
  EXPECT_DOUBLE_EQ((*lista)[0]->DataHora, agora);
  EXPECT_TRUE(tem("CreatePacoteEventoAlarme [N1].Ano <= 2000 (Now)")) << fmt::format("{}", fmt::join(logs, "\n"));
  EXPECT_TRUE(
      tem("ProcessarAlarmeV2[N1].Erro conversão DataHora - usada data do servidor - EncodeDate(Ano[26], "
          "Mes[12], Dia[17]) + EncodeTime(Hora[13], Minuto[5], Segundo[0], 0)"))
      << fmt::format("{}", fmt::join(logs, "\n"));
  logs.clear();
  const std::string cortado = pacote.substr(0, pacote.size() - 3);
  lista = armazem.CreatePacoteEventoAlarme("N1", cortado);
  EXPECT_TRUE(!lista || lista->GetCount() == 0);
  ASSERT_FALSE(logs.empty());
  EXPECT_EQ(logs.back().rfind("CreatePacoteEventoAlarme [N1][" + Hex(cortado) + "]: ", 0), 0u) << logs.back();

  // A "5B64" too short for its kind byte: logged by its step, nothing filed.
  logs.clear();
  EXPECT_FALSE(armazem.CreatePontoTelemetria("N1", std::string("[\x64", 2)));
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].rfind("CreatePontoTelemetria.Verificar Tipo: ", 0), 0u) << logs[0];
}
}  // namespace
