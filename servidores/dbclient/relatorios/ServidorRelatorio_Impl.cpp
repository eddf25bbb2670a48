// TServidorRelatorio: frame, progress, chat, alarm addresses, equipment logs, sector fulfilment.
#include "servidores/dbclient/relatorios/ServidorRelatorio_Impl.h"
#include "servidores/dbclient/servicos/uDireitos.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "contrato/ServidorDataBase_Invk.h"
#include "plataforma/base/datahora.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/tabelas/servidor_motor.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/relatorios/uAreaPontos.h"

namespace dbclient {

namespace bd = plataforma::bd;
namespace sdb = ServidorDataBase_Intf;
using tabelas::Catalogo;

using tabelas::Valor;

// ---- Progress ----

std::string TProgressoRelatorios::OperacaoDisponibilidade() const {
  // The text is copied while the lock is held, so a reader never sees it half replaced by
  // DefinirOperacaoDisponibilidade on another thread.
  std::lock_guard g(fMutex);
  return fOperacao;
}
void TProgressoRelatorios::DefinirOperacaoDisponibilidade(std::string texto) {
  std::lock_guard g(fMutex);
  fOperacao = std::move(texto);
}
TProgressoRelatorios& ProgressoRelatorios() {
  // Built on the first call, once even when threads race for it, and then shared by the whole
  // process.
  static TProgressoRelatorios p;
  return p;
}

// In this pattern mm is the month, so the minutes are written nn.
std::string TextoDataHoraLog(TDateTime dt) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", dt); }

// ---- Datasets of the report catalogue ----

TDatasetRelatorio::TDatasetRelatorio(bd::TTransacao& t, std::string_view nome, int64_t empresa, int64_t usuario,
                                     std::function<bool()> administradorOperadora)
    : fNome(nome), fEmpresa(empresa), fUsuario(usuario), fAdministradorOperadora(std::move(administradorOperadora)) {
  // The name is looked for among the datasets first and then among the commands, so a name present
  // in both is taken as the dataset.
  const Catalogo& cat = Catalogo::EmbutidoRelatorio();
  std::string sql;
  if (const auto* d = cat.Dataset(nome)) {
    // This points at the catalogue's own list instead of copying it, so the catalogue entry must
    // outlive this object. Vincular walks the same list at each execution.
    fParametros = &d->Parametros;
    fConexao = d->Conexao;
    fFuncionalidades = d->Funcionalidades;
    // Only a dataset's text goes through InserirWhere, with a constant condition; a command's text
    // is used as it stands.
    sql = tabelas::InserirWhere(d->Sql, tabelas::kWhereSempreVerdadeiro);
  } else if (const auto* c = cat.Comando(nome)) {
    fParametros = &c->Parametros;
    fConexao = c->Conexao;
    fFuncionalidades = c->Funcionalidades;
    sql = c->Sql;
  } else {
    // A misspelt name fails here, while the object is being built, and not later when rows are
    // expected.
    throw EDatabaseError(fmt::format("Unknown dataset \"{}\" in the report schema", nome));
  }
  if (sql.empty()) throw EDatabaseError(fmt::format("{}: the report schema holds no statement for it", nome));
  // Seeding the declared names does two jobs: a parameter nobody sets goes out with its default,
  // and the keys of fValores become the list of names that Param accepts.
  for (const auto& p : *fParametros) fValores[p.Nome] = p.Padrao;
  fComando = std::make_unique<bd::TComando>(t, sql);
}

// Sets a value for the next Abrir or Executar and returns the object so calls can be chained.
// Values stay after an execution, so a loop has to set again only what changes. A name the
// catalogue does not declare throws instead of being ignored.
TDatasetRelatorio& TDatasetRelatorio::Param(std::string_view nome, Valor v) {
  auto it = fValores.find(nome);
  if (it == fValores.end()) throw EDatabaseError(fmt::format("{}: no parameter {}", fNome, nome));
  it->second = std::move(v);
  return *this;
}

// Binds every declared parameter, not just those set by the caller. Abrir and Executar both call
// it first, so the session's values are applied again at each execution.
void TDatasetRelatorio::Vincular() {
  for (const auto& p : *fParametros) {
    // Works on a copy: the overrides below change what is bound, not what fValores holds.
    Valor v = fValores[p.Nome];
    // Company and user are the session's, whatever was set.
    if (p.Nome == "CODIGOEMPRESA") v = Valor(static_cast<long long>(fEmpresa));
    if (p.Nome == "CODIGOUSUARIO") v = Valor(static_cast<long long>(fUsuario));
    // The callback is asked only when the statement declares this parameter. Without a callback
    // the value bound is 0, the answer for a user who is not an administrator.
    if (p.Nome == "ADMINISTRADOR_OPERADORA")
      v = Valor(static_cast<long long>(fAdministradorOperadora && fAdministradorOperadora() ? 1 : 0));
    tabelas::Vincular(*fComando, p.Nome, v, p.Tipo);
  }
}

// For statements that return rows, which the caller then reads with Proximo and Campo. It may be
// called again on the same object after new Param calls.
void TDatasetRelatorio::Abrir() {
  Vincular();
  fComando->Executar();
}

// For statements that change data. The count returned lets callers notice that no row matched,
// which is not an error in itself.
uint64_t TDatasetRelatorio::Executar() {
  Vincular();
  fComando->Executar();
  return fComando->LinhasAfetadas();
}

// ---- The service ----

TServidorRelatorio::TServidorRelatorio(TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado,
                                       remoto::Chamada& chamada, std::shared_ptr<const TOpcoesRelatorio> opcoes)
    : TServicoBase(dm, std::move(estado), chamada),
      fOpcoes(std::move(opcoes)),
      fConexao(dm),
      InicioOperacao(std::chrono::steady_clock::now()) {}

// Logs and throws when the session is no longer valid. The procedure name in the line is fixed, so
// the log does not tell which operation was refused.
void TServidorRelatorio::ExigirSessao() const {
  if (SessaoValida()) return;
  fDM.Log().Adicionar(
      fmt::format("TServidorRelatorio.DataAbstractServiceBeforeAcquireConnection -> {}", kSessaoReiniciada), false, {},
      stError);
  throw sdb::ExceptionSession(kSessaoReiniciada);
}

// The session is checked each time the transaction is asked for, so no caller gets one through
// here after the session has ended.
bd::TTransacao& TServidorRelatorio::Transacao() {
  ExigirSessao();
  return fConexao.Transacao();
}

// The time runs from InicioOperacao, so a method that ends with this call must reset that field at
// its start; otherwise the time since the service was constructed is reported.
void TServidorRelatorio::LogTempo(const std::string& texto) {
  fDM.Log().Adicionar(texto + " Tempo Total " + TempoDecorrido(InicioOperacao), false, {}, stError);
}

// Common ending for a failed operation: an optional log line, then the connection is told of the
// failure. A null procedimento skips the line only.
void TServidorRelatorio::FalhaOperacao(const std::exception& e, const char* procedimento) noexcept {
  if (procedimento) {
    try {
      fDM.Log().AdicionarErroCritico(&e, procedimento, false);
    } catch (...) {
      // A line that cannot be written must not hide the rollback.
    }
  }
  fConexao.Falhou(e);
}

// Checks the user's permissions against the functionalities the catalogue gives for this
// statement. It must come before the statement is executed, since it throws to stop it.
void TServidorRelatorio::ExigirDireito(const TDatasetRelatorio& comando, std::string_view nome) {
  ExigirSessao();
  // The same reading of the user type's permissions as the operations and the tables.
  auto direitos = TDireitos::DoServidor(fServidor);
  // With no rights object the user is refused: a missing source of permissions never counts as a
  // permission.
  if (direitos && direitos->Permitido(fSessao.get(), comando.Funcionalidades())) return;
  throw EDatabaseError(fmt::format("{}: the user has no right to use it", nome));
}

// Answers false when there is no rights object, so the wider reading is not granted by default.
bool TServidorRelatorio::AdministradorOperadora() {
  auto direitos = TDireitos::DoServidor(fServidor);
  return direitos && direitos->AdministradorOperadora(fSessao.get());
}

// COUNT gives one row even when nothing matches, so an unknown code and another company's vehicle
// both come out as 0, hence false.
bool TServidorRelatorio::VeiculoDaEmpresa(int32_t codigoVeiculo) {
  bd::TComando q(Transacao(), "SELECT COUNT(*) FROM VEICULOS WHERE CODIGO = :V AND CODIGOEMPRESA = :E");
  q.SetInteger("V", codigoVeiculo);
  q.SetInt64("E", Empresa());
  q.Executar();
  return q.Proximo() && q.Campo(0u).AsInt64() > 0;
}

std::unique_ptr<sdb::TProgressoTelemetria> TServidorRelatorio::GetProgressoRelatorioTelemetria() {
  auto r = std::make_unique<sdb::TProgressoTelemetria>();
  auto& p = ProgressoRelatorios(Empresa());
  // The two counters are loaded one after the other, not as one snapshot, so a report running
  // meanwhile may advance between them.
  r->Progresso = p.ProgressoTelemetria.load();
  r->TotalProgresso = p.TotalProgressoTelemetria.load();
  return r;
}

std::unique_ptr<sdb::TProgressoDisponibilidade> TServidorRelatorio::GetProgressoRelDisponibilidade() {
  auto r = std::make_unique<sdb::TProgressoDisponibilidade>();
  auto& p = ProgressoRelatorios(Empresa());
  r->Progresso = p.ProgressoDisponibilidade.load();
  r->TotalProgresso = p.TotalProgressoDisponibilidade.load();
  r->Operacao = p.OperacaoDisponibilidade();
  return r;
}

std::unique_ptr<sdb::ListaRelatorioReferencias> TServidorRelatorio::MontarRelatorioVeiculosHistoricoPeriodo(
    const sdb::ListaVeiculosHistorico*, int32_t, int32_t) {
  return std::make_unique<sdb::ListaRelatorioReferencias>();
}

// ---- Chat ----

std::unique_ptr<sdb::ListaRelatorioChat> TServidorRelatorio::MontarRelatorioChat(const sdb::ListaVeiculos* Veiculos,
                                                                                 TDateTime DataInicial,
                                                                                 TDateTime DataFinal) {
  InicioOperacao = std::chrono::steady_clock::now();
  auto r = std::make_unique<sdb::ListaRelatorioChat>();
  try {
    // One dataset serves every vehicle of the list; only the parameters change between executions.
    auto q = Dataset("Chat.Historico");
    // These pointers refer to entries owned by the answer. The list is emptied at each turn, so it
    // holds one vehicle at most.
    std::vector<sdb::TRelatorioChat*> escalasPendentes;
    // A null list counts as zero vehicles and gives an empty answer, not an error.
    const int32_t n = Veiculos ? Veiculos->GetCount() : 0;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t codigo = Veiculos->GetItems(i);
      q.Param("CODIGOVEICULO", codigo).Param("DATA_INI", DataInicial).Param("DATA_FIM", DataFinal);
      q.Abrir();
      sdb::TRelatorioChat* chat = nullptr;
      while (q.Proximo()) {
        // The vehicle's entry is created at its first message, so a vehicle without messages in
        // the period does not appear at all. The entry's driver comes from that first row, while
        // each message keeps the driver of its own row.
        if (!chat) {
          chat = &r->Add();
          chat->CodigoVeiculo = q.Campo("CODIGOVEICULO").AsInteger();
          chat->Placa = q.Campo("PLACA").AsString();
          chat->Veiculo = q.Campo("VEICULO").AsString();
          chat->Motorista = q.Campo("NOME_MOTORISTA").AsString();
          escalasPendentes.push_back(chat);
        }
        auto& m = chat->GetListaChat().Add();
        m.Codigo = q.Campo("CODIGO").AsInteger();
        m.Plano = q.Campo("PLANO").AsString();
        m.Origem = q.Campo("ORIGEM").AsString();
        m.Operador = q.Campo("NOME_OPERADOR").AsString();
        m.Motorista = q.Campo("NOME_MOTORISTA").AsString();
        m.DataHora = q.Campo("DATAHORA").AsDateTime();
        m.Mensagem = q.Campo("MENSAGEM").AsString();
      }
      // Runs after the loop has read this vehicle's messages to the end, so the schedules are not
      // built while those rows are still being read.
      for (auto* c : escalasPendentes) MontarEscalas(c->CodigoVeiculo, DataInicial, DataFinal, c->GetListaEscalas());
      escalasPendentes.clear();
      // No messages may mean a quiet vehicle or one of another company. The extra query is made
      // only in that case, and the result is a log line: the remaining vehicles are still
      // reported.
      if (!chat && !VeiculoDaEmpresa(codigo))
        fDM.Log().Adicionar(fmt::format("TServidorRelatorio.MontarRelatorioChat CodigoVeiculo({}) fora da empresa {}",
                                        codigo, Empresa()),
                            false, {}, stError);
    }
    fConexao.Commit();
    LogTempo(fmt::format("TServidorRelatorio.MontarRelatorioChat ListaVeiculos({}) DataInicial({}) DataFinal({})", n,
                         TextoDataHoraLog(DataInicial), TextoDataHoraLog(DataFinal)));
  } catch (const std::exception& e) {
    fConexao.Falhou(e);
    throw;
  }
  return r;
}

