// The firmware updater's window on the offscreen platform over an embedded seeded database: the
// fleet tree and its filters, moving devices, the checks before a send, the password, and a
// removal that ends the scheduler.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "componentes/Utils/FuncoesComuns.h"
#include "ferramentas/regravadorfirmware/janela.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/programa_servidor.h"

using namespace firmware;
using namespace std::chrono_literals;

namespace {

TEST(FirmwareRegras, FaixaFiltroArquivoTentativas) {
  EXPECT_EQ(NumeroDoSerial("ABC00123"), 123);
  EXPECT_EQ(NumeroDoSerial("ABCDEF"), -1);
  EXPECT_FALSE(PassaFaixa("ABCDEF", -5, 99999999));
  EXPECT_TRUE(PassaFaixa("N0000005", 4, 5));
  EXPECT_FALSE(PassaFaixa("N0000005", 5, 9));
  EXPECT_FALSE(PassaFaixa("N0000000", -1, 9));
  TLinhaDispositivo l;
  l.Conectado = "T";
  l.StatusIgnicao = "D";
  for (const auto& [f, r] : std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, false}, {3, false}, {4, true}})
    EXPECT_EQ(PassaFiltroLinha(f, l), r) << f;
  for (const auto& [entrada, saida, msg] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"0", "01", "Deve ter no mínimo 1 tentativa"},
           {"25", "10", "São permitidas no máximo 10 tentativas"},
           {"x", "01", "Deve ter no mínimo 1 tentativa"},
           {"3", "3", ""}}) {
    std::string t = entrada;
    EXPECT_EQ(VerificarTentativas(t), msg);
    EXPECT_EQ(t, saida);
  }
  const auto pasta = teste::PastaTemporaria("firmware_regras");
  teste::GravarArquivo(pasta / "kbd_1.bin", "x");
  const auto* teclado = &TiposDispositivo()[2];
  EXPECT_NO_THROW(VerificarArquivo("", teclado));
  EXPECT_NO_THROW(VerificarArquivo((pasta / "kbd_1.bin").string(), teclado));
  try {
    VerificarArquivo((pasta / "kbd_1.bin").string(), &TiposDispositivo()[0]);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "O nome do arquivo não inicia com a nomenclatura esperada para o tipo selecionado");
  }
  try {
    VerificarArquivo((pasta / "nada.bin").string(), teclado);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "O arquivo informado não existe");
  }
}

class JanelaFirmware : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("firmware_janela");
    plataforma::config::DefinirPastaPrograma(pasta);
    banco = teste::NovoBancoEmbarcado("firmware_janela");
    teste::Semear(banco.string());
    {
      plataforma::bd::ParametrosConexao p;
      p.Banco = banco.string();
      plataforma::bd::TBancoDados b(p);
      teste::Executar(b,
                      "UPDATE DISPOSITIVOS SET CONECTADO = 'T', STATUS_IGNICAO = 'D' WHERE NUMERO_SERIE = 'N0000003'");
    }
    teste::GravarArquivo(pasta / "RegravadorFirmware.con",
                         teste::TextoConexaoDoPrograma(teste::TextoConexaoEmbarcado(banco), "RegravadorFirmware"));
    plataforma::config::ArquivoIni dat(pasta / "RegravadorFirmware.dat");
    // A broker that is not there: the window's registration only logs its failures.
    dat.GravarInteiro("ActiveMQ", "Porta", teste::PortaLivre());
    dat.GravarTexto("Configuracao", "SenhaEnvio", HashSenha("certa", 1000));
    dat.Salvar();
    teste::GravarArquivo(pasta / "CAN_v2.bin", std::string(100, 'c'));
    dm = std::make_unique<TdmPrincipal>();
    frm = std::make_unique<TFrmPrincipal>(*dm);
    frm->AoMensagem = [this](const QString& m) { mensagens.push_back(m.toStdString()); };
    frm->PedirSenha = [this]() -> std::optional<std::string> { return senha; };
  }
  void TearDown() override {
    frm.reset();
    dm.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  QTreeWidgetItem* RaizAVL() { return frm->trvAVL->topLevelItem(0); }
  QTreeWidgetItem* RaizSel() { return frm->trvSelecionados->topLevelItem(0); }
  std::string Ultima() { return mensagens.empty() ? std::string() : mensagens.back(); }

  std::filesystem::path pasta, banco;
  std::unique_ptr<TdmPrincipal> dm;
  std::unique_ptr<TFrmPrincipal> frm;
  std::vector<std::string> mensagens;
  std::optional<std::string> senha;
};

