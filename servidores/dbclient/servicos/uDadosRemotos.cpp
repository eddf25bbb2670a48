#include "servidores/dbclient/servicos/uDadosRemotos.h"
#include "servidores/dbclient/servicos/uProcessadoresAdministracao.h"
#include "servidores/dbclient/servicos/uProcessadoresAlarmes.h"
#include "servidores/dbclient/servicos/uProcessadoresOperacao.h"
#include "servidores/dbclient/servicos/uProcessadoresCadastros.h"
#include "servidores/dbclient/servicos/uProcessadoresEmpresas.h"
#include "servidores/dbclient/servicos/uProcessadoresGrupos.h"
#include "servidores/dbclient/servicos/uProcessadoresColaboradores.h"
#include "servidores/dbclient/servicos/uProcessadoresConfiguracoes.h"
#include "servidores/dbclient/servicos/uProcessadoresCliRef.h"
#include "servidores/dbclient/servicos/uProcessadoresGis.h"
#include "servidores/dbclient/servicos/uProcessadoresMacros.h"
#include "servidores/dbclient/servicos/uProcessadoresPlanos.h"
#include "servidores/dbclient/servicos/uProcessadoresPaginas.h"
#include "servidores/dbclient/servicos/uProcessadoresRoteirizador.h"
#include "servidores/dbclient/servicos/uProcessadoresUsuarios.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <random>
#include <type_traits>

#include <fmt/format.h>

#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/tabelas/pacote.h"
#include "servidores/dbclient/host/uGerenciaUsuarioLogado.h"
#include "plataforma/base/senha.h"
#include "servidores/dbclient/comandos/uRotaComandos.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uDireitos.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"

namespace dbclient {

namespace bd = plataforma::bd;
using namespace tabelas;

namespace {

std::mutex mObservador;
std::shared_ptr<const std::function<void(const PedidoAbertura&)>> observador;

void AberturaRecebida(const PedidoAbertura& pedido) {
  std::shared_ptr<const std::function<void(const PedidoAbertura&)>> o;
  {
    std::lock_guard g(mObservador);
    o = observador;
  }
  if (o) (*o)(pedido);
}

constexpr const char* kConsulta = "SQL.Consulta";

// The audit of an update call: one LOGS_SISTEMA row per table, in the update's own transaction
// once its changes were accepted, so an update that is refused (rights, a processor's check, the
// database) leaves no row; a failure of the audit is logged and never stops the update.
void InserirLogsSistema(TdmPrincipal& dm, bd::TTransacao& t, const ContextoServidor& ctx,
                        const std::vector<Delta>& deltas,
                        const std::map<std::string, Processador, std::less<>>& processadores) noexcept;

std::string CodificarBase64(const std::vector<uint8_t>& d) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r;
  size_t i = 0;
  for (; i + 2 < d.size(); i += 3) {
    const uint32_t v = (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
    r += a[v >> 18];
    r += a[(v >> 12) & 63];
    r += a[(v >> 6) & 63];
    r += a[v & 63];
  }
  if (i + 1 == d.size()) {
    const uint32_t v = d[i] << 16;
    r += a[v >> 18];
    r += a[(v >> 12) & 63];
    r += "==";
  } else if (i + 2 == d.size()) {
    const uint32_t v = (d[i] << 16) | (d[i + 1] << 8);
    r += a[v >> 18];
    r += a[(v >> 12) & 63];
    r += a[(v >> 6) & 63];
    r += '=';
  }
  return r;
}

// Everything one call of the data-access operations needs.
class ChamadaDados {
public:
  ChamadaDados(TdmPrincipal& dm, const TOpcoesDadosRemotos& op, remoto::Chamada& c) : dm_(dm), op_(op), c_(c) {}

