#include "cliente/macros/grupos/unMacrosBrowse.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/unInformarDescricao.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uOperacaoDona.h"
#include "cliente/macros/arvore/unOperacoesStatusSetoresBrowse.h"
#include "cliente/macros/grupos/uGruposMacros.h"
#include "cliente/macros/grupos/unGruposMacrosEdita.h"
#include "cliente/macros/grupos/unSimuladorMacros.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/cp1252.h"

namespace cliente {

namespace {

using tabelas::Tabela;
using tabelas::Valor;
namespace tgr = TipoGeoReferenciamento_Intf;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string Texto(const Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}
int32_t Inteiro(const Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() || v.ComoTexto().empty() ? 0 : static_cast<int32_t>(v.ComoInteiro());
}

constexpr const char* kStatus[] = {"E", "V", "F"};
// The keypad device type whose commands "272" and "285" carry the group.
constexpr int kTipoDispositivoTeclado = 2;

// "hh:mm" as a time of day (a fraction of a day); 0 when unreadable.
double Hora(const std::string& texto) {
  int h = 0, m = 0;
  if (std::sscanf(texto.c_str(), "%d:%d", &h, &m) != 2 || h < 0 || m < 0) return 0;
  return (h * 60.0 + m) / 1440.0;
}

}  // namespace

// ---------------------------------------------------------------- clone dialog

TfrmClonagemMacros::TfrmClonagemMacros(QWidget* dono) : TfrmFormSkin(dono, "TfrmClonagemMacros") {
  setWindowTitle("Clonagem de Macros");
  auto* v = new QVBoxLayout(this);
  auto* f = new QFormLayout;
  cmbMacros = new QComboBox(this);
  cmbMacros->setObjectName("cmbMacros");
  edtNovaMacro = new QLineEdit(this);
  edtNovaMacro->setObjectName("edtNovaMacro");
  edtNovaMacro->setMaxLength(250);
  f->addRow("Macro Original", cmbMacros);
  f->addRow("Nova Macro", edtNovaMacro);
  v->addLayout(f);
  auto* h = new QHBoxLayout;
  btnClonar = new QPushButton("Clonar", this);
  btnClonar->setObjectName("btnClonar");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  h->addStretch();
  h->addWidget(btnClonar);
  h->addWidget(btnCancelar);
  v->addLayout(h);
  connect(btnClonar, &QPushButton::clicked, this, [this] { btnClonarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TfrmClonagemMacros::btnClonarClick() {
  if (cmbMacros->currentIndex() <= 0 || !cmbMacros->currentData().isValid()) {
    Mensagem("Escolha a macro de origem.", this);
    return;
  }
  if (edtNovaMacro->text().trimmed().isEmpty()) {
    Mensagem("Informe o nome da macro destino", this);
    return;
  }
  done(QDialog::Accepted);
}

// ---------------------------------------------------------------- the tab

TfrmMacrosBrowse::TfrmMacrosBrowse(QWidget* dono, TdmPrincipal& dm) : TfrmFormSkin(dono, "TfrmMacrosBrowse"), dm_(dm) {
  setWindowFlags(Qt::Widget);
  MostrarDialogo = [](QDialog& d) { return d.exec() == QDialog::Accepted; };
  lista_ = std::make_unique<Tabela>("Operacoes.Macros", dm_.RemoteAdapterDB());
  auto* v = new QVBoxLayout(this);
  auto* barra = new QHBoxLayout;
  auto botao = [&](const char* nome, const QString& texto, void (TfrmMacrosBrowse::*acao)()) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, acao] { (this->*acao)(); });
    barra->addWidget(b);
    return b;
  };
  btnNovo = botao("btnNovoMacro", "Novo", &TfrmMacrosBrowse::actNovoMacroExecute);
  btnEditar = botao("btnEditaMacro", "Editar", &TfrmMacrosBrowse::actEditaMacroExecute);
  btnDetalhes = botao("btnMostraMacro", "Detalhes", &TfrmMacrosBrowse::actMostraMacroExecute);
  btnApagar = botao("btnApagaMacro", "Apagar", &TfrmMacrosBrowse::actApagarMacroExecute);
  btnFiltrar = botao("btnBuscaMacro", "Filtrar", &TfrmMacrosBrowse::actBuscaMacroExecute);
  bsSkinSpeedButton2 = botao("bsSkinSpeedButton2", "Simulador de Macros", &TfrmMacrosBrowse::bsSkinSpeedButton2Click);
  btnCadastrarStatus = botao("btnCadastrarStatus", "Cadastrar Status", &TfrmMacrosBrowse::btnCadastrarStatusClick);
  btnClonar = botao("btnClonar", "Clonar", &TfrmMacrosBrowse::btnClonarClick);
  btnEnviar = botao("btnEnviar", "Enviar", &TfrmMacrosBrowse::btnEnviarClick);
  barra->addStretch();
  v->addLayout(barra);
  pnBusca = new QWidget(this);
  pnBusca->setObjectName("pnBusca");
  auto* busca = new QHBoxLayout(pnBusca);
  busca->setContentsMargins(0, 0, 0, 0);
  edtProcurarMacro = new QLineEdit(pnBusca);
  edtProcurarMacro->setObjectName("edtProcurarMacro");
  edtProcurarMacro->setMaxLength(250);
  btProcurarMacro = new QPushButton("Procurar", pnBusca);
  btProcurarMacro->setObjectName("btProcurarMacro");
  busca->addWidget(edtProcurarMacro, 1);
  busca->addWidget(btProcurarMacro);
  pnBusca->setVisible(false);
  connect(btProcurarMacro, &QPushButton::clicked, this, [this] { btProcurarMacroClick(); });
  connect(edtProcurarMacro, &QLineEdit::returnPressed, this, [this] { btProcurarMacroClick(); });
  v->addWidget(pnBusca);
  tcStatus = new QTabBar(this);
  tcStatus->setObjectName("tcStatus");
  tcStatus->addTab("Em Edição");
  tcStatus->addTab("Em Vigência");
  tcStatus->addTab("Finalizados");
  connect(tcStatus, &QTabBar::currentChanged, this, [this] { tcStatusChange(); });
  v->addWidget(tcStatus);
  grdOperacoesMacros = new QTableView(this);
  grdOperacoesMacros->setObjectName("grdOperacoesMacros");
  grdOperacoesMacros->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdOperacoesMacros->setSelectionMode(QAbstractItemView::SingleSelection);
  grdOperacoesMacros->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdOperacoesMacros->horizontalHeader()->setStretchLastSection(true);
  connect(grdOperacoesMacros, &QTableView::doubleClicked, this, [this] { actEditaMacroExecute(); });
  v->addWidget(grdOperacoesMacros, 1);
  if (auto* dona = OperacaoDona(this); dona && dona->CodigoOperacao() > 0) AbrirOperacao(dona->CodigoOperacao());
}

TfrmMacrosBrowse::~TfrmMacrosBrowse() = default;

void TfrmMacrosBrowse::AbrirOperacao(int codigoOperacao) {
  codigoOperacao_ = codigoOperacao;
  lista_->Fechar();
  lista_->DefinirParametro("CODIGO_OPERACAO", Valor(codigoOperacao));
  lista_->Abrir();
  if (!modelo_) {
    modelo_ = new ModeloTabela(*lista_, this);
    grdOperacoesMacros->setModel(modelo_);
    connect(grdOperacoesMacros->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
              if (i.isValid()) modelo_->IrParaLinha(i.row());
            });
  }
  const QSignalBlocker b(tcStatus);
  tcStatus->setCurrentIndex(0);
  tcStatusChange();
}

