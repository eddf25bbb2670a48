// The single-vehicle screen's "Obter Distância": the nearest vehicles of the operation, or its
// customers or references, from the clicked point, listed under the map ("Distâncias") and drawn
// on the page, the vehicles' time since their last position refreshed every 30 seconds.
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "componentes/Geo/DistanciaGPS.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

using tabelas::TipoCampo;
using tabelas::Valor;
using web::Json;

namespace {

// Serves both as the cell's text and as the state "street not asked yet": grdDistanciasCellClick
// compares the field with this constant to decide whether to call GetEndereco, so the text that is
// written and the text that is compared must stay the same.
constexpr const char* kCliqueAqui = "Clique aqui para ver o logradouro.";

// The grid's columns: field, title, shown for vehicles, shown for customers and references.
struct TColunaDistancia {
  const char* Campo;
  const char* Titulo;
  bool Veiculos, CliRef;
};
// The position in this array is the grid's column number: PreencherGradeDistancias fills and hides
// by it, and grdDistanciasTitleClick turns a clicked title back into a field through it. Each
// Campo must be a field created in MontarDistancias, and each one except the mark needs its pair
// of indexes there, under its own name or that of its numeric twin.
constexpr TColunaDistancia kColunas[] = {
    {"Selecionado", " ", true, true},
    {"TempoFmt", "Tempo", true, false},
    {"Identificador", "Identificador", true, false},
    {"Placa", "Placa", true, false},
    {"Descricao", "Descrição", true, true},
    {"DistanciaFmt", "Distância", true, true},
    {"Endereco", "Endereço", false, true},
    {"Hora", "Último periódico", true, false},
    {"Logradouro", "Endereço", true, false},
    {"Contato", "Contato", false, true},
    {"Telefone", "Telefone", false, true},
};

// A date number counted in days, like the Hora field, so subtracting one from the other gives the
// elapsed days that FormatarTempoDecorrido expects.
double Agora() { return plataforma::Agora(); }

// Every row once, in the order shown. A value written during the walk can move its row under the
// list's index (the distance, the time since the last position), and a walk by the cursor would
// then skip the rows it jumped over, or meet the same row again and again.
template <typename F>
void CadaLinha(tabelas::Tabela& t, F&& f) {
  // The bookmarks are gathered in a first pass, before f has written anything. A row whose
  // bookmark is no longer found is passed over. The cursor ends on the last row visited, so a
  // caller that depends on the current record must position it again.
  std::vector<tabelas::Marcador> marcas;
  marcas.reserve(static_cast<size_t>(t.QuantidadeRegistros()));
  for (t.Primeiro(); !t.Eof(); t.Proximo()) marcas.push_back(t.MarcadorAtual());
  for (const tabelas::Marcador m : marcas)
    if (t.IrParaMarcador(m)) f();
}

}  // namespace

QString TfrmRastreamentoVeiculoWeb::DistanciaFmt(double metros) {
  // The whole metres decide the unit, so 999.9 gives "999 m" and never "1000 m", while 1000 gives
  // "1,00 km" and 1500 gives "1,50 km". QString::number writes a dot, which is then exchanged for
  // the comma.
  const double inteiros = std::floor(metros);
  if (inteiros < 1000) return QStringLiteral("%1 m").arg(static_cast<long long>(inteiros));
  // The user's decimal comma, whatever the process-wide separator of the maps.
  return QString::number(metros / 1000.0, 'f', 2).replace('.', ',') + QStringLiteral(" km");
}

