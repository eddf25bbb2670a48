// The client program's own start: the language of its texts and the lock passwords it stores.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "cliente/base/uSeguranca.h"
#include "cliente/nucleo/uLocalizacao.h"
#include "cliente/nucleo/unConfiguracao.h"
#include "cliente/nucleo/unLoginSistema.h"

#include <QTest>
#include "plataforma/config/ini.h"
#include "tests/suporte/ambiente.h"

namespace {

namespace fs = std::filesystem;

// A GNU message catalogue (.mo) holding one translation besides its header.
void GravarCatalogo(const fs::path& arquivo, const std::string& original, const std::string& traducao) {
  // The translation of the empty original is the catalogue's own header. Its charset line tells
  // gettext that the other texts are UTF-8, which the accented ones need.
  const std::string cabecalho = "Content-Type: text/plain; charset=UTF-8\n";
  // Originals must stand in ascending byte order, since gettext finds them by binary search. The
  // empty one therefore comes first.
  const std::vector<std::pair<std::string, std::string>> pares = {{"", cabecalho}, {original, traducao}};
  // The file opens with seven 4-byte words, so the table of originals starts at byte 28. Each
  // entry takes 8 bytes (length, offset), so with two pairs the table of translations starts at
  // 44.
  const uint32_t n = 2, tabelaO = 28, tabelaT = tabelaO + 8 * n;
  // Offset of the next string from the start of the file: 44 + 16 = 60 for the first one.
  uint32_t pos = tabelaT + 8 * n;
  std::string cabeca, tabelas, textos;
  // Writes in the machine's own byte order; a reader recognises that order from the first word of
  // the file.
  auto u32 = [](std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
  // The two closing zeros declare a hash table of size zero, which leaves readers with the sorted
  // search.
  for (uint32_t v : {0x950412deu, 0u, n, tabelaO, tabelaT, 0u, 0u}) u32(cabeca, v);
  std::string tabO, tabT;
  for (const auto& [o, t] : pares) {
    u32(tabO, static_cast<uint32_t>(o.size()));
    u32(tabO, pos);
    // The recorded length leaves out the terminating NUL, but the offset must step over it. The
    // empty original sits at 60, so the next starts at 61; "Usuário" has 8 bytes in UTF-8, so the
    // translations begin at 70.
    textos += o + '\0';
    pos += static_cast<uint32_t>(o.size() + 1);
  }
  // A second pass, because the offsets carry on from the last original: the strings must be
  // appended in the order in which the offsets are handed out.
  for (const auto& [o, t] : pares) {
    u32(tabT, static_cast<uint32_t>(t.size()));
    u32(tabT, pos);
    textos += t + '\0';
    pos += static_cast<uint32_t>(t.size() + 1);
  }
  fs::create_directories(arquivo.parent_path());
  // The order written here is the one the offsets assume. The temporary stream closes at the end
  // of the statement, so the file is complete on return.
  std::ofstream(arquivo, std::ios::binary) << cabeca << tabO << tabT << textos;
}

TEST(Localizacao, IdiomaDaConfiguracaoTraduzComCatalogoEMantemSemEle) {
  const auto pasta = teste::PastaTemporaria("cli_idioma");
  GravarCatalogo(pasta / "locale" / "en" / "LC_MESSAGES" / "CentralFrota.mo", "Usuário", "User");
  struct Caso {
    const char* idioma;  // nullptr: no [Login] section
    const char* esperado;
  };
  // The language without a catalogue first: gettext keeps the language it took once.
  for (const auto& c : {Caso{"es", "Usuário"}, Caso{"en", "User"}}) {
    const auto dat = pasta / (std::string(c.idioma) + ".dat");
    {
      plataforma::config::ArquivoIni ini(dat);
      ini.GravarTexto("Login", "IDIOMA", c.idioma);
      ini.Salvar();
    }
    auto tradutor = cliente::IniciarLocalizacao(dat, pasta / "locale");
    // The catalogue stores the bare text with no context, so the lookup has to succeed whatever
    // form name is passed.
    EXPECT_EQ(QCoreApplication::translate("TfrmPricipalCentralFrota", "Usuário").toStdString(), c.esperado) << c.idioma;
    // The application outlives the case, so the translator is taken out before the next one. The
    // pointer may be null.
    if (tradutor) QCoreApplication::removeTranslator(tradutor.get());
  }
}

TEST(Localizacao, SemSecaoLoginGravaIdiomaVazioESegueLang) {
  const auto pasta = teste::PastaTemporaria("cli_idioma_vazio");
  setenv("LANG", "pt_BR.UTF-8", 1);
  // No file exists yet: the language comes from LANG, cut before the encoding, and the call itself
  // creates the key checked below.
  EXPECT_EQ(cliente::LerIdioma(pasta / "CentralFrota.dat"), "pt_BR");
  plataforma::config::ArquivoIni ini(pasta / "CentralFrota.dat");
  ASSERT_TRUE(ini.ExisteChave("Login", "IDIOMA"));
  EXPECT_EQ(ini.LerTexto("Login", "IDIOMA", "x"), "");
}

// Qt's own texts (the file dialogs' buttons and captions) follow the interface: Portuguese, the
// program's own language, unless the settings name one whose catalogues are installed.
TEST(Localizacao, TextosDoQtNoIdiomaDaInterface) {
  const auto pasta = teste::PastaTemporaria("cli_idioma_qt");
  const auto dat = pasta / "CentralFrota.dat";
  {
    plataforma::config::ArquivoIni ini(dat);
    ini.GravarTexto("Login", "IDIOMA", "en");
    ini.Salvar();
  }
  EXPECT_EQ(cliente::IdiomaInterface(dat, false), "pt_BR") << "no catalogue of the setting: the texts as written";
  EXPECT_EQ(cliente::IdiomaInterface(dat, true), "en");
  // Baseline: with no translator installed, Qt hands back the source text, so the Portuguese below
  // can only come from the call that follows.
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
  auto qt = cliente::IniciarTraducoesQt(cliente::IdiomaInterface(dat, false));
  ASSERT_NE(qt, nullptr) << "Qt's translations for pt_BR (qt6-translations-l10n) are installed by scripts/setup.sh";
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Procurar em:");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
  QCoreApplication::removeTranslator(qt.get());
  EXPECT_EQ(cliente::IniciarTraducoesQt("xx_YY"), nullptr);
}

TEST(Configuracao, CarregaMostraEmSegundosEGravaDeVolta) {
  struct Caso {
    const char* utiliza;  // nullptr: missing
    bool marcado;
  };
  int i = 0;
  for (const auto& c : {Caso{nullptr, false}, Caso{"S", true}, Caso{"N", false}}) {
    // A folder for each case keeps the key saved by one from reaching the case where it must be
    // missing.
    const auto dat = teste::PastaTemporaria("cli_configuracao_" + std::to_string(i++)) / "CentralFrota.dat";
    {
      plataforma::config::ArquivoIni ini(dat);
      ini.GravarTexto("TimeOut", "Tempo", "15000");
      ini.GravarTexto("Mapa", "MapaInicial", "C:\\Mapas\\curitiba.dmf");
      if (c.utiliza) ini.GravarTexto("WebGoogle", "Utiliza", c.utiliza);
      ini.Salvar();
    }
    cliente::TfrmConfiguracao f(dat);
    EXPECT_EQ(f.CKBUTILIZAGOOGLE->isChecked(), c.marcado) << (c.utiliza ? c.utiliza : "(missing)");
    EXPECT_EQ(f.edtTempoTimeOutServidor->value(), 15);
    // The setting holds a full path with backslashes, while the field shows only the file name.
    EXPECT_EQ(f.edtMapaInicial->text().toStdString(), "curitiba.dmf");
    f.btnOKClick();
    // Opened after the click, so it reads what was saved. In the case without the key, "N" must
    // now be present.
    plataforma::config::ArquivoIni depois(dat);
    EXPECT_EQ(depois.LerReal("TimeOut", "Tempo", 0), 15);
    EXPECT_EQ(depois.LerTexto("WebGoogle", "Utiliza"), c.marcado ? "S" : "N");
    EXPECT_EQ(f.edtTempoTimeOutServidor->value(), 15);
  }
}

TEST(LoginSistema, FocoNaSenhaQuandoLembradoEEnterConfirma) {
  cliente::TfrmLoginSistema janela;
  janela.EdtEmpresa->setText("DEMO");
  janela.EdtUsuario->setText("OPERADOR");
  janela.show();
  // A widget gets keyboard focus only in the active window, and on the offscreen platform no
  // window manager activates one.
  QApplication::setActiveWindow(&janela);
  QTRY_VERIFY(janela.EdtSenha->hasFocus());
  QTest::keyClicks(janela.EdtSenha, "x");
  QTest::keyClick(janela.EdtSenha, Qt::Key_Return);
  EXPECT_EQ(janela.result(), QDialog::Accepted);
  // Company and user are kept in upper case.
  cliente::TfrmLoginSistema outra;
  // Typed rather than set, to go through the field's input handling. The window need not be shown,
  // as QTest delivers the keys straight to the widget.
  QTest::keyClicks(outra.EdtEmpresa, "demo");
  EXPECT_EQ(outra.EdtEmpresa->text().toStdString(), "DEMO");
}

#ifdef CENTRAL_FROTA
// Runs the program with `entrada` on its standard input; answers its exit status.
int Rodar(const fs::path& pasta, const std::string& chave, const std::string& entrada) {
  // The '%s' format passes the input on unchanged, percent signs included. No argument may contain
  // a single quote, which would end the shell's quoting.
  const std::string cmd = "printf '%s' '" + entrada + "' | '" + std::string(CENTRAL_FROTA) + "' --config-dir '" +
                          pasta.string() + "' --senha-seguranca '" + chave + "' 2>/dev/null";
  // A pipeline's status is that of its last command, so this is the program's and not printf's.
  const int r = std::system(cmd.c_str());
  return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

TEST(SenhaSeguranca, GravadaDaEntradaComoHashQueSoASenhaAbre) {
  const auto pasta = teste::PastaTemporaria("cli_senha_seguranca");
  ASSERT_EQ(Rodar(pasta, "SenhaEnvioComandos", "trava certa\n"), 0);
  plataforma::config::ArquivoIni ini(pasta / "CentralFrota.dat");
  const auto valor = ini.LerTexto("Seguranca", "SenhaEnvioComandos");
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(valor.rfind("pbkdf2_sha256$210000$", 0), 0u) << valor;
  EXPECT_EQ(valor.find("trava certa"), std::string::npos);
  // The input ended in a newline, yet the password matches without it: the line end is not part of
  // what is hashed.
  EXPECT_TRUE(cliente::SenhaSegurancaConfere("trava certa", valor));
  EXPECT_FALSE(cliente::SenhaSegurancaConfere("trava errada", valor));
  // The company and devices registries' locks, the customers' georeferencing lock and the macro
  // trees' activation lock are among the keys.
  for (const char* chave :
       {"SenhaCadastroEmpresas", "SenhaCadastroDispositivos", "SenhaGeoreferenciamento", "SenhaAtivarMacro"}) {
    ASSERT_EQ(Rodar(pasta, chave, "registro\n"), 0) << chave;
    EXPECT_TRUE(cliente::SenhaSegurancaConfere(
        "registro", plataforma::config::ArquivoIni(pasta / "CentralFrota.dat").LerTexto("Seguranca", chave)))
        << chave;
  }
  // An empty password and an unknown key write nothing.
  EXPECT_EQ(Rodar(pasta, "SenhaTecnologias", "\n"), 2);
  // The password here is not empty, so the key's name alone must cause the refusal.
  EXPECT_EQ(Rodar(pasta, "Qualquer", "x\n"), 2);
  plataforma::config::ArquivoIni depois(pasta / "CentralFrota.dat");
  EXPECT_FALSE(depois.ExisteChave("Seguranca", "SenhaTecnologias"));
  EXPECT_FALSE(depois.ExisteChave("Seguranca", "Qualquer"));
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which picks its platform plugin when constructed. A platform
  // already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // One application serves the whole run, so a translator left installed by one test would still
  // answer in the next.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