  void Executar() {
    // The ancestor's operations belong to the database service: the other services that share
    // the ancestor never serve tables (and the login service runs without a login), except
    // the report and alarm services, each serving the tables and commands of its own
    // catalogue; their tables are read only (the alarm service changes alarms through its
    // operations and its named commands).
    const bool relatorio = c_.Interface() == "ServidorRelatorio";
    alarme_ = c_.Interface() == "ServidorAlarme";
    // The travel-plan service serves the tables of its own catalogue (the wizard's, read only,
    // and the plan editor's, written through the plan processors).
    const bool planoViagem = c_.Interface() == "ServidorPlanoViagem";
    // The technology service's and the stay-time service's tables, read only (each service's
    // own operation writes the stays); a logged session like every other table.
    const bool tecnologias = c_.Interface() == "ServiceTecnologias";
    const bool roterizador = c_.Interface() == "ServidorRoterizador";
    if (c_.Interface() != "ServidorDB" && !relatorio && !alarme_ && !planoViagem && !tecnologias && !roterizador)
      throw EROException(fmt::format("{}.{} is not offered", c_.Interface(), c_.Operacao()));
    if (relatorio) cat_ = &Catalogo::EmbutidoRelatorio();
    if (alarme_) cat_ = &Catalogo::EmbutidoAlarme();
    if (planoViagem) cat_ = &Catalogo::EmbutidoPlanoViagem();
    if (tecnologias) cat_ = &Catalogo::EmbutidoTecnologias();
    if (roterizador) cat_ = &Catalogo::EmbutidoRoterizador();
    const std::string& op = c_.Operacao();
    if ((relatorio || alarme_ || tecnologias || roterizador) && op == "UpdateData")
      throw EDatabaseError(fmt::format("UpdateData: the tables of {} are read only", c_.Interface()));
    sessao_ = c_.SessaoAtual();
    if (op == "SQLGetData" || op == "SQLExecuteCommand")
      throw EDatabaseError(fmt::format("{}: SQL text sent by a client is not run", op));
    if (op == "RegisterForDataChangeNotification" || op == "UnregisterForDataChangeNotification")
      throw EDatabaseError(fmt::format("{}: data change notifications are not offered", op));
    auto& leitor = c_.Leitor();
    if (op == "GetData") {
      const auto bytes = leitor.Binario();
      leitor.Fim();
      PedidoAbertura pedido = DecodificarPedido(bytes.value_or(""));
      ExigirSessao(pedido.Tabela);
      AberturaRecebida(pedido);
      auto pacotes = NaTransacao(
          pedido.Tabela,
          [&](MotorServidor& m, bd::TTransacao& t) {
            if (pedido.Tabela == kConsulta) return Consulta(m, t);
            ConferirAberturaFlags(dm_, m, pedido);
            ConferirAberturaTecnologias(dm_, m, pedido);
            ConferirAberturaEmpresas(dm_, m, pedido);
            return m.Abrir(pedido);
          },
          pedido.Tabela == kConsulta);
      c_.Resposta(op + "Response").Binario(CodificarPacotes(pacotes));
    } else if (op == "UpdateData") {
      const auto bytes = leitor.Binario();
      leitor.Fim();
      const auto deltas = DecodificarDeltas(bytes.value_or(""));
      ExigirSessao(deltas.empty() ? std::string() : deltas.front().Nome);
      std::map<std::string, Processador, std::less<>> processadores;
      if (cat_ == &Catalogo::EmbutidoPlanoViagem())
        AdicionarProcessadoresPlanoViagem(*cat_, processadores);
      else
        processadores = ProcessadoresServidorDB(dm_);
      auto r = NaTransacao("UpdateData", [&](MotorServidor& m, bd::TTransacao& t) {
        auto aplicadas = m.Aplicar(deltas, processadores);
        InserirLogsSistema(dm_, t, m.Contexto(), deltas, processadores);
        return aplicadas;
      });
      c_.Resposta(op + "Response").Binario(CodificarResposta(r));
    } else if (op == "ExecuteCommand" || op == "ExecuteCommandEx") {
      const auto bytes = leitor.Binario();
      leitor.Fim();
      const PedidoAbertura pedido = DecodificarPedido(bytes.value_or(""));
      ExigirSessao(pedido.Tabela);
      const uint64_t n = NaTransacao(pedido.Tabela, [&](MotorServidor& m, bd::TTransacao&) {
        return m.ExecutarComando(pedido.Tabela, pedido.Parametros, true);
      });
      if (op == "ExecuteCommand") {
        c_.Resposta(op + "Response").Inteiro(static_cast<int32_t>(std::min<uint64_t>(n, INT32_MAX)));
      } else {
        Pacote p{pedido.Tabela,
                 {DefCampo{.Nome = "LinhasAfetadas", .Tipo = TipoCampo::Inteiro}},
                 {{Valor(static_cast<long long>(n))}}};
        c_.Resposta(op + "Response").Binario(CodificarPacotes({p}));
      }
    } else if (op == "GetSchema" || op == "GetTableSchema" || op == "GetCommandSchema" || op == "GetDatasetScripts") {
      const std::string filtro = leitor.Texto();
      leitor.Fim();
      ExigirSessao(filtro);
      Esquema(op, filtro);
    } else {
      throw EROException(fmt::format("Unknown method {}", op));
    }
  }

private:
  void ExigirSessao(const std::string& tabela) {
    if (dm_.ValidarSessao(sessao_)) return;
    dm_.Log().Adicionar(fmt::format("T{}.DataAbstractServiceBeforeAcquireConnection -> {}",
                                    alarme_ ? "ServidorAlarme" : "ServidorDB", kSessaoReiniciada),
                        true, {}, stDebug);
    if (alarme_) throw ServidorDataBase_Intf::ExceptionSession(kSessaoReiniciada);
    throw ServidorDataBase_Intf::ExceptionSession(
        fmt::format("GetDataSetData[{}]: Sessão Inválida - Efetue Login Novamente [{}]", tabela,
                    sessao_ ? c_.ClientId() : std::string()));
  }

