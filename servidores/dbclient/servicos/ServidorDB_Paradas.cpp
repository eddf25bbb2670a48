// TServidorDB: a vehicle's stops against its planned visits, the points it visited, the points at
// a coordinate.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plataforma/bd/banco.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/ServidorDB_Impl.h"
#include "servidores/dbclient/servicos/uComandosClientes.h"
#include "servidores/dbclient/servicos/uParadas.h"

namespace dbclient {

using plataforma::bd::TComando;
namespace sqc = sql::clientes;
namespace sdb = ServidorDataBase_Intf;

std::string TextoDuracao(TDateTime duracao) {
  const int64_t s = std::llround(duracao * 86400.0);
  if (s < 3600) return fmt::format("{:02}m{:02}s", s / 60, s % 60);
  return fmt::format("{:02}h{:02}m", s / 3600, (s / 60) % 60);
}

namespace {

bool MesmoPonto(const TPontoMapa& p, int32_t codigo, const std::string& tipo) {
  return p.Codigo == codigo && p.Tipo == tipo;
}

// A list never holds a point twice (same code and kind); unknown stops are all different places.
void Adicionar(std::vector<TPontoMapa>& lista, TPontoMapa p) {
  if (p.Tipo != "D" &&
      std::any_of(lista.begin(), lista.end(), [&](const TPontoMapa& x) { return MesmoPonto(x, p.Codigo, p.Tipo); }))
    return;
  lista.push_back(std::move(p));
}

TPontoMapa DaParada(const TParada& s, int32_t cor, std::string descricao) {
  TPontoMapa p;
  p.Codigo = s.Codigo;
  p.Tipo = s.Tipo;
  p.Descricao = std::move(descricao);
  p.Raio = s.Raio;
  p.Latitude = s.Latitude;
  p.Longitude = s.Longitude;
  p.CorPonto = cor;
  return p;
}

TPontoMapa Desconhecida(const TParada& s) {
  TPontoMapa p = DaParada(s, kCorDesconhecida, "* PARADA DESCONHECIDA *");
  p.Tipo = "D";
  p.Raio = 15;
  p.CorFonte = kCorDesconhecida;
  p.Observacao = TextoDuracao(s.Intervalo);
  p.PontoParada = plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", s.DataHora);
  return p;
}

}  // namespace

TResultadoParadas ClassificarParadas(const std::vector<TParada>& paradas, const std::vector<TPontoPlanejado>& plano,
                                     bool semPlanos) {
  TResultadoParadas r;
  if (semPlanos) {
    for (const auto& s : paradas) {
      if (s.Tipo == "D")
        Adicionar(r.Desconhecidas, Desconhecida(s));
      else
        Adicionar(r.VisitadosNaoOk, DaParada(s, kCorVisitadoNaoOk, s.Descricao));
    }
    return r;
  }
  // Unknown stops out first, in time order.
  std::vector<TParada> restantes;
  for (const auto& s : paradas) {
    if (s.Tipo == "D")
      Adicionar(r.Desconhecidas, Desconhecida(s));
    else
      restantes.push_back(s);
  }
  // One stop per point: the last one the procedure gave.
  {
    std::vector<TParada> unicas;
    for (size_t i = 0; i < restantes.size(); ++i) {
      const auto& s = restantes[i];
      const bool depois = std::any_of(restantes.begin() + static_cast<std::ptrdiff_t>(i) + 1, restantes.end(),
                                      [&](const TParada& x) { return x.Codigo == s.Codigo && x.Tipo == s.Tipo; });
      if (!depois) unicas.push_back(s);
    }
    restantes = std::move(unicas);
  }
  std::stable_sort(restantes.begin(), restantes.end(),
                   [](const TParada& a, const TParada& b) { return a.DataHora < b.DataHora; });
  std::vector<TPontoPlanejado> planejados = plano;
  auto achar = [&](const TParada& s) {
    return std::find_if(planejados.begin(), planejados.end(),
                        [&](const TPontoPlanejado& p) { return p.Codigo == s.Codigo && p.Tipo == s.Tipo; });
  };
  // Matching, a start time at a time. Stops that start in the same second are each reported:
  // at a planned point as visited, elsewhere as visited but not planned.
  for (size_t i = 0; i < restantes.size();) {
    size_t j = i + 1;
    while (j < restantes.size() && restantes[j].DataHora == restantes[i].DataHora) ++j;
    const bool sozinha = j == i + 1;
    for (size_t k = i; k < j; ++k) {
      const auto& s = restantes[k];
      auto p = achar(s);
      if (p == planejados.end()) {
        Adicionar(r.VisitadosNaoOk, DaParada(s, kCorVisitadoNaoOk, s.Descricao));
        continue;
      }
      const std::string pai = p->NomePai;
      Adicionar(r.VisitadosOk, DaParada(s, kCorVisitadoOk, pai + " " + s.Descricao));
      if (sozinha)
        std::erase_if(planejados, [&](const TPontoPlanejado& x) {
          return x.Codigo == s.Codigo && x.Tipo == s.Tipo && x.NomePai == pai;
        });
      else
        planejados.erase(p);
    }
    i = j;
  }
  for (const auto& p : planejados) {
    TPontoMapa m;
    m.Codigo = p.Codigo;
    m.Tipo = p.Tipo;
    m.Descricao = p.NomePai + " " + p.Descricao;
    m.Raio = p.Raio;
    m.Latitude = p.Latitude;
    m.Longitude = p.Longitude;
    m.CorPonto = kCorNaoVisitado;
    Adicionar(r.NaoVisitados, std::move(m));
  }
  return r;
}

namespace {

std::string Texto(const TComando& q, const char* campo) {
  const auto c = q.Campo(campo);
  return c.IsNull() ? std::string() : c.AsString();
}
int32_t Inteiro(const TComando& q, const char* campo) {
  const auto c = q.Campo(campo);
  return c.IsNull() ? 0 : c.AsInteger();
}

void Preencher(sdb::ListaPlanoViagemPCOperacao& lista, const std::vector<TPontoMapa>& pontos, int32_t empresa) {
  for (const auto& p : pontos) {
    auto& x = lista.Add();
    x.Codigo = p.Codigo;
    x.CodigoEmpresa = empresa;
    x.Tipo = p.Tipo;
    x.Descricao = p.Descricao;
    x.Raio = p.Raio;
    x.CorPonto = p.CorPonto;
    x.CorFonte = p.CorFonte;
    x.Observacao = p.Observacao;
    x.PontoParada = p.PontoParada;
    x.GetListaPontos().Latitude = p.Latitude;
    x.GetListaPontos().Longitude = p.Longitude;
  }
}

}  // namespace

std::unique_ptr<sdb::RastreamentoParadas> TServidorDB::VerificarParadasRastreamento(
    int32_t CodigoOperacao, int32_t CodigoVeiculo, TDateTime DataIni, TDateTime DataFim, const std::string& Tipo,
    const sdb::ListaCodigo* ListaCodigos) {
  ExigirSessao();
  std::unique_ptr<sdb::RastreamentoParadas> resultado;
  std::string passo = "CriarQryParadasRastreamento";
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    if (!OperacaoDaEmpresa(t, "VerificarParadasRastreamento", CodigoOperacao, CodigoVeiculo)) {
      c.Desfazer();
      return resultado;
    }
    std::vector<TParada> paradas;
    {
      TComando q(t, sqc::RastreamentoVeiculo_ParadasRastreamento);
      q.SetInteger("CODIGOOPERACAO", CodigoOperacao);
      q.SetInteger("CODIGOVEICULO", CodigoVeiculo);
      q.SetDateTime("DATAHORA_INI", DataIni);
      q.SetDateTime("DATAHORA_FIM", DataFim);
      q.Executar();
      while (q.Proximo()) {
        TParada s;
        s.Codigo = Inteiro(q, "CODIGO");
        s.Tipo = Texto(q, "TIPO");
        s.Descricao = Texto(q, "DESCRICAO");
        s.Raio = Inteiro(q, "RAIO");
        s.Latitude = Inteiro(q, "LATITUDE");
        s.Longitude = Inteiro(q, "LONGITUDE");
        s.DataHora = q.Campo("DATAHORA").AsDateTime();
        s.Intervalo = q.Campo("INTERVALO").IsNull() ? 0 : q.Campo("INTERVALO").AsDouble();
        paradas.push_back(std::move(s));
      }
    }
    if (paradas.empty()) {
      c.Commit();
      return nullptr;
    }
    passo = "LerCodigoEmpresaSessao";
    const int32_t empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
    resultado = std::make_unique<sdb::RastreamentoParadas>();
    resultado->GetListaVisitadosOk();
    resultado->GetListaVisitadosNaoOk();
    resultado->GetListaNaoVisitados();
    resultado->GetListaParadasDesconhecidas();
    const bool semPlanos = !ListaCodigos || ListaCodigos->GetCount() == 0;
    std::vector<TPontoPlanejado> plano;
    if (!semPlanos) {
      passo = "CriarQryClientes";
      const char *pontos = nullptr, *nome = nullptr;
      if (Tipo == "R") {
        pontos = sqc::RastreamentoVeiculo_RotasOperacao_Clientes;
        nome = sqc::RastreamentoVeiculo_GetNomeRota;
      } else if (Tipo == "I") {
        pontos = sqc::RastreamentoVeiculo_ItinerariosVeiculo_Clientes;
        nome = sqc::RastreamentoVeiculo_GetNomeItinerario;
      } else if (Tipo == "A") {
        pontos = sqc::RastreamentoVeiculo_AreasOperacao_Clientes;
        nome = sqc::RastreamentoVeiculo_GetNomeArea;
      } else {
        c.Commit();
        return resultado;
      }
      TComando qn(t, nome), qp(t, pontos);
      for (int32_t i = 0; i < ListaCodigos->GetCount(); ++i) {
        const int32_t codigo = ListaCodigos->GetItems(i);
        passo = "AbrirQryNome";
        qn.SetInteger("CODIGO", codigo);
        qn.Executar();
        std::string pai = "[]";
        if (qn.Proximo()) {
          const auto apelido = Texto(qn, "APELIDO");
          pai = "[" + (apelido.empty() ? Texto(qn, "DESCRICAO") : apelido) + "]";
          qn.Fechar();
        }
        passo = "AbrirQryClientes";
        qp.SetInteger("CODIGO", codigo);
        qp.Executar();
        while (qp.Proximo()) {
          TPontoPlanejado p;
          if (Tipo == "I") {
            const bool semCliente = qp.Campo("CODIGOCLIENTE").IsNull();
            if (semCliente && qp.Campo("CODIGOREFERENCIA").IsNull()) continue;
            p.Tipo = semCliente ? "R" : "C";
            p.Codigo = Inteiro(qp, semCliente ? "CODIGOREFERENCIA" : "CODIGOCLIENTE");
          } else {
            p.Tipo = "C";
            p.Codigo = Inteiro(qp, "CODIGOCLIENTE");
          }
          p.Descricao = Texto(qp, "DESCRICAO");
          p.Raio = Inteiro(qp, "RAIO");
          p.Latitude = Inteiro(qp, "LATITUDE");
          p.Longitude = Inteiro(qp, "LONGITUDE");
          p.NomePai = pai;
          plano.push_back(std::move(p));
        }
      }
    }
    passo = "AdicionandoParadasDesconhecidas";
    const auto r = ClassificarParadas(paradas, plano, semPlanos);
    Preencher(resultado->GetListaVisitadosOk(), r.VisitadosOk, empresa);
    Preencher(resultado->GetListaVisitadosNaoOk(), r.VisitadosNaoOk, empresa);
    Preencher(resultado->GetListaNaoVisitados(), r.NaoVisitados, empresa);
    Preencher(resultado->GetListaParadasDesconhecidas(), r.Desconhecidas, semPlanos ? 0 : empresa);
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "VerificarParadasRastreamento » " + passo, false);
    c.Falhou(e);
  }
  return resultado;
}

