// The web GIS editor on its page, offscreen, against the process's one PonteCliente (demo seed
// plus macro-sectors and sectors of the test's own, loopback): the page's first call, the
// drawing by synthetic map clicks, the macro-sector and sector saves with their dialog, the
// deletions and their questions, the vertex question's bound, the descriptions shown as text and
// the server's refusal of a user without the editor's right.
#include <gtest/gtest.h>

#include <fstream>

#include <QApplication>
#include <QEventLoop>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QTableView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWebEnginePage>

#include <cmath>
#include <filesystem>
#include <string>

#ifdef NORVALE_CLIENTE_GIS
#include "cliente/mapa/unExportarHistorico.h"
#endif
#include "cliente/setores/gis/unGIS.h"
#include "cliente/setores/gis/unInfoMacroSetor.h"
#include "cliente/setores/gis/unSelecionarSetores.h"
#include "cliente/web/uPaginaMapa.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cliente::TfrmGIS;

constexpr int kTipoColeta = 20001;  // the demo seed's "COLETA"

class TelaGIS : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_gis"; }
  bool PonteCompartilhada() const override { return true; }
  // The reloads the saves ask for are read where they go: the processing server's topic.
  bool PonteComBroker() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
  }
  void TearDown() override {
    if (tela) tela->close();
    tela.reset();
    Nucleo::TearDown();
  }
  void Entrar(const char* usuario = "ADMIN", const char* utiliza = "S") {
    {
      plataforma::config::ArquivoIni dat(ArquivoCliente());
      dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
      dat.GravarTexto("WebGoogle", "Utiliza", utiliza);
      dat.Salvar();
    }
    ASSERT_TRUE(EntrarComo(usuario));
  }
  void Abrir() {
    tela = std::make_unique<TfrmGIS>(nullptr, *dm);
    tela->resize(800, 600);
    tela->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->PaginaAtiva(); }, 60s));
    // iniciar() has run once the field it sets is in the state.
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->LerCampoPagina("area") == "0"; }, 30s));
  }
  QJsonValue Pagina(const QString& funcao, const QString& args = "[]") {
    auto f = tela->wbGoogle->Chamar(funcao, args);
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    if (!f.isFinished()) return {};
    try {
      return QJsonDocument::fromJson(("[" + f.result() + "]").toUtf8()).array().at(0);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      return {};
    }
  }
  QJsonObject Situacao() { return Pagina("situacaoGIS").toObject(); }
  // Runs a script on the page and waits until it ran.
  void Script(const QString& js) {
    bool feito = false;
    // The script's own value stays in the page (a map object does not cross over).
    tela->wbGoogle->page()->runJavaScript(js + ";\ntrue", [&](const QVariant&) { feito = true; });
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return feito; }, 10s));
  }
  void Clicar(double lat, double lng) {
    Script(QStringLiteral("NorvaleMapa.mapa().fire('click', {latlng: L.latLng(%1, %2)})")
               .arg(lat, 0, 'f', 6)
               .arg(lng, 0, 'f', 6));
  }
  void Mouse(double lat, double lng) {
    Script(QStringLiteral("NorvaleMapa.mapa().fire('mousemove', {latlng: L.latLng(%1, %2)})")
               .arg(lat, 0, 'f', 6)
               .arg(lng, 0, 'f', 6));
  }
  int PontosDesenho() { return Situacao()["desenho"].toObject()["pontos"].toInt(-1); }
  // Answers the next editor dialog: `preencher` fills it, then "Salvar" (or "Cancelar").
  void ResponderDialogo(std::function<void(cliente::TfrmInfoMacroSetor&)> preencher, bool salvar = true) {
    tela->AoPrepararDialogo = [preencher, salvar](cliente::TfrmInfoMacroSetor& d) {
      QTimer::singleShot(0, &d, [&d, preencher, salvar] {
        if (preencher) preencher(d);
        (salvar ? d.btnSalvar : d.btnCancelar)->click();
      });
    };
  }
  // Where the fixture of a macro-sector code lies: the server's database is the process's, so
  // each macro-sector has a place of its own.
  static double Latitude(int codigo) { return -20.0 - (codigo / 100 % 100) * 0.02; }
  // A macro-sector of the company with sectors of its own (codes codigo * 10 + n), squares of
  // 0.01 degree; sector n lies 0.001 * n south of it, so sectors 1 and 2 overlap.
  int CriarMacroSetor(int codigo, const std::string& descricao, int setores) {
    const int lat0 = static_cast<int>(std::lround(Latitude(codigo) * 1000000));
    Executar("INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, COR, APAGADO) VALUES (" +
             std::to_string(codigo) + ", 1, '" + descricao + "', 'M" + std::to_string(codigo % 1000) + "', 255, 'F')");
    const int pontos[4][2] = {
        {lat0, -46600000}, {lat0, -46590000}, {lat0 - 10000, -46590000}, {lat0 - 10000, -46600000}};
    for (int i = 0; i < 4; ++i)
      Executar(
          "INSERT INTO MACROSETORES_COORDENADAS (CODIGO, CODIGOMACROSETOR, LATITUDE, LONGITUDE) VALUES (GEN_ID(GEN_MACROSETORES_COORDENADAS, 1), " +
          std::to_string(codigo) + ", " + std::to_string(pontos[i][0]) + ", " + std::to_string(pontos[i][1]) + ")");
    for (int s = 1; s <= setores; ++s) {
      const int cs = codigo * 10 + s;
      Executar("INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, COR, APAGADO) VALUES (" +
               std::to_string(cs) + ", " + std::to_string(codigo) + ", " + std::to_string(kTipoColeta) + ", 'SETOR " +
               std::to_string(cs) + "', 'S" + std::to_string(s) + "', 65280, 'F')");
      Executar("INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (" + std::to_string(cs) + ", " +
               std::to_string(cs) + ", 'AREA 1')");
      for (int i = 0; i < 4; ++i)
        Executar(
            "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (GEN_ID(GEN_SETORES_AREAS_COORDENADAS, 1), " +
            std::to_string(cs) + ", " + std::to_string(pontos[i][0] - s * 1000) + ", " + std::to_string(pontos[i][1]) +
            ")");
    }
    return codigo;
  }

  std::unique_ptr<TfrmGIS> tela;
};
TESTE_CLI_COMPARTILHADA(TelaGIS);