void TfrmMacrosBrowse::tcStatusChange() {
  const int i = std::clamp(tcStatus->currentIndex(), 0, 2);
  lista_->DefinirFiltro(std::string("STATUS=") + tabelas::Citar(kStatus[i]));
  lista_->DefinirFiltrado(true);
  if (modelo_) {
    modelo_->Recarregar();
    modelo_->ConfigurarColunas(*grdOperacoesMacros);
    if (modelo_->rowCount() > 0) grdOperacoesMacros->selectRow(0);
  }
  btnEditar->setEnabled(i == 0);
}

void TfrmMacrosBrowse::Reabrir() {
  const int atual = CodigoAtual();
  const std::string filtro = lista_->Filtro();
  const bool filtrado = lista_->Filtrado();
  lista_->Fechar();
  lista_->Abrir();
  lista_->DefinirFiltro(filtro);
  lista_->DefinirFiltrado(filtrado);
  if (modelo_) {
    modelo_->Recarregar();
    modelo_->ConfigurarColunas(*grdOperacoesMacros);
  }
  if (!SelecionarMacro(atual) && modelo_ && modelo_->rowCount() > 0) grdOperacoesMacros->selectRow(0);
}

int TfrmMacrosBrowse::CodigoAtual() const {
  if (!lista_->Ativa() || lista_->Vazia() || !modelo_) return 0;
  const QModelIndex i = grdOperacoesMacros->currentIndex();
  if (i.isValid()) modelo_->IrParaLinha(i.row());
  return Inteiro(*lista_, "CODIGO");
}

