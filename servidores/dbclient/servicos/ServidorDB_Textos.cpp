// TServidorDB: the information texts of a reference point, a customer and a sector, the emptying
// of the macro-answer tables and the release of a device's vehicle links.
#include <fmt/format.h>

#include <stdexcept>
#include <string>

#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/ServidorDB_Impl.h"
#include "servidores/dbclient/servicos/uComandosClientes.h"
#include "servidores/dbclient/servicos/uComandosServicos.h"

namespace dbclient {

using plataforma::bd::TComando;
namespace sqc = sql::clientes;

namespace {

// The value with the characters that mean something in markup written as entities: the texts
// are shown as HTML, and a description must never become markup.
std::string EscaparHtml(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (char ch : s) {
    switch (ch) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      case '\'': r += "&#39;"; break;
      default: r += ch;
    }
  }
  return r;
}

std::string Texto(const TComando& q, const char* campo) {
  const int i = q.IndiceCampo(campo);
  if (i < 0) return {};
  const auto c = q.Campo(static_cast<unsigned>(i));
  return c.IsNull() ? std::string() : c.AsString();
}

void Linha(std::string& r, const char* rotulo, const std::string& valor) {
  r += rotulo;
  r += EscaparHtml(valor);
  r += "</b><br/>";
}

}  // namespace

std::string TServidorDB::InfoPonto(const char* nome, const char* sql, const char* titulo, int32_t Codigo) {
  ExigirSessao();
  std::string r;
  TConexaoServico c(fDM);
  try {
    TComando q(c.Transacao(), sql);
    q.SetInteger("CODIGO", Codigo);
    // Only the session company's customers and references have a balloon.
    q.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
    q.Executar();
    if (q.Proximo()) {
      r = titulo;
      const auto chave = Texto(q, "CHAVEESTRANGEIRA");
      if (!chave.empty()) Linha(r, "Identificação: <b>", chave);
      Linha(r, "Descrição: <b>", Texto(q, "DESCRICAO"));
      Linha(r, "Tipo: <b>", Texto(q, "TIPO"));
      if (auto v = Texto(q, "CONTATO"); !v.empty()) Linha(r, "Contato: <b>", v);
      if (auto v = Texto(q, "CONTATO_FONE"); !v.empty()) Linha(r, "Telefone: <b>", v);
      if (auto v = Texto(q, "ENDERECO"); !v.empty()) {
        if (auto n = Texto(q, "NUMERO"); !n.empty()) v += ", " + n;
        if (auto k = Texto(q, "COMPLEMENTO"); !k.empty()) v += " - " + k;
        Linha(r, "Endereço: <b>", v);
      }
      if (auto v = Texto(q, "BAIRRO"); !v.empty()) Linha(r, "Bairro: <b>", v);
      if (auto v = Texto(q, "CIDADE"); !v.empty()) {
        if (auto uf = Texto(q, "UF"); !uf.empty()) v += " - " + uf;
        Linha(r, "Cidade: <b>", v);
      }
      if (auto v = Texto(q, "OBSERVACAO"); !v.empty()) Linha(r, "Obs.: <b>", v);
    }
    q.Fechar();
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, nome, false);
    c.Falhou(e);
  }
  return r;
}

std::string TServidorDB::GetInfoReferencia(int32_t Codigo) {
  return InfoPonto("TServidorDB.GetInfoReferencia.", sqc::RastreamentoVeiculo_GetInfoReferencia,
                   "<b>Referência</b><br/><br/>", Codigo);
}

std::string TServidorDB::GetInfoCliente(int32_t Codigo) {
  return InfoPonto("TServidorDB.GetInfoCliente.", sqc::RastreamentoVeiculo_GetInfoCliente, "<b>Cliente</b><br/><br/>",
                   Codigo);
}

std::string TServidorDB::GetInfoSetor(int32_t Codigo, int32_t CodigoOperacao) {
  ExigirSessao();
  std::string r;
  TConexaoServico c(fDM);
  try {
    if (!OperacaoDaEmpresa(c.Transacao(), "GetInfoSetor", CodigoOperacao)) {
      c.Desfazer();
      return r;
    }
    TComando q(c.Transacao(), sqc::RastreamentoVeiculo_GetInfoSetor);
    q.SetInteger("CODIGO", Codigo);
    q.SetInteger("CODIGOOPERACAO", CodigoOperacao);
    q.Executar();
    if (q.Proximo()) {
      r = "<b>Setor " + EscaparHtml(Texto(q, "DESCRICAO")) + "</b><br/><br/>";
      if (auto v = Texto(q, "APELIDO"); !v.empty()) Linha(r, "Apelido: <b>", v);
      if (auto v = Texto(q, "CHAVE_ESTRANGEIRA"); !v.empty()) Linha(r, "Identificação: <b>", v);
      Linha(r, "Tipo: <b>", Texto(q, "TIPO"));
      Linha(r, "Macro Setor: <b>", Texto(q, "MACROSETOR"));
      Linha(r, "Frequência: <b>", Texto(q, "FREQUENCIA"));
    }
    q.Fechar();
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "TServidorDB.GetInfoSetor.", false);
    c.Falhou(e);
  }
  return r;
}

bool TServidorDB::Administrador() const { return LerSessaoInteiro("NIVELACESSO", -1) == 0; }

void TServidorDB::DeletarMacros() {
  ExigirSessao();
  // It empties the macro answers of every company: administration only.
  if (!Administrador()) {
    fDM.Log().Adicionar(
        fmt::format("DeletarMacros: usuário [{}] sem direito de administrador", LerSessaoInteiro("CODIGOUSUARIO", 0)),
        false, {}, stError);
    throw Exception("DeletarMacros: acesso negado");
  }
  TConexaoServico c(fDM);
  try {
    for (const char* sql : sqc::Macros_Teste_Delete) {
      TComando cmd(c.Transacao(), sql);
      cmd.Executar();
    }
    c.Commit();
  } catch (const std::exception& e) {
    // The error reaches the caller; the transaction is never left open.
    fDM.Log().AdicionarErroCritico(&e, "DeletarMacros", false);
    c.Falhou(e);
    throw;
  }
}

void TServidorDB::DeletaDispositivosLotes(int32_t CodigoDispositivos) {
  ExigirSessao();
  if (!RegistroDaEmpresa("DeletaDispositivosLotes", sql::servicos::Lotes_DispositivoDaEmpresa, CodigoDispositivos))
    return;
  ExecutarComando("DeletaDispositivosLotes", sqc::Lostes_VeiculosDispositivos_Delete, "CODIGODISPOSITIVO",
                  CodigoDispositivos);
}

}  // namespace dbclient
