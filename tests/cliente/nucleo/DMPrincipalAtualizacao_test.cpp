// The client's start with the name service in use ([ServidorNomes] Utiliza "S"): the main data
// module brings its own files up to date from a stub name service over loopback before the
// login; a refused update ends the program before any login, a new executable restarts it.
#include <QApplication>

#include <sodium.h>
#include <sys/stat.h>
#include <zip.h>

#include <map>
#include <mutex>

#include "contrato/ServidorNomes_Intf_Remoto.h"
#include "cliente/base/uAtualizacao.h"
#include "contrato/ServidorNomes_Invk.h"
#include "plataforma/remoto/servidor.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/suporte/tls.h"

namespace {

using namespace teste_cli;
namespace fs = std::filesystem;

// The refusal test compares these texts whole with the message box: a missing or wrong signature
// gives this one, while a zip with a forbidden entry path gives the next.
constexpr const char* kErroDownload = "ERRO DE ATUALIZAÇÃO: Não foi possível atualizar o Client! Tente novamente.";
constexpr const char* kErroFalha = "ERRO DE ATUALIZAÇÃO: Falha na comunicação com o servidor! Tente novamente.";

// What the stub name service holds: files (and their signatures) served in pieces, the server
// list, and every file it was asked about.
struct Acervo {
  // Guards arquivos and pedidos, which the service's calls and the test both touch. The port and
  // the piece size are read without it, so they must be settled before the name service starts.
  std::mutex m;
  // A signature is an ordinary entry here, under the file's name plus ".sig", and is served like
  // any other file.
  std::map<std::string, std::string> arquivos;
  std::vector<std::string> pedidos;
  uint16_t portaServidorDB = 0;
  size_t pedaco = 64 * 1024;
};

// Each service object works on the Acervo it shares with the fixture, so whatever a test publishes
// after the server has started is seen by the next call.
class NomesAtualizacao : public ServidorNomes_Intf::TServidorNomes_Base {
public:
  explicit NomesAtualizacao(std::shared_ptr<Acervo> a) : fA(std::move(a)) {}
  // Answers one server with one address whatever the argument. The port is the suite's own
  // database server, so a login that succeeds shows that the client used this answer.
  std::unique_ptr<ServidorNomes_Intf::ArrayServidor> GetServidoresDisponiveisPorRede(const std::string&) override {
    auto r = std::make_unique<ServidorNomes_Intf::ArrayServidor>();
    auto& s = r->Add();
    s.Nome = "ServidorDB";
    auto& e = s.GetEnderecos().Add();
    e.IP = "127.0.0.1";
    e.Porta = fA->portaServidorDB;
    return r;
  }
  bool GetTamanhoAtualizacaoDisponivel(const std::string& Arquivo, const std::string& ChaveMD5) override {
    std::lock_guard l(fA->m);
    // Recorded before the lookup, so that a question about a file not held here counts too.
    fA->pedidos.push_back(Arquivo);
    auto it = fA->arquivos.find(Arquivo);
    // An update exists only when the file is held and its hash differs from the caller's; an
    // unknown name answers false.
    return it != fA->arquivos.end() && Md5(it->second) != ChaveMD5;
  }
  void GetAtualizacaoDisponivel(const std::string& NomeArquivo, int32_t SequenciaArquivo,
                                std::optional<std::string>& ArquivoBinario, int64_t& TamanhoArquivo) override {
    std::lock_guard l(fA->m);
    ArquivoBinario = std::string();
    TamanhoArquivo = 0;
    auto it = fA->arquivos.find(NomeArquivo);
    // An unknown file is not an error: the answer stays an empty piece with size 0.
    if (it == fA->arquivos.end()) return;
    TamanhoArquivo = static_cast<int64_t>(it->second.size());
    // Pieces count from 1: piece 1 starts at byte 0 and piece 2 at 65,536. A file of 3,670,016
    // bytes is exactly 56 pieces; piece 57 would start at its end and come back empty.
    const size_t inicio = static_cast<size_t>(SequenciaArquivo - 1) * fA->pedaco;
    if (inicio < it->second.size()) ArquivoBinario = it->second.substr(inicio, fA->pedaco);
  }

