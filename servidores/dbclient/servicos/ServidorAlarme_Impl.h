#pragma once
// TServidorAlarme: a dispatcher's alarms taken into treatment, given back and finished, the
// open-alarm counters that follow them, level changes, addresses, and the news hand-overs.
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"

namespace dbclient {

class TServidorAlarme : public ServidorDataBase_Intf::TServidorAlarme_Base, protected TServicoBase {
public:
  TServidorAlarme(TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado, remoto::Chamada& chamada)
      : TServicoBase(dm, std::move(estado), chamada) {}

  void AlterarNivel(int32_t CodigoVeiculo, int32_t CodigoAVL, int32_t NovoNivel) override;
  bool AtualizarAlarmesContadores(int32_t CodigoEmpresa, int32_t CodigoUsuario, int32_t NivelAcessoUsuario,
                                  int32_t CodigoOperacao,
                                  const ServidorDataBase_Intf::TAlarmesEventosAlterados* AlarmeEvento,
                                  const ServidorDataBase_Intf::ListaAvisoNovosAlarmes* ListaAlarmesAvisar) override;
  void AtualizarEnderecoAlarmes(const ServidorDataBase_Intf::ListaAlarmesEnderecos* Alarmes) override;
  void AtualizarStatusComando(const TipoGeoReferenciamento_Intf::ListaStatusComando* ListaStatus) override;
  void FinalizarAlarme(int64_t CodigoVeiculosAlarmes, int32_t CodigoEmpresa, const std::string& Descricao,
                       const std::string& Observacao, const std::string& Status) override;
  void FinalizarTipoAlarmes(int32_t CodigoUsuario, int32_t CodigoEmpresa, int32_t CodigoAlarmeEvento,
                            int32_t CodigoVeiculo, int32_t CodigoAVL, int32_t CodigoOperacao,
                            const std::string& Descricao, const std::string& Observacao) override;
  void FinalizarTipoAlarmesData(int32_t CodigoUsuario, int32_t CodigoEmpresa, int32_t CodigoAlarmeEvento,
                                int32_t CodigoVeiculo, int32_t CodigoAVL, int32_t CodigoOperacao, TDateTime DataIni,
                                TDateTime DataFim, const std::string& Descricao, const std::string& Observacao,
                                const std::string& Status) override;
  bool FinalizarTodosAlarmes(const std::string& Descricao, const std::string& Observacao,
                             const ServidorDataBase_Intf::ListaAvisoNovosAlarmes* ListaAlarmes,
                             const std::string& Status) override;
  void FinalizarTodosAlarmesData(int32_t CodigoUsuario, int32_t CodigoEmpresa, int32_t CodigoVeiculo, int32_t CodigoAVL,
                                 int32_t CodigoOperacao, TDateTime DataIni, TDateTime DataFim,
                                 const std::string& Descricao, const std::string& Observacao,
                                 const std::string& Status) override;
  void FinalizarTodosAlarmesPrevisao(int32_t CodigoUsuario, int32_t CodigoEmpresa, int32_t CodigoSetorCumprimento,
                                     int32_t CodigoVeiculo, int32_t CodigoAVL, int32_t CodigoOperacao,
                                     const std::string& Descricao, const std::string& Observacao) override;
  bool FinalizarTodosAlarmesSetor(const std::string& Descricao, const std::string& Observacao,
                                  const ServidorDataBase_Intf::ListaAvisoNovosAlarmes* ListaAlarmes,
                                  const std::string& Status) override;
  void InformarNovasMensagens(const ServidorDataBase_Intf::ListaMensagens* Lista) override;
  void InformarNovosAlarmes(const ServidorDataBase_Intf::ListaAvisoNovosAlarmes* ListaNovosAlarmes) override;
  void InformarNovosPeriodicos(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico* Lista) override;
  void InformarNovoStatusVeiculo(const ServidorDataBase_Intf::ListaStatusVeiculo* ListaStatus) override;
  void LiberarAlarmesEmTratamento(int32_t CodigoUsuario, int32_t CodigoVeiculo, int32_t CodigoAVL,
                                  int32_t CodigoOperacao) override;
  void LiberarAlarmesLogout() override;
  bool TratarAlarme(int32_t CodigoVeiculo, int32_t CodigoAVL, int32_t CodigoOperacao) override;
  bool TratarAlarmeData(int32_t CodigoVeiculo, int32_t CodigoAVL, int32_t CodigoOperacao, TDateTime DataIni,
                        TDateTime DataFim) override;
  bool TratarAlarmePrevisao(int32_t CodigoVeiculo, int32_t CodigoAVL, int32_t CodigoOperacao) override;
  bool TratarAlarmeSetor(int32_t CodigoVeiculo, int32_t CodigoAVL, int32_t CodigoOperacao) override;

private:
  using TAviso = ServidorDataBase_Intf::TAvisoNovosAlarmes;
  using TLista = ServidorDataBase_Intf::ListaAvisoNovosAlarmes;

