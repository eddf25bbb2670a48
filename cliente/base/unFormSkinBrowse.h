#pragma once
// The base of every registry list: one remote table in a read-only grid, a tool bar (new,
// delete, edit, search, print, detail, clear search), a search panel whose word the application
// server applies as the table's filter for this login, the record count, a per-user layout of the
// grid's columns kept on the server, the printed list and the buttons the user type allows.
//
//   class TfrmGruposBrowse : public TfrmFormSkinBrowse {
//   public:
//     explicit TfrmGruposBrowse(QWidget* dono) : TfrmFormSkinBrowse(dono, "TfrmGruposBrowse", "GruposControle.Browse") {
//       setWindowTitle("Grupos de Controle");
//       SetFormEdicao([](QWidget* d) { return new TfrmGruposEdit(d); });
//     }
//   };
//   TfrmFormSkinMDI::RegistrarClasse("TfrmGruposBrowse", [](QWidget* d) { return new TfrmGruposBrowse(d); });
//
// What the lists need of the session (the remote adapter, permissions, the search word, the
// layout's storage, the logo, the log) comes through ServicosListas(), which ConectarListas
// (cliente/nucleo/unFormSkinBrowse_Sessao.h) fills from the main data module. The permission
// code is the main window's Tag when the screen is created (AbrirFormulario sets it).
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/base/unFormSkinMDI.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace cliente {

class TdmPrincipal;

// What the lists ask of the session; unset hooks do nothing (a list without a source cannot open).
struct TServicosListas {
  TdmPrincipal* Modulo = nullptr;  // for descendants that need more of the module
  std::shared_ptr<tabelas::FonteDados> Fonte;
  // The source asked for when a list is made (the module makes its adapter when it starts); over Fonte.
  std::function<std::shared_ptr<tabelas::FonteDados>()> ObterFonte;
  std::function<int()> CodigoUsuario;
  // The codes directly below the menu item (nullopt: no such item or nothing below it).
  std::function<std::optional<std::vector<std::string>>(int tag)> TagsFilhas;
  std::function<std::vector<std::string>(int codigoPai)> TagsFuncionalidades;
  // Records the search word of the remote table for this login ("" clears it), with the added
  // value and field of a list embedded in another editor (the operation's code, "CODIGOOPERACOES").
  std::function<void(const std::string& tabela, const std::string& palavra, const std::string& valorAdicional,
                     const std::string& campoAdicional)>
      ParamConsultas;
  // Stores a form's layout without waiting for the server.
  std::function<void(int usuario, const std::string& formulario, const std::string& campos,
                     const std::string& larguras)>
      GravarUsuariosFormularios;
  std::function<std::optional<QByteArray>()> CarregarLogoEmpresa;
  std::function<void(const std::string& texto, const std::exception* e)> Log;
};
TServicosListas& ServicosListas();

// A tool-bar button: its Tag is the functionality code the permissions test (0: always allowed);
// a click runs its action. Its visibility follows the action's, unless the permissions hid it.
class TbsSkinSpeedButton : public QToolButton {
  Q_OBJECT

public:
  TbsSkinSpeedButton(const QString& legenda, int tag, QAction* acao, QWidget* pai);
  int Tag = 0;
  QAction* Acao() const { return acao_; }
  // Permissions: a button not allowed stays hidden whatever its action says.
  void DefinirPermitido(bool permitido);
  bool Permitido() const { return permitido_; }
  void Sincronizar();

private:
  QAction* acao_;
  bool permitido_ = true;
};

// Comma text as the layout stores it: items split at blanks and commas, double quotes grouping
// (a doubled quote inside stands for one).
QStringList DividirTextoVirgulas(const QString& texto);
// The other direction, as a layout is stored: each item followed by a blank, an item holding a
// blank, a comma or a quote (or an empty one) in double quotes with inner quotes doubled.
QString JuntarTextoVirgulas(const QStringList& itens);
// The widths a stored layout gives the shown columns, in their order: 80 each when the first
// width is "0"; otherwise one per column while the list lasts and its items are integers (later
// columns keep theirs). `Erro` says why it stopped short: an item that is not an integer, or, when
// `estrito`, a list shorter than the columns; the widths before it still apply.
struct TLargurasLayout {
  std::vector<int> Larguras;
  std::string Erro;
};
TLargurasLayout LargurasDoLayout(const QStringList& larguras, size_t colunas, bool estrito);

// Where a list's print goes once it is laid out; unset: the preview (tests and benchmarks set it).
class TListagem;
using TImpressaoLista = std::function<void(TListagem& listagem)>;
TImpressaoLista& ImpressaoListas();

class TfrmFormSkinBrowse : public TfrmFormSkin {
  Q_OBJECT

public:
  // tabela: the logical name of the list's remote table ("" : the descendant calls DefinirTabela).
  TfrmFormSkinBrowse(QWidget* dono, const QString& nomeClasse, const std::string& tabela = {});
  ~TfrmFormSkinBrowse() override;

  // ---- the list's table and its grid
  void DefinirTabela(const std::string& nome);
  tabelas::Tabela& tblLista() { return *tblLista_; }
  ModeloTabela& Modelo() { return *modelo_; }
  QTableView* grdLista;

  // ---- the editor opened by new, edit and detail
  TfrmFormSkinBrowse& SetFormEdicao(TFabricaEdicao classe);
  TfrmFormSkinBrowse& SetFormEdicao(TFabricaEdicaoParametros classe);
  void SetOpcao(int valor) { Opcao = valor; }
  TFabricaEdicao FormEdicao;
  TFabricaEdicaoParametros FormEdicaoParametros;
  int Opcao = 0;
  int Tag = 0;
  QStringList LarguraColunas;
  bool LogoPosicionado = false;

  // Modo: 0 new, 1 edit, 2 view. The list is refreshed keeping its order and row.
  void Editar(int codigo, int modo);
  // An editor that needs key values; the list is reopened keeping its order and row.
  void AbrirEdicao(const QVariantList& valores, int modo, int codigo);

  void Pesquisar();
  void LimparPesquisa();
  // The added pair the search passes with its word (lists embedded in the operation editor: the
  // operation's code and "CODIGOOPERACOES"); the server keeps it.
  void DefinirAdicionalConsultas(std::string valor, std::string campo) {
    ValorAdicionalConsultas = std::move(valor);
    CampoAdicionalConsultas = std::move(campo);
  }
  std::string ValorAdicionalConsultas, CampoAdicionalConsultas;

  // The delete asks the check table first (its parameter `parametro` = the current row's
  // CODIGO): any row refuses it with "Não é possível efetuar a exclusão!", a carriage return and
  // `motivo`, and nothing is deleted.
  void DefinirVerificacaoExclusao(std::string tabela, QString motivo, std::string parametro = "CODIGO");
  // The delete's own steps: after its question (false stops the delete), and after the server
  // applied it.
  std::function<bool()> AntesDeApagar;
  std::function<void()> DepoisDeApagar;
  // True when the check table holds rows for the current row (the message shown).
  bool ExclusaoImpedida();
  void MostrarTotalRegistros();

  void CarregarColunas();
  void AjustarColunas();
  void SalvarColunas();
  // The grid's visible columns in display order (logical column numbers of the model).
  std::vector<int> ColunasVisiveis() const;

  // Imprimir: an empty list says so; otherwise the list's report, named "Listagem - " + caption.
  virtual void Imprimir();
  // The printed list of the grid as it shows (visible columns in order, their widths, the rows),
  // titled with the caption taken at showing, with the company logo (loaded before the first print).
  std::unique_ptr<TListagem> MontarListagem();
  void RelatorioBrowseBeforePrint();
  void AtualizarTela() override;

  // FormShow: the layout, the table opened, the first column's order, the permissions.
  void FormShow();
  // acListaUpdate: edit visible with rows, print enabled with rows.
  void acListaUpdate();
  void Selecionarcolunas1Click();

  // ---- controls
  QTabWidget* pgcPrincipal;
  QWidget* tsBrowse;
  QWidget* pnlBotoes;
  QAction *actNovo, *actApagar, *actEdita, *actBusca, *actImprimir, *actMostra;
  TbsSkinSpeedButton *btnNovo, *btnApaga, *btnEdita, *btnBusca, *btnImprimir, *btnDetalhe, *btnLimpar;
  QWidget* pnBusca;
  QLineEdit* edtProcurar;
  QPushButton* btProcurar;
  QLabel* pnlMensagem;
  QMenu* pmLista;
  QAction* Selecionarcolunas1;
  // The printed list's title (the caption at showing).
  QString TituloRelatorio = "TÍTULO DO RELATORIO";
  // A printed column's title where it differs from the grid's (by field name).
  QHash<QString, QString> TitulosColunasRelatorio;

  // The stored layout ("Norvale.Usuarios_Formularios").
  tabelas::Tabela& qryUsuarios_Formularios() { return *qryUsuariosFormularios_; }

protected:
  void showEvent(QShowEvent* e) override;
  void AoFechar() override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

  // The actions; descendants may run them.
  void actNovoExecute();
  void actApagarExecute();
  void actEditaExecute();
  void actBuscaExecute();
  void actImprimirExecute();
  void actMostraExecute();
  // The list reopened on its order and row; an error logged under the list's name.
  void Recarregar();
  void Logar(const std::string& texto, const std::exception* e);

private:
  void Montar();
  void AplicarPermissoes();
  void AplicarLarguras(bool estrito);
  void Habilitar(bool ligado);
  void IrParaLinhaDaTabela();

  std::unique_ptr<tabelas::Tabela> tblLista_;
  std::unique_ptr<ModeloTabela> modelo_;
  std::unique_ptr<tabelas::Tabela> qryUsuariosFormularios_;
  std::string tabelaApagar_, parametroApagar_;
  QString motivoApagar_;
  bool mostrado_ = false;
  QByteArray logo_;
};

}  // namespace cliente
