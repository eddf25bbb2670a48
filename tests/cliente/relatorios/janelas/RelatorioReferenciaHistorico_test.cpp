// The reference history screen against the process's one PonteCliente on the demonstration
// database (loopback, Qt offscreen): each checked vehicle's own period kept and shown again, the
// refusal without a vehicle, the service's empty answer printed blank, and a prepared answer's
// passages paired into visits.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <QCheckBox>
#include <QImage>
#include <QRegularExpression>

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

// Fixture for the history window. Each test calls Iniciar, opens the window through Abrir, sets
// the period fields and then ticks a vehicle with Clicar; the checks read the window's own
// selection and tables.
class RelatorioReferenciaHistorico : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_referencia_historico"; }
  // UPDATE OR INSERT with MATCHING (CODIGO) overwrites a row that already has the code, so the
  // seed can run again on a database that holds it. The operation, the group and the vehicles go
  // in before the GRUPOSCONTROLE_VEICULOS rows that carry their codes.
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
  // The factory makes the window by its class name, and qobject_cast gives null for any other
  // type, which is why callers assert the pointer before using it. The unique_ptr owns the window
  // even though the main form is passed to the factory, so it must go before that form does.
  std::unique_ptr<TfrmRelatorioReferenciaHistorico> Abrir() {
    return std::unique_ptr<TfrmRelatorioReferenciaHistorico>(qobject_cast<TfrmRelatorioReferenciaHistorico*>(
        cliente::TfrmFormSkinMDI::Criar("TfrmRelatorioReferenciaHistorico", programa.Principal.get())));
  }
  // Finds the first row whose VEICULO text is exactly the given one. A window without a model and
  // a vehicle that is not listed both give -1.
  static int Linha(TfrmRelatorioReferenciaHistorico& j, const QString& veiculo) {
    auto* m = j.ModeloVeiculos();
    for (int i = 0; m && i < m->rowCount(); ++i)
      if (m->data(m->index(i, m->Coluna("VEICULO"))).toString() == veiculo) return i;
    return -1;
  }
  // Toggles the vehicle's tick by calling the grid's click handler on the SELECIONADO column. A
  // failed ASSERT returns from this helper only, so the test itself carries on after it.
  static void Clicar(TfrmRelatorioReferenciaHistorico& j, const QString& veiculo) {
    const int l = Linha(j, veiculo);
    ASSERT_GE(l, 0) << veiculo.toStdString();
    j.grdVeiculosCellClick(l, j.ModeloVeiculos()->Coluna("SELECIONADO"));
  }
  // Makes the vehicle's row the current one without touching its tick, unlike Clicar.
  static void Ir(TfrmRelatorioReferenciaHistorico& j, const QString& veiculo) {
    j.grdVeiculos->setCurrentIndex(j.ModeloVeiculos()->index(Linha(j, veiculo), 1));
  }
  // In this format "mm" is the month and "nn" the minutes. Comparing the text to the minute avoids
  // comparing the fractions of a TDateTime.
  static std::string Texto(TDateTime t) { return plataforma::FormatDateTime("dd/mm/yyyy hh:nn", t); }
};

TESTE_CLI_COMPARTILHADA(RelatorioReferenciaHistorico);

