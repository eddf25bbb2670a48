/*
 * Lets the user pick a period, vehicles and one of three report variants, asks the report server
 * for the statistics and prints them through band templates. Edits of days, hours and radios end
 * in GuardarPeriodo, whose copy in periodo_ feeds both the event queries and the print request, so
 * it must be refreshed before either. In the by-events variant the ticked vehicles' events pile up
 * in cdsEventosVeiculosTemp_, are reduced to one line per event for the grid, and the chosen ones
 * are kept in a table of their own. Printing fills montagem_ from the server's answer, and the
 * handlers registered on the report read its tables while the pages are made.
 */
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoAVL.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/estatisticos/uPontuacaoEstatistica.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
using tabelas::TipoCampo;

namespace {

// The analytic layout's day columns.
constexpr int kDiasAnalitico = 14;
// The by-events template's event columns (the statistics table fills 15).
constexpr int kColunasPorEventos = 16;

// The mask requires digits and shows blanks for what is not typed yet, so a half-typed date can be
// in the field at any time; LerEdit is the way to read it. The width is measured on a text one
// digit longer than a date, plus 12 pixels.
QLineEdit* Data(QWidget* dono, const char* nome, const QDate& dia) {
  auto* e = new QLineEdit(dono);
  e->setObjectName(nome);
  e->setInputMask("99/99/9999; ");
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance("00/00/00000") + 12);
  e->setText(dia.toString("dd/MM/yyyy"));
  return e;
}

QRadioButton* Radio(QWidget* dono, const char* nome, const QString& texto) {
  auto* r = new QRadioButton(texto, dono);
  r->setObjectName(nome);
  return r;
}

// Empty when the text is no date. The change handlers run on each keystroke, so this is a normal
// result there and must be tested before the value is used.
std::optional<TDateTime> LerEdit(QLineEdit* e) { return relatorios::LerData(e->text().toStdString()); }

// Here mm is the month, while Qt's own formats in this window need MM. Both must give the same
// text, since edtDiaDataIniChange compares one with the other to recognise today.
std::string TextoData(TDateTime d) { return plataforma::FormatDateTime("dd/mm/yyyy", d); }

// A null field counts as 0, so a band without a time adds nothing to a chart's total.
double Decimal(const tabelas::Tabela& t, const char* campo) {
  const auto& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : v.ComoDecimal();
}

// The identifier as the text of its integer value ("04" is "4"); the text itself when no number.
std::string IdentificadorNumerico(const std::string& id) {
  try {
    size_t n = 0;
    const long long v = std::stoll(id, &n);
    // Counts as a number when the text was read to its end: "04" uses 2 of 2 characters and
    // becomes "4", while "4A" uses 1 of 2 and stays as it is.
    if (n == id.size()) return std::to_string(v);
  } catch (const std::exception&) {
  }
  // Also reached through the exceptions of stoll, for a text that starts with no number or one too
  // large for long long.
  return id;
}

}  // namespace

// The fields of the event grid. The mark must stay first, because grdEventosCellClick takes column
// 0 for it; MontarGradeEventos leaves its value unset, as the tick is worked out when the cell is
// painted.
std::vector<tabelas::DefCampo> CamposEventosVeiculos(int larguraDescricao) {
  tabelas::DefCampo marca{"SELECIONADO", TipoCampo::Texto, 1};
  marca.Rotulo = "  ";
  marca.Largura = 3;
  tabelas::DefCampo descricao{"DESCRICAO", TipoCampo::Texto, 100};
  descricao.Rotulo = "Descrição";
  descricao.Largura = larguraDescricao;
  std::vector<tabelas::DefCampo> campos{marca, descricao};
  for (tabelas::DefCampo oculto : {tabelas::DefCampo{"IDENTIFICADOR", TipoCampo::Texto, 10},
                                   tabelas::DefCampo{"CODIGO_VEICULO", TipoCampo::Inteiro},
                                   tabelas::DefCampo{"CODIGO_EVENTO", TipoCampo::Inteiro}}) {
    // The codes travel with each row at width 0, to be read by field name on clicks and when the
    // rows are copied.
    oculto.Largura = 0;
    campos.push_back(oculto);
  }
  return campos;
}

