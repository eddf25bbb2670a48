// TServidorDB: device batches, control groups, the user's operations, form layouts, plan vehicles.
#include "servidores/dbclient/servicos/ServidorDB_Impl.h"

#include <fmt/format.h>

#include <chrono>
#include <thread>
#include <vector>

#include "plataforma/bd/banco.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uComandosServicos.h"
#include "servidores/dbclient/servicos/uDadosRemotos.h"

namespace dbclient {

using plataforma::bd::TComando;
namespace sqs = sql::servicos;
namespace sdb = ServidorDataBase_Intf;

void TServidorDB::ExigirSessao() const {
  if (!SessaoValida()) throw sdb::ExceptionSession(kSessaoReiniciada);
}

bool TServidorDB::HaDispositivosInstaladosLote(int32_t CodigoLote) {
  ExigirSessao();
  // Another company's batch is none of the session's business.
  if (!RegistroDaEmpresa("HaDispositivosInstaladosLote", sqs::Lotes_DaEmpresa, CodigoLote)) return false;
  TConexaoServico c(fDM);
  try {
    TComando q(c.Transacao(), sqs::Lotes_TotalDispositivosInstalados);
    q.SetInteger("CODIGOLOTE", CodigoLote);
    q.Executar();
    const bool ha = q.Proximo() && q.Campo("TOTAL").AsInt64() > 0;
    q.Fechar();
    c.Commit();
    return ha;
  } catch (const std::exception& e) {
    c.Falhou(e);
    throw;  // this question's errors reach the client
  }
}

void TServidorDB::ExecutarComando(const char* nome, const char* sql, const char* parametro, int32_t valor) {
  ExigirSessao();
  TConexaoServico c(fDM);
  try {
    TComando cmd(c.Transacao(), sql);
    cmd.SetInteger(parametro, valor);
    cmd.Executar();
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, nome, false);
    c.Falhou(e);
  }
}

void TServidorDB::RemoverDispositivosLote(int32_t CodigoLote) {
  ExigirSessao();
  if (!RegistroDaEmpresa("RemoverDispositivosLote", sqs::Lotes_DaEmpresa, CodigoLote)) return;
  ExecutarComando("RemoverDispositivosLote", sqs::Lotes_RemoverDispositivosVeiculos, "CODIGOLOTE", CodigoLote);
}

void TServidorDB::RemoverAssociacaoDispositivoLote_GrupoControle(int32_t CodigoDispositivo) {
  ExigirSessao();
  if (!RegistroDaEmpresa("RemoverAssociacaoDispositivoLote_GrupoControle", sqs::Lotes_DispositivoDaEmpresa,
                         CodigoDispositivo))
    return;
  ExecutarComando("RemoverAssociacaoDispositivoLote_GrupoControle", sqs::Lotes_GruposControle_Veiculos_Delete,
                  "CODIGODISPOSITIVO", CodigoDispositivo);
}

int32_t TServidorDB::getCodigoUsuariosGruposControle() {
  ExigirSessao();
  TConexaoServico c(fDM);
  try {
    TComando q(c.Transacao(), sqs::getCodigoUsuariosGruposControle);
    q.Executar();
    int32_t codigo = 0;
    if (q.Proximo()) codigo = static_cast<int32_t>(q.Campo("NovoCodigo").AsInt64());
    q.Fechar();
    c.Commit();
    return codigo;
  } catch (const std::exception& e) {
    c.Falhou(e);
    throw;
  }
}

std::unique_ptr<sdb::ListaOperacoesCliente> TServidorDB::GetOperacoes(int32_t /*Usuario*/) {
  // The operations are the caller's own: the user comes from the session, never from the call.
  ExigirSessao();
  const auto inicio = std::chrono::steady_clock::now();
  fDM.Log().Adicionar("GetOperacoes", false, {}, stDebug);
  std::unique_ptr<sdb::ListaOperacoesCliente> resposta;
  TConexaoServico c(fDM);
  try {
    std::vector<int32_t> codigos;
    {
      TComando q(c.Transacao(), sqs::RastreamentoGeral_OperacoesUsuario);
      q.SetInteger("CODIGOUSUARIO", LerSessaoInteiro("CODIGOUSUARIO", -1));
      q.Executar();
      while (q.Proximo()) codigos.push_back(q.Campo("CODIGOOPERACOES").AsInteger());
    }
    c.Commit();
    if (!codigos.empty()) {
      std::vector<int32_t> lista(codigos.rbegin(), codigos.rend());
      resposta = fDM.RetornarListaOperacoesDoCliente(*fSessao, lista);
    }
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "GetOperacoes » ", false);
    c.Falhou(e);
    resposta.reset();
  }
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
  fDM.Log().Adicionar(fmt::format("GetOperacoes.TempoProcessamento  : {:02}:{:02}.{:03}\"", (ms / 60000) % 60,
                                  (ms / 1000) % 60, ms % 1000),
                      true, {}, stDebug);
  return resposta;
}

