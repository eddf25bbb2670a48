/*
 * Copies each selected vehicle's macro rows from the server into one local table, adds the
 * difference between the two odometer readings and prints the table ordered by identifier. The
 * period controls belong to a TPeriodoMotoristas object, which also holds the rules for changing
 * dates; the form's own edit pointers are aliases to its widgets. A print validates dates and
 * selection, empties the table, runs qryMacros_ once per vehicle and sorts only when all rows are
 * in. The template calls back for the row shading, the text of the difference and the logo.
 */
#include "cliente/relatorios/estatisticos/unRelatorioHodometro.h"

#include <QColor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdlib>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/relatorios/estatisticos/uPeriodoMotoristas.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "plataforma/base/formatos.h"

namespace cliente {

using tabelas::TipoCampo;

namespace {

// Pads to at least two digits and never cuts: 7 gives "07" and 100 gives "100".
std::string DoisDigitos(int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

// Worked on whole seconds: 3,725 is 1 hour, 125 seconds left make 2 minutes and 5 seconds, so
// "01:02:05". The hours are not wrapped into days: 360,000 gives "100:00:00".
std::string TfrmRelatorioHodometro::TextoHorimetro(int64_t segundos) {
  // Every hour kept: a unit past 65,536 engine hours prints them all.
  return DoisDigitos(segundos / 3600) + ":" + DoisDigitos(segundos % 3600 / 60) + ":" + DoisDigitos(segundos % 60);
}

std::string TfrmRelatorioHodometro::TextoDiferenca(const std::string& texto) {
  // The field's text as the table gives it (a point), or with the locale's decimal comma.
  std::string t = texto;
  // Turns a decimal comma into the point strtod expects, so "12,5" is read as 12.5.
  for (char& c : t)
    if (c == ',') c = '.';
  double v = 0;
  if (!t.empty()) {
    char* fim = nullptr;
    v = std::strtod(t.c_str(), &fim);
    // The whole text must be a number. Anything left after the digits, as in "12abc", makes the
    // value 0 rather than 12.
    if (!fim || *fim != '\0') v = 0;
  }
  return plataforma::FormatFloat("#.000", v);
}

// The callbacks and the local table are set up before Moldura->Iniciar(), which comes last.
TfrmRelatorioHodometro::TfrmRelatorioHodometro(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioHodometro"), dm_(dm) {
  setWindowTitle(" Relatório de Hodômetro Macro x Hodômetro AVL");
  relatorios::TVarianteMoldura v;
  v.Esquema = "Hodometros";
  v.Selecao = relatorios::TModoSelecao::Multipla;
  v.Chave = relatorios::TChaveSelecao::Veiculo;
  v.TituloSelecao = relatorios::TSelecionarTodos::EsvaziaSeCheio;
  Moldura = new relatorios::TMolduraRelatorio(this, dm_.RemoteAdapterRelatorios(), v, dm_.CodigoEmpresa(),
                                              dm_.CodigoUsuario());
  // Checked by the vehicle alone, whichever operation is chosen.
  Moldura->Marcado = [this](int32_t veiculo, int32_t) {
    for (const auto& e : Moldura->Selecao().Itens())
      if (e.CodigoVeiculo == veiculo) return true;
    return false;
  };

  auto* raiz = new QVBoxLayout(this);
  auto* periodo = new QGridLayout;
  periodos_ = new TPeriodoMotoristas(this, *periodo);
  // As the periodic positions report: a past day runs to its end (24), and the period's end date
  // moves only when the start passes it.
  periodos_->UltimaHoraDia = 24;
  periodos_->FimSegueInicio = false;
  // The form and the period object share the same widgets from here on, so reading either pointer
  // gives the same state.
  crbNoDia = periodos_->crbNoDia;
  edtDiaDataIni = periodos_->edtDiaDataIni;
  spnDiaHoraIni = periodos_->spnDiaHoraIni;
  spnDiaHoraFim = periodos_->spnDiaHoraFim;
  crbPeriodoDatas = periodos_->crbPeriodoDatas;
  edtPeriodoDataIni = periodos_->edtPeriodoDataIni;
  edtPeriodoDataFim = periodos_->edtPeriodoDataFim;
  spnPeriodoHoraIni = periodos_->spnPeriodoHoraIni;
  spnPeriodoHoraFim = periodos_->spnPeriodoHoraFim;
  auto* topo = new QHBoxLayout;
  topo->addLayout(periodo);
  topo->addStretch();
  raiz->addLayout(topo);
  raiz->addWidget(Moldura, 1);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz);
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });

  // HORIMETRO is text because it is stored already formatted as hours, minutes and seconds. The
  // odometer columns stay decimal, and DIFERENCA is calculated here and not sent by the server.
  cdsHodometrosTodosVeiculos_.CriarLocal({{"IDENTIFICADOR", TipoCampo::Texto, 10},
                                          {"DATAHORA", TipoCampo::DataHora},
                                          {"HORIMETRO", TipoCampo::Texto, 20},
                                          {"HODOMETRO", TipoCampo::Decimal},
                                          {"KM", TipoCampo::Decimal},
                                          {"DIFERENCA", TipoCampo::Decimal},
                                          {"MOTORISTA", TipoCampo::Texto, 64},
                                          {"MACROSETOR", TipoCampo::Texto, 250},
                                          {"SETOR", TipoCampo::Texto, 250}});
  // Only declared here; each print activates it after the rows are loaded.
  cdsHodometrosTodosVeiculos_.AdicionarIndice("IdxIdentificador", "IDENTIFICADOR");
  qryMacros_ = std::make_unique<tabelas::Tabela>("Hodometros.Macros", dm_.RemoteAdapterRelatorios());
  Moldura->Iniciar();
}

