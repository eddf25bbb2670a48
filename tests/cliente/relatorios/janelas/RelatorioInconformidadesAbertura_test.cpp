// The opening nonconformities window ("Relatório de Inconformidades", 186) against the process's
// one PonteCliente on the demonstration database (loopback, Qt offscreen) and a customer
// integration service of this process that names each control's sector: on Tuesday 14/04/2009
// seven refused openings of company 1 are listed (one more, whose sector type belongs to another
// company, leaves the list at load; a success and a support opening are not listed), named with
// the sector and type cut to 20 characters, filtered by kind, sorted by the titles, printed as
// shown, and moved to another sector through the sector picker. A second suite reaches the
// server through a relay and loses it in the middle of a load.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include <fmt/format.h>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreio/unSelecionarSetor.h"
#include "cliente/relatorios/operacionais/unRelatorioInconformidadesAbertura.h"
#include "plataforma/config/ini.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/base/suporte_integrador.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using namespace std::chrono_literals;
using cliente::TfrmRelatorioInconformidadesAbertura;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;
namespace sdb = ServidorDataBase_Intf;

// The integration service: the sector (type key, name) of each control it knows.
struct IntegradorFalso : IntegradorVarrel_Intf::IServicoIntegrador {
  std::mutex m;
  std::map<std::string, std::pair<std::string, std::string>> setores;
  // Called with each control asked, before the answer.
  std::function<void(const std::string&)> AoPedir;
  std::unique_ptr<sdb::TSetor> GetSetor(const std::string&, const std::string&) override { return nullptr; }
  std::string GetMotorista(const std::string&, const std::string&) override { return {}; }
  std::unique_ptr<sdb::TVeiculo> GetVeiculo(const std::string&, TDateTime, const std::string&) override {
    return nullptr;
  }
  std::unique_ptr<sdb::TSetor> GetDadosSetor(const std::string& Controle, TDateTime) override {
    std::function<void(const std::string&)> f;
    std::pair<std::string, std::string> s;
    {
      std::lock_guard g(m);
      f = AoPedir;
      const auto i = setores.find(Controle);
      if (i == setores.end()) return nullptr;
      s = i->second;
    }
    if (f) f(Controle);
    auto r = std::make_unique<sdb::TSetor>();
    r->Controle = Controle;
    r->Tipo = s.first;
    r->Descricao = s.second;
    return r;
  }
  std::unique_ptr<sdb::TListaSetores> GetSetoresPainel(int32_t, TDateTime) override {
    return std::make_unique<sdb::TListaSetores>();
  }
  bool TemNovaExportacao() override { return false; }
};

using Integrador = teste_cliente::ServicoIntegrador<IntegradorFalso>;

constexpr const char* kDia = "2009-04-14";

