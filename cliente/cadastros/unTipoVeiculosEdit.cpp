/*
 * Edits one vehicle type held in qry_, where only the description is bound to its control and the
 * category and icons are moved by hand. The first showEvent runs FormShow, which opens the record,
 * writes its PNG icons to files and shows them from there. Later a click on an icon stores the
 * bytes of a chosen file, and the custom icon box shows the files again or sets the three fields
 * to "0"; both end in VerificarTipoIcone, which picks image or ".SVG" label. The tag 0 to 2 ties a
 * row of kIcones to its widgets. actGravarExecute validates, fills the record and lets the base
 * save.
 */
#include "cliente/cadastros/unTipoVeiculosEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include <fstream>

#include "cliente/base/uCategoriasPedagio.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/base/excecoes.h"

namespace cliente {

namespace fs = std::filesystem;

namespace {

// One icon of a type: the table field that holds its bytes and the ending of its file name. The
// position in kIcones is the tag, so the order of the rows must match Imagem() and RotuloSvg().
struct TIcone {
  const char* Campo;
  const char* Sufixo;
};
// By tag: 0 tracking, 1 stopped, 2 moving.
constexpr TIcone kIcones[] = {{"ICONE", "_r.png"}, {"ICONE_PARADO", "_p.png"}, {"ICONE_DESLOCAMENTO", ".png"}};

// A null field reads as empty text, so a caller that must tell null from empty asks Nulo() as
// well.
std::string Conteudo(const tabelas::Tabela& t, const char* campo) {
  const auto& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}
// Decided by the content, since the field keeps no file name: an icon counts as SVG when the lower
// case text "svg" occurs in it.
bool Svg(const std::string& icone) { return icone.find("svg") != std::string::npos; }

// The lists' source, as the browse base takes it.
std::shared_ptr<tabelas::FonteDados> Fonte() {
  // The function is asked first when one is set; the fixed source is the fallback.
  auto& s = ServicosListas();
  return s.ObterFonte ? s.ObterFonte() : s.Fonte;
}

// A row being inserted counts as in edit, so the callers that test this do not call Editar() on a
// row just appended.
bool EmEdicao(const tabelas::Tabela& t) {
  return t.Estado() == tabelas::EstadoTabela::Edicao || t.Estado() == tabelas::EstadoTabela::Insercao;
}

}  // namespace

const QStringList& TfrmTipoVeiculosEdit::Categorias() {
  // Built on the first call and kept. The order comes from kCategoriasPedagio, and CATEGORIA
  // stores the position plus one, so reordering that list would change what stored rows mean.
  static const QStringList c = [] {
    QStringList l;
    for (const char* t : kCategoriasPedagio) l << QString::fromUtf8(t);
    return l;
  }();
  return c;
}

fs::path TfrmTipoVeiculosEdit::ArquivoIcone(const fs::path& pasta, int codigo, int tag) {
  // The tag indexes kIcones unchecked and must be 0 to 2. Code 12 with tag 1 gives
  // "imagens/veiculo_12_p.png" below the given folder.
  return pasta / "imagens" / ("veiculo_" + std::to_string(codigo) + kIcones[tag].Sufixo);
}

// The table is created and handed to the base before the controls, because Ligar binds the
// description to it. The form keeps ownership through qry_.
TfrmTipoVeiculosEdit::TfrmTipoVeiculosEdit(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmTipoVeiculosEdit") {
  setWindowTitle("Cadastro de Tipos de Veiculos");
  qry_ = std::make_unique<tabelas::Tabela>("TipoVeiculos.Edit", Fonte());
  DefinirTabela(qry_.get());

  auto* corpo = new QWidget(this);
  auto* grade = new QGridLayout(corpo);
  grade->addWidget(new QLabel("Descrição", corpo), 0, 0);
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(64);
  grade->addWidget(edtDescricao, 0, 1, 1, 3);
  grade->addWidget(new QLabel("Categoria", corpo), 1, 0);
  cbxCategoria = new QComboBox(corpo);
  cbxCategoria->setObjectName("cbxCategoria");
  cbxCategoria->addItems(Categorias());
  cbxCategoria->setPlaceholderText("Selecione a categoria");
  // Adding items to an empty combo box selects the first one; index -1 undoes that, so that
  // actGravarExecute can tell that no category was chosen.
  cbxCategoria->setCurrentIndex(-1);
  grade->addWidget(cbxCategoria, 1, 1, 1, 3);
  chkIconeCustomizado = new QCheckBox("Ícone Customizado", corpo);
  chkIconeCustomizado->setObjectName("chkIconeCustomizado");
  grade->addWidget(chkIconeCustomizado, 2, 0, 1, 4);

  // One row for each tag, with the object names of the image, the caption and the SVG label.
  const char* nomes[3][3] = {{"imgIconeRastreamento", "lblIconeRastreamento", "lblRast"},
                             {"imgIconeParado", "lblIconeParado", "lblPar"},
                             {"imgIconeDeslocamento", "lblIconeDeslocamento", "lblDes"}};
  const char* legendas[3] = {"Rastreamento:", "Parado:", "Deslocamento:"};
  QLabel* imagens[3];
  QLabel* rotulos[3];
  QLabel* svgs[3];
  for (int tag = 0; tag < 3; ++tag) {
    rotulos[tag] = new QLabel(legendas[tag], corpo);
    imagens[tag] = new QLabel(corpo);
    svgs[tag] = new QLabel("\n.SVG", corpo);
    rotulos[tag]->setObjectName(nomes[tag][1]);
    imagens[tag]->setObjectName(nomes[tag][0]);
    svgs[tag]->setObjectName(nomes[tag][2]);
    imagens[tag]->setFixedSize(40, 40);
    imagens[tag]->setScaledContents(true);
    svgs[tag]->setVisible(false);
    for (QLabel* l : {rotulos[tag], imagens[tag], svgs[tag]}) {
      l->setToolTip("Clique para alterar o ícone");
      // eventFilter recognises the clickable labels by this property, and ArquivoIcone reads the
      // tag back from the image.
      l->setProperty("Tag", tag);
      l->setCursor(Qt::PointingHandCursor);
    }
    grade->addWidget(rotulos[tag], 3, tag);
    grade->addWidget(imagens[tag], 4, tag);
    grade->addWidget(svgs[tag], 5, tag);
  }
  imgIconeRastreamento = imagens[0];
  imgIconeParado = imagens[1];
  imgIconeDeslocamento = imagens[2];
  lblIconeRastreamento = rotulos[0];
  lblIconeParado = rotulos[1];
  lblIconeDeslocamento = rotulos[2];
  lblRast = svgs[0];
  lblPar = svgs[1];
  lblDes = svgs[2];
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo);

