// The processing server's window over the running server (real broker, seeded database), on the
// offscreen platform: settings applied and written, the sector thread made again, the monitor.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "contrato/DBDispositivos_Intf.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/config/ini.h"
#include "servidores/processos/janela/uServidorProcessos.h"
#include "tests/servidores/dbdispositivos/janela_suporte.h"
#include "tests/servidores/processos/suporte_processos.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"

namespace {

using namespace janela_servidores;
using plataforma::config::ArquivoIni;

// Each test gets its own folder, seeded database, running TdmPrincipal and window. The tests work
// the widgets by object name and check the outcome in up to three places: the getters of dm, the
// settings file read again from disk, and the log.
class JanelaProcessos : public teste::SuiteComBroker<JanelaProcessos> {
protected:
  void SetUp() override {
    DBDispositivos_Intf::Registrar();
    ServidorDataBase_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    const std::string nome = teste_msg::Unico("janela_proc");
    pasta = teste::PastaTemporaria(nome);
    // Set before dm and the window are made, and put back to empty in TearDown so the folder does
    // not carry over to the next test.
    plataforma::config::DefinirPastaPrograma(pasta);
    const auto arquivo = teste::NovoBancoEmbarcado(nome);
    teste_proc::Preparar(arquivo.string());
    teste::GravarArquivo(pasta / "MotorProcessos.con",
                         teste::TextoConexaoDoPrograma(teste::TextoConexaoEmbarcado(arquivo), "MotorProcessos"));
    // Both settings files are saved before dm is constructed, so they are already on disk when it
    // starts.
    ArquivoIni dat(Dat());
    teste::GravarActiveMQ(dat, Broker().ArquivoCredenciais(), Broker().Porta());
    dat.GravarTexto("Log", "Level", "stDebug");
    dat.Salvar();
    ArquivoIni hab(pasta / "ConfigNorvaleServers.dat");
    hab.GravarTexto("HABILITADO", "Setores", "T");
    hab.Salvar();
    processos::TOpcoesDM o;
    o.Pasta = pasta;
    o.Intervalo = std::chrono::milliseconds(100);
    dm = std::make_unique<processos::TdmPrincipal>(laco.Io(), o);
    dm->Iniciar();
    // A failed wait ends SetUp here with janela still null. The test body is then skipped, but
    // TearDown still runs.
    ASSERT_TRUE(laco.Aguardar([&] { return dm->Passos() > 0 && dm->Gerente().GerenciamentoIniciado(); }));
    // The reload test compares against the sector thread it finds at its start, so the threads
    // must exist before the window opens.
    ASSERT_TRUE(laco.Aguardar([&] { return dm->ThrSetores() && dm->ThrAlarmes() && dm->ThrPeriodicos(); }));
    janela = std::make_unique<TfrmServidorProcessos>(*dm, Dat());
    janela->show();
    janela->FormShow();
  }
  void TearDown() override {
    // The window was built on *dm, so it goes first, while dm still exists; dm is stopped before
    // it is destroyed.
    janela.reset();
    if (dm) dm->Parar();
    dm.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  std::filesystem::path Dat() const { return pasta / "MotorProcessos.dat"; }
  // Opens the file anew on each call, so it sees what was written to disk, and "?" marks a missing
  // key.
  std::string Ler(const char* secao, const char* chave) { return ArquivoIni(Dat()).LerTexto(secao, chave, "?"); }
  template <class T>
  T* Achar(const char* nome) {
    // findChild matches both the object name and the type T, so a widget asked for under the wrong
    // class comes back null.
    auto* w = janela->findChild<T*>(nome);
    EXPECT_NE(w, nullptr) << nome;
    return w;
  }

  std::filesystem::path pasta;
  // Declared before dm, which is built on its Io(), so that the loop is destroyed after dm.
  teste_janela::LacoComJanela laco;
  std::unique_ptr<processos::TdmPrincipal> dm;
  std::unique_ptr<TfrmServidorProcessos> janela;
};

TEST_F(JanelaProcessos, EsperaDeItinerarioAcimaDe2000FicaMilEOsDemaisCamposSeguem) {
  auto* aplicar = Achar<QPushButton>("btnAplicar");
  EXPECT_FALSE(aplicar->isEnabled());
  EXPECT_EQ(Achar<QLineEdit>("edtItinerarioAguardaProcessamento")->text(), "100");
  struct Caso {
    const char* digitado;
    int usado;
  } casos[] = {{"2500", 1000}, {"1500", 1500}, {"abc", 1000}};
  // 2500 is above 2000 and becomes 1000, 1500 is kept, and "abc" becomes 1000. Coming after 1500,
  // the last case shows that bad text gives the default and not the value applied before.
  for (const auto& c : casos) {
    Achar<QLineEdit>("edtItinerarioAguardaProcessamento")->setText(c.digitado);
    // Editing the field enables the button, and the click disables it again.
    ASSERT_TRUE(aplicar->isEnabled()) << c.digitado;
    aplicar->click();
    EXPECT_FALSE(aplicar->isEnabled());
    EXPECT_EQ(Ler("ITINERARIO", "TempoAguardaProcessamento"), std::to_string(c.usado)) << c.digitado;
    EXPECT_EQ(dm->ItinerarioTempoAguardo(), c.usado) << c.digitado;
  }
  // The other fields go the same way, bounded, and the log level applies at once.
  Achar<QSpinBox>("edtDeltaFimColeta")->setValue(120);
  Achar<QSpinBox>("edtTempoLimpezaPeriodico")->setValue(12);
  // The button is found by its exact text, two leading spaces included. If none matched, nothing
  // would be clicked and the level checks below would fail.
  for (auto* r : janela->findChildren<QRadioButton*>())
    if (r->text() == "  Warning") r->click();
  aplicar->click();
  EXPECT_EQ(dm->DeltaFimColeta(), 120);
  EXPECT_EQ(dm->TempoMinimoEsperaLimpezaPeriodico(), 12);
  EXPECT_EQ(Ler("PERIODICOS", "MinutosEntreLimpeza"), "12");
  EXPECT_EQ(Ler("Log", "Level"), "stWarning");
  EXPECT_EQ(dm->Logger().LogLevel(), stWarning);
  // A port that is not a number: the values before it are taken, [ActiveMQ] is left alone.
  const std::string porta = Ler("ActiveMQ", "Porta");
  Achar<QLineEdit>("edtPortaAMQ")->setText("x");
  // Differs from the 120 applied earlier, so reading 30 proves that this click took it.
  Achar<QSpinBox>("edtDeltaFimColeta")->setValue(30);
  aplicar->click();
  EXPECT_EQ(dm->DeltaFimColeta(), 30);
  EXPECT_EQ(Ler("ActiveMQ", "Porta"), porta);
  EXPECT_NE(teste_msg::LerLogs(pasta / "Logs" / "ServidorProcessos").find("Erro em DMPrincipal.AtualizarVariaveis"),
            std::string::npos);
}

TEST_F(JanelaProcessos, RecarregarSetoresTrazUmaNovaThreadDeSetores) {
  const auto antiga = dm->ThrSetores();
  janela->Abas()->setCurrentIndex(1);
  Achar<QPushButton>("btnRecarregarSetores")->click();
  EXPECT_FALSE(Achar<QPushButton>("btnRecarregarOperacoes")->isEnabled());
  // The pointer may be null or still the old thread during the exchange, so the wait ends only on
  // a different thread that has not finished.
  ASSERT_TRUE(laco.Aguardar([&] {
    auto s = dm->ThrSetores();
    return s && s != antiga && !s->Encerrado();
  }));
  EXPECT_NE(teste_msg::LerLogs(pasta / "Logs" / "ServidorProcessos").find("PRESSIONADO PARA RECARREGAR SETORES"),
            std::string::npos);
}

TEST_F(JanelaProcessos, MonitorA3030msComOsResumosDasThreads) {
  janela->AlternarDebug();
  Achar<QLineEdit>("edtIntervalo")->setText("3");
  Achar<QPushButton>("btnVerificarThreads")->click();
  EXPECT_EQ(Achar<QPushButton>("btnVerificarThreads")->text(), "Parar Verificação");
  EXPECT_TRUE(janela->TimerResumo().isActive());
  // The 3 typed in the field gives a timer interval of 3030 ms.
  EXPECT_EQ(janela->TimerResumo().interval(), 3030);
  EXPECT_TRUE(janela->Rotulo(rpSetores)->text().startsWith("TProcessarSetores"))
      << janela->Rotulo(rpSetores)->text().toStdString();
  EXPECT_EQ(janela->Rotulo(rpRotas)->text(), "Sem Informação Rotas");
  EXPECT_TRUE(Achar<QLabel>("lblUltimaVerificacao")->text().startsWith("Última Verificação: "));
  teste_janela::SalvarPaginas(*janela, *janela->Abas(), pasta, "janela_processos");
  // Hiding the Debug tab switches the monitor off.
  janela->AlternarDebug();
  // The button is not clicked again: the second AlternarDebug alone stops the timer and restores
  // the texts.
  EXPECT_FALSE(janela->TimerResumo().isActive());
  EXPECT_EQ(Achar<QPushButton>("btnVerificarThreads")->text(), "Verificar Threads");
  EXPECT_EQ(Achar<QLabel>("lblInfoAlarmes")->text(), "Desligado!!");
}

}  // namespace

NORVALE_MAIN_JANELA
