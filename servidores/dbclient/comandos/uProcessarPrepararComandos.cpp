#include "servidores/dbclient/comandos/uProcessarPrepararComandos.h"

#include <fmt/format.h>

#include <set>

#include "plataforma/base/excecoes.h"
#include "plataforma/base/guid.h"
#include "plataforma/bd/reconexao.h"
#include "plataforma/remoto/sessao.h"
#include "servidores/dbclient/comandos/uComandosBanco.h"
#include "servidores/dbclient/comandos/uComandosSQL.h"
#include "servidores/dbclient/comandos/uRotaComandos.h"

namespace dbclient {

using namespace plataforma::bd;
using TipoGeoReferenciamento_Intf::ListaComandoDispositivo;
using TipoGeoReferenciamento_Intf::TComandoDispositivo;

namespace {
void Desfazer(TPoolConexoes::TConexaoPool& c, const std::exception& e) noexcept {
  if (!c) return;
  try {
    if (ErroDeConexao(e))
      c.Perdida(e);
    else
      c.Transacao().Rollback();
  } catch (...) {
    // The failure that brought us here is logged by the caller; a rollback on a broken attachment
    // fails too and adds nothing.
  }
}
}  // namespace

TProcessarPrepararComandos::TProcessarPrepararComandos(const TOpcoesComandos& opcoes, TRotaComandos& rota)
    : TTrabalhadorComandos(opcoes, "TProcessarPrepararComandos"), fRota(rota), fSessaoPadrao(plataforma::NovoGuid()) {}

TProcessarPrepararComandos::~TProcessarPrepararComandos() { Parar(); }

void TProcessarPrepararComandos::AdicionarLista(const remoto::Sessao* sessao, const ListaComandoDispositivo& lista) {
  TItem item;
  if (sessao) {
    item.ComSessao = true;
    item.IdSessao = sessao->Id();
    double usuario = 0;
    const auto v = sessao->Valor("CODIGOUSUARIO");
    if (!v.SemValor() && v.ComoNumero(usuario)) item.UsuarioSessao = static_cast<int32_t>(usuario);
  }
  item.Lista = std::make_unique<ListaComandoDispositivo>();
  item.Lista->Assign(lista);
  {
    std::lock_guard g(fTravaFila);
    fFila.push_back(std::move(item));
  }
  Acordar();
}

void TProcessarPrepararComandos::AdicionarPedidoTempoReal(int codigoVeiculo, bool status) {
  try {
    std::lock_guard g(fTravaFila);
    fTempoReal.push_back({codigoVeiculo, status});
  } catch (const std::exception& e) {
    fOpcoes.Log->AdicionarErroCritico(&e, "AdicionarPedidoTempoReal", false);
  }
}

void TProcessarPrepararComandos::Processar() {
  auto& log = *fOpcoes.LogComandos;
  std::vector<TItem> itens;
  std::vector<TTempoRealPedido> pedidos;
  {
    // What arrives from here on waits for the next pass: nothing taken now is cleared later.
    std::lock_guard g(fTravaFila);
    if (fFila.empty() && fTempoReal.empty()) return;
    itens.swap(fFila);
    pedidos.swap(fTempoReal);
  }
  TPoolConexoes::TConexaoPool c;
  try {
    c = fOpcoes.ObterConexao();
  } catch (const std::exception& e) {
    // No database: the work goes back to the front of the queues for the next pass.
    log.AdicionarErroCritico(&e, "TProcessarPrepararComandos.Processar.IniciarConexao", false);
    std::lock_guard g(fTravaFila);
    fFila.insert(fFila.begin(), std::make_move_iterator(itens.begin()), std::make_move_iterator(itens.end()));
    fTempoReal.insert(fTempoReal.begin(), pedidos.begin(), pedidos.end());
    return;
  }
  if (!itens.empty()) {
    std::set<std::string> chaves;
    try {
      chaves = fRota.ListaComandosExecutando();
      log.Adicionar(fmt::format("* * * * Tamanho ListaComandosExecutando: {:03}", chaves.size()), false, {}, stDebug);
    } catch (const std::exception& e) {
      log.AdicionarErroCritico(&e, "TProcessarPrepararComandos.Processar.Verificar Lista Comandos", false);
    }
    log.Adicionar(fmt::format("Processando ListaExecuta: {:03}", itens.size()), false, {}, stDebug);
    for (size_t i = 0; i < itens.size(); ++i) PrepararItem(i, itens[i], c, chaves);
    if (fRota.ListaComandosExcedeu75())
      log.Adicionar(fmt::format("* Tamanho da lista [{:02}] ultrapassou 75% da capacidade [{:02}]",
                                fRota.QuantidadeComandos(), fRota.NumeroComandos()),
                    false, {}, stError);
  }
  for (auto& p : pedidos) ProcessarTempoReal(p, c);
  try {
    c.Commit();
  } catch (const std::exception& e) {
    Desfazer(c, e);
  }
}

void TProcessarPrepararComandos::PrepararItem(size_t indice, TItem& item, TPoolConexoes::TConexaoPool& c,
                                              std::set<std::string>& chaves) {
  auto& log = *fOpcoes.LogComandos;
  std::string passo = "Correr Lista";
  try {
    auto& lista = *item.Lista;
    log.Adicionar(fmt::format("fListaExecuta[{:03}]).Lista.Count: {:03}", indice, lista.GetCount()), false, {},
                  stDebug);
    for (int32_t j = 0; j < lista.GetCount(); ++j) {
      TComandoDispositivo* k = lista[j];
      if (!k) continue;
      passo = "ParametrizarSessao";
      // The session's user, never one the client named: rights and the capacity rule follow
      // the person who asked.
      if (item.ComSessao) k->CodigoUsuario = item.UsuarioSessao;
      passo = "Identificar Comando";
      if ((k->CodigoUsuario == 0 || k->CodigoUsuario == 100) && !fRota.TamanhoListaComandosOk()) {
        log.Adicionar(fmt::format("* * * ({:03}, {:03}) = [{}.{:09}] Novo Comando Descartado por EXCESSO de comando na "
                                  "lista [{}] | Usuario[{}] -> {}",
                                  indice, j, k->NumeroSerie, k->Codigo, fRota.NumeroComandos(), k->CodigoUsuario,
                                  k->RespostaComando),
                      false, {}, stError);
        continue;
      }
      passo = "Verificar Comando Similar";
      if (k->RespostaComando != "DIN" &&
          !chaves.insert(ChaveComando(k->NumeroSerie, k->IdentificadorDispositivo, k->RespostaComando)).second) {
        log.Adicionar(
            fmt::format("* * * ({:03}, {:03}) = [{}.{:09}][{}] Novo Comando Descartado por estar DUPLICADO: "
                        "[{}]",
                        indice, j, k->NumeroSerie, k->Codigo, k->IdentificadorDispositivo, k->RespostaComando),
            false, {}, stError);
        continue;
      }
      passo = "Identificar o Dispositivo";
      k->Codigo = GerarCodigoComando(c);
      log.Adicionar(fmt::format("({:03}, {:03}) = [{}.{:09}] Processar envio do comando: [{}]", indice, j,
                                k->NumeroSerie, k->Codigo, k->RespostaComando),
                    false, {}, stDebug);
      if (k->Status.empty()) k->Status = "P";
      passo = "Execute";
      InserirPendencia(c, *k, Agora());
      passo = "Commit";
      c.Commit();
      passo = "InformarComando";
      log.Adicionar(fmt::format("InformarComando [{}-{}]", k->NumeroSerie, k->RespostaComando), false, {}, stDebug);
      fRota.AdicionarComando(*k, item.ComSessao ? item.IdSessao : fSessaoPadrao);
    }
    passo = "Commit Final";
    c.Commit();
  } catch (const std::exception& e) {
    Desfazer(c, e);
    if (ErroDeConexao(e)) {
      try {
        c = fOpcoes.ObterConexao();
      } catch (...) {
        // Still away: the next pass asks again, and the error below is logged.
      }
    }
    log.AdicionarErroCritico(
        &e, fmt::format("TProcessarPrepararComandos.Processar [fListaExecuta.{}] - {}", indice, passo), false);
  }
}

void TProcessarPrepararComandos::ProcessarTempoReal(const TTempoRealPedido& pedido, TPoolConexoes::TConexaoPool& c) {
  std::string passo = "Verificar se existe Baixa de Estatistico";
  try {
    if (!c) c = fOpcoes.ObterConexao();
    const std::string resposta = pedido.Status ? "ITR" : "TTR";
    int32_t dispositivo = 0;
    std::string serie;
    {
      passo = "Abrir";
      TComando q(c.Transacao(), sql::TempoReal_IdentificarVeiculo);
      q.SetInteger("CODIGO_VEICULO", pedido.CodigoVeiculo);
      q.Executar();
      if (!q.Proximo()) throw Exception(fmt::format("Veículo {} sem unidade rastreadora", pedido.CodigoVeiculo));
      dispositivo = q.Campo("CODIGODISPOSITIVO").AsInteger();
      serie = q.Campo("NUMERO_SERIE").IsNull() ? std::string() : q.Campo("NUMERO_SERIE").AsString();
      q.Fechar();
    }
    {
      passo = "Comando Existente";
      TComando q(c.Transacao(), sql::TempoReal_ExisteComando);
      q.SetString("RESPOSTACOMANDO", resposta);
      q.SetInteger("CODIGODISPOSITIVO", dispositivo);
      q.Executar();
      if (q.Proximo()) {
        passo = "Resultado = " + q.Campo("CODIGO").AsString();
        q.Fechar();
        fOpcoes.Log->Adicionar(
            fmt::format("{} -> Codigo de Pendencia não foi gerada com sucesso", Nome() + "." + passo), false, {},
            stDebug);
        c.Commit();
        return;
      }
    }
    if (pedido.CodigoVeiculo == -1) {
      c.Commit();
      return;
    }
    passo = "Identificar o comando Baixa de Estatistico";
    const TComandoCatalogo cat = LerComandoCatalogo(c, sql::TempoReal_Timeoutcomando, "10", resposta);
    passo = "Criar Comando";
    const auto timeOut = LerHora(cat.TextoTimeOut);
    if (!timeOut) throw EConvertError(fmt::format("'{}' is not a valid time", cat.TextoTimeOut));
    ListaComandoDispositivo l;
    auto& k = l.Add();
    k.Parametros = cat.Parametros;
    k.CodigoVeiculo = pedido.CodigoVeiculo;
    k.IdentificadorDispositivo = "00";
    k.IdentificadorTecnologia = "10";
    k.IdentificadorComando = cat.Identificador;
    k.DataHoraTimeOut = *timeOut;
    k.Status = "P";
    k.RespostaComando = resposta;
    k.Descricao = pedido.Status ? "Tempo Real Web - Inicio" : "Tempo Real Web - Termino";
    k.CodigoDispositivo = dispositivo;
    k.CodigoAVL = dispositivo;
    k.NumeroSerie = serie;
    passo = "Enviar Comando DMPrincipal/DBClient";
    AdicionarLista(nullptr, l);
    passo = "Commit";
    c.Commit();
  } catch (const std::exception& e) {
    Desfazer(c, e);
    if (ErroDeConexao(e)) c = {};
    fOpcoes.Log->AdicionarErroCritico(&e, Nome() + "." + passo, false);
  }
}

}  // namespace dbclient
