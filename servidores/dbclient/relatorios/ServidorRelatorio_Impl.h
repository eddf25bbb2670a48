#pragma once
// TServidorRelatorio: the report service. Its remote tables come from a catalogue of its own
// (plataforma/tabelas/catalogo/relatorio/), served by the data-access operations of
// uDadosRemotos with the session's company and user; its report operations read the same
// datasets on the server, inside the caller's company, and shape the rows into the contract's
// lists. One instance per call: nothing of one call is seen by another.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/bd/banco.h"
#include "plataforma/remoto/canal.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "plataforma/tabelas/valor.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"

namespace dbclient {

// The application server's channel to the customer's integration service ("IntegradorVarrel" on
// this machine), shared by every call; a call that finds it down goes on without it.
class TIntegradorRelatorio {
public:
  explicit TIntegradorRelatorio(uint16_t porta);  // 0: no integration service
  ~TIntegradorRelatorio();
  // Connected now (one connection attempt at most every few seconds while it is down).
  bool Conectado();
  // The sector key the service knows for a control number and vehicle; empty: none. Raises on a failure.
  std::string GetSetor(const std::string& controle, const std::string& identificador);
  std::string GetMotorista(const std::string& controle, const std::string& identificador);

private:
  std::mutex fMutex;
  std::unique_ptr<remoto::Canal> fCanal;
  std::chrono::steady_clock::time_point fUltimaTentativa{};
};

struct TOpcoesRelatorio {
  // The customer integration service ([AcessoRemoto] Integrador, PortaIntegrador).
  std::shared_ptr<TIntegradorRelatorio> Integrador;
  // The equipment-log database ("CON_BDLOGS"): the name of a connection file (".con") beside
  // the program ([Relatorios] ConexaoLogs); empty: the main database, which holds the logs.
  std::string ConexaoLogs;
  // The certificate authorities a report's mail server is checked against ([Relatorios]
  // AutoridadesEmail, a PEM file); empty: the system's.
  std::string AutoridadesEmail;
};

// The progress of the telemetry and availability reports: one set for the whole process, read
// by every session's progress calls; nothing resets it when a report ends.
class TProgressoRelatorios {
public:
  std::atomic<int32_t> TotalProgressoTelemetria{0}, ProgressoTelemetria{0};
  std::atomic<int32_t> TotalProgressoDisponibilidade{0}, ProgressoDisponibilidade{0};
  // The operation's text is copied whole under the lock: a reader gets the old or the new one.
  std::string OperacaoDisponibilidade() const;
  void DefinirOperacaoDisponibilidade(std::string texto);

private:
  mutable std::mutex fMutex;
  std::string fOperacao;
};
TProgressoRelatorios& ProgressoRelatorios();
// The counters a company's sessions write and read: one company never sees another's operations.
TProgressoRelatorios& ProgressoRelatorios(int64_t empresa);

// One dataset or command of the report catalogue on a transaction: parameters bound by name
// with the catalogue's types (defaults first), "CODIGOEMPRESA", "CODIGOUSUARIO" and
// "ADMINISTRADOR_OPERADORA" always the session's; the statement is prepared once and may be
// opened again with new values.
class TDatasetRelatorio {
public:
  TDatasetRelatorio(plataforma::bd::TTransacao& t, std::string_view nome, int64_t empresa, int64_t usuario,
                    std::function<bool()> administradorOperadora = {});
  TDatasetRelatorio& Param(std::string_view nome, tabelas::Valor v);
  void Abrir();
  bool Proximo() { return fComando->Proximo(); }
  plataforma::bd::TCampo Campo(std::string_view nome) const { return fComando->Campo(nome); }
  // A command: rows affected.
  uint64_t Executar();
  const std::string& Conexao() const { return fConexao; }
  const std::vector<std::string>& Funcionalidades() const { return fFuncionalidades; }

private:
  void Vincular();
  std::string fNome, fConexao;
  const std::vector<tabelas::DefParametroCatalogo>* fParametros = nullptr;
  std::vector<std::string> fFuncionalidades;
  std::map<std::string, tabelas::Valor, std::less<>> fValores;
  int64_t fEmpresa, fUsuario;
  std::function<bool()> fAdministradorOperadora;
  std::unique_ptr<plataforma::bd::TComando> fComando;
};

class TServidorRelatorio : public ServidorDataBase_Intf::TServidorRelatorio_Base, protected TServicoBase {
public:
  TServidorRelatorio(TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado, remoto::Chamada& chamada,
                     std::shared_ptr<const TOpcoesRelatorio> opcoes);