TEST_F(TelaGIS, PrimeiraChamadaDaPaginaEIniciar) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  tela = std::make_unique<TfrmGIS>(nullptr, *dm);
  // Sent before the page announced itself: logged and dropped, never drawn.
  tela->ExecutarJS("novoMacroSetor");
  tela->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->PaginaAtiva(); }, 60s));
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->LerCampoPagina("area") == "0"; }, 30s));
  EXPECT_TRUE(Situacao()["desenho"].isNull());
  EXPECT_EQ(tela->MenuAtual, tela->pmMacroSetor);
  // The sector-type submenu names each type, its name free of blanks, accents and dashes.
  QStringList nomes;
  for (QAction* a : tela->miLocalizarSetor->actions()) nomes << a->objectName() + "=" + a->text();
  EXPECT_TRUE(nomes.contains("miLocalizarSetorCOLETA=Tipo COLETA")) << nomes.join(", ").toStdString();
}

TEST_F(TelaGIS, SemGoogleAMensagemEATelaFecha) {
  ASSERT_NO_FATAL_FAILURE(Entrar("ADMIN", "N"));
  teste_cliente::TRespondedor caixas;
  tela = std::make_unique<TfrmGIS>(nullptr, *dm);
  tela->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->isVisible(); }, 10s));
  EXPECT_TRUE(caixas.Textos().contains("É necessário estar com o Google habilitado para utilizar este cadastro."));
  EXPECT_EQ(tela->wbGoogle, nullptr);
}

TEST_F(TelaGIS, NovoSetorDesenhadoESalvoComODialogo) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  ASSERT_NO_FATAL_FAILURE(Abrir());
  tela->Setores1Click();
  tela->miNovoSetorClick();
  EXPECT_EQ(tela->actCancelarPontoMacroSetor->shortcut(), QKeySequence(Qt::Key_Escape));
  teste_cliente::TRespondedor caixas;
  // Two points are not a polygon: the message, and the drawing goes on.
  Clicar(-23.40, -46.50);
  Clicar(-23.40, -46.49);
  tela->miSalvarSetorClick();
  EXPECT_TRUE(caixas.Textos().contains("Para salvar um polígono é necessário ter no mínimo 3 pontos."));
  EXPECT_EQ(PontosDesenho(), 2);
  EXPECT_EQ(tela->MenuAtual, tela->pmEdicaoSetor);
  // Esc takes back the last vertex.
  Clicar(-23.41, -46.49);
  EXPECT_EQ(PontosDesenho(), 3);
  tela->actCancelarPontoMacroSetor->trigger();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return PontosDesenho() == 2; }, 10s));
  Clicar(-23.41, -46.49);
  Clicar(-23.41, -46.50);

  QStringList mostrados;
  ResponderDialogo([&](cliente::TfrmInfoMacroSetor& d) {
    auto semPorcento = [](QString t) { return t.remove('%'); };
    mostrados << d.edtTmpoMin->text() << d.edtTmpoMax->text() << semPorcento(d.edtDistMin->text())
              << semPorcento(d.edtDistMax->text());
    for (int i = 0; i < 4; ++i) mostrados << cliente::CorParaTexto(d.CorAlarme(i));
    d.edtDescricao->setText("SETOR NORTE");
    d.edtApelido->setText("NORTE");
    d.SetarTipo(kTipoColeta);
    d.cbxMacroSetor->setCurrentIndex(0);
    d.cbPacman->setChecked(true);
  });
  tela->miSalvarSetorClick();
  EXPECT_EQ(mostrados.join(","), "00:30,01:00,10,30,clYellow,clRed,clYellow,clRed");
  const std::string codigo = Texto("SELECT CODIGO FROM SETORES WHERE DESCRICAO = 'SETOR NORTE'");
  ASSERT_FALSE(codigo.empty());
  EXPECT_EQ(Texto("SELECT GERACAO_EVENTOS || VERIFICA_PACMAN || VERIFICA_INCONFORMIDADE || COR_TPO_MIN || APAGADO "
                  "FROM SETORES WHERE CODIGO = " +
                  codigo),
            "PTTclYellowF");
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM SETORES_AREAS WHERE CODIGOSETOR = " + codigo), "AREA 1");
  EXPECT_EQ(Texto("SELECT C.LATITUDE || ' ' || C.LONGITUDE FROM SETORES_AREAS_COORDENADAS C JOIN SETORES_AREAS A ON "
                  "A.CODIGO = C.CODIGOAREA WHERE A.CODIGOSETOR = " +
                  codigo + " ORDER BY C.CODIGO"),
            "-23400000 -46500000,-23400000 -46490000,-23410000 -46490000,-23410000 -46500000");
  EXPECT_EQ(Situacao()["setores"].toInt(), 1);
  EXPECT_TRUE(Situacao()["desenho"].isNull());
}

