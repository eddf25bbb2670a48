/*
 * Collects the day, the hours and the vehicles for the history print, reads each vehicle's
 * positions and prints them as one report. The window only gathers choices; all the work is in
 * btnImprimirClick, which checks the input, queries the server once per chosen item and copies the
 * rows into one local table. That table is then filtered, indexed and handed to the report as its
 * single source. It is a member created in the constructor, so it outlives each print and has to
 * exist before the first one.
 */
#include "cliente/relatorios/operacionais/unRelatorioHistorico.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>
#include <QVBoxLayout>

#include <tuple>
#include <cmath>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

using tabelas::TipoCampo;

namespace {

// The integer part of a TDateTime is the day and the fraction the time, so flooring leaves today
// at 00:00, which can be compared with a typed date.
TDateTime Hoje() { return std::floor(plataforma::Agora()); }

}  // namespace

TfrmRelatorioHistorico::TfrmRelatorioHistorico(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioHistorico"), dm_(dm) {
  setWindowTitle("Relatório de Histórico");
  // The variant is filled in first because the frame takes it in its constructor.
  relatorios::TVarianteMoldura v;
  v.Esquema = "PeriodicosHistorico";
  v.Chave = relatorios::TChaveSelecao::VeiculoOperacao;
  v.TituloSelecao = relatorios::TSelecionarTodos::EsvaziaSeCheio;
  Moldura = new relatorios::TMolduraRelatorio(this, dm_.RemoteAdapterRelatorios(), v, dm_.CodigoEmpresa(),
                                              dm_.CodigoUsuario());
  auto* raiz = new QVBoxLayout(this);
  raiz->addWidget(Moldura, 1);
  auto* dia = new QHBoxLayout;
  edtDiaDataIni = new QLineEdit(this);
  edtDiaDataIni->setObjectName("edtDiaDataIni");
  edtDiaDataIni->setInputMask("99/99/0000; ");
  edtDiaDataIni->setText(QDate::currentDate().toString("dd/MM/yyyy"));
  // The end hour starts at the current whole hour: opened at 14:35, the window proposes 0 to 14.
  // The start goes up to 23 and the end up to 24, so the last hour of a day can be asked for.
  const int agora = QTime::currentTime().hour();
  cmbDiaHoraIni = relatorios::NovaListaHoras(this, "cmbDiaHoraIni", 23, 0);
  spnDiaHoraIni = relatorios::NovoCampoHora(this, "spnDiaHoraIni", 23, 0);
  cmbDiaHoraFim = relatorios::NovaListaHoras(this, "cmbDiaHoraFim", 24, agora);
  spnDiaHoraFim = relatorios::NovoCampoHora(this, "spnDiaHoraFim", 24, agora);
  dia->addWidget(new QLabel("No dia de", this));
  dia->addWidget(edtDiaDataIni);
  dia->addWidget(new QLabel("Das", this));
  dia->addWidget(cmbDiaHoraIni);
  dia->addWidget(spnDiaHoraIni);
  dia->addWidget(new QLabel("Até", this));
  dia->addWidget(cmbDiaHoraFim);
  dia->addWidget(spnDiaHoraFim);
  raiz->addLayout(dia);
  chkCoordenadasLocalizadas = new QCheckBox("Exibir somente coordenadas localizadas", this);
  chkCoordenadasLocalizadas->setObjectName("chkCoordenadasLocalizadas");
  raiz->addWidget(chkCoordenadasLocalizadas);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz);

  // The list's hour is copied into its field; a field's change leaves its list.
  connect(cmbDiaHoraIni, qOverload<int>(&QComboBox::activated), spnDiaHoraIni, [this](int i) {
    // The row index is used as the hour itself, so row 0 of the list has to be hour 0.
    spnDiaHoraIni->setValue(i);
    spnDiaHoraIniChange();
  });
  connect(cmbDiaHoraFim, qOverload<int>(&QComboBox::activated), spnDiaHoraFim,
          [this](int i) { spnDiaHoraFim->setValue(i); });
  // textEdited fires on typing but not on setText, so the date put in above does not run the day
  // rule.
  connect(edtDiaDataIni, &QLineEdit::textEdited, this, [this] { edtDiaDataIniChange(); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });

  // One row per position. The vehicle, operation and period are repeated on each row, so the
  // report needs no second table for its headings.
  cdsHistoricosTodosVeiculos_.CriarLocal({{"DATAHORA", TipoCampo::DataHora},
                                          {"VELOCIDADE", TipoCampo::Inteiro},
                                          {"UF", TipoCampo::Texto, 10},
                                          {"CIDADE", TipoCampo::Texto, 70},
                                          {"ENDERECO", TipoCampo::Texto, 80},
                                          {"HODOMETRO", TipoCampo::Decimal},
                                          {"CODIGO_VEICULO", TipoCampo::Inteiro},
                                          {"PLACA", TipoCampo::Texto, 20},
                                          {"IDENTIFICADOR", TipoCampo::Texto, 50},
                                          {"DATA_HORA_INI", TipoCampo::DataHora},
                                          {"DATA_HORA_FIM", TipoCampo::DataHora},
                                          {"HORIMETRO", TipoCampo::Texto, 20},
                                          {"OPERACAO", TipoCampo::Texto, 60}});
  Moldura->Iniciar();
}

