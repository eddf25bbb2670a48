/*
 * Builds the local tables of the telemetry report from a service answer in a single pass. Montar
 * writes one vehicle row per entry and one statistics row per detail that passes the distance
 * filter, with the detail's sensors, excesses and bands beside it, all tied to the entry by PK.
 * Each detail's values are collected in a map that fills the row and, for the last detail kept,
 * also gives the vehicle its sort key. The rows wait in one TLote per table and are loaded at the
 * end. The order of the output then comes from indexes created in the constructor and chosen by
 * name, so those names must stay in step.
 */
#include "cliente/relatorios/estatisticos/uMontagemTelemetria.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>

#include "cliente/relatorios/estatisticos/uLoteTabela.h"
#include "cliente/relatorios/estatisticos/uPontuacaoEstatistica.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
namespace est = estatistica;
using tabelas::TipoCampo;

namespace {

// Used for each text that goes into a field of limited width. The limit is repeated at the call,
// so 20 for IDENTIFICADOR or 250 for OPERACAO_DESC must follow the constructor.
std::string Cortado(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Every variant except the analytic one counts as synthetic, the linked-data ranking included. A
// variant added later would therefore fall under the minimum distance of Montar unless it is named
// here.
bool Sintetica(TVarianteTelemetria v) { return v != TVarianteTelemetria::Analitico; }

}  // namespace

// Each field name must also be a key of the map Montar fills per detail. A name missing there
// gives no sort key and leads to the warning, once for each entry that has a statistics row.
const std::vector<std::pair<std::string, std::string>>& TMontagemTelemetria::CamposOrdenacao() {
  static const std::vector<std::pair<std::string, std::string>> campos{
      {"KMTOTAL", "Hodômetro"},
      {"NUMEROFRENAGEM", "Freio de Pé"},
      {"TEMPOTOTAL_MOVIMENTO", "Veículo em Movimento"},
      {"TEMPOTOTAL_PARADOPERIODO", "Tempo Total Parado"},
      {"VELOCIDADEMAXIMA", "Vel. Máxima"},
      {"VELOCIDADEMEDIA", "Vel. Média"},
      {"ANALISEFAIXAVERDE", "Tempo Análise Faixa Verde"},
      {"DENTROFAIXAVERDE", "Tempo Dentro Faixa Verde"},
      {"PFV", "Eficiência Motorista"},
      {"PFO", "Eficiência Operação"},
      {"TEMPOTOTAL_MOTORLIGADO", "Horímetro"},
      {"PONTUACAO", "Pontuação Final"},
      {"NUMERO_PARKING", "Freio de Estacionamento"}};
  return campos;
}

TMontagemTelemetria::TMontagemTelemetria() {
  cdsVeiculos.CriarLocal({{"PK", TipoCampo::Inteiro},
                          {"CODIGO", TipoCampo::Inteiro},
                          {"DESCRICAO", TipoCampo::Texto, 150},
                          {"PLACA", TipoCampo::Texto, 10},
                          {"DATAHORA_INICIO", TipoCampo::DataHora},
                          {"DATAHORA_TERMINO", TipoCampo::DataHora},
                          {"ORDENACAO", TipoCampo::Decimal},
                          {"ITINERARIO_INICIO", TipoCampo::DataHora},
                          {"ITINERARIO_FIM", TipoCampo::DataHora},
                          {"OPERACAO_DESC", TipoCampo::Texto, 250},
                          {"IDENTIFICADOR", TipoCampo::Texto, 20},
                          {"CODIGO_PAI", TipoCampo::Texto, 20}});
  // Montar names the ordering and ranking indexes itself. Those on IDENTIFICADOR and DESCRICAO are
  // reached only through the OrdemGrade option, which has to carry one of these names exactly.
  cdsVeiculos.AdicionarIndice("idxCodigo", "CODIGO");
  cdsVeiculos.AdicionarIndice("idxOrdenacao", "ORDENACAO");
  cdsVeiculos.AdicionarIndice("idxOrdenacaoDesc", "ORDENACAO", {.Descendente = true});
  cdsVeiculos.AdicionarIndice("idxIdentificadorAsc", "IDENTIFICADOR");
  cdsVeiculos.AdicionarIndice("idxIdentificadorDesc", "IDENTIFICADOR", {.Descendente = true});
  cdsVeiculos.AdicionarIndice("idxDescricaoAsc", "DESCRICAO");
  cdsVeiculos.AdicionarIndice("idxDescricaoDesc", "DESCRICAO", {.Descendente = true});
  cdsVeiculos.AdicionarIndice("idxRankingDadosVinc", "CODIGO_PAI;ORDENACAO");
  // Only ORDENACAO is turned round, while CODIGO_PAI still ascends, so the groups keep their order
  // and the best value leads within each. With A 7, A 9 and B 8 the ascending index gives A 7, A
  // 9, B 8 and this one A 9, A 7, B 8.
  cdsVeiculos.AdicionarIndice("idxRankingDadosVincDesc", "CODIGO_PAI;ORDENACAO", {.CamposDescendentes = "ORDENACAO"});
  std::vector<tabelas::DefCampo> e{{"CODIGO", TipoCampo::Inteiro},
                                   {"CODIGOVEICULO", TipoCampo::Inteiro},
                                   {"DATAFECHAMENTO", TipoCampo::DataHora},
                                   {"GIROMOTORMEDIO", TipoCampo::Decimal},
                                   {"KMTOTAL", TipoCampo::Decimal},
                                   {"NUMEROFRENAGEM", TipoCampo::Inteiro},
                                   {"PROCESSADO", TipoCampo::Booleano},
                                   {"TEMPOTOTAL_MOVIMENTO", TipoCampo::DataHora},
                                   {"TEMPOTOTAL_PARADOPERIODO", TipoCampo::DataHora},
                                   {"TEMPOTOTAL_PARADOTRAJETO", TipoCampo::DataHora},
                                   {"TEMPOTOTAL_PERIODO", TipoCampo::DataHora},
                                   {"TEMPOTOTAL_TRAJETO", TipoCampo::DataHora},
                                   {"VELOCIDADEMAXIMA", TipoCampo::Inteiro},
                                   {"VELOCIDADEMEDIA", TipoCampo::Decimal},
                                   {"VELOCIDADEPONDERADA", TipoCampo::Decimal},
                                   {"ANALISEFAIXAVERDE", TipoCampo::DataHora},
                                   {"DENTROFAIXAVERDE", TipoCampo::DataHora},
                                   {"PFV", TipoCampo::Decimal},
                                   {"PFO", TipoCampo::Decimal},
                                   {"TEMPOTOTAL_MOTORLIGADO", TipoCampo::DataHora},
                                   {"PONTUACAO", TipoCampo::Decimal},
                                   {"PERCENTUAL_HORIMETRO", TipoCampo::Decimal},
                                   {"PERCENTUAL_MOVIMENTO", TipoCampo::Decimal},
                                   {"PERCENTUAL_PARADO", TipoCampo::Decimal},
                                   {"NUMERO_PARKING", TipoCampo::Inteiro},
                                   {"PK", TipoCampo::Inteiro}};
  // An event column is three text fields: name, count and duration. The duration is text because
  // it is stored already formatted. Montar builds the same names from its column number, so prefix
  // and suffixes must match here and there.
  for (int n = 1; n <= kColunasEventosTelemetria; ++n) {
    e.push_back({"EVENTO_" + std::to_string(n) + "_DESCRICAO", TipoCampo::Texto, 100});
    e.push_back({"EVENTO_" + std::to_string(n) + "_VALOR", TipoCampo::Texto, 20});
    e.push_back({"EVENTO_" + std::to_string(n) + "_TEMPOTOTAL", TipoCampo::Texto, 20});
  }
  e.push_back({"CODIGO_PAI", TipoCampo::Texto, 20});
  cdsEstatisticos.CriarLocal(e);
  // Keeps the statistics rows grouped by the entry they belong to.
  cdsEstatisticos.AdicionarIndice("idxPK", "PK");
  cdsEventos.CriarLocal({{"CODIGOESTATISTICO", TipoCampo::Inteiro},
                         {"POSICAO", TipoCampo::Inteiro},
                         {"IDENTIFICADOR", TipoCampo::Texto, 120},
                         {"TEMPOTOTAL", TipoCampo::DataHora},
                         {"TOTAL", TipoCampo::Inteiro},
                         {"PK", TipoCampo::Inteiro}});
  cdsExcessos.CriarLocal({{"CODIGOESTATISTICO", TipoCampo::Inteiro},
                          {"POSICAO", TipoCampo::Inteiro},
                          {"IDENTIFICADOR", TipoCampo::Texto, 120},
                          {"TOTAL", TipoCampo::Inteiro},
                          {"PERCENTUAL", TipoCampo::Decimal},
                          {"PERMITIDO", TipoCampo::DataHora},
                          {"REGISTRADO", TipoCampo::DataHora},
                          {"EXCEDIDO", TipoCampo::DataHora},
                          {"PESO", TipoCampo::Inteiro},
                          {"DESCONTO", TipoCampo::Decimal},
                          {"PK", TipoCampo::Inteiro}});
  for (tabelas::Tabela* t : {&cdsFaixaGiroMotor, &cdsFaixaVelocidade})
    t->CriarLocal({{"CODIGOESTATISTICO", TipoCampo::Inteiro},
                   {"DESCRICAO", TipoCampo::Texto, 120},
                   {"MINIMO", TipoCampo::Inteiro},
                   {"MAXIMO", TipoCampo::Inteiro},
                   {"TEMPO", TipoCampo::DataHora},
                   {"PK", TipoCampo::Inteiro}});
  // Made apart from the other two band tables because its limits are times and it has a POSICAO,
  // which tells the place of the hour with regard to the entry's start.
  cdsFaixaHorarioMov.CriarLocal({{"CODIGOESTATISTICO", TipoCampo::Inteiro},
                                 {"DESCRICAO", TipoCampo::Texto, 120},
                                 {"MINIMO", TipoCampo::DataHora},
                                 {"MAXIMO", TipoCampo::DataHora},
                                 {"TEMPO", TipoCampo::DataHora},
                                 {"PK", TipoCampo::Inteiro},
                                 {"POSICAO", TipoCampo::Inteiro}});
  // This index does the ordering of the hours, so Montar may add the bands as they come. POSICAO
  // stands before MINIMO so that the place counted from the start decides ahead of the clock time.
  // It shares its name with an index of cdsVeiculos but has other fields.
  cdsFaixaHorarioMov.AdicionarIndice("idxCodigo", "PK;CODIGOESTATISTICO;POSICAO;MINIMO");
}

void TMontagemTelemetria::Esvaziar() {
  EsvaziarLocais({&cdsVeiculos, &cdsEstatisticos, &cdsEventos, &cdsExcessos, &cdsFaixaGiroMotor, &cdsFaixaVelocidade,
                  &cdsFaixaHorarioMov});
}

// An unset Descrever or FormatarDuracao is allowed for and gives empty texts. aviso is called
// without a test, so it must be callable whenever an ordering is set.
bool TMontagemTelemetria::Montar(const sdb::ListaEstatisticos& resposta, const TOpcoesTelemetria& o,
                                 const std::function<void(const std::string&)>& aviso) {
  // Comes first so that rows of an earlier run cannot mix with new ones, whose PK values begin at
  // 0 again.
  Esvaziar();
  const auto& v = est::VarianteTelemetria();
  const bool porEventos = o.Variante == TVarianteTelemetria::SinteticoPorEventos;
  TLote veiculos(cdsVeiculos), estatisticos(cdsEstatisticos), eventos(cdsEventos), excessosT(cdsExcessos),
      giro(cdsFaixaGiroMotor), velocidade(cdsFaixaVelocidade), horario(cdsFaixaHorarioMov);
  // Counts the details that passed the distance filter; the result of the run rests on this and
  // not on the number of vehicles.
  int linhasEstatisticas = 0;
  // The position r is the PK in all seven tables. Null entries are skipped without renumbering the
  // rest, so the keys may have gaps.
  for (int32_t r = 0; r < resposta.GetCount(); ++r) {
    const sdb::TEstatistico* ent = resposta.GetItems(r);
    if (!ent) continue;
    const TDescricaoTelemetria desc = o.Descrever ? o.Descrever(*ent) : TDescricaoTelemetria{};
    veiculos.Acrescentar();
    // Remembered so that the sort key, known only after the details, can be written back into this
    // row.
    const size_t linhaVeiculo = veiculos.Atual();
    veiculos.DefinirValor("PK", r);
    veiculos.DefinirValor("CODIGO", ent->CodigoVeiculo);
    veiculos.DefinirValor("DESCRICAO", Cortado(desc.Descricao, 150));
    veiculos.DefinirValor("IDENTIFICADOR", Cortado(desc.Identificador, 20));
    veiculos.DefinirValor("CODIGO_PAI", Cortado(ent->Codigo_Pai, 20));
    veiculos.DefinirValor("PLACA", Cortado(ent->Placa, 10));
    veiculos.DefinirValor("OPERACAO_DESC", Cortado(o.Operacao, 250));
    veiculos.DefinirValor("DATAHORA_INICIO", o.Inicio);
    veiculos.DefinirValor("DATAHORA_TERMINO", o.Fim);
    veiculos.DefinirValor("ITINERARIO_INICIO", ent->DataHoraInicio);
    veiculos.DefinirValor("ITINERARIO_FIM", ent->DataHoraTermino);
    // Declared per entry, so the columns run on over its details: when two details have two chosen
    // events each, the first row fills columns 1 and 2 and the second row columns 3 and 4.
    int coluna = 1;
    // Tells whether an earlier detail of this entry already has an excess row, real or
    // placeholder.
    bool temExcesso = false;
    // Holds the values of the last detail that was kept. It stays empty when the entry has no
    // detail or all of them fell below the minimum distance.
    std::optional<std::map<std::string, double>> ultima;
    for (int32_t k = 0; ent->Estatisticos && k < ent->Estatisticos->GetCount(); ++k) {
      const sdb::TEstatisticoDetalhes* d = ent->Estatisticos->GetItems(k);
      if (!d) continue;
      // The synthetic variants rank only the details that reached "Km para Ranking".
      if (Sintetica(o.Variante) && d->KmTotal < o.KmRanking) continue;
      // A detail that was filtered out never gets this far, so it leaves no events, excesses or
      // bands either. The limit itself passes: with a minimum of 100, a detail of 100 km is kept
      // and one of 99.9 is dropped.
      const int64_t codigo = d->Codigo;
      est::TEventosClassificados c = est::ClassificarEventos(d->Eventos.get(), v);
      // All fields start with a value, so a detail without engine hours or parking brake shows 0
      // in them and sorts as 0. PFV, PFO and PONTUACAO join the map further down, once the
      // excesses are settled.
      std::map<std::string, double> l{{"KMTOTAL", d->KmTotal},
                                      {"NUMEROFRENAGEM", d->NumeroFrenagem},
                                      {"TEMPOTOTAL_MOVIMENTO", d->TempoTotalMovimento},
                                      {"VELOCIDADEMAXIMA", d->VelocidadeMaxima},
                                      {"VELOCIDADEMEDIA", d->VelocidadeMedia},
                                      {"ANALISEFAIXAVERDE", c.AnaliseFaixaVerde},
                                      {"DENTROFAIXAVERDE", c.DentroFaixaVerde},
                                      {"TEMPOTOTAL_MOTORLIGADO", c.MotorLigado},
                                      {"TEMPOTOTAL_PARADOPERIODO", 0},
                                      {"PERCENTUAL_HORIMETRO", 0},
                                      {"PERCENTUAL_MOVIMENTO", 0},
                                      {"PERCENTUAL_PARADO", 0},
                                      {"NUMERO_PARKING", c.FreioEstacionamento}};
      // The stopped time and the three shares are derived only when engine hours came with the
      // detail; otherwise the zeros set above stand.
      if (c.TemHorimetro) {
        const auto h = est::DividirHorimetro(c.MotorLigado, d->TempoTotalMovimento, 0, v);
        l["TEMPOTOTAL_PARADOPERIODO"] = h.ParadoPeriodo;
        l["PERCENTUAL_HORIMETRO"] = h.PercentualHorimetro;
        l["PERCENTUAL_MOVIMENTO"] = h.PercentualMovimento;
        l["PERCENTUAL_PARADO"] = h.PercentualParado;
      }
      // The row is opened before the event loop because that loop writes into its event columns,
      // while the other fields follow after the score.
      estatisticos.Acrescentar();
      for (const auto& [sensor, i] : c.Ordem) {
        const std::string& id = sensor ? c.Sensores[i].Identificador : c.Excessos[i].Identificador;
        // Sensors are listed here whether chosen or not, since the choice only rules the columns.
        // Excesses are not written in this loop; they follow after the scoring.
        if (sensor) {
          const est::TSensor& s = c.Sensores[i];
          eventos.Acrescentar();
          eventos.DefinirValor("CODIGOESTATISTICO", codigo);
          eventos.DefinirValor("POSICAO", s.Posicao);
          eventos.DefinirValor("IDENTIFICADOR", Cortado(s.Descricao, 120));
          eventos.DefinirValor("TEMPOTOTAL", s.TempoTotal);
          eventos.DefinirValor("TOTAL", s.Total);
          eventos.DefinirValor("PK", r);
        }
        // The columns follow the order in which chosen events arrive over the whole answer row.
        if (porEventos && est::EventoEscolhido(o.Escolhidos, id) && coluna <= kColunasEventosTelemetria) {
          const std::string n = "EVENTO_" + std::to_string(coluna);
          const std::string& descricao = sensor ? c.Sensores[i].Descricao : c.Excessos[i].Descricao;
          const int total = sensor ? c.Sensores[i].Total : c.Excessos[i].Total;
          const double tempo = sensor ? c.Sensores[i].TempoTotal : c.Excessos[i].TempoTotal;
          estatisticos.DefinirValor(n + "_DESCRICAO", Cortado(descricao, 100));
          // The count carries its sign in the text, so a total of 3 is stored as "3 x".
          estatisticos.DefinirValor(n + "_VALOR", std::to_string(total) + " x");
          estatisticos.DefinirValor(n + "_TEMPOTOTAL", Cortado(o.FormatarDuracao ? o.FormatarDuracao(tempo) : "", 20));
          // Moves on only when a column was filled. After the last one it stays one past the
          // limit, and the further chosen events of the entry fail the test above.
          ++coluna;
        }
      }
      // The placeholder row (no name, count 0, nothing registered) keeps the excess section and
      // the score printed: a detail without events has it already, a detail whose answer row has
      // no excess row yet gets it.
      if (!temExcesso && c.Excessos.empty()) c.Excessos.emplace_back();
      // With two details that have only sensors, the first gets the placeholder and sets this
      // flag, and the second then gets none. A real excess sets it too, so a later detail with
      // only sensors adds no blank line.
      temExcesso = temExcesso || !c.Excessos.empty();
      // The score from this detail's own excess rows: the earlier details' rows were scored
      // against their own analysis already.
      const double pfv = est::EficienciaMotorista(c.DentroFaixaVerde, c.AnaliseFaixaVerde);
      // Needed before the score, which takes it as an input, and stored as PFV as well.
      l["PFV"] = pfv;
      l["PFO"] = est::EficienciaOperacao(c.AnaliseFaixaVerde, d->KmTotal, c.MotorLigado);
      l["PONTUACAO"] = est::Pontuar(c.Excessos, c.AnaliseFaixaVerde, pfv, v);
      // Kept after Pontuar so that anything the scoring sets on the excesses is written with them.
      // The placeholder was added before that, so it is scored and listed like the others.
      AcrescentarExcessos(excessosT, c.Excessos, codigo, r);
      estatisticos.DefinirValor("CODIGO_PAI", Cortado(ent->Codigo_Pai, 20));
      estatisticos.DefinirValor("CODIGO", codigo);
      estatisticos.DefinirValor("CODIGOVEICULO", ent->CodigoVeiculo);
      estatisticos.DefinirValor("DATAFECHAMENTO", d->DataPeriodo);
      estatisticos.DefinirValor("PROCESSADO", d->Processado);
      estatisticos.DefinirValor("GIROMOTORMEDIO", d->GiroMotorMedio);
      estatisticos.DefinirValor("TEMPOTOTAL_PARADOTRAJETO", d->TempoTotalParadoTrajeto);
      estatisticos.DefinirValor("TEMPOTOTAL_TRAJETO", d->TempoTotalTrajeto);
      estatisticos.DefinirValor("TEMPOTOTAL_PERIODO", d->TempoTotalPeriodo - est::kSexagesimoSegundo);
      estatisticos.DefinirValor("VELOCIDADEPONDERADA", d->VelocidadeMediaPonderada);
      // Copies the derived values under their field names, so a key added to the map must also be
      // a field of cdsEstatisticos.
      for (const auto& [campo, valor] : l) estatisticos.DefinirValor(campo, valor);
      estatisticos.DefinirValor("PK", r);
      ++linhasEstatisticas;

      AcrescentarFaixas(giro, d->FaixaGiroMotor.get(), codigo, r, std::nullopt);
      AcrescentarFaixas(velocidade, d->FaixaVelocidade.get(), codigo, r, std::nullopt);
      // Unlike the two band tables before it, this one gets the entry's start, from which the
      // place of each hour is counted.
      AcrescentarFaixas(horario, d->FaixaHorarioMov.get(), codigo, r, ent->DataHoraInicio);
      // The map is moved, not copied, so nothing after this point may read it. Each kept detail
      // replaces the one before, which is how the last one comes to give the sort key.
      ultima = std::move(l);
    }
    // The sort key: the chosen field of the entry's last statistics row; none without one.
    if (!o.Ordenacao.empty() && ultima) {
      // An entry without kept details does not come here: it gets no sort key and no warning. The
      // key is refused when the field is unknown or its value is not finite, and the run then goes
      // on with ORDENACAO unset.
      const auto it = ultima->find(o.Ordenacao);
      if (it != ultima->end() && std::isfinite(it->second))
        veiculos.DefinirEm(linhaVeiculo, "ORDENACAO", it->second);
      else
        aviso("Não foi possível ordenar pelo campo selecionado");
    }
  }
  // Asks for the length of the answer only, so an answer made of null entries also counts and goes
  // on to the index choice.
  const bool algumVeiculo = resposta.GetCount() > 0;
  for (TLote* l : {&veiculos, &estatisticos, &eventos, &excessosT, &giro, &velocidade, &horario}) l->Carregar();
  if (!algumVeiculo) return false;
  // The linked-data ranking comes first and always uses its grouped indexes. Next comes a chosen
  // ordering field, and only without one the order taken over from the grid. Decrescente has no
  // effect on that last case, as the grid's index name already holds its direction. With none of
  // these the vehicles go by code.
  std::string indice = "idxCodigo";
  if (o.Variante == TVarianteTelemetria::RankingDadosVinculados)
    indice = o.Decrescente ? "idxRankingDadosVincDesc" : "idxRankingDadosVinc";
  else if (!o.Ordenacao.empty())
    indice = o.Decrescente ? "idxOrdenacaoDesc" : "idxOrdenacao";
  else if (!o.OrdemGrade.empty())
    indice = o.OrdemGrade;
  // The indexes are set after the lots were loaded, and the cursor is placed last, so that it
  // stands on the first vehicle in the chosen order.
  cdsVeiculos.DefinirIndice(indice);
  cdsEstatisticos.DefinirIndice("idxPK");
  cdsFaixaHorarioMov.DefinirIndice("idxCodigo");
  cdsVeiculos.Primeiro();
  // The vehicle rows stay even when this is false. With a minimum of 100 km, two entries of 40 and
  // 60 km in a synthetic variant leave two vehicles, no statistics and a false result.
  return linhasEstatisticas > 0;
}

}  // namespace cliente
