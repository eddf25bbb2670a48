#include "cliente/cadastros/clientes/uListagemCliRef.h"

#include <cstring>

#include "cliente/base/unFormSkin.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/impressao/uListagem.h"

namespace cliente {

std::string EnderecoCompletoCliRef(const tabelas::Tabela& t) {
  std::string r;
  const struct {
    const char* campo;
    const char* antes;
  } partes[] = {{"ENDERECO", ""}, {"NUMERO", ", "}, {"BAIRRO", " "}, {"CIDADE", " "}, {"UF", " - "}};
  for (const auto& p : partes) {
    const auto& v = t.ValorCampo(p.campo);
    if (!v.Nulo()) r += p.antes + v.ComoTexto();
  }
  return r;
}

std::unique_ptr<TListagem> ListagemCliRef(tabelas::Tabela& t, const QString& titulo,
                                          const std::vector<TColunaListagemCliRef>& colunas) {
  if (!t.Ativa() || t.Vazia()) return nullptr;
  TDadosListagem d;
  d.Titulo = titulo;
  for (const auto& c : colunas) {
    d.Colunas << c.Titulo;
    d.Larguras.push_back(c.Largura);
    d.Numericas.push_back(false);
  }
  const auto marcador = t.MarcadorAtual();
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    QStringList linha;
    for (const auto& c : colunas) {
      if (std::strcmp(c.Campo, kEnderecoCompleto) == 0) {
        linha << QString::fromStdString(EnderecoCompletoCliRef(t));
        continue;
      }
      const auto& v = t.ValorCampo(c.Campo);
      linha << (v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto()));
    }
    d.Linhas.push_back(linha);
  }
  t.IrParaMarcador(marcador);
  return std::make_unique<TListagem>(std::move(d));
}

void ImprimirListagemCliRef(std::unique_ptr<TListagem> listagem, QWidget* pai) {
  if (!listagem) {
    Mensagem("Não há dados disponíveis para impressão", pai);
    return;
  }
  if (auto& imprimir = ImpressaoListas())
    imprimir(*listagem);
  else
    VisualizarListagem(*listagem, pai);
}

}  // namespace cliente