void TfrmRelatorioHistorico::edtDiaDataIniChange() {
  // LerData gives nothing while the text is not a date; the end hour is then left alone and only
  // the start rule runs.
  const auto d = relatorios::LerData(edtDiaDataIni->text().toStdString());
  if (d && *d != Hoje()) spnDiaHoraFim->setValue(24);
  spnDiaHoraIniChange();
}

// Only the start hour is written back; the end hour is the fixed side. With 14 as the end, a start
// of 15 becomes 13.
void TfrmRelatorioHistorico::spnDiaHoraIniChange() {
  relatorios::THoras h;
  h.HoraInicial = spnDiaHoraIni->value();
  h.HoraFinal = spnDiaHoraFim->value();
  relatorios::AcertarHorasPorInicio(h);
  spnDiaHoraIni->setValue(h.HoraInicial);
}

void TfrmRelatorioHistorico::btnImprimirClick() {
  const auto dia = relatorios::LerData(edtDiaDataIni->text().toStdString());
  if (!dia) {
    Mensagem("Data inicial inválida!", this);
    return;
  }
  relatorios::THoras h;
  h.DataInicial = h.DataFinal = *dia;
  h.HoraInicial = spnDiaHoraIni->value();
  h.HoraFinal = spnDiaHoraFim->value();
  const auto& itens = Moldura->Selecao().Itens();
  if (itens.empty()) {
    Mensagem("É obrigatório selecionar pelo menos um veículo!", this);
    return;
  }
  // The guard lives until the method returns, so it outlasts the report that reads the table and
  // covers each early return below.
  relatorios::TLimpezaLocais limpeza{&cdsHistoricosTodosVeiculos_};
  const relatorios::TPeriodo p = relatorios::PeriodoHoras(h);
  // Kept before anything is read, so UltimoPeriodo also answers for a print that found no rows.
  ultimo_ = p;
  // The printed end comes from the hours and not from p.Fim: for hour 24, p.Fim is already 00:00
  // of the next day.
  const std::string fimTexto = relatorios::TextoFimHoras(h);
  {
    // Lives only in this block, so it is gone before the no-data message or the report appears.
    relatorios::TExecucaoImpressao execucao(this, 10);
    tabelas::Tabela historico("PeriodicosHistorico.VeiculosHistorico", dm_.RemoteAdapterRelatorios());
    int n = 0;
    for (const auto& item : itens) {
      execucao.Veiculo(++n, static_cast<int>(itens.size()));
      // One table object serves all items, so it is closed before it gets the next item's
      // parameters. A vehicle chosen under two operations is read twice, and each copy of its rows
      // carries its own operation.
      historico.Fechar();
      historico.DefinirParametro("CODIGO_VEICULO", item.CodigoVeiculo);
      historico.DefinirParametro("DATA_INI", p.Inicio);
      historico.DefinirParametro("DATA_FIM", p.Fim);
      historico.Abrir();
      auto& t = cdsHistoricosTodosVeiculos_;
      for (historico.Primeiro(); !historico.Eof(); historico.Proximo()) {
        t.Acrescentar();
        t.DefinirValor("CODIGO_VEICULO", item.CodigoVeiculo);
        // A vehicle without an identifier is shown by its plate.
        t.DefinirValor("IDENTIFICADOR", item.Identificador.empty() ? item.Placa : item.Identificador);
        t.DefinirValor("PLACA", item.Placa);
        t.DefinirValor("OPERACAO", item.Operacao);
        t.DefinirValor("DATA_HORA_INI", p.Inicio);
        t.DefinirValor("DATA_HORA_FIM", p.Fim);
        t.DefinirValor("DATAHORA", historico.ValorCampo("DATAHORA").ComoDecimal());
        t.DefinirValor("VELOCIDADE", historico.ValorCampo("VELOCIDADE").ComoInteiro());
        t.DefinirValor("UF", std::string("-"));
        t.DefinirValor("CIDADE", std::string("-"));
        t.DefinirValor("ENDERECO", std::string("-"));
        t.Gravar();
      }
    }
    historico.Fechar();
  }
  auto& t = cdsHistoricosTodosVeiculos_;
  if (t.Vazia()) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  if (chkCoordenadasLocalizadas->isChecked()) {
    t.DefinirFiltro("ENDERECO <> " + tabelas::Citar("Endereço não localizado"));
    t.DefinirFiltrado(true);
  }
  // Rows were added in the order of selection. The index puts each plate and operation together
  // and sorts by time inside them, which the blocks of the report rely on.
  t.AdicionarIndice("idxHistorico", "PLACA;OPERACAO;DATAHORA");
  t.DefinirIndice("idxHistorico");
  // Primeiro goes to the first row under the filter and index; Eof right after it means nothing is
  // left to print, although the table itself has rows.
  t.Primeiro();
  if (t.Eof()) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioHistorico", "pprRelatorioHistorico");
  rel->VincularPipeline("pplHistorico", t);
  // In this format mm is the month and nn the minutes.
  const std::string periodo =
      "PERÍODO de " + plataforma::FormatDateTime("dd/mm/yyyy hh:nn", p.Inicio) + " até " + fimTexto;
  rel->Registrar("ppLabel11GetText", [periodo](TEvento& e) { e.Texto = QString::fromStdString(periodo); });
  // The handler is registered in the very report that r points to, so a plain pointer is enough.
  rel->Registrar("pprRelatorioHistoricoBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
  t.DefinirFiltrado(false);
}

}  // namespace cliente
