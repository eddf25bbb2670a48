/*
 * Prepares the alarm report for printing: the constructor copies the assembled data into two local
 * tables, one of entities and one of alarm rows, then loads the report template, links the tables
 * to its pipelines and registers the handlers that fill in texts and hide bands. The filter is
 * applied while the tables are filled, so the handlers only see rows that print. The handlers run
 * later, when the report is produced, and read the current row, the stored options and two flags
 * of the object. They hold `this` and the report's raw pointer, so the object must stay at its
 * address while the report is in use.
 */
#include "cliente/relatorios/operacionais/uImpressaoRelatorioAlarmes.h"

#include <QString>

#include <set>

#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "plataforma/base/formatos.h"
#include "plataforma/base/texto.h"

namespace cliente::relalarmes {

using tabelas::DefCampo;
using tabelas::TipoCampo;

namespace {

// Columns are matched by text at run time: a name changed here must change in the DefinirValor
// calls and in the handlers that read it.
std::vector<DefCampo> CamposVeiculo() {
  return {{"CODIGOVEICULO", TipoCampo::Inteiro},     {"CODIGOOPERACAO", TipoCampo::Inteiro},
          {"PLACA", TipoCampo::Texto, 10},           {"VEICULO", TipoCampo::Texto, 250},
          {"IDENTIFICADOR", TipoCampo::Texto, 255},  {"TOTAL_ALARMES", TipoCampo::Inteiro},
          {"TOTAL_PERCORRIDO", TipoCampo::Decimal},  {"TOTAL_DUR_ALARME", TipoCampo::Texto, 20},
          {"DATAHORA_INICIAL", TipoCampo::DataHora}, {"DATAHORA_FINAL", TipoCampo::DataHora}};
}

std::vector<DefCampo> CamposReferencia() {
  return {{"CODIGOVEICULO", TipoCampo::Inteiro},   {"CODIGOREFERENCIA", TipoCampo::Inteiro},
          {"REFERENCIA", TipoCampo::Texto, 250},   {"INCONFORMIDADE", TipoCampo::Texto, 250},
          {"CHEGADA_FMT", TipoCampo::Texto, 15},   {"SAIDA_FMT", TipoCampo::Texto, 15},
          {"PERMANENCIA", TipoCampo::Texto, 20},   {"OBSERVACAO", TipoCampo::Texto, 250},
          {"ENDERECO", TipoCampo::Texto, 125},     {"MOTORISTA", TipoCampo::Texto, 120},
          {"VEICULO", TipoCampo::Texto, 20},       {"AGRUPAMENTO_1", TipoCampo::Texto, 64},
          {"AGRUPAMENTO_2", TipoCampo::Texto, 64}, {"INFOADICIONAIS", TipoCampo::Texto, 250},
          {"TIPO", TipoCampo::Texto, 1},           {"TEM_HORARIOS", TipoCampo::Texto, 1},
          {"CUMPRIDA", TipoCampo::Booleano}};
}

// Reduces an alarm to the form the filter and the totals take, with a missing start or end passed
// as 0. Both table loops and the totals go through it, so they judge a row alike.
TLinhaImpressao ParaImpressao(const TReferenciaRelatorio& d) {
  return {d.CodigoVeiculo, d.Imprimir, d.Status, d.Chegada.value_or(0), d.Saida.value_or(0), d.Distancia};
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Grouping reports are titled with the operation's own name for the grouping, so a grouping
// described as "Turno" gives "ALARMES POR TURNO". Types without a case of their own get the
// vehicle title.
std::string TituloRelatorio(const TOpcoesImpressao& o) {
  switch (o.Tipo) {
    case TTipoImpressao::Motorista: return "ALARMES POR MOTORISTA";
    case TTipoImpressao::Grupo1: return "ALARMES POR " + plataforma::MaiusculasPt(o.DescricaoAgrupamento1);
    case TTipoImpressao::Grupo2: return "ALARMES POR " + plataforma::MaiusculasPt(o.DescricaoAgrupamento2);
    case TTipoImpressao::Vinculacao: return "ALARMES POR VINCULAÇÃO - " + o.Pai + " x " + o.Filho;
    default: return "ALARMES POR VEÍCULO";
  }
}

// The body must use `opcoes_`, since the parameter has already been moved from. The handlers read
// it too, long after the constructor has returned.
TImpressaoAlarmes::TImpressaoAlarmes(const TRelatorioAlarmesMontado& m, TOpcoesImpressao opcoes)
    : opcoes_(std::move(opcoes)),
      distanciaIncompleta_(m.DistanciaIncompleta),
      cdsVeiculo_("cdsVeiculo"),
      cdsReferencia_("cdsReferencia") {
  cdsVeiculo_.CriarLocal(CamposVeiculo());
  cdsReferencia_.CriarLocal(CamposReferencia());
  // Holds the rows of all entities, unfiltered, because TotaisEntidade receives the entity's code
  // and the filter and does the selection itself.
  std::vector<TLinhaImpressao> linhas;
  for (const auto& d : m.Referencias) linhas.push_back(ParaImpressao(d));
  // An entity without alarms (or without any the treated and marked filter keeps) gets no page;
  // "Imprimir Selecionado" keeps the others' headers and totals.
  std::set<int32_t> comLinhas;
  for (const auto& d : m.Referencias)
    if (LinhaImpressa(ParaImpressao(d), opcoes_.Filtro)) comLinhas.insert(d.CodigoVeiculo);
  for (const auto& v : m.Veiculos) {
    if (!comLinhas.count(v.CodigoVeiculo)) continue;
    // The totals count exactly the rows the printout keeps of the entity.
    const TTotaisEntidade t = TotaisEntidade(linhas, v.CodigoVeiculo, opcoes_.Filtro);
    cdsVeiculo_.Acrescentar();
    cdsVeiculo_.DefinirValor("CODIGOVEICULO", v.CodigoVeiculo);
    cdsVeiculo_.DefinirValor("CODIGOOPERACAO", v.CodigoOperacao);
    cdsVeiculo_.DefinirValor("PLACA", v.Placa);
    cdsVeiculo_.DefinirValor("VEICULO", v.Veiculo);
    cdsVeiculo_.DefinirValor("IDENTIFICADOR", v.Identificador);
    cdsVeiculo_.DefinirValor("TOTAL_ALARMES", t.Alarmes);
    cdsVeiculo_.DefinirValor("TOTAL_PERCORRIDO", t.Percorrido);
    cdsVeiculo_.DefinirValor("TOTAL_DUR_ALARME", t.DuracaoTexto);
    cdsVeiculo_.DefinirValor("DATAHORA_INICIAL", v.DataHoraInicial);
    cdsVeiculo_.DefinirValor("DATAHORA_FINAL", v.DataHoraFinal);
    cdsVeiculo_.Gravar();
  }
  for (const auto& d : m.Referencias) {
    if (!LinhaImpressa(ParaImpressao(d), opcoes_.Filtro)) continue;
    // The single-entity choice is tested here and not in the entity loop, so it limits the detail
    // rows alone.
    if (opcoes_.SomenteEntidade && d.CodigoVeiculo != *opcoes_.SomenteEntidade) continue;
    cdsReferencia_.Acrescentar();
    cdsReferencia_.DefinirValor("CODIGOVEICULO", d.CodigoVeiculo);
    cdsReferencia_.DefinirValor("CODIGOREFERENCIA", static_cast<long long>(d.CodigoReferencia));
    cdsReferencia_.DefinirValor("REFERENCIA", d.Referencia);
    cdsReferencia_.DefinirValor("INCONFORMIDADE", TextoInconformidade(d.Distancia, d.Intervalo));
    cdsReferencia_.DefinirValor("CHEGADA_FMT", TextoMomento(d.Chegada.value_or(0)));
    cdsReferencia_.DefinirValor("SAIDA_FMT", TextoMomento(d.Saida.value_or(0)));
    cdsReferencia_.DefinirValor("PERMANENCIA", TextoPermanencia(d.Chegada.value_or(0), d.Saida.value_or(0)));
    cdsReferencia_.DefinirValor("OBSERVACAO", d.Observacao);
    cdsReferencia_.DefinirValor("ENDERECO", d.Endereco);
    cdsReferencia_.DefinirValor("MOTORISTA", d.Motorista);
    cdsReferencia_.DefinirValor("VEICULO", d.Veiculo);
    cdsReferencia_.DefinirValor("AGRUPAMENTO_1", d.Agrupamento1);
    cdsReferencia_.DefinirValor("AGRUPAMENTO_2", d.Agrupamento2);
    cdsReferencia_.DefinirValor("INFOADICIONAIS", d.InfoAdicionais);
    // Must not be empty: the handler of lblSaidaFmt clears the end time on rows without a TIPO.
    cdsReferencia_.DefinirValor("TIPO", std::string("A"));
    // Tests whether a time is present, not its value; one of the two is enough for "T", which
    // shows the bands carrying the time labels.
    cdsReferencia_.DefinirValor("TEM_HORARIOS", std::string(d.Chegada || d.Saida ? "T" : "F"));
    cdsReferencia_.DefinirValor("CUMPRIDA", true);  // every alarm row counts as a done row
    cdsReferencia_.Gravar();
  }
  // Puts the entities in code order. The alarm rows get no index here and are added in the order
  // of `m.Referencias`.
  cdsVeiculo_.AdicionarIndice("idxVeiculo", "CODIGOVEICULO");
  cdsVeiculo_.DefinirIndice("idxVeiculo");

  // Template, pipeline and handler names are plain strings, so the compiler does not catch a
  // mismatch with the template.
  relatorio_ = TRelatorioBandas::DoRecurso("TfrmRelatorioAlarmes", "pprRelatorioReferencia");
  auto* r = relatorio_.get();
  r->VincularPipeline("pplRelatorioVeiculos", cdsVeiculo_);
  r->VincularPipeline("pplRelatorioReferencias", cdsReferencia_);
  if (!opcoes_.NomeDocumento.empty()) r->DefinirNomeDocumento(Q(opcoes_.NomeDocumento));
  // Both helpers read a column of the row the report is on at that moment, so they are meant for
  // use inside handlers, not while these are being registered.
  const auto campoRef = [r](const char* c) { return r->Campo("pplRelatorioReferencias", c); };
  const auto campoVei = [r](const char* c) { return r->Campo("pplRelatorioVeiculos", c); };

  r->Registrar("pprRelatorioReferenciaBeforePrint", [this, r](TEvento&) {
    // The logo is read once per report.
    if (!logoCarregado_ && opcoes_.Logo) r->DefinirLogo(*opcoes_.Logo);
    // Set even when there is no logo, so the question is settled on the first run. The note's
    // flag, by contrast, starts afresh on each run, so a mark seen in an earlier one does not
    // carry over.
    logoCarregado_ = true;
    mostrarNota_ = false;
  });
  r->Registrar("ppLabel1GetText", [this](TEvento& e) { e.Texto = Q(TituloRelatorio(opcoes_)); });
  r->Registrar("ppGroupHeaderBand1BeforePrint", [](TEvento&) {});
  // Makes one handler per column. Keeping the bare `campo` pointer is fine for the string literals
  // passed below, which live as long as the program; a temporary string's text would not. A value
  // of 0, or one that does not convert to a number, prints as blank.
  const auto periodo = [r](const char* campo) {
    return [r, campo](TEvento& e) {
      const double t = r->Campo("pplRelatorioVeiculos", campo).toDouble();
      e.Texto = t > 0 ? Q(plataforma::FormatDateTime("dd/mm/yyyy - hh:nn", t)) : QString();
    };
  };
  r->Registrar("lblPeriodoAnalisadoIniGetText", periodo("DATAHORA_INICIAL"));
  r->Registrar("lblPeriodoAnalisadoFimGetText", [this, r, fim = periodo("DATAHORA_FINAL")](TEvento& e) {
    // Runs first because it replaces the text that the lines below extend.
    fim(e);
    if (!opcoes_.OperacoesPeriodoVisita) return;
    // A visit day names the visit period's operation beside its end.
    const auto& operacoes = *opcoes_.OperacoesPeriodoVisita;
    const auto o = operacoes.find(r->Campo("pplRelatorioVeiculos", "CODIGOOPERACAO").toInt());
    // An end of "18:00" for operation "Norte" becomes "18:00   [OPERAÇÃO - Norte]"; a code not in
    // the map leaves the name blank but keeps the brackets. Passing the three values in one arg
    // call keeps a percent sign inside a name from being taken as a placeholder.
    e.Texto = QString("%1   [%2 - %3]").arg(e.Texto, "OPERAÇÃO", o != operacoes.end() ? Q(o->second) : QString());
  });
  r->Registrar("lblTotalPercorridoGetText", [this, campoVei](TEvento& e) {
    e.Texto = Q(TextoTotalPercorrido(campoVei("TOTAL_PERCORRIDO").toDouble(), distanciaIncompleta_));
  });
  // Only done rows print, each alarm's title once in its group's header; the time labels
  // ("Intervalo", "Início", "Fim", "Duração") only on rows with a start or an end.
  const auto cumprida = [campoRef] { return campoRef("CUMPRIDA") == "True"; };
  r->Registrar("ghbReferenciasBeforePrint", [cumprida](TEvento& e) { e.Visivel = cumprida(); });
  // Several bands can share this handler, so it looks at the object that raised it: the detail
  // band follows CUMPRIDA, any other follows TEM_HORARIOS.
  r->Registrar("gfbReferenciaBeforePrint", [cumprida, campoRef](TEvento& e) {
    e.Visivel = e.Objeto == "ppDetailBand2" ? cumprida() : campoRef("TEM_HORARIOS") == "T";
  });
  // This caption and the value set by pplblItem1GetText test the same condition and have to change
  // together.
  r->Registrar("pplblDescItem1Print",
               [this](TEvento& e) { e.Texto = opcoes_.Tipo == TTipoImpressao::Veiculo ? "Motorista: " : "Veículo: "; });
  r->Registrar("ppDBText7GetText", [this](TEvento& e) {
    // Remembers that a marked text was printed. The explanatory note, lblObservacaoDistancia,
    // reads the flag, so it appears only if it is produced after the marked text; the flag then
    // stays set until the report starts again.
    if (e.Texto.contains("(*)")) mostrarNota_ = true;
  });
  r->Registrar("lblSaidaFmtGetText", [campoRef](TEvento& e) {
    if (campoRef("TIPO").isEmpty()) e.Texto.clear();
  });
  r->Registrar("lblEnderecoReferenciaGetText",
               [campoRef](TEvento& e) { e.Texto = Q(TextoEnderecoImpresso(campoRef("ENDERECO").toStdString())); });
  r->Registrar("lblObservacaoDistanciaGetText", [this](TEvento& e) {
    if (!mostrarNota_) e.Texto.clear();
  });
  // The item pairs by kind: the first names the driver (by vehicle) or the vehicle; the groupings
  // print only when the operation names them.
  r->Registrar("pplblItem1GetText", [this, campoRef](TEvento& e) {
    e.Texto = campoRef(opcoes_.Tipo == TTipoImpressao::Veiculo ? "MOTORISTA" : "VEICULO");
  });
  // One factory serves caption and value, so both choose the same source. By vehicle, pairs 2 and
  // 3 are groupings 1 and 2; in a grouping-1 report they are the driver and grouping 2; in a
  // grouping-2 report, the driver and grouping 1. The grouping the report is built on is therefore
  // not repeated on its rows.
  const auto par = [this, campoRef](int n, bool descricao) {
    return [this, campoRef, n, descricao](TEvento& e) {
      const bool porGrupo = opcoes_.Tipo == TTipoImpressao::Grupo1 || opcoes_.Tipo == TTipoImpressao::Grupo2;
      if (n == 2 && porGrupo) {
        e.Texto = descricao ? QString("Motorista: ") : campoRef("MOTORISTA");
        return;
      }
      // Pair 2 is grouping 1 (the driver in a grouping report); pair 3 grouping 2, or grouping 1
      // in a grouping-2 report.
      const bool um = n == 2 || opcoes_.Tipo == TTipoImpressao::Grupo2;
      const std::string& nome = um ? opcoes_.DescricaoAgrupamento1 : opcoes_.DescricaoAgrupamento2;
      // Reached by the caption and the value alike, so an unnamed grouping leaves neither a lone "
      // : " nor a value without a caption.
      if (nome.empty()) {
        e.Texto.clear();
        return;
      }
      e.Texto = descricao ? Q(nome + " : ") : campoRef(um ? "AGRUPAMENTO_1" : "AGRUPAMENTO_2");
    };
  };
  r->Registrar("pplblDescItem2GetText", par(2, true));
  r->Registrar("pplblItem2GetText", par(2, false));
  r->Registrar("pplblDescItem3GetText", par(3, true));
  r->Registrar("pplblItem3GetText", par(3, false));
}

TImpressaoAlarmes::~TImpressaoAlarmes() = default;

// Looks at the alarm rows alone: with a single entity chosen, the entity table may hold others
// while there is nothing to detail.
bool TImpressaoAlarmes::TemDados() const { return !cdsReferencia_.Vazia(); }

}  // namespace cliente::relalarmes