// Widgets come first, then the local tables, then the connections, because setting a value once a
// signal is connected already runs its handler. The vehicle frame is started at the very end.
TfrmRelatorioEstatisticoAVL::TfrmRelatorioEstatisticoAVL(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioEstatisticoAVL"), dm_(dm) {
  setWindowTitle("Estatístico p/ Gestão de Frota");
  relatorios::TVarianteMoldura v;
  v.Esquema = "Estatisticos_ZORO";
  v.EsquemaVeiculos = "Estatisticos";
  v.Selecao = relatorios::TModoSelecao::Multipla;
  // A selection entry is a vehicle together with its operation, so AoClicarVeiculo has to ask
  // Contem with both codes.
  v.Chave = relatorios::TChaveSelecao::VeiculoOperacao;
  // The check title is the window's own: it skips the vehicles without a calibration factor.
  v.TituloSelecao = relatorios::TSelecionarTodos::Nada;
  Moldura = new relatorios::TMolduraRelatorio(this, dm_.RemoteAdapterRelatorios(), v, dm_.CodigoEmpresa(),
                                              dm_.CodigoUsuario());

  const QDate hoje = QDate::currentDate();
  const int agora = QTime::currentTime().hour();
  auto* raiz = new QVBoxLayout(this);
  auto* topo = new QHBoxLayout;
  auto* periodo = new QGridLayout;
  crbNoDia = Radio(this, "crbNoDia", "No dia de");
  edtDiaDataIni = Data(this, "edtDiaDataIni", hoje);
  spnDiaHoraIni = relatorios::NovoCampoHora(this, "spnDiaHoraIni", 23, 0);
  cmbDiaHoraIni = relatorios::NovaListaHoras(this, "cmbDiaHoraIni", 23, 0);
  // End hours go up to 24 and start hours up to 23: 24 is the midnight that closes the chosen day.
  spnDiaHoraFim = relatorios::NovoCampoHora(this, "spnDiaHoraFim", 24, agora);
  cmbDiaHoraFim = relatorios::NovaListaHoras(this, "cmbDiaHoraFim", 24, agora);
  crbPeriodoDatas = Radio(this, "crbPeriodoDatas", "No período de");
  edtPeriodoDataIni = Data(this, "edtPeriodoDataIni", hoje.addDays(-1));
  spnPeriodoHoraIni = relatorios::NovoCampoHora(this, "spnPeriodoHoraIni", 23, 0);
  cmbPeriodoHoraIni = relatorios::NovaListaHoras(this, "cmbPeriodoHoraIni", 23, 0);
  edtPeriodoDataFim = Data(this, "edtPeriodoDataFim", hoje);
  spnPeriodoHoraFim = relatorios::NovoCampoHora(this, "spnPeriodoHoraFim", 24, agora);
  cmbPeriodoHoraFim = relatorios::NovaListaHoras(this, "cmbPeriodoHoraFim", 24, agora);
  int c = 0;
  for (QWidget* w :
       std::initializer_list<QWidget*>{crbNoDia, edtDiaDataIni, new QLabel("das", this), spnDiaHoraIni, cmbDiaHoraIni,
                                       new QLabel("às ", this), spnDiaHoraFim, cmbDiaHoraFim})
    periodo->addWidget(w, 0, c++);
  c = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{crbPeriodoDatas, edtPeriodoDataIni, spnPeriodoHoraIni,
                                                    cmbPeriodoHoraIni, new QLabel("até", this), edtPeriodoDataFim,
                                                    spnPeriodoHoraFim, cmbPeriodoHoraFim})
    periodo->addWidget(w, 1, c++);
  topo->addLayout(periodo);
  auto* variantes = new QVBoxLayout;
  chk_Sintetico = Radio(this, "chk_Sintetico", "Sintético");
  chk_SinteticoPorEventos = Radio(this, "chk_SinteticoPorEventos", "Sintético por Eventos");
  chk_Analitico = Radio(this, "chk_Analitico", "Analítico");
  // The period's two radios and the three variants are two choices of their own.
  auto* grupoPeriodo = new QButtonGroup(this);
  // Qt treats radio buttons of one parent as a single exclusive set. All five have the window as
  // parent, so without the groups picking a variant would clear the period choice.
  grupoPeriodo->addButton(crbNoDia);
  grupoPeriodo->addButton(crbPeriodoDatas);
  auto* grupoVariante = new QButtonGroup(this);
  for (QRadioButton* r : {chk_Sintetico, chk_SinteticoPorEventos, chk_Analitico}) {
    grupoVariante->addButton(r);
    variantes->addWidget(r);
  }
  topo->addLayout(variantes);
  topo->addStretch();
  raiz->addLayout(topo);
  auto* ordem = new QHBoxLayout;
  ordem->addWidget(new QLabel("Ordenar por", this));
  cbxOrdenacaoCombo = new QComboBox(this);
  cbxOrdenacaoCombo->setObjectName("cbxOrdenacaoCombo");
  // Each item carries its field name as data, and this one an empty text; btnImprimirClick hands
  // that data to Montar as the ordering.
  cbxOrdenacaoCombo->addItem("Sem Ordenação", QString());
  for (const auto& [campo, rotulo] : TMontagemEstatisticoAVL::CamposOrdenacao())
    cbxOrdenacaoCombo->addItem(QString::fromStdString(rotulo), QString::fromStdString(campo));
  cbxOrdenacaoCombo->setCurrentIndex(0);
  ordem->addWidget(cbxOrdenacaoCombo);
  ordem->addStretch();
  raiz->addLayout(ordem);
  raiz->addWidget(Moldura, 1);
  pcVeiculosSeleciona = new QStackedWidget(this);
  pcVeiculosSeleciona->setObjectName("pcVeiculosSeleciona");
  // Page 0 is blank and page 1 holds the event grid. TrocarVariante selects them by index, so the
  // order of the two addWidget calls matters.
  pcVeiculosSeleciona->addWidget(new QWidget(this));
  auto* paginaEventos = new QWidget(this);
  auto* le = new QVBoxLayout(paginaEventos);
  le->setContentsMargins(0, 0, 0, 0);
  le->addWidget(new QLabel("Eventos/ Alarmes", paginaEventos));
  grdEventos = new QTableView(paginaEventos);
  grdEventos->setObjectName("grdEventos");
  grdEventos->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdEventos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdEventos->verticalHeader()->hide();
  le->addWidget(grdEventos);
  pcVeiculosSeleciona->addWidget(paginaEventos);
  raiz->addWidget(pcVeiculosSeleciona);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz);
  // Started by the first showEvent, so the check for available operations, which may close the
  // window, runs after it has been shown.
  tmrAtivar = new QTimer(this);
  tmrAtivar->setInterval(100);
  tmrAtivar->setSingleShot(true);

  // One row for each loaded pair of vehicle and event. The grid's table is derived from it, so
  // unticking a vehicle can take away its rows without querying the others again.
  cdsEventosVeiculosTemp_.CriarLocal({{"DESCRICAO", TipoCampo::Texto, 100},
                                      {"IDENTIFICADOR", TipoCampo::Texto, 10},
                                      {"CODIGO_VEICULO", TipoCampo::Inteiro},
                                      {"CODIGO_EVENTO", TipoCampo::Inteiro}});
  cdsEventosVeiculos_.CriarLocal(CamposEventosVeiculos(90));
  // Kept apart from the grid's rows: rebuilding the grid leaves the choice as it was, including
  // events that the current vehicles or period no longer list.
  cdsEventosSelecionados_.CriarLocal({{"IDENTIFICADOR", TipoCampo::Texto, 10}, {"DESCRICAO", TipoCampo::Texto, 100}});
  {
    std::vector<tabelas::DefCampo> campos{{"LINHA", TipoCampo::Inteiro},
                                          {"CODIGO", TipoCampo::Inteiro},
                                          {"VEICULO", TipoCampo::Texto, 150},
                                          {"IDENTIFICADOR", TipoCampo::Texto, 250},
                                          {"DESCRICAO", TipoCampo::Texto, 250}};
    // Fourteen pairs of fields, DIA_1 and VALOR_1 to DIA_14 and VALOR_14. MontarAnalitico builds
    // the same names, so both must change together.
    for (int d = 1; d <= kDiasAnalitico; ++d) {
      campos.push_back({"DIA_" + std::to_string(d), TipoCampo::Texto, 20});
      campos.push_back({"VALOR_" + std::to_string(d), TipoCampo::Texto, 250});
    }
    cdsAnalitico_.CriarLocal(campos);
  }
  qryEventos_ = std::make_unique<tabelas::Tabela>("Estatisticos_ZORO.Eventos_Grid", dm_.RemoteAdapterRelatorios());
  modeloEventos_ = std::make_unique<ModeloTabela>(cdsEventosVeiculos_);
  grdEventos->setModel(modeloEventos_.get());
  modeloEventos_->ConfigurarColunas(*grdEventos);
  grdEventos->setItemDelegate(new relatorios::TDelegadoMarcacao(grdEventos, [this](int linha) {
    const int c = cdsEventosVeiculos_.IndiceCampo("IDENTIFICADOR");
    // View rows count from 0 and table records from 1, hence the linha + 1 below. A row the table
    // does not have gets no tick.
    if (linha < 0 || linha >= cdsEventosVeiculos_.QuantidadeRegistros()) return false;
    const auto& v = cdsEventosVeiculos_.ValorNaLinha(linha + 1, c);
    return !v.Nulo() && EventoEscolhido(v.ComoTexto());
  }));

  // A day other than today ends at 24; the hours of each group kept in order.
  auto ligarHora = [this](QComboBox* lista, QSpinBox* campo) {
    // activated fires for the user's choice and not for setCurrentIndex. The list's index is the
    // hour itself, and the spin box's valueChanged then does the checking and storing.
    connect(lista, qOverload<int>(&QComboBox::activated), this, [campo](int i) { campo->setValue(i); });
  };
  ligarHora(cmbDiaHoraIni, spnDiaHoraIni);
  ligarHora(cmbDiaHoraFim, spnDiaHoraFim);
  ligarHora(cmbPeriodoHoraIni, spnPeriodoHoraIni);
  ligarHora(cmbPeriodoHoraFim, spnPeriodoHoraFim);
  connect(edtDiaDataIni, &QLineEdit::textEdited, this, [this] { edtDiaDataIniChange(); });
  connect(spnDiaHoraIni, qOverload<int>(&QSpinBox::valueChanged), this, [this](int h) {
    if (ajustando_) return;
    // The start is pulled to one hour before the end: 15 typed against an end of 10 becomes 9.
    // With the end at 0 there is no hour below it, and the start is left alone.
    if (h >= spnDiaHoraFim->value() && spnDiaHoraFim->value() > 0) {
      // setValue emits valueChanged again before it returns. The flag makes that inner call leave
      // at once, so PeriodoMudou runs one time for the change.
      ajustando_ = true;
      spnDiaHoraIni->setValue(spnDiaHoraFim->value() - 1);
      ajustando_ = false;
    }
    PeriodoMudou();
  });
  connect(spnDiaHoraFim, qOverload<int>(&QSpinBox::valueChanged), this, [this](int) {
    if (!ajustando_) PeriodoMudou();
  });
  // textEdited fires for typing and not for setText, so when one date handler corrects the other
  // field, that field's handler does not run in turn.
  connect(edtPeriodoDataIni, &QLineEdit::textEdited, this, [this] { edtPeriodoDataIniChange(); });
  connect(edtPeriodoDataFim, &QLineEdit::textEdited, this, [this] { edtPeriodoDataFimChange(); });
  connect(spnPeriodoHoraIni, qOverload<int>(&QSpinBox::valueChanged), this, [this](int) {
    if (ajustando_) return;
    AjustarHoraInicio();
    PeriodoMudou();
  });
  connect(spnPeriodoHoraFim, qOverload<int>(&QSpinBox::valueChanged), this, [this](int) {
    if (ajustando_) return;
    AjustarHoraFim();
    PeriodoMudou();
  });
  // Enables the fields of the chosen period kind and disables the others. eventFilter relies on
  // this, as it skips the date check of a disabled field.
  auto habilitar = [this] {
    const bool dia = crbNoDia->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{edtDiaDataIni, spnDiaHoraIni, cmbDiaHoraIni, spnDiaHoraFim, cmbDiaHoraFim})
      w->setEnabled(dia);
    for (QWidget* w : std::initializer_list<QWidget*>{edtPeriodoDataIni, edtPeriodoDataFim, spnPeriodoHoraIni,
                                                      cmbPeriodoHoraIni, spnPeriodoHoraFim, cmbPeriodoHoraFim})
      w->setEnabled(!dia);
  };
  // One connection covers both radios: they are exclusive, so choosing the other one also toggles
  // this one.
  connect(crbNoDia, &QRadioButton::toggled, this, [this, habilitar](bool) {
    habilitar();
    PeriodoMudou();
  });
  // Already connected, so this stores the period through PeriodoMudou. No variant is checked yet
  // and Variante answers Sintetico, which keeps the events from being loaded here.
  crbNoDia->setChecked(true);
  habilitar();
  for (QLineEdit* e : {edtDiaDataIni, edtPeriodoDataIni, edtPeriodoDataFim}) e->installEventFilter(this);
  // Checked before its signal is connected, which is why TrocarVariante is called by hand after
  // the loop.
  chk_Sintetico->setChecked(true);
  for (QRadioButton* r : {chk_Sintetico, chk_SinteticoPorEventos, chk_Analitico})
    connect(r, &QRadioButton::toggled, this, [this](bool ligado) {
      // A change of variant toggles two radios, one off and one on; acting on the one switched on
      // handles it once.
      if (ligado) TrocarVariante();
    });
  TrocarVariante();

  // Refuses the tick of a single vehicle without a calibration factor. grdVeiculosTitleClick
  // applies the same test to its mass selection, so the two must stay in step.
  Moldura->PodeMarcar = [this](int linha) {
    if (!SemFator(linha)) return true;
    Mensagem("Veículo sem fator de calibragem", this);
    return false;
  };
  Moldura->AoClicarVeiculo = [this](const relatorios::TVeiculoSelecionado& v) {
    // Contem tells whether the click ticked or unticked the vehicle. Just that vehicle's events
    // are then queried or removed, and the grid is rebuilt from what is left.
    if (Variante() == TVarianteEstatisticoAVL::SinteticoPorEventos) {
      if (Moldura->Selecao().Contem(v.CodigoVeiculo, v.CodigoOperacao))
        CarregarEventosVeiculo(v.CodigoOperacao, v.CodigoVeiculo, v.CodigoDispositivo);
      else
        RemoverEventosVeiculo(v.CodigoVeiculo);
      MontarGradeEventos();
    }
    // With nothing selected RecarregarEventos takes its short way and empties the grid without a
    // query.
    if (Moldura->Selecao().Vazia()) RecarregarEventos();
  };
  Moldura->AoTrocarOperacao = [this] {
    // "TODAS" keeps the server's order; an operation lists its vehicles by name.
    if (Moldura->OperacaoEscolhida() == 0 && Moldura->Veiculos().Ativa()) {
      Moldura->Veiculos().OrdenarPor(std::vector<tabelas::CampoIndice>{});
      Moldura->ModeloVeiculos().Recarregar();
    }
    RecarregarEventos();
  };
  connect(Moldura->grdVeiculos->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
    if (Moldura->Veiculos().Ativa() && Moldura->ModeloVeiculos().Campo(coluna) == "SELECIONADO")
      grdVeiculosTitleClick();
  });
  // A cell click passes the position as displayed, so 0 is the leftmost column. The header's
  // signal below passes the logical index, which the model turns into a field name.
  connect(grdEventos, &QTableView::clicked, this, [this](const QModelIndex& i) {
    grdEventosCellClick(i.row(), grdEventos->horizontalHeader()->visualIndex(i.column()));
  });
  connect(grdEventos->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int coluna) { grdEventosTitleClick(coluna); });
  connect(tmrAtivar, &QTimer::timeout, this, [this] { tmrAtivarTimer(); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
  GuardarPeriodo();
  // Comes last, with periodo_ and the callbacks set, so that a callback fired by the loading finds
  // the window complete.
  Moldura->Iniciar();
}

// The model is a member and is destroyed before the grid, a child widget that the QWidget
// destructor deletes later. The grid lets go of it first.
TfrmRelatorioEstatisticoAVL::~TfrmRelatorioEstatisticoAVL() { grdEventos->setModel(nullptr); }

void TfrmRelatorioEstatisticoAVL::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  // A window gets a show event each time it is shown again; the flag keeps the operations check to
  // the first one.
  if (!ativado_) {
    ativado_ = true;
    tmrAtivar->start();
  }
}