// Takes days and shows the largest units only: seconds disappear from one hour up. 1.5 gives "1
// dia 12h00m", 0.05 (4320 seconds) gives "01h12m", and 90 seconds give "01m30s".
QString TfrmRastreamentoVeiculoWeb::FormatarTempoDecorrido(double tempo) {
  // A position dated ahead of this computer's clock counts as just received.
  if (tempo < 0) tempo = 0;
  const long long dias = static_cast<long long>(std::floor(tempo));
  long long segundos = std::llround((tempo - static_cast<double>(dias)) * 86400.0);
  // Rounding can complete a day that the floor above has not counted: 0.999999 of a day is
  // 86399.91 seconds, which rounds to 86400. Without the cap it would read "24h00m" instead of
  // "23h59m".
  if (segundos >= 86400) segundos = 86399;
  const auto dois = [](long long v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  const QString hh = dois(segundos / 3600), mm = dois(segundos / 60 % 60), ss = dois(segundos % 60);
  const QString prefixo = dias == 1  ? QStringLiteral("1 dia ")
                          : dias > 1 ? QStringLiteral("%1 dias ").arg(dias)
                                     : QString();
  if (!prefixo.isEmpty()) return prefixo + hh + "h" + mm + "m";
  // The parts are zero-padded to two digits, so comparing with "00" is the test for zero.
  if (hh != "00") return hh + "h" + mm + "m";
  if (mm != "00") return mm + "m" + ss + "s";
  return ss + "s";
}

int TfrmRastreamentoVeiculoWeb::MaximoDistancias() const {
  // Zero counts as "not set" and means ten rows, so it does not empty the list.
  return MaxRegistrosDistancias == 0 ? 10 : MaxRegistrosDistancias;
}

void TfrmRastreamentoVeiculoWeb::MontarDistancias() {
  // Has to run before the list's other methods, which use the table, the grid, the buttons and the
  // timer without checking that they exist.
  cdsDistancias = std::make_unique<tabelas::Tabela>("cdsDistancias");
  // Distance and elapsed time are each held twice, as a number to sort by and as a text to show.
  // Selecionado stays unwritten: the grid works its mark out from DistanciaSelecionada. Codigo,
  // Latitude and Longitude have no column but are needed when a row is clicked.
  cdsDistancias->CriarLocal({
      {.Nome = "Selecionado", .Tipo = TipoCampo::Texto, .Tamanho = 1},
      {.Nome = "TempoFmt", .Tipo = TipoCampo::Texto, .Tamanho = 40},
      {.Nome = "Codigo", .Tipo = TipoCampo::Inteiro},
      {.Nome = "Identificador", .Tipo = TipoCampo::Texto, .Tamanho = 64},
      {.Nome = "Placa", .Tipo = TipoCampo::Texto, .Tamanho = 20},
      {.Nome = "Descricao", .Tipo = TipoCampo::Texto, .Tamanho = 250},
      {.Nome = "Distancia", .Tipo = TipoCampo::Decimal},
      {.Nome = "DistanciaFmt", .Tipo = TipoCampo::Texto, .Tamanho = 40},
      {.Nome = "Endereco", .Tipo = TipoCampo::Texto, .Tamanho = 250},
      {.Nome = "Hora", .Tipo = TipoCampo::DataHora},
      {.Nome = "Latitude", .Tipo = TipoCampo::Decimal},
      {.Nome = "Longitude", .Tipo = TipoCampo::Decimal},
      {.Nome = "Logradouro", .Tipo = TipoCampo::Texto, .Tamanho = 500},
      {.Nome = "Motorista", .Tipo = TipoCampo::Texto, .Tamanho = 250},
      {.Nome = "Contato", .Tipo = TipoCampo::Texto, .Tamanho = 250},
      {.Nome = "Telefone", .Tipo = TipoCampo::Texto, .Tamanho = 64},
      {.Nome = "Tempo", .Tipo = TipoCampo::Decimal},
  });
  cdsDistancias->DefinirRegistrarAlteracoes(false);
  for (const char* campo : {"Distancia", "Contato", "Descricao", "Endereco", "Hora", "Logradouro", "Motorista", "Placa",
                            "Telefone", "Tempo", "Identificador"}) {
    // grdDistanciasTitleClick builds these names again from the field's name, and
    // "idxDistanciaAsc" is written out in ObterDistancia and btnAtualizarPosicoesClick, so the
    // naming pattern has to change in all of them together.
    cdsDistancias->AdicionarIndice(std::string("idx") + campo + "Asc", campo);
    cdsDistancias->AdicionarIndice(std::string("idx") + campo + "Desc", campo, {.Descendente = true});
  }
  auto* l = new QVBoxLayout(tbDistancias);
  l->setContentsMargins(0, 0, 0, 0);
  grdDistancias = new QTableWidget(0, static_cast<int>(std::size(kColunas)), tbDistancias);
  grdDistancias->setObjectName("grdDistancias");
  QStringList titulos;
  for (const auto& c : kColunas) titulos << QString::fromUtf8(c.Titulo);
  grdDistancias->setHorizontalHeaderLabels(titulos);
  grdDistancias->setColumnWidth(0, 20);
  grdDistancias->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdDistancias->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdDistancias->setSelectionMode(QAbstractItemView::SingleSelection);
  grdDistancias->verticalHeader()->hide();
  l->addWidget(grdDistancias);
  // Grid rows count from 0 and table records from 1. They correspond only because
  // PreencherGradeDistancias writes the rows in the table's current order, so anything that
  // reorders or removes records must refill the grid before the next click.
  connect(grdDistancias, &QTableWidget::cellClicked, this, [this](int linha, int) {
    if (linha < 0 || linha >= cdsDistancias->QuantidadeRegistros()) return;
    cdsDistancias->IrParaRegistro(linha + 1);
    DistanciaSelecionada = static_cast<int>(cdsDistancias->ValorCampo("Codigo").ComoInteiro());
    grdDistanciasCellClick();
    // Refilled after the click is handled, because the mark moves to another row and the click may
    // just have fetched the street.
    PreencherGradeDistancias();
  });
  // The pointer is taken by reference so that the member itself is set. The buttons stay hidden
  // until ObterDistancia has a list to act on.
  const auto botao = [this](QToolButton*& b, const char* nome, const QString& texto) {
    b = new QToolButton(this);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolTip(texto);
    BarraStatus->addPermanentWidget(b);
    b->setVisible(false);
  };
  botao(btnRemoverDistancias, "btnRemoverDistancias", QStringLiteral("Remover Distâncias"));
  botao(btnAtualizarPosicoes, "btnAtualizarPosicoes", QStringLiteral("Atualizar posições"));
  connect(btnRemoverDistancias, &QToolButton::clicked, this, [this] { btnRemoverDistanciasClick(); });
  connect(btnAtualizarPosicoes, &QToolButton::clicked, this, [this] { btnAtualizarPosicoesClick(); });
  // Qt reports the first of the two clicks through cellClicked, so the selection and the line on
  // the map are already done when this one arrives.
  connect(grdDistancias, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
    if (linha < 0 || linha >= cdsDistancias->QuantidadeRegistros()) return;
    cdsDistancias->IrParaRegistro(linha + 1);
    grdDistanciasDblClick();
  });
  connect(grdDistancias->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int coluna) { grdDistanciasTitleClick(coluna); });
  // Only created here; ObterDistancia starts it and btnRemoverDistanciasClick stops it.
  trmRecalcularDistanciaVeiculos = new QTimer(this);
  trmRecalcularDistanciaVeiculos->setObjectName("trmRecalcularDistanciaVeiculos");
  trmRecalcularDistanciaVeiculos->setInterval(30000);
  connect(trmRecalcularDistanciaVeiculos, &QTimer::timeout, this, [this] { trmRecalcularDistanciaVeiculosTimer(); });
}

