#include "cliente/cadastros/lotes/unLotesEdita.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/cadastros/lotes/unTrocaAVL.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"

namespace cliente {

using tabelas::Tabela;
using tabelas::Valor;

namespace {

long long Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<long long>(v.ComoInteiro()); }

struct TStatus {
  const char *Chave, *Descricao;
};
constexpr TStatus kStatus[] = {{"S", "Substituição ou troca"},
                               {"A", "Adquirido pelo cliente"},
                               {"L", "Locação"},
                               {"D", "Demonstração"},
                               {"T", "Testes"}};

// The serial column takes at most eight letters or digits; every other column is read only.
class TModeloDispositivos : public ModeloTabela {
public:
  TModeloDispositivos(tabelas::Tabela& t, TfrmLotesEdita& editor) : ModeloTabela(t), editor_(editor) {}
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    auto f = ModeloTabela::flags(i);
    if (Campo(i.column()) != "NUMERO_SERIE") f &= ~Qt::ItemIsEditable;
    return f;
  }
  bool setData(const QModelIndex& i, const QVariant& valor, int papel) override {
    if (papel == Qt::EditRole && Campo(i.column()) == "NUMERO_SERIE" && !editor_.Gravando) {
      IrParaLinha(i.row());
      const std::string serie = valor.toString().toStdString();
      if (!serie.empty() && !editor_.SerieLivre(serie, Inteiro(Tabela().ValorCampo("CODIGO")))) return false;
    }
    return ModeloTabela::setData(i, valor, papel);
  }

private:
  TfrmLotesEdita& editor_;
};

class TDelegadoSerie : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    QWidget* w = QStyledItemDelegate::createEditor(pai, o, i);
    if (auto* e = qobject_cast<QLineEdit*>(w))
      e->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Za-z0-9]{0,8}"), e));
    return w;
  }
};

}  // namespace

