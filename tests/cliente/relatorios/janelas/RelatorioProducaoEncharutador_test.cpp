// The compactor production report: the day sections built from one vehicle's counters (every day
// the period touches, the charts' hours matched, the day's partials, movement alone printing
// nothing), and the window against the process's one PonteCliente (Qt offscreen).
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/relatorios/estatisticos/uProducaoEncharutador.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoProducaoEncharutador.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

namespace sdb = ServidorDataBase_Intf;
namespace pr = cliente::producao;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

TDateTime Em(int dia, int hora, int minuto = 0) { return plataforma::CodificarDataHora(2009, 3, dia, hora, minuto); }

void Contar(sdb::TListaContador& l, TDateTime hora, int32_t quantidade, int32_t tempo) {
  auto& c = l.Add();
  c.hora = hora;
  c.quantidade = quantidade;
  c.tempo = tempo;
}

std::vector<int> DiasDe(const std::vector<pr::TDiaProducao>& v) {
  std::vector<int> r;
  for (const auto& d : v) r.push_back(static_cast<int>(d.Data - (plataforma::CodificarData(2009, 3, 1) - 1)));
  return r;
}

TEST(ProducaoEncharutador, DiasDoPeriodo) {
  sdb::TRelatorioEstatisticoProducaoEncharutador r;
  for (int d : {10, 11, 12}) Contar(r.Gethorimetroencharutador(), Em(d, 9), 3, 0);
  Contar(r.Getperiodomovimentacao(), Em(13, 9), 0, 600);  // movement alone
  const struct {
    const char* caso;
    TDateTime inicio, fim;
    std::vector<int> dias;
  } casos[] = {
      {"ending at 00:00 of the 12th", Em(10, 0), Em(12, 0), {10, 11}},
      {"10:00 to 08:00 two days later touches three days", Em(10, 10), Em(12, 8), {10, 11, 12}},
      {"hours 0 to 5 of one day", Em(10, 0), Em(10, 5), {10}},
      {"a start equal to the end", Em(11, 8), Em(11, 8), {11}},
      {"movement alone prints nothing", Em(13, 0), Em(14, 0), {}},
  };
  for (const auto& c : casos) EXPECT_EQ(DiasDe(pr::Dias(r, c.inicio, c.fim)), c.dias) << c.caso;
}

TEST(ProducaoEncharutador, HorasDosGraficosEParciais) {
  sdb::TRelatorioEstatisticoProducaoEncharutador r;
  Contar(r.Gethorimetroencharutador(), Em(10, 8), 2, 0);
  Contar(r.Gethorimetroencharutador(), Em(10, 9), 4, 0);
  Contar(r.Gethorimetroignicao(), Em(10, 9), 0, 3600);
  Contar(r.Gethorimetroignicao(), Em(10, 10), 0, 3784);
  Contar(r.Gethorimetromotor(), Em(10, 9), 0, 1200);
  Contar(r.Gethorimetromotor(), Em(10, 10), 0, 600);
  Contar(r.Gethorimetroaltarotacao(), Em(10, 9), 0, 90);
  Contar(r.Gethorimetroaltarotacao(), Em(11, 9), 0, 500);
  auto dias = pr::Dias(r, Em(10, 0), Em(10, 23));
  ASSERT_EQ(dias.size(), 1u);
  const auto& d = dias[0];
  EXPECT_EQ(d.ParcialPacotes, 6);
  EXPECT_EQ(pr::TextoTempo(d.ParcialIgnicao), "02:03:04");
  EXPECT_EQ(pr::TextoTempo(d.ParcialAltaRotacao), "00:01:30") << "the day's own high-speed counters";
  // Four hour-meter rows against two packets rows: the packets chart gains 10:00 with nothing.
  std::vector<std::pair<int, int>> pacotes;
  for (const auto& b : d.Pacotes)
    pacotes.emplace_back(static_cast<int>(std::lround((b.Hora - Em(10, 0)) * 24)), b.Valor);
  EXPECT_EQ(pacotes, (std::vector<std::pair<int, int>>{{8, 2}, {9, 4}, {10, 0}}));
  // Only the chart with fewer rows gains hours: the hour meters keep 09:00 and 10:00.
  ASSERT_EQ(d.Horimetros.size(), 2u);
  EXPECT_EQ(d.Horimetros[0].IgnicaoMinutos, 60);
  EXPECT_EQ(d.Horimetros[0].MotorMinutos, 20);

  // Two packets rows against two ignition rows: neither chart gains a bar.
  sdb::TRelatorioEstatisticoProducaoEncharutador s;
  Contar(s.Gethorimetroencharutador(), Em(10, 8), 2, 0);
  Contar(s.Gethorimetroencharutador(), Em(10, 9), 4, 0);
  Contar(s.Gethorimetroignicao(), Em(10, 9), 0, 60);
  Contar(s.Gethorimetroignicao(), Em(10, 10), 0, 60);
  const auto so = pr::Dias(s, Em(10, 0), Em(10, 23));
  ASSERT_EQ(so.size(), 1u);
  EXPECT_EQ(so[0].Pacotes.size(), 2u);
  EXPECT_EQ(so[0].Horimetros.size(), 2u);

  EXPECT_EQ(pr::TextoTempo(90061), "25:1:1");
  EXPECT_EQ(pr::TextoTempo(0), "00:00:00");
}