TEST_F(TelaGIS, ValoresInvalidosDoDialogoNaoGravam) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  ASSERT_NO_FATAL_FAILURE(Abrir());
  tela->Setores1Click();
  tela->miNovoSetorClick();
  Clicar(-23.30, -46.50);
  Clicar(-23.30, -46.49);
  Clicar(-23.31, -46.49);
  teste_cliente::TRespondedor caixas;
  ResponderDialogo([&](cliente::TfrmInfoMacroSetor& d) {
    d.edtDescricao->setText("SETOR INVALIDO");
    d.SetarTipo(kTipoColeta);
    d.cbxMacroSetor->setCurrentIndex(0);
    d.edtTmpoMin->setText("25:99");
  });
  tela->miSalvarSetorClick();
  EXPECT_TRUE(caixas.Textos().contains("'25:99' is not a valid time")) << caixas.Textos().join("|").toStdString();
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES WHERE DESCRICAO = 'SETOR INVALIDO'"), "0");
  EXPECT_TRUE(tela->isVisible());
}

TEST_F(TelaGIS, NovoMacroSetorEDescricaoDuplicada) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  CriarMacroSetor(9300, "MACRO DUPLICADA", 0);
  ASSERT_NO_FATAL_FAILURE(Abrir());
  // A description that differs from a stored one only by a double quote or a line break is the
  // same description: the dialog stays open and says so; then a new one goes through.
  struct Caso {
    const char* digitada;
    const char* nova;
  };
  const Caso casos[] = {
      {"MACRO \"DUPLICADA\"", "MACRO NOVA ASPAS"},
      {"MACRO\r\nDUPLICADA", "MACRO NOVA QUEBRA"},
  };
  double lat = -23.20;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nova);
    tela->CriarNovoMacroSetor1Click();
    Clicar(lat, -46.50);
    Clicar(lat, -46.49);
    Clicar(lat - 0.01, -46.49);
    lat -= 0.02;
    teste_cliente::TRespondedor caixas;
    int vezes = 0;
    tela->AoPrepararDialogo = [&](cliente::TfrmInfoMacroSetor& d) {
      QTimer::singleShot(0, &d, [&] {
        d.edtDescricao->setText(QString::fromUtf8(c.digitada));
        d.btnSalvar->click();
        ++vezes;
        ASSERT_TRUE(teste_cliente::Aguardar([&] { return !caixas.Textos().isEmpty(); }, 10s));
        d.edtDescricao->setText(QString::fromUtf8(c.nova));
        d.btnSalvar->click();
      });
    };
    tela->miSalvarEdicaoClick();
    EXPECT_EQ(vezes, 1);
    EXPECT_EQ(caixas.Textos(), QStringList{QStringLiteral(
                                   "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição "
                                   "diferente.")});
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROSETORES_COORDENADAS C JOIN MACROSETORES M ON M.CODIGO = "
                    "C.CODIGOMACROSETOR WHERE M.DESCRICAO = '" +
                    std::string(c.nova) + "' AND M.CODIGOEMPRESA = 1"),
              "3");
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROSETORES WHERE DESCRICAO LIKE 'MACRO%DUPLICADA%'"), "1");
  EXPECT_EQ(Situacao()["macrosetores"].toInt(), 2);
}

