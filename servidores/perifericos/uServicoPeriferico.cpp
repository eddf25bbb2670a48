/*
 * Builds the test page's commands as raw keypad bytes and files them with the store as pending
 * commands. Pendencia is the one way out for those: it turns the bytes into UTF-8 characters, so
 * the functions above it assemble plain Windows-1252 bytes and must not convert them again. The
 * configuration-group and driver-list requests bypass it and ask the store directly.
 */
#include "servidores/perifericos/uServicoPeriferico.h"

#include <fstream>
#include <iterator>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/texto.h"
#include "servidores/avl/GPSUtils.h"
#include "servidores/avl/uFuncoesDBD.h"
#include "servidores/perifericos/uFuncoesDBD_Macro.h"

namespace perifericos {

namespace {
void Pendencia(TCanalComunicacao& c, const std::string& ns, const std::string& disp, const std::string& comando,
               const std::string& bytes) {
  uFuncoesDBD::InserirPendencia(c, ns, disp, "10", comando, plataforma::Cp1252ParaUtf8(bytes));
}
// Big-endian word of the low 16 bits: 1000 gives 0x03 0xE8.
std::string W(long long v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }
}  // namespace

void EnviarComandoSemP(TCanalComunicacao& c, const std::string& ns, const std::string& disp, const std::string& hex) {
  // Both checks come before anything is sent, and blanks count as empty since the texts are
  // trimmed first.
  if (plataforma::Aparar(ns).empty() || plataforma::Aparar(hex).empty())
    throw EExternalException("Favor preencher corretamente os campos");
  Pendencia(c, plataforma::Aparar(ns), disp, "", "p" + HexParaBytes(plataforma::Aparar(hex)));
}

void EnviarMensagem(TCanalComunicacao& c, const std::string& ns, const std::string& mensagem) {
  Pendencia(c, ns, "10", "", "p00\r" + plataforma::Utf8ParaCp1252(mensagem) + "\r");
}

void EnviarAviso(TCanalComunicacao& c, const std::string& ns, const std::string& mensagem) {
  std::string m = plataforma::Utf8ParaCp1252(mensagem);
  // The cut follows the conversion, so it counts the bytes that are sent and not those of the
  // UTF-8 text: 300 bytes become 255, and the length byte says 0xFF.
  if (m.size() > 255) m.resize(255);  // its length travels in one byte
  Pendencia(c, ns, "10", "", std::string("p\x01") + static_cast<char>(m.size()) + m);
}

bool EnviarRegiao(TCanalComunicacao& c, const std::string& ns, const std::filesystem::path& arquivo, int regiao,
                  const std::string& offset) {
  std::error_code ec;
  // The error_code overload makes a path that cannot be examined return false instead of raising.
  if (!std::filesystem::is_regular_file(arquivo, ec)) return false;
  std::ifstream f(arquivo, std::ios::binary);
  const std::string dados((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  long long off = 0;
  const bool temOffset = plataforma::LerInteiro(plataforma::Aparar(offset), off);
  std::string p = std::string("p\x07") + static_cast<char>(regiao & 0xFF);
  // Without a numeric offset the two bytes are left out altogether, not sent as zero, so the
  // length word moves up to follow the region byte.
  if (temOffset) p += W(off);
  p += W(static_cast<long long>(dados.size())) + dados;
  Pendencia(c, ns, "10", "PRG", p);
  // Repeats the length of the file in a second command, filed after the one with the data; the
  // order of the two calls is the order in which the store receives them.
  Pendencia(c, ns, "10", "", std::string("p\x09") + W(static_cast<long long>(dados.size())));
  return true;
}

void EnviarListaCG(TCanalComunicacao& c) { uFuncoesDBD_Macro::EnviarListaCGTeclado(c); }

void EnviarCGDispositivo(TCanalComunicacao& c, const std::string& ns) {
  uFuncoesDBD_Macro::MacrosVerificarCRCCG(c, plataforma::Aparar(ns), "10", "10", -1, 0);
}

void EnviarListaMotoristas(TCanalComunicacao& c, const std::string& ns) {
  // The cast gives the Variant a 32-bit integer, the type MifareVerificarListaMotoristas sends for
  // the same member.
  c.SolicitarInformacao("", uFuncoesDBD_Macro::kDBDispositivos, "MifareVerificarListaMotoristas",
                        {"NumeroSerie", "Lote"}, {ns, static_cast<int32_t>(0)});
}

}  // namespace perifericos
