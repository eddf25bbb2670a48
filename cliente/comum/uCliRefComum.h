#pragma once
// What the customer and reference editors share: the TCliRef of the edited record, the map
// service's address written into a new record, and the area rows sent after the save with the
// owner's code.
#include <memory>
#include <string>

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

// A field of the current row as an integer (0 when null) or a text (empty when null).
long long CampoInteiro(const tabelas::Tabela& t, const char* campo);
std::string CampoTexto(const tabelas::Tabela& t, const char* campo);

// The record's TCliRef: Codigo 0 for the key -1 of an unsaved row, positions in degrees; the type
// code from `campoTipo`, its shown text `tipo`.
std::unique_ptr<ServidorDataBase_Intf::TCliRef> CliRefDoRegistro(const tabelas::Tabela& t, const char* campoTipo,
                                                                 const std::string& tipo, int codigoSetor,
                                                                 int codigoMacroSetor);
// The address the map service gave for (latitude, longitude), written into the row being
// inserted: the number emptied for a range, the postal code with its dots, an absent number or
// postal code leaving the stored one; the position rounded and radius 50.
void EscreverEnderecoMapa(tabelas::Tabela& t, const ServidorDataBase_Intf::TEndereco* endereco, double latitude,
                          double longitude);
// The area rows changed in the area dialog get the owner's code (`campoDono`) and are sent.
void GravarAreasCliRef(tabelas::Tabela& areas, const char* campoDono, int codigo);

}  // namespace cliente
