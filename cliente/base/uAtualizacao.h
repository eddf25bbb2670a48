#pragma once
// The client's self-update at start: archives (images, vehicle icons, the keypad simulator, the
// map pages), translations and finally the executable itself, each compared by MD5 with what
// the name service offers and downloaded in pieces when it differs. Nothing downloaded is
// installed unless its Ed25519 detached signature ("<name>.sig", fetched the same way) checks
// against the public key of the settings; without a key nothing is installed. Archives are
// unpacked into a temporary folder (entries with absolute paths, ".." or links refused) that
// then replaces the target folder whole; the executable is written beside itself as ".new",
// the running file renamed ".old" and the new one put in its place, then re-executed.
//
// Anti-rollback: a signature file may start with the line "versao <n>" (a decimal integer)
// followed by the 64 signature bytes, which then sign "<name>\n<n>\n<content>"; a bare 64-byte
// signature of the content is version 0. The highest version installed of each file is kept in
// ArquivoVersoes; a file whose version is below it is refused (and logged) like a bad signature,
// an equal or higher one is installed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contrato/ServidorNomes_Intf_Remoto.h"

namespace cliente {

struct TOpcoesAtualizacao {
  std::filesystem::path Pasta;       // the program folder
  std::filesystem::path Executavel;  // the running executable (in Pasta)
  std::string ChavePublica;          // [Atualizacao] ChavePublica: 32 bytes, hexadecimal or base64
  std::string PastaPaginas = "html";
  std::vector<std::string> Idiomas{"es", "en"};
  // The installed versions ([Versoes] <file name>=<n>); empty: "VersoesAtualizacao.dat" in Pasta.
  std::filesystem::path ArquivoVersoes;
};

// A signature file read: its version (0 for the bare format) and the 64 signature bytes;
// nullopt when it is neither format.
struct TAssinaturaAtualizacao {
  int64_t Versao = 0;
  bool ComVersao = false;
  std::string Assinatura;
};
std::optional<TAssinaturaAtualizacao> LerAssinaturaAtualizacao(const std::string& arquivoSig);

class TAtualizadorCliente {
public:
  TAtualizadorCliente(ServidorNomes_Intf::IServidorNomes& nomes, TOpcoesAtualizacao opcoes);

  std::function<void(const std::string&)> Log;
  std::function<void(const std::string&)> Mensagem;  // a plain message box
  // The wait dialog: its text, and the gauge's progress text, value and maximum (KB).
  std::function<void(const std::string& texto)> Aguarde;
  std::function<void(const std::string& progresso, int64_t valor, int64_t maximo)> Progresso;
  // Starts the new executable in place of this process (by default execv with the same arguments).
  std::function<void(const std::filesystem::path&)> Reexecutar;

  // Every update in order; false once the program must end (a failure, or a new executable).
  bool Executar();
  bool EncerramentoPedido() const { return fEncerrar; }

  // The file's MD5 as 32 upper-case hexadecimal digits; empty when it cannot be read.
  static std::string CalcularMD5Arquivo(const std::filesystem::path& arquivo);
  // "A KB  de  B KB", one decimal each.
  static std::string TextoProgresso(int64_t recebidos, int64_t total);

  // Downloads a file whole with its signature and checks it; nullopt (after the error box and
  // the end request) when it is incomplete, unsigned or the signature does not check.
  std::optional<std::string> BaixarAtualizacao(const std::string& nome, const std::string& texto);
  bool AtualizarArquivo(const std::string& nome, const std::string& pasta, const std::string& texto,
                        const std::string& erro);
  bool AtualizarTraducao(const std::string& idioma);
  bool AtualizarExecutavel();

private:
  std::optional<std::string> BaixarPedacos(const std::string& nome);
  bool AssinaturaValida(const std::string& nome, const std::string& conteudo, const std::string& assinatura);
  std::filesystem::path ArquivoVersoes() const;
  int64_t VersaoInstalada(const std::string& nome) const;
  // Keeps the version of the file just verified as installed.
  void GravarVersaoInstalada(const std::string& nome);
  void ExtrairParaPasta(const std::string& zip, const std::filesystem::path& destino);
  void FalhaAtualizacao(const std::string& texto);
  void Registrar(const std::string& texto) {
    if (Log) Log(texto);
  }

  ServidorNomes_Intf::IServidorNomes& fNomes;
  TOpcoesAtualizacao fOpcoes;
  bool fEncerrar = false;
  std::optional<int64_t> fVersaoBaixada;  // of the last file BaixarAtualizacao accepted
};

}  // namespace cliente
