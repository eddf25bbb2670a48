/*
 * Finds the vehicles standing at marked clients or reference points since before a chosen instant
 * less a number of hours, and prints them. The constructor opens one list of references and one of
 * clients; the combo picks the current one, and filtering, marking and sorting act on it through
 * modelo_. The marks are kept in the rows' SELECIONADO field. On preview, the marked places are
 * copied out, each is matched to the vehicles whose last stop is near it, and the arrival search
 * walks back through the stops that JanelaParadas supplies. Accepted arrivals go to cdsRelatorio_,
 * the local table the report reads.
 */
#include "cliente/relatorios/operacionais/unRelVeiculoesEmClientesReferenciasHistorico.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTime>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/uChegadaCliRef.h"
#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

using tabelas::TipoCampo;
using tabelas::Valor;

namespace {

// Same order as the combo's items: index 0 is the references and 1 the clients, and
// cbxCliRefChange depends on it.
constexpr const char* kListas[] = {"RelVeiculosEmClienteReferenciaHistorico.Referencias",
                                   "RelVeiculosEmClienteReferenciaHistorico.Clientes"};

// A null becomes 0, which the preview reads as a place without coordinates and BuscarAreaCliRef as
// no sector.
int32_t Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<int32_t>(v.ComoInteiro()); }
std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }

struct TPonto {
  int32_t Latitude = 0, Longitude = 0;
};

// The rows of the current list a mark is set on, with what the arrival search needs.
struct TLugarMarcado {
  // The coordinates stay in millionths of a degree, as the tables hold them, and are divided by
  // 1e6 only for the distance and area tests.
  int32_t Codigo = 0, Raio = 0, Latitude = 0, Longitude = 0;
  std::string Tipo, Descricao, DescricaoTipo;
};

}  // namespace

