// The alarm report's selection screen end to end against the process's one PonteCliente on the
// demonstration database (Qt offscreen): the operations and kinds, the vehicle list with its
// search and marks, the request in groups of three seen in the server's log, the printout of
// today's alarms; the links page with each child's own link dates; the messages of bad input.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTime>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/operacionais/uRelatorioAlarmesRegras.h"
#include "cliente/relatorios/operacionais/unRelatorioAlarmes.h"
#include "cliente/impressao/uEmailRelatorio.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/ini.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_smtp.h"
#include "tests/cliente/relatorios/suporte_relatorios.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"
#include "tests/servidores/dbclient/suporte_dbclient.h"
#include "tests/suporte/gateway_mapas.h"

namespace {

using cliente::TfrmRelatorioAlarmes;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;
namespace sdb = ServidorDataBase_Intf;
namespace ra = cliente::relalarmes;

// The map gateway of the process's server: the tests' stand-in on loopback.
teste::GatewayMapas& Gateway() {
  static teste::GatewayMapas g;
  return g;
}

// Drivers (vertical: ANA 501, BETO 502) linked to the demo's vehicles 1, 2, 3 through link 9971
// of operation 1: vehicle 1 since 01/01/2026 and still linked, vehicle 3 from 01/12/2025 to
// 10/01/2026 (both ANA's), vehicle 2 BETO's.
class RelatorioAlarmes : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_alarmes"; }
  void PrepararBanco() override {
    Gateway().ApontarServidor(pastaServidor / "PonteCliente.dat");
    for (const char* s : {
             "INSERT INTO TAB_VERT (CODIGO, CODIGO_EMPRESA, DESCRICAO, FISICA) VALUES (9971, 1, 'MOTORISTAS', 'F')",
             "INSERT INTO TAB_VERT (CODIGO, CODIGO_EMPRESA, DESCRICAO, FISICA) VALUES (9972, 1, 'VEICULOS', 'T')",
             "INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, TIPO_CAMPO, TAMANHO, NOME_AMIGAVEL) "
             "VALUES (9981, 9971, 'NOME', 'STRING', 40, 'Nome')",
             "INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, TIPO_CAMPO, TAMANHO, NOME_AMIGAVEL) "
             "VALUES (9982, 9971, 'MATRICULA', 'INTEGER', 0, 'Matrícula')",
             "INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, TIPO_CAMPO, TAMANHO, NOME_AMIGAVEL) "
             "VALUES (9983, 9972, 'CODIGO', 'INTEGER', 0, 'Código')",
             "INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, TIPO_CAMPO, TAMANHO, NOME_AMIGAVEL) "
             "VALUES (9984, 9972, 'DESCRICAO', 'STRING', 250, 'Descrição')",
             "INSERT INTO VINCULACOES_TABELAS (CODIGO, DESCRICAO, CODIGO_TABELA_PAI, CODIGO_TABELA_FILHO, "
             "COD_CAMPO_CODIGO_PAI, COD_CAMPO_CODIGO_FILHO, CODIGO_CAMPO_RETORNO, TIPO, APAGADO) VALUES (9971, "
             "'MOTORISTA X VEICULO', 9971, 9972, 9982, 9983, 9984, 0, 'F')",
             "INSERT INTO OPERACOES_VINCULACOES_TABELAS (CODIGO, CODIGO_OPERACOES, CODIGO_VINCULACOES_TABELAS) VALUES "
             "(9971, 1, 9971)",
             "INSERT INTO VINCULOS_AGRUPAMENTOS (CODIGO, CODIGO_VINCULACAO) VALUES (9971, 9971)",
             "INSERT INTO VINCULACOES_REGISTROS (CODIGO, COD_VINC_AGRUP, CODIGO_REGISTRO_FISICO, CODIGO_PAI, "
             "DATA_VINCULACAO, DATA_DESVINCULACAO) VALUES (9971, 9971, 1, 501, '2026-01-01', NULL)",
             "INSERT INTO VINCULACOES_REGISTROS (CODIGO, COD_VINC_AGRUP, CODIGO_REGISTRO_FISICO, CODIGO_PAI, "
             "DATA_VINCULACAO, DATA_DESVINCULACAO) VALUES (9972, 9971, 2, 502, '2026-01-05', '2026-01-20')",
             "INSERT INTO VINCULACOES_REGISTROS (CODIGO, COD_VINC_AGRUP, CODIGO_REGISTRO_FISICO, CODIGO_PAI, "
             "DATA_VINCULACAO, DATA_DESVINCULACAO) VALUES (9973, 9971, 3, 501, '2025-12-01', '2026-01-10')",
             "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, VALOR_STRING) "
             "VALUES (99701, 2, 9971, 9981, 'BETO')",
             "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, VALOR_INTEIRO) "
             "VALUES (99702, 2, 9971, 9982, 502)",
             "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, VALOR_STRING) "
             "VALUES (99703, 1, 9971, 9981, 'ANA')",
             "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, VALOR_INTEIRO) "
             "VALUES (99704, 1, 9971, 9982, 501)",
         })
      Executar(s);
    // The mail test's throw-away certificate is the only authority the server trusts for mail.
    ASSERT_TRUE(teste_smtp::CriarCertificado(PastaSmtp()));
    plataforma::config::ArquivoIni dat(pastaServidor / "PonteCliente.dat");
    dat.GravarTexto("Relatorios", "AutoridadesEmail", (PastaSmtp() / "cert.pem").string());
    dat.Salvar();
  }
  static const std::filesystem::path& PastaSmtp() {
    static const std::filesystem::path p = teste::PastaTemporaria("relatorio_alarmes_smtp");
    return p;
  }