  ContextoServidor Contexto(bd::TTransacao& t) {
    ContextoServidor ctx;
    ctx.CodigoEmpresa = dm_.LerSessaoInteiro(sessao_, "CODIGOEMPRESA", 0);
    ctx.CodigoUsuario = dm_.LerSessaoInteiro(sessao_, "CODIGOUSUARIO", 0);
    ctx.NivelAcesso = dm_.LerSessaoInteiro(sessao_, "NIVELACESSO", static_cast<int>(kNivelSemAcesso));
    ctx.Sessao = c_.ClientId();
    if (auto direitos = TDireitos::DoServidor(c_.ServidorAtual()))
      ctx.AdministradorOperadora = direitos->AdministradorOperadora(sessao_);
    ctx.PalavrasBusca = [this](const std::string& tabela) { return dm_.LerSessao(sessao_, "Filtro" + tabela); };
    ctx.Permitido = [this, &t, usuario = ctx.CodigoUsuario, empresa = ctx.CodigoEmpresa](
                        const std::vector<std::string>& fs) { return Permitido(t, usuario, empresa, fs); };
    return ctx;
  }

  // The rights map: the user's type must hold one of the functionalities mapped to the table or
  // command, read as the client's menu reads them (TDireitos).
  bool Permitido(bd::TTransacao&, int64_t, int64_t, const std::vector<std::string>& fs) {
    auto direitos = TDireitos::DoServidor(c_.ServidorAtual());
    return direitos && direitos->Permitido(sessao_, fs);
  }

  template <class F>
  std::invoke_result_t<F, MotorServidor&, bd::TTransacao&> NaTransacao(const std::string& nome, F&& f,
                                                                       bool somenteLeitura = false) {
    if (!dm_.Pool()) throw bd::EBancoDados("Nenhum banco de dados foi configurado");
    auto conexao = dm_.Pool()->Obter();
    try {
      if (somenteLeitura) {
        bd::TTransacao t(conexao.Banco(), {.SomenteLeitura = true});
        MotorServidor m(*cat_, t, Contexto(t));
        auto r = f(m, t);
        t.Commit();
        return r;
      }
      auto& t = conexao.Transacao();
      MotorServidor m(*cat_, t, Contexto(t));
      auto r = f(m, t);
      conexao.Commit();
      return r;
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, fmt::format("T{}.{} [{}]", c_.Interface(), c_.Operacao(), nome), false);
      if (bd::ErroDeConexao(e)) conexao.Perdida(e);
      throw;  // the framework's error reaches the client; the pool rolls back what is open
    }
  }

  // The query console: the session's text, one SELECT, for administrators of the operating
  // company; it runs on a connection of its own under the console's role (ExecutarConsultaSql).
  std::vector<Pacote> Consulta(MotorServidor& m, bd::TTransacao&) {
    const DefDataset* ds = cat_->Dataset(kConsulta);
    if (!ds || !m.Contexto().Permitido(ds->Funcionalidades))
      throw EDatabaseError(fmt::format("{}: only administrators of the operating company may run queries", kConsulta));
    std::string sql = dm_.LerSessao(sessao_, "Consulta_SQL");
    if (sql.empty()) sql = ds->Sql;
    if (!ConsultaUnicoSelect(sql))
      throw EDatabaseError(fmt::format("{}: the query must be one SELECT statement", kConsulta));
    return {ExecutarConsultaSql(*dm_.Pool(), sql, op_.LimiteLinhasConsulta)};
  }

