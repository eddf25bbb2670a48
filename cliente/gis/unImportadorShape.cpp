/*
 * Drives an import of a shapefile's shapes into the server's tables as sectors, macro sectors,
 * routes, references, clients or areas. Opening a file fills the map layer, an attribute table
 * with one row per shape, and the combos that map file fields to import fields. A filter narrows
 * the table, and the rows it leaves decide which shapes show on the map and which ones an import
 * receives. Processing reads the current tab, packs its combos and switches into an options
 * struct, and hands that with the shapes to the gis engine. Progress, log lines and reload
 * requests come back through callbacks.
 */
#include "cliente/gis/unImportadorShape.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uMaiusculasAoDigitar.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/gis/uImportacaoPontos.h"
#include "cliente/gis/uImportacaoRotas.h"
#include "cliente/gis/uRegrasGis.h"
#include "cliente/mapa/uVisorMapa.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/config/ini.h"
#include "plataforma/tabelas/cliente_adaptador.h"

namespace cliente {

namespace g = cliente::gis;
using gis::TGIS_Shape;
using gis::TTipoForma;
using tabelas::DefCampo;
using tabelas::TipoCampo;
using tabelas::Valor;

namespace {

// The field holding a row's shape position in the shape list (not an identifier a filter could
// name, so no attribute meets it).
constexpr const char* kCampoForma = "#FORMA";

// fromStdString decodes the bytes as UTF-8, so text from the engines has to be in that encoding by
// the time it gets here.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The names stored in the "Tipo" column of cdsCampos. A kind outside the four gives an empty
// string, not an error.
const char* TipoDoAtributo(g::TTipoAtributo t) {
  switch (t) {
    case g::TTipoAtributo::Texto: return "string";
    case g::TTipoAtributo::Inteiro: return "number";
    case g::TTipoAtributo::Decimal: return "float";
    case g::TTipoAtributo::Data: return "date";
    default: return "";
  }
}

// "hh:mm" as a fraction of a day; "10%" as 10.
double FracaoDia(const QString& hhmm) {
  // "00:30" gives 30 / 1440, about 0.0208, and "01:00" gives about 0.0417. Text that doesn't split
  // into exactly two parts gives 0. A blank masked field reads ":", whose two empty halves convert
  // to 0 as well.
  const QStringList p = hhmm.trimmed().split(':');
  if (p.size() != 2) return 0;
  return (p[0].trimmed().toInt() * 60 + p[1].trimmed().toInt()) / 1440.0;
}
// Works on a copy because remove() edits in place. A blank masked field reads "%", which leaves
// nothing to convert and gives 0.
int64_t Porcento(const QString& t) { return QString(t).remove('%').trimmed().toLongLong(); }

// Red goes in the low byte, then green, then blue, the reverse of HTML order. Yellow (255, 255, 0)
// becomes 0x00FFFF and pure red becomes 0x0000FF. Alpha is dropped.
uint32_t CorParaInteiro(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

// The viewer's layer of the opened shapefile, built from the strict read.
std::unique_ptr<TGIS_Layer> CamadaDoShape(const g::TShapeImportacao& s, const QString& nome) {
  // Shapes are added in the order of s.Formas with none skipped, so a position in this layer is
  // also a position in the imported shape list. AplicarFiltroShapes relies on that when it uses a
  // row's stored position to index the layer.
  auto c = std::make_unique<TGIS_Layer>();
  c->Name = nome;
  c->Params.AreaCor = QColor(180, 210, 255);
  c->Params.AreaContornoCor = QColor(20, 60, 160);
  c->Params.LinhaCor = QColor(20, 60, 160);
  c->Params.LinhaLargura = -2;
  c->Params.MarcadorCor = QColor(200, 30, 30);
  c->Params.Transparencia = 30;
  // One form type serves the whole layer. Whatever is neither polygon nor line is drawn as points.
  const TTipoForma tipo = s.Tipo == g::TTipoShapeImportacao::Poligono ? TTipoForma::Area
                          : s.Tipo == g::TTipoShapeImportacao::Linha  ? TTipoForma::Linha
                                                                      : TTipoForma::Ponto;
  for (const auto& f : s.Formas) {
    TGIS_Shape forma;
    forma.Uid = f.Numero;
    forma.Tipo = tipo;
    for (const auto& parte : f.Partes) {
      QPolygonF p;
      for (const auto& pt : parte) p << QPointF(pt.X, pt.Y);
      // The bounds have to be taken before the polygon is moved into Partes on the next line,
      // since a moved-from polygon can't be relied on to hold its points.
      forma.Extensao = forma.Extensao.isNull() ? p.boundingRect() : forma.Extensao.united(p.boundingRect());
      forma.Partes.push_back(std::move(p));
    }
    // Names and values are paired by position and the loop stops at the shorter list. A missing
    // value becomes an invalid QVariant, which keeps it distinct from an empty text.
    for (size_t i = 0; i < s.Atributos.size() && i < f.Valores.size(); ++i)
      forma.Campos.emplace_back(Q(s.Atributos[i].Nome), f.Valores[i] ? QVariant(Q(*f.Valores[i])) : QVariant());
    c->Formas().push_back(std::move(forma));
  }
  return c;
}

// The returned widget also serves as the tab's identity: btnProcessarClick and pgcTipoChange
// compare it with currentWidget() instead of using a tab index, so tabs can be reordered freely.
QWidget* Pagina(QTabWidget* pai, const char* nome, const char* titulo) {
  auto* p = new QWidget(pai);
  p->setObjectName(nome);
  pai->addTab(p, titulo);
  return p;
}

// Boxes start ticked, so an untouched form both inserts and updates.
QCheckBox* Marca(QWidget* pai, const char* nome, const char* texto) {
  auto* c = new QCheckBox(texto, pai);
  c->setObjectName(nome);
  c->setChecked(true);
  return c;
}

// Starts at 25 with a floor of 1. The maximum passed in is only the widget's own limit; the
// constructor connects a handler that pulls larger values down to 99.
QSpinBox* Raio(QWidget* pai, const char* nome, int maximo) {
  auto* s = new QSpinBox(pai);
  s->setObjectName(nome);
  s->setRange(1, maximo);
  s->setValue(25);
  return s;
}

// The mask is set before the text so that the initial value is fitted to it. In a Qt mask "9" is a
// required digit and "0" an optional one, and "_" after the semicolon is what blanks look like.
// text() returns the separators but not the blanks.
QLineEdit* Mascara(QWidget* pai, const char* nome, const char* mascara, const char* valor) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  e->setInputMask(mascara);
  e->setText(valor);
  return e;
}

}  // namespace

// Builds the local tables, then the widgets, then the models, then the connections, and finally
// loads the company's lists. The order matters in places: the views need tables that already have
// columns, and the colour buttons need fCores filled. Sector types are not loaded here but on the
// first show.
TfrmImportadorShape::TfrmImportadorShape(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmImportadorShape"),
      qryTiposSetores("Gis.TipoSetores", dm.RemoteAdapterDB()),
      qryOperacoes("Relatorios.ListarOperacoes", dm.RemoteAdapterRelatorios()),
      qryPadroesAgenda("Importador.PadroesAgenda", dm.RemoteAdapterDB()),
      qryTiposReferencias("Importador.ReferenciasTipo", dm.RemoteAdapterDB()),
      qryTiposClientes("Importador.ClientesTipo", dm.RemoteAdapterDB()),
      dm_(dm) {
  setWindowTitle("Importador GIS");
  // Slots 0 and 1 are the minimum and maximum time colours, 2 and 3 the distance ones. They must
  // be set before the buttons are created below, because DesenharCor reads them at once.
  fCores[0] = fCores[2] = Qt::yellow;
  fCores[1] = fCores[3] = Qt::red;
  // The file and colour dialogs sit behind callable members, so they can be replaced without
  // touching the handlers. A cancelled file dialog returns an empty string, which btnAbrirClick
  // takes as "nothing chosen".
  EscolherArquivo = [this] { return QFileDialog::getOpenFileName(this, "Abrir", {}, "Shape File (*.shp)"); };
  // getColor returns an invalid colour when the user cancels; turning that into nullopt lets
  // EscolherCorAlarme keep the colour it had.
  EscolherCor = [this](QColor atual) -> std::optional<QColor> {
    const QColor c = QColorDialog::getColor(atual, this);
    if (!c.isValid()) return std::nullopt;
    return c;
  };

  // The local tables.
  cdsCampos.CriarLocal({DefCampo{.Nome = "Descricao", .Tamanho = 64}, DefCampo{.Nome = "Tipo", .Tamanho = 64},
                        DefCampo{.Nome = "Codigo", .Tipo = TipoCampo::Inteiro}});
  cdsAgenda.CriarLocal(
      {DefCampo{.Nome = "Descricao", .Tamanho = 64, .SomenteLeitura = true, .Rotulo = "Agenda Operação"},
       DefCampo{.Nome = "Frequencia", .Tamanho = 64, .Rotulo = "Texto"},
       DefCampo{.Nome = "CodigoAgenda", .Tipo = TipoCampo::Inteiro, .Largura = 0}});
  // The index goes with this creation of the table. cbxSetorOperacaoChange recreates the table and
  // adds the index again.
  cdsAgenda.AdicionarIndice("idxDescricao", "Descricao");
  cdsRotaTipoTrechos.CriarLocal({DefCampo{.Nome = "Tipo", .Tamanho = 64, .SomenteLeitura = true},
                                 DefCampo{.Nome = "Texto", .Tamanho = 64},
                                 DefCampo{.Nome = "Valor", .Tamanho = 2, .Largura = 0}});
  cdsRotas.CriarLocal({DefCampo{.Nome = "Rota", .Tamanho = 64}, DefCampo{.Nome = "Setor", .Tamanho = 64},
                       DefCampo{.Nome = "Apelido", .Tamanho = 64}, DefCampo{.Nome = "MacroSetor", .Tamanho = 64},
                       DefCampo{.Nome = "Count", .Tipo = TipoCampo::Inteiro}});
  cdsSetorAreaTemp.CriarLocal({DefCampo{.Nome = "CODIGOSETOR", .Tipo = TipoCampo::Inteiro},
                               DefCampo{.Nome = "SETOR", .Tamanho = 50},
                               DefCampo{.Nome = "MACROSETOR", .Tamanho = 100}});
  // The first pair is spelled out so that the braced ones take its type. These rows go in before
  // the insert hooks are set further down, which is why this loop doesn't raise fPreenchendo as
  // the later fills do.
  for (auto [tipo, valor] : {std::pair{"MANUAL", "DM"}, {"DESLOCAMENTO", "DN"}, {"COLETA", "DS"}}) {
    cdsRotaTipoTrechos.Acrescentar();
    cdsRotaTipoTrechos.DefinirValor("Tipo", tipo);
    cdsRotaTipoTrechos.DefinirValor("Valor", valor);
    cdsRotaTipoTrechos.Gravar();
  }
  cdsRotaTipoTrechos.Primeiro();
  // The user edits "Texto" but adds no row.
  auto soAoPreencher = [this](tabelas::Tabela&) { return fPreenchendo; };
  // The hook answers with fPreenchendo, so code that appends to one of these three tables has to
  // raise the flag first and lower it afterwards, also when an error cuts the fill short.
  cdsAgenda.AntesDeInserir = soAoPreencher;
  cdsRotaTipoTrechos.AntesDeInserir = soAoPreencher;
  cdsCampos.AntesDeInserir = soAoPreencher;

  // Layout: the configuration on the left, the map and the data on the right.
  auto* v = new QVBoxLayout(this);
  auto* divisor = new QSplitter(this);
  v->addWidget(divisor, 1);
  pnlConfig = new QWidget(divisor);
  pnlConfig->setObjectName("pnlConfig");
  auto* vc = new QVBoxLayout(pnlConfig);
  auto* botoes = new QHBoxLayout;
  btnAbrir = new QPushButton("Abrir", pnlConfig);
  btnAbrir->setObjectName("btnAbrir");
  btnProcessar = new QPushButton("Processar", pnlConfig);
  btnProcessar->setObjectName("btnProcessar");
  // Stays off until AbrirShape succeeds, and goes off again if a later file fails to open.
  btnProcessar->setEnabled(false);
  botoes->addWidget(btnAbrir);
  botoes->addWidget(btnProcessar);
  vc->addLayout(botoes);
  auto* filtro = new QHBoxLayout;
  edtFiltro = new QLineEdit(pnlConfig);
  edtFiltro->setObjectName("edtFiltro");
  MaiusculasAoDigitar(edtFiltro);
  btnAplicar = new QPushButton("Aplicar", pnlConfig);
  btnAplicar->setObjectName("btnAplicar");
  btnAplicar->setEnabled(false);
  filtro->addWidget(new QLabel("Filtro", pnlConfig));
  filtro->addWidget(edtFiltro, 1);
  filtro->addWidget(btnAplicar);
  vc->addLayout(filtro);
  edtStatus = new QLabel(pnlConfig);
  edtStatus->setObjectName("edtStatus");
  vc->addWidget(edtStatus);

  pgcTipo = new QTabWidget(pnlConfig);
  pgcTipo->setObjectName("pgcTipo");
  vc->addWidget(pgcTipo, 1);
  // Makes a combo that lists the file's fields. porCodigo decides how its choice survives the
  // opening of another file: true keeps the position in the list, false looks for the same field
  // name. The combo is born as a child of the form and moved to its page here.
  auto combo = [this](const char* nome, bool porCodigo, QWidget* pai, QFormLayout* f, const char* rotulo,
                      const char* dica) {
    auto* c = ComboCampo(nome, porCodigo);
    c->setParent(pai);
    c->setToolTip(dica);
    f->addRow(rotulo, c);
    return c;
  };
  // Makes a plain combo that isn't registered in fCombosCampos, so opening a file doesn't refill
  // it with field names. PreencherCombo loads these from server queries.
  auto lista = [](const char* nome, QWidget* pai, QFormLayout* f, const char* rotulo) {
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    f->addRow(rotulo, c);
    return c;
  };

  // Setores.
  pgSetores = Pagina(pgcTipo, "pgSetores", "Setores");
  {
    auto* f = new QFormLayout(pgSetores);
    cbxSetorDescricao = combo("cbxSetorDescricao", true, pgSetores, f, "SETOR", "* Campo que identifica o SETOR");
    cbxSetorApelido = combo("cbxSetorApelido", true, pgSetores, f, "APELIDO", "Campo do APELIDO do setor");
    cbxSetorIdentificador =
        combo("cbxSetorIdentificador", true, pgSetores, f, "IDENTIFICADOR", "Campo do IDENTIFICADOR do setor");
    cbxSetorFrequencia =
        combo("cbxSetorFrequencia", true, pgSetores, f, "FREQUÊNCIA", "Campo da FREQUÊNCIA (agenda) do setor");
    cbxSetorMacro = combo("cbxSetorMacro", true, pgSetores, f, "MACRO SETOR", "* Campo que identifica o MACRO SETOR");
    cbxSetorCor = combo("cbxSetorCor", true, pgSetores, f, "COR", "Campo da COR do setor (formato HTML, ex.:#FF00FF)");
    cbxSetorTipo = lista("cbxSetorTipo", pgSetores, f, "TIPO DO SETOR");
    cbxSetorOperacao = lista("cbxSetorOperacao", pgSetores, f, "OPERAÇÃO");
    chkSetorInserir = Marca(pgSetores, "chkSetorInserir", "Inserir Setores");
    chkSetorAlterar = Marca(pgSetores, "chkSetorAlterar", "Alterar Setores");
    f->addRow(chkSetorInserir, chkSetorAlterar);
    grdAgenda = new QTableView(pgSetores);
    grdAgenda->setObjectName("grdAgenda");
    f->addRow(new QLabel("Agendas da Operação", pgSetores));
    f->addRow(grdAgenda);
    // The order is the meaning: index i picks the button, the colour in fCores and, in
    // PreencherAlarmes, the option that receives it. Keep all three in step.
    const char* nomesCores[] = {"pnlMinTmpo", "pnlMaxTmpo", "pnlMinDist", "pnlMaxDist"};
    for (int i = 0; i < 4; ++i) {
      pnlCores[i] = new QToolButton(pgSetores);
      pnlCores[i]->setObjectName(nomesCores[i]);
      pnlCores[i]->setIconSize(QSize(16, 16));
      // i is captured by value; each button has to keep its own index after the loop ends.
      connect(pnlCores[i], &QToolButton::clicked, this, [this, i] { EscolherCorAlarme(i); });
      DesenharCor(i);
    }
    auto* tempo = new QGroupBox("Tolerância deTempo", pgSetores);
    auto* ht = new QHBoxLayout(tempo);
    edtTmpoMin = Mascara(tempo, "edtTmpoMin", "90:00;_", "00:30");
    edtTmpoMax = Mascara(tempo, "edtTmpoMax", "90:00;_", "01:00");
    for (auto* w : std::initializer_list<QWidget*>{edtTmpoMin, pnlCores[0], edtTmpoMax, pnlCores[1]}) ht->addWidget(w);
    auto* dist = new QGroupBox("Tolerância de Distância", pgSetores);
    auto* hd = new QHBoxLayout(dist);
    edtDistMin = Mascara(dist, "edtDistMin", "99%;_", "10%");
    edtDistMax = Mascara(dist, "edtDistMax", "99%;_", "30%");
    for (auto* w : std::initializer_list<QWidget*>{edtDistMin, pnlCores[2], edtDistMax, pnlCores[3]}) hd->addWidget(w);
    f->addRow(tempo);
    f->addRow(dist);
  }
  // Macro Setores.
  pgMacroSetores = Pagina(pgcTipo, "pgMacroSetores", "Macro Setores");
  {
    auto* f = new QFormLayout(pgMacroSetores);
    cbxMacroDescricao =
        combo("cbxMacroDescricao", true, pgMacroSetores, f, "MACRO SETOR", "* Campo que identifica o MACRO SETOR");
    cbxMacroApelido = combo("cbxMacroApelido", true, pgMacroSetores, f, "APELIDO", "Campo do APELIDO");
    cbxMacroCor =
        combo("cbxMacroCor", true, pgMacroSetores, f, "COR", "Campo da COR do macro setor (formato HTML, ex.:#FF00FF)");
    chkMacroInserir = Marca(pgMacroSetores, "chkMacroInserir", "Inserir Macro Setores");
    chkMacroAlterar = Marca(pgMacroSetores, "chkMacroAlterar", "Alterar Macro Setores");
    f->addRow(chkMacroInserir, chkMacroAlterar);
  }
  // Rotas.
  pgRotas = Pagina(pgcTipo, "pgRotas", "Rotas");
  {
    auto* f = new QFormLayout(pgRotas);
    cbxRotaDescricao = combo("cbxRotaDescricao", true, pgRotas, f, "ROTA", "* Campo que identifica a ROTA");
    cbxRotaApelido = combo("cbxRotaApelido", true, pgRotas, f, "APELIDO", "Campo do APELIDO da rota");
    cbxRotaSetor = combo("cbxRotaSetor", true, pgRotas, f, "SETOR", "* Campo que identifica o SETOR");
    cbxRotaMacroSetor =
        combo("cbxRotaMacroSetor", true, pgRotas, f, "MACRO SETOR", "* Campo que identifica o MACRO SETOR");
    cbxRotaRua = combo("cbxRotaRua", true, pgRotas, f, "RUA", "Campo da RUA do trecho");
    cbxRotaAnterior = combo("cbxRotaAnterior", true, pgRotas, f, "ANTERIOR", "Campo da transversal ANTERIOR");
    cbxRotaPosterior = combo("cbxRotaPosterior", true, pgRotas, f, "POSTERIOR", "Campo da transversal POSTERIOR");
    cbxRotaSequencia = combo("cbxRotaSequencia", true, pgRotas, f, "SEQUÊNCIA", "Campo da SEQUÊNCIA do trecho");
    cbxRotaTipo = combo("cbxRotaTipo", true, pgRotas, f, "TIPO", "Campo do TIPO do trecho");
    cbxRotaTipoSetor = lista("cbxRotaTipoSetor", pgRotas, f, "TIPO DO SETOR");
    chkRotaInserir = Marca(pgRotas, "chkRotaInserir", "Inserir Rotas");
    chkRotaAlterar = Marca(pgRotas, "chkRotaAlterar", "Alterar Rotas");
    chkRotaPacman = Marca(pgRotas, "chkRotaPacman", "Criar Pacman");
    f->addRow(chkRotaInserir, chkRotaAlterar);
    edtRotaRaioPacman = Raio(pgRotas, "edtRotaRaioPacman", 100);
    f->addRow(chkRotaPacman, edtRotaRaioPacman);
    grdRotaTipoTrechos = new QTableView(pgRotas);
    grdRotaTipoTrechos->setObjectName("grdRotaTipoTrechos");
    f->addRow(new QLabel("Tipos de Trechos", pgRotas));
    f->addRow(grdRotaTipoTrechos);
    // The signal fires only on a change. Both widgets start in the matching state, ticked and
    // enabled, so no first call is needed.
    connect(chkRotaPacman, &QCheckBox::toggled, edtRotaRaioPacman, &QWidget::setEnabled);
  }
  // Referências and Clientes.
  pgReferencias = Pagina(pgcTipo, "pgReferencias", "Referências");
  {
    auto* f = new QFormLayout(pgReferencias);
    auto* p = pgReferencias;
    cbxReferenciaDescricao =
        combo("cbxReferenciaDescricao", false, p, f, "DESCRIÇÃO", "* Campo da DESCRIÇÃO da referência");
    cbxReferenciaIdentificador =
        combo("cbxReferenciaIdentificador", false, p, f, "IDENTIFICADOR", "* Campo que identifica a referência");
    cbxReferenciaRua = combo("cbxReferenciaRua", false, p, f, "RUA", "Campo da RUA");
    cbxReferenciaNumero = combo("cbxReferenciaNumero", false, p, f, "NÚMERO", "Campo do NÚMERO");
    cbxReferenciaComplemento = combo("cbxReferenciaComplemento", false, p, f, "COMPLEMENTO", "Campo do COMPLEMENTO");
    cbxReferenciaBairro = combo("cbxReferenciaBairro", false, p, f, "BAIRRO", "Campo do BAIRRO");
    cbxReferenciaCidade = combo("cbxReferenciaCidade", false, p, f, "CIDADE", "Campo da CIDADE");
    cbxReferenciaEstado = combo("cbxReferenciaEstado", false, p, f, "ESTADO", "Campo do ESTADO");
    cbxReferenciaCEP = combo("cbxReferenciaCEP", false, p, f, "CEP", "Campo do CEP");
    cbxReferenciaContato = combo("cbxReferenciaContato", false, p, f, "CONTATO", "Campo do CONTATO");
    cbxReferenciaTelefone = combo("cbxReferenciaTelefone", false, p, f, "TELEFONE", "Campo do TELEFONE");
    cbxReferenciaTipo = lista("cbxReferenciaTipo", p, f, "TIPO");
    edtReferenciaRaio = Raio(p, "edtReferenciaRaio", 1000);
    f->addRow("RAIO", edtReferenciaRaio);
    chkReferenciaInserir = Marca(p, "chkReferenciaInserir", "Inserir Referência");
    chkReferenciaAlterar = Marca(p, "chkReferenciaAlterar", "Alterar Referência");
    f->addRow(chkReferenciaInserir, chkReferenciaAlterar);
  }
  pgClientes = Pagina(pgcTipo, "pgClientes", "Clientes");
  {
    auto* f = new QFormLayout(pgClientes);
    auto* p = pgClientes;
    cbxClienteDescricao = combo("cbxClienteDescricao", false, p, f, "DESCRIÇÃO", "* Campo da DESCRIÇÃO do cliente");
    cbxClienteIdentificador =
        combo("cbxClienteIdentificador", false, p, f, "IDENTIFICADOR", "* Campo que identifica o cliente");
    cbxClienteRua = combo("cbxClienteRua", false, p, f, "RUA", "Campo da RUA");
    cbxClienteNumero = combo("cbxClienteNumero", false, p, f, "NÚMERO", "Campo do NÚMERO");
    cbxClienteComplemento = combo("cbxClienteComplemento", false, p, f, "COMPLEMENTO", "Campo do COMPLEMENTO");
    cbxClienteBairro = combo("cbxClienteBairro", false, p, f, "BAIRRO", "Campo do BAIRRO");
    cbxClienteCidade = combo("cbxClienteCidade", false, p, f, "CIDADE", "Campo da CIDADE");
    cbxClienteEstado = combo("cbxClienteEstado", false, p, f, "ESTADO", "Campo do ESTADO");
    cbxClienteCep = combo("cbxClienteCep", false, p, f, "CEP", "Campo do CEP");
    cbxClienteContato = combo("cbxClienteContato", false, p, f, "CONTATO", "Campo do CONTATO");
    cbxClienteTelefone = combo("cbxClienteTelefone", false, p, f, "TELEFONE", "Campo do TELEFONE");
    cbxClientePessoa = combo("cbxClientePessoa", false, p, f, "PESSOA", "Campo do tipo de PESSOA");
    cbxClienteCnpj = combo("cbxClienteCnpj", false, p, f, "CNPJ", "Campo do CNPJ");
    cbxClienteTipo = lista("cbxClienteTipo", p, f, "TIPO");
    edtClienteRaio = Raio(p, "edtClienteRaio", 1000);
    f->addRow("RAIO", edtClienteRaio);
    chkClienteInserir = Marca(p, "chkClienteInserir", "Inserir Cliente");
    chkClienteAlterar = Marca(p, "chkClienteAlterar", "Alterar Cliente");
    f->addRow(chkClienteInserir, chkClienteAlterar);
  }
  // Shape.
  pgShape = Pagina(pgcTipo, "pgShape", "Shape");
  {
    auto* f = new QFormLayout(pgShape);
    cbxAreaDescricao = combo("cbxAreaDescricao", true, pgShape, f, "DESCRIÇÃO", "* Campo que identifica a área");
    cbInserir = Marca(pgShape, "cbInserir", "Inserir ");
    cbAlterar = Marca(pgShape, "cbAlterar", "Alterar ");
    f->addRow(cbInserir, cbAlterar);
    auto* estrutura = new QGroupBox("Importar para estrutura de tabelas de:", pgShape);
    estrutura->setObjectName("rgEstrutura");
    auto* he = new QHBoxLayout(estrutura);
    rgEstruturaSetores = new QRadioButton("Setores", estrutura);
    rgEstruturaFormas = new QRadioButton("Formas", estrutura);
    rgEstruturaSetores->setChecked(true);
    he->addWidget(rgEstruturaSetores);
    he->addWidget(rgEstruturaFormas);
    f->addRow(estrutura);
    cbTipo = new QComboBox(pgShape);
    cbTipo->setObjectName("cbTipo");
    // Item order is data here, since ProcessarAreas sends a number worked out from the position.
    // Add new items at the end.
    cbTipo->addItems({"POLIGONO", "POLILINHA", "CIRCULO", "NADA"});
    lblTipo = new QLabel("TIPO", pgShape);
    f->addRow(lblTipo, cbTipo);
    lblTipo->hide();
    cbTipo->hide();
    // Listening to one button is enough. The two radio buttons share a parent and exclude each
    // other, so choosing "Setores" also toggles "Formas" off and fires this signal.
    connect(rgEstruturaFormas, &QRadioButton::toggled, this, [this] { rgEstruturaClick(); });
  }
  pbProgresso = new QProgressBar(pnlConfig);
  pbProgresso->setObjectName("pbProgresso");
  pbProgresso->hide();
  vc->addWidget(pbProgresso);

  // The map and the attribute table.
  auto* direita = new QWidget(divisor);
  auto* vd = new QVBoxLayout(direita);
  pgcGIS = new QTabWidget(direita);
  pgcGIS->setObjectName("pgcGIS");
  gis = new TGIS_ViewerWnd(pgcGIS);
  gis->setObjectName("gis");
  gis->Units = 20;
  // Without mouse tracking Qt sends move events only while a button is held, and the coordinate
  // labels would stand still as the pointer crosses the map.
  gis->setMouseTracking(true);
  // Lets the viewer take keyboard focus, which the Ctrl handling in eventFilter needs to see key
  // events at all.
  gis->setFocusPolicy(Qt::StrongFocus);
  // This policy makes Qt emit customContextMenuRequested, the signal that opens pmGis below.
  gis->setContextMenuPolicy(Qt::CustomContextMenu);
  gis->installEventFilter(this);
  pgcGIS->addTab(gis, "Visualização");
  grdDados = new QTableView(pgcGIS);
  grdDados->setObjectName("grdDados");
  pgcGIS->addTab(grdDados, "Dados");
  vd->addWidget(pgcGIS, 1);
  auto* coords = new QHBoxLayout;
  lblLat = new QLabel(direita);
  lblLat->setObjectName("lblLat");
  lblLng = new QLabel(direita);
  lblLng->setObjectName("lblLng");
  coords->addStretch();
  coords->addWidget(lblLat);
  coords->addWidget(lblLng);
  vd->addLayout(coords);
  divisor->setStretchFactor(1, 1);

  // These two models last as long as the form, while the contents of cdsAgenda are replaced
  // whenever the operation changes. That is why cbxSetorOperacaoChange ends by telling its model
  // to reload.
  fModeloAgenda = std::make_unique<ModeloTabela>(cdsAgenda);
  grdAgenda->setModel(fModeloAgenda.get());
  fModeloAgenda->ConfigurarColunas(*grdAgenda);
  fModeloTrechos = std::make_unique<ModeloTabela>(cdsRotaTipoTrechos);
  grdRotaTipoTrechos->setModel(fModeloTrechos.get());
  fModeloTrechos->ConfigurarColunas(*grdRotaTipoTrechos);

  auto* pmGis = new QMenu(this);
  pmGis->setObjectName("pmGis");
  pmGis->addAction("Ajustar", this, [this] { Ajustar1Click(); });
  connect(gis, &QWidget::customContextMenuRequested, this,
          [this, pmGis](const QPoint& p) { pmGis->popup(gis->mapToGlobal(p)); });

  tmrMaximize = new QTimer(this);
  tmrMaximize->setObjectName("tmrMaximize");
  tmrMaximize->setInterval(100);
  // QTimer repeats by default, so the handler stops it first and the window is maximised once,
  // about 100 ms after showEvent starts the timer.
  connect(tmrMaximize, &QTimer::timeout, this, [this] {
    tmrMaximize->stop();
    showMaximized();
  });

  connect(btnAbrir, &QPushButton::clicked, this, [this] { btnAbrirClick(); });
  connect(btnAplicar, &QPushButton::clicked, this, [this] { btnAplicarClick(); });
  connect(edtFiltro, &QLineEdit::returnPressed, this, [this] { btnAplicarClick(); });
  connect(btnProcessar, &QPushButton::clicked, this, [this] { btnProcessarClick(); });
  connect(pgcTipo, &QTabWidget::currentChanged, this, [this] { pgcTipoChange(); });
  // A value of 250 ends as 99. Calling setValue inside the handler emits the signal again, but 99
  // passes both tests and the recursion stops there.
  for (auto* s : {edtRotaRaioPacman, edtReferenciaRaio, edtClienteRaio})
    connect(s, &QSpinBox::valueChanged, this, [s](int valor) {
      // The radius used is at most 99 on every page, whatever the spin allows.
      if (valor > 99) s->setValue(99);
      if (valor < 0) s->setValue(0);
    });

  // The company's lists; the operation's agenda follows its choice.
  const int empresa = dm_.CodigoEmpresa();
  // The company parameter has to be in place before each query opens. qryTiposSetores is left out
  // because showEvent opens it and checks whether it has rows.
  for (auto* t : {&qryOperacoes, &qryPadroesAgenda, &qryTiposReferencias, &qryTiposClientes}) {
    t->DefinirParametro("CODIGOEMPRESA", empresa);
    t->Abrir();
  }
  // No operation is chosen yet, so the filter starts on -1. cbxSetorOperacaoChange replaces it
  // with the chosen code.
  qryPadroesAgenda.DefinirFiltro("CODIGOOPERACOES=-1");
  qryPadroesAgenda.DefinirFiltrado(true);
  PreencherCombo(cbxSetorOperacao, qryOperacoes);
  PreencherCombo(cbxReferenciaTipo, qryTiposReferencias);
  PreencherCombo(cbxClienteTipo, qryTiposClientes);
  connect(cbxSetorOperacao, &QComboBox::currentIndexChanged, this, [this] { cbxSetorOperacaoChange(); });
  AplicarSkin(this);
}

// Defaulted here because destroying the owned models needs ModeloTabela to be a complete type, and
// this is where its header is included.
TfrmImportadorShape::~TfrmImportadorShape() = default;

// Registers the combo in fCombosCampos, the list that PreencherCombosCampos and AbrirShape walk. A
// field combo made any other way would stay empty after a file is opened.
QComboBox* TfrmImportadorShape::ComboCampo(const char* nome, bool porCodigo) {
  auto* c = new QComboBox(this);
  c->setObjectName(nome);
  c->setMinimumWidth(160);
  fCombosCampos.emplace_back(c, porCodigo);
  return c;
}

// Shows DESCRICAO and keeps CODIGO as the item's data, which Chave reads later. The table must
// already be open, and its cursor is left at the end.
void TfrmImportadorShape::PreencherCombo(QComboBox* c, tabelas::Tabela& t) {
  // Clearing and adding items would emit currentIndexChanged; for the operation combo that would
  // reload the agenda in the middle of the fill.
  const QSignalBlocker b(c);
  c->clear();
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    c->addItem(Q(t.ValorCampo("DESCRICAO").ComoTexto()),
               QVariant::fromValue<qlonglong>(t.ValorCampo("CODIGO").ComoInteiro()));
  // Qt selects the first item added to an empty combo. Going back to -1 makes "nothing chosen" the
  // starting state, which Mapeado and Chave depend on.
  c->setCurrentIndex(-1);
}

// The work below runs on the first show only, because fMostrado stays set and later shows return
// early.
void TfrmImportadorShape::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (fMostrado) return;
  fMostrado = true;
  qryTiposSetores.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryTiposSetores.Abrir();
  tmrMaximize->start();
  if (qryTiposSetores.Vazia()) {
    Mensagem("É necessário criar \"TIPOS DE SETORES\" antes de realizar a importação.", this);
    // Closing is queued for the next turn of the event loop, so the window isn't closed while its
    // own show event is still being handled. The return leaves both sector type combos empty.
    QTimer::singleShot(0, this, [this] { close(); });
    return;
  }
  PreencherCombo(cbxSetorTipo, qryTiposSetores);
  PreencherCombo(cbxRotaTipoSetor, qryTiposSetores);
}

// Watches the map widget for pointer and key events, and passes every event on to the base class
// whether or not it was used here.
bool TfrmImportadorShape::eventFilter(QObject* o, QEvent* e) {
  if (o == gis) {
    if (e->type() == QEvent::MouseMove && !gis->IsEmpty()) {
      // Taking focus as the pointer moves sends the next key press to the map. It happens only
      // when the viewer has content.
      gis->setFocus();
      const QPointF p = gis->ScreenToMap(static_cast<QMouseEvent*>(e)->position());
      // In map coordinates y is the latitude and x the longitude, hence the crossed order. Six
      // decimals of a degree is roughly a tenth of a metre.
      lblLat->setText(QString::number(p.y(), 'f', 6));
      lblLng->setText(QString::number(p.x(), 'f', 6));
    } else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->modifiers() & Qt::ControlModifier) {
      // A key pressed with Ctrl held switches the mouse to zooming. The release of any key
      // switches it back to dragging, not only the release of Ctrl.
      gis->DefinirModo(TGIS_ViewerWnd::TModo::Zoom);
    } else if (e->type() == QEvent::KeyRelease) {
      gis->DefinirModo(TGIS_ViewerWnd::TModo::Arrastar);
    }
  }
  return TfrmFormSkin::eventFilter(o, e);
}

