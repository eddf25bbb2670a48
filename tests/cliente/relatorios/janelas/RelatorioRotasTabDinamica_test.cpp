// The integration routes window against the process's one PonteCliente on the local Firebird
// server (demo seed plus this suite's routes: vehicle itineraries of operation 1 with their
// integration rows, dynamic tables sent to vehicles 030 and 031, registers and the driver's macros
// answering them; another company's route beside them; loopback, Qt offscreen): today's finished
// routes on opening, the status and search filters, the ticks, and the printout with the
// kilometres, the activities' partial times, the customers not visited and out of order.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/relatorios/operacionais/uRotasTabDinamica.h"
#include "cliente/relatorios/operacionais/unRelatorioRotasTabDinamica.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/formatos.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using cliente::TfrmRelatorioRotasTabDinamica;

class RelatorioRotasTabDinamica : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_rel_rotas_tabdinamica"; }
  void PrepararBanco() override {
    const std::string hoje = "CAST(CURRENT_DATE AS TIMESTAMP)";
    std::vector<std::string> sql = {
        // Another company's operation.
        "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (93890, "
        "'OPERACAO OUTRA EMPRESA', 2, 'F') MATCHING (CODIGO)",
    };
    // Routes: 93801 finished today (vehicle 030, then 031 listed later), 93802 active today, 93803
    // finished yesterday, 93804 another company's finished today.
    const struct {
      int codigo, operacao;
      const char* status;
      const char* descricao;
      int dias;
    } rotas[] = {{93801, 1, "FIM", "SETOR ROTA UM", 0},
                 {93802, 1, "INI", "SETOR ROTA DOIS", 0},
                 {93803, 1, "FIM", "SETOR ONTEM", -1},
                 {93804, 93890, "FIM", "SETOR OUTRA EMPRESA", 0}};
    for (const auto& r : rotas) {
      sql.push_back(
          "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOOPERACAO, "
          "APAGADO) VALUES (" +
          std::to_string(r.codigo) + ", '" + r.descricao + "', 30, " + std::to_string(r.operacao) +
          ", 'F') MATCHING (CODIGO)");
      const std::string dia = "DATEADD(DAY, " + std::to_string(r.dias) + ", " + hoje + ")";
      sql.push_back(
          "UPDATE OR INSERT INTO TABELAS_DINAMICAS_ITINERARIO (CODIGO_ITINERARIO, STATUS, "
          "DATAHORA_ATIVACAO, HODOMETRO, DATAHORA_PREVISTA, DATAHORA_FINALIZACAO) VALUES (" +
          std::to_string(r.codigo) + ", '" + r.status + "', " + Minutos(dia, 7 * 60 + 55) + ", 1000, " +
          Minutos(dia, 8 * 60) + ", " + (r.status == std::string("FIM") ? Minutos(dia, 18 * 60) : "NULL") +
          ") MATCHING (CODIGO_ITINERARIO)");
    }
    for (
        const char* s : {
            // The tables sent for route 93801 (to 030, then 031), 93802 and the other company's route.
            "UPDATE OR INSERT INTO TABELAS_DINAMICAS (CODIGO, CODIGO_VEICULO, POSICAO, DATAHORA_GERACAO, "
            "CODIGO_ITINERARIO) VALUES (93811, 30, 1, DATEADD(MINUTE, 360, CAST(CURRENT_DATE AS TIMESTAMP)), 93801) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO TABELAS_DINAMICAS (CODIGO, CODIGO_VEICULO, POSICAO, DATAHORA_GERACAO, "
            "CODIGO_ITINERARIO) VALUES (93812, 31, 2, DATEADD(MINUTE, 430, CAST(CURRENT_DATE AS TIMESTAMP)), 93801) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO TABELAS_DINAMICAS (CODIGO, CODIGO_VEICULO, POSICAO, DATAHORA_GERACAO, "
            "CODIGO_ITINERARIO) VALUES (93813, 30, 1, DATEADD(MINUTE, 360, CAST(CURRENT_DATE AS TIMESTAMP)), 93802) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO TABELAS_DINAMICAS (CODIGO, CODIGO_VEICULO, POSICAO, DATAHORA_GERACAO, "
            "CODIGO_ITINERARIO) VALUES (93814, 30, 1, DATEADD(MINUTE, 360, CAST(CURRENT_DATE AS TIMESTAMP)), 93804) MATCHING (CODIGO)",
            // Route 93801 planned A, B, C (value, no macro), D (no value); visited B at 08:30 then A
            // at 09:00 and 09:20.
            "UPDATE OR INSERT INTO TABELAS_DINAMICAS_REGISTROS (CODIGO, CODIGO_TABELAS_DINAMICAS, VALOR_RETORNO, "
            "TEXTO_DESCRICAO_RELATORIO) VALUES (93821, 93811, 'A', 'CLIENTE ROTA A') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO TABELAS_DINAMICAS_REGISTROS (CODIGO, CODIGO_TABELAS_DINAMICAS, VALOR_RETORNO, "
            "TEXTO_DESCRICAO_RELATORIO) VALUES (93822, 93811, 'B', 'CLIENTE ROTA B') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO TABELAS_DINAMICAS_REGISTROS (CODIGO, CODIGO_TABELAS_DINAMICAS, VALOR_RETORNO, "
            "TEXTO_DESCRICAO_RELATORIO) VALUES (93823, 93811, 'C', 'CLIENTE ROTA C NAO VISITADO') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO TABELAS_DINAMICAS_REGISTROS (CODIGO, CODIGO_TABELAS_DINAMICAS, VALOR_RETORNO, "
            "TEXTO_DESCRICAO_RELATORIO) VALUES (93824, 93811, '', 'CLIENTE ROTA D SEM VALOR') MATCHING (CODIGO)",
            // The other company's route: one visited customer.
            "UPDATE OR INSERT INTO TABELAS_DINAMICAS_REGISTROS (CODIGO, CODIGO_TABELAS_DINAMICAS, VALOR_RETORNO, "
            "TEXTO_DESCRICAO_RELATORIO) VALUES (93825, 93814, 'X', 'CLIENTE OUTRA EMPRESA') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO MACROS_ARVORE (CODIGO, DESCRICAO, DESCRICAO_ATIVIDADE) VALUES (93831, "
            "'INICIO COLETA', 'COLETA') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO TABELAS_REPOSITORIO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
            "HODOMETRO, CODIGO_MACROS_ARVORE) VALUES (93841, 30, 0, DATEADD(MINUTE, 510, CAST(CURRENT_DATE AS TIMESTAMP)), 1400, "
            "93831) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO TABELAS_REPOSITORIO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
            "HODOMETRO, CODIGO_MACROS_ARVORE) VALUES (93842, 30, 0, DATEADD(MINUTE, 540, CAST(CURRENT_DATE AS TIMESTAMP)), 1900, "
            "93831) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO TABELAS_REPOSITORIO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
            "HODOMETRO, CODIGO_MACROS_ARVORE) VALUES (93843, 30, 0, DATEADD(MINUTE, 560, CAST(CURRENT_DATE AS TIMESTAMP)), "
            "2300, 93831) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO TABELAS_REPOSITORIO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
            "HODOMETRO, CODIGO_MACROS_ARVORE) VALUES (93844, 30, 0, DATEADD(MINUTE, 540, CAST(CURRENT_DATE AS TIMESTAMP)), 1900, "
            "93831) MATCHING (CODIGO)",
            "DELETE FROM TABELAS_DINAMICAS_MACROS WHERE CODIGO_REGISTRO BETWEEN 93821 AND 93825",
            "INSERT INTO TABELAS_DINAMICAS_MACROS (CODIGO_REGISTRO, CODIGO_MACRO) VALUES (93822, 93841)",
            "INSERT INTO TABELAS_DINAMICAS_MACROS (CODIGO_REGISTRO, CODIGO_MACRO) VALUES (93821, 93842)",
            "INSERT INTO TABELAS_DINAMICAS_MACROS (CODIGO_REGISTRO, CODIGO_MACRO) VALUES (93821, 93843)",
            "INSERT INTO TABELAS_DINAMICAS_MACROS (CODIGO_REGISTRO, CODIGO_MACRO) VALUES (93825, 93844)",
        })
      sql.push_back(s);
    for (const auto& s : sql) Executar(s);
  }
  // A day's expression plus whole minutes (Firebird's decimal literals keep their own scale).
  static std::string Minutos(const std::string& dia, int minutos) {
    return "DATEADD(MINUTE, " + std::to_string(minutos) + ", " + dia + ")";
  }
  void SetUp() override {
    JanelaRelatorio::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Iniciar("ADMIN"));
    janela.reset(qobject_cast<TfrmRelatorioRotasTabDinamica*>(
        cliente::TfrmFormSkinMDI::Criar("TfrmRelatorioRotasTabDinamica", programa.Principal.get())));
    ASSERT_TRUE(janela) << "made by the screen factory";
    janela->show();
  }
  void TearDown() override {
    janela.reset();
    JanelaRelatorio::TearDown();
  }
  // The route codes the grid shows, in order.
  std::vector<int64_t> Listadas() {
    std::vector<int64_t> r;
    auto& t = janela->cdsRotasGrid();
    for (int n = 1; n <= t.QuantidadeRegistros(); ++n)
      r.push_back(t.ValorNaLinha(n, t.IndiceCampo("CODIGO")).ComoInteiro());
    return r;
  }
  int Linha(int64_t codigo) {
    const auto l = Listadas();
    const auto i = std::find(l.begin(), l.end(), codigo);
    return i == l.end() ? -1 : static_cast<int>(i - l.begin());
  }
  std::string UltimaCaixa() {
    return caixas_.Textos().isEmpty() ? std::string() : caixas_.Textos().back().toStdString();
  }
  std::unique_ptr<TfrmRelatorioRotasTabDinamica> janela;
  teste_cliente::TRespondedor caixas_{};
};

