// The reference history screen against the process's one PonteCliente on the demonstration
// database (loopback, Qt offscreen): each checked vehicle's own period kept and shown again, the
// refusal without a vehicle, the service's empty answer printed blank, and a prepared answer's
// passages paired into visits.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <filesystem>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "cliente/relatorios/operacionais/unRelatorioReferenciaHistorico.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/formatos.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

namespace sdb = ServidorDataBase_Intf;
using cliente::TfrmRelatorioReferenciaHistorico;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

class RelatorioReferenciaHistorico : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_referencia_historico"; }
  void PrepararBanco() override {
    // Operation 9730 with vehicles 9731 "HISTORICO A" and 9732 "HISTORICO B".
    for (const char* sql :
         {"UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9730, "
          "'VISITAS HISTORICO', 1, 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (9730, 9730, "
          "1) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES "
          "(9730, 'FROTA HISTORICO VISITAS', 1, 'F', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES "
          "(9730, 1, 9730) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
          "APAGADO) VALUES (9731, 'HISTORICO A', 'HIS9731', 1, 1, 'H9731', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
          "APAGADO) VALUES (9732, 'HISTORICO B', 'HIS9732', 1, 1, 'H9732', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
          "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (9731, 9730, 9731, 0, 9730) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
          "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (9732, 9730, 9732, 0, 9730) MATCHING (CODIGO)"})
      Executar(sql);
  }
  std::unique_ptr<TfrmRelatorioReferenciaHistorico> Abrir() {
    return std::unique_ptr<TfrmRelatorioReferenciaHistorico>(qobject_cast<TfrmRelatorioReferenciaHistorico*>(
        cliente::TfrmFormSkinMDI::Criar("TfrmRelatorioReferenciaHistorico", programa.Principal.get())));
  }
  static int Linha(TfrmRelatorioReferenciaHistorico& j, const QString& veiculo) {
    auto* m = j.ModeloVeiculos();
    for (int i = 0; m && i < m->rowCount(); ++i)
      if (m->data(m->index(i, m->Coluna("VEICULO"))).toString() == veiculo) return i;
    return -1;
  }
  static void Clicar(TfrmRelatorioReferenciaHistorico& j, const QString& veiculo) {
    const int l = Linha(j, veiculo);
    ASSERT_GE(l, 0) << veiculo.toStdString();
    j.grdVeiculosCellClick(l, j.ModeloVeiculos()->Coluna("SELECIONADO"));
  }
  static void Ir(TfrmRelatorioReferenciaHistorico& j, const QString& veiculo) {
    j.grdVeiculos->setCurrentIndex(j.ModeloVeiculos()->index(Linha(j, veiculo), 1));
  }
  static std::string Texto(TDateTime t) { return plataforma::FormatDateTime("dd/mm/yyyy hh:nn", t); }
};

TESTE_CLI_COMPARTILHADA(RelatorioReferenciaHistorico);

TEST_F(RelatorioReferenciaHistorico, PeriodoDeCadaVeiculo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto j = Abrir();
  ASSERT_TRUE(j);
  {
    TRespondedor r;
    j->btnImprimir->click();
    ASSERT_TRUE(Aguardar([&] { return !r.Textos().isEmpty(); }));
    EXPECT_EQ(r.Textos().front(), "Selecione pelo menos um veículo para visualizar o relatório");
  }
  // "No dia de" 10/05/2009 22:00 to 02:00 ends on the next day.
  j->crbPeriodoVisita->setChecked(true);
  j->edtDataVisita->setText("10/05/2009");
  j->edtHoraInicioVisita->setText("22:00");
  j->edtHoraTerminoVisita->setText("02:00");
  Clicar(*j, "HISTORICO A");
  ASSERT_EQ(j->Selecao().Entradas().size(), 1u);
  EXPECT_EQ(Texto(j->Selecao().Entradas()[0].DataHoraInicial), "10/05/2009 22:00");
  EXPECT_EQ(Texto(j->Selecao().Entradas()[0].DataHoraFinal), "11/05/2009 02:00");
  EXPECT_TRUE(j->pnlConfig->isEnabled());
  // "No período de" 08:00 to 08:00 on one day ends a day later (set on the next vehicle's row, so
  // the first keeps its day).
  Ir(*j, "HISTORICO B");
  EXPECT_FALSE(j->pnlConfig->isEnabled());
  j->crbPeriodoDatas->setChecked(true);
  j->edtDataInicial->setText("12/05/2009");
  j->edtDataFinal->setText("12/05/2009");
  j->edtHoraInicial->setText("08:00");
  j->edtHoraFinal->setText("08:00");
  Clicar(*j, "HISTORICO B");
  ASSERT_EQ(j->Selecao().Entradas().size(), 2u);
  EXPECT_EQ(Texto(j->Selecao().Entradas()[1].DataHoraInicial), "12/05/2009 08:00");
  EXPECT_EQ(Texto(j->Selecao().Entradas()[1].DataHoraFinal), "13/05/2009 08:00");
  // Moving between the two shows each one's own settings and changes neither.
  Ir(*j, "HISTORICO A");
  EXPECT_TRUE(j->crbPeriodoVisita->isChecked());
  EXPECT_EQ(j->edtDataVisita->text(), "10/05/2009");
  EXPECT_EQ(j->edtHoraInicioVisita->text(), "22:00");
  Ir(*j, "HISTORICO B");
  EXPECT_TRUE(j->crbPeriodoDatas->isChecked());
  EXPECT_EQ(j->edtHoraInicial->text(), "08:00");
  EXPECT_EQ(Texto(j->Selecao().Entradas()[0].DataHoraFinal), "11/05/2009 02:00");
  EXPECT_EQ(Texto(j->Selecao().Entradas()[1].DataHoraFinal), "13/05/2009 08:00");

  // The service answers an empty list: the layout prints blank.
  const auto pdf = std::filesystem::temp_directory_path() / "cli_referencia_historico.pdf";
  teste_cli::ImprimirPdf(*j->btnImprimir, pdf);
  EXPECT_TRUE(std::filesystem::exists(pdf));
  EXPECT_TRUE(j->cdsReferencia().Vazia());
  std::filesystem::remove(pdf);
}

