// The road-show screens end to end against the process's shared PonteCliente on the demonstration
// database (loopback, Qt offscreen), as OPERADOR: a file imported into a new batch and saved, the
// batches list with its print, opening and deleting a batch, the checks before an import, a line
// that does not read, the divergence printout, and what the server refuses of another company.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <fstream>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/unFiltroOperacoesPLV.h"
#include "cliente/impressao/uListagem.h"
#include "cliente/roteirizacao/unItinerarioRoadShowBrowse.h"
#include "cliente/roteirizacao/unItinerarioRoadShowEdit.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"

namespace {

using namespace teste_cli;
using cliente::TfrmItinerarioRoadShow;
using cliente::TfrmItinerarioRoadShowBrowse;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// Compared whole with what the message box shows, so the "\r" between the two sentences is part of
// the expected text.
constexpr const char* kPerguntaDivergencias =
    "Foram Encontradas Divergências neste lote de Importação.\rDeseja continuar assim mesmo?";

// A file line: key (9), position (2), plate (7), one blank, start and end as HHMM.
std::string Linha(const char* chave, int posicao, const char* placa, const char* inicio, const char* fim) {
  // Linha("000123456", 3, "ABC1234", "0800", "0930") gives "00012345603ABC1234 08000930", 27
  // characters. The widths pad but don't cut, so a longer key or plate would push every later
  // column to the right.
  return fmt::format("{:<9}{:02}{:<7} {}{}", chave, posicao, placa, inicio, fim);
}

// Vehicles 7701 ("ABC-1234") and 7702 of company 1, 7703 of another company; customers 7701
// (key 000123456) and 7702 (key 000000002) of a customer type of operation 1; a reference point
// 7703 (key REF000001); period 7701 (08:00, half a day); calibration pattern 7701 with two speed
// bands. Batch 7790 belongs to the other company.
class RoadShowTelas : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_roadshow"; }
  // With one bridge for the whole process, rows can outlive the test that wrote them. The tests
  // therefore use different batch descriptions, and a new test should bring its own.
  bool PonteCompartilhada() const override { return true; }
  // UPDATE OR INSERT with MATCHING on the code, and NOT EXISTS for the permission, let the same
  // rows be prepared again without duplicates.
  void PrepararBanco() override {
    std::vector<std::string> c{
        "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 2, P.CODIGO FROM PERFIL P "
        "WHERE P.TAG = 33 AND P.TIPOMENU = 'T' AND NOT EXISTS (SELECT 1 FROM PERMISSOES X "
        "WHERE X.CODIGOTIPOUSUARIO = 2 AND X.CODIGOPERFIL = P.CODIGO)",
        // The operation chooser offers the operations of the user's control groups.
        "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
        "VALUES (7701, 2, 1) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA, APAGADO) "
        "VALUES (7701, 'OUTRA ROADSHOW', 'OUTRARS', 'T', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) "
        "VALUES (7701, 'OPERACAO ALHEIA RS', 7701, 'F') MATCHING (CODIGO)",
        Veiculo(7701, "ABC-1234", 1),
        Veiculo(7702, "RSB5678", 1),
        Veiculo(7703, "OUT9999", 7701),
        "UPDATE OR INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) "
        "VALUES (7701, 'TIPO ROADSHOW', 1, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES) "
        "VALUES (7701, 7701, 1) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) "
        "VALUES (7701, 'TIPO REF ROADSHOW', 1, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES_TIPOSREFERNCIAS (CODIGO, CODIGOTIPOSREFENCIAS, CODIGOOPERACOES) "
        "VALUES (7701, 7701, 1) MATCHING (CODIGO)",
        Cliente(7701, "000123456", "CLIENTE RS A"),
        Cliente(7702, "000000002", "CLIENTE RS B"),
        "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, "
        "CHAVEESTRANGEIRA, LATITUDE, LONGITUDE, APAGADO) VALUES (7703, 1, 7701, 'REFERENCIA RS', 'REF000001', "
        "-23500000, -46600000, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, DURACAO, CODIGOEMPRESA, CODIGOOPERACOES, "
        "APAGADO) VALUES (7701, 'MANHA RS', TIMESTAMP '1899-12-30 08:00:00', 0.5, 1, 1, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES_ITINERARIOS_CONFIG (CODIGO, CODIGOOPERACAO, DESCRICAO, DISTANCIA_BUFFER, "
        "TAMANHO_BUFFER, TEMPO_PERMANENCIA_DEFAULT, TEMPO_TOLERANCIA, TEMPO_MAXIMO_ESPERA, MAX_NOS_PESQUISADOS, "
        "MAX_FILHOS_PESQUISADOS, APAGADO) VALUES (7701, 1, 'CALIBRAGEM RS', 777, 12, 0.01, 0, 0.02, 50, 5, 'F') "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES_TABELAROTERIZADOR (CODIGO, CODIGOITINERARIOCONFIG, DESCRICAO, "
        "DISTANCIA_PERCORRIDA, VELOCIDADE_MEDIA, DELTA_DISTANCIA, APAGADO) VALUES (7701, 7701, 'ATE 10', 10, 30, "
        "1.5, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES_TABELAROTERIZADOR (CODIGO, CODIGOITINERARIOCONFIG, DESCRICAO, "
        "DISTANCIA_PERCORRIDA, VELOCIDADE_MEDIA, DELTA_DISTANCIA, APAGADO) VALUES (7702, 7701, 'MAIS DE 10', 9999, "
        "60, 1.2, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_IMPORT (CODIGO, DESCRICAO, DATA, APAGADO, CODIGOEMPRESA) "
        "VALUES (7790, 'LOTE ALHEIO', TIMESTAMP '2026-01-05 10:00:00', 'F', 7701) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOOPERACAO, "
        "CODIGOIMPORT, TIPO_ITINERARIO, APAGADO) VALUES (7790, 'ITINERARIO ALHEIO', 7703, 7701, 7790, 'I', 'F') "
        "MATCHING (CODIGO)",
    };
    // Run in the order listed, since later rows name the codes of earlier ones: company 7701 comes
    // before its operation and its vehicle, the customer type before the customers, and batch 7790
    // before its itinerary.
    for (const auto& s : c) Executar(s);
  }
  // EXECUTE BLOCK sends two statements as one: the vehicle and its place in control group 1 under
  // operation 1. The identifier is built from the code, so 7701 becomes "RS7701", which a test
  // below expects. Vehicle 7701 is stored with a hyphen in its plate while the files write
  // "ABC1234", so the import has to match the two forms.
  static std::string Veiculo(int codigo, const char* placa, int empresa) {
    return fmt::format(
        "EXECUTE BLOCK AS BEGIN "
        "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
        "VALUES ({0}, 'VEICULO RS {0}', '{1}', 1, {2}, 'RS{0}', 'F') MATCHING (CODIGO); "
        "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
        "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES ({0}, 1, {0}, NULL, 1) MATCHING (CODIGO); END",
        codigo, placa, empresa);
  }
  // Every customer is of type 7701, which PrepararBanco() ties to operation 1; that is how the
  // import screen comes to offer them. The numbered placeholders follow the column order, not the
  // parameter order: {2} is the description and {1} the key.
  static std::string Cliente(int codigo, const char* chave, const char* descricao) {
    return fmt::format(
        "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, CHAVEESTRANGEIRA, "
        "LATITUDE, LONGITUDE, APAGADO) VALUES ({0}, 1, 7701, '{2}', '{1}', -23550000, -46630000, 'F') "
        "MATCHING (CODIGO)",
        codigo, chave, descricao);
  }

  // A fatal failure in the base SetUp() ends just that function, so it is checked here before
  // going on. The screens are registered before a test runs because AbrirLotes() opens its form by
  // class name.
  void SetUp() override {
    NucleoPrograma::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Iniciar("OPERADOR"));
    cliente::RegistrarTelasRoadShow();
  }
  void TearDown() override {
    // The print hook outlives the test, and the lambdas put into it capture locals of the test
    // body by reference. Emptying it here keeps a later print from writing into variables that are
    // gone.
    cliente::ImpressaoListas() = {};
    NucleoPrograma::TearDown();
  }

