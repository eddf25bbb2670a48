// The feeder's window over the running feeder (real broker, seeded database), on the offscreen
// platform: the monitor's ten lines, the settings applied at once.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <fmt/format.h>

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/historico/janela/uHistoricoStatusColeta.h"
#include "tests/servidores/dbdispositivos/janela_suporte.h"
#include "tests/servidores/historico/suporte_historico.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"

namespace {

using namespace teste_hist;
using namespace janela_servidores;
using plataforma::config::ArquivoIni;

// Fixture that runs the feeder's data module and its window on the test's own thread. Both advance
// when the test turns `laco`, so a condition is awaited with `laco.Aguardar` and not by sleeping.
// Histories come in through the broker, and the tests act on the widgets as an operator would.
class JanelaAlimentador : public teste::SuiteComBroker<JanelaAlimentador> {
protected:
  void SetUp() override {
    ServidorTramix_Intf::Registrar();
    ServidorDataBase_Intf::Registrar();
    DBDispositivos_Intf::Registrar();
    const std::string nome = teste_msg::Unico("janela_alim");
    pasta = teste::PastaTemporaria(nome);
    plataforma::config::DefinirPastaPrograma(pasta);
    const auto arquivo = teste::NovoBancoEmbarcado(nome);
    teste::Semear(arquivo.string());
    teste::GravarArquivo(
        pasta / "AlimentadorStatusColeta.con",
        teste::TextoConexaoDoPrograma(teste::TextoConexaoEmbarcado(arquivo), "AlimentadorStatusColeta"));
    ArquivoIni dat(Dat());
    teste::GravarActiveMQ(dat, Broker().ArquivoCredenciais(), Broker().Porta());
    dat.GravarTexto("Log", "Level", "stDebug");
    dat.Salvar();
    alim::TOpcoesAlimentador o;
    o.Pasta = pasta;
    o.PrimeiroPasso = std::chrono::milliseconds(10);
    dm = std::make_unique<alim::TDMPrincipal>(laco.Io(), o);
    dm->Iniciar();
    ASSERT_TRUE(laco.Aguardar([&] { return dm->Passos() > 0 && dm->Gerente().GerenciamentoIniciado(); }));
    // The distributor is null until the feeder has created it. The window and the tests use it
    // without checking, so it has to exist before the window opens.
    ASSERT_TRUE(laco.Aguardar([&] { return dm->Distribuidor() != nullptr; }));
    janela = std::make_unique<TfrmHistoricoStatusColeta>(*dm, Dat());
    janela->show();
    janela->FormShow();
  }
  void TearDown() override {
    // The window was built on `*dm`, so it goes first; the feeder is stopped and destroyed after
    // it.
    janela.reset();
    if (dm) dm->Parar();
    dm.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  std::filesystem::path Dat() const { return pasta / "AlimentadorStatusColeta.dat"; }
  // Finds a widget by object name. A wrong name is reported with that name and null is returned,
  // since the check does not end the test. The widget belongs to the window and must not be
  // deleted by the caller.
  template <class T>
  T* Achar(const char* nome) {
    auto* w = janela->findChild<T*>(nome);
    EXPECT_NE(w, nullptr) << nome;
    return w;
  }

  std::filesystem::path pasta;
  teste_janela::LacoComJanela laco;
  std::unique_ptr<alim::TDMPrincipal> dm;
  std::unique_ptr<TfrmHistoricoStatusColeta> janela;
};

TEST_F(JanelaAlimentador, TresTrabalhadoresDezLinhasNoMonitorEODemaisDePreenchimento) {
  // Histories of three vehicles: one worker each.
  ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp a;
  // Times are in days, so 0.01 is 14.4 minutes: the histories are recent when the feeder receives
  // them.
  const TDateTime t0 = plataforma::AgoraUTC() - 0.01;
  for (int i = 0; i < 3; ++i) {
    auto& v = a.Add();
    v.Codigo = 21 + i;
    // The number completes the serial: 21 gives N0000021, and the three vehicles are N0000021 to
    // N0000023.
    v.NumeroSerieAVL = fmt::format("N00000{}", 21 + i);
    auto& p = v.GetListaHistoricosBus().Add();
    p.Codigo = 800000 + i;
    p.DataHoraGMT = t0;
    // Local time is set three hours behind GMT, 3.0 / 24 of a day.
    p.DataHora = t0 - 3.0 / 24;
    p.SequencialControleVeiculo = 1;
    p.EmColeta = "F";
  }
  const auto cred = Broker().Credenciais("norvale");
  plataforma::stomp::ClienteStomp envio;
  envio.Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
  envio.Enviar("/topic/norvale.HistoricoStatusColeta",
               {{"Sender", "DBDispositivosHistorico"}, {"Funcao", "ReceberHistoricos"}, {"TopicoResposta", "Resposta"}},
               ArraysToString({}, {}, {"Mensagem"}, {&a}, false));
  // The message takes its way through the broker and the feeder's loop, so the monitor is not
  // checked until the three workers exist.
  ASSERT_TRUE(laco.Aguardar([&] { return dm->Distribuidor()->Workers() == 3; }));

  // Turns the debug monitor on. The second call, at the end of the test, turns it off again, and
  // its timer must then be stopped.
  janela->AlternarDebug();
  Achar<QLineEdit>("edtIntervalo")->setText("3");
  Achar<QPushButton>("btnVerificarThreads")->click();
  // An interval of 3 in the box gives a timer of 3030 ms.
  EXPECT_EQ(janela->TimerThreads().interval(), 3030);
  for (int i = 0; i < 10; ++i) {
    // The temporary UTF-8 text lives until the end of the full expression, long enough for the
    // search by name.
    const QString t = Achar<QLabel>(QString("lblHistoricos%1").arg(i).toUtf8().constData())->text();
    EXPECT_TRUE(t.startsWith(QString("Thr %1 (").arg(i, 2, 10, QChar('0')))) << t.toStdString();
    if (i >= 3) EXPECT_TRUE(t.startsWith(QString("Thr %1 (00)").arg(i, 2, 10, QChar('0')))) << t.toStdString();
  }
  EXPECT_TRUE(Achar<QLabel>("lblUltimaVerificacao")->text().startsWith("Última Verificação: "));
  teste_janela::SalvarPaginas(*janela, *janela->Abas(), pasta, "janela_alimentador");
  janela->AlternarDebug();
  EXPECT_FALSE(janela->TimerThreads().isActive());
}

TEST_F(JanelaAlimentador, AplicarGravaNivelETemposEPassaAosTrabalhadores) {
  auto* aplicar = Achar<QPushButton>("btnAplicar");
  // Nothing has been changed yet, so there is nothing to apply. The button must come on with the
  // edits and go off again after the click.
  EXPECT_FALSE(aplicar->isEnabled());
  // The level buttons are found by their caption, in which the two leading spaces count.
  for (auto* r : janela->findChildren<QRadioButton*>())
    if (r->text() == "  Warning") r->click();
  Achar<QSpinBox>("edtTimeoutHistorico")->setValue(45);
  Achar<QSpinBox>("edtTimeoutMacro")->setValue(90);
  ASSERT_TRUE(aplicar->isEnabled());
  aplicar->click();
  EXPECT_FALSE(aplicar->isEnabled());
  // Opened after the click, so the values come from what was written to disk and not from an
  // earlier read.
  ArquivoIni dat(Dat());
  EXPECT_EQ(dat.LerTexto("Log", "Level", ""), "stWarning");
  EXPECT_EQ(dat.LerInteiro("CONFIGURACAO", "TimeoutHistoricoMinutos", 0), 45);
  EXPECT_EQ(dat.LerInteiro("CONFIGURACAO", "TimeoutMacroMinutos", 0), 90);
  EXPECT_EQ(dm->Log().LogLevel(), stWarning);
  // The same figures must also have reached the distributor that is already running. They are
  // atomics, so they are read with `load`.
  EXPECT_EQ(dm->Distribuidor()->TimeoutHistoricoMinutos.load(), 45);
  EXPECT_EQ(dm->Distribuidor()->TimeoutMacroMinutos.load(), 90);
  // Applying the settings must leave the broker management started.
  EXPECT_TRUE(dm->Gerente().GerenciamentoIniciado());
}

}  // namespace

NORVALE_MAIN_JANELA