  // The preview answers "Imprimir Todos" unless a test acts on it.
  void SetUp() override {
    JanelaRelatorio::SetUp();
    cliente::TfrmRelatorioPreview::Modal() = [](cliente::TfrmRelatorioPreview& p) {
      p.btnOk->click();
      return p.result();
    };
  }
  void TearDown() override {
    cliente::TfrmRelatorioPreview::Modal() = [](cliente::TfrmRelatorioPreview& p) { return p.exec(); };
    JanelaRelatorio::TearDown();
  }
  std::unique_ptr<TfrmRelatorioAlarmes> Abrir() {
    return std::unique_ptr<TfrmRelatorioAlarmes>(qobject_cast<TfrmRelatorioAlarmes*>(
        cliente::TfrmFormSkinMDI::Criar("TfrmRelatorioAlarmes", programa.Principal.get())));
  }
  // Logged in as ADMIN, the screen on the demonstration's operation.
  std::unique_ptr<TfrmRelatorioAlarmes> AbrirNaDemonstracao() {
    if (!Iniciar("ADMIN")) return nullptr;
    auto j = Abrir();
    const int i = j ? j->cbxOperacoes->findText("OPERACAO DEMONSTRACAO") : -1;
    if (i < 0) return nullptr;
    j->cbxOperacoes->setCurrentIndex(i);
    return j;
  }
  // The vehicle NVD0003 chosen in the vehicles' list, every alarm kind ticked and the whole
  // demonstration day asked (call under ASSERT_NO_FATAL_FAILURE).
  void VeiculoDoDia(TfrmRelatorioAlarmes& j) {
    j.btnAplicarFiltroTipoRelatorio->click();
    j.edtBusca->setText("NVD0003");
    j.btnFiltrar->click();
    ASSERT_EQ(j.ModeloGrade().rowCount(), 1);
    j.grdListaGradeCellClick(0, 0);
    MarcarTodosAlarmes(j);
    const QString hoje = teste_cliente::DiaDemonstracao().toString("dd/MM/yyyy");
    Periodo(j, hoje, "00:00", hoje, "23:59");
  }
  size_t Contar(const std::string& trecho) {
    const std::string t = teste_dbc::TodosOsLogs(pastaServidor);
    size_t n = 0;
    for (size_t p = t.find(trecho); p != std::string::npos; p = t.find(trecho, p + 1)) ++n;
    return n;
  }
  static void Periodo(TfrmRelatorioAlarmes& j, const QString& dataInicial, const char* horaInicial,
                      const QString& dataFinal, const char* horaFinal) {
    j.crbPeriodoDatas->setChecked(true);
    j.edtDataInicial->setText(dataInicial);
    j.edtHoraInicial->setText(horaInicial);
    j.edtDataFinal->setText(dataFinal);
    j.edtHoraFinal->setText(horaFinal);
  }
  // Marks the demo's first `n` vehicles (identifiers "001" on), wherever other suites' vehicles
  // sort.
  static void MarcarDemonstracao(TfrmRelatorioAlarmes& j, int n) {
    auto& m = j.ModeloGrade();
    const int c = m.Coluna("IDENTIFICADOR");
    for (int r = 0; r < m.rowCount(); ++r) {
      bool ok = false;
      const int id = m.data(m.index(r, c)).toString().toInt(&ok);
      if (ok && id >= 1 && id <= n && m.data(m.index(r, c)).toString().size() == 3) j.grdListaGradeCellClick(r, 0);
    }
  }
  // The operation by its name (the suites of this process add operations of their own).
  static void Operacao(TfrmRelatorioAlarmes& j, const char* nome) {
    const int i = j.cbxOperacoes->findText(nome);
    ASSERT_GE(i, 0) << nome;
    j.cbxOperacoes->setCurrentIndex(i);
  }
  static void MarcarTodosAlarmes(TfrmRelatorioAlarmes& j) {
    j.grdAlarmesSelecaoTitleClick(j.ModeloAlarmes().Coluna("SELECIONADO"));
  }
};
TESTE_CLI_COMPARTILHADA(RelatorioAlarmes);

// ADMIN's operations in description order, "Por Veículos" first; the operation's 100 vehicles;
// the search matches literally; marks toggle entries; seven entries are asked in calls of 3, 3
// and 1, and today's alarms print by vehicle.
TEST_F(RelatorioAlarmes, VeiculosDoDiaPedidosDeTresEmTres) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  // In description order.
  const int demonstracao = j->cbxOperacoes->findText("OPERACAO DEMONSTRACAO");
  ASSERT_GE(demonstracao, 0);
  EXPECT_EQ(j->cbxOperacoes->findText("OPERACAO VARRICAO"), demonstracao + 1);
  Operacao(*j, "OPERACAO DEMONSTRACAO");
  ASSERT_GE(j->cbxTipoRelatorio->count(), 1);
  EXPECT_EQ(j->cbxTipoRelatorio->itemText(0), "Por Veículos");
  EXPECT_TRUE(j->crbPeriodoVisita->isChecked());
  EXPECT_EQ(j->edtDataVisita->text(), QDate::currentDate().toString("dd/MM/yyyy"));

  j->btnAplicarFiltroTipoRelatorio->click();
  // The demo's 100 vehicles (and those other suites of this process add).
  const int veiculos = j->ModeloGrade().rowCount();
  EXPECT_GE(veiculos, 100);
  // The search text matched literally: a quote finds nothing and says so.
  j->edtBusca->setText("NVD0003");
  j->btnFiltrar->click();
  EXPECT_EQ(j->ModeloGrade().rowCount(), 1);
  j->edtBusca->setText("NVD'");
  j->btnFiltrar->click();
  EXPECT_EQ(j->ModeloGrade().rowCount(), 0);
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("Nenhuma informação encontrada com o filtro definido!"); }));
  j->edtBusca->clear();
  j->btnFiltrar->click();
  ASSERT_EQ(j->ModeloGrade().rowCount(), veiculos);

  MarcarDemonstracao(*j, 7);
  EXPECT_EQ(j->Entradas().GetCount(), 7);
  // The first of them clicked again goes, and once more comes back.
  MarcarDemonstracao(*j, 1);
  EXPECT_EQ(j->Entradas().GetCount(), 6);
  MarcarDemonstracao(*j, 1);
  ASSERT_EQ(j->Entradas().GetCount(), 7);
  EXPECT_EQ(j->Entradas().GetItems(6)->TipoRelatorio, sdb::TipoRelatorioAlarmes_Veiculo);
  EXPECT_FALSE(j->Entradas().GetItems(6)->Placa.empty());

  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar(
      [&] { return respondedor.Textos().contains("Selecione pelo menos um alarme para visualizar o relatório"); }));
  MarcarTodosAlarmes(*j);
  const QString hoje = teste_cliente::DiaDemonstracao().toString("dd/MM/yyyy");
  Periodo(*j, hoje, "00:00", hoje, "23:59");

  const size_t tres = Contar("MontarRelatorioAlarmes ListaVeiculos(3) CodigoEmpresa(1)");
  const size_t um = Contar("MontarRelatorioAlarmes ListaVeiculos(1) CodigoEmpresa(1)");
  const auto pasta = teste::PastaTemporaria("relatorio_alarmes_janela");
  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "alarmes.pdf");
  EXPECT_TRUE(Aguardar([&] {
    return Contar("MontarRelatorioAlarmes ListaVeiculos(3) CodigoEmpresa(1)") == tres + 2 &&
           Contar("MontarRelatorioAlarmes ListaVeiculos(1) CodigoEmpresa(1)") == um + 1;
  }));
  EXPECT_EQ(j->Montado().Veiculos.size(), 7u);
  EXPECT_FALSE(j->Montado().Alarmes.empty());
  // "Imprimir Todos": every address not geocoded kept its bracketed nearest place alone.
  for (const auto& r : j->Montado().Referencias)
    if (!r.Georreferenciado) EXPECT_EQ(r.Endereco.rfind("[A ", 0), 0u) << r.Endereco;
  EXPECT_NE(texto.find("ALARMES POR VEÍCULO"), std::string::npos) << texto;
  EXPECT_TRUE(j->btnImprimir->isEnabled());
  // The stays went to the route service without complaint.
  EXPECT_FALSE(respondedor.Textos().contains("Não foi possível atualizar os dados estatísticos"));
  if (const char* guardar = std::getenv("NORVALE_GUARDAR_PNG")) {
    j->resize(900, 700);
    j->grab().save(QString(guardar) + "/relatorio_alarmes_selecao.png");
  }
}