// ---- Alarm and history addresses ----

void TServidorRelatorio::InserirAlarmeEndereco(int32_t CODIGO, const std::string& ENDERECO) {
  // Outside the try on purpose of the result: a lost session found here reaches the caller,
  // whereas failures inside the try are logged and rolled back without being thrown again.
  ExigirSessao();
  try {
    auto c = Dataset("Alarmes.InserirEndereco");
    // The dataset has only been prepared at this point; the right is checked before any value is
    // sent to the database.
    ExigirDireito(c, "Alarmes.InserirEndereco");
    c.Param("CODIGO", CODIGO).Param("ENDERECO", ENDERECO);
    const uint64_t n = c.Executar();
    // Committed here: the address must outlive the call.
    fConexao.Commit();
    // No row changed: the call still ends normally, and the log line is the only trace of it.
    if (n == 0)
      fDM.Log().Adicionar(
          fmt::format("TServidorRelatorio.InserirAlarmeEndereco CODIGO({}) fora da empresa {}", CODIGO, Empresa()),
          false, {}, stError);
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "TServidorRelatorio.InserirAlarmeEndereco", false);
    fConexao.Falhou(e);
  }
}

void TServidorRelatorio::InserirAlarmeEnderecoRastreamentoHistorico(int32_t Codigo, const std::string& Endereco,
                                                                    const std::string& Cidade, const std::string& UF) {
  // Same course as InserirAlarmeEndereco: the session error goes to the caller, later errors end
  // in the log.
  ExigirSessao();
  try {
    auto c = Dataset("Inserir.Rastreamento_Historico.Endereco");
    ExigirDireito(c, "Inserir.Rastreamento_Historico.Endereco");
    c.Param("CODIGOHIST", Codigo).Param("LOGRADOURO", Endereco).Param("CIDADE", Cidade).Param("UF", UF);
    const uint64_t n = c.Executar();
    fConexao.Commit();
    if (n == 0)
      fDM.Log().Adicionar(
          fmt::format("TServidorRelatorio.InserirAlarmeEnderecoRastreamentoHistorico Codigo({}) fora da empresa {}",
                      Codigo, Empresa()),
          false, {}, stError);
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "TServidorRelatorio.InserirAlarmeEnderecoRastreamentoHistorico", false);
    fConexao.Falhou(e);
  }
}

