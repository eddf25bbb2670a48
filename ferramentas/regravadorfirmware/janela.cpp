#include "ferramentas/regravadorfirmware/janela.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <fmt/format.h>
#include <fmt/printf.h>

#include <fstream>

#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"

namespace firmware {

namespace {
constexpr const char* kTitulo = "Atualização de Firmwares - Quorel";
const char* kFiltros[] = {"Todos", "ZORO CONECTADOS", "ZORO DESCONECTADOS", "VEÍCULOS IGNIÇÃO LIGADA",
                          "VEÍCULOS IGNIÇÃO DESLIGADA"};
QString Q(const std::string& s) { return QString::fromStdString(s); }
int64_t Numero(const QString& t, int64_t padrao) {
  bool ok = false;
  const auto v = t.toLongLong(&ok);
  return ok ? v : padrao;
}
}  // namespace

TFrmPrincipal::TFrmPrincipal(TdmPrincipal& dm, QWidget* pai) : QMainWindow(pai), dm_(dm) {
  dm_.Log().InicioProcedimento("Criando Formulário", false, true, stDebug);
  setWindowTitle(QString::fromUtf8(kTitulo));
  auto* central = new QWidget(this);
  auto* principal = new QVBoxLayout(central);
  // Device types.
  auto* tipos = new QHBoxLayout;
  grpTipo = new QButtonGroup(this);
  for (size_t i = 0; i < TiposDispositivo().size(); ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(TiposDispositivo()[i].Titulo), central);
    grpTipo->addButton(r, static_cast<int>(i));
    tipos->addWidget(r);
  }
  principal->addLayout(tipos);
  auto* form = new QGridLayout;
  edtRegiao = new QLineEdit("6", central);
  edtRegiao->setEnabled(false);
  edtArquivo = new QLineEdit(central);
  btnProcurar = new QPushButton("...", central);
  dtInicio = new QDateTimeEdit(QDateTime::currentDateTime(), central);
  dtFim = new QDateTimeEdit(QDateTime::currentDateTime().addSecs(3600), central);
  for (auto* d : {dtInicio, dtFim}) d->setDisplayFormat("dd/MM/yy hh:mm:ss");
  cbxEmpresa = new QComboBox(central);
  cbxOperacao = new QComboBox(central);
  cbxFiltro = new QComboBox(central);
  for (const char* f : kFiltros) cbxFiltro->addItem(QString::fromUtf8(f));
  cbxTipoLista = new QComboBox(central);
  cbxTipoLista->addItems({"ZORo", "TR"});
  edtNSDe = new QLineEdit("0", central);
  edtNSAte = new QLineEdit("99999999", central);
  for (auto* e : {edtNSDe, edtNSAte}) {
    e->setMaxLength(8);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  }
  plataforma::config::ArquivoIni ini(plataforma::config::PastaPrograma() / "RegravadorFirmware.dat");
  edtTentativas = new QLineEdit(Q(ini.LerTexto("Configuracao", "MaxTentativas", "2")), central);
  edtSimultaneo = new QLineEdit(Q(ini.LerTexto("Configuracao", "MaxSimultaneo", "5")), central);
  for (auto* e : {edtTentativas, edtSimultaneo}) e->setMaxLength(2);
  chkIgnicao = new QCheckBox(QString::fromUtf8("Checar Ignição"), central);
  chkIgnicao->setChecked(true);
  chkTelemetria = new QCheckBox("Baixar Telemetria", central);
  btnEnviar = new QPushButton(QString::fromUtf8("Enviar Região"), central);
  int l = 0;
  form->addWidget(new QLabel(QString::fromUtf8("Região :")), l, 0);
  form->addWidget(edtRegiao, l, 1);
  form->addWidget(new QLabel("Arquivo :"), l, 2);
  form->addWidget(edtArquivo, l, 3);
  form->addWidget(btnProcurar, l++, 4);
  form->addWidget(new QLabel("Agendamento :"), l, 0);
  form->addWidget(dtInicio, l, 1);
  form->addWidget(new QLabel(QString::fromUtf8("até")), l, 2);
  form->addWidget(dtFim, l++, 3);
  form->addWidget(cbxEmpresa, l, 0);
  form->addWidget(cbxOperacao, l, 1);
  form->addWidget(cbxFiltro, l, 2);
  form->addWidget(cbxTipoLista, l++, 3);
  form->addWidget(edtNSDe, l, 0);
  form->addWidget(new QLabel("< NS <="), l, 1);
  form->addWidget(edtNSAte, l++, 2);
  form->addWidget(new QLabel(QString::fromUtf8("Máx. Tentativas :")), l, 0);
  form->addWidget(edtTentativas, l, 1);
  form->addWidget(new QLabel(QString::fromUtf8("Máximo Envio Simultâneo :")), l, 2);
  form->addWidget(edtSimultaneo, l++, 3);
  form->addWidget(chkIgnicao, l, 0);
  form->addWidget(chkTelemetria, l, 1);
  form->addWidget(btnEnviar, l++, 3);
  principal->addLayout(form);
  auto* arvores = new QHBoxLayout;
  trvAVL = new QTreeWidget(central);
  trvSelecionados = new QTreeWidget(central);
  for (auto* t : {trvAVL, trvSelecionados}) t->setHeaderHidden(true);
  trvAVL->addTopLevelItem(new QTreeWidgetItem(QStringList{"Dispositivos Encontrados"}));
  trvSelecionados->addTopLevelItem(new QTreeWidgetItem(QStringList{"Dispositivos Selecionados"}));
  trvSelecionados->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* botoes = new QVBoxLayout;
  btnAdicionar = new QPushButton(">", central);
  btnAdicionarTodos = new QPushButton(">>", central);
  btnRetirar = new QPushButton("<", central);
  btnRetirarTodos = new QPushButton("<<", central);
  for (auto* b : {btnAdicionar, btnAdicionarTodos, btnRetirar, btnRetirarTodos}) botoes->addWidget(b);
  arvores->addWidget(trvAVL);
  arvores->addLayout(botoes);
  arvores->addWidget(trvSelecionados);
  principal->addLayout(arvores);
  lblVersao = new QLabel("[ActiveMQ*] 1.0.0", central);
  principal->addWidget(lblVersao);
  setCentralWidget(central);

