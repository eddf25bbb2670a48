// The distribution's "Processar" without the screen: 2,000 balanced services over 20 sectors, 50
// collaborators (three on each of the first ten sectors, two on the others), each sector cut into
// circuits (MontarCircuitos) and each circuit routed from the sector's meeting point to its
// collaborator's base (RoteirizarColaborador), end to end; five minutes on site. Twice: with
// deadlines nine minutes apart through the day, and with every order without deadline (the day's
// 23:59:59). Each circuit is also walked in deadline order under the engine's window rules, which
// tells a circuit no order can keep from one the search (greedy from 16 services on) missed.
// Then one circuit of 6, 12 and 16 services routed alone. Medians of the runs. The box selections
// of the cut are plain scans of the sector's services already (no table filter), so no second
// form is timed.
//
//   bench_roteirizador_processar [runs=5]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/comum/medidas.h"
#include "cliente/roteirizacao/uCircuitosServicos.h"
#include "cliente/roteirizacao/uRoteirizacaoColaborador.h"

namespace dist = cliente::roteirizacao::distribuicao;

namespace {

constexpr int kSetores = 20, kOrdens = 2000;
constexpr double kDia = 46338;  // 12/11/2026

struct Setor {
  int Codigo;
  double Lat, Lng;  // meeting point, the cell's centre
  std::vector<dist::TServicoCircuito> Servicos;
  std::vector<dist::TColaboradorCircuito> Colaboradores;
};

int Micro(double g) { return static_cast<int>(g * 1e6 + (g < 0 ? -0.5 : 0.5)); }

std::vector<Setor> Montar() {
  std::mt19937 g(85);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Setor> setores;
  int id = 0;
  for (int s = 0; s < kSetores; ++s) {
    Setor st{s + 1, -23.05 - (s / 5) * 0.1, -46.05 - (s % 5) * 0.1, {}, {}};
    for (int k = 0; k < kOrdens / kSetores; ++k) {
      dist::TServicoCircuito v;
      v.Id = id++;
      v.Lat = st.Lat + (u(g) - 0.5) * 0.08;
      v.Lng = st.Lng + (u(g) - 0.5) * 0.08;
      v.LatInt = Micro(v.Lat);
      v.LngInt = Micro(v.Lng);
      v.Servico = "LIGACAO";
      // Deadlines nine minutes apart from 09:00 (none within the cut's eight minutes of another).
      v.DataHoraIndicador = kDia + 9.0 / 24 + k * 9.0 / 1440;
      st.Servicos.push_back(v);
    }
    const int n = s < 10 ? 3 : 2;
    const int porColaborador = static_cast<int>(st.Servicos.size()) / n;
    for (int c = 0; c < n; ++c) {
      dist::TColaboradorCircuito col;
      col.Matricula = "C" + std::to_string(s + 1) + "_" + std::to_string(c + 1);
      col.Lat = st.Lat + (u(g) - 0.5) * 0.06;
      col.Lng = st.Lng + (u(g) - 0.5) * 0.06;
      const int qtde = c + 1 == n ? static_cast<int>(st.Servicos.size()) - porColaborador * (n - 1) : porColaborador;
      col.QtdeServicos = qtde;
      col.Tipos.push_back({"LIGACAO", qtde});
      st.Colaboradores.push_back(col);
    }
    setores.push_back(std::move(st));
  }
  return setores;
}

dist::TCircuitoColaborador Circuito(const Setor& st, const dist::TCircuito& c, const dist::TColaboradorCircuito* col) {
  dist::TCircuitoColaborador rc;
  rc.Matricula = c.Matricula;
  rc.EncontroLat = st.Lat;
  rc.EncontroLng = st.Lng;
  rc.BaseLat = col ? col->Lat : st.Lat;
  rc.BaseLng = col ? col->Lng : st.Lng;
  rc.DataProgramacao = kDia;
  rc.HoraInicio = 8.0 / 24;
  for (const auto& v : c.Servicos)
    rc.Visitas.push_back({v.Servico.Id, v.Servico.Lat, v.Servico.Lng, 5.0 / 1440, v.Servico.DataHoraIndicador});
  return rc;
}

// Whether the circuit's services can be visited in deadline order under the engine's rules (each
// arrival within 08:00 - 20 min and its deadline + 20 min, the time of day read as the engine
// reads it, no arrival past midnight), and the hours that order takes from the start to the
// last departure.
struct Prazo {
  bool Viavel;
  double Horas;
};
Prazo OrdemDePrazo(const dist::TCircuitoColaborador& c) {
  auto v = c.Visitas;
  std::stable_sort(v.begin(), v.end(),
                   [](const auto& a, const auto& b) { return a.DataHoraIndicador < b.DataHoraIndicador; });
  const auto velocidades = dist::TabelaVelocidades();
  const double tolerancia = 20.0 / 1440, inicio = std::floor(c.DataProgramacao) + c.HoraInicio;
  double t = inicio, lat = c.EncontroLat, lng = c.EncontroLng, permanencia = 0;
  bool viavel = true;
  for (const auto& x : v) {
    const double d = dist::DistanciaDestinos(lat, lng, x.Lat, x.Lng);
    t += permanencia + d / velocidades.BuscarVelocidade(d) / 24;
    // A deadline whose tolerance runs past midnight ends at 23:59:59 of its day.
    const double fim = std::min(x.DataHoraIndicador + tolerancia, std::floor(x.DataHoraIndicador) + 86399.0 / 86400);
    if (t > fim || std::floor(t) != std::floor(inicio)) viavel = false;
    lat = x.Lat;
    lng = x.Lng;
    permanencia = x.TempoMaxAtend - std::floor(x.TempoMaxAtend);
  }
  return {viavel, (t + permanencia - inicio) * 24};
}

// "Processar" end to end over the sectors, medians of the runs, with what the circuits came to.
void Processar(const std::vector<Setor>& setores, int runs, const char* nome) {
  std::vector<double> cortarMs, roteirizarMs, totalMs;
  int circuitos = 0, roteirizados = 0, fora = 0, cabem = 0;
  size_t maiorCircuito = 0;
  std::vector<double> horas;
  for (int r = 0; r < runs; ++r) {
    double cortar = 0, roteirizar = 0;
    circuitos = roteirizados = fora = cabem = 0;
    for (const auto& st : setores) {
      auto colaboradores = st.Colaboradores;
      long long t0 = bench::AgoraNs();
      const auto res = dist::MontarCircuitos(st.Servicos, st.Codigo, "S" + std::to_string(st.Codigo), colaboradores);
      cortar += (bench::AgoraNs() - t0) / 1e6;
      fora += static_cast<int>(res.ForaDosCircuitos.size());
      for (const auto& c : res.Circuitos) {
        const dist::TColaboradorCircuito* col = nullptr;
        for (const auto& x : st.Colaboradores)
          if (x.Matricula == c.Matricula) col = &x;
        const auto rc = Circuito(st, c, col);
        maiorCircuito = std::max(maiorCircuito, rc.Visitas.size());
        t0 = bench::AgoraNs();
        const auto it = dist::RoteirizarColaborador(rc);
        roteirizar += (bench::AgoraNs() - t0) / 1e6;
        ++circuitos;
        roteirizados += it.Roteirizado;
        const Prazo p = OrdemDePrazo(rc);
        cabem += p.Viavel;
        if (r == 0) horas.push_back(p.Horas);
      }
    }
    cortarMs.push_back(cortar);
    roteirizarMs.push_back(roteirizar);
    totalMs.push_back(cortar + roteirizar);
  }
  std::sort(horas.begin(), horas.end());
  std::printf("  %s\n", nome);
  std::printf("    \"Processar\" end to end: median %.1f ms (cutting %.1f ms, routing %.1f ms)\n",
              bench::Mediana(totalMs), bench::Mediana(cortarMs), bench::Mediana(roteirizarMs));
  std::printf("    %d circuits (%d routed, largest %zu services), %d services left out of the circuits\n", circuitos,
              roteirizados, maiorCircuito, fora);
  std::printf("    visited in deadline order: %d circuits keep every deadline, %.1f h to %.1f h from 08:00\n", cabem,
              horas.empty() ? 0 : horas.front(), horas.empty() ? 0 : horas.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::vector<Setor> setores = Montar();
  std::printf("bench_roteirizador_processar: %d services, %d sectors, 50 collaborators, %d runs\n", kOrdens, kSetores,
              runs);
  Processar(setores, runs, "deadlines nine minutes apart from 09:00:");
  // The same services as orders without deadline come: the day's 23:59:59.
  std::vector<Setor> semPrazo = setores;
  for (auto& st : semPrazo)
    for (auto& v : st.Servicos) v.DataHoraIndicador = kDia + 86399.0 / 86400;
  Processar(semPrazo, runs, "every deadline 23:59:59 (orders without one):");

  // One circuit of n services of the first sector, routed alone.
  for (int n : {6, 12, 16}) {
    const Setor& st = setores.front();
    dist::TCircuito c;
    c.Matricula = st.Colaboradores.front().Matricula;
    // Every sixth service: deadlines 54 minutes apart.
    for (int k = 0; k < n; ++k) c.Servicos.push_back({st.Servicos[static_cast<size_t>(k) * 6], 0, 0, 0});
    const auto rc = Circuito(st, c, &st.Colaboradores.front());
    std::vector<double> t;
    bool achou = false;
    for (int r = 0; r < std::max(15, runs); ++r) {
      const long long t0 = bench::AgoraNs();
      achou = dist::RoteirizarColaborador(rc).Roteirizado;
      t.push_back((bench::AgoraNs() - t0) / 1e6);
    }
    std::printf("  one circuit of %2d services: median %.3f ms (%s)\n", n, bench::Mediana(t),
                achou ? "routed" : "not routed");
  }
  const auto [pico, atual] = bench::MemoriaMiB();
  std::printf("  memory: peak %.1f MiB, now %.1f MiB\n", pico, atual);
  return 0;
}
