/*
 * Builds a dialog that previews a list of points as a red line on a map and writes the same points
 * to a shapefile. The tolerance goes from the spin box through a half-second timer to
 * AplicarCompressao and on to Previsualizar, which keeps it in fCompressao; Salvar simplifies with
 * that kept value, so the file follows the last preview and not the text in the box. Custom fields
 * live in the local table cdsCampos, seen through fModeloCampos, which has to be reloaded after
 * the table changes. Pontos must be set before the first show, which builds the first preview.
 */
#include "cliente/mapa/unExportarHistorico.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/mapa/uEscritorShape.h"
#include "cliente/mapa/uVisorMapa.h"
#include "plataforma/base/datahora.h"

namespace cliente::gis {

namespace {

// Marks the preview among the viewer's layers: RemoverPrevia deletes every layer with this name.
constexpr const char* kNomePrevia = "Previa";

// A text column whose name is also its heading. It takes 64 characters, more than a shapefile
// field name may have, so btnSalvarClick checks the length of the names.
tabelas::DefCampo CampoTexto(const char* nome) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tabelas::TipoCampo::Texto;
  c.Tamanho = 64;
  c.Rotulo = nome;
  return c;
}

}  // namespace

TfrmExportarHistorico::TfrmExportarHistorico(QWidget* dono)
    : TfrmFormSkin(dono, "TfrmExportarHistorico"), cdsCampos("cdsCampos") {
  setWindowTitle("Exportar Histórico");
  resize(760, 480);
  auto* principal = new QHBoxLayout(this);
  GIS = new TGIS_ViewerWnd(this);
  GIS->setObjectName("GIS");
  GIS->Units = 20;
  GIS->setMinimumSize(400, 300);
  // Without tracking, mouse moves would arrive only with a button down, and the event filter could
  // not give the map the focus on hover.
  GIS->setMouseTracking(true);
  GIS->setFocusPolicy(Qt::StrongFocus);
  GIS->installEventFilter(this);
  principal->addWidget(GIS, 1);

  auto* lateral = new QVBoxLayout;
  principal->addLayout(lateral);
  grbOpcoes = new QGroupBox("Opções", this);
  grbOpcoes->setObjectName("grbOpcoes");
  auto* opcoes = new QVBoxLayout(grbOpcoes);
  auto* grbTipo = new QGroupBox("Exportar como", grbOpcoes);
  auto* tipo = new QHBoxLayout(grbTipo);
  chkPolyline = new QRadioButton("Polylines", grbTipo);
  chkPolyline->setObjectName("chkPolyline");
  chkPolyline->setChecked(true);
  chkPontos = new QRadioButton("Pontos", grbTipo);
  chkPontos->setObjectName("chkPontos");
  tipo->addWidget(chkPolyline);
  tipo->addWidget(chkPontos);
  opcoes->addWidget(grbTipo);
  auto* compressao = new QHBoxLayout;
  compressao->addWidget(new QLabel("Compressão de", grbOpcoes));
  edtCompressao = new QSpinBox(grbOpcoes);
  edtCompressao->setObjectName("edtCompressao");
  // Negative values can be typed; applying one puts the box back to 0.
  edtCompressao->setRange(-1000000, 1000000);
  edtCompressao->setValue(0);
  compressao->addWidget(edtCompressao);
  compressao->addWidget(new QLabel("metros", grbOpcoes));
  opcoes->addLayout(compressao);
  chkDatahora = new QCheckBox("Incluir Data e Hora do Histórico", grbOpcoes);
  chkDatahora->setObjectName("chkDatahora");
  chkDatahora->setChecked(true);
  chkVelocidade = new QCheckBox("Incluir Velocidade do Histórico", grbOpcoes);
  chkVelocidade->setObjectName("chkVelocidade");
  chkVelocidade->setChecked(true);
  opcoes->addWidget(chkDatahora);
  opcoes->addWidget(chkVelocidade);
  lateral->addWidget(grbOpcoes);

  grbCampos = new QGroupBox("Campos Personalizados", this);
  grbCampos->setObjectName("grbCampos");
  auto* campos = new QVBoxLayout(grbCampos);
  // The table must have its columns before the model is built on it.
  cdsCampos.CriarLocal({CampoTexto("Nome"), CampoTexto("Valor")});
  fModeloCampos = std::make_unique<ModeloTabela>(cdsCampos);
  grdCampos = new QTableView(grbCampos);
  grdCampos->setObjectName("grdCampos");
  grdCampos->setModel(fModeloCampos.get());
  grdCampos->horizontalHeader()->setStretchLastSection(true);
  grdCampos->installEventFilter(this);
  campos->addWidget(grdCampos);
  lateral->addWidget(grbCampos, 1);

  auto* rodape = new QHBoxLayout;
  edtPontos = new QLabel(this);
  edtPontos->setObjectName("edtPontos");
  btnSalvar = new QPushButton("Salvar", this);
  btnSalvar->setObjectName("btnSalvar");
  // Keeps Enter pressed in another control from starting a save.
  btnSalvar->setAutoDefault(false);
  rodape->addWidget(edtPontos, 1);
  rodape->addWidget(btnSalvar);
  lateral->addLayout(rodape);

  tmrAplicarCompressao = new QTimer(this);
  tmrAplicarCompressao->setObjectName("tmrAplicarCompressao");
  tmrAplicarCompressao->setInterval(500);
  // start() on a running timer begins the wait again, so typing 1, 5, 0 quickly rebuilds the
  // preview once, with 150.
  tmrAplicarCompressao->setSingleShot(true);
  connect(tmrAplicarCompressao, &QTimer::timeout, this, [this] { AplicarCompressao(); });
  // Each change waits half a second for the next keystroke before the preview is rebuilt.
  connect(edtCompressao, qOverload<int>(&QSpinBox::valueChanged), this, [this] { tmrAplicarCompressao->start(); });
  edtCompressao->installEventFilter(this);
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });

  // The title is read when the dialog opens, so a caller may change SalvarHistoricoTitulo after
  // construction.
  EscolherArquivo = [this] {
    return QFileDialog::getSaveFileName(this, SalvarHistoricoTitulo, QString(), "Shape File (*.shp)");
  };
}

