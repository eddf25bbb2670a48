#include "cliente/relatorios/operacionais/unVerificacaoSetores.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/uCumprimentoSetores.h"
#include "cliente/relatorios/operacionais/uJanelaSetoresDia.h"
#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

using tabelas::TipoCampo;

namespace {

// The selection table's texts and their widths.
const std::pair<const char*, int> kTextos[] = {
    {"SETOR", 20},         {"APELIDO", 20},       {"MACRO_SETOR", 20},   {"VEICULO", 20},
    {"TIPO", 20},          {"AGENDA", 50},        {"MOTORISTA", 20},     {"HODOMETRO_INI", 20},
    {"HODOMETRO_FIM", 20}, {"HORIMETRO_INI", 20}, {"HORIMETRO_FIM", 20},
};

tabelas::DefCampo Calculado(const char* nome, const char* rotulo) {
  tabelas::DefCampo c{nome, TipoCampo::Texto, 30};
  c.Rotulo = rotulo;
  return c;
}

}  // namespace

TfrmVerificacaoSetores::TfrmVerificacaoSetores(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmVerificacaoSetores"), dm_(dm), logo_(std::make_unique<relatorios::TLogoTemplate>()) {
  setWindowTitle("Verificação de Setores");
  auto* raiz = new QVBoxLayout(this);
  const auto topo = relatorios::NovoTopoSetoresDia(this, *raiz, dm_, "VerificacaoSetores.ListarOperacoesSetores");
  cbxOperacoes = topo.Operacoes;
  edtData = topo.Data;
  edtBuscaSetores = topo.Busca;
  btnFiltrarSetores = topo.Filtrar;
  grdSetores = relatorios::NovaGradeMarcacao(this, [this](int linha) { return Marcado(linha); });
  grdSetores->setObjectName("grdSetores");
  grdSetores->horizontalHeader()->setSectionsMovable(false);
  raiz->addWidget(grdSetores, 1);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz);

  std::vector<tabelas::DefCampo> campos = {
      {"CODIGO", TipoCampo::Inteiro}, {"DATAHORA_INICIO", TipoCampo::DataHora}, {"DATAHORA_FIM", TipoCampo::DataHora}};
  for (auto [nome, largura] : kTextos) campos.push_back({nome, TipoCampo::Texto, largura});
  cdsRelatorio_.CriarLocal(campos);

  qryListaSetores_ = std::make_unique<tabelas::Tabela>("VerificacaoSetores.Listagem", dm_.RemoteAdapterRelatorios());
  qryListaSetores_->AdicionarCampoCalculado(Calculado("HODOMETRO_CALC_INI", "Hodômetro Início"));
  qryListaSetores_->AdicionarCampoCalculado(Calculado("HODOMETRO_CALC_FIM", "Hodômetro Fim"));
  qryListaSetores_->AdicionarCampoCalculado(Calculado("HORIMETRO_CALC_INI", "Horímetro Início"));
  qryListaSetores_->AdicionarCampoCalculado(Calculado("HORIMETRO_CALC_FIM", "Horímetro Fim"));
  qryListaSetores_->DefinirCalculo([](tabelas::LinhaCalculo& l) {
    cumprimento::TLeiturasExecucao e;
    e.Odometro = l["ODOMETRO"].ComoDecimal();
    e.OdometroFim = l["HODOMETRO_FIM"].ComoDecimal();
    e.PulsosAcumulados = l["VEI_HOD_PULSOS_ACUMULADOS"].ComoDecimal();
    e.Hodometro = l["VEI_HOD_HODOMETRO"].ComoDecimal();
    e.Fator = l["FATORCALIBRAGEM"].ComoDecimal();
    e.Horimetro = l["HORIMETRO"].ComoInteiro();
    e.HorimetroFim = l["HORIMETRO_FIM"].ComoInteiro();
    const auto t = cumprimento::TextosLeituras(e);
    l.Definir("HODOMETRO_CALC_INI", t.HodometroInicio);
    l.Definir("HODOMETRO_CALC_FIM", t.HodometroFim);
    l.Definir("HORIMETRO_CALC_INI", t.HorimetroInicio);
    l.Definir("HORIMETRO_CALC_FIM", t.HorimetroFim);
  });
  Abrir();
  modelo_ = std::make_unique<ModeloTabela>(*qryListaSetores_);
  grdSetores->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdSetores);
  grdSetores->setColumnWidth(0, 22);

  connect(cbxOperacoes, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { btnFiltrarSetoresClick(); });
  connect(btnFiltrarSetores, &QPushButton::clicked, this, [this] { btnFiltrarSetoresClick(); });
  connect(edtBuscaSetores, &QLineEdit::returnPressed, this, [this] { btnFiltrarSetoresClick(); });
  connect(edtData, &QDateEdit::dateChanged, this, [this] { edtDataChange(); });
  connect(grdSetores, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdSetoresCellClick(i.row(), i.column()); });
  connect(grdSetores->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdSetoresTitleClick(c); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
}