// Checks a date field as it loses the focus. The event is always passed on to the base class, so
// the field still finishes its own focus handling.
bool TfrmRelatorioEstatisticoAVL::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusOut)
    for (QLineEdit* edit : {edtDiaDataIni, edtPeriodoDataIni, edtPeriodoDataFim})
      if (o == edit && edit->isEnabled() && !LerEdit(edit)) {
        Mensagem(edit == edtPeriodoDataFim ? "Data final inválida!" : "Data inicial inválida!", this);
        // The focus change is still being processed at this point, so the field takes the focus
        // back on the next turn of the event loop. Naming the edit as context drops the call if it
        // is destroyed before that.
        QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
        break;
      }
  return TfrmFormSkin::eventFilter(o, e);
}

// Sintetico is the answer when neither of the other radios is on, which includes the moment in the
// constructor when none is checked.
TVarianteEstatisticoAVL TfrmRelatorioEstatisticoAVL::Variante() const {
  if (chk_SinteticoPorEventos->isChecked()) return TVarianteEstatisticoAVL::SinteticoPorEventos;
  if (chk_Analitico->isChecked()) return TVarianteEstatisticoAVL::Analitico;
  return TVarianteEstatisticoAVL::Sintetico;
}

// Asks which operations the user may see in the statistics. None, or a failed query, closes the
// window: n keeps its 0 when Abrir throws, so both cases end in the same message.
void TfrmRelatorioEstatisticoAVL::tmrAtivarTimer() {
  tmrAtivar->stop();
  tabelas::Tabela ops("Estatisticos_ZORO.ListarOperacoesControle", dm_.RemoteAdapterRelatorios());
  ops.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  ops.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  int n = 0;
  try {
    ops.Abrir();
    n = ops.QuantidadeRegistros();
  } catch (const std::exception& e) {
    // A user whom the statistics are refused to has none of them either.
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioEstatisticoAVL.tmrAtivarTimer", false);
  }
  ops.Fechar();
  if (n == 0) {
    Mensagem("Estatística não disponível", this);
    close();
  }
}

// Takes a view row, counted from 0. A missing column, a null and a zero all count as having no
// factor, so a vehicle list that comes without the column allows no selection at all.
bool TfrmRelatorioEstatisticoAVL::SemFator(int linha) const {
  auto& t = Moldura->Veiculos();
  const int c = t.IndiceCampo("FATORCALIBRAGEM");
  if (c < 0) return true;
  const auto& v = t.ValorNaLinha(linha + 1, c);
  return v.Nulo() || v.ComoDecimal() == 0;
}