// AbrirShape empties the viewer before adding a layer, so the first layer is the opened file's. It
// is null before the first file. The viewer owns the layer, so don't hold this pointer across
// another AbrirShape.
TGIS_Layer* TfrmImportadorShape::Camada() const { return gis->Count() > 0 ? gis->Items().front().get() : nullptr; }

void TfrmImportadorShape::btnAbrirClick() {
  const QString caminho = EscolherArquivo ? EscolherArquivo() : QString();
  if (caminho.isEmpty()) {
    btnAbrir->setFocus();
    return;
  }
  AbrirShape(caminho);
}

// Loads a file in dependent steps: read it, replace the layer, rebuild the attribute table, then
// rebuild the field list and put the combo choices back. An error in any of them lands in the one
// catch below, which reports it and turns off Aplicar and Processar.
void TfrmImportadorShape::AbrirShape(const QString& caminho) {
  try {
    gis->Lock();
    // Unlocks the viewer on each way out of the try block. On an exception the unwinding runs this
    // before the catch body, so the error box opens with the map already unlocked.
    struct Destravar {
      TGIS_ViewerWnd* v;
      ~Destravar() { v->Unlock(); }
    } destravar{gis};
    // CP850 applies both when there is no configuration file and when the file lacks the key.
    std::string codePage = "CP850";
    if (auto ini = dm_.AbrirArquivoConfiguracao()) codePage = ini->LerTexto("GIS", "CodePageDBF", "CP850");
    // The file is read into a local variable before anything is removed. If reading throws, the
    // previous layer, table and fShape are still in place.
    g::TShapeImportacao shape = g::AbrirShapeImportacao(caminho.toStdString(), codePage);
    while (gis->Count() > 0) gis->Delete(0);
    gis->Add(CamadaDoShape(shape, QFileInfo(caminho).baseName()));
    gis->FullExtent();

    // The attribute table: one row per shape, the shape's position beside its values.
    std::vector<DefCampo> campos{DefCampo{.Nome = kCampoForma, .Tipo = TipoCampo::Inteiro, .Largura = 0}};
    // A declared size below 1 is raised to 1, so no text column is created with zero width.
    for (const auto& a : shape.Atributos) campos.push_back(DefCampo{.Nome = a.Nome, .Tamanho = std::max(a.Tamanho, 1)});
    // The old model was built on cdsInfo, so it is destroyed before the table is closed and given
    // different columns. A new one is made once the rows are in.
    fModeloInfo.reset();
    cdsInfo.Fechar();
    cdsInfo.CriarLocal(campos);
    cdsInfo.DefinirRegistrarAlteracoes(false);
    cdsInfo.DefinirFiltroSemCaixa(true);
    for (size_t i = 0; i < shape.Formas.size(); ++i) {
      cdsInfo.Acrescentar();
      // The row remembers its shape's position. After filtering, row numbers no longer match shape
      // positions, and this column is the only link back.
      cdsInfo.DefinirValor(kCampoForma, static_cast<int64_t>(i));
      const auto& valores = shape.Formas[i].Valores;
      // A missing attribute is simply not set, so the cell stays as Acrescentar left it. The loop
      // stops at the shorter of the two lists.
      for (size_t k = 0; k < valores.size() && k < shape.Atributos.size(); ++k)
        if (valores[k]) cdsInfo.DefinirValor(shape.Atributos[k].Nome, *valores[k]);
      cdsInfo.Gravar();
    }
    cdsInfo.Primeiro();
    fModeloInfo = std::make_unique<ModeloTabela>(cdsInfo);
    grdDados->setModel(fModeloInfo.get());
    fModeloInfo->ConfigurarColunas(*grdDados);
    // Column 0 is the shape position, the first entry in campos. It is for the code, not the user.
    grdDados->setColumnHidden(0, true);
    grdDados->horizontalHeader()->setSectionsClickable(false);

    cdsRotas.Fechar();
    cdsRotas.CriarLocal(cdsRotas.Campos().empty() ? std::vector<DefCampo>{} : cdsRotas.Campos());
    // shape is moved from here on; the code below must read fShape.
    fShape = std::move(shape);
    fCaminho = caminho;
    fQtdeShapes = static_cast<int>(fShape->Formas.size());
    fFiltroShapes.clear();
    edtStatus->setText(QString("%1 shapes").arg(fQtdeShapes));
    // Compares the previous file's field count with the new one, so it must run before cdsCampos
    // is rebuilt. With equal counts the two files are treated as having the same layout and the
    // choices are kept; on the first file the old count is zero.
    if (cdsCampos.QuantidadeRegistros() != static_cast<int>(fShape->Atributos.size())) LimparMapeamentos();
    // The field list, kept choices: by position, or by name.
    std::vector<std::pair<QComboBox*, QString>> escolhas;
    // escolhas and posicoes run parallel to fCombosCampos and must be taken now, because
    // PreencherCombosCampos clears the combos. Combos kept by position store an empty text, which
    // is not used.
    for (auto [c, porCodigo] : fCombosCampos) escolhas.emplace_back(c, porCodigo ? QString() : c->currentText());
    std::vector<int> posicoes;
    for (auto [c, porCodigo] : fCombosCampos) posicoes.push_back(c->currentIndex());
    cdsCampos.Fechar();
    cdsCampos.CriarLocal(cdsCampos.Campos());
    fPreenchendo = true;
    for (size_t i = 0; i < fShape->Atributos.size(); ++i) {
      cdsCampos.Acrescentar();
      cdsCampos.DefinirValor("Descricao", fShape->Atributos[i].Nome);
      cdsCampos.DefinirValor("Tipo", TipoDoAtributo(fShape->Atributos[i].Tipo));
      // The field's position in the file becomes the item data of the field combos.
      cdsCampos.DefinirValor("Codigo", static_cast<int64_t>(i));
      cdsCampos.Gravar();
    }
    fPreenchendo = false;
    PreencherCombosCampos();
    for (size_t k = 0; k < fCombosCampos.size(); ++k) {
      auto [c, porCodigo] = fCombosCampos[k];
      // A combo on position 3 goes back to position 3 whatever that field is now called, and to -1
      // if the new list is too short. The others look up their old name; findText returns -1 when
      // it is gone, which leaves the combo unselected.
      c->setCurrentIndex(porCodigo ? (posicoes[k] < c->count() ? posicoes[k] : -1) : c->findText(escolhas[k].second));
    }
    btnAplicar->setEnabled(true);
    btnProcessar->setEnabled(true);
    setWindowTitle(QString("%1 » %2").arg("Importador GIS", QFileInfo(caminho).fileName()));
  } catch (const std::exception& e) {
    // The error may have come during the field loop with the flag still raised; left up, it would
    // let the user add rows to the guarded tables.
    fPreenchendo = false;
    RegistrarLog(QString("AbrirShape: ") + e.what());
    Mensagem(QString(g::kErroAbrirShape) + "\r" + e.what(), this);
    btnAplicar->setEnabled(false);
    btnProcessar->setEnabled(false);
    setWindowTitle("Importador GIS");
  }
}

