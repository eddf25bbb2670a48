#pragma once
// ServidorNomes: the small session-less name service the desktop client and the watchdog call.
// It answers the servers of its settings (by network) and serves the client's update files of
// one folder, in pieces, each file only when its Ed25519 signature (<name>.sig, made by
// scripts/assinar_atualizacao.sh, which may carry the file's version) lies beside it; the ".sig"
// files are served too, as they are: the client checks them.
//
// Settings: ServidorNomes.dat in the program's folder
//   [Servidor] Endereco (127.0.0.1), Porta (10100), Certificado and ChavePrivada (the PEM files
//              it serves TLS with, a relative path the program folder's), SemTLS (F; T: plain
//              TCP, for clients set the same way only)
//   [Atualizacao] Pasta (Atualizacoes, under the program's folder), TamanhoPedaco (bytes, 65536)
//   [Servidores] Total (n), Nome_i, Rede_i, IP_i, Porta_i for i = 0..n-1
//                (default one entry: ServidorDB, Local, 127.0.0.1, 10103)
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "contrato/ServidorNomes_Intf_Remoto.h"
#include "plataforma/remoto/tls.h"

namespace supervisao {

struct TServidorListado {
  std::string Nome, Rede, IP;
  int32_t Porta = 0;
};

struct TConfigServidorNomes {
  std::string Endereco = "127.0.0.1";
  uint16_t Porta = 10100;
  std::filesystem::path PastaAtualizacao;
  int32_t TamanhoPedaco = 65536;
  std::vector<TServidorListado> Servidores;
  std::optional<remoto::TlsServidor> Tls;  // none: SemTLS=T
};
// Reads the settings (missing defaults written back).
TConfigServidorNomes LerConfigServidorNomes(const std::filesystem::path& arquivoDat,
                                            const std::filesystem::path& pasta);

// A file name from a client stays in the update folder: no separators, no "..", no leading ".".
bool NomeArquivoAtualizacaoValido(const std::string& nome);
// MD5 of a file as 32 upper-case hexadecimal characters; empty when unreadable.
std::string Md5Arquivo(const std::filesystem::path& arquivo);

class TServidorNomes : public ServidorNomes_Intf::TServidorNomes_Base {
public:
  explicit TServidorNomes(const TConfigServidorNomes& config) : fConfig(config) {}
  std::unique_ptr<ServidorNomes_Intf::ArrayServidor> GetServidoresDisponiveis() override;
  std::unique_ptr<ServidorNomes_Intf::ArrayServidor> GetServidoresDisponiveisPorRede(const std::string& Rede) override;
  bool GetTamanhoAtualizacaoDisponivel(const std::string& Arquivo, const std::string& ChaveMD5) override;
  void GetAtualizacaoDisponivel(const std::string& NomeArquivo, int32_t SequenciaArquivo,
                                std::optional<std::string>& ArquivoBinario, int64_t& TamanhoArquivo) override;

private:
  // The file of that name in the update folder when it may be served.
  std::optional<std::filesystem::path> ArquivoServido(const std::string& nome) const;
  const TConfigServidorNomes& fConfig;
};

}  // namespace supervisao
