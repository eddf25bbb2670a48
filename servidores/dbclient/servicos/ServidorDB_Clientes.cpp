// TServidorDB: an operation's customers and references as map points and as lists, and a
// point's corrected position.
#include <fmt/format.h>

#include <memory>
#include <string>

#include "plataforma/bd/banco.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/ServidorDB_Impl.h"
#include "servidores/dbclient/servicos/uComandosClientes.h"

namespace dbclient {

using plataforma::bd::TComando;
namespace sqc = sql::clientes;
namespace sdb = ServidorDataBase_Intf;

namespace {

// Looks the column up by index first, so a column the statement does not have reads as empty text,
// just like a null one. The point and list readers can thus ask for a column without knowing which
// statement is running.
std::string Texto(const TComando& q, const char* campo) {
  const int i = q.IndiceCampo(campo);
  if (i < 0) return {};
  const auto c = q.Campo(static_cast<unsigned>(i));
  return c.IsNull() ? std::string() : c.AsString();
}
// Unlike Texto, this and Inteiro go straight to the field by name, without first checking that the
// column exists.
bool Nulo(const TComando& q, const char* campo) { return q.Campo(campo).IsNull(); }
// Null becomes 0, so a caller that must tell null from a stored 0 has to ask Nulo first, as the
// colours below do.
int32_t Inteiro(const TComando& q, const char* campo) { return Nulo(q, campo) ? 0 : q.Campo(campo).AsInteger(); }

// The map points of a customer or reference statement, in its order; points without a position
// are left out.
void PontosMapa(plataforma::bd::TTransacao& t, const char* sql, int32_t operacao, int32_t empresa, bool clientes,
                sdb::ListaPlanoViagemPCOperacao& lista) {
  // Works on the caller's transaction and neither commits nor catches: ending the transaction and
  // logging a failure are left to the calling method.
  TComando q(t, sql);
  q.SetInteger("CODIGOOPERACOES", operacao);
  q.SetInteger("CODIGOEMPRESA", empresa);
  q.Executar();
  while (q.Proximo()) {
    // Null reads as 0 here, so one missing coordinate is enough to drop the row. The test comes
    // before Add, otherwise an empty point would stay in the list.
    if (Inteiro(q, "LONGITUDE") == 0 || Inteiro(q, "LATITUDE") == 0) continue;
    auto& p = lista.Add();
    p.Codigo = Inteiro(q, "CODIGO");
    p.CodigoEmpresa = Inteiro(q, "CODIGOEMPRESA");
    p.Descricao = Texto(q, "DESCRICAO");
    p.Contato = Texto(q, "CONTATO");
    p.Telefone = Texto(q, "CONTATO_FONE");
    p.Raio = Inteiro(q, "RAIO");
    // Filled for customers only; on a reference the field is left as Add created it.
    if (clientes) p.ChaveEstrangeira = Texto(q, "CHAVEESTRANGEIRA");
    // The number brings its own comma and is left out when null. "Rua A", 10, "Centro",
    // "Campinas", "SP" gives "Rua A, 10 Centro Campinas SP". The other parts are joined with a
    // space even when empty.
    std::string end = Texto(q, "ENDERECO");
    if (!Nulo(q, "NUMERO")) end += ", " + Texto(q, "NUMERO");
    p.Endereco = end + " " + Texto(q, "BAIRRO") + " " + Texto(q, "CIDADE") + " " + Texto(q, "UF");
    // A customised row uses its own colour columns, the others those of their type. A null in the
    // chosen column leads to the fixed default, not to the other pair of columns.
    const bool proprio = Texto(q, "CUSTOMIZADO") == "T";
    const char* fonte = proprio ? "CORFONTE" : "CORFONTE_TIPO";
    const char* ponto = proprio ? "CORPONTO" : "CORPONTO_TIPO";
    p.CorFonte = Nulo(q, fonte) ? 16711680 : q.Campo(fonte).AsInteger();
    p.CorPonto = Nulo(q, ponto) ? 65535 : q.Campo(ponto).AsInteger();
    p.Tipo = Texto(q, clientes ? "TIPOCLIENTE" : "TIPOREFENCIA");
    p.Disponivel = Texto(q, "REFERENCIAVEL") == "T";
    // The stored integers go out unscaled, whereas GetCliRefPorOperacao divides them by 1000000.
    p.GetListaPontos().Latitude = Inteiro(q, "LATITUDE");
    p.GetListaPontos().Longitude = Inteiro(q, "LONGITUDE");
  }
}

}  // namespace

// Both lists are read in one transaction. A failure is logged with the step it happened in, and
// the object is still returned with whatever was filled: if the customer query fails, the
// references already read stay in it.
std::unique_ptr<sdb::EntidadesPlano> TServidorDB::ListaEntidadesOperacao(int32_t CodigoOperacao) {
  ExigirSessao();
  auto r = std::make_unique<sdb::EntidadesPlano>();
  std::string passo = "LerCodigoEmpresaSessao";
  TConexaoServico c(fDM);
  try {
    // The company comes from the session and not from the request, so a caller cannot name another
    // one.
    const int32_t empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
    passo = "CriarQryReferencias";
    PontosMapa(c.Transacao(), sqc::RastreamentoGeral_ReferenciasOperacoes, CodigoOperacao, empresa, false,
               r->GetListaReferencias());
    passo = "CriarQryClientes";
    PontosMapa(c.Transacao(), sqc::RastreamentoGeral_ClientesOperacoes, CodigoOperacao, empresa, true,
               r->GetListaClientes());
    passo = "FecharQrys";
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "ListaEntidadesOperacao » " + passo, false);
    c.Falhou(e);
  }
  return r;
}