// A changed macro-sector polygon is announced to the processing server only once its points are
// stored: a save the database refuses (another session holds its points) announces nothing, the
// save that follows announces once.
TEST_F(TelaGIS, PoligonoDoMacroSetorAnunciadoSoDepoisDeGravado) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  CriarMacroSetor(9410, "MACRO RECARGA", 0);
  ASSERT_NO_FATAL_FAILURE(Abrir());
  // The reloads of this macro-sector that reach the processing server's topic.
  ASSERT_TRUE(brokerPonte);
  teste_cli::OuvinteServidor processos(*brokerPonte, "ServidorProcessos");
  const auto recargas = [&] { return processos.Contar("RecarregarMacroSetor", R"("CodigoMacroSetor":9410)"); };
  tela->AdicionarMacroSetor(9410);
  tela->CodigoSelecionado = 9410;
  tela->miMacroEditaPolyClick();
  const int antes = recargas();
  {
    plataforma::bd::TBancoDados outra(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
    plataforma::bd::TTransacao trava(outra);
    plataforma::bd::TComando(trava,
                             "UPDATE MACROSETORES_COORDENADAS SET LATITUDE = LATITUDE WHERE CODIGOMACROSETOR = 9410")
        .Executar();
    teste_cliente::TRespondedor caixas;
    tela->miSalvarEdicaoClick();
    EXPECT_EQ(caixas.Textos().size(), 1);  // the refusal, shown
    trava.Rollback();
  }
  tela->miSalvarEdicaoClick();
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROSETORES_COORDENADAS WHERE CODIGOMACROSETOR = 9410"), "4");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return recargas() > antes; }, 30s));
  // Announcements leave in the order they were asked: the refused save's would be here by now.
  EXPECT_EQ(recargas(), antes + 1);
  // Its name and colour refused by the database (another session holds the row) are told too.
  {
    plataforma::bd::TBancoDados outra(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
    plataforma::bd::TTransacao trava(outra);
    plataforma::bd::TComando(trava, "UPDATE MACROSETORES SET COR = COR WHERE CODIGO = 9410").Executar();
    ResponderDialogo([](cliente::TfrmInfoMacroSetor& d) { d.edtDescricao->setText("MACRO RECUSADA"); });
    teste_cliente::TRespondedor caixas;
    tela->miMacroEditaInfoClick();
    EXPECT_EQ(caixas.Textos().size(), 1);
    trava.Rollback();
  }
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM MACROSETORES WHERE CODIGO = 9410"), "MACRO RECARGA");
}

TEST_F(TelaGIS, ApagarMacroSetorPerguntasEAssociacoes) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  CriarMacroSetor(9101, "MACRO UMA OPERACAO", 0);
  CriarMacroSetor(9102, "MACRO DUAS OPERACOES", 0);
  CriarMacroSetor(9103, "MACRO LIVRE", 2);
  Executar("INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9101, 'OPERACAO GIS A', 1, 'F')");
  Executar("INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9102, 'OPERACAO GIS B', 1, 'F')");
  Executar("INSERT INTO OPERACOES_MACROSETORES (CODIGO, CODIGOOPERACAO, CODIGOMACROSETOR) VALUES (9101, 9101, 9101)");
  Executar("INSERT INTO OPERACOES_MACROSETORES (CODIGO, CODIGOOPERACAO, CODIGOMACROSETOR) VALUES (9102, 9101, 9102)");
  Executar("INSERT INTO OPERACOES_MACROSETORES (CODIGO, CODIGOOPERACAO, CODIGOMACROSETOR) VALUES (9103, 9102, 9102)");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  struct Caso {
    int codigo;
    const char* mensagem;
  };
  const Caso casos[] = {
      {9101, "Para apagar o Macro Setor, é necessário desassociá-lo da seguinte operação: \rOPERACAO GIS A"},
      {9102,
       "Para apagar o Macro Setor, é necessário desassociá-lo das seguintes operações: \rOPERACAO GIS A\rOPERACAO GIS B"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    teste_cliente::TRespondedor caixas;
    tela->ApagarMacroSetor(c.codigo);
    EXPECT_EQ(caixas.Textos(), QStringList{QString::fromUtf8(c.mensagem)});
    EXPECT_EQ(Texto("SELECT APAGADO FROM MACROSETORES WHERE CODIGO = " + std::to_string(c.codigo)), "F");
  }
  tela->AdicionarMacroSetor(9103);
  teste_cliente::TRespondedor caixas({"&Sim"});
  tela->ApagarMacroSetor(9103);
  ASSERT_EQ(caixas.Textos().size(), 1) << caixas.Textos().join("|").toStdString();
  EXPECT_EQ(caixas.Textos()[0],
            "Tem certeza que deseja excluir permanentemente o macro setor \"MACRO LIVRE\" e todos "
            "os seus setores?");
  EXPECT_EQ(Texto("SELECT APAGADO FROM MACROSETORES WHERE CODIGO = 9103"), "T");
  // Its sectors went with it, as the question said.
  EXPECT_EQ(Texto("SELECT APAGADO FROM SETORES WHERE CODIGOMACROSETOR = 9103 ORDER BY CODIGO"), "T,T");
  EXPECT_EQ(Situacao()["macrosetores"].toInt(), 0);
}

TEST_F(TelaGIS, PerguntaDoVerticeTemLimite) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  ASSERT_NO_FATAL_FAILURE(Abrir());
  // Close enough for the vertices to lie pixels apart.
  Pagina("setCenter", "[-23.15, -46.45]");
  Pagina("setZoom", "[11]");
  tela->CriarNovoMacroSetor1Click();
  Clicar(-23.10, -46.50);
  Clicar(-23.10, -46.40);
  Clicar(-23.20, -46.40);
  // Near a vertex the page says so; far from every one it does not.
  Mouse(-23.10, -46.40);
  EXPECT_TRUE(tela->PerguntarPagina("verificarPontoProximo"));
  Mouse(-23.15, -46.45);
  EXPECT_FALSE(tela->PerguntarPagina("verificarPontoProximo"));
  // A page that never answers: the question ends at the page-call time-out and the item stays
  // hidden.
  Script("NorvaleMapa.registrar('verificarPontoProximo', () => new Promise(() => {}))");
  tela->TempoLimitePagina = 500ms;
  Mouse(-23.10, -46.40);
  tela->miExcluirVerticeMacroSetor->setVisible(true);
  tela->pmEdicaoMacroSetorPopup();
  EXPECT_FALSE(tela->miExcluirVerticeMacroSetor->isVisible());
}