TfrmRelatorioHodometro::~TfrmRelatorioHodometro() = default;

// The three date handlers hold no rule of their own: the period object adjusts the edits.
void TfrmRelatorioHodometro::edtDiaDataIniChange() { periodos_->DiaMudou(); }

void TfrmRelatorioHodometro::edtPeriodoDataIniChange() { periodos_->InicioPeriodoMudou(); }

void TfrmRelatorioHodometro::edtPeriodoDataFimChange() { periodos_->FimPeriodoMudou(); }

void TfrmRelatorioHodometro::btnImprimirClick() {
  const bool dia = crbNoDia->isChecked();
  // For a single day both dates are read from the same edit, so the end date needs its own check
  // only for a period.
  const auto di = relatorios::LerData((dia ? edtDiaDataIni : edtPeriodoDataIni)->text().toStdString());
  const auto df = relatorios::LerData((dia ? edtDiaDataIni : edtPeriodoDataFim)->text().toStdString());
  if (!di || (!dia && !df)) {
    Mensagem(!di ? "Data inicial inválida!" : "Data final inválida!", this);
    (!di ? (dia ? edtDiaDataIni : edtPeriodoDataIni) : edtPeriodoDataFim)->setFocus();
    return;
  }
  const auto& itens = Moldura->Selecao().Itens();
  if (itens.empty()) {
    Mensagem("É obrigatório selecionar pelo menos um veículo!", this);
    return;
  }
  relatorios::THoras horas;
  // Fills horas from the controls, after the dates have been found valid. PeriodoHoras then turns
  // it into the start and end sent with each query.
  periodos_->Ler(horas);
  auto& cds = cdsHodometrosTodosVeiculos_;
  // A previous print left the table on IdxIdentificador. It goes back to no index before it is
  // emptied and filled, so rows are added in the order the server gives them.
  cds.DefinirIndice("");
  { relatorios::TLimpezaLocais esvaziar{&cds}; }
  {
    // The wait dialog and the cursor come back however the run ends, a failed request included.
    relatorios::TExecucaoImpressao execucao(this, 10);
    const relatorios::TPeriodo p = relatorios::PeriodoHoras(horas);
    const int n = static_cast<int>(itens.size());
    for (int i = 0; i < n; ++i) {
      const auto& v = itens[i];
      execucao.Veiculo(i + 1, n);
      auto& q = *qryMacros_;
      // The same query object serves all vehicles, so it is closed before new parameters are set
      // and opened again for each one.
      q.Fechar();
      q.DefinirParametro("DATAHORA_INI", p.Inicio);
      q.DefinirParametro("DATAHORA_FIM", p.Fim);
      q.DefinirParametro("CODIGOVEICULO", v.CodigoVeiculo);
      q.Abrir();
      for (q.Primeiro(); !q.Eof(); q.Proximo()) {
        const double km = q.ValorCampo("KM").ComoDecimal(), hodometro = q.ValorCampo("HODOMETRO").ComoDecimal();
        cds.Acrescentar();
        cds.DefinirValor("IDENTIFICADOR", q.ValorCampo("IDENTIFICADOR").ComoTexto());
        cds.DefinirValor("DATAHORA", q.ValorCampo("DATAHORA").ComoDecimal());
        cds.DefinirValor("HODOMETRO", hodometro);
        cds.DefinirValor("KM", km);
        // Positive when KM is the larger: 1500.5 against 1498.0 gives 2.5, the reverse gives -2.5.
        cds.DefinirValor("DIFERENCA", km - hodometro);
        cds.DefinirValor("MOTORISTA", q.ValorCampo("MOTORISTA").ComoTexto());
        cds.DefinirValor("MACROSETOR", q.ValorCampo("MACROSETOR").ComoTexto());
        cds.DefinirValor("SETOR", q.ValorCampo("SETOR").ComoTexto());
        // The query gives the hour meter as whole seconds; it becomes text only here, on its way
        // to the printed table.
        cds.DefinirValor("HORIMETRO", TextoHorimetro(q.ValorCampo("HORIMETRO").ComoInteiro()));
        cds.Gravar();
      }
      q.Fechar();
    }
  }
  // A vehicle with no macro in the period adds no row, so a valid selection can still end with
  // nothing to print.
  if (cds.Vazia()) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  // By identifier; rows of one identifier keep the server's order (by time).
  cds.DefinirIndice("IdxIdentificador");
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioHodometro", "pprRelatorioHodometro");
  rel->VincularPipeline("pplHodometros", cds);
  // Counted before the colour is chosen, so the window's first band is grey and the second white.
  // After a print of three bands the next one starts with the fourth, white.
  rel->Registrar("ppRegion1Print", [this](TEvento& e) {
    ++listras_;
    e.Cor = listras_ % 2 ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white);
  });
  // The callback gets the field as text, which is why TextoDiferenca has to read it back into a
  // number before formatting it.
  rel->Registrar("FormatDouble", [r = rel.get()](TEvento& e) {
    e.Texto = QString::fromStdString(TextoDiferenca(r->Campo("pplHodometros", "DIFERENCA").toStdString()));
  });
  rel->Registrar("pprRelatorioHodometroBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