// Defined here because the header only declares ModeloTabela, and the unique_ptr needs the whole
// type to delete it.
TfrmExportarHistorico::~TfrmExportarHistorico() = default;

bool TfrmExportarHistorico::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == edtCompressao && e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      // Commits the typed text to value() first. That may emit valueChanged and start the timer,
      // so the timer is stopped after it; the other order could leave a second apply pending.
      edtCompressao->interpretText();
      tmrAplicarCompressao->stop();
      AplicarCompressao();
      return true;
    }
  }
  // The grid's new row: Insert, or Down on the last row.
  if (alvo == grdCampos && e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    // With no current cell the row is -1, so on an empty grid 0 >= 0 holds and Down adds the first
    // row. With three rows, only row 2 counts as the last.
    const bool ultima = grdCampos->currentIndex().row() + 1 >= fModeloCampos->rowCount();
    if (tecla == Qt::Key_Insert || (tecla == Qt::Key_Down && ultima)) {
      cdsCampos.Acrescentar();
      cdsCampos.Gravar();
      // The model has to see the stored row before the index of the new last row is asked for.
      fModeloCampos->Recarregar();
      grdCampos->setCurrentIndex(fModeloCampos->index(fModeloCampos->rowCount() - 1, 0));
      return true;
    }
  }
  // Key events reach the map only while it has the focus, so a mouse move over it takes the focus.
  // Ctrl then sets Zoom, and the release of any key goes back to Arrastar. The events are not
  // consumed and still reach the viewer.
  if (alvo == GIS) {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Control)
      fModo = TModoVisor::Zoom;
    else if (e->type() == QEvent::KeyRelease)
      fModo = TModoVisor::Arrastar;
    else if (e->type() == QEvent::MouseMove)
      GIS->setFocus();
  }
  return TfrmFormSkin::eventFilter(alvo, e);
}

// The preview waits for the first show because the caller sets Pontos after construction;
// fMostrado keeps a later show from building it again.
void TfrmExportarHistorico::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (fMostrado) return;
  fMostrado = true;
  Previsualizar();
}

// Goes from the last layer to the first, so a deletion does not shift the indexes still to be
// visited.
void TfrmExportarHistorico::RemoverPrevia() {
  for (int i = GIS->Count() - 1; i >= 0; --i)
    if (GIS->Items()[static_cast<size_t>(i)]->Name == kNomePrevia) GIS->Delete(i);
}

