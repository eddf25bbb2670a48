#include "cliente/administracao/unConfiguracoesEdita.h"

#include <QAction>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cliente/administracao/uListasConsulta.h"
#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/comum/uPainelCG.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/base/excecoes.h"

namespace cliente {

namespace {

using tabelas::EstadoTabela;
using tabelas::Tabela;
using tabelas::Valor;

constexpr int kTecnologia = 1;
constexpr const char* kDuplicada =
    "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.";

bool EmEdicao(const Tabela& t) { return t.Estado() == EstadoTabela::Edicao || t.Estado() == EstadoTabela::Insercao; }

QString Texto(const Valor& v) { return QString::fromStdString(v.ComoTexto()); }

// A text field that is not 'T' counts as 'F' (the registry leaves the flags empty).
bool Marcado(const Tabela& t, const char* campo) { return t.ValorCampo(campo).ComoTexto() == "T"; }

// The default bands of a group whose band table is empty.
struct TFaixaPadrao {
  const char* Descricao;
  Valor Valor_;
};

}  // namespace

// The band grids: what is typed goes through the band rules before the row takes it, and a
// posted value change is listed for the save.
class TfrmConfiguracoesEdita::TModeloFaixa : public ModeloTabela {
public:
  TModeloFaixa(tabelas::Tabela& t, TfrmConfiguracoesEdita& dono) : ModeloTabela(t, &dono), dono_(dono) {}
  bool setData(const QModelIndex& indice, const QVariant& valor, int papel) override {
    if (!indice.isValid() || papel != Qt::EditRole) return ModeloTabela::setData(indice, valor, papel);
    const std::string campo = Campo(indice.column()).toStdString();
    tabelas::Tabela& t = this->Tabela();
    t.IrParaRegistro(indice.row() + 1);
    Valor v = valor.isNull() ? Valor() : Valor(valor.toString().toStdString());
    if (!dono_.RegrasFaixa(t, campo, v)) {
      Recarregar();
      return false;
    }
    QVariant convertido = v.Nulo() ? QVariant() : QVariant(QString::fromStdString(v.ComoTexto()));
    if (!ModeloTabela::setData(indice, convertido, papel)) return false;
    dono_.FaixaGravada(t, campo);
    return true;
  }

private:
  TfrmConfiguracoesEdita& dono_;
};

// ---------------------------------------------------------------- parameter nodes

bool TParametrosCG_Operacao::LocalizarLinha() { return QryCG.Localizar("CODIGO_CG_DISPOSITIVO", {Codigo}); }

void TParametrosCG_Operacao::Ativar() {
  if (LocalizarLinha())
    QryCG.Editar();
  else
    QryCG.Acrescentar();
  const auto resposta = Dono.PedirParametro ? Dono.PedirParametro(&Dono, *this) : std::nullopt;
  if (!resposta) {
    QryCG.Cancelar();
    return;
  }
  const QString valor = ValorDoParametro(*resposta);
  QryCG.DefinirValor("CODIGO_CG_GERAL", CodigoConfiguracao);
  QryCG.DefinirValor("CODIGO_CG_DISPOSITIVO", Codigo);
  QryCG.DefinirValor("ATIVO", "T");
  QryCG.DefinirValor("DISPOSITIVO_IDENTIFICADOR", IdentificadorDispositivo);
  QryCG.DefinirValor("VALOR", valor.toStdString());
  Valor = valor;
  Ativo = true;
  QryCG.Gravar();
}

void TParametrosCG_Operacao::Desativar() {
  if (!LocalizarLinha()) return;
  QryCG.Editar();
  QryCG.DefinirValor("CODIGO_CG_GERAL", CodigoConfiguracao);
  QryCG.DefinirValor("CODIGO_CG_DISPOSITIVO", Codigo);
  QryCG.DefinirValor("ATIVO", "F");
  QryCG.DefinirValor("VALOR", ValorFixo.isEmpty() ? tabelas::Valor() : tabelas::Valor(ValorFixo.toStdString()));
  QryCG.Gravar();
  if (ValorFixo.isEmpty()) Valor.clear();
  Ativo = false;
}

// ---------------------------------------------------------------- the editor

TfrmConfiguracoesEdita::TfrmConfiguracoesEdita(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmConfiguracoesEdita") {
  setWindowTitle("Cadastro de Configurações");
  auto fonte = FonteListas();
  qryConfiguracoes_ = std::make_unique<Tabela>("CG_Geral.Edita", fonte);
  qryFaixaGiroMotor_ = std::make_unique<Tabela>("CG_Geral.FaixaGiroMotor", fonte);
  qryFaixaHorarioMov_ = std::make_unique<Tabela>("CG_Geral.FaixaHorarioMov", fonte);
  qryFaixaVelocidade_ = std::make_unique<Tabela>("CG_Geral.FaixaVelocidade", fonte);
  qryCG_ = std::make_unique<Tabela>("CG_Geral.Grupos", fonte);
  qryGrupos_CG_CRC_ = std::make_unique<Tabela>("CG_Geral.Grupos_CG_CRC", fonte);
  qryCG_Parametros_ = std::make_unique<Tabela>("CG_Geral.ParametrosCGEdita", fonte);
  qryParametrosDispositivos_ = std::make_unique<Tabela>("CG_Geral.TiposDispositivosConfiguracoesGerais", fonte);
  for (Tabela* t : {qryFaixaGiroMotor_.get(), qryFaixaHorarioMov_.get(), qryFaixaVelocidade_.get(), qryCG_.get()}) {
    t->DefinirMestre(*qryConfiguracoes_, "CODIGO", "CODIGO_CG_GERAL");
    t->AoNovoRegistro = [](Tabela& d) { d.DefinirValor("CODIGO", d.ProximaChaveTemporaria()); };
  }
  qryGrupos_CG_CRC_->DefinirMestre(*qryConfiguracoes_, "CODIGO", "CODIGO_GRUPO_CG");
  qryGrupos_CG_CRC_->AoNovoRegistro = [](Tabela& d) { d.DefinirValor("CODIGO", d.ProximaChaveTemporaria()); };
  // The bands are fixed: the user changes their rows, never adds one.
  for (Tabela* t : {qryFaixaGiroMotor_.get(), qryFaixaHorarioMov_.get(), qryFaixaVelocidade_.get()})
    t->AntesDeInserir = [this](Tabela&) { return inserindoPadrao_; };
  qryConfiguracoes_->AoNovoRegistro = [](Tabela& t) {
    // A temporary key links the new group's details until the server gives the real one.
    t.DefinirValor("CODIGO", t.ProximaChaveTemporaria());
    if (auto* dm = ServicosListas().Modulo) t.DefinirValor("CODIGO_EMPRESA", dm->CodigoEmpresa());
  };
  DefinirTabela(qryConfiguracoes_.get());

  auto* corpo = new QWidget(this);
  auto* grade = new QGridLayout(corpo);
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  grade->addWidget(new QLabel("Descrição", corpo), 0, 0);
  grade->addWidget(edtDescricao, 0, 1, 1, 3);

  auto faixa = [&](Tabela& t, const QString& titulo, const char* nome, int coluna) {
    auto* m = new TModeloFaixa(t, *this);
    modelos_.push_back(m);
    return CaixaFaixaCG(corpo, grade, 1, coluna, titulo, nome, m);
  };
  grdGiroMotor = faixa(*qryFaixaGiroMotor_, "Giro Motor", "grdGiroMotor", 0);
  grdHorarioMov = faixa(*qryFaixaHorarioMov_, "Horário Mov", "grdHorarioMov", 1);
  grdVelocidade = faixa(*qryFaixaVelocidade_, "Velocidade", "grdVelocidade", 2);

  painel_ = MontarPainelCG(corpo, this, [this] { mnCGPopup(); });
  chkCgVeiculo = painel_.Veiculo;
  chkCgEquipamento = painel_.Equipamento;
  chkCgTelemetria = painel_.Telemetria;
  gbParam = painel_.Parametros;
  pgcParametros = painel_.Paginas;
  trvCG = painel_.ArvoreCG;
  trvEquipamento = painel_.ArvoreEquipamento;
  trvTelemetria = painel_.ArvoreTelemetria;
  mnCG = painel_.Menu;
  actDesativar = painel_.Desativar;
  actEditar = painel_.Editar;
  grade->addWidget(painel_.Selecao, 1, 3);
  grade->addWidget(gbParam, 2, 0, 1, 4);

  connect(actEditar, &QAction::triggered, this, [this] { actEditarExecute(); });
  connect(actDesativar, &QAction::triggered, this, [this] { actDesativarExecute(); });
  connect(chkCgVeiculo, &QRadioButton::clicked, this, [this] { chkCgVeiculoClick(); });
  connect(chkCgEquipamento, &QRadioButton::clicked, this, [this] { chkCgEquipamentoClick(); });
  connect(chkCgTelemetria, &QRadioButton::clicked, this, [this] { chkCgTelemetriaClick(); });
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo);
  Ligar(edtDescricao, "DESCRICAO");

