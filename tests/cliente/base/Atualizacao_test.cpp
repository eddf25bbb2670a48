// The client's self-update against a name service holding files and their signatures in
// memory (the real service's contract): archives in pieces with their progress, unpacked
// whole; refused signatures, missing keys and unsafe entries leave nothing written and end the
// program with the update error; the executable swapped in with the previous one kept; a signed
// file older than the version installed refused with its log line.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <fstream>
#include <map>

#include "cliente/base/uAtualizacao.h"
#include "plataforma/config/ini.h"
#include "tests/suporte/ambiente.h"

namespace fs = std::filesystem;
using cliente::TAtualizadorCliente;

namespace {

// The name service's update operations over files in memory, pieces of `pedaco` bytes.
class NomesEmMemoria : public ServidorNomes_Intf::TServidorNomes_Base {
public:
  // Content by published name. A signature is an ordinary entry under the name plus ".sig", so a
  // test can leave it out or replace it on its own.
  std::map<std::string, std::string> arquivos;
  // At 65,536 bytes a piece, the 3,670,016-byte archive of the large-file test divides into
  // exactly 56 full pieces.
  size_t pedaco = 64 * 1024;
  // Names asked about through the availability query; piece requests are not recorded here.
  std::vector<std::string> perguntas;

  // Answers true when the name is held and its MD5 differs from the one the caller sent. The name
  // is recorded before the lookup, so questions about files the service lacks count too.
  bool GetTamanhoAtualizacaoDisponivel(const std::string& Arquivo, const std::string& ChaveMD5) override {
    perguntas.push_back(Arquivo);
    auto it = arquivos.find(Arquivo);
    if (it == arquivos.end()) return false;
    // A file of this process's own: the tests run side by side, and a shared name let one test's
    // content be hashed for another's.
    const fs::path t = fs::temp_directory_path() / ("h33_md5_" + std::to_string(::getpid()));
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before the next line hashes it.
    std::ofstream(t, std::ios::binary | std::ios::trunc) << it->second;
    // Hashing with the client's own function keeps both sides in the same text form. That function
    // gives an empty string for a missing file, which differs from any real MD5, so a file the
    // client lacks counts as available.
    const bool difere = TAtualizadorCliente::CalcularMD5Arquivo(t) != ChaveMD5;
    fs::remove(t);
    return difere;
  }
  // Three outcomes: an unknown name leaves the optional unset with size 0, a sequence past the end
  // gives an empty string, and anything else gives that piece. The total size accompanies every
  // piece of a known file.
  void GetAtualizacaoDisponivel(const std::string& NomeArquivo, int32_t SequenciaArquivo,
                                std::optional<std::string>& ArquivoBinario, int64_t& TamanhoArquivo) override {
    ArquivoBinario.reset();
    TamanhoArquivo = 0;
    auto it = arquivos.find(NomeArquivo);
    if (it == arquivos.end()) return;
    TamanhoArquivo = static_cast<int64_t>(it->second.size());
    // Sequences count from 1. With the default piece size, 1 starts at byte 0, 56 at 3,604,480,
    // and 57 at 3,670,016, the end of the large archive, which yields the empty piece.
    const size_t inicio = static_cast<size_t>(SequenciaArquivo - 1) * pedaco;
    // The comparison comes first because substr throws when the start lies beyond the end; a short
    // last piece needs no care, since substr clamps the length.
    ArquivoBinario = inicio >= it->second.size() ? std::string() : it->second.substr(inicio, pedaco);
  }
};

// A fresh signing pair for each object. The fixture holds one, so what a test signs verifies
// against the public key that SetUp puts in the options.
struct Chaves {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  Chaves() {
    // sodium_init returns a negative value only on failure and 1 when already initialised, so
    // building this object once per test is fine.
    if (sodium_init() < 0) throw std::runtime_error("sodium");
    crypto_sign_keypair(pk, sk);
  }
  // Two hex digits per key byte, plus one place for the terminating NUL that sodium_bin2hex
  // writes.
  std::string Hex() const {
    char h[2 * crypto_sign_PUBLICKEYBYTES + 1];
    return sodium_bin2hex(h, sizeof h, pk, sizeof pk);
  }
  // Returns the raw signature bytes, which may include zeros, so the result must be handled by its
  // size and not as a C string.
  std::string Assinar(const std::string& m) const {
    std::string s(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(s.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(m.data()), m.size(), sk);
    return s;
  }
  // The versioned signature file: its line, then the signature of name, version and content.
  std::string AssinarVersao(const std::string& nome, int64_t versao, const std::string& m) const {
    // The version appears twice: readable in the first line and again inside the signed message.
    // Changing the line alone, or using the signature for another name, therefore breaks
    // verification. For version 4 the file is the 9 bytes of "versao 4" and its newline, then the
    // signature.
    return "versao " + std::to_string(versao) + "\n" + Assinar(nome + "\n" + std::to_string(versao) + "\n" + m);
  }
};

// A zip of (name, content) entries; a content starting with "->" makes a symbolic link.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& entradas, size_t comentario = 0) {
  zip_error_t erro;
  zip_error_init(&erro);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &erro);
  // zip_close releases the archive's reference to the source; this extra one keeps the buffer
  // alive so the finished bytes can be read back below.
  zip_source_keep(src);
  zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &erro);
  std::vector<std::string> guardados;
  // libzip keeps pointers to these strings without copying them. Reserving up front prevents a
  // reallocation, which would move the strings and leave earlier pointers dangling.
  guardados.reserve(entradas.size());
  for (const auto& [nome, conteudo] : entradas) {
    // For a link the stored content is its target: "->/etc/passwd" becomes "/etc/passwd".
    guardados.push_back(conteudo.rfind("->", 0) == 0 ? conteudo.substr(2) : conteudo);
    // The final 0 tells libzip not to free the memory; it still belongs to the vector and must
    // last until zip_close, when the contents are read.
    zip_source_t* s = zip_source_buffer(z, guardados.back().data(), guardados.back().size(), 0);
    const zip_int64_t i = zip_file_add(z, nome.c_str(), s, ZIP_FL_ENC_UTF_8);
    if (conteudo.rfind("->", 0) == 0)
      zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
  }
  const std::string texto(comentario, 'c');
  // The length is a 16-bit field, so the padding can't exceed 65,535 bytes.
  if (comentario) zip_set_archive_comment(z, texto.data(), static_cast<zip_uint16_t>(comentario));
  // The archive is written into the source here; before this call there is nothing to read back.
  zip_close(z);
  zip_source_open(src);
  zip_source_seek(src, 0, SEEK_END);
  const zip_int64_t n = zip_source_tell(src);
  zip_source_seek(src, 0, SEEK_SET);
  std::string r(static_cast<size_t>(n), '\0');
  zip_source_read(src, r.data(), static_cast<zip_uint64_t>(n));
  zip_source_close(src);
  // Drops the reference taken by zip_source_keep.
  zip_source_free(src);
  return r;
}