// Today's alarms as a dispatcher meets them: the vehicle grid filled with the operation's kind
// (no button pressed), the preview's vehicle picker whole at its normal size, the address cells
// without the lookup's invitation glued to the place nor an arrow pointing at nothing, and pages
// only for the vehicles with alarms.
TEST_F(RelatorioAlarmes, GradePreviewEnderecosEPaginasDoDia) {
  auto j = AbrirNaDemonstracao();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  EXPECT_GE(j->ModeloGrade().rowCount(), 100);
  EXPECT_FALSE(respondedor.Textos().contains("Nenhuma informação encontrada com o filtro definido!"));
  MarcarDemonstracao(*j, 7);
  ASSERT_EQ(j->Entradas().GetCount(), 7);
  MarcarTodosAlarmes(*j);
  const QString hoje = teste_cliente::DiaDemonstracao().toString("dd/MM/yyyy");
  Periodo(*j, hoje, "00:00", hoje, "23:59");

  std::vector<std::string> enderecos;
  cliente::TfrmRelatorioPreview::Modal() = [&](cliente::TfrmRelatorioPreview& p) {
    p.show();
    p.showNormal();
    QCoreApplication::processEvents();
    EXPECT_GE(p.cbxVeiculo->width(), p.cbxVeiculo->sizeHint().width()) << p.width() << "x" << p.height();
    EXPECT_GE(p.width(), 640) << p.width() << "x" << p.height();
    auto& r = j->cdsReferencia();
    r.DefinirFiltrado(false);
    for (int i = 1; i <= r.QuantidadeRegistros(); ++i)
      enderecos.push_back(r.ValorNaLinha(i, r.IndiceCampo("ENDERECO")).ComoTexto());
    if (const char* guardar = std::getenv("NORVALE_GUARDAR_PNG"))
      p.grab().save(QString(guardar) + "/relatorio_alarmes_preview_normal.png");
    p.btnOk->click();
    return p.result();
  };
  const auto pasta = teste::PastaTemporaria("relatorio_alarmes_dia");
  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "dia.pdf");
  ASSERT_FALSE(texto.empty());
  if (const char* guardar = std::getenv("NORVALE_GUARDAR_PNG"))
    std::filesystem::copy_file(pasta / "dia.pdf", std::filesystem::path(guardar) / "relatorio_alarmes_dia.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  ASSERT_FALSE(enderecos.empty());
  for (const auto& e : enderecos) {
    if (e != ra::kCliqueLogradouro) EXPECT_EQ(e.find(ra::kCliqueLogradouro), std::string::npos) << e;
    EXPECT_EQ(e.find("-> "), std::string::npos) << e;
    EXPECT_FALSE(e.size() >= 2 && e.compare(e.size() - 2, 2, "->") == 0) << e;
  }
  // A page per vehicle with alarms; none for those without.
  std::set<int32_t> comAlarmes;
  for (const auto& r : j->Montado().Referencias) comAlarmes.insert(r.CodigoVeiculo);
  int sem = 0;
  for (const auto& v : j->Montado().Veiculos) {
    ASSERT_FALSE(v.Placa.empty());
    if (comAlarmes.count(v.CodigoVeiculo)) {
      EXPECT_NE(texto.find(v.Placa), std::string::npos) << v.Placa << "\n" << texto;
    } else {
      ++sem;
      EXPECT_EQ(texto.find(v.Placa), std::string::npos) << v.Placa << "\n" << texto;
    }
  }
  EXPECT_GT(sem, 0) << "every marked vehicle had alarms today";
  EXPECT_FALSE(comAlarmes.empty());
}

// The preview of today's alarms: both print buttons, a vehicle's rows by its filter (treated
// only when asked), its total duration; a title click leaves the report's alarm kinds alone; an
// IMPRIMIR cell clicked twice is as before; one row marked and "Imprimir Selecionado" prints the
// shown vehicle's marked row only.
TEST_F(RelatorioAlarmes, PreviewMarcaEImprimeOSelecionado) {
  auto j = AbrirNaDemonstracao();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  j->btnAplicarFiltroTipoRelatorio->click();
  MarcarDemonstracao(*j, 7);
  MarcarTodosAlarmes(*j);
  const int tipos = j->AlarmesMarcados();
  ASSERT_GT(tipos, 0);
  const QString hoje = teste_cliente::DiaDemonstracao().toString("dd/MM/yyyy");
  Periodo(*j, hoje, "00:00", hoje, "23:59");

  std::vector<std::string> filtros;
  int32_t mostrado = 0;
  cliente::TfrmRelatorioPreview::Modal() = [&](cliente::TfrmRelatorioPreview& p) {
    EXPECT_EQ(p.windowTitle(), "Visualização do Relatório");
    EXPECT_EQ(p.btnOk->text(), "Imprimir Todos");
    EXPECT_FALSE(p.btnImprimirSelecionado->isHidden());
    EXPECT_EQ(p.lblSelecionarVeiculo->text(), "Selecione o Veículo");
    // The user's operations came before the window was shown.
    EXPECT_TRUE(p.Operacoes() && p.Operacoes()->GetCount() > 0);
    EXPECT_EQ(p.cbxVeiculo->count(), 7);
    EXPECT_EQ(p.cbxVeiculo->itemText(0), "DEMONSTRACAO 1");  // sorted by description
    // A vehicle with alarms today.
    int v = 0;
    while (v < p.cbxVeiculo->count() && (p.cbxVeiculo->setCurrentIndex(v), p.Modelo().rowCount() == 0)) ++v;
    EXPECT_LT(v, p.cbxVeiculo->count());
    mostrado = p.VeiculoAtual()->CodigoVeiculo;
    filtros.push_back(j->FFiltroPreview());
    // Another vehicle chosen: its own filter; then back.
    p.cbxVeiculo->setCurrentIndex(v + 1);
    EXPECT_EQ(j->FFiltroPreview(),
              "CODIGOVEICULO=" + std::to_string(p.VeiculoAtual()->CodigoVeiculo) + " AND CODIGOOPERACAO=1");
    EXPECT_NE(p.VeiculoAtual()->CodigoVeiculo, mostrado);
    p.cbxVeiculo->setCurrentIndex(v);
    EXPECT_TRUE(QRegularExpression("^(\\d\\dm\\d\\ds|\\d+h\\d\\dm)$").match(p.lblTotalDuracaoValor->text()).hasMatch())
        << p.lblTotalDuracaoValor->text().toStdString();
    const int imprimir = p.Modelo().Coluna("IMPRIMIR");
    p.grdReferenciasTitleClick(imprimir);
    EXPECT_EQ(j->AlarmesMarcados(), tipos);
    p.grdReferenciasCellClick(0, imprimir);
    EXPECT_EQ(p.cdsAlarmesSelecionados().QuantidadeRegistros(), 1);
    p.grdReferenciasCellClick(0, imprimir);
    EXPECT_EQ(p.cdsAlarmesSelecionados().QuantidadeRegistros(), 0);
    EXPECT_EQ(j->cdsReferencia().ValorCampo("IMPRIMIR").ComoTexto(), "F");
    p.grdReferenciasCellClick(0, imprimir);
    // A row left without a street offers its lookup ("Imprimir Todos" would give it its nearest
    // place only), showing what is known of the place meanwhile.
    EXPECT_EQ(j->cdsReferencia().ValorCampo("GEOREFERENCIADO").ComoTexto(), "F");
    EXPECT_FALSE(j->cdsReferencia().ValorCampo("ENDERECO").ComoTexto().empty());
    if (const char* guardar = std::getenv("NORVALE_GUARDAR_PNG")) {
      p.showNormal();
      p.resize(1100, 420);
      p.grab().save(QString(guardar) + "/relatorio_alarmes_preview.png");
    }
    p.btnImprimirSelecionado->click();
    return p.result();
  };
  const auto pasta = teste::PastaTemporaria("relatorio_alarmes_preview");
  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "selecionado.pdf");
  ASSERT_EQ(filtros.size(), 1u);
  EXPECT_EQ(filtros[0], "CODIGOVEICULO=" + std::to_string(mostrado) + " AND CODIGOOPERACAO=1");
  EXPECT_EQ(j->FFiltroImpressao(), "IMPRIMIR = 'T'");
  EXPECT_TRUE(j->FImprimirSelecionados());
  int marcadas = 0;
  for (const auto& r : j->Montado().Referencias) marcadas += r.Imprimir ? 1 : 0;
  EXPECT_EQ(marcadas, 1);
  EXPECT_EQ(j->AlarmesMarcados(), tipos);
  EXPECT_NE(texto.find("ALARMES POR VEÍCULO"), std::string::npos) << texto;

  // Treated alarms only: the filter says so.
  j->chkAlarmesTratados->setChecked(true);
  cliente::TfrmRelatorioPreview::Modal() = [&](cliente::TfrmRelatorioPreview& p) {
    filtros.push_back(j->FFiltroPreview());
    p.btnCancelar->click();
    return p.result();
  };
  EXPECT_TRUE(teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "cancelado.pdf").empty());
  ASSERT_EQ(filtros.size(), 2u);
  EXPECT_NE(filtros[1].find(" AND STATUS = 'F'"), std::string::npos) << filtros[1];
}

