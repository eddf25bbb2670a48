#pragma once
// TServidorDB: the database service's operations on device batches, control groups, the user's
// operations, form layouts and travel-plan vehicles. Its other operations answer "not
// implemented" until they are built here.
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"

namespace dbclient {

class TServidorDB : public ServidorDataBase_Intf::TServidorDB_Base, protected TServicoBase {
public:
  TServidorDB(TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado, remoto::Chamada& chamada)
      : TServicoBase(dm, std::move(estado), chamada) {}

  bool HaDispositivosInstaladosLote(int32_t CodigoLote) override;
  void RemoverDispositivosLote(int32_t CodigoLote) override;
  void RemoverAssociacaoDispositivoLote_GrupoControle(int32_t CodigoDispositivo) override;
  int32_t getCodigoUsuariosGruposControle() override;
  std::unique_ptr<ServidorDataBase_Intf::ListaOperacoesCliente> GetOperacoes(int32_t Usuario) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaGruposControle> GetGruposControle(int32_t CodigoEmpresa) override;
  void Usuarios_Formularios(const ServidorDataBase_Intf::TUsuarios_Formularios* Param) override;
  void AlterarVeiculoPlanoViagem(int32_t Plano, int32_t Veiculo) override;
  int32_t TornarModeloPlanoViagem(int32_t PlanoAtual) override;
  bool ParamConsultas(const std::string& LogicalName, const std::string& Palavra, const std::string& ValorADD,
                      const std::string& CampoADD) override;
  // A client saved a registry change: the server's lists of it are reloaded and the other servers
  // told, so every other session and the processing server see it.
  void AlterouVeiculo(int32_t CodigoVeiculo) override;
  void AlterouOperacao(int32_t CodigoOperacao) override;
  void AlterouPlanoViagem(int32_t CodigoVeiculo) override;
  void AlterouTecnologia(int32_t CodigoTecnologia) override;
  void AlterouVeiculosOperacao() override;
  // Copies of the cities and states the server loaded at its start.
  std::unique_ptr<ServidorDataBase_Intf::BufferCidades> GetCidades() override;
  std::unique_ptr<ServidorDataBase_Intf::BufferEstados> GetEstados() override;

  // Technologies, map areas, customers, stops, sector location, cloning, texts
  std::unique_ptr<ServidorDataBase_Intf::ListaGoogle> GetGoogle() override;
  int32_t InserirArea(const ServidorDataBase_Intf::TGoogle_Areas* Area,
                      const ServidorDataBase_Intf::Google_ListaAreas_Coordenadas* Coordenadas_Area) override;
  int32_t InserirCorrecao(
      int32_t Codigo_Correcao, const ServidorDataBase_Intf::TGoogle_Correcoes* Correcao,
      const ServidorDataBase_Intf::Google_ListaCorrecoes_Coordenadas* Coordenadas_Correcao) override;
  int32_t InserirAreaCorrecao(int32_t Codigo_Area, int32_t Codigo_Correcao, const std::string& Tipo_Mapa) override;
  bool RemoverAreaCorrecao(int32_t Codigo, const std::string& Remover) override;
  TDateTime TempoMedioPermanencia(int32_t Codigo, const std::string& Tipo) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaSetores> VerificarPontoArea(int32_t CodigoOperacao, double Latitude,
                                                                          double Longitude,
                                                                          int32_t CodigoUsuario) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaSetores> LocalizarMacroSetor(int32_t CodigoEmpresa, double Lat,
                                                                           double Lng) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaSetores> LocalizarSetor(int32_t CodigoEmpresa, int32_t CodigoTipo,
                                                                      double Lat, double Lng) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaSetoresOperacao> LocalizarSetorPorUsuario(int32_t CodigoUsuario,
                                                                                        int32_t CodigoTipo, double Lat,
                                                                                        double Lng) override;
  std::string GetInfoReferencia(int32_t Codigo) override;
  std::string GetInfoCliente(int32_t Codigo) override;
  void DeletarMacros() override;
  void DeletaDispositivosLotes(int32_t CodigoDispositivos) override;
  // Each copy is one transaction; administrators only.
  bool ClonarSetor(int32_t CodigoSetor, const std::string& Descricao, const std::string& Apelido) override;
  bool ClonarRota(int32_t CodigoRota, const std::string& Descricao, const std::string& Apelido) override;
  bool ClonarMacro(int32_t CodigoMacroOriginal, int32_t CodigoOperacaoMacro, const std::string& NovaMacro,
                   bool ClonarScripts) override;
  bool ClonarOperacao(int32_t CodigoOperacaoOriginal, int32_t CodigoEmpresa, const std::string& NovaOperacao,
                      const DataAbstract_Intf::StringArray* ItensAClonar) override;
  std::unique_ptr<ServidorDataBase_Intf::RastreamentoParadas> VerificarParadasRastreamento(
      int32_t CodigoOperacao, int32_t CodigoVeiculo, TDateTime DataIni, TDateTime DataFim, const std::string& Tipo,
      const ServidorDataBase_Intf::ListaCodigo* ListaCodigos) override;
  std::unique_ptr<ServidorDataBase_Intf::TCliRefLista> GetCliRefRastreamento(int32_t CodigoOperacao,
                                                                             int32_t CodigoVeiculo, TDateTime DataIni,
                                                                             TDateTime DataFim) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaPlanoViagemPCOperacao> VerificarCoordenadas(int32_t CodigoOperacao,
                                                                                          int32_t Latitude,
                                                                                          int32_t Longitude) override;
  std::string GetInfoSetor(int32_t Codigo, int32_t CodigoOperacao) override;
  std::unique_ptr<ServidorDataBase_Intf::EntidadesPlano> ListaEntidadesOperacao(int32_t CodigoOperacao) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaPlanoViagemPCOperacao> GetClientesOperacao(
      int32_t CodigoOperacao) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaPlanoViagemPCOperacao> GetReferenciasOperacao(
      int32_t CodigoOperacao) override;
  void AtualizarPosicionamento(int32_t Codigo, const std::string& Tipo, int32_t Longitude, int32_t Latitude) override;
  std::unique_ptr<ServidorDataBase_Intf::TCliRefLista> GetCliRefPorOperacao(int32_t CodigoOperacao) override;
  // End of technologies, map areas, customers, stops, sector location, cloning, texts

