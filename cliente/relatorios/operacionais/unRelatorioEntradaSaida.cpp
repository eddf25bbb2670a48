/*
 * Lets the user pick a day, filter and check that day's sector runs, and prints a row for each
 * event of a run with the distance and time spent inside and outside the sector. The run list
 * lives in qryListaSetores_; the grid shows it through modelo_, and clicks write the check back
 * into its SELECIONADO field. Printing walks the checked rows, fetches each run's tracking points,
 * tests them against the sector's polygons and turns the result into events. Those events fill the
 * local table cdsEntradaSaida_, which feeds the banded report. The list must be open before
 * modelo_ is built on it, and sector shapes are kept in setores_ so that a repeated sector is
 * loaded once.
 */
#include "cliente/relatorios/operacionais/unRelatorioEntradaSaida.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <map>
#include <tuple>
#include <vector>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/uEntradaSaidaSetor.h"
#include "cliente/relatorios/operacionais/uJanelaSetoresDia.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

using tabelas::TipoCampo;
namespace es = entrada_saida;

namespace {

// Expects kilometres, so callers divide metres by 1000 first; 12.5 gives two decimals and the
// unit.
std::string Km(double km) { return plataforma::FormatFloat("0.00 Km", km); }

}  // namespace

// The order matters: widgets first, then the local table, then the opened list, then the model
// over it. The signals are connected last, so no handler can run while modelo_ is still null.
TfrmRelatorioEntradaSaida::TfrmRelatorioEntradaSaida(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioEntradaSaida"),
      dm_(dm),
      setores_(std::make_unique<web::GArraySetor>()),
      logo_(std::make_unique<relatorios::TLogoTemplate>()) {
  setWindowTitle("Relatório de Entrada e Saída de Setor");
  auto* raiz = new QVBoxLayout(this);
  const auto topo = relatorios::NovoTopoSetoresDia(this, *raiz, dm_, "EntradaSaida.ListarOperacoesSetores");
  cbxOperacoes = topo.Operacoes;
  edtData = topo.Data;
  edtBuscaSetores = topo.Busca;
  btnFiltrarSetores = topo.Filtrar;
  topo.Linha->addWidget(new QLabel("Distância mínima", this));
  edtDistanciaMinima = new QSpinBox(this);
  edtDistanciaMinima->setObjectName("edtDistanciaMinima");
  // Zero is allowed and turns off the folding of short excursions at print time.
  edtDistanciaMinima->setRange(0, 1000);
  edtDistanciaMinima->setValue(200);
  topo.Linha->addWidget(edtDistanciaMinima);
  topo.Linha->addWidget(new QLabel("metros", this));
  // The grid counts rows from 0 and the table counts records from 1, hence linha + 1. The list is
  // created further down, so this callback may only run once that has happened.
  grdSetores = relatorios::NovaGradeMarcacao(this, [this](int linha) {
    const int c = qryListaSetores_->IndiceCampo("SELECIONADO");
    return c >= 0 && linha < qryListaSetores_->QuantidadeRegistros() &&
           qryListaSetores_->ValorNaLinha(linha + 1, c).ComoTexto() == "T";
  });
  grdSetores->setObjectName("grdSetores");
  raiz->addWidget(grdSetores, 1);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz, "Visualizar");

  std::vector<tabelas::DefCampo> campos;
  // Distances and times are stored as finished text, already formatted with unit or share, so the
  // report only prints them. The width of 64 is the limit the print loop cuts its copied texts to.
  for (const char* t : {"Setor",
                        "Apelido",
                        "Tipo",
                        "MacroSetor",
                        "Operacao",
                        "Agenda",
                        "Chave",
                        "Identificador",
                        "Motorista",
                        "TipoEvento",
                        "DistTotal",
                        "DistDentro",
                        "DistFora",
                        "TempoTotal",
                        "TempoDentro",
                        "TempoFora",
                        "DistanciaAcumulada",
                        "TempoAcumulado",
                        "DistanciaParcial",
                        "TempoParcial"})
    campos.push_back({t, TipoCampo::Texto, 64});
  for (const char* d : {"Inicio", "Fim", "Datahora"}) campos.push_back({d, TipoCampo::DataHora});
  for (const char* i : {"CodigoSetor", "CodigoVeiculo", "Ordem"}) campos.push_back({i, TipoCampo::Inteiro});
  cdsEntradaSaida_.CriarLocal(campos);

  qryListaSetores_ = std::make_unique<tabelas::Tabela>("EntradaSaida.ListaSetores", dm_.RemoteAdapterRelatorios());
  qryListaSetores_->DefinirRegistrarAlteracoes(false);
  Abrir();
  modelo_ = std::make_unique<ModeloTabela>(*qryListaSetores_);
  grdSetores->setModel(modelo_.get());
  modelo_->DefinirTitulo("DATAHORA_INICIO", "Data Hora Início");
  modelo_->DefinirTitulo("DATAHORA_FIM", "Data Hora Fim");
  modelo_->ConfigurarColunas(*grdSetores);
  grdSetores->setColumnWidth(0, 22);

  // Index 0 stands for no particular operation. Only then does the tooltip offer the operation as
  // something to search by, since choosing one already narrows the list to it.
  connect(cbxOperacoes, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
    FiltrarSetores();
    edtBuscaSetores->setToolTip(cbxOperacoes->currentIndex() > 0
                                    ? "Pesquisar por Apelido, Setor, Veículo, Macro Setor e Agenda"
                                    : "Pesquisar por Apelido, Setor, Veículo, Macro Setor, Agenda e Operação");
  });
  edtBuscaSetores->setToolTip("Pesquisar por Apelido, Setor, Veículo, Macro Setor, Agenda e Operação");
  connect(btnFiltrarSetores, &QPushButton::clicked, this, [this] { FiltrarSetores(); });
  connect(edtBuscaSetores, &QLineEdit::returnPressed, this, [this] { FiltrarSetores(); });
  connect(edtData, &QDateEdit::dateChanged, this, [this] { edtDataChange(); });
  connect(grdSetores, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdSetoresCellClick(i.row(), i.column()); });
  connect(grdSetores->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdSetoresTitleClick(c); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
}

