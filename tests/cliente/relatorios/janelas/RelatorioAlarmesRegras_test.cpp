// The alarm report's rules without its screen: the request batches, the range checks and the
// periods of day and link entries, the nearest customer or reference (against a pass over every
// place), the address rule with and without geocoding, the distances and intervals between a
// vehicle's rows, the printed texts, the totals over the printed rows, and the alarm images'
// names, deletion and colours.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <tuple>

#include "cliente/relatorios/operacionais/uRelatorioAlarmesRegras.h"
#include "componentes/Geo/DistanciaGPS.h"
#include "plataforma/base/datahora.h"
#include "tests/suporte/ambiente.h"

namespace {

namespace ra = cliente::relalarmes;
using plataforma::CodificarDataHora;

constexpr double kMinuto = 1.0 / 1440.0;

TEST(RelatorioAlarmesRegras, LotesDeTresEntradasNaOrdem) {
  using L = std::vector<std::pair<size_t, size_t>>;
  EXPECT_EQ(ra::LotesChamadas(7), (L{{0, 3}, {3, 3}, {6, 1}}));
  EXPECT_EQ(ra::LotesChamadas(1), (L{{0, 1}}));
  EXPECT_EQ(ra::LotesChamadas(6), (L{{0, 3}, {3, 3}}));
  EXPECT_TRUE(ra::LotesChamadas(0).empty());
}

TEST(RelatorioAlarmesRegras, ValidacaoDoIntervalo) {
  struct Caso {
    const char *di, *hi, *df, *hf;
    ra::CampoPeriodo campo;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"32/01/2026", "10:00", "01/02/2026", "09:00", ra::CampoPeriodo::DataInicial, "Data inicial inválida!"},
      {"01/02/2026", "25:00", "01/02/2026", "09:00", ra::CampoPeriodo::HoraInicial, "Horário de Início é inválido"},
      {"01/02/2026", "10:00", "  /  /    ", "09:00", ra::CampoPeriodo::DataFinal, "Data final inválida!"},
      {"01/02/2026", "10:00", "01/02/2026", "9:0", ra::CampoPeriodo::HoraFinal, "Horário Fim é inválido"},
      {"02/02/2026", "10:00", "01/02/2026", "11:00", ra::CampoPeriodo::DataInicial,
       "Data inicial não pode ser maior do que a data final!"},
      {"01/02/2026", "10:00", "01/02/2026", "09:00", ra::CampoPeriodo::HoraInicial,
       "O horário de início não pode ser maior que o horário de fim da pesquisa"},
  };
  for (const auto& c : casos) {
    const auto f = ra::ValidarDataPeriodo(c.di, c.hi, c.df, c.hf);
    ASSERT_TRUE(f) << c.di << " " << c.hi << " " << c.df << " " << c.hf;
    EXPECT_EQ(f->Campo, c.campo);
    EXPECT_EQ(f->Mensagem, c.mensagem);
  }
  EXPECT_FALSE(ra::ValidarDataPeriodo("01/02/2026", "09:00", "01/02/2026", "10:00"));
  EXPECT_FALSE(ra::ValidarDataPeriodo("01/02/2026", "23:00", "02/02/2026", "01:00"));
}

TEST(RelatorioAlarmesRegras, FimDoPeriodoDoDiaPassaDaMeiaNoite) {
  // A visit period from 22:00 lasting 8 hours ends at 06:00 of the next day.
  const TDateTime dia = plataforma::CodificarData(2026, 3, 10);
  const TDateTime ini = dia + 22.0 / 24, fim = dia + 6.0 / 24;
  EXPECT_DOUBLE_EQ(ra::AjustarFimPeriodo(ini, fim), fim + 1);
  EXPECT_DOUBLE_EQ(ra::AjustarFimPeriodo(dia + 6.0 / 24, dia + 22.0 / 24), dia + 22.0 / 24);
}