  void Esquema(const std::string& op, const std::string& filtro) {
    const Catalogo& cat = *cat_;
    auto nomes = [&] {
      std::vector<std::string> r;
      size_t i = 0;
      while (i <= filtro.size()) {
        const size_t f = filtro.find(',', i);
        std::string n = filtro.substr(i, f == std::string::npos ? std::string::npos : f - i);
        n.erase(0, n.find_first_not_of(' '));
        n.erase(n.find_last_not_of(' ') + 1);
        if (!n.empty()) r.push_back(n);
        if (f == std::string::npos) break;
        i = f + 1;
      }
      return r;
    };
    if (op == "GetDatasetScripts") {
      c_.Resposta(op + "Response").Texto("");
      return;
    }
    NaTransacao(op, [&](MotorServidor& m, bd::TTransacao&) {
      const auto& pode = m.Contexto().Permitido;
      if (op == "GetSchema") {
        std::string r;
        for (const auto& d : cat.Datasets())
          if (d.Nome.rfind(filtro, 0) == 0 && pode(d.Funcionalidades)) r += "dataset " + d.Nome + "\n";
        for (const auto& cm : cat.Comandos())
          if (cm.ClientePode && cm.Nome.rfind(filtro, 0) == 0 && pode(cm.Funcionalidades))
            r += "command " + cm.Nome + "\n";
        c_.Resposta(op + "Response").Texto(r);
      } else if (op == "GetTableSchema") {
        std::vector<Pacote> ps;
        for (const auto& n : nomes()) {
          const DefDataset* d = cat.Dataset(n);
          if (!d) throw EDatabaseError(fmt::format("Unknown dataset \"{}\"", n));
          if (!pode(d->Funcionalidades)) throw EDatabaseError(fmt::format("{}: the user has no right to use it", n));
          ps.push_back({d->Nome, d->CamposPacote(), {}});
        }
        c_.Resposta(op + "Response").Binario(CodificarPacotes(ps));
      } else {
        std::vector<Pacote> ps;
        for (const auto& n : nomes()) {
          const DefComando* cm = cat.Comando(n);
          if (!cm || !cm->ClientePode) throw EDatabaseError(fmt::format("Unknown command \"{}\"", n));
          if (!pode(cm->Funcionalidades)) throw EDatabaseError(fmt::format("{}: the user has no right to use it", n));
          Pacote p{cm->Nome, {}, {}};
          for (const auto& par : cm->Parametros) p.Campos.push_back(DefCampo{.Nome = par.Nome, .Tipo = par.Tipo});
          ps.push_back(std::move(p));
        }
        c_.Resposta(op + "Response").Binario(CodificarPacotes(ps));
      }
      return 0;
    });
  }

