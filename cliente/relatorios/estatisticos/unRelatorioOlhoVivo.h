#pragma once
// "Relatório de Configuração de Equipamentos": for the checked vehicles of the session's company,
// the history of their tracking units' health flags over a date range written straight into a
// spreadsheet (per unit its first and last record and every record whose flags changed), and
// their keypads' current settings in a preview.
#include <QString>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace cliente {

class TdmPrincipal;

class TfrmRelatorioOlhoVivo : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioOlhoVivo(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioOlhoVivo() override;

  relatorios::TMolduraRelatorio* Moldura;
  QCheckBox* chkAvl;
  QCheckBox* chkTeclado;
  QLineEdit* edtDataInicial;
  QLineEdit* edtDataFinal;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  void btnImprimirClick();
  // Leaving a date edit: a first date after the last becomes the day before the last.
  void edtDataInicialExit();

  // The rows the health history keeps, given each row's unit identifier and flag pattern in the
  // server's order (a unit's rows together): a unit's first and last row and every other row
  // whose pattern differs from the row before it.
  static std::vector<size_t> LinhasMantidas(const std::vector<std::pair<std::string, std::string>>& linhas);
  // `base` + ".xlsx", or `base` + "-2.xlsx", "-3.xlsx", ... when the name is taken.
  static std::filesystem::path NomeLivre(const std::filesystem::path& pasta, const std::string& base);
  // The health history: the rows of `unidades` (its current view) the walk keeps, copied into
  // `local` (emptied first, its fields kept), and the unit template written from them straight
  // into the spreadsheet `arquivo`. Nothing written when `unidades` shows no row.
  // The fields of the printed health history (the spreadsheet's rows).
  static std::vector<tabelas::DefCampo> CamposUnidades();
  static void GravarHistorico(tabelas::Tabela& unidades, tabelas::Tabela& local, const std::filesystem::path& arquivo);

  tabelas::Tabela& UnidadesImpressas() { return cdsFiltrarDadosEqpto_; }
  tabelas::Tabela& TecladosImpressos() { return cdsFiltrarDadosTeclado_; }

private:
  bool eventFilter(QObject* o, QEvent* e) override;

  TdmPrincipal& dm_;
  tabelas::Tabela cdsFiltrarDadosEqpto_, cdsFiltrarDadosTeclado_;
};

}  // namespace cliente
