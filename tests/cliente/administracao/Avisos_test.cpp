// Notices and justifications against a real PonteCliente (demo seed, loopback, Qt offscreen): a
// notice saved by ADMIN for company 1 stores its rows and makes a second client, logged in as
// OPERADOR, reload its ticker; deleting it tells the clients again; the editor's checks in order;
// a repeated justification refused by the server's check.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "cliente/administracao/unInformativos.h"
#include "cliente/administracao/unJustificativas.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace teste_cli;
using cliente::TfrmInformativosBrowse;
using cliente::TfrmInformativosEdit;
using cliente::TfrmJustificativasEdit;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// Gives a date as the editor's fields take it, counted in days from today: on 31/12/2026, Dia(1)
// is "01/01/2027".
QString Dia(int deslocamento) { return QDate::currentDate().addDays(deslocamento).toString("dd/MM/yyyy"); }

// Fixture for both editors. EntrarAdmin comes first in the tests, because it connects the list
// services the forms work through. EntrarOutro is needed only where a second client must hear of a
// change.
class Avisos : public Nucleo {
protected:
  const char* Nome() const override { return "cli_avisos"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so without this check the
    // cleanup would run against a server or session that may not be up.
    if (HasFatalFailure()) return;
    // No notice left by another test on the process's one server.
    PrepararBanco();
  }
  // Company links go before the notices they point to. Deleting rows does not set the code
  // generator back, so the tests read CODIGO from the table instead of expecting a fixed number.
  void PrepararBanco() override {
    Executar("DELETE FROM INFORMATIVOS_EMPRESAS");
    Executar("DELETE FROM INFORMATIVOS");
  }
  // The list services are global to the process and are emptied so that the next test does not
  // inherit them. The second client goes before the base tears down, as its signal handler writes
  // to this fixture.
  void TearDown() override {
    cliente::ServicosListas() = {};
    if (outro) outro.reset();
    Nucleo::TearDown();
  }
  // ASSERT needs a void function and only returns from it, so callers wrap this in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  void EntrarAdmin() {
    ASSERT_TRUE(EntrarComo("ADMIN"));
    cliente::ConectarListas(*dm);
  }
  // A second client, logged in as OPERADOR from a folder of its own, counting its notice reloads.
  void EntrarOutro() {
    const auto pastaOutro = pasta / "cliente2";
    std::filesystem::create_directories(pastaOutro / "imagens");
    // copy_file throws when the target already exists, so this can run only once for a given test
    // folder.
    std::filesystem::copy_file(ArquivoCliente(), pastaOutro / "CentralFrota.dat");
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = pastaOutro / "CentralFrota.dat";
    o.PastaPrograma = pastaOutro;
    outro = std::make_unique<cliente::TdmPrincipal>(o);
    outro->PedirLogin = [](const cliente::TDadosLogin&) -> std::optional<cliente::TDadosLogin> {
      return cliente::TDadosLogin{"DEMO", "OPERADOR", kSenha};
    };
    outro->Caixa = [](cliente::TTipoCaixa, const QString&) { return 1; };
    // Connected before Iniciar, so a reload signalled during start-up or login would be counted
    // too. The first test relies on there being none: it waits for exactly 1 after the save.
    QObject::connect(outro.get(), &cliente::TdmPrincipal::InformativosAlterados, [this] { ++recargas; });
    outro->Iniciar();
    ASSERT_TRUE(outro->VerificarUsuario(1));
  }
  // With the defaults the editor opens on a new notice; a code with modo 1 opens a stored one. It
  // returns once both queries are active, since the callers use their rows at once. EXPECT is used
  // because ASSERT cannot appear in a function that returns a value.
  std::unique_ptr<TfrmInformativosEdit> NovoInformativo(int codigo = 0, int modo = 0) {
    auto e = std::make_unique<TfrmInformativosEdit>(nullptr, codigo, QVariantList{}, modo);
    EXPECT_TRUE(Aguardar([&] { return e->qryInformativos().Ativa() && e->qryEmpresas().Ativa(); }));
    return e;
  }
  void Preencher(TfrmInformativosEdit& e, const QString& descricao, const QString& mensagem, const QString& inicio,
                 const QString& fim) {
    e.edtDescricao->setText(descricao);
    e.edtMensagem->setPlainText(mensagem);
    e.edtInicioExibicao->setText(inicio);
    e.edtFimExibicao->setText(fim);
  }

  std::unique_ptr<cliente::TdmPrincipal> outro;
  // googletest builds a new fixture object for each test, so the count starts at 0 every time.
  int recargas = 0;
};
TESTE_CLI_COMPARTILHADA(Avisos);

