// The area time-zone map loaded from a real (embedded) database: a zone drawn for a company, the
// company's default outside it, a company that follows its operation's offsets, the default for
// an unknown unit.
#include <gtest/gtest.h>

#include "ferramentas/leitorlogs/fusos.h"
#include "plataforma/base/datahora.h"
#include "tests/ferramentas/leitorlogs/fixtura.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"

using namespace leitorlogs;
namespace bd = plataforma::bd;

TEST(FusosLeitorLogs, ZonaDaEmpresaPadraoForaOperacaoEDesconhecido) {
  const auto caminho = teste::NovoBancoEmbarcado("leitorlogs_fusos");
  bd::ParametrosConexao p;
  p.Banco = caminho.string();
  bd::TBancoDados banco(p);
  for (const char* sql : {
           "INSERT INTO EMPRESAS (CODIGO, APAGADO, USAR_GMT_OPERACAO, GMT_DEFAULT) VALUES (1, 'F', 'F', -2)",
           "INSERT INTO EMPRESAS (CODIGO, APAGADO, USAR_GMT_OPERACAO, GMT_DEFAULT) VALUES (2, 'F', 'T', 0)",
           "INSERT INTO FUSOS_HORARIOS (CODIGOEMPRESA, VALOR, CODIGOFORMA, APAGADO) VALUES (1, '-4', 9, 'F')",
           "INSERT INTO FORMAS_COORDENADAS (CODIGO, CODIGOFORMA, LATITUDE, LONGITUDE, SEQUENCIA) VALUES "
           "(1, 9, -23000000, -46000000, 1)",
           "INSERT INTO FORMAS_COORDENADAS (CODIGO, CODIGOFORMA, LATITUDE, LONGITUDE, SEQUENCIA) VALUES "
           "(2, 9, -23000000, -47000000, 2)",
           "INSERT INTO FORMAS_COORDENADAS (CODIGO, CODIGOFORMA, LATITUDE, LONGITUDE, SEQUENCIA) VALUES "
           "(3, 9, -24000000, -47000000, 3)",
           "INSERT INTO FORMAS_COORDENADAS (CODIGO, CODIGOFORMA, LATITUDE, LONGITUDE, SEQUENCIA) VALUES "
           "(4, 9, -24000000, -46000000, 4)",
           "INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, RASTREADOR) VALUES (1, 'T')",
           "INSERT INTO OPERACOES (CODIGO, CODIGOEMPRESA, APAGADO, FUSOHORARIO_OFICIAL, FUSOHORARIO_VERAO) VALUES "
           "(5, 1, 'F', 3, 2)",
           "INSERT INTO OPERACOES (CODIGO, CODIGOEMPRESA, APAGADO, FUSOHORARIO_OFICIAL, FUSOHORARIO_VERAO) VALUES "
           "(6, 2, 'F', 5, 4)",
           "INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES) VALUES (15, 5)",
           "INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES) VALUES (16, 6)",
       }) {
    teste::Executar(banco, sql);
  }
  for (int i : {1, 2}) {
    teste::Executar(banco,
                    fmt::format("INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) "
                                "VALUES ({0}, 'N{0}', 1, 'F')",
                                20 + i));
    teste::Executar(banco, fmt::format("INSERT INTO VEICULOS (CODIGO, CODIGOEMPRESA) VALUES ({}, {})", 10 + i, i));
    teste::Executar(banco, fmt::format("INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                                       "REMOVIDO) VALUES ({0}, {1}, {2}, 'F')",
                                       i, 10 + i, 20 + i));
    teste::Executar(banco, fmt::format("INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                                       "CODIGOOPERACOES) VALUES ({}, {}, {}, {})",
                                       i, 10 + i, 20 + i, 14 + i));
  }
  std::vector<std::string> logs;
  bd::TBancoDados ferramentas(fixtura::ComoFerramentas(p));
  auto mapa = CarregarHorariosGMT(ferramentas, nullptr, -3, [&](const std::string& s) { logs.push_back(s); });
  ASSERT_TRUE(mapa);
  ASSERT_FALSE(logs.empty());
  EXPECT_EQ(logs.back(), "01 Horários baseados em Mapas e 02 veículos carregados");
  const double gmt = plataforma::CodificarDataHora(2026, 12, 17, 13, 0, 0);
  EXPECT_EQ(RetornaFusoServidor(mapa, -3, "N21", -23500000, -46500000, gmt, 2), -4);
  EXPECT_EQ(RetornaFusoServidor(mapa, -3, "N21", -10000000, -40000000, gmt, 2), -2);
  EXPECT_EQ(RetornaFusoServidor(mapa, -3, "N22", -23500000, -46500000, gmt, 2), -5);
  EXPECT_EQ(RetornaFusoServidor(mapa, -3, "N99", -23500000, -46500000, gmt, 2), -3);
  EXPECT_EQ(RetornaFusoServidor(nullptr, -3, "N21", -23500000, -46500000, gmt, 2), -3);
}