  // Binary mode writes the line ends exactly as passed; in text mode Windows would turn "\r\n"
  // into "\r\r\n". The last line gets its end too, and the stream is closed on return, so the file
  // is complete before the screen reads it.
  std::filesystem::path Arquivo(const char* nome, const std::vector<std::string>& linhas, const char* fim = "\r\n") {
    const auto p = pasta / nome;
    std::ofstream f(p, std::ios::binary);
    for (const auto& l : linhas) f << l << fim;
    return p;
  }

  // A new import screen of operation 1, shown (not modally), its lists loaded.
  std::unique_ptr<TfrmItinerarioRoadShow> NovaImportacao() {
    // The main window is the Qt parent, but the unique_ptr owns the screen. Deleting a child takes
    // it off its parent's list, so it isn't deleted twice as long as the test lets go of it before
    // the main window goes.
    auto t = std::make_unique<TfrmItinerarioRoadShow>(programa.Principal.get());
    t->CodigoOperacao = 1;
    t->show();
    // Preencher() picks its entries by text, so the lists must have arrived first. If the wait
    // runs out, the expectation fails but the screen is still returned.
    EXPECT_TRUE(Aguardar([&] { return t->qryImportacao().Ativa() && t->qryPeriodos().Ativa(); }));
    return t;
  }
  // Every field the checks ask for, and the file.
  static void Preencher(TfrmItinerarioRoadShow& t, const std::filesystem::path& arquivo, const char* das = "08:00",
                        const char* ate = "18:00") {
    t.EdtDescricao->setText("LOTE TESTE RS");
    t.edtData->setDate(QDate(2026, 3, 2));
    // Choosing the period also fills in the visit hours, 08:00 to 20:00 for "MANHA RS". It must
    // therefore come before the two hour edits, or it would overwrite the hours passed in. A text
    // that isn't found gives -1, which leaves the box with no choice, and the import then refuses
    // with that field's message.
    t.cbxPeriodoVisita->setCurrentIndex(t.cbxPeriodoVisita->findText("MANHA RS"));
    t.edtHoraInicioVisita->setText(das);
    t.edtHoraTerminoVisita->setText(ate);
    t.cbxPontoPartida->setCurrentIndex(t.cbxPontoPartida->findText("CLIENTE RS A"));
    t.cbxPontoChegada->setCurrentIndex(t.cbxPontoChegada->findText("CLIENTE RS B"));
    t.cbxOperacaoItinerarioConfig->setCurrentIndex(t.cbxOperacaoItinerarioConfig->findText("CALIBRAGEM RS"));
    t.edArquivo->setText(QString::fromStdString(arquivo.string()));
  }
  // The query must return a number, as COUNT does; std::stoi throws on an empty text.
  int Contar(const std::string& sql) { return std::stoi(Texto(sql)); }