TEST_F(Avisos, InformativoDaEmpresaGravadoRecarregaOOutroClienteEApagadoAvisaDeNovo) {
  ASSERT_NO_FATAL_FAILURE(EntrarAdmin());
  ASSERT_NO_FATAL_FAILURE(EntrarOutro());
  auto e = NovoInformativo();
  Preencher(*e, "Feriado", "Coleta suspensa no feriado", Dia(0), Dia(1));
  // Only company 1 sees it: the broadcast box unchecked, the company chosen once (twice is once).
  e->chkBroadcast->setChecked(false);
  // Qt's setChecked does not emit clicked, so the click handler is called by hand; otherwise the
  // form would not react to the change.
  e->chkBroadcastClick();
  // The add button takes the company on the query's current row, so the row is positioned first.
  ASSERT_TRUE(e->qryEmpresas().Localizar("CODIGO", {tabelas::Valor(1)}));
  e->btnAdicionarEmpresaClick();
  e->btnAdicionarEmpresaClick();
  // Collects the text of the message boxes from here on. The list stays empty through the save, so
  // the later check finds the delete question alone.
  TRespondedor r;
  e->actGravarExecute();
  EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  // The casts drop the time of day, so only the days are compared. Saved on 12/11/2026, the row
  // reads "Feriado|F|2026-11-12|2026-11-13".
  EXPECT_EQ(Texto("SELECT DESCRICAO || '|' || BROADCAST || '|' || CAST(INICIO_EXIBICAO AS DATE) || '|' || "
                  "CAST(FIM_EXIBICAO AS DATE) FROM INFORMATIVOS"),
            fmt::format("Feriado|F|{}|{}", QDate::currentDate().toString("yyyy-MM-dd").toStdString(),
                        QDate::currentDate().addDays(1).toString("yyyy-MM-dd").toStdString()));
  EXPECT_EQ(Texto("SELECT IE.CODIGOEMPRESA FROM INFORMATIVOS_EMPRESAS IE JOIN INFORMATIVOS I ON "
                  "I.CODIGO = IE.CODIGOINFORMATIVO"),
            "1");
  // The operator's client is told and reads the new notice.
  ASSERT_TRUE(EsperarQt([&] { return recargas == 1; }));
  const auto avisos = outro->Informativos();
  EXPECT_EQ(avisos, std::vector<std::string>{"Coleta suspensa no feriado"});

  // Deleted from the list: marked deleted, and an empty notice tells the clients again.
  TfrmInformativosBrowse lista(nullptr);
  lista.show();
  ASSERT_TRUE(Aguardar([&] { return lista.tblLista().Ativa(); }));
  ASSERT_EQ(lista.tblLista().QuantidadeRegistros(), 1);
  // The answer is queued beforehand because the question is asked inside actApagarExecute.
  r.Acrescentar("OK");
  lista.actApagarExecute();
  EXPECT_EQ(r.Textos(), QStringList{"Deseja apagar o registro: " +
                                    QString::fromStdString(Texto("SELECT CODIGO FROM INFORMATIVOS")) + " ?"});
  // The row itself stays in the table; only its flag changes.
  EXPECT_EQ(Texto("SELECT APAGADO FROM INFORMATIVOS"), "T");
  ASSERT_TRUE(EsperarQt([&] { return recargas == 2; }));
  EXPECT_TRUE(outro->Informativos().empty());
}