  TdmPrincipal& dm_;
  const TOpcoesDadosRemotos& op_;
  remoto::Chamada& c_;
  remoto::Sessao* sessao_ = nullptr;
  const Catalogo* cat_ = &Catalogo::Embutido();
  bool alarme_ = false;
};

// ---- Business processors ----

void InserirLogsSistema(TdmPrincipal& dm, bd::TTransacao& t, const ContextoServidor& ctx,
                        const std::vector<Delta>& deltas,
                        const std::map<std::string, Processador, std::less<>>& processadores) noexcept {
  // Under a savepoint: the audit is kept or dropped as a whole and never undoes the update.
  bool salvo = false;
  try {
    t.Banco().ExecutarDireto(t, "SAVEPOINT AUDITORIA");
    salvo = true;
    ContextoServidor c = ctx;
    c.Permitido = nullptr;
    MotorServidor m(Catalogo::Embutido(), t, c);
    const Catalogo& cat = Catalogo::Embutido();
    for (const auto& d : deltas) {
      // A table sent without changes changed nothing: no row.
      if (d.Linhas.empty()) continue;
      const DefDataset* ds = cat.Dataset(d.Nome);
      auto p = processadores.find(d.Nome);
      std::string tipo = "N", nome = d.Nome, texto;
      // A password is never written in clear, not even to the audit.
      auto textoValor = [&](size_t i, const std::vector<Valor>& vs) -> std::string {
        if (i >= vs.size() || vs[i].Nulo()) return {};
        const DefCampoCatalogo* f = ds ? ds->Campo(d.Campos[i].Nome) : nullptr;
        if (f && f->Segredo) return vs[i].ComoTexto().empty() ? std::string() : "*****";
        return TextoDoCampo(vs[i], d.Campos[i].Tipo);
      };
      auto linha = [&](size_t i, const LinhaDelta& l) {
        texto += d.Campos[i].Nome + " --- " + textoValor(i, l.Antigos) + " --- " + textoValor(i, l.Novos) + "\n";
      };
      for (const auto& l : d.Linhas) {
        if (p != processadores.end() && p->second.Antes) {
          tipo = "E";
          // The row names its table even when the processor deletes through no command.
          nome = p->second.ComandoExclusao.empty() ? d.Nome : p->second.ComandoExclusao;
          for (size_t i = 0; i < d.Campos.size(); ++i) linha(i, l);
          continue;
        }
        size_t vazios = 0;
        for (size_t i = 0; i < d.Campos.size(); ++i) {
          const std::string a = textoValor(i, l.Antigos);
          if (a.empty() || a == "-1") ++vazios;
        }
        if (vazios == d.Campos.size()) {
          tipo = "I";
          for (size_t i = 0; i < d.Campos.size(); ++i) linha(i, l);
          continue;
        }
        for (size_t i = 0; i < d.Campos.size(); ++i) {
          const std::string a = textoValor(i, l.Antigos), n = textoValor(i, l.Novos);
          const bool codigo = d.Campos[i].Nome == "CODIGO";
          if (codigo) texto += d.Campos[i].Nome + " --- " + a + "\n";
          if (a != n) {
            tipo = "A";
            linha(i, l);
          }
        }
      }
      m.ExecutarComando("Logs.Sistema.Insert",
                        {{"CODIGOUSUARIO", Valor(static_cast<long long>(ctx.CodigoUsuario))},
                         {"LOGICALNAME", Valor(nome)},
                         {"TIPO", Valor(tipo)},
                         {"ALTERACOES", Valor(texto)}},
                        false);
    }
    t.Banco().ExecutarDireto(t, "RELEASE SAVEPOINT AUDITORIA ONLY");
  } catch (const std::exception& e) {
    dm.Log().AdicionarErroCritico(&e, "InserirLogsSistema", false);
    if (salvo) {
      try {
        t.Banco().ExecutarDireto(t, "ROLLBACK TO SAVEPOINT AUDITORIA");
      } catch (const std::exception& x) {
        dm.Log().AdicionarErroCritico(&x, "InserirLogsSistema", false);
      }
    }
  }
}

// The session's company on the change, whatever the client sent.
void CarimbarEmpresa(MotorServidor& m, Alteracao& a) {
  if (a.Tipo == TipoAlteracao::Exclusao) return;
  a.DefinirNovo("CODIGOEMPRESA", Valor(static_cast<long long>(m.Contexto().CodigoEmpresa)));
}

// The caller's stored password hash ("" when there is none).
std::string SenhaGuardada(MotorServidor& m) {
  bd::TComando q(m.Transacao(), "SELECT SENHA FROM USUARIOS WHERE CODIGO = :CODIGO");
  q.SetInteger("CODIGO", static_cast<int32_t>(m.Contexto().CodigoUsuario));
  q.Executar();
  if (!q.Proximo()) return {};
  std::string guardada = q.Campo(0u).IsNull() ? std::string() : q.Campo(0u).AsString();
  q.Fechar();
  return guardada;
}

// A password change carries the typed current password (SENHA_ATUAL, never stored nor sent
// back): a wrong one, or a new password shorter than five characters, refuses the change.
void ConferirTrocaSenha(MotorServidor& m, Alteracao& a, const std::string& nova) {
  constexpr size_t kTamanhoMinimoSenha = 5;
  const std::string atual = a.TemCampo("SENHA_ATUAL") ? a.Novo("SENHA_ATUAL").ComoTexto() : std::string();
  if (!plataforma::VerificarSenha(atual, SenhaGuardada(m))) throw EDatabaseError("Senha inválida!");
  const auto inicio = nova.find_first_not_of(' ');
  const size_t tamanho = inicio == std::string::npos ? 0 : nova.find_last_not_of(' ') - inicio + 1;
  if (tamanho < kTamanhoMinimoSenha)
    throw EDatabaseError(fmt::format("A senha deve ter no mínimo {} caracteres!", kTamanhoMinimoSenha));
}

}  // namespace