  // The hash comes from the client's own function, through a scratch file, so both sides compare
  // the same format. The temporary stream closes at the end of its statement, which puts the
  // content on disk before it is read.
  static std::string Md5(const std::string& conteudo) {
    const fs::path t = teste::PastaTemporaria("cli_atualizacao_md5") / "arquivo";
    std::ofstream(t, std::ios::binary | std::ios::trunc) << conteudo;
    return cliente::TAtualizadorCliente::CalcularMD5Arquivo(t);
  }

private:
  std::shared_ptr<Acervo> fA;
};

// A zip of (name, content) entries, padded by its comment to `tamanho` bytes when asked.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& entradas, size_t comentario = 0) {
  zip_error_t erro;
  zip_error_init(&erro);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &erro);
  // Closing the archive releases its reference to the source; this extra one keeps the buffer
  // alive so that the finished bytes can be read below.
  zip_source_keep(src);
  zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &erro);
  for (const auto& [nome, conteudo] : entradas) {
    // libzip does not copy this buffer: it is read when the archive closes, so the entries must
    // outlive zip_close.
    zip_source_t* s = zip_source_buffer(z, conteudo.data(), conteudo.size(), 0);
    zip_file_add(z, nome.c_str(), s, ZIP_FL_ENC_UTF_8);
  }
  const std::string texto(comentario, 'c');
  // The format holds the comment's length in 16 bits, so padding can reach at most 65,535 bytes.
  if (comentario) zip_set_archive_comment(z, texto.data(), static_cast<zip_uint16_t>(comentario));
  zip_close(z);
  zip_source_open(src);
  // The size is known only after the archive is written: go to the end to learn it, then back to
  // the start to read.
  zip_source_seek(src, 0, SEEK_END);
  const zip_int64_t n = zip_source_tell(src);
  zip_source_seek(src, 0, SEEK_SET);
  std::string r(static_cast<size_t>(n), '\0');
  zip_source_read(src, r.data(), static_cast<zip_uint64_t>(n));
  zip_source_close(src);
  zip_source_free(src);
  return r;
}