  PedirParametro = [](QWidget* pai, const TParametrosCG_Operacao& p) {
    // One parameter with an empty value: the user gives it.
    return PedirValorCG(pai, {.Codigo = p.Codigo,
                              .Descricao = p.Descricao,
                              .Mascara = p.Mascara,
                              .Escala = p.Escala,
                              .Arredondamento = p.Arredondamento,
                              .TipoCampo = p.TipoCampo,
                              .TamanhoBytes = p.TamanhoBytes,
                              .IntervaloMinimo = static_cast<int32_t>(p.Minimo),
                              .IntervaloMaximo = p.Maximo});
  };
  AlterarCRCVeiculo = [](int32_t veiculo, int32_t crc, const std::string& identificador) {
    if (auto* dm = ServicosListas().Modulo) dm->ServidorDB().AlteraCRCVeiculoCG(veiculo, crc, identificador);
  };
  SolicitarAtualizacao = [](const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG& lista) {
    auto* dm = ServicosListas().Modulo;
    return dm && dm->SolicitarAtualizarVeiculosCG(lista);
  };
}

TfrmConfiguracoesEdita::~TfrmConfiguracoesEdita() {
  // The grids must not read the band tables while the dialog hides them on its way out.
  for (QTableView* g : {grdGiroMotor, grdHorarioMov, grdVelocidade}) g->setModel(nullptr);
}

void TfrmConfiguracoesEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

bool TfrmConfiguracoesEdita::eventFilter(QObject* alvo, QEvent* e) {
  SelecionarNoDoClique(painel_, alvo, e);
  return TfrmFormSkinEdit::eventFilter(alvo, e);
}

void TfrmConfiguracoesEdita::FormShow() {
  try {
    pgcParametros->setCurrentWidget(trvCG);
    alterados_.Limpar();
    qryConfiguracoes_->Fechar();
    qryConfiguracoes_->DefinirParametro("CODIGO", Codigo);
    qryConfiguracoes_->Abrir();
    if (qryConfiguracoes_->Vazia()) qryConfiguracoes_->Acrescentar();
    CriarFaixasPadrao();
    for (auto* m : modelos_) m->Recarregar();
    for (auto [m, g] :
         {std::pair{modelos_[0], grdGiroMotor}, {modelos_[1], grdHorarioMov}, {modelos_[2], grdVelocidade}})
      m->ConfigurarColunas(*g);
    ExibirCampos();
    MontarArvores();
  } catch (const std::exception& e) {
    Mensagem(QString::fromStdString(std::string(NomeClasseExcecao(e)) + " - " + e.what()), this);
  }
  // Also after an error: the parameter controls usable, the actions only outside view mode.
  for (QWidget* w : std::initializer_list<QWidget*>{gbParam, pgcParametros, trvCG, trvEquipamento, trvTelemetria,
                                                    chkCgVeiculo, chkCgEquipamento, chkCgTelemetria})
    w->setEnabled(true);
  actEditar->setEnabled(Modo != 2);
  actDesativar->setEnabled(Modo != 2);
}

