/*
 * Runs the sector window from checked list to printed layout. Clicks in the grid flip SELECIONADO
 * in the list table and add or remove the same sector in store_; the view button then walks
 * store_. For each sector Calcular appends rows to the three cdsRelatorio tables and hands the map
 * shapes to a newly created view. The view's grid and ImprimirRelatorio read those same tables, so
 * their rows must live until the view finishes, when they are emptied for the next run. The
 * factory entries at the end create this window and two related ones.
 */
#include "cliente/relatorios/operacionais/unRelatorioPacman.h"

#include <QComboBox>
#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <map>
#include <tuple>
#include <vector>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/uCumprimentoSetores.h"
#include "cliente/relatorios/operacionais/unRelatorioCumprimentoSetor.h"
#include "cliente/relatorios/operacionais/unRelatorioInconformidadesRD.h"
#include "cliente/relatorios/operacionais/uJanelaSetoresDia.h"
#include "cliente/relatorios/operacionais/unRelatorioPacmanVisualiza.h"
#include "cliente/rastreio/uQueimaCorredor.h"
#include "cliente/rastreio/unCalculoViagens.h"
#include "cliente/web/modelo/unGoogle.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/cliente_adaptador.h"

namespace cliente {

using tabelas::DefCampo;
using tabelas::TipoCampo;
namespace sdb = ServidorDataBase_Intf;

namespace {

// The two hints differ only in Operação, matching Filtrar, which searches the OPERACAO column only
// while no single operation is chosen.
const char* const kDicaTodas = "Pesquisar por Apelido, Descrição, Macro Setor, Agenda e Operação";
const char* const kDicaOperacao = "Pesquisar por Apelido, Descrição, Macro Setor e Agenda";

// Adds a grid label and width to a local field. Only the point table passes them, being the one
// shown in the view's grid; the others keep the empty label and -1.
DefCampo Campo(const char* nome, TipoCampo tipo, int tamanho = 0, const char* rotulo = "", int largura = -1) {
  DefCampo d = relatorios::CampoLocal(nome, tipo, tamanho);
  d.Rotulo = rotulo;
  d.Largura = largura;
  return d;
}

// What the run reads of a sector's list row.
struct TLinhaSetor {
  std::string Apelido, Descricao;
  // Doubles as the divisor of the fulfilment percentage, so 0 has to be handled there.
  int NrPacman = 0;
};

// A run's local table back to no rows (its fields and indexes kept).
void Esvaziar(tabelas::Tabela& t) {
  // The filter goes off first, because rows it hides would not be counted and would survive the
  // loop.
  t.DefinirFiltrado(false);
  while (t.QuantidadeRegistros() > 0) {
    t.Primeiro();
    t.Excluir();
  }
}

}  // namespace

// Builds the grid, opens the list and then creates the model over it, so the order matters. The
// signals are connected only after the local tables exist, and the closing cbxOperacoesChange call
// applies the first filter and hint.
TfrmRelatorioPacman::TfrmRelatorioPacman(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioPacman"),
      dm_(dm),
      store_(std::make_unique<sdb::ListaPacmanSetores>()),
      logo_(std::make_unique<relatorios::TLogoTemplate>()) {
  setWindowTitle("Pacman");
  auto* raiz = new QVBoxLayout(this);
  const auto topo = relatorios::NovoTopoSetoresDia(this, *raiz, dm_, "Pacman.ListarOperacoesSetores");
  cbxOperacoes = topo.Operacoes;
  edtData = topo.Data;
  edtBuscaSetores = topo.Busca;
  btnFiltrarSetores = topo.Filtrar;
  edtBuscaSetores->setToolTip(kDicaTodas);
  btnFiltrarSetores->setToolTip(kDicaTodas);
  // The lambda reads qryListaSetores_, which is created further down, so it must not be called
  // before that. Grid rows count from 0 and table records from 1, hence linha + 1; a missing
  // column or a row past the end counts as unchecked.
  grdSetores = relatorios::NovaGradeMarcacao(this, [this](int linha) {
    const int c = qryListaSetores_->IndiceCampo("SELECIONADO");
    return c >= 0 && linha < qryListaSetores_->QuantidadeRegistros() &&
           qryListaSetores_->ValorNaLinha(linha + 1, c).ComoTexto() == "T";
  });
  grdSetores->setObjectName("grdSetores");
  raiz->addWidget(grdSetores, 1);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz, "Visualizar");

  qryListaSetores_ = std::make_unique<tabelas::Tabela>("Pacman.Setores", dm_.RemoteAdapterRelatorios());
  qryListaSetores_->DefinirRegistrarAlteracoes(false);
  Abrir();
  modelo_ = std::make_unique<ModeloTabela>(*qryListaSetores_);
  grdSetores->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdSetores);
  // Set after ConfigurarColunas so that this narrow width for the first column is the one that
  // stays.
  grdSetores->setColumnWidth(0, 22);

