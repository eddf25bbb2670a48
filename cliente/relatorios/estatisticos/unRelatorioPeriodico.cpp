/*
 * Prints the logged positions of the chosen vehicles between two hours of one day.
 * btnImprimirClick queries the server once per vehicle, gathers the rows in
 * cdsPeriodicosTodosVeiculos_ and prints them through a template whose handlers format the
 * odometer and the ends of the period. An end hour of 24 becomes hour 0 of the next day for the
 * query; fim24_ and dataFim_ carry that to the handler that prints it, so both are set before the
 * report is presented. Unless chkTrazerZerados is checked, a filter on odometer and hour meter
 * applies during the presentation.
 */
#include "cliente/relatorios/estatisticos/unRelatorioPeriodico.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>
#include <QVBoxLayout>

#include <cmath>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"

namespace cliente {

using tabelas::TipoCampo;

namespace {

// n counts bytes. The limits passed in btnImprimirClick repeat the text sizes given to CriarLocal,
// so the two change together.
std::string Cortado(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Pads only below 10 and never cuts: 7 gives "07" and 120 gives "120".
std::string DoisDigitos(int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); }

QSpinBox* Spin(QWidget* dono, const char* nome, int maximo) {
  auto* s = new QSpinBox(dono);
  s->setObjectName(nome);
  // The start hour stops at 23 and the end hour at 24, midnight at the end of the day. QSpinBox
  // pulls a value outside the range back into it, which edtDiaDataIniChange relies on.
  s->setRange(0, maximo);
  relatorios::AparenciaCampoHora(s);
  return s;
}

QComboBox* ComboHoras(QWidget* dono, const char* nome, int maximo) {
  auto* c = new QComboBox(dono);
  c->setObjectName(nome);
  // Each item's index equals its hour, so an index can go straight into the spin edit and an hour
  // into setCurrentIndex.
  for (int h = 0; h <= maximo; ++h) c->addItem(QString::number(h));
  relatorios::AparenciaListaHoras(c);
  return c;
}

}  // namespace

// Splits a count of seconds: 3725 gives "01:02:05" and 360000 gives "100:00:00".
std::string TfrmRelatorioPeriodico::TextoHorimetro(int64_t segundos) {
  // The hours as they are: a unit past 65,536 engine hours prints them all.
  const std::string t =
      DoisDigitos(segundos / 3600) + ":" + DoisDigitos(segundos % 3600 / 60) + ":" + DoisDigitos(segundos % 60);
  // The short "0" is also the exact text that the print's filter on HORIMETRO compares with, so
  // the two must change together.
  return t == "00:00:00" ? "0" : t;
}

std::string TfrmRelatorioPeriodico::TextoHodometro(double km) {
  // -1 marks a row without an odometer reading and prints as "0"; other values get three decimals.
  return km == -1 ? "0" : plataforma::FormatFloat("#.000", km);
}

TfrmRelatorioPeriodico::TfrmRelatorioPeriodico(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioPeriodico"), dm_(dm) {
  setWindowTitle("Periódicos");
  relatorios::TVarianteMoldura v;
  v.Esquema = "Periodicos";
  v.Selecao = relatorios::TModoSelecao::Multipla;
  v.Chave = relatorios::TChaveSelecao::Veiculo;
  v.TituloSelecao = relatorios::TSelecionarTodos::EsvaziaSeCheio;
  Moldura = new relatorios::TMolduraRelatorio(this, dm_.RemoteAdapterRelatorios(), v, dm_.CodigoEmpresa(),
                                              dm_.CodigoUsuario());
  // Under an operation a vehicle is checked only as chosen in that operation.
  Moldura->Marcado = [this](int32_t veiculo, int32_t operacao) {
    // With vehicle 7 chosen under operation 3, it shows as checked when operation 3 or no
    // operation (0) is selected, but not under operation 4. The operation comes from the frame's
    // current choice, not from the parameter.
    const int32_t escolhida = Moldura->OperacaoEscolhida();
    for (const auto& e : Moldura->Selecao().Itens())
      if (e.CodigoVeiculo == veiculo && (escolhida == 0 || e.CodigoOperacao == escolhida)) return true;
    (void)operacao;
    return false;
  };

  auto* raiz = new QVBoxLayout(this);
  auto* dia = new QHBoxLayout;
  edtDiaDataIni = new QLineEdit(this);
  edtDiaDataIni->setObjectName("edtDiaDataIni");
  edtDiaDataIni->setInputMask("99/99/0000; ");
  edtDiaDataIni->setMinimumWidth(edtDiaDataIni->fontMetrics().horizontalAdvance("00/00/00000") + 12);
  edtDiaDataIni->setText(QDate::currentDate().toString("dd/MM/yyyy"));
  spnDiaHoraIni = Spin(this, "spnDiaHoraIni", 23);
  cmbDiaHoraIni = ComboHoras(this, "cmbDiaHoraIni", 23);
  spnDiaHoraFim = Spin(this, "spnDiaHoraFim", 24);
  cmbDiaHoraFim = ComboHoras(this, "cmbDiaHoraFim", 24);
  // Opened at 14:35, the form proposes today from 0:00 to 14:00, as only the hour is taken.
  const int agora = QTime::currentTime().hour();
  spnDiaHoraFim->setValue(agora);
  cmbDiaHoraFim->setCurrentIndex(agora);
  dia->addWidget(new QLabel("No dia de", this));
  dia->addWidget(edtDiaDataIni);
  dia->addWidget(new QLabel("das", this));
  dia->addWidget(spnDiaHoraIni);
  dia->addWidget(cmbDiaHoraIni);
  dia->addWidget(new QLabel("até", this));
  dia->addWidget(spnDiaHoraFim);
  dia->addWidget(cmbDiaHoraFim);
  dia->addStretch();
  raiz->addLayout(dia);
  raiz->addWidget(Moldura, 1);
  auto* botoes = new QHBoxLayout;
  chkTrazerZerados = new QCheckBox("Trazer Zerados", this);
  chkTrazerZerados->setObjectName("chkTrazerZerados");
  botoes->addWidget(chkTrazerZerados);
  botoes->addStretch();
  btnImprimir = new QPushButton("Imprimir", this);
  btnImprimir->setObjectName("btnImprimir");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnImprimir);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
  // A chosen hour goes into its spin edit; a spin edit's change leaves the list as it is.
  connect(cmbDiaHoraIni, qOverload<int>(&QComboBox::activated), this, [this](int i) { spnDiaHoraIni->setValue(i); });
  connect(cmbDiaHoraFim, qOverload<int>(&QComboBox::activated), this, [this](int i) { spnDiaHoraFim->setValue(i); });
  // textEdited fires only when the user types, so a date set by code leaves the hours alone.
  connect(edtDiaDataIni, &QLineEdit::textEdited, this, [this] { edtDiaDataIniChange(); });
  edtDiaDataIni->installEventFilter(this);

