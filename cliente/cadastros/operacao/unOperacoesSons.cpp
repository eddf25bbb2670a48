// The operation editor's alarm sounds ("Sons de Alarmes" in "Configurações Gerais"): three levels,
// each kept in the record's blob ("Banco de Dados", at most 30720 bytes) or as a local file path
// ("Local"). Only a real WAV file is taken (its extension and its header, read by the client's
// sound player), and it is played only through that player.
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "cliente/cadastros/operacao/uGradesOperacao.h"
#include "cliente/cadastros/operacao/unOperacoesEdita.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/som/uSom.h"

namespace cliente {

using tabelas::Valor;

namespace {

// In bytes: 30 × 1024. VerificaSom refuses only larger files, so one of exactly 30720 bytes
// passes, and the limit is not applied to local paths.
constexpr qint64 kTamanhoMaximoSom = 30720;

// Nome completes the buttons' object names; Blob and Caminho are the two record fields of a level,
// and the storage option decides which one is read or written.
struct TNivelSom {
  const char* Nome;
  const char* Legenda;
  const char* Blob;
  const char* Caminho;
};
// The position is the level's number everywhere: the grid row, the index of lblSom and
// btnExcluirSom, and the nivel argument of the methods below. The loops count to 3, so they must
// change along with this table.
constexpr TNivelSom kNiveis[] = {{"Baixo", "Nível Baixo", "SOM_ALARME_BAIXO", "SOM_ALARME_BAIXO_CAMINHO"},
                                 {"Medio", "Nível Médio", "SOM_ALARME_MEDIO", "SOM_ALARME_MEDIO_CAMINHO"},
                                 {"Alto", "Nível Alto", "SOM_ALARME_ALTO", "SOM_ALARME_ALTO_CAMINHO"}};

}  // namespace

QWidget* TfrmOperacoesEdit::MontarSons(QWidget* pai) {
  auto* caixa = new QGroupBox("Sons de Alarmes", pai);
  caixa->setObjectName("gbSons");
  auto* g = new QGridLayout(caixa);
  for (int i = 0; i < 3; ++i) {
    const auto& n = kNiveis[i];
    g->addWidget(new QLabel(n.Legenda, caixa), i, 0);
    auto* procura = operacao::BotaoAba((std::string("btnProcuraSom") + n.Nome).c_str(), "...", caixa);
    auto* exclui = operacao::BotaoAba((std::string("btnExcluirSom") + n.Nome).c_str(), "X", caixa);
    auto* toca = operacao::BotaoAba((std::string("btnTocaSom") + n.Nome).c_str(), ">", caixa);
    lblSom[i] = new QLabel(caixa);
    btnExcluirSom[i] = exclui;
    g->addWidget(procura, i, 1);
    g->addWidget(exclui, i, 2);
    g->addWidget(toca, i, 3);
    g->addWidget(lblSom[i], i, 4);
    // The level is captured by value, because the loop variable no longer exists when the button
    // is clicked. A cancelled file dialog gives an empty name and changes nothing.
    connect(procura, &QPushButton::clicked, this, [this, i] {
      const QString arquivo = QFileDialog::getOpenFileName(this, QString(), QString(), "Arquivos de som Wav (*.wav)");
      if (!arquivo.isEmpty()) VerificaSom(i, arquivo);
    });
    connect(exclui, &QPushButton::clicked, this, [this, i] { ExcluirSom(i); });
    connect(toca, &QPushButton::clicked, this, [this, i] { TocarSom(i); });
  }
  chkSomDB = new QRadioButton("Banco de Dados", caixa);
  chkSomDB->setObjectName("chkSomDB");
  chkSomLocal = new QRadioButton("Local", caixa);
  chkSomLocal->setObjectName("chkSomLocal");
  // Set before the signal is connected, so the initial choice neither edits the record nor touches
  // the labels.
  chkSomLocal->setChecked(true);
  g->addWidget(chkSomDB, 3, 1, 1, 2);
  g->addWidget(chkSomLocal, 3, 3, 1, 2);
  // The two radio buttons share a parent and exclude each other, so watching one catches both
  // changes. The record goes into edit only if there is one and the configuration is not being
  // loaded; otherwise showing a record would already modify it.
  connect(chkSomDB, &QRadioButton::toggled, this, [this] {
    if (qryOperacoes_->Ativa() && !qryOperacoes_->Vazia() && !carregandoConfiguracoes_) EditarOperacao();
    AtualizarSons();
  });
  return caixa;
}

void TfrmOperacoesEdit::AtualizarSons() {
  auto& t = *qryOperacoes_;
  const bool banco = chkSomDB->isChecked();
  for (int i = 0; i < 3; ++i) {
    bool personalizado = false;
    // An empty table still has values to read when a new record is being edited; in any other
    // empty or closed state each level shows as not customized.
    if (t.Ativa() && (!t.Vazia() || EmEdicao(t))) {
      const auto& v = t.ValorCampo(banco ? kNiveis[i].Blob : kNiveis[i].Caminho);
      const std::string s = v.Nulo() ? std::string() : v.ComoTexto();
      // In the database an empty value or "0" means the default sound, so "0" shows "Som Padrão"
      // and hides the delete button. For a local path only empty means none.
      personalizado = banco ? !s.empty() && s != "0" : !s.empty();
    }
    btnExcluirSom[i]->setVisible(personalizado);
    lblSom[i]->setText(personalizado ? "Personalizado" : banco ? "Som Padrão" : "Não Cadastrado");
  }
}

// Every check comes before EditarOperacao, so a refused file leaves the record untouched. The size
// is tested before the content is read.
bool TfrmOperacoesEdit::VerificaSom(int nivel, const QString& arquivo) {
  if (QFileInfo(arquivo).suffix().compare("wav", Qt::CaseInsensitive) != 0) {
    Mensagem("Tipo de arquivo inválido", this);
    return false;
  }
  QFile f(arquivo);
  if (!f.open(QIODevice::ReadOnly)) {
    Mensagem("Não foi possível abrir o arquivo selecionado.", this);
    return false;
  }
  const bool banco = chkSomDB->isChecked();
  if (banco && f.size() > kTamanhoMaximoSom) {
    Mensagem("O tamanho máximo permitido para o arquivo é de 30Kb", this);
    return false;
  }
  // A file named .wav that is not one is refused as well.
  const QByteArray conteudo = f.readAll();
  if (!som::LerWav(conteudo)) {
    Mensagem("Tipo de arquivo inválido", this);
    return false;
  }
  auto& t = *qryOperacoes_;
  EditarOperacao();
  if (banco)
    t.DefinirValor(kNiveis[nivel].Blob, Valor(conteudo.toStdString()));
  else
    t.DefinirValor(kNiveis[nivel].Caminho, Valor(QFileInfo(arquivo).absoluteFilePath().toStdString()));
  // The record is posted only if the before-post check agrees; the labels are refreshed either
  // way.
  if (qryOperacoesBeforePost()) t.Gravar();
  AtualizarSons();
  return true;
}

// Clears only the field of the storage option in use: "0" for the blob, an empty text for the
// path. The other option keeps its sound.
void TfrmOperacoesEdit::ExcluirSom(int nivel) {
  auto& t = *qryOperacoes_;
  EditarOperacao();
  if (chkSomDB->isChecked())
    t.DefinirValor(kNiveis[nivel].Blob, Valor("0"));
  else
    t.DefinirValor(kNiveis[nivel].Caminho, Valor(""));
  if (qryOperacoesBeforePost()) t.Gravar();
  AtualizarSons();
}

void TfrmOperacoesEdit::TocarSom(int nivel) {
  auto& t = *qryOperacoes_;
  // The player is created at the first use and kept by the form for later sounds.
  if (!reprodutor_) reprodutor_ = std::make_unique<som::TReprodutorSom>();
  if (chkSomDB->isChecked()) {
    const auto& v = t.ValorCampo(kNiveis[nivel].Blob);
    const std::string s = v.Nulo() ? std::string() : v.ComoTexto();
    // An empty sound or "0" stands for the client's own alarm sound.
    reprodutor_->TocarOuAlarme(s == "0" ? QByteArray() : QByteArray::fromStdString(s));
    return;
  }
  const auto& v = t.ValorCampo(kNiveis[nivel].Caminho);
  const QString caminho = v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
  if (caminho.isEmpty()) {
    Mensagem("Nenhum arquivo foi cadastrado.", this);
    return;
  }
  // Only the path is stored, so the file may have been moved or deleted since it was chosen; it is
  // checked at each playing.
  if (!QFileInfo::exists(caminho)) {
    Mensagem("Não foi possível abrir o arquivo selecionado.", this);
    return;
  }
  reprodutor_->TocarArquivo(caminho);
}

}  // namespace cliente