  TfrmItinerarioRoadShowBrowse* AbrirLotes() {
    QTimer vigia;
    vigia.setInterval(5);
    // AbrirFormulario() doesn't return while the operation filter is open as a modal dialog, so
    // the answer has to come from a timer ticking inside the dialog's own event loop.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      auto* d = qobject_cast<cliente::TfrmFiltroOperacoesPLV*>(QApplication::activeModalWidget());
      // Ticks that come before the filter is visible, or while another modal window is on top, do
      // nothing and leave the work to the next one.
      if (!d || !d->isVisible()) return;
      d->cbxTipoUsuario->setCurrentIndex(d->cbxTipoUsuario->findText("OPERACAO DEMONSTRACAO"));
      d->btnOk->click();
    });
    vigia.start();
    programa.Principal->AbrirFormulario(0, "TfrmItinerarioRoadShowBrowse", forma);
    vigia.stop();
    TfrmItinerarioRoadShowBrowse* tela = nullptr;
    // The form may appear and load its table after AbrirFormulario() returns. The result is
    // nullptr when no form of the expected class came, so the caller checks it before use.
    Aguardar([&] {
      tela = qobject_cast<TfrmItinerarioRoadShowBrowse*>(forma.data());
      return tela && tela->isVisible() && tela->tblLista().Ativa();
    });
    return tela;
  }

  // A QPointer turns null by itself when the form is destroyed, so it can be asked again without
  // pointing at a dead window.
  QPointer<cliente::TfrmFormSkin> forma;
};
TESTE_CLI_COMPARTILHADA(RoadShowTelas);