class RelatorioInconformidadesAbertura : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_inconformidades_abertura"; }
  void PrepararBanco() override {
    plataforma::config::ArquivoIni dat(pastaServidor / "PonteCliente.dat");
    dat.GravarTexto("AcessoRemoto", "PortaIntegrador", std::to_string(Integrador::Do().servidor->Porta()));
    dat.Salvar();
    std::vector<std::string> s = {
        "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, RAZAOSOCIAL, ATIVA, APAGADO) VALUES (9490, 'OUTRA IA', 'Outra', "
        "'T', 'F')",
        "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVE_ESTRANGEIRA, APAGADO) VALUES (9401, 1, "
        "'COLETA DE ABERTURA DOMICILIAR', 'TPA', 'F')",
        "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVE_ESTRANGEIRA, APAGADO) VALUES (9490, 9490, "
        "'TIPO ALHEIO', 'TPX', 'F')",
        "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9401, 1, 'MACRO IA', 'F')",
        "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, CHAVE_ESTRANGEIRA, APAGADO) "
        "VALUES (9401, 9401, 9401, 'SETOR DESTINO IA', 'SDI', 'SD-IA', 'F')",
    };
    // Code, vehicle, control, opening status and day of each run.
    struct Execucao {
      int codigo, veiculo;
      const char *controle, *status, *dia;
    };
    for (const auto& e : {
             Execucao{201, 95, "94001", "1", kDia},
             Execucao{202, 95, "94003", "1", kDia},
             Execucao{203, 96, "94004", "1", kDia},
             Execucao{204, 95, "94005", "2", kDia},
             Execucao{205, 96, "94006", "2", kDia},
             Execucao{206, 95, "94007", "3", kDia},
             Execucao{207, 96, "94008", "3", kDia},
             Execucao{208, 95, "94002", "3", kDia},
             Execucao{209, 95, "94009", "0", kDia},
             Execucao{210, 96, "94010", "4", kDia},
             Execucao{211, 95, "94011", "2", "2009-04-15"},
             // The relay suite's day.
             Execucao{221, 95, "94021", "1", "2009-04-17"},
             Execucao{222, 95, "94022", "2", "2009-04-17"},
             Execucao{223, 96, "94023", "3", "2009-04-17"},
         })
      s.push_back(
          fmt::format("INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
                      "DATAHORA_INICIO, DATAHORA_FIM, STATUS_ABERTURA) VALUES ({0}, 0, {1}, '{2}', '{3}', "
                      "'{3} 07:{4:02}:00', '{3} 09:{4:02}:00', '{5}')",
                      9400000000LL + e.codigo, e.veiculo, e.controle, e.dia, e.codigo % 60, e.status));
    // 94003's run is still open: a move that signalled it would make it an active sector.
    s.push_back("UPDATE SETORES_REALIZADOS SET DATAHORA_FIM = NULL WHERE CODIGO = 9400000202");
    for (const auto& sql : s) Executar(sql);
    auto& f = *Integrador::Do().falso;
    std::lock_guard g(f.m);
    f.setores["94001"] = {"tpa", "SETOR DE NOME BEM COMPRIDO"};
    f.setores["94004"] = {"TPA", "SETOR QUATRO"};
    f.setores["94002"] = {"TPX", "SETOR DE OUTRA EMPRESA"};
    f.setores["94021"] = {"TPA", "SETOR VINTE E UM"};
    f.setores["94022"] = {"TPA", "SETOR VINTE E DOIS"};
  }
  void TearDown() override {
    delete janela.data();
    JanelaRelatorio::TearDown();
  }
  TfrmRelatorioInconformidadesAbertura* Abrir() {
    // An item the menu's design hides from the operating company, still the window's way in.
    QAction* item = programa.Principal->Item("RelatriodeInconformidades1");
    EXPECT_TRUE(item);
    if (!item) return nullptr;
    item->trigger();
    EXPECT_TRUE(Aguardar([&] {
      janela = qobject_cast<TfrmRelatorioInconformidadesAbertura*>(
          programa.Principal->Formulario("frmRelatorioInconformidadesAbertura"));
      return janela && janela->isVisible();
    }));
    return janela;
  }
  // The column of the field, as the grid shows it.
  std::vector<std::string> Coluna(const char* campo) {
    std::vector<std::string> r;
    auto& m = janela->Modelo();
    const int c = m.Coluna(campo);
    for (int i = 0; i < m.rowCount(); ++i) r.push_back(m.data(m.index(i, c)).toString().toStdString());
    return r;
  }
  // The grid row of the control (-1 when none).
  int Linha(const std::string& controle) {
    const auto c = Coluna("CONTROLE");
    const auto i = std::find(c.begin(), c.end(), controle);
    return i == c.end() ? -1 : static_cast<int>(i - c.begin());
  }
  std::string Campo(const std::string& controle, const char* campo) {
    const int i = Linha(controle);
    return i < 0 ? "<none>" : Coluna(campo)[i];
  }
  std::string Contador() { return janela->gbLista->title().toStdString(); }
  void Dia(const QDate& d) {
    const QSignalBlocker b(janela->edtData);
    janela->edtData->setDate(d);
  }
  QPointer<TfrmRelatorioInconformidadesAbertura> janela;
};
TESTE_CLI_COMPARTILHADA(RelatorioInconformidadesAbertura);