TEST(RelatorioAlarmesRegras, PeriodoDeCadaEntradaPelasDatasDoSeuVinculo) {
  const TDateTime s = CodificarDataHora(2026, 3, 10, 8), e = CodificarDataHora(2026, 3, 10, 18);
  const TDateTime prov = e;
  struct Caso {
    const char* nome;
    TDateTime v, d;
    TDateTime ini, fim;
  };
  const Caso casos[] = {
      {"closed inside", s + 1.0 / 24, s + 3.0 / 24, s + 1.0 / 24, s + 3.0 / 24},
      {"closed across", s - 1, e + 1, s, prov},
      {"open before", s - 2, 0, s, e},
      {"open inside", s + 2.0 / 24, 0, s + 2.0 / 24, e},
      {"ended before", s - 2, s - 1, 0, 0},
      {"starts after", e + 1, 0, 0, 0},
  };
  for (const auto& c : casos) {
    const auto p = ra::PeriodoVinculacao(s, e, prov, c.v, c.d);
    EXPECT_DOUBLE_EQ(p.Inicio, c.ini) << c.nome;
    EXPECT_DOUBLE_EQ(p.Fim, c.fim) << c.nome;
  }
}

// A place `metros` north of the point beyond its radius of 100 m.
ra::TLocal LocalAoNorte(double lat, double lon, double metros, std::string descricao) {
  // One degree of latitude near the equator is close to 110.6 km; refine on the real distance.
  double dlat = (metros + 100) / 110574.0;
  for (int i = 0; i < 20; ++i) {
    const double d = DistanciaPontosGPS(lon, lat, lon, lat + dlat);
    dlat *= (metros + 100) / d;
  }
  return {1, std::move(descricao), 100, 'R', lat + dlat, lon};
}

TEST(RelatorioAlarmesRegras, LocalMaisProximoPelaDistanciaAlemDoRaio) {
  const double lat = -23.55, lon = -46.63;
  struct Caso {
    double metros;
    const char* texto;
  };
  const Caso casos[] = {{1234, "A 1,23 km de REF"}, {850, "A 850,00 m de REF"}, {-50, "REF"}};
  for (const auto& c : casos) {
    ra::TLocaisOperacao locais;
    locais.Adicionar(LocalAoNorte(lat, lon, c.metros, "REF"));
    locais.Adicionar({2, "LONGE", 10, 'C', lat + 1, lon + 1});
    EXPECT_EQ(locais.DescreverLocalProximo(lat, lon), c.texto) << c.metros;
  }
  EXPECT_EQ(ra::TLocaisOperacao().DescreverLocalProximo(lat, lon), "");
}

TEST(RelatorioAlarmesRegras, CaixaSemLocalLegivelTerminaVazia) {
  // Places whose coordinates cannot be read never fall in any box: the search ends empty.
  ra::TLocaisOperacao locais;
  locais.Adicionar({1, "SEM COORDENADA", 10, 'R', std::nan(""), std::nan("")});
  EXPECT_EQ(locais.DescreverLocalProximo(0, 0), "");
  // A place on the other side of the globe is still found.
  locais.Adicionar({2, "ANTIPODA", 0, 'R', 60, 170});
  EXPECT_NE(locais.DescreverLocalProximo(-60, -10).find("ANTIPODA"), std::string::npos);
}

// The box search read row by row, as the places' filter does: the indexed search must answer
// the same text for every point.
std::string CaixaLinhaALinha(const std::vector<ra::TLocal>& locais, double lat, double lon) {
  const auto q = [](double v) { return std::round(v * 10000.0) / 10000.0; };
  for (double d = 0.001; d <= 720; d *= 2) {
    std::vector<ra::TLocal> dentro;
    for (const auto& l : locais)
      if (l.Latitude >= q(lat - d) && l.Latitude <= q(lat + d) && l.Longitude >= q(lon - d) &&
          l.Longitude <= q(lon + d))
        dentro.push_back(l);
    if (!dentro.empty()) return ra::DescreverLocalProximoTodos(dentro, lat, lon);
  }
  return {};
}