class RelatorioProducaoEncharutador : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_producao_encharutador"; }
  void PrepararBanco() override {
    // Vehicle 88224 in ADMIN's groups: on 10/03/2009 packets at 08:00 and 09:00, ignition and
    // engine at 09:00 and 10:00.
    std::vector<std::string> sql = {
        // ADMINISTRADOR keeps "Estatístico Produção Encharutador" (entry 101, code 224).
        "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 101) "
        "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
        "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, FUSOHORARIO_OFICIAL, FUSOHORARIO_VERAO, "
        "APAGADO) VALUES (88224, 'ZZ COMPACTACAO', 1, 3, 2, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (88224, 88224, 1) "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES (88224, "
        "'FROTA COMPACTACAO', 1, 'F', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES (88224, 1, "
        "88224) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
        "VALUES (88224, 'COMPACTADOR', 'CMP8822', 1, 1, 'C88224', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
        "CODIGOOPERACOES) VALUES (88224, 88224, 88224, 88224, 88224) MATCHING (CODIGO)",
        // Vehicle 88225 beside it, whose engine time on 10/03/2009 is more than the service's
        // counters hold: its request fails on the server.
        "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
        "VALUES (88225, 'COMPACTADOR FALHO', 'CMP8823', 1, 1, 'C88225', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
        "CODIGOOPERACOES) VALUES (88225, 88224, 88225, 88225, 88224) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, INTERVALO) "
        "VALUES (882250, 88225, 88225, TIMESTAMP '2009-03-10 09:00:00', 1) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO, CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, "
        "QUANTIDADE, TEMPO) VALUES (882250, 882250, '16', 0, 1e12) MATCHING (CODIGO)"};
    const struct {
      int registro;
      const char* hora;
      std::vector<std::tuple<const char*, int, int>> eventos;  // identifier, count, seconds
    } registros[] = {{882240, "08:00:00", {{"28", 2, 0}}},
                     {882241, "09:00:00", {{"28", 4, 0}, {"1", 0, 3600}, {"16", 0, 1200}}},
                     {882242, "10:00:00", {{"1", 0, 3784}, {"16", 0, 600}}}};
    int codigo = 882240;
    for (const auto& r : registros) {
      sql.push_back(
          "UPDATE OR INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
          "INTERVALO) VALUES (" +
          std::to_string(r.registro) + ", 88224, 88224, TIMESTAMP '2009-03-10 " + r.hora + "', 1) MATCHING (CODIGO)");
      for (const auto& [id, quantidade, segundos] : r.eventos)
        sql.push_back(
            "UPDATE OR INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO, CODIGO_ESTATISTICOS_ZORO, "
            "IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) VALUES (" +
            std::to_string(codigo++) + ", " + std::to_string(r.registro) + ", '" + id + "', " +
            std::to_string(quantidade) + ", " + std::to_string(segundos) + ") MATCHING (CODIGO)");
    }
    for (const auto& s : sql) Executar(s);
  }
  // The period of 10/03/2009, 00:00 to 00:00 of the next day.
  static void Dia10(cliente::TfrmRelatorioEstatisticoProducaoEncharutador& j) {
    j.crbPeriodoDatas->setChecked(true);
    j.edtPeriodoDataIni->setText("10/03/2009");
    j.spnPeriodoHoraIni->setValue(0);
    j.edtPeriodoDataFim->setText("11/03/2009");
    j.spnPeriodoHoraFim->setValue(0);
  }
  std::unique_ptr<cliente::TfrmRelatorioEstatisticoProducaoEncharutador> Abrir() {
    return std::unique_ptr<cliente::TfrmRelatorioEstatisticoProducaoEncharutador>(
        qobject_cast<cliente::TfrmRelatorioEstatisticoProducaoEncharutador*>(
            cliente::TfrmFormSkinMDI::Criar("TfrmRelatorioEstatisticoProducaoEncharutador", programa.Principal.get())));
  }
};
TESTE_CLI_COMPARTILHADA(RelatorioProducaoEncharutador);

