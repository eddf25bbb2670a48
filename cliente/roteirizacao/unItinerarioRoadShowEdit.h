#pragma once
// TfrmItinerarioRoadShow ("Importação de Itinerário"): one road-show import batch. A new batch
// reads a ".rs" file once: one itinerary of kind "I" per vehicle of the file, one stop per
// customer or reference point, the visit windows from the file and the plates and keys without a
// match as the batch's divergences. An existing batch opens with the import disabled. Nothing
// reaches the server before "Salvar", which writes the batch with its itineraries, their stops and
// calibration rows and the divergences in one call; the server keeps every row to the session's
// company (the batch's) and its vehicles.
//
// The file itself is read by uArquivoRoadShow.h; this screen feeds it the vehicles and the points
// of its matching tables and writes what comes back into its own tables.
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "cliente/base/unFormSkinEdit.h"
#include "cliente/roteirizacao/uArquivoRoadShow.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace cliente {

class ModeloTabela;
class TfrmAguarde;

class TfrmItinerarioRoadShow : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  // A new import (batch code 0).
  explicit TfrmItinerarioRoadShow(QWidget* dono);
  // The edit base's constructor: the batch code as record code, no key values.
  TfrmItinerarioRoadShow(QWidget* dono, int codigo, const QVariantList& valores, int modo);
  ~TfrmItinerarioRoadShow() override;

  int CodigoOperacao = 0;
  int CodigoImportacao = 0;

  // ---- the screen's tables
  tabelas::Tabela& qryImportacao() { return *qryImportacao_; }
  tabelas::Tabela& qryVeiculosItinerarios() { return *qryItinerarios_; }
  tabelas::Tabela& qryVeiculosItinerariosClientes() { return *qryParadas_; }
  tabelas::Tabela& qryDivergencias() { return *qryDivergencias_; }
  tabelas::Tabela& qryConfiguracao() { return *qryConfiguracao_; }
  tabelas::Tabela& qryTabelaVelocidades() { return *qryVelocidades_; }
  tabelas::Tabela& qryConfiguracaoOperacao() { return *qryConfigOperacao_; }
  tabelas::Tabela& qryVelocidadesOperacao() { return *qryVelocidadesOperacao_; }
  tabelas::Tabela& qryPeriodos() { return *qryPeriodos_; }
  tabelas::Tabela& qryPartida() { return *qryPartida_; }
  tabelas::Tabela& mtbChegada() { return *mtbChegada_; }
  tabelas::Tabela& qryClientesDisponiveis() { return *qryDisponiveis_; }
  tabelas::Tabela& qryVeiculos() { return *qryVeiculos_; }

  void FormShow();
  void AplicarPeriodo();
  void CopiarCalibragem();
  void cbxTipoPartidaChange();
  void cbxTipoChegadaChange();
  // The first failing check shows its message, focuses its field and answers false.
  bool ValidarImportacao(bool comArquivo = true);
  // The file's lines (its last line may lack its end).
  static int ContarLinhas(const QString& arquivo);
  // The vehicle's code, or -1 with a divergence "Veículo Não Encontrado" (once per plate).
  int LocalizarVeiculo(const std::string& placa);
  // The point of the key, or null with a divergence "Cliente Não Encontrado" (once per key).
  const roteirizacao::TPontoRoadShow* LocalizarCliente(const std::string& chave);
  void btnImportarClick();
  void actGravarExecute() override;
  void btnImprimirClick();
  // The counters of the last import run and its final message.
  int LinhasLidas = 0, ParadasAdicionadas = 0, DivergenciasAdicionadas = 0;
  QString MensagemFinal;
  // The wait dialog of the import (null before the first).
  TfrmAguarde* Espera() const { return aguarde_.get(); }

  // ---- controls
  QLineEdit* edArquivo;
  QPushButton* btnArquivo;
  QPushButton* btnImportar;
  QLineEdit* EdtDescricao;
  QDateEdit* edtData;
  QComboBox* cbxPeriodoVisita;
  QLineEdit *edtHoraInicioVisita, *edtHoraTerminoVisita;
  QComboBox *cbxTipoPartida, *cbxPontoPartida, *cbxTipoChegada, *cbxPontoChegada;
  QComboBox* cbxOperacaoItinerarioConfig;
  QTabWidget* pgcImportacao;
  QWidget *tsImportados, *tsDivergencias;
  QTableView *grdVeiculos, *grdClientes, *grdDivergencias;
  QPushButton* btnImprimir;

protected:
  void showEvent(QShowEvent* e) override;
  void AoFechar() override;

private:
  void Montar();
  void CriarTabelas();
  void PreencherPontos(QComboBox* c, tabelas::Tabela& t, const QString& tipo);
  void PreencherCombo(QComboBox* c, tabelas::Tabela& t, const char* campo);
  // A "hh:nn" edit read as a time of day; nullopt when it is not one.
  static std::optional<double> LerHora(const QLineEdit* e);
  double DataEscolhida() const;
  QString TipoEscolhido(const QComboBox* tipo) const;
  // The itinerary check before posting: false (with its message) abandons the post.
  bool ItinerarioAntesDeGravar();
  void GravarPontosEscolhidos();
  void ExibirDados(bool ligado);
  void CalcularParada(tabelas::LinhaCalculo& l) const;
  void MostrarHorarios();

  std::unique_ptr<tabelas::Tabela> qryImportacao_, qryItinerarios_, qryParadas_, qryDivergencias_, qryConfiguracao_,
      qryVelocidades_, qryConfigOperacao_, qryVelocidadesOperacao_, qryPeriodos_, qryPartida_, mtbChegada_,
      qryDisponiveis_, qryVeiculos_;
  std::unique_ptr<ModeloTabela> mdVeiculos_, mdParadas_, mdDivergencias_;
  std::unique_ptr<TfrmAguarde> aguarde_;
  // The matching tables as the import reads them (plate -> vehicle, key -> point).
  std::unordered_map<std::string, int> veiculosPorPlaca_;
  std::unordered_map<std::string, roteirizacao::TPontoRoadShow> pontosPorChave_;
  std::set<std::string> divergentes_;
  double tolerancia_ = 0;
  bool mostrado_ = false;
  bool conectado_ = false;
};

// The import screen of the batches list (one instance at a time).
QPointer<TfrmItinerarioRoadShow>& frmItinerarioRoadShow();

}  // namespace cliente
