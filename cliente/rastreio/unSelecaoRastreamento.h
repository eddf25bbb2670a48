#pragma once
// The tracking screens' small selection dialogs: "Localizar Ponto" (a day and an hour), the
// choice of a sector's routes, the choice of agenda patterns over the caller's table (on the
// area-list base TfrmVisualizarAreas, which is also the vehicle screen's sector chooser) and a
// pacman point's justification.
#include <QString>

#include <memory>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "plataforma/base/datahora.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
namespace tabelas {
class FonteDados;
class Tabela;
}  // namespace tabelas

namespace cliente {
class ModeloTabela;
}

namespace cliente::setores {

// "Localizar Ponto": today and the current hour at creation; the hour takes the focus on show.
class TfrmLocalizarPosicaoRastreamento : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmLocalizarPosicaoRastreamento(QWidget* dono);
  // The day and hour typed; EConvertError when they are no date and time.
  TDateTime GetDataHora() const;

  QLineEdit* edtDataVisita;
  QLineEdit* edtHoraInicioVisita;
  QPushButton* btnSalvar;
  QPushButton* btnCancelar;

protected:
  void showEvent(QShowEvent* e) override;
};

// A grid whose SELECIONADO column (or the one named) is a tick: a click on it toggles "T"/"F"
// (edit, set, post) and the cell shows the checked or unchecked image.
void MarcarSelecionados(QTableView& grade, ModeloTabela& modelo, const QString& campo = QStringLiteral("SELECIONADO"));
// Only the images of such a column (its owner toggles it).
void DesenharMarcas(QTableView& grade, int coluna);

// The route choice over "VisualizarRotas.Browse" (the sector's routes with their marks).
class TfrmVisualizarRotasAreas : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmVisualizarRotasAreas(QWidget* dono, std::shared_ptr<tabelas::FonteDados> fonte);
  ~TfrmVisualizarRotasAreas() override;

  void CarregarRotas(int Codigo);
  void SetArea(const QString& Nome);

  std::unique_ptr<tabelas::Tabela> qryRotas;
  QGroupBox* grbRotas;
  QTableView* grdRotas;
  QPushButton* btnOK;
  QPushButton* btnCancelar;

private:
  std::unique_ptr<ModeloTabela> fModelo;
};

// What the sector chooser asks of the screen that owns it: a sector ticked is drawn, one unticked
// hidden.
class IDonoVisualizarAreas {
public:
  virtual ~IDonoVisualizarAreas() = default;
  virtual void MostrarSetor(int codigo) = 0;
  virtual void EsconderSetor(int codigo) = 0;
};

// The area-list base: a grid over the caller's table (dsListaAreas), a filter edit, OK and the
// Escape command that cancels.
//
// Made with an owner and a data source it is the sector chooser ("Escolha os Setores que deseja
// visualizar"): the sectors of an operation the user's sector groups hold
// ("VisualizarSetores.Browse"), a click on the tick column adding the sector to the selection
// (drawn on the owner) or taking it out (hidden), a text filter on the description and nickname,
// and a restriction to given codes (the sectors that hold a clicked point).
class TfrmVisualizarAreas : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmVisualizarAreas(QWidget* dono, const QString& nomeClasse = "TfrmVisualizarAreas");
  TfrmVisualizarAreas(QWidget* dono, IDonoVisualizarAreas& setores, std::shared_ptr<tabelas::FonteDados> fonte);
  ~TfrmVisualizarAreas() override;

  // Points the grid at the caller's table (which stays the caller's).
  virtual void DefinirListaAreas(tabelas::Tabela& tabela);
  ModeloTabela* dsListaAreas() const { return fModelo.get(); }
  void actCancelar();

  // ---- the sector chooser (made with an owner)
  void CarregarSetores(int CodigoOperacao, int CodigoUsuario);
  bool Selecionado(int Codigo) const;
  // With Notificar the owner draws (hides) the sector.
  void Adicionar(int Codigo, bool Notificar);
  void Remover(int Codigo, bool Notificar);
  // The selection emptied, the grid on its first row.
  void Limpar();
  // Only the given codes listed (the text filter hidden) until LimparFiltroCodigos.
  void FiltrarCodigos(const std::vector<int>& Codigos);
  void LimparFiltroCodigos();
  // The selected codes in selection order.
  const std::vector<int>& Selecao() const { return fSelecao; }
  tabelas::Tabela* qryListaSetores() const { return fSetores.get(); }

  QGroupBox* grbAreas;
  QLineEdit* edtFiltro;
  QTableView* grdAreas;
  QPushButton* btnOK;
  QPushButton* btnCancelar;

protected:
  void showEvent(QShowEvent* e) override;
  std::unique_ptr<ModeloTabela> fModelo;

private:
  void Redesenhar();
  void FiltrarTexto(const QString& texto);
  void CliqueGrade(int linha, int coluna);
  IDonoVisualizarAreas* fDono = nullptr;
  std::unique_ptr<tabelas::Tabela> fSetores;
  std::vector<int> fSelecao;
};

// "Escolha o padrão de agenda que deseja visualizar": the caller's agenda-pattern table, each
// row ticked through its SELECIONADO column.
class TfrmPadroesAgenda : public TfrmVisualizarAreas {
  Q_OBJECT

public:
  explicit TfrmPadroesAgenda(QWidget* dono);
  void DefinirListaAreas(tabelas::Tabela& tabela) override;
};

// "Justificativa Pacman": the company's justifications and an observation for the caller's
// pacman row (its CODIGOJUSTIFICATIVA and OBSERVACAO, the row in edit).
class TfrmJustificativaPacman : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmJustificativaPacman(QWidget* dono, std::shared_ptr<tabelas::FonteDados> fonte, int CodigoEmpresa);
  ~TfrmJustificativaPacman() override;

  // Binds the controls to the caller's row; OK writes the choice into it (the caller posts).
  void Ligar(tabelas::Tabela& linha);
  void btnOKClick();

  std::unique_ptr<tabelas::Tabela> qryJustificativas;
  QComboBox* cbxJustificativa;
  QPlainTextEdit* memoObs;
  QPushButton* btnOK;
  QPushButton* btnCancelar;

private:
  tabelas::Tabela* fLinha = nullptr;
};

}  // namespace cliente::setores
