#pragma once
// The vehicle editor ("Edição de Veículo") over "Veiculos.Edita" with its details applied with it
// (the calibration factor, the unit links, the CRC rows): identification, type, make and model,
// consumption and capacities, the outside key and the recorder; on its tabs the units mounted on
// the vehicle (trackers, each with the peripherals hanging on it) and the company's free units,
// and the vehicle's configuration group. Its save refuses a plate another undeleted vehicle has
// (case aside), the blank required fields and an outside key another vehicle holds; it writes the
// description from make, model, colour and year, and a factor of 1.0 where none was typed; it
// keeps the vehicle's CRC rows in step with what changed and has the units sent their new
// configuration, only once the vehicle is stored.
#include <QMetaType>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cliente/base/uRegrasConfiguracoesCG.h"
#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace cliente {

class ModeloTabela;
class TfrmAutenticarCG;
class TfrmVeiculoGrupoCG;

// What a node of the mounted units' tree stands for.
struct TDispositivosVeiculos {
  bool Rastreador = false;
  int Codigo = 0;
  int CodigoTecnologia = 0;
  QString Identificador;
  // The code peripherals hanging on this node name: a tracker's own, 0 for a peripheral.
  int CodigoAVL() const { return Rastreador ? Codigo : 0; }
};

// An item of the configuration group box (0: "Nenhum").
struct TGrupoCG {
  int Codigo = 0;
};

// One configuration the units are sent after the save: the fields of a send-list entry.
struct TEntradaEnvioCG {
  int CodigoVeiculo = 0, CodigoGrupoCGVeiculo = 0, CodigoDispositivo = 0, CodigoTipoDispositivo = 0;
  std::string NumeroSerie, NovoCRC, IdentificadorDispositivo;
};

}  // namespace cliente

Q_DECLARE_METATYPE(cliente::TDispositivosVeiculos)
Q_DECLARE_METATYPE(cliente::TGrupoCG)

namespace cliente {

class TfrmVeiculoEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmVeiculoEdita(QWidget* dono);
  ~TfrmVeiculoEdita() override;

  QLineEdit *edtPlaca, *edtChassi, *edtMarca, *edtFabricacao, *edtModelo, *edtCor, *edtIdentificador;
  QLineEdit *edtConsumoMedio, *edtCapacidadeTanque, *edtVelocidadeMedia, *edtFatorCalibragem;
  QLineEdit *edtChaveEstrangeira, *edtDVR;
  QComboBox* cbxTipo;
  QPlainTextEdit* memObservacao;
  QCheckBox *chkManutencao, *chkMacro2;
  QPushButton* btnFatorCalibragem;
  QTabWidget* pgcVeiculo;
  QWidget *tsDispositivos, *tsConfiguracoes, *tsEmpresas, *tsNaoTelemetria, *tsCalibracao;
  // "Dispositivos"
  QTreeWidget* trvDispositivos;
  QLineEdit* edtNumeroSerie;
  QPushButton *btnBuscarNumeroSerie, *btnAdicionar, *btnRemover;
  QComboBox* cbxTecnologia;
  QTableView* grdDisponiveis;
  QAction *actAdicionarRegistro, *actRemoverRegistro;
  // "Configurações Gerais"
  QComboBox* cbxGruposCG;
  QPushButton* btnPersonalizarCG;
  QCheckBox *chkCGVisivel, *chkFirmwareVersaoNova;
  // "Empresas Autorizadas"
  QTableView *grdEmpresasAutorizadas, *grdEmpresasConveniadas;
  QAction *actAutorizarEmpresa, *actRevogarAutorizacao;
  // "Período a Desconsiderar Telemetria"
  QTableView* grdNaoTelemetria;
  QAction *actNovoPeriodoNaoTelemetria, *actApagaPeriodoNaoTelemetria, *actEditaPeriodoNaoTelemetria,
      *actMostrarPeriodoNaoTelemetria;
  // "Calibração"
  QTableView* grdCalibracao;
  QAction* actLocalizacaoAtual;
  QPushButton *btnSolicitarStatus, *btnCalibrar;
  QLineEdit *edtHodometro, *edtStatus;
  // The pause between the status reported executed and the odometer's reading.
  int EsperaHodometroMs = 3000;

  // The CRCs this editor draws: one generator, seeded once.
  TGeradorCRC GeradorCRC;
  // The configurations the last save asked to send (empty: none asked).
  std::vector<TEntradaEnvioCG> UltimoEnvioCG;

  tabelas::Tabela& qryVeiculo() { return *qryVeiculo_; }
  tabelas::Tabela& qryFatorCalibragem() { return *qryFator_; }
  tabelas::Tabela& qryDispositivosEmUso() { return *qryEmUso_; }
  tabelas::Tabela& qryDispositivosDisponiveis() { return *qryDisponiveis_; }
  tabelas::Tabela& qryEmpresasAutorizadas() { return *qryEmpresasAutorizadas_; }
  tabelas::Tabela& qryEmpresasConveniadas() { return *qryEmpresasConveniadas_; }
  tabelas::Tabela& qryNaoTelemetria() { return *qryNaoTelemetria_; }
  tabelas::Tabela& qryCalibracaoHodometro() { return *qryCalibracao_; }
  // The pendency of the last status request (0: none, or its send failed).
  int64_t UltimaPendencia() const { return ultimaPendencia_; }

