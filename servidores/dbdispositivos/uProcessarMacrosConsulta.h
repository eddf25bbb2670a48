#pragma once
// TProcessarMacrosConsulta: answers the macro queries of keypads and mobile terminals. A query
// field of the macro tree carries a script (MACROS_CONSULTA); the worker fills it with what the
// driver typed and runs it. Keypad queries ("ConsultaMacros") are answered with a device command
// ("MCS") that carries the answer record; mobile queries ("ConsultaMacrosMobile") with a broker
// reply to the asking server, under its GUID.
//
// The driver's values never become SQL text: each MACRO(...) and CAMPO_FIXO(...) of a script is
// a bound parameter, and a script runs only when it is one SELECT. A script that is not is refused
// with a line in the worker's log and the field is answered as not found.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contrato/DBDispositivos_Intf.h"
#include "contrato/Mobile_Intf.h"
#include "servidores/dbdispositivos/uProcessar.h"

namespace dbd {

// Who asked a mobile query, for the reply.
struct TSolicitanteConsulta {
  std::string Solicitante, TopicoOrigem, Funcao, GUID;
};

struct TConsultaMacro {
  std::unique_ptr<Mobile_Intf::TMobile> Dados;
  std::string Dispositivo, Tecnologia;
  std::optional<TSolicitanteConsulta> Mobile;
};

// A script of a query field made ready to run: the SQL with its parameters, and what RETORNO(...)
// says about the answer.
struct TScriptConsulta {
  std::string Sql;
  std::vector<std::pair<std::string, std::string>> Parametros;  // name -> value, bound as text
  std::string ColunaRetorno, Prefixo, RetornoPadrao, ChamadaFuncao;
  std::vector<std::string> ColunasParametros;  // the names the parameter columns are read back by
};

// Rewrites a query script. `valorCampo` gives the typed value of a field named in MACRO(...)
// (by its description, blanks removed). Raises EConvertError for a script that is not one SELECT
// or whose RETORNO(...) cannot be read.
TScriptConsulta MontarScriptConsulta(const std::string& script,
                                     const std::function<std::string(const std::string&)>& valorCampo,
                                     const std::string& identificadorVeiculo);

// The answer record of a keypad query (record type 0xA3). Texts longer than a one-byte length
// holds are cut to 255 bytes; `cortado` is then called with the part's name.
std::string RegistroRespostaConsulta(int32_t idPacote, const DBDispositivos_Intf::TRetornoConsulta& r,
                                     const std::function<void(const char*)>& cortado = {});

class TProcessarMacrosConsulta : public TProcessar {
public:
  TProcessarMacrosConsulta(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarMacrosConsulta() override;

  void AdicionarConsulta(const Mobile_Intf::TMobile& dados, const std::string& dispositivo,
                         const std::string& tecnologia, std::optional<TSolicitanteConsulta> mobile = {});
  void AtualizarVeiculos() { recarregar_ = true; }
  uint64_t ConsultasRespondidas() const { return respondidas_.load(); }

protected:
  void InicializarVariaveisBD() override;
  void Processar() override;
  void AoPerderConexao() override;

private:
  struct TVeiculo {
    int32_t CodigoVeiculo = 0, CodigoDispositivo = 0, CgVeiculoCrc = -1, CodigoGrupoCgVeiculo = 0;
    std::string Identificador;
    TDateTime DataHoraBaixaHistorico = 0;
  };
  void CarregarVeiculos();
  void Responder(TConsultaMacro& c);

  std::atomic<bool> recarregar_{true};
  std::map<std::string, TVeiculo> veiculos_;  // by tracking unit serial (exact text)
  std::map<std::string, int32_t> mobiles_;    // mobile serial -> device code
  std::vector<TConsultaMacro> fila_;          // SecaoCritica
  std::atomic<uint64_t> respondidas_{0};
};

}  // namespace dbd