bool TfrmMacrosBrowse::SelecionarMacro(int codigo) {
  if (codigo == 0 || !lista_->Localizar("CODIGO", {Valor(codigo)}) || !modelo_) return false;
  grdOperacoesMacros->selectRow(modelo_->LinhaAtual());
  return true;
}

bool TfrmMacrosBrowse::AbrirEditor(int modo) {
  TfrmGruposMacrosEdita editor(this, dm_);
  editor.CodigoMacro = modo == 0 ? 0 : CodigoAtual();
  editor.CodigoOperacao = codigoOperacao_;
  editor.SetModo(modo);
  const bool ok = MostrarDialogo(editor);
  if (ok && modo != 2) Reabrir();
  return ok;
}

void TfrmMacrosBrowse::actNovoMacroExecute() { AbrirEditor(0); }

void TfrmMacrosBrowse::actEditaMacroExecute() {
  if (CodigoAtual() == 0 || tcStatus->currentIndex() != 0) return;
  AbrirEditor(1);
}

void TfrmMacrosBrowse::actMostraMacroExecute() {
  if (CodigoAtual() != 0) AbrirEditor(2);
}

void TfrmMacrosBrowse::actApagarMacroExecute() {
  const int codigo = CodigoAtual();
  if (codigo == 0) return;
  if (!PerguntarSimNao("Deseja excluir o registro?", this) || !lista_->Localizar("CODIGO", {Valor(codigo)})) return;
  try {
    lista_->Editar();
    lista_->DefinirValor("APAGADO", Valor("T"));
    lista_->Gravar();
    lista_->AplicarAtualizacoes();
  } catch (const std::exception& e) {
    lista_->CancelarAlteracoes();
    Mensagem(Q(e.what()), this);
  }
  Reabrir();
}

void TfrmMacrosBrowse::actBuscaMacroExecute() {
  if (!pnBusca->isVisible()) {
    pnBusca->setVisible(true);
    edtProcurarMacro->setFocus();
    return;
  }
  // Hiding the search drops every filter, the status's too, and the server's search word.
  pnBusca->setVisible(false);
  edtProcurarMacro->clear();
  if (auto& s = ServicosListas(); s.ParamConsultas) s.ParamConsultas(lista_->Nome(), "", "", "");
  lista_->DefinirFiltro({});
  lista_->DefinirFiltrado(false);
  Reabrir();
}

void TfrmMacrosBrowse::btProcurarMacroClick() {
  // The typed text travels as the search word; the server matches it as a bound value.
  if (auto& s = ServicosListas(); s.ParamConsultas)
    s.ParamConsultas(lista_->Nome(), edtProcurarMacro->text().toStdString(), "", "");
  Reabrir();
}

