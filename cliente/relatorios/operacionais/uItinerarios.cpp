/*
 * Builds the filter texts that choose itineraries, repeats a weekly itinerary's stops over its
 * dates, and turns records and counters into the texts that get printed. Contar is called stop by
 * stop to fill a TContagem; GerarResumo joins that with the itinerary and the chosen time source,
 * and AcrescentarResumo writes the result into a table made with CamposResumo. Apart from the
 * constant formats nothing is kept between calls, so all state lives in the caller's tables and
 * structs. Times are counted in days: the whole part is the date and the fraction is the time of
 * day, which the floor arithmetic relies on.
 */
#include "cliente/relatorios/operacionais/uItinerarios.h"

#include <algorithm>
#include <cmath>

#include "cliente/base/uCategoriasPedagio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/relatorios/operacionais/uPeriodoVisitas.h"
#include "cliente/relatorios/operacionais/uTextosVisitas.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente::itinerarios {

namespace {

// Codes joined as "3, 8, 12". An empty vector gives "", which would leave an empty IN list, so
// callers handle that case first or pass at least one value.
std::string Lista(const std::vector<int32_t>& v) {
  std::string r;
  for (const int32_t x : v) r += (r.empty() ? "" : ", ") + std::to_string(x);
  return r;
}

// A quoted literal to the second; "nn" stands for the minutes, as "mm" is the month.
std::string DataHoraFiltro(TDateTime t) {
  return tabelas::Citar(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", t));
}

std::string Numero(const char* formato, double v) { return plataforma::FormatFloat(formato, v, Formatos()); }

// Only a to z change case.
std::string MaiusculasAscii(std::string s) {
  // The bytes of accented letters fall outside this range and stay as they are: "Obrigatória"
  // becomes "OBRIGATóRIA".
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

const plataforma::ConfiguracaoFormatos& Formatos() {
  // Built on the first call and kept until the program ends, so the returned reference can be
  // held.
  static const plataforma::ConfiguracaoFormatos f = [] {
    plataforma::ConfiguracaoFormatos c;
    c.SeparadorDecimal = '.';
    c.SeparadorMilhar = ',';
    c.SeparadorData = '/';
    c.DataCurta = "dd/mm/yyyy";
    c.HoraLonga = "hh:nn:ss";
    return c;
  }();
  return f;
}

bool TVeiculosSelecionados::Contem(TVeiculoOperacao v) const {
  return std::find(itens_.begin(), itens_.end(), v) != itens_.end();
}

// A pair already present is ignored. A new one goes after the last pair of its operation: (7, op
// 2) added to (1, op 1), (5, op 2), (3, op 4) lands between the last two. MontarFiltroVeiculos
// needs this order, because it groups only neighbouring pairs.
void TVeiculosSelecionados::Adicionar(TVeiculoOperacao v) {
  if (Contem(v)) return;
  const auto pos =
      std::upper_bound(itens_.begin(), itens_.end(), v,
                       [](const TVeiculoOperacao& a, const TVeiculoOperacao& b) { return a.Operacao < b.Operacao; });
  itens_.insert(pos, v);
}

void TVeiculosSelecionados::Remover(TVeiculoOperacao v) { std::erase(itens_, v); }

std::string MontarFiltroVeiculos(const TVeiculosSelecionados& s) {
  std::string r;
  const auto& v = s.Itens();
  // The outer loop has no step of its own: the inner one moves i past a whole run of one
  // operation, and takes at least one pair each time. (1, op 1), (5, op 2), (7, op 2) gives
  // "(CODIGOVEICULO IN (1) AND CODIGOOPERACAO = 1) OR (CODIGOVEICULO IN (5, 7) AND CODIGOOPERACAO
  // = 2)".
  for (size_t i = 0; i < v.size();) {
    std::vector<int32_t> veiculos;
    const int32_t operacao = v[i].Operacao;
    for (; i < v.size() && v[i].Operacao == operacao; ++i) veiculos.push_back(v[i].Veiculo);
    r += (r.empty() ? "" : " OR ") + std::string("(CODIGOVEICULO IN (") + Lista(veiculos) +
         ") AND CODIGOOPERACAO = " + std::to_string(operacao) + ")";
  }
  return r;
}

std::vector<int> DiasDoPeriodo(TDateTime inicio, TDateTime fim) { return visitas::DiasDaSemana(inicio, fim); }

std::string MontarFiltroPeriodo(TDateTime inicio, TDateTime fim) {
  std::vector<int32_t> dias;
  for (const int d : DiasDoPeriodo(inicio, fim)) dias.push_back(d);
  // The outermost parentheses hold the OR together when FiltroItinerarios puts the vehicles'
  // condition before it with AND.
  return "((USAR_DIASSEMANA = 'T' AND DIA_SEMANA IN (" + Lista(dias) +
         ")) OR (USAR_DIASSEMANA = 'F' AND DATAHORA_INICIO >= " + DataHoraFiltro(inicio) +
         " AND DATAHORA_INICIO <= " + DataHoraFiltro(fim) + "))";
}

std::string FiltroItinerarios(const TVeiculosSelecionados& s, TDateTime inicio, TDateTime fim) {
  const std::string periodo = MontarFiltroPeriodo(inicio, fim);
  // With nothing selected the vehicles' text is empty and would leave "()" in the filter, so the
  // period stands alone and vehicles are not restricted.
  if (s.Vazio()) return periodo;
  // The vehicle groups are joined by OR, which binds weaker than AND; without these parentheses
  // the period would apply to the last group only.
  return "(" + MontarFiltroVeiculos(s) + ") AND " + periodo;
}

std::string MontarFiltroCodigos(const std::string& campo, const std::vector<int32_t>& codigos) {
  const std::string& c = tabelas::NomeCampoFiltro(campo);
  // No code passes nothing.
  if (codigos.empty()) return c + " IS NULL AND " + c + " IS NOT NULL";
  return c + " IN (" + Lista(codigos) + ")";
}

std::optional<TDateTime> PrimeiraDataDiaSemana(TDateTime dataInicial, TDateTime dataFinal, int diaSemana) {
  const double ini = std::floor(dataInicial), fim = std::floor(dataFinal);
  // A one-day period gives its day without looking at diaSemana, so the weekday is tested only
  // over longer periods.
  if (ini == fim) return ini;
  // Steps through midnights, so the result carries no time of day. An end before the start never
  // enters the loop and gives none.
  for (double d = ini; d <= fim; ++d)
    if (plataforma::DiaDaSemana(d) - 1 == diaSemana) return d;
  return std::nullopt;
}

std::vector<TDateTime> DatasSemanais(TDateTime dataInicial, TDateTime fim, int diaSemana) {
  std::vector<TDateTime> r;
  const auto primeira = PrimeiraDataDiaSemana(dataInicial, fim, diaSemana);
  if (!primeira) return r;
  // Each d is a midnight while fim keeps its hour, so the last day counts whatever that hour is: a
  // first date on the 3rd and an end on the 17th at 08:00 give the 3rd, 10th and 17th.
  for (double d = *primeira; d <= fim; d += 7) r.push_back(d);
  return r;
}

// The whole part comes from data and the fraction from instante: 45000.25 (06:00) placed on
// 45010.9 gives 45010.25, still 06:00.
TDateTime NaData(TDateTime instante, TDateTime data) { return std::floor(data) + (instante - std::floor(instante)); }

std::vector<tabelas::DefCampo> CamposCopiasParadas(const std::vector<tabelas::DefCampo>& paradas) {
  std::vector<tabelas::DefCampo> r;
  for (const auto& c : paradas) {
    if (c.Calculado || c.Nome == "SELECIONADO") continue;
    auto copia = c;
    // The same stop is copied once for each repetition, so its key value repeats and can no longer
    // identify a row.
    copia.Chave = false;
    r.push_back(std::move(copia));
  }
  r.push_back({.Nome = "Ordem", .Tipo = tabelas::TipoCampo::Inteiro});
  return r;
}

// Walks paradas with its own cursor and leaves it at the end, so a caller that needs the current
// row must position it again. Rows are added to copias without clearing it, which lets successive
// calls with a different ordem pile up the repetitions.
void PopularParadas(tabelas::Tabela& paradas, tabelas::Tabela& copias, int32_t ordem, std::optional<TDateTime> data) {
  // Each copy field's source column and whether it takes the date, looked up once.
  struct Coluna {
    std::string Nome;
    int Origem;
    bool NaData;
  };
  std::vector<Coluna> colunas;
  for (const auto& c : copias.Campos()) {
    if (c.Nome == "Ordem") continue;
    const int origem = paradas.IndiceCampo(c.Nome);
    // A copy field that the source lacks is left unset instead of failing.
    if (origem < 0) continue;
    colunas.push_back({c.Nome, origem, data && (c.Nome == "DATAHORA_CHEGADA" || c.Nome == "DATAHORA_SAIDA")});
  }
  for (paradas.Primeiro(); !paradas.Eof(); paradas.Proximo()) {
    copias.Acrescentar();
    for (const auto& c : colunas) {
      const auto& v = paradas.ValorCampo(c.Origem);
      // An empty arrival or departure is copied as empty; moving it to the date would turn it into
      // a real instant.
      if (c.NaData && !v.Nulo())
        copias.DefinirValor(c.Nome, NaData(v.ComoDecimal(), *data));
      else
        copias.DefinirValor(c.Nome, v);
    }
    copias.DefinirValor("Ordem", ordem);
    copias.Gravar();
  }
}

std::string TextoInstrucao(std::string instrucao) {
  static const std::string marca = "<div class=\"google_impnote\">";
  // Only the opening tag is replaced; what follows it, a closing tag included, stays in the text.
  if (const auto p = instrucao.find(marca); p != std::string::npos) instrucao.replace(p, marca.size(), " - ");
  return instrucao;
}

void Contar(TContagem& c, const TParada& p) {
  // Position -2 marks a stop outside the route; leaving here keeps its stay out of the times as
  // well as the counts.
  if (p.PosicaoRota == -2) return;
  // A rest stop stays one when the user moved it ("DD") or changed its stay ("DE").
  if (p.TipoPonto == "DN" || p.TipoPonto == "DD" || p.TipoPonto == "DE") {
    ++c.Descansos;
    c.TempoDescanso += p.Permanencia;
    return;
  }
  // Added before the stop is classified, so a mandatory passage contributes its stay even though
  // it counts as no place. The tests below go in order: a stop with both a customer and a
  // reference code counts as a customer.
  c.TempoAtendimento += p.Permanencia;
  // A place of neither a customer nor a reference point is stored with no reference (read as 0),
  // not -1: it is a locality, as the planner's own summary counts it.
  if (p.CodigoCliente > 0)
    ++c.Clientes;
  else if (p.CodigoReferencia > 0)
    ++c.Referencias;
  else if (p.Descricao != MaiusculasAscii("Passagem Obrigatória"))
    ++c.Localidades;
}

std::string TextoCategoria(int32_t categoria) {
  // Categories start at 1 and the array at 0, so category 1 reads entry 0; the check keeps the
  // index inside the array.
  if (categoria < 1 || categoria > static_cast<int32_t>(kQuantidadeCategoriasPedagio)) return "";
  return kCategoriasPedagio[categoria - 1];
}

// Must follow the same rule for "R" as TempoTotalDaFonte, or the name printed would not match the
// time beside it.
std::string NomeFonte(TFonteTempo fonte, const std::string& tipoItinerario) {
  switch (fonte) {
    case TFonteTempo::Calibrador: return "Calibrador";
    case TFonteTempo::Simulador: return "Simulador";
    case TFonteTempo::Google: return tipoItinerario == "R" ? "Calibrador" : "Google";
  }
  return "";
}

double TempoTotalDaFonte(TFonteTempo fonte, const TItinerario& it) {
  switch (fonte) {
    case TFonteTempo::Simulador: return it.TempoTotalSimulado;
    case TFonteTempo::Google: return it.TipoItinerario == "R" ? it.TempoTotalCalibrador : it.TempoTotal;
    case TFonteTempo::Calibrador: return it.TempoTotalCalibrador;
  }
  // Reached only by a value outside the enumerators.
  return 0;
}

std::string TextoHora(TDateTime t) { return web::TAreasCorrecaoGoogle::FormatarHora(t); }
std::string TextoDuracao(double dias) { return web::TAreasCorrecaoGoogle::FormatarDuracao(dias); }

// c must already hold the counts of the itinerary's stops, since the moving time is what remains
// of the total after their stays.
TResumo GerarResumo(const TItinerario& it, const TContagem& c, TFonteTempo fonte, int32_t ordem, TDateTime data) {
  TResumo r;
  r.Itinerario = it.Codigo;
  r.Ordem = ordem;
  r.DataItinerario = plataforma::FormatDateTime("dd/mm/yyyy", data, Formatos());
  r.NomeItinerario = it.NomeItinerario + " - " + NomeFonte(fonte, it.TipoItinerario);
  r.NomeVeiculo = it.Identificador + " - " + it.NomeVeiculo;
  r.NomeOperacao = it.NomeOperacao;
  r.Categoria = TextoCategoria(it.Categoria);
  r.PrecoComustivel = Numero("R$ 0.00", it.PrecoCombustivel);
  r.ConsumoMedio = Numero("0.0 Km/L", it.ConsumoMedio);
  r.DistanciaTotal = Numero("0.00 Km", it.DistanciaTotal);
  r.CustoTotal = Numero("R$ 0.00", it.CustoTotal);
  r.PedagioNumero = std::to_string(it.NumeroPedagios);
  r.PedagioValor = Numero("R$ 0.00", it.CustoPedagio);
  r.CombustivelConsumo = Numero("0.00 L", it.ConsumoCombustivel);
  r.CombustivelValor = Numero("R$ 0.00", it.CustoCombustivel);
  const double total = TempoTotalDaFonte(fonte, it);
  // All in days: a total of 0.5 (12 h) with 0.125 of service and 0.125 of rest leaves 0.25, six
  // hours moving.
  const double movimento = total - (c.TempoAtendimento + c.TempoDescanso);
  // A zero simulated total means there is no simulation; computing on it would print a moving time
  // of minus the stays.
  if (fonte == TFonteTempo::Simulador && it.TempoTotalSimulado == 0) {
    r.TempoTotal = r.TempoMovimento = r.VelocidadeMedia = "Não Simulado";
  } else {
    r.TempoTotal = TextoDuracao(total);
    r.TempoMovimento = TextoDuracao(movimento);
    // Only the simulator prints a speed figure; the other sources print a label naming the kind of
    // average.
    if (fonte == TFonteTempo::Simulador)
      r.VelocidadeMedia = std::to_string(it.VelocidadeMedia) + " Km/H";
    else if (fonte == TFonteTempo::Google && it.TipoItinerario != "R")
      r.VelocidadeMedia = "Velocidade Média Urbana";
    else
      r.VelocidadeMedia = "Velocidade Média Calibrador";
  }
  // Rests and mandatory passages are left out of this sum; rests have their own count below.
  r.ParadaEntregaColeta = std::to_string(c.Clientes + c.Referencias + c.Localidades);
  r.ParadaClientes = std::to_string(c.Clientes);
  r.ParadasReferencias = std::to_string(c.Referencias);
  r.NrLocalidades = std::to_string(c.Localidades);
  r.ParadasDescanso = std::to_string(c.Descansos);
  r.TempoParado = TextoDuracao(c.TempoDescanso + c.TempoAtendimento);
  r.TempoEntregaColeta = TextoDuracao(c.TempoAtendimento);
  r.tempoDescanso = TextoDuracao(c.TempoDescanso);
  return r;
}

namespace {

// Each text field of a summary row with its width.
struct TCampoResumo {
  const char* Nome;
  int32_t Tamanho;
  std::string TResumo::*Membro;
};
// Drives both the table's columns and the filling of each row, so a text listed here is created
// and stored with no other change, and one left out is not stored. Tamanho is both the column
// width and the cut length.
const TCampoResumo kCamposResumo[] = {
    {"DataItinerario", 10, &TResumo::DataItinerario},
    {"NomeItinerario", 40, &TResumo::NomeItinerario},
    {"NomeVeiculo", 30, &TResumo::NomeVeiculo},
    {"NomeOperacao", 30, &TResumo::NomeOperacao},
    {"Categoria", 150, &TResumo::Categoria},
    {"VelocidadeMedia", 30, &TResumo::VelocidadeMedia},
    {"PrecoComustivel", 20, &TResumo::PrecoComustivel},
    {"ConsumoMedio", 20, &TResumo::ConsumoMedio},
    {"DistanciaTotal", 20, &TResumo::DistanciaTotal},
    {"CustoTotal", 20, &TResumo::CustoTotal},
    {"TempoTotal", 20, &TResumo::TempoTotal},
    {"TempoMovimento", 20, &TResumo::TempoMovimento},
    {"ParadaEntregaColeta", 20, &TResumo::ParadaEntregaColeta},
    {"ParadaClientes", 20, &TResumo::ParadaClientes},
    {"ParadasReferencias", 20, &TResumo::ParadasReferencias},
    {"NrLocalidades", 20, &TResumo::NrLocalidades},
    {"ParadasDescanso", 20, &TResumo::ParadasDescanso},
    {"TempoParado", 20, &TResumo::TempoParado},
    {"TempoEntregaColeta", 20, &TResumo::TempoEntregaColeta},
    {"tempoDescanso", 20, &TResumo::tempoDescanso},
    {"PedagioNumero", 20, &TResumo::PedagioNumero},
    {"PedagioValor", 20, &TResumo::PedagioValor},
    {"CombustivelConsumo", 20, &TResumo::CombustivelConsumo},
    {"CombustivelValor", 20, &TResumo::CombustivelValor},
};

}  // namespace

std::vector<tabelas::DefCampo> CamposResumo() {
  // The two integers are outside kCamposResumo, which holds text members only; AcrescentarResumo
  // sets them separately.
  std::vector<tabelas::DefCampo> r = {{.Nome = "Itinerario", .Tipo = tabelas::TipoCampo::Inteiro},
                                      {.Nome = "Ordem", .Tipo = tabelas::TipoCampo::Inteiro}};
  for (const auto& c : kCamposResumo)
    r.push_back({.Nome = c.Nome, .Tipo = tabelas::TipoCampo::Texto, .Tamanho = c.Tamanho});
  return r;
}

void AcrescentarResumo(tabelas::Tabela& resumos, const TResumo& r) {
  resumos.Acrescentar();
  resumos.DefinirValor("Itinerario", r.Itinerario);
  resumos.DefinirValor("Ordem", r.Ordem);
  // Texts longer than their field are cut to it (whole characters).
  for (const auto& c : kCamposResumo) resumos.DefinirValor(c.Nome, visitas::Cortado(r.*(c.Membro), c.Tamanho));
  resumos.Gravar();
}

std::string TextoDescricao(const TParadaImpressa& p) {
  std::string r = p.Descricao;
  if (!p.ChaveEstrangeira.empty()) r += " - " + p.ChaveEstrangeira;
  return r + std::string(6, ' ') + p.Endereco + std::string(7, ' ') + p.CidadeEstado;
}

std::string TextoJanela(const TParadaImpressa& p) {
  // Only the time of day is compared, so a window dated on some day but at midnight on both ends
  // counts as no window. Midnight on one end alone still prints.
  const auto hora = [](TDateTime t) { return t - std::floor(t); };
  if (hora(p.JanelaInicio) == 0 && hora(p.JanelaTermino) == 0) return "";
  return TextoHora(hora(p.JanelaInicio)) + "   até   " + TextoHora(hora(p.JanelaTermino));
}

std::string TextoInstante(TDateTime t) {
  // Zero is the value of an instant that was not set.
  if (t == 0) return "";
  return plataforma::FormatDateTime("dd/mm - hh\"h\"nn\"m\"", t, Formatos());
}

std::string TextoPermanencia(const TParadaImpressa& p) { return p.Permanencia == 0 ? "" : TextoHora(p.Permanencia); }

std::string TextoIntervalo(const TParadaImpressa& p, const TParadaImpressa& anterior) {
  if (p.Posicao == 0) return "";
  // Accumulated time excludes the stop's own stay, so the previous stay is taken off to leave
  // travel alone: 0.25 before with a stay of 0.125, and 0.5 here, give 0.125, three hours.
  // Distances of 30 and 42.5 give "12.50 Km em ". At position 0 anterior is not read.
  return Numero("0.00 Km em ", p.DistanciaAcumulada - anterior.DistanciaAcumulada) +
         TextoDuracao(p.TempoAcumulado - anterior.TempoAcumulado - anterior.Permanencia);
}

std::string TextoDistanciaAcumulada(const TParadaImpressa& p) {
  return p.DistanciaAcumulada == 0 ? "" : Numero("0.00 Km", p.DistanciaAcumulada);
}

std::string TextoTempoAcumulado(const TParadaImpressa& p) {
  // The test is on the accumulated time alone, so a stop at zero prints nothing even if it has a
  // stay. Otherwise the stay is added, giving the time up to the departure.
  if (p.TempoAcumulado == 0) return "";
  return TextoDuracao(p.TempoAcumulado + p.Permanencia);
}

TOpcoesRelatorio OpcoesLidas(TOpcoesRelatorio salvas) {
  // Applies to saved options only; boxes all cleared at print time are refused by
  // VerificarImpressao.
  if (!salvas.Itinerario && !salvas.Resumo && !salvas.Instrucoes) salvas.Itinerario = salvas.Resumo = true;
  return salvas;
}

std::string VerificarHora(const std::string& hora) {
  return relatorios::LerHora(hora) ? "" : "Hora está em formato inválido";
}

TPeriodo ValidarPeriodos(const std::string& dataInicial, const std::string& horaInicial, const std::string& dataFinal,
                         const std::string& horaFinal) {
  TPeriodo p;
  const auto di = relatorios::LerData(dataInicial), df = relatorios::LerData(dataFinal);
  const auto hi = relatorios::LerHora(horaInicial), hf = relatorios::LerHora(horaFinal);
  // Leaves Valido false and Mensagem empty, which VerificarImpressao passes on as a silent
  // refusal.
  if (!di || !df || !hi || !hf) return p;
  p.Inicio = *di + *hi;
  p.Fim = *df + *hf;
  // Equal ends are accepted. When the order is wrong, Inicio and Fim stay filled, so Valido must
  // be checked before using them.
  if (p.Inicio > p.Fim) {
    p.Mensagem = "Período Inicial não pode ser maior que o Período Final!";
    return p;
  }
  p.Valido = true;
  return p;
}

std::string VerificarImpressao(const TPedidoImpressao& p, bool& imprime) {
  // Set first so that each early return refuses. Callers must read imprime and not the text,
  // because an unreadable period also returns "".
  imprime = false;
  if (!p.VeiculoMarcado) return "Selecione pelo menos um veículo para visualizar o relatório";
  if (!p.Periodo.Valido) return p.Periodo.Mensagem;
  if (p.ItinerariosListados == 0) return "Escolha pelo menos um itinerário para imprimir.";
  if (!p.Opcoes.Itinerario && !p.Opcoes.Resumo && !p.Opcoes.Instrucoes)
    return "Escolha pelo menos uma das opções entre \"Itinerário\", \"Resumo\" e \"Instruções\".";
  // The same message as for an empty list, but tested after the options: with itineraries listed,
  // none marked and no option on, the options' message is the one shown.
  if (p.ItinerariosMarcados == 0) return "Escolha pelo menos um itinerário para imprimir.";
  imprime = true;
  return "";
}

}  // namespace cliente::itinerarios
