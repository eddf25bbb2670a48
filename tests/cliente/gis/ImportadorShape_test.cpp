// The shapefile importer's window against the process's one PonteCliente on the local Firebird
// server (demo seed plus this suite's sector type and macro-sectors), on files the test writes
// with GDAL: opening (caption, count, field list, the refusal without .dbf), the filter read by
// the table engine over the attribute table and shown on the map, the page settings, every kind's
// run through the screen reaching the database, and (on a private broker) the runs' and a fence's
// reloads reaching the real processing server.
#include <QTimer>
#include <QProgressBar>
#include <QMessageBox>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabWidget>

#include <array>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <asio/post.hpp>

#include <fstream>

#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/mapa/uVisorMapa.h"
#include "cliente/gis/unCercaEletronica.h"
#include "cliente/gis/unImportadorShape.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/gis/suporte_shape.h"
#include "contrato/DBDispositivos_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "servidores/processos/uDMPrincipal.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"

namespace {

namespace fs = std::filesystem;
using cliente::TfrmImportadorShape;
using teste_cliente::TRespondedor;

class ImportadorShape : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_importador_shape"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto, {
                   // OPERADOR's type holds the importer (141).
                   "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 2, P.CODIGO FROM PERFIL P "
                   "WHERE P.TAG = 141 AND P.TIPOMENU = 'T' AND NOT EXISTS (SELECT 1 FROM PERMISSOES X "
                   "WHERE X.CODIGOTIPOUSUARIO = 2 AND X.CODIGOPERFIL = P.CODIGO)",
                   "UPDATE OR INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
                   "VALUES (76001, 1, 'URBANO', 'F') MATCHING (CODIGO)",
                   "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
                   "VALUES (76001, 1, 'NORTE', 'F') MATCHING (CODIGO)",
                   "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
                   "VALUES (76002, 1, 'SUL', 'F') MATCHING (CODIGO)",
               });
  }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(EntrarComo("OPERADOR"));
    shp = pasta / "setores.shp";
    teste_shape::Escrever(shp, 4326);
    tela = new TfrmImportadorShape(nullptr, *dm);
    tela->resize(1100, 760);
    tela->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->cbxSetorTipo->count() > 0; }));
    tela->tmrMaximize->stop();
  }
  void TearDown() override {
    delete tela.data();
    Nucleo::TearDown();
  }
  static void Escolher(QComboBox* c, const QString& texto) {
    const int i = c->findText(texto);
    ASSERT_GE(i, 0) << texto.toStdString() << " not in " << c->objectName().toStdString();
    c->setCurrentIndex(i);
  }
  // How many of the window's log lines written from `desde` on start with `inicio` (the logger
  // writes each line to the day's file as it comes; the lines are Windows-1252, `inicio` ASCII).
  int LinhasDoLog(std::uintmax_t desde, const std::string& inicio) const {
    std::ifstream f(dm->Log().CalcularNomeArquivo(), std::ios::binary);
    f.seekg(static_cast<std::streamoff>(desde));
    int n = 0;
    for (std::string linha; std::getline(f, linha);)
      n += linha.find("TfrmImportadorShape." + inicio) != std::string::npos;
    return n;
  }
  std::uintmax_t TamanhoDoLog() const {
    std::error_code e;
    const auto n = fs::file_size(dm->Log().CalcularNomeArquivo(), e);
    return e ? 0 : n;
  }
  int Visiveis() const {
    int n = 0;
    for (const auto& f : tela->gis->Items().front()->Formas()) n += f.Oculta ? 0 : 1;
    return n;
  }

  fs::path shp;
  QPointer<TfrmImportadorShape> tela;
};
TESTE_CLI_COMPARTILHADA(ImportadorShape);

TEST_F(ImportadorShape, AbreOArquivoComSeusCamposEFiltraAsFormas) {
  EXPECT_FALSE(tela->btnProcessar->isEnabled());
  tela->AbrirShape(QString::fromStdString(shp.string()));
  EXPECT_EQ(tela->windowTitle(), "Importador GIS » setores.shp");
  EXPECT_EQ(tela->edtStatus->text(), "12 shapes");
  EXPECT_TRUE(tela->btnProcessar->isEnabled());
  QStringList campos;
  for (tela->cdsCampos.Primeiro(); !tela->cdsCampos.Eof(); tela->cdsCampos.Proximo())
    campos << QString::fromStdString(tela->cdsCampos.ValorCampo("Codigo").ComoTexto() + ":" +
                                     tela->cdsCampos.ValorCampo("Descricao").ComoTexto() + ":" +
                                     tela->cdsCampos.ValorCampo("Tipo").ComoTexto());
  EXPECT_EQ(campos, (QStringList{"0:NOME:string", "1:MACRO:string", "2:FREQ:number", "3:COR:string"}));
  // The field list is the file's: the user adds no row to it, nor to the agendas or stretch types.
  for (auto* t : {&tela->cdsCampos, &tela->cdsAgenda, &tela->cdsRotaTipoTrechos}) {
    const int antes = t->QuantidadeRegistros();
    t->Acrescentar();
    EXPECT_EQ(t->QuantidadeRegistros(), antes);
  }
  EXPECT_EQ(tela->cdsRotaTipoTrechos.QuantidadeRegistros(), 3);

  struct Caso {
    const char* digitado;
    const char* filtro;
    int formas;
  };
  const Caso casos[] = {
      {"abc", " (NOME like '%ABC%') or (MACRO like '%ABC%') or (COR like '%ABC%')", 1},
      {"ab'c", " (NOME like '%AB''C%') or (MACRO like '%AB''C%') or (COR like '%AB''C%')", 0},
      {"sul", " (NOME like '%SUL%') or (MACRO like '%SUL%') or (COR like '%SUL%')", 11},
      {"", "", 12},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.digitado);
    tela->edtFiltro->setText(c.digitado);
    tela->btnAplicarClick();
    EXPECT_EQ(tela->FiltroShapes().toStdString(), c.filtro);
    EXPECT_EQ(tela->QtdeShapes(), c.formas);
    EXPECT_EQ(Visiveis(), c.formas);
    EXPECT_EQ(tela->edtStatus->text(), QString("%1 shapes").arg(c.formas));
    EXPECT_EQ(tela->IndicesFiltrados().size(), static_cast<size_t>(c.formas));
  }
  tela->edtFiltro->setText("abc");
  tela->btnAplicarClick();
  ASSERT_EQ(tela->IndicesFiltrados(), std::vector<size_t>{1});

  // Another file with as many fields keeps the choices; the map is drawn.
  Escolher(tela->cbxSetorDescricao, "NOME");
  Escolher(tela->cbxClienteDescricao, "NOME");
  tela->AbrirShape(QString::fromStdString(shp.string()));
  EXPECT_EQ(tela->cbxSetorDescricao->currentText(), "NOME");
  EXPECT_EQ(tela->cbxClienteDescricao->currentText(), "NOME");
  EXPECT_EQ(tela->QtdeShapes(), 12);
  EXPECT_FALSE(tela->gis->IsEmpty());
  EXPECT_GT(tela->gis->Renderizar().size().width(), 0);
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
    tela->grab().save(destino + "/importador_shape.png");
}

