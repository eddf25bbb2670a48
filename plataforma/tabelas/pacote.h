#pragma once
// The binary forms in which tables, open requests, deltas and apply answers cross the remote
// calls (as Binary values). FORMATO.md describes them byte by byte; the application server's
// table service follows the same description.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/tabelas/fonte.h"

// A packet that does not follow the format (truncated, a length past its end, an unknown type,
// bytes left over). The message says what and at which byte.
NORVALE_EXCECAO(EPacoteInvalido, EDatabaseError);

namespace tabelas {

std::string CodificarPacotes(const std::vector<Pacote>& pacotes);
std::vector<Pacote> DecodificarPacotes(std::string_view dados);

std::string CodificarPedido(const PedidoAbertura& pedido);
PedidoAbertura DecodificarPedido(std::string_view dados);

std::string CodificarDeltas(const std::vector<Delta>& deltas);
std::vector<Delta> DecodificarDeltas(std::string_view dados);

std::string CodificarResposta(const std::vector<RespostaTabela>& resposta);
std::vector<RespostaTabela> DecodificarResposta(std::string_view dados);

// A source reached through bytes: the request goes out encoded (NTPE / NTDE) and the answer comes
// back encoded (NTPA / NTRE). The calls carry the bytes to the other side (a remote call with a
// Binary argument and result); what they throw reaches the table.
class FonteBinaria : public FonteDados {
public:
  using Chamada = std::function<std::string(const std::string&)>;
  FonteBinaria(Chamada abrir, Chamada aplicar) : abrir_(std::move(abrir)), aplicar_(std::move(aplicar)) {}
  std::vector<Pacote> Abrir(const PedidoAbertura& pedido) override {
    return DecodificarPacotes(abrir_(CodificarPedido(pedido)));
  }
  std::vector<RespostaTabela> Aplicar(const std::vector<Delta>& deltas) override {
    return DecodificarResposta(aplicar_(CodificarDeltas(deltas)));
  }

private:
  Chamada abrir_, aplicar_;
};

}  // namespace tabelas
