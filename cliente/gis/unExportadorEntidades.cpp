/*
 * Lets the user check sectors, macro-sectors or routes in a grid and writes the checked rows to a
 * shapefile. The constructor opens the three tables once, and tipo_ decides which of them the
 * grid, the clicks and the export reach through TabelaAtual. The check marks are values of the
 * SELECIONADO column, so Exportar turns them into a filter and the export method of the type walks
 * the rows that remain. That method opens the child tables of points for each row, feeds a
 * TEscritorShape and calls Salvar after the last row. Changing the type clears the marks of the
 * list being left and builds a new grid model.
 */
#include "cliente/gis/unExportadorEntidades.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/mapa/uEscritorShape.h"
#include "cliente/gis/uFonteTelas.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/base/excecoes.h"

namespace cliente {

namespace fs = std::filesystem;
using gis::TCampoShape;
using gis::TEscritorShape;
using gis::TTipoShape;
using tabelas::Tabela;
using tabelas::Valor;

namespace {

// These name the functions, not their results: Fonte() and Empresa() are called again at each use.
constexpr auto Fonte = gis::FonteTelas;
constexpr auto Empresa = gis::EmpresaTelas;

// The entities' grid: the check column shows a check box ticked by the row's "T", not the letter;
// the colour column shows the colour itself (the rows hold its number, a BGR colour value, which
// the shapefile keeps as it is), not the number.
class TModeloExportador final : public ModeloMarcado {
public:
  // The lambda holds the table by reference, so the table must outlive the model. The form
  // declares modelo_ after its tables, which destroys the model first.
  explicit TModeloExportador(tabelas::Tabela& t)
      : ModeloMarcado(t, "SELECIONADO", [&t](int linha) {
          // Model rows count from 0 and table rows from 1, hence the + 1 here and in data().
          const auto& v = t.ValorNaLinha(linha + 1, t.IndiceCampo("SELECIONADO"));
          return !v.Nulo() && v.ComoTexto() == "T";
        }) {}
  QVariant data(const QModelIndex& i, int papel) const override {
    // Validity is tested first because an invalid index has column -1, which names no field. Roles
    // other than these three fall through to the base model even in the colour column.
    if (!i.isValid() || Campo(i.column()) != "COR" ||
        (papel != Qt::DisplayRole && papel != Qt::BackgroundRole && papel != Qt::ToolTipRole))
      return ModeloMarcado::data(i, papel);
    const Valor& v = Tabela().ValorNaLinha(i.row() + 1, Tabela().IndiceCampo("COR"));
    // A row without a colour shows an empty cell with neither background nor tooltip.
    if (v.Nulo()) return papel == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    const auto c = static_cast<uint32_t>(v.ComoInteiro());
    // Red is the low byte and blue the third one: 255 gives (255, 0, 0) with the tooltip
    // "#FF0000", while 16711680 (0xFF0000) gives pure blue.
    const QColor cor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
    if (papel == Qt::BackgroundRole) return cor;
    if (papel == Qt::ToolTipRole) return cor.name(QColor::HexRgb).toUpper();
    // The display text is empty so that the number is not drawn over the colour.
    return QString();
  }
};

// Null reads as empty text, so callers can compare or export the result without a null test.
std::string Texto(const Tabela& t, const char* campo) {
  const auto& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}

// The rows of a child table of one parent code.
void AbrirFilha(Tabela& t, const char* parametro, const Valor& codigo) {
  // The parameters go in before Abrir because the query runs with the values set by then.
  t.DefinirParametro(parametro, codigo);
  t.DefinirParametro("CODIGOEMPRESA", Empresa());
  t.Abrir();
}

// Every vertex of a table of micro-degree coordinates, in table order.
void AdicionarPontos(TEscritorShape& e, Tabela& pontos) {
  // Longitude goes first because it is the x of a shapefile point. The division by 1e6 is in
  // floating point, so -23550520 becomes -23.55052 with its decimals kept. The walk leaves the
  // table at its end.
  for (pontos.Primeiro(); !pontos.Eof(); pontos.Proximo())
    e.AdicionarPonto(pontos.ValorCampo("LONGITUDE").ComoInteiro() / 1e6,
                     pontos.ValorCampo("LATITUDE").ComoInteiro() / 1e6);
}

std::vector<TCampoShape> Campos(std::initializer_list<std::pair<const char*, int>> campos) {
  std::vector<TCampoShape> r;
  // Every field is of character type 'C' with no decimals, so numbers such as the colour or the
  // sequence are stored as text too.
  for (auto [nome, largura] : campos) r.push_back({nome, 'C', largura, 0});
  return r;
}

// The wait dialog of a writer: a gauge over the checked rows.
struct TEspera {
  std::unique_ptr<TfrmAguarde> dialogo;
  TEspera(QWidget* dono, const QString& mensagem, int maximo) {
    const bool depuracao = ServicosListas().Modulo && ServicosListas().Modulo->Debug();
    dialogo = std::make_unique<TfrmAguarde>(dono, depuracao);
    dialogo->SetMensagem(mensagem);
    dialogo->Mostrar(maximo);
  }
  // Closing in the destructor takes the dialog down on every way out of an export method, the
  // early return after a failure included.
  ~TEspera() { dialogo->Fechar(); }
};

}  // namespace

std::string TfrmExportadorEntidades::CortarTexto(const std::string& texto) {
  // Characters, not bytes: the writer stores one byte a character.
  const QString t = QString::fromStdString(texto);
  // Exactly 30 characters pass unchanged, while 31 or more are cut to 28, not to 30. The count is
  // in QString units, so an accented letter that takes two bytes in UTF-8 counts once here.
  return t.size() > 30 ? t.left(28).toStdString() : texto;
}

// The tables are opened before cbTipoChange(0), which already walks one of them and builds the
// first model. The combo box is filled before its signal is connected, so filling it does not
// trigger a change.
TfrmExportadorEntidades::TfrmExportadorEntidades(QWidget* dono)
    : TfrmFormSkin(dono, "TfrmExportadorEntidades"),
      qrySetores("ExportadorEntidades.Setores", Fonte()),
      qryMacroSetores("ExportadorEntidades.Macrosetores", Fonte()),
      qryRotas("ExportadorEntidades.Rotas", Fonte()) {
  setWindowTitle("Exportador");
  EscolherArquivo = [this] {
    // The dialog's own overwrite question is switched off because Exportar asks it, together with
    // removing the old set.
    return QFileDialog::getSaveFileName(this, "Exportar Entidades", {}, "Shape File (*.shp)", nullptr,
                                        QFileDialog::DontConfirmOverwrite);
  };
  auto* v = new QVBoxLayout(this);
  auto* topo = new QHBoxLayout;
  topo->addWidget(new QLabel("Selecione o tipo de entidade", this));
  cbTipo = new QComboBox(this);
  cbTipo->setObjectName("cbTipo");
  cbTipo->addItems({"SETOR", "MACRO SETOR", "ROTA"});
  topo->addWidget(cbTipo);
  topo->addStretch();
  v->addLayout(topo);
  grdExportador = new QTableView(this);
  grdExportador->setObjectName("grdExportador");
  grdExportador->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdExportador->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->addWidget(grdExportador, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btExportar = new QPushButton("Exportar", this);
  btExportar->setObjectName("btExportar");
  btFechar = new QPushButton("Fechar", this);
  btFechar->setObjectName("btFechar");
  for (auto* b : {btExportar, btFechar}) {
    // Without this, Enter in a dialog could press one of these buttons.
    b->setAutoDefault(false);
    botoes->addWidget(b);
  }
  v->addLayout(botoes);
  tmrMaximize = new QTimer(this);
  tmrMaximize->setSingleShot(true);
  // The form is maximised once, 100 ms after the timer is started at the end of the constructor,
  // when the event loop is running.
  tmrMaximize->setInterval(100);
  connect(tmrMaximize, &QTimer::timeout, this, [this] { showMaximized(); });

  for (auto* t : {&qrySetores, &qryMacroSetores, &qryRotas}) {
    t->DefinirParametro("CODIGOEMPRESA", Empresa());
    t->Abrir();
    // The check marks are the screen's own: nothing is ever sent.
    t->DefinirRegistrarAlteracoes(false);
    t->OrdenarPor("DESCRICAO");
  }
  cbTipoChange(0);
  connect(cbTipo, &QComboBox::currentIndexChanged, this, [this](int i) { cbTipoChange(i); });
  connect(grdExportador, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdExportadorCellClick(i.row(), i.column()); });
  grdExportador->horizontalHeader()->setSectionsClickable(true);
  connect(grdExportador->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdExportadorTitleClick(c); });
  connect(btExportar, &QPushButton::clicked, this, [this] { btExportarClick(); });
  connect(btFechar, &QPushButton::clicked, this, [this] { close(); });
  tmrMaximize->start();
  AplicarSkin(this);
}