// A right click on one of a sector's two polygons, through the page: its menu offers "Esconder
// Polígono"; once it is hidden, a right click on the other one offers "Exibir Polígonos" instead,
// which brings the hidden one back.
TEST_F(TelaGIS, EsconderPoligonoEExibirPoligonosPeloCliqueDireito) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  CriarMacroSetor(9800, "MACRO POLIGONOS", 1);
  const double lat0 = Latitude(9800) - 0.001;  // the sector's first polygon: 0.01 degree square
  // Its second polygon, east of the first.
  Executar("INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (980019, 98001, 'AREA 2')");
  const int lat = static_cast<int>(std::lround(lat0 * 1000000));
  for (const auto& [la, lo] : std::vector<std::pair<int, int>>{
           {lat, -46580000}, {lat, -46570000}, {lat - 10000, -46570000}, {lat - 10000, -46580000}})
    Executar(
        "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES "
        "(GEN_ID(GEN_SETORES_AREAS_COORDENADAS, 1), 980019, " +
        std::to_string(la) + ", " + std::to_string(lo) + ")");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  tela->Setores1Click();
  tela->AdicionarSetor(98001);
  Pagina("setCenter", QStringLiteral("[%1, -46.585]").arg(lat0 - 0.005, 0, 'f', 6));
  Pagina("setZoom", "[14]");
  ASSERT_EQ(Situacao()["setores"].toInt(), 2);
  // A right click as the browser makes it: a contextmenu event on whatever the page shows at the
  // point's pixel.
  const auto cliqueDireito = [&](double la, double lo) {
    tela->pmSetorEdita->hide();
    Script(QStringLiteral("(() => { const m = NorvaleMapa.mapa(); const p = m.latLngToContainerPoint(L.latLng(%1, %2));"
                          " const r = m.getContainer().getBoundingClientRect();"
                          " const x = r.left + p.x, y = r.top + p.y;"
                          " document.elementFromPoint(x, y).dispatchEvent(new MouseEvent('contextmenu',"
                          " {bubbles: true, cancelable: true, clientX: x, clientY: y, button: 2})); })()")
               .arg(la, 0, 'f', 6)
               .arg(lo, 0, 'f', 6));
    return teste_cliente::Aguardar([&] { return tela->pmSetorEdita->isVisible(); }, 10s);
  };
  struct Caso {
    double lng;             // where the click falls (inside one polygon)
    const char* area;       // the polygon the page names
    bool esconder, exibir;  // the menu's items shown
    QAction* TfrmGIS::*acao;
    int visiveis;  // polygons drawn after the item
  };
  const Caso casos[] = {
      {-46.595, "98001", true, false, &TfrmGIS::miEsconderPoligono, 1},
      {-46.575, "980019", false, true, &TfrmGIS::miExibirPoligonos, 2},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.area);
    ASSERT_TRUE(cliqueDireito(lat0 - 0.005, c.lng));
    EXPECT_EQ(tela->MenuAtual, tela->pmSetorEdita);
    EXPECT_EQ(tela->CodigoSelecionado, 98001);
    EXPECT_EQ(tela->LerCampoPagina("area"), c.area);
    EXPECT_EQ(tela->miEsconderPoligono->isVisible(), c.esconder);
    EXPECT_EQ(tela->miExibirPoligonos->isVisible(), c.exibir);
    QAction* item = tela.get()->*c.acao;
    tela->pmSetorEdita->hide();
    item->trigger();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return Situacao()["setores"].toInt() == c.visiveis; }, 10s));
  }
  // Both shown again: the hidden list is empty, so the next menu offers hiding once more.
  ASSERT_TRUE(cliqueDireito(lat0 - 0.005, -46.595));
  EXPECT_TRUE(tela->miEsconderPoligono->isVisible());
  EXPECT_FALSE(tela->miExibirPoligonos->isVisible());
  tela->pmSetorEdita->hide();
}