TEST_F(ImportadorShape, ArquivoSemDbfRecusado) {
  tela->AbrirShape(QString::fromStdString(shp.string()));
  ASSERT_TRUE(tela->btnProcessar->isEnabled());
  const fs::path sem = pasta / "sem_dbf.shp";
  teste_shape::Escrever(sem, 4326);
  fs::remove(pasta / "sem_dbf.dbf");
  TRespondedor caixas;
  tela->AbrirShape(QString::fromStdString(sem.string()));
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !caixas.Textos().isEmpty(); }));
  EXPECT_TRUE(caixas.Textos().front().startsWith("Não foi possível abrir o arquivo selecionado.\r"))
      << caixas.Textos().front().toStdString();
  EXPECT_FALSE(tela->btnProcessar->isEnabled());
  EXPECT_FALSE(tela->btnAplicar->isEnabled());
  EXPECT_EQ(tela->windowTitle(), "Importador GIS");
}

TEST_F(ImportadorShape, AjustesDasPaginas) {
  // The radius used is at most 99 on every page, whatever the spin allows.
  for (QSpinBox* s : {tela->edtRotaRaioPacman, tela->edtReferenciaRaio, tela->edtClienteRaio}) {
    EXPECT_EQ(s->value(), 25);
    s->setValue(150);
    EXPECT_EQ(s->value(), 99) << s->objectName().toStdString();
  }
  tela->chkRotaPacman->setChecked(false);
  EXPECT_FALSE(tela->edtRotaRaioPacman->isEnabled());
  tela->chkRotaPacman->setChecked(true);
  EXPECT_TRUE(tela->edtRotaRaioPacman->isEnabled());
  // "Formas" shows the type with POLIGONO; leaving the page and coming back resets to "Setores".
  tela->pgcTipo->setCurrentWidget(tela->pgShape);
  tela->rgEstruturaFormas->setChecked(true);
  EXPECT_TRUE(tela->EstruturaFormas());
  EXPECT_FALSE(tela->cbTipo->isHidden());
  EXPECT_EQ(tela->cbTipo->currentText(), "POLIGONO");
  tela->pgcTipo->setCurrentWidget(tela->pgRotas);
  tela->pgcTipo->setCurrentWidget(tela->pgShape);
  EXPECT_FALSE(tela->EstruturaFormas());
  EXPECT_TRUE(tela->cbTipo->isHidden());
  // The alarm colours start yellow and red and take the dialog's choice.
  EXPECT_EQ(tela->CorAlarme(0), QColor(Qt::yellow));
  EXPECT_EQ(tela->CorAlarme(1), QColor(Qt::red));
  tela->EscolherCor = [](QColor) { return std::optional<QColor>(QColor(Qt::blue)); };
  tela->EscolherCorAlarme(1);
  EXPECT_EQ(tela->CorAlarme(1), QColor(Qt::blue));
  tela->EscolherCor = [](QColor) { return std::optional<QColor>(); };
  tela->EscolherCorAlarme(1);
  EXPECT_EQ(tela->CorAlarme(1), QColor(Qt::blue));
  // A different field count clears the mappings of the sector page and keeps the customers'.
  tela->AbrirShape(QString::fromStdString(shp.string()));
  Escolher(tela->cbxSetorDescricao, "MACRO");
  Escolher(tela->cbxClienteDescricao, "MACRO");
  tela->cdsCampos.Fechar();
  tela->cdsCampos.CriarLocal(tela->cdsCampos.Campos());
  tela->AbrirShape(QString::fromStdString(shp.string()));
  EXPECT_EQ(tela->cbxSetorDescricao->currentIndex(), -1);
  EXPECT_EQ(tela->cbxClienteDescricao->currentText(), "MACRO");
}