  Ligar(edtDescricao, "DESCRICAO");
  // clicked is emitted for the user's click and not for setChecked, so FormShow can set the box
  // without the handler overwriting the icon fields with "0".
  connect(chkIconeCustomizado, &QCheckBox::clicked, this, [this] { chkIconeCustomizadoClick(); });
  // Held in a public function object, so a caller can supply the path without opening a dialog.
  EscolherArquivo = [this] {
    return QFileDialog::getOpenFileName(this, QString(), QString(),
                                        "Arquivos de Imagem .png (*.png);;Arquivos de Imagem .svg (*.svg)");
  };
}

TfrmTipoVeiculosEdit::~TfrmTipoVeiculosEdit() = default;

// Without a main module the current directory takes the place of the program folder.
fs::path TfrmTipoVeiculosEdit::PastaIcones() const {
  auto* dm = ServicosListas().Modulo;
  return dm ? dm->Opcoes().PastaPrograma : fs::current_path();
}

void TfrmTipoVeiculosEdit::Logar(const std::string& onde, const std::exception& e) {
  if (ServicosListas().Log)
    ServicosListas().Log(onde, &e);
  else
    RegistrarErroCritico(onde + ": " + e.what());
}

QLabel* TfrmTipoVeiculosEdit::Imagem(int tag) const {
  return tag == 0 ? imgIconeRastreamento : tag == 1 ? imgIconeParado : imgIconeDeslocamento;
}
QLabel* TfrmTipoVeiculosEdit::RotuloSvg(int tag) const { return tag == 0 ? lblRast : tag == 1 ? lblPar : lblDes; }

void TfrmTipoVeiculosEdit::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  // Clicks on the images and their labels choose an icon (the base filters the keys).
  for (int tag = 0; tag < 3; ++tag)
    for (QLabel* l : {Imagem(tag), RotuloSvg(tag),
                      tag == 0   ? lblIconeRastreamento
                      : tag == 1 ? lblIconeParado
                                 : lblIconeDeslocamento})
      l->installEventFilter(this);
  // The record is loaded on the first show only. Loading it on a later one would reopen the query
  // and drop what was typed.
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

