#pragma once
// The printout of the customer and reference lists: chosen columns of every row, the address
// composed as ENDERECO, ", " NUMERO, " " BAIRRO, " " CIDADE and " - " UF, each part only when its
// field is not null.
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "plataforma/tabelas/tabela.h"

class QWidget;

namespace cliente {

class TListagem;

// A column: a field's text, or the composed address when the field is "ENDERECO_COMPLETO".
struct TColunaListagemCliRef {
  const char* Campo;
  const char* Titulo;
  int Largura;
};
inline constexpr const char* kEnderecoCompleto = "ENDERECO_COMPLETO";

std::string EnderecoCompletoCliRef(const tabelas::Tabela& t);
// Every row of the table in its order; nullptr when it is closed or empty.
std::unique_ptr<TListagem> ListagemCliRef(tabelas::Tabela& t, const QString& titulo,
                                          const std::vector<TColunaListagemCliRef>& colunas);

// The list's print: "Não há dados disponíveis para impressão" without rows, else the print hook
// (tests) or the preview.
void ImprimirListagemCliRef(std::unique_ptr<TListagem> listagem, QWidget* pai);

}  // namespace cliente