// The set of chosen identifiers is gathered again on each call, so the painted ticks follow
// cdsEventosSelecionados_ with no second copy to keep in step.
bool TfrmRelatorioEstatisticoAVL::EventoEscolhido(const std::string& identificador) const {
  return estatistica::EventoEscolhido(
      [this] {
        std::set<std::string> s;
        const int c = cdsEventosSelecionados_.IndiceCampo("IDENTIFICADOR");
        for (int i = 1; i <= cdsEventosSelecionados_.QuantidadeRegistros(); ++i)
          s.insert(cdsEventosSelecionados_.ValorNaLinha(i, c).ComoTexto());
        return s;
      }(),
      identificador);
}

// Clicks made under the other variants load no events, so switching to the by-events one with
// vehicles already selected has to load them here.
void TfrmRelatorioEstatisticoAVL::TrocarVariante() {
  const bool porEventos = Variante() == TVarianteEstatisticoAVL::SinteticoPorEventos;
  pcVeiculosSeleciona->setCurrentIndex(porEventos ? 1 : 0);
  pcVeiculosSeleciona->setVisible(porEventos);
  if (porEventos && !Moldura->Selecao().Vazia()) RecarregarEventos();
}

// The period is stored first because the event queries read periodo_ and not the fields. The other
// variants need the period just for printing, so nothing is queried for them.
void TfrmRelatorioEstatisticoAVL::PeriodoMudou() {
  GuardarPeriodo();
  if (Variante() == TVarianteEstatisticoAVL::SinteticoPorEventos) RecarregarEventos();
}

// Runs on each keystroke and does nothing until the date can be read. A day other than today gets
// 24 as its end hour; going back to today leaves the hour at 24.
void TfrmRelatorioEstatisticoAVL::edtDiaDataIniChange() {
  const auto d = LerEdit(edtDiaDataIni);
  if (!d) return;
  if (TextoData(*d) != QDate::currentDate().toString("dd/MM/yyyy").toStdString()) {
    // Keeps the spin box from calling PeriodoMudou too, which would reload the events twice. The
    // list is set by hand because the spin box does not update it.
    ajustando_ = true;
    spnDiaHoraFim->setValue(24);
    cmbDiaHoraFim->setCurrentIndex(24);
    ajustando_ = false;
  }
  PeriodoMudou();
}

// The date being typed wins and the other one gives way: a start on the 12th against an end on the
// 10th moves the end to the 12th. The two are then on one day, so the start hour is checked
// afterwards, with the new date in place.
void TfrmRelatorioEstatisticoAVL::edtPeriodoDataIniChange() {
  const auto di = LerEdit(edtPeriodoDataIni), df = LerEdit(edtPeriodoDataFim);
  if (!di || !df) return;
  if (*di > *df) edtPeriodoDataFim->setText(QString::fromStdString(TextoData(*di)));
  AjustarHoraInicio();
  PeriodoMudou();
}

// Mirror of the start date's handler: an end before the start pulls the start back to it, and on
// one day it is the end hour that is moved above the start hour.
void TfrmRelatorioEstatisticoAVL::edtPeriodoDataFimChange() {
  const auto di = LerEdit(edtPeriodoDataIni), df = LerEdit(edtPeriodoDataFim);
  if (!di || !df) return;
  if (*df < *di) edtPeriodoDataIni->setText(QString::fromStdString(TextoData(*df)));
  AjustarHoraFim();
  PeriodoMudou();
}

// Works from the stored copy, so GuardarPeriodo has to run before it for the fields' latest values
// to count.
relatorios::TPeriodo TfrmRelatorioEstatisticoAVL::PeriodoRequisicao() const {
  // An end hour of 24 is 00:00 of the next day in every variant: the analytic one too, else its
  // last day would be lost.
  return relatorios::PeriodoHoras(periodo_);
}

// In the one-day mode both dates come from the same field. A date that cannot be read leaves the
// previous one in periodo_, while the hours are always replaced.
void TfrmRelatorioEstatisticoAVL::GuardarPeriodo() {
  const bool dia = crbNoDia->isChecked();
  const auto di = LerEdit(dia ? edtDiaDataIni : edtPeriodoDataIni);
  const auto df = LerEdit(dia ? edtDiaDataIni : edtPeriodoDataFim);
  if (di) periodo_.DataInicial = *di;
  if (df) periodo_.DataFinal = *df;
  periodo_.HoraInicial = (dia ? spnDiaHoraIni : spnPeriodoHoraIni)->value();
  periodo_.HoraFinal = (dia ? spnDiaHoraFim : spnPeriodoHoraFim)->value();
}

// Acts when both dates are the same and the end hour is not above the start: start 9 and end 7
// give an end of 10. A start of 23 gives 24, still within the field's range.
void TfrmRelatorioEstatisticoAVL::AjustarHoraFim() {
  const auto di = LerEdit(edtPeriodoDataIni), df = LerEdit(edtPeriodoDataFim);
  if (!di || !df || *di != *df || spnPeriodoHoraFim->value() > spnPeriodoHoraIni->value()) return;
  ajustando_ = true;
  spnPeriodoHoraFim->setValue(spnPeriodoHoraIni->value() + 1);
  ajustando_ = false;
}

// Counterpart that moves the start: start 9 and end 7 give a start of 6. An end of 0 would give
// -1, so the result is held at 0.
void TfrmRelatorioEstatisticoAVL::AjustarHoraInicio() {
  const auto di = LerEdit(edtPeriodoDataIni), df = LerEdit(edtPeriodoDataFim);
  if (!di || !df || *di != *df || spnPeriodoHoraIni->value() < spnPeriodoHoraFim->value()) return;
  ajustando_ = true;
  spnPeriodoHoraIni->setValue(std::max(spnPeriodoHoraFim->value() - 1, 0));
  ajustando_ = false;
}

// The header works as a switch: with anything selected it clears the selection, with nothing
// selected it takes each listed vehicle that has a calibration factor.
void TfrmRelatorioEstatisticoAVL::grdVeiculosTitleClick() {
  auto& selecao = Moldura->Selecao();
  // No repaint while the selection changes row by row. Both ways out must switch the updates on
  // again, or the grid would stay frozen.
  Moldura->grdVeiculos->setUpdatesEnabled(false);
  if (!selecao.Vazia()) {
    selecao.Limpar();
    Moldura->grdVeiculos->setUpdatesEnabled(true);
    RecarregarEventos();
    Moldura->Repintar();
    return;
  }
  { relatorios::TLimpezaLocais esvaziar{&cdsEventosVeiculos_, &cdsEventosVeiculosTemp_}; }
  modeloEventos_->Recarregar();
  bool semFator = false;
  const int n = Moldura->ModeloVeiculos().rowCount();
  for (int i = 0; i < n; ++i) {
    // Skipped rows are just remembered here, so the user gets one message at the end and not one
    // per vehicle.
    if (SemFator(i)) {
      semFator = true;
      continue;
    }
    selecao.Adicionar(Moldura->VeiculoDaLinha(i));
  }
  Moldura->grdVeiculos->setUpdatesEnabled(true);
  Moldura->Repintar();
  if (Variante() == TVarianteEstatisticoAVL::SinteticoPorEventos) RecarregarEventos();
  if (semFator)
    Mensagem(
        "Existe(m) Veículo(s) sem fator de calibragem para a operação selecionada!\n"
        "Esse(s) veículo(s) não serão selecionado(s) para impressão!",
        this);
}

