// Vehicles parked at customers and references by history, end to end against the process's one
// PonteCliente on the demonstration database (Qt offscreen): the marks and the search of the
// place lists, the arrivals walked back through the stopped positions (a stay of days, ten days
// without positions, an area instead of the radius), the scope before the instant asked for, and
// the session's company and rights over the tables.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/operacionais/unRelVeiculoesEmClientesReferenciasHistorico.h"
#include "plataforma/base/formatos.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using cliente::TfrmRelVeiculoesEmClientesReferenciasHistorico;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// Place A (radius 100 m) and place B, whose area is a small square at a corner of the square the
// server looks in: 120 m from B's centre, beyond its radius.
constexpr int kLatA = -23900000, kLngA = -46900000;
constexpr int kLatB = -23910000, kLngB = -46910000;
constexpr int kCanto = 800;  // micro-degrees north and east of B

class RelVeiculosCliRefHistorico : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_cliref_historico"; }
  void PrepararBanco() override {
    auto lugar = [](int codigo, int empresa, const char* descricao, int lat, int lng) {
      return "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, LATITUDE, "
             "LONGITUDE, LATITUDE_ROTERIZACAO, LONGITUDE_ROTERIZACAO, RAIO, APAGADO) VALUES (" +
             std::to_string(codigo) + ", " + std::to_string(empresa) + ", '" + descricao + "', 'H" +
             std::to_string(codigo) + "', " + std::to_string(lat) + ", " + std::to_string(lng) + ", " +
             std::to_string(lat) + ", " + std::to_string(lng) + ", 100, 'F') MATCHING (CODIGO)";
    };
    Executar(lugar(9401, 1, "HIST PATIO A", kLatA, kLngA));
    Executar(lugar(9402, 1, "HIST PATIO B", kLatB, kLngB));
    // Another company's place where the vehicles stop.
    Executar(lugar(9403, 9601, "HIST PATIO DE OUTRA EMPRESA", kLatA, kLngA));
    // OPERADOR's type loses both places reports (entries 89 and 107, codes 180 and 260).
    Executar("DELETE FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = 2 AND CODIGOPERFIL IN (89, 107)");
    for (const char* sql :
         {"UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9401, 1, 'HIST "
          "MACRO', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APAGADO) VALUES (9401, 9401, 'HIST "
          "SETOR', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (9401, 9401, 'HIST AREA') "
          "MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO REFERENCIAS_AREAS (CODIGO, CODIGOREFERENCIA, CODIGOSETOR, CODIGOMACROSETOR, APAGADO) "
          "VALUES (9401, 9402, 9401, 0, 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES "
          "(9401, 'FROTA HISTORICO', 1, 'F', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES "
          "(9401, 1, 9401) MATCHING (CODIGO)",
          "DELETE FROM RASTREAMENTO_HISTORICO WHERE CODIGO BETWEEN 940000 AND 940999"})
      Executar(sql);
    // The area: a square of 200 micro-degrees around B's corner point.
    int c = 9401;
    for (auto [dlat, dlng] : {std::pair{-100, -100}, {-100, 100}, {100, 100}, {100, -100}})
      Executar("UPDATE OR INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (" +
               std::to_string(c++) + ", 9401, " + std::to_string(kLatB + kCanto + dlat) + ", " +
               std::to_string(kLngB + kCanto + dlng) + ") MATCHING (CODIGO)");
    for (int v = 9401; v <= 9404; ++v) {
      const std::string n = std::to_string(v);
      Executar(
          "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
          "APAGADO) VALUES (" +
          n + ", 'PARADO " + n + "', 'HIS" + n + "', 1, 1, 'H" + n + "', 'F') MATCHING (CODIGO)");
      Executar(
          "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
          "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (" +
          n + ", 9401, " + n + ", 99, 1) MATCHING (CODIGO)");
    }
    // Another company's vehicle with a stopped position.
    Executar(
        "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
        "VALUES (9405, 'OUTRA 9405', 'OUT9405', 1, 9601, 'H9405', 'F') MATCHING (CODIGO)");
    int codigo = 940000;
    auto parada = [&](int veiculo, const std::string& quando, int lat, int lng, const char* parado = "T") {
      Executar(
          "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, PARADO) "
          "VALUES (" +
          std::to_string(codigo++) + ", " + std::to_string(veiculo) + ", TIMESTAMP '" + quando + "', " +
          std::to_string(lat) + ", " + std::to_string(lng) + ", '" + parado + "')");
    };
    const auto dia = [](int d, const char* hora) {
      return "2009-04-" + std::string(d < 10 ? "0" : "") + std::to_string(d) + " " + hora;
    };
    // 9401 at A from the 15th at 08:00 to its last stop on the 20th, one stopped position every
    // 12 hours, outside before; a moving position after its last stop counts for nothing.
    parada(9401, dia(14, "20:00:00"), kLatA + 20000, kLngA);
    for (int d = 15; d <= 20; ++d)
      for (const char* h : {"08:00:00", "20:00:00"})
        if (d < 20 || std::string(h) == "08:00:00") parada(9401, dia(d, h), kLatA, kLngA);
    parada(9401, dia(20, "09:00:00"), kLatA + 20000, kLngA, "F");
    // 9402 at A on the 19th and 20th after ten days without positions, at A before them too.
    parada(9402, dia(8, "08:00:00"), kLatA + 20000, kLngA);
    parada(9402, dia(8, "20:00:00"), kLatA, kLngA);
    parada(9402, dia(9, "08:00:00"), kLatA, kLngA);
    parada(9402, dia(19, "20:00:00"), kLatA, kLngA);
    parada(9402, dia(20, "06:00:00"), kLatA, kLngA);
    // 9403 in B's area (outside its radius) from the 17th; at B's centre (inside the radius, out of
    // the area) before.
    parada(9403, dia(16, "20:00:00"), kLatB, kLngB);
    for (int d = 17; d <= 20; ++d) parada(9403, dia(d, "08:00:00"), kLatB + kCanto, kLngB + kCanto);
    // 9404 at A only since the 19th: within the scope, not listed.
    parada(9404, dia(18, "20:00:00"), kLatA + 20000, kLngA);
    parada(9404, dia(19, "08:00:00"), kLatA, kLngA);
    parada(9404, dia(20, "08:00:00"), kLatA, kLngA);
    parada(9405, dia(20, "08:00:00"), kLatA, kLngA);
  }
};
TESTE_CLI_COMPARTILHADA(RelVeiculosCliRefHistorico);