// The lists are opened before MostrarLista, which builds the grid's model over the current one,
// and the signals are connected last, when everything the handlers use exists.
TfrmRelVeiculoesEmClientesReferenciasHistorico::TfrmRelVeiculoesEmClientesReferenciasHistorico(QWidget* dono,
                                                                                               TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelVeiculoesEmClientesReferenciasHistorico"), dm_(dm) {
  setWindowTitle("Veículos em Clientes/Referências por Histórico");
  auto* raiz = new QVBoxLayout(this);
  auto* painel = new QGridLayout;
  edtData = new QLineEdit(this);
  edtData->setObjectName("edtData");
  // The masks only shape the typing. Whether the date and time can be read is decided in
  // DataSolicitada.
  edtData->setInputMask("99/99/9999; ");
  edtData->setText(QDate::currentDate().toString("dd/MM/yyyy"));
  edtHora = new QLineEdit(this);
  edtHora->setObjectName("edtHora");
  edtHora->setInputMask("90:00;_");
  edtHora->setText(QTime::currentTime().toString("hh:mm"));
  edtHorasScopo = new QSpinBox(this);
  edtHorasScopo->setObjectName("edtHorasScopo");
  // From six hours to thirty days, in steps of six hours.
  edtHorasScopo->setRange(6, 720);
  edtHorasScopo->setSingleStep(6);
  edtHorasScopo->setValue(48);
  cbxCliRef = new QComboBox(this);
  cbxCliRef->setObjectName("cbxCliRef");
  cbxCliRef->addItems({"Referências", "Clientes"});
  edtBusca = new QLineEdit(this);
  edtBusca->setObjectName("edtBusca");
  btnFiltrar = new QPushButton("Filtrar", this);
  btnFiltrar->setObjectName("btnFiltrar");
  painel->addWidget(new QLabel("Data e Hora", this), 0, 0);
  painel->addWidget(edtData, 0, 1);
  painel->addWidget(edtHora, 0, 2);
  painel->addWidget(new QLabel("Escopo da pesquisa", this), 0, 3);
  painel->addWidget(edtHorasScopo, 0, 4);
  painel->addWidget(new QLabel("horas", this), 0, 5);
  painel->addWidget(new QLabel("Buscar por", this), 1, 0);
  painel->addWidget(cbxCliRef, 1, 1, 1, 2);
  painel->addWidget(edtBusca, 1, 3, 1, 2);
  painel->addWidget(btnFiltrar, 1, 5);
  raiz->addLayout(painel);
  // Tells the grid whether a row is marked. Grid rows count from 0 and table records from 1, so
  // row 0 reads record 1; the bounds test keeps out rows the table does not have.
  grdResultado = relatorios::NovaGradeMarcacao(this, [this](int linha) {
    auto& t = ListaAtual();
    return t.Ativa() && linha < t.QuantidadeRegistros() &&
           Texto(t.ValorNaLinha(linha + 1, t.IndiceCampo("SELECIONADO"))) == "T";
  });
  raiz->addWidget(grdResultado, 1);
  std::tie(btnVisualizar, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz, "Visualizar");
  btnVisualizar->setObjectName("btnVisualizar");

  auto fonte = dm_.RemoteAdapterRelatorios();
  for (int i = 0; i < 2; ++i) {
    listas_[i] = std::make_unique<tabelas::Tabela>(kListas[i], fonte);
    listas_[i]->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    // The marks stay in the rows and are never sent.
    listas_[i]->DefinirRegistrarAlteracoes(false);
    listas_[i]->Abrir();
  }
  // The columns are listed only here: btnVisualizarClick recreates the table empty from its own
  // Campos().
  cdsRelatorio_.CriarLocal({{"CODIGOVEICULO", TipoCampo::Inteiro},
                            {"IDENTIFICADOR", TipoCampo::Texto, 20},
                            {"PLACA", TipoCampo::Texto, 20},
                            {"DESCRICAO_VEICULO", TipoCampo::Texto, 60},
                            {"CODIGOCLIREF", TipoCampo::Inteiro},
                            {"TIPO", TipoCampo::Texto, 20},
                            {"DESCRICAO_TIPO", TipoCampo::Texto, 150},
                            {"DESCRICAO_CLIREF", TipoCampo::Texto, 60},
                            {"DATAHORA_PARADA", TipoCampo::DataHora},
                            {"TEMPO_PARADO", TipoCampo::Texto, 40},
                            {"NOTIFICAR", TipoCampo::Texto, 1}});
  cdsRelatorio_.AdicionarIndice("idxTipo", "DESCRICAO_CLIREF;DATAHORA_PARADA");
  MostrarLista();

  // activated comes from the user's choice, not from code that changes the index.
  connect(cbxCliRef, qOverload<int>(&QComboBox::activated), this, [this](int) { cbxCliRefChange(); });
  connect(btnFiltrar, &QPushButton::clicked, this, [this] { btnFiltrarClick(); });
  connect(edtBusca, &QLineEdit::returnPressed, this, [this] { btnFiltrarClick(); });
  connect(grdResultado, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdResultadoCellClick(i.row(), i.column()); });
  connect(grdResultado->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int coluna) { grdResultadoTitleClick(coluna); });
  connect(btnVisualizar, &QPushButton::clicked, this, [this] { btnVisualizarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
}

TfrmRelVeiculoesEmClientesReferenciasHistorico::~TfrmRelVeiculoesEmClientesReferenciasHistorico() {
  // modelo_ is a member and dies before the child widgets, so the grid lets go of it first.
  grdResultado->setModel(nullptr);
}

void TfrmRelVeiculoesEmClientesReferenciasHistorico::MostrarLista() {
  // The grid is detached before the assignment below destroys the model it was using.
  grdResultado->setModel(nullptr);
  modelo_ = std::make_unique<ModeloTabela>(ListaAtual());
  grdResultado->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdResultado);
}

// A TDateTime counts days, with the time as a fraction, so date and time are simply added: day
// 45000 at 18:00 is 45000.75. Empty when either part cannot be read.
std::optional<TDateTime> TfrmRelVeiculoesEmClientesReferenciasHistorico::DataSolicitada() const {
  const auto d = relatorios::LerData(edtData->text().toStdString());
  const auto h = relatorios::LerHora(edtHora->text().toStdString());
  if (!d || !h) return std::nullopt;
  return *d + *h;
}

