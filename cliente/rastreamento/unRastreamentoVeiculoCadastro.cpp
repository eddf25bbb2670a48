// The single-vehicle screen's registry commands: a new customer or reference at the clicked point
// (its address from the map service, waited for no longer than the request time-out) and the
// edit of the one under the right click, the map following what the editor saved.
#include <QAction>
#include <QDialog>
#include <QPushButton>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/comum/uCadastroCliRefPonto.h"
#include "cliente/comum/uEditorCliRef.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
using tabelas::Valor;
using web::Json;

namespace {

// A column missing from the record and a null value both come back as an empty string. The index
// is tested first so that ValorCampo is asked only for a column that exists.
std::string Texto(const tabelas::Tabela& t, const char* campo) {
  if (t.IndiceCampo(campo) < 0) return {};
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}
// Same rule as Texto, with 0 standing for a missing column or a null value, so a null RAIO
// compares as radius 0 in EditarCliRef.
int64_t Inteiro(const tabelas::Tabela& t, const char* campo) {
  if (t.IndiceCampo(campo) < 0) return 0;
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : v.ComoInteiro();
}

}  // namespace

// When the MostrarEditorCliRef hook is set, its answer replaces the modal dialog. True means the
// edit was accepted; on false EditarCliRef leaves the map untouched.
bool TfrmRastreamentoVeiculoWeb::MostrarEditor(TfrmFormSkinEdit& editor) {
  if (MostrarEditorCliRef) return MostrarEditorCliRef(editor);
  return editor.exec() == QDialog::Accepted;
}

void TfrmRastreamentoVeiculoWeb::actCadastrarClienteExecute() { CadastrarCliRef(true); }
void TfrmRastreamentoVeiculoWeb::actCadastrarReferenciaExecute() { CadastrarCliRef(false); }
void TfrmRastreamentoVeiculoWeb::actEditarClienteExecute() { EditarCliRef(true); }
void TfrmRastreamentoVeiculoWeb::actEditarReferenciaExecute() { EditarCliRef(false); }

void TfrmRastreamentoVeiculoWeb::CadastrarCliRef(bool ehCliente) {
  try {
    TCadastroCliRefPonto p;
    p.Cliente = ehCliente;
    p.Latitude = PontoClicado.Latitude;
    p.Longitude = PontoClicado.Longitude;
    p.CodigoOperacao = CodigoOperacao;
    p.CodigoEmpresa = dm_.CodigoEmpresa();
    // Waited for up to the request time-out.
    p.BuscarEndereco = [this](double lat, double lng) {
      return BuscarEndereco(lat, lng, "TfrmRastreamentoVeiculoWeb.actCadastrarReferenciaExecute", std::nullopt);
    };
    p.MostrarEditor = [this](TfrmFormSkinEdit& editor) { return MostrarEditor(editor); };
    const auto salvo = CadastrarCliRefPonto(this, p);
    // An empty result ends here, before the list, the map or the search window is touched.
    if (!salvo) return;
    auto& lista = ehCliente ? Clientes : Referencias;
    // The list may not exist yet, so the first registration creates it.
    if (!lista) lista = std::make_unique<sdb::ListaCliRef>();
    // The item is added to the list first and then filled from the saved record; the drawing and
    // the search window below work on the list's own item, not on the local result.
    sdb::TCliRef& novo = lista->Add();
    novo.Assign(*salvo);
    // Every occurrence of the code is dropped from the drawn codes before plotting, so the new
    // item starts out as not yet drawn.
    if (ehCliente) {
      ClientesPlotados.erase(std::remove(ClientesPlotados.begin(), ClientesPlotados.end(), novo.Codigo),
                             ClientesPlotados.end());
      PlotarCliente(novo);
    } else {
      ReferenciasPlotadas.erase(std::remove(ReferenciasPlotadas.begin(), ReferenciasPlotadas.end(), novo.Codigo),
                                ReferenciasPlotadas.end());
      PlotarReferencia(novo);
    }
    if (FormLocalizarCliRef) FormLocalizarCliRef->AdicionarCliRef(novo, ehCliente ? "C" : "R");
  } catch (const std::exception& e) {
    // Failures are logged and go no further. One raised while drawing does not undo the record
    // already saved.
    dm_.Log().AdicionarErroCritico(&e,
                                   ehCliente ? "TfrmRastreamentoVeiculoWeb.actCadastrarClienteExecute"
                                             : "TfrmRastreamentoVeiculoWeb.actCadastrarReferenciaExecute",
                                   false);
  }
}

