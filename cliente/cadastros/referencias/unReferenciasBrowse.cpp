/*
 * Lists the references and routes new, edit, view, delete and print through handlers of its own.
 * The three editor actions share AbrirEditor, which passes the mode, the row's code and the row's
 * operation to the reference editor. A delete first walks the operations that use the reference's
 * type and removes it from each, and printing builds a listing from the open table.
 */
#include "cliente/cadastros/referencias/unReferenciasBrowse.h"

#include <QAction>
#include <QTableView>

#include "cliente/cadastros/clientes/uListagemCliRef.h"
#include "cliente/cadastros/referencias/unReferenciasEdit.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/impressao/uListagem.h"

namespace cliente {

using tabelas::Valor;

namespace {

// Null reads as 0, so an absent code and a stored 0 look the same to callers.
long long Inteiro(const tabelas::Tabela& t, const char* campo) {
  const auto& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : static_cast<long long>(v.ComoInteiro());
}
// Prefers the function that obtains a source and falls back to the fixed one when none is set.
std::shared_ptr<tabelas::FonteDados> Fonte() {
  auto& s = ServicosListas();
  return s.ObterFonte ? s.ObterFonte() : s.Fonte;
}

}  // namespace

TfrmReferenciasBrowse::TfrmReferenciasBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmReferenciasBrowse", "Referencias.Browse") {
  setWindowTitle("Visualização de Referências");
  TituloRelatorio = "Referências";
  SetFormEdicao([](QWidget* d, int codigo, const QVariantList& valores, int modo) -> TfrmFormSkinEdit* {
    return new TfrmReferenciasEdit(d, codigo, valores, modo);
  });
  // The earlier slots go first; otherwise one click would open an editor twice. The pairs fix the
  // mode each action hands over.
  for (auto [acao, modo] : {std::pair{actNovo, 0}, std::pair{actEdita, 1}, std::pair{actMostra, 2}}) {
    disconnect(acao, &QAction::triggered, this, nullptr);
    connect(acao, &QAction::triggered, this, [this, modo] { AbrirEditor(modo); });
  }
  // Runs while the row still exists, because its code and type are read from it. It returns true
  // on each path, so it doesn't veto the delete, and without a module there is nothing to update.
  AntesDeApagar = [this] {
    auto* dm = ServicosListas().Modulo;
    if (!dm) return true;
    const auto codigo = static_cast<int32_t>(Inteiro(tblLista(), "CODIGO"));
    tabelas::Tabela q("Referencias.OperacoesPorTipo", Fonte());
    q.DefinirParametro("TIPOREFERENCIA", Valor(Inteiro(tblLista(), "CODIGOTIPOREFERNCIA")));
    q.Abrir();
    for (q.Primeiro(); !q.Eof(); q.Proximo())
      dm->RemoverReferenciaOperacao(static_cast<int32_t>(Inteiro(q, "CODIGO")), codigo);
    return true;
  };
}

void TfrmReferenciasBrowse::AbrirEditor(int modo) {
  try {
    const bool linha = tblLista().Ativa() && !tblLista().Vazia();
    if (modo != 0 && !linha) {
      Mensagem(modo == 1 ? "Nenhum registro para Editar." : "Nenhum registro para Mostrar.", this);
      return;
    }
    // A new reference is allowed on an empty list, where the key value becomes 0; edit and view
    // have already returned by then.
    const QVariantList valores{linha ? Inteiro(tblLista(), "CODIGOOPERACAO") : 0LL};
    AbrirEdicao(valores, modo, modo == 0 ? 0 : static_cast<int>(Inteiro(tblLista(), "CODIGO")));
  } catch (const std::exception& e) {
    Logar("TfrmReferenciasBrowse.AbrirEditor", &e);
    TratarErroConexao(e);
  }
}

std::unique_ptr<TListagem> TfrmReferenciasBrowse::ListagemReferencias() {
  auto l = ListagemCliRef(tblLista(), TituloRelatorio,
                          {{"DESCRICAO", "Referências", 250},
                           {kEnderecoCompleto, "Endereço", 300},
                           {"TIPO_REFERENCIA", "Tipo da Referência", 150},
                           {"CONTATO", "Contato", 120},
                           {"CONTATO_FONE", "Telefone", 90},
                           {"CHAVEESTRANGEIRA", "Chave Estrangeira", 100}});
  // The listing can come back null, so the document name is set only on a real one.
  if (l) l->DefinirNomeDocumento("Listagem - " + windowTitle());
  return l;
}

void TfrmReferenciasBrowse::Imprimir() { ImprimirListagemCliRef(ListagemReferencias(), this); }

void RegistrarReferenciasBrowse() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmReferenciasBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmReferenciasBrowse(dono); });
}

}  // namespace cliente
