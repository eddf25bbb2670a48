// The integrator notifier: per-vehicle history buffers read from the database (an embedded
// Firebird database made from the schema) and the batches the integration bridge receives on a
// private ActiveMQ. The clock is the test's: reads fall due without sleeping.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "contrato/ServidorTramix_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/json/leitor.h"
#include "servidores/processos/uNotificacaoIntegrador.h"
#include "tests/suporte/log_teste.h"
#include "tests/servidores/processos/suporte_processos.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"

using namespace processos;
using namespace teste_msg;
using plataforma::CodificarDataHora;

namespace {

constexpr double kSeg = 1.0 / 86400.0;

TEST(NotificacaoIntegradorBuffer, ChaveLeituraDevidaECargaRegistrada) {
  EXPECT_EQ(Mascara(4711, CodificarDataHora(2024, 1, 31, 7, 45, 30)), "000004711_20240131_0745");

  TDateTime agora = CodificarDataHora(2024, 1, 31, 8, 0, 0);
  ServidorTramix_Intf::VeiculoTramix_dbDisp veiculo;
  auto& p = veiculo.GetListaHistoricosBus().Add();
  p.DataHora = agora - 60 * kSeg;
  THistoricoSetores buffer(
      veiculo, agora - 3600 * kSeg, p.DataHora, [&] { return agora; }, std::chrono::seconds(90));
  EXPECT_EQ(buffer.UltimaCarga(), 1);

  agora += 90 * kSeg;
  EXPECT_FALSE(buffer.TimeOutLeitura()) << buffer.MotivoTimeout();
  agora += 1 * kSeg;
  EXPECT_TRUE(buffer.TimeOutLeitura()) << buffer.MotivoTimeout();

  // Points no newer than the buffer's newest: none appended, but the load size is kept.
  ServidorTramix_Intf::ArrayOfHistoricoTramix_dbDisp antigos;
  for (int i = 0; i < 3; ++i) antigos.Add().DataHora = p.DataHora - i * kSeg;
  buffer.AddHistorico(antigos);
  EXPECT_EQ(buffer.getListaHistorico().GetCount(), 1);
  EXPECT_EQ(buffer.UltimaCarga(), 3);
  EXPECT_FALSE(buffer.TimeOutLeitura());  // the load counts as a read
  buffer.ResetarTimeout();
  agora += 1 * kSeg;
  EXPECT_TRUE(buffer.TimeOutLeitura());
}

Caixa gPonte;  // what the integration bridge received

// The vehicle array of a "recebeHistoricos" body ({"Mensagem": [...]}).
plataforma::json::Json Veiculos(const std::string& corpo) {
  auto o = plataforma::json::Analisar(corpo);
  if (const auto* m = plataforma::json::Membro(o, "Mensagem")) return *m;
  return o;
}

class TPonteTeste : public TProcessarSolicitacoes {
public:
  using TProcessarSolicitacoes::TProcessarSolicitacoes;

protected:
  void ProcessarRespostaComando() override {
    gPonte.Guardar({Funcao(), Sender(), Mensagem(), UsuarioBroker(), Identificador()});
  }
};

class NotificacaoIntegrador : public teste::SuiteComBroker<NotificacaoIntegrador> {
protected:
  void SetUp() override {
    ServidorTramix_Intf::Registrar();
    pasta = teste::PastaTemporaria("proc_notificacao");
    plataforma::config::DefinirPastaPrograma(pasta);
    const auto arquivo = teste::NovoBancoEmbarcado("proc_notificacao");
    teste_proc::Preparar(arquivo.string());
    // The workers as the processing server's own user with its role; the test's own rows as SYSDBA.
    contexto.Banco.TextoConexao = teste::TextoConexaoEmbarcadoComo(arquivo, "NORVALE_PROCESSOS");
    banco = std::make_unique<plataforma::bd::TBancoDados>(
        ParametrosConexaoProcessos(TConfigBanco{teste::TextoConexaoEmbarcado(arquivo)}));
    contexto.LogPrincipal = &teste::LogNaPasta(log, pasta / "LogsDoTeste");

    plataforma::config::ArquivoIni cred(Broker().ArquivoCredenciais());
    // The bridge, a program on "Bridge.HistoricosRastreamentoSetores".
    ponte.Ip = "127.0.0.1";
    ponte.Porta = Broker().Porta();
    ponte.Aplicacao = kDestinoIntegrador;
    ponte.IdentificadorDestinatario = Unico("Ponte");
    ponte.TempoEspera = 1200;
    LerConfiguracaoActiveMQ(cred, ponte);
    ponte.LogEscritor = &teste::LogNaPasta(logPonte, pasta / "LogsDoTeste");
    ponte.LogLeitor = &logPonte;
    ponte.ClasseProcessarLeitura = ClasseProcessarSolicitacoes<TPonteTeste>();
    gerentePonte.IniciarGerenciamentoComunicacao(ponte);
    // The processing server's writer.
    motor.Ip = "127.0.0.1";
    motor.Porta = Broker().Porta();
    motor.Aplicacao = "ServidorProcessos";
    LerConfiguracaoActiveMQ(cred, motor);
    motor.LogEscritor = &teste::LogNaPasta(logMotor, pasta / "LogsDoTeste");
    gerenteMotor.IniciarGerenciamentoEscrita(motor);
    ASSERT_TRUE(teste::Esperar([&] { return gerentePonte.GerenciamentoIniciado(); }, std::chrono::seconds(30)));
  }
  void TearDown() override {
    notificacao.reset();
    gerentePonte.Encerrar();
    gerenteMotor.Encerrar();
    banco.reset();
    plataforma::config::DefinirPastaPrograma({});
  }