TESTE_CLI_COMPARTILHADA(RelatorioRotasTabDinamica);

TEST_F(RelatorioRotasTabDinamica, ListaFiltrosEMarcas) {
  // Opening: today's finished routes of the session's company only.
  EXPECT_EQ(Listadas(), (std::vector<int64_t>{93801}));
  auto& g = janela->cdsRotasGrid();
  g.IrParaRegistro(1);
  // The route's row shows the last vehicle listed for it.
  EXPECT_EQ(g.ValorCampo("VEICULO_IDENTIFICADOR").ComoTexto(), "031");
  EXPECT_EQ(g.ValorCampo("SETOR").ComoTexto(), "SETOR ROTA UM");
  // The vehicles of every route of the period (two for this one, one for the active one).
  EXPECT_EQ(janela->cdsRotasVeiculos().QuantidadeRegistros(), 3);

  // "Todos": both of today's routes; a tick survives a search, a status change empties the ticks.
  janela->cbxTipoRota->setCurrentText("Todos");
  janela->cbxTipoRotaChange();
  EXPECT_EQ(Listadas(), (std::vector<int64_t>{93801, 93802}));
  janela->grdRotasCellClick(Linha(93801), 0);
  EXPECT_TRUE(janela->Marcada(Linha(93801)));
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    janela->grab().save(QString(capturas) + "/rotas_tabdinamica_janela.png");
  EXPECT_FALSE(janela->Marcada(Linha(93802)));
  janela->edtBuscaRotas->setText("DOIS");
  janela->btnFiltrarRotasClick();
  EXPECT_EQ(Listadas(), (std::vector<int64_t>{93802}));
  EXPECT_EQ(janela->cdsRotas().QuantidadeRegistros(), 1) << "searching keeps the ticks";
  // A quote searched literally: nothing, no error.
  janela->edtBuscaRotas->setText("UM' OR 'A'='A");
  janela->btnFiltrarRotasClick();
  EXPECT_TRUE(Listadas().empty());
  janela->edtBuscaRotas->setText("");
  janela->btnFiltrarRotasClick();
  EXPECT_EQ(Listadas().size(), 2u);
  // Unticking, then ticking again, then a status change.
  janela->grdRotasCellClick(Linha(93801), 0);
  EXPECT_EQ(janela->cdsRotas().QuantidadeRegistros(), 0);
  janela->grdRotasCellClick(Linha(93801), 0);
  janela->cbxTipoRota->setCurrentText("Ativos");
  janela->cbxTipoRotaChange();
  EXPECT_EQ(Listadas(), (std::vector<int64_t>{93802}));
  EXPECT_EQ(janela->cdsRotas().QuantidadeRegistros(), 0);

  // The period form: yesterday's finished route.
  janela->crbPeriodoDatas->setChecked(true);
  janela->crbNoDiaClick();
  const std::string ontem = plataforma::FormatDateTime("dd/mm/yyyy", std::floor(plataforma::Agora()) - 1);
  janela->edtPeriodoDataIni->setText(QString::fromStdString(ontem));
  janela->edtPeriodoDataFim->setText(QString::fromStdString(ontem));
  janela->cbxTipoRota->setCurrentText("Finalizados");
  janela->btnAplicarFiltroClick();
  EXPECT_EQ(Listadas(), (std::vector<int64_t>{93803}));
  // An hour that does not convert leaves the list as it was.
  janela->edtPeriodoHoraFim->setText("25:00");
  EXPECT_FALSE(janela->CarregarRotas());
  EXPECT_EQ(Listadas(), (std::vector<int64_t>{93803}));
}