// Members are destroyed before the QWidget base deletes the child widgets, so the grid would
// outlive modelo_. Detaching it first keeps it from holding a model that is gone.
TfrmRelatorioEntradaSaida::~TfrmRelatorioEntradaSaida() { grdSetores->setModel(nullptr); }

// Reloads the runs of the chosen day. It leaves modelo_ alone because the constructor calls it
// before the model exists; later callers must reload the model themselves, as edtDataChange does.
void TfrmRelatorioEntradaSaida::Abrir() {
  auto& l = *qryListaSetores_;
  l.Fechar();
  l.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  l.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  l.DefinirParametro("DATA_EXECUCAO", relatorios::DiaDoCampo(*edtData));
  l.Abrir();
  // The list comes checked; the window starts every day unchecked.
  const bool filtrado = l.Filtrado();
  // The filter is lifted while unchecking so that rows it hides are unchecked too, then put back
  // as it was.
  l.DefinirFiltrado(false);
  relatorios::MarcarTodas(l, false);
  l.DefinirFiltrado(filtrado);
  l.Primeiro();
  // Matches the unchecked rows, so the next click on the check column's title checks them.
  todosSelecionados_ = false;
}

void TfrmRelatorioEntradaSaida::edtDataChange() {
  Abrir();
  modelo_->Recarregar();
}

// Combines the search text with the chosen operation, where 0 means any operation. Checks are not
// touched, so filtering again does not lose the selection.
void TfrmRelatorioEntradaSaida::FiltrarSetores() {
  if (!qryListaSetores_->Ativa()) return;
  const int operacao = cbxOperacoes->currentIndex() > 0 ? cbxOperacoes->currentData().toInt() : 0;
  const std::string filtro = relatorios::FiltroExecucoes(edtBuscaSetores->text().toStdString(), operacao);
  grdSetores->setEnabled(false);
  modelo_->DefinirFiltro(QString::fromStdString(filtro));
  grdSetores->setEnabled(true);
  grdSetores->viewport()->update();
}