// "Georreferenciar Alarmes": a found street becomes the row's address before its nearest place
// and is stored on the alarm; a street not found says so and stores nothing.
TEST_F(RelatorioAlarmes, GeorreferenciarGuardaARuaEncontrada) {
  auto j = AbrirNaDemonstracao();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  ASSERT_NO_FATAL_FAILURE(VeiculoDoDia(*j));
  j->chkGeorefenciarAlarmes->setChecked(true);
  Executar("UPDATE VEICULOS_ALARMES SET ENDERECO = NULL WHERE CODIGOVEICULO = 3");
  const auto pasta = teste::PastaTemporaria("relatorio_alarmes_georef");
  Gateway().Responder(R"({"Endereco":"Rua Augusta","Numero":"100","Cep":"1","Cidade":"B","Estado":"SP","Bairro":"D"})");
  teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "encontrado.pdf");
  ASSERT_FALSE(j->Montado().Referencias.empty());
  const auto& r = j->Montado().Referencias.front();
  EXPECT_EQ(r.Endereco.rfind("Rua Augusta, 100 - [", 0), 0u) << r.Endereco;
  const std::string alarme = std::to_string(r.CodigoReferencia);
  EXPECT_EQ(Texto("SELECT ENDERECO FROM VEICULOS_ALARMES WHERE CODIGO = " + alarme), "Rua Augusta, 100 ");

  Executar("UPDATE VEICULOS_ALARMES SET ENDERECO = NULL WHERE CODIGOVEICULO = 3");
  Gateway().Responder("");
  std::string naPrevia;
  cliente::TfrmRelatorioPreview::Modal() = [&](cliente::TfrmRelatorioPreview& p) {
    naPrevia = j->cdsReferencia().ValorCampo("ENDERECO").ComoTexto();
    p.btnOk->click();
    return p.result();
  };
  teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "nao_encontrado.pdf");
  EXPECT_EQ(naPrevia.rfind("Endereço não localizado", 0), 0u) << naPrevia;
  EXPECT_EQ(Texto("SELECT ENDERECO FROM VEICULOS_ALARMES WHERE CODIGO = " + alarme), "<null>");

  // In the preview, a click on the address of a row not geocoded geocodes it and stores the street.
  j->chkGeorefenciarAlarmes->setChecked(false);
  Gateway().Responder(R"({"Endereco":"Rua Augusta","Numero":"200","Cep":"1","Cidade":"B","Estado":"SP","Bairro":"D"})");
  cliente::TfrmRelatorioPreview::Modal() = [&](cliente::TfrmRelatorioPreview& p) {
    auto& t = j->cdsReferencia();
    EXPECT_EQ(t.ValorCampo("GEOREFERENCIADO").ComoTexto(), "F");
    p.grdReferenciasCellClick(0, p.Modelo().Coluna("ENDERECO"));
    t.IrParaRegistro(1);
    naPrevia = t.ValorCampo("ENDERECO").ComoTexto();
    EXPECT_EQ(t.ValorCampo("GEOREFERENCIADO").ComoTexto(), "T");
    p.btnCancelar->click();
    return p.result();
  };
  teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "cancelado.pdf");
  EXPECT_EQ(naPrevia.rfind("Rua Augusta, 200 - [", 0), 0u) << naPrevia;
  EXPECT_TRUE(Aguardar(
      [&] { return Texto("SELECT ENDERECO FROM VEICULOS_ALARMES WHERE CODIGO = " + alarme) == "Rua Augusta, 200 "; }));
}

// The same suite's rows through a relay of the test's own.
using RelatorioAlarmesRele = teste_janelas::ComRele<RelatorioAlarmes>;

