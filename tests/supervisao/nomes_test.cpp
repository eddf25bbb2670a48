// The name service as a daemon on a free loopback port, through the contract's proxy; its update
// files signed by the project's signing script.
#include <gtest/gtest.h>

#include <fstream>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>

#include "contrato/ServidorNomes_Intf_Remoto.h"
#include "plataforma/config/ini.h"
#include "supervisao/ServidorNomes.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/programa_servidor.h"
#include "tests/suporte/tls.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

int Executar(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Ler(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

bool AssinaturaValida(const std::string& dados, const std::string& assinatura, const std::string& chavePublica) {
  EVP_PKEY* chave = EVP_PKEY_new_raw_public_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(chavePublica.data()), chavePublica.size());
  if (!chave) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  const bool ok = EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, chave) == 1 &&
                  EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(assinatura.data()), assinatura.size(),
                                   reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(chave);
  return ok;
}

class ServidorNomesTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    pasta = new fs::path(teste::PastaTemporaria("servidor_nomes"));
    const fs::path atualizacoes = *pasta / "Atualizacoes";
    fs::create_directories(atualizacoes);
    std::string conteudo;
    for (int i = 0; i < 200000; ++i) conteudo += static_cast<char>(i * 7 % 251);
    std::ofstream(atualizacoes / "Cliente.bpl", std::ios::binary) << conteudo;
    std::ofstream(atualizacoes / "SemAssinatura.bpl", std::ios::binary) << "x";
    // Signed, but outside the folder: never served.
    std::ofstream(*pasta / "Segredo.txt", std::ios::binary) << "fora da pasta";
    std::ofstream(*pasta / "Segredo.txt.sig", std::ios::binary) << "assinatura";
    const fs::path chaves = teste::PastaTemporaria("servidor_nomes_chave");
    const std::string script = (teste::DiretorioFontes() / "scripts" / "assinar_atualizacao.sh").string();
    ASSERT_EQ(Executar({script, "--gerar-chave", (chaves / "k.pem").string(), (chaves / "k.pub").string()}), 0);
    ASSERT_EQ(Executar({script, "--chave", (chaves / "k.pem").string(), (atualizacoes / "Cliente.bpl").string()}), 0);
    std::ofstream(atualizacoes / "Versionado.bpl", std::ios::binary) << "conteudo versionado";
    for (const char* invalida : {"07", "-1", "1.2", "", "1234567890123456789"})
      EXPECT_NE(Executar({script, "--chave", (chaves / "k.pem").string(), "--versao", invalida,
                          (atualizacoes / "Versionado.bpl").string()}),
                0)
          << invalida;
    ASSERT_FALSE(fs::exists(atualizacoes / "Versionado.bpl.sig"));
    ASSERT_EQ(Executar({script, "--chave", (chaves / "k.pem").string(), "--versao", "17",
                        (atualizacoes / "Versionado.bpl").string()}),
              0);
    chavePublica = new std::string(Ler(chaves / "k.pub"));
    porta = teste::PortaLivre();
    plataforma::config::ArquivoIni dat(*pasta / "ServidorNomes.dat");
    dat.GravarInteiro("Servidor", "Porta", porta);
    teste::GravarTlsServidor(dat);
    dat.GravarInteiro("Atualizacao", "TamanhoPedaco", 65536);
    dat.Salvar();
    programa = new teste::ProgramaFilho;
    programa->Iniciar(SERVIDOR_NOMES, *pasta);
  }
  static void TearDownTestSuite() {
    delete programa;
    delete pasta;
    delete chavePublica;
  }
  void SetUp() override {
    remoto::ConfigCanal cfg;
    cfg.Porta = static_cast<uint16_t>(porta);
    cfg.TempoLimite = 10s;
    cfg.Tls = teste::TlsTeste();
    canal = std::make_unique<remoto::Canal>(cfg);
    ASSERT_TRUE(teste::Esperar([&] {
      try {
        canal->Conectar();
        return true;
      } catch (const std::exception&) {
        return false;
      }
    }));
  }
  static inline fs::path* pasta = nullptr;
  static inline std::string* chavePublica = nullptr;
  static inline int porta = 0;
  static inline teste::ProgramaFilho* programa = nullptr;
  std::unique_ptr<remoto::Canal> canal;
};