// Adds the vehicle's events to cdsEventosVeiculosTemp_ without emptying it first, so that several
// vehicles can be gathered; a full reload has to empty it beforehand. The grid does not change
// until MontarGradeEventos runs.
void TfrmRelatorioEstatisticoAVL::CarregarEventosVeiculo(int32_t operacao, int32_t veiculo, int32_t dispositivo) {
  auto& q = *qryEventos_;
  q.Fechar();
  q.DefinirParametro("CODIGO_OPERACAO", operacao);
  q.DefinirParametro("CODIGOVEICULO", veiculo);
  q.DefinirParametro("CODIGODISPOSITIVO", dispositivo);
  const relatorios::TPeriodo p = relatorios::PeriodoHoras(periodo_);
  q.DefinirParametro("DATAINICIO", p.Inicio);
  q.DefinirParametro("DATAFIM", p.Fim);
  q.Abrir();
  for (q.Primeiro(); !q.Eof(); q.Proximo()) {
    cdsEventosVeiculosTemp_.Acrescentar();
    cdsEventosVeiculosTemp_.DefinirValor("IDENTIFICADOR", q.ValorCampo("IDENTIFICADOR"));
    cdsEventosVeiculosTemp_.DefinirValor("CODIGO_EVENTO", q.ValorCampo("CODIGOEVENTO"));
    const std::string d = q.ValorCampo("DESCRICAO_USUARIO").ComoTexto();
    // Cut to the 100 declared for the local DESCRICAO field.
    cdsEventosVeiculosTemp_.DefinirValor("DESCRICAO", d.size() > 100 ? d.substr(0, 100) : d);
    // Taken from the argument and not from the answer: RemoverEventosVeiculo finds the rows to
    // delete by this code.
    cdsEventosVeiculosTemp_.DefinirValor("CODIGO_VEICULO", veiculo);
    cdsEventosVeiculosTemp_.Gravar();
  }
  q.Fechar();
}

// Builds the grid's rows from all loaded events, one for each identifier. If two vehicles both
// report "04", the grid has one "04" line, and its vehicle code is that of the one loaded first.
void TfrmRelatorioEstatisticoAVL::MontarGradeEventos() {
  { relatorios::TLimpezaLocais esvaziar{&cdsEventosVeiculos_}; }
  std::set<std::string> listados;
  for (cdsEventosVeiculosTemp_.Primeiro(); !cdsEventosVeiculosTemp_.Eof(); cdsEventosVeiculosTemp_.Proximo()) {
    // Compared as stored, so "04" and "4" would make two lines here, although a click on either
    // ticks the same entry.
    const std::string id = cdsEventosVeiculosTemp_.ValorCampo("IDENTIFICADOR").ComoTexto();
    // The first vehicle's description of an event wins.
    if (!listados.insert(id).second) continue;
    cdsEventosVeiculos_.Acrescentar();
    for (const char* f : {"DESCRICAO", "IDENTIFICADOR", "CODIGO_VEICULO", "CODIGO_EVENTO"})
      cdsEventosVeiculos_.DefinirValor(f, cdsEventosVeiculosTemp_.ValorCampo(f));
    cdsEventosVeiculos_.Gravar();
  }
  cdsEventosVeiculos_.Primeiro();
  modeloEventos_->Recarregar();
  modeloEventos_->ConfigurarColunas(*grdEventos);
  // Set after ConfigurarColunas, which lays out the columns from their definitions and would
  // otherwise have the last word on the mark's width.
  grdEventos->setColumnWidth(0, 22);
  RepintarEventos();
}

// Deletes without moving on, relying on Excluir to leave the cursor on the following row; calling
// Proximo as well would skip that row. The grid is left for the caller to rebuild.
void TfrmRelatorioEstatisticoAVL::RemoverEventosVeiculo(int32_t veiculo) {
  auto& t = cdsEventosVeiculosTemp_;
  t.Primeiro();
  while (!t.Eof()) {
    if (t.ValorCampo("CODIGO_VEICULO").ComoInteiro() == veiculo)
      t.Excluir();
    else
      t.Proximo();
  }
}

// Queries each selected vehicle again for the current period and then rebuilds the grid. If a
// query throws, the rebuild is not reached and the grid keeps its earlier rows.
void TfrmRelatorioEstatisticoAVL::RecarregarEventos() {
  GuardarPeriodo();
  const auto itens = Moldura->Selecao().Itens();
  Moldura->grdVeiculos->setEnabled(false);
  // The vehicle grid is disabled while the queries run, and the destructor enables it again on
  // each way out, the early return and an exception included.
  struct Restaurar {
    QTableView* g;
    ~Restaurar() { g->setEnabled(true); }
  } restaurar{Moldura->grdVeiculos};
  if (itens.empty()) {
    { relatorios::TLimpezaLocais esvaziar{&cdsEventosVeiculos_}; }
    modeloEventos_->Recarregar();
    RepintarEventos();
    return;
  }
  TfrmAguarde aguarde(this);
  aguarde.Mostrar(static_cast<int>(itens.size()));
  // Closes the wait window even when a query throws. Declared after aguarde, so it is destroyed
  // first, while the window it refers to still exists.
  struct Fechar {
    TfrmAguarde& a;
    ~Fechar() { a.Fechar(); }
  } fechar{aguarde};
  { relatorios::TLimpezaLocais esvaziar{&cdsEventosVeiculosTemp_}; }
  const int n = static_cast<int>(itens.size());
  for (int i = 0; i < n; ++i) {
    aguarde.SetMensagem(QString("Carregando Eventos do Veículo: %1 de %2").arg(i + 1).arg(n));
    aguarde.Incrementar();
    CarregarEventosVeiculo(itens[i].CodigoOperacao, itens[i].CodigoVeiculo, itens[i].CodigoDispositivo);
  }
  MontarGradeEventos();
}

// Ticks are worked out at paint time, so a change of choice needs a repaint and no model reload.
// The viewport is the part of a scrolling view that shows the cells.
void TfrmRelatorioEstatisticoAVL::RepintarEventos() { grdEventos->viewport()->update(); }

void TfrmRelatorioEstatisticoAVL::grdEventosCellClick(int linha, int coluna) {
  if (cdsEventosVeiculos_.Vazia()) {
    Mensagem("É obrigatório selecionar pelo menos um veículo!", this);
    return;
  }
  if (coluna != 0 || linha < 0 || linha >= cdsEventosVeiculos_.QuantidadeRegistros()) return;
  cdsEventosVeiculos_.IrParaRegistro(linha + 1);
  // Both sides are compared in the same numeric form, so a line "04" finds an entry stored as "4".
  const std::string id = IdentificadorNumerico(cdsEventosVeiculos_.ValorCampo("IDENTIFICADOR").ComoTexto());
  auto& s = cdsEventosSelecionados_;
  bool removido = false;
  for (s.Primeiro(); !s.Eof(); s.Proximo())
    if (IdentificadorNumerico(s.ValorCampo("IDENTIFICADOR").ComoTexto()) == id) {
      // The loop ends right after the deletion, so the cursor is not advanced over a row that has
      // just gone.
      s.Excluir();
      removido = true;
      break;
    }
  if (!removido) {
    s.Acrescentar();
    s.DefinirValor("IDENTIFICADOR", id);
    s.DefinirValor("DESCRICAO", cdsEventosVeiculos_.ValorCampo("DESCRICAO"));
    s.Gravar();
  }
  RepintarEventos();
}

// The mark's header is a switch too: with any event chosen it drops the whole choice, including
// events not listed now; with none chosen it takes each listed one.
void TfrmRelatorioEstatisticoAVL::grdEventosTitleClick(int coluna) {
  if (modeloEventos_->Campo(coluna) != "SELECIONADO") return;
  // Read before the table is emptied on the next line; afterwards it would be true every time and
  // the header could never clear the choice.
  const bool nenhum = cdsEventosSelecionados_.Vazia();
  { relatorios::TLimpezaLocais esvaziar{&cdsEventosSelecionados_}; }
  if (nenhum)
    for (cdsEventosVeiculos_.Primeiro(); !cdsEventosVeiculos_.Eof(); cdsEventosVeiculos_.Proximo()) {
      cdsEventosSelecionados_.Acrescentar();
      cdsEventosSelecionados_.DefinirValor(
          "IDENTIFICADOR", IdentificadorNumerico(cdsEventosVeiculos_.ValorCampo("IDENTIFICADOR").ComoTexto()));
      cdsEventosSelecionados_.DefinirValor("DESCRICAO", cdsEventosVeiculos_.ValorCampo("DESCRICAO"));
      cdsEventosSelecionados_.Gravar();
    }
  RepintarEventos();
}

