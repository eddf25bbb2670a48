// The registry lists' print: the browse base's grid, as it shows, laid out as the generic list.
// Built into the browse base's library (base/CMakeLists.txt), so the lists print without the base
// naming the report engine; a client built without the engine says there is nothing to print.
#include <QImage>
#include <QModelIndex>
#include <QTableView>

#include "cliente/base/unFormSkinBrowse.h"
#ifdef NORVALE_CLIENTE_RELATORIOS
#include "cliente/impressao/uListagem.h"
#endif

namespace cliente {

void TfrmFormSkinBrowse::Imprimir() {
  if (!tblLista_->Ativa() || tblLista_->Vazia()) {
    Mensagem("Não há dados disponíveis para impressão", this);
    return;
  }
#ifdef NORVALE_CLIENTE_RELATORIOS
  auto listagem = MontarListagem();
  listagem->DefinirNomeDocumento("Listagem - " + windowTitle());
  if (auto& imprimir = ImpressaoListas())
    imprimir(*listagem);
  else
    VisualizarListagem(*listagem, this);
#endif
}

std::unique_ptr<TListagem> TfrmFormSkinBrowse::MontarListagem() {
#ifdef NORVALE_CLIENTE_RELATORIOS
  RelatorioBrowseBeforePrint();
  TDadosListagem dados;
  dados.Titulo = TituloRelatorio;
  if (!logo_.isEmpty()) dados.Logo = QImage::fromData(logo_);
  const auto colunas = ColunasVisiveis();
  for (int c : colunas) {
    const QString campo = QString::fromStdString(tblLista_->Campos()[c].Nome);
    dados.Colunas << TitulosColunasRelatorio.value(campo, modelo_->headerData(c, Qt::Horizontal).toString());
    dados.Larguras.push_back(grdLista->columnWidth(c));
    const auto tipo = tblLista_->Campos()[c].Tipo;
    dados.Numericas.push_back(tipo == tabelas::TipoCampo::Inteiro || tipo == tabelas::TipoCampo::Decimal);
  }
  const int linhas = modelo_->rowCount();
  dados.Linhas.reserve(static_cast<size_t>(linhas));
  for (int l = 0; l < linhas; ++l) {
    QStringList celulas;
    for (int c : colunas) {
      const QModelIndex i = modelo_->index(l, c);
      const QVariant marca = modelo_->data(i, Qt::CheckStateRole);
      celulas << (marca.isValid() ? (marca.value<Qt::CheckState>() == Qt::Checked ? "Sim" : "Não")
                                  : modelo_->data(i).toString());
    }
    dados.Linhas.push_back(std::move(celulas));
  }
  return std::make_unique<TListagem>(std::move(dados));
#else
  return nullptr;
#endif
}

}  // namespace cliente