TfrmInformeQuantidade::TfrmInformeQuantidade(QWidget* dono) : TfrmFormSkin(dono, "TfrmInformeQuantidade") {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel("Informe a quantidade a ser inserida", this));
  edtQuantidade = new QLineEdit(this);
  edtQuantidade->setObjectName("edtQuantidade");
  edtKeyPressValoresInteiros(edtQuantidade);
  v->addWidget(edtQuantidade);
  auto* h = new QHBoxLayout;
  btnOk = new QPushButton("Ok", this);
  btnCancelar = new QPushButton("Cancelar", this);
  h->addWidget(btnOk);
  h->addWidget(btnCancelar);
  v->addLayout(h);
  connect(btnOk, &QPushButton::clicked, this, [this] { accept(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
  connect(edtQuantidade, &QLineEdit::returnPressed, this, [this] { accept(); });
}

void TfrmInformeQuantidade::SetQuantidade(int n) { edtQuantidade->setText(QString::number(n)); }

int TfrmInformeQuantidade::LerQuantidade() const {
  bool ok = false;
  const int n = edtQuantidade->text().toInt(&ok);
  return ok && n > 0 ? n : 0;
}

TfrmLotesEdita::TfrmLotesEdita(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmLotesEdita") { Montar(); }

TfrmLotesEdita::~TfrmLotesEdita() { grdDispositivos->setModel(nullptr); }

void TfrmLotesEdita::Montar() {
  setWindowTitle("Cadastro de Dispositivos");
  resize(760, 520);
  const auto fonte = FonteCadastros();
  qryLote_ = std::make_unique<Tabela>("Lotes.Edita", fonte);
  qryDispositivos_ = std::make_unique<Tabela>("Lotes.Dispositivos", fonte);
  qryDispositivos_->DefinirMestre(*qryLote_, "CODIGO", "CODIGOLOTE");
  qryTecnologias_ = std::make_unique<Tabela>("Lotes.EmpresasTecnologias", fonte);
  qryTipos_ = std::make_unique<Tabela>("Lotes.EmpresasTiposDispositivos", fonte);
  qryUnidades_ = std::make_unique<Tabela>("Lotes.Dispositivos.Unidades", fonte);
  DefinirTabela(qryLote_.get());
  qryLote_->AoNovoRegistro = [](Tabela& t) {
    t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
    t.DefinirValor("CODIGOEMPRESA", Valor(EmpresaAtual()));
    t.DefinirValor("APAGADO", Valor("F"));
  };
  qryDispositivos_->AoNovoRegistro = [](Tabela& t) {
    t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
  };

  auto* corpo = new QWidget(this);
  auto* g = new QGridLayout(corpo);
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(64);
  Maiusculas(edtDescricao);
  lblCadastro = new QLabel(corpo);
  cbxTecnologia = new QComboBox(corpo);
  cbxTecnologia->setObjectName("cbxTecnologia");
  cbxTipo = new QComboBox(corpo);
  cbxTipo->setObjectName("cbxTipo");
  cbxStatus = new QComboBox(corpo);
  cbxStatus->setObjectName("cbxStatus");
  for (const auto& s : kStatus) cbxStatus->addItem(QString::fromUtf8(s.Descricao), QString(s.Chave));
  cbxUnidade = new QComboBox(corpo);
  cbxUnidade->setObjectName("cbxUnidade");
  g->addWidget(new QLabel("Descrição", corpo), 0, 0);
  g->addWidget(edtDescricao, 0, 1);
  g->addWidget(new QLabel("Cadastro em", corpo), 0, 2);
  g->addWidget(lblCadastro, 0, 3);
  g->addWidget(new QLabel("Tecnologia", corpo), 1, 0);
  g->addWidget(cbxTecnologia, 1, 1);
  g->addWidget(new QLabel("Tipo", corpo), 1, 2);
  g->addWidget(cbxTipo, 1, 3);
  g->addWidget(new QLabel("Status:", corpo), 2, 0);
  g->addWidget(cbxStatus, 2, 1);
  g->addWidget(new QLabel("Unidade:", corpo), 2, 2);
  g->addWidget(cbxUnidade, 2, 3);
  auto* botoes = new QHBoxLayout;
  btnInserir = new QPushButton("Inserir", corpo);
  btnApagar = new QPushButton("Apagar", corpo);
  btnTrocar = new QPushButton("Trocar", corpo);
  edtPesquisa = new QLineEdit(corpo);
  edtPesquisa->setObjectName("edtPesquisa");
  edtPesquisa->setMaxLength(300);
  btnFiltrar = new QPushButton("Filtrar", corpo);
  for (auto* b : {btnInserir, btnApagar, btnTrocar, btnFiltrar}) {
    b->setAutoDefault(false);
  }
  botoes->addWidget(btnInserir);
  botoes->addWidget(btnApagar);
  botoes->addWidget(btnTrocar);
  botoes->addStretch();
  botoes->addWidget(edtPesquisa);
  botoes->addWidget(btnFiltrar);
  g->addLayout(botoes, 3, 0, 1, 4);
  grdDispositivos = new QTableView(corpo);
  grdDispositivos->setObjectName("grdDispositivos");
  grdDispositivos->verticalHeader()->hide();
  grdDispositivos->setItemDelegate(new TDelegadoSerie(grdDispositivos));
  g->addWidget(grdDispositivos, 4, 0, 1, 4);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo, 1);
  Ligar(edtDescricao, "DESCRICAO");

  connect(btnInserir, &QPushButton::clicked, this, [this] { btnInserirClick(); });
  connect(btnApagar, &QPushButton::clicked, this, [this] { btnApagarClick(); });
  connect(btnTrocar, &QPushButton::clicked, this, [this] { btnTrocarClick(); });
  connect(btnFiltrar, &QPushButton::clicked, this, [this] { Pesquisar(); });
  connect(edtPesquisa, &QLineEdit::returnPressed, this, [this] { Pesquisar(); });
  connect(cbxTecnologia, &QComboBox::currentIndexChanged, this, [this] { PreencherTipos(); });
  // The status and unit choices edit the current device row.
  auto escolha = [this](QComboBox* c, const char* campo, const char* texto, bool chave) {
    connect(c, &QComboBox::activated, this, [this, c, campo, texto, chave] {
      Tabela& d = *qryDispositivos_;
      if (!d.Ativa() || d.Vazia() || Modo == 2) return;
      GarantirEdicao(d);
      d.DefinirValor(campo,
                     chave ? Valor(c->currentData().toString().toStdString()) : Valor(c->currentData().toLongLong()));
      d.DefinirValor(texto, Valor(c->currentText().toStdString()));
      d.Gravar();
      if (modelo_) modelo_->Recarregar();
    });
  };
  escolha(cbxStatus, "STATUS_EQUIPAMENTO", "STATUS_EQUIPAMENTO_DESC", true);
  escolha(cbxUnidade, "CODIGOLOTEUNIDADEMICRO", "UNIDADE", false);
  for (QWidget* w : std::initializer_list<QWidget*>{grdDispositivos, cbxStatus, cbxUnidade})
    w->installEventFilter(this);
}

bool TfrmLotesEdita::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete && Modo != 2) {
    if (alvo == cbxStatus || alvo == cbxUnidade) {
      LimparEscolha(alvo == cbxStatus);
      return true;
    }
    if (alvo == grdDispositivos && modelo_ && grdDispositivos->currentIndex().isValid()) {
      const QString campo = modelo_->Campo(grdDispositivos->currentIndex().column());
      if (campo == "STATUS_EQUIPAMENTO_DESC" || campo == "UNIDADE") {
        LimparEscolha(campo == "STATUS_EQUIPAMENTO_DESC");
        return true;
      }
    }
  }
  return TfrmFormSkinEdit::eventFilter(alvo, e);
}