std::unique_ptr<sdb::ListaGruposControle> TServidorDB::GetGruposControle(int32_t /*CodigoEmpresa*/) {
  // The company is the caller's own, whatever the call names.
  ExigirSessao();
  fDM.Log().Adicionar("GetGruposControle", false, {}, stDebug);
  std::unique_ptr<sdb::ListaGruposControle> lista;
  std::string passo = "Abrir DataTable RastreamentoGeral.GruposControle";
  TConexaoServico c(fDM);
  try {
    TComando q(c.Transacao(), sqs::RastreamentoGeral_GruposControle);
    q.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
    q.Executar();
    passo = "Listar DataTable RastreamentoGeral.GruposControle";
    while (q.Proximo()) {
      if (!lista) lista = std::make_unique<sdb::ListaGruposControle>();
      auto& g = lista->Add();
      g.Codigo = q.Campo("CODIGO").AsInteger();
      g.Descricao = q.Campo("DESCRICAO").AsString();
    }
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "GetGruposControle » " + passo, false);
    c.Falhou(e);
  }
  return lista;
}

namespace {
// A row with the same primary or unique key is already stored (isc_unique_key_violation,
// isc_no_dup).
bool ViolacaoChaveUnica(const plataforma::bd::EBancoDados& e) {
  for (long c : e.CodigosGds())
    if (c == 335544665L || c == 335544349L) return true;
  return false;
}
}  // namespace

void TServidorDB::Usuarios_Formularios(const sdb::TUsuarios_Formularios* Param) {
  ExigirSessao();
  if (!Param) return;
  // A layout is the caller's own: the user comes from the session.
  const int32_t usuario = LerSessaoInteiro("CODIGOUSUARIO", -1);
  // Two first saves of one screen at once: the one that inserts second meets the other's row
  // (its key, or its lock while uncommitted) and, asked again, finds and updates it. Several
  // sessions of one user saving at once can meet each other's locks a few times in a row.
  constexpr int kTentativas = 10;
  for (int tentativa = 1;; ++tentativa) {
    std::string passo = "CriarConexão";
    TConexaoServico c(fDM);
    try {
      auto& t = c.Transacao();
      passo = "CriarComandoGravar";
      TComando cmd(t, sqs::Norvale_Gravar_Usuarios_Formularios);
      cmd.SetInteger("CODIGO_USUARIO", usuario);
      cmd.SetString("NOME_FORMULARIO", Param->Nome_Formulario);
      cmd.SetString("DESCRICAO_CAMPOS", Param->Descricao_Campos);
      cmd.SetString("TAMANHO_CAMPOS", Param->Tamanho_Campos);
      passo = "Execute.";
      cmd.Executar();
      passo = "Commit.";
      c.Commit();
      return;
    } catch (const plataforma::bd::EBancoDados& e) {
      if (tentativa < kTentativas && (ViolacaoChaveUnica(e) || e.ConflitoBloqueio())) {
        c.Desfazer();
        std::this_thread::sleep_for(std::chrono::milliseconds(50 * tentativa));
        continue;
      }
      fDM.Log().AdicionarErroCritico(&e, "Usuarios_Formularios" + passo, false);
      c.Falhou(e);
      return;
    } catch (const std::exception& e) {
      fDM.Log().AdicionarErroCritico(&e, "Usuarios_Formularios" + passo, false);
      c.Falhou(e);
      return;
    }
  }
}

void TServidorDB::AlterarVeiculoPlanoViagem(int32_t Plano, int32_t Veiculo) {
  ExigirSessao();
  fDM.Log().Adicionar("AlteraVeiculoPlanoViagem", false, {}, stDebug);
  TConexaoServico c(fDM);
  try {
    TComando cmd(c.Transacao(), sqs::AlteraVeiculoPlanoViagem);
    cmd.SetInteger("CODIGO", Plano);
    cmd.SetInteger("CODIGOVEICULO", Veiculo);
    cmd.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
    cmd.Executar();
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().Adicionar(fmt::format("Erro ao Altera Veiculo Plano Viagem  : {}", e.what()), true, {}, stDebug);
    fDM.Log().AdicionarErroCritico(&e, "AlteraVeiculoPlanoViagem", false);
    c.Falhou(e);
  }
}

int32_t TServidorDB::TornarModeloPlanoViagem(int32_t /*PlanoAtual*/) {
  ExigirSessao();
  fDM.Log().Adicionar("TornarModeloPlanoViagem", false, {}, stDebug);
  return 0;
}

// The search words of a remote table for this session (ValorADD and CampoADD are not used).
bool TServidorDB::ParamConsultas(const std::string& LogicalName, const std::string& Palavra, const std::string&,
                                 const std::string&) {
  return dbclient::ParamConsultas(fDM, fSessao.get(), LogicalName, Palavra);
}

void TServidorDB::AlterouVeiculo(int32_t CodigoVeiculo) {
  ExigirSessao();
  fDM.RecarregarVeiculos(CodigoVeiculo);
}

void TServidorDB::AlterouOperacao(int32_t CodigoOperacao) {
  ExigirSessao();
  fDM.AlterouOperacao(CodigoOperacao);
}

void TServidorDB::AlterouPlanoViagem(int32_t CodigoVeiculo) {
  ExigirSessao();
  fDM.AlterouPlanoViagem(CodigoVeiculo);
}

void TServidorDB::AlterouTecnologia(int32_t CodigoTecnologia) {
  ExigirSessao();
  fDM.AlterouTecnologia(CodigoTecnologia);
}

void TServidorDB::AlterouVeiculosOperacao() {
  ExigirSessao();
  fDM.AlterouVeiculosOperacao();
}

std::unique_ptr<sdb::BufferCidades> TServidorDB::GetCidades() {
  ExigirSessao();
  return fDM.RetornarCidades();
}

std::unique_ptr<sdb::BufferEstados> TServidorDB::GetEstados() {
  ExigirSessao();
  return fDM.RetornarEstados();
}

}  // namespace dbclient
