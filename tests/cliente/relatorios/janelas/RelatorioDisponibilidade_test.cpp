// The idleness window end to end against the process's one PonteCliente on the local Firebird
// server (demo seed plus the itineraries suite's groups, loopback, Qt offscreen): the company's
// groups and operations in the two check combos with their "TODAS" item, the shifts filling the
// day form's hours, the checks of "Visualizar" (nothing is asked when they fail), and a run by
// operation printed with the period, the grouping's title and a row per checked operation.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "cliente/relatorios/operacionais/UnRelatorioDisponibilidade.h"
#include "servidores/dbclient/relatorios/uRelatorioDisponibilidade.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"
#include "tests/cliente/relatorios/janelas/suporte_tabelas_relatorio.h"

namespace {

using cliente::TfrmRelatorioDisponibilidade;

// Holds the server's availability runs at their first item, its progress published, until the
// test lets them go: the client's progress polls then meet a run under way however fast the
// database answers. Every run is let go when it goes.
class RetencaoDisponibilidade {
public:
  RetencaoDisponibilidade() {
    dbclient::DefinirEtapaDisponibilidade([this](int32_t item, int32_t) {
      if (item != 0) return;
      std::unique_lock g(fMutex);
      fRetido = true;
      // Never longer than a test could wait: a lost test leaves the server running.
      fCond.wait_for(g, std::chrono::seconds(30), [&] { return fSolto; });
      fRetido = false;
    });
  }
  ~RetencaoDisponibilidade() {
    dbclient::DefinirEtapaDisponibilidade({});
    Soltar();
  }
  bool Retido() {
    std::lock_guard g(fMutex);
    return fRetido;
  }
  void Soltar() {
    std::lock_guard g(fMutex);
    fSolto = true;
    fCond.notify_all();
  }

private:
  std::mutex fMutex;
  std::condition_variable fCond;
  bool fRetido = false, fSolto = false;
};

class RelatorioDisponibilidade : public teste_janelas::TabelasRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_disponibilidade"; }
  int EmpresaAlheia() const override { return 92390; }
  // Through a relay, so a test can take the server away in the middle of a request.
  bool ClientePorRele() const override { return true; }
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto, {
                   // A shift of kind "A" of operation 1, ADMIN's group 92351 of vehicle 30 under operation
                   // 1, and another company's group linked to ADMIN by mistake.
                   "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, DURACAO, CODIGOEMPRESA, "
                   "CODIGOOPERACOES, TIPOPERIODO, APAGADO) VALUES (92341, 'NOITE', TIMESTAMP '1899-12-30 "
                   "22:00:00', TIME '06:00:00', 0.3333333333, 1, 1, 'A', 'F') MATCHING (CODIGO)",
                   "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) "
                   "VALUES (92351, 'GRUPO OCIOSIDADE', 1, 'F', 'F') MATCHING (CODIGO)",
                   "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
                   "CODIGOOPERACOES) VALUES (92352, 92351, 30, 1) MATCHING (CODIGO)",
                   "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
                   "VALUES (92354, 1, 92351) MATCHING (CODIGO)",
                   "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA, APAGADO) VALUES (92390, "
                   "'OUTRA OCIOSIDADE', 'OUTRAOCI', 'T', 'F') MATCHING (CODIGO)",
                   "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) "
                   "VALUES (92359, 'GRUPO ALHEIO OCIOSIDADE', 92390, 'F', 'F') MATCHING (CODIGO)",
                   "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
                   "VALUES (92355, 1, 92359) MATCHING (CODIGO)",
                   // Forty operations "OCIOSA n" of the company, two vehicles each in group 92351: a
                   // request long enough for the window to poll its progress.
                   "EXECUTE BLOCK AS DECLARE O INTEGER = 0; BEGIN WHILE (O < 40) DO BEGIN UPDATE OR INSERT INTO "
                   "OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (92400 + :O, 'OCIOSA ' || :O, 1, "
                   "'F') MATCHING (CODIGO); UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, "
                   "CODIGOTECNOLOGIA) VALUES (92400 + :O, 92400 + :O, 1) MATCHING (CODIGO); UPDATE OR INSERT INTO "
                   "GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
                   "CODIGOOPERACOES) VALUES (92400 + :O, 92351, 1 + MOD(:O, 100), 1 + MOD(:O, 100), 92400 + :O) "
                   "MATCHING (CODIGO); UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, "
                   "CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (92500 + :O, 92351, 41 + MOD(:O, 50), "
                   "41 + MOD(:O, 50), 92400 + :O) MATCHING (CODIGO); O = O + 1; END END",
               });
  }
  void SetUp() override {
    TabelasRelatorio::SetUp();
    if (HasFatalFailure()) return;
    janela = new TfrmRelatorioDisponibilidade(nullptr, *dm);
    janela->show();
  }
  void TearDown() override {
    delete janela.data();
    TabelasRelatorio::TearDown();
  }
  static int Indice(QComboBox* c, const char* texto) { return c->findText(texto); }
  QPointer<TfrmRelatorioDisponibilidade> janela;
  teste_cliente::TRespondedor caixas_{};
};
TESTE_CLI_COMPARTILHADA(RelatorioDisponibilidade);

