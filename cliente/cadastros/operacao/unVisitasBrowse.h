#pragma once
// The shared period sets of an operation: "Listagem de Previsões de Visitas" (TfrmVisitasBrowse)
// and "Listagem de Programação de Janelas de Atendimento" (TfrmProgramacaoEntregaBrowse), opened
// by the operation editor's "&Criar Padrões" with the period type (SetFiltro) and the operation
// (CodigoOperacao). A customer's own sets are never listed; deleting a set only marks it.
#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

class TfrmPeriodosConjuntosBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  void SetFiltro(const QString& tipo) { filtro_ = tipo; }
  int CodigoOperacao = 0;

protected:
  TfrmPeriodosConjuntosBrowse(QWidget* dono, const QString& classe, const std::string& tabela);
  void showEvent(QShowEvent* e) override;

private:
  void Preparar();
  QString filtro_;
};

class TfrmVisitasBrowse : public TfrmPeriodosConjuntosBrowse {
  Q_OBJECT

public:
  explicit TfrmVisitasBrowse(QWidget* dono);
};

class TfrmProgramacaoEntregaBrowse : public TfrmPeriodosConjuntosBrowse {
  Q_OBJECT

public:
  explicit TfrmProgramacaoEntregaBrowse(QWidget* dono);
};

void RegistrarPeriodosConjuntosBrowse();

}  // namespace cliente
