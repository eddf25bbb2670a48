/*
 * Prints a production report with one row per vehicle and day, including two hourly charts. The
 * constructor builds the period fields, the vehicle selection frame and the columns of a local
 * table. btnImprimirClick checks the period and the selection, asks the server for one vehicle at
 * a time and splits each answer into days. Each day goes to two places: its texts and totals to
 * cdsVeiculos_, its hourly series to dias_. The LINHA column ties the two together, so they must
 * be emptied and filled in step.
 */
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoProducaoEncharutador.h"

#include <QApplication>
#include <QColor>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTime>
#include <QVBoxLayout>

#include <tuple>
#include <cmath>

#include <fmt/format.h>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"

namespace cliente {

using tabelas::TipoCampo;

namespace {

// Makes a date field filled with dia. The mask shapes the digits but does not check the calendar:
// 31/02 can be typed, and an emptied field still returns its slashes. The date is therefore tested
// when printing.
QLineEdit* Data(QWidget* dono, const char* nome, const QDate& dia) {
  auto* e = new QLineEdit(dono);
  e->setObjectName(nome);
  e->setInputMask("99/99/9999; ");
  e->setText(dia.toString("dd/MM/yyyy"));
  return e;
}

// Makes an hour field from 0 to maximo. Start hours are given 23 and end hours 24, so a period can
// run to the end of its last day.
QSpinBox* Hora(QWidget* dono, const char* nome, int maximo, int valor) {
  auto* s = new QSpinBox(dono);
  s->setObjectName(nome);
  s->setRange(0, maximo);
  s->setValue(valor);
  return s;
}

// The report table keeps percentages as finished text, so they are formatted before being stored.
std::string Percentual(double p) { return plataforma::FormatFloat("##0.0 %", p); }

}  // namespace

// Builds the form and defines the report table's columns, then starts the selection frame under a
// wait cursor.
TfrmRelatorioEstatisticoProducaoEncharutador::TfrmRelatorioEstatisticoProducaoEncharutador(QWidget* dono,
                                                                                           TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioEstatisticoProducaoEncharutador"), dm_(dm) {
  setWindowTitle("Estatístico Produção Encharutador");
  relatorios::TVarianteMoldura v;
  v.Esquema = "ProducaoEncharutador";
  v.Chave = relatorios::TChaveSelecao::VeiculoOperacao;
  v.TituloSelecao = relatorios::TSelecionarTodos::EsvaziaSeAlgum;
  Moldura = new relatorios::TMolduraRelatorio(this, dm_.RemoteAdapterRelatorios(), v, dm_.CodigoEmpresa(),
                                              dm_.CodigoUsuario());
  const QDate hoje = QDate::currentDate();
  // Only the hour is kept: opened at 14:35, the form proposes an end of 14:00. The day choice
  // starts at 00:00 today and the period choice at 00:00 yesterday.
  const int agora = QTime::currentTime().hour();
  auto* raiz = new QVBoxLayout(this);
  auto* periodo = new QGridLayout;
  crbNoDia = new QRadioButton("No dia de", this);
  crbNoDia->setObjectName("crbNoDia");
  crbNoDia->setChecked(true);
  edtDiaDataIni = Data(this, "edtDiaDataIni", hoje);
  spnDiaHoraIni = Hora(this, "spnDiaHoraIni", 23, 0);
  spnDiaHoraFim = Hora(this, "spnDiaHoraFim", 24, agora);
  crbPeriodoDatas = new QRadioButton("No período de", this);
  crbPeriodoDatas->setObjectName("crbPeriodoDatas");
  edtPeriodoDataIni = Data(this, "edtPeriodoDataIni", hoje.addDays(-1));
  spnPeriodoHoraIni = Hora(this, "spnPeriodoHoraIni", 23, 0);
  edtPeriodoDataFim = Data(this, "edtPeriodoDataFim", hoje);
  spnPeriodoHoraFim = Hora(this, "spnPeriodoHoraFim", 24, agora);
  int c = 0;
  // The casts give the braced list one element type. The widgets fill row 0 from left to right,
  // and c restarts at 0 for the second row.
  for (QWidget* w : {static_cast<QWidget*>(crbNoDia), static_cast<QWidget*>(edtDiaDataIni),
                     static_cast<QWidget*>(new QLabel("das", this)), static_cast<QWidget*>(spnDiaHoraIni),
                     static_cast<QWidget*>(new QLabel("até", this)), static_cast<QWidget*>(spnDiaHoraFim)})
    periodo->addWidget(w, 0, c++);
  c = 0;
  for (QWidget* w : {static_cast<QWidget*>(crbPeriodoDatas), static_cast<QWidget*>(edtPeriodoDataIni),
                     static_cast<QWidget*>(new QLabel("às ", this)), static_cast<QWidget*>(spnPeriodoHoraIni),
                     static_cast<QWidget*>(new QLabel("até", this)), static_cast<QWidget*>(edtPeriodoDataFim),
                     static_cast<QWidget*>(new QLabel("às ", this)), static_cast<QWidget*>(spnPeriodoHoraFim)})
    periodo->addWidget(w, 1, c++);
  raiz->addLayout(periodo);
  raiz->addWidget(Moldura, 1);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz);
  // Enables only the fields of the chosen kind of period; btnImprimirClick makes the same choice
  // from crbNoDia when it reads them.
  auto habilitar = [this] {
    const bool dia = crbNoDia->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(edtDiaDataIni), static_cast<QWidget*>(spnDiaHoraIni),
                       static_cast<QWidget*>(spnDiaHoraFim)})
      w->setEnabled(dia);
    for (QWidget* w : {static_cast<QWidget*>(edtPeriodoDataIni), static_cast<QWidget*>(edtPeriodoDataFim),
                       static_cast<QWidget*>(spnPeriodoHoraIni), static_cast<QWidget*>(spnPeriodoHoraFim)})
      w->setEnabled(!dia);
  };
  // Called once by hand, because crbNoDia was checked before the signal was connected.
  habilitar();
  // One connection is enough: the two radio buttons share a parent and exclude each other, so
  // choosing either one toggles crbNoDia.
  connect(crbNoDia, &QRadioButton::toggled, this, habilitar);
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });

  // LINHA is a position in dias_ and CODIGO a position in the selection. The TOTAL columns
  // describe the whole period and the PARCIAL ones a single day.
  std::vector<tabelas::DefCampo> campos = {
      {"LINHA", TipoCampo::Inteiro},         {"CODIGO", TipoCampo::Inteiro},
      {"VEICULO", TipoCampo::Inteiro},       {"IDENTIFICADOR", TipoCampo::Texto, 10},
      {"DATAINI", TipoCampo::DataHora},      {"DATAFIM", TipoCampo::DataHora},
      {"DATA", TipoCampo::DataHora},         {"TOTALPACOTES", TipoCampo::Inteiro},
      {"PARCIALPACOTES", TipoCampo::Inteiro}};
  for (const char* t : {"PERCENTUALIGNICAO", "PERCENTUALMOTOR", "PERCENTUALALTAROTACAO", "TEMPOTOTALIGNICAO",
                        "TEMPOTOTALMOTOR", "TEMPOTOTALALTAROTACAO", "PERIODOMOVIMENTACAO", "TEMPOPARCIALIGNICAO",
                        "TEMPOPARCIALMOTOR", "TEMPOPARCIALALTAROTACAO", "PARCIALMOVIMENTACAO"})
    campos.push_back({t, TipoCampo::Texto, 20});
  cdsVeiculos_.CriarLocal(campos);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Restores the cursor when the constructor ends, also if Iniciar throws.
  struct Restaurar {
    ~Restaurar() { QApplication::restoreOverrideCursor(); }
  } restaurar;
  Moldura->Iniciar();
}

