/*
 * A constant table of label texts and its length, both worked out at compile time and shared by
 * whoever includes the header.
 */
#pragma once
// The fourteen toll categories of a vehicle type (CATEGORIA 1 to 14), as the vehicle-type editor
// shows them and the itineraries' summary prints them.
#include <cstddef>
#include <iterator>

namespace cliente {

// The position is the category number minus one: category 1 is at index 0 and category 14 at index
// 13. Inserting or reordering lines would therefore give stored categories another text.
inline constexpr const char* kCategoriasPedagio[] = {
    "Motocicletas, motonetas e bicicletas a motor",
    "Automóvel, caminhoneta e furgão (dois eixos simples)",
    "Automóvel, caminhoneta com semi-reboque (três eixos simples)",
    "Automóvel, caminhoneta com reboque (quatro eixos simples)",
    "Ônibus (dois eixos duplos)",
    "Ônibus com reboque (três eixos duplos)",
    "Caminhão leve, furgão e cavalo mecânico (dois eixos duplos)",
    "Caminhão, caminhão trator e cavalo mecânico com semi-reboque (três eixos duplos)",
    "Caminhão com reboque e cavalo mecânico com semi-reboque (quatro eixos duplos)",
    "Caminhão com reboque e cavalo mecânico com semi-reboque (cinco eixos duplos)",
    "Caminhão com reboque e cavalo mecânico com semi-reboque (seis eixos duplos)",
    "Caminhão com reboque e cavalo mecânico com semi-reboque (sete eixos duplos)",
    "Caminhão com reboque e cavalo mecânico com semi-reboque (oito eixos duplos)",
    "Caminhão com reboque e cavalo mecânico com semi-reboque (nove eixos duplos)",
};
// Taken from the array itself, so it is 14 now and follows when a line is added.
inline constexpr size_t kQuantidadeCategoriasPedagio = std::size(kCategoriasPedagio);

}  // namespace cliente