// Shared body of the two methods below. The clientes flag must fit the statement, because
// PontosMapa uses it to choose between TIPOCLIENTE and TIPOREFENCIA and to decide whether the
// foreign key is read.
std::unique_ptr<sdb::ListaPlanoViagemPCOperacao> TServidorDB::PontosOperacao(const char* nome, const char* sql,
                                                                             bool clientes, int32_t CodigoOperacao) {
  ExigirSessao();
  auto r = std::make_unique<sdb::ListaPlanoViagemPCOperacao>();
  TConexaoServico c(fDM);
  try {
    PontosMapa(c.Transacao(), sql, CodigoOperacao, LerSessaoInteiro("CODIGOEMPRESA", -1), clientes, *r);
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, std::string(nome) + " » CorrerQry", false);
    c.Falhou(e);
  }
  // After a failure this is the list as far as it was filled, possibly empty, but not null.
  return r;
}

std::unique_ptr<sdb::ListaPlanoViagemPCOperacao> TServidorDB::GetClientesOperacao(int32_t CodigoOperacao) {
  return PontosOperacao("GetClientesOperacao", sqc::RastreamentoGeral_ClientesOperacoes, true, CodigoOperacao);
}

std::unique_ptr<sdb::ListaPlanoViagemPCOperacao> TServidorDB::GetReferenciasOperacao(int32_t CodigoOperacao) {
  return PontosOperacao("GetReferenciasOperacao", sqc::RastreamentoGeral_ReferenciasOperacoes, false, CodigoOperacao);
}

void TServidorDB::AtualizarPosicionamento(int32_t Codigo, const std::string& Tipo, int32_t Longitude,
                                          int32_t Latitude) {
  ExigirSessao();
  // A Tipo other than "C" or "R" leaves sql null; the method then commits an empty transaction and
  // changes nothing.
  const char* sql = Tipo == "C"   ? sqc::Rastreamento_AtualizarPosicionamentoCliente
                    : Tipo == "R" ? sqc::Rastreamento_AtualizarPosicionamentoReferencia
                                  : nullptr;
  TConexaoServico c(fDM);
  try {
    if (sql) {
      TComando cmd(c.Transacao(), sql);
      cmd.SetInteger("CODIGO", Codigo);
      cmd.SetInteger("LATITUDE", Latitude);
      cmd.SetInteger("LONGITUDE", Longitude);
      cmd.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
      // Compares pointers, not texts: sql was taken from this very constant above. Only the
      // customer statement gets the AGORA parameter.
      if (sql == sqc::Rastreamento_AtualizarPosicionamentoCliente) cmd.SetDateTime("AGORA", fDM.Agora());
      cmd.Executar();
    }
    c.Commit();
  } catch (const std::exception& e) {
    // The method returns nothing, so a failed update is visible in the log alone.
    fDM.Log().AdicionarErroCritico(&e, fmt::format("Erro ao atualizar Posicionamento [{} : {}]", Codigo, Tipo), false);
    c.Falhou(e);
  }
}