TEST_F(TelaGIS, DescricaoMostradaComoTexto) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  const std::string descricao = "Av. \"Norte\" </script><img src=x onerror=alert(1)>";
  std::string citada = descricao;
  CriarMacroSetor(9200, "X", 1);
  Executar("UPDATE SETORES SET DESCRICAO = 'Av. \"Norte\" </script><img src=x onerror=alert(1)>' WHERE CODIGO = 92001");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  tela->AdicionarSetor(92001);
  const QJsonObject dica = Pagina("dicaPoligono", R"(["setor", 92001])").toObject();
  EXPECT_EQ(dica["texto"].toString().toStdString(), descricao);
  EXPECT_FALSE(dica["html"].toString().contains("<img"));
}

// The editor's applies (a new macro-sector, a change of a stored one) go through for ADMIN and
// are refused by the server for OPERADOR, who lacks the editor's right: nothing of his is stored,
// and his session cannot open the editor's tables either.
TEST_F(TelaGIS, OperadorSemDireitoRecusadoNoServidor) {
  using tabelas::DefCampo;
  using tabelas::TipoAlteracao;
  using tabelas::TipoCampo;
  const std::vector<DefCampo> campos = {
      {.Nome = "CODIGO", .Tipo = TipoCampo::Inteiro, .Chave = true},
      {.Nome = "CODIGOEMPRESA", .Tipo = TipoCampo::Inteiro},
      {.Nome = "APELIDO", .Tipo = TipoCampo::Texto, .Tamanho = 10},
      {.Nome = "DESCRICAO", .Tipo = TipoCampo::Texto, .Tamanho = 250},
      {.Nome = "COR", .Tipo = TipoCampo::Inteiro},
      {.Nome = "APAGADO", .Tipo = TipoCampo::Texto, .Tamanho = 1},
  };
  struct Caso {
    const char* usuario;
    int codigo;  // the stored macro-sector the change is sent for
    bool aceito;
  };
  for (const Caso& c : {Caso{"ADMIN", 9320, true}, Caso{"OPERADOR", 9321, false}}) {
    SCOPED_TRACE(c.usuario);
    ASSERT_NO_FATAL_FAILURE(Entrar(c.usuario));
    EXPECT_EQ(dm->VerificarPermissao(143), c.aceito);
    CriarMacroSetor(c.codigo, "MACRO DE " + std::string(c.usuario), 0);
    const std::string nome = "DO " + std::string(c.usuario);
    const std::string antiga = "MACRO DE " + std::string(c.usuario), nova = "ALTERADA POR " + std::string(c.usuario);
    const std::vector<tabelas::LinhaDelta> linhas[] = {
        {{.Id = 1, .Tipo = TipoAlteracao::Insercao, .Novos = {-1, 1, "OP", nome, 255, "F"}}},
        {{.Id = 2,
          .Tipo = TipoAlteracao::Alteracao,
          .Antigos = {c.codigo, 1, "M" + std::to_string(c.codigo % 1000), antiga, 255, "F"},
          .Novos = {c.codigo, 1, "M" + std::to_string(c.codigo % 1000), nova, 255, "F"}}},
    };
    for (const auto& l : linhas) {
      const std::vector<tabelas::Delta> deltas = {{.Nome = "Gis.MacroSetores.Edita", .Campos = campos, .Linhas = l}};
      if (c.aceito)
        EXPECT_NO_THROW(dm->RemoteAdapterDB()->Aplicar(deltas));
      else
        EXPECT_ANY_THROW(dm->RemoteAdapterDB()->Aplicar(deltas));
    }
    const char* esperado = c.aceito ? "1" : "0";
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROSETORES WHERE DESCRICAO = '" + nome + "'"), esperado);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROSETORES WHERE DESCRICAO = '" + nova + "'"), esperado);
    tabelas::Tabela t("Gis.MacroSetores.Edita", dm->RemoteAdapterDB());
    t.DefinirParametro("CODIGOMACROSETOR", c.codigo);
    t.DefinirParametro("CODIGOEMPRESA", 1);
    if (c.aceito)
      EXPECT_NO_THROW(t.Abrir());
    else
      EXPECT_ANY_THROW(t.Abrir());
  }
}