// Rebuilds the whole grid from the table in the order of its active index, reading by record
// number and not through the cursor. Called after each change of rows, order or selection, as the
// grid holds nothing but copies of the texts.
void TfrmRastreamentoVeiculoWeb::PreencherGradeDistancias() {
  grdDistancias->setRowCount(0);
  const bool veiculos = TipoDistancias == "Veiculos";
  for (int c = 0; c < static_cast<int>(std::size(kColunas)); ++c)
    grdDistancias->setColumnHidden(c, !(veiculos ? kColunas[c].Veiculos : kColunas[c].CliRef));
  const int n = cdsDistancias->QuantidadeRegistros();
  grdDistancias->setRowCount(n);
  // The code is looked up apart from the columns because it is not shown, yet it identifies the
  // selected row even after a sort has moved it.
  const int cCodigo = cdsDistancias->IndiceCampo("Codigo");
  for (int r = 1; r <= n; ++r)
    for (int c = 0; c < static_cast<int>(std::size(kColunas)); ++c) {
      const std::string_view campo = kColunas[c].Campo;
      const Valor& v = cdsDistancias->ValorNaLinha(r, cdsDistancias->IndiceCampo(campo));
      QString t;
      if (campo == "Selecionado") {
        const Valor& codigo = cdsDistancias->ValorNaLinha(r, cCodigo);
        t = !codigo.Nulo() && codigo.ComoInteiro() == DistanciaSelecionada ? QStringLiteral("►") : QString();
      } else if (v.Nulo()) {
      } else if (campo == "Hora") {
        // The date is held as a number, so it needs its own formatting; a null value was caught by
        // the branch before and leaves the cell empty.
        t = QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", v.ComoDecimal()));
      } else {
        t = QString::fromStdString(v.ComoTexto());
      }
      // The grid takes ownership of the item and deletes it when the row count is set back to 0.
      grdDistancias->setItem(r - 1, c, new QTableWidgetItem(t));
    }
}