TEST_F(JanelaFirmware, ArvoreFiltrosEMovimentos) {
  EXPECT_EQ(RaizAVL()->childCount(), 0);  // empty until a filter changes
  frm->AtualizarDispositivos();
  EXPECT_EQ(RaizAVL()->childCount(), 100);
  frm->edtNSDe->setText("0");
  frm->edtNSAte->setText("5");
  frm->AtualizarDispositivos();
  ASSERT_EQ(RaizAVL()->childCount(), 5);
  EXPECT_TRUE(RaizAVL()->child(0)->text(0).startsWith("N0000001 ["));
  QStringList filhos;
  for (int k = 0; k < RaizAVL()->child(0)->childCount(); ++k) filhos << RaizAVL()->child(0)->child(k)->text(0);
  EXPECT_TRUE(filhos.contains("CAN (C0000001)")) << filhos.join("|").toStdString();
  frm->cbxFiltro->setCurrentIndex(1);  // "ZORO CONECTADOS"
  frm->AtualizarDispositivos();
  ASSERT_EQ(RaizAVL()->childCount(), 1);
  EXPECT_TRUE(RaizAVL()->child(0)->text(0).startsWith("N0000003"));
  frm->cbxFiltro->setCurrentIndex(0);
  frm->AtualizarDispositivos();

  frm->SelecionarTipo(4);                                      // "&CAN"
  frm->trvAVL->setCurrentItem(RaizAVL()->child(1)->child(0));  // a reader moves with its unit
  frm->Mover(true, false);
  ASSERT_EQ(RaizSel()->childCount(), 1);
  EXPECT_EQ(RaizAVL()->childCount(), 4);
  const std::string rotulo = RaizSel()->child(0)->text(0).toStdString();
  EXPECT_EQ(rotulo.rfind("N0000002 [", 0), 0u) << rotulo;
  EXPECT_NE(rotulo.find("» [0,2] - Processando"), std::string::npos) << rotulo;
  auto e = frm->EntradaDoTipo(RaizSel()->child(0));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Codigo, 1002);
  EXPECT_EQ(e->NumeroSerie, "N0000002");
  e->SetStatus(stFalhaEnvio);
  e->AdicionarTentativa();
  frm->Mover(false, true);
  frm->Mover(true, true);
  EXPECT_EQ(RaizSel()->childCount(), 5);
  EXPECT_EQ(e->Status(), stProcessando);
  EXPECT_EQ(e->Tentativas(), 0);
  EXPECT_FALSE(frm->grpTipo->button(0)->isEnabled());  // no type change with a selection

  // Ctrl+Alt+F1: the filter in force.
  QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F1, Qt::ControlModifier | Qt::AltModifier);
  QApplication::sendEvent(frm.get(), &tecla);
  EXPECT_NE(Ultima().find("NumSerieMax...... [5]"), std::string::npos) << Ultima();
}

// The checks before a send; a wrong password sends nothing; the right one starts the scheduler,
// a removal cancels the waiting entry and the finished scheduler is freed.
TEST_F(JanelaFirmware, EnvioSenhaERemocao) {
  frm->edtNSAte->setText("1");
  frm->AtualizarDispositivos();
  frm->SelecionarTipo(4);
  frm->Mover(true, true);
  ASSERT_EQ(RaizSel()->childCount(), 1);
  frm->EnviarRegiao();
  EXPECT_EQ(Ultima(), "Informe um arquivo válido");
  frm->edtArquivo->setText(QString::fromStdString((pasta / "CAN_v2.bin").string()));
  frm->edtTentativas->setText("25");
  senha = "errada";
  frm->EnviarRegiao();
  EXPECT_EQ(Ultima(), "Senha inválida");
  EXPECT_EQ(mensagens.at(mensagens.size() - 2), "São permitidas no máximo 10 tentativas");
  EXPECT_EQ(frm->edtTentativas->text().toStdString(), "10");
  EXPECT_FALSE(dm->Atualizador());
  senha.reset();  // cancelled
  frm->EnviarRegiao();
  EXPECT_FALSE(dm->Atualizador());

  // An image that cannot go whole is refused before anything is sent.
  teste::GravarArquivo(pasta / "CAN_grande.bin", std::string(70000, 'g'));
  frm->edtArquivo->setText(QString::fromStdString((pasta / "CAN_grande.bin").string()));
  senha = "certa";
  frm->EnviarRegiao();
  EXPECT_NE(Ultima().find("não cabe no comando de região"), std::string::npos) << Ultima();
  EXPECT_FALSE(dm->Atualizador());

  frm->edtArquivo->setText(QString::fromStdString((pasta / "CAN_v2.bin").string()));
  frm->EnviarRegiao();
  auto a = dm->Atualizador();
  ASSERT_TRUE(a);
  EXPECT_FALSE(frm->btnEnviar->isEnabled());
  auto e = frm->EntradaDoTipo(RaizSel()->child(0));
  // The unit N0000001 is not connected, so its ignition is not known to be off: the entry waits.
  ASSERT_TRUE(teste::Esperar([&] { return e->Status() == stIgnicaoLigada; }));
  frm->Remover(RaizSel()->child(0));
  EXPECT_EQ(e->Status(), stCancelado);
  a.reset();
  // The scheduler's next pass removes the entry and ends; the window frees it.
  ASSERT_TRUE(teste::Esperar(
      [&] {
        QApplication::processEvents();
        frm->AtualizarStatus();
        return !dm->Atualizador();
      },
      60s, 50ms));
  EXPECT_TRUE(frm->btnEnviar->isEnabled());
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