// Gives every registered combo the same list, with the field name as text and its position as
// data. Choices are lost here, so a caller that wants to keep them has to save them first, as
// AbrirShape does.
void TfrmImportadorShape::PreencherCombosCampos() {
  for (auto [c, porCodigo] : fCombosCampos) {
    const QSignalBlocker b(c);
    c->clear();
    for (cdsCampos.Primeiro(); !cdsCampos.Eof(); cdsCampos.Proximo())
      c->addItem(Q(cdsCampos.ValorCampo("Descricao").ComoTexto()),
                 QVariant::fromValue<qlonglong>(cdsCampos.ValorCampo("Codigo").ComoInteiro()));
    c->setCurrentIndex(-1);
  }
}

// Signals are not blocked here, on purpose or not relevant to the field combos but important for
// one: if an operation was chosen, clearing cbxSetorOperacao runs cbxSetorOperacaoChange, which
// empties the agenda grid.
void TfrmImportadorShape::LimparMapeamentos() {
  for (QComboBox* c : {cbxSetorDescricao,
                       cbxSetorApelido,
                       cbxSetorIdentificador,
                       cbxSetorFrequencia,
                       cbxSetorMacro,
                       cbxSetorCor,
                       cbxSetorOperacao,
                       cbxSetorTipo,
                       cbxMacroDescricao,
                       cbxMacroApelido,
                       cbxMacroCor,
                       cbxRotaMacroSetor,
                       cbxRotaDescricao,
                       cbxRotaApelido,
                       cbxRotaSetor,
                       cbxRotaRua,
                       cbxRotaAnterior,
                       cbxRotaPosterior,
                       cbxRotaSequencia,
                       cbxRotaTipo,
                       cbxRotaTipoSetor,
                       cbxReferenciaDescricao,
                       cbxReferenciaIdentificador,
                       cbxReferenciaRua,
                       cbxReferenciaNumero,
                       cbxReferenciaComplemento,
                       cbxReferenciaBairro,
                       cbxReferenciaCidade,
                       cbxReferenciaEstado,
                       cbxReferenciaCEP,
                       cbxReferenciaContato,
                       cbxReferenciaTelefone,
                       cbxReferenciaTipo})
    c->setCurrentIndex(-1);
}