TEST(RelatorioAlarmesRegras, CaixaIndexadaRespondeOMesmoQueOFiltroLinhaALinha) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> lat(-23.7, -23.4), lon(-46.8, -46.4), raio(0, 300);
  ra::TLocaisOperacao locais;
  for (int i = 0; i < 400; ++i)
    locais.Adicionar({i, "L" + std::to_string(i), static_cast<int32_t>(raio(gen)), 'R', lat(gen), lon(gen)});
  for (int i = 0; i < 300; ++i) {
    const double a = lat(gen), o = lon(gen);
    EXPECT_EQ(locais.DescreverLocalProximo(a, o), CaixaLinhaALinha(locais.Locais(), a, o)) << a << " " << o;
  }
}

TEST(RelatorioAlarmesRegras, EnderecoDoAlarme) {
  const ra::TInfoEndereco e{
      "SP",
      "",
      "Centro",
      "Rua Augusta, 100",
  };
  EXPECT_EQ(ra::ComporEndereco(e, "A 1,23 km de REF"), "SP->Centro->Rua Augusta, 100 - [A 1,23 km de REF]");
  EXPECT_EQ(ra::ComporEndereco(e, ""), "SP->Centro->Rua Augusta, 100");

  // Geocoded: the answer is the address; the street before " - [" and its blank is stored.
  std::string pedido;
  auto g = ra::EnderecoAlarme(e, "REF", true, [&](const std::string& p) {
    pedido = p;
    return std::string("Rua Augusta, 100 - [REF]");
  });
  EXPECT_EQ(pedido, "[REF]");
  EXPECT_EQ(g.Endereco, "Rua Augusta, 100 - [REF]");
  EXPECT_TRUE(g.Georreferenciado);
  ASSERT_TRUE(g.Armazenar);
  EXPECT_EQ(*g.Armazenar, "Rua Augusta, 100 ");

  // Not found, or an error: the not-found text and the composed address; nothing stored.
  for (const char* resposta : {"Endereço não localizado", "Erro"}) {
    auto n = ra::EnderecoAlarme(e, "REF", true, [&](const std::string&) { return std::string(resposta); });
    EXPECT_EQ(n.Endereco, "Endereço não localizado - SP->Centro->Rua Augusta, 100 - [REF]") << resposta;
    EXPECT_FALSE(n.Georreferenciado);
    EXPECT_FALSE(n.Armazenar);
  }

  // Without geocoding: a known street is georeferenced; none offers the lookup.
  auto s = ra::EnderecoAlarme(e, "REF", false, nullptr);
  EXPECT_TRUE(s.Georreferenciado);
  EXPECT_EQ(s.Endereco, "SP->Centro->Rua Augusta, 100 - [REF]");
  // Without a street: the known parts, never an arrow pointing at nothing nor the lookup's
  // invitation glued to them; the invitation alone when nothing is known.
  for (const auto& [info, proximo, esperado] :
       {std::tuple{ra::TInfoEndereco{"SP", "São Paulo", "", ""}, "", "SP->São Paulo"},
        std::tuple{ra::TInfoEndereco{"SP", "SAO PAULO", "", ""}, "A 80,68 m de GARAGEM",
                   "SP->SAO PAULO - [A 80,68 m de GARAGEM]"},
        std::tuple{ra::TInfoEndereco{"", "", "", ""}, "GARAGEM", "[GARAGEM]"},
        std::tuple{ra::TInfoEndereco{"", "", "", ""}, "", "Clique aqui para ver o logradouro."}}) {
    auto c = ra::EnderecoAlarme(info, proximo, false, nullptr);
    EXPECT_FALSE(c.Georreferenciado) << esperado;
    EXPECT_EQ(c.Endereco, esperado);
  }

  EXPECT_EQ(ra::EnderecoArmazenado("sem colchete"), "");
}

