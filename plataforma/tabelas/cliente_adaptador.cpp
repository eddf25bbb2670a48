/*
 * Turns each data operation of an adapter into one remote call: the arguments are encoded, sent
 * through Chamar under the adapter's library and service, and the reply is decoded into packets,
 * names or a count. Chamar is the single way to the channel, so the text of the last failure is
 * kept up to date there, under a mutex shared with UltimoErro(). Abrir can also report its time
 * and row count to an observer that is one for the whole process.
 */
#include "plataforma/tabelas/cliente_adaptador.h"

#include "plataforma/base/texto.h"
#include "plataforma/remoto/canal.h"
#include "plataforma/tabelas/pacote.h"

namespace tabelas {

AdaptadorRemoto::AdaptadorRemoto(remoto::Canal& canal, std::string servico, std::string biblioteca)
    : canal_(canal), servico_(std::move(servico)), biblioteca_(std::move(biblioteca)) {}

remoto::Resposta AdaptadorRemoto::Chamar(const char* operacao, remoto::EscritorValores& valores) {
  try {
    remoto::Resposta r = canal_.Chamar(biblioteca_, servico_, operacao, valores);
    // Locked once the call has returned, so a reader of UltimoErro() does not wait for the server.
    // With calls on several threads, the last one to finish decides the text.
    std::lock_guard g(m_);
    ultimoErro_.clear();
    return r;
  } catch (const std::exception& e) {
    std::lock_guard g(m_);
    ultimoErro_ = e.what();
    // Rethrows the same exception object, so the caller can still catch it by its own type.
    throw;
  }
}

std::string AdaptadorRemoto::ChamarBinario(const char* operacao, const std::string& dados) {
  remoto::EscritorValores w;
  w.Binario(dados);
  auto r = Chamar(operacao, w);
  // A reply without a binary value becomes an empty string, and that is what the decoder gets.
  return r.Leitor().Binario().value_or("");
}

std::string AdaptadorRemoto::ChamarTexto(const char* operacao, std::string_view texto, bool binario) {
  remoto::EscritorValores w;
  w.Texto(texto);
  auto r = Chamar(operacao, w);
  // The flag tells how to read the reply; the argument travels as text either way.
  return binario ? r.Leitor().Binario().value_or("") : r.Leitor().Texto();
}

namespace {
ObservadorAbertura& Observador() {
  // Built at first use, so it exists even when set during static initialisation.
  static ObservadorAbertura o;
  return o;
}
}  // namespace

void DefinirObservadorAbertura(ObservadorAbertura observador) { Observador() = std::move(observador); }

std::vector<Pacote> AdaptadorRemoto::Abrir(const PedidoAbertura& pedido) {
  if (!Observador()) return DecodificarPacotes(ChamarBinario("GetData", CodificarPedido(pedido)));
  const auto inicio = std::chrono::steady_clock::now();
  auto pacotes = DecodificarPacotes(ChamarBinario("GetData", CodificarPedido(pedido)));
  // Reached when the call succeeds: a failed one leaves by exception and is not reported. The time
  // includes encoding and decoding.
  Observador()(pedido.Tabela, std::chrono::steady_clock::now() - inicio,
               pacotes.empty() ? 0 : pacotes.front().Linhas.size());
  return pacotes;
}

std::vector<RespostaTabela> AdaptadorRemoto::Aplicar(const std::vector<Delta>& deltas) {
  return DecodificarResposta(ChamarBinario("UpdateData", CodificarDeltas(deltas)));
}

int AdaptadorRemoto::ExecutarComando(std::string_view nome, const std::vector<Parametro>& parametros) {
  remoto::EscritorValores w;
  // A command travels in the same request packet as a table, with its name in Tabela.
  w.Binario(CodificarPedido({.Tabela = std::string(nome), .Parametros = parametros}));
  auto r = Chamar("ExecuteCommand", w);
  return r.Leitor().Inteiro();
}

Pacote AdaptadorRemoto::ExecutarComandoEx(std::string_view nome, const std::vector<Parametro>& parametros) {
  auto p = DecodificarPacotes(
      ChamarBinario("ExecuteCommandEx", CodificarPedido({.Tabela = std::string(nome), .Parametros = parametros})));
  if (p.empty()) throw EDatabaseError("ExecuteCommandEx[" + std::string(nome) + "]: the server answered no table");
  // The first table is the answer; the move spares a copy of its rows.
  return std::move(p.front());
}

std::vector<std::string> AdaptadorRemoto::Esquema(std::string_view prefixo) {
  std::vector<std::string> r;
  // Empty pieces are dropped, such as one after a closing line break.
  for (const std::string& linha : plataforma::Dividir(ChamarTexto("GetSchema", prefixo, false), '\n'))
    if (!linha.empty()) r.push_back(linha);
  return r;
}

namespace {
std::string Juntar(const std::vector<std::string>& nomes) {
  std::string r;
  // {"A", "B"} gives "A,B"; an empty list gives "".
  for (const auto& n : nomes) r += (r.empty() ? "" : ",") + n;
  return r;
}
}  // namespace

std::vector<Pacote> AdaptadorRemoto::EsquemaTabelas(const std::vector<std::string>& nomes) {
  return DecodificarPacotes(ChamarTexto("GetTableSchema", Juntar(nomes), true));
}

std::vector<Pacote> AdaptadorRemoto::EsquemaComandos(const std::vector<std::string>& nomes) {
  return DecodificarPacotes(ChamarTexto("GetCommandSchema", Juntar(nomes), true));
}

std::string AdaptadorRemoto::UltimoErro() const {
  std::lock_guard g(m_);
  return ultimoErro_;
}

}  // namespace tabelas