// ---- Equipment logs ----

std::unique_ptr<sdb::ListaRespostaRelLogsEquipamento> TServidorRelatorio::MontarRelatorioLogsEquipamento(
    const std::string& PREFIXO, TDateTime DATA_INICIO, TDateTime DATA_FIM) {
  auto r = std::make_unique<sdb::ListaRespostaRelLogsEquipamento>();
  try {
    // The log database knows no company: the prefix must be one of the company's units (its serial
    // number or its vehicle's identifier); the operating company's administrators read every unit.
    auto dono = Dataset("RelatorioLogsEquipamentos.PrefixoEmpresa");
    dono.Param("PREFIXO", PREFIXO);
    dono.Abrir();
    const bool daEmpresa = dono.Proximo() && dono.Campo("TOTAL").AsInt64() > 0;
    // The ownership check is finished and committed before the logs are read, which may happen in
    // another database.
    fConexao.Commit();
    if (!daEmpresa) {
      fDM.Log().Adicionar(
          fmt::format("TServidorRelatorio.MontarRelatorioLogsEquipamento PREFIXO({}) fora da empresa {}", PREFIXO,
                      Empresa()),
          false, {}, stError);
      // A prefix outside the company gets the same empty list as a unit without logs, so the
      // client cannot tell the two apart; the log can.
      return r;
    }
    // Takes the transaction as an argument so that one reading serves both the main database and a
    // separate log database.
    auto ler = [&](bd::TTransacao& t) {
      // Built directly because the transaction may belong to the log database. No administrator
      // callback is passed, so that parameter would be bound as 0 here.
      TDatasetRelatorio q(t, "RelatorioLogsEquipamentos.LogsEquipamentos", Empresa(), Usuario());
      q.Param("PREFIXO", PREFIXO).Param("DATA_INICIO", DATA_INICIO).Param("DATA_FIM", DATA_FIM);
      q.Abrir();
      while (q.Proximo()) {
        auto& l = r->Add();
        l.PREFIXO = q.Campo("PREFIXO").AsString();
        l.DATAHORA = q.Campo("DATAHORA").AsDateTime();
        l.ORIGEM = q.Campo("ORIGEM").AsString();
        l.DESTINO = q.Campo("DESTINO").AsString();
        l.IN_OUT = q.Campo("IN_OUT").AsString() == "T";
        l.NUMERO_PACOTE = q.Campo("NUMERO_PACOTE").AsInteger();
        l.TOTAL_PACOTES = q.Campo("TOTAL_PACOTES").AsInteger();
        l.MENSAGEM = q.Campo("MENSAGEM").AsString();
      }
    };
    // An empty name means that the logs are read through the service's own connection.
    if (fOpcoes->ConexaoLogs.empty()) {
      ler(Transacao());
      fConexao.Commit();
    } else {
      // The connection text is read again at each report, so a changed file takes effect at the
      // next one without a restart.
      std::ifstream f(plataforma::config::PastaPrograma() / fOpcoes->ConexaoLogs);
      // A configured but unreadable file is an error; the reading does not fall back to the main
      // database, where an empty report could mislead.
      if (!f) throw bd::EBancoDados(fmt::format("CON_BDLOGS: arquivo {} ilegivel", fOpcoes->ConexaoLogs));
      std::stringstream s;
      s << f.rdbuf();
      bd::TBancoDados banco(bd::ParametrosDeTextoConexao(bd::LerTextoConexao(s.str())));
      // Read-only, and declared after banco so that it is destroyed before the database it uses.
      // If ler throws, the commit below is not reached.
      bd::TTransacao t(banco, {.SomenteLeitura = true});
      ler(t);
      t.Commit();
    }
  } catch (const std::exception& e) {
    fConexao.Falhou(e);
    throw;
  }
  return r;
}