// Does nothing until a file is open. The typed text is turned into a filter expression from the
// field names, each with a flag telling whether it holds text, and AplicarFiltroShapes applies the
// result.
void TfrmImportadorShape::btnAplicarClick() {
  if (!Camada()) return;
  const QString texto = edtFiltro->text().trimmed();
  std::vector<g::CampoAtributo> campos;
  for (const auto& a : fShape->Atributos) campos.push_back({a.Nome, a.Tipo == g::TTipoAtributo::Texto});
  AplicarFiltroShapes(Q(g::FiltroDoTexto(campos, texto.toStdString())));
}

// Filters the attribute table and makes the map agree with it. If 10 shapes are loaded and the
// rows left hold positions 2 and 7, only formas[2] and formas[7] stay visible and fQtdeShapes
// becomes 2, which is also the progress maximum of the next import.
void TfrmImportadorShape::AplicarFiltroShapes(const QString& filtro) {
  gis->Lock();
  auto& formas = Camada()->Formas();
  try {
    fFiltroShapes = filtro;
    fModeloInfo->DefinirFiltro(fFiltroShapes);
    // Starting with everything hidden means the loop below only has to reveal the rows that
    // passed, including when an earlier filter left other shapes visible.
    for (auto& f : formas) f.Oculta = true;
    fQtdeShapes = 0;
    for (cdsInfo.Primeiro(); !cdsInfo.Eof(); cdsInfo.Proximo()) {
      formas[static_cast<size_t>(cdsInfo.ValorCampo(kCampoForma).ComoInteiro())].Oculta = false;
      ++fQtdeShapes;
    }
    cdsInfo.Primeiro();
  } catch (const std::exception& e) {
    RegistrarLog(QString("btnAplicarClick: ") + e.what());
    Mensagem("Filtro inválido.", this);
    // Falls back to no filter at all, not to the previous one: the stored text, the table, the
    // visible shapes, the count and the edit box are all reset together so that they agree.
    fFiltroShapes.clear();
    // A second failure is swallowed so that the rest of the reset and the Unlock below still run.
    try {
      fModeloInfo->DefinirFiltro({});
    } catch (const std::exception&) {
    }
    for (auto& f : formas) f.Oculta = false;
    fQtdeShapes = static_cast<int>(formas.size());
    edtFiltro->clear();
  }
  gis->Unlock();
  gis->update();
  edtStatus->setText(QString("%1 shapes").arg(fQtdeShapes));
}

