/*
 * Lets the operator choose routes from a day or a date range and prints a banded report of the
 * ones marked. CarregarRotas fills the grid table and the vehicle table from two queries, and a
 * click on the first grid column adds the route to cdsRotas_ or takes it out, so that table is the
 * selection itself. btnImprimirClick then walks cdsRotas_, has rt::MontarRota split and measure
 * each route's records, stores the outcome in four local tables and binds them to the report. A
 * new period or route type empties the selection, while a text search leaves it as it is.
 */
#include "cliente/relatorios/operacionais/unRelatorioRotasTabDinamica.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <optional>
#include <vector>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/uRotasTabDinamica.h"
#include "cliente/relatorios/operacionais/uTextosVisitas.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/formatos.h"

namespace cliente {

namespace rt = rotastabdinamica;
using tabelas::TipoCampo;
using tabelas::Valor;
using visitas::Cortado;

namespace {

// Reads the current record. Null and empty text come out the same here, and the two numeric
// readers below likewise turn null into 0, so a caller that must tell them apart tests Nulo()
// first, as is done for DATAHORA and FATORCALIBRAGEM.
std::string Texto(const tabelas::Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}
int64_t Inteiro(const tabelas::Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : v.ComoInteiro();
}
double Decimal(const tabelas::Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : v.ComoDecimal();
}
std::string Texto(const QLineEdit* e) { return e->text().trimmed().toStdString(); }

// Builds one grid column definition. Date columns get a day-to-minute format, so seconds are not
// displayed even when the value holds them.
tabelas::DefCampo Coluna(const char* nome, TipoCampo tipo, int32_t tamanho, const char* rotulo, int32_t largura) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Tamanho = tamanho;
  c.Rotulo = rotulo;
  c.Largura = largura;
  if (tipo == TipoCampo::DataHora) c.Formato = "dd/mm/yyyy hh:nn";
  return c;
}

// A date and a time typed in two edits, or nothing when either does not convert.
std::optional<TDateTime> DataHora(const QLineEdit* data, const QLineEdit* hora) {
  // The date is a count of days and the time a fraction of one, so adding them gives the moment:
  // 18:00 adds 0.75 to the day. Both are read before the test, and a single bad one voids the
  // pair.
  const auto d = relatorios::LerData(Texto(data));
  const auto h = relatorios::LerHora(Texto(hora));
  if (!d || !h) return std::nullopt;
  return *d + *h;
}

// Works between the current record of one table and the record being written in the other, so it
// belongs between Acrescentar or Editar and Gravar. A null source writes nothing, which leaves a
// newly appended field unset instead of holding 0 or empty text.
void Copiar(tabelas::Tabela& de, const char* campoDe, tabelas::Tabela& para, const char* campoPara) {
  const Valor& v = de.ValorCampo(campoDe);
  if (!v.Nulo()) para.DefinirValor(campoPara, v);
}

}  // namespace

