/*
 * Builds the operation, day and search rows shared by several windows, and turns what the user
 * enters there into a day and a filter text. Each combo entry carries its operation code, with 0
 * for "TODAS", and FiltroExecucoes reads that 0 as no restriction. The caller applies the filter
 * to its own list.
 */
#include "cliente/relatorios/operacionais/uJanelaSetoresDia.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/tabelas/filtro.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::relatorios {

TTopoSetoresDia NovoTopoSetoresDia(QWidget* janela, QVBoxLayout& raiz, TdmPrincipal& dm,
                                   const std::string& tabelaOperacoes) {
  TTopoSetoresDia t;
  // Created without a parent; raiz takes ownership when the layout is added to it.
  t.Linha = new QHBoxLayout;
  t.Linha->addWidget(new QLabel("Selecione a Operação", janela));
  t.Operacoes = new QComboBox(janela);
  t.Operacoes->setObjectName("cbxOperacoes");
  t.Linha->addWidget(t.Operacoes, 1);
  t.Linha->addWidget(new QLabel("No Dia", janela));
  t.Data = new QDateEdit(QDate::currentDate(), janela);
  t.Data->setObjectName("edtData");
  t.Data->setDisplayFormat("dd/MM/yyyy");
  t.Data->setCalendarPopup(true);
  t.Linha->addWidget(t.Data);
  raiz.addLayout(t.Linha);
  auto* busca = new QHBoxLayout;
  t.Busca = new QLineEdit(janela);
  t.Busca->setObjectName("edtBuscaSetores");
  t.Busca->setMaxLength(300);
  t.Filtrar = new QPushButton("Filtrar Setores", janela);
  t.Filtrar->setObjectName("btnFiltrarSetores");
  busca->addWidget(t.Busca, 1);
  busca->addWidget(t.Filtrar);
  raiz.addLayout(busca);

  // Added before the loop so it stays first, above the sorted operations.
  t.Operacoes->addItem("TODAS", 0);
  // A local table, released on every way out, an exception included; the combo keeps its own
  // copies of the values.
  tabelas::Tabela ops(tabelaOperacoes, dm.RemoteAdapterRelatorios());
  ops.DefinirParametro("CODIGOEMPRESA", dm.CodigoEmpresa());
  ops.DefinirParametro("CODIGOUSUARIO", dm.CodigoUsuario());
  ops.Abrir();
  ops.OrdenarPor("DESCRICAO");
  for (ops.Primeiro(); !ops.Eof(); ops.Proximo())
    t.Operacoes->addItem(QString::fromStdString(ops.ValorCampo("DESCRICAO").ComoTexto()),
                         static_cast<int>(ops.ValorCampo("CODIGO").ComoInteiro()));
  t.Operacoes->setCurrentIndex(0);
  return t;
}

TDateTime DiaDoCampo(const QDateEdit& data) {
  const QDate d = data.date();
  return plataforma::CodificarData(d.year(), d.month(), d.day());
}

std::string FiltroTexto(const std::string& texto, const std::vector<const char*>& campos) {
  if (texto.empty()) return {};
  std::string filtro;
  // The first field opens the parenthesis and the others add OR, so the result can be joined by
  // AND. The list must not be empty, or only ")" would be left.
  for (const char* c : campos)
    filtro += (filtro.empty() ? "(" : " OR ") + std::string(c) + " LIKE " + tabelas::CitarContem(texto);
  return filtro + ")";
}

std::string FiltroExecucoes(const std::string& texto, int operacao) {
  std::vector<const char*> campos = {"APELIDO", "SETOR", "MACROSETOR", "VEICULO", "AGENDA"};
  // With one operation chosen its name is the same on each row, so searching it would tell nothing
  // apart.
  if (!operacao) campos.push_back("OPERACAO");
  std::string filtro = FiltroTexto(texto, campos);
  // Operation 5 with no text gives "(CODIGOOPERACAO=5)"; operation 0 with no text gives "", no
  // filter.
  if (operacao) filtro = "(CODIGOOPERACAO=" + std::to_string(operacao) + ")" + (filtro.empty() ? "" : " AND " + filtro);
  return filtro;
}

// Moves the list's cursor, so the row that was current before is lost.
void MarcarTodas(tabelas::Tabela& lista, bool marcadas) {
  for (lista.Primeiro(); !lista.Eof(); lista.Proximo()) {
    lista.Editar();
    lista.DefinirValor("SELECIONADO", marcadas ? "T" : "F");
    lista.Gravar();
  }
  lista.Primeiro();
}

tabelas::DefCampo CampoLocal(const char* nome, tabelas::TipoCampo tipo, int tamanho) {
  tabelas::DefCampo d;
  d.Nome = nome;
  d.Tipo = tipo;
  d.Tamanho = tamanho;
  return d;
}

}  // namespace cliente::relatorios