// A file that does not exist reads as an empty string, so comparing with a text that is not empty
// also proves that the file is there.
std::string Ler(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class InicioAtualizacao : public Nucleo {
protected:
  const char* Nome() const override { return "cli_inicio_atualizacao"; }
  // The tests only log in: the process's one server.
  bool PonteCompartilhada() const override { return true; }
  void ConfigurarCliente(plataforma::config::ArquivoIni& dat) override {
    if (sodium_init() < 0) throw std::runtime_error("sodium");
    // A new key pair for each test. It must exist before the first Publicar, which signs with the
    // secret half; the client gets the public half through its settings.
    crypto_sign_keypair(pk, sk);
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    portaNomes = static_cast<uint16_t>(teste::PortaLivre());
    dat.GravarTexto("ServidorNomes", "Utiliza", "S");
    dat.GravarTexto("ServidorNomes", "PrimarioIP", "127.0.0.1");
    dat.GravarTexto("ServidorNomes", "PrimarioPorta", std::to_string(portaNomes));
    dat.GravarTexto("ServidorNomes", "CertificadoServidor", teste::ParTlsTeste().Impressao);
    dat.GravarTexto("Atualizacao", "ChavePublica", sodium_bin2hex(hex, sizeof hex, pk, sizeof pk));
    // Without an address of its own, the client can reach the database server only through the
    // name service.
    dat.ApagarSecao("ServidorDB");
    // Where the server is comes from the name service; whom to trust stays the client's own.
    dat.GravarTexto("ServidorDB", "CertificadoServidor", teste::ParTlsTeste().Impressao);
    exe = pasta / "cliente" / "CentralFrota";
    // A text stands in the executable's place, so the tests can tell the versions apart by
    // content.
    std::ofstream(exe) << "versao 1";
    acervo->portaServidorDB = porta;
    // The translations the service offers, signed.
    for (const char* idioma : {"es", "en"})
      Publicar(fmt::format("traducao_{}.zip", idioma), Zip({{"CentralFrota.mo", idioma}}));
    remoto::ConfigServidor c;
    c.Endereco = "127.0.0.1";
    c.Porta = portaNomes;
    // The update comes before the login, when the client has no session to show.
    c.PermitirSemSessao = true;
    c.Tls = teste::TlsServidorTeste();
    nomes = std::make_unique<remoto::Servidor>(c);
    ServidorNomes_Intf::TServidorNomes_Invoker::Registrar(
        *nomes, ServidorNomes_Intf::TServidorNomes_Invoker::FabricaSimples(
                    [a = acervo] { return std::make_shared<NomesAtualizacao>(a); }));
    // Last, once the service is registered and the first files are published.
    nomes->Iniciar();
  }
  void TearDown() override {
    // The base goes first, so the name service is still there while the rest is taken down.
    Nucleo::TearDown();
    nomes.reset();
  }

public:
  // Replaces the file under the lock and, unless told otherwise, its signature over the raw bytes.
  // With assinar false an earlier ".sig" entry stays as it was, so a caller who wants none must
  // erase it.
  void Publicar(const std::string& nome, const std::string& conteudo, bool assinar = true) {
    std::lock_guard l(acervo->m);
    acervo->arquivos[nome] = conteudo;
    if (!assinar) return;
    std::string s(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(s.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(conteudo.data()), conteudo.size(), sk);
    acervo->arquivos[nome + ".sig"] = s;
  }

protected:
  // The module started with the login answers of the suite; the executable is the test's file
  // and a restart is only recorded.
  void Iniciar() {
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = ArquivoCliente();
    o.PastaPrograma = pasta / "cliente";
    o.Executavel = exe;
    // Only notes the path; reexecutado stays empty when no restart was asked for.
    o.Reexecutar = [this](const fs::path& p) { reexecutado = p; };
    dm = std::make_unique<cliente::TdmPrincipal>(o);
    dm->PedirLogin = [this](const cliente::TDadosLogin&) -> std::optional<cliente::TDadosLogin> {
      ++janelas;
      return cliente::TDadosLogin{"DEMO", "OPERADOR", kSenha};
    };
    dm->Caixa = [this](cliente::TTipoCaixa, const QString& texto) {
      caixas.push_back(texto.toStdString());
      return 1;
    };
    QObject::connect(dm.get(), &cliente::TdmPrincipal::ProgressoAtualizacao,
                     [this](const QString& t, qint64, qint64) { progresso.push_back(t.toStdString()); });
    // The update runs inside this call, so the hooks above must be in place first or its messages
    // and progress would be missed.
    dm->Iniciar();
  }
  // One "path=content" text per file, sorted. A file that changed therefore differs from its
  // earlier entry just as a new one does.
  std::vector<std::string> ArquivosDoCliente() {
    std::vector<std::string> r;
    for (const auto& e : fs::recursive_directory_iterator(pasta / "cliente"))
      // The settings file takes its defaults at start; the logs grow.
      if (e.is_regular_file() && e.path().string().find("/Logs/") == std::string::npos &&
          e.path().filename() != "CentralFrota.dat")
        r.push_back(fs::relative(e.path(), pasta / "cliente").string() + "=" + Ler(e.path()));
    std::sort(r.begin(), r.end());
    return r;
  }

  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  std::shared_ptr<Acervo> acervo = std::make_shared<Acervo>();
  std::unique_ptr<remoto::Servidor> nomes;
  uint16_t portaNomes = 0;
  fs::path exe;
  std::optional<fs::path> reexecutado;
  std::vector<std::string> progresso;
};
TESTE_CLI_COMPARTILHADA(InicioAtualizacao);

TEST_F(InicioAtualizacao, ImagensChegamEmPedacosAntesDoLogin) {
  // Random (incompressible) content, the archive padded by its comment to 3,670,016 bytes.
  std::string grande(3670016 - 4096, '\0');
  randombytes_buf(grande.data(), grande.size());
  const std::vector<std::pair<std::string, std::string>> entradas = {{"logo.png", "PNG"}, {"grande.bin", grande}};
  // Built once without padding to measure it. The archive must come out below the target, or the
  // subtraction that gives the comment's length would wrap around.
  const size_t sem = Zip(entradas).size();
  ASSERT_LT(sem, 3670016u);
  const std::string zip = Zip(entradas, 3670016 - sem);
  ASSERT_EQ(zip.size(), 3670016u);
  Publicar("imagens.zip", zip);
  Iniciar();
  // The streamed text is evaluated only on failure, when the list has a first element.
  EXPECT_TRUE(caixas.empty()) << caixas.front();
  EXPECT_FALSE(dm->EncerramentoPedido());
  EXPECT_EQ(Ler(pasta / "cliente" / "imagens" / "logo.png"), "PNG");
  EXPECT_EQ(Ler(pasta / "cliente" / "imagens" / "grande.bin").size(), grande.size());
  EXPECT_EQ(Ler(pasta / "cliente" / "locale" / "en" / "LC_MESSAGES" / "CentralFrota.mo"), "en");
  // The first piece is 65,536 bytes, 64.0 KB, and the whole is 3,670,016 / 1024 = 3584.0 KB.
  EXPECT_NE(std::find(progresso.begin(), progresso.end(), "64.0 KB  de  3584.0 KB"), progresso.end());
  EXPECT_NE(std::find(progresso.begin(), progresso.end(), "3584.0 KB  de  3584.0 KB"), progresso.end());
  EXPECT_FALSE(reexecutado);
  // The login goes on to the server the name service names.
  ASSERT_TRUE(dm->VerificarUsuario(1));
  EXPECT_EQ(dm->PortaServidor(), porta);
  // The next start finds everything up to date: nothing is downloaded again.
  dm.reset();
  progresso.clear();
  Iniciar();
  EXPECT_TRUE(progresso.empty());
  EXPECT_TRUE(caixas.empty());
}

TEST_F(InicioAtualizacao, AtualizacaoRecusadaEncerraSemLoginENadaEscrito) {
  const struct {
    const char* caso;
    std::function<void(InicioAtualizacao&)> publicar;
    const char* mensagem;
  } casos[] = {
      {"entrada ../x",
       [](InicioAtualizacao& t) {
         // The acceptable entry comes first, so the test also shows that nothing is extracted
         // before the bad one is found.
         t.Publicar("imagens.zip", Zip({{"a.png", "A"}, {"../x", "X"}}));
       },
       kErroFalha},
      {"assinatura de outro conteúdo",
       [](InicioAtualizacao& t) {
         // Neither call signs: the second one puts a single byte where the zip's signature is
         // looked for.
         t.Publicar("imagens.zip", Zip({{"a.png", "A"}}), false);
         t.Publicar("imagens.zip.sig", "x", false);
       },
       kErroDownload},
      {"executável sem assinatura", [](InicioAtualizacao& t) { t.Publicar("CentralFrota", "versao 2", false); },
       kErroDownload},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    {
      // The lock ends with this block because Publicar, called next, takes the same mutex, which
      // is not recursive.
      std::lock_guard l(acervo->m);
      acervo->arquivos.erase("imagens.zip");
      acervo->arquivos.erase("imagens.zip.sig");
      acervo->arquivos.erase("CentralFrota");
    }
    c.publicar(*this);
    dm.reset();
    caixas.clear();
    janelas = 0;
    // Taken after the old module is gone and before the new start, so the difference holds just
    // what this start wrote.
    const auto antes = ArquivosDoCliente();
    Iniciar();
    EXPECT_TRUE(dm->EncerramentoPedido());
    EXPECT_EQ(caixas, std::vector<std::string>{c.mensagem});
    EXPECT_FALSE(dm->VerificarUsuario(1));
    EXPECT_EQ(janelas, 0);  // no login window after a refused update
    EXPECT_FALSE(dm->Logado());
    // Where "../x" lands if resolved from the client's folder. Resolved from imagens it would fall
    // inside the client's folder, and the comparison below would report it.
    EXPECT_FALSE(fs::exists(pasta / "x"));
    EXPECT_FALSE(fs::exists(pasta / "cliente" / "imagens" / "a.png"));
    EXPECT_EQ(Ler(exe), "versao 1");
    EXPECT_FALSE(reexecutado);
    // Only the translations the first pass brought are new.
    auto depois = ArquivosDoCliente();
    // Drops the entries that are unchanged; what remains was added or modified. Later passes
    // already have the translations and may leave nothing.
    std::erase_if(depois,
                  [&](const std::string& a) { return std::find(antes.begin(), antes.end(), a) != antes.end(); });
    for (const auto& a : depois) EXPECT_TRUE(a.find("traducao_") == 0 || a.find("locale/") == 0) << a;
  }
}

TEST_F(InicioAtualizacao, ExecutavelAssinadoSubstituiEReinicia) {
  Publicar("CentralFrota", "versao 2");
  Iniciar();
  EXPECT_TRUE(caixas.empty()) << caixas.front();
  EXPECT_EQ(Ler(exe), "versao 2");
  EXPECT_EQ(Ler(pasta / "cliente" / "CentralFrota.old"), "versao 1");
  EXPECT_FALSE(fs::exists(pasta / "cliente" / "CentralFrota.new"));
  // Fatal on failure, since the next line reads the optional's value.
  ASSERT_TRUE(reexecutado);
  EXPECT_EQ(*reexecutado, exe);
  // This process gives way to the new one: no login.
  EXPECT_TRUE(dm->EncerramentoPedido());
  EXPECT_FALSE(dm->VerificarUsuario(1));
  EXPECT_EQ(janelas, 0);
}

// The same stub runs and listens, but the client is told not to use it, so a stray request would
// be recorded rather than lost.
class InicioSemServicoDeNomes : public InicioAtualizacao {
protected:
  void ConfigurarCliente(plataforma::config::ArquivoIni& dat) override {
    // The base goes first: it turns the service on and erases the server's section, and the lines
    // below must have the last word.
    InicioAtualizacao::ConfigurarCliente(dat);
    dat.GravarTexto("ServidorNomes", "Utiliza", "N");
    dat.GravarTexto("ServidorDB", "Host", "127.0.0.1");
    dat.GravarTexto("ServidorDB", "Porta", std::to_string(porta));
    dat.GravarTexto("ServidorDB", "CertificadoServidor", teste::ParTlsTeste().Impressao);
  }
};

TEST_F(InicioSemServicoDeNomes, NadaEPedidoAoServicoDeNomes) {
  // A newer signed executable is on offer, so a client that asked would have replaced its own.
  Publicar("CentralFrota", "versao 2");
  Iniciar();
  ASSERT_TRUE(dm->VerificarUsuario(1));
  std::lock_guard l(acervo->m);
  EXPECT_TRUE(acervo->pedidos.empty());
  EXPECT_EQ(Ler(exe), "versao 1");
}

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QApplication is built, which picks the platform then; a value already in
  // the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
