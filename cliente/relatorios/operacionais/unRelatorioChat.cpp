/*
 * Checks a period and a vehicle selection, asks the report service for the chat messages, and lays
 * them out in a printable report. actProximoExecute drives the run: it validates the fields,
 * fetches the answer, has PreencherTabelas turn it into two local tables, binds those to the
 * report's pipelines and shows it. The vehicle table and the chat table share CODIGOVEICULO, which
 * is also the leading key of both indexes. The field lists near the top serve both the empty
 * tables made in the constructor and the packets loaded later, so a change of field or width
 * belongs there and in the matching cut.
 */
#include "cliente/relatorios/operacionais/unRelatorioChat.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include <cmath>
#include <set>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
using tabelas::TipoCampo;

namespace {

// Limits a text to n bytes, as std::string counts them. The limits passed in PreencherTabelas
// repeat the widths declared in CamposVeiculo and CamposChat, so change the two together.
std::string Cortado(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// The object name lets the field be found by name; the mask only shapes the typing, and whether
// the value is a real date or time is checked when the report is asked for.
QLineEdit* Edit(QWidget* dono, const char* nome, const QString& mascara, const QString& texto) {
  auto* e = new QLineEdit(dono);
  e->setObjectName(nome);
  e->setInputMask(mascara);
  e->setText(texto);
  return e;
}

}  // namespace

namespace {

std::vector<tabelas::DefCampo> CamposVeiculo() {
  return {{"CODIGOVEICULO", TipoCampo::Inteiro},
          {"PLACA", TipoCampo::Texto, 10},
          {"VEICULO", TipoCampo::Texto, 250},
          {"MOTORISTA", TipoCampo::Texto, 250},
          {"DATAHORA_PERIODICO", TipoCampo::DataHora}};
}

// MENSAGEMF holds the finished printed line and MENSAGEM the bare text, both up to 500, so in a
// long message the prefix of date, origin and driver takes room from the text in MENSAGEMF.
std::vector<tabelas::DefCampo> CamposChat() {
  return {{"CODIGOVEICULO", TipoCampo::Inteiro}, {"CODIGO", TipoCampo::Inteiro},
          {"PLANO", TipoCampo::Texto, 20},       {"ORIGEM", TipoCampo::Texto, 20},
          {"OPERADOR", TipoCampo::Texto, 20},    {"MOTORISTA", TipoCampo::Texto, 20},
          {"DATAHORA", TipoCampo::DataHora},     {"MENSAGEM", TipoCampo::Texto, 500},
          {"MENSAGEMF", TipoCampo::Texto, 500},  {"DATA", TipoCampo::DataHora}};
}

}  // namespace

// The loop has no early exit, so a later roster entry overwrites an earlier one: with shifts
// 08:00-12:00 and 10:00-14:00, a message at 11:00 gets the second driver, and one at 14:00 gets an
// empty name.
std::string TfrmRelatorioChat::MotoristaDaMensagem(const sdb::TRelatorioChat& entrada, TDateTime quando) {
  if (!entrada.Motorista.empty()) return entrada.Motorista;
  std::string r;
  const auto& escalas = entrada.GetListaEscalas();
  for (int i = 0; i < escalas.GetCount(); ++i) {
    const auto* e = escalas.GetItems(i);
    if (e->DataHoraInicio <= quando && quando < e->DataHoraFim) r = e->Motorista;
  }
  return r;
}

// A message of origin M sent at 14:07 ends its prefix in "14h07m (M) " plus the entry's driver,
// then " : " and the text; for another origin the name is left empty but the separator stays.
std::string TfrmRelatorioChat::LinhaMensagem(const sdb::TRelatorioChat& entrada, const sdb::TRelChat& m) {
  return plataforma::FormatDateTime("dd/mm/yy hh\"h\"nn\"m\"", m.DataHora) + " (" + m.Origem + ") " +
         (m.Origem == "M" ? entrada.Motorista : std::string()) + " : " + m.Mensagem;
}

void TfrmRelatorioChat::PreencherTabelas(const sdb::ListaRelatorioChat& r, tabelas::Tabela& veiculos,
                                         tabelas::Tabela& chat) {
  // The rows go in as one packet per table: 10,000 messages appended one by one cost more than
  // the report's layout.
  tabelas::Pacote veiculosPacote{"", CamposVeiculo(), {}}, chatPacote{"", CamposChat(), {}};
  // Builds a full-width row and sets the named fields, leaving the others at their default value.
  // The index is used unchecked, so a name passed here has to exist in the packet's field list.
  auto linha = [](tabelas::Pacote& p, std::initializer_list<std::pair<const char*, tabelas::Valor>> valores) {
    std::vector<tabelas::Valor> l(p.Campos.size());
    for (const auto& [campo, valor] : valores) l[static_cast<size_t>(tabelas::IndiceCampo(p.Campos, campo))] = valor;
    p.Linhas.push_back(std::move(l));
  };
  std::set<int32_t> vistos;
  for (int i = 0; i < r.GetCount(); ++i) {
    const auto* e = r.GetItems(i);
    // A repeated vehicle is skipped whole, its messages included, so the first entry in the answer
    // decides what is printed for it.
    if (!vistos.insert(e->CodigoVeiculo).second) continue;
    linha(veiculosPacote, {{"CODIGOVEICULO", e->CodigoVeiculo},
                           {"VEICULO", Cortado(e->Veiculo, 250)},
                           {"PLACA", Cortado(e->Placa, 10)},
                           {"DATAHORA_PERIODICO", e->DataHoraPeriodico},
                           {"MOTORISTA", Cortado(e->Motorista, 250)}});
    const auto& chat = e->GetListaChat();
    for (int k = 0; k < chat.GetCount(); ++k) {
      const auto* m = chat.GetItems(k);
      // DATA keeps only the whole part of the date and time, which is the day: 45000.75 becomes
      // 45000, so messages of one day share the same value whatever their hour.
      linha(chatPacote, {{"CODIGO", static_cast<long long>(m->Codigo)},
                         {"CODIGOVEICULO", e->CodigoVeiculo},
                         {"DATAHORA", m->DataHora},
                         {"DATA", std::floor(m->DataHora)},
                         {"MENSAGEM", Cortado(m->Mensagem, 500)},
                         {"MOTORISTA", Cortado(MotoristaDaMensagem(*e, m->DataHora), 20)},
                         {"OPERADOR", Cortado(m->Operador, 20)},
                         {"ORIGEM", Cortado(m->Origem, 20)},
                         {"PLANO", Cortado(m->Plano, 20)},
                         {"MENSAGEMF", Cortado(LinhaMensagem(*e, *m), 500)}});
    }
  }
  // The packets are moved into the tables and must not be read after this point; the indexes are
  // set once the rows are in.
  veiculos.CarregarPacote(std::move(veiculosPacote));
  chat.CarregarPacote(std::move(chatPacote));
  veiculos.AdicionarIndice("idxVeiculo", "CODIGOVEICULO");
  veiculos.DefinirIndice("idxVeiculo");
  // Vehicle first and time second keeps the messages of one vehicle together and in the order they
  // were sent, whatever order the service answered in.
  chat.AdicionarIndice("idxChat", "CODIGOVEICULO;DATAHORA");
  chat.DefinirIndice("idxChat");
}

TfrmRelatorioChat::TfrmRelatorioChat(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioChat"), dm_(dm) {
  setWindowTitle("Histórico de Chat");
  // The selection frame is shared with other reports; these settings adapt it to this one and have
  // to be filled in before the frame is constructed with them.
  relatorios::TVarianteMoldura v;
  v.Esquema = "RelatorioChat";
  v.ManterSelecaoAoTrocar = true;
  v.BuscaPorOperacao = true;
  v.TituloSelecao = relatorios::TSelecionarTodos::EsvaziaSeCheio;
  Moldura = new relatorios::TMolduraRelatorio(this, dm_.RemoteAdapterRelatorios(), v, dm_.CodigoEmpresa(),
                                              dm_.CodigoUsuario());
  auto* raiz = new QVBoxLayout(this);
  auto* periodo = new QHBoxLayout;
  // The default period runs from midnight today to the current minute, so printing without
  // touching the fields covers the day so far.
  const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
  edtDataInicial = Edit(this, "edtDataInicial", "99/99/0000; ", hoje);
  edtHoraInicial = Edit(this, "edtHoraInicial", "99:99; ", "00:00");
  edtDataFinal = Edit(this, "edtDataFinal", "99/99/0000; ", hoje);
  edtHoraFinal = Edit(this, "edtHoraFinal", "99:99; ", QTime::currentTime().toString("hh:mm"));
  periodo->addWidget(new QLabel("Período a ser analisado  De", this));
  periodo->addWidget(edtDataInicial);
  periodo->addWidget(new QLabel(" às ", this));
  periodo->addWidget(edtHoraInicial);
  periodo->addWidget(new QLabel("até", this));
  periodo->addWidget(edtDataFinal);
  periodo->addWidget(new QLabel(" às ", this));
  periodo->addWidget(edtHoraFinal);
  raiz->addLayout(periodo);
  raiz->addWidget(Moldura, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnProximo = new QPushButton("Imprimir", this);
  btnProximo->setObjectName("btnProximo");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnProximo);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);
  connect(btnProximo, &QPushButton::clicked, this, [this] { actProximoExecute(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });

  // The tables exist with their fields, but no rows, before the first print; the frame is started
  // last, when the widgets and tables of the window are in place.
  cdsVeiculo_.CriarLocal(CamposVeiculo());
  cdsChat_.CriarLocal(CamposChat());
  Moldura->Iniciar();
}

// Stops at the first failed check with a message, and nothing is asked of the service until the
// period, the operation and the selection have passed.
void TfrmRelatorioChat::actProximoExecute() {
  // The period: each field in order, then the order of its ends.
  struct Campo {
    QLineEdit* edit;
    bool data;
    const char* mensagem;
  } campos[] = {{edtDataInicial, true, "Data inicial inválida!"},
                {edtHoraInicial, false, "Horário de Início é inválido"},
                {edtDataFinal, true, "Data final inválida!"},
                {edtHoraFinal, false, "Horário Fim é inválido"}};
  // This pass must come before PeriodoDatas below, which dereferences the results of LerData
  // directly: an invalid date has to return here, with the focus on the field to correct.
  for (const auto& c : campos) {
    const std::string t = c.edit->text().toStdString();
    if (!(c.data ? relatorios::LerData(t).has_value() : relatorios::LerHora(t).has_value())) {
      Mensagem(c.mensagem, this);
      c.edit->setFocus();
      return;
    }
  }
  const auto p = relatorios::PeriodoDatas(
      *relatorios::LerData(edtDataInicial->text().toStdString()), edtHoraInicial->text().toStdString(),
      *relatorios::LerData(edtDataFinal->text().toStdString()), edtHoraFinal->text().toStdString());
  // Equal ends are accepted; only a start later than the end is refused.
  if (p.Inicio > p.Fim) {
    Mensagem("Data inicial não pode ser maior do que a data final!", this);
    edtDataInicial->setFocus();
    return;
  }
  if (Moldura->cbxOperacoes->currentIndex() < 0) {
    Mensagem("É obrigatório selecionar uma operação.", this);
    return;
  }
  if (Moldura->Selecao().Vazia()) {
    Mensagem("Selecione pelo menos um veículo para visualizar o relatório", this);
    return;
  }
  // Declared ahead of the service call so that its scope covers both the return on an empty answer
  // and the whole presentation, during which the report still reads the two tables.
  relatorios::TLimpezaLocais limpeza{&cdsVeiculo_, &cdsChat_};
  sdb::ListaVeiculos veiculos;
  for (const auto& v : Moldura->Selecao().Itens()) veiculos.Add(v.CodigoVeiculo);
  // The answer is declared outside the block so that it outlives execucao, which ends as soon as
  // the service returns and before a message or the report is shown.
  std::unique_ptr<sdb::ListaRelatorioChat> r;
  {
    relatorios::TExecucaoImpressao execucao(this, 1);
    r = dm_.ServidorRelatorio().MontarRelatorioChat(&veiculos, p.Inicio, p.Fim);
  }
  // A null answer is handled like an empty one, and this test has to precede the dereference
  // below.
  if (!r || r->GetCount() == 0) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  PreencherTabelas(*r, cdsVeiculo_, cdsChat_);

  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioChat", "pprRelatorioChat");
  rel->VincularPipeline("pplVeiculo", cdsVeiculo_);
  rel->VincularPipeline("pplChat", cdsChat_);
  const std::string periodo = "Período: De: " + plataforma::FormatDateTime("dd/mm/yyyy - hh:nn", p.Inicio) +
                              " Até: " + plataforma::FormatDateTime("dd/mm/yyyy - hh:nn", p.Fim);
  // The period text is captured by value, so the handler keeps its own copy for whenever the label
  // is drawn.
  rel->Registrar("ppLabel4GetText", [periodo](TEvento& e) { e.Texto = QString::fromStdString(periodo); });
  // The handler uses a plain pointer to the report, which rel keeps alive until the presentation
  // below returns. The logo loader is passed as a function, so the logo is fetched only if Aplicar
  // calls it.
  rel->Registrar("pprRelatorioChatBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