// Replaces the preview layer with a new one made from the simplified points. Each pair of
// neighbours becomes a line shape of two vertices, so four points give three lines, and one point
// or none gives an empty layer.
void TfrmExportarHistorico::Previsualizar() {
  RemoverPrevia();
  auto camada = std::make_unique<TGIS_Layer>();
  camada->Name = kNomePrevia;
  camada->Params.LinhaCor = Qt::red;
  camada->Params.LinhaLargura = -2;
  // Recorded even when there are no points: AplicarCompressao compares with it and Salvar uses it.
  fCompressao = edtCompressao->value();
  const auto simples = Pontos ? Pontos->Simplificar(fCompressao) : std::make_unique<web::GArrayLatLng>();
  edtPontos->setText(QString("%1 shapes").arg(simples->Count()));
  const auto& p = simples->Items;
  for (size_t i = 1; i < p.size(); ++i) {
    TGIS_Shape s;
    s.Uid = static_cast<int64_t>(i);
    s.Tipo = TTipoForma::Linha;
    s.Partes.push_back(
        QPolygonF{QPointF(p[i - 1].Longitude, p[i - 1].Latitude), QPointF(p[i].Longitude, p[i].Latitude)});
    s.Extensao = s.Partes.back().boundingRect();
    camada->Formas().push_back(std::move(s));
  }
  GIS->Add(std::move(camada));
  GIS->FullExtent();
  GIS->update();
  ++fReconstrucoes;
}

// Does nothing when the tolerance is the one already shown. A negative value is first set to 0,
// and the change signal brings control back here through the timer: with 100 applied, typing -5
// rebuilds at 0 half a second later, while with 0 applied the second call finds nothing to do.
void TfrmExportarHistorico::AplicarCompressao() {
  const int valor = edtCompressao->value();
  if (valor == fCompressao) return;
  if (valor < 0) {
    edtCompressao->setValue(0);  // schedules a new apply
    return;
  }
  Previsualizar();
}

void TfrmExportarHistorico::Habilitar(bool sim) {
  grdCampos->setEnabled(sim);
  btnSalvar->setEnabled(sim);
  grbOpcoes->setEnabled(sim);
  grbCampos->setEnabled(sim);
  GIS->setEnabled(sim);
}

// Refusing the names, cancelling the file dialog or declining the overwrite leaves the form open.
// Any exception shows its message and closes the form as Rejected.
void TfrmExportarHistorico::btnSalvarClick() {
  try {
    // Stores a row still being edited, so that the name check and the export see it.
    if (cdsCampos.Estado() == tabelas::EstadoTabela::Edicao || cdsCampos.Estado() == tabelas::EstadoTabela::Insercao)
      cdsCampos.Gravar();
    // Rows count from 1 and columns from 0. Ten characters is the limit of a field name in the
    // .dbf file.
    for (int i = 1; i <= cdsCampos.QuantidadeRegistros(); ++i)
      if (QString::fromStdString(cdsCampos.ValorNaLinha(i, 0).ComoTexto()).size() > 10) {
        Mensagem("O campo \"Nome\" não pode conter mais de 10 caracteres", this);
        return;
      }
    QString escolhido = EscolherArquivo ? EscolherArquivo() : QString();
    if (escolhido.isEmpty()) return;
    if (!escolhido.endsWith(".shp", Qt::CaseInsensitive)) escolhido += ".shp";
    const std::filesystem::path arquivo = escolhido.toStdString();
    std::error_code ec;
    if (std::filesystem::exists(arquivo, ec)) {
      if (!PerguntarSimNao("Já existe um arquivo com esse nome. Deseja substituir o arquivo?", this)) return;
      // Only the chosen set's own files, in the chosen folder.
      const std::string base = arquivo.string().substr(0, arquivo.string().size() - 3);
      // This call throws on failure, so a .shp that cannot be removed ends the save before its
      // companions are touched. Their own removals ignore errors, as some may not exist. For
      // "trip.shp" the base is "trip.", giving "trip.dbf", "trip.shx" and so on.
      std::filesystem::remove(arquivo);
      for (const char* ext : {"shp~", "dbf", "dbf~", "shx", "cpg"}) std::filesystem::remove(base + ext, ec);
    }
    Habilitar(false);
    // Runs on success and on failure. When Salvar throws, the controls are enabled again before
    // the catch block shows its message. The model is reloaded because Salvar may have deleted
    // rows and moved the current one.
    struct Reabilitar {
      TfrmExportarHistorico* f;
      ~Reabilitar() {
        f->Habilitar(true);
        if (f->cdsCampos.QuantidadeRegistros() > 0) f->cdsCampos.Primeiro();
        f->fModeloCampos->Recarregar();
      }
    } reabilitar{this};
    Salvar(arquivo);
    done(QDialog::Accepted);
  } catch (const std::exception& e) {
    Mensagem(QString("Houve um erro ao exportar o histórico") + "\r" + QString::fromUtf8(e.what()), this);
    done(QDialog::Rejected);
  }
}

