/*
 * Shows an itinerary's distance, costs and times on three pages, lets the user simulate one
 * average speed and prints the page in view. The constructor builds the widgets and an in-memory
 * table; FormShow must then run with Figuras already filled, since it copies the figures into the
 * labels and edits. Calculating and saving both pass through ValidarCampos first, and a simulation
 * changes Figuras and repaints the labels through MostrarValores. Printing rebuilds cdsResumo as
 * section, label and value rows, which are bound to a report template. The dialog ends with result
 * 1 for saving and 2 for cancelling.
 */
#include "cliente/roteirizacao/unResumoItinerario.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "cliente/base/uCategoriasPedagio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/impressao/uRelatorio.h"
#include "cliente/web/modelo/uAreasCorrecao.h"

namespace cliente::roteirizacao {

namespace {

QString Duracao(double dias) {
  return QString::fromStdString(cliente::web::TAreasCorrecaoGoogle::FormatarDuracao(dias));
}
// Format("%s: %s", caption, value).
void Rotulo(QLabel* l, const QString& legenda, const QString& valor) { l->setText(legenda + ": " + valor); }
// The decimal mark is a point whatever the locale, because fmt ignores the locale without its L
// option: 1234.5 becomes "R$ 1234.50".
QString Dinheiro(double v) { return QString::fromStdString(fmt::format("R$ {:.2f}", v)); }
// Gives the shortest text that reads back as the same double, so 3.59 stays "3.59" with no padding
// zeros. It fills the price and consumption edits, which hold four characters at most.
QString Numero(double v) { return QString::fromStdString(fmt::format("{}", v)); }

// The order matches the second index of lblTempos, so MostrarValores can pair caption i with label
// i on the three pages.
const char* const kLegendas[5] = {"Tempo Total do Itinerário", "Tempo Total Parado", "Em Entrega/Coleta", "Em Descanso",
                                  "Tempo Total em Movimento"};

}  // namespace

QPixmap TfrmResumoItinerario::ImagemCategoria(int categoria) {
  // A null pixmap leaves the picture label blank, and the check also keeps the index into the
  // fourteen axle counts within bounds.
  if (categoria < 1 || categoria > 14) return {};
  // Axles per category: 2, 3 and 4 simple ones for cars, then the double ones of buses and trucks.
  static const int kEixos[14] = {2, 2, 3, 4, 2, 3, 2, 3, 4, 5, 6, 7, 8, 9};
  const int eixos = kEixos[categoria - 1];
  QPixmap p(140, 48);
  p.fill(Qt::white);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setBrush(categoria == 1 ? QColor(200, 60, 60) : categoria <= 4 ? QColor(60, 120, 200) : QColor(90, 90, 90));
  g.drawRoundedRect(4, 6, 132, 26, 4, 4);
  // The wheels share a strip of 120 pixels. Two axles give a step of 60 and centres at x = 38 and
  // 98. Nine give a step of about 13.3, still more than the 12-pixel wheel, so the wheels do not
  // overlap.
  const double passo = 120.0 / eixos;
  g.setBrush(Qt::black);
  for (int i = 0; i < eixos; ++i) g.drawEllipse(QPointF(14 + passo * i + passo / 2 - 6, 38), 6, 6);
  return p;
}

TfrmResumoItinerario::TfrmResumoItinerario(QWidget* dono, bool rodoviario)
    : TfrmFormSkin(dono, "TfrmResumoItinerario"), rodoviario_(rodoviario) {
  setWindowTitle("Resumo do Itinerário");
  auto* raiz = new QVBoxLayout(this);
  auto* grade = new QGridLayout;
  raiz->addLayout(grade);
  auto rotulo = [&](const char* nome, int linha, int coluna) {
    auto* l = new QLabel(this);
    l->setObjectName(nome);
    grade->addWidget(l, linha, coluna);
    return l;
  };
  imgCategoria = rotulo("imgCategoria", 0, 0);
  lblCategoriaDescricao = rotulo("lblCategoriaDescricao", 0, 1);
  lblKmVeiculo = rotulo("lblKmVeiculo", 1, 0);
  edtPrecoCombustivel = new QLineEdit(this);
  edtConsumoMedio = new QLineEdit(this);
  edtVelocidadeMediaSimulada = new QLineEdit(this);
  // Digits and the point for the price and the consumption, digits only for the speed.
  for (auto* e : {edtPrecoCombustivel, edtConsumoMedio}) {
    // The pattern limits the characters, not the shape: "1..2" and an empty text both match it.
    // That is why the edits go through ValidarCampos before their text is used.
    e->setMaxLength(4);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), e));
  }
  edtVelocidadeMediaSimulada->setMaxLength(3);
  edtVelocidadeMediaSimulada->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));
  grade->addWidget(new QLabel("Preço do Combustível : R$", this), 2, 0);
  grade->addWidget(edtPrecoCombustivel, 2, 1);
  grade->addWidget(new QLabel("Consumo Médio (Km/L)", this), 3, 0);
  grade->addWidget(edtConsumoMedio, 3, 1);
  lblDistanciaTotal = rotulo("lblDistanciaTotal", 4, 0);
  lblCustoTotal = rotulo("lblCustoTotal", 4, 1);
  lblParadas = rotulo("lblParadas", 5, 0);
  lblClientes = rotulo("lblClientes", 5, 1);
  lblReferencias = rotulo("lblReferencias", 6, 0);
  lblLocalidades = rotulo("lblLocalidades", 6, 1);
  lblDescanso = rotulo("lblDescanso", 7, 0);
  lblPedagios = rotulo("lblPedagios", 8, 0);
  lblCustoPedagio = rotulo("lblCustoPedagio", 8, 1);
  lblConsumoPrevisto = rotulo("lblConsumoPrevisto", 9, 0);
  lblCustoCombustivel = rotulo("lblCustoCombustivel", 9, 1);

  pgcResumo = new QTabWidget(this);
  raiz->addWidget(pgcResumo);
  const char* paginas[3] = {"Google", "Calibrador", "Simulador"};
  for (int p = 0; p < 3; ++p) {
    auto* w = new QWidget(pgcResumo);
    auto* v = new QVBoxLayout(w);
    for (int i = 0; i < 5; ++i) v->addWidget(lblTempos[p][i] = new QLabel(w));
    // The third page alone has the speed row. btnCalcular is created here, so the connections
    // further down must stay after this loop. The speed edit, made earlier with the dialog as
    // parent, moves to this page when the row joins the page's layout.
    if (p == 2) {
      auto* linha = new QHBoxLayout;
      linha->addWidget(new QLabel("Velocidade Média (km/h)", w));
      linha->addWidget(edtVelocidadeMediaSimulada);
      btnCalcular = new QPushButton("C&alcular", w);
      linha->addWidget(btnCalcular);
      v->addLayout(linha);
    }
    pgcResumo->addTab(w, paginas[p]);
  }
  auto* botoes = new QHBoxLayout;
  raiz->addLayout(botoes);
  btnImprimir = new QPushButton("&Imprimir", this);
  btnImprimir->setObjectName("btnImprimir");
  botoes->addWidget(btnImprimir);
  botoes->addStretch(1);
  btnSalvar = new QPushButton("&Salvar", this);
  btnCancelar = new QPushButton("&Cancelar", this);
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  connect(btnCalcular, &QPushButton::clicked, this, [this] { btnCalcularClick(); });
  // Enter in the edit does the same as the button. The digits pattern also accepts an empty text,
  // so an empty edit reaches the validation too.
  connect(edtVelocidadeMediaSimulada, &QLineEdit::returnPressed, this, [this] { btnCalcularClick(); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  {
    // One row of this table is one printed line: the section it belongs to, its label and its
    // value, all as text. The fields are declared once here, and CriarImpressao refills the rows
    // for each printout.
    std::vector<tabelas::DefCampo> campos;
    for (const char* nome : {"Secao", "Rotulo", "Valor"}) {
      tabelas::DefCampo d;
      d.Nome = nome;
      d.Tamanho = 120;
      campos.push_back(d);
    }
    cdsResumo.CriarLocal(campos);
  }
  // Result 2 differs from both QDialog::Accepted (1) and QDialog::Rejected (0), so a caller can
  // tell this button from "&Salvar" and from a plain rejection.
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(2); });
  // Enter belongs to the speed edit (the simulation); no button takes it.
  for (auto* b : {btnSalvar, btnCancelar, btnCalcular, btnImprimir}) b->setAutoDefault(false);
}

