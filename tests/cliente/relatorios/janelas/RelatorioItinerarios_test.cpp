// The itineraries window end to end against the process's one PonteCliente on the local Firebird
// server (demo seed plus this suite's itineraries of the demo's vehicle 030 under operation 1,
// loopback, Qt offscreen): made through the screen factory; the itinerary list follows the checked
// vehicles and the period (a Tuesday itinerary listed up to the end Tuesday whatever the start
// hour); the three reports printed from one click (the itinerary with its stops moved to the
// weekly date, its header and computed texts, the summary, the instructions); the checks of
// "Visualizar"; the saved report boxes; and a print that fails, said to the user with the cursor
// given back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/operacionais/unRelatorioItinerarios.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using cliente::TfrmRelatorioItinerarios;

class RelatorioItinerarios : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_rel_itinerarios"; }
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto,
        {
            // Vehicle 30 under operation 1: a weekly Sunday itinerary with two stops and an
            // instruction, a weekly Tuesday one, a once-only one outside the period, and another
            // vehicle's Sunday itinerary.
            "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, APAGADO) VALUES "
            "(92705, 1, 'CLIENTE JANELA ITIN', 'CHV-927', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOOPERACAO, "
            "ROTEIRIZADO, USAR_DIASSEMANA, DIA_SEMANA, TIPO_ITINERARIO, PRECO_COMBUSTIVEL, DISTANCIA_TOTAL, "
            "TEMPO_TOTAL_CALIBRADOR, APAGADO) VALUES (92701, 'ITIN JANELA DOMINGO', 30, 1, 'T', 'T', 0, 'S', 12.5, "
            "2, 0.0625, 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOOPERACAO, "
            "ROTEIRIZADO, USAR_DIASSEMANA, DIA_SEMANA, TIPO_ITINERARIO, APAGADO) VALUES (92702, "
            "'ITIN JANELA TERCA', 30, 1, 'T', 'T', 2, 'S', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOOPERACAO, "
            "ROTEIRIZADO, USAR_DIASSEMANA, DATAHORA_INICIO, DATAHORA_TERMINO, TIPO_ITINERARIO, APAGADO) VALUES "
            "(92703, 'ITIN JANELA UNICO', 30, 1, 'T', 'F', TIMESTAMP '2010-07-01 08:00:00', "
            "TIMESTAMP '2010-07-01 12:00:00', 'D', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOOPERACAO, "
            "ROTEIRIZADO, USAR_DIASSEMANA, DIA_SEMANA, APAGADO) VALUES (92704, 'ITIN JANELA OUTRO VEICULO', 31, 1, "
            "'T', 'T', 0, 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, "
            "POSICAO_ROTA, DESCRICAO, ENDERECO, CIDADE_ESTADO, TIPO_PONTO, CODIGOCLIENTE, CODIGOREFERENCIA, "
            "PERMANENCIA, DISTANCIA_ACUMULADA, TEMPO_ACUMULADO, DATAHORA_CHEGADA, DATAHORA_SAIDA) VALUES (92711, "
            "92701, 0, 0, 'CLIENTE JANELA ITIN', 'RUA UM', 'CIDADE/SP', 'C', 92705, 0, 0.0104166667, 0.5, 0, "
            "TIMESTAMP '2010-06-01 08:30:00', TIMESTAMP '2010-06-01 08:45:00') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, "
            "POSICAO_ROTA, DESCRICAO, TIPO_PONTO, CODIGOCLIENTE, CODIGOREFERENCIA, PERMANENCIA, "
            "DISTANCIA_ACUMULADA, TEMPO_ACUMULADO, DATAHORA_CHEGADA, DATAHORA_SAIDA) VALUES (92712, 92701, 1, 1, "
            "'PARADA DESCANSO', 'DN', 0, 0, 0.0208333333, 2, 0.0208333333, TIMESTAMP '2010-06-01 09:00:00', "
            "TIMESTAMP '2010-06-01 09:30:00') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_INST (CODIGO, CODIGOCLIENTEITINERARIO, POSICAO, INSTRUCAO) "
            "VALUES (92721, 92711, 0, '<div class=\"google_impnote\">Siga em frente') MATCHING (CODIGO)",
        });
  }
  void SetUp() override {
    JanelaRelatorio::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Iniciar("ADMIN"));
    Abrir();
  }
  void TearDown() override {
    janela.reset();
    JanelaRelatorio::TearDown();
  }
  void Abrir() {
    janela.reset(qobject_cast<TfrmRelatorioItinerarios*>(
        cliente::TfrmFormSkinMDI::Criar("TfrmRelatorioItinerarios", programa.Principal.get())));
    ASSERT_TRUE(janela) << "made by the screen factory";
    janela->show();
  }
  // Vehicle 030 of operation 1 checked (or unchecked) through its check cell.
  void Clicar030() {
    auto* m = janela->Moldura();
    if (m->cbxOperacoes->currentText() != "OPERACAO DEMONSTRACAO")
      m->cbxOperacoes->setCurrentIndex(m->cbxOperacoes->findText("OPERACAO DEMONSTRACAO"));
    auto& v = m->Veiculos();
    for (int i = 0; i < v.QuantidadeRegistros(); ++i) {
      v.IrParaRegistro(i + 1);
      if (v.ValorCampo("IDENTIFICADOR").ComoTexto() == "030") {
        janela->grdVeiculosCellClick(i, 0);
        return;
      }
    }
    FAIL() << "vehicle 030 not listed";
  }
  void Periodo(const char* di, const char* hi, const char* df, const char* hf) {
    janela->edtDataInicial->setText(di);
    janela->edtHoraInicial->setText(hi);
    janela->edtDataFinal->setText(df);
    janela->edtHoraFinal->setText(hf);
    janela->FiltraPeriodosVeiculos();
  }
  // The descriptions the itinerary grid lists ("" when it shows nothing).
  std::vector<std::string> Listados() {
    std::vector<std::string> r;
    if (!janela->grdItinerarios->model()) return r;
    auto& t = janela->Itinerarios();
    for (t.Primeiro(); !t.Eof(); t.Proximo()) r.push_back(t.ValorCampo("DESCRICAO").ComoTexto());
    std::sort(r.begin(), r.end());
    return r;
  }
  void MarcarItinerario(const std::string& descricao) {
    auto& t = janela->Itinerarios();
    for (int i = 0; i < t.QuantidadeRegistros(); ++i)
      if (t.ValorNaLinha(i + 1, t.IndiceCampo("DESCRICAO")).ComoTexto() == descricao) {
        janela->grdItinerariosCellClick(i, 0);
        return;
      }
    FAIL() << descricao << " not listed";
  }
  // Every report one click prints, by document name, as its PDF's text.
  std::map<std::string, std::string> Imprimir() {
    std::map<std::string, std::string> r;
    auto anterior = cliente::relatorios::ApresentacaoRelatorio();
    cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& rel, QWidget*) {
      const auto pdf = pasta / ("itinerarios_" + std::to_string(r.size()) + ".pdf");
      cliente::GerarPDF(rel, pdf);
      r[rel.NomeDocumento().toStdString()] = teste_cli::TextoPdf(pdf);
      if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
        // The first page at 150 dpi.
        QImage img(1240, 1754, QImage::Format_RGB32);
        img.setDotsPerMeterX(5906);
        img.setDotsPerMeterY(5906);
        img.fill(Qt::white);
        QPainter p(&img);
        rel.DesenharPagina(p, 1);
        p.end();
        img.save(QString(capturas) + "/itinerarios_" + rel.NomeDocumento() + ".png");
      }
    };
    janela->btnImprimir->click();
    cliente::relatorios::ApresentacaoRelatorio() = anterior;
    return r;
  }
  std::string UltimaCaixa() {
    return caixas_.Textos().isEmpty() ? std::string() : caixas_.Textos().back().toStdString();
  }
  std::unique_ptr<TfrmRelatorioItinerarios> janela;
  teste_cliente::TRespondedor caixas_{};
};
TESTE_CLI_COMPARTILHADA(RelatorioItinerarios);

