#pragma once
// "Configuração de Calibragem": one itinerary's search settings (driving hours, tolerance, maximum
// wait, default stay, the search's two breadth limits) and its speed table. The itinerary either
// follows one of the operation's templates, shown read-only with the template's speed rows, or is
// customised: any change of a value, or "Editar", leaves the template and copies its speed rows
// into the itinerary's own table, which can then be edited. Only the planner's tables in memory
// are written; the planner saves them with the itinerary.
#include <memory>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace cliente {

class ModeloTabela;

class TfrmItinerarioConfig : public TfrmFormSkin {
  Q_OBJECT

public:
  // `modelo`: the template the itinerary follows (0: none). `configuracao` is the itinerary's one
  // settings row ("Roteirizador.Configuracao"), `velocidades` its speed table
  // ("Roteirizador.TabelaVelocidades"); both stay the planner's.
  TfrmItinerarioConfig(QWidget* dono, int operacao, int modelo, tabelas::Tabela& configuracao,
                       tabelas::Tabela& velocidades);
  ~TfrmItinerarioConfig() override;

  // The template chosen now (0 when customised).
  int ModeloSelecionado() const;
  bool ModoModelo() const { return modoModelo_; }

  void cbxConfigsOperacaoChange();
  void edtTempoToleranciaChange();
  void btnInserirRoteizacaoClick();
  void btnRemoverRoterizacaoClick();
  void btnCancelarRoterizacaoClick();
  void btnSalvarRoterizacaoClick();
  // Stores the seven edits in the settings row and closes with OK; a text that does not read is
  // refused with a message naming its field, and nothing is stored.
  void btnSalvarClick();

  tabelas::Tabela& qryOperacoesItinerariosConfiguracao() { return *modelos_; }
  tabelas::Tabela& qryOperacaoTabelaRoterizacao() { return *velocidadesModelo_; }

  QComboBox* cbxConfigsOperacao;
  QLineEdit *edtHoraInicioDeslocamento, *edtHoraTerminoDeslocamento, *edtTempoTolerancia, *edtTempoMaxEspera,
      *edtTempoPermanencia, *edtMaxFilhosPesquisados, *edtMaxNosPesquisados, *edtTamanhoBuffer;
  QGroupBox* grpVelocidade;
  QTableView* grdTabelaRoterizacao;
  QPushButton *btnInserirRoteizacao, *btnRemoverRoterizacao, *btnCancelarRoterizacao, *btnSalvarRoterizacao,
      *btnEditarRoteirizacao, *btnSalvar, *btnCancelar;

private:
  void ModoPersonalizado();
  void ModoTemplate();
  void AbrirVelocidadesModelo();
  void PreencherEdits(const tabelas::Tabela& origem);
  void LigarEdits(bool ligar);

  tabelas::Tabela &configuracao_, &velocidades_;
  std::unique_ptr<tabelas::Tabela> modelos_, velocidadesModelo_;
  std::unique_ptr<ModeloTabela> modeloItinerario_, modeloTemplate_;
  bool modoModelo_ = false;
  bool editsLigados_ = false;
};

}  // namespace cliente