void TfrmLotesEdita::LimparEscolha(bool status) {
  Tabela& d = *qryDispositivos_;
  if (!d.Ativa() || d.Vazia()) return;
  GarantirEdicao(d);
  d.DefinirValor(status ? "STATUS_EQUIPAMENTO" : "CODIGOLOTEUNIDADEMICRO", Valor());
  d.DefinirValor(status ? "STATUS_EQUIPAMENTO_DESC" : "UNIDADE", Valor(""));
  d.Gravar();
  (status ? cbxStatus : cbxUnidade)->setCurrentIndex(-1);
  if (modelo_) modelo_->Recarregar();
}

void TfrmLotesEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

int TfrmLotesEdita::CodigoTecnologia() const {
  return cbxTecnologia->currentIndex() < 0 ? 0 : static_cast<int>(cbxTecnologia->currentData().toLongLong());
}
int TfrmLotesEdita::CodigoTipo() const {
  return cbxTipo->currentIndex() < 0 ? 0 : static_cast<int>(cbxTipo->currentData().toLongLong());
}

void TfrmLotesEdita::PreencherTipos() {
  const QSignalBlocker b(cbxTipo);
  const int antes = CodigoTipo();
  cbxTipo->clear();
  if (!qryTipos_->Ativa()) return;
  for (qryTipos_->Primeiro(); !qryTipos_->Eof(); qryTipos_->Proximo())
    if (Inteiro(qryTipos_->ValorCampo("CODIGOTECNOLOGIA")) == CodigoTecnologia())
      cbxTipo->addItem(QString::fromStdString(qryTipos_->ValorCampo("DESCRICAO").ComoTexto()),
                       QVariant::fromValue(Inteiro(qryTipos_->ValorCampo("CODIGO"))));
  cbxTipo->setCurrentIndex(cbxTipo->findData(QVariant::fromValue(static_cast<long long>(antes))));
}

