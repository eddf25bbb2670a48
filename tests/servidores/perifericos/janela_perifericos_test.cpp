// The peripheral servers' window over a running reader server (real broker), on the offscreen
// platform: the settings page's checks and apply, and the test page's raw command to the store.
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <nlohmann/json.hpp>

#include "contrato/DBDispositivos_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "contrato/TunelZoro_Intf.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/perifericos/janela/JanelaPerifericos.h"
#include "servidores/perifericos/janela/uJanelaPeriferico.h"
#include "servidores/perifericos/uCan.h"
#include "servidores/perifericos/uCartoes.h"
#include "servidores/perifericos/uDMPrincipalTeclado.h"
#include "tests/servidores/dbdispositivos/janela_suporte.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"

namespace {

using namespace janela_servidores;
using plataforma::config::ArquivoIni;

// Each test calls Iniciar with its own program, which builds a server module in this process and
// opens its window on it; the tests then work the window's fields and look at the file or the
// broker.
class JanelaPerifericos : public teste::SuiteComBroker<JanelaPerifericos> {
protected:
  // The settings file and the program folder come first, then the module, and the window last,
  // because the module is given the file's path and the window is given a running module.
  void Iniciar(const std::string& programa, TProgramaPeriferico tipo) {
    DBDispositivos_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    TunelZoro_Intf::Registrar();
    pasta = teste::PastaTemporaria(teste_msg::Unico("janela_" + programa));
    plataforma::config::DefinirPastaPrograma(pasta);
    dat = pasta / (programa + ".dat");
    ArquivoIni ini(dat);
    teste::GravarActiveMQ(ini, Broker().ArquivoCredenciais(), Broker().Porta());
    ini.Salvar();
    TOpcoesDM o;
    o.ArquivoDat = dat;
    o.Io = &laco.Io();
    o.TituloAplicacao = programa;
    // `dm` only knows the common base class, but each window factory wants the concrete module.
    // Exactly one of these two pointers gets set, and it also decides which window is made.
    perifericos::TDMPrincipalLeitor* leitor = nullptr;
    teclado::TDMPrincipal* tec = nullptr;
    if (tipo == TProgramaPeriferico::Teclado) {
      auto t = std::make_unique<teclado::TDMPrincipal>(o);
      tec = t.get();
      dm = std::move(t);
    } else {
      std::unique_ptr<perifericos::TDMPrincipalLeitor> l;
      if (tipo == TProgramaPeriferico::CAN)
        l = std::make_unique<can::TDMPrincipal>(o);
      else
        l = std::make_unique<cartoes::TDMPrincipal>(
            o, tipo == TProgramaPeriferico::RFID ? cartoes::TTipoLeitor::RFID : cartoes::TTipoLeitor::Mifare);
      leitor = l.get();
      dm = std::move(l);
    }
    dm->DataModuleCreate();
    dm->IniciarTimers();
    // Waits through the loop whose Io the module was given, so the work posted there can run while
    // the test waits.
    ASSERT_TRUE(laco.Aguardar([&] { return dm->Gerente().GerenciamentoIniciado(); }));
    janela = leitor ? NovaJanelaLeitor(*leitor, tipo, dat) : NovaJanelaTeclado(*tec, dat);
    janela->show();
  }
  // The window goes first because it was built on a reference to the module. The program folder is
  // global to the process, so it is put back for the next test.
  void TearDown() override {
    janela.reset();
    dm.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  template <class T>
  T* Achar(const char* nome) {
    // Looks the widget up by its object name, so renaming a widget in the window breaks the tests
    // here. A name that is not found fails the test and gives null.
    auto* w = janela->findChild<T*>(nome);
    EXPECT_NE(w, nullptr) << nome;
    return w;
  }
  // Opens the file afresh on every call, so it tells what was written to disk and not what the
  // window holds. "?" marks a key that is not there.
  std::string Ler(const char* secao, const char* chave) { return ArquivoIni(dat).LerTexto(secao, chave, "?"); }

  std::filesystem::path pasta, dat;
  // Declared before `dm` and `janela`, so it is destroyed after them; the module keeps using this
  // loop's Io until it is gone.
  teste_janela::LacoComJanela laco;
  std::unique_ptr<TDMControleDispositivo> dm;
  std::unique_ptr<TfrmPeriferico> janela;
};

TEST_F(JanelaPerifericos, TemposInvalidosEPortaRecusadaNaoGravamEAplicarGravaOTempoDoTunel) {
  Iniciar("PortaCAN", TProgramaPeriferico::CAN);
  EXPECT_TRUE(janela->windowTitle().startsWith("GPS_QuorelCAN - Versão"));
  EXPECT_EQ(Achar<QLabel>("lblTopico")->text(), "CanQuorel");
  auto* aplicar = Achar<QPushButton>("btnAplicar");
  auto* restaurar = Achar<QPushButton>("btnRestaurar");
  // Nothing has been edited yet; the buttons come on only when a field changes.
  EXPECT_FALSE(aplicar->isEnabled());
  const std::string antes = Ler("Configuracao", "TimeOut");
  struct Caso {
    const char* tunel;
    const char* db;
    const char* mensagem;
  } casos[] = {{"3", "abc", "Tempo de TimeOut DBD é inválido"},
               {"75", "1", "Tempo de TimeOut Túnel é inválido"},  // PortaCAN reads "00:75"
               {"", "1", "Tempo de TimeOut Túnel é inválido"}};
  // Every case has one bad field. The tunnel time is in minutes: 3 is fine and later stored as
  // "00:03:00", while 75 does not fit the minutes part. After each refusal the file is unchanged
  // and the button stays on, as the edit is still pending.
  for (const auto& c : casos) {
    Achar<QLineEdit>("edtTimeOutTunel")->setText(c.tunel);
    Achar<QLineEdit>("edtTimeOutDB")->setText(c.db);
    ASSERT_TRUE(aplicar->isEnabled());
    aplicar->click();
    EXPECT_EQ(janela->UltimaMensagem().toStdString(), c.mensagem) << c.tunel << " " << c.db;
    EXPECT_TRUE(aplicar->isEnabled());
    EXPECT_EQ(Ler("Configuracao", "TimeOut"), antes);
  }
  // The core refuses a port below 1024: nothing written, the buttons stay.
  Achar<QLineEdit>("edtTimeOutTunel")->setText("3");
  Achar<QLineEdit>("edtTimeOutDB")->setText("1");
  // Kept before the edit, to compare with what the restore button brings back.
  const QString porta = Achar<QLineEdit>("edtPorta")->text();
  Achar<QLineEdit>("edtPorta")->setText("80");
  aplicar->click();
  EXPECT_EQ(janela->UltimaMensagem().toStdString(), "Favor informar uma porta maior do que 1024!");
  EXPECT_TRUE(aplicar->isEnabled());
  // Both times are valid at this point, yet the refused port keeps them from being written too:
  // the page is applied as a whole or not at all.
  EXPECT_EQ(Ler("Configuracao", "TimeOut"), antes);
  // " Restaurar" shows the running settings again.
  restaurar->click();
  EXPECT_EQ(Achar<QLineEdit>("edtPorta")->text(), porta);
  EXPECT_FALSE(aplicar->isEnabled());
  Achar<QLineEdit>("edtTimeOutTunel")->setText("3");
  // The port is back to its old value, so the time is the only change left to apply.
  aplicar->click();
  EXPECT_FALSE(aplicar->isEnabled());
  EXPECT_FALSE(restaurar->isEnabled());
  EXPECT_EQ(Ler("Configuracao", "TimeOut"), "00:03:00");
  teste_janela::SalvarPaginas(*janela, *janela->Abas(), pasta, "janela_portacan");
}

TEST_F(JanelaPerifericos, ComandoSemPVaiAoArmazemComoPendenciaEmBytes) {
  Iniciar("PortaRFID", TProgramaPeriferico::RFID);
  EXPECT_EQ(Achar<QLabel>("lblTopico")->text(), "RfidQuorel");
  auto* abas = janela->Abas();
  // The command page is the last tab and stays in the tab widget while hidden, so its index does
  // not change when it is shown.
  const int comandos = abas->count() - 1;
  EXPECT_FALSE(abas->isTabVisible(comandos));  // outside the development setting
  janela->AlternarComandos();
  ASSERT_TRUE(abas->isTabVisible(comandos));
  const auto cred = Broker().Credenciais("norvale");
  plataforma::stomp::ClienteStomp armazem;
  armazem.Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
  // Subscribed before the click, since a topic does not keep messages for those who come later.
  armazem.Inscrever("/topic/norvale.DBDispositivos", std::chrono::milliseconds(5000));
  Achar<QLineEdit>("edtNumeroSerie")->setText("A0000042");
  Achar<QLineEdit>("edtComando")->setText("0A1B");
  Achar<QPushButton>("btnEnviarSemK")->click();
  nlohmann::json corpo;
  ASSERT_TRUE(laco.Aguardar([&] {
    // A short receive inside the condition returns quickly, so the window's loop gets its turn
    // between tries. Messages of other functions are read and dropped.
    auto q = armazem.Receber(std::chrono::milliseconds(20));
    if (q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == "InserirPendencia")
      corpo = nlohmann::json::parse(q->Corpo);
    return !corpo.is_null();
  }));
  // The text 0A1B is read as hex: the store gets the letter p and the two bytes 0A and 1B, not the
  // four characters typed.
  EXPECT_EQ(corpo.value("Parametros", ""), std::string("p\x0A\x1B"));
  EXPECT_EQ(corpo.value("NumeroSerie", ""), "A0000042");
  EXPECT_EQ(corpo.value("Comando", "?"), "");
  EXPECT_EQ(corpo.value("IdentificadorDispositivo", ""), "13");
  // Empty fields: nothing sent, a message instead.
  Achar<QLineEdit>("edtComando")->setText("");
  Achar<QPushButton>("btnEnviarSemK")->click();
  EXPECT_EQ(janela->UltimaMensagem(), "Favor preencher corretamente os campos");
}

// Works on names alone, with a folder the test never creates. Accepted is "regiao", a number and
// ".bin" with nothing around it; parent steps, absolute paths, a drive letter or a letter in place
// of the number give an empty path.
TEST(ArquivoDeRegiao, SoRegiaoNumeradaDaPastaDoPrograma) {
  const std::filesystem::path pasta = "/opt/norvale/PortaTeclado";
  struct Caso {
    const char* nome;
    bool aceito;
  } casos[] = {
      {"regiao6.bin", true},      {"regiao12.bin", true}, {"../regiao6.bin", false},      {"/etc/regiao6.bin", false},
      {"c:\\regiao6.bin", false}, {"regiaoX.bin", false}, {"regiao6.bin/../../x", false}, {"", false}};
  for (const auto& c : casos) {
    const auto r = ArquivoRegiao(pasta, c.nome);
    EXPECT_EQ(!r.empty(), c.aceito) << c.nome;
    if (c.aceito) EXPECT_EQ(r, pasta / c.nome);
  }
}

TEST_F(JanelaPerifericos, TecladoEnviaRegiaoDaPastaEListaDeCGDepoisDoSim) {
  Iniciar("PortaTeclado", TProgramaPeriferico::Teclado);
  EXPECT_TRUE(janela->windowTitle().startsWith("GPS_QuorelKBD - Versão"));
  janela->AlternarComandos();
  const auto cred = Broker().Credenciais("norvale");
  plataforma::stomp::ClienteStomp armazem;
  armazem.Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
  armazem.Inscrever("/topic/norvale.DBDispositivos", std::chrono::milliseconds(5000));
  // Reads for up to 10 seconds until the wanted function arrives and drops the others on the way,
  // so calls must follow the order of sending. Null means it never came; an empty body becomes an
  // empty object so that it still counts as received.
  auto receber = [&](const std::string& funcao) {
    nlohmann::json corpo;
    laco.Aguardar(
        [&] {
          auto q = armazem.Receber(std::chrono::milliseconds(20));
          if (q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == funcao)
            corpo = q->Corpo.empty() ? nlohmann::json::object() : nlohmann::json::parse(q->Corpo);
          return !corpo.is_null();
        },
        std::chrono::seconds(10));
    return corpo;
  };
  teste::GravarArquivo(pasta / "regiao7.bin", std::string("\x01\x02\x03", 3));
  Achar<QLineEdit>("edtNumeroSerie")->setText("K0000001");
  // A path in the file field is refused; nothing is sent.
  Achar<QLineEdit>("edtArquivo")->setText("../regiao7.bin");
  Achar<QPushButton>("btnEnviar")->click();
  EXPECT_TRUE(janela->UltimaMensagem().startsWith("Arquivo de região inválido"));
  for (auto* m : janela->findChildren<QMessageBox*>()) m->close();
  // A closed box disappears only when the loop runs, so this waits until none is left before the
  // second attempt.
  ASSERT_TRUE(laco.Aguardar([&] { return janela->findChildren<QMessageBox*>().isEmpty(); }));
  Achar<QLineEdit>("edtArquivo")->setText("regiao7.bin");
  Achar<QLineEdit>("edtRegiao")->setText("7");
  Achar<QPushButton>("btnEnviar")->click();
  const auto prg = receber("InserirPendencia");
  ASSERT_FALSE(prg.is_null());
  EXPECT_EQ(prg.value("Comando", ""), "PRG");
  // Ten bytes, with the length given because of the zeros inside: p, two bytes of 07, the file's
  // size 3 in four bytes with the high byte first, then the file's 01 02 03.
  EXPECT_EQ(prg.value("Parametros", ""), std::string("p\x07\x07\x00\x00\x00\x03\x01\x02\x03", 10));

  Achar<QPushButton>("btnEnviarListaCG")->click();
  QMessageBox* caixa = nullptr;
  // The click above returns while the question is still open, so the box is found by its name and
  // answered like any other widget.
  ASSERT_TRUE(laco.Aguardar([&] { return (caixa = janela->findChild<QMessageBox*>("caixaMensagem")) != nullptr; }));
  EXPECT_EQ(caixa->text(), "Confirma o envio de CG para todos os dispositivos conectados?");
  caixa->button(QMessageBox::Yes)->click();
  // Only the arrival counts here; the content of the message is not looked at.
  EXPECT_FALSE(receber("EnviarListaCGTeclado").is_null());
  teste_janela::SalvarPaginas(*janela, *janela->Abas(), pasta, "janela_portateclado");
}

}  // namespace

NORVALE_MAIN_JANELA