TEST(RelatorioAlarmesRegras, CoordenadaDeFimGuardadaQuandoNaoZero) {
  EXPECT_EQ(ra::CoordenadaFim(-23550000), -23550000);
  EXPECT_EQ(ra::CoordenadaFim(2500000), 2500000);    // north of the equator
  EXPECT_EQ(ra::CoordenadaFim(10000000), 10000000);  // east of Greenwich
  EXPECT_FALSE(ra::CoordenadaFim(0));
}

ra::TLinhaAlarme Linha(int32_t veiculo, std::optional<TDateTime> chegada, std::optional<TDateTime> saida, int32_t lat,
                       int32_t lon) {
  ra::TLinhaAlarme l;
  l.CodigoVeiculo = veiculo;
  l.Chegada = chegada;
  l.Saida = saida;
  l.Latitude = lat;
  l.Longitude = lon;
  return l;
}

TEST(RelatorioAlarmesRegras, DistanciasEIntervalos) {
  const TDateTime t0 = CodificarDataHora(2026, 3, 10, 8);
  // Vehicle 7: a track east along latitude 1, one position a minute, 0.01 degrees apart.
  std::vector<ra::TPosicaoTrajeto> trajeto7;
  for (int i = 0; i <= 10; ++i) trajeto7.push_back({t0 + i * kMinuto, 1000000, 10000 * i + 10000});
  std::map<int32_t, std::vector<ra::TPosicaoTrajeto>> trajetos{{7, trajeto7}};

  std::vector<ra::TLinhaAlarme> linhas(5);
  // 7: from minute 2 to 4, then from minute 6 to 8.
  linhas[0] = Linha(7, t0 + 2 * kMinuto, t0 + 4 * kMinuto, 1000000, 50000);
  linhas[1] = Linha(7, t0 + 6 * kMinuto, t0 + 8 * kMinuto, 1000000, 90000);
  // 8 (no track): its first row must not measure from vehicle 7's last row.
  linhas[2] = Linha(8, t0, t0 + kMinuto, 1000000, 1000000);
  // 8: synchronised, with its end point at latitude 2.5, longitude 10.0.
  linhas[3] = Linha(8, t0 + 2 * kMinuto, t0 + 3 * kMinuto, 2000000, 10000000);
  linhas[3].Sincronizado = true;
  linhas[3].LatitudeFim = 2500000;
  linhas[3].LongitudeFim = 10000000;
  // 8: no arrival.
  linhas[4] = Linha(8, std::nullopt, std::nullopt, 2000000, 10000000);
  linhas[4].Distancia = 55;

  ra::CalcularDistancias(linhas, trajetos);
  const double passo = DistanciaPontosGPS(0.01, 1, 0.02, 1);
  EXPECT_NEAR(linhas[0].Distancia, 4 * passo, 1e-6);
  EXPECT_NEAR(linhas[1].Distancia, 4 * passo, 1e-6);
  EXPECT_NEAR(linhas[1].Intervalo, -2 * kMinuto, 1e-9);  // last exit 4 min − arrival 6 min
  EXPECT_DOUBLE_EQ(linhas[2].Distancia, 0);
  EXPECT_NEAR(linhas[3].Distancia, DistanciaPontosGPS(10.0, 2.5, 10.0, 2.0), 1e-6);
  EXPECT_DOUBLE_EQ(linhas[4].Distancia, 0);
  EXPECT_DOUBLE_EQ(linhas[4].Intervalo, 0);
}