  // One finish member's loop over its alarms (see the .cpp).
  struct TFinalizacao {
    std::string Nome;        // the error line's prefix: "Erro em TServidorAlarme.<Nome> -> "
    std::string Fechamento;  // the closing line, before " Tempo Total "
    bool BaixarContadores = true;
    bool LogarCadaAlarme = false;
    bool FecharMesmoVazia = false;
  };
  // The error that stopped the loop ("" when every alarm was finished); what was committed
  // before it is announced either way.
  std::string Finalizar(const TFinalizacao& f, const std::vector<const TAviso*>& alarmes, const std::string& descricao,
                        const std::string& observacao, const std::string& status,
                        std::chrono::steady_clock::time_point inicio);
  // The dataset members: the session user's alarms in treatment read by `sql`, filled with the
  // call's values, then finished.
  // Which alarms a finishing call reads: the unit always; the rest only where the call names it
  // (the operation is bound only where the statement filters by it, but every alarm carries it).
  struct TFiltroAlarmes {
    int32_t Veiculo = 0, AVL = 0, Operacao = 0;
    bool FiltrarOperacao = true;
    std::optional<int32_t> Evento, Setor;
    std::optional<TDateTime> DataIni, DataFim;
  };
  std::unique_ptr<TLista> LerListaAlarmes(const char* sql, const TFiltroAlarmes& filtro, const char* nome);
  bool Tratar(const char* nome, const char* sql, int32_t veiculo, int32_t avl, int32_t operacao,
              const TDateTime* dataIni, const TDateTime* dataFim);
  // Lowers the counters after `total` alarms of one vehicle unit were finished and commits them
  // with them; false (logged, rolled back with the alarms' own finish) on an error.
  // A finish loop's statements, prepared once on the call's connection and reused for every
  // alarm (a commit keeps them); dropped before the connection is given up after an error.
  struct TComandosFinalizacao {
    std::unique_ptr<plataforma::bd::TComando> Finalizar, Descricao, Resumo;
    void Limpar() {
      Finalizar.reset();
      Descricao.reset();
      Resumo.reset();
    }
  };
  bool AtualizarVeiculosAlarmesResumo(TConexaoServico& c, const TAviso& alarme, int32_t total,
                                      TComandosFinalizacao* preparados = nullptr);
  bool AtualizarVeiculosAlarmesResumoContadores(TConexaoServico& c, int32_t veiculo, int32_t operacao, bool setores,
                                                bool geral, int32_t total, int32_t nivelAntigo);
  void AvisarNovoStatusAlarme(int32_t avl, int32_t veiculo, int32_t operacao);
  void MarcarTratamento(int32_t veiculo, int32_t avl, bool tratando);
  bool StatusValido(const std::string& status, const std::string& operacao) const;
  // The finishing calls the alarm monitor waits on raise what refused or stopped them, so the
  // monitor keeps its rows: a status that finishes nothing, a list that could not be read, an
  // alarm not open in the company, a failed statement.
  [[noreturn]] static void Recusar(const std::string& texto);
  void Anunciar(const std::vector<const TAviso*>& finalizados);

  std::mutex fTrava;  // the object's own lock (addresses)
};

}  // namespace dbclient
