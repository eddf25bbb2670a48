#pragma once
// The binary forms in which tables, open requests, deltas and apply answers cross the remote
// calls (as Binary values). FORMATO.md describes them byte by byte; the application server's
// table service follows the same description.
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

}  // namespace tabelas
