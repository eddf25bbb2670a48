// The distribution's loading and balancing: 2,000 orders over 20 sectors of 5 polygons of 200
// vertices each (the inside test and the nearest distance per order) read from the batch's rows
// and booked on 50 collaborators, beside the same tests and bookings written as plain loops over
// the same rows in the same run. Prints the medians of three runs and their ratio.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/comum/medidas.h"
#include "cliente/roteirizacao/uDistribuicaoServicos.h"
#include "cliente/roteirizacao/uRoteirizadorLote.h"
#include "cliente/web/modelo/unGoogle.h"

namespace lote = cliente::roteirizacao::lote;
namespace dist = cliente::roteirizacao::distribuicao;
using cliente::web::GArrayLatLng;
using cliente::web::GArraySetor;
using cliente::web::GLatLng;
using cliente::web::GPolygon;
using cliente::web::GSetor;

namespace {

constexpr int kSetores = 20, kPoligonos = 5, kVertices = 200, kOrdens = 2000, kColaboradores = 50;

tabelas::DefCampo Campo(const char* nome, tabelas::TipoCampo tipo) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  return c;
}

struct Ordem {
  int Codigo;
  std::string Area;
  int Lat, Lng;
  double Prazo;
};

struct Dados {
  GArraySetor Mapa;
  std::vector<lote::TSetorLote> Setores;
  std::vector<Ordem> Ordens;
  std::vector<dist::TColaboradorBalanco> Colaboradores;
  std::vector<dist::TTipoColaborador> Tipos;
};

Dados Montar() {
  Dados d;
  std::mt19937 g(85);
  // Sector s covers a 0.1-degree cell; its polygons are circles of 0.015 degree in a row.
  for (int s = 0; s < kSetores; ++s) {
    const double lat0 = -23.0 - (s / 5) * 0.1, lng0 = -46.0 - (s % 5) * 0.1;
    auto setor = std::make_unique<GSetor>();
    setor->Codigo = s + 1;
    setor->Descricao = "S" + std::to_string(s + 1);
    for (int p = 0; p < kPoligonos; ++p) {
      GArrayLatLng pts;
      for (int v = 0; v < kVertices; ++v) {
        const double a = 2 * M_PI * v / kVertices;
        GLatLng q;
        cliente::web::SetarGLatLng(q, lat0 - 0.05 + 0.015 * std::sin(a),
                                   lng0 - 0.015 - p * 0.018 + 0.015 * std::cos(a));
        pts.Add(q);
      }
      setor->Areas.Add(std::make_unique<GPolygon>(std::move(pts), "{}"));
    }
    d.Mapa.Add(std::move(setor));
    lote::TSetorLote l;
    l.Codigo = s + 1;
    l.Descricao = l.Identificador = "S" + std::to_string(s + 1);
    d.Setores.push_back(l);
  }
  std::uniform_real_distribution<double> u(0, 0.1), h(0, 0.9);
  std::uniform_int_distribution<int> setor(0, kSetores - 1);
  for (int i = 0; i < kOrdens; ++i) {
    const int s = setor(g);
    const double lat = -23.0 - (s / 5) * 0.1 - u(g), lng = -46.0 - (s % 5) * 0.1 - u(g);
    d.Ordens.push_back({i + 1, "S" + std::to_string(s + 1), static_cast<int>(std::lround(lat * 1e6)),
                        static_cast<int>(std::lround(lng * 1e6)), 46338 + 0.3 + h(g) / 2});
  }
  for (int c = 0; c < kColaboradores; ++c) {
    const int area = c % kSetores + 1;
    const std::string m = "M" + std::to_string(c + 1);
    d.Colaboradores.push_back({.CodigoArea = area, .Matricula = m, .JornadaPeriodo = 8.0 / 24});
    d.Tipos.push_back({.CodigoArea = area,
                       .Matricula = m,
                       .Servico = "LIGACAO",
                       .Max = c % 3 == 0 ? 99 : 20,
                       .TempoDisponivel = 8.0 / 24});
  }
  return d;
}

void Tabela(const Dados& d, tabelas::Tabela& os) {
  using tabelas::TipoCampo;
  using tabelas::Valor;
  os.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("CODIGO_OS", TipoCampo::Texto),
                 Campo("ENDERECO", TipoCampo::Texto), Campo("NUMERO", TipoCampo::Texto),
                 Campo("COMPLEMENTO", TipoCampo::Texto), Campo("CIDADE", TipoCampo::Texto),
                 Campo("UF", TipoCampo::Texto), Campo("ORDEMEXEC", TipoCampo::Inteiro), Campo("AREA", TipoCampo::Texto),
                 Campo("TIPO_SERVICO", TipoCampo::Texto), Campo("TEMPO_MAX_ATENDIMENTO", TipoCampo::Decimal),
                 Campo("LATITUDE", TipoCampo::Inteiro), Campo("LONGITUDE", TipoCampo::Inteiro),
                 Campo("DATAHORA_INDICADOR", TipoCampo::DataHora)});
  for (const auto& o : d.Ordens) {
    os.Acrescentar();
    os.DefinirValor("CODIGO", Valor(o.Codigo));
    os.DefinirValor("CODIGO_OS", Valor("OS" + std::to_string(o.Codigo)));
    os.DefinirValor("ENDERECO", Valor("RUA SILVA, JOSE DA"));
    os.DefinirValor("NUMERO", Valor("10"));
    os.DefinirValor("AREA", Valor(o.Area));
    os.DefinirValor("TIPO_SERVICO", Valor("LIGACAO"));
    os.DefinirValor("TEMPO_MAX_ATENDIMENTO", Valor(10.0 / 1440));
    os.DefinirValor("LATITUDE", Valor(o.Lat));
    os.DefinirValor("LONGITUDE", Valor(o.Lng));
    os.DefinirValor("DATAHORA_INDICADOR", Valor(o.Prazo));
    os.Gravar();
  }
}