TEST_F(RelatorioProducaoEncharutador, ChecagensEDiaSemDados) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  j->spnDiaHoraIni->setValue(10);
  j->spnDiaHoraFim->setValue(9);
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar(
      [&] { return respondedor.Textos().contains("Período Inicial não pode ser maior que o Período Final!"); }));
  j->spnDiaHoraIni->setValue(0);
  j->spnDiaHoraFim->setValue(24);
  j->btnImprimir->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("É obrigatório selecionar pelo menos um veículo!"); }));
  ASSERT_GT(j->Moldura->ModeloVeiculos().rowCount(), 0);
  j->Moldura->grdVeiculosCellClick(0, 0);
  j->crbPeriodoDatas->setChecked(true);
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Não há dados disponíveis para impressão"); }));
  EXPECT_TRUE(j->Dias().Vazia());
}

TEST_F(RelatorioProducaoEncharutador, DiaComPacotesEHorimetrosNosGraficos) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  auto& m = j->Moldura->ModeloVeiculos();
  for (int i = 0; i < m.rowCount(); ++i)
    if (j->Moldura->VeiculoDaLinha(i).CodigoVeiculo == 88224) j->Moldura->grdVeiculosCellClick(i, 0);
  ASSERT_EQ(j->Moldura->Selecao().Itens().size(), 1u);
  Dia10(*j);
  const auto pdf = pasta / "producao.pdf";
  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pdf);
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  for (const char* esperado : {"RELATÓRIO DE PRODUÇÃO ENCHARUTADOR", "C88224", "10/03/2009", "02:03:04"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  EXPECT_EQ(j->Dias().QuantidadeRegistros(), 1);
  // The hour meters' chart holds both measures of both hours: 10:00's ignition of 63 minutes too
  // (one set of bars took the engine's 09:00 for 10:00 and lost the rest).
  EXPECT_NE(texto.find("63"), std::string::npos) << texto;
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    std::filesystem::copy_file(pdf, std::filesystem::path(capturas) / "producao_encharutador.pdf",
                               std::filesystem::copy_options::overwrite_existing);
}

// Of two vehicles whose first fails on the server, the second prints and a message after the
// print names the first alone.
TEST_F(RelatorioProducaoEncharutador, VeiculoQueFalhaNaoEscondeOsOutros) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  auto& m = j->Moldura->ModeloVeiculos();
  for (int32_t veiculo : {88225, 88224})
    for (int i = 0; i < m.rowCount(); ++i)
      if (j->Moldura->VeiculoDaLinha(i).CodigoVeiculo == veiculo) j->Moldura->grdVeiculosCellClick(i, 0);
  const auto& itens = j->Moldura->Selecao().Itens();
  ASSERT_EQ(itens.size(), 2u);
  ASSERT_EQ(itens.front().CodigoVeiculo, 88225);
  Dia10(*j);
  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "producao_com_falha.pdf");
  EXPECT_NE(texto.find("C88224"), std::string::npos) << respondedor.Textos().join(" | ").toStdString();
  EXPECT_EQ(texto.find("C88225"), std::string::npos) << texto;
  EXPECT_TRUE(Aguardar([&] {
    return respondedor.Textos().contains("Não foi possível obter os dados dos veículos: C88225");
  })) << respondedor.Textos().join(" | ").toStdString();
}

}  // namespace