  // One table takes the rows of all the vehicles. HORIMETRO is text because it holds the formatted
  // hours, while HODOMETRO stays a number and is formatted only when printed.
  cdsPeriodicosTodosVeiculos_.CriarLocal({{"DATAHORA", TipoCampo::DataHora},
                                          {"VELOCIDADE", TipoCampo::Inteiro},
                                          {"UF", TipoCampo::Texto, 10},
                                          {"CIDADE", TipoCampo::Texto, 70},
                                          {"ENDERECO", TipoCampo::Texto, 80},
                                          {"HODOMETRO", TipoCampo::Decimal},
                                          {"CODIGO_VEICULO", TipoCampo::Inteiro},
                                          {"PLACA", TipoCampo::Texto, 20},
                                          {"IDENTIFICADOR", TipoCampo::Texto, 50},
                                          {"DATA_HORA_INI", TipoCampo::DataHora},
                                          {"DATA_HORA_FIM", TipoCampo::DataHora},
                                          {"HORIMETRO", TipoCampo::Texto, 20}});
  qryPeriodicos_ = std::make_unique<tabelas::Tabela>("Periodicos.VeiculosPeriodicos", dm_.RemoteAdapterRelatorios());
  // Comes last, so that Marcado, the controls and the tables are in place before the frame starts.
  Moldura->Iniciar();
}

TfrmRelatorioPeriodico::~TfrmRelatorioPeriodico() = default;

bool TfrmRelatorioPeriodico::eventFilter(QObject* o, QEvent* e) {
  // Checked on leaving the edit rather than on each key, since a date being typed is incomplete
  // for a while.
  if (o == edtDiaDataIni && e->type() == QEvent::FocusOut) edtDiaDataIniExit();
  return TfrmFormSkin::eventFilter(o, e);
}

