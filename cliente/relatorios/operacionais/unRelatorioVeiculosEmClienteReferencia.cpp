#include "cliente/relatorios/operacionais/unRelatorioVeiculosEmClienteReferencia.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <cmath>

#include <fmt/format.h>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "plataforma/base/formatos.h"

namespace cliente {

using tabelas::TipoCampo;
using tabelas::Valor;

namespace {

constexpr const char* kListas[] = {
    "VeiculosEmClienteReferencia.BuscaReferencia", "VeiculosEmClienteReferencia.BuscaTiposReferencias",
    "VeiculosEmClienteReferencia.BuscaCliente", "VeiculosEmClienteReferencia.BuscaTiposClientes"};
constexpr const char* kNenhum[] = {"Nenhuma referência encontrada", "Nenhum tipo de referência encontrada",
                                   "Nenhum cliente encontrado", "Nenhum tipo de cliente encontrado"};
constexpr const char* kUm[] = {"1 referência encontrada", "1 tipo de referência encontrada", "1 cliente encontrado",
                               "1 tipo de cliente encontrado"};
constexpr const char* kVarios[] = {"{} referências encontradas", "{} tipos de referências encontradas",
                                   "{} clientes encontrados", "{} tipos de clientes encontrados"};

QLineEdit* Campo(QWidget* dono, const char* nome, const char* mascara, const QString& texto) {
  auto* e = new QLineEdit(dono);
  e->setObjectName(nome);
  e->setInputMask(mascara);
  e->setText(texto);
  // Wide enough for its whole mask (the grid would squeeze a date to its last characters).
  const QString digitos = QString::fromLatin1(mascara).section(';', 0, 0);
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(digitos.size() + 1, '0')) + 12);
  return e;
}

std::optional<TDateTime> DataHora(const QString& data, const QString& hora) {
  const auto d = relatorios::LerData(data.toStdString());
  const auto h = relatorios::LerHora(hora.toStdString());
  if (!d || !h) return std::nullopt;
  return *d + *h;
}

int32_t Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<int32_t>(v.ComoInteiro()); }

}  // namespace