TEST_F(RelatorioReferenciaHistorico, PeriodoDeCadaVeiculo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto j = Abrir();
  ASSERT_TRUE(j);
  {
    // The responder lives only in this block, so the box it answers here is kept apart from the
    // rest of the test.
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
  // The tick comes after the fields are filled, because the new entry takes the period they hold
  // at that moment.
  Clicar(*j, "HISTORICO A");
  ASSERT_EQ(j->Selecao().Entradas().size(), 1u);
  EXPECT_EQ(Texto(j->Selecao().Entradas()[0].DataHoraInicial), "10/05/2009 22:00");
  EXPECT_EQ(Texto(j->Selecao().Entradas()[0].DataHoraFinal), "11/05/2009 02:00");
  EXPECT_TRUE(j->pnlConfig->isEnabled());
  // "No período de" 08:00 to 08:00 on one day ends a day later (set on the next vehicle's row, so
  // the first keeps its day).
  Ir(*j, "HISTORICO B");
  // The settings panel follows the tick of the current row: enabled on A once ticked, disabled on
  // B until it is. The test can still fill the fields below, since a disabled widget accepts
  // setChecked and setText from code.
  EXPECT_FALSE(j->pnlConfig->isEnabled());
  j->crbPeriodoDatas->setChecked(true);
  j->edtDataInicial->setText("12/05/2009");
  j->edtDataFinal->setText("12/05/2009");
  j->edtHoraInicial->setText("08:00");
  j->edtHoraFinal->setText("08:00");
  Clicar(*j, "HISTORICO B");
  ASSERT_EQ(j->Selecao().Entradas().size(), 2u);
  EXPECT_EQ(Texto(j->Selecao().Entradas()[1].DataHoraInicial), "12/05/2009 08:00");
  // Equal hours count as a full 24 hours, not as an empty period.
  EXPECT_EQ(Texto(j->Selecao().Entradas()[1].DataHoraFinal), "13/05/2009 08:00");
  // Moving between the two shows each one's own settings and changes neither.
  Ir(*j, "HISTORICO A");
  EXPECT_TRUE(j->crbPeriodoVisita->isChecked());
  EXPECT_EQ(j->edtDataVisita->text(), "10/05/2009");
  EXPECT_EQ(j->edtHoraInicioVisita->text(), "22:00");
  Ir(*j, "HISTORICO B");
  EXPECT_TRUE(j->crbPeriodoDatas->isChecked());
  EXPECT_EQ(j->edtHoraInicial->text(), "08:00");
  // Going back to a row loads its fields again. The stored ends must not be worked out a second
  // time from them: another day added to A would show 12/05/2009 here.
  EXPECT_EQ(Texto(j->Selecao().Entradas()[0].DataHoraFinal), "11/05/2009 02:00");
  EXPECT_EQ(Texto(j->Selecao().Entradas()[1].DataHoraFinal), "13/05/2009 08:00");

  // The service answers an empty list: the layout prints blank.
  const auto pdf = std::filesystem::temp_directory_path() / "cli_referencia_historico.pdf";
  teste_cli::ImprimirPdf(*j->btnImprimir, pdf);
  EXPECT_TRUE(std::filesystem::exists(pdf));
  // No row reached the table, yet the file above exists: an empty answer still goes through the
  // printing.
  EXPECT_TRUE(j->cdsReferencia().Vazia());
  std::filesystem::remove(pdf);
}

// The answer is built here and handed straight to ImprimirResposta, so the passages are fixed and
// do not depend on what the service holds.
TEST_F(RelatorioReferenciaHistorico, RespostaPreparadaEmVisitas) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto j = Abrir();
  ASSERT_TRUE(j);
  j->crbPeriodoDatas->setChecked(true);
  // setChecked does not emit clicked, so the handler that a user's click would run is called by
  // hand.
  j->crbPeriodoVisitaClick();
  j->edtDataInicial->setText("10/05/2009");
  j->edtDataFinal->setText("10/05/2009");
  j->edtHoraInicial->setText("00:00");
  j->edtHoraFinal->setText("23:00");
  Clicar(*j, "HISTORICO A");
  // Entry 08:00, exit 08:20, entry 09:00 at one reference; another company's vehicle in the answer.
  sdb::ListaRelatorioReferencias resposta;
  // Both vehicles get the same passages and differ only in identity. Only 9731 is ticked; if 9999
  // were kept, the table would have four rows instead of two.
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
  // Drops a file left by an earlier run, so the text read below can only come from this print.
  std::filesystem::remove(pdf);
  // ApresentacaoRelatorio gives a reference to a shared callable. The lambda put there captures
  // this test's locals by reference, so the saved one must be back before they go out of scope.
  const auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget*) { cliente::GerarPDF(r, pdf); };
  j->ImprimirResposta(resposta);
  cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
  auto& t = j->cdsReferencia();
  // Three passages make two visits: 08:00 pairs with the exit at 08:20, and 09:00 has no exit
  // after it, so it stands alone with its departure blank.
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
  // The copy is made only when the variable names a folder. Without overwrite_existing, copy_file
  // would fail on a second run.
  if (const char* pasta = std::getenv("CAPTURAS_RELATORIOS"))
    std::filesystem::copy_file(pdf, std::filesystem::path(pasta) / "referencia_historico.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(pdf);
}