TEST_F(RelatorioItinerarios, ListaSegueVeiculosEPeriodo) {
  // Wednesday 08:00 to the next Tuesday 18:00: the Sunday and the Tuesday itineraries.
  Periodo("16/06/2010", "08:00", "22/06/2010", "18:00");
  EXPECT_TRUE(Listados().empty()) << "nothing checked shows nothing";
  Clicar030();
  EXPECT_EQ(Listados(), (std::vector<std::string>{"ITIN JANELA DOMINGO", "ITIN JANELA TERCA"}));
  MarcarItinerario("ITIN JANELA TERCA");
  // Unchecking the vehicle hides and unchecks its itineraries.
  Clicar030();
  EXPECT_TRUE(Listados().empty());
  auto& t = janela->Itinerarios();
  t.DefinirFiltrado(false);
  ASSERT_TRUE(t.Localizar("CODIGO", {92702}));
  EXPECT_EQ(t.ValorCampo("SELECIONADO").ComoTexto(), "F");

  // Wednesday to Saturday: neither; the once-only one inside its own period.
  Clicar030();
  Periodo("16/06/2010", "08:00", "19/06/2010", "18:00");
  EXPECT_TRUE(Listados().empty()) << ::testing::PrintToString(Listados());
  Periodo("01/07/2010", "00:00", "01/07/2010", "23:59");
  EXPECT_EQ(Listados(), (std::vector<std::string>{"ITIN JANELA UNICO"}));
}