// Writes into a record that the caller has already opened, with Acrescentar for a new row or
// Editar for an existing one, and that the caller must post with Gravar. The elapsed time is left
// to the caller.
void TfrmRastreamentoVeiculoWeb::AdicionarLinhaVeiculo(const TfrmRastreamentoGeralWeb::TLinhaVeiculo& v) {
  const std::string descricao = v.Identificador + " " + v.Descricao;
  // The fleet keeps coordinates as whole millionths of a degree: -23550520 becomes -23.55052.
  const double lat = v.Latitude / 1000000.0, lng = v.Longitude / 1000000.0;
  // Longitude comes before latitude in this function's arguments, the reverse of PosicaoJSON.
  const double metros = DistanciaPontosGPS(LongitudeDistancia, LatitudeDistancia, lng, lat);
  cdsDistancias->DefinirValor("Codigo", Valor(static_cast<int64_t>(v.Codigo)));
  cdsDistancias->DefinirValor("Distancia", Valor(metros));
  cdsDistancias->DefinirValor("DistanciaFmt", Valor(DistanciaFmt(metros).toStdString()));
  cdsDistancias->DefinirValor("Hora", Valor(v.DataHora));
  cdsDistancias->DefinirValor("Identificador", Valor(v.Identificador));
  cdsDistancias->DefinirValor("Latitude", Valor(lat));
  cdsDistancias->DefinirValor("Longitude", Valor(lng));
  cdsDistancias->DefinirValor("Descricao", Valor(descricao));
  // A new position makes the street found earlier obsolete, so an update puts the placeholder back
  // and the next click asks again.
  cdsDistancias->DefinirValor("Logradouro", Valor(std::string(kCliqueAqui)));
  cdsDistancias->DefinirValor("Placa", Valor(v.Placa));
}

void TfrmRastreamentoVeiculoWeb::AddVeiculoDistancia(const TfrmRastreamentoGeralWeb::TLinhaVeiculo& v) {
  const std::string hora = plataforma::FormatarDataHora("dd/mm hh:nn", v.DataHora);
  // The balloon is HTML, so the texts that come from the vehicle's record are escaped before they
  // are joined to the markup.
  const auto e = [](const std::string& s) { return web::EscaparHTML(s); };
  const std::string balao = "<b>Veículo</b><br />Identificação: <b>" + e(v.Identificador) + "</b><br />Descrição: <b>" +
                            e(v.Descricao) + "</b><br />Placa: <b>" + e(v.Placa) + "</b><br />Data e Hora: <b>" +
                            e(hora) + "</b><br />Velocidade: <b>" + std::to_string(v.Velocidade) + " Km/h</b><br />";
  const std::string titulo =
      v.Identificador + " " + v.Placa + " " + hora + " " + std::to_string(v.Velocidade) + " Km/h";
  const Json posicao = web::PosicaoJSON(v.Latitude / 1000000.0, v.Longitude / 1000000.0);
  const std::string icone = "tipo_veiculo_" + std::to_string(v.CodigoTipo);
  // A width of zero means there is no picture for this vehicle type, and the call then goes
  // without the three icon arguments.
  const auto [largura, altura] = TamanhoIconeCliRef(icone);
  if (largura == 0)
    JS("addVeiculo", Json::array({posicao, posicao, balao, titulo, v.Codigo}));
  else
    JS("addVeiculo", Json::array({posicao, posicao, balao, titulo, v.Codigo, icone, largura, altura}));
}