  cdsRelatorioSetores.CriarLocal({Campo("Codigo", TipoCampo::Inteiro), Campo("Descricao", TipoCampo::Texto, 64),
                                  Campo("NrPacman", TipoCampo::Inteiro), Campo("Cumpridos", TipoCampo::Inteiro),
                                  Campo("NaoCumpridos", TipoCampo::Inteiro), Campo("Porcentagem", TipoCampo::Decimal)});
  cdsRelatorioSetores.AdicionarIndice("IndexMaster", "Codigo");
  cdsRelatorioSetores.DefinirIndice("IndexMaster");
  cdsRelatorioVeiculos.CriarLocal({Campo("Codigo", TipoCampo::Inteiro), Campo("CodigoSetor", TipoCampo::Inteiro),
                                   Campo("Descricao", TipoCampo::Texto, 250), Campo("Distancia", TipoCampo::Decimal),
                                   Campo("Inicio", TipoCampo::DataHora), Campo("Fim", TipoCampo::DataHora),
                                   Campo("Viagem", TipoCampo::Texto, 32)});
  // Groups the trips by sector and orders them by start, whatever order they were appended in.
  cdsRelatorioVeiculos.AdicionarIndice("IndexPrimary", "CodigoSetor;Inicio");
  cdsRelatorioVeiculos.DefinirIndice("IndexPrimary");
  cdsRelatorioPontos.CriarLocal(
      {Campo("Codigo", TipoCampo::Inteiro, 0, " ", 3), Campo("CodigoSetor", TipoCampo::Inteiro, 0, "", 0),
       Campo("Rota", TipoCampo::Texto, 64, "", 0), Campo("Rua", TipoCampo::Texto, 250, "Rua", 50),
       Campo("Anterior", TipoCampo::Texto, 250, "Transversal Anterior", 50),
       Campo("Posterior", TipoCampo::Texto, 250, "Transversal Posterior", 50),
       Campo("Tipo", TipoCampo::Texto, 20, "Tipo"), Campo("Latitude", TipoCampo::Decimal, 0, "", 0),
       Campo("Longitude", TipoCampo::Decimal, 0, "", 0)});
  cdsRelatorioPontos.AdicionarIndice("IndexMaster", "CodigoSetor;Rua");
  // Each sortable column gets an ascending and a descending index named after it: Rua gives
  // idxRuaAsc and idxRuaDesc. Renaming a column here also changes its index names.
  for (const char* c : {"Rua", "Anterior", "Posterior", "Tipo"}) {
    cdsRelatorioPontos.AdicionarIndice(fmt::format("idx{}Asc", c), c);
    tabelas::OpcoesIndice desc;
    desc.Descendente = true;
    cdsRelatorioPontos.AdicionarIndice(fmt::format("idx{}Desc", c), c, desc);
  }
  cdsRelatorioPontos.DefinirIndice("IndexMaster");
  cdsVisitados.CriarLocal({Campo("Codigo", TipoCampo::Inteiro)});