// A missing file reads as an empty string, so tests that care about absence check fs::exists
// instead.
std::string Ler(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class Atualizacao : public ::testing::Test {
public:
  // Also called by hand at the top of each table case, so it must rebuild the folder and options
  // from scratch. It leaves the published files, recorded messages and keys alone; the loops clear
  // what they need.
  void SetUp() override {
    pasta = teste::PastaTemporaria("cli_atualizacao");
    fs::remove_all(pasta);
    fs::create_directories(pasta);
    exe = pasta / "CentralFrota";
    std::ofstream(exe) << "versao 1";
    opcoes.Pasta = pasta;
    opcoes.Executavel = exe;
    opcoes.ChavePublica = chaves.Hex();
    opcoes.Idiomas = {};
    fs::create_directories(pasta / "config");
    // The version record lies inside the test folder, so Arvore sees it and a comparison of trees
    // also covers the record.
    opcoes.ArquivoVersoes = pasta / "config" / "VersoesAtualizacao.dat";
  }
  // Signs the content alone, the format without a version line; versioned signatures are put into
  // the map directly by the version test.
  void Publicar(const std::string& nome, const std::string& conteudo, bool assinar = true) {
    nomes.arquivos[nome] = conteudo;
    if (assinar) nomes.arquivos[nome + ".sig"] = chaves.Assinar(conteudo);
  }
  // The callbacks capture the fixture and write into its members. Changes to the options must be
  // made before this call.
  std::unique_ptr<TAtualizadorCliente> Novo() {
    auto a = std::make_unique<TAtualizadorCliente>(nomes, opcoes);
    a->Mensagem = [this](const std::string& m) { mensagens.push_back(m); };
    a->Progresso = [this](const std::string& t, int64_t, int64_t) { progresso.push_back(t); };
    // Records the path instead of starting anything, so the test process carries on and can
    // inspect the swapped files.
    a->Reexecutar = [this](const fs::path& p) { reexecutado = p; };
    a->Log = [this](const std::string& l) { registros.push_back(l); };
    return a;
  }
  // Every file under the folder, relative, with its content.
  std::map<std::string, std::string> Arvore() {
    std::map<std::string, std::string> r;
    // Directories are skipped: two trees are equal when they hold the same files with the same
    // bytes.
    for (const auto& e : fs::recursive_directory_iterator(pasta))
      if (e.is_regular_file()) r[fs::relative(e.path(), pasta).string()] = Ler(e.path());
    return r;
  }

  Chaves chaves;
  NomesEmMemoria nomes;
  cliente::TOpcoesAtualizacao opcoes;
  fs::path pasta, exe;
  std::vector<std::string> mensagens, progresso, registros;
  std::optional<fs::path> reexecutado;
};

TEST_F(Atualizacao, ArquivoGrandeChegaEmPedacosEEDescompactadoInteiro) {
  // Random (incompressible) content, the archive padded by its comment to 3,670,016 bytes.
  std::string grande(3670016 - 4096, '\0');
  randombytes_buf(grande.data(), grande.size());
  const std::vector<std::pair<std::string, std::string>> entradas = {
      {"logo.png", "PNG"}, {"sub/", ""}, {"sub/grande.bin", grande}};
  // Built once without a comment to measure it; the comment then adds exactly its own length,
  // which brings the second build to the wanted size.
  const size_t sem = Zip(entradas).size();
  // Guards the subtraction below, which is unsigned and would wrap if the archive were already
  // larger.
  ASSERT_LT(sem, 3670016u);
  const std::string zip = Zip(entradas, 3670016 - sem);
  ASSERT_EQ(zip.size(), 3670016u);
  Publicar("imagens.zip", zip);
  fs::create_directories(pasta / "imagens");
  std::ofstream(pasta / "imagens" / "velho.png") << "velho";
  auto a = Novo();
  ASSERT_TRUE(a->Executar());
  EXPECT_TRUE(mensagens.empty());
  EXPECT_EQ(Ler(pasta / "imagens" / "logo.png"), "PNG");
  EXPECT_EQ(Ler(pasta / "imagens" / "sub" / "grande.bin"), grande);
  EXPECT_FALSE(fs::exists(pasta / "imagens" / "velho.png"));  // the folder replaced whole
  EXPECT_EQ(Ler(pasta / "imagens.zip"), zip);
  // 56 pieces of 64 KB, each with its progress.
  EXPECT_NE(std::find(progresso.begin(), progresso.end(), "64.0 KB  de  3584.0 KB"), progresso.end());
  EXPECT_NE(std::find(progresso.begin(), progresso.end(), "3584.0 KB  de  3584.0 KB"), progresso.end());
  // Asked again, the same archive is not fetched.
  progresso.clear();
  // A new updater has no memory of the first run, so what spares the download is the state left on
  // disk.
  ASSERT_TRUE(Novo()->Executar());
  EXPECT_TRUE(progresso.empty());
}

TEST_F(Atualizacao, TextoDeProgressoEmKB) {
  EXPECT_EQ(TAtualizadorCliente::TextoProgresso(65536, 3670016), "64.0 KB  de  3584.0 KB");
  EXPECT_EQ(TAtualizadorCliente::TextoProgresso(0, 1536), "0.0 KB  de  1.5 KB");
  std::ofstream(pasta / "abc") << "abc";
  // The digits are expected in upper case, and a missing file gives an empty text rather than an
  // exception.
  EXPECT_EQ(TAtualizadorCliente::CalcularMD5Arquivo(pasta / "abc"), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(TAtualizadorCliente::CalcularMD5Arquivo(pasta / "nada"), "");
}

// Signature and key failures expect one message, while archives that are correctly signed but hold
// a refused entry expect the other.
TEST_F(Atualizacao, RecusasNaoEscrevemNadaEEncerram) {
  const struct {
    const char* caso;
    std::function<void(Atualizacao&)> preparar;
    const char* mensagem;
  } casos[] = {
      {"assinatura de outro conteúdo",
       [](Atualizacao& t) {
         t.Publicar("imagens.zip", Zip({{"a.png", "A"}}), false);
         // Made with the right key but over other content, so the key matches and the verification
         // still has to fail.
         t.nomes.arquivos["imagens.zip.sig"] = t.chaves.Assinar("outro");
       },
       "ERRO DE ATUALIZAÇÃO: Não foi possível atualizar o Client! Tente novamente."},
      {"sem assinatura",
       [](Atualizacao& t) {
         t.Publicar("imagens.zip", Zip({{"a.png", "A"}}), false);
       },
       "ERRO DE ATUALIZAÇÃO: Não foi possível atualizar o Client! Tente novamente."},
      {"sem chave",
       [](Atualizacao& t) {
         t.opcoes.ChavePublica = "";
         t.Publicar("imagens.zip", Zip({{"a.png", "A"}}));
       },
       "ERRO DE ATUALIZAÇÃO: Não foi possível atualizar o Client! Tente novamente."},
      {"entrada com ..",
       [](Atualizacao& t) {
         // The harmless entry comes first, so the unchanged tree also shows that it was not
         // extracted before the bad one was refused.
         t.Publicar("imagens.zip", Zip({{"a.png", "A"}, {"../x", "X"}}));
       },
       "ERRO DE ATUALIZAÇÃO: Falha na comunicação com o servidor! Tente novamente."},
      {"caminho absoluto",
       [](Atualizacao& t) {
         t.Publicar("imagens.zip", Zip({{"/tmp/x", "X"}}));
       },
       "ERRO DE ATUALIZAÇÃO: Falha na comunicação com o servidor! Tente novamente."},
      {"ligação",
       [](Atualizacao& t) {
         t.Publicar("imagens.zip", Zip({{"a.png", "A"}, {"l", "->/etc/passwd"}}));
       },
       "ERRO DE ATUALIZAÇÃO: Falha na comunicação com o servidor! Tente novamente."},
      {"executável mal assinado",
       [](Atualizacao& t) {
         t.Publicar("CentralFrota", "versao 2", false);
         t.nomes.arquivos["CentralFrota.sig"] = t.chaves.Assinar("versao 3");
       },
       "ERRO DE ATUALIZAÇÃO: Não foi possível atualizar o Client! Tente novamente."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    SetUp();
    nomes.arquivos.clear();
    mensagens.clear();
    c.preparar(*this);
    // Taken after the case is prepared and before the update; publishing touches memory only, so
    // any difference later comes from the updater, a leftover download included.
    const auto antes = Arvore();
    auto a = Novo();
    EXPECT_FALSE(a->Executar());
    EXPECT_TRUE(a->EncerramentoPedido());
    EXPECT_EQ(mensagens, std::vector<std::string>{c.mensagem});
    EXPECT_EQ(Arvore(), antes);
    EXPECT_FALSE(reexecutado);
  }
}

TEST_F(Atualizacao, ExecutavelAssinadoTrocaEGuardaOAnterior) {
  // Three generations: "versao 0" is overwritten, the installed "versao 1" becomes the .old file
  // and "versao 2" takes its place.
  std::ofstream(pasta / "CentralFrota.old") << "versao 0";
  Publicar("CentralFrota", "versao 2");
  auto a = Novo();
  // A successful swap returns false just as a refusal does; the empty message list and the
  // recorded restart tell them apart.
  EXPECT_FALSE(a->Executar());  // the program ends to start the new one
  EXPECT_TRUE(mensagens.empty());
  EXPECT_EQ(Ler(exe), "versao 2");
  EXPECT_EQ(Ler(pasta / "CentralFrota.old"), "versao 1");
  EXPECT_FALSE(fs::exists(pasta / "CentralFrota.new"));
  // A file created through a stream has no execute bit, so the updater has to set it on the new
  // program.
  EXPECT_TRUE((fs::status(exe).permissions() & fs::perms::owner_exec) != fs::perms::none);
  ASSERT_TRUE(reexecutado);
  EXPECT_EQ(*reexecutado, exe);
}

TEST_F(Atualizacao, TraducaoAusenteVemSemPerguntar) {
  opcoes.Idiomas = {"es"};
  Publicar("traducao_es.zip", Zip({{"CentralFrota.mo", "MO"}}));
  ASSERT_TRUE(Novo()->Executar());
  EXPECT_EQ(Ler(pasta / "locale" / "es" / "LC_MESSAGES" / "CentralFrota.mo"), "MO");
  // With no translation on disk the file is fetched without the availability query; once it
  // exists, the second run asks exactly once.
  EXPECT_EQ(std::count(nomes.perguntas.begin(), nomes.perguntas.end(), "traducao_es.zip"), 0);
  // Present: now the service is asked, and nothing comes when it is the same.
  ASSERT_TRUE(Novo()->Executar());
  EXPECT_EQ(std::count(nomes.perguntas.begin(), nomes.perguntas.end(), "traducao_es.zip"), 1);
}

}  // namespace

namespace {

// An empty result means the record has no entry for the name, which differs from a recorded
// version 0.
std::optional<long long> VersaoRegistrada(const fs::path& arquivo, const std::string& nome) {
  const auto v = plataforma::config::ArquivoIni(arquivo).Valor("Versoes", nome);
  if (!v) return std::nullopt;
  return std::stoll(*v);
}

TEST_F(Atualizacao, VersaoAnteriorAInstaladaRecusadaComRegistro) {
  const std::string antigo = "Atualização recusada: imagens.zip versão 4 é anterior à instalada (5)";
  const std::string semVersao = "Atualização recusada: imagens.zip versão 0 é anterior à instalada (5)";
  const std::string invalida = "Assinatura inválida ou ausente de imagens.zip";
  const std::string exeAntigo = "Atualização recusada: CentralFrota versão 1 é anterior à instalada (2)";
  const struct {
    const char* caso;
    std::string arquivo;
    std::optional<long long> instalada;  // in the record before the start
    std::function<std::string(const Chaves&, const std::string& nome, const std::string& conteudo)> assinatura;
    bool aceita;
    std::optional<long long> registrada;  // in the record afterwards
    std::string registro;                 // the refusal's log line
  } casos[] = {
      {"anterior recusada", "imagens.zip", 5, [](auto& c, auto& n, auto& m) { return c.AssinarVersao(n, 4, m); }, false,
       5, antigo},
      {"igual instalada", "imagens.zip", 5, [](auto& c, auto& n, auto& m) { return c.AssinarVersao(n, 5, m); }, true, 5,
       ""},
      {"mais nova instalada e registrada", "imagens.zip", 5,
       [](auto& c, auto& n, auto& m) { return c.AssinarVersao(n, 6, m); }, true, 6, ""},
      {"primeira versionada registrada", "imagens.zip", std::nullopt,
       [](auto& c, auto& n, auto& m) { return c.AssinarVersao(n, 3, m); }, true, 3, ""},
      {"formato antigo sem registro aceito como hoje", "imagens.zip", std::nullopt,
       [](auto& c, auto&, auto& m) { return c.Assinar(m); }, true, std::nullopt, ""},
      {"formato antigo depois de versionada", "imagens.zip", 5, [](auto& c, auto&, auto& m) { return c.Assinar(m); },
       false, 5, semVersao},
      {"versão adulterada", "imagens.zip", 5,
       [](auto& c, auto& n, auto& m) {
         auto s = c.AssinarVersao(n, 4, m);
         // Replaces the 8 characters "versao 4" with "versao 6" while the signed message still
         // says 4, so the case ends as an invalid signature and not as an older version.
         return s.replace(0, 8, "versao 6");
       },
       false, 5, invalida},
      {"assinatura de outro arquivo", "imagens.zip", 5,
       [](auto& c, auto&, auto& m) { return c.AssinarVersao("veiculos.zip", 6, m); }, false, 5, invalida},
      {"número com zero à esquerda", "imagens.zip", 5,
       [](auto& c, auto& n, auto& m) {
         auto s = c.AssinarVersao(n, 6, m);
         // Position 7 is just after "versao ", giving "versao 06". The number is still 6, newer
         // than 5, yet this spelling must be refused.
         return s.insert(7, "0");
       },
       false, 5, invalida},
      {"executável anterior recusado", "CentralFrota", 2,
       [](auto& c, auto& n, auto& m) { return c.AssinarVersao(n, 1, m); }, false, 2, exeAntigo},
      {"executável mais novo registrado", "CentralFrota", 2,
       [](auto& c, auto& n, auto& m) { return c.AssinarVersao(n, 3, m); }, true, 3, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    SetUp();
    nomes.arquivos.clear();
    mensagens.clear();
    registros.clear();
    reexecutado.reset();
    // Cases without an installed version start with no record file at all, since SetUp has just
    // emptied the folder.
    if (c.instalada) {
      plataforma::config::ArquivoIni ini(opcoes.ArquivoVersoes);
      ini.GravarInteiro("Versoes", c.arquivo, *c.instalada);
      ini.Salvar();
    }
    const bool executavel = c.arquivo == "CentralFrota";
    // "versao 2" here is only content that differs from the installed "versao 1"; the version
    // compared is the one in the signature.
    const std::string conteudo = executavel ? "versao 2" : Zip({{"a.png", "A"}});
    nomes.arquivos[c.arquivo] = conteudo;
    nomes.arquivos[c.arquivo + ".sig"] = c.assinatura(chaves, c.arquivo, conteudo);
    // Taken after the record is saved, so a refusal must leave the record file unchanged byte for
    // byte.
    const auto antes = Arvore();
    auto a = Novo();
    const bool ok = a->Executar();
    if (c.aceita) {
      EXPECT_TRUE(mensagens.empty());
      EXPECT_EQ(Ler(pasta / c.arquivo), conteudo);
      if (executavel)
        EXPECT_TRUE(reexecutado);
      else {
        EXPECT_TRUE(ok);
        EXPECT_EQ(Ler(pasta / "imagens" / "a.png"), "A");
      }
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(mensagens,
                std::vector<std::string>{"ERRO DE ATUALIZAÇÃO: Não foi possível atualizar o Client! Tente novamente."});
      EXPECT_EQ(Arvore(), antes);
      EXPECT_FALSE(reexecutado);
      EXPECT_NE(std::find(registros.begin(), registros.end(), c.registro), registros.end()) << c.registro;
    }
    // Checked for both outcomes: a refusal keeps the old number, an accepted versioned file stores
    // its own, and an accepted signature without a version adds no entry.
    EXPECT_EQ(VersaoRegistrada(opcoes.ArquivoVersoes, c.arquivo), c.registrada);
  }
}

}  // namespace