  void Criar(bool integracao, double horasGMT = 3) {
    TOpcoesNotificacao o;
    o.Integracao = integracao;
    o.HorasGMTSemHorario = horasGMT;
    o.Agora = [this] { return agora.load(); };
    o.Enviar = [this](const ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp& lista) {
      gerenteMotor.Canal().SolicitarInformacao("", kDestinoIntegrador, kFuncaoIntegrador, lista);
    };
    notificacao = std::make_unique<TNotificacaoIntegrador>(log, contexto, o);
  }

  // A history row of vehicle 1, local time t; GMT time t + 3 h unless semGMT.
  void Historico(int64_t codigo, TDateTime t, int32_t lat, int32_t lng, bool semGMT = false) {
    plataforma::bd::TTransacao tr(*banco);
    plataforma::bd::TComando c(
        tr,
        "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
        "DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE, ABERTURA_PORTA, FECHAMENTO_PORTA) VALUES (:C, 1, 1, :DH, "
        ":GMT, :LAT, :LNG, 20, 'T', 'F')");
    c.SetInt64("C", codigo);
    c.SetDateTime("DH", t);
    if (semGMT)
      c.SetNull("GMT");
    else
      c.SetDateTime("GMT", t + 3.0 / 24);
    c.SetInteger("LAT", lat);
    c.SetInteger("LNG", lng);
    c.Executar();
    tr.Commit();
  }

  // Vehicle 1 in a sector started at 07:45, with status up to 08:30 and one open collection
  // period from 08:00.
  TSetorRealizado Setor() {
    TSetorRealizado sr;
    sr.CodigoVeiculo = 1;
    sr.CodigoDispositivo = 1;
    sr.CodigoSetor = 9;
    sr.Apelido = "S9";
    sr.DataExecucao = CodificarDataHora(2024, 1, 31);
    sr.DataHoraSetorInicio = CodificarDataHora(2024, 1, 31, 7, 45);
    sr.DataHoraUltimoHistoricoConhecido = sr.DataHoraSetorInicio;
    sr.DataHoraUltimoStatusValido = CodificarDataHora(2024, 1, 31, 8, 30);
    TSetorColeta c;
    c.DataInicio = CodificarDataHora(2024, 1, 31, 8, 0);
    sr.ListaColeta.push_back(c);
    return sr;
  }