// ---- Sector fulfilment by vehicle ----

namespace {

// A pacman point of the sector as the report reads it; the burnt mark lives only here.
struct TPontoPacman {
  int32_t Codigo = 0, CodigoRota = 0, CodigoSetor = 0;
  std::string Rota, Rua, TransversalInicio, TransversalFim, Tipo;
  // Integers in millionths of a degree, as the table holds them: -23550520 stands for -23.55052.
  // They are divided only when copied out.
  int64_t Latitude = 0, Longitude = 0;
  int32_t Raio = 0;
  bool Queimado = false;
};

// Copies a point into the answer, turning the coordinates into degrees. The cross streets change
// names on the way: TransversalInicio becomes Anterior and TransversalFim becomes Posterior. The
// radius is not passed on.
void AdicionarPonto(sdb::ListaPacmanRelatorio& r, const TPontoPacman& p) {
  auto& x = r.Add();
  x.Codigo = p.Codigo;
  x.CodigoSetor = p.CodigoSetor;
  x.CodigoRota = p.CodigoRota;
  x.Rota = p.Rota;
  x.Tipo = p.Tipo;
  x.Rua = p.Rua;
  x.Anterior = p.TransversalInicio;
  x.Posterior = p.TransversalFim;
  x.Latitude = static_cast<double>(p.Latitude) / 1000000;
  x.Longitude = static_cast<double>(p.Longitude) / 1000000;
}

}  // namespace

