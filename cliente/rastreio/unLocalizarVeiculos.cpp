/*
 * Searches the owner's list for a piece of text and moves its selection from match to match. The
 * constructor fixes the mode, and each handler branches on it. In fleet mode the position is the
 * grid's current row, and every step searches the table again. In alarm mode Localizar stores the
 * times of all matches in fDatas, and the two step buttons only walk through that list by index.
 * fPesquisado tells them whether a first search has been made.
 */
#include "cliente/rastreio/unLocalizarVeiculos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cliente/base/uVirtualTable.h"
#include "cliente/base/unFormSkinMDI.h"
#include "plataforma/tabelas/filtro.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::setores {

namespace {
constexpr const char* kSemOcorrencias = "Sem ocorrências para a pesquisa!";
}

TfrmLocalizarVeiculos::TfrmLocalizarVeiculos(QWidget* dono) : TfrmFormSkin(dono, "TfrmLocalizarVeiculos") {
  setWindowTitle("Localizar Veículos");
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  // The name alone is not enough: the owner must also implement the interface. The mode is set
  // only after the cast succeeds, so fFrota or fAlarmes is non-null whenever its mode is active,
  // and the methods below use them unchecked.
  if (dono && dono->objectName() == "frmRastreamentoGeralWeb") {
    fFrota = dynamic_cast<IDonoLocalizarFrota*>(dono);
    if (fFrota) fModo = TModo::Frota;
  } else if (dono && dono->objectName() == "frmRastreamentoAlarmes") {
    fAlarmes = dynamic_cast<IDonoLocalizarAlarmes*>(dono);
    if (fAlarmes) fModo = TModo::Alarmes;
  }
  auto* v = new QVBoxLayout(this);
  auto* linha = new QHBoxLayout;
  linha->addWidget(new QLabel("Localiza", this));
  edtLocalizar = new QLineEdit(this);
  edtLocalizar->setObjectName("edtLocalizar");
  linha->addWidget(edtLocalizar);
  v->addLayout(linha);
  auto* botoes = new QHBoxLayout;
  btnLocalizar = new QPushButton("Localizar", this);
  btnLocalizar->setObjectName("btnLocalizar");
  // Enter in the text field runs the search; autoDefault is off on the other buttons so that none
  // takes over that role when focused.
  btnLocalizar->setDefault(true);
  btnProximo = new QPushButton("Próximo", this);
  btnProximo->setObjectName("btnProximo");
  btnProximo->setAutoDefault(false);
  btnAnterior = new QPushButton("Anterior", this);
  btnAnterior->setObjectName("btnAnterior");
  btnAnterior->setAutoDefault(false);
  btnFechar = new QPushButton("&Fechar", this);
  btnFechar->setObjectName("btnFechar");
  btnFechar->setToolTip("Fechar");
  btnFechar->setAutoDefault(false);
  for (auto* b : {btnLocalizar, btnProximo, btnAnterior, btnFechar}) botoes->addWidget(b);
  v->addLayout(botoes);
  // "Início" means that another click starts again from the first match; a changed text makes it a
  // new search.
  connect(edtLocalizar, &QLineEdit::textChanged, this, [this] { btnLocalizar->setText("Localizar"); });
  connect(btnLocalizar, &QPushButton::clicked, this, [this] { btnLocalizarClick(); });
  connect(btnProximo, &QPushButton::clicked, this, [this] { btnProximoClick(); });
  connect(btnAnterior, &QPushButton::clicked, this, [this] { btnAnteriorClick(); });
  connect(btnFechar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// Counted from 1; 0 when the grid has no current row, as currentRow is then -1.
int TfrmLocalizarVeiculos::LinhaGrade() const { return fFrota->GradeVeiculos().currentRow() + 1; }

void TfrmLocalizarVeiculos::SelecionarLinhaGrade(int linha) {
  auto& grade = fFrota->GradeVeiculos();
  grade.selectRow(linha - 1);
  // Without a current cell currentColumn is -1, which would select nothing, hence the lower bound
  // of 0.
  grade.setCurrentCell(linha - 1, std::max(grade.currentColumn(), 0));
  fFrota->TabelaVeiculos().DefinirLinhaAtual(linha - 1);
}

// Finds the alarm by its time and not by a row number, because a row counted under the filter is
// another one in the full table.
bool TfrmLocalizarVeiculos::LocalizarAlarme(TDateTime dataHora) {
  return fAlarmes->TabelaAlarmes().Localizar("DATAHORA", {tabelas::Valor(dataHora)});
}

bool TfrmLocalizarVeiculos::Localizar() {
  const std::string texto = edtLocalizar->text().toStdString();
  if (fModo == TModo::Frota) {
    auto& t = fFrota->TabelaVeiculos();
    // The alarm counts are no vehicle's text.
    t.SetFieldVisibility("ALARMES", false);
    const int linha = t.Localizar(texto);
    bool achou = linha >= 0;
    if (achou) {
      SelecionarLinhaGrade(linha + 1);
      btnLocalizar->setText("Início");
    }
    // Restored before the message of a miss, so the column is searchable again while that dialog
    // is open.
    t.SetFieldVisibility("ALARMES", true);
    // After a miss this puts the table back on the row that the grid still shows.
    t.DefinirLinhaAtual(LinhaGrade() - 1);
    if (!achou) Mensagem(kSemOcorrencias, this);
    return achou;
  }
  if (fModo == TModo::Alarmes) {
    auto& t = fAlarmes->TabelaAlarmes();
    // The search itself shows match 0, so the next one is 1. fProximo stays fAtual + 1 through
    // every step.
    fProximo = 1;
    fAtual = 0;
    fDatas.clear();
    btnLocalizar->setText("Início");
    // The typed text joins the filter only as a quoted literal.
    const std::string contem = tabelas::CitarContem(texto);
    t.DefinirFiltro("PLACA LIKE " + contem + " OR IDENTIFICADOR LIKE " + contem);
    t.DefinirFiltrado(true);
    t.Primeiro();
    const std::string placa = t.Vazia() ? std::string() : t.ValorCampo("PLACA").ComoTexto();
    // The count and the times must both be taken while the filter is on: fQuantidade is the bound
    // for indexes into fDatas.
    fQuantidade = t.QuantidadeRegistros();
    for (t.Primeiro(); !t.Eof(); t.Proximo()) fDatas.push_back(t.ValorCampo("DATAHORA").ComoDecimal());
    // The filter only served to collect the matches; the owner's grid gets its full list back
    // before the first match is selected in it.
    t.DefinirFiltrado(false);
    t.DefinirFiltro("");
    const bool achou = !placa.empty() && t.Localizar("PLACA", {tabelas::Valor(placa)});
    if (!achou) Mensagem(kSemOcorrencias, this);
    return achou;
  }
  return false;
}

void TfrmLocalizarVeiculos::btnLocalizarClick() {
  if (edtLocalizar->text().isEmpty() || fModo == TModo::Nenhum) return;
  Localizar();
  // Set even after a miss: fQuantidade is then 0 and the step buttons stay still instead of
  // repeating the message.
  fPesquisado = true;
}

void TfrmLocalizarVeiculos::btnProximoClick() {
  if (edtLocalizar->text().isEmpty()) return;
  const std::string texto = edtLocalizar->text().toStdString();
  if (fModo == TModo::Frota) {
    // Past the last match the search starts again from the first; Localizar reports when there is
    // none at all.
    const int linha = fFrota->TabelaVeiculos().LocalizarProximo(texto);
    if (linha < 0)
      Localizar();
    else
      SelecionarLinhaGrade(linha + 1);
  } else if (fModo == TModo::Alarmes) {
    if (!fPesquisado) {
      Localizar();
      // With three matches the clicks show indexes 1 and 2; then fProximo is 3 and further clicks
      // do nothing, as this mode does not wrap.
      fPesquisado = true;
    } else if (fProximo < fQuantidade) {
      fAtual = fProximo;
      LocalizarAlarme(fDatas[static_cast<size_t>(fProximo)]);
      ++fProximo;
    }
  }
}

void TfrmLocalizarVeiculos::btnAnteriorClick() {
  if (edtLocalizar->text().isEmpty()) return;
  const std::string texto = edtLocalizar->text().toStdString();
  if (fModo == TModo::Frota) {
    auto& t = fFrota->TabelaVeiculos();
    const int total = t.RecordCount();
    if (t.LocalizarAnterior(texto) < 0) {
      // Nothing lies before the current row, so a full search tells whether the text occurs at
      // all.
      if (!Localizar()) return;
      // Jumps to the last row so that the search below wraps round to the end of the list.
      if (LinhaGrade() != total) SelecionarLinhaGrade(total);
    } else if (LinhaGrade() == total) {
      SelecionarLinhaGrade(total - 1);
    }
    // Searched again because the selection may have moved since the first call; without a match
    // the first row is selected.
    const int linha = t.LocalizarAnterior(texto);
    SelecionarLinhaGrade(linha >= 0 ? linha + 1 : 1);
  } else if (fModo == TModo::Alarmes) {
    if (!fPesquisado) {
      Localizar();
      fPesquisado = true;
    } else if (fAtual > 0 && fAtual < fQuantidade) {
      // From index 2 this shows index 1 and leaves fProximo at 2, so Próximo returns to the match
      // just left.
      fProximo = fAtual;
      LocalizarAlarme(fDatas[static_cast<size_t>(fAtual - 1)]);
      --fAtual;
    }
  }
}

void RegistrarLocalizarVeiculos() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmLocalizarVeiculos",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmLocalizarVeiculos(dono); });
}

}  // namespace cliente::setores