TfrmRelatorioVeiculosEmClienteReferencia::TfrmRelatorioVeiculosEmClienteReferencia(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioVeiculosEmClienteReferencia"), dm_(dm) {
  setWindowTitle("Veículos em Clientes/Referências");
  const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
  const QString agora = QTime::currentTime().toString("hh:mm");
  auto* raiz = new QVBoxLayout(this);
  auto* painel = new QGridLayout;
  crbPeriodoVisita = new QRadioButton("No dia de", this);
  crbPeriodoVisita->setObjectName("crbPeriodoVisita");
  crbPeriodoVisita->setChecked(true);
  edtData = Campo(this, "edtData", "99/99/9999; ", hoje);
  edtHoraInicio = Campo(this, "edtHoraInicio", "99:99; ", agora);
  edtHoras = new QSpinBox(this);
  edtHoras->setObjectName("edtHoras");
  edtHoras->setRange(6, 120);
  edtHoras->setSingleStep(6);
  edtHoras->setValue(48);
  crbSomenteNoRaio = new QCheckBox("Somente veículos que ainda estão dentro do raio", this);
  crbSomenteNoRaio->setObjectName("crbSomenteNoRaio");
  crbSomenteNoRaio->setChecked(true);
  crbPeriodoDatas = new QRadioButton("No período de", this);
  crbPeriodoDatas->setObjectName("crbPeriodoDatas");
  edtDataInicial = Campo(this, "edtDataInicial", "99/99/9999; ", hoje);
  edtHoraInicial = Campo(this, "edtHoraInicial", "99:99; ", "00:00");
  edtDataFinal = Campo(this, "edtDataFinal", "99/99/9999; ", hoje);
  edtHoraFinal = Campo(this, "edtHoraFinal", "99:99; ", agora);
  edtPermanencia = Campo(this, "edtPermanencia", "99:99:99; ", "00:00:00");
  cbxCliRef = new QComboBox(this);
  cbxCliRef->setObjectName("cbxCliRef");
  cbxCliRef->addItems({"Referências", "Tipos de Referências", "Clientes", "Tipos de Clientes"});
  edtBusca = new QLineEdit(this);
  edtBusca->setObjectName("edtBusca");
  btnFiltrarGrid = new QPushButton("Filtrar", this);
  btnFiltrarGrid->setObjectName("btnFiltrarGrid");
  int c = 0;
  for (QWidget* w : {static_cast<QWidget*>(crbPeriodoVisita), static_cast<QWidget*>(edtData),
                     static_cast<QWidget*>(new QLabel(" às ", this)), static_cast<QWidget*>(edtHoraInicio),
                     static_cast<QWidget*>(new QLabel("Escopo da pesquisa", this)), static_cast<QWidget*>(edtHoras),
                     static_cast<QWidget*>(new QLabel("horas", this))})
    painel->addWidget(w, 0, c++);
  painel->addWidget(crbSomenteNoRaio, 1, 1, 1, 6);
  c = 0;
  for (QWidget* w : {static_cast<QWidget*>(crbPeriodoDatas), static_cast<QWidget*>(edtDataInicial),
                     static_cast<QWidget*>(new QLabel(" às ", this)), static_cast<QWidget*>(edtHoraInicial),
                     static_cast<QWidget*>(new QLabel("até", this)), static_cast<QWidget*>(edtDataFinal),
                     static_cast<QWidget*>(new QLabel(" às ", this)), static_cast<QWidget*>(edtHoraFinal)})
    painel->addWidget(w, 2, c++);
  painel->addWidget(new QLabel("Permanência mínima :", this), 3, 0);
  painel->addWidget(edtPermanencia, 3, 1);
  painel->addWidget(new QLabel("(hh:mm:ss)", this), 3, 2);
  painel->addWidget(new QLabel("Buscar por", this), 4, 0);
  painel->addWidget(cbxCliRef, 4, 1, 1, 2);
  painel->addWidget(edtBusca, 4, 3, 1, 4);
  painel->addWidget(btnFiltrarGrid, 4, 7);
  raiz->addLayout(painel);
  grdResultado = relatorios::NovaGradeMarcacao(this, [this](int linha) {
    auto& t = ListaAtual();
    return t.Ativa() && Selecionado(Inteiro(t.ValorNaLinha(linha + 1, t.IndiceCampo("CODIGO"))));
  });
  raiz->addWidget(grdResultado, 1);
  lblResultado = new QLabel(this);
  lblResultado->setObjectName("lblResultado");
  raiz->addWidget(lblResultado);
  std::tie(btnVisualizar, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz, "Visualizar");
  btnVisualizar->setObjectName("btnVisualizar");

  auto fonte = dm_.RemoteAdapterRelatorios();
  for (int i = 0; i < 4; ++i) {
    listas_[i] = std::make_unique<tabelas::Tabela>(kListas[i], fonte);
    listas_[i]->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    // Fetched once with empty (not null) search values.
    listas_[i]->DefinirParametro("DESCRICAO", Valor(std::string()));
    if (i % 2 == 0) listas_[i]->DefinirParametro("CHAVE", Valor(std::string()));
    listas_[i]->Abrir();
  }
  modelo_ = std::make_unique<ModeloTabela>(ListaAtual());
  grdResultado->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdResultado);

  cdsImpressao_.CriarLocal({{"CODIGO", TipoCampo::Inteiro},
                            {"DESCRICAO", TipoCampo::Texto, 250},
                            {"TIPO", TipoCampo::Texto, 250},
                            {"TOTAL", TipoCampo::Inteiro},
                            {"DATAHORAINICIO", TipoCampo::DataHora},
                            {"DATAHORAFIM", TipoCampo::DataHora},
                            {"IDENTIFICADOR", TipoCampo::Texto, 10},
                            {"MODELO", TipoCampo::Texto, 64},
                            {"PLACA", TipoCampo::Texto, 10},
                            {"TEMPO", TipoCampo::Texto, 20},
                            {"DURACAO", TipoCampo::Decimal},
                            {"DATAHORAENTRADA", TipoCampo::DataHora}});

  Habilitar();
  connect(crbPeriodoVisita, &QRadioButton::toggled, this, [this] { Habilitar(); });
  connect(btnFiltrarGrid, &QPushButton::clicked, this, [this] { FiltrarGrade(); });
  connect(edtBusca, &QLineEdit::returnPressed, this, [this] { FiltrarGrade(); });
  connect(cbxCliRef, qOverload<int>(&QComboBox::activated), this, [this](int) {
    ListaAtual().Fechar();
    modelo_->Recarregar();
  });
  connect(grdResultado, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdResultadoCellClick(i.row(), i.column()); });
  connect(grdResultado->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int coluna) { grdResultadoTitleClick(coluna); });
  for (QLineEdit* e : {edtHoraInicio, edtHoraInicial, edtHoraFinal})
    connect(e, &QLineEdit::textEdited, this, [this, e] { ValidarHorario(e); });
  connect(edtDataFinal, &QLineEdit::editingFinished, this, [this] { edtDataFinalDateChange(); });
  connect(btnVisualizar, &QPushButton::clicked, this, [this] { btnVisualizarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
}

TfrmRelatorioVeiculosEmClienteReferencia::~TfrmRelatorioVeiculosEmClienteReferencia() {
  grdResultado->setModel(nullptr);
}

tabelas::Tabela& TfrmRelatorioVeiculosEmClienteReferencia::ListaAtual() { return *listas_[atual_]; }

bool TfrmRelatorioVeiculosEmClienteReferencia::ListaDeTipos() const { return atual_ % 2 == 1; }

bool TfrmRelatorioVeiculosEmClienteReferencia::Selecionado(int32_t codigo) const {
  return std::any_of(selecao_.begin(), selecao_.end(), [&](const cliref::TLugar& l) { return l.Codigo == codigo; });
}

void TfrmRelatorioVeiculosEmClienteReferencia::Habilitar() {
  const bool dia = crbPeriodoVisita->isChecked();
  for (QWidget* w :
       {static_cast<QWidget*>(edtData), static_cast<QWidget*>(edtHoraInicio), static_cast<QWidget*>(edtHoras)})
    w->setEnabled(dia);
  for (QWidget* w : {edtDataInicial, edtHoraInicial, edtDataFinal, edtHoraFinal}) w->setEnabled(!dia);
}

cliref::TLugar TfrmRelatorioVeiculosEmClienteReferencia::LugarDaLinha(tabelas::Tabela& t, int linha) const {
  auto v = [&](const char* campo) -> const Valor& { return t.ValorNaLinha(linha + 1, t.IndiceCampo(campo)); };
  cliref::TLugar l;
  l.Codigo = Inteiro(v("CODIGO"));
  l.Tipo = v("TIPO").Nulo() ? std::string() : v("TIPO").ComoTexto();
  if (t.IndiceCampo("DESCRICAO") >= 0) {
    l.Descricao = v("DESCRICAO").Nulo() ? std::string() : v("DESCRICAO").ComoTexto();
    l.Raio = Inteiro(v("RAIO"));
    l.Latitude = Inteiro(v("LATITUDE"));
    l.Longitude = Inteiro(v("LONGITUDE"));
  }
  return l;
}

void TfrmRelatorioVeiculosEmClienteReferencia::FiltrarGrade() {
  lblResultado->clear();
  selecao_.clear();
  ListaAtual().Fechar();
  atual_ = std::clamp(cbxCliRef->currentIndex(), 0, 3);
  auto& t = ListaAtual();
  // Each list was opened with the window: opened again only once closed, it would keep its first,
  // empty answer.
  t.Fechar();
  // The search text matches the description as a LIKE pattern and the foreign key exactly, both
  // bound; an empty box matches nothing.
  const std::string texto = edtBusca->text().toStdString();
  t.DefinirParametro("DESCRICAO", texto.empty() ? Valor() : Valor("%" + texto + "%"));
  if (!ListaDeTipos()) t.DefinirParametro("CHAVE", texto.empty() ? Valor() : Valor(texto));
  t.Abrir();
  modelo_ = std::make_unique<ModeloTabela>(t);
  grdResultado->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdResultado);
  const int n = t.QuantidadeRegistros();
  lblResultado->setText(QString::fromStdString(n == 0   ? std::string(kNenhum[atual_])
                                               : n == 1 ? std::string(kUm[atual_])
                                                        : fmt::format(fmt::runtime(kVarios[atual_]), n)));
}