// The alarm images outline each alarm in the colour of its level that the company gives the
// logged user, as every alarm screen does ("$" texts are Windows blue-green-red values).
TEST_F(RelatorioReferenciaHistorico, ImagensDosAlarmesNasCoresDosNiveisDoUsuario) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  const std::string sensores[3][3] = {};
  // The colours come back in the opposite order to these arguments: level 0 is the third text
  // (teal) and level 2 the first (maroon). "$0000FFFF" has blue 00, green FF and red FF, hence
  // yellow; read as red-green-blue it would be cyan. Three different colours make a swap show.
  programa.DM->DefinirValoresEmpresa("clMaroon", "$0000FFFF", "clTeal", "", programa.DM->PaisEmpresa(), sensores);
  auto j = Abrir();
  ASSERT_TRUE(j);
  const auto cores = j->CoresNiveisAlarmes();
  EXPECT_EQ(cores[0], QColor(0, 128, 128)) << cores[0].name().toStdString();
  EXPECT_EQ(cores[1], QColor(255, 255, 0)) << cores[1].name().toStdString();
  EXPECT_EQ(cores[2], QColor(128, 0, 0)) << cores[2].name().toStdString();
}

TEST_F(RelatorioReferenciaHistorico, AlarmesEmImagensEOrdemCronologica) {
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
  // One visit 08:00-08:20 and three alarms; only the first has its image in the folder.
  sdb::ListaRelatorioReferencias resposta;
  auto& r = resposta.Add();
  r.CodigoVeiculo = 9731;
  r.Placa = "HIS9731";
  r.Veiculo = "HISTORICO A";
  // The alarm at 08:10 falls inside the visit, those at 08:30 and 08:40 after it. Only the first
  // has a speed, which its printed text must show.
  for (auto [codigo, minuto, velocidade] :
       {std::tuple{974101, 10, 45}, std::tuple{974102, 30, 0}, std::tuple{974103, 40, 0}}) {
    auto& a = r.GetListaAlarmes().Add();
    a.CodigoPlanoAlarmeEvento = codigo;
    a.DataHora = plataforma::CodificarDataHora(2009, 5, 10, 8, minuto);
    a.Descricao = "ALARME " + std::to_string(codigo);
    a.Velocidade = velocidade;
  }
  auto& ref = r.GetListaReferencias().Add();
  ref.CodigoReferencia = 9741;
  ref.Tipo = "R";
  ref.Referencia = "PONTO ALARMES";
  ref.Regiao = "ROTA H";
  for (auto [m, tipo] : {std::pair{0, sdb::TipoHorario_EntradaPC}, std::pair{20, sdb::TipoHorario_SaidaPC}}) {
    auto& p = ref.GetListaHorariosCumpridos().Add();
    p.DataHora = plataforma::CodificarDataHora(2009, 5, 10, 8, m);
    p.Tipo = tipo;
  }
  const auto temp = programa.DM->Opcoes().PastaPrograma / "Temp";
  std::filesystem::create_directories(temp);
  // A plain colour lets one pixel tell this image from whatever else the page draws.
  QImage magenta(40, 30, QImage::Format_RGB32);
  magenta.fill(Qt::magenta);
  ASSERT_TRUE(magenta.save(QString::fromStdString((temp / "974101.bmp").string()), "BMP"));

  struct TImpresso {
    QStringList Textos;
    int Magenta = 0;
  };
  // Prints the same answer with the two options given and collects every page's texts and magenta
  // images, pages counting from 1. The options are set before ImprimirResposta, and the
  // presentation is restored before returning because its lambda refers to the local result. A
  // null image is skipped before its pixel is read.
  const auto imprimir = [&](bool cronologica, bool imagens) {
    TImpresso i;
    j->crbOrdemCronologica->setChecked(cronologica);
    j->crbMostrarImagensAlarmes->setChecked(imagens);
    const auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
    cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& rel, QWidget*) {
      for (int p = 1; p <= rel.Paginas(); ++p) {
        for (const auto& t : rel.Textos(p)) i.Textos << t.Texto;
        for (const auto& img : rel.Imagens(p))
          if (!img.Imagem.isNull() && img.Imagem.pixelColor(0, 0) == QColor(Qt::magenta)) ++i.Magenta;
      }
    };
    j->ImprimirResposta(resposta);
    cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
    return i;
  };

  // Chronological with images: the alarms among the visits, not in their own list; one image row per
  // alarm named by its code in the program's folder, the image step asked for the three codes.
  const TImpresso c = imprimir(true, true);
  // The filter tests each printed text by itself, so the anchor matches lines of the alarm list
  // and not the "* * ALARME" rows among the visits.
  const QRegularExpression lista("^- ALARME");
  EXPECT_TRUE(c.Textos.filter(lista).isEmpty()) << c.Textos.join('|').toStdString();
  EXPECT_TRUE(c.Textos.join('|').contains("* * ALARME 974101 (Vel=45 km/h)")) << c.Textos.join('|').toStdString();
  auto& img = j->cdsImagensAlarmes();
  ASSERT_EQ(img.QuantidadeRegistros(), 3);
  img.Primeiro();
  EXPECT_EQ(img.ValorCampo("ARQUIVO").ComoTexto(), (temp / "974101.bmp").string());
  EXPECT_EQ(img.ValorCampo("DATAHORA").ComoTexto(), "10/05 -> 08h10m (Vel=45 km/h)");
  EXPECT_EQ(img.ValorCampo("POSICAO").ComoInteiro(), 0);
  // One request covers the vehicle's three alarms, including 974101, whose file is already in the
  // folder.
  ASSERT_EQ(j->ImagensPedidas().size(), 1u);
  EXPECT_EQ(j->ImagensPedidas()[0].first, 9731);
  EXPECT_EQ(j->ImagensPedidas()[0].second, (std::vector<int64_t>{974101, 974102, 974103}));
  EXPECT_EQ(c.Magenta, 1) << "the image found prints, the missing ones leave an empty frame";
  // Two images a line: three alarms give two lines (the third alone).
  EXPECT_EQ(c.Textos.filter("ALARME 97410").filter("->").size(), 3) << c.Textos.join('|').toStdString();
  // The total distance closes the vehicle, below its visits.
  const int visita = c.Textos.indexOf("PONTO ALARMES [ ROTA H ]"), total = c.Textos.indexOf("Distância Total");
  // indexOf gives -1 for a text that is not there. With the visit known to be found, the
  // comparison below also fails when the total is missing.
  ASSERT_GE(visita, 0) << c.Textos.join('|').toStdString();
  EXPECT_GT(total, visita) << c.Textos.join('|').toStdString();

  // Not chronological, no images: the alarm list prints, no alarm row among the visits, no image.
  const TImpresso n = imprimir(false, false);
  EXPECT_EQ(n.Textos.filter(lista).size(), 3) << n.Textos.join('|').toStdString();
  EXPECT_FALSE(n.Textos.join('|').contains("* * ")) << n.Textos.join('|').toStdString();
  EXPECT_EQ(n.Magenta, 0);
  // The three image rows and the request of the first print must not linger: each print starts
  // them afresh.
  EXPECT_EQ(j->cdsImagensAlarmes().QuantidadeRegistros(), 0);
  EXPECT_TRUE(j->ImagensPedidas().empty());
  // Destroying the window is the step under test, so it comes before the file check. The img
  // reference and the imprimir lambda depend on the window and cannot be used after this.
  j.reset();
  EXPECT_FALSE(std::filesystem::exists(temp / "974101.bmp")) << "the window's images go with it";
}

}  // namespace