// Returns positions in fShape->Formas, in table order, for the rows that pass the current filter.
// Each import takes its shapes from here, so what the filter hides isn't imported. Without an open
// table the result is empty.
std::vector<size_t> TfrmImportadorShape::IndicesFiltrados() {
  std::vector<size_t> r;
  if (!cdsInfo.Ativa()) return r;
  const auto marca = cdsInfo.MarcadorAtual();
  for (cdsInfo.Primeiro(); !cdsInfo.Eof(); cdsInfo.Proximo())
    r.push_back(static_cast<size_t>(cdsInfo.ValorCampo(kCampoForma).ComoInteiro()));
  // The walk leaves the cursor at the end; this returns it to the row the user was on in the grid.
  cdsInfo.IrParaMarcador(marca);
  return r;
}

void TfrmImportadorShape::Ajustar1Click() {
  gis->FullExtent();
  gis->update();
}

// Entering the Shape tab puts the choice back on "Setores", whatever was picked on the last visit.
void TfrmImportadorShape::pgcTipoChange() {
  if (pgcTipo->currentWidget() == pgShape) {
    rgEstruturaSetores->setChecked(true);
    // Called directly because setChecked emits no signal when "Setores" was already ticked, and
    // the type combo and flag still have to be brought in line.
    rgEstruturaClick();
  }
}