std::unique_ptr<sdb::ListaPacmanRelatorio> TServidorRelatorio::MontarRelatorioPacman(
    const sdb::TPacmanVeiculo* Veiculo, const sdb::ListaPacmanAreas* Areas) {
  InicioOperacao = std::chrono::steady_clock::now();
  auto r = std::make_unique<sdb::ListaPacmanRelatorio>();
  // Thrown before the try, when nothing has been read yet and there is nothing to roll back.
  if (!Veiculo) throw EDatabaseError("MontarRelatorioPacman: no vehicle");
  try {
    // Two paths need the points: the early answer for a sector not executed, and the comparison
    // with the trails. Each calls this once, and only when it gets there.
    auto lerPontos = [&] {
      std::vector<TPontoPacman> ps;
      auto q = Dataset("Pacman.Pontos");
      q.Param("CODIGOSETOR", Veiculo->CodigoSetor);
      q.Abrir();
      while (q.Proximo()) {
        TPontoPacman p;
        p.Codigo = q.Campo("CODIGO").AsInteger();
        p.CodigoRota = q.Campo("CODIGOROTA").AsInteger();
        p.CodigoSetor = q.Campo("CODIGOSETOR").AsInteger();
        p.Rota = q.Campo("ROTA").AsString();
        p.Rua = q.Campo("RUA").AsString();
        p.TransversalInicio = q.Campo("TRANSVERSAL_INICIO").AsString();
        p.TransversalFim = q.Campo("TRANSVERSAL_FIM").AsString();
        p.Tipo = q.Campo("TIPO").AsString();
        p.Latitude = q.Campo("LATITUDE").AsInt64();
        p.Longitude = q.Campo("LONGITUDE").AsInt64();
        p.Raio = q.Campo("RAIO").AsInteger();
        ps.push_back(std::move(p));
      }
      return ps;
    };

    auto setor = Dataset("RelatorioPacmanVeiculo.VerificarSetorRealizado");
    setor.Param("CODIGOVEICULO", Veiculo->CodigoVeiculo)
        .Param("CODIGOSETOR", Veiculo->CodigoSetor)
        .Param("DATAHORAINI", Veiculo->DataHoraInicial)
        .Param("DATAHORAFIM", Veiculo->DataHoraFinal)
        .Param("DATA_EXECUCAO", Veiculo->DataExecucao);
    setor.Abrir();
    struct Periodo {
      TDateTime Inicio, Fim;
    };
    std::vector<Periodo> periodos;
    while (setor.Proximo())
      periodos.push_back({setor.Campo("DATAHORA_INICIO").AsDateTime(), setor.Campo("DATAHORA_FIM").AsDateTime()});

    if (periodos.empty()) {
      // Not executed in the window: every point of the sector is left.
      for (const auto& p : lerPontos()) AdicionarPonto(*r, p);
      fConexao.Commit();
      return r;
    }

    TListaListas trilhas;
    // Both datasets are prepared once and executed again for each period.
    auto ultimo = Dataset("Pacman.UltimoPontoRastreamento");
    auto rastreamento = Dataset("Pacman.Rastreamento");
    for (const auto& per : periodos) {
      ultimo.Param("CODIGOVEICULO", Veiculo->CodigoVeiculo);
      ultimo.Abrir();
      // The vehicle's latest recorded position limits every period. With no position at all it is
      // 0, and periods with a real start date are then skipped.
      const TDateTime fimDados = ultimo.Proximo() ? ultimo.Campo("DATAHORA").AsDateTime() : 0;
      // Reads off the remaining rows so the result is finished before the next period executes the
      // same statement.
      while (ultimo.Proximo()) {
      }
      // The period begins after the last known position, so it can have no trail and leaves the
      // points untouched.
      if (per.Inicio > fimDados) continue;
      const TDateTime inicio = per.Inicio;
      // An end of 0 means the period has none, and twelve hours are assumed: TDateTime counts
      // days, so 12.0 / 24 adds 0.5. A start at 08:00 gives 20:00, and a last position at 15:00
      // then cuts it to 15:00.
      TDateTime fim = per.Fim == 0 ? inicio + 12.0 / 24 : per.Fim;
      if (fimDados < fim) fim = fimDados;
      rastreamento.Param("CODIGOVEICULO", Veiculo->CodigoVeiculo)
          .Param("DATAHORA_INI", inicio)
          .Param("DATAHORA_FIM", fim);
      rastreamento.Abrir();
      // One trail per period. In a single list, the last position of one period would be joined to
      // the first of the next by a stretch the vehicle never recorded.
      auto trilha = std::make_unique<TListaPontos>(Veiculo->CodigoSetor);
      while (rastreamento.Proximo())
        trilha->Adicionar({static_cast<double>(rastreamento.Campo("LATITUDE").AsInt64()) / 1000000,
                           static_cast<double>(rastreamento.Campo("LONGITUDE").AsInt64()) / 1000000});
      trilhas.Adicionar(std::move(trilha));
    }

    std::vector<TPontoPacman> pontos = lerPontos();
    std::set<int32_t> visitados;
    if (!pontos.empty()) {
      // Queimar reports codes only; this index leads from a code back to its entry in pontos.
      std::map<int32_t, size_t> porCodigo;
      for (size_t i = 0; i < pontos.size(); ++i) porCodigo.emplace(pontos[i].Codigo, i);
      for (size_t k = 0; k < trilhas.Count(); ++k) {
        const TListaPontos& l = trilhas.Lista(k);
        // Each pair of neighbouring positions makes one segment: four positions give three.
        // Written as i + 1 < Count so that an empty trail does not wrap the unsigned count, and a
        // single position gives no segment.
        for (size_t i = 0; i + 1 < l.Count(); ++i) {
          TAreaPontos area(l.Ponto(i), l.Ponto(i + 1), 25);
          for (const auto& p : pontos) {
            // Cheap test first: points already burnt or outside the segment's box are never
            // copied. NaCaixa receives the stored integers, while the candidate built below
            // carries degrees.
            if (p.Queimado || !area.NaCaixa(p.Latitude, p.Longitude)) continue;
            auto c = std::make_unique<sdb::TPacmanPontos>();
            c->Codigo = p.Codigo;
            c->Latitude = static_cast<double>(p.Latitude) / 1000000;
            c->Longitude = static_cast<double>(p.Longitude) / 1000000;
            c->Raio = p.Raio;
            // The area takes ownership of the candidate, which is a copy; the mark has to be made
            // on pontos, through the callback.
            area.Add(std::move(c));
          }
          if (area.Candidatos() == 0) continue;
          // The mark set here is seen by the loop above at the next segment, so a point is burnt
          // once and costs less work from then on.
          area.Queimar([&](int32_t codigo) {
            if (auto it = porCodigo.find(codigo); it != porCodigo.end()) pontos[it->second].Queimado = true;
            visitados.insert(codigo);
          });
        }
      }
    }
    // The report lists what was left undone, so a fully covered sector gives an empty list. With
    // no usable trail every point is still unmarked and all are listed.
    for (const auto& p : pontos)
      if (!p.Queimado) AdicionarPonto(*r, p);
    fConexao.Commit();
    // Areas is used for this count alone and may be null; it does not filter the points.
    LogTempo(fmt::format("TServidorRelatorio.MontarRelatorioPacman ListaAreas({})", Areas ? Areas->GetCount() : 0));
  } catch (const std::exception& e) {
    fConexao.Falhou(e);
    throw;
  }
  return r;
}

