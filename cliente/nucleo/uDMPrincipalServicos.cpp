// TdmPrincipal's services to the screens: the sector statuses and the tracking screens' access
// checks, the change notices and reload requests sent to the application server, and the
// customer, reference, city and state caches the screens share.
#include <QCoreApplication>

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "cliente/base/uEsperaAssincrona.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

namespace sa = ServidorDataBase_Async;

namespace {

// Flags are true only for the text "T" (never "t", empty or null).
bool Sim(const tabelas::Valor& v) { return !v.Nulo() && v.ComoTexto() == "T"; }

// Colours and times arrive as integers or as their text; anything else reads 0.
int32_t Inteiro(const tabelas::Valor& v) {
  if (v.Nulo()) return 0;
  if (v.EInteiro()) return static_cast<int32_t>(v.I());
  if (v.EDecimal()) return static_cast<int32_t>(std::lround(v.D()));
  const std::string t = v.ComoTexto();
  char* fim = nullptr;
  const long long n = std::strtoll(t.c_str(), &fim, 10);
  return fim && fim != t.c_str() && *fim == '\0' ? static_cast<int32_t>(n) : 0;
}

std::string Texto(const tabelas::Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }

// Degrees as the server keeps them: integer micro-degrees, rounded to the nearest.
int32_t MicroGraus(double graus) { return static_cast<int32_t>(std::llround(graus * 1000000.0)); }

}  // namespace

// ---------------------------------------------------------------- sector statuses

TSetorStatus* TListaSetorStatus::Localizar(int32_t Codigo) const {
  for (const auto& s : fItens)
    if (s->Codigo == Codigo) return s.get();
  return nullptr;
}

std::unique_ptr<TListaSetorStatus> TdmPrincipal::GetListaSetorStatus() {
  if (!fListaSetorStatus) {
    fListaSetorStatus = std::make_unique<TListaSetorStatus>();
    tabelas::Tabela t("RastreamentoSetores.StatusSetores2", fAdapterDB);
    t.DefinirParametro("CODIGOEMPRESA", tabelas::Valor(CodigoEmpresa()));
    t.Abrir();
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      auto s = std::make_shared<TSetorStatus>();
      s->Codigo = Inteiro(t.ValorCampo("CODIGO"));
      s->Descricao = Texto(t.ValorCampo("DESCRICAO"));
      s->FinalizaSetor = Sim(t.ValorCampo("FINALIZA_SETOR"));
      s->Cor = Inteiro(t.ValorCampo("COR"));
      s->MostraMsg = Sim(t.ValorCampo("MOSTRA_MSG"));
      s->TocaSom = Sim(t.ValorCampo("TOCA_SOM"));
      s->TempoSom = Inteiro(t.ValorCampo("TEMPO_SOM"));
      s->VerificaPeriodicoFora = Sim(t.ValorCampo("VERIFICA_PERIODICO_FORA"));
      s->CorPeriodicoFora = Inteiro(t.ValorCampo("COR_PERIODICO_FORA"));
      s->MostraMsgFora = Sim(t.ValorCampo("MOSTRA_MSG_FORA"));
      s->TocaSomFora = Sim(t.ValorCampo("TOCA_SOM_FORA"));
      s->TempoSomFora = Inteiro(t.ValorCampo("TEMPO_SOM_FORA"));
      s->VerificaPeriodicoDentro = Sim(t.ValorCampo("VERIFICA_PERIODICO_DENTRO"));
      s->CorPeriodicoDentro = Inteiro(t.ValorCampo("COR_PERIODICO_DENTRO"));
      s->MostraMsgDentro = Sim(t.ValorCampo("MOSTRA_MSG_DENTRO"));
      s->TocaSomDentro = Sim(t.ValorCampo("TOCA_SOM_DENTRO"));
      s->TempoSomDentro = Inteiro(t.ValorCampo("TEMPO_SOM_DENTRO"));
      fListaSetorStatus->Add(std::move(s));
    }
    t.Fechar();
  }
  // The same status objects, shared: the screen's list keeps them alive as long as it lives.
  return std::make_unique<TListaSetorStatus>(*fListaSetorStatus);
}

void TdmPrincipal::VerificaStatusSetoresUsuariosSetores(std::string& Mensagem) {
  try {
    tabelas::Tabela t("RastreamentoSetores.SetoresPermitidos", fAdapterDB);
    t.DefinirParametro("CODIGOUSUARIO", tabelas::Valor(CodigoUsuario()));
    t.Abrir();
    if (GetListaSetorStatus()->Count() == 0)
      Mensagem = tr("Não há nenhum status de setores cadastrado para esta empresa.").toStdString();
    else if (t.Vazia())
      Mensagem = tr("Não há nenhum setor habilitado para seu usuário.").toStdString();
    t.Fechar();
  } catch (const std::exception& e) {
    fLog.AdicionarErroCritico(&e, "VerificaStatusSetoresUsuariosSetores", false);
  }
}