  connect(grpTipo, &QButtonGroup::idClicked, this, [this](int i) { SelecionarTipo(i); });
  connect(btnProcurar, &QPushButton::clicked, this, [this] {
    QString inicio = QString::fromStdString(plataforma::config::PastaPrograma().string());
    const auto fw = plataforma::config::PastaPrograma() / Tipo().Pasta;
    if (std::filesystem::exists(fw)) inicio = Q(fw.string());
    const QString f = QFileDialog::getOpenFileName(this, "Selecionar Firmware", inicio,
                                                   QString::fromUtf8("Firmware (*.bin);;Todos Arquvivos (*.*)"));
    if (f.isEmpty()) return;
    edtArquivo->setText(f);
    try {
      VerificarArquivo(f.toStdString(), &Tipo());
    } catch (const std::exception& e) {
      Mensagem(QString::fromUtf8(e.what()));
    }
  });
  connect(edtArquivo, &QLineEdit::editingFinished, this, [this] {
    try {
      VerificarArquivo(edtArquivo->text().toStdString(), &Tipo());
    } catch (const std::exception& e) {
      Mensagem(QString::fromUtf8(e.what()));
    }
  });
  connect(edtTentativas, &QLineEdit::editingFinished, this, [this] {
    std::string t = edtTentativas->text().toStdString();
    const std::string m = VerificarTentativas(t);
    if (!m.empty()) {
      edtTentativas->setText(Q(t));
      Mensagem(QString::fromUtf8(m.c_str()));
    }
  });
  connect(cbxEmpresa, qOverload<int>(&QComboBox::activated), this, [this](int) { CarregarOperacoes(); });
  for (auto* c : {cbxOperacao, cbxFiltro, cbxTipoLista})
    connect(c, qOverload<int>(&QComboBox::activated), this, [this](int) { AtualizarDispositivos(); });
  for (auto* e : {edtNSDe, edtNSAte})
    connect(e, &QLineEdit::editingFinished, this, [this] { AtualizarDispositivos(); });
  connect(btnAdicionar, &QPushButton::clicked, this, [this] { Mover(true, false); });
  connect(btnAdicionarTodos, &QPushButton::clicked, this, [this] { Mover(true, true); });
  connect(btnRetirar, &QPushButton::clicked, this, [this] { Mover(false, false); });
  connect(btnRetirarTodos, &QPushButton::clicked, this, [this] { Mover(false, true); });
  connect(btnEnviar, &QPushButton::clicked, this, [this] { EnviarRegiao(); });
  connect(trvSelecionados, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    auto* item = trvSelecionados->itemAt(p);
    QMenu menu(this);
    auto* remover = menu.addAction("Remover");
    remover->setEnabled(item && dm_.Atualizador() && EntradaDoTipo(item));
    if (menu.exec(trvSelecionados->viewport()->mapToGlobal(p)) == remover) Remover(item);
  });
  tmrAtualizar.setInterval(1000);
  connect(&tmrAtualizar, &QTimer::timeout, this, &TFrmPrincipal::AtualizarStatus);
  dm_.AoPacotesEnviados = [this](int64_t c, const std::string& p) { MostrarPacotesEnviados(c, p); };
  tmrRegistrar_.setSingleShot(true);
  connect(&tmrRegistrar_, &QTimer::timeout, this, &TFrmPrincipal::RegistrarBroker);
  tmrRegistrar_.start(1576);
  grpTipo->button(tipo_)->setChecked(true);
  CarregarEmpresas();
  cbxFiltro->setCurrentIndex(0);
  AtualizarHabilitacao();
  dm_.Log().TerminoProcedimento(false, stDebug);
}

