#pragma once
// Trip cutting: a vehicle's history (positions in time order) cut into trips where the vehicle
// was silent longer than its operation's link time and, at that moment, jumped farther than the
// link distance. Each trip becomes a web-map track with its points, a simplified copy, its stops
// when asked and its drawing options. Every history view of the client draws trips through here.
//
// An instance serves one call: a caller makes it on the session's remote tables, calls one entry
// point, reads DataHoraInicial/DataHoraFinal where it needs them and drops it. The link and stop
// settings live in the instance; only the colour list is shared (read-only once made).
#include <memory>
#include <string>
#include <vector>

#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/base/datahora.h"

namespace tabelas {
class FonteDados;
class Tabela;
}  // namespace tabelas
namespace ServidorDataBase_Intf {
class RastreamentoPontosObjeto;
}

namespace cliente::setores {

using web::GArrayHistorico;
using web::GArrayLatLng;
using web::GListaPontosParada;

class TFrmCalculoViagens {
public:
  // fonte: the session's remote tables ("Historico.TempoDeLigacao", "Historico.DistanciaTrajeto",
  // "Operacoes.TempoParadaOperador").
  explicit TFrmCalculoViagens(std::shared_ptr<tabelas::FonteDados> fonte);
  ~TFrmCalculoViagens();

  // Time of the first and of the last history point, set by the entry points that cut a table.
  TDateTime DataHoraInicial = 0;
  TDateTime DataHoraFinal = 0;

  // The ten trip colours, in order; the eleventh trip on is "#666666".
  static const std::vector<std::string>& ListaCores();
  // Makes the colour list (callable without an instance; each call makes it anew).
  static void CriarCoresHistorico();
  // The colour of the trip at that index.
  static std::string CorViagem(int indice);

  // A history table (CODIGO, LATITUDE, LONGITUDE in micro-degrees, DATAHORA, VELOCIDADE, PARADO,
  // TEMPOMOVIMENTO) cut into trips with stops, appended to `lista`; null for an empty table
  // (the list untouched).
  GArrayHistorico* ProcessarHistorico(tabelas::Tabela& Tabela, GArrayHistorico* Lista, int CodigoUsuario,
                                      int CodigoVeiculo, int CodigoOperacao);
  // The same with the points loaded by the history loader (code, street and stop duration).
  GArrayHistorico* ProcessarHistoricoPontosParada(tabelas::Tabela& Tabela, GArrayHistorico* Lista, int CodigoUsuario,
                                                  int CodigoVeiculo, int CodigoOperacao);
  // Trips without stops, drawn as plain polylines.
  GArrayHistorico* ProcessarHistoricoPolyline(tabelas::Tabela& Tabela, GArrayHistorico* Lista, int CodigoUsuario,
                                              int CodigoVeiculo);
  // Contract points (micro-degrees): position and time only, no options.
  GArrayHistorico* AdicionarPontosHistoricoPacman(const ServidorDataBase_Intf::RastreamentoPontosObjeto& Rastreamento,
                                                  GArrayHistorico* Lista, int CodigoUsuario, int CodigoVeiculo);
  // Contract points of a sector run: trips with stops and point balloons ("%dª Viagem" of
  // NumeroViagem + 1, none when Modo is "HistCompleto"), each placed before the first later track.
  GArrayHistorico* AdicionarPontosHistoricoSetores(const ServidorDataBase_Intf::RastreamentoPontosObjeto& Rastreamento,
                                                   GArrayHistorico* Lista, int CodigoUsuario, int CodigoVeiculo,
                                                   int CodigoOperacao, const std::string& Veiculo, int NumeroViagem,
                                                   const std::string& Modo);
  // Contract points of a sector's fulfilment: positions only, no options.
  GArrayHistorico* AdicionarPontosHistoricoCumprimentoSetores(
      const ServidorDataBase_Intf::RastreamentoPontosObjeto& Rastreamento, GArrayHistorico* Lista, int CodigoUsuario,
      int CodigoVeiculo);
  // The stops of a point list: a point whose stop duration is not zero and is at least (MaiorIgual)
  // or at most `Tempo`, with its code and street.
  static std::unique_ptr<GListaPontosParada> CalcularPontosParada(const GArrayLatLng& Pontos, bool MaiorIgual,
                                                                  TDateTime Tempo);

  // The steps the entry points run, open to the screens that compose their own.
  void CriarArraysPontos(tabelas::Tabela& Tabela);
  void CriarArraysPontosHistorico(tabelas::Tabela& Tabela);
  void CriarArrayNovosPontos();
  void VerificarTempoLigacaoTrajeto(int CodigoUsuario, int CodigoVeiculo);
  void VerificarDistanciaTrajeto(int CodigoUsuario, int CodigoVeiculo);
  void InicializarVariaveisOperacao(int CodigoOperacao);

  // What the steps above read.
  TDateTime TempoLigacao() const { return fTempoLigacao; }
  double DistanciaLigacao() const { return fDistanciaLigacao; }
  bool SemDistanciaLigacao() const { return fSemDistanciaLigacao; }
  TDateTime TempoParadaOperacao() const { return fTempoParadaOperacao; }
  const std::string& OperadorParada() const { return fOperadorParada; }

private:
  enum class TPasso { Historico, Polyline, Pacman, Setores, Cumprimento };
  struct TOpcoesSetores {
    std::string Veiculo;
    int NumeroViagem = 0;
    bool SemInformacao = false;
  };
  void Cortar(GArrayLatLng& pontos, GArrayHistorico& lista, TPasso passo, int operacao);
  void GuardarViagem(GArrayHistorico& lista, TPasso passo, int operacao);
  GArrayLatLng PontosContrato(const ServidorDataBase_Intf::RastreamentoPontosObjeto& r, TPasso passo,
                              const TOpcoesSetores* setores) const;
  void LerLigacao(int CodigoUsuario, int CodigoVeiculo);
  GArrayHistorico* CortarTabela(tabelas::Tabela& Tabela, GArrayHistorico* Lista, int CodigoUsuario, int CodigoVeiculo,
                                int CodigoOperacao, TPasso passo, bool historico);
  GArrayHistorico* CortarContrato(const ServidorDataBase_Intf::RastreamentoPontosObjeto& r, GArrayHistorico* Lista,
                                  int CodigoUsuario, int CodigoVeiculo, TPasso passo);

  std::shared_ptr<tabelas::FonteDados> fFonte;
  std::unique_ptr<tabelas::Tabela> fTempoDeLigacao, fDistanciaTrajeto, fTempoParadaOperador;
  std::unique_ptr<GArrayLatLng> fPontosHistorico;
  std::unique_ptr<GArrayLatLng> fPontosViagem;
  TDateTime fTempoLigacao = 0;
  double fDistanciaLigacao = 0;
  bool fSemDistanciaLigacao = false;
  TDateTime fTempoParadaOperacao = 0;
  std::string fOperadorParada;
};

}  // namespace cliente::setores
