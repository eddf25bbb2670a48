/*
 * Shows the sector statuses of one operation and opens their editor and the flag release dialog.
 * The caller sets CodigoTecnologia and DescricaoOperacao and calls AbrirOperacao, which keeps the
 * operation code and reloads the list for it. The editor and the flag dialog take their keys from
 * those public fields at the moment they open.
 */
#include "cliente/macros/arvore/unOperacoesStatusSetoresBrowse.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "cliente/comum/uCadastrosComum.h"
#include "cliente/comum/unFlags.h"
#include "cliente/macros/arvore/unOperacoesStatusSetoresEdita.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

using tabelas::Valor;

TfrmOperacoesStatusSetoresBrowse::TfrmOperacoesStatusSetoresBrowse(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkinBrowse(dono, "TfrmOperacoesStatusSetoresBrowse", "Operacoes.StatusSetores.Browse"), dm_(dm) {
  setWindowTitle("Status Setores");
  TituloRelatorio = windowTitle();
  MostrarDialogo = [](QDialog& d) { return d.exec() == QDialog::Accepted; };
  // The lambda reads CodigoOperacao and CodigoTecnologia when an editor opens, not now, so it
  // follows a later AbrirOperacao.
  SetFormEdicao([this](QWidget* d, int codigo, const QVariantList&, int modo) -> TfrmFormSkinEdit* {
    // A new status belongs to this list's operation.
    auto* e = new TfrmOperacoesStatusSetoresEdita(d, dm_, codigo, {CodigoOperacao}, modo);
    e->CodigoOperacao = CodigoOperacao;
    e->CodigoTecnologia = CodigoTecnologia;
    return e;
  });
  // A status carried by a tree or a macro group's script stays (its nodes would name nothing).
  DefinirVerificacaoExclusao("Operacoes.StatusSetores.EmUso", "O status é utilizado por uma macro.");
  btnLiberarFlags = new QPushButton("Liberar Flags", pnlBotoes);
  btnLiberarFlags->setObjectName("btnLiberarFlags");
  if (auto* l = qobject_cast<QHBoxLayout*>(pnlBotoes->layout())) l->addWidget(btnLiberarFlags);
  connect(btnLiberarFlags, &QPushButton::clicked, this, [this] { btnLiberarFlagsClick(); });
}

void TfrmOperacoesStatusSetoresBrowse::AbrirOperacao(int codigoOperacao) {
  CodigoOperacao = codigoOperacao;
  auto& t = tblLista();
  t.Fechar();
  t.DefinirParametro("CODIGOOPERACAO", Valor(codigoOperacao));
  DefinirAdicionalConsultas(std::to_string(codigoOperacao), "CODIGOOPERACAO");
  t.Abrir();
  t.OrdenarPor("DESCRICAO");
  // Comes after the opening and the sorting, so that the model and the total reflect the new
  // operation's rows.
  Modelo().Recarregar();
  MostrarTotalRegistros();
}

void TfrmOperacoesStatusSetoresBrowse::btnLiberarFlagsClick() {
  tabelas::Tabela liberacao("Flags.Operacoes", dm_.RemoteAdapterDB());
  liberacao.DefinirParametro("CODIGO_OPERACAO", Valor(CodigoOperacao));
  liberacao.Abrir();
  // Declared after the table it points to, so the dialog is destroyed before it.
  TfrmFlags flags(this, &liberacao);
  flags.DescricaoTecnologia = DescricaoOperacao;
  flags.CodigoTecnologia = CodigoTecnologia;
  flags.CodigoEmpresa = EmpresaAtual();
  flags.CodigoOperacao = CodigoOperacao;
  flags.CodigoVinculo = CodigoOperacao;
  // Without OK, or with nothing changed, nothing is applied here.
  if (MostrarDialogo(flags) && liberacao.AlteracoesPendentes()) liberacao.AplicarAtualizacoes();
}

}  // namespace cliente
