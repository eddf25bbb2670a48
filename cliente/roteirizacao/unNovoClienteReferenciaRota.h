#pragma once
// "Inserir Cliente / Referencia": one registered customer or reference point of the operation,
// picked by a description filter and an optional type, to become a route point (the planner's
// start and end points, a stop or a moved rest stop on the route map). The dialog only reads; the
// caller reads the chosen row through the accessors after "&OK".
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;

namespace cliente {
class ModeloTabela;
class TdmPrincipal;
}  // namespace cliente

namespace cliente::roteirizacao {

class TfrmNovoClienteReferenciaRota : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmNovoClienteReferenciaRota(QWidget* dono, TdmPrincipal& dm);
  ~TfrmNovoClienteReferenciaRota() override;

  void DefinirOperacao(int32_t operacao);
  // The customer and reference type rows (CODIGO, DESCRICAO) the type choice lists.
  void DefinirTipos(tabelas::Tabela& tiposClientes, tabelas::Tabela& tiposReferencias);
  void SomenteReferencias();
  // The operation's MODO_VISUALIZACAO_CLIENTES: "R" shows the description alone.
  std::string ModoVisualizacao;

  void Filtrar();
  void TrocarAba(int aba);
  void btnSalvarClick();

  // The chosen row.
  std::string GetVisualizacao() const;
  std::string GetEnderecoSelecionado() const;
  std::string GetCidade() const;
  std::string GetUF() const;
  int32_t GetNumero() const;
  std::string GetCidadeUF() const;
  int32_t GetRaioSelecionado() const;
  double GetLatitude() const;
  double GetLongitude() const;
  double GetLatitudeRoteirizacao() const;
  double GetLongitudeRoteirizacao() const;
  std::string GetTipo() const;
  int32_t GetCodigo() const;

  // The table the grid shows: the empty list, or the active tab's search.
  tabelas::Tabela& Exibida() { return *exibida_; }
  int Consultas() const { return consultas_; }

  QTabBar* tcTipos;
  QTableView* grdDisponiveis;
  QLineEdit* EdtFiltroNome;
  QComboBox* cmbTipoClientes;
  QPushButton *btnFiltrar, *btnSalvar, *btnCancelar;
  tabelas::Tabela qryBuscaCliente, qryBuscaReferencia, cdsVazio;

protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  tabelas::Tabela& Busca();
  void Exibir(tabelas::Tabela& t);
  void ListarTipos();
  void AplicarTipo();
  const tabelas::Valor& Campo(const char* nome) const { return exibida_->ValorCampo(nome); }

  tabelas::Tabela* tiposClientes_ = nullptr;
  tabelas::Tabela* tiposReferencias_ = nullptr;
  tabelas::Tabela* exibida_;
  std::unique_ptr<ModeloTabela> modelo_;
  std::string ultimoFiltro_;
  int consultas_ = 0;
};

}  // namespace cliente::roteirizacao
