/*
 * Copies a report answer into seven local tables linked by PK, the position of the entry in the
 * answer. Montar is the whole run: it empties the tables, walks the entries and their details, has
 * the estatistica functions classify, split and score each detail, and gathers the rows in one
 * TLote per table. The movement-hour bands take a detour through a vector, because they are sorted
 * before they become rows. Only after the last entry are the lots loaded, the vehicles' index
 * chosen and the cursor put on the first vehicle. The field names and widths set in the
 * constructor are the contract for the writes in Montar.
 */
#include "cliente/relatorios/estatisticos/uMontagemEstatisticoMotorista.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>

#include "cliente/relatorios/estatisticos/uLoteTabela.h"
#include "cliente/relatorios/estatisticos/uPontuacaoEstatistica.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
namespace est = estatistica;
using tabelas::TipoCampo;

namespace {

// A text of at most n chars comes back whole. The n given by a caller has to match the width
// declared for the field in the constructor, such as 150 for DESCRICAO and 10 for PLACA, so a
// changed width must be changed in both places.
std::string Cortado(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

}  // namespace

// The first member of each pair does two jobs: it is a field of cdsEstatisticos and the key that
// Montar looks up in its map of a row's values. A name added here but not put in that map would
// order every entry as 0. The list is built on the first call and lives until the program ends, so
// callers may keep the reference.
const std::vector<std::pair<std::string, std::string>>& TMontagemEstatisticoMotorista::CamposOrdenacao() {
  static const std::vector<std::pair<std::string, std::string>> c{{"KMTOTAL", "Hodômetro"},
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
  return c;
}

TMontagemEstatisticoMotorista::TMontagemEstatisticoMotorista()
    : cdsVeiculos("cdsVeiculos"),
      cdsEstatisticos("cdsEstatisticos"),
      cdsEventos("cdsEventos"),
      cdsExcessos("cdsExcessos"),
      cdsFaixaGiroMotor("cdsFaixaGiroMotor"),
      cdsFaixaVelocidade("cdsFaixaVelocidade"),
      cdsFaixaHorarioMov("cdsFaixaHorarioMov") {
  // ORDENACAO is the one field not written along with the rest of the row: Montar fills it once
  // the entry's details have been read, and leaves it unset when they give no usable value.
  cdsVeiculos.CriarLocal({{"PK", TipoCampo::Inteiro},
                          {"CODIGO", TipoCampo::Inteiro},
                          {"DESCRICAO", TipoCampo::Texto, 150},
                          {"PLACA", TipoCampo::Texto, 10},
                          {"DATAHORA_INICIO", TipoCampo::DataHora},
                          {"DATAHORA_TERMINO", TipoCampo::DataHora},
                          {"ORDENACAO", TipoCampo::Decimal},
                          {"ITINERARIO_INICIO", TipoCampo::DataHora},
                          {"ITINERARIO_FIM", TipoCampo::DataHora}});
  // Montar picks one of these two indexes by name at its end: idxCodigo when no ordering was asked
  // for, idxOrdenacao otherwise. Both ascend.
  cdsVeiculos.AdicionarIndice("idxCodigo", "CODIGO");
  cdsVeiculos.AdicionarIndice("idxOrdenacao", "ORDENACAO");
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
  // Each event column is a pair of text fields. The first five descriptions hold 100 characters
  // and the later ones 20, so EVENTO_5_DESCRICAO takes 100 and EVENTO_6_DESCRICAO 20. Montar cuts
  // its texts by the same n <= 5 test, and the two must change together.
  for (int n = 1; n <= kColunasEventosMotorista; ++n) {
    e.push_back({"EVENTO_" + std::to_string(n) + "_DESCRICAO", TipoCampo::Texto, n <= 5 ? 100 : 20});
    e.push_back({"EVENTO_" + std::to_string(n) + "_VALOR", TipoCampo::Texto, 20});
  }
  cdsEstatisticos.CriarLocal(e);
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
  // The three band tables share one layout except for their limits: engine speed and vehicle speed
  // have whole numbers, movement hours have times. The movement hours also carry POSICAO, their
  // place counted with regard to the entry's start.
  for (tabelas::Tabela* t : {&cdsFaixaGiroMotor, &cdsFaixaVelocidade, &cdsFaixaHorarioMov}) {
    std::vector<tabelas::DefCampo> f{{"CODIGOESTATISTICO", TipoCampo::Inteiro},
                                     {"DESCRICAO", TipoCampo::Texto, 120},
                                     {"MINIMO", t == &cdsFaixaHorarioMov ? TipoCampo::DataHora : TipoCampo::Inteiro},
                                     {"MAXIMO", t == &cdsFaixaHorarioMov ? TipoCampo::DataHora : TipoCampo::Inteiro},
                                     {"TEMPO", TipoCampo::DataHora},
                                     {"PK", TipoCampo::Inteiro}};
    if (t == &cdsFaixaHorarioMov) f.push_back({"POSICAO", TipoCampo::Inteiro});
    t->CriarLocal(f);
  }
}

void TMontagemEstatisticoMotorista::Esvaziar() {
  EsvaziarLocais({&cdsVeiculos, &cdsEstatisticos, &cdsEventos, &cdsExcessos, &cdsFaixaGiroMotor, &cdsFaixaVelocidade,
                  &cdsFaixaHorarioMov});
}

// A TDateTime counts days, so floor gives the date and the fraction times 24 the hours. For 10:45
// the fraction gives 10.75, which falls to 10 and returns 10:00 of the same day. The added 1e-7
// hour, well under a millisecond, keeps an exact hour stored a hair too low, such as 9.99999999,
// from falling to the hour before.
TDateTime TMontagemEstatisticoMotorista::InicioItinerario(TDateTime inicio) {
  const double dia = std::floor(inicio);
  return dia + std::floor((inicio - dia) * 24 + 1e-7) / 24;
}

// The hour is cut first and then one is taken off, so 14:30 becomes 14:00 and then 13:00.
TDateTime TMontagemEstatisticoMotorista::FimItinerario(TDateTime termino) {
  return InicioItinerario(termino) - 1.0 / 24;
}

// The rounding to one decimal has to come before the format, which alone would keep the second
// digit. std::round takes a half away from zero: 7.25 becomes 72.5, then 73, and prints "7.30".
std::string TMontagemEstatisticoMotorista::TextoPontuacaoIntegracao(double pontuacao) {
  return plataforma::FormatFloat("#0.00", std::round(pontuacao * 10) / 10);
}

// The answer is only read. When an ordering is set, aviso must hold a callable function, since it
// is called without a test for each entry that ends without an ordering value.
bool TMontagemEstatisticoMotorista::Montar(const sdb::ListaEstatisticos& resposta, const TOpcoesMontagemMotorista& o,
                                           const std::function<void(const std::string&)>& aviso) {
  // Without this a second run would add its rows to those of the first, and the PK values, which
  // start at 0 in each run, would meet twice.
  Esvaziar();
  // The same variant goes to the classifying, the engine-hour split and the scoring, so the three
  // steps work by one set of rules.
  const auto& v = est::VarianteMotorista();
  TLote veiculos(cdsVeiculos), estatisticos(cdsEstatisticos), eventos(cdsEventos), excessosT(cdsExcessos),
      giro(cdsFaixaGiroMotor), velocidade(cdsFaixaVelocidade);
  // The movement-hour bands, kept apart to be ordered by entry, row, place and minimum.
  struct THorario {
    int32_t Pk;
    int64_t Codigo;
    int Posicao;
    TDateTime Minimo, Maximo, Tempo;
    std::string Descricao;
  };
  std::vector<THorario> horarios;
  // Set by an entry alone, before its details are looked at: an entry with no statistics still
  // makes a vehicle row and a true result.
  bool algum = false;
  // The position k becomes the PK. A null entry is skipped but still uses up its number, so
  // entries 0, null and 2 give the keys 0 and 2.
  for (int32_t k = 0; k < resposta.GetCount(); ++k) {
    const sdb::TEstatistico* ent = resposta.GetItems(k);
    if (!ent) continue;
    algum = true;
    veiculos.Acrescentar();
    veiculos.DefinirValor("PK", k);
    // In the roster variant the position stands in for the vehicle code, so idxCodigo then keeps
    // the vehicles in the order of the answer.
    veiculos.DefinirValor("CODIGO", o.Integracao ? k : ent->CodigoVeiculo);
    // The entry's Placa is what the name function receives as the driver. Without a function the
    // name is empty, and the roster caption keeps both separators around the gap.
    const std::string nome = o.Integracao && o.NomeMotorista ? o.NomeMotorista(ent->Placa) : std::string();
    veiculos.DefinirValor("DESCRICAO", Cortado(o.Integracao ? ent->Placa + " - " + nome + " - " + ent->Veiculo
                                                            : ent->Placa + " - " + ent->Veiculo,
                                               150));
    veiculos.DefinirValor("PLACA", Cortado(ent->Placa, 10));
    veiculos.DefinirValor("DATAHORA_INICIO", o.Inicio);
    veiculos.DefinirValor("DATAHORA_TERMINO", o.Fim);
    veiculos.DefinirValor("ITINERARIO_INICIO",
                          o.Integracao ? InicioItinerario(ent->DataHoraInicio) : ent->DataHoraInicio);
    veiculos.DefinirValor("ITINERARIO_FIM", o.Integracao ? FimItinerario(ent->DataHoraTermino) : ent->DataHoraTermino);
    // The row number is kept because the ordering value is known only after the details; DefinirEm
    // later writes it into this very row.
    const size_t linhaVeiculo = veiculos.Atual();
    // The event columns run on across the entry's statistics rows.
    int coluna = 1;
    // Each detail overwrites this, so the last one decides: three details with a KMTOTAL of 120,
    // 80 and 95 order the entry by 95. It stays empty for an entry without details.
    std::optional<double> ordenacao;
    // A null list counts as an empty one, and a null detail is passed over without making a row in
    // any table.
    for (int32_t r = 0; ent->Estatisticos && r < ent->Estatisticos->GetCount(); ++r) {
      const sdb::TEstatisticoDetalhes* d = ent->Estatisticos->GetItems(r);
      if (!d) continue;
      const int64_t codigo = d->Codigo;
      est::TEventosClassificados c = est::ClassificarEventos(d->Eventos.get(), v);
      // For identifier "54" the registered time is rebuilt from the count, taken as seconds, of
      // which a day has 86400: a total of 5400 gives 0.0625 day, or 1:30. This must come before
      // the excesses are scored and written, or both would work with the time that came from the
      // classifying.
      if (o.Integracao)
        for (est::TExcesso& x : c.Excessos)
          if (x.Identificador == "54") x.Registrado = x.Total / 86400.0;
      // Every value an ordering can ask for is gathered here by field name, then written to the
      // row in one loop. The row and the ordering thus read the same number.
      std::map<std::string, double> l{{"KMTOTAL", d->KmTotal},
                                      {"NUMEROFRENAGEM", d->NumeroFrenagem},
                                      {"TEMPOTOTAL_MOVIMENTO", d->TempoTotalMovimento},
                                      {"VELOCIDADEMAXIMA", d->VelocidadeMaxima},
                                      {"VELOCIDADEMEDIA", d->VelocidadeMedia},
                                      {"ANALISEFAIXAVERDE", c.AnaliseFaixaVerde},
                                      {"DENTROFAIXAVERDE", c.DentroFaixaVerde}};
      estatisticos.Acrescentar();
      estatisticos.DefinirValor("CODIGO", codigo);
      estatisticos.DefinirValor("CODIGOVEICULO", ent->CodigoVeiculo);
      estatisticos.DefinirValor("DATAFECHAMENTO", d->DataPeriodo);
      estatisticos.DefinirValor("GIROMOTORMEDIO", d->GiroMotorMedio);
      estatisticos.DefinirValor("PROCESSADO", d->Processado);
      estatisticos.DefinirValor("TEMPOTOTAL_PARADOTRAJETO", d->TempoTotalParadoTrajeto);
      estatisticos.DefinirValor("TEMPOTOTAL_PERIODO", d->TempoTotalPeriodo - est::kSexagesimoSegundo);
      estatisticos.DefinirValor("TEMPOTOTAL_TRAJETO", d->TempoTotalTrajeto);
      estatisticos.DefinirValor("VELOCIDADEPONDERADA", d->VelocidadeMediaPonderada);
      estatisticos.DefinirValor("PK", k);
      // This key enters the map only when the detail has the event, so the loop that copies the
      // map leaves the field unset instead of writing a 0.
      if (c.TemFreioEstacionamento) l["NUMERO_PARKING"] = c.FreioEstacionamento;
      if (c.TemHorimetro) {
        // Without engine hours the stopped time, the engine hours and their shares stay empty.
        const auto h = est::DividirHorimetro(c.MotorLigado, d->TempoTotalMovimento, 0, v);
        l["TEMPOTOTAL_MOTORLIGADO"] = c.MotorLigado;
        l["TEMPOTOTAL_PARADOPERIODO"] = h.ParadoPeriodo;
        estatisticos.DefinirValor("PERCENTUAL_HORIMETRO", h.PercentualHorimetro);
        estatisticos.DefinirValor("PERCENTUAL_MOVIMENTO", h.PercentualMovimento);
        estatisticos.DefinirValor("PERCENTUAL_PARADO", h.PercentualParado);
      }
      // Sensors and excesses in arrival order; the chosen ones fill the event columns.
      for (const auto& [sensor, i] : c.Ordem) {
        // Only sensors become rows of cdsEventos in this loop. The excesses wait for the score and
        // go to cdsExcessos afterwards. The index i belongs to Sensores or to Excessos depending
        // on the flag, so it must never be used without looking at it.
        if (sensor) {
          const est::TSensor& s = c.Sensores[i];
          eventos.Acrescentar();
          eventos.DefinirValor("CODIGOESTATISTICO", codigo);
          eventos.DefinirValor("POSICAO", s.Posicao);
          eventos.DefinirValor("IDENTIFICADOR", Cortado(s.Descricao, 120));
          eventos.DefinirValor("TEMPOTOTAL", s.TempoTotal);
          eventos.DefinirValor("TOTAL", s.Total);
          eventos.DefinirValor("PK", k);
        }
        const std::string& id = sensor ? c.Sensores[i].Identificador : c.Excessos[i].Identificador;
        // This test stands after the sensor's row was written, so an event that was not chosen is
        // still listed in cdsEventos and only gets no column. The roster variant fills no event
        // columns, even with PorEventos set.
        if (!o.PorEventos || o.Integracao || !est::EventoEscolhido(o.Escolhidos, id)) continue;
        // Past the last column the further chosen events get none.
        if (coluna <= kColunasEventosMotorista) {
          const std::string n = std::to_string(coluna);
          estatisticos.DefinirValor(
              "EVENTO_" + n + "_DESCRICAO",
              Cortado(sensor ? c.Sensores[i].Abreviatura : c.Excessos[i].Abreviatura, coluna <= 5 ? 100 : 20));
          // The value is the bare count as text, "12" for twelve occurrences, for sensors and
          // excesses alike.
          estatisticos.DefinirValor("EVENTO_" + n + "_VALOR",
                                    std::to_string(sensor ? c.Sensores[i].Total : c.Excessos[i].Total));
        }
        // The count also moves on for chosen events that found no free column. As it is not reset
        // between details, a first row that fills columns 1 and 2 makes the next row begin at
        // column 3.
        ++coluna;
      }
      // A row without any event already holds its one blank excess line (ClassificarEventos).
      const double pfv = est::EficienciaMotorista(c.DentroFaixaVerde, c.AnaliseFaixaVerde);
      // Worked out once and used twice, as the printed efficiency and as an input of the score, so
      // it has to be known before Pontuar is called.
      l["PFV"] = pfv;
      l["PFO"] = est::EficienciaOperacao(c.AnaliseFaixaVerde, d->KmTotal, c.MotorLigado);
      // The row is scored, and lists, its own excesses only.
      l["PONTUACAO"] = est::Pontuar(c.Excessos, c.AnaliseFaixaVerde, pfv, v);
      // The excess rows are written after the scoring, so whatever Pontuar sets on them is carried
      // into the table too.
      AcrescentarExcessos(excessosT, c.Excessos, codigo, k);
      for (const auto& [campo, valor] : l) estatisticos.DefinirValor(campo, valor);

      // No reference start is passed for these two, as their tables have no POSICAO field.
      AcrescentarFaixas(giro, d->FaixaGiroMotor.get(), codigo, k, std::nullopt);
      AcrescentarFaixas(velocidade, d->FaixaVelocidade.get(), codigo, k, std::nullopt);
      for (int32_t b = 0; d->FaixaHorarioMov && b < d->FaixaHorarioMov->GetCount(); ++b) {
        const auto* f = d->FaixaHorarioMov->GetItems(b);
        // The place is counted from the start as the entry brought it, also in the roster variant,
        // where ITINERARIO_INICIO was cut to the whole hour.
        horarios.push_back({k, codigo, est::PosicaoFaixaHorario(f->Minimo, ent->DataHoraInicio), f->Minimo, f->Maximo,
                            f->TempoTotal, Cortado(f->Descricao, 120)});
      }
      if (!o.Ordenacao.empty()) {
        // A field the row leaves empty (no engine hours, no parking brake) orders as 0.
        const auto it = l.find(o.Ordenacao);
        const double valor = it != l.end() ? it->second : 0;
        // A value that is not finite clears what an earlier detail had set, so such a last row
        // leaves the entry without an ordering value.
        ordenacao = std::isfinite(valor) ? std::optional<double>(valor) : std::nullopt;
      }
    }
    // The message comes at most once per entry, and the entry keeps its vehicle row with ORDENACAO
    // unset.
    if (!o.Ordenacao.empty()) {
      if (ordenacao)
        veiculos.DefinirEm(linhaVeiculo, "ORDENACAO", *ordenacao);
      else
        aviso("Não foi possível ordenar pelo campo selecionado");
    }
  }
  // This table has no index, so the order of its rows is made here. The rows of one entry follow
  // the value of their statistics code, not their arrival: codes 9 and 4 come out as 4 and 9.
  // Bands equal in all four keys stay as they arrived.
  std::stable_sort(horarios.begin(), horarios.end(), [](const THorario& a, const THorario& b) {
    return std::tie(a.Pk, a.Codigo, a.Posicao, a.Minimo) < std::tie(b.Pk, b.Codigo, b.Posicao, b.Minimo);
  });
  TLote horario(cdsFaixaHorarioMov);
  for (const THorario& h : horarios) {
    horario.Acrescentar();
    horario.DefinirValor("CODIGOESTATISTICO", h.Codigo);
    horario.DefinirValor("PK", h.Pk);
    horario.DefinirValor("DESCRICAO", h.Descricao);
    horario.DefinirValor("MINIMO", h.Minimo);
    horario.DefinirValor("MAXIMO", h.Maximo);
    horario.DefinirValor("TEMPO", h.Tempo);
    horario.DefinirValor("POSICAO", h.Posicao);
  }
  // All lots are loaded together once every value is in place, including the ordering values
  // written back into the vehicle rows, and before an index is set on the vehicles.
  for (TLote* t : {&veiculos, &estatisticos, &eventos, &excessosT, &giro, &velocidade, &horario}) t->Carregar();
  // Equal ordering values keep the answer's order.
  cdsVeiculos.DefinirIndice(o.Ordenacao.empty() ? "idxCodigo" : "idxOrdenacao");
  // The move to the first row follows the choice of index, so the printing starts at the first
  // vehicle of that order.
  cdsVeiculos.Primeiro();
  return algum;
}

}  // namespace cliente
