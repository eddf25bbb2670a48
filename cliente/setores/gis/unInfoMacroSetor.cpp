/*
 * Edits the data of a macro sector or a sector in one dialog, whose visible fields depend on
 * TipoCadastro and on which lists the caller supplied. The caller fills the form before showing
 * it, because showEvent decides what is visible from the state at that moment. Saving here means
 * validating: btnSalvarClick checks the fields and accepts the dialog, writing nothing itself, and
 * the values are then read from the form.
 */
#include "cliente/setores/gis/unInfoMacroSetor.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

#include "cliente/base/uNomesCores.h"
#include "cliente/base/FuncoesAuxiliares.h"
#include "plataforma/base/excecoes_logicas.h"

namespace cliente {

namespace {

// TColor keeps red in its lowest byte, then green, then blue. 0x0080FF is thus red 255, green 128,
// blue 0. Higher bits are dropped.
QColor CorQt(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
TColor CorDe(const QColor& q) { return q.red() | (q.green() << 8) | (q.blue() << 16); }

}  // namespace

QString CorParaTexto(TColor cor) { return QString::fromStdString(TextoDoValorCor(static_cast<unsigned>(cor))); }

// Text that ValorDoTextoCor does not recognise raises EArgumentException rather than falling back
// to a default colour.
TColor TextoParaCor(const QString& texto) {
  const auto v = ValorDoTextoCor(texto.toStdString());
  if (!v) throw EArgumentException("'" + texto.toStdString() + "' is not a valid colour");
  return static_cast<TColor>(*v);
}

// `db` may be null, in which case saving skips the duplicate checks.
TfrmInfoMacroSetor::TfrmInfoMacroSetor(QWidget* dono, std::shared_ptr<tabelas::FonteDados> db, int32_t empresa)
    : TfrmFormSkin(dono, QStringLiteral("TfrmInfoMacroSetor")), db_(std::move(db)), empresa_(empresa) {
  setWindowTitle(QStringLiteral("Informações do Macro Setor"));
  auto* raiz = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  raiz->addLayout(form);
  const auto edit = [this](const char* nome) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    return e;
  };
  edtDescricao = edit("edtDescricao");
  edtDescricao->setMaxLength(250);
  edtApelido = edit("edtApelido");
  edtApelido->setMaxLength(10);
  form->addRow(QStringLiteral("Descrição"), edtDescricao);
  form->addRow(QStringLiteral("Apelido"), edtApelido);
  pnlCor = new QPushButton(this);
  pnlCor->setObjectName("pnlCor");
  pnlCor->setFixedWidth(60);
  form->addRow(QStringLiteral("Cor"), pnlCor);
  lblMacroSetor = new QLabel(QStringLiteral("Macro Setor"), this);
  cbxMacroSetor = new QComboBox(this);
  cbxMacroSetor->setObjectName("cbxMacroSetor");
  form->addRow(lblMacroSetor, cbxMacroSetor);
  lblTipo = new QLabel(QStringLiteral("Tipo"), this);
  cbxTipo = new QComboBox(this);
  cbxTipo->setObjectName("cbxTipo");
  form->addRow(lblTipo, cbxTipo);
  lblIdentificador = new QLabel(QStringLiteral("Identificador"), this);
  edtIdentificador = edit("edtIdentificador");
  edtIdentificador->setMaxLength(10);
  form->addRow(lblIdentificador, edtIdentificador);
  cbPacman = new QCheckBox(QStringLiteral("Verifica PacMan em tempo real"), this);
  cbPacman->setObjectName("cbPacman");
  raiz->addWidget(cbPacman);