void TfrmRelatorioVeiculosEmClienteReferencia::grdResultadoCellClick(int linha, int coluna) {
  auto& t = ListaAtual();
  if (!t.Ativa() || coluna != 0 || t.Vazia() || linha < 0 || linha >= t.QuantidadeRegistros()) return;
  const cliref::TLugar l = LugarDaLinha(t, linha);
  auto i =
      std::find_if(selecao_.begin(), selecao_.end(), [&](const cliref::TLugar& s) { return s.Codigo == l.Codigo; });
  if (i != selecao_.end())
    selecao_.erase(i);
  else
    selecao_.push_back(l);
  grdResultado->viewport()->update();
}

void TfrmRelatorioVeiculosEmClienteReferencia::grdResultadoTitleClick(int coluna) {
  auto& t = ListaAtual();
  if (!t.Ativa()) return;
  if (modelo_->Campo(coluna) != "SELECIONADO") {
    modelo_->OrdenarPeloTitulo(coluna);
    return;
  }
  const int n = t.QuantidadeRegistros();
  const bool todos = static_cast<int>(selecao_.size()) == n;
  selecao_.clear();
  if (!todos)
    for (int i = 0; i < n; ++i) selecao_.push_back(LugarDaLinha(t, i));
  grdResultado->viewport()->update();
}

