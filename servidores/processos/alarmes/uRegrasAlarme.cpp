/*
 * Turns loaded alarm configurations into yes-or-no verdicts and keeps, per vehicle, the values
 * that later verdicts compare with. A configuration derives its summary flags once at
 * construction; its Validar methods then combine the stored flags with what the caller measured.
 * Vehicle state lives in vectors indexed by configuration code, written through Guardar and read
 * through Ler, so both must agree on what an empty slot means. The free functions convert between
 * day-based times, seconds, milliseconds and metres. There is no locking here, so callers that
 * share a vehicle must order their own access.
 */
#include "servidores/processos/alarmes/uRegrasAlarme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace processos::regras {

namespace {

double HoraDoDia(TDateTime t) {
  double h = t - std::floor(t);
  // Whole milliseconds, so that 08:00 read from a TIME column equals 08:00 from a TIMESTAMP.
  return std::round(h * plataforma::kMsPorDia) / plataforma::kMsPorDia;
}

// Grows the vector on demand: storing code 7 in an empty one makes eight slots. The skipped slots
// get T's default (false, 0 or an empty point), the same values the getters pass to Ler as absent,
// so a gap and a missing code read alike. A negative code stores nothing.
template <class T>
void Guardar(std::vector<T>& v, int32_t codigo, const T& valor) {
  if (codigo < 0) return;
  if (static_cast<size_t>(codigo) >= v.size()) v.resize(static_cast<size_t>(codigo) + 1);
  v[static_cast<size_t>(codigo)] = valor;
}

// Returns by value because a std::vector<bool> has no real bool to refer to.
template <class T>
T Ler(const std::vector<T>& v, int32_t codigo, T ausente) {
  if (codigo < 0 || static_cast<size_t>(codigo) >= v.size()) return ausente;
  return v[static_cast<size_t>(codigo)];
}

}  // namespace

TTipoEntidade ClassificarEntidade(int32_t categoria, int32_t subCategoria, int32_t tipo, int32_t subTipo,
                                  int32_t valor) {
  if (categoria == 0 && subCategoria == 0)
    return valor == 0 ? TTipoEntidade::QualquerReferencia : TTipoEntidade::ReferenciaTipo;
  // The subtype counts only when tipo is 1: (0, 1, 1, 2) is ReferenciaItinerario, while tipo 2
  // gives Nenhuma. Here valor plays no part.
  if (categoria == 0 && subCategoria == 1) {
    if (tipo == 0) return TTipoEntidade::ReferenciaFixa;
    if (tipo == 1 && subTipo == 0) return TTipoEntidade::ReferenciaColaborador;
    if (tipo == 1 && subTipo == 1) return TTipoEntidade::ReferenciaEncontro;
    if (tipo == 1 && subTipo == 2) return TTipoEntidade::ReferenciaItinerario;
    return TTipoEntidade::Nenhuma;
  }
  if (categoria == 1 && subCategoria == 0) return TTipoEntidade::SetorAtivo;
  if (categoria == 1 && subCategoria == 1)
    return valor == 0 ? TTipoEntidade::QualquerCerca : TTipoEntidade::CercaEspecifica;
  return TTipoEntidade::Nenhuma;
}

TPeriodo::TPeriodo(TDateTime inicio, TDateTime fim, const std::array<bool, 7>& diasSemana)
    : fInicio(HoraDoDia(inicio)), fFim(HoraDoDia(fim)), fDiasSemana(diasSemana) {}

// Both ends are inclusive, to the millisecond. The range check on the weekday must come first,
// since it guards the array index.
bool TPeriodo::DentroPeriodo(TDateTime hora, int diaSemana) const {
  if (diaSemana < 1 || diaSemana > 7 || !fDiasSemana[static_cast<size_t>(diaSemana - 1)]) return false;
  const double h = HoraDoDia(hora);
  if (fFim >= fInicio) return fInicio <= h && h <= fFim;
  // For 22:00 to 06:00, 23:00 passes the first test, 05:00 the second, and 12:00 neither. With
  // only Monday marked, Monday 05:00 is inside and Tuesday 05:00 is not.
  return h >= fInicio || h <= fFim;
}

// One matching period is enough; a schedule without periods is never inside.
bool TConfigHorario::DentroHorario(TDateTime dataHora) const {
  const int dia = plataforma::DiaDaSemana(dataHora);
  return std::any_of(fPeriodos.begin(), fPeriodos.end(),
                     [&](const TPeriodo& p) { return p.DentroPeriodo(dataHora, dia); });
}