  // Builds one tolerance group with a minimum and a maximum row. The pointers come in by reference
  // because the members themselves are filled here. primeiraCor is the first of the group's two
  // colour slots: 0 gives slots 0 and 1 for time, 2 gives slots 2 and 3 for distance, the minimum
  // first.
  const auto grupo = [&](QGroupBox*& g, const char* nome, const QString& titulo, QLineEdit*& minimo,
                         const char* nomeMin, QLineEdit*& maximo, const char* nomeMax, const QString& mascara,
                         const QString& textoMin, const QString& textoMax, int primeiraCor) {
    g = new QGroupBox(titulo, this);
    g->setObjectName(nome);
    auto* l = new QGridLayout(g);
    minimo = edit(nomeMin);
    maximo = edit(nomeMax);
    // The mask goes in before the text, so the default values are fitted to it. Its literal
    // characters are part of what text() returns: the distance field reads "10%", not "10".
    for (QLineEdit* e : {minimo, maximo}) e->setInputMask(mascara);
    minimo->setText(textoMin);
    maximo->setText(textoMax);
    QLineEdit* edits[2] = {minimo, maximo};
    const QString rotulos[2] = {QStringLiteral("Mínima"), QStringLiteral("Máxima")};
    for (int i = 0; i < 2; ++i) {
      const int k = primeiraCor + i;
      imgCoresAlarme[k] = new QLabel(g);
      imgCoresAlarme[k]->setObjectName(QStringLiteral("imgCor%1").arg(k));
      imgCoresAlarme[k]->setFixedSize(16, 16);
      btnCoresAlarme[k] = new QPushButton(QStringLiteral("..."), g);
      btnCoresAlarme[k]->setObjectName(QStringLiteral("btnCor%1").arg(k));
      btnCoresAlarme[k]->setFixedWidth(28);
      l->addWidget(new QLabel(rotulos[i], g), i, 0);
      l->addWidget(edits[i], i, 1);
      l->addWidget(imgCoresAlarme[k], i, 2);
      l->addWidget(btnCoresAlarme[k], i, 3);
      // k is captured by value since each button must keep its own slot after the loop ends.
      // EscolherCor is looked up at the click, so it may be assigned later than this.
      connect(btnCoresAlarme[k], &QPushButton::clicked, this, [this, k] {
        if (auto c = EscolherCor(coresAlarme_[k])) SetCorAlarme(k, *c);
      });
    }
    raiz->addWidget(g);
  };
  grupo(gbTempo, "gbTempo", QStringLiteral("Tolerância deTempo"), edtTmpoMin, "edtTmpoMin", edtTmpoMax, "edtTmpoMax",
        QStringLiteral("90:00"), QStringLiteral("00:30"), QStringLiteral("01:00"), 0);
  grupo(gbDistancia, "gbDistancia", QStringLiteral("Tolerância de Distância"), edtDistMin, "edtDistMin", edtDistMax,
        "edtDistMax", QStringLiteral("99%"), QStringLiteral("10%"), QStringLiteral("30%"), 2);
  gbTempo->setVisible(false);
  gbDistancia->setVisible(false);
  // Painting needs the four image labels, so it can only follow both calls of grupo.
  for (int i = 0; i < 4; ++i) PintarCor(i);

  lblGeracaoEventos = new QLabel(QStringLiteral("Geração Eventos"), this);
  cbxGeracaoEventos = new QComboBox(this);
  cbxGeracaoEventos->setObjectName("cbxGeracaoEventos");
  cbxGeracaoEventos->addItems({QStringLiteral("Não gerar eventos"), QStringLiteral("Gerar somente quebra planejamento"),
                               QStringLiteral("Gerar somente quebra sequência"),
                               QStringLiteral("Gerar eventos em todos os casos")});
  // No selection means that no event setting was given, and showEvent then hides the row.
  cbxGeracaoEventos->setCurrentIndex(-1);
  auto* linhaEventos = new QHBoxLayout();
  linhaEventos->addWidget(lblGeracaoEventos);
  linhaEventos->addWidget(cbxGeracaoEventos, 1);
  raiz->addLayout(linhaEventos);

  auto* botoes = new QHBoxLayout();
  botoes->addStretch(1);
  btnSalvar = new QPushButton(QStringLiteral("Salvar"), this);
  btnSalvar->setObjectName("btnSalvar");
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);