void TfrmRelVeiculoesEmClientesReferenciasHistorico::cbxCliRefChange() {
  // Each list keeps its marks and its filter.
  atual_ = cbxCliRef->currentIndex() == 0 ? 0 : 1;
  // A model is bound to one table, so changing lists needs a new one.
  MostrarLista();
}

void TfrmRelVeiculoesEmClientesReferenciasHistorico::btnFiltrarClick() {
  auto& t = ListaAtual();
  // The marks are cleared while the old filter is still on, so that no row stays marked out of
  // sight once the filter changes. Rows already at "F" are not written again.
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    if (Texto(t.ValorCampo("SELECIONADO")) == "F") continue;
    t.Editar();
    t.DefinirValor("SELECIONADO", Valor("F"));
    t.Gravar();
  }
  // The next click on the mark column's title will then mark the rows rather than clear them.
  todos_ = false;
  const std::string texto = edtBusca->text().toStdString();
  // Trimming serves this test only: a text of blanks removes the filter, while a leading space
  // before a word remains part of the search.
  if (!QString::fromStdString(texto).trimmed().isEmpty()) {
    // The text as typed, matched literally inside each of the three fields.
    const std::string q = tabelas::CitarContem(texto);
    modelo_->DefinirFiltro(QString::fromStdString("DESCRICAO LIKE " + q + " OR CHAVEESTRANGEIRA LIKE " + q +
                                                  " OR DESCRICAO_TIPO LIKE " + q));
  } else {
    modelo_->DefinirFiltro("");
  }
  t.Primeiro();
}

void TfrmRelVeiculoesEmClientesReferenciasHistorico::grdResultadoCellClick(int linha, int coluna) {
  auto& t = ListaAtual();
  // Only the mark column reacts to a click, and the row must exist in the table as it stands now.
  if (!t.Ativa() || t.Vazia() || modelo_->Campo(coluna) != "SELECIONADO" || linha < 0 ||
      linha >= t.QuantidadeRegistros())
    return;
  t.IrParaRegistro(linha + 1);
  const bool marcado = Texto(t.ValorCampo("SELECIONADO")) == "T";
  t.Editar();
  t.DefinirValor("SELECIONADO", Valor(marcado ? "F" : "T"));
  t.Gravar();
  // The mark is painted from the table by the grid's test, so a repaint is requested after the
  // write.
  grdResultado->viewport()->update();
}

void TfrmRelVeiculoesEmClientesReferenciasHistorico::grdResultadoTitleClick(int coluna) {
  auto& t = ListaAtual();
  if (!t.Ativa()) return;
  // Titles of the other columns sort; the mark column's title marks or clears the rows.
  if (modelo_->Campo(coluna) != "SELECIONADO") {
    modelo_->OrdenarPeloTitulo(coluna);
    return;
  }
  // Remembers the last mass marking, not the state of the rows: while it is false, a click marks
  // every row even if all were already marked by hand, and the next click clears them.
  todos_ = !todos_;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    t.Editar();
    t.DefinirValor("SELECIONADO", Valor(todos_ ? "T" : "F"));
    t.Gravar();
  }
  t.Primeiro();
  grdResultado->viewport()->update();
}

// No value means the place has no area and its radius decides. An area whose sector has no
// coordinates still gives a polygon, without points, and the radius is then not consulted.
std::optional<GPolygon> TfrmRelVeiculoesEmClientesReferenciasHistorico::BuscarAreaCliRef(int32_t codigo,
                                                                                         const std::string& tipo) {
  auto fonte = dm_.RemoteAdapterDB();
  const bool cliente = tipo == "C";
  tabelas::Tabela area(cliente ? "Clientes.BuscarArea" : "Referencias.BuscarArea", fonte);
  area.DefinirParametro(cliente ? "CODIGOCLIENTE" : "CODIGOREFERENCIA", codigo);
  area.Abrir();
  if (area.Vazia()) return std::nullopt;
  area.Primeiro();
  const int32_t setor = Inteiro(area.ValorCampo("CODIGOSETOR"));
  const int32_t macro = Inteiro(area.ValorCampo("CODIGOMACROSETOR"));
  area.Fechar();
  // The sector takes precedence and the macro-sector is used only when the sector is null or 0: a
  // null sector with macro-sector 7 reads the coordinates of macro-sector 7. The points form the
  // outline in the order the query returns them.
  tabelas::Tabela coordenadas(setor != 0 ? "CliRef.BuscarCoordenadaSetor" : "CliRef.BuscarCoordenadaMacroSetor", fonte);
  coordenadas.DefinirParametro(setor != 0 ? "CODIGOSETOR" : "CODIGOMACROSETOR", setor != 0 ? setor : macro);
  coordenadas.Abrir();
  std::vector<TPonto> pontos;
  for (coordenadas.Primeiro(); !coordenadas.Eof(); coordenadas.Proximo())
    pontos.push_back({Inteiro(coordenadas.ValorCampo("LATITUDE")), Inteiro(coordenadas.ValorCampo("LONGITUDE"))});
  coordenadas.Fechar();
  return GPolygon(pontos, L"");
}

