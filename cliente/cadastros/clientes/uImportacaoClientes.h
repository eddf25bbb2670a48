#pragma once
// The customer import's work on its two remote tables ("ImportaClientes.Edita" and
// "ImportaClientes.Localizacao", open), without the toolkit: each line of the fixed-column file
// edits the customer of its key, or adds one, and renames the company's stored location of that
// key; a line that cannot be taken is counted with its number and reason. The key lookups are
// indexes built once and kept up to date, so a file of n lines costs n lookups, not n scans.
//
//   TImportadorClientes imp(clientes, localizacoes, empresa);
//   for each line: imp.Importar(bytes, numero);
//   imp.Aplicar();   // the customers, then the locations when any changed
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plataforma/tabelas/tabela.h"

namespace cliente {

struct TLinhaRecusada {
  int Numero = 0;
  std::string Motivo;
};

class TImportadorClientes {
public:
  TImportadorClientes(tabelas::Tabela& clientes, tabelas::Tabela& localizacoes, int64_t empresa);

  // One line's bytes (Windows-1252), numbered from 1. False when it was refused (Recusadas()).
  bool Importar(std::string_view linha, int numero);
  // Sends the customers, then the locations when any was renamed.
  void Aplicar();

  int Importadas() const { return importadas_; }
  const std::vector<TLinhaRecusada>& Recusadas() const { return recusadas_; }
  bool LocalizacoesAlteradas() const { return localizacoesAlteradas_; }

private:
  void Recusar(int numero, std::string motivo);

  tabelas::Tabela& clientes_;
  tabelas::Tabela& localizacoes_;
  int64_t empresa_;
  std::unordered_map<std::string, tabelas::Marcador> porChave_;
  std::unordered_map<std::string, tabelas::Marcador> localPorCodigo_;
  int importadas_ = 0;
  std::vector<TLinhaRecusada> recusadas_;
  bool localizacoesAlteradas_ = false;
};

}  // namespace cliente