TEST_F(RelatorioInconformidadesAbertura, ListaFiltrosOrdemImpressaoETratar) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  ASSERT_TRUE(Abrir());
  EXPECT_EQ(janela->windowTitle(), "Relatório de Inconformidades");
  EXPECT_EQ(janela->edtData->date(), QDate::currentDate());
  for (auto* c : {janela->chkNaoExportada, janela->chkDigitadaErrada, janela->chkSetorNaoEncontrado})
    EXPECT_TRUE(c->isChecked()) << c->text().toStdString();
  auto* grade = janela->grdLista;
  auto& m = janela->Modelo();
  for (const char* c : {"CODIGOVEICULO", "STATUS_ABERTURA", "MACRO2"})
    EXPECT_TRUE(grade->isColumnHidden(m.Coluna(c))) << c;
  for (const char* c : {"DATAHORA_INICIO", "DATAHORA_FIM"}) EXPECT_GE(grade->columnWidth(m.Coluna(c)), 100) << c;

  janela->edtData->setDate(QDate(2009, 4, 14));
  EXPECT_EQ(Contador(), "7 Inconformidades");
  EXPECT_EQ(janela->Aguarde(), nullptr);
  EXPECT_TRUE(grade->updatesEnabled());
  EXPECT_EQ(Linha("94002"), -1) << "its sector type is another company's";
  EXPECT_EQ(Linha("94009"), -1) << "a successful opening";
  EXPECT_EQ(Linha("94010"), -1) << "a support opening";
  // The names cut to 20 characters, the key's case ignored; no sector, no names.
  EXPECT_EQ(Campo("94001", "SETOR"), "SETOR DE NOME BEM CO");
  EXPECT_EQ(Campo("94001", "TIPO"), "COLETA DE ABERTURA D");
  EXPECT_EQ(Campo("94004", "SETOR"), "SETOR QUATRO");
  EXPECT_EQ(Campo("94003", "SETOR"), "");
  EXPECT_EQ(Campo("94003", "TIPO"), "");
  EXPECT_EQ(Campo("94001", "INCONFORMIDADE"), "RD digitada errada");
  EXPECT_EQ(Campo("94005", "INCONFORMIDADE"), "RD não exportada");
  EXPECT_EQ(Campo("94007", "INCONFORMIDADE"), "Setor não encontrado");
  EXPECT_EQ(Campo("94007", "DATAHORA_INICIO"), "14/04 07:26");

  // The kind boxes: each hides its own status and the counter follows; the filter outlives a
  // load.
  struct Caso {
    QCheckBox* caixa;
    const char *oculto, *contador;
  };
  for (const auto& c : {Caso{janela->chkDigitadaErrada, "94001", "4 Inconformidades"},
                        Caso{janela->chkNaoExportada, "94005", "5 Inconformidades"},
                        Caso{janela->chkSetorNaoEncontrado, "94007", "5 Inconformidades"}}) {
    SCOPED_TRACE(c.caixa->text().toStdString());
    c.caixa->click();
    EXPECT_EQ(Contador(), c.contador);
    EXPECT_EQ(Linha(c.oculto), -1);
    janela->CarregarInconformidades();
    EXPECT_EQ(Contador(), c.contador);
    c.caixa->click();
    EXPECT_EQ(Contador(), "7 Inconformidades");
    EXPECT_NE(Linha(c.oculto), -1);
  }

  // A title sorts up, the same title again down, another title up.
  const auto titulo = [&](const char* campo) { janela->grdListaTitleClick(m.Coluna(campo)); };
  using L = std::vector<std::string>;
  titulo("CONTROLE");
  EXPECT_EQ(Coluna("CONTROLE"), (L{"94001", "94003", "94004", "94005", "94006", "94007", "94008"}));
  titulo("CONTROLE");
  EXPECT_EQ(Coluna("CONTROLE"), (L{"94008", "94007", "94006", "94005", "94004", "94003", "94001"}));
  titulo("IDENTIFICADOR");
  const auto veiculos = Coluna("IDENTIFICADOR");
  EXPECT_TRUE(std::is_sorted(veiculos.begin(), veiculos.end()));
  titulo("CONTROLE");
  EXPECT_EQ(Coluna("CONTROLE").front(), "94001") << "another column was sorted since";

  // The print: the rows shown, in their order, with the day.
  janela->chkNaoExportada->click();
  const std::string texto = teste_cli::ImprimirPdf(*janela->btnImprimir, pasta / "inconformidades.pdf");
  for (const char* esperado : {"Relatório de Inconformidades de Abertura", "14/04/2009", "Data Hora Abertura",
                               "SETOR DE NOME BEM CO", "COLETA DE ABERTURA D", "Setor não encontrado", "Pág. 01"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  EXPECT_EQ(texto.find("RD não exportada"), std::string::npos) << texto;
  EXPECT_LT(texto.find("94001"), texto.find("94008")) << texto;
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    std::filesystem::copy_file(pasta / "inconformidades.pdf",
                               std::filesystem::path(capturas) / "inconformidades_abertura.pdf",
                               std::filesystem::copy_options::overwrite_existing);
    janela->resize(1100, 500);
    janela->grab().save(
        QString::fromStdString((std::filesystem::path(capturas) / "inconformidades_abertura.png").string()));
  }
  janela->chkNaoExportada->click();

  // "Tratar": the picker of the company's types and sectors, its "Aceitar" moves the current row.
  janela->pmMenuPopup();
  EXPECT_TRUE(janela->miTratar->isVisible());
  const auto anterior = TfrmRelatorioInconformidadesAbertura::ExibirSelecao();
  std::string aceito;
  TfrmRelatorioInconformidadesAbertura::ExibirSelecao() = [&](cliente::TfrmSelecionarSetor& d) {
    EXPECT_EQ(d.windowTitle(), "Selecionar Setor");
    d.cbxTiposSetor->setCurrentIndex(d.cbxTiposSetor->findData(9401));
    d.cbxSetores->setCurrentIndex(d.cbxSetores->findText("SETOR DESTINO IA"));
    EXPECT_EQ(d.edtInfAdicional->text(), "SD-IA");
    d.btnAceitar->click();
    aceito = std::to_string(d.result());
  };
  grade->selectRow(Linha("94003"));  // the row chosen in the grid
  janela->miTratarClick();
  EXPECT_EQ(aceito, std::to_string(QDialog::Accepted));
  EXPECT_EQ(Contador(), "6 Inconformidades");
  EXPECT_EQ(Linha("94003"), -1);
  EXPECT_EQ(Texto("SELECT CODIGOSETOR || ':' || TRIM(STATUS_ABERTURA) FROM SETORES_REALIZADOS WHERE CODIGO = "
                  "9400000202"),
            "9401:0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_ATIVOS WHERE CONTROLE = '94003'"), "0") << "nothing signalled";
  // A run gone from the server since the load: the refusal changes nothing and says nothing.
  Executar("DELETE FROM SETORES_REALIZADOS WHERE CODIGO = 9400000203");
  TRespondedor respondedor;
  grade->selectRow(Linha("94004"));  // the row chosen in the grid
  janela->miTratarClick();
  EXPECT_EQ(Contador(), "6 Inconformidades");
  EXPECT_NE(Linha("94004"), -1);
  TfrmRelatorioInconformidadesAbertura::ExibirSelecao() = anterior;
  // A new load brings the list as the server has it.
  janela->edtData->setDate(QDate(2009, 4, 15));
  EXPECT_EQ(Contador(), "1 Inconformidade");
  janela->edtData->setDate(QDate(2009, 4, 14));
  EXPECT_EQ(Contador(), "5 Inconformidades");

  // An empty day: no "Tratar", nothing to print.
  janela->edtData->setDate(QDate(2009, 4, 16));
  EXPECT_EQ(Contador(), "0 Inconformidade");
  janela->pmMenuPopup();
  EXPECT_FALSE(janela->miTratar->isVisible());
  EXPECT_EQ(teste_cli::ImprimirPdf(*janela->btnImprimir, pasta / "vazio.pdf"), "");
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Não há dados disponíveis para impressão"); }));
  EXPECT_TRUE(respondedor.Textos().size() == 1) << respondedor.Textos().join(" | ").toStdString();
}

