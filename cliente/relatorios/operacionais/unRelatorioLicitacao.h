#pragma once
// "Relatório de Rotas": the checked sectors' collection routes, each with its distances by kind,
// its efficiency and its street lines with the turn at their ends, computed here from the routes'
// stretches (uRotasLicitacao). A sector without routes prints its notice and stays checked; the
// others are unchecked as they print. A failed build leaves the list as it was and says why.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace cliente {

class TdmPrincipal;

namespace relatorios {
class TLogoTemplate;
}

class TfrmRelatorioLicitacao : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioLicitacao(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioLicitacao() override;

  QComboBox* cbxOperacoes;
  QLineEdit* edtBuscaArea;
  QPushButton* btnFiltrar;
  QTableView* grdAreas;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  // The macro-sector and the literal search on the short name, description and macro-sector.
  void Filtrar();
  void grdAreasCellClick(int linha, int coluna);
  void grdAreasTitleClick(int coluna);
  // "Visualizar".
  void btnImprimirClick();

  tabelas::Tabela& Setores() { return qrySetores_; }
  ModeloTabela& ModeloSetores() { return *modelo_; }
  int Marcados() const { return marcados_; }
  bool Marcado(int linha) const;
  // The report's local tables as the last build left them.
  tabelas::Tabela& Areas() { return cdsAreas_; }
  tabelas::Tabela& Rotas() { return cdsRotas_; }
  tabelas::Tabela& Trechos() { return cdsTrechos_; }

  // Runs before each checked sector is built (its code).
  std::function<void(int32_t)> AntesDoSetor;

  static std::string FiltroSetores(int32_t macroSetor, const std::string& busca);

private:
  void MontarSetor(int32_t setor, int32_t& substituto);
  void EsvaziarLocais();

  TdmPrincipal& dm_;
  tabelas::Tabela qrySetores_;
  std::unique_ptr<ModeloTabela> modelo_;
  tabelas::Tabela cdsAreas_, cdsRotas_, cdsTrechos_;
  std::unique_ptr<relatorios::TLogoTemplate> logo_;
  int marcados_ = 0;
  bool todos_ = false;
};

}  // namespace cliente
