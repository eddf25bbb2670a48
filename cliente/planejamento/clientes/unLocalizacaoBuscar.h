#pragma once
// "Buscar Localização": picks one of the company's stored locations for the placement map's
// "Importar Coordenada". The list is empty until "Filtrar Dados"; the filter edits become bound
// conditions of the server's query (never text of it). After OK the current row is the chosen
// location (LATITUDE, LONGITUDE and the accessors).
#include <QString>

#include <memory>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QLineEdit;
class QPushButton;
class QTableView;

namespace cliente {

class ModeloTabela;

class TfrmLocalizacaoBuscar : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmLocalizacaoBuscar(QWidget* dono);
  ~TfrmLocalizacaoBuscar() override;

  QLineEdit* edtCodigo;
  QLineEdit* edtDescricao;
  QLineEdit* edtContato;
  QLineEdit* edtTelefone;  // mask "(00) 9999 9999"
  QTableView* GridLocalizacoes;
  QAction* actSelecionar;  // "Ok"
  QAction* actCancelar;
  QAction* actFiltrar;  // "Filtrar Dados"
  QAction* actLimpar;   // "Limpar Filtro"

  void FiltrarDados();
  void LimparFiltro();
  // A click on the row's mark (the first column shown): selects it, or drops the selection when it
  // was selected.
  void AlternarSelecao(int linha);
  int64_t Selecionado() const { return selecionado_; }

  tabelas::Tabela& qryLocalizacoes() { return *qryLocalizacoes_; }
  QString ContatoLocalizacao() const;
  QString DescricaoLocalizacao() const;
  QString TelefoneLocalizacao() const;
  QString CodigoSistemaLocalizacao() const;

private:
  void Reabrir();
  QString Campo(const char* nome) const;

  std::unique_ptr<tabelas::Tabela> qryLocalizacoes_;
  std::unique_ptr<ModeloTabela> modelo_;
  int64_t selecionado_ = -1;
};

}  // namespace cliente