// Any name other than "Veiculos" and "Clientes" is handled as references. The rows are all entered
// first, then sorted by distance and cut to the limit, and only the vehicles that remain get an
// elapsed time and a place on the map.
void TfrmRastreamentoVeiculoWeb::ObterDistancia(const QString& Nome) {
  const bool veiculos = Nome == "Veiculos", clientes = Nome == "Clientes";
  // Tested before anything is cleared, so an operation without customers or references leaves the
  // distances already on screen as they were.
  if (!veiculos) {
    const auto* lista = clientes ? Clientes.get() : Referencias.get();
    if (!lista || lista->GetCount() == 0) {
      cliente::Mensagem(clientes ? QStringLiteral("Não há clientes associados a esta operação!")
                                 : QStringLiteral("Não há referências associadas a esta operação!"),
                        this);
      return;
    }
  }
  pgAlarmes->setTabVisible(pgAlarmes->indexOf(tbDistancias), false);
  // Must come before TipoDistancias changes: the removal reads the previous kind to know which
  // entries it has to take off the map.
  btnRemoverDistanciasClick();
  // The origin is copied because PontoClicado may change with later clicks, while the updates and
  // the lines drawn must keep measuring from the point where this list began.
  LatitudeDistancia = PontoClicado.Latitude;
  LongitudeDistancia = PontoClicado.Longitude;
  const QString rotulo = veiculos   ? QStringLiteral("Veículos")
                         : clientes ? QStringLiteral("Clientes")
                                    : QStringLiteral("Referências");
  JS("addDistancia", Json::array({web::PosicaoJSON(LatitudeDistancia, LongitudeDistancia), rotulo.toStdString()}));
  TfrmAguarde espera(this);
  espera.SetMensagem(QStringLiteral("Verificando as distâncias"));
  espera.Mostrar(0);
  try {
    // Holds the descriptions already entered; insert returns false in its second member for a
    // repeated one, and that entry is skipped. For vehicles the key is identifier plus
    // description, for the others the description alone.
    std::set<std::string> descricoes;
    if (veiculos) {
      TipoDistancias = QStringLiteral("Veiculos");
      // The fleet's vehicles of the operation as they were at the first list; "Atualizar
      // posições" takes the newest.
      if (VeiculosOperacao.empty() || VeiculosOperacao.front().CodigoOperacao != CodigoOperacao) {
        // Only vehicles of the current operation with a position other than 0/0 enter the
        // snapshot, which is why looking at the first element is enough to tell whether it belongs
        // to this operation.
        VeiculosOperacao.clear();
        if (TfrmRastreamentoGeralWeb* frota = Frota())
          for (const auto& l : frota->Linhas())
            if (l.CodigoOperacao == CodigoOperacao && (l.Latitude != 0 || l.Longitude != 0))
              VeiculosOperacao.push_back(l);
      }
      for (const auto& v : VeiculosOperacao) {
        if (!descricoes.insert(v.Identificador + " " + v.Descricao).second) continue;
        cdsDistancias->Acrescentar();
        AdicionarLinhaVeiculo(v);
        cdsDistancias->Gravar();
      }
    } else {
      TipoDistancias = clientes ? QStringLiteral("Clientes") : QStringLiteral("Referencias");
      const auto* lista = clientes ? Clientes.get() : Referencias.get();
      for (int i = 0; lista && i < lista->GetCount(); ++i) {
        const auto* o = lista->GetItems(i);
        if (!o || !descricoes.insert(o->Descricao).second) continue;
        // Customers and references already hold degrees, so there is no division by a million
        // here.
        const double metros = DistanciaPontosGPS(LongitudeDistancia, LatitudeDistancia, o->Longitude, o->Latitude);
        cdsDistancias->Acrescentar();
        cdsDistancias->DefinirValor("Codigo", Valor(static_cast<int64_t>(o->Codigo)));
        cdsDistancias->DefinirValor("Latitude", Valor(o->Latitude));
        cdsDistancias->DefinirValor("Longitude", Valor(o->Longitude));
        cdsDistancias->DefinirValor("Descricao", Valor(o->Descricao));
        cdsDistancias->DefinirValor("Distancia", Valor(metros));
        cdsDistancias->DefinirValor("DistanciaFmt", Valor(DistanciaFmt(metros).toStdString()));
        cdsDistancias->Gravar();
      }
    }
    espera.SetMensagem(QStringLiteral("Calculando as distâncias"));
    // The nearest stay.
    cdsDistancias->DefinirIndice("idxDistanciaAsc");
    // Relies on the ascending distance index set just above: the last record is the farthest. With
    // 25 rows and a limit of 10, the 15 farthest are deleted.
    while (cdsDistancias->QuantidadeRegistros() > MaximoDistancias()) {
      cdsDistancias->Ultimo();
      cdsDistancias->Excluir();
    }
    if (veiculos) {
      std::vector<int> novos;
      // Walking by the cursor is enough here because the active index is the distance and only the
      // time fields are written, so no row changes place.
      for (cdsDistancias->Primeiro(); !cdsDistancias->Eof(); cdsDistancias->Proximo()) {
        if (!cdsDistancias->ValorCampo("TempoFmt").Nulo() && !cdsDistancias->ValorCampo("TempoFmt").ComoTexto().empty())
          continue;
        const double tempo = Agora() - cdsDistancias->ValorCampo("Hora").ComoDecimal();
        cdsDistancias->Editar();
        cdsDistancias->DefinirValor("Tempo", Valor(tempo));
        cdsDistancias->DefinirValor("TempoFmt", Valor(FormatarTempoDecorrido(tempo).toStdString()));
        cdsDistancias->Gravar();
        // The codes are collected during the walk and the vehicles are drawn afterwards, which
        // confines the map to those that survived the cut.
        novos.push_back(static_cast<int>(cdsDistancias->ValorCampo("Codigo").ComoInteiro()));
      }
      // The screen's own vehicle is on the map already.
      if (TfrmRastreamentoGeralWeb* frota = Frota())
        for (int codigo : novos)
          if (codigo != CodigoVeiculo_)
            if (const auto* l = frota->Linha(codigo)) AddVeiculoDistancia(*l);
    }
    // Started for every kind of list; for customers and references the handler returns at once.
    trmRecalcularDistanciaVeiculos->start();
    cdsDistancias->Primeiro();
    // The cursor stands on the first record by distance, so the nearest entry starts out as the
    // selected one; 0 means no selection.
    DistanciaSelecionada =
        cdsDistancias->Vazia() ? 0 : static_cast<int>(cdsDistancias->ValorCampo("Codigo").ComoInteiro());
    PreencherGradeDistancias();
    pgAlarmes->setTabText(pgAlarmes->indexOf(tbDistancias), QStringLiteral("Distâncias ") + rotulo);
    pgAlarmes->setVisible(true);
    pgAlarmes->setTabVisible(pgAlarmes->indexOf(tbDistancias), true);
    pgAlarmes->setCurrentWidget(tbDistancias);
    btnRemoverDistancias->setVisible(true);
    btnAtualizarPosicoes->setVisible(veiculos);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.ObterDistancia", false);
  }
  // Placed after the catch so that the waiting window also closes when something failed.
  espera.Fechar();
}