void TfrmLotesEdita::FormShow() {
  try {
    bool inserir = false, trocar = false;
    apagar_ = false;
    if (Modo != 2) {
      // The buttons follow the user type's functionalities of the profile item.
      auto* dm = ServicosListas().Modulo;
      Tabela perfil("Menu.Perfil.Browse", FonteCadastros());
      perfil.Abrir();
      if (dm && perfil.Localizar("DESCRICAO", {Valor("Cadastro de Dispositivos")})) {
        for (const auto& tag : dm->TagsFuncionalidades(static_cast<int>(Inteiro(perfil.ValorCampo("CODIGO"))))) {
          inserir = inserir || tag == "1";
          apagar_ = apagar_ || tag == "2";
          trocar = trocar || tag == "3";
        }
      }
    }
    btnInserir->setEnabled(inserir);
    btnTrocar->setEnabled(trocar);
    const TCursorEspera cursor;
    qryTecnologias_->Abrir();
    qryTipos_->Abrir();
    {
      const QSignalBlocker b(cbxTecnologia);
      cbxTecnologia->clear();
      for (qryTecnologias_->Primeiro(); !qryTecnologias_->Eof(); qryTecnologias_->Proximo())
        cbxTecnologia->addItem(QString::fromStdString(qryTecnologias_->ValorCampo("DESCRICAO").ComoTexto()),
                               QVariant::fromValue(Inteiro(qryTecnologias_->ValorCampo("CODIGO"))));
    }
    qryLote_->Fechar();
    qryLote_->LimparCondicoes();
    qryLote_->AdicionarCondicao("CODIGO", tabelas::OperadorWhere::Igual, Valor(Codigo));
    qryLote_->Abrir();
    if (Modo == 0 && qryLote_->Vazia()) qryLote_->Acrescentar();
    if (!qryDispositivos_->Ativa()) qryDispositivos_->Abrir();
    qryUnidades_->Abrir();
    cbxUnidade->clear();
    for (qryUnidades_->Primeiro(); !qryUnidades_->Eof(); qryUnidades_->Proximo())
      cbxUnidade->addItem(QString::fromStdString(qryUnidades_->ValorCampo("UNIDADE").ComoTexto()),
                          QVariant::fromValue(Inteiro(qryUnidades_->ValorCampo("CODIGO"))));
    cbxTecnologia->setCurrentIndex(
        cbxTecnologia->findData(QVariant::fromValue(Inteiro(qryLote_->ValorCampo("CODIGOTECNOLOGIA")))));
    PreencherTipos();
    ExibirCampos();
    const Valor cadastro = qryLote_->ValorCampo("DATAHORA_CADASTRO");
    lblCadastro->setText(cadastro.Nulo()
                             ? QString()
                             : TextoExibicao(cadastro, qryLote_->Campos()[qryLote_->IndiceCampo("DATAHORA_CADASTRO")]));
    modelo_ = std::make_unique<TModeloDispositivos>(*qryDispositivos_, *this);
    grdDispositivos->setModel(modelo_.get());
    modelo_->ConfigurarColunas(*grdDispositivos);
    ModeloTabela* m = modelo_.get();
    connect(grdDispositivos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [m](const QModelIndex& atual) {
              if (atual.isValid()) m->IrParaLinha(atual.row());
            });
    if (Modo == 2) grdDispositivos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AtualizarControles();
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("TfrmLotesEdita.FormShow", &e);
    TratarErroConexao(e);
  }
}

void TfrmLotesEdita::AtualizarControles() {
  Tabela& d = *qryDispositivos_;
  const bool tem = d.Ativa() && !d.Vazia();
  if (tem && !CodigoTipo()) {
    cbxTipo->setCurrentIndex(cbxTipo->findData(QVariant::fromValue(Inteiro(d.ValorCampo("CODIGOTIPODISPOSITIVO")))));
  }
  btnApagar->setEnabled(apagar_ && tem);
  grdDispositivos->setEnabled(tem && Modo != 2);
  // The technology and the type cannot change once the batch has devices.
  cbxTecnologia->setEnabled(!tem);
  cbxTipo->setEnabled(!tem);
  if (grdDispositivos->isEnabled()) grdDispositivos->setFocus();
  if (modelo_) modelo_->Recarregar();
}

void TfrmLotesEdita::btnInserirClick() {
  if (!btnInserir->isEnabled()) return;
  if (edtDescricao->text().trimmed().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    edtDescricao->setFocus();
    return;
  }
  if (!CodigoTecnologia()) {
    Alerta("Informe a Tecnologia dos dispositivos.", this);
    if (cbxTecnologia->isEnabled()) cbxTecnologia->setFocus();
    return;
  }
  if (!CodigoTipo()) {
    Alerta("Informe o tipo dos dispositivos", this);
    if (cbxTipo->isEnabled()) cbxTipo->setFocus();
    return;
  }
  if (EmEdicao(*qryLote_)) qryLote_->Gravar();
  TfrmInformeQuantidade q(this);
  q.setWindowTitle("Informe a quantidade de dispositivos que serão inseridos");
  q.SetQuantidade(1);
  if (q.exec() != QDialog::Accepted) return;
  const int n = q.LerQuantidade();
  for (int i = 0; i < n; ++i) {
    qryDispositivos_->Acrescentar();
    qryDispositivos_->DefinirValor("CODIGOTIPODISPOSITIVO", Valor(CodigoTipo()));
    qryDispositivos_->Gravar();
  }
  if (n > 0) qryDispositivos_->Ultimo();
  AtualizarControles();
}