// The order matters: the local tables must exist before the model that reads them, the model
// before the first load, which calls Recarregar on it, and the signals are connected last so that
// setting the initial state triggers no handler.
TfrmRelatorioRotasTabDinamica::TfrmRelatorioRotasTabDinamica(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioRotasTabDinamica"), dm_(dm) {
  setWindowTitle("Rotas");
  resize(800, 440);
  auto* raiz = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  const QString hoje = QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy", plataforma::Agora()));
  crbNoDia = new QRadioButton("No dia de :", this);
  crbNoDia->setObjectName("crbNoDia");
  // In these masks the part after the semicolon is Qt's blank character, a space, so positions not
  // typed come back as spaces. Texto only trims the ends; LerData and LerHora decide whether the
  // rest is a valid value.
  edtDiaDataIni = relatorios::NovoCampoMascara(this, "edtDiaDataIni", "99/99/9999; ", hoje);
  edtNoDiaHoraIni = relatorios::NovoCampoMascara(this, "edtNoDiaHoraIni", "99:99; ", "00:00");
  edtNoDiaHoraFim = relatorios::NovoCampoMascara(this, "edtNoDiaHoraFim", "99:99; ", "23:59");
  g->addWidget(crbNoDia, 0, 0);
  g->addWidget(edtDiaDataIni, 0, 1);
  g->addWidget(edtNoDiaHoraIni, 0, 2);
  g->addWidget(new QLabel("às", this), 0, 3);
  g->addWidget(edtNoDiaHoraFim, 0, 4);
  crbPeriodoDatas = new QRadioButton("No período de :", this);
  crbPeriodoDatas->setObjectName("crbPeriodoDatas");
  edtPeriodoDataIni = relatorios::NovoCampoMascara(this, "edtPeriodoDataIni", "99/99/9999; ", hoje);
  edtPeriodoHoraIni = relatorios::NovoCampoMascara(this, "edtPeriodoHoraIni", "99:99; ", "00:00");
  edtPeriodoDataFim = relatorios::NovoCampoMascara(this, "edtPeriodoDataFim", "99/99/9999; ", hoje);
  edtPeriodoHoraFim = relatorios::NovoCampoMascara(this, "edtPeriodoHoraFim", "99:99; ", "23:59");
  g->addWidget(crbPeriodoDatas, 1, 0);
  g->addWidget(edtPeriodoDataIni, 1, 1);
  g->addWidget(edtPeriodoHoraIni, 1, 2);
  g->addWidget(new QLabel("até", this), 1, 3);
  g->addWidget(edtPeriodoDataFim, 1, 4);
  g->addWidget(edtPeriodoHoraFim, 1, 5);
  btnAplicarFiltro = new QPushButton("Aplicar", this);
  btnAplicarFiltro->setObjectName("btnAplicarFiltro");
  g->addWidget(btnAplicarFiltro, 1, 6);
  raiz->addLayout(g);
  auto* filtros = new QHBoxLayout;
  filtros->addWidget(new QLabel("Tipo : ", this));
  cbxTipoRota = new QComboBox(this);
  cbxTipoRota->setObjectName("cbxTipoRota");
  cbxTipoRota->addItems({"Finalizados", "Ativos", "Pendentes", "Todos"});
  filtros->addWidget(cbxTipoRota);
  edtBuscaRotas = new QLineEdit(this);
  edtBuscaRotas->setObjectName("edtBuscaRotas");
  btnFiltrarRotas = new QPushButton("Filtrar Rotas", this);
  btnFiltrarRotas->setObjectName("btnFiltrarRotas");
  filtros->addWidget(edtBuscaRotas, 1);
  filtros->addWidget(btnFiltrarRotas);
  raiz->addLayout(filtros);
  // The check mark is not stored in the grid's data. The grid asks Marcada for the row, which
  // looks the route up in cdsRotas_; the SELECIONADO field is loaded as "F" and is not updated by
  // a click.
  grdRotas = relatorios::NovaGradeMarcacao(this, [this](int linha) { return Marcada(linha); });
  grdRotas->setObjectName("grdRotas");
  raiz->addWidget(grdRotas, 1);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz, "Visualizar");

  // SELECIONADO has to stay the first field: the click handler accepts column 0 only, and the
  // narrow width set further down is also given by position. The later fields without a label are
  // carried along for the filter and for the copy made when a route is marked.
  cdsRotasGrid_.CriarLocal({Coluna("SELECIONADO", TipoCampo::Texto, 1, "   ", 3),
                            Coluna("DATA_ATIVACAO", TipoCampo::DataHora, 0, "Data Ativação", 110),
                            Coluna("SETOR", TipoCampo::Texto, 64, "Setor", 200),
                            Coluna("VEICULO_IDENTIFICADOR", TipoCampo::Texto, 150, "Veículo", 120),
                            Coluna("DATAHORA_FINALIZACAO", TipoCampo::DataHora, 0, "Data Finalização", 110),
                            Coluna("DATAHORA_PREVISTA", TipoCampo::DataHora, 0, "Data Prevista", 110),
                            Coluna("CODIGO", TipoCampo::Inteiro, 0, "CODIGO", 0),
                            Coluna("EXECUCAO_PREVISTA_INI", TipoCampo::DataHora, 0, "", 0),
                            Coluna("EXECUCAO_PREVISTA_FIM", TipoCampo::DataHora, 0, "", 0),
                            Coluna("STATUS", TipoCampo::Texto, 3, "", 0),
                            Coluna("HODOMETRO", TipoCampo::Inteiro, 0, "", 0)});
  cdsRotasVeiculos_.CriarLocal({{"CODIGO", TipoCampo::Inteiro},
                                {"ATIVO", TipoCampo::Texto, 1},
                                {"CODIGO_ITINERARIO", TipoCampo::Inteiro},
                                {"SETOR", TipoCampo::Texto, 64},
                                {"IDENTIFICADOR", TipoCampo::Texto, 10},
                                {"DATA_HORA", TipoCampo::DataHora}});
  // One record per marked route. HODOMETRO_REL stays null until btnImprimirClick has computed it.
  cdsRotas_.CriarLocal({{"CODIGO", TipoCampo::Inteiro},
                        {"DATA_ATIVACAO", TipoCampo::DataHora},
                        {"DATAHORA_FINALIZACAO", TipoCampo::DataHora},
                        {"EXECUCAO_PREVISTA_INI", TipoCampo::DataHora},
                        {"EXECUCAO_PREVISTA_FIM", TipoCampo::DataHora},
                        {"HODOMETRO", TipoCampo::Inteiro},
                        {"DATAHORA_PREVISTA", TipoCampo::DataHora},
                        {"HODOMETRO_REL", TipoCampo::Decimal}});
  // Layout shared by the visited and the not visited records. CODIGO_REGISTRO is added to the
  // visited copy alone, so writing that field to cdsNaoVisitados_ would name a field it does not
  // have.
  const std::vector<tabelas::DefCampo> registro{{"CODIGO", TipoCampo::Inteiro},
                                                {"CODIGO_ITINERARIO", TipoCampo::Inteiro},
                                                {"LATITUDE", TipoCampo::Inteiro},
                                                {"LONGITUDE", TipoCampo::Inteiro},
                                                {"VALOR_RETORNO", TipoCampo::Texto, 250},
                                                {"TEXTO_EXIBICAO", TipoCampo::Texto, 250},
                                                {"TEXTO_RELATORIO", TipoCampo::Texto, 1024},
                                                {"TEXTO_DESCRICAO_RELATORIO", TipoCampo::Texto, 1024}};
  auto visitados = registro;
  visitados.push_back({"CODIGO_REGISTRO", TipoCampo::Inteiro});
  cdsVisitados_.CriarLocal(visitados);
  cdsNaoVisitados_.CriarLocal(registro);
  // DATA_HORA_PARCIAL is a plain number, not a date; the ppDBText16GetText handler turns it into
  // text at print time. The two HODOMETRO_CALC fields may stay null when no value could be
  // calculated.
  cdsAtividades_.CriarLocal({{"CODIGO", TipoCampo::Inteiro},
                             {"CODIGO_VEICULO", TipoCampo::Inteiro},
                             {"CODIGODISPOSITIVO", TipoCampo::Inteiro},
                             {"DATAHORA", TipoCampo::DataHora},
                             {"HODOMETRO", TipoCampo::Inteiro},
                             {"DESCRICAO", TipoCampo::Texto, 250},
                             {"DESCRICAO_ATIVIDADE", TipoCampo::Texto, 250},
                             {"CODIGO_REGISTRO", TipoCampo::Inteiro},
                             {"HODOMETRO_CALC", TipoCampo::Decimal},
                             {"HODOMETRO_CALC_PARCIAL", TipoCampo::Decimal},
                             {"DATA_HORA_PARCIAL", TipoCampo::Decimal},
                             {"HODOMETRO_PARCIAL", TipoCampo::Inteiro}});
  cdsForaOrdem_.CriarLocal({{"CODIGO_ITINERARIO", TipoCampo::Inteiro},
                            {"DESCRICAO", TipoCampo::Texto, 1024},
                            {"DATAHORA", TipoCampo::DataHora},
                            {"VALOR_RETORNO", TipoCampo::Texto, 250}});
  // These tables are working copies rebuilt from queries and clicks, so no record of changes is
  // kept for them.
  for (auto* t : {&cdsRotasGrid_, &cdsRotasVeiculos_, &cdsRotas_, &cdsVisitados_, &cdsNaoVisitados_, &cdsAtividades_,
                  &cdsForaOrdem_})
    t->DefinirRegistrarAlteracoes(false);
  cdsRotasVeiculos_.OrdenarPor("CODIGO_ITINERARIO");
  cdsRotas_.OrdenarPor("CODIGO");
  // The model works on cdsRotasGrid_ directly, so each change to its rows or filter has to be
  // followed by Recarregar for the grid to show it.
  modelo_ = std::make_unique<ModeloTabela>(cdsRotasGrid_);
  grdRotas->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdRotas);
  grdRotas->setColumnWidth(0, 22);

  // Opening: the day form, today from 00:00 to 23:59, the finished routes.
  crbNoDia->setChecked(true);
  // Called by hand because setChecked does not emit clicked, and the connection is made only
  // further down. Without it the fields of the date range would start enabled beside those of the
  // day.
  crbNoDiaClick();
  {
    const QSignalBlocker b(cbxTipoRota);
    cbxTipoRota->setCurrentIndex(0);
  }
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Runs within the constructor, so the window appears with its list already loaded. Query errors
  // are caught and reported inside, and the result is not needed here: the form still opens, with
  // an empty grid.
  CarregarRotas();
  QGuiApplication::restoreOverrideCursor();

  // Both buttons lead to the same handler, which reads the state of crbNoDia rather than which
  // button was clicked.
  for (auto* r : {crbNoDia, crbPeriodoDatas}) connect(r, &QRadioButton::clicked, this, [this] { crbNoDiaClick(); });
  connect(btnAplicarFiltro, &QPushButton::clicked, this, [this] { btnAplicarFiltroClick(); });
  // activated comes only from a choice by the user, and it comes even when the same item is picked
  // again. Picking the current type once more therefore also clears the marks.
  connect(cbxTipoRota, qOverload<int>(&QComboBox::activated), this, [this](int) { cbxTipoRotaChange(); });
  connect(btnFiltrarRotas, &QPushButton::clicked, this, [this] { btnFiltrarRotasClick(); });
  relatorios::BuscarAoTeclarEnter(
      edtBuscaRotas, [this] { btnFiltrarRotasClick(); }, grdRotas, [this] { return modelo_->rowCount(); });
  connect(grdRotas, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdRotasCellClick(i.row(), i.column()); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
}

