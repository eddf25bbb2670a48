#pragma once
// The store's request handler: one per received message, dispatching on "Funcao" through a
// table from function name (letters compared without regard to case) to handler method.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "componentes/Utils/uSequenciador.h"

namespace dbd {

class TdmPrincipal;

class TProcessarSolicitacoesDBD : public TProcessarSolicitacoes {
public:
  // Made on the reader's thread, in delivery order: a numbered event batch takes its turn here.
  explicit TProcessarSolicitacoesDBD(const TParametrosProcessarSolicitacoes& p);
  using Tratador = void (TProcessarSolicitacoesDBD::*)(TdmPrincipal&);

  // The handler of a function name, any mix of case; null when the store does not know it.
  static Tratador BuscarTratador(std::string_view funcao);

protected:
  void ProcessarRespostaComando() override;
  void InformarConfiguracoesGerais() override;

private:
  // Function name in lower case -> handler.
  static const std::unordered_map<std::string, Tratador>& Tabela();
  void LogErro(TdmPrincipal& dm, const std::string& texto, TLogLevel nivel = stError);
  // The turn of a numbered event batch (TRegistroPerifericos::Lotes); given up once the handler's
  // work is done, whatever became of the batch.
  TVezEntrega vez_;
  // This message's work for the worker of kind W, with its completion token, under the registry's
  // rule (TRegistroProcessadores::Entregar): a running worker takes it, one being made again is
  // waited for, a switched-off one's data is counted and set aside.
  template <class W, class F>
  void Entregar(F&& trabalho);
  // The same in this message's turn (taken when the handler was made), for work whose order matters.
  template <class W, class F>
  void EntregarNaVez(F&& trabalho);

  void InformarDadosPeriodico(TdmPrincipal& dm);
  void InformarDadosTempoReal(TdmPrincipal& dm);
  void CadastrarLocalizacao(TdmPrincipal& dm);
  void CalibrarHodometro(TdmPrincipal& dm);
  void CalibracaoHodometro(TdmPrincipal& dm);
  void CalibrarMobile(TdmPrincipal& dm);
  void EnviarComandoAtualizarArvoreMacro(TdmPrincipal& dm);
  void InformarNovoStatusMobile(TdmPrincipal& dm);
  void InserirPendencia(TdmPrincipal& dm);
  void InserirComandoCalibracao(TdmPrincipal& dm);
  void InserirComandoEstatistico(TdmPrincipal& dm);
  void InformarDadosEstatisticos(TdmPrincipal& dm);
  void StatusBaixaEnvioFirmware(TdmPrincipal& dm);
  void BuscaVeiculoMacro(TdmPrincipal& dm);
  void IdentificarDispositivoMacro(TdmPrincipal& dm);
  void getListaHorarioGMT(TdmPrincipal& dm);
  void ListaNumeroSerieAVL(TdmPrincipal& dm);
  void SolicitarListaIgnorados(TdmPrincipal& dm);
  void AtualizarVeiculos(TdmPrincipal& dm);
  void AtualizarVeiculosCG(TdmPrincipal& dm);
  void LerConfiguracoesGerais(TdmPrincipal& dm);
  void TestarConexao(TdmPrincipal& dm);
  void TestarConexaoDB(TdmPrincipal& dm);
  void PingDBClient(TdmPrincipal& dm);
  void InserirComandoCD(TdmPrincipal& dm);
  void InformarConfiguracoesGeraisMensagem(TdmPrincipal& dm);
  void InserirEvento(TdmPrincipal& dm);
  void InserirBaixaAlarmes(TdmPrincipal& dm);
  void AtualizarTecnologia(TdmPrincipal& dm);
  void AdicionarMensagemHistorico(TdmPrincipal& dm);
  // The peripheral worker `obter` gives for this message. One the settings switch off (`motivo`
  // says why) is a decision: its data is acknowledged and counted, and null comes back. One being
  // made (at the data module's next pass, or again after it ended): the message is marked failed,
  // so that the broker delivers it again in its order, and null comes back.
  template <class F>
  auto ProcessadorPeriferico(TdmPrincipal& dm, const std::string& motivo, F obter) -> decltype(obter());
  void GerarQrysEnvioMacros(TdmPrincipal& dm);
  void ConsultaMacros(TdmPrincipal& dm);
  void InformarDadosMobile(TdmPrincipal& dm);
  void ChecarCRCMacro(TdmPrincipal& dm);
  // Macro answers and the keypad and mobile housekeeping (macro answers worker).
  bool MacrosAutorizado(TdmPrincipal& dm);
  void InformarDadosMacro(TdmPrincipal& dm);
  void StatusMobile(TdmPrincipal& dm);
  void InformarBaixaZerada(TdmPrincipal& dm);
  void InserirComandoMacros2(TdmPrincipal& dm);
  void MacrosVerificarCRCCG(TdmPrincipal& dm);
  void EnviarListaCGTeclado(TdmPrincipal& dm);
  void InserirBaixaMacros(TdmPrincipal& dm);
  void InserirComandoMacros(TdmPrincipal& dm);
  void IdentificaVeiculoMobile(TdmPrincipal& dm);
  void getDadosMensagem(TdmPrincipal& dm);
  void ZerarPacoteMobile(TdmPrincipal& dm);
  // The sender's broker user is entitled to send unit data changes ([ActiveMQ] UsuariosComandos);
  // otherwise one line in the main log and false.
  bool RemetenteAutorizado(TdmPrincipal& dm);
  // Unit state and peripherals (ignition, CAN, RFID, passenger counter, serial and Mifare
  // workers). A function whose worker does not run is dropped as one without a processor.
  void AtualizarStatusIgnicao(TdmPrincipal& dm);
  void SetarVeiculoLogado(TdmPrincipal& dm);
  void DesconectarTodosVeiculos(TdmPrincipal& dm);
  void AtualizarFatorCalibragem(TdmPrincipal& dm);
  void LoginTeclado(TdmPrincipal& dm);
  void Perifericos(TdmPrincipal& dm);
};

// A position date that the database cannot hold, or that no unit can have sent.
bool DataHoraPosicaoValida(TDateTime dataHora);

}  // namespace dbd