void TfrmRelatorioPeriodico::edtDiaDataIniChange() {
  const auto dia = relatorios::LerData(edtDiaDataIni->text().toStdString());
  if (!dia) return;
  // Another day is offered up to its end, hour 24; for today the end hour stays as it was.
  if (*dia != std::floor(plataforma::Agora())) {
    // The spin edit and the list are both set, because setCurrentIndex does not emit activated and
    // so would not pass the hour on.
    spnDiaHoraFim->setValue(24);
    cmbDiaHoraFim->setCurrentIndex(24);
  }
  // Keeps the start before the end: 10 to 9 becomes 8 to 9. With the end at 0 the spin edit turns
  // -1 into 0, which is why the list takes its index from the spin edit's value and not from the
  // subtraction.
  if (spnDiaHoraIni->value() >= spnDiaHoraFim->value()) {
    spnDiaHoraIni->setValue(spnDiaHoraFim->value() - 1);
    cmbDiaHoraIni->setCurrentIndex(spnDiaHoraIni->value());
  }
}

void TfrmRelatorioPeriodico::edtDiaDataIniExit() {
  if (relatorios::LerData(edtDiaDataIni->text().toStdString())) return;
  Mensagem("Data inicial inválida!", this);
  edtDiaDataIni->setFocus();
}