// Members are destroyed before the base class deletes the child widgets, so the grid would outlive
// modelo_ for a while. Detaching it first keeps it from using a destroyed model.
TfrmExportadorEntidades::~TfrmExportadorEntidades() { grdExportador->setModel(nullptr); }

Tabela& TfrmExportadorEntidades::TabelaAtual() {
  switch (tipo_) {
    case TTipoEntidade::MacroSetores: return qryMacroSetores;
    case TTipoEntidade::Rotas: return qryRotas;
    default: return qrySetores;
  }
}

void TfrmExportadorEntidades::cbTipoChange(int indice) {
  // The table being left must be fetched before tipo_ changes, since TabelaAtual follows tipo_.
  // Its marks go back to "F", so returning to a type later starts with nothing checked.
  Tabela& antes = TabelaAtual();
  for (antes.Primeiro(); !antes.Eof(); antes.Proximo()) {
    antes.Editar();
    antes.DefinirValor("SELECIONADO", Valor("F"));
    antes.Gravar();
  }
  // The indexes follow the order in which the constructor filled cbTipo. Anything other than 1 or
  // 2, such as -1 for no selection, means sectors.
  tipo_ = indice == 1 ? TTipoEntidade::MacroSetores : indice == 2 ? TTipoEntidade::Rotas : TTipoEntidade::Setores;
  Tabela& t = TabelaAtual();
  t.OrdenarPor("DESCRICAO");
  t.Primeiro();
  // The grid lets go of the old model before the assignment to modelo_ destroys it.
  grdExportador->setModel(nullptr);
  // The check column shows a mark and the colour column the colour, not the values they keep.
  modelo_ = std::make_unique<TModeloExportador>(t);
  grdExportador->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdExportador);
}

