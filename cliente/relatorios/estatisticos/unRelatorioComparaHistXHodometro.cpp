#include "cliente/relatorios/estatisticos/unRelatorioComparaHistXHodometro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <tuple>
#include <cmath>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "componentes/Geo/DistanciaGPS.h"
#include "plataforma/base/formatos.h"

namespace cliente {

using tabelas::TipoCampo;

namespace comparativo {

namespace {
// Whole days and the time of day of a date-time, read to the millisecond so that a time built as
// a fraction of a day never falls just short of its day.
double Dia(double t) { return std::floor(t + 1e-8); }
double HoraDoDia(double t) { return t - Dia(t) < 0 ? 0 : t - Dia(t); }
}  // namespace

std::vector<relatorios::TPeriodo> Janelas(TDateTime diaInicial, int horaInicial, TDateTime diaFinal, int horaFinal) {
  std::vector<relatorios::TPeriodo> r;
  const double inicio = diaInicial + horaInicial / 24.0;
  const double fim = horaFinal == 24 ? diaFinal : diaFinal + horaFinal / 24.0;
  double w, limite;
  if (horaFinal == 24) {
    w = Dia(inicio) + 1;
    limite = diaFinal + 1;
  } else {
    w = (Dia(inicio) == Dia(fim) ? Dia(inicio) : Dia(inicio) + 1) + HoraDoDia(fim);
    limite = fim;
  }
  const double t = HoraDoDia(w);
  for (double cursor = inicio; cursor < limite - 1e-8;) {
    r.push_back({cursor, w});
    cursor = Dia(cursor) + 1 + t;
    w = limite - cursor > 1 + 1e-8 ? w + 1 : limite;
  }
  return r;
}

int64_t DistanciaHistorico(const std::vector<std::pair<int32_t, int32_t>>& pontos) {
  int64_t metros = 0;
  for (size_t i = 1; i < pontos.size(); ++i)
    metros += plataforma::Round(DistanciaPontosGPS(pontos[i - 1].second / 1e6, pontos[i - 1].first / 1e6,
                                                   pontos[i].second / 1e6, pontos[i].first / 1e6));
  return metros;
}

TResultadoJanela Comparar(double hodometro, int64_t metros, const TCriterios& c) {
  TResultadoJanela r;
  const double h = metros / 1000.0;
  r.Historico = h;
  if (metros > 0) r.Diferenca = (hodometro - h) / h * 100;
  // Standing still when both distances are short as written: under 4 characters each.
  if (plataforma::FormatFloat("", hodometro).size() < 4 && std::to_string(metros).size() < 4) {
    r.Parado = true;
    r.Listar = c.ListarParados;
    return r;
  }
  if (!(hodometro > c.KmSuperior || h > c.KmSuperior)) return r;
  bool hodometroPassa =
      c.HodometroMaiorIgual == 0 || (h < hodometro && metros > 0 && (hodometro - h) / h * 100 >= c.HodometroMaiorIgual);
  bool historicoPassa = hodometroPassa;
  if (c.HistoricoMaiorIgual > 0) {
    historicoPassa = h > hodometro && (hodometro <= 0 || (h - hodometro) / hodometro * 100 >= c.HistoricoMaiorIgual);
    if (c.HodometroMaiorIgual == 0) hodometroPassa = false;
  }
  r.Listar = hodometroPassa || historicoPassa;
  return r;
}

}  // namespace comparativo

namespace {

QSpinBox* Spin(QWidget* dono, const char* nome, int maximo, int valor) {
  auto* s = new QSpinBox(dono);
  s->setObjectName(nome);
  s->setRange(0, maximo);
  s->setValue(valor);
  return s;
}

QComboBox* ComboHoras(QWidget* dono, const char* nome, int maximo, int valor) {
  auto* c = new QComboBox(dono);
  c->setObjectName(nome);
  for (int h = 0; h <= maximo; ++h) c->addItem(QString::number(h));
  c->setCurrentIndex(valor);
  relatorios::AparenciaListaHoras(c);
  return c;
}

QLineEdit* Data(QWidget* dono, const char* nome) {
  auto* e = new QLineEdit(dono);
  e->setObjectName(nome);
  e->setInputMask("99/99/0000; ");
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance("00/00/00000") + 12);
  e->setText(QDate::currentDate().toString("dd/MM/yyyy"));
  return e;
}

}  // namespace