// The check titles: the vehicles' one checks every listed vehicle, then unchecks them and their
// itineraries; the itineraries' one checks every listed itinerary, then unchecks them.
TEST_F(RelatorioItinerarios, TitulosMarcamEDesmarcamTodos) {
  auto* m = janela->Moldura();
  m->cbxOperacoes->setCurrentIndex(m->cbxOperacoes->findText("OPERACAO DEMONSTRACAO"));
  m->edtBuscaVeiculo->setText("NVD0030");
  m->btnFiltrarVeiculo->click();
  ASSERT_GE(m->Veiculos().QuantidadeRegistros(), 1);
  Periodo("16/06/2010", "08:00", "22/06/2010", "18:00");
  const int veiculos = m->ModeloVeiculos().Coluna("SELECIONADO");
  ASSERT_GE(veiculos, 0);
  janela->grdVeiculosTitleClick(veiculos);
  EXPECT_TRUE(janela->VeiculosSelecionados().Contem({30, 1}));
  ASSERT_EQ(Listados(), (std::vector<std::string>{"ITIN JANELA DOMINGO", "ITIN JANELA TERCA"}));
  const int itinerarios = janela->ModeloItinerarios().Coluna("SELECIONADO");
  const auto marcados = [&] {
    int n = 0;
    auto& t = janela->Itinerarios();
    for (t.Primeiro(); !t.Eof(); t.Proximo()) n += t.ValorCampo("SELECIONADO").ComoTexto() == "T";
    return n;
  };
  janela->grdItinerariosTitleClick(itinerarios);
  EXPECT_EQ(marcados(), 2);
  janela->grdItinerariosTitleClick(itinerarios);
  EXPECT_EQ(marcados(), 0);
  janela->grdItinerariosTitleClick(itinerarios);
  janela->grdVeiculosTitleClick(veiculos);
  EXPECT_TRUE(janela->VeiculosSelecionados().Vazio());
  EXPECT_TRUE(Listados().empty());
  janela->Itinerarios().DefinirFiltrado(false);
  EXPECT_EQ(marcados(), 0) << "no check kept on a hidden itinerary";
}

TEST_F(RelatorioItinerarios, ImprimeItinerarioResumoEInstrucoes) {
  Clicar030();
  Periodo("16/06/2010", "08:00", "22/06/2010", "18:00");
  MarcarItinerario("ITIN JANELA DOMINGO");
  janela->chkItinerario->setChecked(true);
  janela->chkResumo->setChecked(true);
  janela->chkInstrucoes->setChecked(true);
  janela->chkCalibrador->setChecked(true);
  const auto r = Imprimir();
  ASSERT_EQ(r.size(), 3u) << UltimaCaixa();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  const std::string& itin = r.at("Itinerário");
  for (const char* t : {"ITIN JANELA DOMINGO", "OPERACAO DEMONSTRACAO", "20/06", "Posição",
                        "CLIENTE JANELA ITIN - CHV-927", "RUA UM", "CIDADE/SP", "20/06 - 08h30m", "20/06 - 08h45m",
                        "15m00s", "0.50 Km", "20/06 - 09h00m", "1.50 Km em 15m00s", "2.00 Km", "30m00s", "01h00m"})
    EXPECT_NE(itin.find(t), std::string::npos) << t << "\n" << itin;
  // The first stop has no leg: "Intervalo" is followed by nothing on its line.
  EXPECT_EQ(itin.find("0.00 Km em"), std::string::npos) << itin;

  const std::string& resumo = r.at("Itinerário (Resumo)");
  for (const char* t : {"ITIN JANELA DOMINGO - Calibrador", "20/06/2010", "R$ 12.50", "2.00 Km", "01h30m"})
    EXPECT_NE(resumo.find(t), std::string::npos) << t << "\n" << resumo;

  const std::string& inst = r.at("Itinerários (Instruções)");
  EXPECT_NE(inst.find("- Siga em frente"), std::string::npos) << inst;
  EXPECT_EQ(inst.find("google_impnote"), std::string::npos) << inst;

  ASSERT_EQ(janela->ParadasImpressas().QuantidadeRegistros(), 2) << "one copy dated that Sunday";
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    janela->resize(820, 700);
    janela->grab().save(QString(capturas) + "/janela_itinerarios.png");
  }
}

