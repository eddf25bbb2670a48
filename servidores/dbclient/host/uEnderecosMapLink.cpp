#include "servidores/dbclient/host/uEnderecosMapLink.h"

#include <fmt/format.h>

#include "componentes/norvale/NorvaleLogger.h"

namespace dbclient {

using ServidorDataBase_Intf::TEndereco;

namespace {
// The fixed user and company fields of these requests (they have no session behind them).
const char* const kUsuarioObjeto = "ReqMapLink";
const char* const kUsuarioGoogle = "NullSession";
}  // namespace

TProcessarRequisicaoMapLink::TProcessarRequisicaoMapLink(TOpcoesEnderecos opcoes) : fOpcoes(std::move(opcoes)) {}

void TProcessarRequisicaoMapLink::Logar(TNorvaleLogger* log, const std::string& texto) {
  if (log) log->Adicionar(texto, false, {}, stDebug);
}

void TProcessarRequisicaoMapLink::PreencherEndereco(const std::string& resposta, TEndereco& e) {
  std::string t;
  for (char c : resposta)
    if (c != '}' && c != '"') t += c;
  std::string* campos[] = {&e.Endereco, &e.Numero, &e.Cep, &e.Cidade, &e.Estado, &e.Bairro};
  size_t inicio = 0;
  for (size_t k = 0; k < std::size(campos); ++k) {
    if (inicio > t.size()) break;  // fewer pieces than fields: the rest stay empty
    const size_t fim = std::min(t.find(',', inicio), t.size());
    const std::string peca = t.substr(inicio, fim - inicio);
    inicio = fim + 1;
    const size_t a = peca.find(':');
    if (a == std::string::npos) continue;
    const size_t b = peca.find(':', a + 1);
    *campos[k] = peca.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
  }
}

std::unique_ptr<TEndereco> TProcessarRequisicaoMapLink::BuscarEnderecoObjeto(double lat, double lon) {
  auto e = std::make_unique<TEndereco>();
  if (fOpcoes.LogRoterizacao) fOpcoes.LogRoterizacao->InicioProcedimento("BuscarEnderecoObjeto", false, true, stDebug);
  if (!fOpcoes.Ativo) {
    if (fOpcoes.Log)
      fOpcoes.Log->Adicionar("TProcessarRequisicaoMapLink.BuscarEnderecoObjeto não executado!!", false, {}, stDebug);
    if (fOpcoes.LogRoterizacao) fOpcoes.LogRoterizacao->TerminoProcedimento(false, stDebug);
    return e;
  }
  TClienteGateway g(fOpcoes.Gateway);
  try {
    Logar(fOpcoes.LogRoterizacao, fmt::format("Conectando em {}:{}", fOpcoes.Gateway.Host, fOpcoes.Gateway.Porta));
    g.Conectar();
    const std::string payload = TClienteGateway::Numero(lat) + "," + TClienteGateway::Numero(lon);
    Logar(fOpcoes.LogRoterizacao, payload);
    const std::string usuario = TClienteGateway::Campo16(kUsuarioObjeto);
    Logar(fOpcoes.LogRoterizacao, fmt::format("Enviado mensagem Usuário[{}] Empresa[{}]", usuario, usuario));
    g.Enviar("End", usuario, usuario, payload);
    Logar(fOpcoes.LogRoterizacao, "Aguardando Resposta");
    // The prefix is read with the text: "Gerando Resposta" marks the parse.
    const std::string resposta = g.LerResposta(3);
    Logar(fOpcoes.LogRoterizacao, "Gerando Resposta");
    PreencherEndereco(resposta, *e);
  } catch (const std::exception& x) {
    for (auto* l : {fOpcoes.Log, fOpcoes.LogRoterizacao})
      if (l) l->AdicionarErroCritico(&x, "TProcessarRequisicaoMapLink.BuscarEnderecoObjeto", false);
  }
  g.Fechar();
  if (fOpcoes.LogRoterizacao) fOpcoes.LogRoterizacao->TerminoProcedimento(false, stDebug);
  return e;
}

std::string TProcessarRequisicaoMapLink::BuscarEnderecoGoogle(bool rua, double lat, double lon) {
  if (!fOpcoes.Ativo) {
    if (fOpcoes.Log)
      fOpcoes.Log->Adicionar("TProcessarRequisicaoMapLink.BuscarEnderecoGoogle não executado!!", false, {}, stDebug);
    return {};
  }
  try {
    const std::string payload = TClienteGateway::Numero(lat) + "," + TClienteGateway::Numero(lon) + (rua ? ",T" : ",F");
    const std::string usuario = TClienteGateway::Campo16(kUsuarioGoogle);
    TClienteGateway g(fOpcoes.Gateway);
    return g.Requisitar("Goo", usuario, usuario, payload, 3);
  } catch (const std::exception& x) {
    if (fOpcoes.Log) fOpcoes.Log->AdicionarErroCritico(&x, "TProcessarRequisicaoMapLink.BuscarEnderecoGoogle", false);
    return std::string("E:") + x.what() + ".";
  }
}

}  // namespace dbclient