  void FormShow();
  void actGravarExecute() override;
  // "Calcular Fator": the factor the database makes from the vehicle's two newest calibrations
  // goes into its box (stored with the next save), or the database's reason is shown.
  void btnFatorCalibragemClick();
  // "Personalizar": behind the profile lock, the vehicle's own configuration over its group's
  // (TfrmVeiculoGrupoCG, which stores and sends what it changes itself).
  void btnPersonalizarCGClick();
  // The profile lock: "Suporte Produto" against its password gives the session's profile "P",
  // any other choice against the installation password "I".
  bool AutenticarCG();
  // Run the lock's dialog and the personalisation screen; the tests answer them.
  std::function<int(TfrmAutenticarCG&)> ExecutarAutenticacao;
  std::function<int(TfrmVeiculoGrupoCG&)> ExecutarPersonalizacao;

  // The mounted units' tree from the mounted list: trackers as roots, each peripheral under the
  // tracker it hangs on.
  void CarregarDispositivos();
  // The free units of the chosen technology (the mounted units' when none is chosen).
  void AtualizarFiltroTecnologia();
  void btnBuscarNumeroSerieClick();
  void cbxTecnologiaChange();
  // "<": the free unit mounted after the quota, tracker, technology and repetition checks.
  void actAdicionarRegistroExecute();
  // ">": the selected unit taken off; only the removal of its link is stored at once.
  void actRemoverRegistroExecute();
  void AtualizarAcoes();
  // "<": the covenanted company becomes authorised (stored with the save); ">": taken back.
  void actAutorizarEmpresaExecute();
  void actRevogarAutorizacaoExecute();
  // The vehicle's periods without telemetry: each action opens the period's editor for it.
  void actNovoPeriodoNaoTelemetriaExecute();
  void actEditaPeriodoNaoTelemetriaExecute();
  void actMostrarPeriodoNaoTelemetriaExecute();
  void actApagaPeriodoNaoTelemetriaExecute();
  void grdNaoTelemetriaDblClick();
  // A title click sorts by its column, ascending unless the list is in that order already.
  void grdNaoTelemetriaTitleClick(int coluna);
  // "Solicitar Status": the connected tracker is asked for its status ("230") through the server;
  // the answer's status events reach AtualizarHodometro.
  void actLocalizacaoAtualExecute();
  // The status request's pendency reported executed: the odometer of the tracker's newest periodic
  // report of the day goes into the status box and the calibration is offered.
  void AtualizarHodometro();
  // "Calibrar": the typed odometer stored at once as a calibration row beside the report read.
  void btnCalibrarClick();
  // The command queued on the server for the tracker; its pendency code, 0 on failure.
  int64_t EnviarComandoServidor(int CodigoDispositivo, int CodigoComando, const QString& InformacaoAdicional,
                                const QString& RespostaComando, const QString& TimeOutReconexao,
                                const QString& AguardarReconexao, const QString& Parametros,
                                const QString& IdentificadorTecnologia, const QString& IdentificadorDispositivo,
                                const QString& IdentificadorComando, const QString& Descricao);

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Montar();
  // The first of the three checks that fails shows its message and puts the focus on its box.
  bool ValidarPlacaEChave();
  bool ValidarCamposObrigatorios();
  int CodigoTipo() const;
  void MontarDispositivos();
  void MontarConfiguracoes();
  void MontarEmpresas();
  void MontarNaoTelemetria();
  void MontarCalibracao();
  void AbrirCalibracao();
  // A command status of the last request, on the main thread.
  void StatusComando(int64_t pendencia, int status);
  void AtualizarPeriodos();
  void CarregarGruposCG();
  int GrupoEscolhido() const;
  int TecnologiaEscolhida() const;
  QTreeWidgetItem* AdicionarNo(const TDispositivosVeiculos& d, const QString& texto, QTreeWidgetItem* pai);
  static TDispositivosVeiculos Dados(const QTreeWidgetItem* no);
  // The mounting checks, in their order; the first that fails shows its message.
  bool CotaDisponivel();
  bool RastreadorSelecionado();
  bool DisponivelEhRastreador() const;
  bool MesmaTecnologia() const;
  bool DispositivoJaAdicionado();
  // Configuration, around the base save: what to renew is read and drawn before, written and
  // sent after the vehicle is stored.
  void AdicionarVeiculoAtualizarCG(tabelas::Tabela& dispositivos, int32_t crc);

  std::unique_ptr<tabelas::Tabela> qryVeiculo_, qryFator_, qryTipos_;
  std::unique_ptr<tabelas::Tabela> qryEmUso_, qryDisponiveis_, qryLigacoes_, qryTecnologias_, qryCRC_;
  std::unique_ptr<tabelas::Tabela> qryAutorizados_, qryEmpresasAutorizadas_, qryEmpresasConveniadas_;
  std::unique_ptr<tabelas::Tabela> qryNaoTelemetria_, qryCalibracao_, qryUltimoHodometro_;
  ModeloTabela *modeloDisponiveis_ = nullptr, *modeloAutorizadas_ = nullptr, *modeloConveniadas_ = nullptr;
  ModeloTabela *modeloNaoTelemetria_ = nullptr, *modeloCalibracao_ = nullptr;
  int64_t ultimaPendencia_ = 0;
  // The newest periodic report read by AtualizarHodometro (none: zeros).
  struct TLeituraHodometro {
    long long Latitude = 0, Longitude = 0, Hodometro = 0;
    std::string Tipo;
  } leitura_;
  // As loaded: the plate, the factor and the tracker.
  QString placaCarregada_;
  double fatorCarregado_ = 0;
  bool fatorCarregadoNulo_ = true;
  int codigoRastreador_ = 0;
  QString serieRastreador_;
  // Units mounted during this edit (serial and type identifier), for their CRCs at the save.
  struct TMontado {
    std::string Serie, Identificador;
  };
  std::vector<TMontado> montados_;
  // Set when the vehicle's own configuration bands changed while this editor is open.
  bool personalizado_ = false;
  bool mostrado_ = false, exibindo_ = false;
};

}  // namespace cliente
