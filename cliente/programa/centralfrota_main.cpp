// CentralFrota: the desktop client.
//   CentralFrota [--config-dir <dir>]                 the client (settings <dir>/CentralFrota.dat)
//   CentralFrota [--config-dir <dir>] --senha-seguranca <Chave>
//                                                     stores the password read from standard input
//                                                     as the salted hash of [Seguranca] <Chave>
//   CentralFrota [--config-dir <dir>] --captura <file.png>
//                                                     logs in as the company and user of [Login]
//                                                     with the password read from standard input,
//                                                     saves a picture of the main window and ends
//                                                     (offscreen unless QT_QPA_PLATFORM says otherwise)
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/nucleo/uLocalizacao.h"
#include "cliente/programa/uProgramaCentralFrota.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/base/senha.h"
#ifdef NORVALE_CLIENTE_RELATORIOS
#include "cliente/impressao/uRelatorio.h"
#endif
#include "cliente/programa/uTelasPrograma.h"
#ifdef NORVALE_CLIENTE_NAVEGADOR
#include "cliente/web/uPaginasWeb.h"
#endif

namespace {

namespace fs = std::filesystem;

// Every error that reaches the event loop goes to the module's handler: logged, never shown.
class TAplicacao : public QApplication {
public:
  using QApplication::QApplication;
  cliente::TdmPrincipal* Dm = nullptr;
  bool notify(QObject* alvo, QEvent* evento) override {
    try {
      return QApplication::notify(alvo, evento);
    } catch (const std::exception& e) {
      if (Dm)
        Dm->TratarExcecao(e);
      else
        std::fprintf(stderr, "CentralFrota: %s: %s\n", NomeClasseExcecao(e), e.what());
    }
    return false;
  }
};

// The lock's password, read from standard input (one line), stored as the database's password
// format; it never appears on the command line or in a log.
int GravarSenhaSeguranca(const fs::path& dat, const std::string& chave) {
  static const char* kChaves[] = {"SenhaEnvioComandos",        "SenhaTecnologias",        "SenhaCalibragem",
                                  "SenhaConsultaSQL",          "SenhaInicialUsuario",     "SenhaCadastroEmpresas",
                                  "SenhaCadastroDispositivos", "SenhaGeoreferenciamento", "SenhaAtivarMacro"};
  bool conhecida = chave.rfind("SenhaPerfil", 0) == 0;
  for (const char* c : kChaves) conhecida = conhecida || chave == c;
  if (!conhecida) {
    std::fprintf(stderr, "CentralFrota: unknown [Seguranca] key \"%s\"\n", chave.c_str());
    return 2;
  }
  if (isatty(0)) std::fprintf(stderr, "Password for [Seguranca] %s: ", chave.c_str());
  std::string senha;
  std::getline(std::cin, senha);
  if (!senha.empty() && senha.back() == '\r') senha.pop_back();
  if (senha.empty()) {
    std::fprintf(stderr, "CentralFrota: an empty password opens nothing; nothing written\n");
    return 2;
  }
  std::random_device aleatorio;
  std::string sal;
  for (int i = 0; i < 16; ++i) sal += static_cast<char>(aleatorio() & 0xFF);
  constexpr uint32_t kIteracoes = 210000;
  const std::string texto = plataforma::HashSenha(senha, sal, kIteracoes);
  plataforma::config::ArquivoIni ini(dat);
  ini.GravarTexto("Seguranca", chave, texto);
  ini.Salvar();
  std::fprintf(stderr, "[Seguranca] %s written to %s\n", chave.c_str(), dat.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path pasta;
  std::string chaveSenha;
  fs::path captura;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--config-dir" && i + 1 < argc)
      pasta = argv[++i];
    else if (a == "--senha-seguranca" && i + 1 < argc)
      chaveSenha = argv[++i];
    else if (a == "--captura" && i + 1 < argc)
      captura = fs::absolute(argv[++i]);
    else if (a == "--help" || a == "-h") {
      std::printf("usage: CentralFrota [--config-dir <dir>] [--senha-seguranca <Chave> | --captura <file.png>]\n");
      return 0;
    }
  }
  std::error_code ec;
  const fs::path pastaExecutavel = fs::read_symlink("/proc/self/exe", ec).parent_path();
  if (pasta.empty()) pasta = pastaExecutavel;
  pasta = fs::absolute(pasta);
  fs::create_directories(pasta, ec);
  plataforma::config::DefinirPastaPrograma(pasta);
  const fs::path dat = pasta / "CentralFrota.dat";
  if (!chaveSenha.empty()) return GravarSenhaSeguranca(dat, chaveSenha);

  std::string senhaCaptura;
  if (!captura.empty()) {
    if (isatty(0)) std::fprintf(stderr, "Password: ");
    std::getline(std::cin, senhaCaptura);
    if (!senhaCaptura.empty() && senhaCaptura.back() == '\r') senhaCaptura.pop_back();
    // Nobody is there to see a window.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  }

  // The web engine's sandbox refuses to start as root and takes the whole program with it: as
  // root the map screens run without it (said on standard error and in the log).
  const bool semSandbox = geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
  if (semSandbox) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    std::fprintf(stderr, "CentralFrota: running as root: the map pages' browser runs without its sandbox\n");
  }

  // Before the application object and its threads: the windows' "now" is the operation's.
  std::string avisoFuso;
  cliente::AplicarFusoHorario(dat, &avisoFuso);
  if (!avisoFuso.empty()) std::fprintf(stderr, "CentralFrota: %s\n", avisoFuso.c_str());

#ifdef NORVALE_CLIENTE_NAVEGADOR
  // The map pages' own scheme must be known before the application object exists.
  cliente::web::RegistrarEsquemaPaginas();
#endif
  TAplicacao app(argc, argv);
  QApplication::setApplicationName("Zenthar");
  QApplication::setApplicationDisplayName("Zenthar");
  // The screens that show the version read it here.
  QApplication::setApplicationVersion(cliente::TfrmPricipalCentralFrota::VersaoArquivo());
  auto tradutor = cliente::IniciarLocalizacao(dat, pasta / "locale");
  // The file dialogs and standard buttons speak the interface's language, not Qt's English.
  auto tradutorQt = cliente::IniciarTraducoesQt(cliente::IdiomaInterface(dat, tradutor != nullptr));

  cliente::TOpcoesDM opcoes;
  opcoes.ArquivoConfiguracao = dat;
#ifdef NORVALE_CLIENTE_RELATORIOS
  cliente::ArquivoPreferenciasImpressao() = dat;  // the printer and paper last chosen, kept with the settings
#endif
  opcoes.PastaPrograma = pasta;
  opcoes.PastaExecutavel = pastaExecutavel;
  cliente::PrepararOpcoesPrograma(opcoes);
  cliente::TProgramaCentralFrota programa;
  const bool logado = programa.Iniciar(opcoes, [&](cliente::TdmPrincipal& dm) {
    app.Dm = &dm;
    if (semSandbox)
      dm.Log().Adicionar("Executando como root: navegador das páginas de mapa sem sandbox", false, {}, stWarning);
    cliente::RegistrarTelasSessao(dm);
    if (captura.empty()) return;
    // The login answered once from the settings and standard input; the boxes only written out,
    // since no one could close them.
    dm.PedirLogin = [&senhaCaptura,
                     vez = 0](const cliente::TDadosLogin& ultimo) mutable -> std::optional<cliente::TDadosLogin> {
      if (vez++ > 0) return std::nullopt;
      return cliente::TDadosLogin{ultimo.Empresa, ultimo.Usuario, senhaCaptura};
    };
    dm.Caixa = [](cliente::TTipoCaixa, const QString& texto) {
      std::fprintf(stderr, "CentralFrota: %s\n", texto.toLocal8Bit().constData());
      return 1;
    };
    dm.TrocarSenhaObrigatoria = [](const std::string&) {};
  });
  senhaCaptura.assign(senhaCaptura.size(), '\0');
  if (!logado) {
    app.Dm = nullptr;
    return captura.empty() ? 0 : 1;
  }
  int r = 0;
  if (!captura.empty()) {
    // A moment for the first pushed events and the notices ticker to reach the window.
    QTimer::singleShot(1000, [&] {
      if (programa.Principal->grab().save(QString::fromStdString(captura.string()), "PNG")) {
        std::fprintf(stderr, "main window \"%s\" saved to %s\n", programa.Principal->windowTitle().toUtf8().constData(),
                     captura.c_str());
      } else {
        std::fprintf(stderr, "CentralFrota: could not write %s\n", captura.c_str());
        r = 2;
      }
      programa.Principal->close();
    });
  }
  const int fim = QApplication::exec();
  app.Dm = nullptr;
  return r != 0 ? r : fim;
}