TEST_F(ServidorNomesTest, ServidoresPorRede) {
  ServidorNomes_Intf::TServidorNomes_Proxy nomes(*canal);
  auto local = nomes.GetServidoresDisponiveisPorRede("Local");
  ASSERT_EQ(local->GetCount(), 1);
  EXPECT_EQ(local->GetItems(0)->Nome, "ServidorDB");
  ASSERT_EQ(local->GetItems(0)->GetEnderecos().GetCount(), 1);
  EXPECT_EQ(local->GetItems(0)->GetEnderecos().GetItems(0)->IP, "127.0.0.1");
  EXPECT_EQ(local->GetItems(0)->GetEnderecos().GetItems(0)->Porta, 10103);
  EXPECT_EQ(nomes.GetServidoresDisponiveisPorRede("Outra")->GetCount(), 0);
  EXPECT_EQ(nomes.GetServidoresDisponiveis()->GetCount(), 1);
}

TEST_F(ServidorNomesTest, AtualizacaoEmPedacosComAssinaturaValida) {
  ServidorNomes_Intf::TServidorNomes_Proxy nomes(*canal);
  const std::string original = Ler(*pasta / "Atualizacoes" / "Cliente.bpl");
  EXPECT_TRUE(nomes.GetTamanhoAtualizacaoDisponivel("Cliente.bpl", ""));
  EXPECT_TRUE(nomes.GetTamanhoAtualizacaoDisponivel("Cliente.bpl", std::string(32, '0')));
  EXPECT_FALSE(nomes.GetTamanhoAtualizacaoDisponivel("Cliente.bpl",
                                                     supervisao::Md5Arquivo(*pasta / "Atualizacoes" / "Cliente.bpl")));
  auto baixar = [&](const std::string& nome) {
    std::string recebido;
    int64_t tamanho = 0;
    for (int32_t pedaco = 1;; ++pedaco) {
      std::optional<std::string> bytes;
      nomes.GetAtualizacaoDisponivel(nome, pedaco, bytes, tamanho);
      if (!bytes || bytes->empty()) break;
      recebido += *bytes;
    }
    EXPECT_EQ(static_cast<int64_t>(recebido.size()), tamanho) << nome;
    return recebido;
  };
  const std::string arquivo = baixar("Cliente.bpl");
  EXPECT_EQ(arquivo, original);
  const std::string assinatura = baixar("Cliente.bpl.sig");
  ASSERT_EQ(assinatura.size(), 64u);
  EXPECT_TRUE(AssinaturaValida(arquivo, assinatura, *chavePublica));
  EXPECT_FALSE(AssinaturaValida(arquivo + "x", assinatura, *chavePublica));
}

// The versioned signature: its line, then the signature of name, version and content, so that
// the version cannot be changed nor the signature moved to another file.
TEST_F(ServidorNomesTest, AssinaturaComVersaoCobreNomeVersaoEConteudo) {
  ServidorNomes_Intf::TServidorNomes_Proxy nomes(*canal);
  std::optional<std::string> sig;
  int64_t tamanho = 0;
  nomes.GetAtualizacaoDisponivel("Versionado.bpl.sig", 1, sig, tamanho);
  ASSERT_TRUE(sig);
  const std::string linha = "versao 17\n";
  ASSERT_EQ(sig->size(), linha.size() + 64);
  EXPECT_EQ(sig->substr(0, linha.size()), linha);
  const std::string assinatura = sig->substr(linha.size());
  EXPECT_TRUE(AssinaturaValida("Versionado.bpl\n17\nconteudo versionado", assinatura, *chavePublica));
  EXPECT_FALSE(AssinaturaValida("Versionado.bpl\n18\nconteudo versionado", assinatura, *chavePublica));
  EXPECT_FALSE(AssinaturaValida("Cliente.bpl\n17\nconteudo versionado", assinatura, *chavePublica));
  EXPECT_FALSE(AssinaturaValida("conteudo versionado", assinatura, *chavePublica));
}

TEST_F(ServidorNomesTest, SoArquivosDaPastaComAssinatura) {
  ServidorNomes_Intf::TServidorNomes_Proxy nomes(*canal);
  for (const char* nome : {"SemAssinatura.bpl", "../Segredo.txt", "..", "Atualizacoes/Cliente.bpl", "/etc/passwd",
                           "..\\Segredo.txt", "", ".Cliente.bpl", "Inexistente.bpl"}) {
    EXPECT_FALSE(nomes.GetTamanhoAtualizacaoDisponivel(nome, "")) << nome;
    std::optional<std::string> bytes;
    int64_t tamanho = -1;
    nomes.GetAtualizacaoDisponivel(nome, 1, bytes, tamanho);
    EXPECT_FALSE(bytes && !bytes->empty()) << nome;
    EXPECT_EQ(tamanho, 0) << nome;
  }
}

}  // namespace