TEST(RelatorioAlarmesRegras, DistanciaIncompletaQuandoUmIntervaloPositivoNaoTemDistancia) {
  const TDateTime t0 = CodificarDataHora(2026, 3, 10, 8);
  std::map<int32_t, std::vector<ra::TPosicaoTrajeto>> trajetos{
      {7, {{t0 + 10 * kMinuto, 0, 0}, {t0 + 11 * kMinuto, 0, 0}, {t0 + 12 * kMinuto, 0, 0}}}};
  // The track's first exit comes after the alarm: a positive interval with nothing travelled.
  std::vector<ra::TLinhaAlarme> linhas{Linha(7, t0, t0 + kMinuto, 0, 0)};
  EXPECT_TRUE(ra::CalcularDistancias(linhas, trajetos));
  EXPECT_GT(linhas[0].Intervalo, 0);
  std::vector<ra::TLinhaAlarme> sem{Linha(7, std::nullopt, std::nullopt, 0, 0)};
  EXPECT_FALSE(ra::CalcularDistancias(sem, trajetos));
}

TEST(RelatorioAlarmesRegras, TextosImpressos) {
  const TDateTime h = 1.0 / 24;
  struct Caso {
    TDateTime d;
    const char* texto;
  };
  const Caso duracoes[] = {{45 * kMinuto, "45m00s"},
                           {25 * h + 10 * kMinuto, "25h10m"},
                           {21 * h + 10 * kMinuto, "21h10m"},
                           {h + 5 * kMinuto, "1h05m"},
                           {100 * h, "100h00m"},
                           {123 * h + 4 * kMinuto, "123h04m"}};
  for (const auto& c : duracoes) EXPECT_EQ(ra::TextoDuracao(c.d), c.texto);
  const TDateTime t = CodificarDataHora(2026, 12, 15, 14, 35);
  EXPECT_EQ(ra::TextoPermanencia(t, t + 100 * h), "100h00m");
  EXPECT_EQ(ra::TextoPermanencia(t, 0), "");
  EXPECT_EQ(ra::TextoPermanencia(t, t - h), "");
  EXPECT_EQ(ra::TextoMomento(t), "15/12 -> 14h35m");
  EXPECT_EQ(ra::TextoMomento(0), "");
  EXPECT_EQ(ra::TextoAlarme("EXCESSO", t, 0), "- EXCESSO : 15/12 - 14h35m");
  EXPECT_EQ(ra::TextoAlarme("EXCESSO", t, 92), "- EXCESSO : 15/12 - 14h35m (Vel=92 km/h)");

  EXPECT_EQ(ra::TextoInconformidade(0, h + 5 * kMinuto), "(*) em 01h05m");
  EXPECT_EQ(ra::TextoInconformidade(850.4, -(5 * kMinuto + 12.0 / 86400)), "850 m em 05m12s");
  EXPECT_EQ(ra::TextoInconformidade(1234, 2 * h), "1,23 km em 02h00m");
  EXPECT_EQ(ra::TextoInconformidade(1234, 0), "");

  const std::string e90(90, 'x');
  EXPECT_EQ(ra::TextoEnderecoImpresso(e90), std::string(85, 'x') + " ... ");
  EXPECT_EQ(ra::TextoEnderecoImpresso(std::string(85, 'x')), std::string(85, 'x'));
  EXPECT_EQ(ra::TextoTotalPercorrido(850, false), "850 m");
  EXPECT_EQ(ra::TextoTotalPercorrido(12345, true), "12,35 km(*)");

  EXPECT_EQ(ra::NomeDocumento(t, std::nullopt), "Relatório de 15-12-2026");
  EXPECT_EQ(ra::NomeDocumento(t, t + 2), "Relatório de 15-12-2026 até 17-12-2026");
  EXPECT_EQ(ra::FiltroEntidade(7, 1, false), "CODIGOVEICULO=7 AND CODIGOOPERACAO=1");
  EXPECT_EQ(ra::FiltroEntidade(7, 1, true), "CODIGOVEICULO=7 AND CODIGOOPERACAO=1 AND STATUS = 'F'");
}

