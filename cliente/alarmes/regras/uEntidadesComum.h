#pragma once
// What the geographic-control entities share with their pickers: the "all" entry of the
// operation's reference types and fences, and a reference's text.
#include <QString>

#include <string>

#include "plataforma/tabelas/tabela.h"

namespace cliente {

// Letters a to z upper-cased, every other character (an accented one too) as it is.
inline QString MaiusculasAZ(const QString& s) {
  QString r = s;
  for (QChar& c : r)
    if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 'a' + 'A');
  return r;
}

// The entry standing for every reference type (or fence) of the operation: code 0 and
// "- TODAS DA OPERAçãO -", sorted before the others. Added once to the open table, never sent.
inline void AcrescentarTodasDaOperacao(tabelas::Tabela& t, const char* campoCodigo) {
  if (t.Localizar(campoCodigo, {tabelas::Valor(0)})) return;
  t.Acrescentar();
  if (t.IndiceCampo("CODIGO") >= 0)
    t.DefinirValor("CODIGO", tabelas::Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
  t.DefinirValor(campoCodigo, tabelas::Valor(0));
  t.DefinirValor("DESCRICAO", tabelas::Valor(("- " + MaiusculasAZ("Todas da Operação") + " -").toStdString()));
  t.Gravar();
  t.OrdenarPor(campoCodigo);
  t.Primeiro();
}

// "[key] description"; without the brackets when the key is blank.
inline QString TextoReferencia(const QString& chave, const QString& descricao) {
  return chave.trimmed().isEmpty() ? descricao : "[" + chave.trimmed() + "] " + descricao;
}

}  // namespace cliente