  std::filesystem::path pasta;
  TContextoProcessar contexto;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  TNorvaleLogger log, logPonte, logMotor;
  TConfigServidoresStomp ponte, motor;
  TGerenteComunicacao gerentePonte, gerenteMotor;
  std::atomic<TDateTime> agora{CodificarDataHora(2024, 1, 31, 8, 31)};
  std::unique_ptr<TNotificacaoIntegrador> notificacao;
};

TEST_F(NotificacaoIntegrador, ChaveLigadaEnviaHistoricosEHoraGMTAusenteUsaODeslocamentoConfigurado) {
  const TDateTime t0 = CodificarDataHora(2024, 1, 31, 8, 1);
  Historico(101, t0, -23500000, -46600000);
  Historico(102, t0 + 30 * kSeg, -23500100, -46600000);
  Historico(103, t0 + 30 * kSeg, -23500100, -46600000);        // same GMT time and place: a duplicate
  Historico(104, t0 + 60 * kSeg, -23500200, -46600000, true);  // no GMT time
  Criar(true, 5);
  TSetorRealizado sr = Setor();
  const size_t antes = gPonte.Contar(kFuncaoIntegrador);
  const auto pontos = notificacao->BuscarHistoricoVeiculo(sr, t0, t0 + 60 * kSeg);
  ASSERT_EQ(pontos.size(), 3u);
  EXPECT_EQ(pontos[0].Codigo, 101);
  EXPECT_EQ(pontos[1].Codigo, 102);
  EXPECT_EQ(pontos[2].Codigo, 104);
  EXPECT_EQ(pontos[0].EmColeta, "T");
  EXPECT_NEAR(pontos[0].DataHoraGMT, t0 + 3.0 / 24, 1e-9);
  EXPECT_NEAR(pontos[2].DataHoraGMT, t0 + 60 * kSeg + 5.0 / 24, 1e-9);  // local + the configured 5 h
  EXPECT_NEAR(sr.DataHoraUltimoHistoricoConhecido, t0 + 60 * kSeg, 1e-9);
  EXPECT_EQ(notificacao->QuantidadeBuffers(), 1u);

  ASSERT_TRUE(gPonte.Aguardar(kFuncaoIntegrador, antes + 1));
  const auto itens = gPonte.Itens();
  const auto& ultimo = itens.back();
  const auto corpo = Veiculos(ultimo.Mensagem);
  ASSERT_TRUE(corpo.is_array()) << ultimo.Mensagem;
  ASSERT_EQ(corpo.size(), 1u);  // one vehicle
  EXPECT_EQ(plataforma::json::LerNumero(corpo[0], "Codigo"), 1);
  const auto* lista = plataforma::json::Membro(corpo[0], "ListaHistoricosBus");
  ASSERT_TRUE(lista && lista->is_array());
  EXPECT_EQ(lista->size(), 3u);
  // The door flags as the history store writes them.
  EXPECT_EQ(plataforma::json::LerTexto((*lista)[0], "AberturaPorta"), "T");
  EXPECT_EQ(plataforma::json::LerTexto((*lista)[0], "FechamentoPorta"), "F");

  // A second sector of the same vehicle started the same minute shares the buffer; no read is
  // due yet, so nothing more is sent. With a read due, only the new point goes out.
  TSetorRealizado outro = Setor();
  outro.CodigoSetor = 10;
  notificacao->AtualizarListaHistorico(outro);
  EXPECT_EQ(notificacao->QuantidadeBuffers(), 1u);
  Historico(105, t0 + 90 * kSeg, -23500300, -46600000);
  agora = agora.load() + 91 * kSeg;
  sr.DataHoraUltimoStatusValido = CodificarDataHora(2024, 1, 31, 8, 32);
  notificacao->AtualizarListaHistorico(sr);
  ASSERT_TRUE(gPonte.Aguardar(kFuncaoIntegrador, antes + 2));
  const auto novo = Veiculos(gPonte.Itens().back().Mensagem);
  const auto* novos = plataforma::json::Membro(novo[0], "ListaHistoricosBus");
  ASSERT_TRUE(novos && novos->is_array());
  ASSERT_EQ(novos->size(), 1u);
  EXPECT_EQ(plataforma::json::LerNumero((*novos)[0], "Codigo"), 105);
}

TEST_F(NotificacaoIntegrador, ChaveDesligadaNadaEnviado) {
  const TDateTime t0 = CodificarDataHora(2024, 1, 31, 8, 1);
  Historico(201, t0, -23500000, -46600000);
  Historico(202, t0 + 30 * kSeg, -23500100, -46600000);
  Criar(false);
  TSetorRealizado sr = Setor();
  const size_t antes = gPonte.Contar(kFuncaoIntegrador);
  EXPECT_EQ(notificacao->BuscarHistoricoVeiculo(sr, t0, t0 + 60 * kSeg).size(), 2u);
  // A marker sent after the notifier's work: once it has arrived, anything the notifier sent
  // would have arrived before it (one writer, one topic).
  gerenteMotor.Canal().SolicitarInformacao("", kDestinoIntegrador, "Marcador", "fim");
  ASSERT_TRUE(gPonte.Aguardar("Marcador", 1));
  EXPECT_EQ(gPonte.Contar(kFuncaoIntegrador), antes);
}

TEST_F(NotificacaoIntegrador, CargaDeMilEQuinhentasLinhasPedeNovaBaixa) {
  const TDateTime t0 = CodificarDataHora(2024, 1, 31, 7, 46);
  {
    plataforma::bd::TTransacao tr(*banco);
    plataforma::bd::TComando c(tr,
                               "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, DATAHORA_GMT, "
                               "LATITUDE, LONGITUDE) VALUES (:C, 1, :DH, :GMT, -23500000, :LNG)");
    for (int i = 0; i < 1600; ++i) {
      c.SetInt64("C", 1000 + i);
      c.SetDateTime("DH", t0 + i * kSeg);
      c.SetDateTime("GMT", t0 + i * kSeg + 3.0 / 24);
      c.SetInteger("LNG", -46600000 + i);
      c.Executar();
    }
    tr.Commit();
  }
  Criar(false);
  TSetorRealizado sr = Setor();
  notificacao->AtualizarListaHistorico(sr);
  EXPECT_TRUE(notificacao->RealizarNovaBaixa(sr));
  EXPECT_NEAR(sr.DataHoraUltimoHistoricoConhecido, t0 + 1499 * kSeg, 1e-9);
  // The rest comes with the next read; a load under the limit asks for no more.
  notificacao->InicializarVeiculo(sr, true);
  EXPECT_FALSE(notificacao->RealizarNovaBaixa(sr));
  // The sector ends: its buffer goes with the next clean-up.
  notificacao->RemoverSetorRealizado(sr);
  notificacao->LimparHistoricos();
  EXPECT_EQ(notificacao->QuantidadeBuffers(), 0u);
}

// The statuses of a batch read ahead give every sector the status a read of its own gives: a
// status later than the package (moved by the repository row's offset), a package later than the
// status, no repository row, a sector whose end clamps the status, one whose end was reached
// (not read), and a mobile session (read on its own). 61 keypad vehicles take two statements
// with the second one partly empty; a second read of a vehicle goes to the database again.
TEST_F(NotificacaoIntegrador, StatusAntecipadosIguaisAosLidosUmAUm) {
  const TDateTime base = CodificarDataHora(2024, 1, 31, 8, 0);
  constexpr int kVeiculos = 61;
  for (int v = 1; v <= kVeiculos + 2; ++v) {
    const TDateTime pacote = base + v * kSeg * 20 + 3.0 / 24;  // GMT
    const TDateTime status = v % 3 == 0 ? pacote + 90 * kSeg : pacote - 90 * kSeg;
    teste::Executar(*banco, fmt::format("UPDATE OR INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, "
                                        "DATAHORA_ULTIMO_PACOTE_TR, DATAHORA_STATUSTECLADO, DATAHORA_STATUSMOBILE) "
                                        "VALUES ({}, '{}', '{}', '{}') MATCHING (CODIGODISPOSITIVO)",
                                        v, plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", pacote),
                                        plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", status),
                                        plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", status)));
    if (v % 3 == 2) continue;  // no repository row
    teste::Executar(*banco,
                    fmt::format("INSERT INTO TABELAS_REPOSITORIO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                                "CODIGODISPOSITIVO_MOBILE, SESSAO, DATAHORA, DATAHORA_GMT) VALUES ({0}, {0}, {0}, {0}, "
                                "'MB{0}', '{1}', '{2}')",
                                v, plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", pacote - 3.0 / 24),
                                plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", pacote)));
  }
  auto setores = [&] {
    std::vector<TSetorRealizado> l;
    for (int v = 1; v <= kVeiculos + 2; ++v) {
      TSetorRealizado sr = Setor();
      sr.CodigoVeiculo = v;
      sr.CodigoDispositivo = v;
      sr.DataHoraUltimoStatusValido = base - 60 * kSeg;
      l.push_back(sr);
    }
    l[3].DataHoraSetorFim = base + 30 * kSeg;  // clamps the status to its end
    l[kVeiculos].DataHoraSetorFim = base;      // reached: not read
    l[kVeiculos].DataHoraUltimoStatusValido = base;
    l[kVeiculos + 1].Controle = "MB" + std::to_string(kVeiculos + 2);  // mobile session
    return l;
  };
  Criar(false);
  auto umAUm = setores();
  for (auto& sr : umAUm) notificacao->InicializarVeiculo(sr, true);
  ASSERT_EQ(notificacao->LeiturasStatusIndividuais(), static_cast<uint64_t>(kVeiculos + 1));
  ASSERT_EQ(notificacao->LeiturasStatusAntecipadas(), 0u);
  // The reads found something: every status moved but the reached end's and the rows missing.
  const auto inicial = setores();
  for (int i = 0; i < kVeiculos + 2; ++i) {
    const bool semLinha = (i + 1) % 3 == 2;
    EXPECT_EQ(umAUm[i].DataHoraUltimoStatusValido != inicial[i].DataHoraUltimoStatusValido, !semLinha)
        << "veículo " << i + 1;
  }

  auto antecipados = setores();
  std::vector<TSetorRealizado*> lote;
  for (auto& sr : antecipados) lote.push_back(&sr);
  notificacao->AnteciparStatus(lote);
  EXPECT_EQ(notificacao->LeiturasStatusAntecipadas(), 2u);
  for (auto& sr : antecipados) notificacao->InicializarVeiculo(sr, true);
  EXPECT_EQ(notificacao->LeiturasStatusIndividuais(), static_cast<uint64_t>(kVeiculos + 2)) << "só a sessão móvel";
  for (int i = 0; i < kVeiculos + 2; ++i)
    EXPECT_NEAR(antecipados[i].DataHoraUltimoStatusValido, umAUm[i].DataHoraUltimoStatusValido, 1e-9)
        << "veículo " << i + 1;
  notificacao->InicializarVeiculo(antecipados[0], true);
  EXPECT_EQ(notificacao->LeiturasStatusIndividuais(), static_cast<uint64_t>(kVeiculos + 3));
  // What was read ahead is dropped with the batch's clean-up.
  notificacao->AnteciparStatus(lote);
  notificacao->LimparHistoricos();
  notificacao->InicializarVeiculo(antecipados[1], true);
  EXPECT_EQ(notificacao->LeiturasStatusIndividuais(), static_cast<uint64_t>(kVeiculos + 4));
}

// The demonstration's running trucks as the processing server reads their status: each active run's
// vehicle has its latest status event of the day found through its tracker's macro row, and a
// keypad status stored after it (as the macro store stores a driving truck's) moves the status read
// to the keypad's time, in local time: the point up to which the truck's history is burnt.
TEST(NotificacaoIntegradorDemonstracao, StatusDosCaminhoesAndandoLidoAteOTeclado) {
  ServidorTramix_Intf::Registrar();
  const auto pasta = teste::PastaTemporaria("proc_notificacao_demo");
  plataforma::config::DefinirPastaPrograma(pasta);
  const auto arquivo = teste::NovoBancoServidorSemeado("proc_notificacao_demo");
  plataforma::bd::TBancoDados banco(ParametrosConexaoProcessos(TConfigBanco{teste::TextoConexaoTcp(arquivo)}));
  TNorvaleLogger log;
  TContextoProcessar contexto;
  contexto.Banco.TextoConexao = teste::TextoConexaoDoPrograma(teste::TextoConexaoTcp(arquivo), "MotorProcessos");
  contexto.LogPrincipal = &teste::LogNaPasta(log, pasta / "LogsDoTeste");
  TOpcoesNotificacao o;
  o.Agora = [] { return plataforma::Agora(); };
  auto notificacao = std::make_unique<TNotificacaoIntegrador>(log, contexto, o);

  // The active runs (no end), with their vehicle's latest status event of the day (local and GMT).
  struct TRun {
    int32_t Veiculo;
    TDateTime Local, Gmt;
  };
  std::vector<TRun> runs;
  {
    plataforma::bd::TTransacao t(banco);
    plataforma::bd::TComando q(
        t,
        "SELECT SR.CODIGOVEICULO, (SELECT FIRST 1 R.DATAHORA FROM TABELAS_REPOSITORIO R WHERE R.CODIGOVEICULO = "
        "SR.CODIGOVEICULO ORDER BY R.DATAHORA_GMT DESC), (SELECT MAX(R.DATAHORA_GMT) FROM TABELAS_REPOSITORIO R "
        "WHERE R.CODIGOVEICULO = SR.CODIGOVEICULO) FROM SETORES_REALIZADOS SR JOIN SETORES_ATIVOS SA ON "
        "SA.CODIGOSETOR_REALIZADO = SR.CODIGO WHERE SR.DATAHORA_FIM IS NULL AND SA.DATAHORA_INICIO_COLETA IS NOT NULL "
        "ORDER BY SR.CODIGOVEICULO");
    q.Executar();
    while (q.Proximo()) runs.push_back({q.Campo(0u).AsInteger(), q.Campo(1u).AsDateTime(), q.Campo(2u).AsDateTime()});
    t.Commit();
  }
  ASSERT_GE(runs.size(), 3u) << "the demonstration's day has trucks collecting";

  for (const auto& r : runs) {
    TSetorRealizado sr;
    sr.CodigoVeiculo = r.Veiculo;
    sr.CodigoDispositivo = r.Veiculo;  // the demonstration's trackers share their vehicle's code
    sr.DataExecucao = std::floor(r.Local);
    sr.DataHoraSetorInicio = r.Local - 1.0 / 24;
    sr.DataHoraUltimoHistoricoConhecido = sr.DataHoraSetorInicio;
    sr.DataHoraUltimoStatusValido = sr.DataHoraSetorInicio;
    notificacao->InicializarVeiculo(sr, true);
    EXPECT_NEAR(sr.DataHoraUltimoStatusValido, r.Local, 1e-6) << "veículo " << r.Veiculo;

    // The keypad's status ten minutes after that event.
    const TDateTime status = r.Gmt + 600 * kSeg;
    teste::Executar(banco, fmt::format("UPDATE DISPOSITIVOS_INFO_MACROS SET DATAHORA_STATUSTECLADO = '{}' WHERE "
                                       "CODIGODISPOSITIVO = {}",
                                       plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", status), r.Veiculo));
    notificacao->LimparHistoricos();
    notificacao->InicializarVeiculo(sr, true);
    EXPECT_NEAR(sr.DataHoraUltimoStatusValido, r.Local + 600 * kSeg, 1e-6) << "veículo " << r.Veiculo;
  }
  notificacao.reset();
  plataforma::config::DefinirPastaPrograma({});
}

}  // namespace