void TfrmRelatorioVeiculosEmClienteReferencia::ValidarHorario(QLineEdit* campo) {
  const QString t = campo->text().trimmed();
  if (t.size() != 5 || relatorios::LerHora(t.toStdString())) return;
  campo->clear();
  Mensagem("Horário de Início é inválido", this);
}

void TfrmRelatorioVeiculosEmClienteReferencia::edtDataFinalDateChange() {
  const auto fim = DataHora(edtDataFinal->text(), edtHoraFinal->text());
  const auto ini = DataHora(edtDataInicial->text(), edtHoraInicial->text());
  if (fim && ini && *fim < *ini)
    edtDataFinal->setText(QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy", std::trunc(*ini) + 1)));
}

void TfrmRelatorioVeiculosEmClienteReferencia::btnVisualizarClick() {
  cdsImpressao_.DefinirIndice("");
  cdsImpressao_.Fechar();
  cdsImpressao_.CriarLocal(cdsImpressao_.Campos());
  if (selecao_.empty()) {
    Mensagem("Escolha pelo menos um cliente ou uma referência.", this);
    return;
  }
  // The places: the checked ones, or every place of the checked types.
  std::vector<cliref::TLugar> lugares = selecao_;
  const bool referencias = atual_ < 2;
  if (ListaDeTipos()) {
    tabelas::Tabela& t = *listas_[atual_ - 1];
    t.Fechar();
    const std::string texto = edtBusca->text().toStdString();
    t.DefinirParametro("DESCRICAO", Valor(texto.empty() ? std::string("%%") : "%" + texto + "%"));
    t.DefinirParametro("CHAVE", Valor(texto.empty() ? std::string("%%") : texto));
    t.Abrir();
    lugares.clear();
    for (int i = 0; i < t.QuantidadeRegistros(); ++i) {
      const int32_t tipo = Inteiro(t.ValorNaLinha(i + 1, t.IndiceCampo("CODIGO_TIPO")));
      if (std::any_of(selecao_.begin(), selecao_.end(), [&](const cliref::TLugar& s) { return s.Codigo == tipo; }))
        lugares.push_back(LugarDaLinha(t, i));
    }
    t.Fechar();
  }
  TDateTime inicio = 0, fim = 0;
  if (crbPeriodoVisita->isChecked()) {
    const auto f = DataHora(edtData->text(), edtHoraInicio->text());
    if (!f) {
      Mensagem("Data Inválida!", this);
      return;
    }
    fim = *f;
    inicio = fim - std::round(edtHoras->value()) / 24.0;
  } else {
    const auto i = DataHora(edtDataInicial->text(), edtHoraInicial->text());
    const auto f = DataHora(edtDataFinal->text(), edtHoraFinal->text());
    if (!i || !f) {
      Mensagem("Data Inválida!", this);
      return;
    }
    inicio = *i;
    fim = *f;
  }
  TDateTime minimo = 0;
  if (!cliref::LerPermanenciaMinima(edtPermanencia->text().toStdString(), minimo)) {
    Mensagem("A permanência mínima é inválida.", this);
    return;
  }

  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct Restaurar {
    ~Restaurar() { QApplication::restoreOverrideCursor(); }
  } restaurar;
  TfrmAguarde aguarde(this);
  aguarde.SetPermitirFechar(false);
  aguarde.SetMensagem("Carregando posição dos veículos");
  aguarde.Mostrar(4);
  // One request a day of the window: the positions of every vehicle of the company, newest first.
  std::vector<cliref::TPosicao> posicoes;
  tabelas::Tabela pesquisa("VeiculosEmClienteReferencia.Pesquisa", dm_.RemoteAdapterRelatorios());
  for (const auto& r : cliref::Requisicoes(inicio, fim)) {
    aguarde.SetMensagem(QString::fromStdString(fmt::format("Carregando dados de {} até {}",
                                                           plataforma::FormatDateTime("dd/mm hh:nn", r.Inicio),
                                                           plataforma::FormatDateTime("dd/mm hh:nn", r.Fim))));
    pesquisa.Fechar();
    pesquisa.DefinirParametro("DATAHORA_INICIO", r.Inicio);
    pesquisa.DefinirParametro("DATAHORA_FIM", r.Fim);
    pesquisa.Abrir();
    for (pesquisa.Primeiro(); !pesquisa.Eof(); pesquisa.Proximo()) {
      cliref::TPosicao p;
      p.CodigoVeiculo = Inteiro(pesquisa.ValorCampo("CODIGOVEICULO"));
      p.CodigoDispositivo = Inteiro(pesquisa.ValorCampo("CODIGODISPOSITIVO"));
      p.Identificador = pesquisa.ValorCampo("IDENTIFICADOR").ComoTexto();
      p.Placa = pesquisa.ValorCampo("PLACA").ComoTexto();
      p.Modelo = pesquisa.ValorCampo("MODELO").ComoTexto();
      p.DataHora = pesquisa.ValorCampo("DATAHORA").ComoDecimal();
      p.Latitude = Inteiro(pesquisa.ValorCampo("LATITUDE"));
      p.Longitude = Inteiro(pesquisa.ValorCampo("LONGITUDE"));
      posicoes.push_back(std::move(p));
    }
  }
  pesquisa.Fechar();
  // A vehicle's positions together, newest first, across the day requests.
  std::stable_sort(posicoes.begin(), posicoes.end(), [](const cliref::TPosicao& a, const cliref::TPosicao& b) {
    return a.Identificador != b.Identificador ? a.Identificador < b.Identificador : a.DataHora > b.DataHora;
  });
  for (const auto& lugar : lugares) {
    aguarde.SetMensagem(QString::fromStdString(
        fmt::format("Verificando permanência {} {}", referencias ? "na Referência" : "no Cliente", lugar.Descricao)));
    auto estadias = cliref::Permanencias(posicoes, lugar, crbSomenteNoRaio->isChecked());
    // Kept and ordered by the stay's length, not by its text (100 h would sort before 10 h).
    std::erase_if(estadias, [&](const cliref::TPermanencia& s) { return !cliref::Mantida(s.Duracao, minimo); });
    for (const auto& s : estadias) {
      cdsImpressao_.Acrescentar();
      cdsImpressao_.DefinirValor("CODIGO", lugar.Codigo);
      cdsImpressao_.DefinirValor("DESCRICAO", lugar.Descricao);
      cdsImpressao_.DefinirValor("TIPO", lugar.Tipo);
      cdsImpressao_.DefinirValor("TOTAL", static_cast<long long>(estadias.size()));
      cdsImpressao_.DefinirValor("DATAHORAINICIO", inicio);
      cdsImpressao_.DefinirValor("DATAHORAFIM", fim);
      cdsImpressao_.DefinirValor("IDENTIFICADOR", s.Identificador);
      cdsImpressao_.DefinirValor("MODELO", s.Modelo);
      cdsImpressao_.DefinirValor("PLACA", s.Placa);
      cdsImpressao_.DefinirValor("TEMPO", cliref::TextoDuracao(s.Duracao));
      cdsImpressao_.DefinirValor("DURACAO", s.Duracao);
      cdsImpressao_.DefinirValor("DATAHORAENTRADA", s.Entrada);
      cdsImpressao_.Gravar();
    }
  }
  aguarde.Fechar();
  if (cdsImpressao_.Vazia()) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  cdsImpressao_.AdicionarIndice("idxImpressao", "TOTAL;CODIGO;DURACAO");
  cdsImpressao_.DefinirIndice("idxImpressao");
  cdsImpressao_.Primeiro();
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioVeiculosEmClienteReferencia", "Relatorio");
  rel->VincularPipeline("ppDBPipeline1", cdsImpressao_);
  rel->Registrar("ppLabel9GetText", [referencias](TEvento& e) { e.Texto = referencias ? "Referência:" : "Cliente:"; });
  rel->Registrar("RelatorioBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
