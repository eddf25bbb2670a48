#pragma once
// What the remote-table suites share: a suite's PonteCliente (teste_srv::Servicos) and the calls a
// desktop client makes on its named tables (open, apply), with the readers of their answers.
#include "plataforma/tabelas/pacote.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "tests/servidores/dbclient/servicos_suporte.h"

namespace teste_srv {

class TabelasRemotas : public Servicos {
protected:
  static std::string Binario(Cliente& c, const char* op, const std::string& dados, const char* servico = "ServidorDB") {
    remoto::EscritorValores w;
    w.Binario(dados);
    auto r = c.canal.Chamar(sdb::kBiblioteca, servico, op, w);
    return r.Leitor().Binario().value_or("");
  }
  static tabelas::Pacote Abrir(Cliente& c, tabelas::PedidoAbertura p) {
    return tabelas::DecodificarPacotes(Binario(c, "GetData", tabelas::CodificarPedido(p))).at(0);
  }
  static std::vector<tabelas::RespostaTabela> Aplicar(Cliente& c, const std::vector<tabelas::Delta>& d) {
    return tabelas::DecodificarResposta(Binario(c, "UpdateData", tabelas::CodificarDeltas(d)));
  }
  // A field's values over the rows, joined by ",".
  static std::string Coluna(const tabelas::Pacote& p, const char* campo) {
    std::string r;
    const int i = tabelas::IndiceCampo(p.Campos, campo);
    for (const auto& l : p.Linhas) r += (r.empty() ? "" : ",") + (l.at(i).Nulo() ? "<null>" : l.at(i).ComoTexto());
    return r;
  }
  static std::vector<tabelas::Valor> Linha(const std::vector<tabelas::DefCampo>& campos,
                                           std::initializer_list<std::pair<const char*, tabelas::Valor>> vs) {
    std::vector<tabelas::Valor> l(campos.size());
    for (auto& [n, v] : vs) l.at(tabelas::IndiceCampo(campos, n)) = v;
    return l;
  }
  static std::vector<tabelas::DefCampo> Campos(const char* tabela) {
    return tabelas::Catalogo::Embutido().Dataset(tabela)->CamposPacote();
  }
};

}  // namespace teste_srv
