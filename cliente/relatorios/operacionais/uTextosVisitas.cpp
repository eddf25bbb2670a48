#include "cliente/relatorios/operacionais/uTextosVisitas.h"

#include <cmath>
#include <cstdio>

#include "plataforma/base/texto.h"

namespace cliente::visitas {

namespace {

std::string Fmt(const char* f, long long a, long long b, long long c = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

}  // namespace

int64_t SegundosInteiros(TDateTime duracao) {
  const double ms = std::round(duracao * 86400000.0);
  return static_cast<int64_t>(std::floor(ms / 1000));
}

std::string TextoIntervalo(double distanciaMetros, TDateTime intervalo) {
  if (intervalo == 0) return "";
  const int64_t s = SegundosInteiros(intervalo);
  const int64_t metros = std::llround(distanciaMetros);
  std::string distancia;
  if (metros == 0) {
    distancia = "(*)";
  } else if (distanciaMetros < 1000) {
    distancia = std::to_string(metros) + " m";
  } else {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f km", distanciaMetros / 1000);
    distancia = buf;
    distancia[distancia.find('.')] = ',';
  }
  const int64_t h = s / 3600;  // whole hours: an interval of a day or more is not folded
  const std::string tempo =
      h != 0 ? Fmt("em %02lldh%02lldm", h, s / 60 % 60) : Fmt("em %02lldm%02llds", s / 60 % 60, s % 60);
  return distancia + " " + tempo;
}

std::string PermanenciaVeiculo(TDateTime chegada, TDateTime saida) {
  const TDateTime d = chegada != 0 && saida != 0 ? saida - chegada : 0;
  if (!(saida > 0) || d < 0) return "";
  const int64_t s = SegundosInteiros(d);
  return Fmt("%02lldh%02lldm%02llds", s / 3600, s / 60 % 60, s % 60);
}

std::string PermanenciaCliente(TDateTime permanencia) {
  const int64_t s = SegundosInteiros(permanencia);
  if (s < 3600) return Fmt("%02lldm%02llds", s / 60, s % 60);
  return Fmt("%lldh%02lldm", s / 3600, s / 60 % 60);
}

std::string TotalPermanencia(TDateTime total, int visitas) {
  if (visitas == 0) return "00s";
  const int64_t s = SegundosInteiros(total);
  if (s < 3600) return Fmt("%02lldm%02llds", s / 60, s % 60);
  return Fmt("%02lldh%02lldm%02llds", s / 3600, s / 60 % 60, s % 60);
}

std::string PermanenciaHistorico(TDateTime chegada, TDateTime saida) {
  const TDateTime d = chegada != 0 && saida != 0 ? saida - chegada : 0;
  if (!(saida > 0) || d < 0) return "";
  const int64_t s = SegundosInteiros(d);
  if (s < 3600) return Fmt("%02lldm%02llds", s / 60, s % 60);
  return Fmt("%02lldh%02lldm", s / 3600, s / 60 % 60);
}

std::string DiaSemanaAbreviado(TDateTime dt) {
  static const char* const nomes[] = {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb"};
  return nomes[(plataforma::DiaDaSemana(dt) + 6) % 7];
}

namespace {

std::string HoraMinuto(TDateTime dt) {
  return plataforma::FormatarDataHora("hh", dt) + "h" + plataforma::FormatarDataHora("nn", dt) + "m";
}

}  // namespace

std::string MomentoVisitaVeiculo(TDateTime dt) {
  if (!(dt > 0)) return "";
  return DiaSemanaAbreviado(dt) + " " + plataforma::FormatarDataHora("dd/mm ", dt) + HoraMinuto(dt) +
         plataforma::FormatarDataHora("ss", dt) + "s";
}

std::string MomentoHistorico(TDateTime dt) {
  if (!(dt > 0)) return "";
  return plataforma::FormatarDataHora("dd/mm", dt) + " -> " + HoraMinuto(dt);
}

std::string NomeAlarmeVisita(const std::string& descricao, int velocidade) {
  std::string t = "* * " + plataforma::MaiusculasPt(descricao);
  if (velocidade > 0) t += " (Vel=" + std::to_string(velocidade) + " km/h)";
  return t;
}

std::string AlarmeHistorico(const std::string& descricao, TDateTime dt, int velocidade) {
  std::string t = "- " + descricao + " : " + plataforma::FormatarDataHora("dd/mm", dt) + " ->" + HoraMinuto(dt);
  if (velocidade > 0) t += " (Vel=" + std::to_string(velocidade) + " km/h)";
  return t;
}

std::string Cortado(const std::string& texto, size_t largura) {
  size_t caracteres = 0;
  for (size_t i = 0; i < texto.size(); ++i) {
    if ((static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) continue;  // continuation byte
    if (caracteres++ == largura) return texto.substr(0, i);
  }
  return texto;
}

std::string Reticencias(const std::string& texto, size_t largura) {
  std::string r = Cortado(texto, largura);
  return r.size() == texto.size() ? r : r + " ... ";
}

}  // namespace cliente::visitas