// The server lost while the preview geocodes the vehicle's alarms: every row is still gone
// through and reads "Endereço não localizado" before its nearest place, none is stored, and the
// preview carries on; the client comes back in afterwards.
TEST_F(RelatorioAlarmesRele, GeorreferenciarSemServidorSegueOsAlarmes) {
  // A second alarm of the day beside NVD0003's own, a minute before it; gone however the test ends.
  Executar(
      "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGODISPOSITIVO, CODIGOEMPRESA, "
      "CODIGO_OPERACAO, CODIGOALARMEEVENTO, DATAHORA_ALARME, DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE, STATUS, "
      "MENSAGEM) SELECT FIRST 1 9970301, CODIGOVEICULO, CODIGOAVL, CODIGODISPOSITIVO, CODIGOEMPRESA, CODIGO_OPERACAO, "
      "CODIGOALARMEEVENTO, DATEADD(MINUTE, -1, DATAHORA_ALARME), DATEADD(MINUTE, -1, DATAHORA_GMT), LATITUDE + 1000, "
      "LONGITUDE, VELOCIDADE, STATUS, MENSAGEM FROM VEICULOS_ALARMES WHERE CODIGOVEICULO = 3 ORDER BY "
      "DATAHORA_ALARME DESC");
  struct TAoSair {
    std::function<void()> f;
    ~TAoSair() { f(); }
  } apagar{[this] { Executar("DELETE FROM VEICULOS_ALARMES WHERE CODIGO = 9970301"); }};
  auto j = AbrirNaDemonstracao();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  ASSERT_NO_FATAL_FAILURE(VeiculoDoDia(*j));
  j->chkGeorefenciarAlarmes->setChecked(false);
  Executar("UPDATE VEICULOS_ALARMES SET ENDERECO = NULL WHERE CODIGOVEICULO = 3");
  Gateway().Responder(R"({"Endereco":"Rua Augusta","Numero":"100","Cep":"1","Cidade":"B","Estado":"SP","Bairro":"D"})");
  std::vector<std::string> enderecos;
  bool aberto = false;
  cliente::TfrmRelatorioPreview::Modal() = [&](cliente::TfrmRelatorioPreview& p) {
    aberto = true;
    rele->Fechar();
    p.miGeorefTodosAlarmesVeiculoClick();
    auto* d = p.Dados();
    for (d->Primeiro(); !d->Eof(); d->Proximo())
      enderecos.push_back(d->ValorCampo("ENDERECO").ComoTexto() + "|" + d->ValorCampo("GEOREFERENCIADO").ComoTexto());
    p.btnCancelar->click();
    return p.result();
  };
  // The program closes its screens once back in: the window is left to it.
  QPointer<TfrmRelatorioAlarmes> janela(j.release());
  teste_janelas::ImprimirPdf(*janela->btnImprimir, teste::PastaTemporaria("relatorio_alarmes_sem_servidor") / "a.pdf");
  ASSERT_TRUE(aberto);
  ASSERT_GE(enderecos.size(), 2u);
  for (const auto& e : enderecos) {
    EXPECT_EQ(e.rfind("Endereço não localizado - ", 0), 0u) << e;
    EXPECT_EQ(e.substr(e.size() - 2), "|T") << e;
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE CODIGOVEICULO = 3 AND ENDERECO IS NOT NULL"), "0");
  ASSERT_NO_FATAL_FAILURE(Reconectar());
  delete janela.data();
}

// A report of one visit day names, beside each vehicle's period end, the operation of the
// operation's first visit period; a report of dates does not.
TEST_F(RelatorioAlarmes, DiaDeVisitaNomeiaAOperacaoDoPeriodo) {
  Executar(
      "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, DURACAO, CODIGOEMPRESA, CODIGOOPERACOES, "
      "TIPOPERIODO, COR_PERIODO, APAGADO) VALUES (99791, 'DIA DO TESTE', TIMESTAMP '1899-12-30 00:00:00', TIME "
      "'23:59:00', 0.999305555555556, 1, 1, 'A', '65535', 'F') MATCHING (CODIGO)");
  // The period is this test's own: it goes whatever happens below.
  const std::shared_ptr<void> apagar(nullptr, [this](void*) { Executar("DELETE FROM PERIODOS WHERE CODIGO = 99791"); });
  auto j = AbrirNaDemonstracao();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  ASSERT_NO_FATAL_FAILURE(VeiculoDoDia(*j));
  const auto pasta = teste::PastaTemporaria("relatorio_alarmes_dia_visita");
  const std::string datas = teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "datas.pdf");
  ASSERT_FALSE(j->Montado().Referencias.empty());
  EXPECT_EQ(datas.find("OPERAÇÃO -"), std::string::npos) << datas;

  j->crbPeriodoVisita->setChecked(true);
  j->cbxPeriodoVisita->setCurrentIndex(j->cbxPeriodoVisita->findData(99791));
  j->edtDataVisita->setText(teste_cliente::DiaDemonstracao().toString("dd/MM/yyyy"));
  j->edtHoraInicioVisita->setText("00:00");
  j->edtHoraTerminoVisita->setText("23:59");
  const std::string dia = teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "dia.pdf");
  ASSERT_FALSE(j->Montado().Referencias.empty());
  EXPECT_NE(dia.find("[OPERAÇÃO - OPERACAO DEMONSTRACAO]"), std::string::npos) << dia;
}

// The range checks, an entry missing, an unreadable period (the server never asked; the screen
// usable again) and an operation without links.
TEST_F(RelatorioAlarmes, EntradasInvalidas) {
  auto j = AbrirNaDemonstracao();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  MarcarTodosAlarmes(*j);
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("É necessário escolher um item da Grade!"); }));
  Periodo(*j, "10/03/2026", "10:00", "10/03/2026", "09:00");
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] {
    return respondedor.Textos().contains("O horário de início não pode ser maior que o horário de fim da pesquisa");
  }));

  j->btnAplicarFiltroTipoRelatorio->click();
  j->grdListaGradeCellClick(0, 0);
  j->crbPeriodoVisita->setChecked(true);
  j->edtDataVisita->setText("31/02/2026");
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Erro ao processar relatório."); }));
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Não há dados disponíveis para impressão"); }));
  EXPECT_TRUE(j->btnImprimir->isEnabled());
  EXPECT_TRUE(j->cbxOperacoes->isEnabled());

  Operacao(*j, "OPERACAO VARRICAO");
  EXPECT_EQ(j->Entradas().GetCount(), 0);
  EXPECT_EQ(j->cbxVinculacao->count(), 0);
  j->btnVinculacao->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("Não há Vinculações associadas a esta Operação!"); }));
}

// An operation that keeps no report kind offers none: the list is empty, nothing is chosen, and
// the next operation shows its own again.
TEST_F(RelatorioAlarmes, OperacaoSemTiposNaoOfereceNenhum) {
  const std::string ativos = Texto(
      "SELECT LIST(CODIGO) FROM OPERACOES_TIPOS_TELEMETRIA WHERE CODIGO_OPERACAO = 2 AND COALESCE(APAGADO, 'F') = 'F'");
  ASSERT_FALSE(ativos.empty());
  Executar("UPDATE OPERACOES_TIPOS_TELEMETRIA SET APAGADO = 'T' WHERE CODIGO IN (" + ativos + ")");
  struct Restaurar {
    std::function<void()> f;
    ~Restaurar() { f(); }
  } restaurar{
      [&] { Executar("UPDATE OPERACOES_TIPOS_TELEMETRIA SET APAGADO = 'F' WHERE CODIGO IN (" + ativos + ")"); }};
  auto j = AbrirNaDemonstracao();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->cbxTipoRelatorio->count(), 3);
  Operacao(*j, "OPERACAO VARRICAO");
  EXPECT_EQ(j->cbxTipoRelatorio->count(), 0);
  EXPECT_EQ(j->cbxTipoRelatorio->currentIndex(), -1);
  Operacao(*j, "OPERACAO DEMONSTRACAO");
  EXPECT_EQ(j->cbxTipoRelatorio->count(), 3);
}