// Checks the selection and the interval, sends one request entry per vehicle, lets montagem_ turn
// the answer into tables, and prints them with the template of the variant. An early return leaves
// fim24_ false.
void TfrmRelatorioEstatisticoAVL::btnImprimirClick() {
  fim24_ = false;
  GuardarPeriodo();
  const auto itens = Moldura->Selecao().Itens();
  if (itens.empty()) {
    Mensagem("É obrigatório selecionar pelo menos um veículo!", this);
    return;
  }
  const TVarianteEstatisticoAVL variante = Variante();
  if (variante == TVarianteEstatisticoAVL::Analitico) {
    const auto di = LerEdit(edtPeriodoDataIni), df = LerEdit(edtPeriodoDataFim);
    // The difference of the dates is one less than the days they cover: the 1st to the 10th is 9
    // and passes, the 1st to the 11th is 10 and is refused.
    if (di && df && *df - *di >= 10) {
      Mensagem("Intervalo de data máximo de 10 dias!", this);
      edtPeriodoDataFim->setFocus();
      return;
    }
  }
  // Emptied before the request, so the rows of an earlier print cannot mix with the new answer.
  montagem_.Esvaziar();
  // An end hour of 24 prints as the chosen day's " 24:00".
  fim24_ = periodo_.HoraFinal == 24;
  dataFimEscolhida_ = periodo_.DataFinal;
  const relatorios::TPeriodo p = PeriodoRequisicao();
  const int32_t escolhida = Moldura->OperacaoEscolhida();
  std::unique_ptr<sdb::ListaEstatisticos> resposta;
  {
    // Lives in this block alone, so it is gone before the report or the message about missing data
    // is shown. The answer is declared outside because it is tested after the block.
    relatorios::TExecucaoImpressao execucao(this, 10);
    sdb::ListaVeiculosEstatistico lista;
    const int n = static_cast<int>(itens.size());
    for (int i = 0; i < n; ++i) {
      execucao.Veiculo(i + 1, n);
      const auto& s = itens[i];
      auto v = std::make_unique<sdb::TVeiculosEstatistico>();
      v->CodigoVeiculo = s.CodigoVeiculo;
      v->Descricao = s.Descricao;
      v->Placa = s.Placa;
      v->Identificador = s.Identificador;
      v->CodigoDispositivo = s.CodigoDispositivo;
      // Under "TODAS" each vehicle keeps its row's operation.
      const int32_t operacao = escolhida != 0 ? escolhida : s.CodigoOperacao;
      // The class declares a CodigoOperacao that hides the one of its base TVeiculos. Both are
      // filled, so code reading either field finds the same operation.
      v->TVeiculosEstatistico::CodigoOperacao = operacao;
      v->TVeiculos::CodigoOperacao = operacao;
      v->DataHoraInicio = p.Inicio;
      v->DataHoraFim = p.Fim;
      v->Sintetico = variante != TVarianteEstatisticoAVL::Analitico;
      lista.Add(std::move(v));
    }
    // The two synthetic variants send the same request; what separates them is the assembling by
    // Montar and the template.
    resposta = variante == TVarianteEstatisticoAVL::Analitico
                   ? dm_.ServidorRelatorio().MontarRelatorioEstatisticoAnalitico(&lista)
                   : dm_.ServidorRelatorio().MontarRelatorioEstatisticoSintetico(&lista, false);
    std::set<std::string> escolhidos;
    for (cdsEventosSelecionados_.Primeiro(); !cdsEventosSelecionados_.Eof(); cdsEventosSelecionados_.Proximo())
      escolhidos.insert(cdsEventosSelecionados_.ValorCampo("IDENTIFICADOR").ComoTexto());
    const std::string ordenacao = cbxOrdenacaoCombo->currentData().toString().toStdString();
    if (!resposta || !montagem_.Montar(*resposta, variante, escolhidos, ordenacao,
                                       [this](const std::string& m) { Mensagem(QString::fromStdString(m), this); })) {
      // An answer that Montar rejects is dropped, so it ends like no answer at all in the single
      // test after the block.
      resposta.reset();
    }
  }
  Moldura->Repintar();
  if (!resposta) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  montagem_.cdsVeiculos.Primeiro();
  if (variante == TVarianteEstatisticoAVL::Analitico)
    ImprimirAnalitico();
  else
    ImprimirSintetico(variante == TVarianteEstatisticoAVL::SinteticoPorEventos);
}

// Passes the assembled tables to the general overload. The braces fill TTabelasSintetico by
// position, so their order must follow its fields.
std::unique_ptr<TRelatorioBandas> TfrmRelatorioEstatisticoAVL::ModeloSintetico(TMontagemEstatisticoAVL& m,
                                                                               bool porEventos) {
  return ModeloSintetico("TfrmRelatorioEstatisticoAVL",
                         porEventos ? "pprEstatisticoSinteticoPorEventos" : "pprEstatisticoSintetico",
                         {m.cdsVeiculos, m.cdsEstatisticos, m.cdsEventos, m.cdsExcessos, m.cdsFaixaGiroMotor,
                          m.cdsFaixaVelocidade, m.cdsFaixaHorarioMov},
                         porEventos);
}