TEST_F(RoadShowTelas, ImportaGravaListaAbreEApaga) {
  const auto arquivo = Arquivo("lote.rs", {
                                              Linha("000123456", 3, "ABC1234", "0800", "0930"),
                                              Linha("000000002", 3, "ABC1234", "1000", "1100"),
                                              Linha("000123456", 5, "ABC1234", "1200", "1300"),
                                              Linha("REF000001", 1, "RSB5678", "2200", "0200"),
                                              Linha("999999999", 2, "RSB5678", "0800", "0900"),
                                              Linha("000123456", 1, "OUT9999", "0800", "0900"),
                                          });
  auto t = NovaImportacao();
  Preencher(*t, arquivo);
  {
    TRespondedor r;
    t->btnImportar->click();
    ASSERT_EQ(r.Textos(), QStringList{"3 clientes foram importados\r2 divergências foram encontradas\r6 linhas"});
  }
  EXPECT_FALSE(t->btnImportar->isEnabled());
  EXPECT_EQ(t->pgcImportacao->currentWidget(), t->tsDivergencias);
  ASSERT_EQ(t->qryVeiculosItinerarios().QuantidadeRegistros(), 2);
  // The first vehicle's stops: the repeated position moves on, the repeated customer stays one stop.
  t->qryVeiculosItinerarios().Primeiro();
  // The stops follow the current row of the itineraries, so moving to the first vehicle above
  // decides what is read here: its 2 stops, not the 3 of the whole file.
  auto& p = t->qryVeiculosItinerariosClientes();
  ASSERT_EQ(p.QuantidadeRegistros(), 2);
  p.Primeiro();
  EXPECT_EQ(p.ValorCampo("POSICAO").ComoInteiro(), 3);
  EXPECT_EQ(p.ValorCampo("JANELA_PREVISTO").ComoTexto(), "08:00");
  // The window is the one from the first line. The repeated line for this customer, 12:00 to
  // 13:00, changed neither it nor the stay of 09:30 - 08:00 = 01:30.
  EXPECT_EQ(p.ValorCampo("JANELA_ENTREGA").ComoTexto(), "08:00 - 09:30");
  EXPECT_EQ(p.ValorCampo("HORA_PERMANENCIA").ComoTexto(), "01:30");
  p.Proximo();
  EXPECT_EQ(p.ValorCampo("POSICAO").ComoInteiro(), 4);
  t->pgcImportacao->setCurrentWidget(t->tsImportados);
  const QImage captura = t->grab().toImage();
  EXPECT_FALSE(captura.isNull());
  // The picture is written to disk just when the variable names a folder; a normal run checks no
  // more than that the screen can be drawn.
  if (const char* copia = std::getenv("NORVALE_CAPTURAS")) captura.save(QString(copia) + "/importacao_roadshow.png");
  t->pgcImportacao->setCurrentWidget(t->tsDivergencias);

  // Nothing reached the server before "Salvar".
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_IMPORT WHERE DESCRICAO = 'LOTE TESTE RS'"), 0);
  {
    // Divergences don't stop the saving, but they raise a question first, answered here with
    // "&Sim".
    TRespondedor r({"&Sim"});
    t->actGravar->trigger();
    EXPECT_EQ(r.Textos(), QStringList{kPerguntaDivergencias});
  }
  ASSERT_TRUE(Aguardar([&] { return !t->isVisible(); }));
  // Closing the screen keeps its date default in the client settings.
  EXPECT_TRUE(
      plataforma::config::ArquivoIni(ArquivoCliente()).LerBooleano("frmItinerarioRoadShow", "DataPadrao", false));
  const std::string lote =
      Texto("SELECT CODIGO FROM VEICULOS_ITINERARIOS_IMPORT WHERE DESCRICAO = 'LOTE TESTE RS' AND CODIGOEMPRESA = 1");
  ASSERT_FALSE(lote.empty());
  // The itineraries are named after the day of the import, not after the date typed for the batch:
  // an import run on 5 January 2026 would give "IMPORTADO_RS_260105".
  const std::string hoje = QDate::currentDate().toString("yyMMdd").toStdString();
  EXPECT_EQ(Contar(fmt::format("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS WHERE CODIGOIMPORT = {} AND "
                               "TIPO_ITINERARIO = 'I' AND DESCRICAO = 'IMPORTADO_RS_{}' AND CODIGOOPERACAO = 1 AND "
                               "CODIGOPONTOPARTIDA = 7701 AND CODIGOPONTOCHEGADA = 7702 AND TIPO_PONTOPARTIDA = 'C'",
                               lote, hoje)),
            2);
  // Each stop reads position:customer:reference:routed. The COALESCE calls are needed because
  // joining a NULL makes the whole text NULL, and LIST skips those, so a stop with just one of the
  // two codes would vanish. The inner ORDER BY puts vehicle 7701 before 7702.
  EXPECT_EQ(Texto(fmt::format("SELECT LIST(C.POSICAO || ':' || COALESCE(C.CODIGOCLIENTE, 0) || ':' || "
                              "COALESCE(C.CODIGOREFERENCIA, 0) || ':' || C.ROTEIRIZADO, ' ') FROM "
                              "(SELECT C.* FROM VEICULOS_ITINERARIOS_CLIENTES C JOIN VEICULOS_ITINERARIOS I ON "
                              "I.CODIGO = C.CODIGOVEICULOITINERARIO WHERE I.CODIGOIMPORT = {} ORDER BY "
                              "I.CODIGOVEICULO, C.POSICAO) C",
                              lote)),
            "3:7701:0:F 4:7702:0:F 1:0:7703:F");
  // Stay of 01:30 and the window on the batch's day.
  EXPECT_EQ(
      Texto(fmt::format("SELECT CAST(ROUND(C.PERMANENCIA * 1440) AS INTEGER) || ' ' || "
                        "CAST(C.DATAHORA_CHEGADA AS VARCHAR(30)) FROM VEICULOS_ITINERARIOS_CLIENTES C JOIN "
                        "VEICULOS_ITINERARIOS I ON I.CODIGO = C.CODIGOVEICULOITINERARIO WHERE I.CODIGOIMPORT = {} "
                        "AND C.POSICAO = 3",
                        lote)),
      "90 2026-03-02 08:00:00.0000");
  // A divergence is stored under the value that wasn't found, a customer key or a plate. Ordered
  // by code, they come in the order of the file's lines.
  EXPECT_EQ(Texto(fmt::format("SELECT LIST(CODIGODIVERGENCIA || '=' || DESCRICAODIVERGENCIA, '|') FROM "
                              "(SELECT * FROM VEICULOS_ITINERARIOS_DIVERG WHERE CODIGOIMPORT = {} ORDER BY CODIGO)",
                              lote)),
            "999999999=Cliente Não Encontrado|OUT9999=Veículo Não Encontrado");
  // The first itinerary took the pattern's calibration (six values) and its two bands.
  EXPECT_EQ(
      Texto(fmt::format("SELECT G.DISTANCIA_BUFFER || ' ' || G.TAMANHO_BUFFER || ' ' || "
                        "G.MAX_FILHOS_PESQUISADOS || ' ' || G.MAX_NOS_PESQUISADOS FROM VEICULOS_ITINERARIOS_CONFIG G "
                        "JOIN VEICULOS_ITINERARIOS I ON I.CODIGO = G.CODIGOVEICULOITINERARIO WHERE "
                        "I.CODIGOIMPORT = {} AND I.CODIGOVEICULO = 7701",
                        lote)),
      "777 12 5 50");
  // The count spans both itineraries of the batch and is still 2, so the bands were copied once; a
  // copy for each itinerary would make it 4.
  EXPECT_EQ(Contar(fmt::format("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_TABELA G JOIN VEICULOS_ITINERARIOS I ON "
                               "I.CODIGO = G.CODIGOVEICULOITINERARIO WHERE I.CODIGOIMPORT = {}",
                               lote)),
            2);
  // The first screen is destroyed here so that it can't be mistaken for the one "Editar" opens
  // further down.
  t.reset();

  // The batches list: this batch with its two vehicles; printed under its own title.
  auto* lotes = AbrirLotes();
  ASSERT_TRUE(lotes);
  auto& l = lotes->tblLista();
  ASSERT_TRUE(l.Localizar("CODIGO", {tabelas::Valor(std::stoll(lote))}));
  EXPECT_EQ(l.ValorCampo("NVEICULOS").ComoInteiro(), 2);
  EXPECT_FALSE(l.Localizar("CODIGO", {tabelas::Valor(7790)}));  // another company's
  cliente::TDadosListagem impresso;
  // Replacing the hook catches the listing instead of printing it. Its data is copied out because
  // the listing belongs to the caller.
  cliente::ImpressaoListas() = [&](cliente::TListagem& x) { impresso = x.Dados(); };
  lotes->actImprimir->trigger();
  EXPECT_EQ(impresso.Titulo, "Listagem de Lotes Importados - Road Show");
  EXPECT_EQ(impresso.Colunas, (QStringList{"Descrição", "Data", "Nº Veículos"}));

  // "Editar": the batch opens with the import disabled, on its divergences.
  ASSERT_TRUE(l.Localizar("CODIGO", {tabelas::Valor(std::stoll(lote))}));
  // The starting values are deliberately wrong ones: if the lambda below never reached the screen,
  // the expectations on these variables would fail.
  bool importar = true;
  QString descricao, pagina;
  int itinerarios = -1;
  // Queued before "Editar" is triggered, because the trigger doesn't return until the edit screen
  // closes. The lambda then runs inside that screen's event loop.
  QTimer::singleShot(0, [&] {
    Aguardar([&] {
      auto f = cliente::frmItinerarioRoadShow();
      // Returning false makes Aguardar() try again, so the values are read and the save triggered
      // once, after the batch has loaded.
      if (!f || !f->isVisible() || !f->qryImportacao().Ativa()) return false;
      importar = f->btnImportar->isEnabled();
      descricao = f->EdtDescricao->text();
      pagina = f->pgcImportacao->currentWidget()->objectName();
      itinerarios = f->qryVeiculosItinerarios().QuantidadeRegistros();
      // Saved again under another name: the batch and its itineraries are updated in place.
      f->EdtDescricao->setText("LOTE EDITADO RS");
      f->actGravar->trigger();
      return true;
    });
  });
  {
    // This responder lives through the whole edit, so it is there when the save inside the lambda
    // asks about the divergences.
    TRespondedor r({"&Sim"});
    lotes->actEdita->trigger();
    EXPECT_EQ(r.Textos(), QStringList{kPerguntaDivergencias});
  }
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM VEICULOS_ITINERARIOS_IMPORT WHERE CODIGO = " + lote), "LOTE EDITADO RS");
  // Still 2 after the second save: the itineraries kept their rows. Inserting them again would
  // have made 4.
  EXPECT_EQ(
      Contar(fmt::format("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS WHERE CODIGOIMPORT = {} AND APAGADO = 'F'", lote)),
      2);
  EXPECT_FALSE(importar);
  EXPECT_EQ(descricao, "LOTE TESTE RS");
  EXPECT_EQ(pagina, "tsDivergencias");
  EXPECT_EQ(itinerarios, 2);

  // "Apagar": the batch's itineraries marked deleted, the batch leaves the list.
  ASSERT_TRUE(l.Localizar("CODIGO", {tabelas::Valor(std::stoll(lote))}));
  {
    TRespondedor r({"OK"});
    lotes->actApagar->trigger();
  }
  // Deleting marks the rows and doesn't remove them, so they are still found under the batch's
  // code, now with APAGADO = 'T'.
  EXPECT_EQ(
      Contar(fmt::format("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS WHERE CODIGOIMPORT = {} AND APAGADO = 'T'", lote)),
      2);
  EXPECT_FALSE(l.Localizar("CODIGO", {tabelas::Valor(std::stoll(lote))}));
  lotes->close();
}

