#pragma once
// "Histórico de Chat": per checked vehicle, the text messages its driver and the dispatchers
// exchanged over a period, grouped by day. The checked vehicles stay checked across operation
// changes and prints.
#include <memory>

#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "plataforma/tabelas/tabela.h"

class QLineEdit;
class QPushButton;

namespace ServidorDataBase_Intf {
class TRelatorioChat;
class TRelChat;
class ListaRelatorioChat;
}  // namespace ServidorDataBase_Intf

namespace cliente {

class TdmPrincipal;

class TfrmRelatorioChat : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioChat(QWidget* dono, TdmPrincipal& dm);

  relatorios::TMolduraRelatorio* Moldura;
  QLineEdit* edtDataInicial;
  QLineEdit* edtHoraInicial;
  QLineEdit* edtDataFinal;
  QLineEdit* edtHoraFinal;
  QPushButton* btnProximo;
  QPushButton* btnCancelar;

  void actProximoExecute();

  // The driver of a message: the entry's own, else the last roster entry covering its time
  // (start included, end excluded).
  static std::string MotoristaDaMensagem(const ServidorDataBase_Intf::TRelatorioChat& entrada, TDateTime quando);
  // "dd/mm/yy hh"h"nn"m" (<origin>) <driver when the origin is M> : <text>".
  static std::string LinhaMensagem(const ServidorDataBase_Intf::TRelatorioChat& entrada,
                                   const ServidorDataBase_Intf::TRelChat& m);

  // The report's local tables filled from the service's answer: each vehicle once, its messages
  // with their driver and printed line, both in print order.
  static void PreencherTabelas(const ServidorDataBase_Intf::ListaRelatorioChat& r, tabelas::Tabela& veiculos,
                               tabelas::Tabela& chat);

private:
  TdmPrincipal& dm_;
  tabelas::Tabela cdsVeiculo_, cdsChat_;
  relatorios::TLogoTemplate logo_;
};

}  // namespace cliente
