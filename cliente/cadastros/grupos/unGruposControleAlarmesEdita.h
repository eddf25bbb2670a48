#pragma once
// The patterns wizard of a control-group vehicle ("Escolha os Padrões de Comandos e Alarmes"): on
// up to five pages the vehicle's tracking unit, the operation whose alarm patterns apply, one
// pattern of it, the primary operation and a macro in force for it, written straight into the
// group's member row the editor holds in edit. With several units the operations, and the
// primary-operation choices built from them, load once a unit is chosen.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace cliente {

struct TNoDadosVeiculo {
  int Veiculo = 0, Dispositivo = 0, Tecnologia = 0;
};

class TfrmGruposControleAlarmesEdita : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmGruposControleAlarmesEdita(QWidget* dono);
  ~TfrmGruposControleAlarmesEdita() override;

  enum TPagina { pgDispositivos = 0, pgOperacoes, pgAlarmes, pgOperacaoPrimaria, pgMacros };

  // The group's member rows; the current one is edited.
  tabelas::Tabela* OrigemVeiculos = nullptr;
  int OperacaoPrimariaEscolhida = 0;

  QStackedWidget* pgcPaginas;
  QTreeWidget* trvDispositivos;
  QTableWidget *grdOperacoes, *grdAlarmes, *grdOperacaoPrimaria, *grdMacros;
  QPushButton *btnVoltar, *btnAvancar, *btnSalvar, *btnCancelar;

  void CarregarDispositivosVeiculo(int veiculo, int empresa);
  void SelecionarDispositivo(int dispositivo);
  int DispositivoSelecionado() const;
  void MontarOperacaoPrimaria();
  void CarregarOperacoes();
  void CarregarAlarmes();
  void CarregarMacros();
  // A click on a row of the operations or the primary-operation page.
  void MarcarOperacao(QTableWidget* grade, int linha);
  void EscolherPadraoAlarmes(int linha);
  void EscolherMacro(int linha);
  void btnAvancarClick();
  void btnVoltarClick();
  void btnSalvarClick();
  int Pagina() const;

  tabelas::Tabela& qryOperacoes() { return *qryOperacoes_; }
  tabelas::Tabela& qryMacros() { return *qryMacros_; }

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Montar();
  void MostrarPagina(int pagina);
  void AtualizarBotoes();
  void SelecionarNo(QTreeWidgetItem* no);
  // The grids show their tables' rows, the chosen one ticked.
  void PreencherOperacoes();
  void PreencherAlarmes();
  void PreencherOperacaoPrimaria();
  void PreencherMacros();
  tabelas::Valor Linha(const char* campo) const;
  void Escrever(const char* campo, tabelas::Valor v);

  std::unique_ptr<tabelas::Tabela> qryVeiculosEmpresa_, qryOperacoes_, qryAlarmes_, qryMacros_, qryValida_;
  // The primary-operation choices (operation-technology codes), by description.
  struct TEscolha {
    std::string Selecionado;
    int Codigo = 0;
    std::string Descricao;
  };
  std::vector<TEscolha> primarias_;
  std::vector<std::unique_ptr<TNoDadosVeiculo>> nos_;
  int veiculo_ = 0, empresa_ = 0, unidades_ = 0;
  long long alarmesDe_ = -1, macrosDe_ = -1;
  bool mostrado_ = false;
};

}  // namespace cliente