TEST_F(RelatorioRotasTabDinamica, RelatorioDaRotaMarcada) {
  // Nothing ticked: nothing to print.
  janela->btnImprimirClick();
  EXPECT_EQ(UltimaCaixa(), "Não há dados disponíveis para impressão");

  janela->grdRotasCellClick(Linha(93801), 0);
  const std::string texto = teste_janelas::ImprimirPdf(*janela->btnImprimir, pasta / "rotas_tabdinamica.pdf");
  ASSERT_FALSE(texto.empty());
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    std::filesystem::copy_file(pasta / "rotas_tabdinamica.pdf",
                               std::filesystem::path(capturas) / "rotas_tabdinamica.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  for (const char* s : {"Relatório de Rotas", "Km do Período :", "Clientes Visitados", "CLIENTE ROTA A",
                        "CLIENTE ROTA B", "INICIO COLETA", "Clientes Não Visitados", "CLIENTE ROTA C NAO VISITADO",
                        "Clientes Fora de Ordem", "0 Km", "0:35 mim", "1:05 mim", "0:20 mim", "SETOR ROTA UM", "031"})
    EXPECT_NE(texto.find(s), std::string::npos) << s << "\n" << texto;
  EXPECT_EQ(texto.find("CLIENTE ROTA D SEM VALOR"), std::string::npos) << "an empty value is in no list";
  EXPECT_EQ(texto.find("CLIENTE OUTRA EMPRESA"), std::string::npos);
  // Planned A, B visited B, A: both out of order.
  auto& f = janela->ForaDeOrdem();
  ASSERT_EQ(f.QuantidadeRegistros(), 2);
  f.Primeiro();
  EXPECT_EQ(f.ValorCampo("VALOR_RETORNO").ComoTexto(), "B");
  f.Proximo();
  EXPECT_EQ(f.ValorCampo("VALOR_RETORNO").ComoTexto(), "A");
  EXPECT_EQ(janela->NaoVisitados().QuantidadeRegistros(), 1);
  // Each register's first activity measured from the route's activation (07:55) and odometer.
  auto& a = janela->Atividades();
  ASSERT_EQ(a.QuantidadeRegistros(), 3);
  a.Primeiro();
  EXPECT_EQ(a.ValorCampo("HODOMETRO_PARCIAL").ComoInteiro(), 1900 - 1000);
  EXPECT_EQ(cliente::rotastabdinamica::TextoTempoParcial(a.ValorCampo("DATA_HORA_PARCIAL").ComoDecimal()), "1:05 mim");

  // A table that fails: said to the user, nothing printed, the busy cursor back.
  janela->AntesDaRota = [](int32_t) { throw std::runtime_error("falha de teste"); };
  EXPECT_TRUE(teste_janelas::ImprimirPdf(*janela->btnImprimir, pasta / "rotas_falha.pdf").empty());
  janela->AntesDaRota = nullptr;
  EXPECT_EQ(UltimaCaixa(), "Não foi possível montar o relatório: falha de teste");
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // Another company's route code ticked by hand: its registers never come back.
  auto& s = janela->cdsRotas();
  for (s.Primeiro(); !s.Eof();) s.Excluir();
  s.Acrescentar();
  s.DefinirValor("CODIGO", 93804);
  s.Gravar();
  EXPECT_TRUE(teste_janelas::ImprimirPdf(*janela->btnImprimir, pasta / "rotas_outra_empresa.pdf").empty());
  EXPECT_EQ(UltimaCaixa(), "Não há dados disponíveis para impressão");
  EXPECT_TRUE(janela->Visitados().Vazia());
}

}  // namespace