void TfrmRastreamentoVeiculoWeb::trmRecalcularDistanciaVeiculosTimer() {
  if (TipoDistancias != "Veiculos" || cdsDistancias->Vazia()) return;
  RecalculandoDistancias = true;
  const int atual = DistanciaSelecionada;
  // If the list is sorted by time, each write here may move the row, hence the walk by bookmarks.
  CadaLinha(*cdsDistancias, [this] {
    const double tempo = Agora() - cdsDistancias->ValorCampo("Hora").ComoDecimal();
    cdsDistancias->Editar();
    cdsDistancias->DefinirValor("Tempo", Valor(tempo));
    cdsDistancias->DefinirValor("TempoFmt", Valor(FormatarTempoDecorrido(tempo).toStdString()));
    cdsDistancias->Gravar();
  });
  // The walk left the cursor on its last row, so it is taken back to the selected entry.
  cdsDistancias->Localizar("Codigo", {Valor(static_cast<int64_t>(atual))});
  RecalculandoDistancias = false;
  PreencherGradeDistancias();
}

// Works on the table's current record, which the caller positions. Draws the line from that entry
// to the origin, then shows the customer or reference, or completes the vehicle's street.
void TfrmRastreamentoVeiculoWeb::grdDistanciasCellClick() {
  if (cdsDistancias->Vazia()) return;
  const double lat = cdsDistancias->ValorCampo("Latitude").ComoDecimal();
  const double lng = cdsDistancias->ValorCampo("Longitude").ComoDecimal();
  const Json linha = Json::array({web::PosicaoJSON(lat, lng), web::PosicaoJSON(LatitudeDistancia, LongitudeDistancia)});
  // The entry may lie on any side of the origin, so each corner is built from minimums and
  // maximums. Origin (-23.5, -46.6) and entry (-23.7, -46.4) give sw (-23.7, -46.6) and ne (-23.5,
  // -46.4).
  const Json caixa = {{"sw", web::PosicaoJSON(std::min(lat, LatitudeDistancia), std::min(lng, LongitudeDistancia))},
                      {"ne", web::PosicaoJSON(std::max(lat, LatitudeDistancia), std::max(lng, LongitudeDistancia))}};
  JS("closeInfo", Json::array());
  JS("identificarDistancia", Json::array({linha, caixa, cdsDistancias->ValorCampo("DistanciaFmt").ComoTexto()}));
  const int codigo = static_cast<int>(cdsDistancias->ValorCampo("Codigo").ComoInteiro());
  if (TipoDistancias == "Clientes") {
    if (const auto* c = BuscarCliRef("Clientes", codigo)) PlotarCliente(*c);
  } else if (TipoDistancias == "Referencias") {
    if (const auto* r = BuscarCliRef("Referencias", codigo)) PlotarReferencia(*r);
  } else if (cdsDistancias->ValorCampo("Logradouro").ComoTexto() == kCliqueAqui) {
    // A vehicle's street is asked once, on its first click; no answer leaves the placeholder.
    const QString endereco = GetEndereco(lat, lng);
    if (!endereco.isEmpty()) {
      cdsDistancias->Editar();
      cdsDistancias->DefinirValor("Logradouro", Valor(LogradouroSemMarcacao(endereco.toStdString())));
      cdsDistancias->Gravar();
    }
  }
}

