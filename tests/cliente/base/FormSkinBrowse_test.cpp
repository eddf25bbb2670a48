// The registry lists' base against a real PonteCliente on the local Firebird server (demo seed,
// loopback, Qt offscreen): a list of control groups opened from the main window with a permission
// code, its count texts, the server-side search and its clearing at closing, the buttons the
// user type allows, the column layout stored per user and form, the editor opened and the list
// refreshed in its order and row, and the delete.
#include <QFileInfo>
#include <QAction>
#include <QBuffer>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <QListWidget>
#include <QMenu>

#include "cliente/base/unColunasSelecao.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/base/unFormSkinEdit.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/impressao/uListagem.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace std::chrono_literals;
using cliente::TfrmFormSkin;
using cliente::TfrmFormSkinBrowse;
using cliente::TfrmFormSkinMDI;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// What the test editor saw, and what it does while it is open (the editor's own save, here
// written straight into the database).
struct TAberturas {
  int vezes = 0, codigo = -1, modo = -1;
  std::function<void()> durante;
};

class TEditorTeste : public cliente::TfrmFormSkinEdit {
public:
  TEditorTeste(QWidget* dono, TAberturas& a) : TfrmFormSkinEdit(dono, "TfrmEditorTeste"), a_(a) {}

protected:
  void showEvent(QShowEvent* e) override {
    TfrmFormSkinEdit::showEvent(e);
    ++a_.vezes;
    a_.codigo = Codigo;
    a_.modo = Modo;
    if (a_.durante) a_.durante();
    QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
  }

private:
  TAberturas& a_;
};

class TfrmGruposTeste : public TfrmFormSkinBrowse {
public:
  TfrmGruposTeste(QWidget* dono, TAberturas* aberturas)
      : TfrmFormSkinBrowse(dono, "TfrmGruposTeste", "GruposControle.Browse") {
    setWindowTitle("Grupos de Controle");
    if (aberturas) SetFormEdicao([aberturas](QWidget* d) { return new TEditorTeste(d, *aberturas); });
  }
};