bool TfrmLotesEdita::SerieLivre(const std::string& serie, long long codigo) {
  if (Gravando) return true;
  if (Trocando) {
    Trocando = false;
    return true;
  }
  Tabela outros("Lotes.NumeroSerie", FonteCadastros());
  outros.DefinirParametro("NUMERO_SERIE", Valor(serie));
  outros.Abrir();
  for (outros.Primeiro(); !outros.Eof(); outros.Proximo())
    if (Inteiro(outros.ValorCampo("CODIGO")) != codigo) {
      Mensagem(
          QString("O dispositivo %1 já está cadastrado no sistema! Empresa %2!")
              .arg(QString::fromStdString(serie), QString::fromStdString(outros.ValorCampo("EMPRESA").ComoTexto())),
          this);
      grdDispositivos->setFocus();
      return false;
    }
  return true;
}

void TfrmLotesEdita::btnApagarClick() {
  Tabela& d = *qryDispositivos_;
  if (!btnApagar->isEnabled() || !d.Ativa() || d.Vazia()) return;
  if (Confirmar("Deseja apagar o registro selecionado?", this) != 1) return;
  const long long codigo = Inteiro(d.ValorCampo("CODIGO"));
  Tabela associado("Lotes.DispositivoAssociado", FonteCadastros());
  associado.DefinirParametro("CODIGODISPOSITIVO", Valor(codigo));
  associado.Abrir();
  if (!associado.Vazia()) {
    const std::string ident = associado.ValorCampo("IDENTIFICADOR").ComoTexto();
    const QString veiculo = QString::fromStdString(ident.empty() ? associado.ValorCampo("PLACA").ComoTexto() : ident);
    if (Confirmar(QString("Este dispositivo já esta associado ao veículo %1 !\rCaso seja removido a associação será "
                          "removida, como também a(s) associação(ões) do(s) Grupo(s) de Controle que o veículo possuir "
                          "vínculo.\rDeseja continuar assim mesmo?")
                      .arg(veiculo),
                  this) != 1)
      return;
    // At once on the server: the installation and the vehicle's group rows of this device.
    if (auto* dm = ServicosListas().Modulo) {
      dm->ServidorDB().DeletaDispositivosLotes(static_cast<int32_t>(codigo));
      dm->ServidorDB().RemoverAssociacaoDispositivoLote_GrupoControle(static_cast<int32_t>(codigo));
    }
  }
  d.Excluir();
  AtualizarControles();
}

void TfrmLotesEdita::btnTrocarClick() {
  if (!btnTrocar->isEnabled()) return;
  TfrmTrocaAVL troca(this, static_cast<int>(Inteiro(qryLote_->ValorCampo("CODIGO"))));
  if (troca.exec() != QDialog::Accepted) return;
  const std::string antigo = troca.cbxAntigo->currentText().trimmed().toStdString();
  const std::string novo = troca.cbxNovo->currentText().trimmed().toStdString();
  Tabela& d = *qryDispositivos_;
  d.DefinirFiltrado(false);
  if (!d.Localizar("NUMERO_SERIE", {Valor(antigo)})) return;
  const auto primeiro = d.MarcadorAtual();
  if (!d.Localizar("NUMERO_SERIE", {Valor(novo)})) return;
  const auto segundo = d.MarcadorAtual();
  // The two serials change places; neither post goes through the serial check.
  d.IrParaMarcador(primeiro);
  Trocando = true;
  d.Editar();
  d.DefinirValor("NUMERO_SERIE", Valor(novo));
  d.Gravar();
  d.IrParaMarcador(segundo);
  Trocando = true;
  d.Editar();
  d.DefinirValor("NUMERO_SERIE", Valor(antigo));
  d.Gravar();
  Trocando = false;
  if (modelo_) modelo_->Recarregar();
}

void TfrmLotesEdita::Pesquisar() {
  const std::string texto = edtPesquisa->text().toStdString();
  modelo_->DefinirFiltro(texto.empty() ? QString()
                                       : QString::fromStdString("NUMERO_SERIE LIKE " + tabelas::CitarContem(texto)));
}