TEST_F(RelatorioItinerarios, VerificacoesEOpcoesSalvas) {
  struct Caso {
    bool marcar;
    const char *hi, *hf, *mensagem;
  };
  for (const auto& c : {Caso{false, "08:00", "18:00", "Selecione pelo menos um veículo para visualizar o relatório"},
                        Caso{true, "19:00", "18:00", "Período Inicial não pode ser maior que o Período Final!"},
                        Caso{true, "08:00", "18:00", "Escolha pelo menos um itinerário para imprimir."}}) {
    SCOPED_TRACE(c.mensagem);
    if (c.marcar && janela->VeiculosSelecionados().Vazio()) Clicar030();
    janela->edtDataInicial->setText("22/06/2010");
    janela->edtHoraInicial->setText(c.hi);
    janela->edtDataFinal->setText("22/06/2010");
    janela->edtHoraFinal->setText(c.hf);
    const int n = caixas_.Textos().size();
    EXPECT_TRUE(Imprimir().empty());
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() > n; }));
    EXPECT_EQ(UltimaCaixa(), c.mensagem);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }

  // An hour that does not read keeps the focus in its edit.
  janela->edtHoraInicial->setText("25:00");
  janela->edtHoraExit(janela->edtHoraInicial);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return UltimaCaixa() == "Hora está em formato inválido"; }));
  janela->edtHoraInicial->setText("08:00");

  // Only "Instruções" for an itinerary without instructions.
  Periodo("22/06/2010", "00:00", "22/06/2010", "23:59");
  MarcarItinerario("ITIN JANELA TERCA");
  janela->chkItinerario->setChecked(false);
  janela->chkResumo->setChecked(false);
  janela->chkInstrucoes->setChecked(true);
  EXPECT_TRUE(Imprimir().empty());
  EXPECT_EQ(UltimaCaixa(), "É necessário roteirizar o(s) itinerário(s) para obter o relatório de instruções");

  // All three off when closing: the next window opens with "Itinerário" and "Resumo".
  janela->chkInstrucoes->setChecked(false);
  janela->close();
  Abrir();
  EXPECT_TRUE(janela->chkItinerario->isChecked());
  EXPECT_TRUE(janela->chkResumo->isChecked());
  EXPECT_FALSE(janela->chkInstrucoes->isChecked());
}

// While "TODAS" lists every operation's vehicles the search also finds them by the operation's
// name, and the hints say so; with one operation chosen its name finds nothing.
TEST_F(RelatorioItinerarios, BuscaPelaOperacaoSoEmTodas) {
  auto* m = janela->Moldura();
  const QString comOperacao = "Pesquisar por Placa, Identificador, Veículo, Empresa e Operação";
  ASSERT_EQ(m->cbxOperacoes->currentIndex(), 0);
  EXPECT_EQ(m->edtBuscaVeiculo->toolTip(), comOperacao);
  EXPECT_EQ(m->btnFiltrarVeiculo->toolTip(), comOperacao);
  // The demonstration's vehicles are "DEMONSTRACAO n": only the operation's name holds this text.
  m->edtBuscaVeiculo->setText("OPERACAO DEMO");
  m->btnFiltrarVeiculo->click();
  auto& todos = m->Veiculos();
  ASSERT_GE(todos.QuantidadeRegistros(), 1);
  for (todos.Primeiro(); !todos.Eof(); todos.Proximo())
    EXPECT_EQ(todos.ValorCampo("OPERACAO").ComoTexto(), "OPERACAO DEMONSTRACAO");

  m->cbxOperacoes->setCurrentIndex(m->cbxOperacoes->findText("OPERACAO DEMONSTRACAO"));
  ASSERT_GT(m->cbxOperacoes->currentIndex(), 0);
  emit m->cbxOperacoes->activated(m->cbxOperacoes->currentIndex());
  EXPECT_EQ(m->edtBuscaVeiculo->toolTip(), "Pesquisar por Placa, Identificador, Veículo e Empresa");
  m->edtBuscaVeiculo->setText("OPERACAO DEMO");
  m->btnFiltrarVeiculo->click();
  EXPECT_TRUE(m->Veiculos().Vazia());
}

TEST_F(RelatorioItinerarios, FalhaDitaComOCursorDeVolta) {
  Clicar030();
  Periodo("16/06/2010", "08:00", "22/06/2010", "18:00");
  MarcarItinerario("ITIN JANELA DOMINGO");
  janela->chkResumo->setChecked(true);
  bool recusou = false;
  janela->AoProcessarItinerario = [&] {
    janela->close();
    recusou = janela->isVisible() && janela->Imprimindo();
    throw std::runtime_error("falha de teste");
  };
  EXPECT_TRUE(Imprimir().empty());
  janela->AoProcessarItinerario = nullptr;
  EXPECT_TRUE(recusou) << "closing waits for the print";
  EXPECT_EQ(UltimaCaixa(), "Não foi possível montar o relatório: falha de teste");
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(janela->Imprimindo());
  EXPECT_TRUE(janela->isVisible());

  // A quote in the vehicle search matches literally.
  janela->Moldura()->edtBuscaVeiculo->setText("0'3");
  janela->Moldura()->btnFiltrarVeiculo->click();
  EXPECT_TRUE(janela->Moldura()->Veiculos().Vazia());
}

}  // namespace