void TfrmConfiguracoesEdita::CriarFaixasPadrao() {
  const std::vector<std::pair<Tabela*, std::vector<TFaixaPadrao>>> padroes = {
      {qryFaixaGiroMotor_.get(),
       {{"500-1000 rpm", 500},
        {"1000-1500 rpm", 1000},
        {"1500-2000 rpm", 1500},
        {"2000-2500 rpm", 2000},
        {"2500-3000 rpm", 2500}}},
      {qryFaixaHorarioMov_.get(),
       {{"00:00-06:00", "00:00"}, {"06:00-12:00", "06:00"}, {"12:00-18:00", "12:00"}, {"18:00-00:00", "18:00"}}},
      {qryFaixaVelocidade_.get(),
       {{"0-20 km/h", 0},
        {"20-40 km/h", 20},
        {"40-60 km/h", 40},
        {"60-80 km/h", 60},
        {"80-100 km/h", 80},
        {"100-120 km/h", 100}}}};
  inserindoPadrao_ = true;
  try {
    for (const auto& [t, faixas] : padroes) {
      if (!t->Vazia()) continue;
      for (const auto& f : faixas) {
        t->Acrescentar();
        t->DefinirValor("DESCRICAO", f.Descricao);
        t->DefinirValor("VALOR", f.Valor_);
        t->Gravar();
      }
      t->Primeiro();
    }
  } catch (...) {
    inserindoPadrao_ = false;
    throw;
  }
  inserindoPadrao_ = false;
}

QTreeWidgetItem* TfrmConfiguracoesEdita::NoParametro(QTreeWidgetItem* pai, const Tabela& p,
                                                     const std::string& identificador) {
  auto obj = std::make_unique<TParametrosCG_Operacao>(*this, *qryCG_);
  obj->Codigo = static_cast<int>(p.ValorCampo("CODIGO").ComoInteiro());
  obj->Descricao = Texto(p.ValorCampo("DESCRICAO"));
  obj->CodigoConfiguracao = Codigo;
  const QString escala = Texto(p.ValorCampo("ESCALA"));
  obj->Escala = escala.trimmed() == ":" ? QString("01:01") : escala;
  const QString arredondamento = Texto(p.ValorCampo("ARREDONDAMENTO"));
  obj->Arredondamento = arredondamento.isEmpty() ? QString("T") : arredondamento;
  obj->TamanhoBytes = static_cast<int>(p.ValorCampo("TAMANHOBYTES").ComoInteiro());
  obj->TipoCampo = Texto(p.ValorCampo("TIPO_CAMPO"));
  obj->ValorFixo = Texto(p.ValorCampo("VALORFIXO"));
  obj->Mascara = Texto(p.ValorCampo("MASCARA"));
  obj->Minimo = p.ValorCampo("INTERVALOMINIMO").ComoDecimal();
  obj->Maximo = p.ValorCampo("INTERVALOMAXIMO").ComoInteiro();
  obj->IdentificadorDispositivo = identificador;
  QString armazenado;
  bool existe = false;
  if (qryCG_->Localizar("CODIGO_CG_DISPOSITIVO", {obj->Codigo})) {
    existe = true;
    obj->Ativo = qryCG_->ValorCampo("ATIVO").ComoTexto() == "T";
    armazenado = Texto(qryCG_->ValorCampo("VALOR"));
    if (obj->Ativo) obj->Valor = armazenado;
  }
  QString texto = obj->Descricao;
  if (!obj->ValorFixo.isEmpty() && !(obj->Ativo && !armazenado.isEmpty()))
    texto += " » " + obj->ValorFixo;
  else if (existe && !armazenado.isEmpty() && obj->Ativo)
    texto += " » " + armazenado;
  auto* no = new QTreeWidgetItem(pai, QStringList{texto});
  parametros_[no] = std::move(obj);
  Pintar(no);
  return no;
}