TEST_F(RelatorioDisponibilidade, CombosTurnosEVerificacoes) {
  auto* g = janela->ChkCmbBxGrupodeControle;
  ASSERT_EQ(g->itemText(0), "TODAS");
  const int grupo = Indice(g, "GRUPO OCIOSIDADE");
  ASSERT_GT(grupo, 0);
  EXPECT_EQ(Indice(g, "GRUPO ALHEIO OCIOSIDADE"), -1) << "only the company's groups";
  EXPECT_GT(Indice(janela->ChkCmbBxOperacoes, "OPERACAO DEMONSTRACAO"), 0);
  EXPECT_TRUE(g->isEnabled());
  EXPECT_FALSE(janela->ChkCmbBxOperacoes->isEnabled());

  // "TODAS" checks every group; unchecking one unchecks "TODAS".
  janela->ClicarItem(g, 0);
  for (int i = 0; i < g->count(); ++i) EXPECT_TRUE(janela->Marcado(g, i)) << i;
  janela->ClicarItem(g, grupo);
  EXPECT_FALSE(janela->Marcado(g, 0));
  EXPECT_FALSE(janela->Marcado(g, grupo));
  janela->ClicarItem(g, grupo);

  // The shift of the checked groups' operations fills the day form's hours.
  const int turno = janela->CbPeriodoVisita->findText("OPERACAO DEMONS - NOITE", Qt::MatchStartsWith);
  const int turno14 = janela->CbPeriodoVisita->findText("OPERACAO DEMON - NOITE");
  ASSERT_TRUE(turno14 >= 0 || turno >= 0);
  janela->CbPeriodoVisita->setCurrentIndex(turno14 >= 0 ? turno14 : turno);
  EXPECT_EQ(janela->EdtHoraInicioVisita->text(), "22:00");
  EXPECT_EQ(janela->EdtHoraTerminoVisita->text(), "06:00");

  struct Caso {
    const char *minimo, *inicio, *fim, *mensagem;
  };
  for (const auto& c :
       {Caso{"0005:75", "20:00", "04:00", "Tempo total trabalhado (mínimo) está com os minutos em formato inválido"},
        Caso{"0000:00", "08:00", "08:00", "Hora inicial não pode ser igual à hora final."}}) {
    SCOPED_TRACE(c.mensagem);
    janela->EdtHoraTrabMin->setText(c.minimo);
    janela->EdtHoraInicioVisita->setText(c.inicio);
    janela->EdtHoraTerminoVisita->setText(c.fim);
    const int n = caixas_.Textos().size();
    const auto pdf = pasta / "nada.pdf";
    EXPECT_EQ(teste_cli::ImprimirPdf(*janela->BtnImprimir1, pdf), "") << "nothing asked, nothing printed";
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() > n; }));
    EXPECT_EQ(caixas_.Textos().back().toStdString(), c.mensagem);
  }
}

TEST_F(RelatorioDisponibilidade, PorOperacaoImprime) {
  janela->rbOperacao->setChecked(true);
  EXPECT_TRUE(janela->ChkCmbBxOperacoes->isEnabled());
  janela->ClicarItem(janela->ChkCmbBxOperacoes, Indice(janela->ChkCmbBxOperacoes, "OPERACAO DEMONSTRACAO"));
  janela->crbPeriodoDatas->setChecked(true);
  janela->edtDataInicial->setText("01/03/2011");
  janela->EdtHoraInicial->setText("20:00");
  janela->edtDataFinal->setText("02/03/2011");
  janela->EdtHoraFinal->setText("04:00");
  janela->EdtHoraTrabMin->setText("0030:15");
  const auto texto = teste_cli::ImprimirPdf(*janela->BtnImprimir1, pasta / "ociosidade.pdf");
  ASSERT_FALSE(texto.empty()) << caixas_.Textos().join(" | ").toStdString();
  EXPECT_NE(texto.find("Relatório de Indícios de Ociosidade"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Período: 01/03/2011 - 20:00 até 02/03/2011 - 04:00"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Tempo total trabalhado (mínimo) : 0030:15"), std::string::npos) << texto;
  EXPECT_NE(texto.find("OPERACAO DEMONSTRACAO"), std::string::npos) << texto;
  ASSERT_EQ(janela->Relatorio().QuantidadeRegistros(), 1);
  janela->Relatorio().Primeiro();
  EXPECT_EQ(janela->Relatorio().ValorCampo("CodigoOperacao").ComoInteiro(), 1);
  EXPECT_FALSE(janela->Aguardando());
  EXPECT_EQ(janela->Aguarde(), nullptr) << "the wait dialog goes with the run";
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    janela->resize(760, 420);
    janela->grab().save(QString(capturas) + "/janela_ociosidade.png");
    teste_cli::ImprimirPdf(*janela->BtnImprimir1, std::filesystem::path(capturas) / "ociosidade.pdf");
  }
}