cliref::JanelaParadas TfrmRelVeiculoesEmClientesReferenciasHistorico::JanelaParadas(tabelas::Tabela& paradas,
                                                                                    int32_t veiculo) {
  // The returned function runs the query again for each instant it is given, on one table shared
  // by all vehicles. It holds that table by reference, so it must not outlive it. The table is
  // closed first so that the new parameters apply to the next opening, and only rows with PARADO
  // at "T" are returned.
  return [&paradas, veiculo](TDateTime t) {
    paradas.Fechar();
    paradas.DefinirParametro("CODIGOVEICULO", veiculo);
    paradas.DefinirParametro("DATAHORA", t);
    paradas.Abrir();
    std::vector<cliref::TParada> r;
    // The field positions are looked up once per opening instead of by name in each row.
    const int data = paradas.IndiceCampo("DATAHORA"), parado = paradas.IndiceCampo("PARADO");
    const int lat = paradas.IndiceCampo("LATITUDE"), lng = paradas.IndiceCampo("LONGITUDE");
    for (paradas.Primeiro(); !paradas.Eof(); paradas.Proximo())
      if (Texto(paradas.ValorCampo(parado)) == "T")
        r.push_back({paradas.ValorCampo(data).ComoDecimal(), Inteiro(paradas.ValorCampo(lat)),
                     Inteiro(paradas.ValorCampo(lng))});
    paradas.Fechar();
    return r;
  };
}