void TfrmConfiguracoesEdita::MontarArvores() {
  parametros_.clear();
  dispositivosEquipamento_.clear();
  for (QTreeWidget* a : {trvCG, trvEquipamento, trvTelemetria}) a->clear();

  Tabela tecnologias("CG_Geral.Tecnologias", FonteListas());
  tecnologias.DefinirParametro("CODIGOTECNOLOGIA", kTecnologia);
  tecnologias.Abrir();
  const QString raiz = tecnologias.Vazia() ? QString() : Texto(tecnologias.ValorCampo("DESCRICAO"));
  tecnologias.Fechar();
  auto* raizVeiculo = new QTreeWidgetItem(trvCG, QStringList{raiz});
  auto* raizEquipamento = new QTreeWidgetItem(trvEquipamento, QStringList{raiz});
  auto* raizTelemetria = new QTreeWidgetItem(trvTelemetria, QStringList{raiz});

  const std::string perfil = [] {
    auto* dm = ServicosListas().Modulo;
    return dm && dm->UsuarioLogado() ? dm->UsuarioLogado()->PermissaoCG : std::string();
  }();
  for (Tabela* t : {qryCG_Parametros_.get(), qryParametrosDispositivos_.get()}) {
    t->Fechar();
    t->DefinirParametro("PERFIL_ACESSO", perfil);
    t->Abrir();
  }
  qryParametrosDispositivos_->OrdenarPor({{"CODIGOTIPO_DISPOSITIVO"}, {"POSICAO"}});

  Tabela dispositivos("CG_Geral.Dispositivo", FonteListas());
  dispositivos.DefinirParametro("CODIGOTECNOLOGIA", kTecnologia);
  dispositivos.Abrir();
  for (dispositivos.Primeiro(); !dispositivos.Eof(); dispositivos.Proximo()) {
    TTecnologia tec{static_cast<int>(dispositivos.ValorCampo("CODIGO").ComoInteiro()),
                    static_cast<int>(dispositivos.ValorCampo("CODIGOTECNOLOGIA").ComoInteiro()),
                    Texto(dispositivos.ValorCampo("DESCRICAO")), dispositivos.ValorCampo("IDENTIFICADOR").ComoTexto()};
    auto doDispositivo = [&](const Tabela& p) {
      return p.ValorCampo("CODIGOTIPO_DISPOSITIVO").ComoInteiro() == tec.Codigo;
    };
    auto* noVeiculo = new QTreeWidgetItem(raizVeiculo, QStringList{tec.Descricao});
    auto* noTelemetria = new QTreeWidgetItem(raizTelemetria, QStringList{tec.Descricao});
    auto* noEquipamento = new QTreeWidgetItem(raizEquipamento, QStringList{tec.Descricao});
    Tabela& p = *qryCG_Parametros_;
    for (p.Primeiro(); !p.Eof(); p.Proximo()) {
      if (!doDispositivo(p)) continue;
      if (Marcado(p, "TELEMETRIA"))
        NoParametro(noTelemetria, p, tec.Identificador);
      else if (!Marcado(p, "INVISIVEL_PLANOVIAGEM"))
        NoParametro(noVeiculo, p, tec.Identificador);
    }
    Tabela& e = *qryParametrosDispositivos_;
    for (e.Primeiro(); !e.Eof(); e.Proximo())
      if (doDispositivo(e) && !Marcado(e, "INVISIVEL_PLANOVIAGEM")) NoParametro(noEquipamento, e, tec.Identificador);
    dispositivosEquipamento_.emplace_back(noEquipamento, tec);
  }
  dispositivos.Fechar();
  raizVeiculo->setExpanded(true);
  raizEquipamento->setExpanded(true);
  trvTelemetria->expandAll();
  trvCG->setCurrentItem(raizVeiculo);
  trvEquipamento->setCurrentItem(raizEquipamento);
  trvTelemetria->setCurrentItem(raizTelemetria);
}

void TfrmConfiguracoesEdita::Pintar(QTreeWidgetItem* no) {
  auto* p = Parametro(no);
  QFont f = no->font(0);
  f.setBold(p && p->Ativo);
  no->setFont(0, f);
  no->setForeground(0, p && p->Ativo ? QBrush(QColor(Qt::darkBlue)) : QBrush());
}

TParametrosCG_Operacao* TfrmConfiguracoesEdita::Parametro(QTreeWidgetItem* no) const {
  const auto it = parametros_.find(no);
  return it == parametros_.end() ? nullptr : it->second.get();
}