// ---- Registration ----

void RegistrarServidorRelatorio(remoto::Servidor& servidor, TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado,
                                TOpcoesRelatorio opcoes) {
  // The options are made constant and shared, so every service object created by the factory reads
  // the same set without copying it.
  auto op = std::make_shared<const TOpcoesRelatorio>(std::move(opcoes));
  // dm is captured by reference and must outlive the registration; estado and op are held by
  // shared ownership.
  sdb::TServidorRelatorio_Invoker::Registrar(servidor, [&dm, estado, op](remoto::Chamada& c) {
    return std::make_shared<TServidorRelatorio>(dm, estado, c, op);
  });
}

void RegistrarServidorRelatorio(remoto::Servidor& servidor, TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado) {
  TOpcoesRelatorio o;
  try {
    plataforma::config::ArquivoIni ini(plataforma::config::PastaPrograma() / "PonteCliente.dat");
    o.ConexaoLogs = ini.LerTexto("Relatorios", "ConexaoLogs", "", true);
    o.AutoridadesEmail = ini.LerTexto("Relatorios", "AutoridadesEmail", "", true);
    const bool integrador = ini.LerBooleano("AcessoRemoto", "Integrador", true, true);
    const long long porta = ini.LerInteiro("AcessoRemoto", "PortaIntegrador", 10112, true);
    // The range is checked before the cast to 16 bits, where 65536 would wrap to 0. When it is
    // refused or switched off, Integrador keeps its default.
    if (integrador && porta > 0 && porta < 65536)
      o.Integrador = std::make_shared<TIntegradorRelatorio>(static_cast<uint16_t>(porta));
    ini.SalvarSeModificado();
    // A file name beside the program, never a path elsewhere.
    if (o.ConexaoLogs.find_first_of("/\\") != std::string::npos || o.ConexaoLogs == "." || o.ConexaoLogs == "..") {
      dm.Log().Adicionar(fmt::format("[Relatorios] ConexaoLogs recusado: {}", o.ConexaoLogs), false, {}, stError);
      // A refused name is cleared, not fatal: the equipment logs are then read through the
      // service's own connection.
      o.ConexaoLogs.clear();
    }
  } catch (const std::exception& e) {
    // A configuration that cannot be read does not stop the service: it is registered below with
    // whatever had been read until the failure.
    dm.Log().AdicionarErroCritico(&e, "RegistrarServidorRelatorio [Relatorios] ConexaoLogs", false);
  }
  RegistrarServidorRelatorio(servidor, dm, std::move(estado), std::move(o));
}

}  // namespace dbclient