TEST_F(RoadShowTelas, ContagemDivergenciaUnicaEFimNoDiaSeguinte) {
  // 20 lines of an unknown plate, then 80 of a known one with LF ends: one divergence, one stop.
  std::vector<std::string> linhas(20, Linha("000123456", 1, "ZZZ0000", "0800", "0900"));
  for (int i = 0; i < 80; ++i) linhas.push_back(Linha("000123456", 1, "ABC1234", "0800", "0900"));
  const auto arquivo = Arquivo("cem.rs", linhas, "\n");
  EXPECT_EQ(TfrmItinerarioRoadShow::ContarLinhas(QString::fromStdString(arquivo.string())), 100);
  auto t = NovaImportacao();
  Preencher(*t, arquivo, "22:00", "02:00");
  t->EdtDescricao->setText("LOTE CANCELADO RS");
  TRespondedor r;
  t->btnImportar->click();
  // The 20 lines with the unknown plate fold into one divergence and the 80 equal lines into one
  // stop, while the last figure still counts every line read.
  EXPECT_EQ(r.Textos(), QStringList{"1 clientes foram importados\r1 divergências foram encontradas\r100 linhas"});
  // The gauge counted the file's lines, every one of them read.
  ASSERT_TRUE(t->Espera());
  EXPECT_EQ(t->Espera()->Progresso->maximum(), 100);
  EXPECT_EQ(t->Espera()->Progresso->value(), 100);
  EXPECT_FALSE(t->Espera()->isVisible());
  ASSERT_EQ(t->qryVeiculosItinerarios().QuantidadeRegistros(), 1);
  // A visit from 22:00 to 02:00 ends the next day.
  auto& it = t->qryVeiculosItinerarios();
  // Dates count in days from 30 December 1899, so 2 March 2026 is 46083 and 22:00 adds 22/24. The
  // end, 02:00, is earlier than the start and so moves to day 46084.
  EXPECT_DOUBLE_EQ(it.ValorCampo("DATAHORA_INICIO").ComoDecimal(), 46083 + 22.0 / 24);
  EXPECT_DOUBLE_EQ(it.ValorCampo("DATAHORA_TERMINO").ComoDecimal(), 46084 + 2.0 / 24);
  EXPECT_EQ(it.ValorCampo("IDENTIFICADOR").ComoTexto(), "RS7701");
  // "Cancelar" leaves nothing on the server.
  TRespondedor sim({"&Sim"});
  t->actCancelar->trigger();
  EXPECT_TRUE(Aguardar([&] { return !t->isVisible(); }));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_IMPORT WHERE DESCRICAO = 'LOTE CANCELADO RS'"), 0);
}