void TfrmExportadorEntidades::grdExportadorCellClick(int linha, int coluna) {
  Tabela& t = TabelaAtual();
  if (t.Vazia() || modelo_->Campo(coluna) != "SELECIONADO") return;
  // The edit below acts on the table's current row, so the clicked row has to become current
  // first.
  modelo_->IrParaLinha(linha);
  t.Editar();
  // Whatever is not "T", null included, turns into "T"; only "T" turns into "F".
  t.DefinirValor("SELECIONADO", Valor(Texto(t, "SELECIONADO") == "T" ? "F" : "T"));
  t.Gravar();
  modelo_->Recarregar();
}

void TfrmExportadorEntidades::grdExportadorTitleClick(int coluna) {
  Tabela& t = TabelaAtual();
  if (modelo_->Campo(coluna) != "SELECIONADO") {
    grdExportador->horizontalHeader()->setSortIndicator(coluna, modelo_->OrdenarPeloTitulo(coluna));
    return;
  }
  // The flag starts false, so the first click on the title marks every row and the next one clears
  // them. It follows title clicks alone and does not look at what the rows hold.
  const char* marca = marcarTodos_ ? "F" : "T";
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    t.Editar();
    t.DefinirValor("SELECIONADO", Valor(marca));
    t.Gravar();
  }
  marcarTodos_ = !marcarTodos_;
  t.Primeiro();
  modelo_->Recarregar();
}

void TfrmExportadorEntidades::Habilitar(bool ligado) {
  // The export loops call processEvents, which would deliver a click on these widgets in the
  // middle of a run, so Exportar switches them off first and on again on each way out.
  for (QWidget* w : std::initializer_list<QWidget*>{btExportar, btFechar, grdExportador}) w->setEnabled(ligado);
}

