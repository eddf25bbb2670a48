// The LeitorLogs window on the offscreen platform: its checks and messages, the packet kinds,
// the filter, a run to its closing message, "Parar" during a run and the refusal beside the
// store. The database is a real embedded one, the logs a fixture folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <future>

#include "ferramentas/leitorlogs/janela.h"
#include "plataforma/base/datahora.h"
#include "tests/suporte/log_teste.h"
#include "tests/ferramentas/leitorlogs/fixtura.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"
#include "tests/suporte/espera.h"

using namespace leitorlogs;
using namespace fixtura;
namespace fs = std::filesystem;
namespace bd = plataforma::bd;

namespace {

class Janela : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("leitorlogs_janela");
    banco = teste::NovoBancoEmbarcado("leitorlogs_janela");
    {
      bd::ParametrosConexao p;
      p.Banco = banco.string();
      bd::TBancoDados b(p);
      teste::Executar(b, "INSERT INTO EMPRESAS (CODIGO) VALUES (1)");
      teste::Executar(b, "INSERT INTO VEICULOS (CODIGO, CODIGOEMPRESA) VALUES (10, 1)");
      teste::Executar(b, "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE) VALUES (20, 'N0000001')");
      teste::Executar(b,
                      "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                      "DATAHORA_ATIVACAO, REMOVIDO, CODIGOAVLS) VALUES (1, 10, 20, '01.12.2026', 'F', 0)");
    }
    const std::string trajeto = PontoLongo(26, 12, 17, 13, 0, 0, -1400000, -1300000, 40) +
                                PontoLongo(26, 12, 17, 13, 0, 30, -1400600, -1300600, 42);
    const std::string b = std::string("[\x08", 2) + Be(trajeto.size(), 2) + trajeto;
    const double t = plataforma::CodificarDataHora(2026, 12, 17, 11, 0, 0), s = 1.0 / 86400;
    Gravar(pasta / "Logs" / "N0000001" / "avl_N0000001_261217.log",
           {Linha(t, false, 1, 0, 4, 1, 1, "6B080000"), Linha(t + s, true, 0, 1, b.size(), 1, 1, Hex(b))});
    fs::create_directories(pasta / "Logs" / "N0000002");
    fs::create_directories(pasta / "Logs" / "X0000003");
    ini = std::make_unique<plataforma::config::ArquivoIni>(pasta / "LeitorLogs.dat");
    ini->GravarTexto("Principal", "CaminhoBanco", banco.string());
    ini->GravarTexto("Principal", "CaminhoLogs", (pasta / "Logs").string());
    ini->GravarTexto("Principal", "DataIni", "17/12/2026 00:00:00");
    ini->GravarTexto("Principal", "DataFim", "17/12/2026 23:59:59");
    log = std::make_unique<TNorvaleLogger>();
    teste::LogNaPasta(*log, pasta / "LogsDoLeitor");
    log->SetMultiThread(true);
    j = std::make_unique<TfrmLeitorLogs>(*ini, *log);
    j->Mensagem = [this](const QString& m) { mensagens.push_back(m.toStdString()); };
    j->Confirmar = [](const QString&) { return true; };
    j->ServicoGravadorEmExecucao = [] { return false; };
  }
  void TearDown() override { j.reset(); }
  void Marcar(const QString& nome) {
    for (int i = 0; i < j->lstPastas->count(); ++i)
      if (j->lstPastas->item(i)->text() == nome) j->lstPastas->item(i)->setCheckState(Qt::Checked);
  }
  bool EsperarFim() {
    return teste::Esperar([&] {
      QCoreApplication::processEvents();
      return !j->EmExecucao() && !mensagens.empty();
    });
  }
  std::vector<std::string> Nomes() {
    std::vector<std::string> r;
    for (int i = 0; i < j->lstPastas->count(); ++i) r.push_back(j->lstPastas->item(i)->text().toStdString());
    return r;
  }
  fs::path pasta, banco;
  std::unique_ptr<plataforma::config::ArquivoIni> ini;
  std::unique_ptr<TNorvaleLogger> log;
  std::unique_ptr<TfrmLeitorLogs> j;
  std::vector<std::string> mensagens;
};