TEST_F(RelatorioReferenciaHistorico, RespostaPreparadaEmVisitas) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto j = Abrir();
  ASSERT_TRUE(j);
  j->crbPeriodoDatas->setChecked(true);
  j->crbPeriodoVisitaClick();
  j->edtDataInicial->setText("10/05/2009");
  j->edtDataFinal->setText("10/05/2009");
  j->edtHoraInicial->setText("00:00");
  j->edtHoraFinal->setText("23:00");
  Clicar(*j, "HISTORICO A");
  // Entry 08:00, exit 08:20, entry 09:00 at one reference; another company's vehicle in the answer.
  sdb::ListaRelatorioReferencias resposta;
  for (int32_t veiculo : {9731, 9999}) {
    auto& r = resposta.Add();
    r.CodigoVeiculo = veiculo;
    r.Placa = veiculo == 9731 ? "HIS9731" : "OUTRA";
    r.Veiculo = veiculo == 9731 ? "HISTORICO A" : "OUTRA EMPRESA";
    auto& ref = r.GetListaReferencias().Add();
    ref.CodigoReferencia = 9741;
    ref.Tipo = "R";
    ref.Referencia = "PONTO HISTORICO";
    ref.Regiao = "ROTA H";
    for (auto [h, m, tipo] : {std::tuple{8, 0, sdb::TipoHorario_EntradaPC}, std::tuple{8, 20, sdb::TipoHorario_SaidaPC},
                              std::tuple{9, 0, sdb::TipoHorario_EntradaPC}}) {
      auto& p = ref.GetListaHorariosCumpridos().Add();
      p.DataHora = plataforma::CodificarDataHora(2009, 5, 10, h, m);
      p.Tipo = tipo;
    }
  }
  const auto pdf = std::filesystem::temp_directory_path() / "cli_referencia_historico_resposta.pdf";
  std::filesystem::remove(pdf);
  const auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget*) { cliente::GerarPDF(r, pdf); };
  j->ImprimirResposta(resposta);
  cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
  auto& t = j->cdsReferencia();
  ASSERT_EQ(t.QuantidadeRegistros(), 2);
  t.Primeiro();
  EXPECT_EQ(t.ValorCampo("CHEGADA_FMT").ComoTexto(), "10/05 -> 08h00m");
  EXPECT_EQ(t.ValorCampo("SAIDA_FMT").ComoTexto(), "10/05 -> 08h20m");
  t.Proximo();
  EXPECT_EQ(t.ValorCampo("CHEGADA_FMT").ComoTexto(), "10/05 -> 09h00m");
  EXPECT_TRUE(t.ValorCampo("SAIDA_FMT").Nulo() || t.ValorCampo("SAIDA_FMT").ComoTexto().empty());
  const std::string texto = teste_cli::TextoPdf(pdf);
  EXPECT_NE(texto.find("RELATÓRIO DE VISITAS POR VEÍCULO"), std::string::npos) << texto;
  EXPECT_NE(texto.find("PONTO HISTORICO [ ROTA H ]"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("OUTRA EMPRESA"), std::string::npos) << texto;
  if (const char* pasta = std::getenv("CAPTURAS_RELATORIOS"))
    std::filesystem::copy_file(pdf, std::filesystem::path(pasta) / "referencia_historico.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(pdf);
}

}  // namespace
