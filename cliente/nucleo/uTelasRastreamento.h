#pragma once
// The open tracking screens as the event pump reaches them: one small receiver interface per
// kind of screen, holding the operations the pump hands its batches to, and the registry where a
// screen enters when it opens and leaves when it closes. Everything here lives on the main
// thread: the pump's delivery steps run there, and so do the screens' openings and closings.
//
// A screen registers itself beside setting its open flag in the data module; the registry only
// says where the screen is, the flag says whether the pump buffers and delivers for it.
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "contrato/DataAbstract_Intf.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;

// The fleet screen.
class IRecebedorFrota {
public:
  virtual ~IRecebedorFrota() = default;
  virtual void AdicionarPeriodicos(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& Periodicos) = 0;
  virtual void AtualizacaoAlarmes(const sdb::ListaAlarmesNovos& Alarmes) = 0;
  virtual void AdicionarStatus(const sdb::ListaStatusVeiculo& Status) = 0;
  virtual void RecarregarOperacoes() = 0;
  virtual void AtualizarPlanosViagem() = 0;
  // Opens (or brings forward) the vehicle's own screen.
  virtual void CriarTelaRastreamentoVeiculo(int32_t CodigoVeiculo, int32_t CodigoOperacao) = 0;
  // A vehicle's alarm counts after a screen treated or finished its alarms (the alarm monitor).
  virtual void AtualizarAlarmesVeiculo(int CodigoVeiculo, int CodigoOperacao, int64_t Pendentes, int64_t Tratamento) {}
};

// The sector screen. Sector news reach it only once its map is drawn (MapaPronto).
class IRecebedorSetores {
public:
  virtual ~IRecebedorSetores() = default;
  virtual bool MapaPronto() const = 0;
  virtual void AtualizarPosicaoVeiculo(const TipoGeoReferenciamento_Intf::TPontoPeriodico& Periodico) = 0;
  virtual void AdicionarAlarmesNovos(const sdb::ListaAlarmesNovos& Alarmes) = 0;
  virtual void AtualizarStatusVeiculos(const sdb::ListaStatusVeiculo& Status) = 0;
  virtual void RemoverMensagemSetor(const std::string& Chave) = 0;
  virtual void AdicionarSetor(const sdb::TSetor& Setor) = 0;
  virtual void AtualizarStatusSetor(const sdb::TSetor& Setor) = 0;
  virtual void RemoverSetor(const sdb::TSetor& Setor) = 0;
  virtual void AtualizarCumprimento(const sdb::TSetorCumprimentoPacman& Cumprimento) = 0;
  // Shows the vehicle on the sector map.
  virtual void LocalizarVeiculo(int32_t CodigoVeiculo) = 0;
  // A vehicle's alarms taken into treatment by another screen (true) or given back or finished.
  virtual void AtualizarAlarmesVeiculo(int32_t CodigoVeiculo, int32_t CodigoOperacao, bool EmTratamento) {}
  // A vehicle's alarms finalised by another screen: the rows take the count that screen has left
  // (the server finishes them after the call, so its own count would still hold them).
  virtual void AtualizarTotalAlarmesVeiculo(int32_t CodigoVeiculo, int32_t CodigoOperacao, int64_t Restantes) {}
};

// The alarm monitoring screen.
class IRecebedorMonitorAlarmes {
public:
  virtual ~IRecebedorMonitorAlarmes() = default;
  virtual void AdicionarAlarmesNovos(const sdb::ListaAlarmesNovos& Alarmes) = 0;
  // Alarms finalised on another screen: the monitor reads its lists again and leaves out the ones
  // named (the server finishes them after the call, so a read at once may still find them).
  virtual void ReabrirAlarmes(const std::vector<int64_t>& Finalizados = {}) {}
};