TEST(RelatorioAlarmesRegras, TotaisContamExatamenteAsLinhasImpressas) {
  const TDateTime t = CodificarDataHora(2026, 3, 10, 8), h = 1.0 / 24;
  std::vector<ra::TLinhaImpressao> linhas{
      {7, false, "F", t, t + 10 * h, 100},
      {7, false, "P", t, t + 11 * h + 10 * kMinuto, 200},
      {8, false, "F", t, t + h, 999},
  };
  // Every row unmarked: all rows print and the totals count them.
  auto todos = ra::TotaisEntidade(linhas, 7, {false, false});
  EXPECT_EQ(todos.Alarmes, 2);
  EXPECT_DOUBLE_EQ(todos.Percorrido, 300);
  EXPECT_EQ(todos.DuracaoTexto, "21h10m");
  // Treated alarms only: the untreated row neither prints nor counts.
  auto tratados = ra::TotaisEntidade(linhas, 7, {true, false});
  EXPECT_EQ(tratados.Alarmes, 1);
  EXPECT_EQ(tratados.DuracaoTexto, "10h00m");
  // One row marked: only the marked rows.
  linhas[1].Imprimir = true;
  auto marcados = ra::TotaisEntidade(linhas, 7, {false, true});
  EXPECT_EQ(marcados.Alarmes, 1);
  EXPECT_DOUBLE_EQ(marcados.Percorrido, 200);
  for (const auto& l : linhas)
    if (l.CodigoVeiculo == 7) {
      EXPECT_EQ(ra::LinhaImpressa(l, {false, true}), l.Imprimir);
    }
}

TEST(RelatorioAlarmesRegras, CoresDosTrajetosEBalaoDoEvento) {
  EXPECT_EQ(ra::CorTrajeto(0), "red");
  EXPECT_EQ(ra::CorTrajeto(3), "#FF69B4");
  EXPECT_EQ(ra::CorTrajeto(9), "#666666");
  EXPECT_EQ(ra::CorTrajeto(10), "#666666");  // the eleventh track
  const TDateTime t = CodificarDataHora(2026, 12, 15, 14, 35, 10);
  EXPECT_EQ(ra::InfoAlarme({"A", "<b>PANICO</b>", "45m00s", t, t + 45 * kMinuto}),
            "<b>Alarme</b><br />Ocorrência: <b>&lt;b&gt;PANICO&lt;/b&gt;</b><br />Chegada: <b>15/12 14:35:10</b><br />"
            "Saída: <b>15/12 15:20:10</b><br />Permanência: <b>45m00s</b><br />");
  EXPECT_EQ(ra::InfoAlarme({"P", "CLIENTE", "", t, 0}),
            "<b>Parada</b><br />Visita: <b>CLIENTE</b><br />Chegada: <b>15/12 14:35:10</b><br />");
}

TEST(RelatorioAlarmesRegras, ParadasDoTrajetoPelaRegraDaOperacao) {
  // Points stopped 0, 2, 5 and 9 minutes against a rule of 5 minutes.
  cliente::web::GArrayLatLng pontos;
  for (int m : {0, 2, 5, 9}) {
    cliente::web::GLatLng p;
    p.Latitude = -23.5 - m / 1000.0;
    p.DataHora = 46000 + m / 1440.0;
    p.TempoParado = m / 1440.0;
    pontos.Add(p);
  }
  const double cinco = 5 / 1440.0;
  const struct {
    std::optional<double> tempo;
    bool noMaximo;
    std::vector<int> minutos;
  } casos[] = {{cinco, false, {5, 9}}, {cinco, true, {2, 5}}, {std::nullopt, false, {}}};
  for (const auto& c : casos) {
    const auto paradas = ra::ParadasPreview(pontos, c.tempo, c.noMaximo);
    std::vector<int> minutos;
    for (int i = 0; i < paradas->Count(); ++i)
      minutos.push_back(static_cast<int>(std::lround(paradas->GetItem(i)->Tempo * 1440)));
    EXPECT_EQ(minutos, c.minutos) << c.noMaximo << " " << c.tempo.has_value();
  }
}