  connect(cbxOperacoes, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { cbxOperacoesChange(); });
  connect(btnFiltrarSetores, &QPushButton::clicked, this, [this] { btnFiltrarSetoresClick(); });
  // Enter searches like the button, then moves the focus to the grid only if some row is left to
  // act on.
  connect(edtBuscaSetores, &QLineEdit::returnPressed, this, [this] {
    btnFiltrarSetoresClick();
    if (modelo_->rowCount() > 0) grdSetores->setFocus();
  });
  connect(edtData, &QDateEdit::dateChanged, this, [this] { edtDataChange(); });
  connect(grdSetores, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdSetoresCellClick(i.row(), i.column()); });
  connect(grdSetores->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdSetoresTitleClick(c); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
  cbxOperacoesChange();
}

// The view and the grid are child widgets, which Qt would delete only after this class's members
// are gone. Both are therefore cut off from the tables and the model here, while those still
// exist.
TfrmRelatorioPacman::~TfrmRelatorioPacman() {
  delete visualiza_;  // its grid reads the point table
  grdSetores->setModel(nullptr);
}

// Reloads the list for the company, user and day on screen. The table is closed before its
// parameters change, and the check-all state returns to false because the new rows start
// unchecked.
void TfrmRelatorioPacman::Abrir() {
  auto& l = *qryListaSetores_;
  l.Fechar();
  l.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  l.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  l.DefinirParametro("DATA", relatorios::DiaDoCampo(*edtData));
  l.Abrir();
  todosSelecionados_ = false;
}

void TfrmRelatorioPacman::edtDataChange() {
  // However the reload ends (a server gone makes it throw), the list is enabled again with its
  // filter.
  struct Final {
    // The filter text and its on/off state are copied when the object is built, before Abrir runs,
    // so the destructor puts back what the user had, on a normal return as on an exception.
    TfrmRelatorioPacman& j;
    std::string filtro;
    bool filtrado;
    ~Final() {
      j.modelo_->DefinirFiltro(filtrado ? QString::fromStdString(filtro) : QString());
      j.grdSetores->setEnabled(true);
    }
  } final{*this, qryListaSetores_->Filtro(), qryListaSetores_->Filtrado()};
  grdSetores->setEnabled(false);
  // The list comes back unchecked (or does not come back): the store follows it rather than keep
  // sectors no check shows.
  store_->Clear();
  Abrir();
}

// Builds one filter from the search text and the chosen operation. For operation 7 with no text
// filter it is (CODIGOOPERACAO=7); with one, the text condition follows after AND. comTipo adds
// TIPO to the searched columns, which the search button does and a change of operation does not.
void TfrmRelatorioPacman::Filtrar(bool comTipo) {
  if (!qryListaSetores_->Ativa()) return;
  if (cbxOperacoes->currentIndex() < 0) {
    Mensagem("É obrigatório selecionar uma operação.", this);
    return;
  }
  const std::string t = edtBuscaSetores->text().toStdString();
  // Entry 0 stands for all operations and becomes code 0, which leaves the operation condition
  // out; -1, nothing selected, was turned away above.
  const int operacao = cbxOperacoes->currentIndex() > 0 ? cbxOperacoes->currentData().toInt() : 0;
  std::vector<const char*> campos = {"APELIDO", "DESCRICAO", "MACROSETOR", "AGENDA"};
  if (comTipo) campos.push_back("TIPO");
  if (!operacao) campos.push_back("OPERACAO");
  std::string filtro = relatorios::FiltroTexto(t, campos);
  if (operacao) filtro = "(CODIGOOPERACAO=" + std::to_string(operacao) + ")" + (filtro.empty() ? "" : " AND " + filtro);
  grdSetores->setEnabled(false);
  modelo_->DefinirFiltro(QString::fromStdString(filtro));
  grdSetores->setEnabled(true);
  grdSetores->viewport()->update();
}

