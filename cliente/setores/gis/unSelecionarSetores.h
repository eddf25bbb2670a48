#pragma once
// TfrmSelecionarSetores ("Selecionar Setores"): moves sectors between the company's sectors
// found by a text ("Disponíveis", "Gis.Setores.Busca") and the owner's table of selected sectors
// ("Selecionados", a field CODIGO). Each move is made at once by the owner, which draws or
// removes the sector on its map (the GIS editor, passage control). TfrmSelecionarMacroSetores
// ("Selecionar Macro Setores") is the same over the macro-sectors ("Gis.MacroSetores.Busca") for
// the GIS editor.
#include <functional>
#include <memory>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace cliente {

class IDonoSelecaoSetores;
class ModeloTabela;
class TdmPrincipal;

class TfrmSelecionarSetores : public TfrmFormSkin {
  Q_OBJECT

public:
  // dono: the screen that adds and removes (may be null: only the lists change); selecionados:
  // the owner's table, kept by the owner.
  TfrmSelecionarSetores(QWidget* pai, TdmPrincipal& dm, IDonoSelecaoSetores* dono, tabelas::Tabela& selecionados);
  ~TfrmSelecionarSetores() override;

  tabelas::Tabela qryBusca;
  QLineEdit* edtFiltro;
  QPushButton *btnFiltrar, *btnAdicionar, *btnRemover, *btnOk;
  QTableView *grdDisponiveis, *grdSelecionados;

  // Only these sectors among the available ones (several sectors at one point).
  void RestringirSetores(const std::vector<int>& codigos);
  void Filtrar();
  void Adicionar();  // "<"
  void Remover();    // ">"
  void OrdenarPeloTitulo(int coluna);

protected:
  // The dual list over another search: its class, search table and caption, and the owner's
  // add and remove of a code.
  TfrmSelecionarSetores(QWidget* pai, TdmPrincipal& dm, const QString& nomeClasse, const char* busca,
                        const QString& titulo, std::function<void(int)> adicionar, std::function<void(int)> remover,
                        tabelas::Tabela& selecionados);
  void showEvent(QShowEvent* e) override;
  void AoFechar() override;
  bool eventFilter(QObject* objeto, QEvent* e) override;

private:
  void Abrir();
  void TirarSelecionados();

  std::function<void(int)> adicionar_, remover_;
  tabelas::Tabela& selecionados_;
  std::unique_ptr<ModeloTabela> modeloDisponiveis_, modeloSelecionados_;
  std::vector<int> restricao_;
  bool restrito_ = false;
  bool abertoNaCriacao_ = false;
};

// Appends to an owner's selected-sectors table the sector of the current row of `setor` (its
// CODIGOMACROSETOR, CODIGOTIPO, APELIDO, DESCRICAO, COR, TIPO and NR_ROTAS).
void AcrescentarSetorSelecionado(tabelas::Tabela& selecionados, int codigo, const tabelas::Tabela& setor);

class TfrmSelecionarMacroSetores : public TfrmSelecionarSetores {
  Q_OBJECT

public:
  // adicionar, remover: the editor's AdicionarMacroSetor and EsconderMacroSetor.
  TfrmSelecionarMacroSetores(QWidget* pai, TdmPrincipal& dm, std::function<void(int)> adicionar,
                             std::function<void(int)> remover, tabelas::Tabela& selecionados);
  // Only these macro-sectors among the available ones (several at one map point).
  void FiltrarCodigos(const std::vector<int>& codigos) { RestringirSetores(codigos); }
};

}  // namespace cliente