// The save's checks in order: each case fills the editor and expects one message and no row.
struct CasoVerificacao {
  // Becomes the suffix of the test's name, so googletest needs it unique and made of letters and
  // digits.
  const char* nome;
  const char* descricao;
  const char* mensagem;
  int inicio, fim;  // days from today; 99: left empty
  bool broadcast;
  const char* esperado;
};
// googletest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const CasoVerificacao& c, std::ostream* os) { *os << c.nome; }

// Avisos does not derive from TestWithParam, so the parameter interface is added beside it.
class VerificacoesInformativo : public Avisos, public ::testing::WithParamInterface<CasoVerificacao> {};

TEST_P(VerificacoesInformativo, RecusaComAMensagemDaVerificacao) {
  const auto& c = GetParam();
  // This row serves two ends: the repeated description collides with it, and the final count of 1
  // shows that the refused save added nothing.
  Executar(
      "INSERT INTO INFORMATIVOS (CODIGO, DESCRICAO, MENSAGEM, BROADCAST, APAGADO) VALUES "
      "(GEN_ID(GEN_INFORMATIVOS_ID, 1), 'Existente', 'm', 'T', 'F')");
  ASSERT_NO_FATAL_FAILURE(EntrarAdmin());
  auto e = NovoInformativo();
  Preencher(*e, c.descricao, c.mensagem, c.inicio == 99 ? QString() : Dia(c.inicio),
            c.fim == 99 ? QString() : Dia(c.fim));
  if (!c.broadcast) {
    e->chkBroadcast->setChecked(false);
    e->chkBroadcastClick();
  }
  TRespondedor r;
  e->actGravarExecute();
  // The whole list is compared, so a second message after the first refusal would fail the test
  // too.
  EXPECT_EQ(r.Textos(), QStringList{QString::fromUtf8(c.esperado)});
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM INFORMATIVOS"), "1");
}