TEST_F(ImportadorShape, SetoresGravadosPelaTela) {
  tela->AbrirShape(QString::fromStdString(shp.string()));
  tela->edtFiltro->setText("centro");
  tela->btnAplicarClick();
  ASSERT_EQ(tela->QtdeShapes(), 1);
  tela->pgcTipo->setCurrentWidget(tela->pgSetores);
  Escolher(tela->cbxSetorDescricao, "NOME");
  Escolher(tela->cbxSetorMacro, "MACRO");
  Escolher(tela->cbxSetorCor, "COR");
  {
    // Without a sector type nothing is written.
    TRespondedor caixas;
    tela->btnProcessarClick();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return !caixas.Textos().isEmpty(); }));
    EXPECT_EQ(caixas.Textos().front(), "Escolha o \"TIPO DOS SETORES\" que serão importados.");
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES WHERE DESCRICAO = 'CENTRO'"), "0");
  Escolher(tela->cbxSetorTipo, "URBANO");
  ASSERT_GT(tela->cbxSetorOperacao->count(), 0);
  tela->cbxSetorOperacao->setCurrentIndex(0);
  // An operation without the frequency field: asked, and "Sim" goes on without the operation.
  // The gauge moves a step per shape, naming the shape's sector.
  int maiorValor = 0;
  QStringList textos;
  QObject::connect(tela->pbProgresso, &QProgressBar::valueChanged, [&](int v) {
    maiorValor = std::max(maiorValor, v);
    if (!textos.contains(tela->pbProgresso->format())) textos << tela->pbProgresso->format();
  });
  TRespondedor caixas({"&Sim"});
  tela->btnProcessarClick();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas.Textos().size() >= 2; }));
  EXPECT_TRUE(caixas.Textos().front().startsWith("O campo que identifica a FREQUÊNCIA do setor não foi escolhido"))
      << caixas.Textos().front().toStdString();
  EXPECT_TRUE(caixas.Textos().back().startsWith("Finalizado em ")) << caixas.Textos().back().toStdString();
  EXPECT_TRUE(caixas.Textos().back().contains("1 setores inseridos.")) << caixas.Textos().back().toStdString();
  EXPECT_EQ(tela->btnProcessar->text(), "Processar");
  EXPECT_TRUE(tela->btnProcessar->isEnabled());
  EXPECT_TRUE(tela->pnlConfig->isEnabled());
  EXPECT_EQ(maiorValor, 1);
  EXPECT_TRUE(textos.contains("Processando Setor CENTRO - %p%")) << textos.join("|").toStdString();
  EXPECT_EQ(Texto("SELECT S.COR || ':' || S.COR_TPO_MIN FROM SETORES S WHERE S.DESCRICAO = 'CENTRO' AND "
                  "S.CODIGOMACROSETOR = 76001 AND S.CODIGOTIPO = 76001"),
            "65280:65535");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_AREAS A JOIN SETORES S ON S.CODIGO = A.CODIGOSETOR WHERE "
                  "S.DESCRICAO = 'CENTRO' AND S.CODIGOMACROSETOR = 76001"),
            "3");
}

// Before sectors are written that will reach no operation, a question each; "Não" writes nothing.
TEST_F(ImportadorShape, SetoresSemOperacaoPerguntamENaoNadaImporta) {
  tela->AbrirShape(QString::fromStdString(shp.string()));
  ASSERT_GT(tela->QtdeShapes(), 0);
  tela->pgcTipo->setCurrentWidget(tela->pgSetores);
  Escolher(tela->cbxSetorDescricao, "NOME");
  Escolher(tela->cbxSetorMacro, "MACRO");
  Escolher(tela->cbxSetorTipo, "URBANO");
  ASSERT_GT(tela->cbxSetorOperacao->count(), 0);
  const struct {
    bool operacao;
    const char* frequencia;  // the mapped field; null: none
    const char* pergunta;
  } casos[] = {
      {false, nullptr,
       "A OPERAÇÃO não foi escolhida, os setores não serão incluídos automaticamente em nenhuma OPERAÇÃO!\r"
       "Deseja continuar assim mesmo?"},
      {true, nullptr,
       "O campo que identifica a FREQUÊNCIA do setor não foi escolhido, os setores não serão incluídos na OPERAÇÃO "
       "escolhida!\rDeseja continuar assim mesmo?"},
      {true, "FREQ",
       "Não há nenhum padrão de agenda associado, os setores não serão incluídos na OPERAÇÃO escolhida!\r"
       "Deseja continuar assim mesmo?"},
  };
  const std::string antes = Texto("SELECT COUNT(*) FROM SETORES") + ":" + Texto("SELECT COUNT(*) FROM SETORES_AREAS") +
                            ":" + Texto("SELECT COUNT(*) FROM OPERACOES_SETORES");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.pergunta);
    tela->cbxSetorOperacao->setCurrentIndex(c.operacao ? 0 : -1);
    if (c.frequencia)
      Escolher(tela->cbxSetorFrequencia, c.frequencia);
    else
      tela->cbxSetorFrequencia->setCurrentIndex(-1);
    // The agenda patterns' texts left empty: no pattern is associated.
    for (tela->cdsAgenda.Primeiro(); !tela->cdsAgenda.Eof(); tela->cdsAgenda.Proximo()) {
      tela->cdsAgenda.Editar();
      tela->cdsAgenda.DefinirValor("Frequencia", tabelas::Valor());
      tela->cdsAgenda.Gravar();
    }
    TRespondedor caixas({"&Não"});
    tela->btnProcessarClick();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return !caixas.Textos().isEmpty(); }));
    EXPECT_EQ(caixas.Textos(), QStringList{QString::fromUtf8(c.pergunta)});
    EXPECT_TRUE(tela->btnProcessar->isEnabled());
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES") + ":" + Texto("SELECT COUNT(*) FROM SETORES_AREAS") + ":" +
                  Texto("SELECT COUNT(*) FROM OPERACOES_SETORES"),
              antes);
  }
}