TFrmPrincipal::~TFrmPrincipal() {
  dm_.AoPacotesEnviados = nullptr;
  tmrAtualizar.stop();
  dm_.DefinirAtualizador(nullptr);
}

void TFrmPrincipal::RegistrarBroker() {
  if (!dm_.RegistrarServidorMQ()) tmrRegistrar_.start(1576);
}

void TFrmPrincipal::Mensagem(const QString& texto) {
  if (AoMensagem)
    AoMensagem(texto);
  else
    QMessageBox::warning(this, windowTitle(), texto);
}

const TTipoDispositivo& TFrmPrincipal::Tipo() const { return TiposDispositivo()[static_cast<size_t>(tipo_)]; }

void TFrmPrincipal::SelecionarTipo(int indice) {
  tipo_ = indice;
  if (auto* b = grpTipo->button(indice)) b->setChecked(true);
  if (Tipo().Telemetria != 2) chkTelemetria->setChecked(false);
  AtualizarRotulos();
  AtualizarHabilitacao();
}

QTreeWidgetItem* TFrmPrincipal::RaizAVL() const { return trvAVL->topLevelItem(0); }
QTreeWidgetItem* TFrmPrincipal::RaizSelecionados() const { return trvSelecionados->topLevelItem(0); }

void TFrmPrincipal::CarregarEmpresas() {
  cbxEmpresa->clear();
  cbxEmpresa->addItem("Todos", 0);
  try {
    for (const auto& [c, n] : dm_.Empresas()) cbxEmpresa->addItem(Q(n), c < 0 ? c + 1000000 : c);
  } catch (const std::exception& e) {
    Mensagem(QString::fromUtf8(e.what()));
  }
  cbxOperacao->clear();
  cbxOperacao->addItem("Todos", 0);
}

void TFrmPrincipal::CarregarOperacoes() {
  int empresa = cbxEmpresa->currentData().toInt();
  if (empresa > 999980) empresa -= 1000000;
  dm_.Log().Adicionar(
      fmt::format("Item : {} Tamanho: {} Operacao : {}", cbxEmpresa->currentIndex(), cbxEmpresa->count(), empresa),
      false, {}, stDebug);
  cbxOperacao->clear();
  cbxOperacao->addItem("Todos", 0);
  try {
    for (const auto& [c, n] : dm_.Operacoes(empresa == 0 ? 1 : empresa)) cbxOperacao->addItem(Q(n), c);
  } catch (const std::exception& e) {
    Mensagem(QString::fromUtf8(e.what()));
  }
  cbxOperacao->setCurrentIndex(0);
  AtualizarDispositivos();
}

