#pragma once
// TDistanciaRodoviaria: the road distance between two points, asked of a road-directions web
// service (HTTP GET with the query keys f=d, hl=pt-BR, saddr, daddr, output=js, in that order;
// the answer carries the distance after the marker `distance:"`, as "2,5 km" or "750 m").
//
// The request runs on a thread of its own: the alarm thread waits at most the time-out for it and
// otherwise goes on with the spatial estimate, so a silent service never holds a round back.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "componentes/Geo/unAreas.h"
#include "componentes/norvale/NorvaleLogger.h"

namespace processos::regras {

struct TOpcoesDistanciaRodoviaria {
  std::string Url;                              // the service's address; empty: never asked
  std::chrono::milliseconds TempoLimite{2000};  // the whole request, connection included
  std::string Autoridades;                      // PEM file of trusted authorities; empty: the system's
};

class TDistanciaRodoviaria {
public:
  TDistanciaRodoviaria(TNorvaleLogger& log, TOpcoesDistanciaRodoviaria opcoes);
  ~TDistanciaRodoviaria();
  TDistanciaRodoviaria(const TDistanciaRodoviaria&) = delete;
  TDistanciaRodoviaria& operator=(const TDistanciaRodoviaria&) = delete;

  // Metres; none when the service did not answer in time, failed or gave no distance.
  std::optional<double> Calcular(const GLatLng& origem, const GLatLng& destino);

private:
  struct TPedido;
  void Executar(std::stop_token parar);
  std::optional<double> Perguntar(const GLatLng& origem, const GLatLng& destino);

  TNorvaleLogger* fLog;
  TOpcoesDistanciaRodoviaria fOpcoes;
  std::mutex fMutex;
  std::condition_variable_any fCv;
  std::deque<std::shared_ptr<TPedido>> fFila;
  std::jthread fThread;
};

}  // namespace processos::regras
