#pragma once
// Reader and writer of the programs' INI settings files (".dat", ".con").
//
// - Section and key names compare without regard to case (accented letters included); the
//   first occurrence of a repeated section or key is the one read, as Windows reads them.
// - The file's own order is kept: sections, keys, comments (";" or "#") and blank lines come
//   back out where they were; a line that was not changed is written back byte for byte.
//   New keys go at the end of their section, new sections at the end of the file.
// - Values are trimmed, and one pair of matching quotes around a value is removed.
// - Encoding on disk: a file that starts with the UTF-8 BOM, or that is valid UTF-8 and holds
//   at least one multi-byte sequence, is read as UTF-8 and written back in the same form (BOM
//   kept). Every other file, and every new file, is Windows-1252, as the original programs wrote
//   them. In memory everything is UTF-8. Line ends: CRLF unless the file used bare LF.
// - Saving writes a temporary file beside the target and renames it over the target, so a
//   reader never sees half a file.
// An object is not locked; use one per thread or guard it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plataforma::config {

class ArquivoIni {
public:
  enum class Codificacao { Cp1252, Utf8, Utf8ComBom };

  ArquivoIni() = default;
  // Reads the file when it exists; a missing file gives an empty object bound to that name
  // (Salvar creates it). An unreadable existing file raises Exception.
  explicit ArquivoIni(std::filesystem::path arquivo);

  // Replaces the contents with the bytes of a file (encoding detected as above).
  void CarregarBytes(std::string_view bytes);
  // The contents as the file's bytes, in the file's encoding.
  std::string ParaBytes() const;

  const std::filesystem::path& Arquivo() const { return fArquivo; }
  Codificacao CodificacaoArquivo() const { return fCodificacao; }
  void DefinirCodificacao(Codificacao c) {
    fCodificacao = c;
    fModificado = true;
  }
  // Something was written since the object was read or saved.
  bool Modificado() const { return fModificado; }

  // Writes atomically to Arquivo(); raises Exception on failure.
  void Salvar();
  // Saves only when something changed; answers whether it wrote.
  bool SalvarSeModificado();

  // Reads. A missing key (or a value that does not convert) gives the default; with
  // gravarSeFaltar a missing key is added with the default (call Salvar to keep it).
  std::string LerTexto(std::string_view secao, std::string_view chave, std::string_view padrao = {},
                       bool gravarSeFaltar = false);
  // Decimal, or hexadecimal with "$" or "0x".
  long long LerInteiro(std::string_view secao, std::string_view chave, long long padrao = 0,
                       bool gravarSeFaltar = false);
  // "1"/"0" as the original wrote them; also any other integer (not 0 = true), "T"/"F",
  // "True"/"False", "S"/"N", "Sim"/"Nao"/"Não" without regard to case.
  bool LerBooleano(std::string_view secao, std::string_view chave, bool padrao = false, bool gravarSeFaltar = false);
  // Decimal point or decimal comma.
  double LerReal(std::string_view secao, std::string_view chave, double padrao = 0.0, bool gravarSeFaltar = false);
  // The raw value when present.
  std::optional<std::string> Valor(std::string_view secao, std::string_view chave) const;

  void GravarTexto(std::string_view secao, std::string_view chave, std::string_view valor);
  void GravarInteiro(std::string_view secao, std::string_view chave, long long valor);
  void GravarBooleano(std::string_view secao, std::string_view chave, bool valor);  // "1"/"0"
  void GravarReal(std::string_view secao, std::string_view chave, double valor);    // decimal point

  bool ExisteSecao(std::string_view secao) const;
  bool ExisteChave(std::string_view secao, std::string_view chave) const;
  std::vector<std::string> Secoes() const;
  std::vector<std::string> Chaves(std::string_view secao) const;
  void ApagarChave(std::string_view secao, std::string_view chave);
  void ApagarSecao(std::string_view secao);

private:
  struct Linha {
    std::string bruta;                 // the line as read (UTF-8), or empty when rebuilt from chave/valor
    std::optional<std::string> chave;  // set for "key=value" lines
    std::string valor;
  };
  struct Secao {
    std::string nome;        // empty for the lines before the first section
    bool cabecalho = false;  // has a "[name]" line
    std::string linhaCabecalho;
    std::vector<Linha> linhas;
  };

  Secao* AcharSecao(std::string_view nome);
  const Secao* AcharSecao(std::string_view nome) const;
  static Linha* AcharChave(Secao& s, std::string_view chave);
  static const Linha* AcharChave(const Secao& s, std::string_view chave);

  std::filesystem::path fArquivo;
  std::vector<Secao> fSecoes;
  Codificacao fCodificacao = Codificacao::Cp1252;
  bool fCrLf = true;
  bool fModificado = false;
};

}  // namespace plataforma::config