void TfrmExportadorEntidades::btExportarClick() {
  // An unset EscolherArquivo counts as a cancelled dialog.
  const QString escolhido = EscolherArquivo ? EscolherArquivo() : QString();
  if (escolhido.isEmpty()) return;
  Exportar(escolhido.toStdString());
}

void TfrmExportadorEntidades::Exportar(const fs::path& arquivo) {
  Habilitar(false);
  Tabela& t = TabelaAtual();
  try {
    if (fs::exists(arquivo)) {
      // Answering no leaves the existing files untouched, since removal comes only after this
      // question.
      if (!PerguntarSimNao("Já existe um arquivo com esse nome. Deseja substituir o arquivo?", this)) {
        Habilitar(true);
        return;
      }
      // Only the set of the chosen file: ours and the editors' "~" copies.
      TEscritorShape::RemoverConjunto(arquivo);
      // The error_code form of remove does not throw, so a "~" copy that is absent or locked does
      // not stop the export.
      std::error_code e;
      for (const char* ext : {".shp~", ".dbf~"}) {
        // replace_extension changes the path it is called on, so each turn works on a copy:
        // "mapa.shp" gives "mapa.shp~" and then "mapa.dbf~".
        auto p = arquivo;
        fs::remove(p.replace_extension(ext), e);
      }
    }
    // The position is taken before the filter goes on, because filtering and the export loop both
    // move the current row.
    const auto marcador = t.MarcadorAtual();
    t.DefinirFiltro("SELECIONADO = 'T'");
    t.DefinirFiltrado(true);
    // The three methods catch standard exceptions themselves and report them to the user, so a
    // failed export normally still reaches the lines that lift the filter and restore the row.
    switch (tipo_) {
      case TTipoEntidade::Setores: ExportarSetores(arquivo); break;
      case TTipoEntidade::MacroSetores: ExportarMacroSetores(arquivo); break;
      case TTipoEntidade::Rotas: ExportarRotas(arquivo); break;
    }
    // The filter is lifted before going back to the bookmark because the bookmarked row may be an
    // unchecked one, which the filter hides.
    t.DefinirFiltrado(false);
    t.IrParaMarcador(marcador);
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("TfrmExportadorEntidades.Exportar", &e);
    t.DefinirFiltrado(false);
  }
  modelo_->Recarregar();
  Habilitar(true);
}

void TfrmExportadorEntidades::ExportarSetores(const fs::path& arquivo) {
  TEspera espera(this, "Carregando shapes dos Setores...", qrySetores.QuantidadeRegistros());
  try {
    TEscritorShape e(
        arquivo, TTipoShape::Poligono,
        Campos({{"SETOR", 30}, {"APELIDO", 30}, {"IDENT", 30}, {"FREQUENCIA", 30}, {"MACROSETOR", 30}, {"COR", 30}}),
        true);
    for (qrySetores.Primeiro(); !qrySetores.Eof(); qrySetores.Proximo()) {
      // Pending events are handled once per row so that the wait dialog can repaint during a long
      // export.
      QApplication::processEvents();
      Tabela areas("ExportadorEntidades.SetoresAreas", Fonte());
      AbrirFilha(areas, "CODIGOSETOR", qrySetores.ValorCampo("CODIGO"));
      // A sector without areas gets no shape but still advances the gauge, whose maximum was taken
      // from the row count.
      if (!areas.Vazia()) {
        // One polygon of one part running through every area, as the sector is exported.
        e.NovaForma();
        // The position in this list is the field number, so it must keep the order of the fields
        // given to the writer: DESCRICAO fills SETOR and CHAVE_ESTRANGEIRA fills IDENT.
        const char* campos[] = {"DESCRICAO", "APELIDO", "CHAVE_ESTRANGEIRA", "FREQUENCIA", "MACROSETOR", "COR"};
        for (int i = 0; i < 6; ++i) e.DefinirTexto(i, CortarTexto(Texto(qrySetores, campos[i])));
        for (areas.Primeiro(); !areas.Eof(); areas.Proximo()) {
          Tabela pontos("ExportadorEntidades.SetoresAreasCoordenadas", Fonte());
          AbrirFilha(pontos, "CODIGOAREA", areas.ValorCampo("CODIGO"));
          AdicionarPontos(e, pontos);
        }
      }
      espera.dialogo->Incrementar();
    }
    // Salvar stays inside the try so that a failure while saving also ends in the alert and never
    // in the success message.
    e.Salvar();
  } catch (const std::exception& x) {
    if (ServicosListas().Log) ServicosListas().Log("TfrmExportadorEntidades.ExportarSetores", &x);
    Alerta("Falha ao importar setores.", this);
    return;
  }
  Mensagem("Exportação realizada com sucesso!", this);
}