void TfrmRelatorioEntradaSaida::grdSetoresCellClick(int linha, int coluna) {
  auto& l = *qryListaSetores_;
  // Clicks outside the check column do nothing, and the row is tested against the model because a
  // filter can shorten the view.
  if (!l.Ativa() || l.Vazia() || modelo_->Campo(coluna) != "SELECIONADO" || linha < 0 || linha >= modelo_->rowCount())
    return;
  l.IrParaRegistro(linha + 1);
  const bool marcado = l.ValorCampo("SELECIONADO").ComoTexto() == "T";
  l.Editar();
  l.DefinirValor("SELECIONADO", marcado ? "F" : "T");
  l.Gravar();
  grdSetores->viewport()->update();
}

// The check column's title switches all checks on or off; any other title sorts by that column.
// The flag remembers the last title click, not the state of the rows, so checks changed one by one
// do not affect it.
void TfrmRelatorioEntradaSaida::grdSetoresTitleClick(int coluna) {
  auto& l = *qryListaSetores_;
  if (!l.Ativa()) return;
  if (modelo_->Campo(coluna) != "SELECIONADO") {
    modelo_->OrdenarPeloTitulo(coluna);
    return;
  }
  todosSelecionados_ = !todosSelecionados_;
  grdSetores->setEnabled(false);
  relatorios::MarcarTodas(l, todosSelecionados_);
  grdSetores->setEnabled(true);
  grdSetores->viewport()->update();
}

// Returns the sector's shape, loading it on first use and keeping it in setores_ for later runs
// and prints. The objects are held by pointer, so the returned reference stays good while the list
// grows. A code that is not found is kept too, as a sector without areas, and is not queried
// again.
const web::GSetor& TfrmRelatorioEntradaSaida::Setor(int32_t codigo) {
  for (const auto& s : setores_->Itens)
    if (s->Codigo == codigo) return *s;
  auto setor = std::make_unique<web::GSetor>();
  setor->Codigo = codigo;
  auto fonte = dm_.RemoteAdapterDB();
  tabelas::Tabela edita("Gis.Setores.Edita", fonte), areas("Gis.Setores.Areas", fonte),
      coordenadas("Gis.Setores.Areas.Coordenadas", fonte);
  edita.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  edita.DefinirParametro("CODIGOSETOR", codigo);
  edita.Abrir();
  if (!edita.Vazia()) {
    areas.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    areas.DefinirParametro("CODIGOSETOR", codigo);
    areas.Abrir();
    for (areas.Primeiro(); !areas.Eof(); areas.Proximo()) {
      // One table serves all areas: it is closed, given the next area's code and opened again, so
      // each polygon gets only its own points.
      coordenadas.Fechar();
      coordenadas.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      coordenadas.DefinirParametro("CODIGOAREA", areas.ValorCampo("CODIGO").ComoInteiro());
      coordenadas.Abrir();
      web::GArrayLatLng pontos;
      for (coordenadas.Primeiro(); !coordenadas.Eof(); coordenadas.Proximo()) {
        web::GLatLng p;
        // Coordinates are stored as whole millionths of a degree: -23550520 becomes -23.55052.
        p.Latitude = coordenadas.ValorCampo("LATITUDE").ComoInteiro() / 1000000.0;
        p.Longitude = coordenadas.ValorCampo("LONGITUDE").ComoInteiro() / 1000000.0;
        pontos.Items.push_back(p);
      }
      setor->Areas.Add(std::make_unique<web::GPolygon>(std::move(pontos), "{}"));
    }
  }
  return *setores_->Add(std::move(setor));
}