class ListaBase : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_browse"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    // The rows the tests change on the process's one server, as PrepararBanco left them.
    teste_cli::ExecutarLote(texto, {"DELETE FROM USUARIOS_FORMULARIOS WHERE NOME_FORMULARIO = 'frmGruposTeste'",
                                    "DELETE FROM GRUPOSCONTROLE WHERE CODIGO = 9003",
                                    "UPDATE GRUPOSCONTROLE SET APAGADO = 'F' WHERE CODIGO IN (9001, 9002)"});
  }
  void PrepararBanco() override {
    // Functionalities below "Cadastro de Grupos de Controle" (tag 16): ADMIN holds all four,
    // OPERADOR the list and only "edit".
    for (int tag = 1; tag <= 4; ++tag) {
      Executar(fmt::format(
          "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
          "({}, 17, 'F{}', {}, {}, 'F', 'F') MATCHING (CODIGO)",
          9100 + tag, tag, tag, tag));
      Executar(
          fmt::format("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, {}) "
                      "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
                      9100 + tag));
    }
    for (int perfil : {14, 17, 9102})
      Executar(
          fmt::format("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (2, {}) "
                      "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
                      perfil));
    // A group the server refuses to delete.
    Executar("CREATE EXCEPTION E_GRUPO_PROTEGIDO 'Grupo protegido'");
    Executar(
        "CREATE TRIGGER TR_GRUPO_PROTEGIDO FOR GRUPOSCONTROLE BEFORE UPDATE AS BEGIN "
        "IF (NEW.CODIGO = 9001 AND NEW.APAGADO = 'T') THEN EXCEPTION E_GRUPO_PROTEGIDO; END");
    // The trigger holds the exception it raises: the application server's role does not.
    Executar("GRANT USAGE ON EXCEPTION E_GRUPO_PROTEGIDO TO TRIGGER TR_GRUPO_PROTEGIDO");
    for (const auto& [codigo, nome] :
         std::vector<std::pair<int, const char*>>{{9001, "BASCULANTE NORTE"}, {9002, "COLETA SUL"}})
      Executar(
          fmt::format("UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, "
                      "APAGADO) VALUES ({}, '{}', 1, 'F', 'F') MATCHING (CODIGO)",
                      codigo, nome));
  }
  void TearDown() override {
    // A close stores the layout without waiting: it lands here, not in the next test's rows.
    if (!fechouComo.empty())
      EXPECT_TRUE(Aguardar([&] {
        return Texto(
                   "SELECT COUNT(*) FROM USUARIOS_FORMULARIOS F JOIN USUARIOS U ON U.CODIGO = F.CODIGO_USUARIO "
                   "WHERE F.NOME_FORMULARIO = 'frmGruposTeste' AND U.NOME = '" +
                   fechouComo + "'") != "0";
      }));
    principal.reset();
    TfrmFormSkinMDI::RemoverClasse("TfrmGruposTeste");
    cliente::ServicosListas() = {};
    cliente::ImpressaoListas() = {};
    Nucleo::TearDown();
  }

  // Logged in as the user, the lists joined to the module, a main window with the test list.
  void Entrar(const std::string& usuario) {
    usuarioAtual = usuario;
    ASSERT_TRUE(EntrarComo(usuario));
    cliente::ConectarListas(*dm);
    // The log lines of the lists, kept for the checks.
    cliente::ServicosListas().Log = [this](const std::string& texto, const std::exception* e) {
      logs.push_back(texto + (e ? std::string(": ") + e->what() : ""));
    };
    principal = std::make_unique<TfrmFormSkinMDI>();
    principal->show();
    principal->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(principal.get()));
    TfrmFormSkinMDI::RegistrarClasse("TfrmGruposTeste",
                                     [this](QWidget* d) { return new TfrmGruposTeste(d, &aberturas); });
  }
  TfrmFormSkinBrowse* Abrir(int tag = 16) {
    QPointer<TfrmFormSkin> frm;
    principal->AbrirFormulario(tag, "TfrmGruposTeste", frm);
    auto* lista = qobject_cast<TfrmFormSkinBrowse*>(frm.data());
    EXPECT_NE(lista, nullptr);
    EXPECT_TRUE(lista && lista->tblLista().Ativa());
    return lista;
  }
  void Fechar(TfrmFormSkinBrowse* lista) {
    QPointer<TfrmFormSkinBrowse> p(lista);
    lista->close();
    EXPECT_TRUE(Aguardar([&] { return p.isNull(); }));
    fechouComo = usuarioAtual;
  }
  std::string Layout(const char* coluna) {
    return Texto(fmt::format(
        "SELECT {} FROM USUARIOS_FORMULARIOS WHERE CODIGO_USUARIO = 1 AND NOME_FORMULARIO = 'frmGruposTeste'", coluna));
  }
  void GravarLayout(const std::string& campos, const std::string& larguras) {
    Executar("DELETE FROM USUARIOS_FORMULARIOS WHERE NOME_FORMULARIO = 'frmGruposTeste'");
    Executar(
        fmt::format("INSERT INTO USUARIOS_FORMULARIOS (CODIGO, CODIGO_USUARIO, NOME_FORMULARIO, DESCRICAO_CAMPOS, "
                    "TAMANHO_CAMPOS) VALUES (NEXT VALUE FOR GEN_USUARIOS_FORMULARIOS, 1, 'frmGruposTeste', '{}', "
                    "'{}')",
                    campos, larguras));
  }
  static QStringList Titulos(TfrmFormSkinBrowse* l) {
    QStringList r;
    for (int c : l->ColunasVisiveis()) r << l->Modelo().Campo(c);
    return r;
  }
  static int Largura(TfrmFormSkinBrowse* l, const char* campo) {
    return l->grdLista->columnWidth(l->Modelo().Coluna(campo));
  }
  static QString Atual(TfrmFormSkinBrowse* l, const char* campo = "DESCRICAO") {
    return QString::fromStdString(l->tblLista().ValorCampo(campo).ComoTexto());
  }

  std::unique_ptr<TfrmFormSkinMDI> principal;
  TAberturas aberturas;
  std::vector<std::string> logs;
  std::string usuarioAtual, fechouComo;  // who is logged in; who closed a list
};
TESTE_CLI_COMPARTILHADA(ListaBase);

