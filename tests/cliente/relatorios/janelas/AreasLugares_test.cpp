// The places' areas the vehicle visits report reads in one request, against the process's one
// PonteCliente on the local Firebird server (demo seed plus this suite's places, loopback): each
// place's first area as the one-place tables give it (a sector's outline, a macro-sector's, an
// empty one when the sector is another company's), only the session company's places whatever
// company the client names, the codes split over several requests giving the same areas, and a
// text that is not a list of codes matching nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cliente/relatorios/operacionais/uVisitasVeiculos.h"
#include "tests/cliente/relatorios/janelas/suporte_tabelas_relatorio.h"

namespace {

namespace vv = cliente::visitas;

class AreasLugares : public teste_janelas::TabelasRelatorio {
protected:
  const char* Nome() const override { return "cli_areas_lugares"; }
  int EmpresaAlheia() const override { return 92790; }
  void PrepararBanco() override {
    std::vector<std::string> lote = {
        // The demo company's macro-sector 92753 (two points) with sector 92752 (an area of three
        // points); another company's macro-sector 92791 with sector 92792 (one point).
        "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA, APAGADO) VALUES (92790, "
        "'OUTRA AREAS', 'OUTRAARE', 'T', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES (92753, 1, "
        "'MACRO AREAS', 'MAR', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES (92791, "
        "92790, 'MACRO ALHEIO', 'MAL', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APELIDO, APAGADO) VALUES (92752, 92753, "
        "'SETOR AREAS', 'SAR', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APELIDO, APAGADO) VALUES (92792, 92791, "
        "'SETOR ALHEIO', 'SAL', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (92754, 92752, 'AREA AREAS') "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (92793, 92792, 'AREA ALHEIA') "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (92794, "
        "92793, -22000000, -45000000) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO MACROSETORES_COORDENADAS (CODIGO, CODIGOMACROSETOR, LATITUDE, LONGITUDE) VALUES "
        "(92781, 92753, -23100000, -46100000) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO MACROSETORES_COORDENADAS (CODIGO, CODIGOMACROSETOR, LATITUDE, LONGITUDE) VALUES "
        "(92782, 92753, -23200000, -46200000) MATCHING (CODIGO)",
        // Customer 92751 over the sector; 92756 with two areas, the first over the macro-sector;
        // 92760 without an area; 92799 of the other company; reference 92761 over the other
        // company's sector.
        "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (92751, 1, "
        "'CLIENTE SETOR AREAS', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (92756, 1, "
        "'CLIENTE MACRO AREAS', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (92760, 1, "
        "'CLIENTE SEM AREA', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (92799, 92790, "
        "'CLIENTE ALHEIO AREAS', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (92761, 1, "
        "'REFERENCIA AREAS', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO CLIENTES_AREAS (CODIGO, CODIGOCLIENTE, CODIGOSETOR, CODIGOMACROSETOR, APAGADO) VALUES "
        "(92771, 92751, 92752, 92753, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO CLIENTES_AREAS (CODIGO, CODIGOCLIENTE, CODIGOSETOR, CODIGOMACROSETOR, APAGADO) VALUES "
        "(92772, 92756, 0, 92753, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO CLIENTES_AREAS (CODIGO, CODIGOCLIENTE, CODIGOSETOR, CODIGOMACROSETOR, APAGADO) VALUES "
        "(92773, 92756, 92752, 92753, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO CLIENTES_AREAS (CODIGO, CODIGOCLIENTE, CODIGOSETOR, CODIGOMACROSETOR, APAGADO) VALUES "
        "(92774, 92799, 92792, 92791, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO REFERENCIAS_AREAS (CODIGO, CODIGOREFERENCIA, CODIGOSETOR, CODIGOMACROSETOR, APAGADO) "
        "VALUES (92775, 92761, 92792, 92791, 'F') MATCHING (CODIGO)",
    };
    for (int i = 0; i < 3; ++i)
      lote.push_back(
          "UPDATE OR INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) "
          "VALUES (" +
          std::to_string(92784 + i) + ", 92754, " + std::to_string(-23000000 - i * 1000) + ", " +
          std::to_string(-46000000 - (i % 2) * 1000) + ") MATCHING (CODIGO)");
    teste_cli::ExecutarLote(texto, lote);
  }
  // The areas of one request per text, as the report reads them.
  vv::TAreasLugares Areas(const std::vector<std::string>& clientes, const std::vector<std::string>& referencias) {
    vv::TAreasLugares r;
    tabelas::Tabela t("CliRef.AreasLugares", dm->RemoteAdapterDB());
    for (size_t i = 0; i < std::max(clientes.size(), referencias.size()); ++i) {
      t.DefinirParametro("CODIGOEMPRESA", EmpresaAlheia());
      t.DefinirParametro("CLIENTES", i < clientes.size() ? clientes[i] : std::string());
      t.DefinirParametro("REFERENCIAS", i < referencias.size() ? referencias[i] : std::string());
      t.Abrir();
      vv::AcrescentarAreas(t, r);
      t.Fechar();
    }
    return r;
  }
  // A place's area through the one-place tables.
  std::vector<std::pair<double, double>> AreaDeUmLugar(int32_t codigo, char tipo) {
    const bool cliente = tipo == 'C';
    tabelas::Tabela area(cliente ? "Clientes.BuscarArea" : "Referencias.BuscarArea", dm->RemoteAdapterDB());
    area.DefinirParametro(cliente ? "CODIGOCLIENTE" : "CODIGOREFERENCIA", codigo);
    area.DefinirParametro("CODIGOEMPRESA", EmpresaAlheia());
    area.Abrir();
    area.Primeiro();
    const int64_t setor = area.ValorCampo("CODIGOSETOR").Nulo() ? 0 : area.ValorCampo("CODIGOSETOR").ComoInteiro();
    tabelas::Tabela c(setor != 0 ? "CliRef.BuscarCoordenadaSetor" : "CliRef.BuscarCoordenadaMacroSetor",
                      dm->RemoteAdapterDB());
    c.DefinirParametro("CODIGOEMPRESA", EmpresaAlheia());
    c.DefinirParametro(setor != 0 ? "CODIGOSETOR" : "CODIGOMACROSETOR",
                       setor != 0 ? setor : area.ValorCampo("CODIGOMACROSETOR").ComoInteiro());
    c.Abrir();
    std::vector<std::pair<double, double>> r;
    for (const auto& p : vv::GPolygon(c, "{}").Pontos.Items) r.emplace_back(p.Latitude, p.Longitude);
    return r;
  }
  static std::vector<std::pair<double, double>> Pontos(const vv::TAreasLugares& a, int32_t codigo, char tipo) {
    std::vector<std::pair<double, double>> r;
    for (const auto& p : a.at({codigo, tipo})->Pontos.Items) r.emplace_back(p.Latitude, p.Longitude);
    return r;
  }
};
TESTE_CLI_COMPARTILHADA(AreasLugares);

TEST_F(AreasLugares, PrimeiraAreaDeCadaLugarDaEmpresa) {
  const std::vector<int32_t> clientes = {92751, 92756, 92760, 92799, 92751};
  const auto a = Areas(vv::TextosCodigos(clientes), vv::TextosCodigos({92761}));
  EXPECT_EQ(a.size(), 3u) << "no area, another company's customer: absent";
  EXPECT_FALSE(a.count({92760, 'C'}));
  EXPECT_FALSE(a.count({92799, 'C'}));
  struct Caso {
    int32_t codigo;
    char tipo;
    size_t pontos;
  };
  for (const auto& c : {Caso{92751, 'C', 3}, Caso{92756, 'C', 2}, Caso{92761, 'R', 0}}) {
    SCOPED_TRACE(c.codigo);
    ASSERT_TRUE(a.count({c.codigo, c.tipo}));
    EXPECT_EQ(Pontos(a, c.codigo, c.tipo).size(), c.pontos);
    EXPECT_EQ(Pontos(a, c.codigo, c.tipo), AreaDeUmLugar(c.codigo, c.tipo)) << "as the one-place tables give it";
  }
  EXPECT_DOUBLE_EQ(Pontos(a, 92751, 'C')[1].first, -23.001);
  EXPECT_DOUBLE_EQ(Pontos(a, 92751, 'C')[1].second, -46.001);

  // The codes over several requests: the same areas.
  const auto textos = vv::TextosCodigos(clientes, 2);
  EXPECT_EQ(textos, (std::vector<std::string>{",92751,92756,", ",92760,92799,"}));
  const auto b = Areas(textos, {});
  EXPECT_EQ(b.size(), 2u);
  EXPECT_EQ(Pontos(b, 92756, 'C'), Pontos(a, 92756, 'C'));

  // Texts that are not lists of codes match nothing; no code, no text.
  EXPECT_TRUE(Areas({"0') OR (1 = 1"}, {"%"}).empty());
  EXPECT_TRUE(Areas({"92751"}, {}).empty()) << "a code counts only between commas";
  EXPECT_TRUE(vv::TextosCodigos({}).empty());
}

}  // namespace
