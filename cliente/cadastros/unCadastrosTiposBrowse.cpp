#include "cliente/cadastros/unCadastrosTiposBrowse.h"

#include <QTableView>

#include "cliente/comum/uCadastrosComum.h"
#include "cliente/cadastros/unClientesTiposEdit.h"
#include "cliente/cadastros/unLocalizacaoEdita.h"
#include "cliente/cadastros/unTiposParceiroEdit.h"
#include "cliente/cadastros/unTiposReferenciaEdit.h"

namespace cliente {

TfrmClientesTiposBrowse::TfrmClientesTiposBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmClientesTiposBrowse", "ClientesTipos.Browse") {
  setWindowTitle("Listagem de Tipos de Clientes");
  SetFormEdicao([](QWidget* d) { return new TfrmClientesTiposEdit(d); });
  DefinirVerificacaoExclusao("ClientesTipos.Apagar", "Existem clientes associados a este \"Tipo de Cliente\"!");
}

TfrmTiposReferenciaBrowse::TfrmTiposReferenciaBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmTiposReferenciaBrowse", "ReferenciasTipos.Browse") {
  setWindowTitle("Lista de Tipos de Referencias");
  SetFormEdicao([](QWidget* d) { return new TfrmTiposReferenciaEdit(d); });
  DefinirVerificacaoExclusao("ReferenciasTipos.Apagar",
                             "Existem referências associadas a este \"Tipo de Referência\"!");
}

TfrmTiposParceirosBrowse::TfrmTiposParceirosBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmTiposParceirosBrowse", "ParceirosTipo.Browse") {
  setWindowTitle("Cadastro de Tipos de Parceiros");
  SetFormEdicao([](QWidget* d) { return new TfrmTiposParceiroEdit(d); });
  DefinirVerificacaoExclusao("ParceirosTipo.Apagar", "Existem parceiros associados a este \"Tipo de Parceiro\"!");
  // The person kind is stored as a letter: the list shows it in words, as the editor offers it.
  auto* pessoa = new TDelegadoTipoPessoa(grdLista);
  connect(&Modelo(), &QAbstractItemModel::modelReset, this, [this, pessoa] {
    if (const int c = Modelo().Coluna("TIPO_PESSOA"); c >= 0) grdLista->setItemDelegateForColumn(c, pessoa);
  });
}

QString TDelegadoTipoPessoa::displayText(const QVariant& valor, const QLocale& local) const {
  const QString t = valor.toString().trimmed();
  if (t == "J") return "Pessoa Jurídica";
  if (t == "F") return "Pessoa Física";
  return QStyledItemDelegate::displayText(valor, local);
}

TfrmLocalizacaoBrowse::TfrmLocalizacaoBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmLocalizacaoBrowse", "Coordenadas.Browse") {
  setWindowTitle("Listagem de Coordenadas");
  SetFormEdicao([](QWidget* d) { return new TfrmLocalizacaoEdita(d); });
  TitulosColunasRelatorio.insert("CODIGOSISTEMA", "Codigo");
}

namespace {
template <class T>
void Registrar(const char* nome) {
  TfrmFormSkinMDI::RegistrarClasse(nome, [](QWidget* dono) -> TfrmFormSkin* { return new T(dono); });
}
constexpr const char* kTelas[] = {"TfrmClientesTiposBrowse", "TfrmTiposReferenciaBrowse", "TfrmTiposParceirosBrowse",
                                  "TfrmLocalizacaoBrowse"};
}  // namespace

void RegistrarCadastrosTipos() {
  Registrar<TfrmClientesTiposBrowse>(kTelas[0]);
  Registrar<TfrmTiposReferenciaBrowse>(kTelas[1]);
  Registrar<TfrmTiposParceirosBrowse>(kTelas[2]);
  Registrar<TfrmLocalizacaoBrowse>(kTelas[3]);
}

void RemoverCadastrosTipos() {
  for (const char* t : kTelas) TfrmFormSkinMDI::RemoverClasse(t);
}

}  // namespace cliente
