#include "cliente/cadastros/clientes/uImportacaoClientes.h"

#include <exception>

#include "cliente/comum/uRegrasClientes.h"

namespace cliente {

using tabelas::EstadoTabela;
using tabelas::Valor;

namespace {

std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }

}  // namespace

TImportadorClientes::TImportadorClientes(tabelas::Tabela& clientes, tabelas::Tabela& localizacoes, int64_t empresa)
    : clientes_(clientes), localizacoes_(localizacoes), empresa_(empresa) {
  // The first row of a key answers, as a lookup from the top would.
  for (clientes_.Primeiro(); !clientes_.Eof(); clientes_.Proximo())
    porChave_.try_emplace(Texto(clientes_.ValorCampo("CHAVEESTRANGEIRA")), clientes_.MarcadorAtual());
  for (localizacoes_.Primeiro(); !localizacoes_.Eof(); localizacoes_.Proximo()) {
    // The server answers only the company's live locations; the check stays for a table opened
    // otherwise.
    if (localizacoes_.ValorCampo("CODIGOEMPRESA").Nulo() ||
        localizacoes_.ValorCampo("CODIGOEMPRESA").ComoInteiro() != empresa_ ||
        Texto(localizacoes_.ValorCampo("APAGADO")) == "T")
      continue;
    localPorCodigo_.try_emplace(Texto(localizacoes_.ValorCampo("CODIGOSISTEMA")), localizacoes_.MarcadorAtual());
  }
}

void TImportadorClientes::Recusar(int numero, std::string motivo) { recusadas_.push_back({numero, std::move(motivo)}); }

bool TImportadorClientes::Importar(std::string_view bytes, int numero) {
  const auto leitura = LerLinhaImportacao(bytes);
  if (!leitura.Linha) {
    Recusar(numero, leitura.Motivo);
    return false;
  }
  const auto& l = *leitura.Linha;
  try {
    auto achado = porChave_.find(l.ChaveEstrangeira);
    if (achado != porChave_.end() && clientes_.IrParaMarcador(achado->second)) {
      clientes_.Editar();
    } else {
      clientes_.Acrescentar();
      achado = porChave_.end();
      // A new customer is live; its code is the server's at the apply.
      clientes_.DefinirValor("CODIGO", static_cast<long long>(clientes_.ProximaChaveTemporaria()));
      clientes_.DefinirValor("APAGADO", "F");
    }
    clientes_.DefinirValor("TIPO_CADASTRO", l.TipoCadastro);
    clientes_.DefinirValor("CHAVEESTRANGEIRA", l.ChaveEstrangeira);
    clientes_.DefinirValor("DESCRICAO", l.Descricao);
    clientes_.DefinirValor("ENDERECO", l.Endereco);
    clientes_.DefinirValor("NUMERO", l.Numero);
    clientes_.DefinirValor("BAIRRO", l.Bairro);
    clientes_.DefinirValor("CEP", l.Cep);
    clientes_.DefinirValor("CONTATO", l.Contato);
    clientes_.DefinirValor("CIDADE", l.Cidade);
    clientes_.DefinirValor("UF", l.Uf);
    clientes_.DefinirValor("CODIGOEMPRESA", static_cast<long long>(empresa_));
    clientes_.DefinirValor("TIPO_PESSOA", "J");
    clientes_.Gravar();
    if (achado == porChave_.end()) porChave_[l.ChaveEstrangeira] = clientes_.MarcadorAtual();
  } catch (const std::exception& e) {
    if (clientes_.Estado() == EstadoTabela::Edicao || clientes_.Estado() == EstadoTabela::Insercao)
      clientes_.Cancelar();
    Recusar(numero, e.what());
    return false;
  }
  ++importadas_;
  try {
    auto local = localPorCodigo_.find(l.ChaveEstrangeira);
    if (local != localPorCodigo_.end() && localizacoes_.IrParaMarcador(local->second)) {
      localizacoes_.Editar();
      localizacoes_.DefinirValor("DESCRICAO", l.Descricao);
      localizacoes_.Gravar();
      localizacoesAlteradas_ = true;
    }
  } catch (const std::exception& e) {
    if (localizacoes_.Estado() == EstadoTabela::Edicao) localizacoes_.Cancelar();
    Recusar(numero, std::string("localização: ") + e.what());
  }
  return true;
}

void TImportadorClientes::Aplicar() {
  clientes_.AplicarAtualizacoes();
  if (localizacoesAlteradas_) localizacoes_.AplicarAtualizacoes();
}

}  // namespace cliente
