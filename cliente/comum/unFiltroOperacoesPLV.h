#pragma once
// "Operação Desejada": the operation whose travel plans a list shows, chosen among the live
// operations of the session's company, each beside every technology of it that has vehicles in a
// control group of the session's user (an operation with two such technologies is offered twice,
// once per technology). The travel-plan list asks it before it opens; the route planner too.
#include <QString>

#include <memory>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace cliente {

class TfrmFiltroOperacoesPLV : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmFiltroOperacoesPLV(QWidget* dono);
  ~TfrmFiltroOperacoesPLV() override;

  // The operations (remote table "FiltroOperacoes.ListaOperacoes"); the combo follows its rows.
  tabelas::Tabela& qryListaOperacoes() { return *qryListaOperacoes_; }
  // Opens the table (the server fills the company and the user) and offers its rows, none chosen.
  void AbrirOperacoes();
  void FecharOperacoes();

  // The chosen row: operation, its technology and its description (0, 0 and "" without a choice).
  int CodigoOperacao() const;
  int CodigoTecnologia() const;
  QString DescricaoOperacao() const;

  void cbxTipoUsuarioChange();

  QLabel* lblOperacao;
  QComboBox* cbxTipoUsuario;
  QPushButton *btnOk, *btnCancelar;

private:
  const tabelas::Valor* ValorEscolhido(const char* campo) const;

  std::unique_ptr<tabelas::Tabela> qryListaOperacoes_;
};

}  // namespace cliente