// The Shape page into sectors: the shapes become sectors of the "SHAPE" type under "MACRO SHAPE",
// both made by the run when the company has none. The page brings outlines and names only: a new
// sector has no tolerance nor alarm colour, and one met again keeps those it was given since.
TEST_F(ImportadorShape, AreasParaSetoresSobShapeEMacroShape) {
  tela->AbrirShape(QString::fromStdString(shp.string()));
  tela->edtFiltro->setText("centro");
  tela->btnAplicarClick();
  tela->pgcTipo->setCurrentWidget(tela->pgShape);
  ASSERT_FALSE(tela->EstruturaFormas());
  Escolher(tela->cbxAreaDescricao, "NOME");
  const auto processar = [&] {
    TRespondedor caixas;
    tela->btnProcessarClick();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return !caixas.Textos().isEmpty(); }));
    EXPECT_TRUE(caixas.Textos().front().startsWith("Finalizado em ")) << caixas.Textos().front().toStdString();
  };
  const std::string doCentro =
      " FROM SETORES S JOIN MACROSETORES M ON M.CODIGO = S.CODIGOMACROSETOR WHERE S.DESCRICAO = 'CENTRO' AND "
      "M.DESCRICAO = 'MACRO SHAPE'";
  const std::string alarmes =
      "SELECT COALESCE(S.TOLERANCIA_TPO_MIN, -1) || ':' || COALESCE(S.TOLERANCIA_TPO_MAX, -1) || ':' || "
      "COALESCE(S.TOLERANCIA_DIST_MIN, -1) || ':' || COALESCE(S.TOLERANCIA_DIST_MAX, -1) || ':' || "
      "COALESCE(S.COR_TPO_MIN, '-') || ':' || COALESCE(S.COR_TPO_MAX, '-') || ':' || COALESCE(S.COR_DIST_MIN, '-') "
      "|| ':' || COALESCE(S.COR_DIST_MAX, '-')" +
      doCentro;
  processar();
  EXPECT_EQ(Texto("SELECT COUNT(*)" + doCentro +
                  " AND S.TOLERANCIA_TPO_MIN IS NULL AND S.TOLERANCIA_TPO_MAX IS NULL AND S.TOLERANCIA_DIST_MIN IS "
                  "NULL AND S.TOLERANCIA_DIST_MAX IS NULL AND S.COR_TPO_MIN IS NULL AND S.COR_TPO_MAX IS NULL AND "
                  "S.COR_DIST_MIN IS NULL AND S.COR_DIST_MAX IS NULL"),
            "1");
  Executar(
      "UPDATE SETORES S SET S.TOLERANCIA_TPO_MIN = 0.25, S.TOLERANCIA_TPO_MAX = 0.5, S.TOLERANCIA_DIST_MIN = 7, "
      "S.TOLERANCIA_DIST_MAX = 9, S.COR_TPO_MIN = 'clLime', S.COR_TPO_MAX = 'clBlue', S.COR_DIST_MIN = 'clAqua', "
      "S.COR_DIST_MAX = 'clNavy' WHERE S.DESCRICAO = 'CENTRO' AND S.CODIGOMACROSETOR = (SELECT M.CODIGO FROM "
      "MACROSETORES M WHERE M.DESCRICAO = 'MACRO SHAPE' AND M.CODIGOEMPRESA = 1)");
  const std::string dados = Texto(alarmes);
  processar();
  EXPECT_EQ(Texto(alarmes), dados);
  EXPECT_NE(dados.find(":7:9:clLime:clBlue:clAqua:clNavy"), std::string::npos) << dados;
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_TIPO WHERE DESCRICAO = 'SHAPE' AND CODIGOEMPRESA = 1"), "1");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROSETORES WHERE DESCRICAO = 'MACRO SHAPE' AND CODIGOEMPRESA = 1"), "1");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES S JOIN MACROSETORES M ON M.CODIGO = S.CODIGOMACROSETOR JOIN "
                  "SETORES_TIPO T ON T.CODIGO = S.CODIGOTIPO WHERE S.DESCRICAO = 'CENTRO' AND M.DESCRICAO = "
                  "'MACRO SHAPE' AND T.DESCRICAO = 'SHAPE'"),
            "1");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_AREAS A JOIN SETORES S ON S.CODIGO = A.CODIGOSETOR JOIN MACROSETORES "
                  "M ON M.CODIGO = S.CODIGOMACROSETOR WHERE S.DESCRICAO = 'CENTRO' AND M.DESCRICAO = 'MACRO SHAPE'"),
            "3");
}

// The Shape page into sectors with "Inserir Setores" off only alters: without a "MACRO SHAPE" of
// the company the run makes none (nor any sector).
TEST_F(ImportadorShape, AreasParaSetoresSoAlterandoNaoCriamMacroShape) {
  const std::string vivos =
      "SELECT COUNT(*) FROM MACROSETORES WHERE DESCRICAO = 'MACRO SHAPE' AND CODIGOEMPRESA = 1 AND "
      "COALESCE(APAGADO, 'F') = 'F'";
  // The ones an earlier run made are put aside for this run and given back afterwards.
  const std::string guardados = Texto(
      "SELECT COALESCE(LIST(CODIGO, ','), '') FROM MACROSETORES WHERE DESCRICAO = 'MACRO SHAPE' AND "
      "CODIGOEMPRESA = 1 AND COALESCE(APAGADO, 'F') = 'F'");
  if (!guardados.empty()) Executar("UPDATE MACROSETORES SET APAGADO = 'T' WHERE CODIGO IN (" + guardados + ")");
  const std::string setores = Texto("SELECT COUNT(*) FROM SETORES");
  tela->AbrirShape(QString::fromStdString(shp.string()));
  tela->pgcTipo->setCurrentWidget(tela->pgShape);
  ASSERT_FALSE(tela->EstruturaFormas());
  Escolher(tela->cbxAreaDescricao, "NOME");
  tela->chkSetorInserir->setChecked(false);
  {
    TRespondedor caixas;
    tela->btnProcessarClick();
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return !caixas.Textos().isEmpty(); }));
    if (!caixas.Textos().isEmpty())
      EXPECT_TRUE(caixas.Textos().front().startsWith("Finalizado em ")) << caixas.Textos().front().toStdString();
  }
  tela->chkSetorInserir->setChecked(true);
  EXPECT_EQ(Texto(vivos), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES"), setores);
  if (!guardados.empty()) Executar("UPDATE MACROSETORES SET APAGADO = 'F' WHERE CODIGO IN (" + guardados + ")");
}