// Repaints what a simulation may change. The three stopped times are the same on the three pages;
// the total and the moving time are taken from the arrays by page index.
void TfrmResumoItinerario::MostrarValores() {
  const auto& f = Figuras;
  Rotulo(lblDistanciaTotal, "Distância Total", QString::fromStdString(fmt::format("{:.2f} Km", f.DistanciaTotal)));
  Rotulo(lblCustoTotal, "Custo Total", Dinheiro(f.CustoTotal));
  Rotulo(lblConsumoPrevisto, "Consumo Previsto", QString::fromStdString(fmt::format("{:.2f} L", f.ConsumoCombustivel)));
  Rotulo(lblCustoCombustivel, "Valor Gasto", Dinheiro(f.CustoCombustivel));
  const double totais[3] = {f.TempoTotal, f.TempoTotalCalibrador, f.TempoTotalSimulado};
  const double movimento[3] = {f.TempoMovimento, f.TempoMovimentoCalibrador, f.TempoMovimentoSimulado};
  for (int p = 0; p < 3; ++p) {
    // Page 2 is the simulation. A simulated total of zero or less means that none has run, so its
    // total and moving time show a text instead of a zero duration.
    const bool naoSimulado = p == 2 && f.TempoTotalSimulado <= 0;
    Rotulo(lblTempos[p][0], kLegendas[0], naoSimulado ? "Não Simulado" : Duracao(totais[p]));
    Rotulo(lblTempos[p][1], kLegendas[1], Duracao(f.TempoParado));
    Rotulo(lblTempos[p][2], kLegendas[2], Duracao(f.TempoParadoEntregaColeta));
    Rotulo(lblTempos[p][3], kLegendas[3], Duracao(f.TempoParadoDescanso));
    Rotulo(lblTempos[p][4], kLegendas[4], naoSimulado ? "Não Simulado" : Duracao(movimento[p]));
  }
}

