#pragma once
// "Cadastro de Grupos de Colaboradores": a group's areas (sectors or macro-sectors), its meeting
// points and, per point, its collaborators with their operation, alarm pattern, services and days
// off. Everything chosen travels with the group in one save.
#include <QString>

#include <functional>
#include <memory>

#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace cliente {

class ModeloTabela;
class TfrmGruposColaboradoresConfig;

class TfrmGruposColaboradoresEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmGruposColaboradoresEdita(QWidget* dono);
  ~TfrmGruposColaboradoresEdita() override;

  void FormShow();
  void actGravarExecute() override;
  void edtDescricaoExit();

  // Areas: the available list follows the mode (macro-sectors or sectors).
  bool ModoMacroSetor() const { return modoMacroSetor_; }
  void DefinirModoMacroSetor(bool macro);
  void btnAlternarSetorMacroSetorClick() { DefinirModoMacroSetor(!modoMacroSetor_); }
  void AdicionarArea();
  void AdicionarTodasAreas();
  void RemoverArea();
  void RemoverTodasAreas();
  // The sector filter: the combo's entry (-1 "Todos" clears it).
  void cbxMacroSetoresCloseUp();
  void btnAreasDisponiveisPesquisarClick();

  void AdicionarPonto();
  void AdicionarTodosPontos();
  void RemoverPonto();
  void RemoverTodosPontos();
  void btnFiltrarPontosEncontroClick();

  // Adds the current available collaborator to the current point and opens the wizard for him;
  // a cancelled wizard puts him back. Answers whether the wizard was confirmed.
  bool AdicionarColaborador();
  void AdicionarTodosColaboradores();
  void RemoverColaborador();
  void RemoverTodosColaboradores();
  void btnFiltrarColaboradoresClick();
  // The wizard for the current selected collaborator; novo: he was just added.
  bool actEditarColaboradorExecute(bool novo = false);

  // Runs the wizard (exec by default; tests answer it).
  std::function<int(TfrmGruposColaboradoresConfig&)> ExecutarAssistente;

  QLineEdit* edtDescricao;
  QTabWidget* pgcPontos;
  QPushButton* btnAlternarSetorMacroSetor;
  QLabel* lblFiltrar;
  QComboBox* cbxMacroSetores;
  QPushButton* btnAreasDisponiveisPesquisar;
  QLineEdit* edtFiltroPonto;
  QLineEdit* edtFiltroColaborador;
  QTableView *grdSetoresDisponiveis, *grdMacroSetoresDisponiveis, *grdAreasSelecionadas;
  QTableView *grdPontosDisponiveis, *grdPontosSelecionados;
  QTableView *grdColaboradoresDisponiveis, *grdColaboradoresSelecionados;
  QAction *actAdicionarTodosColaboradores, *actAdicionarColaborador, *actRemoverColaborador,
      *actRemoverTodosColaboradores, *actEditarColaborador;

  tabelas::Tabela& qryGruposSetoresEdita() { return *qryEdita_; }
  tabelas::Tabela& qryAreasSelecionadas() { return *qryAreas_; }
  tabelas::Tabela& qrySetoresDisponiveis() { return *qrySetores_; }
  tabelas::Tabela& qryMacroSetoresDisponiveis() { return *qryMacros_; }
  tabelas::Tabela& qryPontosSelecionados() { return *qryPontos_; }
  tabelas::Tabela& qryPontosDisponiveis() { return *qryPontosDisp_; }
  tabelas::Tabela& qryMotoristasSelecionados() { return *qryMotoristas_; }
  tabelas::Tabela& qryMotoristasDisponiveis() { return *qryMotoristasDisp_; }
  tabelas::Tabela& qryServicosSelecionados() { return *qryServicos_; }
  tabelas::Tabela& qryServicosDisponiveis() { return *qryServicosDisp_; }
  tabelas::Tabela& qryFolga() { return *qryFolga_; }

  // The collaborator filter's expression: every word of the text (commas or blanks between
  // words, double quotes keeping one) contained in DESCRICAO; "" for an empty text.
  static std::string FiltroPalavras(const QString& texto);

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  void Recarregar();
  void MoverArea();
  void DevolverArea();
  void MoverPonto();
  void DevolverPonto();
  void MoverColaborador(int codigoOperacao, int codigoAlarme);
  void DevolverColaborador();
  void AbrirDisponivel(tabelas::Tabela& t, bool comGrupo);
  int CodigoEmpresa() const;

  std::unique_ptr<tabelas::Tabela> qryEdita_, qryAreas_, qrySetores_, qryMacros_, qryPontos_, qryPontosDisp_,
      qryMotoristas_, qryMotoristasDisp_, qryServicos_, qryServicosDisp_, qryFolga_, qryComboMacroSetores_;
  std::vector<std::pair<QTableView*, ModeloTabela*>> grades_;
  bool modoMacroSetor_ = true;
  bool mostrado_ = false;
};

}  // namespace cliente
