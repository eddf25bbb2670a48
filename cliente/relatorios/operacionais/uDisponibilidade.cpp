/*
 * Checks the request for the idleness report and prepares the values and texts that go with it.
 * Verificar stops at the first problem, giving its message and the field concerned; otherwise it
 * returns the period and the minimum time in seconds, converted by SegundosMinimos. AplicarTodas
 * keeps a check list consistent with its first item, and CodigosMarcados turns such a list into
 * comma-separated codes. Nothing is stored here: the one state carried between calls is the flag
 * the caller hands to AplicarTodas.
 */
#include "cliente/relatorios/operacionais/uDisponibilidade.h"

#include <cctype>
#include <cmath>

#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/relatorios/operacionais/uTextosVisitas.h"
#include "cliente/relatorios/operacionais/uVerificacaoPeriodo.h"

namespace cliente::disponibilidade {

namespace {

// Underscores count as blanks along with spaces. The result is a view into the caller's text and
// must not outlive it.
std::string_view Aparado(std::string_view s) {
  const auto branco = [](char c) { return c == ' ' || c == '_'; };
  while (!s.empty() && branco(s.front())) s.remove_prefix(1);
  while (!s.empty() && branco(s.back())) s.remove_suffix(1);
  return s;
}

// Every digit position of "9999:99" filled.
bool Completo(std::string_view s) {
  // The length is also tested untrimmed, because the positions read below are those of the raw
  // text.
  if (Aparado(s).size() <= 6 || s.size() != 7 || s[4] != ':') return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (i != 4 && !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Lower case, the accented capitals of Portuguese (UTF-8 "À" to "Þ" but "×") included.
std::string Minusculas(std::string s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 'A' && c <= 'Z') {
      s[i] = static_cast<char>(c - 'A' + 'a');
    } else if (c == 0xC3 && i + 1 < s.size()) {
      const auto d = static_cast<unsigned char>(s[i + 1]);
      // In UTF-8 these capitals sit 0x20 below their small letters in the second byte: "Ç" is C3
      // 87 and "ç" C3 A7. The excluded 0x97 is the multiplication sign.
      if (d >= 0x80 && d <= 0x9E && d != 0x97) s[i + 1] = static_cast<char>(d + 0x20);
      ++i;
    }
  }
  return s;
}

}  // namespace

// Whole days are split off because LerHora reads a time of day. "0030:15" becomes 1 day and
// "6:15", padded to "06:15": 22500 s plus 86400 s gives 108900.
std::optional<int64_t> SegundosMinimos(std::string_view texto) {
  if (texto == "0000:00") return 0;
  if (!Completo(texto)) return std::nullopt;
  const int horas = std::stoi(std::string(texto.substr(0, 4)));
  int64_t dias = 0;
  std::string hora(texto);
  if (horas >= 24) {
    dias = horas / 24;
    hora = std::to_string(horas % 24) + std::string(texto.substr(4));
  } else {
    hora = std::to_string(horas) + std::string(texto.substr(4));
  }
  if (hora.size() < 5) hora.insert(0, "0");
  const auto t = relatorios::LerHora(hora);
  if (!t) return std::nullopt;
  // The time is a fraction of a day, seldom exact in binary, so it is rounded; truncating could
  // lose a second.
  const int64_t segundos = std::llround(*t * 86400);
  return segundos + dias * 86400;
}

// The order of the checks decides which message appears when several fields are wrong.
TVerificacao Verificar(const TPedido& p) {
  TVerificacao v;
  const auto falha = [&](const char* mensagem, const char* campo) {
    v.Mensagem = mensagem;
    v.Campo = campo;
    return v;
  };
  if (!Completo(p.TempoMinimo)) return falha("O Tempo total trabalhado (mínimo) está incompleto.", "EdtHoraTrabMin");
  if (!p.AlgumMarcado)
    return p.PorOperacao ? falha("Selecione a Operação", "ChkCmbBxOperacoes")
                         : falha("Selecione o Grupo de Controle", "ChkCmbBxGrupodeControle");
  // The hours must be whole ("hh:nn") before they are read.
  if (p.NoDia) {
    if (Aparado(p.HoraInicio).size() != 5) return falha("Hora está em formato inválido", "EdtHoraInicioVisita");
    if (Aparado(p.HoraFim).size() != 5) return falha("Hora está em formato inválido", "EdtHoraTerminoVisita");
  } else {
    if (Aparado(p.HoraInicial).size() != 5) return falha("Hora está em formato inválido", "EdtHoraInicial");
    if (Aparado(p.HoraFinal).size() != 5) return falha("Hora está em formato inválido", "EdtHoraFinal");
  }
  const auto periodo = p.NoDia ? periodos::VerificarDia(p.Dia, p.HoraInicio, p.HoraFim, true)
                               : periodos::VerificarFaixa(p.DataInicial, p.HoraInicial, p.DataFinal, p.HoraFinal, true);
  if (!periodo.Mensagem.empty()) {
    v.Mensagem = periodo.Mensagem;
    v.Campo = periodo.Campo;
    return v;
  }
  v.Inicio = periodo.Inicio;
  v.Fim = periodo.Fim;
  const auto segundos = SegundosMinimos(p.TempoMinimo);
  // The digits were checked at the start and the hours reduced below 24, so what can still fail is
  // the minutes, as in "0010:75".
  if (!segundos)
    return falha("Tempo total trabalhado (mínimo) está com os minutos em formato inválido", "EdtHoraTrabMin");
  v.Segundos = *segundos;
  return v;
}

// Meant to run once after each click, with `todas` remembering whether the first item was in force
// before it. From {on, off, off} and false, all go on. Unticking the last then gives {on, on, off}
// with true, and the first item goes off while the middle one stays. A second call without a click
// would switch the first item off again.
void AplicarTodas(std::vector<bool>& marcados, bool& todas) {
  if (marcados.empty()) return;
  const auto todosOs = [&](bool valor) {
    for (size_t i = 1; i < marcados.size(); ++i) marcados[i] = valor;
  };
  if (marcados[0] && !todas) {
    todosOs(true);
    todas = true;
  } else if (marcados[0] && todas) {
    marcados[0] = false;
    todas = false;
  } else if (!marcados[0] && todas) {
    // The first item itself was unticked, so the whole list is cleared.
    todosOs(false);
    todas = false;
  }
}

std::string CodigosMarcados(const std::vector<int32_t>& codigos, const std::vector<bool>& marcados) {
  std::string r;
  // Index 0 is the "all" item, whose code must not reach the list.
  for (size_t i = 1; i < codigos.size() && i < marcados.size(); ++i)
    if (marcados[i]) r += ", " + std::to_string(codigos[i]);
  // Only the comma is removed, so the text starts with a space: codes 3 and 7 give " 3, 7". With
  // nothing marked it is empty.
  if (!r.empty()) r.erase(0, 1);
  return r;
}

// Duplicates are found by comparing neighbours, so the input must be sorted: {4, 4, 9} gives "4,
// 9", while {4, 9, 4} would keep both fours.
std::string OperacoesDosGrupos(const std::vector<int32_t>& operacoesOrdenadas) {
  std::string r;
  for (size_t i = 0; i < operacoesOrdenadas.size(); ++i)
    if (i == 0 || operacoesOrdenadas[i] != operacoesOrdenadas[i - 1]) r += ", " + std::to_string(operacoesOrdenadas[i]);
  if (!r.empty()) r.erase(0, 2);
  return r;
}

std::string TextoTurno(const std::string& operacao, const std::string& periodo) {
  return visitas::Cortado(operacao, 14) + " - " + periodo;
}

// Only the name is put in lower case; the fixed part keeps its capitals.
std::string MensagemProgresso(bool porOperacao, const std::string& operacao) {
  return (porOperacao ? "Processando Veículos da Operação " : "Processando Veículos do Grupo de Controle ") +
         Minusculas(operacao);
}

}  // namespace cliente::disponibilidade
