#pragma once
// TProcessarRotas: street names for the segments of drawn routes, and activation of the sector
// route versions whose date has come.
//
// Street names come from the application server: the thread asks for the address of one point at
// a time ("BuscarEnderecoObjeto" with a GUID) and waits for the answer that echoes that GUID (an
// answer without a pending request, a late one included, is dropped with a log line). A route
// whose names could not be saved is tried again on a later cycle, never released unsaved.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "contrato/ServidorDataBase_Intf.h"
#include "servidores/processos/uProcessar.h"

namespace processos {

struct TPontoRota {
  int64_t Codigo = 0;
  double Latitude = 0, Longitude = 0;  // degrees
  int32_t Sequencia = 0;
};

struct TTrechoRota {
  int64_t Codigo = 0;
  std::string Rua, Inicio, Fim;
  int32_t PT_Inicio = 0, PT_Fim = 0, Sequencia = 0;
  bool PossuiGeocode = false;
  std::vector<TPontoRota> ListaPontos;
};

struct TRota {
  int64_t Codigo = 0;
  std::string Descricao, Empresa, Modo;
  int32_t CodigoEmpresa = 0, CodigoSetor = 0;
  TDateTime DataAtivacao = 0;
  std::vector<TTrechoRota> ListaTrechos;
};

// Geometry of the street rules (degrees; distances in km).
double distancia(const TPontoRota& a, const TPontoRota& b);
double distanciaTotal(const std::vector<TPontoRota>& pontos);
double distanciaPonto(const std::vector<TPontoRota>& pontos, size_t n);
std::vector<TPontoRota> pontosPerpendiculares(const TPontoRota& a, const TPontoRota& b);
double anguloEntreRetas(const TPontoRota& p, const TPontoRota& q, const TPontoRota& r, const TPontoRota& s);
// The point whose address names the segment's street.
TPontoRota PontoRuaPrincipal(const std::vector<TPontoRota>& pontos);
// Start cross streets of every segment after the first, from the previous one (names already set).
void DefinirTransversaisIniciais(std::vector<TTrechoRota>& trechos, size_t indice);

struct THostRotas {
  std::function<bool()> FazerRequisicaoGeoCode = [] { return false; };
  // The broker link is up: while it is not (and geocoding is on) no route is taken.
  std::function<bool()> ComunicacaoPronta = [] { return true; };
  // Sends one address request; default: BuscarEnderecoObjetoDBC.
  std::function<void(double lat, double lon, const std::string& guid)> Buscar;
  std::chrono::milliseconds PrazoResposta{std::chrono::minutes(5)};
  std::chrono::milliseconds Espera{2000};
  // A route whose names could not be saved is tried again this long after.
  std::chrono::milliseconds EsperaNovaTentativa{std::chrono::minutes(5)};
};

class TProcessarRotas : public TProcessar {
public:
  TProcessarRotas(TNorvaleLogger& log, TContextoProcessar contexto, THostRotas host);
  ~TProcessarRotas() override;

  void AcordarThread();
  void Finalizar() override;
  // An answer from the dispatcher: kept only when it is the answer of the pending request.
  // True when it was taken.
  bool ProcessarRespostaMapLink(const ServidorDataBase_Intf::TEndereco& endereco, const std::string& guid);
  uint64_t RespostasDescartadas() const { return descartadas_.load(); }

protected:
  std::chrono::milliseconds TempoEspera() override { return host_.Espera; }
  void Ciclo() override;
  void PrepararComandos() override;
  void AoPerderConexao() override;

private:
  std::optional<std::vector<TRota>> criarListaRotasAgendamento(TDateTime agora);
  void verificarGeocodeRotas(std::vector<TRota>& rotas);
  // Saves the names and releases the route in one transaction; false when it could not.
  bool SalvarRota(const TRota& r);
  void verificarAtivacao(TDateTime agora);
  // The answered street (upper case) for a point; raises on time-out.
  std::string BuscarEndereco(const TPontoRota& p, const char* descricao);

  THostRotas host_;
  std::mutex mRetorno_;
  std::condition_variable cvRetorno_;
  std::string guidPendente_;
  std::optional<ServidorDataBase_Intf::TEndereco> fRetorno;
  std::atomic<uint64_t> descartadas_{0};

  std::unique_ptr<plataforma::bd::TComando> qryRotas, qryRotasNaoProcessadas, qryTrechosRotas, qryPontosTrechosRotas,
      cmdAtualizarGeocode, cmdProcessarRota, cmdLiberarRota, cmdAdiarRota, CmdAtivar, CmdDesativar;
};

}  // namespace processos
