#include "contrato/DBDispositivos_Intf/ArvoreAlarmes.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "plataforma/base/texto.h"

namespace DBDispositivos_Intf {

namespace {

template <class Lista>
auto PorIdentificador(Lista& lista, std::string_view identificador) -> decltype(lista.GetItems(0)) {
  int32_t i = lista.GetIndex("Identificador", contrato::Variant(std::string(identificador)));
  return i < 0 ? nullptr : lista.GetItems(i);
}

}  // namespace

TAlarmesEventos* LocalizarEventoAlarme(ListaAlarmesTecnologia& arvore, std::string_view tecnologia,
                                       std::string_view dispositivo, int evento) {
  TAlarmesTecnologia* tec = PorIdentificador(arvore, tecnologia);
  if (tec == nullptr) return nullptr;
  TAlarmesTipoDispositivos* tipo = PorIdentificador(tec->GetDispositivos(), dispositivo);
  if (tipo == nullptr) return nullptr;
  return PorIdentificador(tipo->GetEventos(), std::to_string(evento));
}

bool LerReal(std::string_view texto, char separadorDecimal, double& valor) {
  std::string s = plataforma::Aparar(texto);
  if (s.empty()) return false;
  // Only the configured separator is a decimal point; a '.' under a ',' setting is not a number.
  std::string normal;
  normal.reserve(s.size());
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') normal += s[i++];
  bool digitos = false, separador = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digitos = true;
      normal += c;
    } else if (c == separadorDecimal && !separador) {
      separador = true;
      normal += '.';
    } else {
      break;
    }
  }
  if (!digitos) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    normal += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) normal += s[i++];
    bool expoente = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      normal += s[i++];
      expoente = true;
    }
    if (!expoente) return false;
  }
  if (i != s.size()) return false;
  double v = 0;
  const char* inicio = normal.data() + (normal[0] == '+' ? 1 : 0);
  auto [fim, erro] = std::from_chars(inicio, normal.data() + normal.size(), v);
  if (erro != std::errc() || fim != normal.data() + normal.size() || !std::isfinite(v)) return false;
  valor = v;
  return true;
}

std::string FormatarDuasCasas(double valor, char separadorDecimal) {
  std::string s = fmt::format("{:03.2f}", valor);
  if (separadorDecimal != '.')
    for (char& c : s)
      if (c == '.') c = separadorDecimal;
  return s;
}

int AplicarParametrosAlarme(ListaAlarmesTecnologia& arvore, std::string_view tecnologia, std::string_view dispositivo,
                            TAlarmesV2& alarme, char separadorDecimal) {
  Lista_Inf_Dinamicas& valores = alarme.GetInformacoes_Dinamicas();
  if (valores.GetCount() == 0) return 0;
  TAlarmesEventos* evento = LocalizarEventoAlarme(arvore, tecnologia, dispositivo, alarme.Evento);
  if (evento == nullptr) return 0;
  ListaAlarmesEventosParam& parametros = evento->GetParametros();
  int tempoValidacao = 0;
  for (int i = 0; i < valores.GetCount() && i < parametros.GetCount(); ++i) {
    const TAlarmesEventosParametros* parametro = parametros.GetItems(i);
    if (parametro == nullptr) continue;
    std::string valor = valores.GetItems(i);
    double numero = 0;
    if (parametro->Escala != 1.0 && LerReal(valor, separadorDecimal, numero)) {
      valor = FormatarDuasCasas(numero * parametro->Escala, separadorDecimal);
      valores.SetItems(i, valor);
    }
    if (parametro->TempoValidacao) {
      long long inteiro = 0;
      tempoValidacao = plataforma::LerInteiro(valor, inteiro) && inteiro >= std::numeric_limits<int32_t>::min() &&
                               inteiro <= std::numeric_limits<int32_t>::max()
                           ? static_cast<int>(inteiro)
                           : 0;
    }
  }
  return tempoValidacao;
}

}  // namespace DBDispositivos_Intf