// Members are destroyed before the base class deletes the child widgets, so the grid outlives
// modelo_ and the table behind it. Detaching the model first keeps the view from holding on to
// either.
TfrmRelatorioRotasTabDinamica::~TfrmRelatorioRotasTabDinamica() { grdRotas->setModel(nullptr); }

// Only the enabled state changes. The fields of the other form keep their text, so switching back
// finds the dates as they were typed.
void TfrmRelatorioRotasTabDinamica::crbNoDiaClick() {
  const bool dia = crbNoDia->isChecked();
  for (QWidget* w : {edtDiaDataIni, edtNoDiaHoraIni, edtNoDiaHoraFim}) w->setEnabled(dia);
  for (QWidget* w : {edtPeriodoDataIni, edtPeriodoHoraIni, edtPeriodoDataFim, edtPeriodoHoraFim}) w->setEnabled(!dia);
}

// View rows count from 0 and table records from 1, so row 0 is record 1. The result 0 stands for
// "no route": a row out of range, a missing field or a null code all give it, and the callers
// treat it as nothing to mark.
int32_t TfrmRelatorioRotasTabDinamica::CodigoNaLinha(int linha) const {
  const int c = cdsRotasGrid_.IndiceCampo("CODIGO");
  if (c < 0 || linha < 0 || linha >= cdsRotasGrid_.QuantidadeRegistros()) return 0;
  const Valor& v = cdsRotasGrid_.ValorNaLinha(linha + 1, c);
  return v.Nulo() ? 0 : static_cast<int32_t>(v.ComoInteiro());
}