// Routes through the window: R1 of CENTRO ROTAS with stretches DS, DN, DS (the second without a
// street), cleared on the server and rebuilt by a second run without doubling.
// Route R1 of sector "CENTRO ROTAS": three line shapes with ROTA, SETOR, TIPO and RUA (the
// second stretch a "DN" one without a street), nine vertices along -23.5.
void EscreverRotas(const fs::path& rotas) {
  GDALAllRegister();
  auto* drv = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
  std::unique_ptr<GDALDataset> ds(drv->Create(rotas.string().c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  ASSERT_TRUE(ds);
  OGRSpatialReference wgs84;
  wgs84.importFromEPSG(4326);
  OGRLayer* l = ds->CreateLayer("rotas", &wgs84, wkbLineString, nullptr);
  for (const char* n : {"ROTA", "SETOR", "TIPO", "RUA"}) {
    OGRFieldDefn f(n, OFTString);
    f.SetWidth(32);
    ASSERT_EQ(l->CreateField(&f), OGRERR_NONE);
  }
  const std::tuple<const char*, const char*, int> trechos[] = {{"DS", "RUA A", 3}, {"DN", "", 2}, {"DS", "RUA C", 4}};
  int k = 0;
  for (auto [tipo, rua, n] : trechos) {
    OGRFeature f(l->GetLayerDefn());
    f.SetField("ROTA", "R1");
    f.SetField("SETOR", "CENTRO ROTAS");
    f.SetField("TIPO", tipo);
    f.SetField("RUA", rua);
    OGRLineString linha;
    for (int i = 0; i < n; ++i, ++k) linha.addPoint(-46.6 + 0.001 * k, -23.5);
    f.SetGeometry(&linha);
    ASSERT_EQ(l->CreateFeature(&f), OGRERR_NONE);
  }
}

TEST_F(ImportadorShape, RotaComTrechosEPacmanPelaTela) {
  Executar(
      "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) VALUES (76001, "
      "76001, 76001, 'CENTRO ROTAS', 'F') MATCHING (CODIGO)");
  const fs::path rotas = pasta / "rotas.shp";
  EscreverRotas(rotas);
  tela->AbrirShape(QString::fromStdString(rotas.string()));
  ASSERT_EQ(tela->QtdeShapes(), 3);
  tela->pgcTipo->setCurrentWidget(tela->pgRotas);
  Escolher(tela->cbxRotaDescricao, "ROTA");
  Escolher(tela->cbxRotaSetor, "SETOR");
  Escolher(tela->cbxRotaTipo, "TIPO");
  Escolher(tela->cbxRotaRua, "RUA");
  Escolher(tela->cbxRotaTipoSetor, "URBANO");
  tela->edtRotaRaioPacman->setValue(100);
  for (int vez = 0; vez < 2; ++vez) {
    TRespondedor caixas;
    tela->btnProcessarClick();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return !caixas.Textos().isEmpty(); }));
    EXPECT_TRUE(caixas.Textos().front().startsWith("Finalizado em ")) << caixas.Textos().front().toStdString();
  }
  const std::string rota = Texto("SELECT CODIGO FROM SETORES_ROTAS WHERE DESCRICAO = 'R1' AND CODIGOSETOR = 76001");
  ASSERT_FALSE(rota.empty());
  EXPECT_EQ(Texto("SELECT LIST(T.SEQUENCIA || T.TIPO || ':' || T.PT_INICIO || '-' || T.PT_FIM, ' ') FROM (SELECT * "
                  "FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA = " +
                  rota + " ORDER BY SEQUENCIA) T"),
            "1DS:1-3 2DN:4-5 3DS:6-9");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_ROTAS_TRECHOS_PONTOS WHERE CODIGOROTA = " + rota), "9");
  EXPECT_EQ(Texto("SELECT LIST(P.SEQUENCIA || '/' || P.RAIO, ' ') FROM (SELECT * FROM SETORES_ROTAS_PACMAN WHERE "
                  "CODIGOROTA = " +
                  rota + " AND ATIVO = 'T' ORDER BY SEQUENCIA) P"),
            "1/99 2/99");
  EXPECT_EQ(Texto("SELECT RUA FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA = " + rota + " AND SEQUENCIA = 2"),
            "SEM DENOMINAçãO");
}

// A route run that an error ends (here a sequence field whose text is no number) is shown in the
// error box, not as "Finalizado"; the progress gauge moves through the routes and their shapes.
TEST_F(ImportadorShape, RotaQueFalhaMostraOErroEOProgressoAnda) {
  Executar(
      "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) VALUES (76001, "
      "76001, 76001, 'CENTRO ROTAS', 'F') MATCHING (CODIGO)");
  const fs::path rotas = pasta / "rotas_falha.shp";
  EscreverRotas(rotas);
  tela->AbrirShape(QString::fromStdString(rotas.string()));
  ASSERT_EQ(tela->QtdeShapes(), 3);
  tela->pgcTipo->setCurrentWidget(tela->pgRotas);
  Escolher(tela->cbxRotaDescricao, "ROTA");
  Escolher(tela->cbxRotaSetor, "SETOR");
  Escolher(tela->cbxRotaSequencia, "RUA");
  Escolher(tela->cbxRotaTipoSetor, "URBANO");
  tela->edtRotaRaioPacman->setValue(20);
  int maiorValor = 0;
  QStringList textos;
  QObject::connect(tela->pbProgresso, &QProgressBar::valueChanged, [&](int v) {
    maiorValor = std::max(maiorValor, v);
    if (!textos.contains(tela->pbProgresso->format())) textos << tela->pbProgresso->format();
  });
  // One watcher notes each box's icon and text and answers it: a second timer beside the answering
  // one could find the box already closed on a loaded machine.
  std::vector<QMessageBox::Icon> icones;
  QStringList caixasTextos;
  QTimer vigia;
  vigia.setInterval(2);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* c = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!c || !c->isVisible() || c->property("respondida").toBool()) return;
    c->setProperty("respondida", true);
    icones.push_back(c->icon());
    caixasTextos << c->text();
    if (QAbstractButton* b = c->buttons().value(0)) b->click();
  });
  vigia.start();
  tela->btnProcessarClick();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !caixasTextos.isEmpty(); }));
  EXPECT_TRUE(caixasTextos.front().startsWith("Houve uma falha ao executar a importação!"))
      << caixasTextos.front().toStdString();
  ASSERT_FALSE(icones.empty());
  EXPECT_EQ(icones.front(), QMessageBox::Warning);
  EXPECT_GT(maiorValor, 0);
  EXPECT_TRUE(textos.contains("Processando rota R1 - %p%")) << textos.join("|").toStdString();
  EXPECT_TRUE(textos.contains("Criando estrutura da rota R1 - %p%")) << textos.join("|").toStdString();
}

}  // namespace

