#pragma once
// The technology editor "Cadastro de Tecnologias e Dispositivos": the technology's header and
// four tabs, "Dispositivos Ativos", "CG do Dispositivo" and "CG do Veiculo" (trees of the
// technology and its device types, one item object behind every node that stands for a row) and
// "Flags" (the flag screen in technology mode). What the trees change goes at once into the
// editor's remote tables as pending changes; the save sends them in one cascade and tells the
// server the technology changed. The flag catalogue is the editor's too, so its pending changes
// outlive leaving the "Flags" tab and go with the save.
#include <QString>

#include <memory>
#include <vector>

#include "cliente/administracao/unInformarDescricao.h"
#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QAction;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace cliente {

class TfrmTecnologiaEdit;
class TfrmFlags;

// The items behind the trees' nodes, private to the editor (other screens have items of the same names).
namespace itens_tecnologia {

// The item behind a node that stands for a row.
class TInterface {
public:
  virtual ~TInterface() = default;
  int Codigo = 0;
  QString Descricao;
  tabelas::Tabela* Tabela = nullptr;
  bool Inativo = false;
  QString Identificador;
  TfrmTecnologiaEdit* Formulario = nullptr;
  int Modo = 1;  // 1 loaded, 2 being edited, 3 new
  QString Cabecalho;

  virtual QString ObterTexto();
  virtual bool Editar() = 0;
  virtual bool Inserir();
  virtual bool Alterar();
  virtual bool Apagar();
  bool Localizar();

protected:
  // The kind's dialog for a new item; true with OK and a description.
  virtual bool Novo() = 0;
  virtual void GravarCampos() = 0;
};

class TTecnologia : public TInterface {
public:
  bool EnviarPlanoViagem = false, TempoRealInteligente = false;
  QString ObterTexto() override;
  bool Editar() override;

protected:
  bool Novo() override;
  void GravarCampos() override;
};

class TTipoDispositivo : public TInterface {
public:
  QString Apelido;
  bool Rastreador = false;
  QString ObterTexto() override;
  bool Editar() override;
  bool Apagar() override;

protected:
  bool Novo() override;
  void GravarCampos() override;

private:
  bool Dialogo();
};

// An event of a device type.
class TEvento : public TInterface {
public:
  // The event type codes in the dialog's order, and their captions.
  static const QStringList& TiposEvento();
  static const QStringList& LegendasTiposEvento();
  static constexpr const char* kInstancias = "VSA";  // execution: ZORO, server, both

  int Endereco = 0;
  QString EventoConcatenado, TipoEvento;
  bool DispararAlarme = false, MostrarVelocidade = false;
  bool VisivelEventos = true, VisivelPC = true, VisivelRTS = true, VisivelCES = true;
  int InstanciaExecucao = 0;
  QString ObterTexto() override;
  bool Editar() override;
  bool Apagar() override;

protected:
  bool Novo() override;
  void GravarCampos() override;

private:
  bool Dialogo();
};

// A command of a device type (visibility "S", "O" or "A").
class TComando : public TInterface {
public:
  static const QStringList& TiposComando();  // RESPOSTACOMANDO codes in the dialog's order
  static const QStringList& LegendasTiposComando();
  static constexpr const char* kVisibilidades = "SOAI";
  static constexpr const char* kExecucoes = "VSA";

  bool Exclusivo = true, AguardarReconexao = false;
  int InstanciaVisibilidade = 2, InstanciaExecucao = 0, CodigoTipoComando = 0;
  bool VisivelEventos = true, VisivelPC = true, VisivelRTS = true, VisivelCES = true;
  QString RespostaComando, TimeoutReconexao = "00:00";
  QString ObterTexto() override;
  bool Editar() override;

protected:
  bool Novo() override;
  void GravarCampos() override;

private:
  bool Dialogo();
};

// A travel-plan command: a command row of visibility "I", of a kind from the travel-plan command
// kinds; stored by the command's writes.
class TSistema : public TComando {
public:
  QString ObterTexto() override;
  bool Editar() override;

protected:
  bool Novo() override;

private:
  bool Dialogo();
};

}  // namespace itens_tecnologia

// The device type's dialog: the description (as typed), nickname, tracker, identifier, header.
class TfrmInformarDispositivo : public TfrmInformarDescricao {
  Q_OBJECT

public:
  explicit TfrmInformarDispositivo(QWidget* dono);
  QLineEdit *edtApelido, *edtIdentificador, *edtCabecalho;
  QCheckBox* cbxRastreador;
};

// The event's dialog.
class TfrmInformarEventos : public TfrmInformarDescricao {
  Q_OBJECT

public:
  explicit TfrmInformarEventos(QWidget* dono);
  QLineEdit *edtIdentificador, *edtEventoConcatenado;
  QComboBox *cbxInstanciaExecucao, *cbxTipoEvento;
  QCheckBox *cbxDispararAlarme, *cbxMostrarVelocidade, *ckInvisivel, *ckPcs, *ckRotas, *ckCes;
  void Salvar();
};

