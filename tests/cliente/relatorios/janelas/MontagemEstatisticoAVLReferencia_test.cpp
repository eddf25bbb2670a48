// The fleet statistics' shaping against the way it was first written (kept below as the
// reference: per-cell name lookups, a map per row, FormatFloat and FormatDateTime on every cell):
// a randomised answer of repeated vehicles, details without events, ignored and unknown
// identifiers, long and capitalised names, negative, half, huge and not-a-number values must give
// the same nine tables, row by row and value by value, in every variant and ordering. And the
// short number and time writers against FormatFloat and FormatDateTime over edge values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "cliente/relatorios/estatisticos/uLoteTabela.h"
#include "cliente/relatorios/estatisticos/uMontagemEstatisticoAVL.h"
#include "cliente/relatorios/estatisticos/uPontuacaoEstatistica.h"
#include "cliente/relatorios/estatisticos/uTextosRapidos.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"

namespace {

namespace sdb = ServidorDataBase_Intf;
namespace est = cliente::estatistica;
using cliente::kColunasEventosAVL;
using cliente::TLote;
using cliente::TMontagemEstatisticoAVL;
using cliente::TVarianteEstatisticoAVL;

// ---- the reference ---------------------------------------------------------------------------

std::string TextoDuracaoAntigo(TDateTime v) {
  // The time picture writes only the time of day, so whole days are counted separately: 1.5 gives
  // "1d 12:00:00" and 0.5 gives "12:00:00".
  if (v >= 1)
    return std::to_string(static_cast<int64_t>(std::floor(v))) + "d " + plataforma::FormatDateTime("hh:nn:ss", v);
  return plataforma::FormatDateTime("hh:nn:ss", v);
}

// The limit counts bytes, not characters, so an accented letter in UTF-8 uses two of them.
std::string Cortado(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// The analytic layout's rows of a statistics row, in field order.
enum class TFormato { Km, Hodometro, Velocidade, Duracao, Vezes, Pontuacao };
// Ties a field of the statistics row to its label and to the way its value is written.
struct TCampoAnalitico {
  const char* campo;
  const char* rotulo;
  TFormato formato;
};
// The order here is the order of the cells in the layout. The field names must match the keys of
// the row map exactly, because a lookup by an unknown name would insert a zero and print it.
const TCampoAnalitico kCamposAnaliticos[] = {
    {"KMTOTAL", "Hodômetro", TFormato::Km},
    {"HODOMETROTOTAL", "Hodômetro Total", TFormato::Hodometro},
    {"TEMPOTOTAL_MOTORLIGADO", "Horímetro", TFormato::Duracao},
    {"VELOCIDADEMAXIMA", "Vel. Máxima", TFormato::Velocidade},
    {"TEMPOTOTAL_MOVIMENTO", "Veículo em Movimento", TFormato::Duracao},
    {"TEMPOTOTAL_PARADOPERIODO", "Tempo Total Parado", TFormato::Duracao},
    {"NUMERO_PARKING", "Freio de Estacionamento", TFormato::Vezes},
    {"NUMEROFRENAGEM", "Freio de Pé", TFormato::Vezes},
    {"ANALISEFAIXAVERDE", "Tempo Análise Faixa Verde", TFormato::Duracao},
    {"DENTROFAIXAVERDE", "Tempo Dentro Faixa Verde", TFormato::Duracao},
    {"PONTUACAO", "Pontuação Final", TFormato::Pontuacao},
};

// Written entirely through the platform's formatters, since this is the text the faster writers
// have to reproduce.
std::string Formatar(TFormato f, double v) {
  switch (f) {
    // The empty picture asks for the general format, without a fixed number of decimals.
    case TFormato::Km: return plataforma::FormatFloat("", v) + " Km";
    case TFormato::Hodometro: return plataforma::FormatFloat("###,###,##0 Km", v);
    case TFormato::Velocidade: return plataforma::FormatFloat("##0.0 Km/h", v);
    case TFormato::Duracao: return TextoDuracaoAntigo(v);
    case TFormato::Vezes: return plataforma::FormatFloat("0", v) + " x";
    // The score is cut to two decimals before it is formatted, so it is never rounded up: 7.899
    // becomes 789 after the cut and prints as 7.89.
    case TFormato::Pontuacao: return plataforma::FormatFloat("#0.00", std::trunc(v * 100) / 100);
  }
  return "";
}

// A label of the analytic layout, compared ignoring the case of a to z.
std::string ChaveRotulo(const std::string& s) {
  // Only the plain letters A to Z are lowered; the bytes of accented letters stay as they are, so
  // two labels differing in the case of an accent remain distinct.
  std::string k = s;
  for (char& c : k)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return k;
}

// One statistics row as it is built, by field.
using TLinha = std::map<std::string, double>;

// Writes one row per excess. The identifier and the total are written for a blank excess as well,
// which is how a detail without events still gets its row.
inline void ExcessosAntigos(TLote& t, const std::vector<est::TExcesso>& excessos, int64_t codigo, int32_t pk) {
  for (const est::TExcesso& x : excessos) {
    t.Acrescentar();
    t.DefinirValor("CODIGOESTATISTICO", codigo);
    t.DefinirValor("PK", pk);
    t.DefinirValor("IDENTIFICADOR", x.Descricao.size() > 120 ? x.Descricao.substr(0, 120) : x.Descricao);
    t.DefinirValor("TOTAL", x.Total);
    // The remaining fields of a blank excess stay null instead of becoming zero, and the
    // comparison tells those two apart.
    if (x.EmBranco()) continue;
    t.DefinirValor("POSICAO", x.Posicao);
    t.DefinirValor("PERCENTUAL", x.Percentual);
    t.DefinirValor("PESO", x.Peso);
    t.DefinirValor("REGISTRADO", x.Registrado);
    t.DefinirValor("PERMITIDO", x.Permitido);
    t.DefinirValor("EXCEDIDO", x.Excedido);
    t.DefinirValor("DESCONTO", x.Desconto);
  }
}

// The bands of a statistics row (engine speed, speed or movement hours). `pk`: the tables that
// carry the answer row's index; `inicio`: for the movement hours, the start whose time of day
// places each band.
template <class Lista>
void FaixasAntigas(TLote& t, const Lista* lista, int64_t codigo, std::optional<int32_t> pk,
                   std::optional<TDateTime> inicio) {
  // A missing list gives no rows: the null test is part of the loop condition and comes before the
  // count is read.
  for (int32_t b = 0; lista && b < lista->GetCount(); ++b) {
    const auto* f = lista->GetItems(b);
    t.Acrescentar();
    t.DefinirValor("CODIGOESTATISTICO", codigo);
    if (pk) t.DefinirValor("PK", *pk);
    t.DefinirValor("DESCRICAO", f->Descricao.size() > 120 ? f->Descricao.substr(0, 120) : f->Descricao);
    t.DefinirValor("MINIMO", f->Minimo);
    t.DefinirValor("MAXIMO", f->Maximo);
    t.DefinirValor("TEMPO", f->TempoTotal);
    // Written for the movement hours only. In the other two band tables this argument is absent
    // and no position is set.
    if (inicio) t.DefinirValor("POSICAO", est::PosicaoFaixaHorario(f->Minimo, *inicio));
  }
}

// Fills the nine tables from the answer, one entry at a time and one detail at a time, and returns
// whether an entry had details. It takes the same arguments as Montar plus the object to fill, so
// the test can run both on the same input.
bool MontarAntigo(TMontagemEstatisticoAVL& m, const sdb::ListaEstatisticos& resposta, TVarianteEstatisticoAVL variante,
                  const std::set<std::string>& escolhidos, const std::string& ordenacao,
                  const std::function<void(const std::string&)>& aviso) {
  // The tables are emptied before the writers are attached, so rows from an earlier run cannot mix
  // with the new ones.
  m.Esvaziar();
  const bool porEventos = variante == TVarianteEstatisticoAVL::SinteticoPorEventos;
  const auto& v = est::VarianteFrota();
  bool algum = false;
  // One writer for each table. Their rows are handed over by Carregar near the end, after the
  // vehicles' ordering values have been filled in.
  TLote veiculos(m.cdsVeiculos), estatisticos(m.cdsEstatisticos), eventos(m.cdsEventos), excessosT(m.cdsExcessos),
      giro(m.cdsFaixaGiroMotor), velocidade(m.cdsFaixaVelocidade), horario(m.cdsFaixaHorarioMov),
      descricao(m.cdsDescricao), itens(m.cdsMontaItens);
  // Labels already described, by vehicle code and lowered text. It lives across the whole answer,
  // so a vehicle that comes back in a later entry does not repeat its labels, and they keep the PK
  // of the entry where they first appeared.
  std::set<std::pair<int32_t, std::string>> rotulos;
  for (int32_t p = 0; p < resposta.GetCount(); ++p) {
    const sdb::TEstatistico* ent = resposta.GetItems(p);
    // A skipped entry still uses up its index. PK is the position in the answer, so it can have
    // gaps and must not be replaced by a running count of vehicles.
    if (!ent || !ent->Estatisticos || ent->Estatisticos->GetCount() == 0) continue;
    algum = true;
    veiculos.Acrescentar();
    veiculos.DefinirValor("PK", p);
    veiculos.DefinirValor("CODIGO", ent->CodigoVeiculo);
    veiculos.DefinirValor("DESCRICAO", Cortado(ent->Identificador + " - " + ent->Placa + " - " + ent->Veiculo, 150));
    veiculos.DefinirValor("PLACA", Cortado(ent->Placa, 10));
    veiculos.DefinirValor("DATAHORA_INICIO", ent->DataHoraInicio);
    veiculos.DefinirValor("DATAHORA_TERMINO", ent->DataHoraTermino);
    // The row's place is remembered because its ordering value is known only after the details
    // have been read.
    const size_t linhaVeiculo = veiculos.Atual();
    // Declared per entry and not per detail: the event columns go on across the statistics rows.
    // If the first detail takes columns 1 to 3, the second starts at column 4.
    int coluna = 1;
    // Stays empty when the details are all null, which later leads to the ordering warning.
    std::optional<TLinha> ultima;
    for (int32_t k = 0; k < ent->Estatisticos->GetCount(); ++k) {
      const sdb::TEstatisticoDetalhes* d = ent->Estatisticos->GetItems(k);
      if (!d) continue;
      const int64_t codigo = d->Codigo;
      // The derived fields start at zero, so a detail without the matching events still has a
      // value for the table, the cells and the ordering.
      TLinha l{{"GIROMOTORMEDIO", d->GiroMotorMedio},
               {"VELOCIDADEMEDIA", d->VelocidadeMedia},
               {"KMTOTAL", d->KmTotal},
               {"HODOMETROTOTAL", d->HodometroTotal},
               {"VELOCIDADEMAXIMA", d->VelocidadeMaxima},
               {"TEMPOTOTAL_MOVIMENTO", d->TempoTotalMovimento},
               {"NUMEROFRENAGEM", d->NumeroFrenagem},
               {"TEMPOTOTAL_MOTORLIGADO", 0},
               {"TEMPOTOTAL_PARADOPERIODO", 0},
               {"NUMERO_PARKING", 0},
               {"ANALISEFAIXAVERDE", 0},
               {"DENTROFAIXAVERDE", 0},
               {"PERCENTUAL_HORIMETRO", 0},
               {"PERCENTUAL_MOVIMENTO", 0},
               {"PERCENTUAL_PARADO", 0}};
      // Splits the events into sensors and excesses and picks out the figures used below. Ordem
      // keeps the arrival order across both groups.
      est::TEventosClassificados c = est::ClassificarEventos(d->Eventos.get(), v);
      l["ANALISEFAIXAVERDE"] = c.AnaliseFaixaVerde;
      l["DENTROFAIXAVERDE"] = c.DentroFaixaVerde;
      if (c.TemFreioEstacionamento) l["NUMERO_PARKING"] = c.FreioEstacionamento;
      // Without an hour meter the engine time, the stopped time and the three percentages keep
      // their zeros.
      if (c.TemHorimetro) {
        const auto h = est::DividirHorimetro(c.MotorLigado, d->TempoTotalMovimento, 0, v);
        l["TEMPOTOTAL_MOTORLIGADO"] = c.MotorLigado;
        l["TEMPOTOTAL_PARADOPERIODO"] = h.ParadoPeriodo;
        l["PERCENTUAL_HORIMETRO"] = h.PercentualHorimetro;
        l["PERCENTUAL_MOVIMENTO"] = h.PercentualMovimento;
        l["PERCENTUAL_PARADO"] = h.PercentualParado;
      }
      // The by-events variant keeps only the chosen sensors and excesses, in arrival order, and
      // names them in its event columns.
      std::vector<est::TExcesso> excessos;
      std::vector<std::tuple<int, std::string, std::string>> colunas;
      const bool semEventos = !d->Eventos || d->Eventos->GetCount() == 0;
      // Each pair tells which of the two lists the index belongs to, so this loop sees sensors and
      // excesses interleaved as they arrived.
      for (const auto& [sensor, i] : c.Ordem) {
        const std::string& id = sensor ? c.Sensores[i].Identificador : c.Excessos[i].Identificador;
        // Skipping here also keeps the event out of the column numbering and, for an excess, out
        // of the score.
        if (porEventos && !est::EventoEscolhido(escolhidos, id)) continue;
        if (sensor) {
          const est::TSensor& s = c.Sensores[i];
          eventos.Acrescentar();
          eventos.DefinirValor("CODIGOESTATISTICO", codigo);
          eventos.DefinirValor("POSICAO", s.Posicao);
          eventos.DefinirValor("IDENTIFICADOR", Cortado(s.Descricao, 120));
          eventos.DefinirValor("TEMPOTOTAL", s.TempoTotal);
          eventos.DefinirValor("TOTAL", s.Total);
          eventos.DefinirValor("PK", p);
        } else {
          excessos.push_back(c.Excessos[i]);
        }
        if (porEventos) {
          // Past the table's last column the further chosen events get none.
          if (coluna <= kColunasEventosAVL)
            colunas.emplace_back(coluna, sensor ? c.Sensores[i].Abreviatura : c.Excessos[i].Abreviatura,
                                 std::to_string(sensor ? c.Sensores[i].Total : c.Excessos[i].Total));
          // Goes on counting beyond the table's last column, so later events of the same entry
          // cannot fall back into a used one.
          ++coluna;
        }
      }
      // The blank excess depends on the detail having no events at all. A detail whose events were
      // all left out by the choice gets none.
      if (semEventos) excessos.emplace_back();
      const double pfv = est::EficienciaMotorista(c.DentroFaixaVerde, c.AnaliseFaixaVerde);
      l["PFV"] = pfv;
      l["PFO"] = est::EficienciaOperacao(c.AnaliseFaixaVerde, d->KmTotal, c.MotorLigado);
      // Scores the list as filtered above, so in the by-events variant only the chosen excesses
      // weigh on it. The green band efficiency has to be worked out first, since it is one of the
      // inputs.
      l["PONTUACAO"] = est::Pontuar(excessos, c.AnaliseFaixaVerde, pfv, v);
      ExcessosAntigos(excessosT, excessos, codigo, p);

      estatisticos.Acrescentar();
      estatisticos.DefinirValor("CODIGO", codigo);
      estatisticos.DefinirValor("CODIGOVEICULO", ent->CodigoVeiculo);
      estatisticos.DefinirValor("DATAFECHAMENTO", d->DataPeriodo);
      estatisticos.DefinirValor("PROCESSADO", d->Processado);
      // Only the by-events variant names the vehicle in the statistics row, with the plate
      // standing in for an empty identifier.
      if (porEventos)
        estatisticos.DefinirValor("VEICULO_DESCRICAO",
                                  Cortado(ent->Identificador.empty() ? ent->Placa : ent->Identificador, 100));
      estatisticos.DefinirValor("TEMPOTOTAL_PARADOTRAJETO", d->TempoTotalParadoTrajeto);
      // The period is the only one of these times that is adjusted before it is stored.
      estatisticos.DefinirValor("TEMPOTOTAL_PERIODO", d->TempoTotalPeriodo - est::kSexagesimoSegundo);
      estatisticos.DefinirValor("TEMPOTOTAL_TRAJETO", d->TempoTotalTrajeto);
      estatisticos.DefinirValor("VELOCIDADEPONDERADA", d->VelocidadeMediaPonderada);
      // The map's keys serve directly as field names, so a key added to the row needs a field of
      // that name in the table. The two efficiencies and the score must already be in the map at
      // this point.
      for (const auto& [campo, valor] : l) estatisticos.DefinirValor(campo, valor);
      estatisticos.DefinirValor("PK", p);
      // The first six description columns take up to 100 bytes and the later ones 20; the value
      // column takes the total as text.
      for (const auto& [n, abreviatura, total] : colunas) {
        estatisticos.DefinirValor("EVENTO_" + std::to_string(n) + "_DESCRICAO",
                                  Cortado(abreviatura, n <= 6 ? 100 : 20));
        estatisticos.DefinirValor("EVENTO_" + std::to_string(n) + "_VALOR", total);
      }

      // Bands; the movement hours from the report's start hour first.
      FaixasAntigas(giro, d->FaixaGiroMotor.get(), codigo, std::nullopt, std::nullopt);
      FaixasAntigas(velocidade, d->FaixaVelocidade.get(), codigo, std::nullopt, std::nullopt);
      // The hour bands alone receive the entry's start, from which their position is worked out.
      FaixasAntigas(horario, d->FaixaHorarioMov.get(), codigo, std::nullopt, ent->DataHoraInicio);

      // The analytic layout: a label per row of the vehicle, a cell per row and day.
      auto celula = [&](const std::string& rotulo, const std::string& geral) {
        // The insertion answers true only the first time, so the description row is added once
        // with the spelling seen first. The key uses the full label, before the cut to 250 bytes.
        if (rotulos.emplace(ent->CodigoVeiculo, ChaveRotulo(rotulo)).second) {
          descricao.Acrescentar();
          descricao.DefinirValor("CODIGO", ent->CodigoVeiculo);
          descricao.DefinirValor("DESCRICAO", Cortado(rotulo, 250));
          descricao.DefinirValor("PK", p);
        }
        // The cell is added whether or not the label is new, since the label describes the row and
        // the cell belongs to one entry and day.
        itens.Acrescentar();
        itens.DefinirValor("DESCRICAO", Cortado(rotulo, 250));
        itens.DefinirValor("GERAL", Cortado(geral, 250));
        itens.DefinirValor("PK", p);
        itens.DefinirValor("CODIGO", ent->CodigoVeiculo);
        itens.DefinirValor("DATAHORA_INICIO", ent->DataHoraInicio);
        itens.DefinirValor("DATAHORA_TERMINO", ent->DataHoraTermino);
        // Asking with count first matters: reading an unknown name directly would insert it with
        // zero and give the cell an ordering value it should not have.
        if (!ordenacao.empty() && l.count(ordenacao)) itens.DefinirValor("ORDENACAO", l[ordenacao]);
      };
      // The fixed rows come first, then the sensors, then the excesses.
      for (const TCampoAnalitico& f : kCamposAnaliticos) celula(f.rotulo, Formatar(f.formato, l[f.campo]));
      // Runs over the sensors' own list and not in arrival order, so the choice has to be applied
      // again. Two cells come from each sensor, its time and its count.
      for (const est::TSensor& s : c.Sensores) {
        if (porEventos && !est::EventoEscolhido(escolhidos, s.Identificador)) continue;
        celula(s.Descricao + " - Horímetro Período", Formatar(TFormato::Duracao, s.TempoTotal));
        celula(s.Descricao + " - Nr de Vezes", Formatar(TFormato::Vezes, s.Total));
      }
      // This list was already filtered while it was built. A blank excess also produces its cell
      // here.
      for (const est::TExcesso& x : excessos) celula(x.Descricao + " - Nr Vezes", Formatar(TFormato::Vezes, x.Total));
      // The row is given away only after its last use: the cells above still read the ordering
      // field from it.
      ultima = std::move(l);
    }
    // The vehicle's ordering value: the chosen field of its last statistics row.
    if (!ordenacao.empty()) {
      // Three cases warn and leave the value null: no statistics row, a name that is not in the
      // row, and a value that is infinite or not a number. The name is compared with its case, and
      // the warning is repeated for each entry concerned.
      if (ultima && ultima->count(ordenacao) && std::isfinite((*ultima)[ordenacao]))
        veiculos.DefinirEm(linhaVeiculo, "ORDENACAO", (*ultima)[ordenacao]);
      else
        aviso("Não foi possível ordenar pelo campo selecionado");
    }
  }
  // The rows reach the tables here, before an index is chosen and the cursor is placed.
  for (TLote* l : {&veiculos, &estatisticos, &eventos, &excessosT, &giro, &velocidade, &horario, &descricao, &itens})
    l->Carregar();
  // The ordering index is used whenever a field was asked for, even if that field turned out to be
  // unknown and the values stayed null.
  m.cdsVeiculos.DefinirIndice(ordenacao.empty() ? "idxCodigo" : "idxOrdenacao");
  // cdsEstatisticos is not in this list, so its rows stay in the order in which they were loaded.
  for (tabelas::Tabela* t : {&m.cdsEventos, &m.cdsExcessos, &m.cdsFaixaGiroMotor, &m.cdsFaixaVelocidade,
                             &m.cdsFaixaHorarioMov, &m.cdsDescricao, &m.cdsMontaItens})
    t->DefinirIndice("idxCodigo");
  m.cdsVeiculos.Primeiro();
  return algum;
}

// ---- the randomised answer -------------------------------------------------------------------

constexpr double kHora = 1.0 / 24;

// One draw in four comes from the fixed list, so halves, negative zero, tiny and huge numbers turn
// up often. A purely uniform draw would almost never hit them.
double Valor(std::mt19937& g) {
  static const double especiais[] = {0,     -0.0,  0.5,    -0.5,   2.675, 0.005,   -0.005, 99.95,
                                     1e15,  1e16,  -1e16,  123.45, 1.005, -2.5,    0.045,  999999.5,
                                     1e-20, 59.95, -59.95, 0.125,  1e300, -1e-300, 7.0,    1234567.891};
  switch (g() % 4) {
    case 0: return especiais[g() % std::size(especiais)];
    case 1: return std::uniform_real_distribution<double>(-1000, 1000)(g);
    // From -100.00 to 100.00 in steps of 0.01. The cast to int comes before the subtraction,
    // because the generator's unsigned result would wrap instead of going negative.
    case 2: return static_cast<double>(static_cast<int>(g() % 20001) - 10000) / 100;  // two decimals
    default: return std::uniform_real_distribution<double>(0, 1e7)(g);
  }
}

// One draw in three is an edge: exactly a day, 0.4 ms short of a day, two milliseconds, 25 hours
// or one minute. The others are spread between zero and two days, so both forms of the duration
// text appear.
double Tempo(std::mt19937& g) {
  static const double especiais[] = {0,          1,          1.5,     0.99999999999, 1 - 0.4 / 86400000, 2.0 / 86400000,
                                     25 * kHora, 1.0 / 1440, 3.999999};
  if (g() % 3 == 0) return especiais[g() % std::size(especiais)];
  return std::uniform_real_distribution<double>(0, 2)(g);
}

// The same seed gives the same answer, so a failure can be repeated from the seed in its trace.
// Adding, removing or reordering a draw changes the values that follow it.
std::unique_ptr<sdb::ListaEstatisticos> RespostaAleatoria(uint32_t semente) {
  std::mt19937 g(semente);
  auto r = std::make_unique<sdb::ListaEstatisticos>();
  // "04" and "4" are both present, and only "4" is among the chosen ones in the test, so the
  // identifiers have to be compared as text.
  const char* ids[] = {"46", "48", "16", "36", "28", "30", "14", "20", "50", "52", "38", "04", "4", "99"};
  const int entradas = 30 + static_cast<int>(g() % 20);
  for (int n = 0; n < entradas; ++n) {
    auto& e = r->Add();
    // With 30 to 49 entries and only eight codes, repeats are certain, which exercises the labels
    // kept once per vehicle.
    e.CodigoVeiculo = 100 + static_cast<int32_t>(g() % 8);  // vehicles repeat across entries
    // The longer plate has 15 bytes, past the 10 that its field keeps.
    e.Placa = "PLC" + std::to_string(e.CodigoVeiculo) + (g() % 5 == 0 ? "XXXXXXXXX" : "");
    // 160 letters go past the 150 bytes of the vehicle's description.
    e.Veiculo = std::string(g() % 6 == 0 ? 160 : 8, 'V');
    // An empty identifier leads to the plate being used as the vehicle's name in the by-events
    // variant.
    e.Identificador = g() % 4 == 0 ? "" : std::to_string(e.CodigoVeiculo);
    e.DataHoraInicio = 46100 + n + Tempo(g) / 2;
    e.DataHoraTermino = e.DataHoraInicio + 1;
    const int detalhes = static_cast<int>(g() % 4);  // none at times: the entry is left out
    for (int k = 0; k < detalhes; ++k) {
      auto& d = e.GetEstatisticos().Add();
      // There are at most three details per entry, so the codes do not collide: entry 12 uses 120
      // to 122.
      d.Codigo = n * 10 + k;
      d.DataPeriodo = 46100 + n;
      d.GiroMotorMedio = Valor(g);
      d.KmTotal = Valor(g);
      d.HodometroTotal = Valor(g);
      d.NumeroFrenagem = static_cast<int32_t>(g() % 50) - 5;
      d.Processado = g() % 2;
      d.TempoTotalMovimento = Tempo(g);
      d.TempoTotalParadoTrajeto = Tempo(g);
      d.TempoTotalPeriodo = Tempo(g);
      d.TempoTotalTrajeto = Tempo(g);
      d.VelocidadeMaxima = static_cast<int32_t>(g() % 130);
      d.VelocidadeMedia = Valor(g);
      d.VelocidadeMediaPonderada = Valor(g);
      const int eventos = g() % 5 == 0 ? 0 : static_cast<int>(g() % 20);
      for (int i = 0; i < eventos; ++i) {
        auto& ev = d.GetEventos().Add();
        ev.Identificador = ids[g() % std::size(ids)];
        const int nome = static_cast<int>(g() % 6);
        // 300 letters exceed both the 120 bytes of the event tables and the 250 of the labels, so
        // labels are compared in full and stored cut. The capitalised variant tests the names'
        // handling of case.
        ev.Descricao = nome == 0 ? std::string(300, 'E')
                                 : "Evento " + std::string(nome == 1 ? "VELOCIDADE " : "") + ev.Identificador;
        // The long form has 33 or 34 bytes, so it is cut in the event columns after the sixth and
        // kept whole in the first six.
        ev.Abreviatura = "Ab" + ev.Identificador + (g() % 3 == 0 ? std::string(30, 'b') : "");
        ev.TempoTotal = Tempo(g) / 4;
        ev.Total = static_cast<int32_t>(g() % 30);
        ev.Percentual = static_cast<double>(g() % 30);
        ev.Peso = static_cast<int32_t>(g() % 3);
        ev.Posicao = static_cast<int32_t>(g() % 10);
      }
      // The limit is drawn again at each pass. Moving it out of the condition would change the
      // number of bands and the values drawn after them.
      for (int b = 0; b < static_cast<int>(g() % 4); ++b) {
        auto& f = d.GetFaixaGiroMotor().Add();
        // 130 letters, ten more than the band's description keeps.
        f.Descricao = b == 0 ? std::string(130, 'G') : "Giro";
        f.Minimo = b * 500;
        f.Maximo = (b + 1) * 500;
        f.TempoTotal = Tempo(g) / 8;
      }
      for (int b = 0; b < static_cast<int>(g() % 4); ++b) {
        auto& f = d.GetFaixaVelocidade().Add();
        f.Minimo = b * 20;
        f.Maximo = (b + 1) * 20;
        f.TempoTotal = Tempo(g) / 8;
      }
      // At most 24 bands, one for each hour of the day. The limit is redrawn here too, so long
      // lists are rare.
      for (int b = 0; b < static_cast<int>(g() % 25); ++b) {
        auto& f = d.GetFaixaHorarioMov().Add();
        f.Minimo = b * kHora;
        f.Maximo = (b + 1) * kHora;
        f.TempoTotal = Tempo(g) / 8;
      }
    }
  }
  // A last entry whose analysed time is not a number: its score and ordering value are not
  // finite, and the ordering warns.
  auto& e = r->Add();
  e.CodigoVeiculo = 100;
  auto& d = e.GetEstatisticos().Add();
  d.Codigo = 999999;
  // Ordering by KMTOTAL finds a value that is not finite here, so at least one entry warns in that
  // case.
  d.KmTotal = std::numeric_limits<double>::quiet_NaN();
  d.GiroMotorMedio = std::numeric_limits<double>::infinity();
  return r;
}

// Two values alike, not-a-number equal to itself.
bool Iguais(const tabelas::Valor& a, const tabelas::Valor& b) {
  // Not-a-number differs from itself under ==, so without this line two identical results would be
  // reported as different.
  if (a.EDecimal() && b.EDecimal() && std::isnan(a.D()) && std::isnan(b.D())) return true;
  return a == b;
}

// The ASSERT macros return from this function only, so it has to be void, and after a mismatch the
// caller still goes on to the next table.
void CompararTabelas(tabelas::Tabela& novo, tabelas::Tabela& antigo, const std::string& nome) {
  ASSERT_EQ(novo.QuantidadeRegistros(), antigo.QuantidadeRegistros()) << nome;
  // The field counts are checked before the cells, since the loop takes its limits from the new
  // table and uses them on both.
  ASSERT_EQ(novo.Campos().size(), antigo.Campos().size()) << nome;
  // Rows count from 1 and fields from 0.
  for (int n = 1; n <= novo.QuantidadeRegistros(); ++n)
    for (int c = 0; c < static_cast<int>(novo.Campos().size()); ++c)
      ASSERT_TRUE(Iguais(novo.ValorNaLinha(n, c), antigo.ValorNaLinha(n, c)))
          << nome << " row " << n << " field " << novo.Campos()[static_cast<size_t>(c)].Nome << ": '"
          << novo.ValorNaLinha(n, c).ComoTexto() << "' against '" << antigo.ValorNaLinha(n, c).ComoTexto() << "'";
}

TEST(MontagemEstatisticoAVLReferencia, AsNoveTabelasComoAntes) {
  // The choice matters only to the by-events variant. It covers some of the generated identifiers,
  // so events are both kept and left out there.
  const std::set<std::string> escolhidos{"50", "28", "4", "99", "16", "52"};
  struct Caso {
    TVarianteEstatisticoAVL variante;
    std::string ordenacao;
  };
  // "kmtotal" and "SEM_CAMPO" are not names in the row, so those two cases compare the warnings
  // and the null ordering values, while the others compare real ones.
  const Caso casos[] = {{TVarianteEstatisticoAVL::Analitico, ""},
                        {TVarianteEstatisticoAVL::Analitico, "KMTOTAL"},
                        {TVarianteEstatisticoAVL::Analitico, "PONTUACAO"},
                        {TVarianteEstatisticoAVL::Analitico, "kmtotal"},
                        {TVarianteEstatisticoAVL::Sintetico, "PFO"},
                        {TVarianteEstatisticoAVL::Sintetico, "SEM_CAMPO"},
                        {TVarianteEstatisticoAVL::SinteticoPorEventos, ""},
                        {TVarianteEstatisticoAVL::SinteticoPorEventos, "VELOCIDADEMAXIMA"}};
  for (uint32_t semente : {1u, 2u, 3u, 4u}) {
    const auto resposta = RespostaAleatoria(semente);
    for (const Caso& c : casos) {
      SCOPED_TRACE("seed " + std::to_string(semente) + ", variant " + std::to_string(static_cast<int>(c.variante)) +
                   ", ordering '" + c.ordenacao + "'");
      // New objects for each case, so nothing is carried over from one variant or ordering to the
      // next.
      TMontagemEstatisticoAVL novo, antigo;
      std::vector<std::string> avisosNovo, avisosAntigo;
      const bool algumNovo = novo.Montar(*resposta, c.variante, escolhidos, c.ordenacao,
                                         [&](const std::string& s) { avisosNovo.push_back(s); });
      const bool algumAntigo = MontarAntigo(antigo, *resposta, c.variante, escolhidos, c.ordenacao,
                                            [&](const std::string& s) { avisosAntigo.push_back(s); });
      EXPECT_EQ(algumNovo, algumAntigo);
      // Compares the number of warnings as well as their text: one too many or too few is a
      // difference.
      EXPECT_EQ(avisosNovo, avisosAntigo);
      // Two empty results would match without proving anything, so the reference must have
      // produced cells.
      ASSERT_GT(antigo.cdsMontaItens.QuantidadeRegistros(), 0);
      // Pointers to members let one list name the same table in both objects, so a table cannot be
      // compared with a different one by mistake.
      const std::vector<std::pair<const char*, tabelas::Tabela TMontagemEstatisticoAVL::*>> tabelas{
          {"cdsVeiculos", &TMontagemEstatisticoAVL::cdsVeiculos},
          {"cdsEstatisticos", &TMontagemEstatisticoAVL::cdsEstatisticos},
          {"cdsEventos", &TMontagemEstatisticoAVL::cdsEventos},
          {"cdsExcessos", &TMontagemEstatisticoAVL::cdsExcessos},
          {"cdsFaixaGiroMotor", &TMontagemEstatisticoAVL::cdsFaixaGiroMotor},
          {"cdsFaixaVelocidade", &TMontagemEstatisticoAVL::cdsFaixaVelocidade},
          {"cdsFaixaHorarioMov", &TMontagemEstatisticoAVL::cdsFaixaHorarioMov},
          {"cdsDescricao", &TMontagemEstatisticoAVL::cdsDescricao},
          {"cdsMontaItens", &TMontagemEstatisticoAVL::cdsMontaItens}};
      for (const auto& [nome, t] : tabelas) CompararTabelas(novo.*t, antigo.*t, nome);
    }
  }
}

// ---- the short writers -----------------------------------------------------------------------

TEST(TextosRapidos, NumerosComoFormatFloat) {
  // The first three fields tell the short writer what the picture in the last one tells
  // FormatFloat, so the two descriptions in a row must agree.
  struct Figura {
    int casas;
    bool milhares;
    const char* sufixo;
    const char* figura;
  };
  const Figura figuras[] = {{0, false, "", "0"},         {0, false, " x", "0 x"},
                            {1, false, "", "##0.0"},     {1, false, " Km/h", "##0.0 Km/h"},
                            {1, false, " %", "##0.0 %"}, {2, false, " %", "##0.00 %"},
                            {2, false, "", "#0.00"},     {0, true, " Km", "###,###,##0 Km"},
                            {3, true, "", "#,##0.000"}};
  // Picked by hand for halves, carries into a new digit such as 99.95 and 999999.5, negatives that
  // may round to zero, sizes around 1e15 and the values that are not finite.
  std::vector<double> valores{0,      -0.0,    0.5,    -0.5,   1.5,          2.5,        0.05,
                              -0.05,  0.005,   -0.004, 0.045,  2.675,        1.005,      99.95,
                              -99.95, 999.95,  9.995,  0.9999, 999999.5,     1e14 + 0.5, 999999999999999.0,
                              1e15,   -1e15,   1e16,   1e300,  1e-300,       -1e-20,     123456789.125,
                              59.6,   -1234.5, 0.125,  0.375,  1.0 / 3,      2.0 / 3,    -2.0 / 3,
                              4.35,   4.45,    1e-5,   0.06,   std::nan(""), INFINITY,   -INFINITY};
  std::mt19937 g(7);
  for (int i = 0; i < 3000; ++i) {
    // The scale runs from 0.0001 to 1e13, so the drawn values cover many lengths of the whole
    // part.
    const double escala = std::pow(10.0, static_cast<int>(g() % 18) - 4);
    double v = std::uniform_real_distribution<double>(-1, 1)(g) * escala;
    if (i % 3 == 0) v = std::round(v * 1000) / 1000;  // decimals that lie on a half
    // Multiples of 0.05 fall on the half for one decimal, such as 4.35, while the thousandths
    // above do so for two decimals, such as 0.125.
    if (i % 5 == 0) v = std::round(v * 20) / 20;
    valores.push_back(v);
  }
  // Every picture is tried with every value, including sizes its column would never hold.
  for (const Figura& f : figuras)
    for (const double v : valores)
      ASSERT_EQ(cliente::textos::Numero(v, f.casas, f.milhares, f.sufixo), plataforma::FormatFloat(f.figura, v))
          << f.figura << " of " << v;
  // The same values go through the general writer and the two helpers of the shaping class.
  for (const double v : valores) {
    ASSERT_EQ(cliente::textos::Geral(v, " Km"), plataforma::FormatFloat("", v) + " Km") << v;
    ASSERT_EQ(TMontagemEstatisticoAVL::TextoDecimal(v), plataforma::FormatFloat("#0.00", v)) << v;
    ASSERT_EQ(TMontagemEstatisticoAVL::TextoVelocidade(v, true), plataforma::FormatFloat("##0.0", v)) << v;
  }
}

TEST(TextosRapidos, HorasComoFormatDateTime) {
  const double ms = 1.0 / 86400000;
  // Most of these lie within a millisecond of a change of minute, day or month, where rounding
  // must carry exactly as FormatDateTime does. The negative ones test the time of day before day
  // zero.
  std::vector<double> valores{0,
                              1,
                              0.5,
                              1.5,
                              46152,                  // a midnight
                              46173 - ms / 2,         // the last instant of a month, rounding to midnight
                              46173 - ms,             // and the millisecond before it
                              46173 - 0.4 * ms,       // 31/05 23:59:59.9996
                              1.0 / 1440 - 0.5 * ms,  // a minute less half a millisecond
                              25.0 / 24,
                              -0.25,
                              -1.75,
                              -0.0000001,
                              0.99999999999,
                              3.999999,
                              std::nan(""),
                              INFINITY};
  std::mt19937 g(11);
  // From three days before the zero date up to 50000 days after it, so negative dates are drawn as
  // well.
  for (int i = 0; i < 3000; ++i) valores.push_back(std::uniform_real_distribution<double>(-3, 50000)(g));
  for (const double v : valores) {
    for (const bool semSegundos : {false, true}) {
      // Hora writes into the string it receives, so a new one is used for each form.
      std::string r;
      cliente::textos::Hora(r, v, semSegundos);
      ASSERT_EQ(r, plataforma::FormatDateTime(semSegundos ? "hh:nn" : "hh:nn:ss", v)) << v;
    }
    // Infinity has to be kept out: the reference converts the whole days to a 64-bit integer,
    // which is undefined for a value that does not fit.
    if (std::isfinite(v) && v < 1e6) ASSERT_EQ(TMontagemEstatisticoAVL::TextoDuracao(v), TextoDuracaoAntigo(v)) << v;
  }
}

}  // namespace
