#pragma once
// What the customer and reference editors see of the placement map ("Localize o Cliente/
// Referência"): the map screen lives with the web maps, which the editors do not link, so they
// create it through the screen factory under "TfrmReferenciasMapaWeb" and speak to it through
// this interface. Positions are in degrees.
#include <QString>

#include <memory>

#include "contrato/ServidorDataBase_Intf.h"

namespace tabelas {
class Tabela;
}

namespace cliente {

class TfrmFormSkin;

struct TPosicaoMapa {
  double Latitude = 0;
  double Longitude = 0;
};

class IMapaCliRef {
public:
  virtual ~IMapaCliRef() = default;
  // Before showing: the entity to place, the owner's area rows of it (CODIGOSETOR,
  // CODIGOMACROSETOR, APAGADO), its routing point when it has one, the captions.
  virtual void SetCliRef(const ServidorDataBase_Intf::TCliRef& entidade) = 0;
  virtual void SetAreas(tabelas::Tabela* areas) = 0;
  virtual void SetPontoRoteirizacao(const TPosicaoMapa& ponto) = 0;
  virtual void SetLegendas(const QString& titulo, const QString& centralizar, const QString& posicionar) = 0;
  // Modal; QDialog::Accepted from "Confirmar".
  virtual int Executar() = 0;
  // After closing: the chosen position, the routing point and whether it was set, and whether a
  // stored location was imported into the owner's record.
  virtual TPosicaoMapa Posicao() const = 0;
  virtual bool PontoRoteirizacaoMarcado() const = 0;
  virtual TPosicaoMapa PontoRoteirizacao() const = 0;
  virtual bool Importou() const = 0;
};

// The map screen for the editor `dono` (its class decides customer or reference), or null when no
// map screen is registered (a client built without the web maps).
std::unique_ptr<TfrmFormSkin> CriarMapaCliRef(QWidget* dono, IMapaCliRef*& mapa);

}  // namespace cliente