void TfrmRelatorioPacman::cbxOperacoesChange() {
  // Override cursors stack in Qt, so this one needs its matching restore below. Filtrar's early
  // returns come back here and still reach it.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Filtrar(false);
  const char* dica = cbxOperacoes->currentIndex() > 0 ? kDicaOperacao : kDicaTodas;
  edtBuscaSetores->setToolTip(dica);
  btnFiltrarSetores->setToolTip(dica);
  QApplication::restoreOverrideCursor();
}

void TfrmRelatorioPacman::btnFiltrarSetoresClick() { Filtrar(true); }

// Toggles one sector. The check in the table and the entry in store_ change in the same call,
// since the calculation reads store_ and not the checks.
void TfrmRelatorioPacman::grdSetoresCellClick(int linha, int coluna) {
  auto& l = *qryListaSetores_;
  if (!l.Ativa() || l.Vazia() || modelo_->Campo(coluna) != "SELECIONADO" || linha < 0 || linha >= modelo_->rowCount())
    return;
  // The model's row becomes the table's current record, 1-based, so the edit and the reads below
  // all act on the clicked sector.
  l.IrParaRegistro(linha + 1);
  const bool marcado = l.ValorCampo("SELECIONADO").ComoTexto() == "T";
  l.Editar();
  l.DefinirValor("SELECIONADO", marcado ? "F" : "T");
  l.Gravar();
  const int32_t codigo = static_cast<int32_t>(l.ValorCampo("CODIGO").ComoInteiro());
  // Searches from the end and stops at -1 when the sector is absent. Found means it was checked,
  // so it is removed; otherwise it is added.
  int i = store_->GetCount() - 1;
  while (i >= 0 && store_->GetItems(i)->setorCodigo != codigo) --i;
  if (i >= 0) {
    store_->Delete(i);
  } else {
    auto& s = store_->Add();
    s.setorCodigo = codigo;
    s.setorApelido = l.ValorCampo("APELIDO").ComoTexto();
  }
  grdSetores->viewport()->update();
}

// A click on the check column's title checks or unchecks the rows and rebuilds store_ from them;
// on another title it sorts.
void TfrmRelatorioPacman::grdSetoresTitleClick(int coluna) {
  auto& l = *qryListaSetores_;
  if (!l.Ativa()) return;
  grdSetores->setEnabled(false);
  if (modelo_->Campo(coluna) != "SELECIONADO") {
    modelo_->OrdenarPeloTitulo(coluna);
  } else {
    todosSelecionados_ = !todosSelecionados_;
    // Emptied before the walk so that sectors already checked are not added twice; when
    // unchecking, the loop adds nothing and the store stays empty.
    store_->Clear();
    for (l.Primeiro(); !l.Eof(); l.Proximo()) {
      l.Editar();
      l.DefinirValor("SELECIONADO", todosSelecionados_ ? "T" : "F");
      l.Gravar();
      if (!todosSelecionados_) continue;
      auto& s = store_->Add();
      s.setorCodigo = static_cast<int32_t>(l.ValorCampo("CODIGO").ComoInteiro());
      s.setorApelido = l.ValorCampo("APELIDO").ComoTexto();
    }
  }
  l.Primeiro();
  grdSetores->setEnabled(true);
  grdSetores->viewport()->update();
}

