#pragma once
// The rules of the configuration screens (the group's and the vehicle's) that hold no screen: the
// band values as they are typed, the CRCs the units tell groups apart by, the list of what
// changed since the screen opened (what the vehicles' refresh is made of) and the value read
// back from the parameter dialog.
#include <QString>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace cliente {

// Engine-speed and speed bands: a negative value gives way to the old one, or to 0 when the old
// one is negative too.
int64_t ValorFaixaNumerica(int64_t novo, int64_t antigo);
// Time-of-day bands: a valid time (hours 0-23, minutes and seconds 0-59, or exactly 24:00:00)
// typed shorter than the full form becomes the full "hh:mm:ss"; an empty text or one that is no
// time gives way to the old value.
QString ValorFaixaHorario(const QString& novo, const QString& antigo);

// New CRCs, 0-64999, from one generator seeded once: reseeding before each draw would give the
// same value to draws of the same instant.
class TGeradorCRC {
public:
  TGeradorCRC();
  explicit TGeradorCRC(uint32_t semente) : motor_(semente) {}
  int32_t Proximo();

private:
  std::mt19937 motor_;
};

// One changed item: a parameter (TIPO "PARAMETROS", the device's identifier, CG_VEICULO "T") or
// a band row ("GIROMOTOR", "HORARIOMOV", "VELOCIDADE").
struct TItemAlterado {
  int32_t Codigo = 0;
  std::string Tipo;
  std::string IdentificadorTecnologia;
  std::string CgVeiculo;
  std::string Valor;
};

// The changed items, each parameter or band row once whatever times it changed (its last value
// kept), in the order they first changed.
class TItensAlterados {
public:
  void Registrar(TItemAlterado item);
  const std::vector<TItemAlterado>& Itens() const { return itens_; }
  bool TemIdentificador(const std::string& identificador) const;
  void Limpar() { itens_.clear(); }

private:
  std::vector<TItemAlterado> itens_;
};

// A device type of the technology (a level of the configuration trees).
struct TTecnologia {
  int Codigo = 0;
  int CodigoTecnologia = 0;
  QString Descricao;
  std::string Identificador;
};

// The text after the first "VALOR=" of the parameter dialog's answer, to the end of its line.
QString ValorDoParametro(const QString& texto);

}  // namespace cliente
