#pragma once
// The reference and customer kinds of the shapefile importer without its window: every chosen
// point shape is one reference (or customer) of the company with its identifier, address,
// position and radius; a row of the same identifier at the same point is altered, and a new one
// inserted, each as its option says. A text longer than its column is cut to the column's size.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cliente/gis/uImportacaoSetores.h"

namespace cliente::gis {

struct TOpcoesPontos {
  bool Clientes = false;  // customers ("Importador.Clientes"), else references
  // Mapped attribute names; empty: not mapped.
  std::string CampoDescricao, CampoIdentificador, CampoRua, CampoNumero, CampoComplemento, CampoBairro, CampoCidade,
      CampoEstado, CampoCep, CampoContato, CampoTelefone, CampoCnpj, CampoPessoa;
  int64_t CodigoTipo = 0;
  bool Inserir = true, Alterar = true;
  double Raio = 50;  // metres, held within 0..99
  TProgressoShapes Progresso;
};

TResultadoSetores ProcessarPontos(const std::shared_ptr<tabelas::FonteDados>& db, int64_t empresa,
                                  const TShapeImportacao& shape, const std::vector<size_t>& indices,
                                  const TOpcoesPontos& opcoes, const std::function<void(const std::string&)>& log = {},
                                  const std::string& caminho = {});

}  // namespace cliente::gis