// Starts a run: drops the previous view, creates a new one, fills it through Calcular and opens
// it. Calcular only appends, so it relies on the local tables being empty on entry, which both the
// error path and the finished handler see to.
void TfrmRelatorioPacman::btnImprimirClick() {
  if (store_->GetCount() == 0) {
    Mensagem("É obrigatório selecionar um setor.", this);
    return;
  }
  struct Final {
    QTableView* grade;
    ~Final() { grade->setEnabled(true); }
  } final{grdSetores};
  grdSetores->setEnabled(false);
  delete visualiza_;
  visualiza_ = nullptr;
  // The view prints through this callback, so the layout always reads this window's tables; the
  // sector it passes goes straight to ImprimirRelatorio.
  auto* v = new TfrmRelatorioPacmanVisualiza(this, dm_, [this](int32_t setor) { ImprimirRelatorio(setor); });
  visualiza_ = v;
  try {
    Calcular(*v);
  } catch (...) {
    // A failure halfway leaves rows of the sectors already done. They are removed with the
    // half-filled view before the exception goes on, or the next run would append to them.
    for (auto* t : {&cdsRelatorioPontos, &cdsRelatorioSetores, &cdsRelatorioVeiculos}) Esvaziar(*t);
    delete visualiza_;
    visualiza_ = nullptr;
    throw;
  }
  if (store_->GetCount() > 0) v->SetorAtual = store_->GetItems(0)->setorCodigo;
  v->DefinirPontos(cdsRelatorioPontos);
  {
    // SetorAtual is already set, so the combo moves to its first entry without firing its change
    // signal.
    const QSignalBlocker bloqueio(v->cbxSetor);
    v->cbxSetor->setCurrentIndex(0);
  }
  v->setWindowModality(Qt::WindowModal);
  connect(v, &QDialog::finished, this, [this, v] {
    // The run's rows go with the view; the store, its trips and the visited set stay.
    v->ModeloPontos()->DefinirFiltro(QString());
    cdsRelatorioSetores.DefinirFiltrado(false);
    for (auto* t : {&cdsRelatorioPontos, &cdsRelatorioSetores, &cdsRelatorioVeiculos}) Esvaziar(*t);
    v->ModeloPontos()->Recarregar();
  });
  // open() returns at once, so the grid is enabled again while the view is still up; window
  // modality keeps input away from this window, and the clean-up waits for finished.
  v->open();
}