// The flags are read from fDados because the parameter has already been moved from. They stay
// valid since fDados is only exposed as const. Schedule, entities and relation rows are filled in
// later and do not influence them.
TConfigAlarme::TConfigAlarme(TDadosConfigAlarme dados) : fDados(std::move(dados)) {
  const auto& d = fDados;
  fPossuiRegrasEntidade = d.EntidadeDentro || d.EntidadeFora || d.EntidadeEntrando || d.EntidadeSaindo;
  fPossuiRegrasDistancia = d.DistanciaCalculada || d.DistanciaFixa;
  fPossuiRegrasTempo = d.TempoSLA || d.TempoFixo;
  fPossuiRegrasLimite = d.LimiteSLA || d.LimiteFixo;
  fPossuiRegrasHorario = d.DentroHorario || d.ForaHorario;
  fPossuiRegrasItinerario = d.ItinerarioTipo >= 1 && d.ItinerarioValor >= 1;
  // A compliance type has no flag of its own but still counts as a rule.
  fNaoPossuiRegras = !(fPossuiRegrasEntidade || fPossuiRegrasDistancia || fPossuiRegrasTempo || fPossuiRegrasLimite ||
                       fPossuiRegrasHorario || fPossuiRegrasItinerario || d.Cumprimento > 0);
}

bool TConfigAlarme::RegraPeriodico() const {
  return fDados.InstanciaExecucao == "S" && fDados.OrigemEvento == "PER" && fDados.Cumprimento == 0;
}

// Any one enabled condition suffices. With EntidadeFora and EntidadeEntrando set, a vehicle that
// is inside and has just entered is valid through the second.
bool TConfigAlarme::ValidarRegrasEntidade(bool dentro, bool entrando, bool saindo) const {
  return (dentro && fDados.EntidadeDentro) || (!dentro && fDados.EntidadeFora) ||
         (entrando && fDados.EntidadeEntrando) || (saindo && fDados.EntidadeSaindo);
}

bool TConfigAlarme::ValidarRegrasDistancia(int64_t percorrida, int64_t limite) const {
  return fDados.DistanciaMaior ? percorrida > limite : percorrida < limite;
}

bool TConfigAlarme::ValidarRegrasTempo(TDateTime transcorrido, TDateTime aceitavel) const {
  return fDados.TempoMaior ? transcorrido > aceitavel : transcorrido < aceitavel;
}

// With both flags set every time is valid; with neither, none is.
bool TConfigAlarme::ValidarRegrasHorario(bool dentroHorario) const {
  return (dentroHorario && fDados.DentroHorario) || (!dentroHorario && fDados.ForaHorario);
}

bool TConfigAlarme::ValidarRegrasLimite(int32_t codigoConfiguracao) const {
  return std::any_of(fEventosRelacao.begin(), fEventosRelacao.end(),
                     [&](const TEventoRelacao& r) { return r.CodigoValor == codigoConfiguracao; });
}

// Row order matters, as the first match decides. An origin other than MAC, MC2 or TER gives
// nullopt whatever the rows hold, which differs from a matching row whose Regra is empty.
std::optional<std::string> TConfigAlarme::VerificarEventoRelacao(int32_t codigoValorValido, int32_t codigoCampo,
                                                                 int32_t codigoFuncao, int32_t codigoTR) const {
  const std::string& origem = fDados.OrigemEvento;
  for (const auto& r : fEventosRelacao) {
    const bool macro =
        (origem == "MAC" || origem == "MC2") &&
        (r.CodigoValor == codigoValorValido || r.CodigoCampo == codigoCampo || r.CodigoFuncao == codigoFuncao);
    const bool terminal = origem == "TER" && r.CodigoTR == codigoTR;
    if (macro || terminal) return r.Regra;
  }
  return std::nullopt;
}

TVeiculoRegra::TVeiculoRegra(TDados dados, double latitude, double longitude, TDateTime dataHora)
    : fDados(std::move(dados)) {
  AtualizarPosicao(latitude, longitude, dataHora);
  AtualizarPosicaoPeriodico(latitude, longitude, dataHora);
}

void TVeiculoRegra::AtualizarPosicao(double lat, double lng, TDateTime dataHora) {
  fPosicao.Lat = lat;
  fPosicao.Lng = lng;
  fPosicao.DataHora = dataHora;
}

void TVeiculoRegra::AtualizarPosicaoPeriodico(double lat, double lng, TDateTime dataHora) {
  fPosicaoPeriodico.Lat = lat;
  fPosicaoPeriodico.Lng = lng;
  fPosicaoPeriodico.DataHora = dataHora;
}

void TVeiculoRegra::IniciarStatus(int32_t codigo, bool valor) { Guardar(fStatusAlarme, codigo, valor); }

// The old value must be read before the store. A code never stored reads as false, so a first true
// counts as a change and a first false does not.
bool TVeiculoRegra::AlterouStatus(int32_t codigo, bool valor) {
  const bool anterior = GetStatus(codigo);
  Guardar(fStatusAlarme, codigo, valor);
  return anterior != valor;
}

bool TVeiculoRegra::GetStatus(int32_t codigo) const { return Ler(fStatusAlarme, codigo, false); }

void TVeiculoRegra::IniciarStatusEntidade(int32_t codigo, bool valor) { Guardar(fStatusEntidade, codigo, valor); }

bool TVeiculoRegra::AlterouStatusEntidade(int32_t codigo, bool valor) {
  const bool anterior = GetStatusEntidade(codigo);
  Guardar(fStatusEntidade, codigo, valor);
  return anterior != valor;
}