  std::unique_ptr<ServidorDataBase_Intf::TProgressoTelemetria> GetProgressoRelatorioTelemetria() override;
  std::unique_ptr<ServidorDataBase_Intf::TProgressoDisponibilidade> GetProgressoRelDisponibilidade() override;
  std::unique_ptr<ServidorDataBase_Intf::ListaRelatorioReferencias> MontarRelatorioVeiculosHistoricoPeriodo(
      const ServidorDataBase_Intf::ListaVeiculosHistorico* Veiculos, int32_t TempoConsiderarEntrada,
      int32_t CodigoEmpresa) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaRelatorioReferencias> MontarRelatorioVeiculosPeriodo(
      const ServidorDataBase_Intf::ListaVeiculosPeriodo* Veiculos, int32_t CodigoEmpresa) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaRelatorioChat> MontarRelatorioChat(
      const ServidorDataBase_Intf::ListaVeiculos* Veiculos, TDateTime DataInicial, TDateTime DataFinal) override;
  void InserirAlarmeEndereco(int32_t CODIGO, const std::string& ENDERECO) override;
  void InserirAlarmeEnderecoRastreamentoHistorico(int32_t Codigo, const std::string& Endereco,
                                                  const std::string& Cidade, const std::string& UF) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaRespostaRelLogsEquipamento> MontarRelatorioLogsEquipamento(
      const std::string& PREFIXO, TDateTime DATA_INICIO, TDateTime DATA_FIM) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaRelatorioReferencias> MontarRelatorioAlarmes(
      const ServidorDataBase_Intf::ListaVeiculosPeriodo* Veiculos, int32_t CodigoEmpresa) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaMacros> MontarRelatorioMacros(
      const ServidorDataBase_Intf::ListaVeiculosMacros* ListaVeiculos) override;
  double CalcularHodometroRelPeriodicos(int32_t CodVeiculo, int32_t CodDispositivo, int32_t Hodometro,
                                        TDateTime Data) override;
  std::string AtualizarRD(TDateTime DataIni, const std::string& Tabela, const std::string& Campo,
                          const std::string& Veiculo, const std::string& Operacao,
                          const std::string& McrFuncao) override;
  void InserirJustificativa(int32_t CodigoVeiculoEvento, const std::string& Tipo, const std::string& Descricao,
                            const std::string& Observacao) override;
  bool AlteraSetoresInconformidades(int64_t CodigoSetorRealizado, const std::string& IdentificadorVeiculo,
                                    const std::string& Controle, const std::string& NovoSetor) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaRastreamentoVeiculo> GetRastreamentoEmColeta(int32_t CodigoSetor,
                                                                                           TDateTime Data) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaRastreamentoCompleto> GetRastreamentoCompleto(int32_t CodigoSetor,
                                                                                            TDateTime Data) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaPedidoSocorro> MontarRelatorioPedidoSocorro(
      const ServidorDataBase_Intf::ListaPedidoSocorro* Listagem) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaRelatorioReferencias> MontarRelatorioVisitaClientePeriodo(
      const ServidorDataBase_Intf::ListaRelClientesCompleto* Clientes,
      const ServidorDataBase_Intf::ListaVeiculosPeriodo* Veiculos, TDateTime DataHoraIncio, TDateTime DataHoraTermino,
      int32_t CodigoOperacao, int32_t CodigoEmpresa) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaPacmanRelatorio> MontarRelatorioPacman(
      const ServidorDataBase_Intf::TPacmanVeiculo* Veiculo,
      const ServidorDataBase_Intf::ListaPacmanAreas* Areas) override;
  // Statistics of the tracking units, per window, day and driver (uRelatorioEstatistico.cpp).
  std::unique_ptr<ServidorDataBase_Intf::ListaEstatisticos> MontarRelatorioEstatisticoSintetico(
      const ServidorDataBase_Intf::ListaVeiculosEstatistico* Veiculos, bool EstatisticoParcial) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaEstatisticos> MontarRelatorioEstatisticoAnalitico(
      const ServidorDataBase_Intf::ListaVeiculosEstatistico* Veiculos) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaEstatisticos> MontarRelatorioEstatisticoMotorista(
      const ServidorDataBase_Intf::ListaVeiculosEstatistico* Motorista) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaEstatisticos> MontarRelatorioEstatistico(
      const ServidorDataBase_Intf::ListaVeiculosEstatistico* Veiculos) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaEstatisticos> MontarRelatorioEstatisticoMotoristaParcial(
      const ServidorDataBase_Intf::ListaEstatisticoMotorista* Motorista) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaEstatisticos> MontarRelatorioEstatisticoMotoristaPelarno(
      const ServidorDataBase_Intf::ListaVeiculosEstatistico* Motorista) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaEstatisticos> MontarRelatorioEstatisticoMotoristaIntegracao(
      const ServidorDataBase_Intf::ListaVeiculosEstatistico* Motoristas) override;
  // Route positions, equipment production and hour-meter counters, logistics (uRelatorioLogistica.cpp).
  std::unique_ptr<ServidorDataBase_Intf::ListaEstatisticoTrajeto> MontarRelatorioEstatisticoTrajeto(
      int32_t CodigoVeiculo, TDateTime DataInicio, TDateTime DataFim) override;
  int32_t GetTotalPacotes(const ServidorDataBase_Intf::TListaContador* horimetro) override;
  int32_t GetTotalTempo(const ServidorDataBase_Intf::TListaContador* horimetro) override;
  double GetPercentualHorimetro(const ServidorDataBase_Intf::TListaContador* horimetro,
                                const ServidorDataBase_Intf::TListaContador* horimetroignicao) override;
  std::unique_ptr<ServidorDataBase_Intf::TRelatorioEstatisticoProducaoEncharutador>
  MontarRelatorioEstatisticoProducaoEncharutador(int32_t codigoveiculo, int32_t codigooperacao,
                                                 int32_t codigodispositivo, TDateTime dataini, TDateTime datafim,
                                                 const std::string& identificadorveiculo) override;
  std::unique_ptr<ServidorDataBase_Intf::TRelatorioEstatisticoLogistica> MontarRelatorioEstatisticoLogistica(
      int32_t CodigoOperacao, int32_t CodigoVeiculo, TDateTime DataInicio, TDateTime DataFim) override;
  // Fleet availability per operation or control group (uRelatorioDisponibilidade.cpp).
  std::unique_ptr<ServidorDataBase_Intf::ListaRelDisponibilidade> MontarRelatorioDisponibilidade(
      const ServidorDataBase_Intf::ListadeOperacoesSel* ListagemdeOperacoes, TDateTime DtHrIni, TDateTime DtHrFim,
      int32_t Tempo_Trabalhado, const std::string& TipoRel, int32_t CodigoUsuario) override;
  // Driver ranking and the customer's integrated drivers (uRelatorioRanking.cpp).
  std::unique_ptr<ServidorDataBase_Intf::ListaEstatisticos> MontarRelatorioRankingMotorista(
      const ServidorDataBase_Intf::ListaVeiculosEstatistico* Motorista) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaMotoristasIntegracao> GetMotoristasIntegracao(
      TDateTime Data_Ini, TDateTime Data_Fim, std::string& IntegracaoErro) override;
  // A report's PDF mailed to one address through the session company's mail server
  // (ServidorRelatorio_Email.cpp): the mail password stays on this side.
  void EnviarRelatorioEmail(const std::string& Destinatario, const std::string& Assunto,
                            const std::optional<std::string>& Arquivo) override;
  // The telemetry report per vehicle, driver or grouping value (uRelatorioTelemetria.cpp).
  std::unique_ptr<ServidorDataBase_Intf::ListaEstatisticos> MontarRelatorioTelemetria(
      const ServidorDataBase_Intf::TTelemetria* Telemetria) override;

private:
  // The statistics engine runs on the call's connection and session.
  friend class TMotorEstatistico;
  friend class TMotorTelemetria;
  // The call's connection, taken on first use; a call of a session that is not valid is refused
  // before it takes one.
  plataforma::bd::TTransacao& Transacao();
  void ExigirSessao() const;
  int64_t Empresa() const { return LerSessaoInteiro("CODIGOEMPRESA", 0); }
  int64_t Usuario() const { return LerSessaoInteiro("CODIGOUSUARIO", 0); }
  TDatasetRelatorio Dataset(std::string_view nome) {
    return TDatasetRelatorio(Transacao(), nome, Empresa(), Usuario(), [this] { return AdministradorOperadora(); });
  }
  // The writers run a command only for a user whose type holds one of its functionalities.
  void ExigirDireito(const TDatasetRelatorio& comando, std::string_view nome);
  // A level-0 user of the operating company (the listings that span companies).
  bool AdministradorOperadora();
  // True when the vehicle belongs to the session's company.
  bool VeiculoDaEmpresa(int32_t codigoVeiculo);
  // The alarm rows of an open alarms dataset: an opening event and its closing event become one
  // alarm; with relatorioAlarmes, synchronized alarms stand alone with their own end and details.
  void MontarAlarmes(TDatasetRelatorio& q, int32_t operacao, ServidorDataBase_Intf::ListaRelAlarmes& lista,
                     bool relatorioAlarmes);
  // "D1 (V1), D2 (V2)." of a synchronized alarm's event parameters and recorded values.
  std::string InfoAdicionais(int64_t codigoAlarme);
  // The odometer of a vehicle's unit at a moment from the unit's pulse count then: the latest
  // reading at or before it plus the pulses since, over the calibration factor; -1 when unknown.
  double HodometroNoMomento(int32_t veiculo, int32_t dispositivo, TDateTime momento, int64_t pulsos);
  // The values of a first-generation macro parameter in its company table (the configured table
  // and column checked, quoted; every value bound) for a control number, vehicle and unit: from
  // the moment on, or at that moment to the whole second.
  struct TValorParametro {
    std::string Texto;
    TDateTime DataHora;
  };
  std::vector<TValorParametro> ValoresParametro(const std::string& tabela, const std::string& campo,
                                                const std::string& tipo, int32_t codigoParametro,
                                                const std::string& controle, int32_t veiculo, int32_t dispositivo,
                                                TDateTime momento, bool momentoExato);
  // True when the name (upper case) is a table of the database.
  bool TabelaDoBanco(const std::string& tabela);
  // Runs a command of the schema for a user entitled to it; rows affected.
  uint64_t Comando(std::string_view nome, const std::vector<std::pair<std::string, tabelas::Valor>>& parametros);
  // The latest history time of the vehicle (0: none) and its positions of a period, a stopped
  // one lasting until the next.
  TDateTime UltimaPosicao(int32_t veiculo);
  void LerRastreamento(int32_t veiculo, TDateTime inicio, TDateTime fim,
                       ServidorDataBase_Intf::RastreamentoPontosObjeto& pontos);
  // The driver scales of a vehicle that cover the period.
  void MontarEscalas(int32_t veiculo, TDateTime inicio, TDateTime fim, ServidorDataBase_Intf::ListaRelEscalas& escalas);
  // The closing line of an operation: the text, " Tempo Total " and the time since it began.
  void LogTempo(const std::string& texto);
  // The frame every report operation shares. The time of the closing line starts, the session is
  // checked before any connection is taken, `corpo` builds the answer on the call's connection
  // (it returns the answer, or fills one the caller holds and returns nothing), the connection
  // is committed and the closing line `linha()` is written (none when `linha` is null). On a
  // failure the connection is rolled back (a broken attachment leaves the pool) and the error
  // reaches the client; with `procedimento` (a body that returns nothing), the error is logged
  // under that name instead and the answer goes back as far as it was built.
  template <class Corpo, class Linha = std::nullptr_t>
  auto Operacao(Corpo&& corpo, Linha&& linha = nullptr, const char* procedimento = nullptr) {
    using Resultado = std::invoke_result_t<Corpo&>;
    InicioOperacao = std::chrono::steady_clock::now();
    ExigirSessao();
    auto fechar = [&] {
      fConexao.Commit();
      if constexpr (!std::is_null_pointer_v<std::decay_t<Linha>>) LogTempo(linha());
    };
    if constexpr (std::is_void_v<Resultado>) {
      try {
        corpo();
        fechar();
      } catch (const std::exception& e) {
        FalhaOperacao(e, procedimento);
        if (!procedimento) throw;
      }
    } else {
      try {
        Resultado r = corpo();
        fechar();
        return r;
      } catch (const std::exception& e) {
        FalhaOperacao(e, nullptr);
        throw;
      }
    }
  }
  // A failed operation: logged under `procedimento` when there is one, the connection rolled back.
  void FalhaOperacao(const std::exception& e, const char* procedimento) noexcept;
  // Each item of a request's list that is there, with its position.
  template <class Lista, class F>
  static void ParaCadaItem(const Lista* lista, F&& f) {
    for (int32_t i = 0; lista && i < lista->GetCount(); ++i)
      if (const auto* x = lista->GetItems(i)) f(*x, i);
  }

  std::shared_ptr<const TOpcoesRelatorio> fOpcoes;
  TConexaoServico fConexao;
  std::chrono::steady_clock::time_point InicioOperacao;
};

// Registers the report service (a new instance per call) on the remote-call server.
void RegistrarServidorRelatorio(remoto::Servidor& servidor, TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado,
                                TOpcoesRelatorio opcoes);
// The same with the options of the program's settings.
void RegistrarServidorRelatorio(remoto::Servidor& servidor, TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado);

// The server's date-time text in log lines.
std::string TextoDataHoraLog(TDateTime dt);

}  // namespace dbclient