namespace {

// Points with ID, NOME, NUMERO and UF, one a shape, along -23.5.
void EscreverPontos(const fs::path& shp, const std::vector<std::array<const char*, 4>>& pontos) {
  GDALAllRegister();
  auto* drv = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
  ASSERT_TRUE(drv);
  std::unique_ptr<GDALDataset> ds(drv->Create(shp.string().c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  ASSERT_TRUE(ds);
  OGRSpatialReference wgs84;
  wgs84.importFromEPSG(4326);
  OGRLayer* l = ds->CreateLayer("pontos", &wgs84, wkbPoint, nullptr);
  ASSERT_TRUE(l);
  for (const char* n : {"ID", "NOME", "NUMERO", "UF"}) {
    OGRFieldDefn f(n, OFTString);
    f.SetWidth(32);
    ASSERT_EQ(l->CreateField(&f), OGRERR_NONE);
  }
  int k = 0;
  for (const auto& p : pontos) {
    OGRFeature f(l->GetLayerDefn());
    for (int c = 0; c < 4; ++c) f.SetField(c, p[static_cast<size_t>(c)]);
    OGRPoint ponto(-46.5 - 0.001 * ++k, -23.5);
    f.SetGeometry(&ponto);
    ASSERT_EQ(l->CreateFeature(&f), OGRERR_NONE);
  }
}

}  // namespace

// Macro-sectors through the window: NORTE76 of three parts is inserted with its colour as one
// outline of the three parts' points in order; run again with one part, its outline is replaced.
TEST_F(ImportadorShape, MacroSetoresPelaTela) {
  const fs::path arquivo = pasta / "macros.shp";
  const auto gravar = [&](int partes) {
    teste_shape::Escrever(arquivo, 4326, nullptr, {{"norte76", "", 0, "#00FF00", partes}});
  };
  ASSERT_NO_FATAL_FAILURE(gravar(3));
  const auto contorno = [&] {
    return Texto(
        "SELECT LIST(P, ' ') FROM (SELECT C.LATITUDE || '/' || C.LONGITUDE AS P FROM MACROSETORES_COORDENADAS C JOIN "
        "MACROSETORES M ON M.CODIGO = C.CODIGOMACROSETOR WHERE M.DESCRICAO = 'NORTE76' ORDER BY C.CODIGO)");
  };
  const auto esperado = [](int partes) {
    std::string r;
    for (int k = 0; k < partes; ++k)
      for (auto [x, y] : teste_shape::Quadrado(0, k))
        r += (r.empty() ? "" : " ") + std::to_string(std::llround(y * 1e6)) + "/" +
             std::to_string(std::llround(x * 1e6));
    return r;
  };
  for (int partes : {3, 1}) {
    SCOPED_TRACE(partes);
    ASSERT_NO_FATAL_FAILURE(gravar(partes));
    tela->AbrirShape(QString::fromStdString(arquivo.string()));
    ASSERT_EQ(tela->QtdeShapes(), 1);
    tela->pgcTipo->setCurrentWidget(tela->pgMacroSetores);
    Escolher(tela->cbxMacroDescricao, "NOME");
    Escolher(tela->cbxMacroCor, "COR");
    TRespondedor caixas;
    tela->btnProcessarClick();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return !caixas.Textos().isEmpty(); }));
    EXPECT_TRUE(caixas.Textos().front().startsWith("Finalizado em ")) << caixas.Textos().front().toStdString();
    EXPECT_EQ(Texto("SELECT COUNT(*) || ':' || MAX(COR) FROM MACROSETORES WHERE DESCRICAO = 'NORTE76' AND "
                    "CODIGOEMPRESA = 1"),
              "1:65280");
    EXPECT_EQ(contorno(), esperado(partes));
  }
}

// Forms through the window ("Formas" on the Shape page): Lago76 on two consecutive shapes gives
// one form with the grouping going on, Ilha76 its own, of the chosen kind ("POLILINHA", stored as
// its position plus 1).
TEST_F(ImportadorShape, FormasPelaTela) {
  const fs::path arquivo = pasta / "formas.shp";
  ASSERT_NO_FATAL_FAILURE(teste_shape::Escrever(
      arquivo, 4326, nullptr, {{"Lago76", "", 0, "", 2}, {"lago76", "", 0, "", 1}, {"Ilha76", "", 0, "", 1}}));
  tela->AbrirShape(QString::fromStdString(arquivo.string()));
  ASSERT_EQ(tela->QtdeShapes(), 3);
  tela->pgcTipo->setCurrentWidget(tela->pgShape);
  tela->rgEstruturaFormas->setChecked(true);
  ASSERT_TRUE(tela->EstruturaFormas());
  Escolher(tela->cbxAreaDescricao, "NOME");
  Escolher(tela->cbTipo, "POLILINHA");
  TRespondedor caixas;
  tela->btnProcessarClick();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !caixas.Textos().isEmpty(); }));
  EXPECT_TRUE(caixas.Textos().front().startsWith("Finalizado em ")) << caixas.Textos().front().toStdString();
  EXPECT_EQ(Texto("SELECT LIST(X, ',') FROM (SELECT F.DESCRICAO || ':' || F.TIPO || ':' || (SELECT LIST(A, ' ') "
                  "FROM (SELECT DISTINCT C.AGRUPAMENTO AS A FROM FORMAS_COORDENADAS C WHERE C.CODIGOFORMA = "
                  "F.CODIGO ORDER BY 1)) AS X FROM FORMAS F WHERE F.CODIGOEMPRESA = 1 AND F.DESCRICAO IN "
                  "('LAGO76', 'ILHA76') ORDER BY F.CODIGO)"),
            "LAGO76:2:0 1 2,ILHA76:2:0");
}