// A linear search of the marked routes, repeated each time the grid asks about a row. It is also
// what keeps a code from entering cdsRotas_ twice, since the click handler adds one only when this
// returns false.
bool TfrmRelatorioRotasTabDinamica::Selecionada(int32_t codigo) const {
  const int c = cdsRotas_.IndiceCampo("CODIGO");
  for (int n = 1; n <= cdsRotas_.QuantidadeRegistros(); ++n)
    if (cdsRotas_.ValorNaLinha(n, c).ComoInteiro() == codigo) return true;
  return false;
}

bool TfrmRelatorioRotasTabDinamica::Marcada(int linha) const {
  const int32_t c = CodigoNaLinha(linha);
  return c != 0 && Selecionada(c);
}

// Returns false when a date does not convert or a query fails, having already told the user. It
// does not touch cdsRotas_, so a caller loading another period must empty the selection itself.
bool TfrmRelatorioRotasTabDinamica::CarregarRotas() {
  const bool dia = crbNoDia->isChecked();
  // In the day form both ends use the same date field and differ in the time: 10/03/2024 with
  // 00:00 and 23:59 runs from the start of that day to its last minute.
  const auto inicio = dia ? DataHora(edtDiaDataIni, edtNoDiaHoraIni) : DataHora(edtPeriodoDataIni, edtPeriodoHoraIni);
  const auto fim = dia ? DataHora(edtDiaDataIni, edtNoDiaHoraFim) : DataHora(edtPeriodoDataFim, edtPeriodoHoraFim);
  if (!inicio || !fim) {
    // The list stays as it was.
    Mensagem("A data ou a hora informada não é válida", this);
    return false;
  }
  // The element type is spelled out because the four widgets have different classes, and a bare
  // braced list could not deduce a common pointer type.
  for (QWidget* w : std::initializer_list<QWidget*>{grdRotas, cbxTipoRota, edtBuscaRotas, btnFiltrarRotas})
    w->setEnabled(false);
  bool ok = true;
  try {
    tabelas::Tabela rotas("Relatorios.Rotas.TodasRotasPeriodo", dm_.RemoteAdapterRelatorios());
    rotas.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    rotas.DefinirParametro("PERIODO_EXE_ROTA_INI", *inicio);
    rotas.DefinirParametro("PERIODO_EXE_ROTA_FIM", *fim);
    rotas.Abrir();
    // Both queries are opened before any local table is emptied. If either one throws on opening,
    // the catch below leaves the previous list in place.
    tabelas::Tabela veiculos("Relatorios.Rotas.TodasRotasPeriodo.Veiculos", dm_.RemoteAdapterRelatorios());
    veiculos.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    veiculos.DefinirParametro("PERIODO_EXE_ROTA_INI", *inicio);
    veiculos.DefinirParametro("PERIODO_EXE_ROTA_FIM", *fim);
    veiculos.Abrir();
    relatorios::EsvaziarLocal(cdsRotasGrid_);
    for (rotas.Primeiro(); !rotas.Eof(); rotas.Proximo()) {
      cdsRotasGrid_.Acrescentar();
      cdsRotasGrid_.DefinirValor("SELECIONADO", std::string("F"));
      Copiar(rotas, "CODIGO", cdsRotasGrid_, "CODIGO");
      Copiar(rotas, "DATAHORA_ATIVACAO", cdsRotasGrid_, "DATA_ATIVACAO");
      Copiar(rotas, "DATAHORA_FINALIZACAO", cdsRotasGrid_, "DATAHORA_FINALIZACAO");
      Copiar(rotas, "DATAHORA_PREVISTA", cdsRotasGrid_, "DATAHORA_PREVISTA");
      // Cut to the three characters the grid field declares.
      cdsRotasGrid_.DefinirValor("STATUS", Cortado(Texto(rotas, "STATUS"), 3));
      Copiar(rotas, "HODOMETRO", cdsRotasGrid_, "HODOMETRO");
      Copiar(rotas, "PERIODO_EXE_ROTA_INI", cdsRotasGrid_, "EXECUCAO_PREVISTA_INI");
      Copiar(rotas, "PERIODO_EXE_ROTA_FIM", cdsRotasGrid_, "EXECUCAO_PREVISTA_FIM");
      cdsRotasGrid_.Gravar();
    }
    relatorios::EsvaziarLocal(cdsRotasVeiculos_);
    cdsRotasVeiculos_.OrdenarPor("CODIGO_ITINERARIO");
    const int codigo = cdsRotasGrid_.IndiceCampo("CODIGO");
    for (veiculos.Primeiro(); !veiculos.Eof(); veiculos.Proximo()) {
      cdsRotasVeiculos_.Acrescentar();
      for (const char* c : {"CODIGO", "ATIVO", "CODIGO_ITINERARIO", "SETOR", "IDENTIFICADOR", "DATA_HORA"})
        Copiar(veiculos, c, cdsRotasVeiculos_, c);
      cdsRotasVeiculos_.Gravar();
      // The route's row shows the last vehicle listed for it.
      const int64_t rota = Inteiro(veiculos, "CODIGO_ITINERARIO");
      // Only the grid row is overwritten; cdsRotasVeiculos_ keeps all the vehicles. If route 7
      // comes with vehicle A and then B, the grid shows B while the report table holds both. A
      // vehicle whose route is not in the grid changes no row, and a route without vehicles keeps
      // its sector and vehicle columns unset.
      for (int n = 1; n <= cdsRotasGrid_.QuantidadeRegistros(); ++n)
        if (cdsRotasGrid_.ValorNaLinha(n, codigo).ComoInteiro() == rota) {
          cdsRotasGrid_.IrParaRegistro(n);
          cdsRotasGrid_.Editar();
          cdsRotasGrid_.DefinirValor("SETOR", Cortado(Texto(veiculos, "SETOR"), 64));
          cdsRotasGrid_.DefinirValor("VEICULO_IDENTIFICADOR", Cortado(Texto(veiculos, "IDENTIFICADOR"), 150));
          cdsRotasGrid_.Gravar();
          break;
        }
    }
    modelo_->Recarregar();
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioRotasTabDinamica.CarregarRotas", false);
    Mensagem(QString::fromStdString(std::string("Não foi possível carregar as rotas: ") + e.what()), this);
    ok = false;
  }
  // Placed after the catch so that the controls come back after a failed load as well as after a
  // good one.
  for (QWidget* w : std::initializer_list<QWidget*>{grdRotas, cbxTipoRota, edtBuscaRotas, btnFiltrarRotas})
    w->setEnabled(true);
  cdsRotasGrid_.Primeiro();
  AplicarFiltroStatus();
  return ok;
}