// Must be called after Figuras is filled, because nothing else loads the edits and the fixed
// labels. MostrarValores runs at the end for the figures that change later.
void TfrmResumoItinerario::FormShow() {
  const auto& f = Figuras;
  imgCategoria->setPixmap(ImagemCategoria(f.Categoria));
  // The toll categories the vehicle types' editor offers, numbered from 1.
  lblCategoriaDescricao->setText(f.Categoria >= 1 && f.Categoria <= static_cast<int>(kQuantidadeCategoriasPedagio)
                                     ? QString::fromUtf8(kCategoriasPedagio[f.Categoria - 1])
                                     : QString());
  imgCategoria->setToolTip(lblCategoriaDescricao->text());
  lblKmVeiculo->setText(QString("Velocidade Média: %1").arg(f.VelocidadeMedia));
  edtPrecoCombustivel->setText(Numero(f.PrecoCombustivel));
  edtConsumoMedio->setText(Numero(f.ConsumoMedio));
  lblParadas->setText(QString("Nr de Paradas (Entrega/Coleta): %1").arg(f.TotalParadas()));
  lblClientes->setText(QString("Clientes: %1").arg(f.ParadasClientes));
  lblReferencias->setText(QString("Referências: %1").arg(f.ParadasReferencias));
  lblLocalidades->setText(QString("Localidades: %1").arg(f.ParadasLocalidades));
  lblDescanso->setText(QString("Nr de Paradas de Descanso: %1").arg(f.ParadasDescanso));
  lblPedagios->setText(QString("Nr de Pedágios: %1").arg(f.NumeroPedagios));
  Rotulo(lblCustoPedagio, "Valor Gasto", Dinheiro(f.CustoPedagio));
  // Without a simulation the speed edit is left as it is, so a zero speed does not appear as if
  // the user had typed it.
  if (f.TempoTotalSimulado > 0) edtVelocidadeMediaSimulada->setText(QString::number(f.VelocidadeMediaSimulada));
  MostrarValores();
  // The tab is hidden rather than removed, so pages 0, 1 and 2 keep their indices. lblTempos,
  // CriarImpressao and the print check all depend on those numbers.
  pgcResumo->setTabVisible(0, !rodoviario_);
  // The second of the tabs shown.
  pgcResumo->setCurrentIndex(rodoviario_ ? 2 : 1);
}

