#pragma once
// "Escolha os Padrões de Comandos e Alarmes": the wizard of one collaborator of a group, in four
// pages (operation, alarm pattern, services with their attendance limit, days off). The services
// and days off are the editor's own tables; the chosen operation and pattern are answered.
#include <QString>

#include <functional>
#include <memory>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QDateEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace cliente {

class ModeloTabela;

class TfrmGruposColaboradoresConfig : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmGruposColaboradoresConfig(QWidget* dono, tabelas::Tabela& servicosDisponiveis,
                                tabelas::Tabela& servicosSelecionados, tabelas::Tabela& folga, int codigoOperacao,
                                int codigoAlarme);
  ~TfrmGruposColaboradoresConfig() override;

  void FormShow();
  void actAvancarExecute();
  void actVoltarExecute();
  void btnSalvarClick();
  void btnAdicionarServicoClick();
  void btnAdicionarFolgaClick();
  void btnRemoverFolgaClick();
  // A click on a row of the operations or patterns grid marks it chosen.
  void EscolherOperacao();
  void EscolherAlarme();

  // The service limit typed in the input box ("" for Cancel); tests answer it.
  std::function<QString()> PerguntarAtendimentos;

  int CodigoOperacaoAtual() const;
  int CodigoAlarmeAtual() const;
  int OperacaoEscolhida() const { return operacaoEscolhida_; }
  int AlarmeEscolhido() const { return alarmeEscolhido_; }

  QTabWidget* pgEscolha;
  QPushButton *btnVoltar, *btnAvancar, *btnSalvar, *btnCancelar;
  QTableView *grdOperacoes, *grdAlarmes, *grdServicosDisponiveis, *grdServicosSelecionados, *grdFolga;
  QDateEdit* edtData;

  tabelas::Tabela& qryListaOperacoes() { return *qryOperacoes_; }
  tabelas::Tabela& qryAlarmes() { return *qryAlarmes_; }

protected:
  void showEvent(QShowEvent* e) override;

private:
  void MostrarPagina(int pagina);
  void CarregarAlarmes();
  void Recarregar();

  tabelas::Tabela &servDisp_, &servSel_, &folga_;
  std::unique_ptr<tabelas::Tabela> qryOperacoes_, qryAlarmes_;
  std::vector<std::pair<QTableView*, ModeloTabela*>> grades_;
  int operacaoEscolhida_ = 0, alarmeEscolhido_ = 0;
  int operacaoDosAlarmes_ = -1;
};

}  // namespace cliente