// The same suite's rows through a relay of the test's own.
class RelatorioInconformidadesAberturaRele : public teste_janelas::ComRele<RelatorioInconformidadesAbertura> {
protected:
  void TearDown() override {
    auto& f = *Integrador::Do().falso;
    {
      std::lock_guard g(f.m);
      f.AoPedir = nullptr;
    }
    RelatorioInconformidadesAbertura::TearDown();
  }
};

// The server gone while the load names the rows: the error goes to the program's handler and the
// reconnection wait shows; the wait dialog is gone, the list is shown again with its kind filter,
// the window stays; once the server is back the client carries on and the window loads again.
TEST_F(RelatorioInconformidadesAberturaRele, ServidorPerdidoNaCargaDevolveALista) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  ASSERT_TRUE(Abrir());
  janela->chkDigitadaErrada->click();
  const std::string filtro = janela->Lista().Filtro();
  std::atomic<bool> cortou{false};
  {
    auto& f = *Integrador::Do().falso;
    std::lock_guard g(f.m);
    f.AoPedir = [&](const std::string& controle) {
      if (controle != "94022" || cortou.exchange(true)) return;
      rele->Fechar();
    };
  }
  Dia(QDate(2009, 4, 17));
  std::string erro;
  try {
    janela->edtDataChange();
  } catch (const std::exception& e) {
    erro = e.what();
    programa.DM->TratarExcecao(e);  // what the program's event loop does with it
  }
  EXPECT_TRUE(cortou);
  EXPECT_FALSE(erro.empty()) << "the load failed without an error";
  EXPECT_EQ(janela->Aguarde(), nullptr) << "the wait dialog goes";
  EXPECT_TRUE(janela->grdLista->updatesEnabled()) << "the list is shown again";
  EXPECT_EQ(janela->Lista().Filtro(), filtro);
  EXPECT_TRUE(janela->Lista().Filtrado());
  EXPECT_TRUE(janela->isVisible());
  ASSERT_NO_FATAL_FAILURE(Reconectar());
  ASSERT_TRUE(Aguardar([&] { return janela.isNull() || !janela->isVisible(); }));
  ASSERT_TRUE(Abrir());
  Dia(QDate(2009, 4, 17));
  janela->edtDataChange();
  EXPECT_EQ(Contador(), "3 Inconformidades");
  EXPECT_EQ(Campo("94022", "SETOR"), "SETOR VINTE E DOIS");
}

}  // namespace