void TfrmRastreamentoVeiculoWeb::grdDistanciasDblClick() {
  if (cdsDistancias->Vazia()) return;
  const int codigo = static_cast<int>(cdsDistancias->ValorCampo("Codigo").ComoInteiro());
  if (TipoDistancias == "Veiculos") {
    JS("showInfoVeiculo", Json::array({codigo}));
  } else if (TipoDistancias == "Clientes") {
    if (const auto* c = BuscarCliRef("Clientes", codigo)) {
      // The entry is plotted first because the balloon opened next belongs to its marker.
      PlotarCliente(*c);
      JS("abrirBalaoCliente", Json::array({codigo}));
    }
  } else if (TipoDistancias == "Referencias") {
    if (const auto* r = BuscarCliRef("Referencias", codigo)) {
      PlotarReferencia(*r);
      JS("abrirBalaoReferencia", Json::array({codigo}));
    }
  }
}

void TfrmRastreamentoVeiculoWeb::grdDistanciasTitleClick(int coluna) {
  if (coluna < 0 || coluna >= static_cast<int>(std::size(kColunas))) return;
  std::string campo = kColunas[coluna].Campo;
  // The shown texts would sort as letters, with "10,00 km" before "9,00 km", so the click is
  // passed to the numeric field behind them.
  if (campo == "DistanciaFmt") campo = "Distancia";
  if (campo == "TempoFmt") campo = "Tempo";
  if (campo != "Selecionado") {
    const std::string asc = "idx" + campo + "Asc";
    // The first click on a title sorts ascending and the next one descending. Coming from another
    // column starts at ascending again, since the active index is then a different one.
    cdsDistancias->DefinirIndice(cdsDistancias->Indice() == asc ? "idx" + campo + "Desc" : asc);
  }
  cdsDistancias->Primeiro();
  PreencherGradeDistancias();
}