// Handles the sectors one by one: fetch the trips, cut them into pieces, mark the burnt points,
// then write the trip, point and sector rows and pass the shapes to the view. The order matters,
// as the point rows depend on the marks and the view takes ownership of the shapes last.
void TfrmRelatorioPacman::Calcular(TfrmRelatorioPacmanVisualiza& visualiza) {
  TfrmAguarde aguarde(this, dm_.Debug());
  aguarde.Mostrar(4);
  aguarde.SetMensagem("Buscando Histórico do Setor");

  // The list's rows by sector, whatever the grid's filter shows.
  std::map<int32_t, TLinhaSetor> linhas;
  {
    auto& l = *qryListaSetores_;
    const int cCodigo = l.IndiceCampo("CODIGO"), cApelido = l.IndiceCampo("APELIDO"),
              cDescricao = l.IndiceCampo("DESCRICAO"), cNr = l.IndiceCampo("NR_PACMAN");
    const bool filtrado = l.Filtrado();
    // A checked sector may be hidden by the current filter and its row is still needed. The filter
    // is restored after the walk and the model reloaded, since the table changed underneath it.
    l.DefinirFiltrado(false);
    for (int i = 1; i <= l.QuantidadeRegistros(); ++i) {
      const int32_t c = static_cast<int32_t>(l.ValorNaLinha(i, cCodigo).ComoInteiro());
      // If a code appears on several rows, the first one wins.
      if (linhas.count(c)) continue;
      linhas[c] = {l.ValorNaLinha(i, cApelido).ComoTexto(), l.ValorNaLinha(i, cDescricao).ComoTexto(),
                   static_cast<int>(l.ValorNaLinha(i, cNr).ComoInteiro())};
    }
    l.DefinirFiltrado(filtrado);
    modelo_->Recarregar();
  }

  const TDateTime dia = relatorios::DiaDoCampo(*edtData);
  auto fonteRel = dm_.RemoteAdapterRelatorios();
  tabelas::Tabela qryPacman("Relatorios.Pacman", fonteRel);
  qryPacman.DefinirRegistrarAlteracoes(false);
  tabelas::Tabela qryQueimados("Relatorios.Pacman.Queimados", fonteRel);
  tabelas::Tabela qryAreas("Pacman.Setores.Areas", fonteRel),
      qryCoordenadas("Pacman.Setores.Areas.Coordenadas", fonteRel);

  for (int e = 0; e < store_->GetCount(); ++e) {
    sdb::TPacmanSetor& s = *store_->GetItems(e);
    const int32_t setor = s.setorCodigo;
    // The trips are stored in the sector's own store entry, and viagens refers to that entry, so
    // the entry has to stay in place until the sector is done.
    s.RastreamentoVeiculos = dm_.ServidorRelatorio().GetRastreamentoEmColeta(setor, dia);
    const sdb::ListaRastreamentoVeiculo& viagens = s.GetRastreamentoVeiculos();

    // Each trip cut into pieces; a trip's distance is its own pieces' length.
    auto pecas = std::make_unique<web::GArrayHistorico>();
    std::vector<int> pecasPorViagem;
    for (int i = 0; i < viagens.GetCount(); ++i) {
      const sdb::TRastreamentoVeiculo& v = *viagens.GetItems(i);
      const int antes = pecas->Count();
      if (v.GetRastreamento().GetCount() > 0) {
        setores::TFrmCalculoViagens calculo(dm_.RemoteAdapterDB());
        calculo.AdicionarPontosHistoricoPacman(v.GetRastreamento(), pecas.get(), dm_.CodigoUsuario(), v.CodigoVeiculo);
      }
      // Pushed for trips without track points too, as 0, to keep this list aligned with viagens.
      // Counts of 3, 0 and 2 mean that lengths 0 to 2 belong to the first trip, none to the
      // second, and 3 and 4 to the third.
      pecasPorViagem.push_back(pecas->Count() - antes);
    }
    std::vector<double> comprimentos;
    // These are plain pointers into the pieces, valid only while pecas holds them, so the corridor
    // burn has to run before the view takes pecas over.
    std::vector<const web::GArrayLatLng*> trechos;
    int pontos = 0;
    for (const auto& p : pecas->Itens) {
      comprimentos.push_back(p->Distancia());
      trechos.push_back(&p->Pontos);
      pontos += p->Pontos.Count();
    }
    aguarde.SetMensagem("Verificando Histórico");
    // The progress range is the number of track points of this sector; only the corridor burn
    // advances it, through AoPasso.
    aguarde.Mostrar(pontos);
    QCoreApplication::processEvents();

    qryPacman.Fechar();
    qryPacman.DefinirParametro("CODIGOSETOR", setor);
    qryPacman.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryPacman.Abrir();
    setores::TOpcoesQueima opcoes;
    opcoes.AoPasso = [&](int64_t) { aguarde.Incrementar(); };
    // Lets the burn hand control back to the event loop so that the progress window keeps painting
    // during a long calculation.
    opcoes.Ceder = [] { QCoreApplication::processEvents(); };
    // The live burn decides what it has burnt (the forecast reads the same); a day without it, the
    // tracks.
    const auto queima = cumprimento::LerQueimaDoDia(qryQueimados, setor, dia, dm_.CodigoEmpresa());
    if (queima.Registrada)
      cumprimento::MarcarQueimados(qryPacman, &cdsVisitados, queima.Queimados);
    else
      setores::QueimarCorredor(qryPacman, &cdsVisitados, trechos, opcoes);

    auto pacman = std::make_unique<web::GArrayPacman>();
    pacman->ColorirQueimados = true;
    // Reads the table after the marking and before it closes, so each point is built with its
    // burnt state. Rows whose TIPO is not DS are left off the map and out of the unfulfilled
    // count.
    for (qryPacman.Primeiro(); !qryPacman.Eof(); qryPacman.Proximo())
      if (qryPacman.ValorCampo("TIPO").ComoTexto() == "DS") pacman->Add(std::make_unique<web::GPacman>(qryPacman));
    qryPacman.Fechar();

    const auto distancias = cumprimento::DistanciasPorPeriodo(pecasPorViagem, comprimentos);
    for (int i = 0; i < viagens.GetCount(); ++i) {
      const sdb::TRastreamentoVeiculo& v = *viagens.GetItems(i);
      auto& r = cdsRelatorioVeiculos;
      r.Acrescentar();
      r.DefinirValor("CodigoSetor", setor);
      r.DefinirValor("Codigo", v.CodigoVeiculo);
      // Numbered from 1 in the order the trips arrived, independently of the table's order by
      // start.
      r.DefinirValor("Viagem", fmt::format("{}ª Viagem", i + 1));
      r.DefinirValor("Descricao", v.Identificador + " - " + v.Placa);
      r.DefinirValor("Inicio", v.Inicio);
      r.DefinirValor("Fim", v.Fim);
      r.DefinirValor("Distancia", distancias[static_cast<size_t>(i)]);
      r.Gravar();
    }

    int naoCumpridos = 0;
    for (const auto& p : pacman->Itens) {
      // Only points not burnt get a row; burnt ones still reach the view through pacman.
      if (p->Queimado) continue;
      ++naoCumpridos;
      auto& r = cdsRelatorioPontos;
      r.Acrescentar();
      r.DefinirValor("Codigo", p->Codigo);
      r.DefinirValor("CodigoSetor", setor);
      r.DefinirValor("Tipo", cumprimento::TipoPonto(p->Tipo));
      r.DefinirValor("Rua", p->Rua);
      r.DefinirValor("Anterior", p->TransversalInicio);
      r.DefinirValor("Posterior", p->TransversalFim);
      r.DefinirValor("Latitude", p->Posicao.Latitude);
      r.DefinirValor("Longitude", p->Posicao.Longitude);
      r.Gravar();
    }
    // A sector absent from the list rows falls back to the short name kept in the store, with a
    // total of 0.
    const TLinhaSetor linha = linhas.count(setor) ? linhas[setor] : TLinhaSetor{s.setorApelido, "", 0};
    {
      auto& r = cdsRelatorioSetores;
      r.Acrescentar();
      r.DefinirValor("Codigo", setor);
      r.DefinirValor("Descricao", (linha.Apelido + " - " + linha.Descricao).substr(0, 64));
      r.DefinirValor("NrPacman", linha.NrPacman);
      r.DefinirValor("NaoCumpridos", naoCumpridos);
      // Fulfilled is derived from the list's total rather than counted. With NrPacman 40 and 5
      // points missed it gives 35, and the percentage is 35 * 100 / 40 = 87.5. A total of 0 gives
      // 0 percent instead of a division by zero.
      r.DefinirValor("Cumpridos", linha.NrPacman - naoCumpridos);
      r.DefinirValor("Porcentagem",
                     linha.NrPacman == 0 ? 0.0 : (linha.NrPacman - naoCumpridos) * 100.0 / linha.NrPacman);
      r.Gravar();
    }
    // With nothing missed, one message row stands in for the points, so the sector still has a
    // line in the grid and the layout. It borrows the first point's coordinates, or has none when
    // the sector has no points.
    if (naoCumpridos == 0) {
      auto& r = cdsRelatorioPontos;
      r.Acrescentar();
      r.DefinirValor("CodigoSetor", setor);
      r.DefinirValor("Rua", "Todos Pontos Cumpridos");
      if (pacman->Count() > 0) {
        r.DefinirValor("Latitude", pacman->GetItem(0)->Posicao.Latitude);
        r.DefinirValor("Longitude", pacman->GetItem(0)->Posicao.Longitude);
      }
      r.Gravar();
    }

    auto contorno = std::make_unique<web::GSetor>();
    contorno->Codigo = setor;
    qryAreas.Fechar();
    qryAreas.DefinirParametro("CODIGOSETOR", setor);
    qryAreas.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryAreas.Abrir();
    // The coordinate query is reopened for each area, and its polygon is built before the next
    // pass closes it.
    for (qryAreas.Primeiro(); !qryAreas.Eof(); qryAreas.Proximo()) {
      qryCoordenadas.Fechar();
      qryCoordenadas.DefinirParametro("CODIGOAREA", qryAreas.ValorCampo("CODIGO").ComoInteiro());
      qryCoordenadas.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      qryCoordenadas.Abrir();
      contorno->Areas.Add(
          std::make_unique<web::GPolygon>(qryCoordenadas, "{strokeWeight:2, fillColor:null, fillOpacity:0}"));
    }
    qryAreas.Fechar();
    qryCoordenadas.Fechar();
    // Ownership of the outline, points and pieces moves to the view here; the three pointers are
    // empty afterwards, so any use of them belongs above this line.
    visualiza.AdicionarSetor(setor, s.setorApelido, std::move(contorno), std::move(pacman), std::move(pecas));
  }
  cdsRelatorioPontos.Primeiro();
  aguarde.Fechar();
}