void TfrmRelatorioPeriodico::btnImprimirClick() {
  // The field outlives a print, so a mark left by an earlier run up to 24 is cleared first.
  fim24_ = false;
  const auto dia = relatorios::LerData(edtDiaDataIni->text().toStdString());
  if (!dia) {
    Mensagem("Data inicial inválida!", this);
    edtDiaDataIni->setFocus();
    return;
  }
  const int horaIni = spnDiaHoraIni->value();
  int horaFim = spnDiaHoraFim->value();
  const auto& itens = Moldura->Selecao().Itens();
  if (itens.empty()) {
    Mensagem("É obrigatório selecionar pelo menos um veículo!", this);
    return;
  }
  { relatorios::TLimpezaLocais esvaziar{&cdsPeriodicosTodosVeiculos_}; }
  TDateTime dataFim = *dia;
  {
    // The wait dialog and the cursor come back however the run ends, a failed call included.
    relatorios::TExecucaoImpressao execucao(this, 10);
    const int n = static_cast<int>(itens.size());
    for (int i = 0; i < n; ++i) {
      const auto& v = itens[i];
      execucao.Veiculo(i + 1, n);
      // Happens once, at the first vehicle: for 10/03 until 24, dataFim becomes 11/03 and horaFim
      // 0, so the later vehicles skip this step and use the same end. Without the reset to 0 each
      // vehicle would push the end one day further.
      if (horaFim == 24) {
        dataFim += 1;
        horaFim = 0;
        fim24_ = true;
      }
      // A TDateTime counts in days, so hour 6 adds 6 / 24.0 = 0.25; dividing by a whole 24 would
      // give 0.
      const TDateTime inicio = *dia + horaIni / 24.0;
      const TDateTime fim = dataFim + horaFim / 24.0;
      auto& q = *qryPeriodicos_;
      // The same table object serves every vehicle, so it is closed before it gets new parameters
      // and is opened again with them.
      q.Fechar();
      q.DefinirParametro("CODIGO_VEICULO", v.CodigoVeiculo);
      q.DefinirParametro("DATA_INI", inicio);
      q.DefinirParametro("DATA_FIM", fim);
      q.Abrir();
      auto& cds = cdsPeriodicosTodosVeiculos_;
      for (q.Primeiro(); !q.Eof(); q.Proximo()) {
        const TDateTime quando = q.ValorCampo("DATAHORA").ComoDecimal();
        cds.Acrescentar();
        cds.DefinirValor("CODIGO_VEICULO", v.CodigoVeiculo);
        // A vehicle chosen through the title click carries its identifier as well; the plate
        // stands in only for a vehicle without one.
        cds.DefinirValor("IDENTIFICADOR", Cortado(v.Identificador.empty() ? v.Placa : v.Identificador, 50));
        cds.DefinirValor("PLACA", Cortado(v.Placa, 20));
        // The period is repeated on every row, so the print handlers can read it from whichever
        // row is current.
        cds.DefinirValor("DATA_HORA_INI", inicio);
        cds.DefinirValor("DATA_HORA_FIM", fim);
        cds.DefinirValor("DATAHORA", quando);
        cds.DefinirValor("VELOCIDADE", q.ValorCampo("VELOCIDADE").ComoInteiro());
        const std::string uf = q.ValorCampo("UF").ComoTexto(), cidade = q.ValorCampo("CIDADE").ComoTexto(),
                          endereco = q.ValorCampo("ENDERECO").ComoTexto();
        // The address is used whole or not at all: with one of the three parts missing, UF and
        // CIDADE stay unset and the notice takes the place of ENDERECO.
        if (!uf.empty() && !cidade.empty() && !endereco.empty()) {
          cds.DefinirValor("UF", Cortado(uf, 10));
          cds.DefinirValor("CIDADE", Cortado(cidade, 70));
          cds.DefinirValor("ENDERECO", Cortado(endereco, 80));
        } else {
          cds.DefinirValor("ENDERECO", "Endereço não localizado");
        }
        // The server reads the odometer of every row with the rows themselves (-1: no pulses, no
        // calibration or no reading before the row): a call per row took minutes for a fleet's day.
        cds.DefinirValor("HODOMETRO", q.ValorCampo("HODOMETRO_KM").ComoDecimal());
        // The server's value is in seconds, as TextoHorimetro expects.
        cds.DefinirValor("HORIMETRO", TextoHorimetro(q.ValorCampo("HORIMETRO").ComoInteiro()));
        cds.Gravar();
      }
      q.Fechar();
    }
  }
  // Kept in a field because the handler that prints the end runs during the presentation and needs
  // the date the loop arrived at.
  dataFim_ = dataFim;
  if (cdsPeriodicosTodosVeiculos_.Vazia()) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioPeriodico", "pprRelatorioPeriodico");
  rel->VincularPipeline("pplPeriodicos", cdsPeriodicosTodosVeiculos_);
  // r is a plain pointer because the report itself holds the handler; it reads the odometer of the
  // row being printed.
  rel->Registrar("ppDBText5GetText", [r = rel.get()](TEvento& e) {
    e.Texto = QString::fromStdString(TextoHodometro(r->Campo("pplPeriodicos", "HODOMETRO").toDouble()));
  });
  rel->Registrar("ppDBText27GetText", [this](TEvento& e) {
    e.Texto = QString::fromStdString(plataforma::FormatDateTime(
        "dd/mm/yyyy hh:nn", cdsPeriodicosTodosVeiculos_.ValorCampo("DATA_HORA_INI").ComoDecimal()));
  });
  // For 10/03 until 24 the stored end is 11/03 00:00, so a day is taken off and "24:00" written
  // after it, which prints the end as it was chosen. Other ends print as stored.
  rel->Registrar("ppDBText28GetText", [this](TEvento& e) {
    e.Texto = QString::fromStdString(
        fim24_ ? plataforma::FormatDateTime("dd/mm/yyyy", dataFim_ - 1) + " 24:00"
               : plataforma::FormatDateTime("dd/mm/yyyy hh:nn",
                                            cdsPeriodicosTodosVeiculos_.ValorCampo("DATA_HORA_FIM").ComoDecimal()));
  });
  rel->Registrar("pprRelatorioPeriodicoBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  if (chkTrazerZerados->isChecked()) {
    relatorios::ApresentacaoRelatorio()(*rel, this);
    return;
  }
  // Takes the filter off on every way out, an exception included, so that the next print fills and
  // counts an unfiltered table. Declared after rel, it runs once the presentation has returned and
  // before the report is destroyed.
  struct SemFiltro {
    tabelas::Tabela& t;
    ~SemFiltro() {
      t.DefinirFiltrado(false);
      t.DefinirFiltro("");
    }
  } semFiltro{cdsPeriodicosTodosVeiculos_};
  // A row needs both values to stay: 12.5 km with an hour meter of "0" is left out. The quotes
  // matter, as HORIMETRO is a text field.
  cdsPeriodicosTodosVeiculos_.DefinirFiltro("HODOMETRO <> 0 AND HORIMETRO <> '0'");
  cdsPeriodicosTodosVeiculos_.DefinirFiltrado(true);
  // Every record zeroed: a page with only its title says nothing; say so instead.
  if (cdsPeriodicosTodosVeiculos_.Vazia()) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  // Puts the table on the first row that passes the filter before the report reads it.
  cdsPeriodicosTodosVeiculos_.Primeiro();
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