// Shows the routes of the type chosen in the combo and keeps its status in status_, which the text
// search reuses. The search text is left out here, so after a load or a change of type it applies
// again only when the search is run.
void TfrmRelatorioRotasTabDinamica::AplicarFiltroStatus() {
  status_ = rt::StatusDoTipo(cbxTipoRota->currentText().toStdString());
  cdsRotasGrid_.DefinirFiltrado(false);
  cdsRotasGrid_.DefinirFiltro(rt::FiltroRotas(status_, ""));
  // The filter is off while its expression is replaced, and goes back on only if there is a status
  // to test; an empty status means the rows are not restricted.
  cdsRotasGrid_.DefinirFiltrado(!status_.empty());
  modelo_->Recarregar();
  grdRotas->viewport()->update();
}

// The marks go before the reload. Otherwise routes from the earlier period would still be in
// cdsRotas_ and would be printed although the list no longer offers them.
void TfrmRelatorioRotasTabDinamica::btnAplicarFiltroClick() {
  relatorios::EsvaziarLocal(cdsRotas_);
  cdsRotas_.OrdenarPor("CODIGO");
  CarregarRotas();
}

// The rows are already loaded, so a change of type only needs the new filter, with no query. The
// marks are dropped because a marked route hidden by the new type would still be printed.
void TfrmRelatorioRotasTabDinamica::cbxTipoRotaChange() {
  relatorios::EsvaziarLocal(cdsRotas_);
  cdsRotas_.OrdenarPor("CODIGO");
  AplicarFiltroStatus();
}