std::unique_ptr<sdb::TCliRefLista> TServidorDB::GetCliRefPorOperacao(int32_t CodigoOperacao) {
  ExigirSessao();
  auto r = std::make_unique<sdb::TCliRefLista>();
  // What differs between the two passes: the name used for logging, the statement, and which list
  // of the result is filled.
  struct Parte {
    const char *nome, *sql;
    bool clientes;
  };
  for (const Parte p : {Parte{"GetClientesPorOperacao", sqc::RastreamentoGeral_ClientesPorOperacao, true},
                        Parte{"GetReferenciasPorOperacao", sqc::RastreamentoGeral_ReferenciasPorOperacao, false}}) {
    fDM.Log().InicioProcedimento(fmt::format("{}({})", p.nome, CodigoOperacao), false);
    // Each pass has its own connection and transaction, so an error while reading customers does
    // not stop the references from being read.
    TConexaoServico c(fDM);
    try {
      auto& t = c.Transacao();
      // The statements know the operation only: another company's operation reads nothing.
      if (!OperacaoDaEmpresa(t, p.nome, CodigoOperacao)) {
        // This early exit has to end the transaction and close the log entry itself, since
        // continue skips both of the usual places.
        c.Desfazer();
        fDM.Log().TerminoProcedimento(false);
        continue;
      }
      std::string modo;
      {
        TComando m(t, sqc::RastreamentoGeral_ModoVisualizacaoOperacao);
        m.SetInteger("CODIGOOPERACAO", CodigoOperacao);
        m.Executar();
        // Without a row modo stays empty, which selects the plain description further down.
        if (m.Proximo()) modo = Texto(m, "MODO_VISUALIZACAO_CLIENTES");
      }
      TComando q(t, p.sql);
      q.SetInteger("CODIGOOPERACAO", CodigoOperacao);
      q.Executar();
      // No row: the list stays absent.
      while (q.Proximo()) {
        // Fetched inside the loop on purpose: calling the getter before it would touch the list
        // even when there are no rows.
        auto& lista = p.clientes ? r->GetClientes() : r->GetReferencias();
        auto& x = lista.Add();
        const std::string chave = Texto(q, "CHAVE_ESTRANGEIRA"), descricao = Texto(q, "DESCRICAO");
        x.Codigo = Inteiro(q, "CODIGO");
        // With key "77" and description "Posto Sul", mode A gives "77 Posto Sul", C gives "77" and
        // another value "Posto Sul". The mode applies to references as well as to customers.
        x.Descricao = modo == "A" ? chave + " " + descricao : modo == "C" ? chave : descricao;
        // Stored as millionths of a degree: -23550520 becomes -23.55052. The divisor is a double,
        // because an integer division would cut off the fraction. Rows with a zero position are
        // kept here, unlike in PontosMapa.
        x.Latitude = Inteiro(q, "LATITUDE") / 1000000.0;
        x.Longitude = Inteiro(q, "LONGITUDE") / 1000000.0;
        x.Raio = Inteiro(q, "RAIO");
        x.CodigoTipo = Inteiro(q, "CODIGOTIPO");
        x.Identificador = chave;
        x.Contato = Texto(q, "CONTATO");
        x.ContatoFone = Texto(q, "CONTATO_FONE");
        std::string end = Texto(q, "ENDERECO");
        if (!Nulo(q, "NUMERO")) end += ", " + Texto(q, "NUMERO");
        x.Endereco = end + " " + Texto(q, "BAIRRO") + " " + Texto(q, "CIDADE") + " " + Texto(q, "UF");
      }
      c.Commit();
    } catch (const std::exception& e) {
      fDM.Log().AdicionarErroCritico(&e, fmt::format("TServidorDB.{}.", p.nome), false);
      c.Falhou(e);
    }
    // Reached after success and after a caught failure, so the entry opened at the start of the
    // pass is closed either way.
    fDM.Log().TerminoProcedimento(false);
  }
  return r;
}

}  // namespace dbclient