bool TfrmTipoVeiculosEdit::eventFilter(QObject* alvo, QEvent* e) {
  // Acts on the release of a mouse button over a label that carries a tag, and only in modes 0 and
  // 1, so the icons cannot be changed in view mode. The event is consumed; the rest goes to the
  // base filter.
  if (e->type() == QEvent::MouseButtonRelease && alvo->property("Tag").isValid() && qobject_cast<QLabel*>(alvo) &&
      (Modo == 0 || Modo == 1)) {
    imgIconeRastreamentoClick(alvo->property("Tag").toInt());
    return true;
  }
  return TfrmFormSkinEdit::eventFilter(alvo, e);
}

// Moves an icon between field, file and image. The image always takes its picture from the file,
// so for GravarECarregar the write must come first.
void TfrmTipoVeiculosEdit::ArquivoIcone(QLabel* imagem, const char* campo, TModoIcone modo) {
  const fs::path pasta = PastaIcones() / "imagens";
  std::error_code ec;
  // A failure is reported in ec instead of thrown; the folder test that follows decides, and
  // without the folder nothing is written or shown.
  fs::create_directories(pasta, ec);
  if (!fs::is_directory(pasta)) return;
  const int tag = imagem->property("Tag").toInt();
  const int codigo = static_cast<int>(qry_->ValorCampo("CODIGO").ComoInteiro());
  const fs::path arquivo = ArquivoIcone(PastaIcones(), codigo, tag);
  if (modo != TModoIcone::Carregar) {
    const std::string icone = Conteudo(*qry_, campo);
    // Null and "0" leave an existing file untouched. The stream closes at the end of this block,
    // so the file is complete before it is loaded below.
    if (!qry_->ValorCampo(campo).Nulo() && icone != "0") {
      std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
      f.write(icone.data(), static_cast<std::streamsize>(icone.size()));
    }
  }
  // A hidden image is skipped, because VerificarTipoIcone hides it when the ".SVG" label stands in
  // its place.
  if (modo != TModoIcone::Gravar && fs::exists(arquivo) && !imagem->isHidden())
    imagem->setPixmap(QPixmap(QString::fromStdString(arquivo.string())));
}

// Can be called again: the query is closed and reopened with the current Codigo. The box is set
// before VerificarTipoIcone, which reads it. An error is logged and the form stays open.
void TfrmTipoVeiculosEdit::FormShow() {
  try {
    qry_->Fechar();
    qry_->DefinirParametro("CODIGO", tabelas::Valor(Codigo));
    qry_->Abrir();
    if (Modo == 0 && qry_->Vazia()) qry_->Acrescentar();
    if (Modo == 2) cbxCategoria->setEnabled(false);
    bool customizado = false;
    if (!qry_->Vazia() || EmEdicao(*qry_)) {
      for (int tag = 0; tag < 3; ++tag) {
        const std::string icone = Conteudo(*qry_, kIcones[tag].Campo);
        // SVG content is not written to a file here; its label is shown instead.
        if (!qry_->ValorCampo(kIcones[tag].Campo).Nulo() && !Svg(icone) && icone != "0")
          ArquivoIcone(Imagem(tag), kIcones[tag].Campo, TModoIcone::GravarECarregar);
        // More than one byte means a real icon: "0" has size 1 and null has size 0, so neither
        // ticks the box, while one icon among the three is enough.
        customizado = customizado || icone.size() > 1;
      }
      const auto& categoria = qry_->ValorCampo("CATEGORIA");
      // The reverse of the save: a stored 3 selects index 2. A null leaves the box without a
      // selection.
      if (!categoria.Nulo()) cbxCategoria->setCurrentIndex(static_cast<int>(categoria.ComoInteiro()) - 1);
    }
    ExibirCampos();
    chkIconeCustomizado->setChecked(customizado);
    VerificarTipoIcone();
  } catch (const std::exception& e) {
    Logar("frmTipoVeiculosEdit.FormShow", e);
  }
}

// With the box unticked the pictures are cleared and the empty images stay visible, so there is
// still something to click. Ticked, each tag shows either its image or its ".SVG" label, never
// both.
void TfrmTipoVeiculosEdit::VerificarTipoIcone() {
  for (int tag = 0; tag < 3; ++tag) {
    if (!chkIconeCustomizado->isChecked()) {
      RotuloSvg(tag)->setVisible(false);
      Imagem(tag)->setPixmap(QPixmap());
      Imagem(tag)->setVisible(true);
      continue;
    }
    const bool svg = qry_->Ativa() && !qry_->Vazia() && Svg(Conteudo(*qry_, kIcones[tag].Campo));
    RotuloSvg(tag)->setVisible(svg);
    Imagem(tag)->setVisible(!svg);
  }
}

