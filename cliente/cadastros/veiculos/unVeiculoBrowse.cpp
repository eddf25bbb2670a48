/*
 * Shows the company's vehicles through the shared browse screen and replaces its delete with one
 * that warns about what a vehicle is tied to. The constructor sets the titles, the editor factory
 * and the report headings, then swaps the handler of actApagar. A deletion goes from the selected
 * row to VerificarDependencias, which reads two server tables through short-lived Tabela objects,
 * then through one or two questions, and last to the server. The registration names two classes,
 * and RemoverVeiculos has to name the same two strings.
 */
#include "cliente/cadastros/veiculos/unVeiculoBrowse.h"

#include <QAction>

#include "cliente/cadastros/veiculos/unVeiculoEdita.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

TfrmVeiculoBrowse::TfrmVeiculoBrowse(QWidget* dono) : TfrmFormSkinBrowse(dono, "TfrmVeiculoBrowse", "Veiculos.Browse") {
  setWindowTitle("Veículos");
  TituloRelatorio = "Veículos";
  SetFormEdicao([](QWidget* d) { return new TfrmVeiculoEdita(d); });
  TitulosColunasRelatorio.insert("ANO_FABRICACAO", "Ano Fab.");
  TitulosColunasRelatorio.insert("IDENTIFICADOR", "Ident.");
  TitulosColunasRelatorio.insert("NUMERO_SERIE", "Núm. Série");
  // After a new vehicle the list goes to its first row.
  connect(actNovo, &QAction::triggered, this, [this] {
    if (tblLista().Ativa()) tblLista().Primeiro();
  });
  // Drops whatever the base class connected from this signal to this window, so that one click
  // runs one delete. It has to come before the connect below: placed after it, it would remove the
  // new handler as well.
  disconnect(actApagar, &QAction::triggered, this, nullptr);
  connect(actApagar, &QAction::triggered, this, [this] { actApagarVeiculo(); });
}

QString TfrmVeiculoBrowse::VerificarDependencias(int codigoVeiculo) {
  auto& s = ServicosListas();
  // The source factory is preferred when one is set; the shared source is the fallback.
  auto fonte = s.ObterFonte ? s.ObterFonte() : s.Fonte;
  QString linhas;
  const auto ler = [&](const char* tabela, auto&& linha) {
    tabelas::Tabela t(tabela, fonte);
    t.DefinirParametro("CODIGOVEICULO", tabelas::Valor(static_cast<long long>(codigoVeiculo)));
    t.Abrir();
    for (t.Primeiro(); !t.Eof(); t.Proximo()) linhas += linha(t) + "\r\n";
    t.Fechar();
  };
  ler("Veiculos.GrupoControleAssociado", [](tabelas::Tabela& t) {
    return "Empresa: " + QString::fromStdString(t.ValorCampo("RAZAOSOCIAL").ComoTexto()) +
           ", Grupo de Controle: " + QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto());
  });
  ler("Veiculos.DispositivosAssociados", [](tabelas::Tabela& t) {
    return "Dispositivos: " + QString::fromStdString(t.ValorCampo("NUMERO_SERIE").ComoTexto());
  });
  return linhas;
}

void TfrmVeiculoBrowse::actApagarVeiculo() {
  try {
    const auto& v = tblLista().Ativa() && !tblLista().Vazia() ? tblLista().ValorCampo("CODIGO") : tabelas::Valor();
    // A null key becomes 0, so an empty list and a row without a key end in the same message.
    const int codigo = v.Nulo() ? 0 : static_cast<int>(v.ComoInteiro());
    if (!codigo) {
      Mensagem("Nenhum registro para Apagar.", this);
      return;
    }
    if (Confirmar("Deseja apagar o registro selecionado?", this) != 1) return;
    const QString dependencias = VerificarDependencias(codigo);
    if (!dependencias.isEmpty() && Confirmar("Veículo possui dependência com as seguintes associações:\r\n" +
                                                 dependencias + "\r\nApagar mesmo assim?",
                                             this) != 1)
      return;
    try {
      tblLista().Excluir();
      tblLista().AplicarAtualizacoes();
    } catch (...) {
      // The server kept the vehicle: the list shows it again.
      tblLista().CancelarAlteracoes();
      Recarregar();
      throw;
    }
    Recarregar();
    // Reached only when the server accepted the deletion, since the inner catch rethrows. The
    // number was read before the row went away; after Recarregar the current row is another
    // vehicle.
    if (auto* dm = ServicosListas().Modulo) dm->NotificarAlterouVeiculo(codigo);
  } catch (const std::exception& e) {
    Logar("TfrmVeiculoBrowse.actApagarVeiculo", &e);
    TratarErroConexao(e);
  }
  MostrarTotalRegistros();
  acListaUpdate();
}

void RegistrarVeiculos() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmVeiculoBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmVeiculoBrowse(dono); });
  // By name for the screens that open a vehicle without linking its list (the itinerary list's
  // vehicle data check).
  TfrmFormSkinMDI::RegistrarClasse("TfrmVeiculoEdita",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmVeiculoEdita(dono); });
}

void RemoverVeiculos() {
  TfrmFormSkinMDI::RemoverClasse("TfrmVeiculoBrowse");
  TfrmFormSkinMDI::RemoverClasse("TfrmVeiculoEdita");
}

}  // namespace cliente
