/*
 * Gives the registry editors their data source, edit-state checks and colour handling. The source
 * and the module come from ServicosListas() at each call, so nothing is cached here. TPainelCor
 * keeps its colour as a QColor, while CorDelphi and ValorCorDelphi convert to and from the stored
 * integer.
 */
#include "cliente/comum/uCadastrosComum.h"

#include <QLineEdit>
#include <QMouseEvent>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

std::shared_ptr<tabelas::FonteDados> FonteCadastros() {
  auto& s = ServicosListas();
  return s.ObterFonte ? s.ObterFonte() : s.Fonte;
}

bool EmEdicao(const tabelas::Tabela& t) {
  return t.Estado() == tabelas::EstadoTabela::Edicao || t.Estado() == tabelas::EstadoTabela::Insercao;
}

void GarantirEdicao(tabelas::Tabela& t) {
  if (!EmEdicao(t)) t.Editar();
}

int EmpresaAtual() {
  auto* dm = ServicosListas().Modulo;
  return dm ? dm->CodigoEmpresa() : 0;
}

// The edit is the validator's parent, so both are destroyed together.
void Maiusculas(QLineEdit* edit) { edit->setValidator(new TValidadorMaiusculas(edit)); }

// Red sits in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255. Bits above the 24th are
// dropped.
QColor CorDelphi(long long valor) {
  return QColor(static_cast<int>(valor & 0xFF), static_cast<int>((valor >> 8) & 0xFF),
                static_cast<int>((valor >> 16) & 0xFF));
}

long long ValorCorDelphi(const QColor& cor) {
  return static_cast<long long>(cor.red()) | (static_cast<long long>(cor.green()) << 8) |
         (static_cast<long long>(cor.blue()) << 16);
}

TPainelCor::TPainelCor(const QString& legenda, QWidget* pai) : QLabel(legenda, pai) {
  setAlignment(Qt::AlignCenter);
  setFrameShape(QFrame::Box);
  setMinimumSize(90, 24);
  setCursor(Qt::PointingHandCursor);
  // Without this Qt would not paint the Window colour that DefinirCor sets.
  setAutoFillBackground(true);
}

void TPainelCor::DefinirCor(const QColor& cor) {
  cor_ = cor;
  QPalette p = palette();
  p.setColor(QPalette::Window, cor);
  setPalette(p);
}

void TPainelCor::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  if (isEnabled() && e->button() == Qt::LeftButton) emit Clicado();
}

void TImagemClicavel::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  if (isEnabled() && e->button() == Qt::LeftButton) emit Clicado();
}

}  // namespace cliente
