#include "bench/cliente/escala/pedidos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>

#include <functional>
#include <map>

#include <fmt/format.h>

#include "cliente/base/ModeloTabela.h"
#include "cliente/relatorios/estatisticos/unConfiguracaoEqptos.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoMotorista.h"
#include "cliente/relatorios/estatisticos/unRelatorioRankingMotorista.h"
#include "cliente/relatorios/estatisticos/unRelatorioTelemetria.h"
#include "cliente/relatorios/operacionais/UnRelatorioDisponibilidade.h"
#include "cliente/relatorios/operacionais/unRelVeiculoesEmClientesReferenciasHistorico.h"
#include "cliente/relatorios/operacionais/unRelatorioAlarmes.h"
#include "cliente/relatorios/operacionais/unRelatorioItinerarios.h"
#include "cliente/relatorios/operacionais/unRelatorioMacros.h"
#include "cliente/relatorios/operacionais/unRelatorioPacmanVeiculo.h"
#include "cliente/relatorios/operacionais/unRelatorioPacmanVisualiza.h"
#include "cliente/relatorios/operacionais/unRelatorioPreview.h"
#include "cliente/relatorios/operacionais/unRelatorioVeiculosEmClienteReferencia.h"
#include "cliente/relatorios/operacionais/unRelatorioVisitasClientesReferencias.h"

