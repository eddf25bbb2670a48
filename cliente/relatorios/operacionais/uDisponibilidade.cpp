#include "cliente/relatorios/operacionais/uDisponibilidade.h"

#include <cctype>
#include <cmath>

#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/relatorios/operacionais/uTextosVisitas.h"

namespace cliente::disponibilidade {

namespace {

std::string_view Aparado(std::string_view s) {
  const auto branco = [](char c) { return c == ' ' || c == '_'; };
  while (!s.empty() && branco(s.front())) s.remove_prefix(1);
  while (!s.empty() && branco(s.back())) s.remove_suffix(1);
  return s;
}

// Every digit position of "9999:99" filled.
bool Completo(std::string_view s) {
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
      if (d >= 0x80 && d <= 0x9E && d != 0x97) s[i + 1] = static_cast<char>(d + 0x20);
      ++i;
    }
  }
  return s;
}

}  // namespace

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
  const int64_t segundos = std::llround(*t * 86400);
  return segundos + dias * 86400;
}

TVerificacao Verificar(const TPedido& p) {
  using relatorios::LerData;
  using relatorios::LerHora;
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
  TDateTime dataInicial = 0, dataFinal = 0, horaInicial = 0, horaFinal = 0;
  if (p.NoDia) {
    if (Aparado(p.HoraInicio).size() != 5) return falha("Hora está em formato inválido", "EdtHoraInicioVisita");
    if (Aparado(p.HoraFim).size() != 5) return falha("Hora está em formato inválido", "EdtHoraTerminoVisita");
    const auto dia = LerData(p.Dia);
    if (!dia) return falha("Data Inválida!", "edtDataVisita");
    const auto hi = LerHora(p.HoraInicio), hf = LerHora(p.HoraFim);
    if (!hi) return falha("Horário de Início é inválido", "EdtHoraInicioVisita");
    if (!hf) return falha("Horário Fim é inválido", "EdtHoraTerminoVisita");
    if (*hi == *hf) return falha("Hora inicial não pode ser igual à hora final.", "EdtHoraTerminoVisita");
    dataInicial = dataFinal = *dia;
    if (*hi > *hf) dataFinal += 1;
    horaInicial = *hi;
    horaFinal = *hf;
  } else {
    if (Aparado(p.HoraInicial).size() != 5) return falha("Hora está em formato inválido", "EdtHoraInicial");
    if (Aparado(p.HoraFinal).size() != 5) return falha("Hora está em formato inválido", "EdtHoraFinal");
    const auto di = LerData(p.DataInicial);
    if (!di) return falha("Data inicial inválida!", "edtDataInicial");
    const auto hi = LerHora(p.HoraInicial);
    if (!hi) return falha("Horário de Início é inválido", "EdtHoraInicial");
    const auto df = LerData(p.DataFinal);
    if (!df) return falha("Data final inválida!", "edtDataFinal");
    const auto hf = LerHora(p.HoraFinal);
    if (!hf) return falha("Horário Fim é inválido", "EdtHoraFinal");
    if (*di > *df) return falha("Data inicial não pode ser maior do que a data final!", "edtDataInicial");
    if (*hi == *hf) return falha("Hora inicial não pode ser igual à hora final.", "EdtHoraFinal");
    if (*di == *df && *hi > *hf)
      return falha("O horário de início não pode ser maior que o horário de fim da pesquisa", "EdtHoraInicial");
    dataInicial = *di;
    dataFinal = *df;
    horaInicial = *hi;
    horaFinal = *hf;
  }
  v.Inicio = std::floor(dataInicial) + horaInicial;
  v.Fim = std::floor(dataFinal) + horaFinal;
  const auto segundos = SegundosMinimos(p.TempoMinimo);
  if (!segundos)
    return falha("Tempo total trabalhado (mínimo) está com os minutos em formato inválido", "EdtHoraTrabMin");
  v.Segundos = *segundos;
  return v;
}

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
    todosOs(false);
    todas = false;
  }
}

std::string CodigosMarcados(const std::vector<int32_t>& codigos, const std::vector<bool>& marcados) {
  std::string r;
  for (size_t i = 1; i < codigos.size() && i < marcados.size(); ++i)
    if (marcados[i]) r += ", " + std::to_string(codigos[i]);
  if (!r.empty()) r.erase(0, 1);
  return r;
}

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

std::string MensagemProgresso(bool porOperacao, const std::string& operacao) {
  return (porOperacao ? "Processando Veículos da Operação " : "Processando Veículos do Grupo de Controle ") +
         Minusculas(operacao);
}

}  // namespace cliente::disponibilidade