// The operation's own kinds: the demonstration's operation 1 reports by vehicle, by driver and
// "Por ROTA" (its grouping "03"), operation 2 by vehicle only; by route the list holds the
// grouping's records, each route is one entity whose rows are the alarms that carry it, and the
// printout is titled by the grouping with each route's rows under its name.
TEST_F(RelatorioAlarmes, PorAgrupamentoDaOperacao) {
  auto j = AbrirNaDemonstracao();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  ASSERT_EQ(j->cbxTipoRelatorio->count(), 3);
  EXPECT_EQ(j->cbxTipoRelatorio->itemText(0), "Por Veículos");
  EXPECT_EQ(j->cbxTipoRelatorio->itemText(1), "Por Motoristas");
  EXPECT_EQ(j->cbxTipoRelatorio->itemText(2), "Por ROTA");
  Operacao(*j, "OPERACAO VARRICAO");
  ASSERT_EQ(j->cbxTipoRelatorio->count(), 1);
  EXPECT_EQ(j->cbxTipoRelatorio->itemText(0), "Por Veículos");
  Operacao(*j, "OPERACAO DEMONSTRACAO");

  j->cbxTipoRelatorio->setCurrentIndex(2);
  j->btnAplicarFiltroTipoRelatorio->click();
  auto& m = j->ModeloGrade();
  ASSERT_EQ(m.rowCount(), 2);
  const int id = m.Coluna("IDENTIFICADOR"), descricao = m.Coluna("DESCRICAO");
  EXPECT_EQ(m.data(m.index(0, id)).toString(), "R1");
  EXPECT_EQ(m.data(m.index(0, descricao)).toString(), "ROTA CENTRO");
  EXPECT_EQ(m.data(m.index(1, id)).toString(), "R2");
  j->grdListaGradeCellClick(0, 0);
  j->grdListaGradeCellClick(1, 0);
  ASSERT_EQ(j->Entradas().GetCount(), 2);
  EXPECT_EQ(j->Entradas().GetItems(0)->TipoRelatorio, sdb::TipoRelatorioAlarmes_Grupo_1);
  EXPECT_TRUE(j->Entradas().GetItems(0)->Placa.empty());

  MarcarTodosAlarmes(*j);
  const QString hoje = teste_cliente::DiaDemonstracao().toString("dd/MM/yyyy");
  Periodo(*j, hoje, "00:00", hoje, "23:59");
  QString rotulo;
  cliente::TfrmRelatorioPreview::Modal() = [&](cliente::TfrmRelatorioPreview& p) {
    rotulo = p.lblSelecionarVeiculo->text();
    p.btnOk->click();
    return p.result();
  };
  const auto pasta = teste::PastaTemporaria("relatorio_alarmes_agrupamento");
  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "rotas.pdf");
  EXPECT_EQ(rotulo, "Selecione o ROTA");
  ASSERT_EQ(j->Montado().Veiculos.size(), 2u);
  // Each route's rows are the day's alarms of its vehicles (1-4 ride R1), none of the other's;
  // a row names its route by the grouping's description.
  const std::map<std::string, std::string> nome = {{"R1", "ROTA CENTRO"}, {"R2", "ROTA NORTE"}};
  std::map<int32_t, std::string> rota;
  for (const auto& v : j->Montado().Veiculos) rota[v.CodigoVeiculo] = v.Identificador;
  std::map<std::string, int> linhas;
  for (const auto& r : j->Montado().Referencias) {
    ASSERT_TRUE(rota.count(r.CodigoVeiculo) && nome.count(rota[r.CodigoVeiculo])) << r.CodigoVeiculo;
    EXPECT_EQ(r.Agrupamento1, nome.at(rota[r.CodigoVeiculo])) << r.Referencia;
    ++linhas[rota[r.CodigoVeiculo]];
  }
  EXPECT_GT(linhas["R1"], 0);
  EXPECT_GT(linhas["R2"], 0);
  EXPECT_NE(texto.find("ALARMES POR ROTA"), std::string::npos) << texto;
  const size_t centro = texto.find("ROTA CENTRO"), norte = texto.find("ROTA NORTE");
  EXPECT_NE(centro, std::string::npos) << texto;
  EXPECT_NE(norte, std::string::npos) << texto;
  EXPECT_LT(centro, norte);
  if (const char* guardar = std::getenv("NORVALE_GUARDAR_PNG")) {
    j->resize(900, 700);
    j->grab().save(QString(guardar) + "/relatorio_alarmes_por_rota.png");
    std::filesystem::copy_file(pasta / "rotas.pdf", std::filesystem::path(guardar) / "relatorio_alarmes_por_rota.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// "Por Motoristas" on the demonstration: its operation knows its drivers from the integration
// list, each driver one entity whose rows are the day's alarms reported with his key (vehicle
// 1's driver is MOT0001), the printout titled by driver.
TEST_F(RelatorioAlarmes, PorMotoristaDaIntegracao) {
  auto j = AbrirNaDemonstracao();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  j->cbxTipoRelatorio->setCurrentIndex(1);
  ASSERT_EQ(j->cbxTipoRelatorio->currentText(), "Por Motoristas");
  j->btnAplicarFiltroTipoRelatorio->click();
  auto& m = j->ModeloGrade();
  ASSERT_EQ(m.rowCount(), 20) << respondedor.Textos().join(" | ").toStdString();
  const int id = m.Coluna("IDENTIFICADOR"), descricao = m.Coluna("DESCRICAO");
  EXPECT_EQ(m.data(m.index(0, id)).toString(), "MOT0001");
  EXPECT_EQ(m.data(m.index(0, descricao)).toString(), "JOAO SILVA");
  j->grdListaGradeCellClick(0, 0);
  ASSERT_EQ(j->Entradas().GetCount(), 1);
  EXPECT_EQ(j->Entradas().GetItems(0)->TipoRelatorio, sdb::TipoRelatorioAlarmes_Motorista);
  MarcarTodosAlarmes(*j);
  const QString hoje = teste_cliente::DiaDemonstracao().toString("dd/MM/yyyy");
  Periodo(*j, hoje, "00:00", hoje, "23:59");
  const auto pasta = teste::PastaTemporaria("relatorio_alarmes_motorista");
  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "motorista.pdf");
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  EXPECT_NE(texto.find("ALARMES POR MOTORISTA"), std::string::npos) << texto;
  EXPECT_NE(texto.find("JOAO SILVA"), std::string::npos) << texto;
  // One entity, the driver's row, holding his alarms and no other driver's.
  ASSERT_EQ(j->Montado().Veiculos.size(), 1u);
  const int32_t entidade = j->Montado().Veiculos.front().CodigoVeiculo;
  ASSERT_FALSE(j->Montado().Referencias.empty());
  for (const auto& r : j->Montado().Referencias) EXPECT_EQ(r.CodigoVeiculo, entidade) << r.Referencia;
  EXPECT_EQ(texto.find("JOSE SOUZA"), std::string::npos) << texto;
}

// "E-mail" in the report's preview: the address typed, the report as PDF through the application
// server to the company's mail server (STARTTLS and its login), which receives today's alarms.
TEST_F(RelatorioAlarmes, EmailDoPreviewLevaOPdfPeloServidor) {
  teste_smtp::TServidorSmtp smtp;
  ASSERT_TRUE(smtp.Iniciar(PastaSmtp(), "starttls", "envio@demo.local", "Senha-Do-Correio-7"));
  Executar(
      fmt::format("UPDATE EMPRESAS SET SERVIDOR_EMAIL = '127.0.0.1', PORTA_EMAIL = {}, AUTENTICACAO_EMAIL = 'T', "
                  "USUARIO_EMAIL = 'envio@demo.local', SENHA_EMAIL = 'Senha-Do-Correio-7', EMAIL = "
                  "'relatorios@demo.local', SSL = 'F' WHERE CODIGO = 1",
                  smtp.Porta));
  auto j = AbrirNaDemonstracao();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  j->btnAplicarFiltroTipoRelatorio->click();
  MarcarDemonstracao(*j, 7);
  MarcarTodosAlarmes(*j);
  const QString hoje = teste_cliente::DiaDemonstracao().toString("dd/MM/yyyy");
  Periodo(*j, hoje, "00:00", hoje, "23:59");
  struct Restaurar {
    std::function<void(cliente::IRelatorio&, QWidget*)> apresentacao = cliente::relatorios::ApresentacaoRelatorio();
    std::function<QString(QWidget*)> destinatario = cliente::EscolhaDestinatarioEmail();
    ~Restaurar() {
      cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
      cliente::EscolhaDestinatarioEmail() = destinatario;
    }
  } restaurar;
  bool comBotao = false;
  cliente::EscolhaDestinatarioEmail() = [](QWidget*) { return QString("destino@cliente.local"); };
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget* pai) {
    teste_relatorios::NaVisualizacao([&] { cliente::VisualizarRelatorio(r, pai); },
                                     [&](QWidget& dlg) {
                                       auto* b = dlg.findChild<QPushButton*>("btnEmail");
                                       comBotao = b != nullptr;
                                       if (b) b->click();
                                     });
  };
  j->btnImprimir->click();
  EXPECT_TRUE(comBotao);
  ASSERT_TRUE(Aguardar([&] { return smtp.Mensagens().find('\n') != std::string::npos; }, std::chrono::seconds(60)));
  EXPECT_EQ(smtp.Mensagens().rfind("destino@cliente.local|", 0), 0u) << smtp.Mensagens();
  EXPECT_EQ(smtp.Logins(), "tls\n");
  std::filesystem::path anexo;
  for (const auto& e : std::filesystem::directory_iterator(smtp.Saida))
    if (e.path().filename().string().rfind("anexo-", 0) == 0) anexo = e.path();
  ASSERT_FALSE(anexo.empty());
  EXPECT_EQ(anexo.extension(), ".pdf");
  const std::string texto = teste_janelas::TextoPdf(anexo);
  EXPECT_NE(texto.find("ALARMES POR VEÍCULO"), std::string::npos) << texto;
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("E-mail enviado para destino@cliente.local."); }));
  EXPECT_EQ(teste_dbc::TodosOsLogs(pastaServidor).find("Senha-Do-Correio-7"), std::string::npos);
}