// Each case breaks one rule and keeps the other inputs valid, so the message points to a single
// check. Start 1 with end 0 means tomorrow to today and is refused; 0 and 0, the same day, raises
// no date message.
INSTANTIATE_TEST_SUITE_P(
    Casos, VerificacoesInformativo,
    ::testing::Values(
        CasoVerificacao{"SemDescricao", "", "m", 0, 0, true, "O campo \"Descrição\" deve ser preenchido."},
        CasoVerificacao{"DescricaoRepetidaEmOutraCaixa", "EXISTENTE", "m", 0, 0, true,
                        "Já existe um informativo com esta descrição!"},
        CasoVerificacao{"SemMensagem", "Novo", "", 0, 0, true, "O campo \"Mensagem\" deve ser preenchido"},
        CasoVerificacao{"SemInicio", "Novo", "m", 99, 0, true, "O campo \"Início da Exibição\" deve ser preenchido"},
        CasoVerificacao{"SemFim", "Novo", "m", 0, 99, true, "O campo \"Fim da Exibição\" deve ser preenchido"},
        CasoVerificacao{"InicioDepoisDoFim", "Novo", "m", 1, 0, true,
                        "O \"Início da Exibição\" deve ser anterior ao \"Fim da Exibição\""},
        CasoVerificacao{"SemEmpresas", "Novo", "m", 0, 0, false, "Informe quais empresas verão esse informativo"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Avisos, InformativoDeUmDiaParaTodasAsEmpresasLevaCadaEmpresaListada) {
  ASSERT_NO_FATAL_FAILURE(EntrarAdmin());
  auto e = NovoInformativo();
  Preencher(*e, "Aviso", "Para todos", Dia(0), Dia(0));
  // A company chosen, then the broadcast box checked again: the chosen companies go.
  e->chkBroadcast->setChecked(false);
  e->chkBroadcastClick();
  // No company is located first: whichever row is current will do, since the choice is about to be
  // dropped.
  e->btnAdicionarEmpresaClick();
  e->chkBroadcast->setChecked(true);
  e->chkBroadcastClick();
  // The choice is already gone from the editor before the save; the count in the table confirms it
  // afterwards.
  EXPECT_TRUE(e->qryInformativosEmpresas().Vazia());
  TRespondedor r;
  e->actGravarExecute();
  EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  EXPECT_EQ(Texto("SELECT BROADCAST FROM INFORMATIVOS"), "T");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM INFORMATIVOS_EMPRESAS"), "0");
  // Saved again without changing its description: no duplicate check against itself.
  const int codigo = std::stoi(Texto("SELECT CODIGO FROM INFORMATIVOS"));
  auto e2 = NovoInformativo(codigo, 1);
  EXPECT_TRUE(e2->chkBroadcast->isChecked());
  // The stored date comes back in the same form in which it was typed.
  EXPECT_EQ(e2->edtInicioExibicao->text(), Dia(0));
  e2->edtMensagem->setPlainText("Para todos, de novo");
  e2->actGravarExecute();
  EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  EXPECT_EQ(Texto("SELECT MENSAGEM FROM INFORMATIVOS"), "Para todos, de novo");
}

TEST_F(Avisos, JustificativaRepetidaDaEmpresaRecusada) {
  ASSERT_NO_FATAL_FAILURE(EntrarAdmin());
  // Fills and saves a new justification with one of the two kinds marked. The calls below ignore
  // the returned editor, so it is destroyed as soon as each statement ends.
  auto nova = [&](const QString& texto, bool coleta) {
    auto e = std::make_unique<TfrmJustificativasEdit>(nullptr, 0, QVariantList{}, 0);
    EXPECT_TRUE(Aguardar([&] { return e->qryJustificativaEdit().Ativa(); }));
    e->edtDescricao->setText(texto);
    (coleta ? e->chkColeta : e->chkInconf)->setChecked(true);
    e->actGravarExecute();
    return e;
  };
  TRespondedor r;
  nova("Rua bloqueada", true);
  EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  EXPECT_EQ(Texto("SELECT CODIGOEMPRESA || '|' || DESCRICAO || '|' || COLETA || INCONFORMIDADE FROM "
                  "SETORES_JUSTIFICATIVAS WHERE DESCRICAO = 'Rua bloqueada'"),
            "1|Rua bloqueada|TF");
  // Differs from the stored one in case and in kind, and is still a repeat: neither makes it a new
  // justification. The next call shows that spaces alone count as blank.
  nova("rua bloqueada", false);
  nova("   ", false);
  EXPECT_EQ(r.Textos(),
            (QStringList{"Já existe uma justificativa cadastrada com esta descrição. Por favor mude a descrição.",
                         "O preenchimento da justificativa é obrigatório!"}));
  // UPPER makes the count include a row saved as "rua bloqueada", which a plain comparison would
  // miss.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_JUSTIFICATIVAS WHERE UPPER(DESCRICAO) = 'RUA BLOQUEADA'"), "1");
  // Its own description again, as an edit of itself: not a repeat.
  const int codigo = std::stoi(Texto("SELECT CODIGO FROM SETORES_JUSTIFICATIVAS WHERE DESCRICAO = 'Rua bloqueada'"));
  auto e = std::make_unique<TfrmJustificativasEdit>(nullptr, codigo, QVariantList{}, 1);
  ASSERT_TRUE(Aguardar([&] { return e->qryJustificativaEdit().Ativa(); }));
  EXPECT_TRUE(e->chkColeta->isChecked());
  // Marking one kind clears the other, so the row goes from "TF" to "FT" without chkColeta being
  // touched.
  e->chkInconf->setChecked(true);
  e->actGravarExecute();
  // Still the two refusals from before: this save added no message.
  EXPECT_EQ(r.Textos().size(), 2);
  EXPECT_EQ(Texto(fmt::format("SELECT COLETA || INCONFORMIDADE FROM SETORES_JUSTIFICATIVAS WHERE CODIGO = {}", codigo)),
            "FT");
}

}  // namespace