TfrmRelatorioComparaHistXHodometro::TfrmRelatorioComparaHistXHodometro(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioComparaHistXHodometro"), dm_(dm) {
  setWindowTitle("Relatório Comparativo Histórico x Hodômetro");
  relatorios::TVarianteMoldura v;
  v.Esquema = "Relatorios.HistoricoXHodometro";
  v.Selecao = relatorios::TModoSelecao::Multipla;
  v.Chave = relatorios::TChaveSelecao::Veiculo;
  v.TituloSelecao = relatorios::TSelecionarTodos::EsvaziaSeCheio;
  Moldura = new relatorios::TMolduraRelatorio(this, dm_.RemoteAdapterRelatorios(), v, dm_.CodigoEmpresa(),
                                              dm_.CodigoUsuario());
  auto* raiz = new QVBoxLayout(this);
  auto* grade = new QGridLayout;
  edtDataInicial = Data(this, "edtDataInicial");
  edtDataFinal = Data(this, "edtDataFinal");
  spnPeriodoHoraIni = Spin(this, "spnPeriodoHoraIni", 23, 0);
  cmbPeriodoHoraIni = ComboHoras(this, "cmbPeriodoHoraIni", 23, 0);
  spnPeriodoHoraFim = Spin(this, "spnPeriodoHoraFim", 24, 24);
  cmbPeriodoHoraFim = ComboHoras(this, "cmbPeriodoHoraFim", 24, 24);
  for (QSpinBox* s : {spnPeriodoHoraIni, spnPeriodoHoraFim}) relatorios::AparenciaCampoHora(s);
  grade->addWidget(new QLabel("Período a ser analisado De", this), 0, 0);
  grade->addWidget(edtDataInicial, 0, 1);
  grade->addWidget(new QLabel("às", this), 0, 2);
  grade->addWidget(spnPeriodoHoraIni, 0, 3);
  grade->addWidget(cmbPeriodoHoraIni, 0, 4);
  grade->addWidget(new QLabel("Hora(s)", this), 0, 5);
  grade->addWidget(new QLabel("até", this), 1, 0);
  grade->addWidget(edtDataFinal, 1, 1);
  grade->addWidget(new QLabel("às", this), 1, 2);
  grade->addWidget(spnPeriodoHoraFim, 1, 3);
  grade->addWidget(cmbPeriodoHoraFim, 1, 4);
  grade->addWidget(new QLabel("Hora(s)", this), 1, 5);
  const QString dica = "Zero para ignorar campo";
  spnedtHodMaiorIgual = Spin(this, "spnedtHodMaiorIgual", 100, 0);
  spnedtHistMaiorIgual = Spin(this, "spnedtHistMaiorIgual", 100, 0);
  spnedtKmSuperior = Spin(this, "spnedtKmSuperior", 100, 0);
  for (QSpinBox* s : {spnedtHodMaiorIgual, spnedtHistMaiorIgual, spnedtKmSuperior}) s->setToolTip(dica);
  grade->addWidget(new QLabel("Hodômetro maior ou igual á", this), 2, 0);
  grade->addWidget(spnedtHodMaiorIgual, 2, 1);
  grade->addWidget(new QLabel("(%)", this), 2, 2);
  grade->addWidget(new QLabel("Histórico maior ou igual á", this), 3, 0);
  grade->addWidget(spnedtHistMaiorIgual, 3, 1);
  grade->addWidget(new QLabel("(%)", this), 3, 2);
  grade->addWidget(new QLabel("Km superior á", this), 4, 0);
  grade->addWidget(spnedtKmSuperior, 4, 1);
  chkListarVeiculosParados = new QCheckBox("Listar Veículos Parados", this);
  chkListarVeiculosParados->setObjectName("chkListarVeiculosParados");
  grade->addWidget(chkListarVeiculosParados, 5, 0, 1, 3);
  raiz->addLayout(grade);
  raiz->addWidget(Moldura, 1);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz);
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
  connect(cmbPeriodoHoraIni, qOverload<int>(&QComboBox::activated), this,
          [this](int i) { spnPeriodoHoraIni->setValue(i); });
  connect(cmbPeriodoHoraFim, qOverload<int>(&QComboBox::activated), this,
          [this](int i) { spnPeriodoHoraFim->setValue(i); });
  connect(spnPeriodoHoraIni, qOverload<int>(&QSpinBox::valueChanged), this, [this] { AcertarPeriodo(true); });
  connect(spnPeriodoHoraFim, qOverload<int>(&QSpinBox::valueChanged), this, [this] { AcertarPeriodo(false); });
  connect(edtDataInicial, &QLineEdit::textChanged, this, [this] { AcertarPeriodo(true); });
  connect(edtDataFinal, &QLineEdit::textChanged, this, [this] { AcertarPeriodo(false); });

  cdsComparativo_.CriarLocal({{"CODIGO_VEICULO", TipoCampo::Inteiro},
                              {"DESCRICAO_VEICULO", TipoCampo::Texto, 250},
                              {"PLACA_VEICULO", TipoCampo::Texto, 10},
                              {"IDENTIFICADOR_VEICULO", TipoCampo::Texto, 10},
                              {"FATORCALIBRAGEM", TipoCampo::Decimal},
                              {"DATA_INI", TipoCampo::DataHora},
                              {"DATA_FIM", TipoCampo::DataHora},
                              {"HODOMETRO", TipoCampo::Decimal},
                              {"HISTORICO", TipoCampo::Decimal},
                              {"DIFERENCA", TipoCampo::Decimal}});
  qryHodometro_ =
      std::make_unique<tabelas::Tabela>("Relatorios.HistoricoXHodometro.Hodometro", dm_.RemoteAdapterRelatorios());
  qryHistorico_ =
      std::make_unique<tabelas::Tabela>("Relatorios.HistoricoXHodometro.Historico", dm_.RemoteAdapterRelatorios());
  Moldura->Iniciar();
}

