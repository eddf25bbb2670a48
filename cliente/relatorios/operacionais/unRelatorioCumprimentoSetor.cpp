/*
 * Lists the sector runs of a day, lets the user check some of them, and prints how many of each
 * sector's points were fulfilled, in a synthetic or a detailed report. The list lives in one table
 * whose SELECIONADO field holds the check marks, and the grid, the filter and the print run all
 * work on that table. Printing narrows it to the checked rows, gathers the day's tracking per run,
 * marks the burnt points in the sector's point table and counts them into local report tables. The
 * list is restored when that part ends, before the report is shown, so the presentation depends
 * only on the local tables.
 */
#include "cliente/relatorios/operacionais/unRelatorioCumprimentoSetor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <tuple>
#include <vector>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/uCumprimentoSetores.h"
#include "cliente/relatorios/operacionais/uJanelaSetoresDia.h"
#include "cliente/rastreio/uQueimaCorredor.h"
#include "cliente/rastreio/unCalculoViagens.h"
#include "cliente/web/modelo/unGoogle.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/cliente_adaptador.h"

namespace cliente {

using tabelas::DefCampo;
using tabelas::TipoCampo;
namespace sdb = ServidorDataBase_Intf;
namespace cs = cumprimento;

namespace {

using relatorios::CampoLocal;
// A text shorter than n comes back whole. The limits used below repeat the widths declared in
// CriarTabelas.
std::string Corte(const std::string& t, size_t n) { return t.substr(0, n); }

// Works on its own copy and ignores letter case, so "Sem Motorista" and an empty text both count
// as no driver. The unsigned char parameter matters: tolower is undefined for the negative values
// that accented bytes may have as plain char.
bool SemMotorista(std::string m) {
  std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return std::tolower(c); });
  return m.empty() || m == "sem motorista";
}

}  // namespace