TEST_F(RelVeiculosCliRefHistorico, ChegadasPelasParadasDentroDoEscopo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  std::unique_ptr<TfrmRelVeiculoesEmClientesReferenciasHistorico> j(
      qobject_cast<TfrmRelVeiculoesEmClientesReferenciasHistorico*>(
          cliente::TfrmFormSkinMDI::Criar("TfrmRelVeiculoesEmClientesReferenciasHistorico", programa.Principal.get())));
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  j->btnVisualizar->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("É necessário escolher um item da Grade!"); }));

  // The search matches the text literally in the description, the identifier or the type; another
  // company's place is never listed.
  for (auto [busca, achados] : {std::pair{"HIST PATIO", 2}, std::pair{"H9402", 1}, std::pair{"HIST_PATIO", 0},
                                std::pair{"PATIO'", 0}, std::pair{"OUTRA EMPRESA", 0}}) {
    j->edtBusca->setText(busca);
    j->btnFiltrarClick();
    EXPECT_EQ(j->ModeloLista().rowCount(), achados) << busca;
  }
  j->edtBusca->setText("HIST PATIO");
  j->btnFiltrarClick();
  // Two title clicks mark every listed row, then none.
  const int marca = j->ModeloLista().Coluna("SELECIONADO");
  auto marcados = [&] {
    int n = 0;
    auto& t = j->ListaAtual();
    for (int i = 1; i <= t.QuantidadeRegistros(); ++i)
      n += t.ValorNaLinha(i, t.IndiceCampo("SELECIONADO")).ComoTexto() == "T";
    return n;
  };
  j->grdResultadoTitleClick(marca);
  EXPECT_EQ(marcados(), 2);
  j->grdResultadoTitleClick(marca);
  EXPECT_EQ(marcados(), 0);
  j->grdResultadoCellClick(0, marca);
  j->grdResultadoCellClick(1, marca);
  EXPECT_EQ(marcados(), 2);

  j->edtData->setText("20/04/2009");
  j->edtHora->setText("10:00");
  j->edtHorasScopo->setValue(48);
  std::vector<std::string> linhas;
  const auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio&, QWidget*) {
    auto& t = j->Relatorio();
    for (t.Primeiro(); !t.Eof(); t.Proximo())
      linhas.push_back(t.ValorCampo("DESCRICAO_CLIREF").ComoTexto() + " " + t.ValorCampo("PLACA").ComoTexto() + " " +
                       plataforma::FormatDateTime("dd/mm hh:nn", t.ValorCampo("DATAHORA_PARADA").ComoDecimal()) + " " +
                       t.ValorCampo("TEMPO_PARADO").ComoTexto());
  };
  j->btnVisualizarClick();
  // By place and arrival: 9402 back over its ten days without positions, 9401 at the oldest
  // stopped position of its five days, 9403 by B's area; 9404 arrived within the 48 hours.
  EXPECT_EQ(linhas, (std::vector<std::string>{"HIST PATIO A HIS9402 08/04 20:00 11d 14h 00s",
                                              "HIST PATIO A HIS9401 15/04 08:00 5d 02h 00s",
                                              "HIST PATIO B HIS9403 17/04 08:00 3d 02h 00s"}));
  // A scope of 120 hours leaves only the arrivals before the 15th at 10:00.
  linhas.clear();
  j->edtHorasScopo->setValue(120);
  j->btnVisualizarClick();
  EXPECT_EQ(linhas, (std::vector<std::string>{"HIST PATIO A HIS9402 08/04 20:00 11d 14h 00s",
                                              "HIST PATIO A HIS9401 15/04 08:00 5d 02h 00s"}));
  cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    j->edtHorasScopo->setValue(48);
    j->resize(900, 500);
    j->grab().save(QString(capturas) + "/janela_cliref_historico.png");
    teste_janelas::ImprimirPdf(*j->btnVisualizar, std::filesystem::path(capturas) / "cliref_historico.pdf");
  }
  // Nothing parked long enough.
  j->edtHorasScopo->setValue(720);
  j->btnVisualizarClick();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("Nenhuma informação encontrada com o filtro definido!"); }));
}