// Loads the template, binds the tables and registers the handlers that write texts and charts,
// using nothing of the window's state. The handlers hold the tables' addresses, so the tables must
// outlive the returned report.
std::unique_ptr<TRelatorioBandas> TfrmRelatorioEstatisticoAVL::ModeloSintetico(const char* janela, const char* modelo,
                                                                               TTabelasSintetico m, bool porEventos) {
  auto rel = TRelatorioBandas::DoRecurso(janela, modelo);
  rel->VincularPipeline("pplRelatorioVeiculos", m.cdsVeiculos);
  rel->VincularPipeline("pplEstatisticos", m.cdsEstatisticos);
  if (!porEventos) {
    rel->VincularPipeline("pplEventos", m.cdsEventos);
    rel->VincularPipeline("pplExcessos", m.cdsExcessos);
  }

  // The texts of the durations, speeds, counts and shares, read from the row being printed.
  using TFormatador = std::function<std::string(double)>;
  const TFormatador duracao = [](double v) { return TMontagemEstatisticoAVL::TextoDuracao(v); };
  const TFormatador duracaoEventos = [](double v) { return TMontagemEstatisticoAVL::TextoDuracao(v, true); };
  const TFormatador velocidade = [porEventos](double v) {
    return TMontagemEstatisticoAVL::TextoVelocidade(v, porEventos);
  };
  const TFormatador vezes = [](double v) {
    // TextoVezes takes a text, so the count is first written without decimals: 3.0 goes in as "3".
    return TMontagemEstatisticoAVL::TextoVezes(plataforma::FormatFloat("0", v));
  };
  const TFormatador eficiencia = [](double v) { return TMontagemEstatisticoAVL::TextoPercentualEficiencia(v); };
  const TFormatador percentualTempo = [](double v) { return TMontagemEstatisticoAVL::TextoPercentualTempo(v); };
  const TFormatador percentual = [](double v) { return TMontagemEstatisticoAVL::TextoPercentual(v); };
  const TFormatador decimal = [](double v) { return TMontagemEstatisticoAVL::TextoDecimal(v); };
  // Each handler is named after its table and field: "Formatar.Estatistico.PFV".
  struct TTexto {
    const char* prefixo;
    tabelas::Tabela* tabela;
    const char* campo;
    TFormatador formato;
  };
  // One entry per printed field: handler prefix, table, field and text function. A further field
  // needs an entry here and a handler of the matching name in the template.
  std::vector<TTexto> textos;
  const char* const kDuracoes[] = {"TEMPOTOTAL_MOVIMENTO", "TEMPOTOTAL_MOTORLIGADO", "TEMPOTOTAL_PARADOPERIODO",
                                   "ANALISEFAIXAVERDE", "DENTROFAIXAVERDE"};
  for (const char* f : kDuracoes)
    textos.push_back({"Estatistico", &m.cdsEstatisticos, f, porEventos ? duracaoEventos : duracao});
  for (const char* f : {"VELOCIDADEMAXIMA", "VELOCIDADEMEDIA"})
    textos.push_back({"Estatistico", &m.cdsEstatisticos, f, velocidade});
  if (!porEventos) {
    for (const char* f : {"NUMEROFRENAGEM", "NUMERO_PARKING"})
      textos.push_back({"Estatistico", &m.cdsEstatisticos, f, vezes});
    for (const char* f : {"PFV", "PFO"}) textos.push_back({"Estatistico", &m.cdsEstatisticos, f, eficiencia});
    for (const char* f : {"PERCENTUAL_MOVIMENTO", "PERCENTUAL_PARADO", "PERCENTUAL_HORIMETRO"})
      textos.push_back({"Estatistico", &m.cdsEstatisticos, f, percentualTempo});
    textos.push_back({"Estatistico", &m.cdsEstatisticos, "PONTUACAO", decimal});
    textos.push_back({"Sensor", &m.cdsEventos, "TEMPOTOTAL", duracaoEventos});
    textos.push_back({"Sensor", &m.cdsEventos, "TOTAL", vezes});
    for (const char* f : {"PERMITIDO", "REGISTRADO", "EXCEDIDO"})
      textos.push_back({"Excesso", &m.cdsExcessos, f, duracaoEventos});
    textos.push_back({"Excesso", &m.cdsExcessos, "TOTAL", vezes});
    textos.push_back({"Excesso", &m.cdsExcessos, "PERCENTUAL", percentual});
    textos.push_back({"Excesso", &m.cdsExcessos, "DESCONTO", decimal});
  }
  // Each handler takes its own copy of the entry, because textos is gone when the report prints.
  // The field is read at that moment, from the table's current row.
  for (const TTexto& t : textos)
    rel->Registrar(QString("Formatar.%1.%2").arg(t.prefixo, t.campo), [t](TEvento& e) {
      // The placeholder excess row of a detail without events prints blank.
      const auto& v = t.tabela->ValorCampo(t.campo);
      e.Texto = v.Nulo() ? QString() : QString::fromStdString(t.formato(v.ComoDecimal()));
    });
  if (!porEventos) {
    // The handlers outlive this call: they keep the tables by address.
    tabelas::Tabela* estatisticos = &m.cdsEstatisticos;
    // Makes the handler of a two-slice chart for one field of the statistics row. A null share is
    // read as 0.
    auto pizza = [estatisticos](const char* campo) {
      return [estatisticos, campo](TEvento& e) {
        const auto [a, b] = TMontagemEstatisticoAVL::FatiasEficiencia(Decimal(*estatisticos, campo));
        e.Pontos = {{"% Eficiência", a, QColor(0x80, 0x80, 0x80)}, {"% Ineficiência", b, QColor(200, 200, 200)}};
      };
    };
    rel->Registrar("chrtEficienciaMotoristaPrint", pizza("PFV"));
    rel->Registrar("chrtEficienciaOperacaoPrint", pizza("PFO"));
    // One silver bar per band of the row being printed, its height the band's share of the time.
    using TRotulo = std::function<QString(const tabelas::Tabela&)>;
    // Makes a chart handler for one band table. It runs for the statistics row being printed,
    // keeps the bands of that row's code, and turns their times into shares of their own total.
    auto barras = [estatisticos](tabelas::Tabela& tabela, TRotulo rotulo) {
      return [estatisticos, f = &tabela, rotulo](TEvento& e) {
        tabelas::Tabela& faixas = *f;
        // The same handler serves each printed row, so the previous row's bars have to go first.
        e.Pontos.clear();
        const int64_t codigo = estatisticos->ValorCampo("CODIGO").ComoInteiro();
        // Rows of different results may share a code (the driver statistics gather one answer
        // per request): where both tables carry the result, the bands are the row's own result's.
        const bool porResultado = estatisticos->IndiceCampo("PK") >= 0 && faixas.IndiceCampo("PK") >= 0;
        const int64_t pk = porResultado ? estatisticos->ValorCampo("PK").ComoInteiro() : 0;
        double total = 0;
        std::vector<std::pair<QString, double>> b;
        // The scan moves the band table's cursor. That disturbs nothing printed here, since the
        // three band tables are bound to no pipeline of this report.
        for (faixas.Primeiro(); !faixas.Eof(); faixas.Proximo()) {
          if (faixas.ValorCampo("CODIGOESTATISTICO").ComoInteiro() != codigo) continue;
          // Without a PK in both tables r is null and the code alone decides. A band whose own PK
          // is null is kept as well.
          if (const auto& r = porResultado ? faixas.ValorCampo("PK") : tabelas::Valor();
              !r.Nulo() && r.ComoInteiro() != pk)
            continue;
          b.emplace_back(rotulo(faixas), Decimal(faixas, "TEMPO"));
          total += b.back().second;
        }
        // A second pass, because the shares need the finished total: times of 1 and 3 give 25 and
        // 75. With a total of 0 the bars are 0, which avoids the division.
        for (const auto& [texto, tempo] : b)
          e.Pontos.push_back(
              {texto, total > 0 ? estatistica::Arredondar2Par(100 * tempo / total) : 0, QColor(192, 192, 192)});
      };
    };
    rel->Registrar("chrtMovimentacaoPrint", barras(m.cdsFaixaHorarioMov, [](const tabelas::Tabela& t) {
                     return QString::fromStdString(
                         TMontagemEstatisticoAVL::RotuloFaixaHorario(Decimal(t, "MINIMO"), Decimal(t, "MAXIMO")));
                   }));
    rel->Registrar("chrtVelocidadePrint", barras(m.cdsFaixaVelocidade, [](const tabelas::Tabela& t) {
                     return QString::fromStdString(TMontagemEstatisticoAVL::RotuloFaixaVelocidade(
                         static_cast<int>(t.ValorCampo("MINIMO").ComoInteiro()),
                         static_cast<int>(t.ValorCampo("MAXIMO").ComoInteiro())));
                   }));
    rel->Registrar("chrtGiroMotorPrint", barras(m.cdsFaixaGiroMotor, [](const tabelas::Tabela& t) {
                     return QString::fromStdString(TMontagemEstatisticoAVL::RotuloFaixaGiro(
                         static_cast<int>(t.ValorCampo("MINIMO").ComoInteiro()),
                         static_cast<int>(t.ValorCampo("MAXIMO").ComoInteiro())));
                   }));
  }
  return rel;
}