TEST_F(RelatorioDisponibilidade, EsperaMostraOProgressoERecusaOutroPedido) {
  janela->rbOperacao->setChecked(true);
  auto* ops = janela->ChkCmbBxOperacoes;
  int ociosas = 0;
  for (int i = 1; i < ops->count(); ++i)
    if (ops->itemText(i).startsWith("OCIOSA ")) {
      janela->ClicarItem(ops, i);
      ++ociosas;
    }
  ASSERT_EQ(ociosas, 40);
  janela->crbPeriodoDatas->setChecked(true);
  janela->EdtHoraInicial->setText("00:00");
  janela->EdtHoraFinal->setText("23:59");
  QStringList mensagens;
  int maximo = 0;
  bool recusou = true, retido = false;
  RetencaoDisponibilidade retencao;
  janela->AposProgresso = [&] {
    // The run goes on once a poll has seen it held at its first operation.
    const bool agora = retencao.Retido();
    auto* a = janela->Aguarde();
    if (!a || !a->isVisible()) return;
    if (agora) {
      retido = true;
      retencao.Soltar();
    }
    mensagens << a->lblMensagem->text();
    maximo = a->Progresso->maximum();
    // A second "Visualizar" does nothing while the first waits, and the window stays open.
    const int linhas = janela->Relatorio().QuantidadeRegistros();
    janela->BtnImprimir1->click();
    janela->close();
    recusou =
        recusou && janela->isVisible() && janela->Aguarde() == a && janela->Relatorio().QuantidadeRegistros() == linhas;
  };
  const auto texto = teste_cli::ImprimirPdf(*janela->BtnImprimir1, pasta / "espera.pdf");
  janela->AposProgresso = nullptr;
  ASSERT_FALSE(texto.empty());
  ASSERT_FALSE(mensagens.isEmpty()) << "the run ended before a progress poll";
  EXPECT_TRUE(retido) << "no poll while the run was under way";
  EXPECT_TRUE(mensagens.back().startsWith("Processando Veículos da Operação ociosa "))
      << mensagens.back().toStdString();
  EXPECT_EQ(maximo, 40);
  EXPECT_TRUE(recusou);
  EXPECT_EQ(janela->Relatorio().QuantidadeRegistros(), 40);
  EXPECT_TRUE(janela->isVisible());
}

TEST_F(RelatorioDisponibilidade, ServidorPerdidoNaEsperaDizOErroEFechaODialogo) {
  janela->rbOperacao->setChecked(true);
  auto* ops = janela->ChkCmbBxOperacoes;
  for (int i = 1; i < ops->count(); ++i)
    if (ops->itemText(i).startsWith("OCIOSA ")) janela->ClicarItem(ops, i);
  janela->crbPeriodoDatas->setChecked(true);
  bool cortou = false;
  RetencaoDisponibilidade retencao;
  // The server goes away while the run is under way, then the run carries on with nobody to answer.
  janela->AposProgresso = [&] {
    if (cortou || !retencao.Retido()) return;
    cortou = true;
    rele->Fechar();
    retencao.Soltar();
  };
  const int n = caixas_.Textos().size();
  const auto texto = teste_cli::ImprimirPdf(*janela->BtnImprimir1, pasta / "perdido.pdf");
  janela->AposProgresso = nullptr;
  ASSERT_TRUE(cortou) << "the run ended before a progress poll";
  EXPECT_EQ(texto, "") << "nothing printed";
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() > n; }));
  EXPECT_TRUE(caixas_.Textos().back().startsWith("Não foi possível montar o relatório"))
      << caixas_.Textos().back().toStdString();
  EXPECT_EQ(janela->Aguarde(), nullptr) << "the dialog closes";
  EXPECT_FALSE(janela->Aguardando());
  EXPECT_TRUE(janela->isVisible()) << "the client carries on";
}

}  // namespace