// Stores the file's bytes in the field and posts the row at once. An empty path means the user
// cancelled and changes nothing; a file that cannot be opened raises the exception handled below,
// which logs it and tells the user.
void TfrmTipoVeiculosEdit::imgIconeRastreamentoClick(int tag) {
  if (tag < 0 || tag > 2) return;
  try {
    const QString escolhido = EscolherArquivo ? EscolherArquivo() : QString();
    if (escolhido.isEmpty()) return;
    std::ifstream f(escolhido.toStdString(), std::ios::binary);
    if (!f) throw Exception("não foi possível ler " + escolhido.toStdString());
    const std::string bytes{std::istreambuf_iterator<char>(f), {}};
    if (!EmEdicao(*qry_)) qry_->Editar();
    qry_->DefinirValor(kIcones[tag].Campo, tabelas::Valor(bytes));
    qry_->Gravar();
    // Shown straight from the chosen file, since this method does not write the icon file.
    if (!Svg(bytes)) Imagem(tag)->setPixmap(QPixmap(escolhido));
    VerificarTipoIcone();
  } catch (const std::exception& e) {
    Logar("frmTipoVeiculosEdit.imgIconeRastreamentoClick", e);
    Mensagem("Erro ao carregar o arquivo. Tente novamente.", this);
  }
}

void TfrmTipoVeiculosEdit::chkIconeCustomizadoClick() {
  try {
    if (chkIconeCustomizado->isChecked()) {
      for (int tag = 0; tag < 3; ++tag) {
        const std::string icone = Conteudo(*qry_, kIcones[tag].Campo);
        // An empty field passes this test too, so an icon file already on disk for this code is
        // shown even when the field is null.
        if (!Svg(icone) && icone != "0") ArquivoIcone(Imagem(tag), kIcones[tag].Campo, TModoIcone::Carregar);
      }
    } else {
      if (!EmEdicao(*qry_)) qry_->Editar();
      // Unticking replaces the three icons in the record by "0", the mark for no icon, which
      // FormShow later reads as not customized.
      for (const auto& i : kIcones) qry_->DefinirValor(i.Campo, tabelas::Valor("0"));
      qry_->Gravar();
    }
    VerificarTipoIcone();
  } catch (const std::exception& e) {
    Logar("frmTipoVeiculosEdit.chkIconeCustomizadoClick", e);
  }
}

void TfrmTipoVeiculosEdit::actGravarExecute() {
  const QString descricao = edtDescricao->text();
  // Blanks alone count as empty, but the text is compared and stored untrimmed.
  if (descricao.trimmed().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    edtDescricao->setFocus();
    return;
  }
  if (cbxCategoria->currentIndex() < 0) {
    Mensagem("O campo \"Categoria\" deve ser preenchido.", this);
    cbxCategoria->setFocus();
    return;
  }
  auto* dm = ServicosListas().Modulo;
  const int empresa = dm ? dm->CodigoEmpresa() : 0;
  try {
    tabelas::Tabela valida("TipoVeiculo.Valida", Fonte());
    valida.DefinirParametro("CODIGOEMPRESA", tabelas::Valor(empresa));
    // A new record may have no code yet; 0 is then passed in its place.
    const auto& codigo = qry_->ValorCampo("CODIGO");
    valida.DefinirParametro("CODIGO",
                            tabelas::Valor(codigo.Nulo() ? 0LL : static_cast<long long>(codigo.ComoInteiro())));
    // As typed: blanks around the text are part of it.
    valida.DefinirParametro("DESCRICAO", tabelas::Valor(descricao.toStdString()));
    valida.Abrir();
    // One returned row is enough to refuse the description, and the record has not been touched at
    // that point.
    const bool duplicada = !valida.Vazia();
    valida.Fechar();
    if (duplicada) {
      Mensagem("Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.", this);
      return;
    }
  } catch (const std::exception& e) {
    Logar("frmTipoVeiculosEdit.actGravarExecute", e);
  }
  // The icon handlers may have posted the row already, so it is put back in edit before the fields
  // are set.
  if (!EmEdicao(*qry_)) qry_->Editar();
  qry_->DefinirValor("DESCRICAO", tabelas::Valor(descricao.toStdString()));
  qry_->DefinirValor("CODIGOEMPRESA", tabelas::Valor(empresa));
  // Position plus one: the first category, index 0, is stored as 1.
  qry_->DefinirValor("CATEGORIA", tabelas::Valor(cbxCategoria->currentIndex() + 1));
  TfrmFormSkinEdit::actGravarExecute();
}

}  // namespace cliente