std::unique_ptr<sdb::TCliRefLista> TServidorDB::GetCliRefRastreamento(int32_t CodigoOperacao, int32_t CodigoVeiculo,
                                                                      TDateTime DataIni, TDateTime DataFim) {
  ExigirSessao();
  std::unique_ptr<sdb::TCliRefLista> r;
  TConexaoServico c(fDM);
  try {
    if (!OperacaoDaEmpresa(c.Transacao(), "GetCliRefRastreamento", CodigoOperacao, CodigoVeiculo)) {
      c.Desfazer();
      return r;
    }
    TComando q(c.Transacao(), sqc::RastreamentoVeiculo_GetCliRefRastreamento);
    q.SetInteger("CODIGOOPERACAO", CodigoOperacao);
    q.SetInteger("CODIGOVEICULO", CodigoVeiculo);
    q.SetDateTime("DATAHORA_INI", DataIni);
    q.SetDateTime("DATAHORA_FIM", DataFim);
    q.Executar();
    while (q.Proximo()) {
      if (!r) {
        r = std::make_unique<sdb::TCliRefLista>();
        r->GetClientes();
        r->GetReferencias();
      }
      const auto tipo = Texto(q, "TIPO");
      if (tipo != "C" && tipo != "R") continue;
      auto& lista = tipo == "C" ? r->GetClientes() : r->GetReferencias();
      const int32_t codigo = Inteiro(q, "CODIGO");
      bool existe = false;
      for (int32_t i = 0; i < lista.GetCount() && !existe; ++i) existe = lista.GetItems(i)->Codigo == codigo;
      if (existe) continue;
      auto& x = lista.Add();
      x.Codigo = codigo;
      x.CodigoTipo = Inteiro(q, "CODIGOTIPO");
      x.Descricao = Texto(q, "DESCRICAO");
      x.Raio = Inteiro(q, "RAIO");
      x.Latitude = Inteiro(q, "LATITUDE") / 1000000.0;
      x.Longitude = Inteiro(q, "LONGITUDE") / 1000000.0;
    }
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "Erro em GetCliRefRastreamento. CriarQryParadasRastreamento", false);
    c.Falhou(e);
  }
  return r;
}