bool TVeiculoRegra::GetStatusEntidade(int32_t codigo) const { return Ler(fStatusEntidade, codigo, false); }

TDateTime TVeiculoRegra::GetOcorrenciaEvento(int32_t codigo) const { return Ler(fOcorrenciaEvento, codigo, 0.0); }

void TVeiculoRegra::SetOcorrenciaEvento(int32_t codigo, TDateTime dataHora) {
  Guardar(fOcorrenciaEvento, codigo, dataHora);
}

// Dates are only ever lowered; slots still at 0 stay 0 for any positive date.
void TVeiculoRegra::AtualizarDataHoraOcorrencias(TDateTime data) {
  for (auto& o : fOcorrenciaEvento)
    if (o > data) o = data;
}

void TVeiculoRegra::AdicionarEventoDistancia(int32_t codigo, const GLatLng& evento) {
  Guardar(fEventosDistancia, codigo, evento);
}

void TVeiculoRegra::AdicionarEventoTempo(int32_t codigo, const GLatLng& evento) {
  Guardar(fEventosTempo, codigo, evento);
}

GLatLng TVeiculoRegra::GetEventoDistancia(int32_t codigo) const { return Ler(fEventosDistancia, codigo, GLatLng{}); }

GLatLng TVeiculoRegra::GetEventoTempo(int32_t codigo) const { return Ler(fEventosTempo, codigo, GLatLng{}); }

// The factor applies to the whole distance, so the result drops at a band edge: 999 m gives 1998,
// but 1000 m gives 1800.
double CalcularDistanciaEspacial(const GLatLng& origem, const GLatLng& destino) {
  const double d = static_cast<double>(DistanciaLatLng(origem, destino));
  if (d < 1000) return d * 2;
  if (d < 2000) return d * 1.8;
  if (d < 3000) return d * 1.6;
  return d * 1.4;
}

std::optional<double> DistanciaDaResposta(std::string_view resposta) {
  static constexpr std::string_view kMarcador = "distance:\"";
  const size_t p = resposta.find(kMarcador);
  if (p == std::string_view::npos) return std::nullopt;
  // The unit is sought only in the 20 characters after the marker, so a later "km" in the answer
  // cannot change it.
  const std::string_view trecho = resposta.substr(p + kMarcador.size(), 20);
  const bool km = trecho.find("km") != std::string_view::npos;
  std::string numero(trecho.substr(0, trecho.find(' ')));
  // strtod in the C locale expects a point: "1,2" becomes "1.2", and with km the result is 1200.
  std::replace(numero.begin(), numero.end(), ',', '.');
  char* fim = nullptr;
  const double v = std::strtod(numero.c_str(), &fim);
  if (fim == numero.c_str()) return std::nullopt;
  return km ? v * 1000 : v;
}

// Half a day gives 43200. Zero and negative spans return 0 before the cast, because converting a
// negative double to unsigned is undefined.
uint32_t TempoSegundos(TDateTime tempo) {
  const double s = std::round(tempo * 86400.0);
  return s <= 0 ? 0u : static_cast<uint32_t>(s);
}

// 0 marks an entry that has no date yet. Adding 10:00:00 stores 09:59:59, a later 09:30:00
// replaces it with 09:29:59, and 11:00:00 then changes nothing.
void TListaMenorData::AdicionarValor(int32_t codigoVeiculo, TDateTime dataHora) {
  auto [it, novo] = fLista.try_emplace(GetChave(codigoVeiculo), codigoVeiculo, 0.0);
  TDateTime& menor = it->second.second;
  if (menor == 0 || dataHora < menor) menor = dataHora - 1.0 / 86400;
}

// Zero padding makes text order equal numeric order for codes 0 to 99999: 42 becomes "00042".
// Larger codes sort as text, so "100000" comes before "99999".
std::string TListaMenorData::GetChave(int32_t codigoVeiculo) {
  char b[16];
  std::snprintf(b, sizeof b, "%.5d", codigoVeiculo);
  return b;
}

std::vector<std::pair<int32_t, TDateTime>> TListaMenorData::Itens() const {
  std::vector<std::pair<int32_t, TDateTime>> r;
  for (const auto& [chave, item] : fLista) r.push_back(item);
  return r;
}

bool DentroDoLimite(TDateTime inicio, TDateTime evento, TDateTime limite) {
  // Whole milliseconds first, so that a time read back from the database does not lose a second.
  const double ms = std::round(std::fabs(evento - inicio) * plataforma::kMsPorDia);
  // The elapsed part is cut to whole seconds, so with a limit of 600 s an event after 600.9 s
  // still counts and one after 601 s does not.
  return static_cast<uint64_t>(ms / 1000.0) <= TempoSegundos(limite);
}

// The clamp comes before the cast, or a negative number would become a huge period. 24 hours give
// 86400000; up to 1193 hours fit in 32 bits.
uint32_t DeltaReinicializacaoMs(int horas) { return static_cast<uint32_t>(std::max(horas, 0)) * 3600000u; }

}  // namespace processos::regras