  // Device commands, sectors, configuration groups
  void EnviarComandosDispositivo(const TipoGeoReferenciamento_Intf::ListaComandoDispositivo* Lista) override;
  int64_t EnviarComandoDispositivo(const TipoGeoReferenciamento_Intf::TComandoDispositivo* Comando) override;
  int64_t InserirPendenciaDispositivo(int32_t CodigoDispositivo, int32_t CodigoComando, int32_t CodigoPlano,
                                      const std::string& DescricaoComando, const std::string& IdentificadorComando,
                                      const std::string& IdentificadorDispositivo,
                                      const std::string& IdentificadortTecnologia, const std::string& Parametros,
                                      const std::string& ResultadoComando, const std::string& PacoteDados) override;
  void AlterarPrioridadePendencia(int64_t CodigoPendencia, int32_t NivelPrioridade) override;
  bool PossuiDependenciaDispositivo(int32_t Codigo) override;
  bool PossuiDependenciaEvento(int32_t Codigo) override;
  int32_t TotalTecnologias() override;
  void ProcessarSetores(const ServidorDataBase_Intf::TListaSetores* Setores) override;
  void TratarMsgSetores(const std::string& GUID) override;
  std::unique_ptr<ServidorDataBase_Intf::TListaSetores> GetSetoresAtivos(int32_t CodigoEmpresa) override;
  std::unique_ptr<ServidorDataBase_Intf::TListaSetores> GetSetoresExportadosPainel(int32_t CodigoEmpresa,
                                                                                   TDateTime Data) override;
  std::unique_ptr<ServidorDataBase_Intf::TSetor> GetSetorControle(const std::string& Controle, TDateTime Data) override;
  bool UpdateInconformidadeApoio(int32_t CodigoSetor, int32_t CodigoVeiculo, TDateTime Data) override;
  bool UpdateInconformidadeSetor(int32_t CodigoSetor, const std::string& InformacaoAdicional, int32_t CodigoVeiculo,
                                 const std::string& Controle, TDateTime Data, bool Sinalizar, bool Macro2) override;
  bool RecarregarConfigAlarmesOperacao(int32_t CodigoOperacao) override;
  void RecarregarCercasOperacao(int32_t CodigoOperacao) override;
  void RecarregarCerca(int32_t CodigoCerca) override;
  void RecarregarSetor(int32_t CodigoSetor) override;
  void RecarregarMacroSetor(int32_t CodigoMacroSetor) override;
  bool ClonarGrupoCG(int32_t CodigoGrupoCGOriginal, const std::string& DescricaoNovoGrupoCG,
                     int32_t CodigoEmpresa) override;
  bool DeletarCGVeiculo(int32_t CodigoVeiculo) override;
  void ApagaPersonalizaVeiculoCG(int32_t CodigoVeiculo) override;
  bool RetirarGrupoCGVeiculos(int32_t CodigoGrupoCG) override;
  void VerificarPadraoAlarmes(int32_t CodigoOperacao,
                              const ServidorDataBase_Intf::ListaTiposDispositivos* TiposDipositivos) override;
  bool AtualizarVeiculosCG(const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG* ListaVeiculos) override;
  void AlteraCRCVeiculoCG(int32_t CodigoVeiculo, int32_t CodigoCRC,
                          const std::string& IdentificadorDispositivo) override;
  void AlteraCRCVeiculo(const std::string& DispositivoIdentificador, int32_t CodigoVeiculo) override;

