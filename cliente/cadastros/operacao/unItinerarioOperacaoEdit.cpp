#include "cliente/cadastros/operacao/unItinerarioOperacaoEdit.h"

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

namespace {

TfrmClientesGrupoEdita::TDefinicao Definicao() {
  TfrmClientesGrupoEdita::TDefinicao d{"OperacoesItinerarios", "CODIGOITINERARIO"};
  d.Disponiveis = "ClientesDisponiveisItinerarios";
  d.ParametroOperacao = "CODIGOOPERACOES";
  d.SemNome = "Você deve preencher o campo \"Nome\", antes de inserir um veículo!";
  d.TituloComCliente = false;
  // The base form's save: an itinerary may be kept before it has a name.
  d.GravarExigeNome = false;
  d.SempreComVisitas = false;
  return d;
}

}  // namespace

TfrmItinerariosOperacaoEdit::TfrmItinerariosOperacaoEdit(QWidget* dono)
    : TfrmClientesGrupoEdita(dono, "TfrmItinerariosOperacaoEdit", Definicao()) {
  setWindowTitle("Edição de Itinerários");
  // The visit times of the chosen customer in this itinerary, fetched and saved with it; a
  // customer taken out takes his times with him.
  programacao_ = std::make_unique<tabelas::Tabela>("OperacoesItinerarios.ProgramacaoHorario", FonteCadastros());
  programacao_->DefinirMestre(qrySelecionados(), "CODIGOCLIENTE;CODIGOITINERARIO", "CODIGOCLIENTES;CODIGOITINERARIO");
}

TfrmItinerariosOperacaoEdit::~TfrmItinerariosOperacaoEdit() = default;

void RegistrarItinerariosOperacaoEdit() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmItinerariosOperacaoEdit", [](QWidget* dono) -> TfrmFormSkin* {
    return new TfrmItinerariosOperacaoEdit(dono);
  });
}

}  // namespace cliente
