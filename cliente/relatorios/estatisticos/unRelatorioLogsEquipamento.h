#pragma once
// "Relatório de Logs do Equipamento": the logged traffic of one unit over at most ten days, one
// text line per logged message, and the lines saved to a file. Administrators only; the
// operating company's see every unit, the others their own company's.
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ServidorDataBase_Intf {
class ListaRespostaRelLogsEquipamento;
class TRespostaRelLogsEquipamento;
}  // namespace ServidorDataBase_Intf

namespace cliente {

class TdmPrincipal;

class TfrmRelLogsEquipamentos : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelLogsEquipamentos(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelLogsEquipamentos() override;

  QComboBox* cbxPrefixo;
  QLineEdit* dteDataIni;
  QLineEdit* dteDataFim;
  QPushButton* btnExibirRelatorio;
  QPlainTextEdit* MemoDados;
  QPushButton* btnExportar;

  void btnExibirRelatorioClick();
  void btnExportarClick();

  // One logged message as a line: "dd/mm/yy hh:nn:ss.nn " (the minutes again after the point),
  // then the message alone, or its direction, ends, byte length and packet. Throws when the
  // length is needed and the message is not hexadecimal text.
  static std::string Linha(const ServidorDataBase_Intf::TRespostaRelLogsEquipamento& r);
  // The memo's text: a line per message, in the answer's order; a message whose line cannot be
  // built goes to `falhou` and is left out.
  static QString Texto(const ServidorDataBase_Intf::ListaRespostaRelLogsEquipamento& resposta,
                       const std::function<void(const std::exception&)>& falhou);

private:
  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> cdsPrefixo_;
};

}  // namespace cliente