std::unique_ptr<sdb::ListaPlanoViagemPCOperacao> TServidorDB::VerificarCoordenadas(int32_t CodigoOperacao,
                                                                                   int32_t Latitude,
                                                                                   int32_t Longitude) {
  ExigirSessao();
  std::unique_ptr<sdb::ListaPlanoViagemPCOperacao> r;
  std::string passo = "CriarQryVerificarCoordenadas";
  TConexaoServico c(fDM);
  try {
    if (!OperacaoDaEmpresa(c.Transacao(), "VerificarCoordenadas", CodigoOperacao)) {
      c.Desfazer();
      return r;
    }
    TComando q(c.Transacao(), sqc::RastreamentoVeiculo_VerificarCoordenadas);
    q.SetInteger("CODIGOOPERACAO", CodigoOperacao);
    q.SetInteger("LATITUDE", Latitude);
    q.SetInteger("LONGITUDE", Longitude);
    q.Executar();
    passo = "AdicionandoResultados";
    while (q.Proximo()) {
      if (!r) {
        if (q.Campo("CODIGO").IsNull()) break;
        r = std::make_unique<sdb::ListaPlanoViagemPCOperacao>();
      }
      auto& x = r->Add();
      x.Codigo = Inteiro(q, "CODIGO");
      x.Tipo = Texto(q, "TIPO");
      x.Descricao = Texto(q, "DESCRICAO");
      x.Raio = Inteiro(q, "RAIO");
      x.CorPonto = Inteiro(q, "COR");
    }
    passo = "FechandoQryVerificarCoordenadas";
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "VerificarCoordenadas » " + passo, false);
    c.Falhou(e);
  }
  return r;
}

}  // namespace dbclient
