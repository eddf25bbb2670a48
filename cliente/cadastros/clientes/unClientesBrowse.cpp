#include "cliente/cadastros/clientes/unClientesBrowse.h"

#include <QAction>
#include <QLineEdit>

#include "cliente/cadastros/clientes/uListagemCliRef.h"
#include "cliente/cadastros/clientes/unClientesGeoreferenciar.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/comum/uEditorCliRef.h"
#include "plataforma/base/excecoes.h"
#include "cliente/base/unConfirmarSenhaTecnologia.h"
#include "cliente/impressao/uListagem.h"

namespace cliente {

using tabelas::Valor;

TfrmClientesBrowse::TfrmClientesBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmClientesBrowse", "Clientes.Browse") {
  setWindowTitle("Visualização de Clientes");
  TituloRelatorio = "Clientes";
  // The full constructor: the editor loads its record and type list.
  SetFormEdicao([](QWidget* d, int codigo, const QVariantList& valores, int modo) -> TfrmFormSkinEdit* {
    const auto& fabrica = FabricaEditorCliRef(true);
    if (!fabrica) throw Exception("TfrmClientesEdita não registrado");
    return fabrica(d, codigo, valores, modo);
  });
  AntesDeApagar = [this] {
    auto* dm = ServicosListas().Modulo;
    if (!dm) return true;
    const auto codigo = static_cast<int32_t>(tblLista().ValorCampo("CODIGO").ComoInteiro());
    const auto& tipo = tblLista().ValorCampo("CODIGOCLIENTETIPOS");
    tabelas::Tabela q("Clientes.OperacoesPorTipo",
                      ServicosListas().ObterFonte ? ServicosListas().ObterFonte() : ServicosListas().Fonte);
    q.DefinirParametro("TIPOCLIENTE", tipo.Nulo() ? Valor(0LL) : Valor(static_cast<long long>(tipo.ComoInteiro())));
    q.Abrir();
    for (q.Primeiro(); !q.Eof(); q.Proximo())
      dm->RemoverClienteOperacao(static_cast<int32_t>(q.ValorCampo("CODIGO").ComoInteiro()), codigo);
    return true;
  };
  PedirSenha = [this]() -> std::optional<QString> {
    TfrmConfirmarSenhaTecnologia dlg(this);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.EdtSenha->text();
  };
  actGeoreferenciar = new QAction("Georeferenciar", this);
  actGeoreferenciar->setObjectName("actGeoreferenciar");
  actGeoreferenciar->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
  actGeoreferenciar->setShortcutContext(Qt::WindowShortcut);
  addAction(actGeoreferenciar);
  connect(actGeoreferenciar, &QAction::triggered, this, [this] { AbrirGeoreferenciamento(this, PedirSenha); });
}

std::unique_ptr<TListagem> TfrmClientesBrowse::ListagemClientes() {
  auto l = ListagemCliRef(tblLista(), TituloRelatorio,
                          {{"DESCRICAO", "Clientes", 250},
                           {"TIPO_CLIENTE", "Tipo do Cliente", 150},
                           {kEnderecoCompleto, "Endereço", 300},
                           {"CHAVEESTRANGEIRA", "Chave Estrangeira", 100}});
  if (l) l->DefinirNomeDocumento("Listagem - " + windowTitle());
  return l;
}

void TfrmClientesBrowse::Imprimir() { ImprimirListagemCliRef(ListagemClientes(), this); }

void RegistrarClientesBrowse() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmClientesBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmClientesBrowse(dono); });
}

}  // namespace cliente