// The screen's road: the rows read into services, then the balancing.
int Distribuicao(const Dados& d, tabelas::Tabela& os) {
  auto setores = d.Setores;
  const auto servicos = lote::CarregarServicos(os, setores, d.Mapa);
  dist::TBalanceamento b;
  for (const auto& s : setores)
    b.Setores.push_back({.Codigo = s.Codigo, .Descricao = s.Descricao, .TotalOk = s.TotalOk});
  b.Colaboradores = d.Colaboradores;
  b.Tipos = d.Tipos;
  for (const auto& s : servicos)
    if (s.Ok)
      b.Servicos.push_back({.Id = s.Id,
                            .AreaCodigo = s.AreaCodigo,
                            .TipoServico = s.TipoServico,
                            .TempoMaxAtend = s.TempoMaxAtend,
                            .Ok = true});
  dist::BalancearServicos(b);
  int alocados = 0;
  for (const auto& s : b.Servicos) alocados += s.Alocado;
  return alocados;
}

// The same tests and bookings as plain loops over the same rows.
int Laços(const Dados& d) {
  std::vector<const Ordem*> ordem;
  for (const auto& o : d.Ordens) ordem.push_back(&o);
  std::stable_sort(ordem.begin(), ordem.end(), [](const Ordem* a, const Ordem* b) { return a->Prazo < b->Prazo; });
  auto colaboradores = d.Colaboradores;
  auto tipos = d.Tipos;
  const double custo = 10.0 / 1440 + 8.0 / 1440;
  int alocados = 0;
  for (const Ordem* o : ordem) {
    int s = -1;
    for (size_t i = 0; i < d.Setores.size(); ++i)
      if (d.Setores[i].Identificador == o->Area) s = static_cast<int>(i);
    if (s < 0) continue;
    GLatLng p;
    cliente::web::SetarGLatLng(p, o->Lat / 1e6, o->Lng / 1e6);
    const GSetor& setor = *d.Mapa.GetItem(s);
    bool dentro = false;
    double menor = 1e300;
    for (const auto& a : setor.Areas.Itens) {
      const auto& v = a->Pontos.Items;
      bool neste = false;
      for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
        if (((v[j].Latitude < p.Latitude && v[i].Latitude >= p.Latitude) ||
             (v[i].Latitude < p.Latitude && v[j].Latitude >= p.Latitude)) &&
            v[j].Longitude +
                    (p.Latitude - v[j].Latitude) / (v[i].Latitude - v[j].Latitude) * (v[i].Longitude - v[j].Longitude) <
                p.Longitude)
          neste = !neste;
      dentro = dentro || neste;
    }
    if (!dentro)
      for (const auto& a : setor.Areas.Itens) {
        const auto& v = a->Pontos.Items;
        for (size_t i = 0; i + 1 < v.size(); ++i)
          menor = std::min(menor, cliente::web::DistanciaPontoSegmento(p, v[i], v[i + 1]));
      }
    if (!dentro && std::round(menor) >= 5000) continue;
    // Fewest allowed, then fewest booked, then fewest in all, whose collaborator's time covers it.
    dist::TTipoColaborador* escolhido = nullptr;
    dist::TColaboradorBalanco* dono = nullptr;
    for (auto& t : tipos) {
      if (t.CodigoArea != s + 1 || t.Servico != "LIGACAO") continue;
      dist::TColaboradorBalanco* c = nullptr;
      for (auto& x : colaboradores)
        if (x.CodigoArea == t.CodigoArea && x.Matricula == t.Matricula) c = &x;
      if (!c || c->JornadaPeriodo < custo) continue;
      if (!escolhido ||
          std::tie(t.Max, t.Qtde, t.Total) < std::tie(escolhido->Max, escolhido->Qtde, escolhido->Total)) {
        escolhido = &t;
        dono = c;
      }
    }
    if (!escolhido) continue;
    escolhido->Qtde++;
    dono->QtdeServicos++;
    dono->JornadaPeriodo -= custo;
    for (auto& t : tipos)
      if (t.Matricula == dono->Matricula) t.Total = dono->QtdeServicos;
    ++alocados;
  }
  return alocados;
}

}  // namespace

int main() {
  const Dados d = Montar();
  std::vector<double> tela, lacos;
  int a = 0, b = 0;
  for (int r = 0; r < 3; ++r) {
    tabelas::Tabela os;
    Tabela(d, os);
    auto t0 = bench::AgoraNs();
    a = Distribuicao(d, os);
    auto t1 = bench::AgoraNs();
    b = Laços(d);
    auto t2 = bench::AgoraNs();
    tela.push_back((t1 - t0) / 1e6);
    lacos.push_back((t2 - t1) / 1e6);
  }
  const double mt = bench::Mediana(tela), ml = bench::Mediana(lacos);
  std::printf("loading + balancing %d orders, %d sectors x %d polygons x %d vertices, %d collaborators\n", kOrdens,
              kSetores, kPoligonos, kVertices, kColaboradores);
  std::printf("  screen's rules: median %.2f ms (%d booked)\n", mt, a);
  std::printf("  plain loops:    median %.2f ms (%d booked)\n", ml, b);
  std::printf("  ratio %.2fx (goal <= 2x)\n", mt / ml);
  return 0;
}
