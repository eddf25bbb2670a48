#pragma once
// TProcessarPrepararComandos: every list of device commands enters here. Each command passes the
// capacity and duplicate rules, gets its code, becomes a pending row of COMANDOS_DISPOSITIVOS and
// is handed to the dispatch worker with the identifier of the session that asked. A command sent
// by a session carries that session's user, whatever user the client put in it. Real-time
// tracking requests ("ComandosTempoReal") become start and stop commands of the vehicle's unit.
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "servidores/dbclient/comandos/uOpcoesComandos.h"

namespace remoto {
class Sessao;
}

namespace dbclient {

class TRotaComandos;

class TProcessarPrepararComandos : public TTrabalhadorComandos {
public:
  TProcessarPrepararComandos(const TOpcoesComandos& opcoes, TRotaComandos& rota);
  ~TProcessarPrepararComandos() override;

  // A copy of the list is queued with the session (none: a broker request, a worker or a
  // session-less service); the worker is woken.
  void AdicionarLista(const remoto::Sessao* sessao, const TipoGeoReferenciamento_Intf::ListaComandoDispositivo& lista);
  // Queued for the next pass (at most one interval later).
  void AdicionarPedidoTempoReal(int codigoVeiculo, bool status);
  // The identifier given to commands whose request had no session.
  const std::string& SessaoPadrao() const { return fSessaoPadrao; }

protected:
  void Processar() override;

private:
  struct TItem {
    bool ComSessao = false;
    std::string IdSessao;
    int32_t UsuarioSessao = 0;
    std::unique_ptr<TipoGeoReferenciamento_Intf::ListaComandoDispositivo> Lista;
  };
  struct TTempoRealPedido {
    int CodigoVeiculo = 0;
    bool Status = false;
  };

  void PrepararItem(size_t indice, TItem& item, TPoolConexoes::TConexaoPool& c, std::set<std::string>& chaves);
  void ProcessarTempoReal(const TTempoRealPedido& pedido, TPoolConexoes::TConexaoPool& c);

  TRotaComandos& fRota;
  std::string fSessaoPadrao;
  std::mutex fTravaFila;
  std::vector<TItem> fFila;
  std::vector<TTempoRealPedido> fTempoReal;
};

}  // namespace dbclient
