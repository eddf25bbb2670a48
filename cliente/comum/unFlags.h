#pragma once
// The flag screen "Liberação de Flags": a technology's flag catalogue (niches, subgroups, flags)
// as a three-level tree under the technology, in one of four modes chosen by the owner's object
// name. In technology mode ("frmTecnologiaEdit") the catalogue is edited (niches, subgroups and
// flags created, renamed, marked deleted; positions are never reused); in company mode
// ("frmEmpresaEdita") the flags are enabled for a company, in operation mode
// ("frmOperacoesStatusSetoresBrowse") for an operation among its company's flags, in status mode
// ("frmOperacoesStatusSetoresEdita") for a sector status among its operation's flags. The
// enabled flags are drawn in bold. The assignment table belongs to the caller, which saves it;
// the catalogue's changes stay in the screen's (or the owner's) catalogue table until saved.
// "&Cancelar" undoes only what was changed while the screen was shown.
#include <QDialog>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cliente {

// One node of the tree.
struct TFolha {
  virtual ~TFolha() = default;
  int Codigo = 0;
  int CodigoFlag = 0;
  QString Descricao;
  QString Posicao;
  int PosicaoVetor = 0;
  QTreeWidgetItem* No = nullptr;
  TFolha* Pai = nullptr;
  int Tipo = 0;
  int Nivel = 0;
  bool NivelInformado = false;  // the row has a level
  bool Habilitado = false;
  bool Apagado = false;
  bool FlagEquipamento = false;
};
// An enabled row of the assignment table.
struct TElementos : TFolha {
  int CodigoFlagLiberada = 0;
};
// Operation mode: a flag enabled for the user's company; status mode: one enabled for the operation.
struct TElementosOperacao : TFolha {};
struct TElementosStatus : TFolha {};

enum class TModoFlags { Tecnologia, Empresa, Operacao, Status };

class TfrmFlags : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  // The niche, subgroup and flag kinds of CadastrarFolha.
  enum class TTipoFolha { Nicho, SubGrupo, Flag };
  static const QStringList& Niveis();  // "Função", "Campo", "Valor Válido", "Geral"

  TfrmFlags(QWidget* dono, tabelas::Tabela* tabelaLiberacao);
  ~TfrmFlags() override;

  // Set by the creator before showing.
  int CodigoTecnologia = 0;
  QString DescricaoTecnologia;
  int CodigoEmpresa = 0;
  int CodigoVinculo = 0;
  int CodigoOperacao = 0;
  int CodigoStatus = 0;
  tabelas::Tabela* TabelaLiberacao = nullptr;
  QString PosicaoSelecionada;
  // Run before a flag's assignment row is written (the status editor inserts a new status's row
  // there, so the flag rows have their master).
  std::function<void()> AntesDeLiberar;
  // The technology editor keeps the catalogue (and its pending changes) itself.
  void DefinirCatalogo(tabelas::Tabela* catalogo) { catalogoExterno_ = catalogo; }

  TModoFlags Modo() const { return modo_; }
  QTreeWidget* trvFlags;
  QMenu* pmFlags;
  QAction *miCadastrarNovoNicho, *miCadastrarSubGrupo, *miCadastrarFlag, *mniComprimir, *mniExpandir, *miEditar,
      *miApagar, *miHabilitar, *miHabilitarTodos, *miDesabilitar, *miDesabilitarTodos;

  tabelas::Tabela& qryFlags() { return catalogoExterno_ ? *catalogoExterno_ : *qryFlags_; }
  tabelas::Tabela& qryTipos() { return *qryTipos_; }
  tabelas::Tabela& cdsFlagEquipamento() { return *cdsFlagEquipamento_; }
  const std::vector<std::unique_ptr<TFolha>>& Folhas() const { return folhas_; }
  // The entry of a tree position (nullptr when none shows).
  TFolha* Folha(const QString& posicao) const;
  TFolha* Selecionada() const;
  // Selects the node of a position (as a click would).
  bool Selecionar(const QString& posicao);

  void FormShow();
  void MontarArvore();
  // Whether the menu opens; sets its items for the selected node.
  bool pmFlagsPopup();
  void CadastrarFolha(TTipoFolha tipo, const QString& posicao);
  void miEditarClick();
  void miApagarClick();
  bool VerificarUtilizacao(bool apagar);
  void miHabilitarClick();
  void miDesabilitarClick();
  void miHabilitarTodosClick();
  void miDesabilitarTodosClick();
  void HabilitarFlag(int codigoFlag, bool habilitar, bool todos);
  void HabilitarFlags(bool habilitar, const std::vector<TFolha*>& lista);
  void MarcarFlagEquipamento(int codigoFlag);
  void btnCancelarClick();
  // The next free segment under a parent, deleted entries counted; 0 when all 99 are taken.
  int ProximoSegmento(const QString& pai, int tamanho);

protected:
  void showEvent(QShowEvent* e) override;

private:
  QString Legenda(const TFolha& f) const;
  void AdicionarElementos(const std::vector<TFolha*>& lista);
  std::unique_ptr<TFolha> FolhaDoCatalogo(const QString& posicao);
  bool ListarUtilizacao(tabelas::Tabela& t, int codigo, const QString& rotulo, QString& usos, bool soDaEmpresa);
  void GuardarEstadoInicial(int codigoFlag);
  void Desenhar();

  TModoFlags modo_ = TModoFlags::Tecnologia;
  std::unique_ptr<tabelas::Tabela> qryFlags_, qryTipos_, qryEmpresas_, qryOperacoes_, qryStatus_, qryStatusUtilizado_,
      cdsFlagEquipamento_;
  tabelas::Tabela* catalogoExterno_ = nullptr;
  std::vector<std::unique_ptr<TFolha>> folhas_;
  std::vector<TElementos> elementos_;
  std::vector<std::unique_ptr<TFolha>> elementosModo_;
  // The assignment rows as they were when the screen showed (by flag code; nullopt: none).
  struct TEstadoLiberacao {
    std::string Apagado, FlagEquipamento;
    tabelas::Valor Nivel;
  };
  std::map<int, std::optional<TEstadoLiberacao>> iniciais_;
  // Made at each building of the tree: the catalogue row of each position, the enabled flags.
  QHash<QString, int> linhaPorPosicao_;
  struct TCamposCatalogo {
    int Codigo = -1, Descricao = -1, Vetor = -1, Tipo = -1, Nivel = -1, Apagado = -1, Equipamento = -1;
  } campos_;
  QSet<int> habilitados_;
  bool mostrado_ = false;
};

// The screen the flag dialogs read (each creator of a TfrmFlags sets it to its screen).
TfrmFlags*& FlagsAtual();

class TfrmFlagsDescricao : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmFlagsDescricao(QWidget* dono);
  QGroupBox* gbDescricao;
  QLineEdit* edtDescricao;
  QPushButton *btnOK, *btnCancelar;
  // The rows (in their current filter) whose DESCRICAO the text must not repeat; none: no check.
  tabelas::Tabela* FonteDados = nullptr;
  bool ExisteDescricao(const QString& texto) const;
  void btnOKClick();
};

class TfrmFlagsEdit : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmFlagsEdit(QWidget* dono);
  QLineEdit* edtDescricao;
  QComboBox *cbxPosicao, *cbxTipo, *cbxNivel, *cbxClassificacao;
  QPushButton *btnOK, *btnCancelar;
  // The vector positions the chosen level may take in the selected node's niche.
  void CarregarPosicoes();
  void btnOKClick();

protected:
  void showEvent(QShowEvent* e) override;
};

}  // namespace cliente