namespace {

// A file as a program that is not this one reads it: LibreOffice converts it to PDF, pdftotext
// reads that; empty when the conversion fails.
std::string LidoPorOutroPrograma(const std::filesystem::path& arquivo, const std::filesystem::path& pasta) {
  const auto saida = pasta / ("lo_" + arquivo.filename().string());
  std::filesystem::create_directories(saida);
  QProcess lo;
  lo.start("soffice",
           {"--headless", "-env:UserInstallation=file://" + QString::fromStdString((pasta / "perfil_lo").string()),
            "--convert-to", "pdf", "--outdir", QString::fromStdString(saida.string()),
            QString::fromStdString(arquivo.string())});
  if (!lo.waitForFinished(180000) || lo.exitCode() != 0) return {};
  const auto pdf = saida / (arquivo.stem().string() + ".pdf");
  return std::filesystem::exists(pdf) ? teste_janelas::TextoPdf(pdf) : std::string();
}

}  // namespace

// Every export of the alarm report's preview writes its file where the user chose and opens it;
// the rich text and the metafile read by another program show the title and a vehicle's plate,
// the GIF is a picture of the page's size, and the archive opens again as the same pages.
TEST_F(RelatorioAlarmes, ExportacoesDoPreviewLidasDeVolta) {
  auto j = AbrirNaDemonstracao();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  j->btnAplicarFiltroTipoRelatorio->click();
  MarcarDemonstracao(*j, 7);
  MarcarTodosAlarmes(*j);
  const QString hoje = teste_cliente::DiaDemonstracao().toString("dd/MM/yyyy");
  Periodo(*j, hoje, "00:00", hoje, "23:59");
  const auto pasta = teste::PastaTemporaria("relatorio_alarmes_exportacoes");
  teste_relatorios::TRestaurarSaidas saidas;
  std::vector<std::filesystem::path> abertos;
  cliente::AbridorArquivos() = [&](const std::filesystem::path& a) { abertos.push_back(a); };
  cliente::EscolhaArquivoExportacao() = [&](QWidget*, const QString&, const QString& sugestao, const QString&) {
    return QString::fromStdString((pasta / QFileInfo(sugestao).fileName().toStdString()).string());
  };
  struct Restaurar {
    std::function<void(cliente::IRelatorio&, QWidget*)> apresentacao = cliente::relatorios::ApresentacaoRelatorio();
    ~Restaurar() { cliente::relatorios::ApresentacaoRelatorio() = apresentacao; }
  } restaurar;
  std::string nome;
  int paginas = 0;
  QPageLayout::Orientation orientacao = QPageLayout::Portrait;
  std::vector<std::vector<QString>> textos;
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget* pai) {
    nome = r.NomeDocumento().toStdString();
    paginas = r.Paginas();
    orientacao = r.Layout().orientation();
    for (int i = 1; i <= paginas; ++i) {
      std::vector<QString> t;
      for (const auto& x : r.Textos(i)) t.push_back(x.Texto);
      textos.push_back(std::move(t));
    }
    teste_relatorios::NaVisualizacao([&] { cliente::VisualizarRelatorio(r, pai); },
                                     [&](QWidget& dlg) {
                                       for (const char* b : {"btnRTF", "btnGIF", "btnEMF", "btnWMF", "btnHTML",
                                                             "btnPDF", "btnXLSX", "btnCSV", "btnArquivar"}) {
                                         auto* botao = dlg.findChild<QPushButton*>(b);
                                         ASSERT_TRUE(botao) << b;
                                         botao->click();
                                       }
                                     });
  };
  j->btnImprimir->click();
  ASSERT_GT(paginas, 0) << respondedor.Textos().join(" | ").toStdString();
  const std::string base = (pasta / nome).string();
  for (const std::string& arquivo : {base + ".rtf", base + "_1.gif", base + "_1.emf", base + "_1.wmf", base + ".html",
                                     base + ".pdf", base + ".xlsx", base + ".csv", base + ".nvr"})
    EXPECT_TRUE(std::filesystem::exists(arquivo)) << arquivo;
  EXPECT_TRUE(std::filesystem::exists(base + "_" + std::to_string(paginas) + ".gif"));
  // Each export but the archive opens what it wrote.
  EXPECT_EQ(abertos.size(), 8u);
  const QImage gif(QString::fromStdString(base + "_1.gif"));
  // The report's A4 landscape page at 96 dpi.
  EXPECT_EQ(orientacao, QPageLayout::Landscape);
  EXPECT_EQ(gif.size(), QSize(1123, 794));
  // The first vehicle with alarms: its plate is on the first page.
  ASSERT_FALSE(j->Montado().Referencias.empty());
  std::string placa;
  for (const auto& v : j->Montado().Veiculos)
    if (v.CodigoVeiculo == j->Montado().Referencias.front().CodigoVeiculo) placa = v.Placa;
  ASSERT_FALSE(placa.empty());
  for (const std::string& arquivo : {base + ".rtf", base + "_1.emf"}) {
    const std::string lido = LidoPorOutroPrograma(arquivo, pasta);
    EXPECT_NE(lido.find("ALARMES POR VEÍCULO"), std::string::npos) << arquivo << ": " << lido;
    EXPECT_NE(lido.find(placa), std::string::npos) << arquivo << ": " << lido;
  }
  EXPECT_NE(teste_janelas::TextoPdf(base + ".pdf").find(placa), std::string::npos);
  auto arquivado = cliente::AbrirArquivoRelatorio(base + ".nvr");
  ASSERT_EQ(arquivado->Paginas(), paginas);
  for (int i = 1; i <= paginas; ++i) {
    SCOPED_TRACE(i);
    const auto relidos = arquivado->Textos(i);
    ASSERT_EQ(relidos.size(), textos[i - 1].size());
    for (size_t k = 0; k < relidos.size(); ++k) EXPECT_EQ(relidos[k].Texto, textos[i - 1][k]);
  }
}