// The forecast screens.
class IRecebedorPrevisao {
public:
  virtual ~IRecebedorPrevisao() = default;
  virtual void AtualizarPosicaoVeiculo(const TipoGeoReferenciamento_Intf::TPontoPeriodico& Periodico) = 0;
  virtual void AdicionarAlarmesNovos(const sdb::ListaAlarmesNovos& Alarmes) = 0;
  virtual void MontarAlarmes(const sdb::TAlarme& Alarme) = 0;
  virtual void AtualizarStatusVeiculos(const sdb::ListaStatusVeiculo& Status) = 0;
  virtual void AtualizarParciais(const sdb::TParciais& Parciais) = 0;
  virtual void FinalizarSetor(const sdb::TSetor& Setor) = 0;
};

// The fleet panel.
class IRecebedorPainelFrotas {
public:
  virtual ~IRecebedorPainelFrotas() = default;
  virtual void AdicionarSetor(const sdb::TSetor& Setor) = 0;
  virtual void AtualizarStatusSetor(const sdb::TSetor& Setor) = 0;
  virtual void RemoverSetor(const sdb::TSetor& Setor) = 0;
};

// The fleet release panel.
class IRecebedorLiberacaoFrota {
public:
  virtual ~IRecebedorLiberacaoFrota() = default;
  virtual void ProcessarEventoFechamento(const sdb::TSetor& Setor) = 0;
  virtual void ProcessarEventoAbertura(const sdb::TSetor& Setor) = 0;
  virtual void RecarregarSetoresExportacao() = 0;
};

// A single-vehicle screen: its vehicle and units, and what the pump hands it.
class IRecebedorVeiculo {
public:
  virtual ~IRecebedorVeiculo() = default;
  virtual int32_t CodigoVeiculo() const = 0;
  virtual int32_t CodigoAVL() const = 0;
  virtual int32_t CodigoTeclado() const = 0;
  virtual void MontarAlarmes(const sdb::TAlarme& Alarme) = 0;
  virtual void AtualizarPendenciasInternas(const sdb::TNovaPendencia& Pendencia) = 0;
  virtual void RecarregarHistoricoBaixado() = 0;
  // A call of the screen's page function table with its JSON argument list.
  virtual void ExecJSBrowser(const std::string& Funcao, const nlohmann::ordered_json& Argumentos) = 0;
};

// The driver chat.
class IRecebedorChat {
public:
  virtual ~IRecebedorChat() = default;
  virtual void AtualizarStatusMensagem(const sdb::ListaNovasPendencias& Pendencias) = 0;
  virtual void ReceberMensagem(const sdb::ListaMensagens& Mensagens) = 0;
};

// Where the open tracking screens are. The single-instance screens hold one place each (nullptr:
// none); the vehicle screens are kept in their opening order.
struct TTelasRastreamento {
  IRecebedorFrota* Frota = nullptr;
  IRecebedorSetores* Setores = nullptr;
  IRecebedorMonitorAlarmes* Alarmes = nullptr;
  IRecebedorPrevisao* Previsao = nullptr;
  IRecebedorPainelFrotas* PainelFrotas = nullptr;
  IRecebedorLiberacaoFrota* LiberacaoFrota = nullptr;
  IRecebedorChat* Chat = nullptr;
  std::vector<IRecebedorVeiculo*> Veiculos;

  void AdicionarVeiculo(IRecebedorVeiculo* Tela) {
    if (Tela && std::find(Veiculos.begin(), Veiculos.end(), Tela) == Veiculos.end()) Veiculos.push_back(Tela);
  }
  void RemoverVeiculo(IRecebedorVeiculo* Tela) { std::erase(Veiculos, Tela); }
  // The first vehicle screen of that vehicle whose tracking unit or keypad is the device, or
  // nullptr.
  IRecebedorVeiculo* TelaRastreamentoVeiculo(int32_t CodigoVeiculo, int32_t CodigoDispositivo) const {
    for (IRecebedorVeiculo* t : Veiculos)
      if (t->CodigoVeiculo() == CodigoVeiculo &&
          (t->CodigoAVL() == CodigoDispositivo || t->CodigoTeclado() == CodigoDispositivo))
        return t;
    return nullptr;
  }
};

}  // namespace cliente