// References and customers through the window: a blank identifier is skipped; a number that is no
// integer ends the run with "Houve uma falha ao executar a importação!" and the counts so far
// (descriptions are kept as the file has them);
// the same file as customers gives a customer of the chosen type.
TEST_F(ImportadorShape, ReferenciasEClientesPelaTela) {
  const fs::path arquivo = pasta / "pontos.shp";
  ASSERT_NO_FATAL_FAILURE(EscreverPontos(arquivo, {{"R76-1", "portaria", "12", "SP"}, {"  ", "SEM ID", "1", ""}}));
  const auto abrir = [&](QWidget* pagina) {
    tela->AbrirShape(QString::fromStdString(arquivo.string()));
    tela->pgcTipo->setCurrentWidget(pagina);
  };
  const auto processar = [&] {
    TRespondedor caixas;
    tela->btnProcessarClick();
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return !caixas.Textos().isEmpty(); }));
    return caixas.Textos().value(0);
  };
  abrir(tela->pgReferencias);
  Escolher(tela->cbxReferenciaDescricao, "NOME");
  Escolher(tela->cbxReferenciaIdentificador, "ID");
  Escolher(tela->cbxReferenciaNumero, "NUMERO");
  Escolher(tela->cbxReferenciaEstado, "UF");
  ASSERT_GT(tela->cbxReferenciaTipo->count(), 0);
  tela->cbxReferenciaTipo->setCurrentIndex(0);
  const std::string tipo = std::to_string(tela->cbxReferenciaTipo->currentData().toLongLong());
  // The importer's lines are debug lines: the client keeps them at that level only.
  const auto nivel = dm->Log().LogLevel();
  dm->Log().SetLogLevel(stDebug);
  const auto logAntes = TamanhoDoLog();
  QString fim = processar();
  dm->Log().SetLogLevel(nivel);
  EXPECT_TRUE(fim.startsWith("Finalizado em ")) << fim.toStdString();
  // The run's start and end are logged once each.
  EXPECT_EQ(LinhasDoLog(logAntes, "Processando Refer"), 1);
  EXPECT_EQ(LinhasDoLog(logAntes, "Finalizado"), 1);
  EXPECT_TRUE(fim.contains(QString::fromUtf8("1 referências inseridas."))) << fim.toStdString();
  EXPECT_EQ(Texto("SELECT DESCRICAO || ':' || NUMERO || ':' || UF || ':' || CODIGOTIPOREFERNCIA FROM REFERENCIAS "
                  "WHERE CHAVEESTRANGEIRA = 'R76-1' AND CODIGOEMPRESA = 1"),
            "portaria:12:SP:" + tipo);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM REFERENCIAS WHERE DESCRICAO = 'SEM ID' AND CODIGOEMPRESA = 1"), "0");

  ASSERT_NO_FATAL_FAILURE(EscreverPontos(arquivo, {{"R76-2", "outra", "7", ""}, {"R76-3", "errada", "abc", ""}}));
  abrir(tela->pgReferencias);
  fim = processar();
  EXPECT_TRUE(fim.startsWith(QString::fromUtf8("Houve uma falha ao executar a importação!"))) << fim.toStdString();
  EXPECT_TRUE(fim.contains(QString::fromUtf8("Referências inseridas em 1 rotas."))) << fim.toStdString();
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM REFERENCIAS WHERE CHAVEESTRANGEIRA = 'R76-2' AND CODIGOEMPRESA = 1"), "1");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM REFERENCIAS WHERE CHAVEESTRANGEIRA = 'R76-3'"), "0");
  EXPECT_TRUE(tela->btnProcessar->isEnabled()) << "the window goes on";

  ASSERT_NO_FATAL_FAILURE(EscreverPontos(arquivo, {{"C76-1", "loja", "", ""}}));
  abrir(tela->pgClientes);
  Escolher(tela->cbxClienteDescricao, "NOME");
  Escolher(tela->cbxClienteIdentificador, "ID");
  ASSERT_GT(tela->cbxClienteTipo->count(), 0);
  tela->cbxClienteTipo->setCurrentIndex(0);
  const std::string tipoCliente = std::to_string(tela->cbxClienteTipo->currentData().toLongLong());
  fim = processar();
  EXPECT_TRUE(fim.startsWith("Finalizado em ")) << fim.toStdString();
  EXPECT_EQ(Texto("SELECT DESCRICAO || ':' || TIPO_PESSOA || ':' || CODIGOCLIENTETIPOS FROM CLIENTES WHERE "
                  "CHAVEESTRANGEIRA = 'C76-1' AND CODIGOEMPRESA = 1"),
            "loja:J:" + tipoCliente);
}