namespace escala {

namespace {

constexpr int kLinhas = 50;  // the rows a standard request takes from a list

// The demonstration's operation where a window lists operations (its first vehicles are DEMO's
// 1-100, with the installation's day of positions, alarms and sectors).
constexpr const char* kOperacao = "OPERACAO DEMONSTRACAO";

void Operacao(QComboBox* c) {
  const int i = c->findText(kOperacao);
  if (i >= 0 && i != c->currentIndex()) c->setCurrentIndex(i);
}

// The first rows of a list marked through the window's own cell click.
int Marcar(int linhas, const std::function<void(int)>& clique) {
  const int n = std::min(linhas, kLinhas);
  for (int i = 0; i < n; ++i) clique(i);
  return n;
}

using Script = std::function<std::string(QWidget*)>;

const std::map<std::string, Script>& Scripts() {
  static const std::map<std::string, Script> s{
      // The alarms: the operation's vehicles listed, the first 50 and every alarm kind marked,
      // the day as the window opens.
      {"TfrmRelatorioAlarmes",
       [](QWidget* w) {
         auto* j = static_cast<cliente::TfrmRelatorioAlarmes*>(w);
         Operacao(j->cbxOperacoes);
         j->btnAplicarFiltroTipoRelatorio->click();
         const int n = Marcar(j->ModeloGrade().rowCount(), [j](int i) { j->grdListaGradeCellClick(i, 0); });
         j->grdAlarmesSelecaoTitleClick(j->ModeloAlarmes().Coluna("SELECIONADO"));
         return fmt::format("{} vehicles, {} alarm kinds, today", n, j->AlarmesMarcados());
       }},
      // Telemetry by vehicle: the operation's vehicles, the first 50.
      {"TfrmRelatorioTelemetria",
       [](QWidget* w) {
         auto* j = static_cast<cliente::TfrmRelatorioTelemetria*>(w);
         Operacao(j->cbxOperacoes);
         // The first operation with a telemetry kind, when the demonstration's has none.
         for (int i = 0; i < j->cbxOperacoes->count() && j->cbxTipoRelatorio->count() == 0; ++i)
           j->cbxOperacoes->setCurrentIndex(i);
         if (j->cbxTipoRelatorio->count() > 0) j->cbxTipoRelatorio->setCurrentIndex(0);
         j->btnAplicarFiltroTipoRelatorioClick();
         const int n = Marcar(j->Grade().QuantidadeRegistros(), [j](int i) { j->grdItensTelemetriaCellClick(i, 0); });
         return fmt::format("{} of {}, {}, today", n, j->cbxTipoRelatorio->currentText().toStdString(),
                            j->cbxOperacoes->currentText().toStdString());
       }},
      // The drivers of the operation with a journey on the day: the first 50.
      {"TfrmRelatorioEstatisticoMotorista",
       [](QWidget* w) {
         auto* j = static_cast<cliente::TfrmRelatorioEstatisticoMotorista*>(w);
         Operacao(j->cbxOperacoes);
         j->cbxOperacoesChange();
         const int n = Marcar(j->ModeloLista().rowCount(), [j](int i) { j->grdVeiculosCellClick(i, 0); });
         return fmt::format("{} drivers, today", n);
       }},
      {"TfrmRelatorioRankingMotorista",
       [](QWidget* w) {
         auto* j = static_cast<cliente::TfrmRelatorioRankingMotorista*>(w);
         Operacao(j->cbxOperacoes);
         j->cbxOperacoesChange();
         const int n = Marcar(j->ModeloLista().rowCount(), [j](int i) { j->grdVeiculosCellClick(i, 0); });
         return fmt::format("{} drivers, today", n);
       }},
      // Itineraries: the operation's first 50 vehicles and its first 50 itineraries.
      {"TfrmRelatorioItinerarios",
       [](QWidget* w) {
         auto* j = static_cast<cliente::TfrmRelatorioItinerarios*>(w);
         Operacao(j->Moldura()->cbxOperacoes);
         j->Moldura()->cbxOperacoesChange();
         const int v = Marcar(j->Moldura()->ModeloVeiculos().rowCount(), [j](int i) { j->grdVeiculosCellClick(i, 0); });
         const int n = Marcar(j->ModeloItinerarios().rowCount(), [j](int i) { j->grdItinerariosCellClick(i, 0); });
         return fmt::format("{} vehicles, {} itineraries, today", v, n);
       }},
      // Macros: the first 50 vehicles and the first macro of the list.
      {"TfrmRelatorioMacros",
       [](QWidget* w) {
         auto* j = static_cast<cliente::TfrmRelatorioMacros*>(w);
         Operacao(j->Moldura->cbxOperacoes);
         j->Moldura->cbxOperacoesChange();
         const int v =
             Marcar(j->Moldura->ModeloVeiculos().rowCount(), [j](int i) { j->Moldura->grdVeiculosCellClick(i, 0); });
         if (j->grdMacros->model() && j->grdMacros->model()->rowCount() > 0) j->grdMacrosCellClick(0, 0);
         return fmt::format("{} vehicles, 1 macro, today", v);
       }},
      // Pacman by vehicle: the first vehicle that ran a sector today in an operation with
      // collection periods, and its first sector.
      {"TfrmRelatorioPacmanVeiculo",
       [](QWidget* w) {
         auto* j = static_cast<cliente::TfrmRelatorioPacmanVeiculo*>(w);
         // The day's sectors, as a change of the day reads them.
         j->edtDataChange();
         const int marca = j->ModeloVeiculos().Coluna("SELECIONADO");
         int comSetor = 0;
         std::string periodo;
         for (int i = 0; i < j->ModeloVeiculos().rowCount(); ++i) {
           // The sector list follows the vehicle at once (a filter of the day's rows).
           j->grdVeiculosCellClick(i, marca);
           if (j->ModeloSetores().rowCount() == 0) continue;
           ++comSetor;
           j->grdSetoresCellClick(0, 0);
           periodo = j->cbxPeriodos->count() ? j->cbxPeriodos->itemText(0).toStdString() : "";
           if (j->cbxPeriodos->count() == 0 || periodo == cliente::TfrmRelatorioPacmanVeiculo::kSemPeriodos) {
             j->grdSetoresCellClick(0, 0);
             continue;
           }
           return fmt::format("vehicle {}, sector {}, today", j->VeiculoSelecionado(), j->SetorSelecionado());
         }
         return fmt::format(
             "no vehicle with a sector today in an operation with periods ({} of {} vehicles with one, "
             "periods \"{}\")",
             comSetor, j->ModeloVeiculos().rowCount(), periodo);
       }},
      // Vehicles in customers/references: the first list (customers), its first 50 rows.
      {"TfrmRelatorioVeiculosEmClienteReferencia",
       [](QWidget* w) {
         auto* j = static_cast<cliente::TfrmRelatorioVeiculosEmClienteReferencia*>(w);
         if (const int i = j->cbxCliRef->findText("Clientes"); i >= 0) {
           j->cbxCliRef->setCurrentIndex(i);
           emit j->cbxCliRef->activated(i);
         }
         // The list asks for a search text: the installation's customers are "... ESCALA <n>".
         j->edtBusca->setText("ESCALA");
         j->btnFiltrarGrid->click();
         const int n = Marcar(j->ModeloLista().rowCount(), [j](int i) { j->grdResultadoCellClick(i, 0); });
         return fmt::format("{} places, today", n);
       }},
      // The same by history: the customers' first 50 rows.
      {"TfrmRelVeiculoesEmClientesReferenciasHistorico",
       [](QWidget* w) {
         auto* j = static_cast<cliente::TfrmRelVeiculoesEmClientesReferenciasHistorico*>(w);
         if (const int i = j->cbxCliRef->findText("Clientes"); i >= 0) {
           j->cbxCliRef->setCurrentIndex(i);
           j->cbxCliRefChange();
         }
         j->edtBusca->setText("ESCALA");
         j->btnFiltrarClick();
         const int marca = j->ModeloLista().Coluna("SELECIONADO");
         const int n = Marcar(j->ModeloLista().rowCount(), [j, marca](int i) { j->grdResultadoCellClick(i, marca); });
         return fmt::format("{} places, today", n);
       }},
      // Visits by customer: the operation's customers, the first 50.
      {"TfrmRelatorioVisitasClientesReferencias",
       [](QWidget* w) {
         auto* j = static_cast<cliente::TfrmRelatorioVisitasClientesReferencias*>(w);
         Operacao(j->Moldura->cbxOperacoes);
         j->Moldura->cbxOperacoesChange();
         j->cbxClientes->setChecked(true);
         j->cbxClientesClick(j->cbxClientes);
         auto* m = j->ModeloClientes();
         if (!m) return std::string("no customer list");
         const int marca = m->Coluna("SELECIONADO");
         const int n = Marcar(m->rowCount(), [j, marca](int i) { j->grdClientesCellClick(i, marca); });
         return fmt::format("{} customers, today", n);
       }},
      // The equipment configuration: the trackers of every company (the keypads are another print).
      {"TfrmConfiguracaoEqptos",
       [](QWidget* w) {
         auto* j = static_cast<cliente::TfrmConfiguracaoEqptos*>(w);
         j->chkAvl->setChecked(true);
         j->chkTeclado->setChecked(false);
         return std::string("the trackers, every company");
       }},
      // Idleness: every control group, today.
      {"TfrmRelatorioDisponibilidade",
       [](QWidget* w) {
         auto* j = static_cast<cliente::TfrmRelatorioDisponibilidade*>(w);
         j->rbGrupoControle->setChecked(true);
         if (!j->Marcado(j->ChkCmbBxGrupodeControle, 0)) j->ClicarItem(j->ChkCmbBxGrupodeControle, 0);
         j->crbPeriodoVisita->setChecked(true);
         j->EdtHoraInicioVisita->setText("00:00");
         j->EdtHoraTerminoVisita->setText("23:59");
         // A vehicle idle when it worked less than an hour in the day.
         j->EdtHoraTrabMin->setText("0001:00");
         return fmt::format("all {} control groups, today", j->ChkCmbBxGrupodeControle->count() - 1);
       }},
  };
  return s;
}

}  // namespace

std::optional<std::string> PrepararPedido(const std::string& classe, QWidget* janela) {
  const auto& s = Scripts();
  const auto i = s.find(classe);
  if (i == s.end()) return std::nullopt;
  return i->second(janela);
}

bool PreviewProprio(const QWidget* w) {
  return qobject_cast<const cliente::TfrmRelatorioPreview*>(w) ||
         qobject_cast<const cliente::TfrmRelatorioPacmanVisualiza*>(w);
}

}  // namespace escala
