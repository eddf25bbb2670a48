// TServidorDB: map areas and corrections, and the mean stay time at a customer or reference.
#include <fmt/format.h>

#include <string>

#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/ServidorDB_Impl.h"
#include "servidores/dbclient/servicos/uComandosClientes.h"

namespace dbclient {

using plataforma::bd::TComando;
namespace sqc = sql::clientes;
namespace sdb = ServidorDataBase_Intf;

// One map-area write: one transaction; whatever happens the server's areas are reloaded after
// it, so the next GetGoogle of any client sees what is stored. A failure is logged, rolled back
// and answered false: the inserts raise it to the client (their key would name a row that is not
// there), the removal answers it as its Boolean.
template <class F>
bool TServidorDB::EscreverAreas(const char* nome, F&& escrever) {
  // Runs before the connection is opened and outside the try, so what it throws goes straight to
  // the caller, with no log entry and no reload.
  ExigirSessao();
  bool gravou = false;
  {
    // The inner block ends the life of the connection object before the areas are read again
    // below.
    TConexaoServico c(fDM);
    try {
      escrever(c.Transacao());
      c.Commit();
      // Set only once Commit has returned, so a failing commit is answered false just like a
      // failing insert.
      gravou = true;
    } catch (const std::exception& e) {
      fDM.Log().AdicionarErroCritico(&e, nome, false);
      c.Falhou(e);
    }
  }
  fDM.RecarregarAreasGoogle();
  return gravou;
}

// The correction areas, corrections and relations as the server keeps them (reloaded after
// every write): one element, empty when nothing is loaded.
std::unique_ptr<sdb::ListaGoogle> TServidorDB::GetGoogle() {
  ExigirSessao();
  auto r = fDM.RetornarListaGoogle();
  // A null list and a list of zero elements are treated alike, so a caller can read element 0
  // without testing first.
  if (!r || r->GetCount() == 0) {
    r = std::make_unique<sdb::ListaGoogle>();
    r->Add();
  }
  return r;
}

// Writes the area row, then one row per coordinate under the same generator key, all in the
// transaction of EscreverAreas. The caller gets the key back only when everything was committed.
int32_t TServidorDB::InserirArea(const sdb::TGoogle_Areas* Area,
                                 const sdb::Google_ListaAreas_Coordenadas* Coordenadas) {
  int32_t chave = 0;
  const bool gravou = EscreverAreas("InserirArea", [&](plataforma::bd::TTransacao& t) {
    const auto k = t.Banco().ProximoValorGerador(t, "GEN_GOOGLE_AREAS");
    TComando ins(t, sqc::Google_InsertArea);
    ins.SetInt64("CODIGO", k);
    // A null Area still makes a row, with empty texts and the current time, so its key exists for
    // the coordinates.
    ins.SetString("DESCRICAO", Area ? Area->DESCRICAO : "");
    ins.SetDateTime("DATA", fDM.Agora());
    ins.SetString("TIPO_MAPA", Area ? Area->TIPO_MAPA : "");
    ins.SetString("COR", Area ? Area->COR : "");
    ins.Executar();
    chave = static_cast<int32_t>(k);
    // This return leaves only the lambda: EscreverAreas still commits, and the area is stored
    // without coordinates.
    if (!Coordenadas) return;
    TComando co(t, sqc::Google_InsertCoordenadasArea);
    for (int32_t i = 0; i < Coordenadas->GetCount(); ++i) {
      const auto* p = Coordenadas->GetItems(i);
      // Null items are passed over and the remaining points are written in list order.
      if (!p) continue;
      co.SetInt64("CODIGOAREA", k);
      co.SetDouble("LAT", p->LAT);
      co.SetDouble("LON", p->LON);
      co.Executar();
    }
  });
  if (!gravou) throw Exception("A gravação no mapa falhou e foi desfeita");
  return chave;
}

// Code 0 creates a correction, another code adds coordinates to an existing one. With 0 and a
// generator value of 41, row 41 is inserted, the coordinates carry 41 and 41 is returned. A later
// call with 41 and three coordinates inserts just those three rows, ignores Correcao and returns
// 41 again.
int32_t TServidorDB::InserirCorrecao(int32_t Codigo_Correcao, const sdb::TGoogle_Correcoes* Correcao,
                                     const sdb::Google_ListaCorrecoes_Coordenadas* Coordenadas) {
  int32_t chave = 0;
  const bool gravou = EscreverAreas("InserirCorreção", [&](plataforma::bd::TTransacao& t) {
    int64_t k = Codigo_Correcao;
    if (k == 0) {
      k = t.Banco().ProximoValorGerador(t, "GEN_GOOGLE_CORRECOES");
      chave = static_cast<int32_t>(k);
      TComando ins(t, sqc::Google_InsertCorrecao);
      ins.SetInt64("CODIGO", k);
      ins.SetString("DESCRICAO", Correcao ? Correcao->DESCRICAO : "");
      ins.SetDateTime("DATA", fDM.Agora());
      ins.SetString("TIPO_MAPA", Correcao ? Correcao->TIPO_MAPA : "");
      ins.Executar();
    }
    // Needed for the path that skipped the insert: there the answer is the code the caller passed
    // in.
    chave = static_cast<int32_t>(k);
    if (!Coordenadas) return;
    TComando co(t, sqc::Google_InsertCoordenadasCorrecao);
    for (int32_t i = 0; i < Coordenadas->GetCount(); ++i) {
      const auto* p = Coordenadas->GetItems(i);
      if (!p) continue;
      co.SetInt64("CODIGO_CORRECAO", k);
      co.SetDouble("B_LONGITUDE", p->B_LONGITUDE);
      co.SetDouble("B_LATITUDE", p->B_LATITUDE);
      co.SetDouble("COS_BA", p->COS_BA);
      co.SetDouble("SEN_BA", p->SEN_BA);
      co.SetDouble("ESCALA_LONGITUDE", p->ESCALA_LONGITUDE);
      co.SetDouble("ESCALA_LATITUDE", p->ESCALA_LATITUDE);
      co.SetDouble("COS_MENOSRELATIVO", p->COS_MENOSRELATIVO);
      co.SetDouble("SEN_MENOSRELATIVO", p->SEN_MENOSRELATIVO);
      co.SetDouble("M_LATITUDE", p->M_LATITUDE);
      co.SetDouble("COS_M", p->COS_M);
      co.Executar();
    }
  });
  if (!gravou) throw Exception("A gravação no mapa falhou e foi desfeita");
  return chave;
}

// The relation has a key of its own, taken from its own generator. That key, not the area's or the
// correction's, is what is returned.
int32_t TServidorDB::InserirAreaCorrecao(int32_t Codigo_Area, int32_t Codigo_Correcao, const std::string& Tipo_Mapa) {
  int32_t chave = 0;
  const bool gravou = EscreverAreas("InserirAreaCorrecao", [&](plataforma::bd::TTransacao& t) {
    const auto k = t.Banco().ProximoValorGerador(t, "GEN_GOOGLE_CORRECAO_AREA");
    chave = static_cast<int32_t>(k);
    TComando ins(t, sqc::Google_InsertAreaCorrecao);
    ins.SetInt64("CODIGO", k);
    ins.SetInteger("CODIGO_AREA", Codigo_Area);
    ins.SetInteger("CODIGO_CORRECAO", Codigo_Correcao);
    ins.SetString("TIPO_MAPA", Tipo_Mapa);
    ins.Executar();
  });
  if (!gravou) throw Exception("A gravação no mapa falhou e foi desfeita");
  return chave;
}

bool TServidorDB::RemoverAreaCorrecao(int32_t Codigo, const std::string& Remover) {
  return EscreverAreas("RemoverAreaCorreção", [&](plataforma::bd::TTransacao& t) {
    // The match is exact and case-sensitive, and one code parameter serves the three statements:
    // Remover decides which kind of row Codigo refers to.
    const char* sql = Remover == "A"    ? sqc::Google_DeleteArea
                      : Remover == "C"  ? sqc::Google_DeleteCorrecao
                      : Remover == "AC" ? sqc::Google_DeleteCorrecaoArea
                                        : nullptr;
    // With another value no statement runs, the empty transaction is committed and the answer is
    // true. True therefore means that the transaction went through, not that a row was deleted.
    if (!sql) return;
    TComando cmd(t, sql);
    cmd.SetInteger("OLD_CODIGO", Codigo);
    cmd.Executar();
  });
}

// Only "C" selects the customer statement; another Tipo reads the reference one. The result is in
// the unit of the first column: stays of 0.25, 0.5 and 0.75 add up to 1.5, and 1.5 / 3 gives 0.5.
TDateTime TServidorDB::TempoMedioPermanencia(int32_t Codigo, const std::string& Tipo) {
  ExigirSessao();
  TConexaoServico c(fDM);
  try {
    TComando q(c.Transacao(), Tipo == "C" ? sqc::TempoPermanenciaMedioCliente : sqc::TempoPermanenciaMedioReferencia);
    q.SetInteger("CODIGO", Codigo);
    q.Executar();
    // The mean of every stored stay (not the first one divided by their count).
    double soma = 0;
    int64_t n = 0;
    while (q.Proximo()) {
      soma += q.Campo(0u).AsDouble();
      ++n;
    }
    c.Commit();
    // The test avoids dividing by zero when there are no stays.
    return n > 0 ? soma / static_cast<double>(n) : 0;
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, fmt::format("Erro ao Calcular TempoMedioPermanencia [{} : {}]", Codigo, Tipo),
                                   false);
    c.Falhou(e);
    // A failure gives the same 0 as a place without stays; only the log tells the two apart.
    return 0;
  }
}

}  // namespace dbclient