void TfrmMacrosBrowse::bsSkinSpeedButton2Click() {
  const int codigo = CodigoAtual();
  if (codigo == 0) return;
  TfrmSimuladorMacros s(this, dm_);
  s.CodigoMacro = QString::number(codigo);
  MostrarDialogo(s);
}

TfrmOperacoesStatusSetoresBrowse* TfrmMacrosBrowse::StatusSetores() const { return statusSetores_.data(); }

void TfrmMacrosBrowse::btnCadastrarStatusClick() {
  if (!statusSetores_) {
    statusSetores_ = new TfrmOperacoesStatusSetoresBrowse(this, dm_);
    statusSetores_->setWindowFlags(Qt::Window);
    statusSetores_->AbrirOperacao(codigoOperacao_);
  }
  statusSetores_->show();
  statusSetores_->raise();
}

void TfrmMacrosBrowse::btnClonarClick() {
  Tabela fontes("Macros.Browse", dm_.RemoteAdapterDB());
  TfrmClonagemMacros d(this);
  try {
    fontes.Abrir();
  } catch (const std::exception& e) {
    Mensagem(Q(e.what()), this);
    return;
  }
  d.cmbMacros->addItem("--Escolha--");
  for (fontes.Primeiro(); !fontes.Eof(); fontes.Proximo())
    d.cmbMacros->addItem(Q(Texto(fontes, "DESCRICAO")), Inteiro(fontes, "CODIGO"));
  d.cmbMacros->setCurrentIndex(0);
  if (MostrarDialogo(d) && d.cmbMacros->currentData().isValid()) {
    bool ok = false;
    try {
      ok = dm_.ServidorDB().ClonarMacro(d.cmbMacros->currentData().toInt(), codigoOperacao_,
                                        d.edtNovaMacro->text().toStdString(), false);
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "TfrmMacrosBrowse.btnClonarClick", false);
    }
    if (ok) {
      Reabrir();
      Mensagem("Clonagem da macro concluída com sucesso.\rATENÇÃO, OS SCRIPTS DEVEM SER ASSOCIADOS MANUALMENTE.", this);
    } else {
      Mensagem("Houveram erros na clonagem da macro", this);
    }
  }
  fontes.Fechar();
}