  // Administration, device programming, sector fulfilment, passage history
  // Administrators only, over the users and companies of their company and those it manages.
  std::unique_ptr<ServidorDataBase_Intf::ListaAdmUsuarios> GetUsuarios() override;
  bool DesconectarUsuario(const std::string& Mensagem, int32_t CodigoUsuario) override;
  void ProcessarInformativos(const ServidorDataBase_Intf::TInformativos* Informativos) override;
  void AtualizarPermissoesAdmin(const std::string& ApelidoEmpresa) override;
  // Files under the configured roots and the query console: administrators of the operating company.
  std::unique_ptr<ServidorDataBase_Intf::ListaDrivers> GetDriver() override;
  std::unique_ptr<ServidorDataBase_Intf::TListaCaminho> ConsultarDiretorio(const std::string& Caminho,
                                                                           bool SubDiretorio) override;
  std::optional<std::string> AbrirArquivo(const std::string& NomeArquivo) override;
  bool ConsultaSQL(const std::string& StringSQL) override;
  // `Sql` holds a JSON request for one fixed read (bd/README.md, "Duplicate checks and linked
  // records"); anything else runs nothing.
  bool VerificarCampoDuplicado(const std::string& Sql) override;
  std::unique_ptr<ServidorDataBase_Intf::VetSqlDinamico> DesverticalizacaoSqlDinamico(const std::string& Sql) override;
  bool BaixarServicoDBC(const std::string& NomeServico, const std::string& NomeExecutavel) override;
  bool SubirServicoDBC(const std::string& NomeServico, const std::string& NomeExecutavel) override;
  bool BaixarESubirServicoDBC(const std::string& NomeServico, const std::string& NomeExecutavel) override;
  bool GetColaboradoresVastor(TDateTime DataProgramacao) override;
  bool EnviarOSRoterizadaVastor() override;
  // Device programming, status requests, primary operation and macro sets
  void ProgramarDados(const std::string& Descricao, int32_t CodigoDispositivo, int32_t CodigoComando,
                      const std::string& IdentificadorDispositivo, const std::string& IdentificadorComando,
                      const std::string& IdentificadorTecnologia, const std::string& NumeroSerie,
                      const std::string& ParametrosComando, const std::string& Parametros) override;
  void SolicitarStatusTodosVeiculos(int32_t CodigoGrupoControle) override;
  void SolicitarStatusVeiculo(int32_t CodigoVeiculo) override;
  void AtualizarOperacaoPrimaria(int32_t CodigoVeiculo, int32_t CodigoOperacaoNew, int32_t CodigoOperacaoOld,
                                 TDateTime DataHoraIniNew, TDateTime DataHoraIniOld, int32_t CodigoMacroNew) override;
  void AtualizarMacroOperacaoPrimaria(int32_t CodigoVeiculo, int32_t CodigoMacroNew) override;
  void EnviarMacroVeiculosOperacao(int32_t CodigoOperacaoPrimaria, int32_t CodigoMacro,
                                   const std::string& Veiculos) override;
  void TestarConexaoDB() override;
  void AtualizarEmails() override;
  // Sector fulfilment, partials, manual opening and collection checks
  void InformaCumprimentoSetor(double Porcentagem, int32_t CodigoSetor, TDateTime DataHora,
                               const std::string& Descricao) override;
  void AtualizarParciais(const ServidorDataBase_Intf::TParciais* Parciais) override;
  void AbrirSetorManual(int32_t CodigoEmpresa, int32_t Setor, int32_t Veiculo, const std::string& Controle,
                        TDateTime HoraInicial, TDateTime HoraFinal, int32_t Status) override;
  void SetSetoresColetaProcessado(int32_t CodigoSetor, TDateTime DataHora) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaRastreamentoVeiculo> VerificarCumprimentoSetor(int32_t CodigoSetor,
                                                                                             int32_t CodigoVeiculo,
                                                                                             TDateTime Data) override;
  void DeleteImportacaoPacman(int32_t CODIGOROTA) override;
  void DeleteImportacaoTrecho(int32_t CODIGOROTA) override;
  // Telemetry exclusions and passage history
  void AtualizaNaoTelemetriaEstatistico_ZORO(
      int32_t Codigo, const ServidorDataBase_Intf::ListaEventosIgnoradosTelemetria* EventosIgnorados,
      int32_t Codigo_Per_NaoTelemetria, const std::string& NaoTelemetria) override;
  void AtualizaNaoTelemetriaAlarmes(const std::string& NaoTelemetria,
                                    const ServidorDataBase_Intf::ListaEventosIgnoradosTelemetria* EventosIgnorados,
                                    TDateTime DataIni, TDateTime DataFim, int32_t CodigoVeiculo) override;
  std::unique_ptr<ServidorDataBase_Intf::TListaHistoricoVeiculo> GetHistoricoVeiculo(
      TDateTime DATAINICIO, TDateTime DATAFIM, int32_t latitudeCentro, int32_t logitudeCentro, int32_t Raio) override;
  std::unique_ptr<ServidorDataBase_Intf::TCliRefLista> GetCliRefPorItinerarios(
      const ServidorDataBase_Intf::ListaCodigoItinerarios* CodigosItinerarios) override;
  std::unique_ptr<ServidorDataBase_Intf::TCliRefLista> GetCliRefPorEmpresa(int32_t CodigoEmpresa) override;
  // End of administration, device programming, sector fulfilment, passage history

private:
  // The frame refuses calls of sessions that are not logged in; this keeps an operation from
  // running SQL should it ever be reached without one.
  void ExigirSessao() const;
  void ExecutarComando(const char* nome, const char* sql, const char* parametro, int32_t valor);