// Figuras checks the three texts and returns either nothing or a refusal that names the field. The
// refusal's message is shown and the edit at fault gets the focus with its text selected, ready to
// be typed over.
bool TfrmResumoItinerario::ValidarCampos() {
  const auto recusa =
      Figuras.ValidarCampos(edtVelocidadeMediaSimulada->text().toStdString(), edtPrecoCombustivel->text().toStdString(),
                            edtConsumoMedio->text().toStdString());
  if (!recusa) return true;
  QLineEdit* e = recusa->Campo == TResumoItinerario::TCampo::Velocidade ? edtVelocidadeMediaSimulada
                 : recusa->Campo == TResumoItinerario::TCampo::Preco    ? edtPrecoCombustivel
                                                                        : edtConsumoMedio;
  Mensagem(QString::fromStdString(recusa->Mensagem), this);
  e->setFocus();
  e->selectAll();
  return false;
}

void TfrmResumoItinerario::btnCalcularClick() {
  // Cleared before the validation, so a refused input leaves Figuras marked as not simulated.
  Figuras.Simulado = false;
  if (!ValidarCampos()) return;
  Figuras.Simular(edtVelocidadeMediaSimulada->text().toStdString(), edtPrecoCombustivel->text().toStdString(),
                  edtConsumoMedio->text().toStdString());
  MostrarValores();
}

// The dialog stays open while a field is refused, so this path gives result 1 only after a
// successful validation.
void TfrmResumoItinerario::btnSalvarClick() {
  if (ValidarCampos()) done(1);
}