TEST(RelatorioAlarmesRegras, AreaVisivelMostraEscondeEAcrescenta) {
  const ra::TAreaVisivel area{-23.0, -46.0, -24.0, -47.0};
  // 1 drawn inside, 2 drawn west of the area, 3 new inside, 4 new east of it, 5 new inside but of
  // another vehicle, 6 drawn inside of another vehicle, 7 new south of it.
  const std::vector<ra::TItemMapa> itens = {{1, -23.5, -46.5, true}, {2, -23.5, -47.5, true},  {3, -23.1, -46.1, true},
                                            {4, -23.5, -45.9, true}, {5, -23.9, -46.9, false}, {6, -23.5, -46.5, false},
                                            {7, -24.1, -46.5, true}};
  std::vector<int32_t> desenhados = {6, 2, 1};
  cliente::web::Json lote = cliente::web::Json::array();
  const bool fim = ra::PercorrerAreaVisivel(
      itens, area, desenhados, "alarmesGet",
      [&](size_t i) {
        return cliente::web::Json::array({"addAlarme", cliente::web::Json::array({itens[i].Codigo})});
      },
      lote, [] { return true; }, 2);
  EXPECT_TRUE(fim);
  EXPECT_EQ(lote.dump(), R"([["alarmesGet",[1,true]],["alarmesGet",[2,false]],["addAlarme",[3]],["addAlarme",[5]],)"
                         R"(["alarmesGet",[5,false]],["alarmesGet",[6,false]]])");
  std::sort(desenhados.begin(), desenhados.end());
  EXPECT_EQ(desenhados, (std::vector<int32_t>{1, 2, 3, 5, 6}));
  // A second pass adds nothing again; a stop after the first batch ends it.
  lote = cliente::web::Json::array();
  int lotes = 0;
  EXPECT_FALSE(ra::PercorrerAreaVisivel(
      itens, area, desenhados, "alarmesGet", [&](size_t) -> cliente::web::Json { throw std::logic_error("again"); },
      lote, [&] { return ++lotes < 1; }, 2));
  EXPECT_EQ(lote.dump(), R"([["alarmesGet",[1,true]],["alarmesGet",[2,false]]])");
}

TEST(RelatorioAlarmesRegras, ImagensDosAlarmes) {
  EXPECT_EQ(ra::NomeImagemAlarme(1234567890123), "1234567890123.bmp");
  const auto pasta = teste::PastaTemporaria("relatorio_alarmes_imagens");
  const auto outra = pasta / "sub";
  std::filesystem::create_directories(outra);
  for (const char* n : {"12.bmp", "7.bmp", "logo.bmp", "12a.bmp", ".bmp", "13.png", "sub/14.bmp"})
    std::ofstream(pasta / n) << "x";
  EXPECT_EQ(ra::ApagarImagensAlarmes(pasta), 2);
  for (const char* n : {"logo.bmp", "12a.bmp", ".bmp", "13.png", "sub/14.bmp"})
    EXPECT_TRUE(std::filesystem::exists(pasta / n)) << n;
  for (const char* n : {"12.bmp", "7.bmp"}) EXPECT_FALSE(std::filesystem::exists(pasta / n)) << n;
  EXPECT_EQ(ra::ApagarImagensAlarmes(pasta / "nao_existe"), 0);

  EXPECT_EQ(ra::CorAlarme(std::nullopt), 0xFF0000u);
  EXPECT_EQ(ra::CorAlarme(std::string("clBlue")), 0x0000FFu);
  EXPECT_EQ(ra::CorAlarme(std::string("$00C2E0DC")), 0xDCE0C2u);
  EXPECT_EQ(ra::CorAlarme(std::string("sem cor")), 0xFF0000u);
}

}  // namespace