void TfrmRelatorioEstatisticoAVL::ImprimirSintetico(bool porEventos) {
  auto& m = montagem_;
  auto rel = ModeloSintetico(m, porEventos);
  // The handlers are stored inside the report, so they take a plain pointer to it and not the
  // owner. It stays valid because rel lives until the presentation has returned.
  TRelatorioBandas* r = rel.get();
  // The request's end is then 00:00 of the next day. For an end on the 10th at 24 the heading
  // shows the 10th with 24:00, and not the 11th.
  rel->Registrar("ppDBText28GetText", [this](TEvento& e) {
    if (fim24_) e.Texto = QString::fromStdString(TextoData(dataFimEscolhida_) + " 24:00");
  });

  if (porEventos) {
    // One title block per page, over the page's first vehicle; the lines shaded by the window's
    // counter, which goes on across runs.
    titulosEventos_.clear();
    for (int i = 1; i <= m.cdsEstatisticos.QuantidadeRegistros(); ++i) {
      m.cdsEstatisticos.IrParaRegistro(i);
      const int64_t veiculo = m.cdsEstatisticos.ValorCampo("CODIGOVEICULO").ComoInteiro();
      // The titles come from the vehicle's first statistics row; later rows of the same vehicle
      // are passed over.
      if (titulosEventos_.count(veiculo)) continue;
      auto& t = titulosEventos_[veiculo];
      for (int n = 1; n <= kColunasEventosAVL; ++n)
        t.push_back(m.cdsEstatisticos.ValorCampo("EVENTO_" + std::to_string(n) + "_DESCRICAO").ComoTexto());
    }
    rel->Registrar("pprEstatisticoSinteticoPorEventosBeforePrint", [this, r](TEvento&) {
      // Reset at the start of each print run, or a second run could find page 1 already marked and
      // leave out its titles.
      paginaTitulos_ = 0;
      logoPorEventos_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); });
    });
    rel->Registrar("ppGroupHeaderBand1BeforePrint", [this](TEvento& e) {
      // The header band comes up once for each vehicle. The first on page 1 meets 0 and is shown;
      // the next on that page meets 1 and is hidden, until the page number changes.
      e.Visivel = e.Pagina != paginaTitulos_;
      paginaTitulos_ = e.Pagina;
    });
    // Registers a handler for both title lines of each template column. The loop variables are
    // captured by value, so each handler keeps its own column and line.
    for (int n = 1; n <= kColunasPorEventos; ++n)
      for (int l = 1; l <= 2; ++l)
        rel->Registrar(QString("TituloEvento%1_%2GetText").arg(n).arg(l), [this, r, n, l](TEvento& e) {
          const auto t = titulosEventos_.find(r->Campo("pplRelatorioVeiculos", "CODIGO").toLongLong());
          std::string texto;
          // The template has one column more than the titles gathered. That column, like a vehicle
          // without statistics, gets a blank text, so the template's own text does not show.
          if (t != titulosEventos_.end() && n <= static_cast<int>(t->second.size())) {
            const auto partes = TMontagemEstatisticoAVL::SplitarLabels(t->second[static_cast<size_t>(n - 1)]);
            texto = l == 1 ? partes.first : partes.second;
          }
          e.Texto = QString::fromStdString(texto);
        });
    rel->Registrar("ppRegion1Print", [this](TEvento& e) {
      ++contadorLinhas_;
      e.Cor = contadorLinhas_ % 2 == 1 ? QColor(192, 192, 192) : QColor(Qt::white);
    });
  } else {
    rel->Registrar("pprEstatisticoSinteticoBeforePrint",
                   [this, r](TEvento&) { logoSintetico_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  }
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

// Turns the item rows, one per vehicle, day entry and description, into one row per description
// with the days side by side. It needs montagem_ filled, and walks the item table once for each
// vehicle.
void TfrmRelatorioEstatisticoAVL::MontarAnalitico() {
  auto& m = montagem_;
  { relatorios::TLimpezaLocais esvaziar{&cdsAnalitico_}; }
  // The vehicles in the order the ordering left them, each with its days (entries).
  std::vector<int64_t> veiculos;
  std::map<int64_t, std::tuple<std::string, std::string>> nomes;
  std::map<int64_t, TDateTime> inicioEntrada;
  for (m.cdsVeiculos.Primeiro(); !m.cdsVeiculos.Eof(); m.cdsVeiculos.Proximo()) {
    const int64_t v = m.cdsVeiculos.ValorCampo("CODIGO").ComoInteiro();
    // A vehicle has a row here for each of its entries. The list keeps the order of first
    // appearance, which the map, sorted by code, would lose.
    if (!nomes.count(v)) {
      veiculos.push_back(v);
      nomes[v] = {m.cdsVeiculos.ValorCampo("DESCRICAO").ComoTexto(),
                  m.cdsVeiculos.ValorCampo("IDENTIFICADOR").ComoTexto()};
    }
    // Recorded for each entry, outside the test above, because it gives the date over that entry's
    // column.
    inicioEntrada[m.cdsVeiculos.ValorCampo("PK").ComoInteiro()] = Decimal(m.cdsVeiculos, "DATAHORA_INICIO");
  }
  int linha = 0;
  for (const int64_t v : veiculos) {
    // Its day columns in the cells' order (the ordering value, then the day), at most 14.
    std::vector<int64_t> dias;
    std::map<std::pair<std::string, int64_t>, std::string> celulas;
    for (m.cdsMontaItens.Primeiro(); !m.cdsMontaItens.Eof(); m.cdsMontaItens.Proximo()) {
      if (m.cdsMontaItens.ValorCampo("CODIGO").ComoInteiro() != v) continue;
      const int64_t pk = m.cdsMontaItens.ValorCampo("PK").ComoInteiro();
      if (std::find(dias.begin(), dias.end(), pk) == dias.end()) dias.push_back(pk);
      // Keyed by description and entry, so the description rows below can look up their cells in
      // any order. If a pair comes twice, the later value stays.
      celulas[{m.cdsMontaItens.ValorCampo("DESCRICAO").ComoTexto(), pk}] =
          m.cdsMontaItens.ValorCampo("GERAL").ComoTexto();
    }
    // cdsAnalitico_ has no fields beyond DIA_14 and VALOR_14, so further entries are left out.
    if (dias.size() > static_cast<size_t>(kDiasAnalitico)) dias.resize(kDiasAnalitico);
    for (int i = 1; i <= m.cdsDescricao.QuantidadeRegistros(); ++i) {
      m.cdsDescricao.IrParaRegistro(i);
      if (m.cdsDescricao.ValorCampo("CODIGO").ComoInteiro() != v) continue;
      const std::string rotulo = m.cdsDescricao.ValorCampo("DESCRICAO").ComoTexto();
      cdsAnalitico_.Acrescentar();
      // Counts on across the vehicles, so the number is unique in the whole table.
      cdsAnalitico_.DefinirValor("LINHA", ++linha);
      cdsAnalitico_.DefinirValor("CODIGO", v);
      cdsAnalitico_.DefinirValor("VEICULO", std::get<0>(nomes[v]));
      cdsAnalitico_.DefinirValor("IDENTIFICADOR", std::get<1>(nomes[v]));
      cdsAnalitico_.DefinirValor("DESCRICAO", rotulo);
      // Entry 0 goes to DIA_1 and VALOR_1. The date is written even when the description has no
      // value that day, so the column keeps its heading while the cell stays unset; columns past
      // the last entry stay unset in both fields.
      for (size_t d = 0; d < dias.size(); ++d) {
        const std::string n = std::to_string(d + 1);
        cdsAnalitico_.DefinirValor("DIA_" + n, TextoData(inicioEntrada[dias[d]]));
        const auto c = celulas.find({rotulo, dias[d]});
        if (c != celulas.end()) cdsAnalitico_.DefinirValor("VALOR_" + n, c->second);
      }
      cdsAnalitico_.Gravar();
    }
  }
  cdsAnalitico_.Primeiro();
}

// The table is rebuilt before it is bound, since the analytic template prints from cdsAnalitico_
// and not from the tables of montagem_.
void TfrmRelatorioEstatisticoAVL::ImprimirAnalitico() {
  MontarAnalitico();
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioEstatisticoAVL", "pprEstatisticoAnalitico");
  rel->VincularPipeline("pplAnalitico", cdsAnalitico_);
  TRelatorioBandas* r = rel.get();
  rel->Registrar("pprEstatisticoAnaliticoBeforePrint",
                 [this, r](TEvento&) { logoAnalitico_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  rel->Registrar("ppDBText24GetText", [](TEvento& e) { e.Texto += " :"; });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