namespace {

using namespace std::chrono_literals;

// The reloads a run asks for, followed to the real processing server: PonteCliente on a private
// broker relays them to "ServidorProcessos", whose alarm worker takes each one (its log line).
class ImportadorRecargaProcessos : public ImportadorShape {
protected:
  const char* Nome() const override { return "cli_importador_recarga"; }
  bool PonteCompartilhada() const override { return false; }
  bool PonteComBroker() const override { return true; }
  void PrepararBanco() override {
    ImportadorShape::PrepararBanco();
    // OPERADOR's type also holds the fences (197).
    teste_cli::ExecutarLote(texto, {"INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 2, P.CODIGO FROM "
                                    "PERFIL P WHERE P.TAG = 197 AND P.TIPOMENU = 'T' AND NOT EXISTS (SELECT 1 FROM "
                                    "PERMISSOES X WHERE X.CODIGOTIPOUSUARIO = 2 AND X.CODIGOPERFIL = P.CODIGO)"});
    broker = std::make_unique<teste::BrokerPrivado>("cli_importador_amq");
    plataforma::config::ArquivoIni dat(pastaServidor / "PonteCliente.dat");
    teste::GravarActiveMQ(dat, broker->ArquivoCredenciais(), broker->Porta());
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.Salvar();
  }
  void SetUp() override {
    ImportadorShape::SetUp();
    if (HasFatalFailure()) return;
    DBDispositivos_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    const fs::path p = pasta / "processos";
    fs::create_directories(p);
    std::ofstream(p / "MotorProcessos.con") << texto;
    plataforma::config::ArquivoIni dat(p / "MotorProcessos.dat");
    teste::GravarActiveMQ(dat, broker->ArquivoCredenciais(), broker->Porta());
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarTexto("Log", "Level", "stDebug");
    dat.GravarTexto("PERIODICOS", "MinutosEntreVerificacao", "0");
    dat.Salvar();
    processos::TOpcoesDM o;
    o.Pasta = p;
    o.Intervalo = std::chrono::milliseconds(100);
    processos = std::make_unique<processos::TdmPrincipal>(laco.Io(), o);
    asio::post(laco.Io(), [this] { processos->Iniciar(); });
    ASSERT_TRUE(teste::Esperar(
        [&] { return processos->Gerente().GerenciamentoIniciado() && processos->ThrAlarmes() != nullptr; }, 60s))
        << "the processing server never started";
    ASSERT_TRUE(teste::Esperar([&] { return ponte->Dm().Gerente().GerenciamentoIniciado(); }, 60s))
        << "PonteCliente never linked to the broker";
  }
  void TearDown() override {
    if (processos) {
      laco.Executar([&] { processos->Parar(); });
      processos.reset();
    }
    ImportadorShape::TearDown();
    broker.reset();
  }
  // The processing server's logs (its folder is the process's program folder: PonteCliente's).
  size_t NoLogDosProcessos(const std::string& parte) {
    return teste_msg::ContarOcorrencias(teste_msg::LerLogs(pastaServidor / "Logs" / "ServidorProcessos"), parte);
  }
  // Runs the window's current page until the processing server took `linha` (a topic keeps
  // nothing for a reader whose subscription the broker has not registered yet, so a first
  // request may be lost: the run is repeated, as a user would).
  bool ProcessarAteChegar(const std::string& linha) {
    return teste::Esperar(
        [&] {
          TRespondedor caixas;
          tela->btnProcessarClick();
          return teste_cliente::Aguardar([&] { return NoLogDosProcessos(linha) > 0; }, 5s);
        },
        60s);
  }

  std::unique_ptr<teste::BrokerPrivado> broker;
  teste::LacoPrincipal laco;
  std::unique_ptr<processos::TdmPrincipal> processos;
};

TEST_F(ImportadorRecargaProcessos, MacroSetorSetorECercaRecarregadosNoServidorDeProcessos) {
  // CENTRO is already a macro-sector (76778) and a sector of NORTE (76777): both runs alter them.
  // The codes differ, so the sector's line cannot be the macro-sector reload's own sector line.
  Executar("INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (76778, 1, 'CENTRO', 'F')");
  Executar(
      "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) VALUES (76777, 76001, 76001, "
      "'CENTRO', 'F')");
  tela->AbrirShape(QString::fromStdString(shp.string()));
  tela->edtFiltro->setText("centro");
  tela->btnAplicarClick();
  ASSERT_EQ(tela->QtdeShapes(), 1);
  tela->pgcTipo->setCurrentWidget(tela->pgMacroSetores);
  Escolher(tela->cbxMacroDescricao, "NOME");
  ASSERT_TRUE(ProcessarAteChegar("RecarregarMacroSetor(76778)"));
  EXPECT_EQ(NoLogDosProcessos("RecarregarSetor(76777)"), 0u);
  tela->pgcTipo->setCurrentWidget(tela->pgSetores);
  Escolher(tela->cbxSetorDescricao, "NOME");
  Escolher(tela->cbxSetorMacro, "MACRO");
  Escolher(tela->cbxSetorTipo, "URBANO");
  ASSERT_TRUE(ProcessarAteChegar("RecarregarSetor(76777)"));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_AREAS WHERE CODIGOSETOR = 76777"), "3");

  // A fence of NORTE saved in its editor: its code reaches the processing server too.
  cliente::ConectarListas(*dm);
  cliente::TfrmCercaEletronicaEdit cerca(nullptr);
  cerca.show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return cerca.grdDisponiveis->rowCount() > 0; }));
  cerca.edtDescricao->setText("CERCA RECARGA");
  bool achou = false;
  for (int i = 0; i < cerca.grdDisponiveis->rowCount() && !achou; ++i)
    if (cerca.grdDisponiveis->item(i, cerca.grdDisponiveis->columnCount() - 1)->text() == "NORTE") {
      cerca.grdDisponiveis->setCurrentCell(i, 0);
      achou = true;
    }
  ASSERT_TRUE(achou);
  cerca.btnAreaSelecionarClick();
  ASSERT_EQ(cerca.grdSelecionadas->rowCount(), 1);
  {
    TRespondedor caixas;
    cerca.actGravarExecute();
    EXPECT_TRUE(caixas.Textos().isEmpty()) << caixas.Textos().join("|").toStdString();
  }
  const std::string codigo =
      Texto("SELECT CODIGO FROM CERCASELETRONICAS WHERE DESCRICAO = 'CERCA RECARGA' AND CODIGOEMPRESA = 1");
  ASSERT_FALSE(codigo.empty());
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return NoLogDosProcessos("RecarregarCerca(" + codigo + ")") > 0; }, 30s));
}

}  // namespace