QTreeWidget* TfrmConfiguracoesEdita::ArvoreVisivel() const {
  return static_cast<QTreeWidget*>(pgcParametros->currentWidget());
}

void TfrmConfiguracoesEdita::chkCgVeiculoClick() { MostrarPaginaCG(painel_, 0); }
void TfrmConfiguracoesEdita::chkCgEquipamentoClick() { MostrarPaginaCG(painel_, 1); }
void TfrmConfiguracoesEdita::chkCgTelemetriaClick() { MostrarPaginaCG(painel_, 2); }

void TfrmConfiguracoesEdita::mnCGPopup() {
  auto* p = Parametro(ArvoreVisivel()->currentItem());
  actDesativar->setVisible(p && p->Ativo);
  actEditar->setVisible(p && !p->Ativo);
}

void TfrmConfiguracoesEdita::RegistrarParametro(const TParametrosCG_Operacao& p) {
  for (const auto& i : alterados_.Itens())
    if (i.CgVeiculo == "T" && i.Codigo == p.Codigo) return;
  alterados_.Registrar({p.Codigo, "PARAMETROS", p.IdentificadorDispositivo, "T", p.Valor.toStdString()});
}

void TfrmConfiguracoesEdita::actEditarExecute() {
  // A hidden action also reads as disabled: the view mode is what forbids it.
  if (Modo == 2) return;
  if (Codigo <= 0) {
    Mensagem("Salve a configuração antes de informar parâmetros.", this);
    return;
  }
  auto* no = ArvoreVisivel()->currentItem();
  auto* p = Parametro(no);
  if (!p) return;
  p->Editando = true;
  try {
    p->Ativar();
  } catch (...) {
    p->Editando = false;
    throw;
  }
  p->Editando = false;
  if (!p->Valor.isEmpty()) no->setText(0, p->Descricao + " » " + p->Valor);
  Pintar(no);
  RegistrarParametro(*p);
}

void TfrmConfiguracoesEdita::actDesativarExecute() {
  if (Modo == 2) return;
  auto* no = ArvoreVisivel()->currentItem();
  auto* p = Parametro(no);
  if (!p) return;
  p->Desativar();
  no->setText(0, p->ValorFixo.isEmpty() ? p->Descricao : p->Descricao + " » " + p->ValorFixo);
  Pintar(no);
  RegistrarParametro(*p);
}

// ---------------------------------------------------------------- bands

bool TfrmConfiguracoesEdita::DescricaoFaixaDuplicada(const Tabela& faixa, const QString& descricao) {
  const std::string tabela = faixa.Nome() == "CG_Geral.FaixaGiroMotor"    ? "CG_GERAL_FAIXAGIROMOTOR"
                             : faixa.Nome() == "CG_Geral.FaixaHorarioMov" ? "CG_GERAL_FAIXAHORARIOMOV"
                                                                          : "CG_GERAL_FAIXAVELOCIDADE";
  return DescricaoFaixaCGDuplicada(tabela, Codigo, descricao);
}

bool TfrmConfiguracoesEdita::RegrasFaixa(Tabela& faixa, const std::string& campo, Valor& valor) {
  const Valor antigo = faixa.ValorCampo(campo);
  if (campo == "DESCRICAO") {
    if (Texto(valor) == Texto(antigo) && valor.Nulo() == antigo.Nulo()) return true;
    if (valor.Nulo() || valor.ComoTexto().empty()) return false;
    if (DescricaoFaixaDuplicada(faixa, Texto(valor))) {
      Mensagem(kDuplicada, this);
      return false;
    }
    return true;
  }
  if (campo != "VALOR") return true;
  if (&faixa == qryFaixaHorarioMov_.get()) {
    const QString v = ValorFaixaHorario(valor.Nulo() ? QString() : Texto(valor), Texto(antigo));
    if (v == Texto(antigo)) return false;
    valor = v.toStdString();
    return true;
  }
  if (valor.Nulo()) return false;
  bool ok = false;
  const qlonglong n = Texto(valor).trimmed().toLongLong(&ok);
  if (!ok) return false;
  const int64_t velho = antigo.Nulo() ? 0 : antigo.ComoInteiro();
  const int64_t v = ValorFaixaNumerica(n, velho);
  if (v == velho && !antigo.Nulo()) return false;
  valor = static_cast<long long>(v);
  return true;
}

