#include "cliente/relatorios/operacionais/uTurnosJanela.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>

#include "cliente/relatorios/comum/uPeriodoRelatorio.h"

namespace cliente::relatorios {

using tabelas::TipoCampo;

namespace {

double Dias(const tabelas::Valor& v) { return v.Nulo() ? 0 : v.ComoDecimal(); }

}  // namespace

void CriarTurnos(tabelas::Tabela& turnos) {
  turnos.CriarLocal({{.Nome = "CODIGOSEQ", .Tipo = TipoCampo::Inteiro},
                     {.Nome = "PERIODO", .Tipo = TipoCampo::Texto, .Tamanho = 64},
                     {.Nome = "INICIO", .Tipo = TipoCampo::DataHora},
                     {.Nome = "FIM", .Tipo = TipoCampo::DataHora},
                     {.Nome = "DURACAO", .Tipo = TipoCampo::Decimal},
                     {.Nome = "CODIGOOPERACAO", .Tipo = TipoCampo::Inteiro},
                     {.Nome = "OPERACAO", .Tipo = TipoCampo::Texto, .Tamanho = 250}});
  turnos.DefinirRegistrarAlteracoes(false);
  turnos.OrdenarPor("PERIODO");
}

void CarregarTurnos(tabelas::Tabela& origem, tabelas::Tabela& turnos, const TLegendaTurno& legenda) {
  int seq = 0;
  const auto texto = [](const tabelas::Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); };
  for (origem.Primeiro(); !origem.Eof(); origem.Proximo()) {
    turnos.Acrescentar();
    turnos.DefinirValor("CODIGOSEQ", ++seq);
    turnos.DefinirValor("PERIODO", legenda(texto(origem.ValorCampo("OPERACAO")), texto(origem.ValorCampo("PERIODO"))));
    for (const char* c : {"INICIO", "FIM", "DURACAO", "CODIGOOPERACAO", "OPERACAO"})
      turnos.DefinirValor(c, origem.ValorCampo(c));
    turnos.Gravar();
  }
}

void ListarTurnos(tabelas::Tabela& turnos, QComboBox* combo, QLineEdit* inicio, QLineEdit* fim) {
  {
    const QSignalBlocker b(combo);
    combo->clear();
    for (turnos.Primeiro(); !turnos.Eof(); turnos.Proximo())
      combo->addItem(QString::fromStdString(turnos.ValorCampo("PERIODO").ComoTexto()),
                     static_cast<int>(turnos.ValorCampo("CODIGOSEQ").ComoInteiro()));
    if (combo->count() == 0) return;
    combo->setCurrentIndex(0);
  }
  HorasDoTurno(turnos, combo, inicio, fim);
}

void HorasDoTurno(tabelas::Tabela& turnos, const QComboBox* combo, QLineEdit* inicio, QLineEdit* fim) {
  if (combo->currentIndex() < 0) return;
  if (!turnos.Localizar("CODIGOSEQ", {combo->currentData().toInt()})) return;
  const double de = Dias(turnos.ValorCampo("INICIO"));
  inicio->setText(QString::fromStdString(TextoHora(de)));
  fim->setText(QString::fromStdString(TextoHora(de + Dias(turnos.ValorCampo("DURACAO")))));
}

void HabilitarFormas(bool dia, std::initializer_list<QWidget*> doDia, std::initializer_list<QWidget*> daFaixa) {
  for (QWidget* w : doDia) w->setEnabled(dia);
  for (QWidget* w : daFaixa) w->setEnabled(!dia);
}

}  // namespace cliente::relatorios
