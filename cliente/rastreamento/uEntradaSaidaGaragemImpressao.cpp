/*
 * Turns the grid's table into listing data: the fixed columns are resolved to field indexes once,
 * then each visible row becomes a line of text. The table's cursor is left at the end.
 */
#include "cliente/rastreamento/uEntradaSaidaGaragemImpressao.h"

#include <utility>

namespace cliente::rastreamento {

namespace {

// Title, field and width in screen pixels (the grid's display widths in characters, about 7 px).
constexpr std::pair<const char*, const char*> kColunas[] = {
    {"Identificador", "IDENTIFICADOR"}, {"Descrição", "DESCRICAO"}, {"Placa", "PLACA"},
    {"Operação", "OPERACAO"},           {"Turno", "TURNO"},         {"Garagem", "NOMEGARAGEM"},
    {"Em garagem", "EMGARAGEM"}};
// Paired with kColunas by position, so both arrays must keep the same length and order.
constexpr int kLarguras[] = {84, 260, 70, 210, 105, 210, 90};

}  // namespace

TDadosListagem DadosImpressaoGaragem(tabelas::Tabela& grade, const QImage& logo) {
  TDadosListagem d;
  d.Titulo = QString::fromUtf8(kTituloEntradaSaidaGaragem);
  d.Paisagem = true;
  d.Logo = logo;
  std::vector<int> campos;
  for (size_t i = 0; i < std::size(kColunas); ++i) {
    d.Colunas << QString::fromUtf8(kColunas[i].first);
    d.Larguras.push_back(kLarguras[i]);
    d.Numericas.push_back(false);
    campos.push_back(grade.IndiceCampo(kColunas[i].second));
  }
  for (grade.Primeiro(); !grade.Eof(); grade.Proximo()) {
    QStringList linha;
    for (int c : campos) {
      // A field the table lacks prints as a blank cell. The conditional yields a temporary, which
      // the const reference keeps alive for the next line.
      const auto& v = c >= 0 ? grade.ValorCampo(c) : tabelas::Valor();
      linha << (v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto()));
    }
    d.Linhas.push_back(std::move(linha));
  }
  return d;
}

}  // namespace cliente::rastreamento