// Builds the event rows for the checked runs and shows the report. The list's own filter is
// borrowed to pick the rows, so it has to be saved before and restored after.
void TfrmRelatorioEntradaSaida::btnImprimirClick() {
  auto& l = *qryListaSetores_;
  if (!l.Ativa()) return;
  // The print run's selection: the checked rows of the current view, in the grid's order; the
  // filter comes back and the list is sorted by sector however the run ends.
  const std::string filtro = l.Filtro();
  const bool filtrado = l.Filtrado();
  // Restoring from a destructor covers the early return for an empty selection, the normal end and
  // an exception alike. The filter text is a copy, because the list's own filter is replaced right
  // below.
  struct Final {
    TfrmRelatorioEntradaSaida& j;
    std::string filtro;
    bool filtrado;
    ~Final() {
      j.modelo_->DefinirFiltro(filtrado ? QString::fromStdString(filtro) : QString());
      j.qryListaSetores_->OrdenarPor("SETOR");
      j.modelo_->Recarregar();
      j.qryListaSetores_->Primeiro();
      j.grdSetores->setEnabled(true);
    }
  } final{*this, filtro, filtrado};
  grdSetores->setEnabled(false);
  const std::string escolhidos = "SELECIONADO = 'T'";
  // With a filter in force the check condition is added to it; without one it stands alone.
  l.DefinirFiltro(filtrado && !filtro.empty() ? filtro + " AND (" + escolhidos + ")" : escolhidos);
  l.DefinirFiltrado(true);
  if (l.Vazia()) {
    Mensagem("É obrigatório selecionar um setor.", this);
    return;
  }
  // Declared before the report object, so the report bound to this table is destroyed first.
  relatorios::TLimpezaLocais limpeza{&cdsEntradaSaida_};
  const int minimo = edtDistanciaMinima->value();
  std::map<int32_t, int> veiculosDoSetor;
  int ordem = 0;
  tabelas::Tabela historico("EntradaSaida.Rastreamento", dm_.RemoteAdapterRelatorios());
  // The grid's order decides the key counter and Ordem here; the index set after the loop decides
  // the printed order.
  for (l.Primeiro(); !l.Eof(); l.Proximo()) {
    const int32_t setor = static_cast<int32_t>(l.ValorCampo("CODIGOSETOR").ComoInteiro());
    const int32_t veiculo = static_cast<int32_t>(l.ValorCampo("CODIGOVEICULO").ComoInteiro());
    const TDateTime inicio = l.ValorCampo("DATAHORA_INICIO").ComoDecimal();
    const TDateTime fim = l.ValorCampo("DATAHORA_FIM").ComoDecimal();
    // The counter runs per sector and starts at 0, so two runs of the same vehicle in one sector
    // get different keys: sector 12 with vehicle 345 gives 123450, then 123451 if it comes next.
    const std::string chave =
        std::to_string(setor) + std::to_string(veiculo) + std::to_string(veiculosDoSetor[setor]++);
    historico.Fechar();
    historico.DefinirParametro("CODIGOVEICULO", veiculo);
    historico.DefinirParametro("DATAHORA_INI", inicio);
    historico.DefinirParametro("DATAHORA_FIM", fim);
    historico.Abrir();
    web::GArrayLatLng pontos;
    for (historico.Primeiro(); !historico.Eof(); historico.Proximo()) {
      web::GLatLng p;
      p.Codigo = static_cast<int32_t>(historico.ValorCampo("CODIGO").ComoInteiro());
      p.Latitude = historico.ValorCampo("LATITUDE").ComoInteiro() / 1000000.0;
      p.Longitude = historico.ValorCampo("LONGITUDE").ComoInteiro() / 1000000.0;
      p.DataHora = historico.ValorCampo("DATAHORA").ComoDecimal();
      pontos.Items.push_back(p);
    }
    historico.Fechar();
    const web::GSetor& area = Setor(setor);
    auto eventos = es::Percorrer(
        pontos, [&](const web::GLatLng& p) { return area.Contem(p); }, inicio, fim);
    // The field is in metres and the events are in kilometres, so the default 200 becomes 0.2.
    // This comes before the totals, so that the inside and outside figures agree with the events
    // listed.
    if (minimo > 0) es::DobrarExcursoes(eventos, minimo / 1000.0);
    const auto totais = es::Totalizar(eventos);
    // Taken from the raw points, so folding short excursions does not change the total distance.
    const double total = pontos.Distancia() / 1000.0;
    // The span of the run itself, in days, not of the points received: 08:00 to 14:00 gives 0.25
    // even if tracking began later.
    const TDateTime tempoTotal = fim - inicio;
    // Run data and totals are repeated on each event row, because the report reads a single flat
    // table.
    for (const auto& e : eventos) {
      auto& r = cdsEntradaSaida_;
      r.Acrescentar();
      r.DefinirValor("Ordem", ++ordem);
      r.DefinirValor("CodigoSetor", setor);
      for (auto [destino, origem] :
           {std::pair{"Setor", "SETOR"}, std::pair{"Apelido", "APELIDO"}, std::pair{"Tipo", "TIPO"},
            std::pair{"MacroSetor", "MACROSETOR"}, std::pair{"Operacao", "OPERACAO"}, std::pair{"Agenda", "AGENDA"},
            std::pair{"Identificador", "VEICULO"}, std::pair{"Motorista", "MOTORISTA"}})
        r.DefinirValor(destino, l.ValorCampo(origem).ComoTexto().substr(0, 64));
      r.DefinirValor("CodigoVeiculo", veiculo);
      r.DefinirValor("Chave", chave);
      r.DefinirValor("Inicio", inicio);
      r.DefinirValor("Fim", fim);
      r.DefinirValor("DistTotal", Km(total));
      r.DefinirValor("DistDentro", es::TextoDistancia(totais.DistanciaDentro, total));
      r.DefinirValor("DistFora", es::TextoDistancia(totais.DistanciaFora, total));
      r.DefinirValor("TempoTotal", es::TextoHorasMinutos(tempoTotal));
      r.DefinirValor("TempoDentro", es::TextoTempo(totais.TempoDentro, tempoTotal));
      r.DefinirValor("TempoFora", es::TextoTempo(totais.TempoFora, tempoTotal));
      r.DefinirValor("TipoEvento", es::TextoTipo(e.Tipo));
      // A run without history still gets its row, but with no event time, distances or durations.
      if (e.Tipo != es::TTipoEvento::SemHistorico) r.DefinirValor("Datahora", e.DataHora);
      // The opening event has nothing behind it, so its accumulated fields stay empty.
      if (e.Tipo != es::TTipoEvento::Abertura && e.Tipo != es::TTipoEvento::SemHistorico) {
        r.DefinirValor("DistanciaAcumulada", Km(e.DistanciaAcumulada));
        r.DefinirValor("TempoAcumulado", es::TextoHorasMinutosSegundos(e.TempoAcumulado));
      }
      // The closing event has no stretch after it, so its partial fields stay empty.
      if (e.Tipo != es::TTipoEvento::Finalizacao && e.Tipo != es::TTipoEvento::SemHistorico) {
        r.DefinirValor("DistanciaParcial", Km(e.DistanciaParcial));
        r.DefinirValor("TempoParcial", es::TextoHorasMinutosSegundos(e.TempoParcial));
      }
      r.Gravar();
    }
  }
  // CodigoSetor keeps apart sectors that share a name, Chave keeps a run's rows together, and
  // Ordem keeps its events in the sequence they were added.
  cdsEntradaSaida_.AdicionarIndice("idxSetor", "Setor;CodigoSetor;Chave;Ordem");
  cdsEntradaSaida_.DefinirIndice("idxSetor");
  cdsEntradaSaida_.Primeiro();
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioEntradaSaida", "pprRelatorio");
  rel->VincularPipeline("pplEntradaSaida", cdsEntradaSaida_);
  const std::string dia = es::RotuloDia(relatorios::DiaDoCampo(*edtData), minimo);
  rel->Registrar("ppLabel13GetText", [dia](TEvento& e) { e.Texto = QString::fromStdString(dia); });
  // The callback is stored in the report itself, so it takes a plain pointer rather than a share
  // in its ownership. The logo is handed over as a loader function, leaving it to Aplicar when to
  // fetch it.
  rel->Registrar("pprRelatorioBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_->Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