// The order matters: the top row creates the date field that Abrir() reads, the model is built on
// the opened table, and the signals are connected last, so that setting up the widgets can't reach
// slots that use modelo_ before it exists.
TfrmRelatorioCumprimentoSetor::TfrmRelatorioCumprimentoSetor(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioCumprimentoSetor"),
      dm_(dm),
      logo_(std::make_unique<relatorios::TLogoTemplate>()) {
  setWindowTitle("Relatório de Cumprimento de Setores");
  auto* raiz = new QVBoxLayout(this);
  const auto topo = relatorios::NovoTopoSetoresDia(this, *raiz, dm_, "CumprimentoSetor.ListarOperacoesSetores");
  cbxOperacoes = topo.Operacoes;
  edtData = topo.Data;
  edtBuscaSetores = topo.Busca;
  btnFiltrarSetores = topo.Filtrar;
  btnFiltrarSetores->setText("Filtrar");
  chkSintetico = new QCheckBox("Sintético", this);
  chkSintetico->setObjectName("chkSintetico");
  chkSintetico->setChecked(true);
  topo.Linha->addWidget(chkSintetico);
  // Tells the grid whether a row is checked. View rows count from 0 and table records from 1,
  // hence linha + 1. The table pointer is still null here; it is filled below, before the model
  // gives the grid rows.
  grdSetores = relatorios::NovaGradeMarcacao(this, [this](int linha) {
    const int c = qryListaSetores_->IndiceCampo("SELECIONADO");
    return c >= 0 && linha < qryListaSetores_->QuantidadeRegistros() &&
           qryListaSetores_->ValorNaLinha(linha + 1, c).ComoTexto() == "T";
  });
  grdSetores->setObjectName("grdSetores");
  raiz->addWidget(grdSetores, 1);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz);

  qryListaSetores_ = std::make_unique<tabelas::Tabela>("CumprimentoSetor.Lista", dm_.RemoteAdapterRelatorios());
  // The form edits SELECIONADO in these rows as a mark for the user's choice and never sends them
  // back, so change recording is turned off.
  qryListaSetores_->DefinirRegistrarAlteracoes(false);
  Abrir();
  modelo_ = std::make_unique<ModeloTabela>(*qryListaSetores_);
  grdSetores->setModel(modelo_.get());
  modelo_->DefinirTitulo("DATAHORA_INICIO", "Início");
  modelo_->DefinirTitulo("DATAHORA_FIM", "Fim");
  modelo_->ConfigurarColunas(*grdSetores);
  grdSetores->setColumnWidth(0, 22);
  CriarTabelas();

  // Index 0 and no selection both mean no particular operation, and only then does the search hint
  // mention the operation as something to search by.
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

// The grid lets go of the model first: members are destroyed before the QWidget base deletes its
// child widgets, so the view would otherwise outlive the model it points to.
TfrmRelatorioCumprimentoSetor::~TfrmRelatorioCumprimentoSetor() { grdSetores->setModel(nullptr); }

// Closing and recreating the tables leaves them empty with their fields and indexes. The
// constructor calls this once and each print with a selection calls it again, so rows of an
// earlier run can't mix with the new ones.
void TfrmRelatorioCumprimentoSetor::CriarTabelas() {
  cdsRelatorioSintetico.Fechar();
  cdsRelatorioSintetico.CriarLocal(
      {CampoLocal("Setor", TipoCampo::Texto, 64), CampoLocal("Apelido", TipoCampo::Texto, 10),
       CampoLocal("Tipo", TipoCampo::Texto, 64), CampoLocal("Macrosetor", TipoCampo::Texto, 64),
       CampoLocal("Veiculo", TipoCampo::Texto, 10), CampoLocal("Operacao", TipoCampo::Texto, 64),
       CampoLocal("Agenda", TipoCampo::Texto, 64), CampoLocal("Motorista", TipoCampo::Texto, 64),
       CampoLocal("NaoCumpridos", TipoCampo::Inteiro), CampoLocal("PorcentCumpridos", TipoCampo::Decimal),
       CampoLocal("Cumpridos", TipoCampo::Inteiro), CampoLocal("NomeMotorista", TipoCampo::Texto, 250)});
  // The synthetic report follows the fulfilled percentage, with type and sector name settling
  // ties.
  cdsRelatorioSintetico.AdicionarIndice("idxPorcentagem", "PorcentCumpridos;Tipo;Setor");
  cdsRelatorioSintetico.DefinirIndice("idxPorcentagem");
  cdsRelatorioSetores.Fechar();
  cdsRelatorioSetores.CriarLocal(
      {CampoLocal("CodigoSetor", TipoCampo::Inteiro), CampoLocal("Descricao", TipoCampo::Texto, 64),
       CampoLocal("NrPacman", TipoCampo::Inteiro), CampoLocal("Cumpridos", TipoCampo::Inteiro),
       CampoLocal("NaoCumpridos", TipoCampo::Inteiro), CampoLocal("Porcentagem", TipoCampo::Decimal),
       CampoLocal("CodigoVeiculo", TipoCampo::Inteiro)});
  cdsRelatorioSetores.AdicionarIndice("idxSetor", "CodigoSetor");
  cdsRelatorioSetores.DefinirIndice("idxSetor");
  cdsRelatorioVeiculos.Fechar();
  cdsRelatorioVeiculos.CriarLocal(
      {CampoLocal("CodigoVeiculo", TipoCampo::Inteiro), CampoLocal("CodigoSetor", TipoCampo::Inteiro),
       CampoLocal("Descricao", TipoCampo::Texto, 10), CampoLocal("Distancia", TipoCampo::Decimal),
       CampoLocal("Inicio", TipoCampo::DataHora), CampoLocal("Fim", TipoCampo::DataHora),
       CampoLocal("Viagem", TipoCampo::Texto, 32), CampoLocal("CodigoMotorista", TipoCampo::Texto, 64)});
  // Sectors, vehicles and points are all indexed with CodigoSetor in front, the key by which the
  // detail rows belong to their sector row.
  cdsRelatorioVeiculos.AdicionarIndice("idxSetor", "CodigoSetor;CodigoVeiculo");
  cdsRelatorioVeiculos.DefinirIndice("idxSetor");
  cdsRelatorioPontos.Fechar();
  cdsRelatorioPontos.CriarLocal(
      {CampoLocal("Codigo", TipoCampo::Inteiro), CampoLocal("CodigoSetor", TipoCampo::Inteiro),
       CampoLocal("Rota", TipoCampo::Texto, 64), CampoLocal("Rua", TipoCampo::Texto, 250),
       CampoLocal("Anterior", TipoCampo::Texto, 250), CampoLocal("Posterior", TipoCampo::Texto, 250),
       CampoLocal("Tipo", TipoCampo::Texto, 20)});
  cdsRelatorioPontos.AdicionarIndice("idxSetor", "CodigoSetor;Rua");
  cdsRelatorioPontos.DefinirIndice("idxSetor");
  cdsVisitados.Fechar();
  cdsVisitados.CriarLocal({CampoLocal("Codigo", TipoCampo::Inteiro)});
}

// The list is closed before its parameters change and reopened for the day in the date field. The
// flag goes back to false so that the next click on the check column's title marks the rows
// instead of clearing them.
void TfrmRelatorioCumprimentoSetor::Abrir() {
  auto& l = *qryListaSetores_;
  l.Fechar();
  l.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  l.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  l.DefinirParametro("DATA_EXECUCAO", relatorios::DiaDoCampo(*edtData));
  l.Abrir();
  todosSelecionados_ = false;
}

// The table was reopened behind the model's back, so the model has to reload to show the new day's
// rows.
void TfrmRelatorioCumprimentoSetor::edtDataChange() {
  Abrir();
  modelo_->Recarregar();
}

// The search text and the operation go into one filter expression, with operation 0 standing for
// no restriction. The grid is disabled while the rows under it change.
void TfrmRelatorioCumprimentoSetor::FiltrarSetores() {
  if (!qryListaSetores_->Ativa()) return;
  const int operacao = cbxOperacoes->currentIndex() > 0 ? cbxOperacoes->currentData().toInt() : 0;
  const std::string filtro = relatorios::FiltroExecucoes(edtBuscaSetores->text().toStdString(), operacao);
  grdSetores->setEnabled(false);
  modelo_->DefinirFiltro(QString::fromStdString(filtro));
  grdSetores->setEnabled(true);
}

// Flips the mark of one row. Clicks outside the check column or the current rows are ignored, and
// a value other than "T" counts as unchecked, so the first click turns it into "T".
void TfrmRelatorioCumprimentoSetor::grdSetoresCellClick(int linha, int coluna) {
  auto& l = *qryListaSetores_;
  if (!l.Ativa() || l.Vazia() || modelo_->Campo(coluna) != "SELECIONADO" || linha < 0 || linha >= modelo_->rowCount())
    return;
  l.IrParaRegistro(linha + 1);
  const bool marcado = l.ValorCampo("SELECIONADO").ComoTexto() == "T";
  l.Editar();
  l.DefinirValor("SELECIONADO", marcado ? "F" : "T");
  l.Gravar();
  // The mark was written straight to the table, not through the model, so the grid has to be
  // repainted to show it.
  grdSetores->viewport()->update();
}

void TfrmRelatorioCumprimentoSetor::grdSetoresTitleClick(int coluna) {
  auto& l = *qryListaSetores_;
  if (!l.Ativa()) return;
  if (modelo_->Campo(coluna) != "SELECIONADO") {
    modelo_->OrdenarPeloTitulo(coluna);
    return;
  }
  // The flag, not the state of the rows, decides: after a few rows are checked by hand, the first
  // title click marks and the next one clears.
  todosSelecionados_ = !todosSelecionados_;
  grdSetores->setEnabled(false);
  relatorios::MarcarTodas(l, todosSelecionados_);
  grdSetores->setEnabled(true);
  grdSetores->viewport()->update();
}

// Runs in two parts: the inner block reads the checked runs and fills the local tables, then the
// report is built from those tables alone. Returning from the block still restores the list.
void TfrmRelatorioCumprimentoSetor::btnImprimirClick() {
  auto& l = *qryListaSetores_;
  if (!l.Ativa()) return;
  // The user's filter is remembered before the one for checked rows replaces it.
  const std::string filtro = l.Filtro();
  const bool filtrado = l.Filtrado();
  // However the run ends: the filter back, every check cleared, the list by sector.
  struct Final {
    TfrmRelatorioCumprimentoSetor& j;
    std::string filtro;
    bool filtrado;
    ~Final() {
      auto& t = *j.qryListaSetores_;
      // The filter comes off before the marks are cleared, so that rows it was hiding are in reach
      // too; only then is the user's own filter put back.
      t.DefinirFiltrado(false);
      relatorios::MarcarTodas(t, false);
      j.todosSelecionados_ = false;
      j.modelo_->DefinirFiltro(filtrado ? QString::fromStdString(filtro) : QString());
      t.OrdenarPor("SETOR");
      j.modelo_->Recarregar();
      t.Primeiro();
      j.grdSetores->setEnabled(true);
    }
  };
  grdSetores->setEnabled(false);
  const std::string escolhidos = "SELECIONADO = 'T'";
  // Read once, so the tables that are filled and the report that prints them follow the same
  // choice.
  const bool sintetico = chkSintetico->isChecked();
  {
    // The guard lives only in this block, so the list is already restored when the no-data message
    // or the report appears.
    Final final{*this, filtro, filtrado};
    // The user's filter still applies: with a filter X the expression becomes X AND (SELECIONADO =
    // 'T'), so a row checked and then hidden by the search is not printed.
    l.DefinirFiltro(filtrado && !filtro.empty() ? filtro + " AND (" + escolhidos + ")" : escolhidos);
    l.DefinirFiltrado(true);
    if (l.Vazia()) {
      Mensagem("É obrigatório selecionar um setor.", this);
      return;
    }
    CriarTabelas();
    // Duplicates: a sector chosen twice for one vehicle keeps its closed runs.
    std::vector<cs::TExecucaoEscolhida> execucoes;
    // Runs parallel to execucoes: entry k holds the record number of run k, which is how the main
    // loop returns to its row. Anything that adds to or removes from one list must do the same to
    // the other.
    std::vector<int> linhas;
    for (l.Primeiro(); !l.Eof(); l.Proximo()) {
      cs::TExecucaoEscolhida e;
      e.CodigoSetor = static_cast<int32_t>(l.ValorCampo("CODIGOSETOR").ComoInteiro());
      e.Veiculo = l.ValorCampo("VEICULO").ComoTexto();
      // A null end and an end of 0 both mean the run is still open.
      e.SemFim = l.ValorCampo("DATAHORA_FIM").Nulo() || l.ValorCampo("DATAHORA_FIM").ComoDecimal() == 0;
      execucoes.push_back(e);
      linhas.push_back(l.NumeroRegistro());
    }
    cs::DesmarcarDuplicados(execucoes);

    const TDateTime dia = relatorios::DiaDoCampo(*edtData);
    // These tables are made once for the whole run and closed and reopened with new parameters as
    // the loop goes from sector to sector.
    tabelas::Tabela qryPacman("Relatorios.CumprimentoSetores", dm_.RemoteAdapterRelatorios());
    qryPacman.DefinirRegistrarAlteracoes(false);
    tabelas::Tabela referencias("Referencias.Pesquisa", dm_.RemoteAdapterRelatorios());
    tabelas::Tabela qryQueimados("Relatorios.Pacman.Queimados", dm_.RemoteAdapterRelatorios());
    // The live burn decides what it has burnt (the forecast reads the same); a day without it, the
    // tracks.
    const auto queimar = [&](int32_t setor, const std::vector<const web::GArrayLatLng*>& trechos) {
      // Both branches mark the points of qryPacman as it is open at that moment, so call this
      // after opening it for the sector and before ContarPontos.
      const auto queima = cs::LerQueimaDoDia(qryQueimados, setor, dia, dm_.CodigoEmpresa());
      if (queima.Registrada)
        cs::MarcarQueimados(qryPacman, &cdsVisitados, queima.Queimados);
      else
        setores::QueimarCorredor(qryPacman, &cdsVisitados, trechos);
    };
    // Holds the sector of the last run handled, 0 for none yet. Consecutive runs of sectors 7, 7
    // and 9 give two sector rows in the detailed report, while the vehicle rows are still added
    // for all three.
    int32_t setorAnterior = 0;
    for (size_t k = 0; k < execucoes.size(); ++k) {
      if (!execucoes[k].Escolhida) continue;
      // Puts the list back on this run's row; the field reads below, through texto and ValorCampo,
      // depend on that position.
      l.IrParaRegistro(linhas[k]);
      const int32_t setor = execucoes[k].CodigoSetor;
      auto resposta = dm_.ServidorRelatorio().GetRastreamentoEmColeta(setor, dia);
      // A run without tracking for the day adds nothing to the report. If that happens to all of
      // them, the main table stays empty and the no-data message is shown.
      if (!resposta || resposta->GetCount() == 0) continue;
      // The trips of every collection period, in the answer's order, counted per period.
      web::GArrayHistorico viagens;
      // Gets one entry per period, zeros included, so that its positions match those of the
      // answer. With counts 2, 0 and 3, trips 0 and 1 belong to the first period and trips 2 to 4
      // to the third.
      std::vector<int> pecasPorPeriodo;
      for (int i = 0; i < resposta->GetCount(); ++i) {
        const sdb::TRastreamentoVeiculo& p = *resposta->GetItems(i);
        // The trips are appended to one common list, so a period's own count is the growth of that
        // list: from 2 to 5 trips means 3.
        const int antes = viagens.Count();
        if (p.GetRastreamento().GetCount() > 0) {
          setores::TFrmCalculoViagens calculo(dm_.RemoteAdapterDB());
          calculo.AdicionarPontosHistoricoCumprimentoSetores(p.GetRastreamento(), &viagens, dm_.CodigoUsuario(),
                                                             p.CodigoVeiculo);
        }
        pecasPorPeriodo.push_back(viagens.Count() - antes);
      }
      // Holds pointers to the points inside viagens, not copies, so viagens has to stay alive
      // until the burning is done.
      std::vector<const web::GArrayLatLng*> trechos;
      std::vector<double> comprimentos;
      for (const auto& v : viagens.Itens) {
        trechos.push_back(&v->Pontos);
        comprimentos.push_back(v->Distancia());
      }
      // Reopening gives this sector's points afresh, without the marks that the previous sector's
      // burning left in the table.
      qryPacman.Fechar();
      qryPacman.DefinirParametro("CODIGOSETOR", setor);
      qryPacman.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      qryPacman.Abrir();
      const auto texto = [&](const char* c) { return l.ValorCampo(c).ComoTexto(); };
      if (sintetico) {
        auto& r = cdsRelatorioSintetico;
        r.Acrescentar();
        // Each entry names the report field, the list field and the width to cut to, and the
        // widths match those given to cdsRelatorioSintetico in CriarTabelas.
        for (auto [destino, origem, n] : {std::tuple{"Setor", "SETOR", 64}, std::tuple{"Apelido", "APELIDO", 10},
                                          std::tuple{"Tipo", "TIPO", 64}, std::tuple{"Macrosetor", "MACROSETOR", 64},
                                          std::tuple{"Veiculo", "VEICULO", 10}, std::tuple{"Operacao", "OPERACAO", 64},
                                          std::tuple{"Agenda", "AGENDA", 64}, std::tuple{"Motorista", "MOTORISTA", 64}})
          r.DefinirValor(destino, Corte(texto(origem), static_cast<size_t>(n)));
        // The "Identificador" column prints the driver's code: a run without a driver has none,
        // and the list's no-driver marker is no code.
        if (SemMotorista(texto("MOTORISTA"))) r.DefinirValor("Motorista", std::string());
        // The same driver text is given to all three parameters, so one query looks it up as
        // foreign key, identifier or RFID. When nothing is found, NomeMotorista is simply not set.
        referencias.Fechar();
        referencias.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
        for (const char* p : {"CHAVEESTRANGEIRA", "IDENTIFICADOR", "RFID"})
          referencias.DefinirParametro(p, texto("MOTORISTA"));
        referencias.Abrir();
        if (!referencias.Vazia()) r.DefinirValor("NomeMotorista", referencias.ValorCampo("NOME_MOTORISTA").ComoTexto());
        // The burning must precede the count, which reads the marks it leaves in qryPacman.
        queimar(setor, trechos);
        const auto c = cs::ContarPontos(qryPacman);
        r.DefinirValor("NaoCumpridos", c.NaoCumpridos);
        r.DefinirValor("Cumpridos", c.Cumpridos());
        r.DefinirValor("PorcentCumpridos", c.Porcentagem());
        r.Gravar();
      } else {
        // The tracking answer is compared by driver code below, and there a run without a driver
        // is matched as "0", not by the list's marker text.
        const std::string motorista = SemMotorista(texto("MOTORISTA")) ? "0" : texto("MOTORISTA");
        const int32_t veiculo = static_cast<int32_t>(l.ValorCampo("CODIGOVEICULO").ComoInteiro());
        const auto distancias = cs::DistanciasPorPeriodo(pecasPorPeriodo, comprimentos);
        int viagem = 0;
        for (int i = 0; i < resposta->GetCount(); ++i) {
          const sdb::TRastreamentoVeiculo& p = *resposta->GetItems(i);
          // Only the periods of this run's vehicle and driver are listed, and only they are
          // numbered. With one driver and periods of vehicles 5, 8 and 5, a run of vehicle 5
          // prints trips 1 and 2, using distances 0 and 2; that is why the distance goes by i and
          // not by viagem.
          if (p.CodigoVeiculo != veiculo || p.CodigoMotorista != motorista) continue;
          auto& r = cdsRelatorioVeiculos;
          r.Acrescentar();
          r.DefinirValor("CodigoSetor", setor);
          r.DefinirValor("CodigoVeiculo", p.CodigoVeiculo);
          r.DefinirValor("Viagem", fmt::format("{}ª Viagem", ++viagem));
          // The two parts are joined first and cut afterwards: "1234 - ABC1D23" becomes "1234 -
          // ABC".
          r.DefinirValor("Descricao", Corte(p.Identificador + " - " + p.Placa, 10));
          r.DefinirValor("Distancia", distancias[static_cast<size_t>(i)]);
          r.DefinirValor("Inicio", p.Inicio);
          r.DefinirValor("Fim", p.Fim);
          r.Gravar();
        }
        // The counts and points belong to the sector and not to the run, so a following run of the
        // same sector adds its vehicle rows above but skips this part.
        if (setor != setorAnterior) {
          queimar(setor, trechos);
          const auto c = cs::ContarPontos(qryPacman);
          auto& s = cdsRelatorioSetores;
          s.Acrescentar();
          s.DefinirValor("CodigoSetor", setor);
          s.DefinirValor("CodigoVeiculo", veiculo);
          s.DefinirValor("Descricao", Corte(texto("APELIDO") + " - " + texto("SETOR"), 64));
          s.DefinirValor("NrPacman", c.Total);
          s.DefinirValor("NaoCumpridos", c.NaoCumpridos);
          s.DefinirValor("Cumpridos", c.Cumpridos());
          s.DefinirValor("Porcentagem", c.Porcentagem());
          s.Gravar();
          auto& pt = cdsRelatorioPontos;
          // A sector with nothing pending still gets one point row, with code 0 and a sentence in
          // place of the street; a total of 0 separates a sector without points from a fulfilled
          // one.
          if (c.NaoCumpridos == 0) {
            pt.Acrescentar();
            pt.DefinirValor("Codigo", 0);
            pt.DefinirValor("CodigoSetor", setor);
            pt.DefinirValor("Rua", c.Total > 0 ? "Todos Pontos Cumpridos" : "Nenhuma rota cadastrada neste setor");
            pt.Gravar();
          }
          // The pending count is part of the condition, so for a sector with nothing pending the
          // loop doesn't start and the single row above stands alone.
          for (qryPacman.Primeiro(); c.NaoCumpridos > 0 && !qryPacman.Eof(); qryPacman.Proximo()) {
            pt.Acrescentar();
            pt.DefinirValor("Codigo", qryPacman.ValorCampo("CODIGO").ComoInteiro());
            pt.DefinirValor("CodigoSetor", setor);
            pt.DefinirValor("Tipo", "Coleta");
            pt.DefinirValor("Rua", qryPacman.ValorCampo("RUA").ComoTexto());
            pt.DefinirValor("Anterior", qryPacman.ValorCampo("TRANSVERSAL_INICIO").ComoTexto());
            pt.DefinirValor("Posterior", qryPacman.ValorCampo("TRANSVERSAL_FIM").ComoTexto());
            pt.Gravar();
          }
        }
        setorAnterior = setor;
      }
      qryPacman.Fechar();
    }
  }
  // Created after the filling and before the empty check, so its scope takes in both the early
  // return and the presentation, which still reads these tables.
  relatorios::TLimpezaLocais limpeza{&cdsRelatorioSintetico, &cdsRelatorioSetores, &cdsRelatorioVeiculos,
                                     &cdsRelatorioPontos, &cdsVisitados};
  // The synthetic run fills only its own table, and the detailed one adds a sector row along with
  // its details, so this one table tells whether there is anything to print.
  tabelas::Tabela& principal = sintetico ? cdsRelatorioSintetico : cdsRelatorioSetores;
  if (principal.Vazia()) {
    Mensagem("Não há dados disponíveis para impressão", this);
    return;
  }
  // Filling leaves the tables on their last rows, so they are moved back to the first before the
  // report reads them.
  for (auto* t : {&cdsRelatorioSintetico, &cdsRelatorioSetores, &cdsRelatorioVeiculos, &cdsRelatorioPontos})
    t->Primeiro();
  const char* nome = sintetico ? "ppRelatorioSintetico" : "pprRelatorioPacman";
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioCumprimentoSetor", nome);
  if (sintetico) {
    rel->VincularPipeline("pplSintetico", cdsRelatorioSintetico);
  } else {
    rel->VincularPipeline("pplSetores", cdsRelatorioSetores);
    rel->VincularPipeline("pplVeiculos", cdsRelatorioVeiculos);
    rel->VincularPipeline("pplPontos", cdsRelatorioPontos);
  }
  const std::string dia = cs::RotuloDia(relatorios::DiaDoCampo(*edtData));
  rel->Registrar("ppLabel12GetText", [dia](TEvento& e) { e.Texto = QString::fromStdString(dia); });
  // The event name is built from the report's own name, so the handler fits whichever of the two
  // layouts was loaded, for example "pprRelatorioPacmanBeforePrint".
  rel->Registrar(QString(nome) + "BeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_->Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