void TfrmConfiguracoesEdita::FaixaGravada(Tabela& faixa, const std::string& campoAlterado) {
  if (campoAlterado != "VALOR") return;
  const std::string novo = faixa.ValorCampo("VALOR").ComoTexto();
  if (novo.empty() || novo == faixa.ValorOriginal("VALOR").ComoTexto()) return;
  const std::string tipo = &faixa == qryFaixaGiroMotor_.get()    ? "GIROMOTOR"
                           : &faixa == qryFaixaHorarioMov_.get() ? "HORARIOMOV"
                                                                 : "VELOCIDADE";
  alterados_.Registrar({static_cast<int32_t>(faixa.ValorCampo("CODIGO").ComoInteiro()), tipo, "", "", novo});
}

// ---------------------------------------------------------------- save

void TfrmConfiguracoesEdita::RenovarCRCs() {
  Tabela& crc = *qryGrupos_CG_CRC_;
  auto renovar = [&] {
    crc.Editar();
    crc.DefinirValor("CRC", gerador_.Proximo());
    crc.Gravar();
  };
  bool renovou00 = false;
  bool faixaAlterada = false;
  for (const auto& i : alterados_.Itens())
    if (i.Tipo != "PARAMETROS") faixaAlterada = true;
  if (!alterados_.TemIdentificador("00") && faixaAlterada && crc.Localizar("DISPOSITIVO_IDENTIFICADOR", {"00"})) {
    renovar();
    renovou00 = true;
  }
  for (const auto& [no, tec] : dispositivosEquipamento_) {
    if (crc.Localizar("DISPOSITIVO_IDENTIFICADOR", {tec.Identificador})) {
      if (tec.Identificador == "00" && renovou00) continue;
      if (alterados_.TemIdentificador(tec.Identificador)) renovar();
    } else {
      crc.Acrescentar();
      crc.DefinirValor("DISPOSITIVO_IDENTIFICADOR", tec.Identificador);
      crc.DefinirValor("CRC", gerador_.Proximo());
      crc.Gravar();
    }
  }
}

void TfrmConfiguracoesEdita::actGravarExecute() {
  Tabela& g = *qryConfiguracoes_;
  const Valor descricao = g.ValorCampo("DESCRICAO");
  // A group is never stored without a description, a new one included.
  if (descricao.ComoTexto().empty() || descricao.ComoTexto() != g.ValorOriginal("DESCRICAO").ComoTexto()) {
    if (!ValidaCampoObrigatorio(edtDescricao, "Descrição", [this](const QString& t) { Mensagem(t, this); }, {})) return;
    Tabela verificar("CG_Geral.VerificarDesc", FonteListas());
    verificar.DefinirParametro("DESCRICAO", descricao.ComoTexto());
    verificar.DefinirParametro("CODIGO", Codigo);
    bool duplicada = false;
    try {
      verificar.Abrir();
      duplicada = !verificar.Vazia();
    } catch (...) {
      verificar.Fechar();
      throw;
    }
    verificar.Fechar();
    if (duplicada) {
      Mensagem(kDuplicada, this);
      edtDescricao->setFocus();
      return;
    }
  }
  for (Tabela* t : {qryFaixaGiroMotor_.get(), qryFaixaHorarioMov_.get(), qryFaixaVelocidade_.get()})
    if (EmEdicao(*t)) t->Gravar();
  RenovarCRCs();
  // The group and its details are stored first: a refusal leaves the editor open and sends
  // nothing to the vehicles.
  TfrmFormSkinEdit::actGravarExecute();
  if (!alterados_.Itens().empty()) AtualizarVeiculos();
}