TfrmRelatorioEstatisticoProducaoEncharutador::~TfrmRelatorioEstatisticoProducaoEncharutador() = default;

// Validates the input, gathers the rows vehicle by vehicle, prints them and finally names the
// vehicles that failed.
void TfrmRelatorioEstatisticoProducaoEncharutador::btnImprimirClick() {
  // The table is created again with its own columns to drop the old rows, and dias_ is cleared
  // with it, since a leftover LINHA would point at another day. This comes before the checks, so a
  // refused print leaves both empty.
  cdsVeiculos_.DefinirIndice("");
  cdsVeiculos_.Fechar();
  cdsVeiculos_.CriarLocal(cdsVeiculos_.Campos());
  dias_.clear();
  const bool dia = crbNoDia->isChecked();
  // On a single day only the hours can be out of order: 15 to 10 is refused, while equal hours
  // pass.
  if (dia && spnDiaHoraIni->value() > spnDiaHoraFim->value()) {
    Mensagem("Período Inicial não pode ser maior que o Período Final!", this);
    spnDiaHoraFim->setFocus();
    return;
  }
  // For a single day both ends come from the same field, so a bad date there is reported as the
  // initial one.
  const auto d1 = relatorios::LerData((dia ? edtDiaDataIni : edtPeriodoDataIni)->text().toStdString());
  const auto d2 = relatorios::LerData((dia ? edtDiaDataIni : edtPeriodoDataFim)->text().toStdString());
  if (!d1 || !d2) {
    Mensagem(d1 ? "Data final inválida!" : "Data inicial inválida!", this);
    return;
  }
  // An end hour of 24 is 00:00 of the next day.
  const int horaFim = (dia ? spnDiaHoraFim : spnPeriodoHoraFim)->value();
  // The hour is added as a fraction of a day to the date without its time: day 10 at hour 18 is
  // day 10 plus 0.75, and an end hour of 24 gives day 11 exactly.
  const TDateTime inicio = std::trunc(*d1) + (dia ? spnDiaHoraIni : spnPeriodoHoraIni)->value() / 24.0;
  const TDateTime fim = std::trunc(*d2) + (horaFim == 24 ? 1.0 : horaFim / 24.0);
  // Only a period of dates can fail here, as the hour check above already covers a single day.
  // That is why the focus goes to a period field.
  if (inicio > fim) {
    Mensagem("Período Inicial não pode ser maior que o Período Final!", this);
    edtPeriodoDataIni->setFocus();
    return;
  }
  const auto& selecao = Moldura->Selecao().Itens();
  if (selecao.empty()) {
    Mensagem("É obrigatório selecionar pelo menos um veículo!", this);
    return;
  }
  std::vector<std::string> falharam;
  {
    // The inner block ends execucao before the report or any later message box opens.
    relatorios::TExecucaoImpressao execucao(this, static_cast<int>(selecao.size()));
    for (size_t v = 0; v < selecao.size(); ++v) {
      const auto& s = selecao[v];
      // Progress counts from 1, so the first of three vehicles is shown as 1 of 3.
      execucao.Veiculo(static_cast<int>(v) + 1, static_cast<int>(selecao.size()));
      try {
        auto r = dm_.ServidorRelatorio().MontarRelatorioEstatisticoProducaoEncharutador(
            s.CodigoVeiculo, s.CodigoOperacao, s.CodigoDispositivo, inicio, fim, s.Identificador);
        // A null answer adds no rows and is not listed as a failure; only an exception puts a
        // vehicle in falharam.
        if (!r) continue;
        for (auto& d : producao::Dias(*r, inicio, fim)) {
          cdsVeiculos_.Acrescentar();
          // The size before the push at the end of the loop is the index this day will get: the
          // third day stored has LINHA 2.
          cdsVeiculos_.DefinirValor("LINHA", static_cast<long long>(dias_.size()));
          // Using the place in the selection keeps the report in the order chosen, and keeps
          // entries apart even if they share a vehicle code.
          cdsVeiculos_.DefinirValor("CODIGO", static_cast<long long>(v));
          cdsVeiculos_.DefinirValor("VEICULO", r->codigoveiculo);
          cdsVeiculos_.DefinirValor("IDENTIFICADOR", r->identificador);
          cdsVeiculos_.DefinirValor("DATAINI", inicio);
          cdsVeiculos_.DefinirValor("DATAFIM", fim);
          cdsVeiculos_.DefinirValor("DATA", d.Data);
          // Period totals are repeated on each day's row of the vehicle, while the partial values
          // come from the day itself.
          cdsVeiculos_.DefinirValor("TOTALPACOTES", r->totalpacotes);
          cdsVeiculos_.DefinirValor("PARCIALPACOTES", static_cast<long long>(d.ParcialPacotes));
          cdsVeiculos_.DefinirValor("PERCENTUALIGNICAO", Percentual(r->percentualignicao));
          cdsVeiculos_.DefinirValor("PERCENTUALMOTOR", Percentual(r->percentualmotor));
          cdsVeiculos_.DefinirValor("PERCENTUALALTAROTACAO", Percentual(r->percentualaltarotacao));
          cdsVeiculos_.DefinirValor("TEMPOTOTALIGNICAO", producao::TextoTempo(r->totaltempoignicao));
          cdsVeiculos_.DefinirValor("TEMPOTOTALMOTOR", producao::TextoTempo(r->totaltempomotor));
          cdsVeiculos_.DefinirValor("TEMPOTOTALALTAROTACAO", producao::TextoTempo(r->totaltempoaltarotacao));
          cdsVeiculos_.DefinirValor("PERIODOMOVIMENTACAO", producao::TextoTempo(r->totalperiodomovimentacao));
          cdsVeiculos_.DefinirValor("TEMPOPARCIALIGNICAO", producao::TextoTempo(d.ParcialIgnicao));
          cdsVeiculos_.DefinirValor("TEMPOPARCIALMOTOR", producao::TextoTempo(d.ParcialMotor));
          cdsVeiculos_.DefinirValor("TEMPOPARCIALALTAROTACAO", producao::TextoTempo(d.ParcialAltaRotacao));
          cdsVeiculos_.DefinirValor("PARCIALMOVIMENTACAO", producao::TextoTempo(d.ParcialMovimentacao));
          cdsVeiculos_.Gravar();
          // Moved only after the row has been written, because the partial values above are read
          // from d.
          dias_.push_back(std::move(d));
        }
      } catch (const std::exception& e) {
        // One vehicle that fails does not hide the others; the user is told which after the print.
        dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioEstatisticoProducaoEncharutador.btnImprimirClick", false);
        falharam.push_back(s.Identificador);
      }
    }
  }
  // The index puts each vehicle's days in date order. Rows may then be read in another order than
  // they were added, so the charts find their day through LINHA and not by counting rows.
  cdsVeiculos_.AdicionarIndice("idxVeiculoDia", "CODIGO;DATA");
  cdsVeiculos_.DefinirIndice("idxVeiculoDia");
  cdsVeiculos_.Primeiro();
  if (cdsVeiculos_.Vazia()) {
    relatorios::SemDadosParaImpressao(this);
  } else {
    auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioEstatisticoProducaoEncharutador", "pprEstatistico");
    rel->VincularPipeline("ppDBPipeline1", cdsVeiculos_);
    // Finds the day behind the row being printed. An index outside dias_ gives null, and the chart
    // is then left without points.
    auto diaAtual = [this, r = rel.get()]() -> const producao::TDiaProducao* {
      const size_t i = r->Campo("ppDBPipeline1", "LINHA").toULongLong();
      return i < dias_.size() ? &dias_[i] : nullptr;
    };
    rel->Registrar("ppTeeChart1Print", [diaAtual](TEvento& e) {
      // Cleared first, so points already in the event do not mix with this day's.
      e.Pontos.clear();
      if (const auto* d = diaAtual())
        for (const auto& b : d->Pacotes)
          e.Pontos.push_back({QString::fromStdString(plataforma::FormatDateTime("hh:nn", b.Hora)),
                              static_cast<double>(b.Valor), QColor(192, 192, 192)});
    });
    // Ignition (black) and engine (grey) side by side at each hour.
    rel->Registrar("ppTeeChart2Print", [diaAtual](TEvento& e) {
      e.Pontos.clear();
      if (const auto* d = diaAtual())
        for (const auto& h : d->Horimetros) {
          const QString hora = QString::fromStdString(plataforma::FormatDateTime("hh:nn", h.Hora));
          // Two points share one hour label, ignition first and engine second, so each hour adds a
          // pair; the order must stay the same for the pairs to read alike.
          e.Pontos.push_back({hora, static_cast<double>(h.IgnicaoMinutos), QColor(0, 0, 0)});
          e.Pontos.push_back({hora, static_cast<double>(h.MotorMinutos), QColor(128, 128, 128)});
        }
    });
    rel->Registrar("pprEstatisticoBeforePrint", [this, r = rel.get()](TEvento&) {
      logo_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); });
    });
    // The handlers read dias_ and cdsVeiculos_ while the report is shown, so both must stay
    // unchanged until this call returns.
    relatorios::ApresentacaoRelatorio()(*rel, this);
  }
  // Reached with or without a printed report, so the failures are named even when no vehicle gave
  // data. Two failures are joined as "A, B".
  if (!falharam.empty()) {
    std::string nomes;
    for (const auto& f : falharam) nomes += (nomes.empty() ? "" : ", ") + f;
    Mensagem(QString::fromStdString("Não foi possível obter os dados dos veículos: " + nomes), this);
  }
}

}  // namespace cliente