TEST_F(ListaBase, BuscaNoServidorContagemEFiltroLimpoAoFechar) {
  ASSERT_NO_FATAL_FAILURE(Entrar("ADMIN"));
  TRespondedor respondedor;
  auto* lista = Abrir();
  ASSERT_TRUE(lista);
  EXPECT_EQ(lista->tblLista().QuantidadeRegistros(), 3);
  EXPECT_EQ(lista->pnlMensagem->text(), "3 registros encontrados");
  EXPECT_EQ(lista->TituloRelatorio, "Grupos de Controle");
  // Sorted by the first column at showing, on the first row.
  EXPECT_EQ(lista->tblLista().Ordenacao().front().Campo, "CODIGO");
  EXPECT_EQ(Atual(lista, "CODIGO"), "1");

  lista->actBusca->trigger();
  ASSERT_TRUE(lista->pnBusca->isVisible());
  EXPECT_TRUE(lista->btnBusca->isChecked());
  lista->edtProcurar->setText("BASC");
  QTest::keyClick(lista->edtProcurar, Qt::Key_Return);
  EXPECT_EQ(lista->tblLista().QuantidadeRegistros(), 1);
  EXPECT_EQ(lista->pnlMensagem->text(), "1 registro encontrado");
  EXPECT_EQ(Atual(lista), "BASCULANTE NORTE");

  lista->edtProcurar->setText("NADA ASSIM");
  lista->btProcurar->click();
  EXPECT_EQ(lista->pnlMensagem->text(), "Nenhum registro encontrado!");
  // An empty list: no edit button, no printing, and the detail says why.
  EXPECT_FALSE(lista->btnEdita->isVisible());
  EXPECT_FALSE(lista->btnImprimir->isEnabled());
  lista->actMostra->trigger();
  lista->actApagar->trigger();
  lista->actImprimir->trigger();
  EXPECT_EQ(respondedor.Textos(), (QStringList{"Nenhum registro para Mostrar.", "Nenhum registro para Apagar.",
                                               "Não há dados disponíveis para impressão"}));
  EXPECT_EQ(aberturas.vezes, 0);

  // Closed with the panel open: no search word stays on the server.
  lista->edtProcurar->setText("COLETA");
  lista->Pesquisar();
  ASSERT_EQ(lista->tblLista().QuantidadeRegistros(), 1);
  Fechar(lista);
  lista = Abrir();
  ASSERT_TRUE(lista);
  EXPECT_EQ(lista->pnlMensagem->text(), "3 registros encontrados");
  EXPECT_FALSE(lista->pnBusca->isVisible());

  // The panel hidden again by its action clears the search as well.
  lista->actBusca->trigger();
  lista->edtProcurar->setText("BASC");
  lista->Pesquisar();
  ASSERT_EQ(lista->tblLista().QuantidadeRegistros(), 1);
  lista->actBusca->trigger();
  EXPECT_FALSE(lista->pnBusca->isVisible());
  EXPECT_EQ(lista->pnlMensagem->text(), "3 registros encontrados");
  EXPECT_TRUE(lista->edtProcurar->text().isEmpty());
  EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(ListaBase, BotoesPelasFuncionalidadesDoTipoDeUsuario) {
  ASSERT_NO_FATAL_FAILURE(Entrar("OPERADOR"));
  struct Caso {
    const char* nome;
    int tag, opcao;
    bool novo, apaga, edita, busca, imprimir, detalhe, limpar;
  };
  // OPERADOR holds only "edit" (2) below the list's menu item (tag 16, entry 17).
  const Caso casos[] = {
      {"so editar", 16, 0, false, false, true, true, false, true, true},
      {"codigo fora do perfil", 99999, 0, false, false, false, true, false, true, true},
      {"sem codigo: como desenhada", 0, 0, true, true, true, true, true, true, false},
      {"pela opcao do editor", 0, 17, false, false, true, true, false, true, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    QPointer<TfrmFormSkin> frm;
    principal->AbrirFormulario(c.tag, "TfrmGruposTeste", frm);
    auto* lista = qobject_cast<TfrmFormSkinBrowse*>(frm.data());
    ASSERT_TRUE(lista);
    if (c.opcao) {
      // A list embedded in an editor: the code of its functionalities, then shown again.
      Fechar(lista);
      principal->Tag = 0;
      auto* embutida = new TfrmGruposTeste(nullptr, &aberturas);
      embutida->SetOpcao(c.opcao);
      embutida->show();
      embutida->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(embutida));
      lista = embutida;
    }
    ASSERT_TRUE(lista->tblLista().Ativa());
    EXPECT_EQ(lista->btnNovo->isVisible(), c.novo);
    EXPECT_EQ(lista->btnApaga->isVisible(), c.apaga);
    EXPECT_EQ(lista->btnEdita->isVisible(), c.edita);
    EXPECT_EQ(lista->btnBusca->isVisible(), c.busca);
    EXPECT_EQ(lista->btnImprimir->isVisible(), c.imprimir);
    EXPECT_EQ(lista->btnDetalhe->isVisible(), c.detalhe);
    EXPECT_EQ(lista->btnLimpar->isVisible(), c.limpar);
    EXPECT_EQ(lista->actNovo->isEnabled(), c.novo);
    // Ctrl+Insert and Insert in the grid open the editor only when "new" is allowed.
    aberturas = {};
    lista->grdLista->setFocus();
    QTest::keyClick(lista->grdLista, Qt::Key_Insert, Qt::ControlModifier);
    QTest::keyClick(lista->grdLista, Qt::Key_Insert);
    EXPECT_EQ(aberturas.vezes, c.novo ? 2 : 0);
    if (c.opcao) {
      delete lista;
    } else {
      Fechar(lista);
    }
  }
}

// The widths hold the titles as drawn without a selection; a selected row must not draw them
// another way (styles draw the titles of a selection's columns in bold, wider than their widths).
TEST_F(ListaBase, LinhaSelecionadaNaoMudaOsTitulos) {
  ASSERT_NO_FATAL_FAILURE(Entrar("ADMIN"));
  auto* lista = Abrir();
  ASSERT_TRUE(lista);
  auto* grade = lista->grdLista;
  grade->clearSelection();
  const QImage semSelecao = grade->horizontalHeader()->grab().toImage();
  grade->selectRow(0);
  ASSERT_TRUE(grade->selectionModel()->hasSelection());
  EXPECT_EQ(grade->horizontalHeader()->grab().toImage(), semSelecao);
  Fechar(lista);
}

TEST_F(ListaBase, LarguraGuardadaPorUsuarioEFormulario) {
  ASSERT_NO_FATAL_FAILURE(Entrar("ADMIN"));
  auto* lista = Abrir();
  ASSERT_TRUE(lista);
  EXPECT_EQ(Titulos(lista), (QStringList{"CODIGO", "DESCRICAO", "CHAVE_ESTRANGEIRA"}));  // hidden fields never shown
  EXPECT_EQ(Largura(lista, "DESCRICAO"), 250);
  lista->grdLista->setColumnWidth(lista->Modelo().Coluna("DESCRICAO"), 300);
  lista->grdLista->horizontalHeader()->moveSection(1, 0);
  Fechar(lista);
  // Sent without waiting: the row shows up on the server.
  ASSERT_TRUE(Aguardar([&] { return !Layout("TAMANHO_CAMPOS").empty(); }));
  EXPECT_EQ(Layout("DESCRICAO_CAMPOS"), "DESCRICAO CODIGO CHAVE_ESTRANGEIRA ");
  EXPECT_EQ(Layout("TAMANHO_CAMPOS"), "300 60 120 ");

  lista = Abrir();
  ASSERT_TRUE(lista);
  EXPECT_EQ(Titulos(lista), (QStringList{"DESCRICAO", "CODIGO", "CHAVE_ESTRANGEIRA"}));
  EXPECT_EQ(Largura(lista, "DESCRICAO"), 300);
  EXPECT_EQ(Largura(lista, "CODIGO"), 60);
  // A search keeps the layout.
  lista->actBusca->trigger();
  lista->edtProcurar->setText("BASC");
  lista->Pesquisar();
  EXPECT_EQ(Titulos(lista), (QStringList{"DESCRICAO", "CODIGO", "CHAVE_ESTRANGEIRA"}));
  EXPECT_EQ(Largura(lista, "DESCRICAO"), 300);
  // The next save replaces the row, it never adds one.
  lista->grdLista->setColumnWidth(lista->Modelo().Coluna("CODIGO"), 90);
  Fechar(lista);
  ASSERT_TRUE(Aguardar([&] { return Layout("TAMANHO_CAMPOS") == "300 90 120 "; }));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM USUARIOS_FORMULARIOS WHERE NOME_FORMULARIO = 'frmGruposTeste'"), "1");
  EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(ListaBase, LayoutsGuardadosQueNaoCabem) {
  ASSERT_NO_FATAL_FAILURE(Entrar("ADMIN"));
  struct Caso {
    const char *nome, *campos, *larguras;
    QStringList titulos;
    int codigo, descricao;  // widths (0: hidden)
    bool erro;
    int descricaoDepois;  // after a search, which applies the stored widths again
  };
  const Caso casos[] = {
      {"primeira largura 0", "CODIGO DESCRICAO ", "0 ", {"CODIGO", "DESCRICAO"}, 80, 80, false, 80},
      {"aspas e virgulas", "\"DESCRICAO\",CODIGO", "120, 70", {"DESCRICAO", "CODIGO"}, 70, 120, false, 120},
      {"largura 0 no catalogo nunca aparece", "MULTIGRUPO DESCRICAO ", "50 ", {"DESCRICAO"}, 0, 50, false, 50},
      // Fewer widths: the later columns keep theirs (logged at opening).
      {"menos larguras", "DESCRICAO CODIGO ", "200 ", {"DESCRICAO", "CODIGO"}, 60, 200, true, 200},
      // A field the table lacks stops at once: only the listed ones before it show.
      {"campo que a tabela nao tem", "DESCRICAO NAOEXISTE CODIGO ", "40 20 30 ", {"DESCRICAO"}, 0, 250, true, 40},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    GravarLayout(c.campos, c.larguras);
    logs.clear();
    auto* lista = Abrir();
    ASSERT_TRUE(lista);
    EXPECT_EQ(Titulos(lista), c.titulos);
    EXPECT_EQ(Largura(lista, "CODIGO"), c.codigo);
    EXPECT_EQ(Largura(lista, "DESCRICAO"), c.descricao);
    ASSERT_EQ(logs.size(), c.erro ? 1u : 0u);
    if (c.erro) {
      EXPECT_EQ(logs.front().rfind("Erro ao Ajustar Colunas da Grid Browser", 0), 0u) << logs.front();
    }
    // After a search the widths are applied again; a short list of widths raises nothing.
    logs.clear();
    lista->edtProcurar->setText("A");
    lista->Pesquisar();
    EXPECT_TRUE(logs.empty()) << logs.front();
    EXPECT_EQ(Largura(lista, "DESCRICAO"), c.descricaoDepois);
    // The close stores the grid as it shows; the next case writes its layout once that landed.
    std::string campos, larguras;
    for (int k : lista->ColunasVisiveis()) {
      campos += lista->Modelo().Campo(k).toStdString() + " ";
      larguras += std::to_string(lista->grdLista->columnWidth(k)) + " ";
    }
    Fechar(lista);
    ASSERT_TRUE(Aguardar([&] { return Layout("DESCRICAO_CAMPOS") == campos && Layout("TAMANHO_CAMPOS") == larguras; }));
  }
  // The last one: only the listed field before the unknown one, at its width after the search.
  EXPECT_EQ(Layout("DESCRICAO_CAMPOS"), "DESCRICAO ");
  EXPECT_EQ(Layout("TAMANHO_CAMPOS"), "40 ");
}

TEST_F(ListaBase, EditarMantemOrdemELinhaEApagarPergunta) {
  ASSERT_NO_FATAL_FAILURE(Entrar("ADMIN"));
  TRespondedor respondedor({"Cancelar", "OK"});
  auto* lista = Abrir();
  ASSERT_TRUE(lista);
  const int descricao = lista->Modelo().Coluna("DESCRICAO");
  // Title clicks: ascending order taken from the table's, then the other way.
  auto* cab = lista->grdLista->horizontalHeader();
  ASSERT_TRUE(Aguardar([&] { return cab->viewport()->height() > 0; }));  // laid out
  QTest::mouseClick(cab->viewport(), Qt::LeftButton, {}, QPoint(cab->sectionViewportPosition(descricao) + 5, 5));
  EXPECT_TRUE(lista->tblLista().Ordenacao().front().Descendente);  // the table was ascending (by CODIGO)
  QTest::mouseClick(cab->viewport(), Qt::LeftButton, {}, QPoint(cab->sectionViewportPosition(descricao) + 5, 5));
  EXPECT_FALSE(lista->tblLista().Ordenacao().front().Descendente);
  QTest::mouseClick(cab->viewport(), Qt::LeftButton, {}, QPoint(cab->sectionViewportPosition(descricao) + 5, 5));
  ASSERT_EQ(lista->tblLista().Ordenacao().front().Campo, "DESCRICAO");
  ASSERT_TRUE(lista->tblLista().Ordenacao().front().Descendente);
  EXPECT_EQ(Atual(lista), "FROTA DEMONSTRACAO");

  // Move to the second row, edit it while another group is added on the server.
  lista->grdLista->setCurrentIndex(lista->Modelo().index(1, descricao));
  ASSERT_EQ(Atual(lista), "COLETA SUL");
  aberturas.durante = [this] {
    Executar(
        "INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES "
        "(9003, 'DESCARGA LESTE', 1, 'F', 'F')");
  };
  lista->grdLista->setFocus();
  QTest::keyClick(lista->grdLista, Qt::Key_Return);
  EXPECT_EQ(aberturas.vezes, 1);
  EXPECT_EQ(aberturas.codigo, 9002);
  EXPECT_EQ(aberturas.modo, 1);
  EXPECT_EQ(lista->pnlMensagem->text(), "4 registros encontrados");
  EXPECT_EQ(Atual(lista), "COLETA SUL");
  EXPECT_EQ(lista->grdLista->currentIndex().row(), 2);  // below the new row, in the same order
  EXPECT_TRUE(lista->tblLista().Ordenacao().front().Descendente);

  // Detail and new.
  aberturas.durante = nullptr;
  lista->actMostra->trigger();
  EXPECT_EQ(aberturas.modo, 2);
  lista->actNovo->trigger();
  EXPECT_EQ(aberturas.codigo, 0);
  EXPECT_EQ(aberturas.modo, 0);

  // Delete: Cancel keeps the row, OK removes it on the server.
  lista->actApagar->trigger();
  EXPECT_EQ(Texto("SELECT APAGADO FROM GRUPOSCONTROLE WHERE CODIGO = 9002"), "F");
  lista->actApagar->trigger();
  EXPECT_EQ(Texto("SELECT APAGADO FROM GRUPOSCONTROLE WHERE CODIGO = 9002"), "T");
  EXPECT_EQ(lista->pnlMensagem->text(), "3 registros encontrados");
  EXPECT_EQ(respondedor.Textos(),
            (QStringList{"Deseja apagar o registro selecionado?", "Deseja apagar o registro selecionado?"}));
  EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(ListaBase, ImprimeAListaComoAGradeMostra) {
  ASSERT_NO_FATAL_FAILURE(Entrar("ADMIN"));
  QString documento;
  QStringList textos;
  int paginas = 0;
  const auto pdf = pasta / "lista.pdf";
  cliente::ImpressaoListas() = [&](cliente::TListagem& l) {
    documento = l.NomeDocumento();
    paginas = l.Paginas();
    textos = l.TextosPagina(1);
    cliente::GerarPDF(l, pdf);
  };
  auto* lista = Abrir();
  ASSERT_TRUE(lista);
  lista->setWindowTitle("Grupos");  // the report keeps the caption taken at showing
  lista->grdLista->horizontalHeader()->moveSection(1, 0);
  lista->actImprimir->trigger();
  EXPECT_EQ(documento, "Listagem - Grupos");
  EXPECT_EQ(paginas, 1);
  ASSERT_FALSE(textos.isEmpty());
  EXPECT_EQ(textos.front(), "Grupos de Controle");
  // The grid's order, hidden fields left out.
  EXPECT_EQ(textos.mid(1, 3), (QStringList{"Descrição", "Código", "Chave Estrangeira"}));
  EXPECT_EQ(textos.mid(4, 2), (QStringList{"FROTA DEMONSTRACAO", "1"}));
  EXPECT_TRUE(textos.contains("BASCULANTE NORTE"));
  EXPECT_EQ(textos.back(), "Pág. : 01");
  std::ifstream f(pdf, std::ios::binary);
  std::string inicio(4, '\0');
  f.read(inicio.data(), 4);
  EXPECT_EQ(inicio, "%PDF");
}

TEST_F(ListaBase, ApagarRecusadoPeloServidorMantemALinha) {
  ASSERT_NO_FATAL_FAILURE(Entrar("ADMIN"));
  TRespondedor respondedor({"OK"});
  auto* lista = Abrir();
  ASSERT_TRUE(lista);
  ASSERT_TRUE(lista->tblLista().Localizar("CODIGO", {tabelas::Valor(9001LL)}));
  lista->actApagar->trigger();
  EXPECT_EQ(Texto("SELECT APAGADO FROM GRUPOSCONTROLE WHERE CODIGO = 9001"), "F");
  // The list shows what the server kept, with nothing left pending.
  EXPECT_EQ(lista->pnlMensagem->text(), "3 registros encontrados");
  EXPECT_EQ(lista->Modelo().rowCount(), 3);
  EXPECT_FALSE(lista->tblLista().AlteracoesPendentes());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs.front().find("Grupo protegido"), std::string::npos) << logs.front();
}

TEST_F(ListaBase, SelecionarColunasPeloMenuDaGradeEAtualizarTela) {
  ASSERT_NO_FATAL_FAILURE(Entrar("ADMIN"));
  auto* lista = Abrir();
  ASSERT_TRUE(lista);
  auto* grade = lista->grdLista;
  ASSERT_TRUE(Aguardar([&] { return grade->viewport()->height() > 0; }));
  grade->setFocus();
  const QPoint celula = grade->visualRect(lista->Modelo().index(0, 1)).center();
  QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula);
  EXPECT_FALSE(lista->Selecionarcolunas1->isVisible());
  QTest::mousePress(grade->viewport(), Qt::RightButton, {}, celula);
  EXPECT_TRUE(lista->Selecionarcolunas1->isVisible());
  EXPECT_TRUE(Aguardar([&] { return lista->pmLista->isVisible(); }));
  lista->pmLista->hide();

  // The chooser hides DESCRICAO; closing the list stores the grid without it.
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<cliente::TfrmColunasSelecao*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dlg);
    for (int i = 0; i < dlg->clbColunas->count(); ++i)
      if (dlg->clbColunas->item(i)->text() == "DESCRIÇÃO") dlg->clbColunas->item(i)->setCheckState(Qt::Unchecked);
    dlg->btnOk->click();
  });
  lista->Selecionarcolunas1->trigger();
  EXPECT_EQ(Titulos(lista), (QStringList{"CODIGO", "CHAVE_ESTRANGEIRA"}));

  Fechar(lista);
  ASSERT_TRUE(Aguardar([&] { return Layout("DESCRICAO_CAMPOS") == "CODIGO CHAVE_ESTRANGEIRA "; }));
  lista = Abrir();
  ASSERT_TRUE(lista);
  EXPECT_EQ(Titulos(lista), (QStringList{"CODIGO", "CHAVE_ESTRANGEIRA"}));

  // A refresh with the table open changes nothing; with it closed the screen is made anew.
  QPointer<TfrmFormSkin> antes(lista);
  lista->AtualizarTela();
  EXPECT_EQ(principal->Formulario("frmGruposTeste"), antes.data());
  lista->tblLista().Fechar();
  QCoreApplication::postEvent(lista, new QEvent(cliente::kEventoAtualizarTela));
  ASSERT_TRUE(Aguardar([&] { return antes.isNull(); }));
  auto* nova = qobject_cast<TfrmFormSkinBrowse*>(principal->Formulario("frmGruposTeste"));
  ASSERT_TRUE(nova);
  EXPECT_TRUE(nova->tblLista().Ativa());
  EXPECT_EQ(nova->pnlMensagem->text(), "3 registros encontrados");
  EXPECT_EQ(Titulos(nova), (QStringList{"CODIGO", "CHAVE_ESTRANGEIRA"}));
}