TfrmRelatorioComparaHistXHodometro::~TfrmRelatorioComparaHistXHodometro() = default;

void TfrmRelatorioComparaHistXHodometro::AcertarPeriodo(bool inicioMudou) {
  const QSignalBlocker b1(spnPeriodoHoraIni), b2(spnPeriodoHoraFim), b3(edtDataInicial), b4(edtDataFinal);
  const auto ini = relatorios::LerData(edtDataInicial->text().toStdString());
  const auto fim = relatorios::LerData(edtDataFinal->text().toStdString());
  if (ini && fim) {
    if (inicioMudou && *ini > *fim) edtDataFinal->setText(edtDataInicial->text());
    if (!inicioMudou && *fim < *ini) edtDataInicial->setText(edtDataFinal->text());
    if (edtDataInicial->text() == edtDataFinal->text()) {
      if (inicioMudou && spnPeriodoHoraFim->value() <= spnPeriodoHoraIni->value())
        spnPeriodoHoraFim->setValue(spnPeriodoHoraIni->value() + 1);
      if (!inicioMudou && spnPeriodoHoraIni->value() >= spnPeriodoHoraFim->value())
        spnPeriodoHoraIni->setValue(spnPeriodoHoraFim->value() - 1);
    }
  }
  // The lists show the spins' hours, their own change handlers left out meanwhile.
  const QSignalBlocker b5(cmbPeriodoHoraIni), b6(cmbPeriodoHoraFim);
  cmbPeriodoHoraIni->setCurrentIndex(spnPeriodoHoraIni->value());
  cmbPeriodoHoraFim->setCurrentIndex(spnPeriodoHoraFim->value());
}

