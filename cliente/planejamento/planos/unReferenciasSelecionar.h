#pragma once
// TfrmReferenciasSelecionar ("Selecione a referência"): picks reference points or customers of an
// operation for the travel-plan map to turn into control posts. One page is shown: references or
// customers (by type, area or route). In single-selection mode one reference or one customer is
// read back through the accessors on the current row; in multi-selection mode the caller reads the
// chosen codes. Every list comes from the server limited to the session's company.
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

namespace cliente {

// A chosen customer: under a customer type ("T"), an area ("A"), a route ("R"), or given by the
// caller as already in the plan ("X", group 0).
struct TTipoClienteInserido {
  long long Codigo = 0;
  std::string Tipo;
  long long CodigoGrupo = 0;
};

class TfrmReferenciasSelecionar : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmReferenciasSelecionar(QWidget* dono);
  ~TfrmReferenciasSelecionar() override;

  std::unique_ptr<tabelas::Tabela> qryReferencias, qryClientes, qryClientesPorArea, qryClientesPorRota,
      qryClientesTipos, qryAreas, qryRoteiros, qryReferenciasProgramacaoHorarios, qryClientesPorAreaProgramacaoHorarios,
      qryClientesPorRotaProgramacaoHorarios, qryClientesPorAreaTurnos, qryClientesPorRotaTurnos;

  QTableWidget* GridReferencias;
  QWidget *tsReferencias, *tsClientes;
  QLineEdit *edtDescricao, *edtCidade, *edtDescricaoCliente, *edtCidadeCliente;
  QRadioButton *rbTodasOperacoes, *rbOperacaoAtual, *cbxTodos, *cbxArea, *cbxRoteiro;
  QComboBox *cmbClientesTipos, *cmbClientesPorArea, *cmbClientesPorRoteiro;
  QPushButton *btnFiltrar, *btnLimparFiltro, *btnOk, *btnCancelar;

  bool SelecaoUnica = false;
  std::vector<long long> ReferenciasSelecionadas;
  // By the customer's code.
  std::map<long long, TTipoClienteInserido> ClientesSelecionados;

  void SetOperacao(int codigo);
  // false: the references page; true: the customers page with `codigos` chosen as "X".
  void ConfigurarClientes(bool clientes, const std::vector<long long>& codigos);
  bool PaginaClientes() const { return clientes_; }

  // The shown list (references, or the customers' list of the ticked kind).
  tabelas::Tabela& TabelaAtual();
  void LimparFiltro();
  void FiltrarDados();
  // A click on the first column of `linha` (0-based, as the grid shows it).
  void Selecionar(int linha);
  void SelecionarTodos();
  // A click on another column's title: the references by that column, ascending.
  void OrdenarReferencias(int coluna);
  // The kind and group a customer is added under now ("" when no kind box is ticked).
  TTipoClienteInserido TipoAtual(long long codigo) const;

  // The current row of the shown list.
  QString DescricaoSelecionada() const;
  QString LatitudeTexto() const;
  QString LongitudeTexto() const;
  int RaioSelecionado() const;
  double LatitudeSelecionada() const;
  double LongitudeSelecionada() const;
  std::string TipoSelecionado() const;
  bool CheckPointSelecionado() const;
  bool NotificacaoSelecionada() const;
  bool PontoParadaSelecionado() const;

  // The shift and schedule tables of a customer's kind ("A" or "R"; none otherwise).
  tabelas::Tabela* TabelaTurnos(const std::string& tipo);
  tabelas::Tabela* TabelaProgramacaoHorarios(const std::string& tipo);

private:
  void Mostrar();
  void Desenhar();
  void CarregarLista(tabelas::Tabela& t, QComboBox* combo);
  void MarcarTipo();
  bool Selecionado(long long codigo, bool* outroGrupo) const;
  const tabelas::Tabela* Atual() const;

  bool clientes_ = false;
  bool todos_ = false;
  int operacao_ = 0;
  tabelas::Tabela* atual_ = nullptr;
};

}  // namespace cliente