TEST_F(ListaBase, VisualizacaoA100PorCentoComLogoEExportacaoAberta) {
  ASSERT_NO_FATAL_FAILURE(Entrar("ADMIN"));
  // The company's logo, read once for the screen.
  int leiturasLogo = 0;
  cliente::ServicosListas().CarregarLogoEmpresa = [&]() -> std::optional<QByteArray> {
    ++leiturasLogo;
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    logo.save(&b, "PNG");
    return png;
  };
  std::vector<std::filesystem::path> abertos;
  // The opener and the save dialog come back as they were however the test ends.
  struct TRestaurar {
    std::remove_reference_t<decltype(cliente::AbridorArquivos())> abridor = cliente::AbridorArquivos();
    std::remove_reference_t<decltype(cliente::EscolhaArquivoExportacao())> escolha =
        cliente::EscolhaArquivoExportacao();
    ~TRestaurar() {
      cliente::AbridorArquivos() = abridor;
      cliente::EscolhaArquivoExportacao() = escolha;
    }
  } restaurar;
  cliente::AbridorArquivos() = [&](const std::filesystem::path& a) { abertos.push_back(a); };
  cliente::EscolhaArquivoExportacao() = [this](QWidget*, const QString&, const QString& sugestao, const QString&) {
    return QString::fromStdString((pasta / QFileInfo(sugestao).fileName().toStdString()).string());
  };
  auto* lista = Abrir();
  ASSERT_TRUE(lista);
  auto listagem = lista->MontarListagem();
  EXPECT_FALSE(listagem->Dados().Logo.isNull());
  EXPECT_EQ(listagem->EsquerdaLogo(), 95);  // 20 mm wide on the 210 mm paper
  EXPECT_TRUE(lista->LogoPosicionado);

  QStringList paginas;
  // The preview runs its own loop: looked for once it shows, then exported and closed.
  QTimer vigia;
  vigia.setInterval(5);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    QWidget* dlg = nullptr;
    for (auto* w : QApplication::topLevelWidgets())
      if (w->objectName() == "frmVisualizarRelatorio" && w->isVisible()) dlg = w;
    if (!dlg) return;
    vigia.stop();
    EXPECT_EQ(dlg->windowTitle(), "Listagem - Grupos de Controle");
    EXPECT_TRUE(dlg->isMaximized());
    for (auto* l : dlg->findChildren<QLabel*>())
      if (l->objectName().startsWith("pagina"))
        paginas << QString("%1x%2").arg(l->pixmap().width()).arg(l->pixmap().height());
    if (auto* csv = dlg->findChild<QPushButton*>("btnCSV")) csv->click();
    dlg->close();
  });
  vigia.start();
  lista->actImprimir->trigger();
  EXPECT_EQ(paginas, (QStringList{"794x1123"}));  // one A4 page at 96 pixels per inch
  ASSERT_EQ(abertos.size(), 1u);
  EXPECT_EQ(abertos.front(), pasta / "Listagem - Grupos de Controle.csv");
  std::ifstream csv(abertos.front(), std::ios::binary);
  std::string cabecalho;
  std::getline(csv, cabecalho);
  EXPECT_EQ(cabecalho,
            "\xEF\xBB\xBF"
            "Código;Descrição;Chave Estrangeira\r");
  EXPECT_EQ(leiturasLogo, 1);
}