std::unique_ptr<TRelatorioBandas> TfrmResumoItinerario::CriarImpressao() {
  const auto& f = Figuras;
  // The page in view decides which total and moving time are printed, which speed text is used and
  // which page name ends the itinerary line.
  const int p = pgcResumo->currentIndex();
  const double totais[3] = {f.TempoTotal, f.TempoTotalCalibrador, f.TempoTotalSimulado};
  const double movimento[3] = {f.TempoMovimento, f.TempoMovimentoCalibrador, f.TempoMovimentoSimulado};
  // The rows of an earlier printout are deleted first; otherwise a second click would append a
  // second summary to the table.
  while (!cdsResumo.Vazia()) {
    cdsResumo.Primeiro();
    cdsResumo.Excluir();
  }
  const auto linha = [this](const char* secao, const QString& rotulo, const QString& valor) {
    cdsResumo.Acrescentar();
    cdsResumo.DefinirValor("Secao", std::string(secao));
    cdsResumo.DefinirValor("Rotulo", rotulo.toStdString());
    cdsResumo.DefinirValor("Valor", valor.toStdString());
    cdsResumo.Gravar();
  };
  const auto fmtq = [](const std::string& s) { return QString::fromStdString(s); };
  // The first two pages have no single speed to print, so they name its origin. The third prints
  // the simulated one, for example 60 as "60.00 Km/h".
  const QString velocidade = p == 0 ? QStringLiteral("Velocidade Média Urbana")
                             : p == 1
                                 ? QStringLiteral("Velocidade Média Calibrador")
                                 : fmtq(fmt::format("{:.2f} Km/h", static_cast<double>(f.VelocidadeMediaSimulada)));
  linha("Dados do Veiculo", "Categoria", lblCategoriaDescricao->text());
  linha("Dados do Veiculo", "VelocidadeMedia", velocidade);
  linha("Dados do Veiculo", "Consumo Médio", fmtq(fmt::format("{:.2f} Km/L", f.ConsumoMedio)));
  linha("Dados do Veiculo", "Preço Combustível", Dinheiro(f.PrecoCombustivel));
  linha("Resumo Geral", "Distância Total", fmtq(fmt::format("{:.2f} Km", f.DistanciaTotal)));
  linha("Resumo Geral", "Custo Total", Dinheiro(f.CustoTotal));
  linha("Resumo Geral", "Tempo Total", Duracao(totais[p]));
  linha("Paradas", "Nr de Paradas para Entrega/Coleta", QString::number(f.TotalParadas()));
  linha("Paradas", "Em Clientes", QString::number(f.ParadasClientes));
  linha("Paradas", "Em Referências", QString::number(f.ParadasReferencias));
  linha("Paradas", "Em Localidades", QString::number(f.ParadasLocalidades));
  linha("Paradas", "Nr de Paradas para Descanso", QString::number(f.ParadasDescanso));
  linha("Tempos", "Tempo Parado", Duracao(f.TempoParado));
  linha("Tempos", "Em Entrega/Coleta", Duracao(f.TempoParadoEntregaColeta));
  linha("Tempos", "Em Descanso", Duracao(f.TempoParadoDescanso));
  linha("Tempos", "Tempo em Movimento", Duracao(movimento[p]));
  linha("Pedágios", "Nr de Pedágios", QString::number(f.NumeroPedagios));
  linha("Pedágios", "Valor Gasto", Dinheiro(f.CustoPedagio));
  linha("Combustível", "Consumo", fmtq(fmt::format("{:.2f} L", f.ConsumoCombustivel)));
  linha("Combustível", "Valor Gasto", Dinheiro(f.CustoCombustivel));

  auto r = TRelatorioBandas::DoRecurso("TfrmResumoItinerario", "pprRelatorioResumo");
  r->VincularPipeline("pplResumo", cdsResumo);
  // The text is captured by value, so a handler still has its own copy when the report runs after
  // this function has returned.
  const auto texto = [](QString s) { return [s](TEvento& e) { e.Texto = s; }; };
  r->Registrar("lblVeiculoGetText", texto("Veículo: " + fmtq(f.Veiculo)));
  r->Registrar("lblOperacaoGetText", texto("Operação: " + fmtq(f.Operacao)));
  r->Registrar("lblItinerarioGetText", texto("Itinerário: " + fmtq(f.Itinerario) + " - " + pgcResumo->tabText(p)));
  r->Registrar("lblDataGetText", texto("Data: " + fmtq(plataforma::FormatarDataHora("dd/mm/yyyy", HoraPartida))));
  // The optional tells "not asked yet" from "asked, and there is no logo". An empty answer is
  // stored as well, so Logo is not called again.
  if (!logo_) logo_ = Logo ? Logo() : QByteArray();
  if (!logo_->isEmpty()) r->DefinirLogo(*logo_);
  return r;
}

void TfrmResumoItinerario::btnImprimirClick() {
  // The simulated page has nothing to print until a simulation has run, so the user is sent to the
  // button that starts one.
  if (pgcResumo->currentIndex() == 2 && Figuras.TempoTotalSimulado <= 0) {
    Mensagem(QStringLiteral("Rota não Simulada"), this);
    btnCalcular->setFocus();
    return;
  }
  auto r = CriarImpressao();
  // The report belongs to this function and is destroyed when it returns, so a handler set in
  // Exibir has to finish with it before returning.
  if (Exibir)
    Exibir(*r);
  else
    VisualizarRelatorio(*r, this);
}

}  // namespace cliente::roteirizacao
