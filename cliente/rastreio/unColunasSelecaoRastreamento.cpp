#include "cliente/rastreio/unColunasSelecaoRastreamento.h"

#include "plataforma/tabelas/valor.h"

namespace cliente {

namespace {
TfrmColunasSelecao::TRegras RegrasRastreamento(bool tabelaRemota) {
  TfrmColunasSelecao::TRegras r;
  const int minima = tabelaRemota ? 1 : 2;
  r.Oferecer = [minima](const tabelas::DefCampo& c) { return c.Largura < 0 || c.Largura >= minima; };
  r.Legenda = [](const tabelas::DefCampo& c) {
    QString rotulo = QString::fromStdString(c.Rotulo.empty() ? c.Nome : c.Rotulo);
    if (rotulo == "M") rotulo = "manutenção";
    return rotulo.toUpper();
  };
  r.ExcluirSemCaixa = false;
  r.LarguraAoMostrar = 0;
  return r;
}
}  // namespace

TfrmColunasSelecaoRastreamento::TfrmColunasSelecaoRastreamento(QWidget* dono, ModeloTabela& dados, QTableView* grade,
                                                               const QStringList& ocultos, const QString& chave,
                                                               bool tabelaRemota)
    : TfrmColunasSelecao(dono, "TfrmColunasSelecaoRastreamento", dados, grade, QString(), ocultos,
                         RegrasRastreamento(tabelaRemota)),
      chave_(chave) {}

}  // namespace cliente