void TfrmRastreamentoVeiculoWeb::EditarCliRef(bool ehCliente) {
  try {
    const int codigo = CodigoEdicao();
    // Longitude comes before latitude here, the reverse of the order PosicaoJSON takes below.
    const QVariantList valores{PontoClicado.Longitude, PontoClicado.Latitude, CodigoOperacao};
    IEditorCliRef* cliref = nullptr;
    std::unique_ptr<TfrmFormSkinEdit> editor = CriarEditorCliRef(ehCliente, this, codigo, valores, 1, cliref);
    if (!editor) throw Exception(ehCliente ? "TfrmClientesEdita não registrado" : "TfrmReferenciasEdit não registrado");
    cliref->PrepararNoPonto();
    // The record is read again through this pointer after the dialog closes, so the editor must
    // stay alive until those reads are done.
    tabelas::Tabela* t = &cliref->RegistroCliRef();
    if (!t->Ativa()) t->Abrir();
    if (t->Vazia()) {
      cliente::Mensagem(QStringLiteral("Registro não pode ser editado."), this);
      return;
    }
    cliref->OferecerPesquisa();
    if (!MostrarEditor(*editor)) return;
    const int tipo = static_cast<int>(Inteiro(*t, ehCliente ? "CODIGOCLIENTETIPOS" : "CODIGOTIPOREFERNCIA"));
    const int raio = static_cast<int>(Inteiro(*t, "RAIO"));
    const std::string descricao = Texto(*t, "DESCRICAO");
    const std::string chave = Texto(*t, "CHAVEESTRANGEIRA");
    sdb::TCliRef* o = BuscarCliRef(ehCliente ? "Clientes" : "Referencias", codigo);
    // Saved, but not on this map: nothing to redraw.
    if (!o) return;
    // The area is fetched again and sent to the page on every accepted edit, because no comparison
    // tells whether it changed.
    tabelas::Tabela a(ehCliente ? "Clientes.BuscarArea" : "Referencias.BuscarArea", dm_.RemoteAdapterDB());
    a.DefinirParametro(ehCliente ? "CODIGOCLIENTE" : "CODIGOREFERENCIA", codigo);
    a.Abrir();
    // The coordinates are taken before the table closes, and the redraws below reuse them.
    const Json area = CoordenadasAreaCliRef(a);
    a.Fechar();
    const char* sufixo = ehCliente ? "Cliente" : "Referencia";
    JS((std::string("atualizarArea") + sufixo).c_str(), Json::array({codigo, area}));
    // Reads the item when called, so a changed field must be stored in it first. With a customer's
    // type going from 3 to 5, CodigoTipo becomes 5, the icon is "tipo_cliente_5" and the script is
    // "atualizarTipoCliente".
    const auto redesenhar = [&](const char* funcao) {
      const std::string icone =
          std::string(ehCliente ? "tipo_cliente_" : "tipo_referencia_") + std::to_string(o->CodigoTipo);
      const auto [largura, altura] = TamanhoIconeCliRef(icone);
      JS((std::string(funcao) + sufixo).c_str(), Json::array({web::PosicaoJSON(o->Latitude, o->Longitude), codigo,
                                                              icone, largura, altura, o->Raio, o->Descricao, area}));
    };
    if (tipo != o->CodigoTipo) {
      o->CodigoTipo = tipo;
      redesenhar("atualizarTipo");
    }
    // Runs after the type step, so if both changed, the type redraw still carries the old radius
    // and this call then sends the new one.
    if (raio != o->Raio) {
      o->Raio = raio;
      JS((std::string("atualizarRaio") + sufixo).c_str(), Json::array({codigo, raio}));
    }
    if (descricao != o->Descricao) {
      o->Descricao = descricao;
      redesenhar("atualizarDescricao");
    }
    // The key is not among the values sent to the page, so only the item in memory changes.
    if (chave != o->Identificador) o->Identificador = chave;
    // Comes last so that the search window receives the item with all its new values.
    if (FormLocalizarCliRef) FormLocalizarCliRef->AlterarCliRef(*o, ehCliente ? "C" : "R");
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e,
                                   ehCliente ? "TfrmRastreamentoVeiculoWeb.actEditarClienteExecute"
                                             : "TfrmRastreamentoVeiculoWeb.actEditarReferenciaExecute",
                                   false);
  }
}

}  // namespace cliente