void TfrmLotesEdita::actGravarExecute() {
  if (edtDescricao->text().trimmed().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    edtDescricao->setFocus();
    return;
  }
  Tabela& d = *qryDispositivos_;
  if (EmEdicao(d)) d.Gravar();
  if (!d.Ativa() || d.Vazia()) {
    Mensagem("Informe ao menos um nro. de série.", this);
    return;
  }
  {
    Tabela verificar("Lotes.VerificarLote", FonteCadastros());
    verificar.DefinirParametro("DESCRICAO", Valor(edtDescricao->text().toStdString()));
    verificar.Abrir();
    for (verificar.Primeiro(); !verificar.Eof(); verificar.Proximo())
      if (Inteiro(verificar.ValorCampo("CODIGO")) != Inteiro(qryLote_->ValorCampo("CODIGO"))) {
        Mensagem("Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.", this);
        edtDescricao->setFocus();
        return;
      }
  }
  if (!CodigoTecnologia()) {
    Alerta("Informe a Tecnologia dos dispositivos.", this);
    return;
  }
  if (!CodigoTipo()) {
    Alerta("Informe o tipo dos dispositivos", this);
    return;
  }
  GarantirEdicao(*qryLote_);
  qryLote_->DefinirValor("CODIGOEMPRESA", Valor(EmpresaAtual()));
  qryLote_->DefinirValor("CODIGOTECNOLOGIA", Valor(CodigoTecnologia()));
  if (qryLote_->ValorCampo("NUMEROLOTE").ComoTexto().empty())
    if (auto* dm = ServicosListas().Modulo)
      qryLote_->DefinirValor("NUMEROLOTE", Valor(dm->NomeUsuario().substr(0, 64)));
  d.DefinirFiltrado(false);
  for (d.Primeiro(); !d.Eof(); d.Proximo()) {
    const char* erro = nullptr;
    if (d.ValorCampo("CODIGOTIPODISPOSITIVO").Nulo())
      erro = "Informe o tipo dos dispositivos";
    else if (QString::fromStdString(d.ValorCampo("NUMERO_SERIE").ComoTexto()).trimmed().isEmpty())
      erro = "O campo \"Nº do Lote\" deve ser preenchido";
    if (erro) {
      if (modelo_) modelo_->Recarregar();
      Alerta(erro, this);
      grdDispositivos->setFocus();
      return;
    }
  }
  Gravando = true;
  // The changed serials are read now, from the change log the store empties; the vehicles are
  // told only once the store went through.
  const auto series = ColetarAlteracoesSeries(d);
  try {
    TfrmFormSkinEdit::actGravarExecute();
  } catch (...) {
    Gravando = false;
    throw;
  }
  Gravando = false;
  if (Salvou) EnviarAlteracoesCG(series);
}

void TfrmLotesEdita::EnviarAlteracoesCG(const std::vector<TAlteracaoSerie>& series) {
  TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG lista;
  for (const auto& s : series) {
    if (s.Nova.empty()) continue;
    // The device now carries its new serial: the vehicle it is installed in is found by it.
    Tabela veiculo("Lotes.NumeroSerieVeiculoCRC", FonteCadastros());
    veiculo.DefinirParametro("NUMERO_SERIE", Valor(s.Nova));
    veiculo.Abrir();
    if (veiculo.Vazia()) continue;
    veiculo.Primeiro();
    const int32_t crc = NovoCRC();
    const int32_t codigo = static_cast<int32_t>(Inteiro(veiculo.ValorCampo("CODIGO")));
    const std::string identificador = veiculo.ValorCampo("IDENTIFICADOR").ComoTexto();
    if (Envio.AlterarCRC) Envio.AlterarCRC(codigo, crc, identificador);
    auto& item = lista.Add();
    item.CodigoVeiculo = codigo;
    item.CodigoGrupoCGVeiculo = static_cast<int32_t>(Inteiro(veiculo.ValorCampo("CODIGO_GRUPO_CG")));
    item.CodigoDispositivo = static_cast<int32_t>(Inteiro(veiculo.ValorCampo("CODIGODISPOSITIVO")));
    item.CodigoTipoDispositivo = static_cast<int32_t>(Inteiro(veiculo.ValorCampo("CODIGOTIPODISPOSITIVO")));
    item.NumeroSerie = s.Nova;
    item.NovoCRC = std::to_string(crc);
    item.IdentificadorDispositivo = identificador;
  }
  if (lista.GetCount() > 0 && Envio.AtualizarVeiculos && !Envio.AtualizarVeiculos(lista))
    Mensagem(kEnvioCGFalhou, this);
}

}  // namespace cliente
