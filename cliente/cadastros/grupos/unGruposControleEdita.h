#pragma once
// The control group editor ("Edição de Grupos de Controle") over "GruposControle.Edita" with its
// member vehicles ("GruposControle.Veiculos") and, for a multi-group, its member groups
// ("GruposControle.Grupos"), moved to and from the available ones ("<", ">", "<<", ">>"). Each
// vehicle moved in gets its unit, operation, alarm pattern, primary operation and macro from the
// patterns wizard. The save stores the group first and only then tells the server what follows
// for the units (primary operations, macros, new configuration versions), so a failed store sends
// nothing.
#include <QString>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "cliente/base/unFormSkinEditDualList.h"
#include "cliente/cadastros/grupos/uEnvioAlteracoesCG.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QCheckBox;

namespace cliente {

class TfrmAguarde;

struct TVeiculoTerceiro {
  QString Placa;
  int CodigoEmpresa = 0;
};

class TfrmGruposControleEdita : public TfrmFormSkinEditDualList {
  Q_OBJECT

public:
  explicit TfrmGruposControleEdita(QWidget* dono);
  TfrmGruposControleEdita(QWidget* dono, int codigo, QVariantList valores, int modo);
  ~TfrmGruposControleEdita() override;

  QLineEdit *edtChaveEstrangeira, *edtProcurarSelecionados;
  QCheckBox* chkMultiGrupo;
  QComboBox *cbxGrupos, *cbxGCEspecifico;
  QPushButton *btnSelecionarTodos, *btnRemoverTodos, *btnPadroes;

  tabelas::Tabela& qryGrupo() { return *qryGrupo_; }
  tabelas::Tabela& qryVeiculos() { return *qryVeiculos_; }
  tabelas::Tabela& qryDisponiveis() { return *qryDisponiveis_; }

  std::vector<TVeiculoTerceiro> VeiculosTerceiros;
  bool TodosSelecionados = false, PadraoEscolhido = false;
  int CodigoAlarmesPadrao = 0, CodigoOperacoesPadrao = 0;
  // The server's side of the save's sends (the data module unless a test puts its own).
  TEnvioCG Envio = TEnvioCG::DoModulo();

  void FormShow();
  void Filtrar() override { FiltrarDisponiveis(); }
  void LimparFiltroDisponiveis();
  void FiltrarDisponiveis();
  void FiltrarSelecionados();
  void cbxGruposChange();
  void cbxGCEspecificoChange();
  void chkMultiGrupoClick();
  // False when nothing moved (an empty source, a plate the group already holds).
  bool MoverRegistro(tabelas::Tabela& origem, tabelas::Tabela& destino);
  void btnSelecionarClick();
  void btnRemoverClick();
  void btnSelecionarTodosClick();
  void btnRemoverTodosClick();
  // The patterns wizard for the current selected row; porSelecao: started by "<" (a declined
  // wizard moves the vehicle back). True when it was confirmed.
  bool EscolherPadroes(bool porSelecao);
  void actGravarExecute() override;
  bool ExisteGrupoDuplicado(const QString& campo, const QString& valor);
  // What follows for the units from the member changes collected before the store.
  void AlteraCRCVeiculoGrupoControle(const std::vector<TAlteracaoMembroGrupo>& alteracoes);
  void AjustarLarguraColunas(QTableView* grade);

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;
  bool PodeFechar() override;

private:
  void Montar();
  bool MultiGrupo() const;
  void AtualizarBotaoPadroes();
  tabelas::Tabela& Disponiveis();
  tabelas::Tabela& Selecionados();

  std::unique_ptr<tabelas::Tabela> qryGrupo_, qryVeiculos_, qryGrupos_, qryDisponiveis_, qryGruposDisponiveis_;
  std::unique_ptr<tabelas::Tabela> qryGruposEspecificos_, qry1CgEspecifico_;
  bool mostrado_ = false;
  // The lists showed member groups at the last switch of the multi-group box.
  bool DefinidoSelecionadosGrupos_ = false;
  // The wait dialog of "<<" while it is shown (closed before a refusal's message).
  TfrmAguarde* aguarde_ = nullptr;
  // While "<<" or ">>" moves every row: the selected plates, the grids left alone.
  class TMovimentoEmLote;
  TMovimentoEmLote* lote_ = nullptr;
};

}  // namespace cliente
