#pragma once
// Correction areas: polygons drawn on one kind of map layer (vector "V" or satellite "S") whose
// positions pass through a calibration transform before they are drawn on that layer, and back
// through it when clicked there. The session's areas, corrections and relations come at login in
// one contract object (ServidorDB.GetGoogle) and live in memory for the whole session; new ones go
// to the application server through ServidorDB.
//
// TAreasCorrecaoGoogle is the session object without its screen: the in-memory tables, the area
// list, the correction routines every map screen and the page bridge call, the stop and track
// texts and the helpers many screens share. The relations screen (cliente/web/correcao) derives
// from it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

namespace ServidorDataBase_Intf {
class ListaGoogle;
class IServidorDB;
class TGoogle_Areas;
class Google_ListaAreas_Coordenadas;
class TGoogle_Correcoes;
class Google_ListaCorrecoes_Coordenadas;
}  // namespace ServidorDataBase_Intf

namespace cliente::web {

// The application server's operations on areas, corrections and relations (ServidorDB's, by
// default; each may be replaced, e.g. to stand for a server that refuses).
struct TServidorAreasCorrecao {
  std::function<int32_t(const ServidorDataBase_Intf::TGoogle_Areas*,
                        const ServidorDataBase_Intf::Google_ListaAreas_Coordenadas*)>
      InserirArea;
  std::function<int32_t(int32_t, const ServidorDataBase_Intf::TGoogle_Correcoes*,
                        const ServidorDataBase_Intf::Google_ListaCorrecoes_Coordenadas*)>
      InserirCorrecao;
  std::function<int32_t(int32_t, int32_t, const std::string&)> InserirAreaCorrecao;
  std::function<bool(int32_t, const std::string&)> RemoverAreaCorrecao;

  static TServidorAreasCorrecao De(ServidorDataBase_Intf::IServidorDB& servidor);
};

// A correction: the ten parameters of a calibration and a description.
class TCorrecaoGoogle : public GCalibrador {
public:
  std::string Descricao;

  TCorrecaoGoogle() = default;
  TCorrecaoGoogle(const GCalibrador& c, std::string descricao) : GCalibrador(c), Descricao(std::move(descricao)) {}
  // The calibration's result, both coordinates rounded to 6 decimals.
  TCoordenada Corrigir(double x, double y, bool inversa) const;
};

class TAreaGoogle {
public:
  int32_t Codigo = 0;
  std::vector<TCoordenada> Vertices;  // x = longitude, y = latitude
  std::string TipoMapa;
  std::unique_ptr<TCorrecaoGoogle> Correcao;  // none: the area corrects nothing
  std::string Descricao;
  std::string Cor;

  TAreaGoogle(int32_t codigo, std::string cor, std::string descricao, std::string tipoMapa)
      : Codigo(codigo), TipoMapa(std::move(tipoMapa)), Descricao(std::move(descricao)), Cor(std::move(cor)) {}
  int Count() const { return static_cast<int>(Vertices.size()); }
  void AdicionarPonto(double x, double y) { Vertices.push_back({x, y}); }
  TCoordenada GetPonto(int i) const { return Vertices.at(static_cast<size_t>(i)); }
  void LiberarCorrecao() { Correcao.reset(); }
  bool Contem(const TCoordenada& p) const;
  bool Contem(const GLatLng& p) const { return Contem(TCoordenada{p.Longitude, p.Latitude}); }
  TCoordenada Corrigir(double x, double y) const;
  TCoordenada Descorrigir(double x, double y) const;
  // The corrected position with the input's DataHora and Informacao; every other field empty.
  GLatLng CorrigirGLatLng(const GLatLng& p) const;
};

class TListaAreasGoogle {
public:
  std::vector<std::unique_ptr<TAreaGoogle>> Itens;
  int Count() const { return static_cast<int>(Itens.size()); }
  TAreaGoogle* Add(std::unique_ptr<TAreaGoogle> a);
  void Remover(int32_t codigo);
  TAreaGoogle* Buscar(int32_t codigo) const;
  int IndexOf(int32_t codigo) const;
  TAreaGoogle* GetItem(int i) const { return Itens.at(static_cast<size_t>(i)).get(); }
};

// The four position texts of a point for the two layers ("0.000000", "." always).
class TPontoCorrigidoGoogle {
public:
  std::string LatS, LngS, LatV, LngV;
  // {"latS": n, "lngS": n, "latV": n, "lngV": n}
  Json ToJSON() const;
  std::string ToJS() const { return ToJSON().dump(); }
};

// A track as the single-vehicle screens hand it to HistoricoToJS.
struct TPontoTrajeto {
  double Latitude = 0, Longitude = 0;
  TDateTime DataHora = 0;
  int32_t Velocidade = 0;
  double Distancia = 0;  // metres from the previous point
  TDateTime Tempo = 0;   // since the previous point
};
struct TMarcadorDirecao {
  double Latitude = 0, Longitude = 0;
  int Angulo = 0;  // whole degrees
};
struct TTrajeto {
  double TempoTotal = 0;  // days
  std::vector<TPontoTrajeto> Pontos;
  std::vector<TMarcadorDirecao> Marcadores;
};

class TAreasCorrecaoGoogle {
public:
  // Builds the tables and areas from the first element of the list (the contract's index
  // error for an empty list). servidor: where new areas, corrections and relations go.
  TAreasCorrecaoGoogle(const ServidorDataBase_Intf::ListaGoogle& lista, TServidorAreasCorrecao servidor);
  virtual ~TAreasCorrecaoGoogle();