std::string TfrmRelatorioComparaHistXHodometro::TextoCabecalho() const {
  auto hora = [](int h) { return plataforma::FormatFloat("0.00", h); };
  std::string t = "Operação: " + Moldura->cbxOperacoes->currentText().toStdString() +
                  " Período a ser analisado de: " + edtDataInicial->text().toStdString() + " " +
                  hora(spnPeriodoHoraIni->value()) + ":00 até: " + edtDataFinal->text().toStdString() + " " +
                  hora(spnPeriodoHoraFim->value()) + ":00";
  if (spnedtHodMaiorIgual->value() > 0)
    t += "\n" + t + " Hodômetro maior ou igual à: " + hora(spnedtHodMaiorIgual->value()) + "%";
  if (spnedtHistMaiorIgual->value() > 0)
    t += "\n" + t + " + Histórico maior ou igual á: " + hora(spnedtHistMaiorIgual->value()) + "%";
  if (chkListarVeiculosParados->isChecked()) t += "\n" + t + " Listar Veículos Parados ";
  return t;
}

void TfrmRelatorioComparaHistXHodometro::btnImprimirClick() {
  const auto& itens = Moldura->Selecao().Itens();
  if (itens.empty()) {
    Mensagem("É obrigatório selecionar pelo menos um veículo!", this);
    return;
  }
  const auto diaIni = relatorios::LerData(edtDataInicial->text().toStdString());
  if (!diaIni) {
    Mensagem("Data inicial inválida!", this);
    edtDataInicial->setFocus();
    return;
  }
  const auto diaFim = relatorios::LerData(edtDataFinal->text().toStdString());
  if (!diaFim) {
    Mensagem("Data final inválida!", this);
    edtDataFinal->setFocus();
    return;
  }
  if (*diaIni > *diaFim) {
    Mensagem("Data inicial não pode ser maior do que a data final!", this);
    edtDataFinal->setFocus();
    return;
  }
  const comparativo::TCriterios criterios{spnedtHodMaiorIgual->value(), spnedtHistMaiorIgual->value(),
                                          spnedtKmSuperior->value(), chkListarVeiculosParados->isChecked()};
  // The local table and both remote ones are closed however the run ends.
  struct Fechar {
    tabelas::Tabela &a, &b;
    ~Fechar() {
      a.Fechar();
      b.Fechar();
    }
  } fechar{*qryHodometro_, *qryHistorico_};
  relatorios::TLimpezaLocais limpeza{&cdsComparativo_};
  { relatorios::TLimpezaLocais esvaziar{&cdsComparativo_}; }
  const auto janelas = comparativo::Janelas(*diaIni, spnPeriodoHoraIni->value(), *diaFim, spnPeriodoHoraFim->value());
  {
    relatorios::TExecucaoImpressao execucao(this, static_cast<int>(itens.size()) + 1);
    const int n = static_cast<int>(itens.size());
    for (int i = 0; i < n; ++i) {
      const auto& v = itens[i];
      execucao.Veiculo(i + 1, n);
      double fator = 0;
      auto& grade = Moldura->Veiculos();
      if (grade.IndiceCampo("FATORCALIBRAGEM") >= 0 && grade.Localizar("CODIGOVEICULO", {v.CodigoVeiculo}))
        fator = grade.ValorCampo("FATORCALIBRAGEM").ComoDecimal();
      for (const auto& j : janelas) {
        auto& hod = *qryHodometro_;
        hod.Fechar();
        hod.DefinirParametro("DATAINICIO", j.Inicio);
        hod.DefinirParametro("DATAFIM", j.Fim);
        hod.DefinirParametro("CODIGOVEICULO", v.CodigoVeiculo);
        hod.DefinirParametro("CODIGODISPOSITIVO", v.CodigoDispositivo);
        hod.Abrir();
        hod.Primeiro();
        // A window without the unit's statistics is not compared.
        if (hod.Eof()) continue;
        auto& his = *qryHistorico_;
        his.Fechar();
        his.DefinirParametro("DATAHORAINICIO", j.Inicio);
        his.DefinirParametro("DATAHORAFINAL", j.Fim);
        his.DefinirParametro("CODIGOVEICULO", v.CodigoVeiculo);
        his.DefinirParametro("CODIGODISPOSITIVO", v.CodigoDispositivo);
        his.Abrir();
        std::vector<std::pair<int32_t, int32_t>> pontos;
        for (his.Primeiro(); !his.Eof(); his.Proximo())
          pontos.emplace_back(static_cast<int32_t>(his.ValorCampo("LATITUDE").ComoInteiro()),
                              static_cast<int32_t>(his.ValorCampo("LONGITUDE").ComoInteiro()));
        const auto& valorHod = hod.ValorCampo("HODOMETRO");
        const double o = valorHod.Nulo() ? 0 : valorHod.ComoDecimal();
        const auto r = comparativo::Comparar(o, comparativo::DistanciaHistorico(pontos), criterios);
        if (!r.Listar) continue;
        auto& cds = cdsComparativo_;
        cds.Acrescentar();
        cds.DefinirValor("CODIGO_VEICULO", v.CodigoVeiculo);
        cds.DefinirValor("DESCRICAO_VEICULO", v.Descricao);
        cds.DefinirValor("PLACA_VEICULO", v.Placa);
        cds.DefinirValor("IDENTIFICADOR_VEICULO", v.Identificador);
        cds.DefinirValor("FATORCALIBRAGEM", fator);
        cds.DefinirValor("DATA_INI", hod.ValorCampo("DATA_INI"));
        cds.DefinirValor("DATA_FIM", hod.ValorCampo("DATA_FIM"));
        cds.DefinirValor("HODOMETRO", o);
        cds.DefinirValor("HISTORICO", r.Historico);
        if (r.Diferenca) cds.DefinirValor("DIFERENCA", *r.Diferenca);
        cds.Gravar();
      }
    }
  }
  if (cdsComparativo_.Vazia()) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioComparaHistXHodometro", "pprRelatorioComparativo");
  rel->VincularPipeline("pplComparativo", cdsComparativo_);
  const std::string cabecalho = TextoCabecalho();
  rel->Registrar("ppMemo1GetText", [cabecalho](TEvento& e) { e.Texto = QString::fromStdString(cabecalho); });
  // A distance of 0 prints as a problem in its place.
  auto distancia = [r = rel.get()](const char* campo) {
    return [r, campo](TEvento& e) {
      const double km = r->Campo("pplComparativo", campo).toDouble();
      e.Texto = QString::fromStdString(km == 0 ? std::string("0 km - Com Problema")
                                               : plataforma::FormatFloat("#,0.00;-#,0.00", km));
    };
  };
  rel->Registrar("ppDBText6GetText", distancia("HODOMETRO"));
  rel->Registrar("ppDBText7GetText", distancia("HISTORICO"));
  rel->Registrar("ppDBText8GetText", [this](TEvento& e) {
    const auto& d = cdsComparativo_.ValorCampo("DIFERENCA");
    e.Texto = d.Nulo() ? QString() : QString::fromStdString(plataforma::FormatFloat("0.00 %", d.ComoDecimal()));
  });
  rel->Registrar("ppVariable3GetText", [r = rel.get()](TEvento& e) {
    const double hod = r->Variavel("ppVariable1"), his = r->Variavel("ppVariable2");
    e.Texto = his > 0 ? QString::fromStdString(plataforma::FormatFloat("0.00 %", (hod - his) / his * 100)) : QString();
  });
  rel->Registrar("pprRelatorioComparativoBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