// ---------------------------------------------------------------------------------------------

TEST(ListaBaseTextos, TextoVirgulasDoLayout) {
  const struct {
    const char* texto;
    QStringList itens;
  } casos[] = {
      {"A B C ", {"A", "B", "C"}},
      {"A,B,,C", {"A", "B", "C"}},
      {"\"NOME COMPLETO\" CODIGO ", {"NOME COMPLETO", "CODIGO"}},
      {"\"DIZ \"\"OI\"\"\",X", {"DIZ \"OI\"", "X"}},
      {"  ", {}},
      {"", {}},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(cliente::DividirTextoVirgulas(c.texto), c.itens) << c.texto;
  }
}

// The layout a list stores and reads back: what the close writes opens as it was.
TEST(LayoutBrowse, CodificaEDecodifica) {
  const struct {
    QStringList itens;
    const char* texto;
  } casos[] = {
      {{"Codigo", "Nome", "Placa"}, "Codigo Nome Placa "},
      {{"Codigo", "Data de cadastro"}, "Codigo \"Data de cadastro\" "},
      {{"Diz \"oi\""}, "\"Diz \"\"oi\"\"\" "},
      {{"A,B"}, "\"A,B\" "},
      {{"A", "", "B"}, "A \"\" B "},
      {{}, ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(cliente::JuntarTextoVirgulas(c.itens), c.texto);
    EXPECT_EQ(cliente::DividirTextoVirgulas(c.texto), c.itens) << c.texto;
  }
}

TEST(LayoutBrowse, LeituraToleraBrancosRepetidos) {
  EXPECT_EQ(cliente::DividirTextoVirgulas("  120   80 \"a b\"  "), (QStringList{"120", "80", "a b"}));
}

TEST(LayoutBrowse, Larguras) {
  const struct {
    QStringList larguras;
    size_t colunas;
    bool estrito;
    std::vector<int> esperado;
    bool erro;
  } casos[] = {
      {{"120", "45", "60"}, 3, true, {120, 45, 60}, false},
      {{"0", "45", "60"}, 3, true, {80, 80, 80}, false},  // a first "0": every column 80
      {{"120"}, 3, false, {120}, false},                  // the later columns keep theirs
      {{"120"}, 3, true, {120}, true},                    // ... and opening says the list is short
      {{"120", "x", "60"}, 3, false, {120}, true},        // a width that is no number stops there
      {{"120", "45", "60", "9"}, 2, true, {120, 45}, false},
      {{}, 3, true, {}, false},
  };
  for (const auto& c : casos) {
    const auto r = cliente::LargurasDoLayout(c.larguras, c.colunas, c.estrito);
    EXPECT_EQ(r.Larguras, c.esperado) << c.larguras.join(' ').toStdString();
    EXPECT_EQ(!r.Erro.empty(), c.erro) << c.larguras.join(' ').toStdString() << ": " << r.Erro;
  }
}

}  // namespace
