#pragma once
// "Edição de Tecnologias e Dispositivos": per technology of an operation, which events of its
// device types are active for the operation and which commands, each from a minimum user type.
// The tree shows the technology, its device types and their "Eventos" and "Comandos"; an active
// item is bold navy. Activations stay on this side until "&Salvar", which sends the events'
// first, then the commands'. The operation editor opens it ("&Customizar Comandos / Eventos")
// with the key values CODIGOTECNOLOGIA, the operation-technology row's CODIGO and CODIGOOPERACOES
// and reads Alterado afterwards.
#include <QString>

#include <map>
#include <memory>

#include "cliente/base/unFormSkinEdit.h"

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace cliente {

class TfrmTecnologiasEmpresaEdita;

namespace tecnologias_empresa {

// One event or command of the tree. Private to this screen (the technology editor has its own
// class of the same name in another namespace).
class TInterface {
public:
  TInterface(int codigo, QString descricao, TfrmTecnologiasEmpresaEdita* formulario, tabelas::Tabela* tabela);
  virtual ~TInterface() = default;
  // The activation table's column that holds the item's code.
  virtual const char* NomeCampo() const = 0;
  virtual void Ativar() = 0;
  virtual void Editar() {}
  bool Localizar();
  void Desativar();
  QString Texto() const;
  QString DescricaoTipoUsuario() const;

  int Codigo;
  bool Ativo = false;
  tabelas::Tabela* Tabela;
  int CodigoTipoUsuario = 0;
  TfrmTecnologiasEmpresaEdita* Formulario;
  QString Descricao;
  int CodigoOperacoes = 0;

protected:
  // Ativo and CodigoTipoUsuario from the activation table (Create's last step).
  void LerAtivacao();
};

class TEvento : public TInterface {
public:
  TEvento(int codigo, QString descricao, TfrmTecnologiasEmpresaEdita* f, tabelas::Tabela* t);
  const char* NomeCampo() const override { return "CODIGODISPOSITIVOEVENTO"; }
  void Ativar() override;
};

class TComando : public TInterface {
public:
  TComando(int codigo, QString descricao, TfrmTecnologiasEmpresaEdita* f, tabelas::Tabela* t);
  const char* NomeCampo() const override { return "CODIGODISPOSITIVOCOMANDO"; }
  // Asks the minimum user type; nothing without a confirmed answer.
  void Ativar() override;
  void Editar() override;
  QString DescricaoUsuario;
};

}  // namespace tecnologias_empresa

class TfrmTecnologiasEmpresaEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmTecnologiasEmpresaEdita(QWidget* dono);
  TfrmTecnologiasEmpresaEdita(QWidget* dono, int codigo, QVariantList valores, int modo);
  ~TfrmTecnologiasEmpresaEdita() override;

  int CodigoTecnologia = 0;
  int CodigoOperacaoTecnologia = 0;
  // Whether the last "&Salvar" had activations to send.
  bool Alterado = false;

  QTreeWidget* trvTecnologia;
  QMenu* mnTecnologias;
  QAction *actAtivar, *actEditar, *actDesativar, *aclAtivarTodos, *aclDesativarTodos;

  tabelas::Tabela& qryTecnologias() { return *qryTecnologias_; }
  tabelas::Tabela& qryTiposDispositivos() { return *qryTiposDispositivos_; }
  tabelas::Tabela& qryAtivacoesEventos() { return *qryEventosAtivos_; }
  tabelas::Tabela& qryAtivacoesComandos() { return *qryComandosAtivos_; }
  tabelas::Tabela& qryTiposUsuarios() { return *qryTiposUsuarios_; }

  // The item a node carries (null for the root, device type, "Eventos" and "Comandos" nodes).
  tecnologias_empresa::TInterface* Item(QTreeWidgetItem* no) const;

  void CarregarDados() override;
  void mnTecnologiasPopup();
  void actAtivarExecute();
  void actEditarExecute();
  void actDesativarExecute();
  void aclAtivarTodosExecute();
  void aclDesativarTodosExecute();
  void AlterarTodos(QTreeWidgetItem* no, bool ativar);
  void actGravarExecute() override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Montar();
  void DesenharNo(QTreeWidgetItem* no);
  static void CortarTipoUsuario(QTreeWidgetItem* no);

  std::unique_ptr<tabelas::Tabela> qryTecnologias_, qryTiposDispositivos_, qryEventos_, qryComandos_, qryEventosAtivos_,
      qryComandosAtivos_, qryTiposUsuarios_;
  std::map<QTreeWidgetItem*, std::unique_ptr<tecnologias_empresa::TInterface>> itens_;
  bool carregado_ = false;
};

void RegistrarTecnologiasEmpresaEdita();

}  // namespace cliente