void TfrmConfiguracoesEdita::AtualizarVeiculos() {
  auto fonte = FonteListas();
  Tabela veiculos("CG_Geral.CRCVeiculoCG", fonte);
  veiculos.DefinirParametro("CODIGO_GRUPO_CG", Codigo);
  veiculos.Abrir();
  if (veiculos.Vazia()) return;
  // What each vehicle's device needs for the request, by vehicle and device identifier.
  struct TDispositivo {
    int32_t Grupo, Dispositivo, Tipo;
    std::string Serie;
  };
  std::map<std::pair<int32_t, std::string>, TDispositivo> dispositivos;
  {
    Tabela alterar("CG_Geral.AtualizarVeiculosCG", fonte);
    alterar.Abrir();
    for (alterar.Primeiro(); !alterar.Eof(); alterar.Proximo())
      dispositivos.try_emplace(
          {static_cast<int32_t>(alterar.ValorCampo("CODIGOVEICULO").ComoInteiro()),
           alterar.ValorCampo("IDENTIFICADOR").ComoTexto()},
          TDispositivo{static_cast<int32_t>(alterar.ValorCampo("CODIGO_GRUPO_CG").ComoInteiro()),
                       static_cast<int32_t>(alterar.ValorCampo("CODIGODISPOSITIVO").ComoInteiro()),
                       static_cast<int32_t>(alterar.ValorCampo("CODIGOTIPODISPOSITIVO").ComoInteiro()),
                       alterar.ValorCampo("NUMERO_SERIE").ComoTexto()});
    alterar.Fechar();
  }
  Tabela parametro("CG_Geral.VeiculoParametrosCG_Dispositivo", fonte);
  Tabela giro("CG_Geral.VeiculoGiroMotor_CG", fonte);
  Tabela horario("CG_Geral.VeiculoHorarioMov_CG", fonte);
  Tabela velocidade("CG_Geral.VeiculoVelocidade_CG", fonte);
  // Whether the vehicle holds a value of its own for the item.
  auto temProprio = [&](int32_t veiculo, const TItemAlterado& item) {
    Tabela& t = item.Tipo == "PARAMETROS"   ? parametro
                : item.Tipo == "GIROMOTOR"  ? giro
                : item.Tipo == "HORARIOMOV" ? horario
                                            : velocidade;
    t.Fechar();
    if (&t == &parametro) {
      t.DefinirParametro("CODIGO_VEICULO", veiculo);
      t.DefinirParametro("CODIGO_CG_DISPOSITIVO", item.Codigo);
    } else {
      t.DefinirParametro("CODIGOVEICULO", veiculo);
      t.DefinirParametro("CODIGO_FAIXA_GRUPO_CG", item.Codigo);
    }
    t.Abrir();
    const bool tem = !t.Vazia();
    t.Fechar();
    return tem;
  };
  TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG lista;
  for (veiculos.Primeiro(); !veiculos.Eof(); veiculos.Proximo()) {
    const auto veiculo = static_cast<int32_t>(veiculos.ValorCampo("CODIGO").ComoInteiro());
    for (const auto& item : alterados_.Itens()) {
      if (temProprio(veiculo, item)) continue;
      const std::string identificador = item.Tipo == "PARAMETROS" ? item.IdentificadorTecnologia : "00";
      const int32_t crc = gerador_.Proximo();
      AlterarCRCVeiculo(veiculo, crc, identificador);
      if (const auto d = dispositivos.find({veiculo, identificador}); d != dispositivos.end()) {
        auto& v = lista.Add();
        v.CodigoVeiculo = veiculo;
        v.CodigoGrupoCGVeiculo = d->second.Grupo;
        v.CodigoDispositivo = d->second.Dispositivo;
        v.CodigoTipoDispositivo = d->second.Tipo;
        v.NumeroSerie = d->second.Serie;
        v.NovoCRC = std::to_string(crc);
        v.IdentificadorDispositivo = identificador;
      }
      break;
    }
  }
  veiculos.Fechar();
  if (lista.GetCount() > 0 && !SolicitarAtualizacao(lista))
    Mensagem(
        "Não foi possível o envio da CG. O envio acontecerá no próximo recebimento de periódico de cada "
        "Veículo.",
        this);
}

}  // namespace cliente