void TfrmRelVeiculoesEmClientesReferenciasHistorico::btnVisualizarClick() {
  auto& lista = ListaAtual();
  std::vector<TLugarMarcado> lugares;
  {
    // The filter is switched off so the walk reaches the whole list, then its text and its state
    // are put back, leaving the user's search as it was.
    const std::string filtro = lista.Filtro();
    const bool filtrado = lista.Filtrado();
    lista.DefinirFiltrado(false);
    for (lista.Primeiro(); !lista.Eof(); lista.Proximo()) {
      if (Texto(lista.ValorCampo("SELECIONADO")) != "T") continue;
      TLugarMarcado l;
      l.Codigo = Inteiro(lista.ValorCampo("CODIGO"));
      l.Raio = Inteiro(lista.ValorCampo("RAIO"));
      l.Latitude = Inteiro(lista.ValorCampo("LATITUDE"));
      l.Longitude = Inteiro(lista.ValorCampo("LONGITUDE"));
      l.Tipo = Texto(lista.ValorCampo("TIPO"));
      l.Descricao = Texto(lista.ValorCampo("DESCRICAO"));
      l.DescricaoTipo = Texto(lista.ValorCampo("DESCRICAO_TIPO"));
      lugares.push_back(std::move(l));
    }
    lista.DefinirFiltro(filtro);
    lista.DefinirFiltrado(filtrado);
  }
  if (lugares.empty()) {
    // With nothing marked, the whole list is shown again so that the user can choose from it.
    modelo_->DefinirFiltro("");
    Mensagem("É necessário escolher um item da Grade!", this);
    return;
  }
  const auto instante = DataSolicitada();
  if (!instante) {
    Mensagem("Data Inválida!", this);
    return;
  }
  // Empties the previous result: the order is released, the table closed and recreated with the
  // same columns, and the index added again for use after the rows are in.
  cdsRelatorio_.DefinirIndice("");
  cdsRelatorio_.Fechar();
  cdsRelatorio_.CriarLocal(cdsRelatorio_.Campos());
  cdsRelatorio_.AdicionarIndice("idxTipo", "DESCRICAO_CLIREF;DATAHORA_PARADA");
  // Only the vehicles that arrived more than the scope before the instant asked for.
  const TDateTime limite = *instante - std::round(edtHorasScopo->value()) / 24.0;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor however the block is left, exceptions included. The block also ends
    // before the messages and the report, so those appear with the normal cursor.
    struct Restaurar {
      ~Restaurar() { QApplication::restoreOverrideCursor(); }
    } restaurar;
    TfrmAguarde aguarde(this);
    aguarde.SetPermitirFechar(false);
    auto fonte = dm_.RemoteAdapterRelatorios();
    tabelas::Tabela parados("RelVeiculosEmClienteReferenciaHistorico.VeiculosParados", fonte);
    parados.Abrir();
    // Left closed here, since JanelaParadas opens it for each vehicle and instant.
    tabelas::Tabela paradas("RelVeiculosEmClienteReferenciaHistorico.Paradas", fonte);
    aguarde.Mostrar(0);
    // Each vehicle's last stop, read once; a place's candidates are the stops in a box of nine
    // radii around it (joining every place to every vehicle in the statement read the places once
    // per vehicle: minutes for a fleet).
    const int paradosTotal = parados.QuantidadeRegistros();
    // Entry i holds latitude and longitude of record i + 1, so the box test does not have to move
    // the table's cursor.
    std::vector<std::array<int64_t, 2>> pontos(static_cast<size_t>(paradosTotal));
    for (int i = 0; i < paradosTotal; ++i)
      for (int c = 0; c < 2; ++c) {
        const auto& v = parados.ValorNaLinha(i + 1, parados.IndiceCampo(c == 0 ? "LATITUDE" : "LONGITUDE"));
        // A null coordinate becomes a value far outside any box. A quarter of the minimum is used
        // because subtracting INT64_MIN itself from a place's coordinate could overflow.
        pontos[static_cast<size_t>(i)][static_cast<size_t>(c)] = v.Nulo() ? INT64_MIN / 4 : v.ComoInteiro();
      }
    for (size_t p = 0; p < lugares.size(); ++p) {
      const TLugarMarcado& lugar = lugares[p];
      std::vector<int> linhas;
      // A place without coordinates has no stop in it.
      if (lugar.Latitude == 0 || lugar.Longitude == 0) continue;
      // The box is in millionths of a degree, and a metre of latitude is about nine of them: a
      // radius of 200 gives 1800, or 0.0018 degrees, roughly 200 metres each way. The product is
      // made in 64 bits so that a large radius cannot overflow.
      const int64_t caixa = 9 * static_cast<int64_t>(lugar.Raio);
      for (int i = 0; i < paradosTotal; ++i) {
        const auto& q = pontos[static_cast<size_t>(i)];
        if (std::llabs(lugar.Latitude - q[0]) <= caixa && std::llabs(lugar.Longitude - q[1]) <= caixa)
          linhas.push_back(i + 1);
      }
      const int candidatos = static_cast<int>(linhas.size());
      // The bar starts again for each place and counts only that place's candidates.
      aguarde.Progresso->setValue(0);
      aguarde.Progresso->setMaximum(candidatos);
      // Read once per place, before the vehicles, because the test below uses it for every stop
      // examined.
      const std::optional<GPolygon> area = BuscarAreaCliRef(lugar.Codigo, lugar.Tipo);
      GLatLng centro;
      centro.Lat = lugar.Latitude / 1e6;
      centro.Lng = lugar.Longitude / 1e6;
      // When there is an area it decides alone. Otherwise the distance must be strictly below the
      // radius: with 200, a stop at 199.9 is inside and one at exactly 200 is not.
      const auto dentro = [&](const cliref::TParada& q) {
        GLatLng ponto;
        ponto.Lat = q.Latitude / 1e6;
        ponto.Lng = q.Longitude / 1e6;
        return area ? area->Contem(ponto) : lugar.Raio > DistanciaLatLng(ponto, centro);
      };
      int n = 0;
      for (const int linha : linhas) {
        parados.IrParaRegistro(linha);
        ++n;
        aguarde.SetMensagem(QString::fromStdString(
            fmt::format("Verificando Veículo {} de {} e Referência {} de {}", n, candidatos, p + 1, lugares.size())));
        const int32_t veiculo = Inteiro(parados.ValorCampo("CODIGOVEICULO"));
        const cliref::JanelaParadas janela = JanelaParadas(paradas, veiculo);
        // The search starts at the vehicle's last stop and receives the earlier stops and the
        // place test as functions, so it needs to know neither the tables nor the areas.
        const TDateTime chegada = cliref::BuscarChegada(janela, parados.ValorCampo("DATAHORA").ComoDecimal(), dentro);
        // Counted before the rejection below, so the bar reaches its end even when no vehicle
        // qualifies.
        aguarde.Incrementar();
        // Zero or less means no arrival was found, and an arrival at the limit or later is too
        // recent. For instant 45000.5 and a scope of 48 hours the limit is 44998.5: an arrival at
        // 44998.25 is listed, one at 44998.5 is not.
        if (chegada <= 0 || chegada >= limite) continue;
        // One row per place and vehicle, so a vehicle inside two overlapping marked places appears
        // under both.
        cdsRelatorio_.Acrescentar();
        cdsRelatorio_.DefinirValor("CODIGOVEICULO", veiculo);
        cdsRelatorio_.DefinirValor("IDENTIFICADOR", Texto(parados.ValorCampo("IDENTIFICADOR")));
        cdsRelatorio_.DefinirValor("PLACA", Texto(parados.ValorCampo("PLACA")));
        cdsRelatorio_.DefinirValor("DESCRICAO_VEICULO", Texto(parados.ValorCampo("DESCRICAO")));
        cdsRelatorio_.DefinirValor("CODIGOCLIREF", lugar.Codigo);
        cdsRelatorio_.DefinirValor("TIPO", lugar.Tipo);
        cdsRelatorio_.DefinirValor("DESCRICAO_TIPO", lugar.DescricaoTipo);
        cdsRelatorio_.DefinirValor("DESCRICAO_CLIREF", lugar.Descricao);
        cdsRelatorio_.DefinirValor("DATAHORA_PARADA", chegada);
        // Counted up to the instant asked for, not to the present moment: 45000.5 less 44998.25 is
        // two days and six hours.
        cdsRelatorio_.DefinirValor("TEMPO_PARADO", FormatarDuracao(*instante - chegada));
        cdsRelatorio_.Gravar();
      }
    }
    aguarde.Fechar();
  }
  // The marked rows were read by moving through the same table the grid shows, so the model is
  // refreshed, also when the result turns out empty.
  modelo_->Recarregar();
  if (cdsRelatorio_.Vazia()) {
    Mensagem("Nenhuma informação encontrada com o filtro definido!", this);
    return;
  }
  // Chosen only after the rows are in. The report then receives them by place description and,
  // within it, by arrival.
  cdsRelatorio_.DefinirIndice("idxTipo");
  cdsRelatorio_.Primeiro();
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelVeiculoesEmClientesReferenciasHistorico", "Relatorio");
  // The name must be the one the report's resource uses for its data source.
  rel->VincularPipeline("ppDBPipeline1", cdsRelatorio_);
  // Copied into the handlers below, so the header keeps the values of this request whatever the
  // fields hold later.
  const QString data = edtData->text(), hora = edtHora->text(), escopo = QString::number(edtHorasScopo->value());
  rel->Registrar("pplblDataSolicitadaGetText", [data, hora](TEvento& e) { e.Texto = data + " " + hora; });
  rel->Registrar("pplblScopoGetText", [escopo](TEvento& e) { e.Texto = escopo + " Hora(s)"; });
  // The handler keeps a plain pointer because the report holds the handler; owning the report from
  // inside it would keep it from being freed.
  rel->Registrar("ppRelatorio1BeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  // The report is released when this method returns, so it is presented while both it and
  // cdsRelatorio_ are still alive.
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