// The pending list only deletes, and a delete finishes the command as cancelled (its row stays,
// for the reports that may still name it). The company is checked through the vehicle before
// this runs; here: a vehicle of the user's groups, as the list shows, and a command nobody took
// yet. The command road holds every open command in memory and hands one to its unit's device
// server as soon as the unit is free, while the row still says "P"; so the row's letter alone
// does not tell, and the road is asked to let go of the command. One it already handed on is
// refused: the unit may be running it and the reports still have to find it. A travel plan's
// commands are cancelled together through the sending monitor: one of them alone would leave the
// unit with part of a plan and the device marked as receiving one.
static Processador ProcessadorPendencias(TdmPrincipal& dm) {
  return {.Nome = "bp_Pendencias",
          .Insere = false,
          .Altera = false,
          .ComandoExclusao = "bp.Pendencias.Delete",
          .Antes =
              [](MotorServidor& m, Alteracao& a) {
                bd::TComando q(m.Transacao(),
                               "SELECT C.STATUS, COALESCE(C.CODIGOPLANO, 0) FROM COMANDOS_DISPOSITIVOS C "
                               "WHERE C.CODIGO = :CODIGO AND EXISTS (SELECT 1 FROM GRUPOSCONTROLE_VEICULOS GV "
                               "JOIN USUARIOS_GRUPOSCONTROLE UG ON UG.CODIGOGRUPOCONTROLE = GV.CODIGOGRUPOCONTROLE "
                               "WHERE GV.CODIGOVEICULO = C.CODIGOVEICULO AND UG.CODIGOUSUARIO = :CODIGOUSUARIO)");
                q.SetInt64("CODIGO", a.Antigo("CODIGO").ComoInteiro());
                q.SetInt64("CODIGOUSUARIO", m.Contexto().CodigoUsuario);
                q.Executar();
                if (!q.Proximo())
                  throw EDatabaseError("GUI_Pendencias: o comando não é de um veículo dos grupos do usuário");
                const std::string status = q.Campo(0u).IsNull() ? std::string() : q.Campo(0u).AsString();
                const int64_t plano = q.Campo(1u).AsInt64();
                q.Fechar();
                if (plano != 0)
                  throw EDatabaseError("O comando faz parte do envio de um plano de viagem: cancele o envio do plano");
                if (status != "P")
                  throw EDatabaseError("O comando já está em execução no dispositivo e não pode ser apagado");
              },
          .Depois =
              [&dm](MotorServidor&, Alteracao& a) {
                // Last, so that a refusal above leaves the road as it was; the update's
                // rollback then keeps the row as well.
                auto rota = dm.RotaComandos();
                if (rota && !rota->RetirarNaoEntregue(a.Antigo("CODIGO").ComoInteiro()))
                  throw EDatabaseError("O comando já está em execução no dispositivo e não pode ser apagado");
              }};
}