TEST_F(RoadShowTelas, LinhaIlegivelParaComMensagemENadaGrava) {
  // The second line is too short to hold the fixed columns. The third is good but must not be
  // reached, which is why one stop is expected later and not two.
  const auto arquivo = Arquivo("ruim.rs", {Linha("000123456", 3, "ABC1234", "0800", "0930"), "ABC",
                                           Linha("000000002", 4, "ABC1234", "1000", "1100")});
  // The highest code so far, or 0 for an empty table. Comparing with it at the end catches a new
  // batch under any description.
  const std::string antes = Texto("SELECT COALESCE(MAX(CODIGO), 0) FROM VEICULOS_ITINERARIOS_IMPORT");
  auto t = NovaImportacao();
  Preencher(*t, arquivo);
  TRespondedor r;
  t->btnImportar->click();
  // One message means the reading stopped without the usual summary after it. The assertion also
  // guards the [0] on the next line.
  ASSERT_EQ(r.Textos().size(), 1);
  EXPECT_TRUE(r.Textos()[0].startsWith("Linha 2 do arquivo")) << r.Textos()[0].toStdString();
  // The line before it stays on the screen; the displays came back.
  EXPECT_EQ(t->qryVeiculosItinerariosClientes().QuantidadeRegistros(), 1);
  // Repainting is off while the lines are read; if the failure path didn't turn it back on, the
  // grid would stay frozen after the message.
  EXPECT_TRUE(t->grdClientes->updatesEnabled());
  // Nothing went to the server.
  t->EdtDescricao->setText("LOTE RUIM RS");
  TRespondedor sim({"&Sim"});
  t->actCancelar->trigger();
  EXPECT_TRUE(Aguardar([&] { return !t->isVisible(); }));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_IMPORT WHERE CODIGO > " + antes), 0);
}