#ifdef NORVALE_CLIENTE_GIS
// The shape type and the record count of a shapefile (its main file's header and index).
std::pair<int, int> TipoERegistros(const fs::path& shp) {
  const auto inteiro = [](const fs::path& f, std::streamoff pos, bool grande) {
    std::ifstream e(f, std::ios::binary);
    e.seekg(pos);
    unsigned char b[4] = {};
    e.read(reinterpret_cast<char*>(b), 4);
    return grande ? (b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]) : (b[3] << 24 | b[2] << 16 | b[1] << 8 | b[0]);
  };
  fs::path shx = shp;
  shx.replace_extension(".shx");
  return {inteiro(shp, 32, false), (inteiro(shx, 24, true) * 2 - 100) / 8};
}

TEST_F(TelaGIS, ExportarSetorEMacroSetorComoUmaPolyline) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  CriarMacroSetor(9500, "MACRO EXPORTA", 1);
  ASSERT_NO_FATAL_FAILURE(Abrir());
  tela->AdicionarMacroSetor(9500);
  tela->AdicionarSetor(95001);
  struct Caso {
    void (TfrmGIS::*comando)();
    int codigo;
    const char* titulo;
  };
  for (const Caso& c : {Caso{&TfrmGIS::ExportarSetor1Click, 95001, "Exportar Setor"},
                        Caso{&TfrmGIS::miMacroExportaSetorClick, 9500, "Exportar Macro Setor"}}) {
    SCOPED_TRACE(c.titulo);
    const fs::path arquivo = pasta / (std::to_string(c.codigo) + ".shp");
    QString titulo;
    bool opcoes = true;
    int pontos = 0;
    tela->MostrarExportacao = [&](cliente::gis::TfrmExportarHistorico& d) {
      titulo = d.windowTitle();
      d.show();
      opcoes = d.grbOpcoes->isVisible();
      pontos = d.Pontos ? static_cast<int>(d.Pontos->Items.size()) : 0;
      d.EscolherArquivo = [&] { return QString::fromStdString(arquivo.string()); };
      d.btnSalvarClick();
    };
    tela->CodigoSelecionado = c.codigo;
    teste_cliente::TRespondedor caixas;
    (tela.get()->*c.comando)();
    EXPECT_EQ(titulo, QString::fromUtf8(c.titulo));
    EXPECT_FALSE(opcoes);
    EXPECT_EQ(pontos, 4);
    ASSERT_TRUE(fs::exists(arquivo));
    EXPECT_EQ(TipoERegistros(arquivo), std::make_pair(3, 1));
  }
}
#endif

}  // namespace

namespace {

// "Editar Informações" with the pacman check on marks the sector's collections of before
// yesterday processed (the day before stays as it is); "Clonar Setor" makes "… CLONE".
TEST_F(TelaGIS, EditarInformacoesComPacmanEClonarSetor) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  CriarMacroSetor(9700, "MACRO INFO", 1);
  Executar("INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, DATA_EXECUCAO) VALUES (97001, 97001, CURRENT_DATE)");
  for (int dias : {2, 0})
    Executar("INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO, PROCESSADO) VALUES (" +
             std::to_string(97010 + dias) + ", 97001, DATEADD(-" + std::to_string(dias) +
             " DAY TO CURRENT_TIMESTAMP), 'F')");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  tela->Setores1Click();
  tela->AdicionarSetor(97001);
  tela->CodigoSelecionado = 97001;
  ResponderDialogo([](cliente::TfrmInfoMacroSetor& d) { d.cbPacman->setChecked(true); });
  teste_cliente::TRespondedor caixas;
  tela->MenuItem25Click();
  EXPECT_EQ(Texto("SELECT LIST(PROCESSADO, ',') FROM (SELECT PROCESSADO FROM SETORES_COLETA WHERE "
                  "CODIGOSETORREALIZADO = 97001 ORDER BY CODIGO)"),
            "F,T");
  ResponderDialogo(nullptr);
  tela->miClonarSetorClick();
  EXPECT_TRUE(caixas.Textos().contains("Setor clonado com sucesso.")) << caixas.Textos().join("|").toStdString();
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES WHERE DESCRICAO = 'SETOR 97001 CLONE' AND APAGADO = 'F'"), "1");
}