// The command's dialog.
class TfrmInformarComando : public TfrmInformarDescricao {
  Q_OBJECT

public:
  explicit TfrmInformarComando(QWidget* dono);
  QComboBox *cbxInstanciaVisibilidade, *cbxInstanciaExecucao, *cbxTipoComando;
  QLineEdit *edtIdentificador, *edtTimeOut;
  QCheckBox *cbxExclusivo, *ckCes, *ckRotas, *ckPcs, *ckInvisivel;
  // "Usuário" locks exclusive use on and the plan boxes off; the others free them.
  void AjustarVisibilidade();
  void Salvar();
};

// The travel-plan command's dialog: the kind ("Função do Sistema") over the editor's kinds and the
// identifier; "Salvar" only while a kind of key above 0 is chosen.
class TfrmInformarComandoSistema : public TfrmInformarDescricao {
  Q_OBJECT

public:
  TfrmInformarComandoSistema(QWidget* dono, tabelas::Tabela& tipos);
  QComboBox* cbxTipoComandos;
  QLineEdit* edtIdentificador;
  int TipoEscolhido() const;
  void EscolherTipo(int codigo);
};

class TfrmTecnologiaEdit : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmTecnologiaEdit(QWidget* dono);
  ~TfrmTecnologiaEdit() override;

  QLineEdit *edtTecnologias = nullptr, *edtIdentificador = nullptr;
  QCheckBox *cbxEnviarPlano = nullptr, *cbxTempoRealInteligente = nullptr;
  QTabWidget* pgDispositivos = nullptr;
  QTreeWidget *trvDispositivos = nullptr, *trvCg = nullptr, *trvVeiculoOperacao = nullptr;
  QWidget* pgFlags = nullptr;
  QMenu* pmDispositivos;
  QAction *actInserirDispositivo, *actAtivarDispositivo, *actEditarDispositivo, *actApagarDispositivo;
  QAction *actInserirEvento, *actAtivarEvento, *actEditarEvento, *actApagarEvento;
  QAction *actInserirComando, *actAtivarComando, *actEditarComando, *actApagarComando;
  QAction* actInserirComandoSistema;

  tabelas::Tabela& qryTecnologias() { return *qryTecnologias_; }
  tabelas::Tabela& qryTiposDispositivos() { return *qryTiposDispositivos_; }
  tabelas::Tabela& qryEventos() { return *qryEventos_; }
  tabelas::Tabela& qryComandos() { return *qryComandos_; }
  tabelas::Tabela& qryFlags() { return *qryFlags_; }
  tabelas::Tabela& qryTipoComando() { return *qryTipoComando_; }
  TfrmFlags* Flags() const { return flags_; }

  QTreeWidget* ArvoreAtual() const;
  QTreeWidgetItem* NoSelecionado() const;
  static itens_tecnologia::TInterface* Item(QTreeWidgetItem* no);
  static QString Pasta(QTreeWidgetItem* no);  // "Eventos", "Comandos", ... ("" for an item's node)

  void FormShow();
  void CriarTecnologia();
  QTreeWidgetItem* InserirItem(std::unique_ptr<itens_tecnologia::TInterface> item, QTreeWidgetItem* pai);
  void EditarItem();
  void ApagarItem();
  void AlternarAtivo(itens_tecnologia::TInterface& item);
  void GravarPosicao(itens_tecnologia::TInterface& item, int posicao);
  void LocalizarRegistro(tabelas::Tabela& t, QTreeWidgetItem* no);
  void PosicionarTipoDispositivo(QTreeWidgetItem* no);
  void PosicionarEvento(QTreeWidgetItem* no);
  void actInserirEventoExecute();
  void PosicionarComando(QTreeWidgetItem* no);
  void actInserirComandoExecute();
  void actInserirComandoSistemaExecute();
  // An item inserted below the selected folder (0 events, 1 commands) of a device type.
  void InserirNaPasta(int pasta, std::unique_ptr<itens_tecnologia::TInterface> item);
  // Menu 1 set for the selected node; false when it does not open.
  bool MostrarMenuDispositivos();
  void MostrarAcoes(int grupo);
  // Reordering: armed while Ctrl is held in a tree; a node moved onto a sibling of its kind.
  bool Reordenando = false;
  bool MoverNo(QTreeWidget* arvore, QTreeWidgetItem* arrastado, QTreeWidgetItem* alvo);
  void AtualizarDescricao();
  void actInserirDispositivoExecute();
  void actGravarExecute() override;

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  QTreeWidgetItem* AdicionarNo(QTreeWidget* arvore, QTreeWidgetItem* pai, itens_tecnologia::TInterface* item);
  QTreeWidgetItem* AdicionarPasta(QTreeWidgetItem* pai, const QString& nome);
  itens_tecnologia::TInterface* Guardar(std::unique_ptr<itens_tecnologia::TInterface> item);
  void CarregarTipos(QTreeWidget* arvore, QTreeWidgetItem* raiz, bool pastas);
  void AoTrocarAba();

  std::unique_ptr<tabelas::Tabela> qryTecnologias_, qryTiposDispositivos_, qryEventos_, qryComandos_, qryFlags_,
      qryTipoComando_;
  std::vector<std::unique_ptr<itens_tecnologia::TInterface>> itens_;
  TfrmFlags* flags_ = nullptr;
  bool mostrado_ = false;
};

}  // namespace cliente