TEST_F(RoadShowTelas, VerificacoesAntesDeImportar) {
  const auto arquivo = Arquivo("ok.rs", {Linha("000123456", 3, "ABC1234", "0800", "0930")});
  // A case is the harm done to a correctly filled screen and the one message it must bring.
  struct Caso {
    std::function<void(TfrmItinerarioRoadShow&)> estragar;
    QString mensagem;
  };
  // The empty fields are followed by "25:00", which is filled in but isn't a time of day, so it
  // gets past the check for an empty field and is caught by the one on its value.
  const std::vector<Caso> casos{
      {[](auto& t) { t.EdtDescricao->clear(); }, "O campo \"Descrição\" deve ser preenchido."},
      {[](auto& t) { t.cbxPeriodoVisita->setCurrentIndex(-1); }, "Favor selecionar o \"Período da Visita\""},
      {[](auto& t) { t.edtHoraInicioVisita->clear(); }, "Favor preencher o campo \"Início Visita\""},
      {[](auto& t) { t.edtHoraTerminoVisita->clear(); }, "Favor Preencher o campo \"Término Visita\""},
      {[](auto& t) { t.cbxPontoPartida->setCurrentIndex(-1); }, "É necessário definir o ponto de partida."},
      {[](auto& t) { t.cbxPontoChegada->setCurrentIndex(-1); }, "É necessário definir o ponto de chegada."},
      {[](auto& t) { t.cbxOperacaoItinerarioConfig->setCurrentIndex(-1); }, "Favor Selecionar a Calibragem"},
      {[](auto& t) { t.edArquivo->clear(); }, "Favor Selecionar o Arquivo"},
      {[](auto& t) { t.edtHoraInicioVisita->setText("25:00"); }, "Horário de início da visita é inválido"},
  };
  auto t = NovaImportacao();
  for (const auto& c : casos) {
    // The same screen serves all the cases, so each round first restores what the one before it
    // spoiled. Without this the earlier message would come up again.
    Preencher(*t, arquivo);
    c.estragar(*t);
    TRespondedor r;
    t->btnImportar->click();
    EXPECT_EQ(r.Textos(), QStringList{c.mensagem});
    EXPECT_TRUE(t->qryVeiculosItinerarios().Vazia()) << c.mensagem.toStdString();
  }
  // A period gives the visit window: its start and its duration (half a day).
  t->cbxPeriodoVisita->setCurrentIndex(-1);
  t->edtHoraInicioVisita->clear();
  t->edtHoraTerminoVisita->clear();
  // The choice was cleared above because Qt reports no change when the current index is set again,
  // and the hours would then stay empty. The start is 08:00, and half a day later is 20:00.
  t->cbxPeriodoVisita->setCurrentIndex(t->cbxPeriodoVisita->findText("MANHA RS"));
  EXPECT_EQ(t->edtHoraInicioVisita->text(), "08:00");
  EXPECT_EQ(t->edtHoraTerminoVisita->text(), "20:00");
  // The reference type offers the operation's reference points.
  t->cbxTipoPartida->setCurrentIndex(1);
  // findText() gives -1 for a missing text, so these two lines check that the reference points
  // replaced the customers and weren't added to them.
  EXPECT_GE(t->cbxPontoPartida->findText("REFERENCIA RS"), 0);
  EXPECT_LT(t->cbxPontoPartida->findText("CLIENTE RS A"), 0);
}

