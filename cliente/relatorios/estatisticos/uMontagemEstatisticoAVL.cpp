/*
 * Turns the server's statistics answer into nine local tables for the report: vehicles, statistics
 * rows, events, excesses, three kinds of bands, and the labels and cells of the analytic layout.
 * Montar empties the tables, walks vehicles and then their statistics rows, collects everything in
 * batches, and loads and indexes the tables at the end. PK, the vehicle's position in the answer,
 * and the statistics code link the rows across tables. The remaining methods are formatters for
 * texts and labels that touch no table.
 */
#include "cliente/relatorios/estatisticos/uMontagemEstatisticoAVL.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <array>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "cliente/relatorios/estatisticos/uLoteTabela.h"
#include "cliente/relatorios/estatisticos/uPontuacaoEstatistica.h"
#include "cliente/relatorios/estatisticos/uTextosRapidos.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
namespace est = estatistica;
using tabelas::TipoCampo;

namespace {

// Counts bytes. The limits passed by the callers repeat the field widths set in the constructor,
// so a width changed there must change here too.
std::string Cortado(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// One statistics row as it is built: a value per field, by number (a map by name was a tenth of
// the shaping).
enum ECampoLinha {
  // These numbers index TLinha, kNomesLinha and the field numbers Montar looks up; kCamposLinha
  // must stay last because it is their size.
  cGiroMotorMedio,
  cVelocidadeMedia,
  cKmTotal,
  cHodometroTotal,
  cVelocidadeMaxima,
  cTempoTotalMovimento,
  cNumeroFrenagem,
  cTempoTotalMotorLigado,
  cTempoTotalParadoPeriodo,
  cNumeroParking,
  cAnaliseFaixaVerde,
  cDentroFaixaVerde,
  cPercentualHorimetro,
  cPercentualMovimento,
  cPercentualParado,
  cPfv,
  cPfo,
  cPontuacao,
  kCamposLinha
};
// Same order as ECampoLinha, since position i of one is paired with position i of the other. A new
// field needs its entry in both, and a field of this name in cdsEstatisticos.
const char* const kNomesLinha[kCamposLinha] = {"GIROMOTORMEDIO",
                                               "VELOCIDADEMEDIA",
                                               "KMTOTAL",
                                               "HODOMETROTOTAL",
                                               "VELOCIDADEMAXIMA",
                                               "TEMPOTOTAL_MOVIMENTO",
                                               "NUMEROFRENAGEM",
                                               "TEMPOTOTAL_MOTORLIGADO",
                                               "TEMPOTOTAL_PARADOPERIODO",
                                               "NUMERO_PARKING",
                                               "ANALISEFAIXAVERDE",
                                               "DENTROFAIXAVERDE",
                                               "PERCENTUAL_HORIMETRO",
                                               "PERCENTUAL_MOVIMENTO",
                                               "PERCENTUAL_PARADO",
                                               "PFV",
                                               "PFO",
                                               "PONTUACAO"};
using TLinha = std::array<double, kCamposLinha>;

// The row's field of that name (exactly as written), -1 when it has none.
int CampoLinha(const std::string& nome) {
  for (int i = 0; i < kCamposLinha; ++i)
    if (nome == kNomesLinha[i]) return i;
  // Montar then has no value to order by and calls its warning for each vehicle it adds.
  return -1;
}

// The analytic layout's rows of a statistics row, in field order.
enum class TFormato { Km, Hodometro, Velocidade, Duracao, Vezes, Pontuacao };
// Ties a field of the row to its label and to the way its number is written.
struct TCampoAnalitico {
  ECampoLinha campo;
  const char* rotulo;
  TFormato formato;
};
// An entry's position is also its bit in TRotulosVeiculo::fixos, which has room for 32; there are
// 11 here.
const TCampoAnalitico kCamposAnaliticos[] = {
    {cKmTotal, "Hodômetro", TFormato::Km},
    {cHodometroTotal, "Hodômetro Total", TFormato::Hodometro},
    {cTempoTotalMotorLigado, "Horímetro", TFormato::Duracao},
    {cVelocidadeMaxima, "Vel. Máxima", TFormato::Velocidade},
    {cTempoTotalMovimento, "Veículo em Movimento", TFormato::Duracao},
    {cTempoTotalParadoPeriodo, "Tempo Total Parado", TFormato::Duracao},
    {cNumeroParking, "Freio de Estacionamento", TFormato::Vezes},
    {cNumeroFrenagem, "Freio de Pé", TFormato::Vezes},
    {cAnaliseFaixaVerde, "Tempo Análise Faixa Verde", TFormato::Duracao},
    {cDentroFaixaVerde, "Tempo Dentro Faixa Verde", TFormato::Duracao},
    {cPontuacao, "Pontuação Final", TFormato::Pontuacao},
};

std::string Formatar(TFormato f, double v) {
  switch (f) {
    case TFormato::Km: return textos::Geral(v, " Km");
    case TFormato::Hodometro: return textos::Numero(v, 0, true, " Km");
    case TFormato::Velocidade: return textos::Numero(v, 1, false, " Km/h");
    case TFormato::Duracao: return TMontagemEstatisticoAVL::TextoDuracao(v);
    case TFormato::Vezes: return textos::Numero(v, 0, false, " x");
    // Cut to two decimals before formatting, so rounding cannot raise a score: 99.999 becomes 9999
    // / 100 = 99.99, not 100.
    case TFormato::Pontuacao: return textos::Numero(std::trunc(v * 100) / 100, 2);
  }
  return "";
}

// A label of the analytic layout, compared ignoring the case of a to z.
std::string ChaveRotulo(const std::string& s) {
  // Bytes of accented letters fall outside A to Z and stay as they are, so "PORTA" and "Porta"
  // share a key while "É" and "é" do not.
  std::string k = s;
  for (char& c : k)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return k;
}

// The labels a vehicle's analytic layout already has: the fixed rows by their number (none of
// them ends as a sensor's or an excess's label does, so the two never meet), the others by key.
struct TRotulosVeiculo {
  // Bit f stands for kCamposAnaliticos[f]; a set bit means the label row is already written for
  // the vehicle.
  uint32_t fixos = 0;
  std::unordered_set<std::string> outros;
};

}  // namespace

// Each pair is a field name and its caption. The names are all found in kNomesLinha, so one can be
// passed to Montar as its ordering; the three percentage fields are not offered. The list is built
// once and the reference stays valid.
const std::vector<std::pair<std::string, std::string>>& TMontagemEstatisticoAVL::CamposOrdenacao() {
  static const std::vector<std::pair<std::string, std::string>> campos{
      {"GIROMOTORMEDIO", "Média Giro Motor"},
      {"VELOCIDADEMEDIA", "Vel. Média"},
      {"PFV", "Eficiência Motorista"},
      {"PFO", "Eficiência Operação"},
      {"KMTOTAL", "Hodômetro"},
      {"HODOMETROTOTAL", "Hodômetro Total"},
      {"TEMPOTOTAL_MOTORLIGADO", "Horímetro"},
      {"VELOCIDADEMAXIMA", "Vel. Máxima"},
      {"TEMPOTOTAL_MOVIMENTO", "Veículo em Movimento"},
      {"TEMPOTOTAL_PARADOPERIODO", "Tempo Total Parado"},
      {"NUMERO_PARKING", "Freio de Estacionamento"},
      {"NUMEROFRENAGEM", "Freio de Pé"},
      {"ANALISEFAIXAVERDE", "Tempo Análise Faixa Verde"},
      {"DENTROFAIXAVERDE", "Tempo Dentro Faixa Verde"},
      {"PONTUACAO", "Pontuação Final"}};
  return campos;
}

// Whole days go in front only from one day up: 1.5 starts with "1d " and 0.5 has no day part. The
// time text is then appended to the same string.
std::string TMontagemEstatisticoAVL::TextoDuracao(TDateTime v, bool semSegundos) {
  std::string r;
  if (v >= 1) {
    r = std::to_string(static_cast<int64_t>(std::floor(v)));
    r += "d ";
  }
  textos::Hora(r, v, semSegundos);
  return r;
}

// The by-events variant shows the bare number without its unit.
std::string TMontagemEstatisticoAVL::TextoVelocidade(double v, bool porEventos) {
  return textos::Numero(v, 1, false, porEventos ? "" : " Km/h");
}

std::string TMontagemEstatisticoAVL::TextoVezes(const std::string& total) { return total + " x"; }

std::string TMontagemEstatisticoAVL::TextoPercentual(double p) { return textos::Numero(p, 1, false, " %"); }

std::string TMontagemEstatisticoAVL::TextoPercentualEficiencia(double p) { return textos::Numero(p, 2, false, " %"); }

std::string TMontagemEstatisticoAVL::TextoPercentualTempo(double p) { return "(" + TextoPercentual(p) + ")"; }

std::string TMontagemEstatisticoAVL::TextoDecimal(double v) { return textos::Numero(v, 2); }

// Two slices that make up 100, each rounded on its own: 87.5 is paired with 12.5.
std::pair<double, double> TMontagemEstatisticoAVL::FatiasEficiencia(double e) {
  return {est::Arredondar2Par(e), est::Arredondar2Par(100 - e)};
}

// The quoted h is a literal letter, while the bare hh is the hour. Minutes are dropped from the
// label.
std::string TMontagemEstatisticoAVL::RotuloFaixaHorario(TDateTime minimo, TDateTime maximo) {
  return plataforma::FormatDateTime("hh\"h\"", minimo) + " - " + plataforma::FormatDateTime("hh\"h\"", maximo);
}

std::string TMontagemEstatisticoAVL::RotuloFaixaVelocidade(int minimo, int maximo) {
  return std::to_string(minimo) + " - " + std::to_string(maximo);
}

// Engine speeds are shown in hundreds by whole division: 1200 and 1850 give "12-18".
std::string TMontagemEstatisticoAVL::RotuloFaixaGiro(int minimo, int maximo) {
  return std::to_string(minimo / 100) + "-" + std::to_string(maximo / 100);
}

// Lowers A to Z and splits after the tenth character: "Velocidade Média" gives "velocidade" and "
// média", the space staying with the second part. A text of ten characters or fewer leaves the
// second part empty.
std::pair<std::string, std::string> TMontagemEstatisticoAVL::SplitarLabels(const std::string& texto) {
  std::string t = texto;
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Ten characters, not bytes: an accented letter is one.
  size_t i = 0;
  for (int n = 0; n < 10 && i < t.size(); ++n) {
    // Steps over the lead byte; the loop after it skips the UTF-8 continuation bytes, so the cut
    // never falls inside a letter.
    ++i;
    while (i < t.size() && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) ++i;
  }
  return {t.substr(0, i), t.substr(i)};
}

// Creates the tables with their fields and indexes once; Esvaziar later drops the rows and keeps
// both. Montar looks fields up by name, so a field renamed here must be renamed there and in the
// helpers that write excesses and bands.
TMontagemEstatisticoAVL::TMontagemEstatisticoAVL() {
  cdsVeiculos.CriarLocal({{"CODIGO", TipoCampo::Inteiro},
                          {"DESCRICAO", TipoCampo::Texto, 150},
                          {"PLACA", TipoCampo::Texto, 10},
                          {"DATAHORA_INICIO", TipoCampo::DataHora},
                          {"DATAHORA_TERMINO", TipoCampo::DataHora},
                          {"PK", TipoCampo::Inteiro},
                          {"IDENTIFICADOR", TipoCampo::Texto, 250},
                          {"ORDENACAO", TipoCampo::Decimal}});
  // Montar picks one of the two: by code when no ordering is asked, by ORDENACAO otherwise.
  cdsVeiculos.AdicionarIndice("idxCodigo", "CODIGO");
  cdsVeiculos.AdicionarIndice("idxOrdenacao", "ORDENACAO");
  std::vector<tabelas::DefCampo> e{{"CODIGO", TipoCampo::Inteiro},
                                   {"CODIGOVEICULO", TipoCampo::Inteiro},
                                   {"DATAFECHAMENTO", TipoCampo::DataHora},
                                   {"GIROMOTORMEDIO", TipoCampo::Decimal},
                                   {"PROCESSADO", TipoCampo::Booleano},
                                   {"TEMPOTOTAL_PARADOTRAJETO", TipoCampo::DataHora},
                                   {"TEMPOTOTAL_PERIODO", TipoCampo::DataHora},
                                   {"TEMPOTOTAL_TRAJETO", TipoCampo::DataHora},
                                   {"VELOCIDADEMEDIA", TipoCampo::Decimal},
                                   {"VELOCIDADEPONDERADA", TipoCampo::Decimal},
                                   {"PFV", TipoCampo::Decimal},
                                   {"PFO", TipoCampo::Decimal},
                                   {"PERCENTUAL_HORIMETRO", TipoCampo::Decimal},
                                   {"PERCENTUAL_MOVIMENTO", TipoCampo::Decimal},
                                   {"PERCENTUAL_PARADO", TipoCampo::Decimal},
                                   {"PK", TipoCampo::Inteiro},
                                   {"KMTOTAL", TipoCampo::Decimal},
                                   {"HODOMETROTOTAL", TipoCampo::Decimal},
                                   {"TEMPOTOTAL_MOTORLIGADO", TipoCampo::DataHora},
                                   {"VELOCIDADEMAXIMA", TipoCampo::Inteiro},
                                   {"TEMPOTOTAL_MOVIMENTO", TipoCampo::DataHora},
                                   {"TEMPOTOTAL_PARADOPERIODO", TipoCampo::DataHora},
                                   {"NUMERO_PARKING", TipoCampo::Inteiro},
                                   {"NUMEROFRENAGEM", TipoCampo::Inteiro},
                                   {"ANALISEFAIXAVERDE", TipoCampo::DataHora},
                                   {"DENTROFAIXAVERDE", TipoCampo::DataHora},
                                   {"PONTUACAO", TipoCampo::Decimal}};
  // The first six description columns hold 100 characters and the later ones 20; Montar repeats
  // this rule when it cuts the abbreviations.
  for (int n = 1; n <= kColunasEventosAVL; ++n) {
    e.push_back({"EVENTO_" + std::to_string(n) + "_DESCRICAO", TipoCampo::Texto, n <= 6 ? 100 : 20});
    e.push_back({"EVENTO_" + std::to_string(n) + "_VALOR", TipoCampo::Texto, 20});
  }
  e.push_back({"VEICULO_DESCRICAO", TipoCampo::Texto, 100});
  cdsEstatisticos.CriarLocal(e);
  // Events and excesses share the leading fields and the index; events add a total time, excesses
  // the limits, weight and discount.
  for (tabelas::Tabela* t : {&cdsEventos, &cdsExcessos}) {
    std::vector<tabelas::DefCampo> c{{"CODIGOESTATISTICO", TipoCampo::Inteiro},
                                     {"POSICAO", TipoCampo::Inteiro},
                                     {"IDENTIFICADOR", TipoCampo::Texto, 120},
                                     {"TOTAL", TipoCampo::Inteiro}};
    if (t == &cdsEventos) {
      c.push_back({"TEMPOTOTAL", TipoCampo::DataHora});
    } else {
      for (const char* f : {"PERMITIDO", "REGISTRADO", "EXCEDIDO"}) c.push_back({f, TipoCampo::DataHora});
      c.push_back({"PERCENTUAL", TipoCampo::Decimal});
      c.push_back({"PESO", TipoCampo::Inteiro});
      c.push_back({"DESCONTO", TipoCampo::Decimal});
    }
    c.push_back({"PK", TipoCampo::Inteiro});
    t->CriarLocal(c);
    // Rows of one statistics code lie together, ordered by their position.
    t->AdicionarIndice("idxCodigo", "CODIGOESTATISTICO;POSICAO");
  }
  for (tabelas::Tabela* t : {&cdsFaixaGiroMotor, &cdsFaixaVelocidade}) {
    t->CriarLocal({{"CODIGOESTATISTICO", TipoCampo::Inteiro},
                   {"DESCRICAO", TipoCampo::Texto, 120},
                   {"MINIMO", TipoCampo::Inteiro},
                   {"MAXIMO", TipoCampo::Inteiro},
                   {"TEMPO", TipoCampo::DataHora}});
    t->AdicionarIndice("idxCodigo", "CODIGOESTATISTICO;MINIMO");
  }
  cdsFaixaHorarioMov.CriarLocal({{"CODIGOESTATISTICO", TipoCampo::Inteiro},
                                 {"DESCRICAO", TipoCampo::Texto, 120},
                                 {"MINIMO", TipoCampo::DataHora},
                                 {"MAXIMO", TipoCampo::DataHora},
                                 {"TEMPO", TipoCampo::DataHora},
                                 {"POSICAO", TipoCampo::Inteiro}});
  // POSICAO comes before MINIMO so that the bands follow the report's start hour and not the
  // clock.
  cdsFaixaHorarioMov.AdicionarIndice("idxCodigo", "CODIGOESTATISTICO;POSICAO;MINIMO");
  cdsDescricao.CriarLocal(
      {{"DESCRICAO", TipoCampo::Texto, 250}, {"PK", TipoCampo::Inteiro}, {"CODIGO", TipoCampo::Inteiro}});
  cdsDescricao.AdicionarIndice("idxCodigo", "CODIGO");
  // One row per label and statistics row, while cdsDescricao holds each label once per vehicle
  // code.
  cdsMontaItens.CriarLocal({{"GERAL", TipoCampo::Texto, 250},
                            {"DATAHORA_INICIO", TipoCampo::DataHora},
                            {"DATAHORA_TERMINO", TipoCampo::DataHora},
                            {"PK", TipoCampo::Inteiro},
                            {"DESCRICAO", TipoCampo::Texto, 250},
                            {"CODIGO", TipoCampo::Inteiro},
                            {"ORDENACAO", TipoCampo::Decimal}});
  cdsMontaItens.AdicionarIndice("idxCodigo", "CODIGO;ORDENACAO");
}

// Every table Montar loads must be listed. This also switches their indexes off, which is why
// Montar sets them again after loading.
void TMontagemEstatisticoAVL::Esvaziar() {
  EsvaziarLocais({&cdsVeiculos, &cdsEstatisticos, &cdsEventos, &cdsExcessos, &cdsFaixaGiroMotor, &cdsFaixaVelocidade,
                  &cdsFaixaHorarioMov, &cdsDescricao, &cdsMontaItens});
}

// Returns whether at least one vehicle had a non-empty statistics list; if none had, the tables
// stay empty. The filter in escolhidos counts only in the by-events variant. aviso is called only
// when an ordering is asked, so it must be callable then.
bool TMontagemEstatisticoAVL::Montar(const sdb::ListaEstatisticos& resposta, TVarianteEstatisticoAVL variante,
                                     const std::set<std::string>& escolhidos, const std::string& ordenacao,
                                     const std::function<void(const std::string&)>& aviso) {
  // Must come before the batches are made, since it closes each table and creates it again.
  Esvaziar();
  const bool porEventos = variante == TVarianteEstatisticoAVL::SinteticoPorEventos;
  const auto& v = est::VarianteFrota();
  bool algum = false;
  TLote veiculos(cdsVeiculos), estatisticos(cdsEstatisticos), eventos(cdsEventos), excessosT(cdsExcessos),
      giro(cdsFaixaGiroMotor), velocidade(cdsFaixaVelocidade), horario(cdsFaixaHorarioMov), descricao(cdsDescricao),
      itens(cdsMontaItens);
  // The fields by number, looked up once for the whole answer.
  const size_t vPk = veiculos.Campo("PK"), vCodigo = veiculos.Campo("CODIGO"), vDescricao = veiculos.Campo("DESCRICAO"),
               vPlaca = veiculos.Campo("PLACA"), vInicio = veiculos.Campo("DATAHORA_INICIO"),
               vTermino = veiculos.Campo("DATAHORA_TERMINO");
  const size_t evCodigo = eventos.Campo("CODIGOESTATISTICO"), evPosicao = eventos.Campo("POSICAO"),
               evIdentificador = eventos.Campo("IDENTIFICADOR"), evTempo = eventos.Campo("TEMPOTOTAL"),
               evTotal = eventos.Campo("TOTAL"), evPk = eventos.Campo("PK");
  const size_t eCodigo = estatisticos.Campo("CODIGO"), eVeiculo = estatisticos.Campo("CODIGOVEICULO"),
               eFechamento = estatisticos.Campo("DATAFECHAMENTO"), eProcessado = estatisticos.Campo("PROCESSADO"),
               eVeiculoDescricao = estatisticos.Campo("VEICULO_DESCRICAO"),
               eParadoTrajeto = estatisticos.Campo("TEMPOTOTAL_PARADOTRAJETO"),
               ePeriodo = estatisticos.Campo("TEMPOTOTAL_PERIODO"), eTrajeto = estatisticos.Campo("TEMPOTOTAL_TRAJETO"),
               ePonderada = estatisticos.Campo("VELOCIDADEPONDERADA"), ePk = estatisticos.Campo("PK");
  std::array<size_t, kCamposLinha> eLinha;
  // Maps each position of the row being built to its field number in the table, so the row can be
  // copied in one loop.
  for (int i = 0; i < kCamposLinha; ++i) eLinha[i] = estatisticos.Campo(kNomesLinha[i]);
  // Event columns count from 1, so slot 0 is unused and the arrays are one longer.
  std::array<size_t, kColunasEventosAVL + 1> eColunaDescricao{}, eColunaValor{};
  for (int n = 1; n <= kColunasEventosAVL; ++n) {
    eColunaDescricao[n] = estatisticos.Campo("EVENTO_" + std::to_string(n) + "_DESCRICAO");
    eColunaValor[n] = estatisticos.Campo("EVENTO_" + std::to_string(n) + "_VALOR");
  }
  const size_t dCodigo = descricao.Campo("CODIGO"), dDescricao = descricao.Campo("DESCRICAO"),
               dPk = descricao.Campo("PK");
  const size_t iDescricao = itens.Campo("DESCRICAO"), iGeral = itens.Campo("GERAL"), iPk = itens.Campo("PK"),
               iCodigo = itens.Campo("CODIGO"), iInicio = itens.Campo("DATAHORA_INICIO"),
               iTermino = itens.Campo("DATAHORA_TERMINO"), iOrdenacao = itens.Campo("ORDENACAO");
  // The value -1 covers both no ordering and an unknown name; the test on ordenacao further down
  // tells them apart.
  const int campoOrdenacao = ordenacao.empty() ? -1 : CampoLinha(ordenacao);
  // Keyed by vehicle code, not by position in the answer, so a vehicle that comes twice gets each
  // label once, under the PK of the entry that first showed it.
  std::unordered_map<int32_t, TRotulosVeiculo> rotulos;
  for (int32_t p = 0; p < resposta.GetCount(); ++p) {
    const sdb::TEstatistico* ent = resposta.GetItems(p);
    // Entries without statistics add no row, but the others keep their position as PK: with data
    // in entries 0 and 2 the keys are 0 and 2.
    if (!ent || !ent->Estatisticos || ent->Estatisticos->GetCount() == 0) continue;
    algum = true;
    veiculos.Acrescentar();
    veiculos.DefinirNo(vPk, p);
    veiculos.DefinirNo(vCodigo, ent->CodigoVeiculo);
    veiculos.DefinirNo(vDescricao, Cortado(ent->Identificador + " - " + ent->Placa + " - " + ent->Veiculo, 150));
    veiculos.DefinirNo(vPlaca, Cortado(ent->Placa, 10));
    veiculos.DefinirNo(vInicio, ent->DataHoraInicio);
    veiculos.DefinirNo(vTermino, ent->DataHoraTermino);
    // Kept because the ordering value is known only after the vehicle's statistics have been read.
    const size_t linhaVeiculo = veiculos.Atual();
    TRotulosVeiculo& doVeiculo = rotulos[ent->CodigoVeiculo];
    // Numbering runs on over the statistics rows of the entry: if the first row's events take
    // columns 1 and 2, the next row starts at 3.
    int coluna = 1;
    // Stays empty when every statistics item is null, which leads to the ordering warning.
    std::optional<TLinha> ultima;
    for (int32_t k = 0; k < ent->Estatisticos->GetCount(); ++k) {
      const sdb::TEstatisticoDetalhes* d = ent->Estatisticos->GetItems(k);
      if (!d) continue;
      const int64_t codigo = d->Codigo;
      // Starts at zero, so a value the answer does not supply is written as 0 and not left null.
      TLinha l{};
      l[cGiroMotorMedio] = d->GiroMotorMedio;
      l[cVelocidadeMedia] = d->VelocidadeMedia;
      l[cKmTotal] = d->KmTotal;
      l[cHodometroTotal] = d->HodometroTotal;
      l[cVelocidadeMaxima] = d->VelocidadeMaxima;
      l[cTempoTotalMovimento] = d->TempoTotalMovimento;
      l[cNumeroFrenagem] = d->NumeroFrenagem;
      est::TEventosClassificados c = est::ClassificarEventos(d->Eventos.get(), v);
      l[cAnaliseFaixaVerde] = c.AnaliseFaixaVerde;
      l[cDentroFaixaVerde] = c.DentroFaixaVerde;
      if (c.TemFreioEstacionamento) l[cNumeroParking] = c.FreioEstacionamento;
      // Without an hour meter the engine-on time, the stopped time and the three percentages stay
      // 0.
      if (c.TemHorimetro) {
        const auto h = est::DividirHorimetro(c.MotorLigado, d->TempoTotalMovimento, 0, v);
        l[cTempoTotalMotorLigado] = c.MotorLigado;
        l[cTempoTotalParadoPeriodo] = h.ParadoPeriodo;
        l[cPercentualHorimetro] = h.PercentualHorimetro;
        l[cPercentualMovimento] = h.PercentualMovimento;
        l[cPercentualParado] = h.PercentualParado;
      }
      // The by-events variant keeps only the chosen sensors and excesses, in arrival order, and
      // names them in its event columns.
      std::vector<est::TExcesso> excessos;
      // Column number, abbreviation and total as text, held back until the statistics row exists.
      std::vector<std::tuple<int, std::string, std::string>> colunas;
      // Looks at the events as they arrived, before the choice: a row whose events were all left
      // out by the filter is not one without events.
      const bool semEventos = !d->Eventos || d->Eventos->GetCount() == 0;
      // Each entry says whether it is a sensor and gives its index in that kind's own list.
      for (const auto& [sensor, i] : c.Ordem) {
        const std::string& id = sensor ? c.Sensores[i].Identificador : c.Excessos[i].Identificador;
        if (porEventos && !est::EventoEscolhido(escolhidos, id)) continue;
        if (sensor) {
          const est::TSensor& s = c.Sensores[i];
          eventos.Acrescentar();
          eventos.DefinirNo(evCodigo, codigo);
          eventos.DefinirNo(evPosicao, s.Posicao);
          eventos.DefinirNo(evIdentificador, Cortado(s.Descricao, 120));
          eventos.DefinirNo(evTempo, s.TempoTotal);
          eventos.DefinirNo(evTotal, s.Total);
          eventos.DefinirNo(evPk, p);
        } else {
          // This filtered list feeds the score, the excess table and the analytic cells, so an
          // excess that was not chosen counts in none of them.
          excessos.push_back(c.Excessos[i]);
        }
        if (porEventos) {
          // Past the table's last column the further chosen events get none.
          if (coluna <= kColunasEventosAVL)
            colunas.emplace_back(coluna, sensor ? c.Sensores[i].Abreviatura : c.Excessos[i].Abreviatura,
                                 std::to_string(sensor ? c.Sensores[i].Total : c.Excessos[i].Total));
          // Counts on past the limit as well, which keeps all later events of the entry out of the
          // columns.
          ++coluna;
        }
      }
      // The blank entry gives a row without events its placeholder in the excess table and a cell
      // with count 0 in the analytic layout.
      if (semEventos) excessos.emplace_back();
      const double pfv = est::EficienciaMotorista(c.DentroFaixaVerde, c.AnaliseFaixaVerde);
      l[cPfv] = pfv;
      l[cPfo] = est::EficienciaOperacao(c.AnaliseFaixaVerde, d->KmTotal, c.MotorLigado);
      // Needs the driver efficiency and the finished list of excesses, placeholder included, so it
      // comes after both.
      l[cPontuacao] = est::Pontuar(excessos, c.AnaliseFaixaVerde, pfv, v);
      AcrescentarExcessos(excessosT, excessos, codigo, p);

      estatisticos.Acrescentar();
      estatisticos.DefinirNo(eCodigo, codigo);
      estatisticos.DefinirNo(eVeiculo, ent->CodigoVeiculo);
      estatisticos.DefinirNo(eFechamento, d->DataPeriodo);
      estatisticos.DefinirNo(eProcessado, d->Processado);
      // Filled in the by-events variant only; the plate stands in when the identifier is empty.
      if (porEventos)
        estatisticos.DefinirNo(eVeiculoDescricao,
                               Cortado(ent->Identificador.empty() ? ent->Placa : ent->Identificador, 100));
      estatisticos.DefinirNo(eParadoTrajeto, d->TempoTotalParadoTrajeto);
      estatisticos.DefinirNo(ePeriodo, d->TempoTotalPeriodo - est::kSexagesimoSegundo);
      estatisticos.DefinirNo(eTrajeto, d->TempoTotalTrajeto);
      estatisticos.DefinirNo(ePonderada, d->VelocidadeMediaPonderada);
      // The names in kNomesLinha decide where each value lands, so the order of the table's own
      // fields does not matter.
      for (int i = 0; i < kCamposLinha; ++i) estatisticos.DefinirNo(eLinha[i], l[i]);
      estatisticos.DefinirNo(ePk, p);
      for (auto& [n, abreviatura, total] : colunas) {
        estatisticos.DefinirNo(eColunaDescricao[n], Cortado(abreviatura, n <= 6 ? 100 : 20));
        // The total may be moved out because the list is not read again for this statistics row.
        estatisticos.DefinirNo(eColunaValor[n], std::move(total));
      }

      // Bands; the movement hours from the report's start hour first.
      AcrescentarFaixas(giro, d->FaixaGiroMotor.get(), codigo, std::nullopt, std::nullopt);
      // The two empty options leave out PK and POSICAO, fields that the engine and speed band
      // tables do not have.
      AcrescentarFaixas(velocidade, d->FaixaVelocidade.get(), codigo, std::nullopt, std::nullopt);
      // Passing the start makes the helper fill POSICAO, the second field of this table's index.
      AcrescentarFaixas(horario, d->FaixaHorarioMov.get(), codigo, std::nullopt, ent->DataHoraInicio);

      // The analytic layout: a label per row of the vehicle, a cell per row and day.
      auto celula = [&](std::string rotulo, std::string geral, bool novo) {
        // Cut to the width of the label and cell fields, before the text goes into either table.
        if (rotulo.size() > 250) rotulo.resize(250);
        if (geral.size() > 250) geral.resize(250);
        if (novo) {
          descricao.Acrescentar();
          descricao.DefinirNo(dCodigo, ent->CodigoVeiculo);
          // Copied here, because the cell below still needs the text and moves it.
          descricao.DefinirNo(dDescricao, rotulo);
          descricao.DefinirNo(dPk, p);
        }
        itens.Acrescentar();
        itens.DefinirNo(iDescricao, std::move(rotulo));
        itens.DefinirNo(iGeral, std::move(geral));
        itens.DefinirNo(iPk, p);
        itens.DefinirNo(iCodigo, ent->CodigoVeiculo);
        itens.DefinirNo(iInicio, ent->DataHoraInicio);
        itens.DefinirNo(iTermino, ent->DataHoraTermino);
        // Each cell carries the value of its own statistics row, whereas the vehicle row gets that
        // of the last one. Without a valid ordering the field is left unset.
        if (campoOrdenacao >= 0) itens.DefinirNo(iOrdenacao, l[static_cast<size_t>(campoOrdenacao)]);
      };
      // True the first time the vehicle shows the label. Asking also records it, so it must be
      // asked exactly once per cell.
      auto outro = [&](const std::string& rotulo) { return doVeiculo.outros.insert(ChaveRotulo(rotulo)).second; };
      for (size_t f = 0; f < std::size(kCamposAnaliticos); ++f) {
        // For f = 2, "Horímetro", the mask is 4: the first statistics row finds the bit clear and
        // writes the label, later rows write only their cell.
        const bool novo = !(doVeiculo.fixos & (1u << f));
        doVeiculo.fixos |= 1u << f;
        celula(kCamposAnaliticos[f].rotulo, Formatar(kCamposAnaliticos[f].formato, l[kCamposAnaliticos[f].campo]),
               novo);
      }
      for (const est::TSensor& s : c.Sensores) {
        // The same choice as for the event table, repeated because this loop reads the full sensor
        // list.
        if (porEventos && !est::EventoEscolhido(escolhidos, s.Identificador)) continue;
        std::string horimetro = s.Descricao + " - Horímetro Período";
        // Asked on its own line before the text is moved; inside the call the move could empty the
        // label first.
        const bool novoHorimetro = outro(horimetro);
        celula(std::move(horimetro), Formatar(TFormato::Duracao, s.TempoTotal), novoHorimetro);
        std::string vezes = s.Descricao + " - Nr de Vezes";
        const bool novoVezes = outro(vezes);
        celula(std::move(vezes), Formatar(TFormato::Vezes, s.Total), novoVezes);
      }
      for (const est::TExcesso& x : excessos) {
        // The ending differs from the sensors' "Nr de Vezes", so a sensor and an excess with the
        // same description keep separate labels.
        std::string vezes = x.Descricao + " - Nr Vezes";
        const bool novo = outro(vezes);
        celula(std::move(vezes), Formatar(TFormato::Vezes, x.Total), novo);
      }
      // Overwritten on each pass, so the last item that is not null remains.
      ultima = l;
    }
    // The vehicle's ordering value: the chosen field of its last statistics row.
    if (!ordenacao.empty()) {
      // A value that is not finite has no usable place in the order. The vehicle then keeps an
      // unset ORDENACAO and aviso is called once for it.
      if (ultima && campoOrdenacao >= 0 && std::isfinite((*ultima)[static_cast<size_t>(campoOrdenacao)]))
        veiculos.DefinirEm(linhaVeiculo, "ORDENACAO", (*ultima)[static_cast<size_t>(campoOrdenacao)]);
      else
        aviso("Não foi possível ordenar pelo campo selecionado");
    }
  }
  // Nothing reaches the tables before this point; each batch is loaded in one step while the
  // indexes are still off.
  for (TLote* l : {&veiculos, &estatisticos, &eventos, &excessosT, &giro, &velocidade, &horario, &descricao, &itens})
    l->Carregar();
  // Set after loading, as Esvaziar had switched it off. cdsEstatisticos has no index and keeps the
  // order of the answer.
  cdsVeiculos.DefinirIndice(ordenacao.empty() ? "idxCodigo" : "idxOrdenacao");
  for (tabelas::Tabela* t : {&cdsEventos, &cdsExcessos, &cdsFaixaGiroMotor, &cdsFaixaVelocidade, &cdsFaixaHorarioMov,
                             &cdsDescricao, &cdsMontaItens})
    t->DefinirIndice("idxCodigo");
  // Puts the table on the first vehicle of the index just chosen, so it must follow that choice.
  cdsVeiculos.Primeiro();
  return algum;
}

}  // namespace cliente