// Keeps fEstruturaFormas equal to the radio button; ProcessarAreas branches on this flag. The type
// combo is shown only for "Formas" and starts on its first item each time.
void TfrmImportadorShape::rgEstruturaClick() {
  fEstruturaFormas = rgEstruturaFormas->isChecked();
  lblTipo->setVisible(fEstruturaFormas);
  cbTipo->setVisible(fEstruturaFormas);
  if (fEstruturaFormas) cbTipo->setCurrentIndex(0);
}

// Rebuilds the agenda grid for the chosen operation. With nothing chosen Chave gives 0 and the
// filter asks for operation 0. Texts the user typed for the previous operation are discarded.
void TfrmImportadorShape::cbxSetorOperacaoChange() {
  qryPadroesAgenda.Reabrir();
  qryPadroesAgenda.DefinirFiltro("CODIGOOPERACOES=" + std::to_string(Chave(cbxSetorOperacao)));
  qryPadroesAgenda.DefinirFiltrado(true);
  cdsAgenda.Fechar();
  cdsAgenda.CriarLocal(cdsAgenda.Campos());
  cdsAgenda.AdicionarIndice("idxDescricao", "Descricao");
  // The insert hook refuses rows while this flag is down.
  fPreenchendo = true;
  for (qryPadroesAgenda.Primeiro(); !qryPadroesAgenda.Eof(); qryPadroesAgenda.Proximo()) {
    cdsAgenda.Acrescentar();
    cdsAgenda.DefinirValor("Descricao", qryPadroesAgenda.ValorCampo("DESCRICAO"));
    // The editable text starts as the agenda's own description. The user changes it where the
    // shapefile writes the frequency differently, and ProcessarSetores pairs whatever is there
    // with CodigoAgenda.
    cdsAgenda.DefinirValor("Frequencia", qryPadroesAgenda.ValorCampo("DESCRICAO"));
    cdsAgenda.DefinirValor("CodigoAgenda", qryPadroesAgenda.ValorCampo("CODIGO"));
    cdsAgenda.Gravar();
  }
  fPreenchendo = false;
  cdsAgenda.Primeiro();
  fModeloAgenda->Recarregar();
}

void TfrmImportadorShape::DesenharCor(int qual) {
  QPixmap px(16, 16);
  px.fill(Qt::transparent);
  QPainter p(&px);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(fCores[qual]);
  p.setBrush(QBrush(fCores[qual], Qt::SolidPattern));
  // Starting at 1 with a size of 14 in a 16-pixel square leaves a margin for the smoothed outline.
  p.drawEllipse(1, 1, 14, 14);
  // The painter has to finish with the pixmap before the icon is made from it.
  p.end();
  pnlCores[qual]->setIcon(QIcon(px));
}

// Cancelling, or having no chooser set, keeps the current colour; the icon is redrawn either way.
void TfrmImportadorShape::EscolherCorAlarme(int qual) {
  if (EscolherCor)
    if (auto c = EscolherCor(fCores[qual])) fCores[qual] = *c;
  DesenharCor(qual);
}

// A negative maximum is treated as 0, and a bar running from 0 to 0 is drawn by Qt as a busy
// indicator without a percentage.
void TfrmImportadorShape::IniciarProgresso(int maximo) {
  pbProgresso->setMaximum(std::max(maximo, 0));
  pbProgresso->setValue(0);
  pbProgresso->show();
  // Imports run on the interface thread, so the bar repaints only when events are processed here.
  // That also delivers clicks and keys, which is why btnProcessarClick disables the controls
  // first.
  QApplication::processEvents();
}

// QProgressBar ignores a value beyond its maximum, so a step that would overshoot leaves the bar
// where it was.
void TfrmImportadorShape::AvancarProgresso(int n) {
  pbProgresso->setValue(pbProgresso->value() + n);
  QApplication::processEvents();
}

void TfrmImportadorShape::TextoProgresso(const QString& texto) {
  // %p is Qt's placeholder for the percentage: the text "Rotas" at 40 of 100 is shown as "Rotas -
  // 40%".
  pbProgresso->setFormat(texto.isEmpty() ? QString("%p%") : texto + " - %p%");
  QApplication::processEvents();
}

// Can run twice in a row without harm. In a route import the engine has it as a callback, and
// btnProcessarClick calls it again at the end.
void TfrmImportadorShape::FinalizarProgresso() {
  pbProgresso->setValue(0);
  pbProgresso->setFormat("%p%");
  pbProgresso->hide();
  QApplication::processEvents();
}

