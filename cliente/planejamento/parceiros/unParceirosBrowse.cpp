#include "cliente/planejamento/parceiros/unParceirosBrowse.h"

#include <QAction>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/comum/uSessaoParceiros.h"
#include "cliente/planejamento/parceiros/unParceirosEdita.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

using parceiros::EmpresaSessao;
using parceiros::Fonte;

namespace {}  // namespace

int& TipoParceiroSessao() {
  static int tipo = -1;
  return tipo;
}

TfrmParceirosBrowse::TfrmParceirosBrowse(QWidget* dono, const QString& nomeClasse)
    : TfrmFormSkinBrowse(dono, nomeClasse, "Parceiros.Browse") {
  setWindowTitle("Listagem de Parceiros");
  SetFormEdicao([](QWidget* d, int codigo, const QVariantList& valores, int modo) -> TfrmFormSkinEdit* {
    return new TfrmParceirosEdita(d, codigo, valores, modo);
  });
  qryTipoParceiros_ = std::make_unique<tabelas::Tabela>("Parceiros.Tipos", Fonte());

  tcParceiros = new QTabBar(tsBrowse);
  tcParceiros->setObjectName("tcParceiros");
  tcParceiros->setExpanding(false);
  if (auto* pagina = qobject_cast<QVBoxLayout*>(tsBrowse->layout()))
    pagina->insertWidget(pagina->indexOf(grdLista), tcParceiros);
  connect(tcParceiros, &QTabBar::currentChanged, this, [this] { tcParceirosChange(); });

  // New, edit and view carry the person type and the current partner type.
  for (auto* a : {actNovo, actEdita, actMostra}) disconnect(a, &QAction::triggered, this, nullptr);
  connect(actNovo, &QAction::triggered, this, [this] { AbrirEdicaoParceiro(0); });
  connect(actEdita, &QAction::triggered, this, [this] { AbrirEdicaoParceiro(1); });
  connect(actMostra, &QAction::triggered, this, [this] { AbrirEdicaoParceiro(2); });
  // A double click always edits.
  disconnect(grdLista, &QTableView::doubleClicked, this, nullptr);
  connect(grdLista, &QTableView::doubleClicked, this, [this] { AbrirEdicaoParceiro(1); });
  TitulosColunasRelatorio.insert("DESCRICAO", "Empresa");
  TitulosColunasRelatorio.insert("RG", "RG");
}

TfrmParceirosBrowse::~TfrmParceirosBrowse() = default;

QString TfrmParceirosBrowse::TituloDocumento() const { return tipoPessoa_ == "F" ? "CPF" : "CNPJ"; }

void TfrmParceirosBrowse::AjustarDocumento() {
  Modelo().DefinirTitulo("CNPJ", TituloDocumento());
  TitulosColunasRelatorio.insert("CNPJ", TituloDocumento());
}

void TfrmParceirosBrowse::AbrirPorTipoPessoa(const QString& tipoPessoa) {
  try {
    auto& lista = tblLista();
    lista.Fechar();
    lista.DefinirParametro("TIPO_PESSOA", tipoPessoa.toStdString());
    lista.DefinirParametro("CODIGOEMPRESA", EmpresaSessao());
    lista.Abrir();
    const auto ordem = lista.Ordenacao();
    tipoPessoa_ = tipoPessoa;

    auto& tipos = *qryTipoParceiros_;
    tipos.Fechar();
    tipos.DefinirParametro("CODIGOEMPRESA", EmpresaSessao());
    tipos.Abrir();
    tipos.DefinirFiltro(" TIPO_PESSOA = " + tabelas::Citar(tipoPessoa.toStdString()));
    tipos.DefinirFiltrado(true);
    AjustarDocumento();

    {
      const QSignalBlocker bloqueio(tcParceiros);
      while (tcParceiros->count() > 0) tcParceiros->removeTab(0);
      for (tipos.Primeiro(); !tipos.Eof(); tipos.Proximo()) {
        const int i = tcParceiros->addTab(QString::fromStdString(tipos.ValorCampo("DESCRICAO").ComoTexto()));
        tcParceiros->setTabData(i, static_cast<int>(tipos.ValorCampo("CODIGO").ComoInteiro()));
      }
    }
    if (tcParceiros->count() > 0) {
      tcParceiros->setCurrentIndex(0);
      tcParceirosChange();
    } else {
      // No type: every partner of the person type, unfiltered.
      Modelo().DefinirFiltro({});
    }
    if (!ordem.empty()) lista.OrdenarPor(ordem);
    Modelo().Recarregar();
    MostrarTotalRegistros();
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("TfrmParceirosBrowse.AbrirPorTipoPessoa", &e);
    TratarErroConexao(e);
  }
}

