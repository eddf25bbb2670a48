#include "cliente/relatorios/estatisticos/uProducaoEncharutador.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "contrato/ServidorDataBase_Intf.h"

namespace cliente::producao {

namespace sdb = ServidorDataBase_Intf;

namespace {

bool DoDia(TDateTime hora, TDateTime dia) { return std::floor(hora) == dia; }

}  // namespace

std::string TextoTempo(int64_t s) {
  if (s < 0) s = 0;
  if (s < 86400) return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
  return fmt::format("{}:{}:{}", s / 3600, s / 60 % 60, s % 60);
}

std::vector<TDiaProducao> Dias(const sdb::TRelatorioEstatisticoProducaoEncharutador& r, TDateTime inicio,
                               TDateTime fim) {
  // Every day the period touches (a period ending at 00:00 does not touch that day), at least one.
  std::vector<TDateTime> diasDoPeriodo{std::floor(inicio)};
  for (TDateTime d = std::floor(inicio) + 1; d < fim; d += 1) diasDoPeriodo.push_back(d);
  std::vector<TDiaProducao> dias;
  for (const TDateTime d : diasDoPeriodo) {
    TDiaProducao dia;
    dia.Data = d;
    struct TLinhaHora {
      TDateTime Hora;
      int Tipo;  // 0 ignition, 1 engine, -1 none (a row added to match the packets chart)
      int32_t Tempo;
    };
    std::vector<TBarra> pacotes;
    std::vector<TLinhaHora> horas;
    for (int32_t i = 0; i < r.Gethorimetroencharutador().GetCount(); ++i) {
      const auto& c = *r.Gethorimetroencharutador().GetItems(i);
      if (!DoDia(c.hora, d) || c.quantidade <= 0) continue;
      pacotes.push_back({c.hora, c.quantidade});
      dia.ParcialPacotes += c.quantidade;
    }
    for (auto [lista, tipo] : {std::pair{&r.Gethorimetroignicao(), 0}, std::pair{&r.Gethorimetromotor(), 1}})
      for (int32_t i = 0; i < lista->GetCount(); ++i) {
        const auto& c = *lista->GetItems(i);
        if (!DoDia(c.hora, d)) continue;
        horas.push_back({c.hora, tipo, c.tempo});
        (tipo == 1 ? dia.ParcialMotor : dia.ParcialIgnicao) += c.tempo;
      }
    if (pacotes.empty() && horas.empty()) continue;  // movement alone prints nothing
    for (int32_t i = 0; i < r.Gethorimetroaltarotacao().GetCount(); ++i)
      if (const auto& c = *r.Gethorimetroaltarotacao().GetItems(i); DoDia(c.hora, d)) dia.ParcialAltaRotacao += c.tempo;
    for (int32_t i = 0; i < r.Getperiodomovimentacao().GetCount(); ++i)
      if (const auto& c = *r.Getperiodomovimentacao().GetItems(i); DoDia(c.hora, d)) dia.ParcialMovimentacao += c.tempo;
    // The chart with fewer rows gains an empty one at each hour only the other has.
    auto temPacote = [&](TDateTime h) {
      return std::any_of(pacotes.begin(), pacotes.end(), [&](const TBarra& b) { return b.Hora == h; });
    };
    auto temHora = [&](TDateTime h) {
      return std::any_of(horas.begin(), horas.end(), [&](const TLinhaHora& l) { return l.Hora == h; });
    };
    if (pacotes.size() < horas.size()) {
      for (const auto& l : std::vector<TLinhaHora>(horas))
        if (!temPacote(l.Hora)) pacotes.push_back({l.Hora, 0});
    } else if (horas.size() < pacotes.size()) {
      for (const auto& b : std::vector<TBarra>(pacotes))
        if (!temHora(b.Hora)) horas.push_back({b.Hora, -1, 0});
    }
    std::stable_sort(pacotes.begin(), pacotes.end(), [](const TBarra& a, const TBarra& b) { return a.Hora < b.Hora; });
    std::stable_sort(horas.begin(), horas.end(), [](const TLinhaHora& a, const TLinhaHora& b) {
      return a.Hora != b.Hora ? a.Hora < b.Hora : a.Tipo < b.Tipo;
    });
    dia.Pacotes = std::move(pacotes);
    // The hour-meter chart: per hour, the first row's kind decides where its minutes go and a
    // second row of the hour gives the engine's.
    for (size_t i = 0; i < horas.size();) {
      size_t j = i;
      while (j < horas.size() && horas[j].Hora == horas[i].Hora) ++j;
      TDiaProducao::THorimetro h{horas[i].Hora, 0, 0};
      if (horas[i].Tipo == 1) {
        h.MotorMinutos = horas[i].Tempo / 60;
      } else {
        h.IgnicaoMinutos = horas[i].Tempo / 60;
        if (j - i > 1) h.MotorMinutos = horas[i + 1].Tempo / 60;
      }
      dia.Horimetros.push_back(h);
      i = j;
    }
    dias.push_back(std::move(dia));
  }
  return dias;
}

}  // namespace cliente::producao