std::map<std::string, Processador, std::less<>> ProcessadoresServidorDB(TdmPrincipal& dm) {
  std::map<std::string, Processador, std::less<>> p;
  p["Clientes.Browse"] = {.Nome = "bp_Clientes", .ComandoExclusao = "bp.Clientes.Delete", .Antes = CarimbarEmpresa};
  p["Lotes.Dispositivos"] = {.Nome = "bp_Dispositivos", .ComandoExclusao = "bp.Dispositivos.Delete"};
  // Companies: the list only deletes (soft), and only a company the caller's manages (the
  // catalogue's company of a row is its CODIGOINSTANCIA). The users the server keeps for the
  // day's logins are read again: a deleted company's users log in no more.
  p["Empresas.Browse"] = {
      .Nome = "bp_Empresas",
      .Insere = false,
      .Altera = false,
      .ComandoExclusao = "bp.Empresas.Delete",
      .Depois = [&dm](MotorServidor&, Alteracao&) { dm.UsuariosLogados().MarcarRecargaUsuarios(); }};
  // Partners: the list deletes (soft), the editor writes; both stamped with the caller's company.
  p["Parceiros.Browse"] = {.Nome = "bp_Parceiros", .ComandoExclusao = "bp.Parceiros.Delete", .Antes = CarimbarEmpresa};
  p["Parceiros.Edita"] = {.Nome = "bp_Parceiros", .ComandoExclusao = "bp.Parceiros.Delete", .Antes = CarimbarEmpresa};
  // Vehicle types: the list deletes (soft), the editor writes; both stamped with the caller's company.
  p["TipoVeiculos.Browse"] = {
      .Nome = "bp_TipoVeiculos", .ComandoExclusao = "bp.TipoVeiculos.Delete", .Antes = CarimbarEmpresa};
  p["TipoVeiculos.Edit"] = {
      .Nome = "bp_TipoVeiculos", .ComandoExclusao = "bp.TipoVeiculos.Delete", .Antes = CarimbarEmpresa};
  p["Lotes.Browse"] = {.Nome = "bp_Lotes", .ComandoExclusao = "bp.Lotes.Delete", .Antes = AntesLotes(dm)};
  p["GruposControle.Browse"] = {
      .Nome = "bp_GruposControle",
      .ComandoExclusao = "bp.GruposControle.Delete",
      .Antes = CarimbarEmpresa,
      .Depois = [](MotorServidor& m, Alteracao& a) {
        // A group that is not a multi-group is its own only member.
        if (a.Tipo == TipoAlteracao::Exclusao || a.Novo("MULTIGRUPO").ComoTexto() != "F") return;
        m.ExecutarComando("bp.InserirMultiGrupos",
                          {{"CODIGOGRUPO", a.Novo("CODIGO")}, {"CODIGOMULTIGRUPO", a.Novo("CODIGO")}}, false);
      }};
  // The login hands out the ERP login as the server keeps its users for the day: it is read again.
  p["TrocarSenha.UsuarioDatasul"] = {
      .Nome = "bp_TrocaSenhaDatasul",
      .Insere = false,
      .Antes =
          [](MotorServidor& m, Alteracao& a) {
            if (a.Antigo("CODIGO").ComoInteiro() != m.Contexto().CodigoUsuario ||
                a.Novo("CODIGO").ComoInteiro() != m.Contexto().CodigoUsuario)
              throw EDatabaseError("TrocarSenha.UsuarioDatasul: only the user's own ERP login can be changed");
            // The ERP login changes only with the user's own password typed beside it.
            const std::string atual = a.TemCampo("SENHA_ATUAL") ? a.Novo("SENHA_ATUAL").ComoTexto() : std::string();
            if (!plataforma::VerificarSenha(atual, SenhaGuardada(m))) throw EDatabaseError("Senha Norvale inválida");
          },
      .Depois = [&dm](MotorServidor&, Alteracao&) { dm.UsuariosLogados().MarcarRecargaUsuarios(); }};
  p["TrocarSenha.Usuarios"] = {
      .Nome = "bp_TrocaSenha", .Insere = false, .Antes = [&dm](MotorServidor& m, Alteracao& a) {
        // Only the caller's own password changes here.
        if (a.Antigo("CODIGO").ComoInteiro() != m.Contexto().CodigoUsuario ||
            a.Novo("CODIGO").ComoInteiro() != m.Contexto().CodigoUsuario)
          throw EDatabaseError("TrocarSenha.Usuarios: only the user's own password can be changed");
        const std::string senha = a.Novo("SENHA").ComoTexto();
        if (a.Tipo == TipoAlteracao::Alteracao) ConferirTrocaSenha(m, a, senha);
        if (!senha.empty()) a.DefinirNovo("SENHA", HashSenha(senha));
        if (a.Tipo == TipoAlteracao::Alteracao) {
          dm.UsuariosLogados().MarcarRecargaUsuarios();
          dm.LogLogin().Adicionar(fmt::format("* * * * * Recarregar Usuários Empresa {}", m.Contexto().CodigoEmpresa),
                                  false, {}, stWarning);
        }
      }};
  p["GUI_Pendencias"] = ProcessadorPendencias(dm);
  AdicionarProcessadoresUsuarios(p, dm);
  AdicionarProcessadoresMacros(p);
  AdicionarProcessadoresAdministracao(p);
  AdicionarProcessadoresCadastros(p, dm);
  AdicionarProcessadoresEmpresas(p, dm);
  AdicionarProcessadoresGrupos(p, dm);
  AdicionarProcessadoresConfiguracoes(p);
  AdicionarProcessadoresColaboradores(p);
  AdicionarProcessadoresAlarmes(p);
  AdicionarProcessadoresGis(p);
  AdicionarProcessadoresCliRef(p, dm);
  AdicionarProcessadoresPlanos(p);
  AdicionarProcessadoresOperacao(p);
  AdicionarProcessadoresPaginas(p);
  AdicionarProcessadoresRoteirizador(p);
  return p;
}

std::string HashSenha(std::string_view senha, uint32_t iteracoes) {
  std::random_device rd;
  std::string sal(16, '\0');
  for (auto& c : sal) c = static_cast<char>(rd() & 0xFF);
  const auto h = plataforma::Pbkdf2Sha256(senha, sal, iteracoes, 32);
  return fmt::format("pbkdf2_sha256${}${}${}", iteracoes, CodificarBase64(std::vector<uint8_t>(sal.begin(), sal.end())),
                     CodificarBase64(h));
}