  // A cancelled colour dialog returns an invalid colour. That becomes nullopt, and the callers
  // keep the colour they had.
  EscolherCor = [this](TColor atual) -> std::optional<TColor> {
    const QColor c = QColorDialog::getColor(CorQt(atual), this);
    if (!c.isValid()) return std::nullopt;
    return CorDe(c);
  };
  connect(pnlCor, &QPushButton::clicked, this, [this] {
    if (auto c = EscolherCor(cor_)) SetCor(*c);
  });
  connect(cbPacman, &QCheckBox::toggled, this, [this](bool marcado) {
    // Checking enables the tolerances; unchecking leaves them as they are.
    if (!marcado) return;
    gbTempo->setEnabled(true);
    gbDistancia->setEnabled(true);
  });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
  // Gives cor_ and the button's background the same starting value, black.
  SetCor(0);
}

// Visibility is worked out afresh at each show, so TipoCadastro, the lists and the event setting
// must be in place beforehand. The tolerance groups appear only for "S" and start enabled only if
// cbPacman is checked.
void TfrmInfoMacroSetor::showEvent(QShowEvent* e) {
  const bool setor = TipoCadastro == QLatin1String("S");
  gbTempo->setVisible(setor);
  gbDistancia->setVisible(setor);
  if (setor) {
    gbTempo->setEnabled(cbPacman->isChecked());
    gbDistancia->setEnabled(cbPacman->isChecked());
  }
  cbPacman->setVisible(setor);
  for (QWidget* w : std::initializer_list<QWidget*>{lblTipo, cbxTipo}) w->setVisible(tiposDefinidos_);
  for (QWidget* w : std::initializer_list<QWidget*>{lblMacroSetor, cbxMacroSetor}) w->setVisible(macrosDefinidos_);
  lblIdentificador->setVisible(setor);
  edtIdentificador->setVisible(setor);
  const bool eventos = cbxGeracaoEventos->currentIndex() >= 0;
  lblGeracaoEventos->setVisible(eventos);
  cbxGeracaoEventos->setVisible(eventos);
  TfrmFormSkin::showEvent(e);
}

// Each code travels as item data behind its description. Calling this also makes the field visible
// and its choice compulsory on saving, and it clears any earlier selection, so SetarTipo has to
// come after it.
void TfrmInfoMacroSetor::DefinirTipos(std::vector<std::pair<int32_t, QString>> tipos) {
  cbxTipo->clear();
  for (const auto& [codigo, descricao] : tipos) cbxTipo->addItem(descricao, codigo);
  cbxTipo->setCurrentIndex(-1);
  tiposDefinidos_ = true;
}

void TfrmInfoMacroSetor::DefinirMacroSetores(std::vector<std::pair<int32_t, QString>> macros) {
  cbxMacroSetor->clear();
  for (const auto& [codigo, descricao] : macros) cbxMacroSetor->addItem(descricao, codigo);
  cbxMacroSetor->setCurrentIndex(-1);
  macrosDefinidos_ = true;
}

// A code missing from the list gives index -1, which leaves the box without a selection.
// DefinirMacroSetores must have run before, since it empties the box.
void TfrmInfoMacroSetor::SetarCodigo(int32_t codigoMacroSetor) {
  cbxMacroSetor->setCurrentIndex(cbxMacroSetor->findData(codigoMacroSetor));
}
void TfrmInfoMacroSetor::SetarTipo(int32_t codigoTipo) { cbxTipo->setCurrentIndex(cbxTipo->findData(codigoTipo)); }
// 0 stands for no selection, so a real code of 0 could not be told apart from it.
int32_t TfrmInfoMacroSetor::CodigoMacroSetor() const {
  return cbxMacroSetor->currentIndex() < 0 ? 0 : cbxMacroSetor->currentData().toInt();
}
int32_t TfrmInfoMacroSetor::CodigoTipo() const {
  return cbxTipo->currentIndex() < 0 ? 0 : cbxTipo->currentData().toInt();
}