TfrmVerificacaoSetores::~TfrmVerificacaoSetores() { grdSetores->setModel(nullptr); }

void TfrmVerificacaoSetores::Abrir() {
  qryListaSetores_->Fechar();
  qryListaSetores_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryListaSetores_->DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  qryListaSetores_->DefinirParametro("DATA_EXECUCAO", relatorios::DiaDoCampo(*edtData));
  qryListaSetores_->Abrir();
}

void TfrmVerificacaoSetores::edtDataChange() {
  // The checks of the day before stay in the selection and in the next print.
  Abrir();
  modelo_->Recarregar();
  btnFiltrarSetoresClick();
}

int64_t TfrmVerificacaoSetores::CodigoDaLinha(int linha) const {
  const int c = qryListaSetores_->IndiceCampo("CODIGO");
  if (c < 0 || linha < 0 || linha >= qryListaSetores_->QuantidadeRegistros()) return 0;
  const auto& v = qryListaSetores_->ValorNaLinha(linha + 1, c);
  return v.Nulo() ? 0 : v.ComoInteiro();
}

bool TfrmVerificacaoSetores::Contem(int64_t codigo) {
  return cdsRelatorio_.Localizar("CODIGO", {tabelas::Valor(static_cast<long long>(codigo))});
}

bool TfrmVerificacaoSetores::Marcado(int linha) const {
  const int64_t codigo = CodigoDaLinha(linha);
  const int c = cdsRelatorio_.IndiceCampo("CODIGO");
  for (int i = 1; i <= cdsRelatorio_.QuantidadeRegistros(); ++i)
    if (cdsRelatorio_.ValorNaLinha(i, c).ComoInteiro() == codigo) return true;
  return false;
}

void TfrmVerificacaoSetores::Acrescentar() {
  tabelas::Tabela& l = *qryListaSetores_;
  cdsRelatorio_.Acrescentar();
  cdsRelatorio_.DefinirValor("CODIGO", l.ValorCampo("CODIGO"));
  cdsRelatorio_.DefinirValor("DATAHORA_INICIO", l.ValorCampo("DATAHORA_INICIO"));
  cdsRelatorio_.DefinirValor("DATAHORA_FIM", l.ValorCampo("DATAHORA_FIM"));
  const std::pair<const char*, const char*> daLista[] = {
      {"SETOR", "SETOR"},
      {"APELIDO", "APELIDO"},
      {"MACRO_SETOR", "MACRO_SETOR"},
      {"VEICULO", "VEICULO"},
      {"TIPO", "TIPO"},
      {"AGENDA", "AGENDA"},
      {"MOTORISTA", "MOTORISTA"},
      {"HODOMETRO_INI", "HODOMETRO_CALC_INI"},
      {"HODOMETRO_FIM", "HODOMETRO_CALC_FIM"},
      {"HORIMETRO_INI", "HORIMETRO_CALC_INI"},
      {"HORIMETRO_FIM", "HORIMETRO_CALC_FIM"},
  };
  for (auto [destino, origem] : daLista) {
    const int largura = std::find_if(std::begin(kTextos), std::end(kTextos), [&](auto& t) {
                          return std::string(t.first) == destino;
                        })->second;
    cdsRelatorio_.DefinirValor(destino, l.ValorCampo(origem).ComoTexto().substr(0, static_cast<size_t>(largura)));
  }
  cdsRelatorio_.Gravar();
}