void TfrmExportadorEntidades::ExportarMacroSetores(const fs::path& arquivo) {
  TEspera espera(this, "Carregando shapes dos Macro Setores...", qryMacroSetores.QuantidadeRegistros());
  try {
    TEscritorShape e(arquivo, TTipoShape::Poligono, Campos({{"MACROSETOR", 30}, {"APELIDO", 30}, {"COR", 30}}), true);
    for (qryMacroSetores.Primeiro(); !qryMacroSetores.Eof(); qryMacroSetores.Proximo()) {
      QApplication::processEvents();
      Tabela pontos("ExportadorEntidades.MacrosetoresCoordenadas", Fonte());
      // The points belong directly to the macro-sector, so there is no loop over areas as there is
      // for sectors.
      AbrirFilha(pontos, "CODIGOMACROSETOR", qryMacroSetores.ValorCampo("CODIGO"));
      if (!pontos.Vazia()) {
        e.NovaForma();
        const char* campos[] = {"DESCRICAO", "APELIDO", "COR"};
        for (int i = 0; i < 3; ++i) e.DefinirTexto(i, CortarTexto(Texto(qryMacroSetores, campos[i])));
        AdicionarPontos(e, pontos);
      }
      espera.dialogo->Incrementar();
    }
    e.Salvar();
  } catch (const std::exception& x) {
    if (ServicosListas().Log) ServicosListas().Log("TfrmExportadorEntidades.ExportarMacroSetores", &x);
    Alerta("Falha ao importar Macro Setores.", this);
    return;
  }
  Mensagem("Exportação realizada com sucesso!", this);
}