// The last stops of the session's company's vehicles only (the places the window looks in are
// its company's, as the search above shows), and positions only of its vehicles, whatever company
// the client names.
TEST_F(RelVeiculosCliRefHistorico, SoAEmpresaDaSessao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto fonte = programa.DM->RemoteAdapterRelatorios();
  tabelas::Tabela parados("RelVeiculosEmClienteReferenciaHistorico.VeiculosParados", fonte);
  parados.DefinirParametro("CODIGOEMPRESA", 9601);
  parados.Abrir();
  // Each vehicle once, at its last stopped position.
  std::vector<std::tuple<int, int, int>> ultimas;
  for (parados.Primeiro(); !parados.Eof(); parados.Proximo()) {
    const int v = static_cast<int>(parados.ValorCampo("CODIGOVEICULO").ComoInteiro());
    if (v >= 9401 && v <= 9405)
      ultimas.emplace_back(v, static_cast<int>(parados.ValorCampo("LATITUDE").ComoInteiro()),
                           static_cast<int>(parados.ValorCampo("LONGITUDE").ComoInteiro()));
  }
  std::sort(ultimas.begin(), ultimas.end());
  const std::vector<std::tuple<int, int, int>> esperadas{
      {9401, kLatA, kLngA}, {9402, kLatA, kLngA}, {9403, kLatB + kCanto, kLngB + kCanto}, {9404, kLatA, kLngA}};
  EXPECT_EQ(ultimas, esperadas);
  tabelas::Tabela paradas("RelVeiculosEmClienteReferenciaHistorico.Paradas", fonte);
  for (auto [veiculo, empresa, linhas] : {std::tuple{9401, 1, true}, {9401, 9601, true}, {9405, 9601, false}}) {
    paradas.Fechar();
    paradas.DefinirParametro("CODIGOVEICULO", veiculo);
    paradas.DefinirParametro("DATAHORA", plataforma::CodificarDataHora(2009, 4, 20, 10));
    paradas.DefinirParametro("CODIGOEMPRESA", empresa);
    paradas.Abrir();
    EXPECT_EQ(!paradas.Vazia(), linhas) << veiculo << " " << empresa;
  }
}

// A user type without the report's right cannot open its tables by hand.
TEST_F(RelVeiculosCliRefHistorico, OperadorSemDireitoNaoAbre) {
  ASSERT_TRUE(Iniciar("OPERADOR"));
  auto fonte = programa.DM->RemoteAdapterRelatorios();
  const std::pair<const char*, std::vector<const char*>> tabelas[] = {
      {"VeiculosEmClienteReferencia.Pesquisa", {"DATAHORA_INICIO", "DATAHORA_FIM"}},
      {"RelVeiculosEmClienteReferenciaHistorico.Paradas", {"DATAHORA"}},
      {"RelVeiculosEmClienteReferenciaHistorico.VeiculosParados", {}},
  };
  for (const auto& [nome, datas] : tabelas) {
    tabelas::Tabela t(nome, fonte);
    for (const char* p : datas) t.DefinirParametro(p, plataforma::CodificarDataHora(2009, 4, 20, 10));
    if (std::string_view(nome).ends_with("Paradas")) t.DefinirParametro("CODIGOVEICULO", 9401);
    try {
      t.Abrir();
      ADD_FAILURE() << nome << " opened";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("no right"), std::string::npos) << nome << ": " << e.what();
    }
  }
}

}  // namespace