void TfrmImportadorShape::RegistrarLog(const QString& texto) {
  // Entries carry the class name, so a failed opening is logged as
  // "TfrmImportadorShape.AbrirShape: " and the error text.
  dm_.Log().Adicionar(("TfrmImportadorShape." + texto).toStdString(), false, {}, stDebug);
}

// Gives the name of the mapped field, or an empty string when none is chosen, which is how the
// option structs learn that a field is unmapped.
QString TfrmImportadorShape::Mapeado(QComboBox* c) const {
  return c->currentIndex() < 0 ? QString() : c->currentText();
}

// For combos filled from the server, where 0 stands for "nothing chosen". Don't use it on field
// combos: their data is a position counted from 0, so the first field would look like no choice.
int64_t TfrmImportadorShape::Chave(QComboBox* c) const {
  return c->currentIndex() < 0 ? 0 : c->currentData().toLongLong();
}

// Runs the import of the tab in front. Controls are disabled before the work and enabled after the
// catch, so a standard exception from an engine is reported and the form becomes usable again.
void TfrmImportadorShape::btnProcessarClick() {
  if (!fShape) return;
  // Recreating the table with its own columns empties it for each run.
  cdsSetorAreaTemp.Fechar();
  cdsSetorAreaTemp.CriarLocal(cdsSetorAreaTemp.Campos());
  for (QWidget* w : std::initializer_list<QWidget*>{gis, grdDados, pgcGIS, btnProcessar, pnlConfig})
    w->setEnabled(false);
  btnProcessar->setText("Aguarde");
  IniciarProgresso(fQtdeShapes);
  // The tab is read once before the work starts, and this value picks the import.
  QWidget* pagina = pgcTipo->currentWidget();
  try {
    if (pagina == pgMacroSetores)
      ProcessarMacroSetores();
    else if (pagina == pgSetores)
      ProcessarSetores();
    else if (pagina == pgRotas)
      ProcessarRotas();
    else if (pagina == pgReferencias)
      ProcessarReferencias();
    else if (pagina == pgClientes)
      ProcessarClientes();
    else if (pagina == pgShape)
      ProcessarAreas();
  } catch (const std::exception& e) {
    Falha(e);
  }
  pnlConfig->setEnabled(true);
  btnProcessar->setText("Processar");
  // Enabling the panel isn't enough: the button was disabled by its own call, and Qt keeps such a
  // child disabled until it is enabled explicitly. The same goes for the map and the grid inside
  // pgcGIS.
  btnProcessar->setEnabled(true);
  FinalizarProgresso();
  for (QWidget* w : std::initializer_list<QWidget*>{grdDados, pgcGIS, gis}) w->setEnabled(true);
  gis->update();
}

// Handles exceptions that escape an engine. Errors an engine catches itself arrive in its result
// and go through Concluir.
void TfrmImportadorShape::Falha(const std::exception& e) {
  RegistrarLog(QString("Exception -> ") + e.what());
  fUltimaMensagem = QString("Houve uma falha ao executar a importação!\r") + e.what();
  Alerta(fUltimaMensagem, this);
}

// Every kind of import ends here with the same result type, apart from a sector run the user
// declined. An interruption is checked first and hides the other fields, then a failure, then
// success. The text shown also stays in fUltimaMensagem.
void TfrmImportadorShape::Concluir(const g::TResultadoSetores& r) {
  if (!r.Interrupcao.empty()) {
    fUltimaMensagem = Q(r.Interrupcao);
    Mensagem(fUltimaMensagem, this);
    return;
  }
  fUltimaMensagem = Q(r.Mensagem);
  // A run an error ended was logged as such by its kind and is shown in the error box.
  if (r.Falhou) {
    Alerta(fUltimaMensagem, this);
    return;
  }
  // Each kind logs its start after its checks and "Finalizado" at its end itself.
  Mensagem(fUltimaMensagem, this);
}

// Binds the engine's progress steps and captions to this form's bar. The callbacks hold this, so
// they are good only while the form exists.
g::TProgressoShapes TfrmImportadorShape::Progresso() {
  return {[this](int n) { AvancarProgresso(n); }, [this](const std::string& t) { TextoProgresso(Q(t)); }};
}

// The reload callback receives a macro sector's code and asks the data module to reload it,
// narrowing it to the 32 bits that call takes.
void TfrmImportadorShape::ProcessarMacroSetores() {
  g::TOpcoesMacroSetores o;
  o.CampoDescricao = Mapeado(cbxMacroDescricao).toStdString();
  o.CampoApelido = Mapeado(cbxMacroApelido).toStdString();
  o.CampoCor = Mapeado(cbxMacroCor).toStdString();
  o.Inserir = chkMacroInserir->isChecked();
  o.Alterar = chkMacroAlterar->isChecked();
  o.Progresso = Progresso();
  Concluir(g::ProcessarMacroSetores(
      dm_.RemoteAdapterDB(), dm_.CodigoEmpresa(), *fShape, IndicesFiltrados(), o,
      [this](int64_t c) { dm_.SolicitarRecarregarMacroSetor(static_cast<int32_t>(c)); },
      [this](const std::string& t) { RegistrarLog(Q(t)); }, fCaminho.toStdString()));
}

// Index order is the one fixed by the colour buttons. Times go out as fractions of a day and
// distances as whole percentages, so the defaults give about 0.0208 and 0.0417, and 10 and 30.
void TfrmImportadorShape::PreencherAlarmes(g::TOpcoesSetores& o) const {
  o.CorTempoMin = CorParaInteiro(fCores[0]);
  o.CorTempoMax = CorParaInteiro(fCores[1]);
  o.CorDistMin = CorParaInteiro(fCores[2]);
  o.CorDistMax = CorParaInteiro(fCores[3]);
  o.ToleranciaTempoMin = FracaoDia(edtTmpoMin->text());
  o.ToleranciaTempoMax = FracaoDia(edtTmpoMax->text());
  o.ToleranciaDistMin = Porcento(edtDistMin->text());
  o.ToleranciaDistMax = Porcento(edtDistMax->text());
}

// Besides the mapped fields, a sector run carries the agenda texts and the alarm settings, and it
// may stop to ask the user something. It is the only import here whose result can be a refusal.
void TfrmImportadorShape::ProcessarSetores() {
  g::TOpcoesSetores o;
  o.CampoDescricao = Mapeado(cbxSetorDescricao).toStdString();
  o.CampoMacro = Mapeado(cbxSetorMacro).toStdString();
  o.CampoApelido = Mapeado(cbxSetorApelido).toStdString();
  o.CampoIdentificador = Mapeado(cbxSetorIdentificador).toStdString();
  o.CampoFrequencia = Mapeado(cbxSetorFrequencia).toStdString();
  o.CampoCor = Mapeado(cbxSetorCor).toStdString();
  o.CodigoTipo = Chave(cbxSetorTipo);
  o.Inserir = chkSetorInserir->isChecked();
  o.Alterar = chkSetorAlterar->isChecked();
  // With no operation chosen both options keep their defaults instead of getting a 0 and an empty
  // name.
  if (cbxSetorOperacao->currentIndex() >= 0) {
    o.CodigoOperacao = Chave(cbxSetorOperacao);
    o.DescricaoOperacao = cbxSetorOperacao->currentText().toStdString();
  }
  // Rows whose text was blanked are left out, so clearing the text is how the user takes an agenda
  // out of the matching.
  for (cdsAgenda.Primeiro(); !cdsAgenda.Eof(); cdsAgenda.Proximo())
    if (!cdsAgenda.ValorCampo("Frequencia").ComoTexto().empty())
      o.Agendas.push_back(
          {cdsAgenda.ValorCampo("Frequencia").ComoTexto(), cdsAgenda.ValorCampo("CodigoAgenda").ComoInteiro()});
  PreencherAlarmes(o);
  o.Progresso = Progresso();
  // The engine waits for this answer, since the question box is opened from inside Processar.
  o.Perguntar = [this](const std::string& texto) { return PerguntarSimNao(Q(texto), this); };
  g::TImportadorSetores importador(
      dm_.RemoteAdapterDB(), [this](int64_t c) { dm_.SolicitarRecarregarSetor(static_cast<int32_t>(c)); },
      [this](const std::string& t) { RegistrarLog(Q(t)); });
  const auto r = importador.Processar(*fShape, IndicesFiltrados(), o, fCaminho.toStdString());
  // "Não" to a question: the combo it names takes the focus and nothing is said.
  if (r.Recusa == "FREQUENCIA") {
    cbxSetorFrequencia->setFocus();
  } else if (r.Recusa == "OPERACAO") {
    cbxSetorOperacao->setFocus();
  }
  // A refusal is only logged. Returning before Concluir means no message box, and fUltimaMensagem
  // keeps its earlier text.
  if (!r.Recusa.empty()) {
    RegistrarLog(QString("Interrompido: ") + Q(r.Recusa));
    return;
  }
  Concluir(r);
}

