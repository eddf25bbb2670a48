#pragma once
// The sources TdmPrincipal::ClonarMacro2 copies from: the company's live trees ("Macros2.Edita",
// code 0) with their nodes, and each node's visibility rules, query rules and dynamic tables, read
// together when made. The server reads the nodes and each rule table once per tree, by the tree
// (the company's trees hold tens of thousands of nodes, and a read per node cost minutes); each
// node still shows only its own rows.
#include <cstdint>
#include <memory>
#include <string>

#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

struct TFontesClonagemMacros2 {
  explicit TFontesClonagemMacros2(const std::shared_ptr<tabelas::FonteDados>& db)
      : Macros("Macros2.Edita", db),
        Arvore("Macros2.FontesClonagem.Conf", db),
        Visibilidade("Macros2.FontesClonagem.Visibilidade", db),
        RegrasConsulta("Macros2.FontesClonagem.RegrasConsulta", db),
        TabelaDinamica("Macros2.FontesClonagem.TabelaDinamica", db) {
    Arvore.DefinirMestre(Macros, "CODIGO", "CODIGO_MACRO");
    for (tabelas::Tabela* d : {&Visibilidade, &RegrasConsulta, &TabelaDinamica})
      d->DefinirMestre(Arvore, "CODIGO", "CODIGO_MACRO_ARVORE");
    Macros.DefinirParametro("CODIGO", tabelas::Valor(0));
    Macros.Abrir();
  }

  // The tree of that code copied to the operation under a new description, or revised in its own
  // version when the description is empty; refused when the tree is not among the sources.
  TdmPrincipal::TResultadoClonagemMacro2 Clonar(TdmPrincipal& dm, int64_t codigo, const std::string& descricao,
                                                int32_t operacao) {
    if (!Macros.Localizar("CODIGO", {tabelas::Valor(static_cast<long long>(codigo))}))
      return {false, "macro não encontrada", 0, 0};
    return dm.ClonarMacro2(descricao, Macros, Arvore, Visibilidade, RegrasConsulta, TabelaDinamica, operacao);
  }

  tabelas::Tabela Macros, Arvore, Visibilidade, RegrasConsulta, TabelaDinamica;
};

}  // namespace cliente