TEST_F(Janela, ConferenciasAntesDeProcessarTiposEFiltro) {
  EXPECT_EQ(Nomes(), (std::vector<std::string>{"N0000001", "N0000002", "X0000003"}));
  struct Caso {
    std::function<void()> preparar;
    const char* mensagem;
  };
  const Caso casos[] = {
      {[] {}, "Selecione algum Veículo!"},
      {[&] { Marcar("N0000001"); }, "Selecione ao menos um tipo de pacote!"},
      {[&] {
         j->chkTipos[1]->setChecked(true);
         j->edtHoraFim->setText("00:00:00");
       },
       "Defina uma data válida!"},
      {[&] {
         j->edtHoraFim->setText("23:59:59");
         j->edtBanco->setText(QString::fromStdString((pasta / "nao_existe.fdb").string()));
       },
       "Verifique o caminho do banco de dados!"},
  };
  for (auto& c : casos) {
    mensagens.clear();
    c.preparar();
    if (std::string(c.mensagem) == "Selecione algum Veículo!")
      j->edtBanco->setText(QString::fromStdString(banco.string()));
    j->Processar();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0], c.mensagem);
    EXPECT_FALSE(j->EmExecucao());
  }
  // "Macro" and "Telemetria": 5B21, 5B23, 5B64, 5B65.
  j->chkTipos[1]->setChecked(false);
  j->chkTipos[0]->setChecked(true);
  j->chkTipos[3]->setChecked(true);
  std::vector<std::string> codigos;
  for (auto& t : j->TiposSelecionados()) codigos.push_back(t.Codigo);
  EXPECT_EQ(codigos, (std::vector<std::string>{"5B21", "5B23", "5B64", "5B65"}));
  j->edtFiltro->setText("N000");
  j->Filtrar();
  auto filtrados = Nomes();  // in listing order, no longer sorted
  std::sort(filtrados.begin(), filtrados.end());
  EXPECT_EQ(filtrados, (std::vector<std::string>{"N0000001", "N0000002"}));
  j->edtFiltro->setText("Z");
  j->Filtrar();
  EXPECT_TRUE(Nomes().empty());
  j->edtFiltro->setText(" ");
  j->Filtrar();
  EXPECT_EQ(Nomes().size(), 3u);
}

TEST_F(Janela, ProcessarAteAMensagemFinalPararCanceladoERecusaAoLadoDoGravador) {
  Marcar("N0000001");
  j->chkTipos[1]->setChecked(true);
  j->chkExecutar->setChecked(true);
  j->Processar();
  ASSERT_TRUE(EsperarFim());
  ASSERT_EQ(mensagens.size(), 1u);
  EXPECT_EQ(mensagens[0].rfind("Processamento de logs Finalizado. [2 registro(s) inserido(s)]\rATUALIZE A LISTA DO "
                               "DBDISPOSITIVOS!!!\r\rTempo Total de execução: ",
                               0),
            0u)
      << mensagens[0];
  EXPECT_EQ(j->btnProcessar->text().toStdString(), "&Processar");
  {
    bd::ParametrosConexao p;
    p.Banco = banco.string();
    bd::TBancoDados b(p);
    EXPECT_EQ(teste::Contar(b, "SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO"), 2);
  }
  // The settings kept, the password never written.
  plataforma::config::ArquivoIni lido(pasta / "LeitorLogs.dat");
  EXPECT_EQ(lido.LerTexto("Principal", "DataFim"), "17/12/2026 23:59:59");
  EXPECT_FALSE(lido.ExisteChave("Principal", "Senha"));

  // "Parar" while the run is held at its start.
  mensagens.clear();
  std::promise<void> liberar;
  auto f = liberar.get_future().share();
  j->AntesDeExecutar = [f] { f.wait(); };
  j->Processar();
  ASSERT_TRUE(j->EmExecucao());
  EXPECT_EQ(j->btnProcessar->text().toStdString(), "Parar");
  j->Processar();
  EXPECT_FALSE(j->btnProcessar->isEnabled());
  liberar.set_value();
  ASSERT_TRUE(EsperarFim());
  EXPECT_EQ(mensagens[0], "Processamento de logs Cancelado. [0 registro(s) inserido(s)]");

  mensagens.clear();
  j->AntesDeExecutar = nullptr;
  j->ServicoGravadorEmExecucao = [] { return true; };
  j->Processar();
  ASSERT_TRUE(EsperarFim());
  EXPECT_EQ(mensagens[0], "Processo não realizado, serviço DBDispositivo em execução!");
}

TEST(ConfiguracaoLeitorLogs, FusoPadraoForaDaFaixaViraMenosTresEGravado) {
  for (auto [valor, esperado] : {std::pair{std::string(), -3}, {"12", 12}, {"-13", -3}, {"-2", -2}}) {
    plataforma::config::ArquivoIni ini;
    if (!valor.empty()) ini.GravarTexto("Configuracao", "FusoHorarioPadrao", valor);
    auto c = LerConfiguracao(ini);
    EXPECT_EQ(c.FusoHorarioPadrao, esperado) << valor;
    EXPECT_EQ(ini.LerInteiro("Configuracao", "FusoHorarioPadrao"), esperado);
    EXPECT_EQ(c.Role, "ferramentas");
    EXPECT_TRUE(c.Senha.empty());
    EXPECT_FALSE(ini.ExisteChave("Principal", "Senha"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  DefinirThreadPrincipal();
  return RUN_ALL_TESTS();
}
