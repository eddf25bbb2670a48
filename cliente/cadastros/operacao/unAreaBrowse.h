#pragma once
// The operation editor's embedded lists: its areas (TfrmAreaBrowse, "Listagem de Áreas"), its
// routes (TfrmRoteirosBrowse, "Listagem de Clientes por Rota") and its shifts (TfrmTurnosBrowse,
// "Listagem de Turnos", without an editor). Each keeps the operation (CodigoOperacao) for its
// table and as the search's extra pair; "Novo" on an area or route list of an operation without a
// visit period offers the operation's "Períodos de Visitas" tab instead.
#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

class TfrmOperacaoListaBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  int CodigoOperacao = 0;
  bool SemPeriodoVisita = false;
  void Novo();

protected:
  TfrmOperacaoListaBrowse(QWidget* dono, const QString& classe, const std::string& tabela, const char* parametro);
  void showEvent(QShowEvent* e) override;

private:
  const char* parametro_;
};

class TfrmAreaBrowse : public TfrmOperacaoListaBrowse {
  Q_OBJECT

public:
  explicit TfrmAreaBrowse(QWidget* dono);
};

class TfrmRoteirosBrowse : public TfrmOperacaoListaBrowse {
  Q_OBJECT

public:
  explicit TfrmRoteirosBrowse(QWidget* dono);
};

class TfrmTurnosBrowse : public TfrmOperacaoListaBrowse {
  Q_OBJECT

public:
  explicit TfrmTurnosBrowse(QWidget* dono);
};

void RegistrarListasOperacao();

}  // namespace cliente