// The macro-sector search at a point inside two macro-sectors offers just those two; "<" shows
// one and lists it, ">" hides it again; the menu's chooser offers them all, filtered by text.
TEST_F(TelaGIS, MacroSetoresNoPontoEEscolhaDaLista) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  CriarMacroSetor(9600, "MACRO ESCOLHA UM", 0);
  CriarMacroSetor(9601, "MACRO ESCOLHA DOIS", 0);
  ASSERT_NO_FATAL_FAILURE(Abrir());
  const auto codigos = [](tabelas::Tabela& t, const char* campo) {
    std::vector<int> r;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) r.push_back(static_cast<int>(t.ValorCampo(campo).ComoInteiro()));
    std::sort(r.begin(), r.end());
    return r;
  };
  std::vector<int> oferecidos, listados, depois;
  QString titulo;
  tela->MostrarSelecaoMacroSetores = [&](cliente::TfrmSelecionarMacroSetores& d) {
    titulo = d.windowTitle();
    d.show();
    oferecidos = codigos(d.qryBusca, "CODIGO");
    ASSERT_TRUE(d.qryBusca.Localizar("CODIGO", {9601}));
    d.grdDisponiveis->setCurrentIndex({});
    d.Adicionar();
    listados = codigos(tela->cdsMacroSetores, "Codigo");
    tela->cdsMacroSetores.Primeiro();
    d.grdSelecionados->setCurrentIndex({});
    d.Remover();
    depois = codigos(tela->cdsMacroSetores, "Codigo");
  };
  cliente::web::SetarGLatLng(tela->PontoMenu, Latitude(9600) - 0.005, -46.595);
  tela->LocalizarMacroSetornesteponto1Click();
  EXPECT_EQ(titulo, "Selecionar Macro Setores");
  EXPECT_EQ(oferecidos, (std::vector<int>{9600, 9601}));
  EXPECT_EQ(listados, std::vector<int>{9601});
  EXPECT_TRUE(depois.empty());

  // From the menu: every live macro-sector of the company, then only those the text finds.
  std::vector<int> filtrados;
  tela->MostrarSelecaoMacroSetores = [&](cliente::TfrmSelecionarMacroSetores& d) {
    d.show();
    oferecidos = codigos(d.qryBusca, "CODIGO");
    d.edtFiltro->setText("ESCOLHA D");
    d.Filtrar();
    filtrados = codigos(d.qryBusca, "CODIGO");
  };
  tela->SelecionarMacroSetores1->trigger();
  EXPECT_GT(oferecidos.size(), 2u);
  EXPECT_EQ(filtrados, std::vector<int>{9601});
}

// The sector search at a point: two sectors of the type there open the chooser with both of them
// (and only them); one is shown at once; none is said.
TEST_F(TelaGIS, LocalizarSetorNoPontoEEscolhaDaLista) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  CriarMacroSetor(9400, "MACRO BUSCA", 2);
  ASSERT_NO_FATAL_FAILURE(Abrir());
  tela->Setores1Click();
  struct Caso {
    double lat, lng;
    std::vector<int> mostrados;   // sectors drawn at once
    std::vector<int> oferecidos;  // sectors the chooser offers (none: no chooser)
    const char* mensagem;
  };
  const Caso casos[] = {
      {Latitude(9400) - 0.0015, -46.595, {94001}, {}, nullptr},
      {Latitude(9400) - 0.0050, -46.595, {}, {94001, 94002}, nullptr},
      {-23.0, -46.0, {}, {}, "Nenhum Setor neste ponto."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.lat);
    for (int s : {94001, 94002}) tela->EsconderSetor(s);
    std::vector<int> oferecidos;
    tela->AoMostrarSelecao = [&](cliente::TfrmSelecionarSetores& d) {
      for (d.qryBusca.Primeiro(); !d.qryBusca.Eof(); d.qryBusca.Proximo())
        oferecidos.push_back(static_cast<int>(d.qryBusca.ValorCampo("CODIGO").ComoInteiro()));
      d.qryBusca.Primeiro();
      QTimer::singleShot(0, &d, [&d] {
        // The first one offered goes to the map; then Ok.
        d.Adicionar();
        d.btnOk->click();
      });
    };
    teste_cliente::TRespondedor caixas;
    cliente::web::SetarGLatLng(tela->PontoMenu, c.lat, c.lng);
    tela->LocalizarSetorClick(kTipoColeta);
    EXPECT_EQ(oferecidos, c.oferecidos);
    if (c.mensagem)
      EXPECT_EQ(caixas.Textos(), QStringList{QString::fromUtf8(c.mensagem)});
    else
      EXPECT_TRUE(caixas.Textos().isEmpty()) << caixas.Textos().join("|").toStdString();
    std::vector<int> esperados = c.mostrados;
    if (!c.oferecidos.empty()) esperados.push_back(c.oferecidos.front());
    std::vector<int> listados;
    for (tela->cdsSetores.Primeiro(); !tela->cdsSetores.Eof(); tela->cdsSetores.Proximo())
      listados.push_back(static_cast<int>(tela->cdsSetores.ValorCampo("Codigo").ComoInteiro()));
    EXPECT_EQ(listados, esperados);
  }
  // Asked for (NORVALE_CAPTURA names a folder): a picture of the macro-sector with its two sectors.
  if (const char* destino = std::getenv("NORVALE_CAPTURA")) {
    tela->AdicionarMacroSetor(9400);
    for (int s : {94001, 94002}) tela->AdicionarSetor(s);
    Pagina("setCenter", QStringLiteral("[%1, -46.595]").arg(Latitude(9400) - 0.006, 0, 'f', 6));
    Pagina("setZoom", "[15]");
    QEventLoop laco;
    QTimer::singleShot(1500, &laco, &QEventLoop::quit);
    laco.exec();
    tela->grab().save(QString::fromUtf8(destino) + "/gis_macrosetor.png");
  }
}

}  // namespace