int TfrmParceirosBrowse::TipoParceiroAtual() {
  const int i = tcParceiros->currentIndex();
  const int tipo = i < 0 ? -1 : tcParceiros->tabData(i).toInt();
  TipoParceiroSessao() = tipo;
  return tipo;
}

void TfrmParceirosBrowse::tcParceirosChange() {
  if (!tblLista().Ativa()) tblLista().Abrir();
  Modelo().DefinirFiltro(QString("CODIGO_TIPO_PARCEIRO = %1").arg(TipoParceiroAtual()));
  AjustarDocumento();
  MostrarTotalRegistros();
}

void TfrmParceirosBrowse::AbrirEdicaoParceiro(int modo) {
  try {
    int codigo = 0;
    if (modo != 0) {
      if (!tblLista().Ativa() || tblLista().Vazia()) {
        Mensagem(modo == 2 ? "Nenhum registro para Mostrar." : "Nenhum registro para Editar.", this);
        return;
      }
      codigo = static_cast<int>(tblLista().ValorCampo("CODIGO").ComoInteiro());
    }
    AbrirEdicao({tipoPessoa_, TipoParceiroAtual()}, modo, codigo);
    // The reopened list keeps the current tab's filter.
    if (tcParceiros->count() > 0) Modelo().DefinirFiltro(QString("CODIGO_TIPO_PARCEIRO = %1").arg(TipoParceiroAtual()));
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("TfrmParceirosBrowse.AbrirEdicao", &e);
    TratarErroConexao(e);
  }
}

TfrmPessoaJuridicaBrowse::TfrmPessoaJuridicaBrowse(QWidget* dono)
    : TfrmParceirosBrowse(dono, "TfrmPessoaJuridicaBrowse") {
  setWindowTitle("Cadastro de Pessoas Jurídicas");
}

TfrmPessoaFisicaBrowse::TfrmPessoaFisicaBrowse(QWidget* dono) : TfrmParceirosBrowse(dono, "TfrmPessoaFisicaBrowse") {
  setWindowTitle("Cadastro de Pessoas Físicas");
}

bool ExistemTiposParceiros(const QString& tipoPessoa) {
  tabelas::Tabela tipos("Parceiros.Tipos", Fonte());
  tipos.DefinirParametro("CODIGOEMPRESA", EmpresaSessao());
  tipos.AdicionarCondicao("TIPO_PESSOA", tabelas::OperadorWhere::Igual, tipoPessoa.toStdString());
  tipos.Abrir();
  return !tipos.Vazia();
}

void AbrirParceirosPorTipoPessoa(TfrmFormSkin* lista, const QString& tipoPessoa) {
  if (auto* parceiros = qobject_cast<TfrmParceirosBrowse*>(lista)) parceiros->AbrirPorTipoPessoa(tipoPessoa);
}

void RegistrarParceiros() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmPessoaJuridicaBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmPessoaJuridicaBrowse(dono); });
  TfrmFormSkinMDI::RegistrarClasse("TfrmPessoaFisicaBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmPessoaFisicaBrowse(dono); });
}

void RemoverParceiros() {
  TfrmFormSkinMDI::RemoverClasse("TfrmPessoaJuridicaBrowse");
  TfrmFormSkinMDI::RemoverClasse("TfrmPessoaFisicaBrowse");
}

}  // namespace cliente