// The indexes follow the order in which the constructor adds the items. Text other than "N", "A"
// or "S", empty text included, selects index 1, which reads back as "P". After any call the row is
// therefore visible.
void TfrmInfoMacroSetor::SetarGeracaoEventos(const QString& codigo) {
  cbxGeracaoEventos->setCurrentIndex(codigo == "N" ? 0 : codigo == "A" ? 3 : codigo == "S" ? 2 : 1);
}

// Without a selection the index is -1 and falls to the default, so a form that never received a
// setting answers "A", not "P".
QString TfrmInfoMacroSetor::GeracaoEventos() const {
  switch (cbxGeracaoEventos->currentIndex()) {
    case 0: return QStringLiteral("N");
    case 1: return QStringLiteral("P");
    case 2: return QStringLiteral("S");
    default: return QStringLiteral("A");
  }
}

void TfrmInfoMacroSetor::SetCor(TColor cor) {
  cor_ = cor;
  // name() writes the colour as #rrggbb, in the reverse byte order of TColor: 0x0080FF becomes
  // "#ff8000".
  pnlCor->setStyleSheet(QStringLiteral("background-color: %1;").arg(CorQt(cor).name()));
}

// `i` must be from 0 to 3, as it indexes both the colours and the image labels unchecked.
void TfrmInfoMacroSetor::SetCorAlarme(int i, TColor cor) {
  coresAlarme_[i] = cor;
  PintarCor(i);
}

void TfrmInfoMacroSetor::PintarCor(int i) {
  // The sample: a solid circle of the colour filling its image.
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter pintor(&p);
  pintor.setRenderHint(QPainter::Antialiasing);
  pintor.setPen(CorQt(coresAlarme_[i]));
  pintor.setBrush(CorQt(coresAlarme_[i]));
  // The outline adds a pixel to the width and height, so 15 fills the 16-pixel image without being
  // cut off.
  pintor.drawEllipse(0, 0, 15, 15);
  // The painter has to finish before the pixmap it draws on is handed to the label.
  pintor.end();
  imgCoresAlarme[i]->setPixmap(p);
}

// The checks run in order and stop at the first failure, which shows its message, puts the focus
// on the field and leaves the dialog open.
void TfrmInfoMacroSetor::btnSalvarClick() {
  if (edtDescricao->text().trimmed().isEmpty()) {
    Mensagem(QStringLiteral("O campo \"Descrição\" deve ser preenchido."), this);
    edtDescricao->setFocus();
    return;
  }
  if (TipoCadastro == QLatin1String("M") && db_) {
    // The cleaned text serves only the lookup; the field keeps what was typed. The description is
    // checked with the company, the nickname without it.
    const std::string descricao = LimparTextoJS(edtDescricao->text().trimmed().toStdString());
    if (DescricaoDuplicada(db_, "Gis.MacroSetores.VerificarDuplicacao", descricao, CodigoRegistro, empresa_)) {
      Mensagem(
          QStringLiteral("Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente."),
          this);
      edtDescricao->setFocus();
      return;
    }
    const std::string apelido = LimparTextoJS(edtApelido->text().trimmed().toStdString());
    // The nickname is optional: an empty one skips the lookup.
    if (!apelido.empty() && ApelidoDuplicado(db_, "Gis.MacroSetores.VerificarDuplicacao", apelido, CodigoRegistro)) {
      Mensagem(QStringLiteral("Já existe o apelido informado em uso por outro registro."), this);
      edtApelido->setFocus();
      return;
    }
  }
  // A list that was never supplied has its box hidden, so a choice is demanded only where the user
  // can make one.
  if (macrosDefinidos_ && cbxMacroSetor->currentIndex() < 0) {
    Mensagem(QStringLiteral("Selecione um Macro Setor"), this);
    cbxMacroSetor->setFocus();
    return;
  }
  if (tiposDefinidos_ && cbxTipo->currentIndex() < 0) {
    Mensagem(QStringLiteral("O campo \"Tipo\" deve ser preenchido"), this);
    cbxTipo->setFocus();
    return;
  }
  accept();
}

}  // namespace cliente
