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

#include "cliente/base/unInformarDescricao.h"
#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QGridLayout;
class QComboBox;
class QLineEdit;
class QLabel;
class QMenu;
class QRadioButton;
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

// A parameter of an event or a command.
class TParametro : public TInterface {
public:
  QString Mascara, ValorFixo, Escala, Arredondamento, TipoCampo;
  bool Invisivel = false, TempoValidacao = false;
  int TamanhoBytes = 0, IntervaloMinimo = 0;
  long long IntervaloMaximo = 0;
  QString ObterTexto() override;
  bool Editar() override;

protected:
  bool Novo() override;
  void GravarCampos() override;

private:
  bool Dialogo();
};

// A configuration (CG) parameter of a device type; its rows are removed, not marked.
class TParametroDispositivo : public TInterface {
public:
  QString Mascara, ValorFixo, Escala, Arredondamento, TipoCampo, Telemetria = "F";
  bool Invisivel = false;
  int TamanhoBytes = 0, IntervaloMinimo = 0;
  long long IntervaloMaximo = 0;
  QString ObterTexto() override;
  bool Editar() override;
  bool Apagar() override;

protected:
  bool Novo() override;
  void GravarCampos() override;

private:
  bool Dialogo();
  bool recemInformado_ = false;  // the caption right after the new item's dialog
};

}  // namespace itens_tecnologia

// A parameter's fixed value as it is kept: an impossible date, time or date and time gives none,
// and a telephone loses the parentheses of its area code.
QString AjustarValorFixo(const QString& mascara, const QString& valor);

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

protected:
  // An edited command comes with its stored boxes set after its visibility: "Usuário" locks them
  // again when the dialog shows.
  void showEvent(QShowEvent* e) override;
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

// The dialog of an event's or a command's parameter; an event's shows only the description, the
// scale and "Debitar Tempo de Validação".
class TfrmInformarComandoParametro : public TfrmInformarDescricao {
  Q_OBJECT

public:
  TfrmInformarComandoParametro(QWidget* dono, bool evento);
  bool Evento;
  QLabel* lblValor;
  QLineEdit *edtMascara, *edtValorFixo, *EdtEscala, *EdtTamanho, *EdtMim, *EdtMax, *EdtTipoCampo;
  QCheckBox *cbxInvisivelPV, *cbTempo;
  QRadioButton *ckTeto, *CkPiso;
  // The kind of the mask as typed.
  int Tipo() const;
  void MudouMascara();
  void ClicouInvisivel();
  // "Salvar" as the value, the interval and the mask stand.
  virtual void AtualizarSalvar();
  virtual bool ValidarCampos();
  virtual bool ValidarInteiros();
  void FormatarEscala();
  virtual void Salvar();

protected:
  void showEvent(QShowEvent* e) override;
  QGridLayout* grade_;
};

// The dialog of a CG parameter: an identifier and "Telemetria", no validation time, one layout.
class TfrmInformarDispositivoParametro : public TfrmInformarComandoParametro {
  Q_OBJECT

public:
  explicit TfrmInformarDispositivoParametro(QWidget* dono);
  QLineEdit* edtIdentificador;
  QCheckBox* CkTelemetria;
  QString IdentificadorInicial;
  // The device type's CG parameters, for the identifier's check.
  tabelas::Tabela* Parametros = nullptr;
  void AtualizarSalvar() override;
  bool ValidarCampos() override;
  bool ValidarInteiros() override;
  void Salvar() override;

protected:
  void showEvent(QShowEvent* e) override;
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
  QAction *actInserirParametro, *actAtivarParametro, *actEditarParametro, *actApagarParametro;
  // Menu 2, of the CG trees.
  QMenu* pmCg;
  QAction *actInserirParametroCg, *actEditarParametroCg, *actApagarParametroCg;

  tabelas::Tabela& qryTecnologias() { return *qryTecnologias_; }
  tabelas::Tabela& qryTiposDispositivos() { return *qryTiposDispositivos_; }
  tabelas::Tabela& qryEventos() { return *qryEventos_; }
  tabelas::Tabela& qryComandos() { return *qryComandos_; }
  tabelas::Tabela& qryFlags() { return *qryFlags_; }
  tabelas::Tabela& qryTipoComando() { return *qryTipoComando_; }
  tabelas::Tabela& qryEventosParametros() { return *qryEventosParametros_; }
  tabelas::Tabela& qryComandosParam() { return *qryComandosParam_; }
  tabelas::Tabela& qryParametrosDispositivos() { return *qryParametrosDispositivos_; }
  tabelas::Tabela& qryCG_Parametros() { return *qryCG_Parametros_; }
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
  void PosicionarParametro(QTreeWidgetItem* no);
  void PosicionarParametroDispositivo(QTreeWidgetItem* no);
  void PosicionarParametroVeiculo(QTreeWidgetItem* no);
  // "Inserir Parametro" on the selected event, command or (in a CG tab) device type.
  void actInserirParametroExecute();
  // Menu 2 set for the selected node of the active CG tree; false when it does not open.
  bool MostrarMenuCg();
  // The vehicles that take a changed CG fixed value from their device type get a new CRC on the
  // server, and the server is asked to send them their CG. Failures are shown and logged; the
  // save goes on.
  void AlteraCRCVeiculos(tabelas::Tabela& cgVeiculo, tabelas::Tabela& cgDispositivo);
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
  // aguarde, when given, shows each device type's name and steps its gauge.
  void CarregarTipos(QTreeWidget* arvore, QTreeWidgetItem* raiz, bool pastas, TfrmAguarde* aguarde);
  void AoTrocarAba();

  void CarregarParametros(QTreeWidget* arvore, QTreeWidgetItem* pai, tabelas::Tabela& t);
  void CarregarParametrosCg(QTreeWidget* arvore, QTreeWidgetItem* pai, tabelas::Tabela& t, bool veiculo);
  void ColetarAlteracoesCg(tabelas::Tabela& t);
  // The changed parameters' entries for one vehicle into the list to send (new CRCs on the server).
  struct TPropagacao;
  void PropagarVeiculo(TPropagacao& p, int veiculo, int grupo);

  std::unique_ptr<tabelas::Tabela> qryTecnologias_, qryTiposDispositivos_, qryEventos_, qryComandos_, qryFlags_,
      qryTipoComando_, qryEventosParametros_, qryComandosParam_, qryParametrosDispositivos_, qryCG_Parametros_,
      cdsListaParametros_;
  std::vector<std::unique_ptr<itens_tecnologia::TInterface>> itens_;
  TfrmFlags* flags_ = nullptr;
  bool mostrado_ = false;
};

}  // namespace cliente