void TfrmExportadorEntidades::ExportarRotas(const fs::path& arquivo) {
  TEspera espera(this, "Carregando shape da rota...", qryRotas.QuantidadeRegistros());
  // The values are field numbers and must match the order of the list given to the writer below; a
  // field added to one needs the same place in the other.
  enum { ROTA, APELIDO, MACROSETOR, SETOR, RUA, ANTERIOR, POSTERIOR, SEQUENCIA, TIPO, TRECHOS, PTINICIO, PTFIM };
  try {
    TEscritorShape e(arquivo, TTipoShape::Polilinha,
                     Campos({{"ROTA", 30},
                             {"APELIDO", 30},
                             {"MACROSETOR", 30},
                             {"SETOR", 30},
                             {"RUA", 30},
                             {"ANTERIOR", 30},
                             {"POSTERIOR", 30},
                             {"SEQUENCIA", 30},
                             {"TIPO", 30},
                             {"TRECHOS", 10},
                             {"PTINICIO", 10},
                             {"PTFIM", 10}}),
                     true);
    for (qryRotas.Primeiro(); !qryRotas.Eof(); qryRotas.Proximo()) {
      QApplication::processEvents();
      // Only an explicit "F" selects the permanent tables; a null reads as empty text and so
      // counts as temporary.
      const bool temporaria = Texto(qryRotas, "TEMPORARIA") != "F";
      const std::string descricao = Texto(qryRotas, "DESCRICAO");
      Tabela pontos(temporaria ? "ExportadorEntidades.RotasPontosTemp" : "ExportadorEntidades.RotasPontos", Fonte());
      Tabela trechos(temporaria ? "ExportadorEntidades.RotasTrechosTemp" : "ExportadorEntidades.RotasTrechos", Fonte());
      AbrirFilha(pontos, "CODIGOROTA", qryRotas.ValorCampo("CODIGO"));
      AbrirFilha(trechos, "CODIGOROTA", qryRotas.ValorCampo("CODIGO"));
      // These four fields are the same for each shape of the route. It must run after NovaForma,
      // as the texts belong to the shape just started.
      const auto daRota = [&] {
        e.DefinirTexto(ROTA, CortarTexto(descricao));
        e.DefinirTexto(APELIDO, CortarTexto(Texto(qryRotas, "APELIDO")));
        e.DefinirTexto(SETOR, CortarTexto(Texto(qryRotas, "SETOR")));
        e.DefinirTexto(MACROSETOR, CortarTexto(Texto(qryRotas, "MACROSETOR")));
      };
      if (trechos.Vazia()) {
        if (!pontos.Vazia()) {
          // The inner try keeps a failure within its route: the user is told which one, and the
          // loop goes on to the next.
          try {
            e.NovaForma();
            e.DefinirTexto(TRECHOS, "F");
            daRota();
            AdicionarPontos(e, pontos);
          } catch (const std::exception&) {
            Alerta(Formatar("Falha ao importar ponto => %s", {QString::fromStdString(descricao)}), this);
          }
        }
      } else {
        try {
          for (trechos.Primeiro(); !trechos.Eof(); trechos.Proximo()) {
            const auto& ini = trechos.ValorCampo("PT_INICIO");
            const auto& fim = trechos.ValorCampo("PT_FIM");
            // The test comes before NovaForma, so a stretch without both ends starts no shape. The
            // exception ends this route's loop, leaving out its later stretches too, while those
            // already added stay in the writer.
            if (ini.Nulo() || fim.Nulo()) throw Exception("trecho sem pontos inicial e final");
            e.NovaForma();
            daRota();
            e.DefinirTexto(TRECHOS, "T");
            e.DefinirTexto(RUA, CortarTexto(Texto(trechos, "RUA")));
            e.DefinirTexto(ANTERIOR, CortarTexto(Texto(trechos, "TRANSVERSAL_INICIO")));
            e.DefinirTexto(POSTERIOR, CortarTexto(Texto(trechos, "TRANSVERSAL_FIM")));
            e.DefinirTexto(SEQUENCIA, CortarTexto(Texto(trechos, "SEQUENCIA")));
            e.DefinirTexto(TIPO, CortarTexto(Texto(trechos, "TIPO")));
            e.DefinirTexto(PTINICIO, ini.ComoTexto());
            e.DefinirTexto(PTFIM, fim.ComoTexto());
            for (pontos.Primeiro(); !pontos.Eof(); pontos.Proximo()) {
              const int64_t s = pontos.ValorCampo("SEQUENCIA").ComoInteiro();
              // Both ends are included: with PT_INICIO 3 and PT_FIM 5 the line takes points 3, 4
              // and 5, and a next stretch starting at 5 shares that vertex. The whole point table
              // is walked again for each stretch, while trechos stays on its row, which ini and
              // fim refer to.
              if (s >= ini.ComoInteiro() && s <= fim.ComoInteiro())
                e.AdicionarPonto(pontos.ValorCampo("LONGITUDE").ComoInteiro() / 1e6,
                                 pontos.ValorCampo("LATITUDE").ComoInteiro() / 1e6);
            }
          }
        } catch (const std::exception&) {
          Alerta(Formatar("Falha ao importar trecho => %s", {QString::fromStdString(descricao)}), this);
        }
      }
      espera.dialogo->Incrementar();
    }
    e.Salvar();
  } catch (const std::exception& x) {
    if (ServicosListas().Log) ServicosListas().Log("TfrmExportadorEntidades.ExportarRotas", &x);
    Alerta("Falha ao importar rotas.", this);
    return;
  }
  Mensagem("Exportação realizada com sucesso!", this);
}

void RegistrarTelaExportadorEntidades() {
  // Only the class name and a factory are stored here; the form and its queries come into being
  // when the factory is called.
  TfrmFormSkinMDI::RegistrarClasse("TfrmExportadorEntidades",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmExportadorEntidades(dono); });
}

}  // namespace cliente