// Combines the typed text with the status last applied. Unlike a change of type, it keeps the
// selection: a route marked under one search stays marked, and will be printed, even when the next
// search hides its row. This lets routes be gathered over several searches. With neither status
// nor text the filter is switched off.
void TfrmRelatorioRotasTabDinamica::btnFiltrarRotasClick() {
  const std::string busca = Texto(edtBuscaRotas);
  // The search text only ever reaches the filter quoted (CitarContem).
  const std::string filtro = rt::FiltroRotas(status_, busca);
  cdsRotasGrid_.DefinirFiltrado(false);
  cdsRotasGrid_.DefinirFiltro(filtro);
  cdsRotasGrid_.DefinirFiltrado(!filtro.empty());
  modelo_->Recarregar();
  grdRotas->viewport()->update();
}

void TfrmRelatorioRotasTabDinamica::grdRotasCellClick(int linha, int coluna) {
  if (coluna != 0 || linha < 0 || linha >= cdsRotasGrid_.QuantidadeRegistros()) return;
  const int32_t codigo = CodigoNaLinha(linha);
  if (codigo == 0) return;
  if (Selecionada(codigo)) {
    // Excluir removes the record the cursor is on, hence the walk with the cursor instead of by
    // record number. Leaving at once is enough because a code is present at most once, and it
    // avoids moving on from a record that is gone.
    for (cdsRotas_.Primeiro(); !cdsRotas_.Eof(); cdsRotas_.Proximo())
      if (Inteiro(cdsRotas_, "CODIGO") == codigo) {
        cdsRotas_.Excluir();
        break;
      }
  } else {
    // Copiar reads the current record, so the cursor has to be on the clicked row first: view row
    // 4 is record 5.
    cdsRotasGrid_.IrParaRegistro(linha + 1);
    cdsRotas_.Acrescentar();
    for (const char* c : {"CODIGO", "DATA_ATIVACAO", "DATAHORA_FINALIZACAO", "EXECUCAO_PREVISTA_INI",
                          "EXECUCAO_PREVISTA_FIM", "HODOMETRO"})
      Copiar(cdsRotasGrid_, c, cdsRotas_, c);
    // Kept out of the loop above because only the day is stored: 45000.75 becomes 45000. The null
    // test is needed since Decimal gives 0 for null, which would be written as a real date.
    if (!cdsRotasGrid_.ValorCampo("DATAHORA_PREVISTA").Nulo())
      cdsRotas_.DefinirValor("DATAHORA_PREVISTA", std::floor(Decimal(cdsRotasGrid_, "DATAHORA_PREVISTA")));
    cdsRotas_.Gravar();
  }
  grdRotas->viewport()->update();
}