void TfrmMacrosBrowse::btnEnviarClick() {
  const int codigo = CodigoAtual();
  if (codigo == 0) {
    Mensagem("Selecione uma macro para envio", this);
    return;
  }
  auto db = dm_.RemoteAdapterDB();
  Tabela funcoes("Macros.Funcoes", db), campos("Macros.Parametros", db), valores("Macros.ValorValido", db),
      visibilidade("Operacoes.Macros.Visibilidade", db), veiculos("Macros.Envio.Veiculos", db),
      comando("Macros.Envio.Comando", db), fim("Macros.Envio.ComandoFim", db);
  std::string texto;
  try {
    funcoes.DefinirParametro("CODIGOOPERACOESMACROS", Valor(codigo));
    funcoes.Abrir();
    for (Tabela* t : {&campos, &valores, &visibilidade}) {
      t->DefinirParametro("CODIGOMACRO", Valor(codigo));
      t->Abrir();
    }
    // The closing function leaves the client's copy only; the opening one becomes current.
    if (funcoes.Localizar("TIPOMACRO", {Valor("FN")})) funcoes.Excluir();
    funcoes.Localizar("TIPOMACRO", {Valor("IN")});
    const auto dados = macros::LerDadosGrupo(std::to_string(codigo), funcoes, campos, valores, visibilidade);
    UltimoTextoEnviado = macros::MontarTextoGrupo(dados);
    // The units read bytes of the Windows code page.
    texto = plataforma::Utf8ParaCp1252(UltimoTextoEnviado);
    veiculos.DefinirParametro("CODIGOOPERACAO", Valor(codigoOperacao_));
    veiculos.Abrir();
    for (Tabela* t : {&comando, &fim}) {
      t->DefinirParametro("CODIGOTIPODISPOSITIVO", Valor(kTipoDispositivoTeclado));
      t->Abrir();
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmMacrosBrowse.btnEnviarClick", false);
    Mensagem(Q(e.what()), this);
    return;
  }
  TfrmInformarDescricao serie(this);
  serie.setWindowTitle("Informe");
  serie.edtDescricao->setMaxLength(64);
  if (!MostrarDialogo(serie)) return;
  const std::string numero = serie.edtDescricao->text().toUpper().toStdString();
  const std::string parametros = macros::TextoParametrosComando(macros::LerParametrosComando(comando));
  const std::string parametrosFim = macros::TextoParametrosComando(macros::LerParametrosComando(fim));
  comando.Primeiro();
  fim.Primeiro();
  auto montar = [&](tgr::TComandoDispositivo& k, Tabela& c, bool dados) {
    k.CodigoAVL = k.CodigoDispositivo = Inteiro(veiculos, "CODIGOAVLS");
    k.CodigoVeiculo = Inteiro(veiculos, "CODIGO");
    if (!c.Vazia()) {
      k.CodigoComando = Inteiro(c, "CODIGOCOMANDO");
      k.Descricao = Texto(c, "DESCRICAO");
      k.IdentificadorComando = Texto(c, "IDENTIFICADOR");
      k.DataHoraTimeOut = Hora(Texto(c, "TIMEOUT_RECONEXAO"));
    }
    k.IdentificadorDispositivo = "10";
    k.TunelOrigem = "10";
    k.IdentificadorTecnologia = Texto(veiculos, "IDENTIFICADOR_TECNOLOGIA");
    k.InformacaoAdicional = dados ? texto : std::string();
    k.Parametros = dados ? parametros : parametrosFim;
    k.NumeroSerie = Texto(veiculos, "NUMEROSERIE");
    k.AguardarReconexao = "T";
    k.RespostaComando = dados ? "EMC" : "DIN";
    k.Status = "P";
  };
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (veiculos.Primeiro(); !veiculos.Eof(); veiculos.Proximo()) {
      if (!numero.empty() && Texto(veiculos, "NUMEROSERIE") != numero) continue;
      for (bool dados : {true, false}) {
        tgr::TComandoDispositivo k;
        montar(k, dados ? comando : fim, dados);
        if (AoEnviarComando) AoEnviarComando(k);
        dm_.ServidorDB().EnviarComandoDispositivo(&k);
      }
    }
    QApplication::restoreOverrideCursor();
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    dm_.Log().AdicionarErroCritico(&e, "TfrmMacrosBrowse.btnEnviarClick", false);
    Mensagem(Q(e.what()), this);
    return;
  }
  // A group in edition goes into force, the one in force before it finished.
  if (!lista_->Localizar("CODIGO", {Valor(codigo)}) || Texto(*lista_, "STATUS") != "E") return;
  const std::string filtro = lista_->Filtro();
  const bool filtrado = lista_->Filtrado();
  try {
    lista_->DefinirFiltrado(false);
    for (lista_->Primeiro(); !lista_->Eof(); lista_->Proximo())
      if (Texto(*lista_, "STATUS") == "V") {
        lista_->Editar();
        lista_->DefinirValor("STATUS", Valor("F"));
        lista_->Gravar();
      }
    if (lista_->Localizar("CODIGO", {Valor(codigo)})) {
      lista_->Editar();
      lista_->DefinirValor("STATUS", Valor("V"));
      lista_->Gravar();
    }
    lista_->AplicarAtualizacoes();
  } catch (const std::exception& e) {
    lista_->CancelarAlteracoes();
    Mensagem(Q(e.what()), this);
  }
  lista_->DefinirFiltro(filtro);
  lista_->DefinirFiltrado(filtrado);
  Reabrir();
}

void RegistrarTelasGruposMacros(TdmPrincipal& dm) {
  TfrmFormSkinMDI::RegistrarClasse("TfrmMacrosBrowse",
                                   [&dm](QWidget* dono) -> TfrmFormSkin* { return new TfrmMacrosBrowse(dono, dm); });
  RegistrarTelaGruposMacros(dm);
}

}  // namespace cliente