  // Technologies, map areas, customers, stops, sector location, cloning, texts
  template <class F>
  bool EscreverAreas(const char* nome, F&& escrever);
  std::string InfoPonto(const char* nome, const char* sql, const char* titulo, int32_t Codigo);
  // The caller's user type is the company's administrator type (level 0).
  bool Administrador() const;
  void ExigirAdministrador(const char* nome);
  template <class F>
  bool Clonar(const char* nome, F&& copiar);
  std::unique_ptr<ServidorDataBase_Intf::ListaPlanoViagemPCOperacao> PontosOperacao(const char* nome, const char* sql,
                                                                                    bool clientes,
                                                                                    int32_t CodigoOperacao);
  // End of technologies, map areas, customers, stops, sector location, cloning, texts

  // Device commands, sectors, configuration groups
  void RecusarComando(const char* operacao, const TipoGeoReferenciamento_Intf::TComandoDispositivo& k,
                      const std::string& motivo);
  bool TemLinha(const char* sqlTexto, int32_t codigo);
  bool DireitoCadastroCG(const char* operacao);
  // The row of `sqlTexto` (:CODIGO, :CODIGOEMPRESA) exists for the caller's company.
  bool DaEmpresa(plataforma::bd::TTransacao& t, const char* sqlTexto, int32_t codigo);
  // The operation (and the vehicle, when one is named) is the caller's company's; logged when
  // not. For the look-ups keyed by an operation, whose statements know no company.
  bool OperacaoDaEmpresa(plataforma::bd::TTransacao& t, const char* operacao, int32_t codigoOperacao,
                         std::optional<int32_t> codigoVeiculo = std::nullopt);

  // Administration, device programming, sector fulfilment, passage history
  std::vector<std::string> RaizesArquivos();
  int EmpresaOperadora();
  bool AdministradorOperadora(const char* nome);
  // The same rule without a log line, for calls that serve the session's company to anyone else.
  bool EhAdministradorOperadora();
  std::set<int> EmpresasAlcancadas();
  // The canonical form of a path inside a root, or "" (refused and logged).
  std::string CaminhoPermitido(const char* nome, const std::string& caminho);
  // "<operation>.<company>.<user>" of the session, recorded with a change.
  std::string Origem(const char* operacao) const;
  bool VeiculoDaSessao(const char* operacao, int32_t CodigoVeiculo);
  // The row of `sqlTexto` (:CODIGO, :CODIGOEMPRESA) is the caller's company's; logged when not.
  bool RegistroDaEmpresa(const char* operacao, const char* sqlTexto, int32_t codigo);
  // Clears a route's imported rows (the statements in one transaction); a failure, or a route of another company, is logged, rolled
  // back and raised to the caller: the importer rebuilds a route only over its cleared rows, and
  // a rebuild over stretches left in place doubles them.
  void ApagarImportacao(const char* nome, std::initializer_list<const char*> sqlTextos, int32_t CodigoRota);
  // End of administration, device programming, sector fulfilment, passage history
};

}  // namespace dbclient