void TfrmExportarHistorico::Salvar(const std::filesystem::path& arquivo) {
  // Custom rows without a name or a value are dropped.
  for (cdsCampos.Primeiro(); !cdsCampos.Eof();) {
    const auto nome = QString::fromStdString(cdsCampos.ValorCampo("Nome").ComoTexto()).trimmed();
    const auto valor = QString::fromStdString(cdsCampos.ValorCampo("Valor").ComoTexto()).trimmed();
    // The loop relies on a deletion making the following row current; advancing after it as well
    // would skip a row.
    if (nome.isEmpty() || valor.isEmpty())
      cdsCampos.Excluir();
    else
      cdsCampos.Proximo();
  }
  const bool polilinha = chkPolyline->isChecked();
  const bool dataHora = chkDatahora->isChecked();
  const bool velocidade = chkVelocidade->isChecked();
  // The order of these fields must match the order in which valoresDe fills them. The date text
  // takes 19 of its 20 characters, and the speed has three digits, up to 999.
  std::vector<TCampoShape> campos;
  if (dataHora) campos.push_back({"DATAHORA", 'C', 20, 0});
  if (velocidade) campos.push_back({"VELOCIDADE", 'N', 3, 0});
  std::vector<std::string> valores;
  for (cdsCampos.Primeiro(); !cdsCampos.Eof(); cdsCampos.Proximo()) {
    campos.push_back({cdsCampos.ValorCampo("Nome").ComoTexto(), 'C', 20, 0});
    valores.push_back(cdsCampos.ValorCampo("Valor").ComoTexto());
  }
  // ShapeUnico changes the file's type only for points; lines are polylines in both cases.
  const TTipoShape tipo = polilinha ? TTipoShape::Polilinha : (ShapeUnico ? TTipoShape::MultiPonto : TTipoShape::Ponto);
  TEscritorShape escritor(arquivo, tipo, campos);
  const auto simples = Pontos ? Pontos->Simplificar(fCompressao) : std::make_unique<web::GArrayLatLng>();
  const auto& p = simples->Items;
  // The counter follows the same flags as the field list: without the date, speed is column 0 and
  // the custom values start at 1.
  const auto valoresDe = [&](const web::GLatLng& q) {
    int c = 0;
    if (dataHora) escritor.DefinirTexto(c++, plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", q.DataHora));
    if (velocidade) escritor.DefinirInteiro(c++, q.Velocidade);
    for (const auto& v : valores) escritor.DefinirTexto(c++, v);
  };
  // The single shape is opened once, even for an empty list, and valoresDe then sets its
  // attributes again at every step.
  if (ShapeUnico) escritor.NovaForma();
  if (polilinha) {
    // A step carries the date and speed of its end point, so those of the first point are not
    // written. Points A, B, C give the shapes A-B and B-C, or one shape receiving A, B, B, C.
    for (size_t w = 1; w < p.size(); ++w) {
      if (!ShapeUnico) escritor.NovaForma();
      valoresDe(p[w]);
      escritor.AdicionarPonto(p[w - 1].Longitude, p[w - 1].Latitude);
      escritor.AdicionarPonto(p[w].Longitude, p[w].Latitude);
    }
  } else {
    // Each point is a shape of its own with its own date and speed, the last one included.
    for (const auto& q : p) {
      if (!ShapeUnico) escritor.NovaForma();
      valoresDe(q);
      escritor.AdicionarPonto(q.Longitude, q.Latitude);
    }
  }
  escritor.Salvar();
}

void TfrmExportarHistorico::AoFechar() {
  RemoverPrevia();
  TfrmFormSkin::AoFechar();
}

}  // namespace cliente::gis