  tabelas::Tabela qryAreas, qryAreasDisponiveis, qryAreas_Coordenadas, qryCorrecoes, qryCorrecoesDisponiveis,
      qryCorrecoes_Coordenadas, qryRelacionarCorrecao_Area;
  TListaAreasGoogle Areas;

  // Correction of positions.
  GLatLng CorrigirPonto(const GLatLng& p, const std::string& tipoMapa) const;
  std::unique_ptr<GArrayLatLng> CorrigirPontos(const GArrayLatLng& pontos, const std::string& tipoMapa) const;
  std::unique_ptr<TPontoCorrigidoGoogle> PontoCorrigido(double x, double y) const;
  TCoordenada AjustarParaMapa(double x, double y) const;
  TCoordenada CorrigirMapa(double x, double y) const;
  TCoordenada CorrigirSatelite(double x, double y) const;
  TCoordenada CorrigirSateliteParaMapa(double x, double y) const;
  // The routing service's route text with both layers' positions; "null" on any error.
  std::string CorrigirRota(const std::string& texto) const;

  // Storing new areas and calibrations (the server's errors propagate, nothing local changes).
  void SalvarAreaCorrecao(const std::string& descricao, const std::string& tipoMapa, const std::string& texto);
  void SalvarCalibracao(const std::string& descricao, const std::string& tipoMapa, const GCalibrador& correcao);
  void Limpar() {}

  // Page texts with corrected positions: {"pp": [stop, ...]}; {"h": {...}, "f": [...]} ("" for a
  // track without points).
  std::string ParadasToJS(const GListaPontosParada& paradas) const;
  std::string HistoricoToJS(const TTrajeto& trajeto) const;

  // Helpers many screens share.
  static std::string ExtrairCampo(const std::string& texto, int indice, std::string_view separador) {
    return cliente::web::ExtrairCampo(texto, indice, separador);
  }
  static std::string RemoverAcentos(const std::string& texto) { return cliente::web::RemoverAcentos(texto); }
  static std::string TempoToStrHMS(TDateTime t) { return cliente::web::TempoToStrHMS(t); }
  static std::string FormatarHora(TDateTime t);
  static std::string FormatarDuracao(double dias);
  static std::string ColorToWeb(TColor cor);

  // The relations' work, the server first: what it refuses or fails changes nothing here.
  // IncluirRelacao: the new relation's code; the area corrects from then on.
  int32_t IncluirRelacao(int32_t codigoArea, int32_t codigoCorrecao, const std::string& tipoMapa);
  // false: the server kept the relation (and so does the session).
  bool RemoverRelacao(int32_t codigoRelacao);
  enum class TExclusao { Excluida, Falhou, Relacionada };
  TExclusao ExcluirArea(int32_t codigo);
  TExclusao ExcluirCorrecao(int32_t codigo);
  TServidorAreasCorrecao& Servidor() { return fServidor; }

  // Attaches the correction of that code (its parameters' row) to the area; false when either
  // is unknown.
  bool AnexarCorrecao(int32_t codigoArea, int32_t codigoCorrecao);

protected:
  // Information messages ("Calibragem salva com sucesso!"); the screen shows them.
  virtual void Informar(const std::string&) {}
  // Reads a field of the row of that code of a table, whatever the table's filter.
  static bool LerLinha(tabelas::Tabela& t, const char* campo, int64_t valor,
                       const std::function<void(const tabelas::Tabela&)>& ler);

private:
  const TAreaGoogle* PrimeiraArea(const std::string& tipoMapa, double x, double y) const;
  bool Relacionada(const char* campo, int32_t codigo);
  TServidorAreasCorrecao fServidor;
};

// The session's object, made at login (none before it or after it ends): the one the map
// screens and the page bridge correct positions with.
// A colour name of the client's toolkit ("clRed", "clBtnFace") as its colour number; false for
// any other text.
bool IdentToColor(std::string_view nome, TColor& cor);

TAreasCorrecaoGoogle* CorrecaoSessao();
void DefinirCorrecaoSessao(TAreasCorrecaoGoogle* correcao);

}  // namespace cliente::web