// Gathers the data for all marked routes first and presents the report only if that succeeded and
// found something. The four result tables are emptied on entry so that a second print does not
// repeat rows; the selection is kept, so the same routes can be printed again.
void TfrmRelatorioRotasTabDinamica::btnImprimirClick() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  for (auto* t : {&cdsVisitados_, &cdsNaoVisitados_, &cdsAtividades_, &cdsForaOrdem_}) relatorios::EsvaziarLocal(*t);
  std::string erro;
  try {
    cdsRotas_.OrdenarPor("CODIGO");
    for (cdsRotas_.Primeiro(); !cdsRotas_.Eof(); cdsRotas_.Proximo()) {
      rt::TRota rota;
      rota.Codigo = static_cast<int32_t>(Inteiro(cdsRotas_, "CODIGO"));
      rota.DataAtivacao = Decimal(cdsRotas_, "DATA_ATIVACAO");
      rota.Hodometro = static_cast<int32_t>(Inteiro(cdsRotas_, "HODOMETRO"));
      // Optional hook, called with the route's code before its queries. It runs inside the try, so
      // a standard exception thrown by it ends the run like a failed query.
      if (AntesDaRota) AntesDaRota(rota.Codigo);
      tabelas::Tabela regs("Relatorios.Rotas.TabDinamica.Registro", dm_.RemoteAdapterRelatorios());
      regs.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      regs.DefinirParametro("CODIGO_ITINERARIO", rota.Codigo);
      regs.Abrir();
      std::vector<rt::TRegistro> registros;
      for (regs.Primeiro(); !regs.Eof(); regs.Proximo()) {
        rt::TRegistro g;
        g.Codigo = Inteiro(regs, "CODIGO");
        g.CodigoItinerario = static_cast<int32_t>(Inteiro(regs, "CODIGO_ITINERARIO"));
        g.Latitude = static_cast<int32_t>(Inteiro(regs, "LATITUDE"));
        g.Longitude = static_cast<int32_t>(Inteiro(regs, "LONGITUDE"));
        g.ValorRetorno = Texto(regs, "VALOR_RETORNO");
        g.TextoExibicao = Texto(regs, "TEXTO_EXIBICAO");
        g.TextoRelatorio = Texto(regs, "TEXTO_RELATORIO");
        g.TextoDescricaoRelatorio = Texto(regs, "TEXTO_DESCRICAO_RELATORIO");
        // Set only when there is a value; otherwise the field keeps the default given by TRegistro
        // instead of the 0 that Decimal would return.
        if (!regs.ValorCampo("DATAHORA").Nulo()) g.DataHora = Decimal(regs, "DATAHORA");
        g.CodigoRegistro = Inteiro(regs, "CODIGO_REGISTRO");
        g.RegistroMacro = static_cast<int32_t>(Inteiro(regs, "REGISTRO_MACRO"));
        registros.push_back(std::move(g));
      }
      // MontarRota receives the records in query order and asks for the macros of a record through
      // this function, so it needs no connection of its own. Each request is a separate query, and
      // an error in it passes up through MontarRota to the catch below.
      const rt::TRelatorioRota r = rt::MontarRota(rota, registros, [this](int64_t registro) {
        tabelas::Tabela m("Relatorios.Rotas.RegistroMacros", dm_.RemoteAdapterRelatorios());
        m.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
        m.DefinirParametro("CODIGO_REGISTRO", registro);
        m.Abrir();
        std::vector<rt::TMacro> lista;
        for (m.Primeiro(); !m.Eof(); m.Proximo()) {
          rt::TMacro x;
          x.Codigo = Inteiro(m, "CODIGO");
          x.CodigoVeiculo = static_cast<int32_t>(Inteiro(m, "CODIGOVEICULO"));
          x.CodigoDispositivo = static_cast<int32_t>(Inteiro(m, "CODIGODISPOSITIVO"));
          x.DataHora = Decimal(m, "DATAHORA");
          x.Hodometro = static_cast<int32_t>(Inteiro(m, "HODOMETRO"));
          x.Descricao = Texto(m, "DESCRICAO");
          x.DescricaoAtividade = Texto(m, "DESCRICAO_ATIVIDADE");
          x.CodigoRegistro = Inteiro(m, "CODIGO_REGISTRO");
          // As with the record's date, a null factor leaves the default of TMacro in place rather
          // than a factor of 0.
          if (!m.ValorCampo("FATORCALIBRAGEM").Nulo()) x.FatorCalibragem = Decimal(m, "FATORCALIBRAGEM");
          x.PulsosAcumulados = static_cast<int32_t>(Inteiro(m, "PULSOS_ACUMULADOS"));
          x.HodometroPulsos = Decimal(m, "HODOMETRO_PULSOS");
          lista.push_back(std::move(x));
        }
        return lista;
      });
      // Writes one record to either table. The route code comes from the route being walked, not
      // from the record's own CodigoItinerario, so the rows stay tied to the selected route. The
      // texts are cut to the field sizes, and the flag guards the field that only the visited
      // table has.
      const auto registrar = [rota](tabelas::Tabela& t, const rt::TRegistro& g, bool visitado) {
        t.Acrescentar();
        t.DefinirValor("CODIGO", g.Codigo);
        t.DefinirValor("CODIGO_ITINERARIO", rota.Codigo);
        t.DefinirValor("LATITUDE", g.Latitude);
        t.DefinirValor("LONGITUDE", g.Longitude);
        t.DefinirValor("VALOR_RETORNO", Cortado(g.ValorRetorno, 250));
        t.DefinirValor("TEXTO_EXIBICAO", Cortado(g.TextoExibicao, 250));
        t.DefinirValor("TEXTO_RELATORIO", Cortado(g.TextoRelatorio, 1024));
        t.DefinirValor("TEXTO_DESCRICAO_RELATORIO", Cortado(g.TextoDescricaoRelatorio, 1024));
        if (visitado) t.DefinirValor("CODIGO_REGISTRO", g.CodigoRegistro);
        t.Gravar();
      };
      for (const auto& g : r.Visitados) registrar(cdsVisitados_, g, true);
      for (const auto& g : r.NaoVisitados) registrar(cdsNaoVisitados_, g, false);
      for (const auto& a : r.Atividades) {
        cdsAtividades_.Acrescentar();
        cdsAtividades_.DefinirValor("CODIGO", a.Macro.Codigo);
        cdsAtividades_.DefinirValor("CODIGO_VEICULO", a.Macro.CodigoVeiculo);
        cdsAtividades_.DefinirValor("CODIGODISPOSITIVO", a.Macro.CodigoDispositivo);
        cdsAtividades_.DefinirValor("DATAHORA", a.Macro.DataHora);
        cdsAtividades_.DefinirValor("HODOMETRO", a.Macro.Hodometro);
        cdsAtividades_.DefinirValor("DESCRICAO", Cortado(a.Macro.Descricao, 250));
        cdsAtividades_.DefinirValor("DESCRICAO_ATIVIDADE", Cortado(a.Macro.DescricaoAtividade, 250));
        cdsAtividades_.DefinirValor("CODIGO_REGISTRO", a.Macro.CodigoRegistro);
        // Written only when calculated. A missing distance stays null, and the print handler
        // passes it on as "no value" instead of as a measured 0.
        if (a.HodometroCalc) cdsAtividades_.DefinirValor("HODOMETRO_CALC", *a.HodometroCalc);
        if (a.HodometroCalcParcial) cdsAtividades_.DefinirValor("HODOMETRO_CALC_PARCIAL", *a.HodometroCalcParcial);
        cdsAtividades_.DefinirValor("DATA_HORA_PARCIAL", a.DataHoraParcial);
        cdsAtividades_.DefinirValor("HODOMETRO_PARCIAL", a.HodometroParcial);
        cdsAtividades_.Gravar();
      }
      for (const auto& f : r.ForaDeOrdem) {
        cdsForaOrdem_.Acrescentar();
        cdsForaOrdem_.DefinirValor("CODIGO_ITINERARIO", f.CodigoItinerario);
        cdsForaOrdem_.DefinirValor("DESCRICAO", Cortado(f.Descricao, 1024));
        cdsForaOrdem_.DefinirValor("DATAHORA", f.DataHora);
        cdsForaOrdem_.DefinirValor("VALOR_RETORNO", Cortado(f.ValorRetorno, 250));
        cdsForaOrdem_.Gravar();
      }
      // The distance is known only after MontarRota, so it goes back into the selection's record.
      // This relies on the cursor still being on this route, and it does not disturb the walk
      // because the sort key, CODIGO, is not changed.
      cdsRotas_.Editar();
      cdsRotas_.DefinirValor("HODOMETRO_REL", r.HodometroRel);
      cdsRotas_.Gravar();
    }
  } catch (const std::exception& e) {
    // The text is kept and shown after the block, once the wait cursor is gone, so the message
    // does not open under it. Rows gathered from earlier routes are not printed and are emptied on
    // the next click.
    erro = e.what();
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioRotasTabDinamica.btnImprimirClick", false);
  }
  // The cursor always comes back, also when a table fails.
  QGuiApplication::restoreOverrideCursor();
  if (!erro.empty()) {
    Mensagem(QString::fromStdString("Não foi possível montar o relatório: " + erro), this);
    return;
  }
  // Also covers an empty selection: with no route marked the loop never runs and both tables stay
  // empty. Activities or out-of-order entries alone do not count as something to print.
  if (cdsVisitados_.Vazia() && cdsNaoVisitados_.Vazia()) {
    Mensagem("Não há dados disponíveis para impressão", this);
    return;
  }
  // Filling and walking the tables leaves their cursors on the last rows or past them, so they are
  // all rewound before the report reads them.
  for (auto* t : {&cdsRotas_, &cdsRotasVeiculos_, &cdsVisitados_, &cdsNaoVisitados_, &cdsAtividades_, &cdsForaOrdem_})
    t->Primeiro();
  // The layout is found by these names, and the pipeline, event and field names below are plain
  // strings as well. They have to match the layout's, and the compiler cannot check them.
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioRotasTabDinamica", "pprRelatorioReferencia");
  rel->VincularPipeline("pplRotas", cdsRotas_);
  rel->VincularPipeline("pplVeiculos", cdsRotasVeiculos_);
  rel->VincularPipeline("pplVisitados", cdsVisitados_);
  rel->VincularPipeline("pplAtividades", cdsAtividades_);
  rel->VincularPipeline("pplNaoVisitados", cdsNaoVisitados_);
  rel->VincularPipeline("pplForaOrdem", cdsForaOrdem_);
  // The handler is held by the report, so it refers back to it through a plain pointer, valid for
  // as long as rel lives.
  auto* r = rel.get();
  rel->Registrar("pprRelatorioReferenciaBeforePrint",
                 [this, r](TEvento&) { logo_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  // The kilometre fields read as numbers, whatever the printed text's separator; empty reads 0.
  rel->Registrar("FormatarDistancia", [this](TEvento& ev) {
    const bool periodo = ev.Objeto == "ppDBTextKmPeriodo";
    const Valor& v = periodo ? cdsRotas_.ValorCampo("HODOMETRO_REL")
                             : cdsAtividades_.ValorCampo(ev.Objeto == "ppDBTextKmParcial" ? "HODOMETRO_CALC_PARCIAL"
                                                                                          : "HODOMETRO_CALC");
    ev.Texto = QString::fromStdString(rt::FormatarDistancia(v.Nulo() ? std::nullopt : std::optional(v.ComoDecimal())));
  });
  rel->Registrar("ppDBText16GetText", [this](TEvento& ev) {
    const Valor& v = cdsAtividades_.ValorCampo("DATA_HORA_PARCIAL");
    ev.Texto = QString::fromStdString(rt::TextoTempoParcial(v.Nulo() ? 0 : v.ComoDecimal()));
  });
  // rel is local and the handlers capture this form, so the presentation must have finished with
  // the report by the time this call returns.
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
