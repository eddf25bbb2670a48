#include "cliente/administracao/unConfiguracoesBrowse.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/administracao/uListasConsulta.h"
#include "cliente/administracao/unConfiguracoesEdita.h"
#include "cliente/base/uSeguranca.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

std::string PerfilCGSessao() {
  auto* dm = ServicosListas().Modulo;
  return dm && dm->UsuarioLogado() ? dm->UsuarioLogado()->PermissaoCG : std::string();
}

TfrmClonagemGrupoCG::TfrmClonagemGrupoCG(QWidget* dono, tabelas::Tabela& lista)
    : TfrmFormSkin(dono, "TfrmClonagemGrupoCG"), lista_(lista) {
  setWindowTitle("Clonagem de Grupo de CG");
  auto* form = new QFormLayout;
  cmbGrupo = new QComboBox(this);
  cmbGrupo->setObjectName("cmbGrupo");
  edtNovoGrupo = new QLineEdit(this);
  edtNovoGrupo->setObjectName("edtNovoGrupo");
  form->addRow("Grupo CG Original", cmbGrupo);
  form->addRow("Novo Grupo de CG", edtNovoGrupo);
  btnClonar = new QPushButton("Clonar", this);
  btnCancelar = new QPushButton("Cancelar", this);
  auto* botoes = new QHBoxLayout;
  botoes->addWidget(btnClonar);
  botoes->addWidget(btnCancelar);
  auto* l = qobject_cast<QVBoxLayout*>(layout());
  if (!l) l = new QVBoxLayout(this);
  l->addLayout(form);
  l->addLayout(botoes);
  connect(btnClonar, &QPushButton::clicked, this, [this] { btnClonarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TfrmClonagemGrupoCG::btnClonarClick() {
  if (cmbGrupo->currentIndex() <= 0) {
    Mensagem("Escolha a macro de origem.", this);
    return;
  }
  const QString nome = edtNovoGrupo->text();
  // The list's rows are kept still and its current row comes back.
  const auto marcador = lista_.MarcadorAtual();
  bool repetido = false;
  for (int i = 1; i <= lista_.QuantidadeRegistros() && !repetido; ++i)
    repetido = QString::fromStdString(lista_.ValorNaLinha(i, lista_.IndiceCampo("DESCRICAO")).ComoTexto())
                   .compare(nome, Qt::CaseInsensitive) == 0;
  lista_.IrParaMarcador(marcador);
  if (repetido) {
    Mensagem("Já existe uma macro com este nome!", this);
    done(QDialog::Rejected);
  } else if (nome.trimmed().isEmpty()) {
    Mensagem("Informe o nome da macro destino", this);
    done(QDialog::Rejected);
  } else {
    done(QDialog::Accepted);
  }
}

TfrmConfiguracoesBrowse::TfrmConfiguracoesBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmConfiguracoesBrowse", "CG_Geral.Browse") {
  setWindowTitle("Cadastro de Configurações");
  SetFormEdicao([](QWidget* d) { return new TfrmConfiguracoesEdita(d); });
  btnClonar_ = new QPushButton("Clonar", pnlBotoes);
  btnClonar_->setObjectName("btnClonar");
  if (auto* barra = qobject_cast<QHBoxLayout*>(pnlBotoes->layout())) barra->addWidget(btnClonar_);
  connect(btnClonar_, &QPushButton::clicked, this, [this] { btnClonarClick(); });
  // New, edit and a double click go through the profile lock first.
  for (QAction* a : {actNovo, actEdita}) disconnect(a, &QAction::triggered, this, nullptr);
  connect(actNovo, &QAction::triggered, this, [this] {
    if (AutenticarPerfil()) actNovoExecute();
  });
  connect(actEdita, &QAction::triggered, this, [this] {
    if (AutenticarPerfil()) actEditaExecute();
  });
  disconnect(grdLista, &QTableView::doubleClicked, this, nullptr);
  connect(grdLista, &QTableView::doubleClicked, this, [this] {
    if (AutenticarPerfil()) actEditaExecute();
  });
  disconnect(actApagar, &QAction::triggered, this, nullptr);
  connect(actApagar, &QAction::triggered, this, [this] { actApagarExecute(); });
  grdLista->installEventFilter(this);
}

bool TfrmConfiguracoesBrowse::eventFilter(QObject* alvo, QEvent* e) {
  // Every key on the grid, arrows included, asks for the profile first.
  if (alvo == grdLista && e->type() == QEvent::KeyPress && !AutenticarPerfil()) return true;
  return TfrmFormSkinBrowse::eventFilter(alvo, e);
}

bool TfrmConfiguracoesBrowse::AutenticarPerfil() {
  TfrmAutenticarCG dlg(this);
  if (ExecutarAutenticacao(dlg) != QDialog::Accepted) return false;
  const int perfil = dlg.cbxTipo->currentIndex();
  // Only a profile picked from the list counts.
  if (perfil < 0 || dlg.cbxTipo->currentText() != dlg.cbxTipo->itemText(perfil)) return false;
  TdmPrincipal* dm = ServicosListas().Modulo;
  std::string guardada;
  if (dm) {
    auto ini = dm->AbrirArquivoConfiguracao();
    guardada = ini->LerTexto("Seguranca", PerfisCG()[perfil].Chave);
  }
  if (!dm || !dm->UsuarioLogado() || !SenhaSegurancaConfere(dlg.edtSenha->text().toStdString(), guardada)) {
    Mensagem("Acesso Negado!", this);
    return false;
  }
  // The profile is the session's until another lock changes it; the editor lists what the server
  // gives that profile.
  const_cast<ServidorDataBase_Intf::TUsuarioLogado*>(dm->UsuarioLogado())->PermissaoCG = PerfisCG()[perfil].Codigo;
  return true;
}

void TfrmConfiguracoesBrowse::actApagarExecute() {
  if (!tblLista().Ativa() || tblLista().Vazia() || tblLista().ValorCampo("CODIGO").Nulo()) {
    Mensagem("Nenhum registro para Apagar.", this);
    return;
  }
  if (Confirmar("Deseja apagar o registro selecionado?", this) != 1) return;
  TdmPrincipal* dm = ServicosListas().Modulo;
  if (!dm) return;
  const auto codigo = static_cast<int32_t>(tblLista().ValorCampo("CODIGO").ComoInteiro());
  if (!dm->ServidorDB().RetirarGrupoCGVeiculos(codigo)) {
    Mensagem("Não foi possível desvincular os veículos que pertencem a este grupo.\rTente apagar o grupo novamente!",
             this);
    return;
  }
  tblLista().Excluir();
  tblLista().AplicarAtualizacoes();
  Modelo().Recarregar();
}

void TfrmConfiguracoesBrowse::btnClonarClick() {
  TdmPrincipal* dm = ServicosListas().Modulo;
  if (!dm) return;
  tabelas::Tabela grupos("CG_Geral.Clonar", FonteListas());
  grupos.DefinirParametro("CODIGOEMPRESA", dm->CodigoEmpresa());
  grupos.Abrir();
  TfrmClonagemGrupoCG dlg(this, tblLista());
  dlg.cmbGrupo->addItem("--Escolha--", QVariant());
  for (grupos.Primeiro(); !grupos.Eof(); grupos.Proximo())
    dlg.cmbGrupo->addItem(QString::fromStdString(grupos.ValorCampo("DESCRICAO").ComoTexto()),
                          QVariant::fromValue<qlonglong>(grupos.ValorCampo("CODIGO").ComoInteiro()));
  dlg.cmbGrupo->setCurrentIndex(0);
  if (ExecutarClonagem(dlg) == QDialog::Accepted) {
    if (dm->ServidorDB().ClonarGrupoCG(static_cast<int32_t>(dlg.cmbGrupo->currentData().toLongLong()),
                                       dlg.edtNovoGrupo->text().toStdString(), dm->CodigoEmpresa())) {
      tblLista().Reabrir();
      Modelo().Recarregar();
      Mensagem("Clonagem do Grupo de CG concluída com sucesso", this);
    } else {
      Mensagem("Houveram erros na clonagem da Grupo de CG", this);
    }
  }
  grupos.Fechar();
}

}  // namespace cliente