// The links page: marking a parent adds its children as driver entries, a child's mark toggles
// its own entry and marks its parent; each entry keeps its own child row's link dates, printout
// after printout.
TEST_F(RelatorioAlarmes, VinculacoesComAsDatasDeCadaFilho) {
  auto j = AbrirNaDemonstracao();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  ASSERT_EQ(j->cbxVinculacao->count(), 1);
  EXPECT_EQ(j->cbxVinculacao->itemText(0), "MOTORISTA X VEICULO");
  EXPECT_EQ(j->lblPai->text(), "Motoristas");
  EXPECT_EQ(j->lblFilho->text(), "Veiculos");
  j->pgcRelatorios->setCurrentIndex(1);
  Periodo(*j, "01/01/2026", "00:00", "31/01/2026", "23:59");
  j->btnVinculacao->click();
  ASSERT_EQ(j->cdsPai().QuantidadeRegistros(), 2);
  // ANA (first by name) with vehicles 1 and 3.
  j->grdPaiCellClick(0, 0);
  ASSERT_EQ(j->Entradas().GetCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(j->Entradas().GetItems(i)->TipoRelatorio, sdb::TipoRelatorioAlarmes_Motorista);
  EXPECT_EQ(j->ModeloFilho().rowCount(), 2);
  j->grdFilhoCellClick(1, 0);
  EXPECT_EQ(j->Entradas().GetCount(), 1);
  j->grdFilhoCellClick(1, 0);
  ASSERT_EQ(j->Entradas().GetCount(), 2);
  EXPECT_EQ(j->cdsPai().ValorCampo("SELECIONADO").ComoTexto(), "T");

  MarcarTodosAlarmes(*j);
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Não há dados disponíveis para impressão"); }));
  const TDateTime s = plataforma::CodificarDataHora(2026, 1, 1, 0, 0);
  const TDateTime e = plataforma::CodificarDataHora(2026, 1, 31, 23, 59);
  std::map<int32_t, std::pair<TDateTime, TDateTime>> periodos;
  for (int i = 0; i < j->Entradas().GetCount(); ++i) {
    const auto* x = j->Entradas().GetItems(i);
    periodos[x->CodigoVeiculo] = {x->DataHoraInicial, x->DataHoraFinal};
  }
  ASSERT_EQ(periodos.size(), 2u);
  // Still linked since the start: the whole period; unlinked on the 10th: the period up to then.
  EXPECT_NEAR(periodos[1].first, s, 1e-6);
  EXPECT_NEAR(periodos[1].second, e, 1e-6);
  EXPECT_NEAR(periodos[3].first, s, 1e-6);
  EXPECT_NEAR(periodos[3].second, plataforma::CodificarData(2026, 1, 10), 1e-6);
  // Printed again, the same entries are cut by the same link dates.
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().count("Não há dados disponíveis para impressão") == 2; }));
  for (int i = 0; i < j->Entradas().GetCount(); ++i) {
    const auto* x = j->Entradas().GetItems(i);
    EXPECT_NEAR(x->DataHoraInicial, periodos[x->CodigoVeiculo].first, 1e-6) << x->CodigoVeiculo;
    EXPECT_NEAR(x->DataHoraFinal, periodos[x->CodigoVeiculo].second, 1e-6) << x->CodigoVeiculo;
  }

  // The mark column's title marks every parent with all its children, then none.
  j->btnVinculacao->click();
  ASSERT_EQ(j->Entradas().GetCount(), 0);
  const int marca = j->ModeloPai().Coluna("SELECIONADO");
  j->grdPaiTitleClick(marca);
  EXPECT_EQ(j->Entradas().GetCount(), 3);
  j->grdPaiTitleClick(marca);
  EXPECT_EQ(j->Entradas().GetCount(), 0);

  // Back to the standard page: the entries go.
  j->pgcRelatorios->setCurrentIndex(0);
  EXPECT_EQ(j->Entradas().GetCount(), 0);
}

// Closing the screen deletes the alarm images of the program's image folder (an alarm code and
// ".bmp") and nothing else.
TEST_F(RelatorioAlarmes, FecharApagaSoAsImagensDosAlarmes) {
  auto j = AbrirNaDemonstracao();
  ASSERT_TRUE(j);
  const auto temp = pasta / "cliente" / "Temp";
  std::filesystem::create_directories(temp / "20001.bmp.d");
  for (const char* n : {"20001.bmp", "20002.bmp", "mapa.bmp", "20003.png"}) std::ofstream(temp / n) << "x";
  j.reset();
  EXPECT_FALSE(std::filesystem::exists(temp / "20001.bmp"));
  EXPECT_FALSE(std::filesystem::exists(temp / "20002.bmp"));
  EXPECT_TRUE(std::filesystem::exists(temp / "mapa.bmp"));
  EXPECT_TRUE(std::filesystem::exists(temp / "20003.png"));
  EXPECT_TRUE(std::filesystem::exists(temp / "20001.bmp.d"));
}

}  // namespace