void TFrmPrincipal::AtualizarDispositivos() {
  int empresa = cbxEmpresa->currentData().toInt();
  if (empresa > 999980) empresa -= 1000000;
  const int operacao = cbxOperacao->currentData().toInt();
  std::vector<TLinhaDispositivo> linhas;
  try {
    linhas = dm_.Dispositivos(empresa, operacao);
  } catch (const std::exception& e) {
    Mensagem(QString::fromUtf8(e.what()));
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::lock_guard g(trava_);
  auto* raiz = RaizAVL();
  for (int i = raiz->childCount() - 1; i >= 0; --i) {
    auto* n = raiz->child(i);
    for (int k = 0; k < n->childCount(); ++k) entradas_.erase(n->child(k));
    entradas_.erase(n);
    delete n;
  }
  const int64_t de = Numero(edtNSDe->text(), 0), ate = Numero(edtNSAte->text(), 99999999);
  const bool listaTR = cbxTipoLista->currentIndex() == 1;
  int contador = 0;
  for (const auto& l : linhas) {
    if (++contador % 100 == 0) QApplication::processEvents();
    if (!PassaFiltroLinha(cbxFiltro->currentIndex(), l)) continue;
    if (!listaTR && !PassaFaixa(l.NumeroSerie, de, ate)) continue;
    const QString rotulo = Q(fmt::sprintf("%s [%s,%s]", l.NumeroSerie, l.VersaoFW, l.VersaoFWKey));
    bool jaSelecionado = false;
    for (int i = 0; i < RaizSelecionados()->childCount(); ++i)
      if (RaizSelecionados()->child(i)->text(0).startsWith(rotulo)) jaSelecionado = true;
    if (jaSelecionado) continue;
    auto* no = new QTreeWidgetItem(raiz, QStringList{rotulo});
    entradas_[no] = std::make_shared<TAVL>(l.Codigo, l.NumeroSerie, l.Identificador, rotulo.toStdString());
    bool tecladoOk = false, parar = false;
    for (const auto& d : dm_.DispositivosInstaladosAVL(l.Codigo)) {
      if (listaTR && d.Identificador == "10") {
        if (!PassaFaixa(d.NumeroSerie, de, ate)) {
          parar = true;
          break;
        }
        tecladoOk = true;
      }
      const QString r = Q(fmt::sprintf("%s (%s)", d.Descricao, d.NumeroSerie));
      auto* filho = new QTreeWidgetItem(no, QStringList{r});
      entradas_[filho] =
          std::make_shared<TDispositivo>(d.Codigo, l.NumeroSerie, d.Identificador, r.toStdString(), l.Codigo);
    }
    (void)parar;
    if (listaTR && !tecladoOk) {
      for (int k = 0; k < no->childCount(); ++k) entradas_.erase(no->child(k));
      entradas_.erase(no);
      delete no;
    }
  }
  raiz->setExpanded(true);
  trvAVL->setCurrentItem(raiz);
  QApplication::restoreOverrideCursor();
  AtualizarHabilitacao();
}

std::shared_ptr<TInterface> TFrmPrincipal::EntradaDoTipo(QTreeWidgetItem* item) const {
  if (!item) return nullptr;
  auto entrada = [&](QTreeWidgetItem* n) -> std::shared_ptr<TInterface> {
    auto it = entradas_.find(n);
    return it == entradas_.end() ? nullptr : it->second;
  };
  if (auto e = entrada(item); e && e->Identificador == Tipo().Identificador) return e;
  for (int k = 0; k < item->childCount(); ++k)
    if (auto e = entrada(item->child(k)); e && e->Identificador == Tipo().Identificador) return e;
  return nullptr;
}

void TFrmPrincipal::Mover(bool paraSelecao, bool todos) {
  if (dm_.Atualizador()) return;
  auto* origem = paraSelecao ? RaizAVL() : RaizSelecionados();
  auto* destino = paraSelecao ? RaizSelecionados() : RaizAVL();
  auto* arvore = paraSelecao ? trvAVL : trvSelecionados;
  std::vector<QTreeWidgetItem*> nos;
  if (todos) {
    for (int i = 0; i < origem->childCount(); ++i) nos.push_back(origem->child(i));
  } else if (auto* atual = arvore->currentItem(); atual && atual != origem) {
    // An installed device moves with its AVL unit.
    nos.push_back(atual->parent() == origem ? atual : atual->parent());
  }
  for (auto* no : nos) {
    if (!EntradaDoTipo(no)) continue;
    origem->removeChild(no);
    int pos = destino->childCount();
    const QByteArray a = no->text(0).toUtf8();
    for (int i = 0; i < destino->childCount(); ++i)
      if (destino->child(i)->text(0).toUtf8() > a) {
        pos = i;
        break;
      }
    destino->insertChild(pos, no);
    if (auto it = entradas_.find(no); it != entradas_.end()) it->second->Reiniciar();
    for (int k = 0; k < no->childCount(); ++k)
      if (auto it = entradas_.find(no->child(k)); it != entradas_.end()) it->second->Reiniciar();
  }
  destino->setExpanded(true);
  AtualizarRotulos();
  AtualizarHabilitacao();
}

QString TFrmPrincipal::RotuloSelecao(QTreeWidgetItem* item) const {
  auto avl = entradas_.count(item) ? entradas_.at(item) : nullptr;
  auto e = EntradaDoTipo(item);
  return Q(fmt::sprintf("%s » [%d,%s] - %s", avl ? avl->Descricao : std::string(), e ? e->Tentativas() : 0,
                        edtTentativas->text().toStdString(), e ? e->DescricaoStatus() : std::string()));
}

void TFrmPrincipal::AtualizarRotulos() {
  for (int i = 0; i < RaizSelecionados()->childCount(); ++i) {
    auto* n = RaizSelecionados()->child(i);
    n->setText(0, RotuloSelecao(n));
    DesenharNo(n);
  }
  for (int i = 0; i < RaizAVL()->childCount(); ++i) {
    auto* n = RaizAVL()->child(i);
    if (auto it = entradas_.find(n); it != entradas_.end()) n->setText(0, Q(it->second->Descricao));
    DesenharNo(n);
  }
}

void TFrmPrincipal::DesenharNo(QTreeWidgetItem* n) {
  auto it = entradas_.find(n);
  auto e = EntradaDoTipo(n);
  QFont f = n->font(0);
  f.setItalic(e && e->Status() == stAguardandoHistorico);
  f.setBold(e && e->Status() == stEnviando);
  n->setFont(0, f);
  QColor cor = palette().color(QPalette::Text);
  if (it == entradas_.end() || !e)
    cor = Qt::gray;
  else if (e->Status() == stOk)
    cor = Qt::darkGreen;
  else if (e->Status() == stCancelado || e->Status() == stMaximoTentativas)
    cor = Qt::red;
  n->setForeground(0, cor);
}

void TFrmPrincipal::AtualizarHabilitacao() {
  const bool enviando = dm_.Atualizador() != nullptr;
  const bool selecao = RaizSelecionados()->childCount() > 0;
  for (QWidget* w :
       {static_cast<QWidget*>(btnEnviar), static_cast<QWidget*>(edtTentativas), static_cast<QWidget*>(edtArquivo),
        static_cast<QWidget*>(edtSimultaneo), static_cast<QWidget*>(chkIgnicao)})
    w->setEnabled(!enviando);
  btnEnviar->setEnabled(!enviando && selecao);
  for (auto* b : grpTipo->buttons()) b->setEnabled(!enviando && !selecao);
  btnRetirar->setEnabled(!enviando && selecao);
  btnRetirarTodos->setEnabled(!enviando && selecao);
  btnAdicionar->setEnabled(!enviando && RaizAVL()->childCount() > 0);
  btnAdicionarTodos->setEnabled(!enviando && RaizAVL()->childCount() > 0);
  chkTelemetria->setEnabled(!enviando && std::string(Tipo().Identificador) == "00");
}

bool TFrmPrincipal::ConfirmarSenha() {
  std::optional<std::string> senha;
  if (PedirSenha) {
    senha = PedirSenha();
  } else {
    bool ok = false;
    const QString t = QInputDialog::getText(this, "Informe a Senha", "Senha :", QLineEdit::Password, {}, &ok);
    if (ok) senha = t.toStdString();
  }
  if (!senha) return false;
  switch (dm_.ConfirmarSenha(*senha)) {
    case TConfirmacaoSenha::Ok: return true;
    case TConfirmacaoSenha::NaoConfigurada:
      Mensagem(QString::fromUtf8("Senha de envio não configurada: envios e remoções estão bloqueados"));
      return false;
    default: Mensagem(QString::fromUtf8("Senha inválida")); return false;
  }
}

void TFrmPrincipal::EnviarRegiao() {
  if (dm_.Atualizador()) return;
  try {
    VerificarArquivo(edtArquivo->text().toStdString(), &Tipo());
  } catch (const std::exception& e) {
    Mensagem(QString::fromUtf8(e.what()));
    return;
  }
  if (RaizSelecionados()->childCount() == 0) return Mensagem("Informe ao menos um dispositivo");
  if (dtFim->dateTime() < dtInicio->dateTime()) return Mensagem("Data Final deve ser maior que a Data Inicial");
  if (edtRegiao->text().isEmpty()) return Mensagem(QString::fromUtf8("Informe a região"));
  if (edtArquivo->text().isEmpty() || !std::filesystem::exists(edtArquivo->text().toStdString())) {
    edtArquivo->setFocus();
    edtArquivo->selectAll();
    return Mensagem(QString::fromUtf8("Informe um arquivo válido"));
  }
  std::string t = edtTentativas->text().toStdString();
  if (const std::string m = VerificarTentativas(t); !m.empty()) {
    edtTentativas->setText(Q(t));
    Mensagem(QString::fromUtf8(m.c_str()));
  }
  if (!ConfirmarSenha()) return;
  TAtualizadorFirmware::TParametros p;
  for (int i = 0; i < RaizSelecionados()->childCount(); ++i) {
    auto* n = RaizSelecionados()->child(i);
    if (auto e = EntradaDoTipo(n))
      p.Entradas.push_back(e);
    else
      dm_.Log().Adicionar(n->text(0).toStdString() + " -> dado em branco", false, {}, stDebug);
  }
  std::ifstream f(edtArquivo->text().toStdString(), std::ios::binary);
  p.Firmware.assign(std::istreambuf_iterator<char>(f), {});
  p.MaxTentativas = static_cast<int>(Numero(edtTentativas->text(), 2));
  p.AVL30 = Tipo().AVL30;
  p.BaixarTelemetria = chkTelemetria->isChecked();
  p.ChecarIgnicao = chkIgnicao->isChecked();
  p.TipoDispositivo = Tipo().Identificador;
  // The pickers show the machine's clock; the scheduler counts in the program's local time.
  const QDateTime agora = QDateTime::currentDateTime();
  const TDateTime agoraPrograma = plataforma::Agora();
  auto data = [&](const QDateTime& d) { return agoraPrograma + agora.msecsTo(d) / 86400000.0; };
  p.DataInicio = data(dtInicio->dateTime());
  p.DataFim = data(dtFim->dateTime());
  p.Regiao = edtRegiao->text().toStdString();
  p.MaxEnvio = static_cast<int>(Numero(edtSimultaneo->text(), 5));
  try {
    dm_.DefinirAtualizador(std::make_shared<TAtualizadorFirmware>(dm_, std::move(p)));
  } catch (const std::exception& e) {
    Mensagem(QString::fromUtf8(e.what()));
    return;
  }
  AtualizarHabilitacao();
  tmrAtualizar.start();
}

void TFrmPrincipal::AtualizarStatus() {
  tmrAtualizar.stop();
  auto a = dm_.Atualizador();
  if (!a) return;
  setWindowTitle(QString::fromUtf8(kTitulo) + " - " + Q(a->TextoStatus()));
  AtualizarRotulos();
  if (a->Ativo()) {
    tmrAtualizar.start();
    return;
  }
  dm_.Log().Adicionar("Removendo DMPrincipal.FThreadAtualizado", false, {}, stDebug);
  dm_.DefinirAtualizador(nullptr);
  for (int i = 0; i < RaizSelecionados()->childCount(); ++i) {
    auto* n = RaizSelecionados()->child(i);
    auto e = EntradaDoTipo(n);
    dm_.Log().Adicionar(fmt::format("{} {}", n->text(0).toStdString(),
                                    e ? plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", e->DataHoraStatus()) : ""),
                        false, {}, stDebug);
  }
  AtualizarHabilitacao();
}

void TFrmPrincipal::Remover(QTreeWidgetItem* item) {
  auto e = EntradaDoTipo(item);
  if (!e || !StatusIniciavel(e->Status())) {
    Mensagem(
        QString::fromUtf8("Não pode remover envio de firwmare case esteja enviando ou aguardando baixa de histórico"));
    return;
  }
  if (!ConfirmarSenha() || !e->Cancelar())
    Mensagem(QString::fromUtf8("Não foi possível remover o envio do firmware - Verifique o status de envio"));
  AtualizarRotulos();
}

void TFrmPrincipal::MostrarPacotesEnviados(int64_t codigoComando, const std::string& pacotes) {
  // The count comes with the transfer's command code; the entry is the transfer's device.
  auto a = dm_.Atualizador();
  const int32_t codigo = a ? a->CodigoDispositivoDoComando(codigoComando) : 0;
  if (codigo == 0) return;
  QMetaObject::invokeMethod(this, [this, codigo, pacotes] {
    std::lock_guard g(trava_);
    for (int i = 0; i < RaizSelecionados()->childCount(); ++i) {
      auto* n = RaizSelecionados()->child(i);
      std::vector<QTreeWidgetItem*> nos{n};
      for (int k = 0; k < n->childCount(); ++k) nos.push_back(n->child(k));
      for (auto* x : nos)
        if (auto it = entradas_.find(x); it != entradas_.end() && it->second->Codigo == codigo) {
          x->setText(0, Q(it->second->Descricao + " » " + pacotes));
          return;
        }
    }
  });
}

QString TFrmPrincipal::FiltroAplicado() const {
  int empresa = cbxEmpresa->currentData().toInt();
  if (empresa > 999980) empresa -= 1000000;
  return Q(fmt::sprintf(
      "Filtro Aplicado: \rEmpresa........ [%d] \rOperação....... [%d] \rFiltro............. [%s] "
      "\rTipoDisp......... [%s] \rNumSerieMin....... [%d] \rNumSerieMax...... [%d]",
      empresa, cbxOperacao->currentIndex(), cbxFiltro->currentText().toStdString(),
      cbxTipoLista->currentText().toStdString(), Numero(edtNSDe->text(), -1), Numero(edtNSAte->text(), -1)));
}

void TFrmPrincipal::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F1 && (e->modifiers() & Qt::ControlModifier) && (e->modifiers() & Qt::AltModifier)) {
    Mensagem(FiltroAplicado());
    return;
  }
  QMainWindow::keyPressEvent(e);
}

void TFrmPrincipal::closeEvent(QCloseEvent* e) {
  try {
    plataforma::config::ArquivoIni ini(plataforma::config::PastaPrograma() / "RegravadorFirmware.dat");
    ini.GravarInteiro("Configuracao", "MaxTentativas", Numero(edtTentativas->text(), 2));
    ini.GravarInteiro("Configuracao", "MaxSimultaneo", Numero(edtSimultaneo->text(), 5));
    ini.Salvar();
  } catch (const std::exception& ex) {
    dm_.Log().AdicionarErroCritico(&ex, "FormClose", false);
  }
  QMainWindow::closeEvent(e);
}

}  // namespace firmware