TEST_F(RoadShowTelas, DivergenciasImpressasEmPdf) {
  const auto arquivo = Arquivo("div.rs", {Linha("000123456", 1, "NAO0001", "0800", "0900")});
  auto t = NovaImportacao();
  {
    TRespondedor r;
    // Before an import there are no divergences, so printing ends in a message and no listing is
    // built.
    t->btnImprimirClick();
    EXPECT_EQ(r.Textos(), QStringList{"Não há dados disponíveis para impressão"});
  }
  Preencher(*t, arquivo);
  {
    // Answers the summary shown after the import; its text is checked in other tests.
    TRespondedor r;
    t->btnImportar->click();
  }
  cliente::TDadosListagem impresso;
  const auto pdf = pasta / "divergencias.pdf";
  // The hook takes the data for the comparisons below and also draws the listing into a real file,
  // so the PDF path runs without a printer.
  cliente::ImpressaoListas() = [&](cliente::TListagem& x) {
    impresso = x.Dados();
    cliente::GerarPDF(x, pdf);
  };
  t->btnImprimirClick();
  EXPECT_EQ(impresso.Titulo, "Relatório de Divergências");
  EXPECT_EQ(impresso.Colunas, (QStringList{"Código Divergência", "Descrição Divergência"}));
  ASSERT_EQ(impresso.Linhas.size(), 1u);
  EXPECT_EQ(impresso.Linhas[0], (QStringList{"NAO0001", "Veículo Não Encontrado"}));
  // file_size() throws if the file wasn't created, and the lower limit rules out an empty one.
  EXPECT_GT(std::filesystem::file_size(pdf), 500u);
}

TEST_F(RoadShowTelas, ServidorRecusaLinhasDeOutraEmpresa) {
  // The same adapter the screens use, so the rows below go through the server's checks and aren't
  // written straight to the database.
  auto fonte = programa.DM->RemoteAdapterDB();
  // Another company's batch opens nothing.
  tabelas::Tabela alheio("VeiculosItinerariosImport.Edita", fonte);
  // PrepararBanco() did insert batch 7790, so an empty result means the server held it back, not
  // that it doesn't exist.
  alheio.DefinirParametro("CODIGO", 7790);
  alheio.Abrir();
  EXPECT_TRUE(alheio.Vazia());
  // An itinerary put into another company's batch, or naming another company's vehicle, is refused.
  struct Caso {
    int importacao, veiculo;
  };
  Executar(
      "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_IMPORT (CODIGO, DESCRICAO, APAGADO, CODIGOEMPRESA) "
      "VALUES (7791, 'LOTE PROPRIO', 'F', 1) MATCHING (CODIGO)");
  // Each case breaks one rule alone: the first puts the user's own vehicle into the other
  // company's batch, the second puts the other company's vehicle into the user's own batch.
  for (const auto& c : {Caso{7790, 7701}, Caso{7791, 7703}}) {
    tabelas::Tabela it("VeiculosItinerariosImport.VeiculosItinerarios", fonte);
    it.DefinirParametro("CODIGOIMPORT", c.importacao);
    it.Abrir();
    it.Acrescentar();
    it.DefinirValor("CODIGO", -1);
    it.DefinirValor("CODIGOIMPORT", c.importacao);
    it.DefinirValor("CODIGOVEICULO", c.veiculo);
    it.DefinirValor("CODIGOOPERACAO", 1);
    it.DefinirValor("DESCRICAO", "INVASOR");
    it.Gravar();
    // Gravar() keeps the row on the client, and AplicarAtualizacoes() sends it, so the refusal is
    // expected here. The count after the loop confirms that neither case left a row behind.
    EXPECT_ANY_THROW(it.AplicarAtualizacoes()) << c.importacao;
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS WHERE DESCRICAO = 'INVASOR'"), 0);
  // The same row in its own batch with its own vehicle goes.
  tabelas::Tabela it("VeiculosItinerariosImport.VeiculosItinerarios", fonte);
  it.DefinirParametro("CODIGOIMPORT", 7791);
  it.Abrir();
  it.Acrescentar();
  it.DefinirValor("CODIGO", -1);
  it.DefinirValor("CODIGOIMPORT", 7791);
  it.DefinirValor("CODIGOVEICULO", 7701);
  it.DefinirValor("CODIGOOPERACAO", 1);
  it.DefinirValor("DESCRICAO", "PROPRIO");
  it.Gravar();
  // This row is built the same way as the refused ones and differs in batch and vehicle, which
  // shows that the refusals came from the company and not from the shape of the row.
  EXPECT_NO_THROW(it.AplicarAtualizacoes());
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS WHERE DESCRICAO = 'PROPRIO' AND CODIGOIMPORT = 7791"), 1);
}

}  // namespace