// Prints from the rows of the current run without recalculating. Only the sector table is
// filtered: 12 gives Codigo = 12, and 0 leaves every sector. Trips and points are bound whole,
// each row carrying its CodigoSetor.
void TfrmRelatorioPacman::ImprimirRelatorio(int32_t setor) {
  cdsRelatorioSetores.DefinirFiltrado(false);
  if (setor != 0) {
    cdsRelatorioSetores.DefinirFiltro(" Codigo = " + std::to_string(setor));
    cdsRelatorioSetores.DefinirFiltrado(true);
  }
  cdsRelatorioSetores.Primeiro();
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioPacman", "pprRelatorioPacman");
  rel->VincularPipeline("pplSetores", cdsRelatorioSetores);
  rel->VincularPipeline("pplVeiculos", cdsRelatorioVeiculos);
  rel->VincularPipeline("pplPontos", cdsRelatorioPontos);
  // The lambda keeps a plain pointer to the report because rel owns it, and the logo is fetched
  // through the callback given to Aplicar.
  rel->Registrar("pprRelatorioPacmanBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_->Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  // The cast gives both branches one type, as the two window classes do not convert to each other.
  // The view is the parent when there is one, since it is the window in front.
  relatorios::ApresentacaoRelatorio()(*rel, visualiza_ ? static_cast<QWidget*>(visualiza_) : this);
}

// Each factory looks up the module when a window is created, not at registration, so this may run
// before a session exists; without a module it returns null and no window is made.
void RegistrarRelatorioPacman() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmRelatorioPacman", [](QWidget* dono) -> TfrmFormSkin* {
    TdmPrincipal* dm = ServicosListas().Modulo;
    return dm ? new TfrmRelatorioPacman(dono, *dm) : nullptr;
  });
  TfrmFormSkinMDI::RegistrarClasse("TfrmRelatorioCumprimentoSetor", [](QWidget* dono) -> TfrmFormSkin* {
    TdmPrincipal* dm = ServicosListas().Modulo;
    return dm ? new TfrmRelatorioCumprimentoSetor(dono, *dm) : nullptr;
  });
  TfrmFormSkinMDI::RegistrarClasse("TfrmRelatorioInconformidadesRD", [](QWidget* dono) -> TfrmFormSkin* {
    TdmPrincipal* dm = ServicosListas().Modulo;
    return dm ? new TfrmRelatorioInconformidadesRD(dono, *dm) : nullptr;
  });
}

}  // namespace cliente