bool TdmPrincipal::VerificarUsuarioGrupoControle() {
  try {
    auto proxy = sa::CoServidorDB_Async::Create(*fCanalDB);
    proxy->Invoke_GetOperacoes(CodigoUsuario());
    AguardarResposta(*proxy, std::chrono::milliseconds(100), EsperaMensagens::Com);
    auto operacoes = proxy->Retrieve_GetOperacoes();
    if (!operacoes) {
      MostrarCaixa(TTipoCaixa::Informacao, tr("Não existe nenhum veículo associado ao seu usuário!"));
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    fLog.AdicionarErroCritico(&e, "VerificarUsuarioGrupoControle", false);
    return true;
  }
}

// ---------------------------------------------------------------- notices and reload requests

void TdmPrincipal::NotificarAlterouVeiculo(int32_t CodigoVeiculo) {
  sa::CoServidorDB_Async::Create(*fCanalDB)->Invoke_AlterouVeiculo(CodigoVeiculo);
}
void TdmPrincipal::NotificarAlterouOperacao(int32_t CodigoOperacao) {
  sa::CoServidorDB_Async::Create(*fCanalDB)->Invoke_AlterouOperacao(CodigoOperacao);
}
void TdmPrincipal::NotificarAlterouPlanoViagem(int32_t CodigoVeiculo) {
  sa::CoServidorDB_Async::Create(*fCanalDB)->Invoke_AlterouPlanoViagem(CodigoVeiculo);
}
void TdmPrincipal::NotificarAlterouTecnologia(int32_t CodigoTecnologia) {
  sa::CoServidorDB_Async::Create(*fCanalDB)->Invoke_AlterouTecnologia(CodigoTecnologia);
}
void TdmPrincipal::NotificarAlterouVeiculosOperacao() {
  sa::CoServidorDB_Async::Create(*fCanalDB)->Invoke_AlterouVeiculosOperacao();
}
void TdmPrincipal::NotificarAtualizarEmails() { sa::CoServidorDB_Async::Create(*fCanalDB)->Invoke_AtualizarEmails(); }
void TdmPrincipal::GravarUsuariosFormularios(const sdb::TUsuarios_Formularios& Param) {
  sa::CoServidorDB_Async::Create(*fCanalDB)->Invoke_Usuarios_Formularios(&Param);
}
void TdmPrincipal::SolicitarRecarregarCercasOperacao(int32_t CodigoOperacao) {
  sa::CoServidorDB_Async::Create(*fCanalDB)->Invoke_RecarregarCercasOperacao(CodigoOperacao);
}
void TdmPrincipal::SolicitarRecarregarCerca(int32_t CodigoCerca) {
  sa::CoServidorDB_Async::Create(*fCanalDB)->Invoke_RecarregarCerca(CodigoCerca);
}
void TdmPrincipal::SolicitarRecarregarSetor(int32_t CodigoSetor) {
  sa::CoServidorDB_Async::Create(*fCanalDB)->Invoke_RecarregarSetor(CodigoSetor);
}
void TdmPrincipal::SolicitarRecarregarMacroSetor(int32_t CodigoMacroSetor) {
  sa::CoServidorDB_Async::Create(*fCanalDB)->Invoke_RecarregarMacroSetor(CodigoMacroSetor);
}

bool TdmPrincipal::SolicitarRecarregarConfigAlarmesOperacao(int32_t CodigoOperacao) {
  auto proxy = sa::CoServidorDB_Async::Create(*fCanalDB);
  proxy->Invoke_RecarregarConfigAlarmesOperacao(CodigoOperacao);
  return AguardarERecuperar(*proxy, IntervaloRecarregarAlarmes, EsperaMensagens::Sem,
                            [](sa::IServidorDB_Async& p) { return p.Retrieve_RecarregarConfigAlarmesOperacao(); });
}

bool TdmPrincipal::SolicitarAtualizarVeiculosCG(
    const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG& ListaVeiculos) {
  return fServidorDB->AtualizarVeiculosCG(&ListaVeiculos);
}

void TdmPrincipal::SolicitarAtualizarOperacaoPrimaria(int32_t CodigoVeiculo, int32_t CodigoOperacaoNew,
                                                      int32_t CodigoOperacaoOld, TDateTime DataHoraIniNew,
                                                      TDateTime DataHoraIniOld, int32_t CodigoMacroNew) {
  fServidorDB->AtualizarOperacaoPrimaria(CodigoVeiculo, CodigoOperacaoNew, CodigoOperacaoOld, DataHoraIniNew,
                                         DataHoraIniOld, CodigoMacroNew);
}

void TdmPrincipal::SolicitarAtualizarMacroOperacaoPrimaria(int32_t CodigoVeiculo, int32_t CodigoMacroNew) {
  fServidorDB->AtualizarMacroOperacaoPrimaria(CodigoVeiculo, CodigoMacroNew);
}

// ---------------------------------------------------------------- cities and states

std::unique_ptr<sdb::BufferCidades> TdmPrincipal::GetCidades() {
  if (!fCidades || fCidades->GetCount() == 0) {
    auto lida = fServidorDB->GetCidades();
    if (lida) fCidades = std::move(lida);
  }
  auto r = std::make_unique<sdb::BufferCidades>();
  if (fCidades) r->Assign(*fCidades);
  return r;
}

std::unique_ptr<sdb::BufferEstados> TdmPrincipal::GetEstados() {
  if (!fEstados || fEstados->GetCount() == 0) {
    auto lida = fServidorDB->GetEstados();
    if (lida) fEstados = std::move(lida);
  }
  auto r = std::make_unique<sdb::BufferEstados>();
  if (fEstados) r->Assign(*fEstados);
  return r;
}

// ---------------------------------------------------------------- customers and references

void TdmPrincipal::PedirCliRef(TPedidoCliRef tipo, int32_t codigo) {
  if (!fProxyCliRef) fProxyCliRef = sa::CoServidorDB_Async::Create(*fCanalDB);
  // The request is forgotten first: a failed send leaves no request to wait for.
  fPedidoCliRef.reset();
  if (tipo == TPedidoCliRef::Operacao)
    fProxyCliRef->Invoke_GetCliRefPorOperacao(codigo);
  else
    fProxyCliRef->Invoke_GetCliRefPorEmpresa(codigo);
  fPedidoCliRef = std::make_pair(tipo, codigo);
}

// The answer to this code's request. A request the proxy carries for another code (or the other
// kind of list) is never taken for this one: this code is asked for anew, which drops the other.
std::unique_ptr<sdb::TCliRefLista> TdmPrincipal::ReceberCliRef(TPedidoCliRef tipo, int32_t codigo) {
  if (!fProxyCliRef || fPedidoCliRef != std::make_pair(tipo, codigo)) PedirCliRef(tipo, codigo);
  fPedidoCliRef.reset();
  auto r = AguardarERecuperar(
      *fProxyCliRef, std::chrono::milliseconds(10), EsperaMensagens::Sem, [tipo](sa::IServidorDB_Async& p) {
        return tipo == TPedidoCliRef::Operacao ? p.Retrieve_GetCliRefPorOperacao() : p.Retrieve_GetCliRefPorEmpresa();
      });
  if (!r) r = std::make_unique<sdb::TCliRefLista>();
  return r;
}

sdb::TCliRefLista& TdmPrincipal::CliRefCache(TPedidoCliRef tipo, int32_t codigo) {
  auto& cache = tipo == TPedidoCliRef::Operacao ? fCliRefOperacoes : fCliRefEmpresas;
  auto it = cache.find(codigo);
  if (it == cache.end()) it = cache.emplace(codigo, ReceberCliRef(tipo, codigo)).first;
  return *it->second;
}

void TdmPrincipal::SolicitarCliRefOperacao(int32_t CodigoOperacao) {
  if (fCliRefOperacoes.count(CodigoOperacao)) return;
  if (fPedidoCliRef == std::make_pair(TPedidoCliRef::Operacao, CodigoOperacao)) return;  // already on its way
  PedirCliRef(TPedidoCliRef::Operacao, CodigoOperacao);
}

void TdmPrincipal::SolicitarCliRefEmpresa(int32_t CodigoEmpresa) {
  if (fCliRefEmpresas.count(CodigoEmpresa)) return;
  if (fPedidoCliRef == std::make_pair(TPedidoCliRef::Empresa, CodigoEmpresa)) return;
  PedirCliRef(TPedidoCliRef::Empresa, CodigoEmpresa);
}

namespace {
std::unique_ptr<sdb::ListaCliRef> Copia(const sdb::ListaCliRef& l) {
  auto r = std::make_unique<sdb::ListaCliRef>();
  r->Assign(l);
  return r;
}
}  // namespace

std::unique_ptr<sdb::ListaCliRef> TdmPrincipal::GetClientesOperacao(int32_t CodigoOperacao) {
  return Copia(CliRefCache(TPedidoCliRef::Operacao, CodigoOperacao).GetClientes());
}
std::unique_ptr<sdb::ListaCliRef> TdmPrincipal::GetReferenciasOperacao(int32_t CodigoOperacao) {
  return Copia(CliRefCache(TPedidoCliRef::Operacao, CodigoOperacao).GetReferencias());
}
std::unique_ptr<sdb::ListaCliRef> TdmPrincipal::GetClientesEmpresa(int32_t CodigoEmpresa) {
  return Copia(CliRefCache(TPedidoCliRef::Empresa, CodigoEmpresa).GetClientes());
}
std::unique_ptr<sdb::ListaCliRef> TdmPrincipal::GetReferenciasEmpresa(int32_t CodigoEmpresa) {
  return Copia(CliRefCache(TPedidoCliRef::Empresa, CodigoEmpresa).GetReferencias());
}

void TdmPrincipal::AdicionarClienteOperacao(const sdb::TCliRef& Cliente, int32_t CodigoOperacao) {
  CliRefCache(TPedidoCliRef::Operacao, CodigoOperacao).GetClientes().Add().Assign(Cliente);
}
void TdmPrincipal::AdicionarReferenciaOperacao(const sdb::TCliRef& Referencia, int32_t CodigoOperacao) {
  CliRefCache(TPedidoCliRef::Operacao, CodigoOperacao).GetReferencias().Add().Assign(Referencia);
}

namespace {
sdb::TCliRef* Item(const sdb::ListaCliRef& l, int32_t codigo) {
  for (int32_t i = 0; i < l.GetCount(); ++i)
    if (auto* x = l.GetItems(i); x && x->Codigo == codigo) return x;
  return nullptr;
}
void Remover(sdb::ListaCliRef& l, int32_t codigo) {
  for (int32_t i = 0; i < l.GetCount(); ++i)
    if (auto* x = l.GetItems(i); x && x->Codigo == codigo) {
      l.Delete(i);
      return;
    }
}
}  // namespace

void TdmPrincipal::AtualizarClienteOperacao(const sdb::TCliRef& Cliente, int32_t CodigoOperacao) {
  if (auto* x = Item(CliRefCache(TPedidoCliRef::Operacao, CodigoOperacao).GetClientes(), Cliente.Codigo))
    x->Assign(Cliente);
}
void TdmPrincipal::AtualizarReferenciaOperacao(const sdb::TCliRef& Referencia, int32_t CodigoOperacao) {
  if (auto* x = Item(CliRefCache(TPedidoCliRef::Operacao, CodigoOperacao).GetReferencias(), Referencia.Codigo))
    x->Assign(Referencia);
}

void TdmPrincipal::RecarregarClientesOperacao(int32_t CodigoOperacao) {
  auto it = fCliRefOperacoes.find(CodigoOperacao);
  if (it == fCliRefOperacoes.end()) {
    CliRefCache(TPedidoCliRef::Operacao, CodigoOperacao);
    return;
  }
  PedirCliRef(TPedidoCliRef::Operacao, CodigoOperacao);
  // The old entry goes only once the new list is there: a failed reload keeps the cache.
  auto nova = ReceberCliRef(TPedidoCliRef::Operacao, CodigoOperacao);
  fCliRefOperacoes[CodigoOperacao] = std::move(nova);
}
void TdmPrincipal::RecarregarReferenciasOperacao(int32_t CodigoOperacao) { RecarregarClientesOperacao(CodigoOperacao); }

void TdmPrincipal::RemoverClienteOperacao(int32_t CodigoOperacao, int32_t Codigo) {
  if (auto it = fCliRefOperacoes.find(CodigoOperacao); it != fCliRefOperacoes.end())
    Remover(it->second->GetClientes(), Codigo);
}
void TdmPrincipal::RemoverReferenciaOperacao(int32_t CodigoOperacao, int32_t Codigo) {
  if (auto it = fCliRefOperacoes.find(CodigoOperacao); it != fCliRefOperacoes.end())
    Remover(it->second->GetReferencias(), Codigo);
}

void TdmPrincipal::SolicitarAtualizarPosicionamento(const std::string& Tipo, int32_t Codigo, int32_t CodigoOperacao,
                                                    double Latitude, double Longitude) {
  auto proxy = sa::CoServidorDB_Async::Create(*fCanalDB);
  // Only a cached operation's item moves here; an operation never fetched is not fetched for it.
  if (auto it = fCliRefOperacoes.find(CodigoOperacao); it != fCliRefOperacoes.end()) {
    auto& lista = Tipo == "C" ? it->second->GetClientes() : it->second->GetReferencias();
    if (auto* x = Item(lista, Codigo)) {
      x->Latitude = Latitude;
      x->Longitude = Longitude;
    }
  }
  proxy->Invoke_AtualizarPosicionamento(Codigo, Tipo, MicroGraus(Longitude), MicroGraus(Latitude));
}

}  // namespace cliente