Pacote ExecutarConsultaSql(TPoolConexoes& pool, const std::string& sql, size_t limite) {
  // A second guard beside the role: a connection whose user is above roles (the database's
  // owner, SYSDBA) reads everything whatever role it names.
  auto senha = [](std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s.find("SENHA") != std::string::npos;
  };
  if (senha(sql)) throw EDatabaseError(fmt::format("{}: password columns cannot be read", kConsulta));
  const auto banco = pool.AbrirComRole(kRoleConsultaSql);
  bd::TTransacao t(*banco, {.SomenteLeitura = true});
  bd::TComando q(t, sql);
  if (q.QuantidadeParametros() != 0) throw EDatabaseError(fmt::format("{}: the query takes no parameters", kConsulta));
  q.Executar();
  Pacote p;
  p.Nome = kConsulta;
  for (unsigned i = 0; i < q.QuantidadeCampos(); ++i) {
    if (senha(q.Campo(i).Nome())) throw EDatabaseError(fmt::format("{}: password columns cannot be read", kConsulta));
    p.Campos.push_back(DefCampo{.Nome = q.Campo(i).Nome(), .Tipo = TipoCampo::Texto, .SomenteLeitura = true});
  }
  while (p.Linhas.size() < limite && q.Proximo()) {
    std::vector<Valor> l;
    for (unsigned i = 0; i < q.QuantidadeCampos(); ++i)
      l.push_back(q.Campo(i).IsNull() ? Valor() : Valor(q.Campo(i).AsString()));
    p.Linhas.push_back(std::move(l));
  }
  t.Commit();
  return p;
}

bool ConsultaUnicoSelect(std::string_view s) {
  size_t i = 0;
  auto pularBrancosEComentarios = [&] {
    for (;;) {
      while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      if (s.substr(i, 2) == "--") {
        i = s.find('\n', i);
        if (i == std::string_view::npos) i = s.size();
      } else if (s.substr(i, 2) == "/*") {
        i = s.find("*/", i + 2);
        if (i == std::string_view::npos) return false;
        i += 2;
      } else {
        return true;
      }
    }
  };
  if (!pularBrancosEComentarios()) return false;
  if (s.size() - i < 6) return false;
  std::string palavra(s.substr(i, 6));
  for (char& c : palavra) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (palavra != "SELECT" ||
      (i + 6 < s.size() && (std::isalnum(static_cast<unsigned char>(s[i + 6])) || s[i + 6] == '_')))
    return false;
  // No statement separator outside quotes and comments.
  for (size_t k = i; k < s.size(); ++k) {
    const char c = s[k];
    if (c == '\'' || c == '"') {
      const size_t f = s.find(c, k + 1);
      if (f == std::string_view::npos) return false;
      k = f;
    } else if (s.substr(k, 2) == "--") {
      k = s.find('\n', k);
      if (k == std::string_view::npos) return true;
    } else if (s.substr(k, 2) == "/*") {
      k = s.find("*/", k + 2);
      if (k == std::string_view::npos) return false;
      ++k;
    } else if (c == ';') {
      return false;
    }
  }
  return true;
}

void ObservarAberturas(std::function<void(const tabelas::PedidoAbertura&)> f) {
  std::lock_guard g(mObservador);
  observador = f ? std::make_shared<const std::function<void(const PedidoAbertura&)>>(std::move(f)) : nullptr;
}

bool ParamConsultas(TdmPrincipal& dm, remoto::Sessao* sessao, const std::string& LogicalName,
                    const std::string& Palavra) {
  if (!dm.ValidarSessao(sessao)) return false;
  sessao->DefinirValor("Filtro" + LogicalName, contrato::Variant(Palavra));
  return true;
}

void RegistrarDadosRemotos(remoto::Servidor& servidor, TdmPrincipal& dm, TOpcoesDadosRemotos opcoes) {
  std::unordered_map<std::string, bool> ops;
  for (const char* o : kOperacoesAncestral) ops[o] = true;
  auto op = std::make_shared<TOpcoesDadosRemotos>(opcoes);
  servidor.RegistrarAncestral("DataAbstractService", std::move(ops),
                              [&dm, op](remoto::Chamada& c) { ChamadaDados(dm, *op, c).Executar(); });
}

void RegistrarDadosRemotos(remoto::Servidor& servidor, TdmPrincipal& dm) {
  TOpcoesDadosRemotos o;
  try {
    plataforma::config::ArquivoIni ini(plataforma::config::PastaPrograma() / "PonteCliente.dat");
    o.EmpresaOperadora = static_cast<int>(ini.LerInteiro("ConsultaSQL", "EmpresaOperadora", 1, true));
    o.LimiteLinhasConsulta =
        static_cast<size_t>(std::max<long long>(1, ini.LerInteiro("ConsultaSQL", "LimiteLinhas", 10000, true)));
    ini.SalvarSeModificado();
  } catch (const std::exception& e) {
    dm.Log().AdicionarErroCritico(&e, "RegistrarDadosRemotos [ConsultaSQL]", false);
  }
  RegistrarDadosRemotos(servidor, dm, o);
}

}  // namespace dbclient
