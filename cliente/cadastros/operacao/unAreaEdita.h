#pragma once
// The customers of an operation grouped into areas (TfrmAreaEdita, "Cadastro de Áreas") and
// routes (TfrmRoteirosEdita, "Cadastro de Clientes por Rota"), twins on the dual-list base: the
// chosen customers on the left, each with the shift and sets the customer wizard gives it ("<"
// opens it for the customer just added, whom its Cancel takes back out), the available ones on the
// right with their filter. A customer in any area is not offered for another; a customer may be
// in several routes, once in each. Record and customer links are saved together.
#include <memory>
#include <string>

#include "cliente/base/unFormSkinEditDualList.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace cliente {

class TfrmClientesGrupoEdita : public TfrmFormSkinEditDualList {
  Q_OBJECT

public:
  // What an editor of this family names differently: its tables, the available list's table and
  // operation parameter, the text that asks for the name before "<", whether the wizard's title
  // carries the customer and a save needs the name, and when the wizard's visit box is ticked.
  struct TDefinicao {
    const char* Entidade;
    const char* Ligacao;
    const char* Disponiveis = "ClientesDisponiveis";
    const char* ParametroOperacao = "CODIGOOPERACAO";
    const char* SemNome = "Você deve preencher o campo \"Nome\", antes de inserir um cliente!";
    bool Rota = false;
    bool TituloComCliente = true;
    bool GravarExigeNome = true;
    // Areas and routes always offer the visit forecast; an itinerary only for a customer that has
    // one, so that confirming keeps "no visit period" for the others.
    bool SempreComVisitas = true;
  };
  // The operation's customer display mode ("R": names only).
  QString ModoVisualizacao;
  int CodigoOperacao = 0;
  QLineEdit* edtApelido;
  QRadioButton *rbTodos, *rbTipo;
  QComboBox* cbxTipoCliente;

  tabelas::Tabela& qryRegistro() { return *registro_; }
  tabelas::Tabela& qrySelecionados() { return *selecionados_; }
  tabelas::Tabela& qryDisponiveis() { return *disponiveis_; }

  void CarregarDados() override;
  void Filtrar() override;
  // "<": the current available customer to the chosen ones, then the wizard for him.
  void Selecionar();
  // ">": the current chosen customer back to the available ones.
  void Remover();
  // The wizard for the current chosen customer; `aoSelecionar` when "<" opened it.
  void Customizar(bool aoSelecionar = false);
  void actGravarExecute() override;
  // Whether another route of the operation has the typed nickname (areas: never asked).
  virtual bool ApelidoDuplicado() { return false; }

protected:
  TfrmClientesGrupoEdita(QWidget* dono, const QString& classe, const char* entidade, const char* ligacao, bool rota);
  TfrmClientesGrupoEdita(QWidget* dono, const QString& classe, const TDefinicao& definicao);
  void showEvent(QShowEvent* e) override;

private:
  void MoverCliente(bool paraSelecionados);
  void Recarregar();
  std::string entidade_, ligacao_;
  TDefinicao definicao_;
  bool rota_;
  std::unique_ptr<tabelas::Tabela> registro_, selecionados_, disponiveis_, tipos_;
  bool carregado_ = false;
};

class TfrmAreaEdita : public TfrmClientesGrupoEdita {
  Q_OBJECT

public:
  explicit TfrmAreaEdita(QWidget* dono);
};

class TfrmRoteirosEdita : public TfrmClientesGrupoEdita {
  Q_OBJECT

public:
  explicit TfrmRoteirosEdita(QWidget* dono);
  bool ApelidoDuplicado() override;
};

}  // namespace cliente