void TfrmVerificacaoSetores::grdSetoresCellClick(int linha, int coluna) {
  if (coluna != 0 || !qryListaSetores_->Ativa() || linha < 0 || linha >= modelo_->rowCount()) return;
  const int64_t codigo = CodigoDaLinha(linha);
  if (Contem(codigo)) {
    cdsRelatorio_.Excluir();
  } else {
    qryListaSetores_->IrParaRegistro(linha + 1);
    Acrescentar();
  }
  grdSetores->viewport()->update();
}

void TfrmVerificacaoSetores::grdSetoresTitleClick(int coluna) {
  if (!qryListaSetores_->Ativa()) return;
  if (modelo_->Campo(coluna) != "SELECIONADO") {
    modelo_->OrdenarPeloTitulo(coluna);
    return;
  }
  grdSetores->setEnabled(false);
  const bool todos = cdsRelatorio_.QuantidadeRegistros() == modelo_->rowCount();
  cdsRelatorio_.Fechar();
  cdsRelatorio_.CriarLocal(cdsRelatorio_.Campos());
  if (!todos)
    for (qryListaSetores_->Primeiro(); !qryListaSetores_->Eof(); qryListaSetores_->Proximo()) Acrescentar();
  qryListaSetores_->Primeiro();
  grdSetores->setEnabled(true);
  grdSetores->viewport()->update();
}

void TfrmVerificacaoSetores::btnFiltrarSetoresClick() {
  if (!qryListaSetores_->Ativa()) return;
  const std::string t = edtBuscaSetores->text().toStdString();
  const int operacao = cbxOperacoes->currentIndex() > 0 ? cbxOperacoes->currentData().toInt() : 0;
  std::vector<const char*> campos = {"APELIDO", "SETOR", "MACRO_SETOR", "VEICULO", "MOTORISTA", "AGENDA", "TIPO"};
  if (operacao) campos.push_back("OPERACAO");
  std::string filtro = relatorios::FiltroTexto(t, campos);
  if (operacao) filtro = "CODIGOOPERACAO = " + std::to_string(operacao) + (filtro.empty() ? "" : " AND " + filtro);
  modelo_->DefinirFiltro(QString::fromStdString(filtro));
  grdSetores->viewport()->update();
}

void TfrmVerificacaoSetores::btnImprimirClick() {
  if (cdsRelatorio_.Vazia()) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  // Whatever the outcome, no check remains after the print.
  struct Esvaziar {
    TfrmVerificacaoSetores& j;
    ~Esvaziar() {
      j.cdsRelatorio_.Fechar();
      j.cdsRelatorio_.CriarLocal(j.cdsRelatorio_.Campos());
      j.grdSetores->viewport()->update();
    }
  } esvaziar{*this};
  cdsRelatorio_.Primeiro();
  auto rel = TRelatorioBandas::DoRecurso("TfrmVerificacaoSetores", "ppRelatorioMacros");
  rel->VincularPipeline("pplRelatorio", cdsRelatorio_);
  // An end without a date (the empty date) prints empty.
  rel->Registrar("ppDBText9GetText", [r = rel.get()](TEvento& e) {
    const QVariant fim = r->Campo("pplRelatorio", "DATAHORA_FIM");
    if (e.Texto == "30/12/1899 00:00" || fim.isNull() || fim.toDouble() == 0) e.Texto.clear();
  });
  rel->Registrar("ppRelatorioMacrosBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_->Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