// Follows one of two paths, by the flag rgEstruturaClick keeps: into the sector tables through the
// sector importer, or into the forms table through ProcessarFormas.
void TfrmImportadorShape::ProcessarAreas() {
  if (!fEstruturaFormas) {
    // The sector importer logs its start as a sector run's; this run is the areas'.
    RegistrarLog("Processando Areas " + fCaminho);
    // Into sectors: the sector page's switches and nickname, under "SHAPE" and "MACRO SHAPE"; the
    // sectors' tolerances and alarm colours are not this page's to set.
    g::TOpcoesSetores o;
    o.CampoDescricao = Mapeado(cbxAreaDescricao).toStdString();
    o.CampoApelido = Mapeado(cbxSetorApelido).toStdString();
    o.Inserir = chkSetorInserir->isChecked();
    o.Alterar = chkSetorAlterar->isChecked();
    o.Progresso = Progresso();
    g::TImportadorSetores setores(
        dm_.RemoteAdapterDB(), [this](int64_t c) { dm_.SolicitarRecarregarSetor(static_cast<int32_t>(c)); },
        [this](const std::string& t) { RegistrarLog(Q(t)); });
    Concluir(g::ProcessarAreasSetores(setores, dm_.RemoteAdapterDB(), dm_.CodigoEmpresa(), *fShape, IndicesFiltrados(),
                                      o, fCaminho.toStdString()));
    return;
  }
  g::TOpcoesFormas o;
  o.CampoDescricao = Mapeado(cbxAreaDescricao).toStdString();
  // The form type is the chosen item's position plus 1 ("POLIGONO" 1 … "NADA" 4), not its text.
  if (cbTipo->currentIndex() >= 0) o.Tipo = std::to_string(cbTipo->currentIndex() + 1);
  // This path uses the Shape tab's own two switches, while the path into sectors above uses those
  // of the sector tab.
  o.Inserir = cbInserir->isChecked();
  o.Alterar = cbAlterar->isChecked();
  o.Progresso = Progresso();
  Concluir(g::ProcessarFormas(
      dm_.RemoteAdapterDB(), dm_.CodigoEmpresa(), *fShape, IndicesFiltrados(), o,
      [this](const std::string& t) { RegistrarLog(Q(t)); }, fCaminho.toStdString()));
}

// Route runs get the four progress callbacks one by one instead of Progresso(), so the engine can
// restart the bar with its own maximum and close it itself.
void TfrmImportadorShape::ProcessarRotas() {
  g::TOpcoesRotas o;
  o.CampoSetor = Mapeado(cbxRotaSetor).toStdString();
  o.CampoRota = Mapeado(cbxRotaDescricao).toStdString();
  o.CampoApelido = Mapeado(cbxRotaApelido).toStdString();
  o.CampoMacro = Mapeado(cbxRotaMacroSetor).toStdString();
  o.CampoTipo = Mapeado(cbxRotaTipo).toStdString();
  o.CampoSequencia = Mapeado(cbxRotaSequencia).toStdString();
  o.CampoRua = Mapeado(cbxRotaRua).toStdString();
  o.CampoAnterior = Mapeado(cbxRotaAnterior).toStdString();
  o.CampoPosterior = Mapeado(cbxRotaPosterior).toStdString();
  o.CodigoTipo = Chave(cbxRotaTipoSetor);
  o.Inserir = chkRotaInserir->isChecked();
  o.Alterar = chkRotaAlterar->isChecked();
  o.CriarPacman = chkRotaPacman->isChecked();
  o.Raio = edtRotaRaioPacman->value();
  // Any default list is dropped first, then the codes come from the hidden "Valor" column: DM, DN
  // and DS, in the order the constructor added them.
  o.TiposTrecho.clear();
  for (cdsRotaTipoTrechos.Primeiro(); !cdsRotaTipoTrechos.Eof(); cdsRotaTipoTrechos.Proximo())
    o.TiposTrecho.push_back(cdsRotaTipoTrechos.ValorCampo("Valor").ComoTexto());
  o.IniciarProgresso = [this](int maximo) { IniciarProgresso(maximo); };
  o.AvancarProgresso = [this](int n) { AvancarProgresso(n); };
  o.TextoProgresso = [this](const std::string& t) { TextoProgresso(Q(t)); };
  o.FinalizarProgresso = [this] { FinalizarProgresso(); };
  // The two deletions go through the server's own methods, not the table adapter, and take the
  // route code narrowed to 32 bits.
  const g::TLimpezaRota limpeza{
      [this](int64_t r) { dm_.ServidorDB().DeleteImportacaoPacman(static_cast<int32_t>(r)); },
      [this](int64_t r) { dm_.ServidorDB().DeleteImportacaoTrecho(static_cast<int32_t>(r)); }};
  Concluir(g::ProcessarRotas(
      dm_.RemoteAdapterDB(), *fShape, IndicesFiltrados(), o, limpeza,
      [this](const std::string& t) { RegistrarLog(Q(t)); }, fCaminho.toStdString()));
}

// References and clients share ProcessarPontos and its options; here the Clientes flag is left at
// its default.
void TfrmImportadorShape::ProcessarReferencias() {
  g::TOpcoesPontos o;
  o.CampoDescricao = Mapeado(cbxReferenciaDescricao).toStdString();
  o.CampoIdentificador = Mapeado(cbxReferenciaIdentificador).toStdString();
  o.CampoRua = Mapeado(cbxReferenciaRua).toStdString();
  o.CampoNumero = Mapeado(cbxReferenciaNumero).toStdString();
  o.CampoComplemento = Mapeado(cbxReferenciaComplemento).toStdString();
  o.CampoBairro = Mapeado(cbxReferenciaBairro).toStdString();
  o.CampoCidade = Mapeado(cbxReferenciaCidade).toStdString();
  o.CampoEstado = Mapeado(cbxReferenciaEstado).toStdString();
  o.CampoCep = Mapeado(cbxReferenciaCEP).toStdString();
  o.CampoContato = Mapeado(cbxReferenciaContato).toStdString();
  o.CampoTelefone = Mapeado(cbxReferenciaTelefone).toStdString();
  o.CodigoTipo = Chave(cbxReferenciaTipo);
  o.Inserir = chkReferenciaInserir->isChecked();
  o.Alterar = chkReferenciaAlterar->isChecked();
  o.Raio = edtReferenciaRaio->value();
  o.Progresso = Progresso();
  Concluir(g::ProcessarPontos(
      dm_.RemoteAdapterDB(), dm_.CodigoEmpresa(), *fShape, IndicesFiltrados(), o,
      [this](const std::string& t) { RegistrarLog(Q(t)); }, fCaminho.toStdString()));
}

void TfrmImportadorShape::ProcessarClientes() {
  g::TOpcoesPontos o;
  // This flag is what tells the shared engine that the points are clients. CampoPessoa and
  // CampoCnpj below are filled on this path only.
  o.Clientes = true;
  o.CampoDescricao = Mapeado(cbxClienteDescricao).toStdString();
  o.CampoIdentificador = Mapeado(cbxClienteIdentificador).toStdString();
  o.CampoRua = Mapeado(cbxClienteRua).toStdString();
  o.CampoNumero = Mapeado(cbxClienteNumero).toStdString();
  o.CampoComplemento = Mapeado(cbxClienteComplemento).toStdString();
  o.CampoBairro = Mapeado(cbxClienteBairro).toStdString();
  o.CampoCidade = Mapeado(cbxClienteCidade).toStdString();
  o.CampoEstado = Mapeado(cbxClienteEstado).toStdString();
  o.CampoCep = Mapeado(cbxClienteCep).toStdString();
  o.CampoContato = Mapeado(cbxClienteContato).toStdString();
  o.CampoTelefone = Mapeado(cbxClienteTelefone).toStdString();
  o.CampoPessoa = Mapeado(cbxClientePessoa).toStdString();
  o.CampoCnpj = Mapeado(cbxClienteCnpj).toStdString();
  o.CodigoTipo = Chave(cbxClienteTipo);
  o.Inserir = chkClienteInserir->isChecked();
  o.Alterar = chkClienteAlterar->isChecked();
  o.Raio = edtClienteRaio->value();
  o.Progresso = Progresso();
  Concluir(g::ProcessarPontos(
      dm_.RemoteAdapterDB(), dm_.CodigoEmpresa(), *fShape, IndicesFiltrados(), o,
      [this](const std::string& t) { RegistrarLog(Q(t)); }, fCaminho.toStdString()));
}

// Registers a factory that the MDI code can call long after this function returns. The QPointer
// turns null if the data module is destroyed, so the factory gives no form then, nor while nobody
// is logged in. The form itself keeps a plain reference, so the module has to outlive it.
void RegistrarTelaImportadorShape(TdmPrincipal& dm) {
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmImportadorShape", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    return new TfrmImportadorShape(dono, *modulo);
  });
}

}  // namespace cliente