void TfrmRastreamentoVeiculoWeb::btnAtualizarPosicoesClick() {
  TfrmRastreamentoGeralWeb* frota = Frota();
  if (!frota || TipoDistancias != "Veiculos") return;
  pgAlarmes->setTabVisible(pgAlarmes->indexOf(tbDistancias), false);
  // The vehicles drawn before are taken off first; those still in the fleet are added again below
  // at their new positions.
  JS("removerVeiculos", Json::array());
  // The fleet's newest positions into the rows, from the same origin.
  CadaLinha(*cdsDistancias, [&] {
    const int codigo = static_cast<int>(cdsDistancias->ValorCampo("Codigo").ComoInteiro());
    const auto* v = frota->Linha(codigo);
    // Ends the work for this row only. A vehicle the fleet no longer lists keeps its old values
    // and is not drawn again.
    if (!v) return;
    cdsDistancias->Editar();
    // Writes new distances, which can reorder the table in the middle of the walk; the bookmarks
    // gathered beforehand keep each row visited once. The set of vehicles stays the same, so one
    // that has since come nearer does not enter the list.
    AdicionarLinhaVeiculo(*v);
    const double tempo = Agora() - v->DataHora;
    cdsDistancias->DefinirValor("Tempo", Valor(tempo));
    cdsDistancias->DefinirValor("TempoFmt", Valor(FormatarTempoDecorrido(tempo).toStdString()));
    cdsDistancias->Gravar();
    if (codigo != CodigoVeiculo_) AddVeiculoDistancia(*v);
  });
  cdsDistancias->DefinirIndice("idxDistanciaAsc");
  cdsDistancias->Primeiro();
  PreencherGradeDistancias();
  pgAlarmes->setTabVisible(pgAlarmes->indexOf(tbDistancias), true);
  pgAlarmes->setCurrentWidget(tbDistancias);
}

// Runs from its button and also at the start of ObterDistancia, so it must cope with a list that
// is already empty.
void TfrmRastreamentoVeiculoWeb::btnRemoverDistanciasClick() {
  trmRecalcularDistanciaVeiculos->stop();
  btnAtualizarPosicoes->setVisible(false);
  btnRemoverDistancias->setVisible(false);
  JS("removerDistancia", Json::array());
  JS("closeInfo", Json::array());
  pgAlarmes->setTabVisible(pgAlarmes->indexOf(tbDistancias), false);
  // The panel is shared with the alarms and the periodic positions and is hidden only when neither
  // of their tabs is showing.
  if (!pgAlarmes->isTabVisible(pgAlarmes->indexOf(tbAlarmes)) &&
      !pgAlarmes->isTabVisible(pgAlarmes->indexOf(tbPeriodicos)))
    pgAlarmes->setVisible(false);
  if (!CliRefVisiveis && (TipoDistancias == "Clientes" || TipoDistancias == "Referencias")) {
    // The entries only this list drew leave the map again.
    JS("deselecionarCliRef", Json::array());
    const bool clientes = TipoDistancias == "Clientes";
    const std::vector<int>& plotados = clientes ? ClientesPlotados : ReferenciasPlotadas;
    // This walk needs the codes, so the table is emptied only after it.
    for (cdsDistancias->Primeiro(); !cdsDistancias->Eof(); cdsDistancias->Proximo()) {
      const int codigo = static_cast<int>(cdsDistancias->ValorCampo("Codigo").ComoInteiro());
      if (std::find(plotados.begin(), plotados.end(), codigo) != plotados.end())
        JS(clientes ? "ocultarClientes" : "ocultarReferencias", Json::array({codigo}));
      // Keeps the window responsive between the calls; handlers of pending events may therefore
      // run in the middle of this loop.
      QCoreApplication::processEvents();
    }
  }
  while (!cdsDistancias->Vazia()) {
    cdsDistancias->Primeiro();
    cdsDistancias->Excluir();
  }
  DistanciaSelecionada = 0;
  grdDistancias->setRowCount(0);
}

}  // namespace cliente
