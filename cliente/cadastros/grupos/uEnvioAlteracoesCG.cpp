/*
 * Turns the pending changes of a detail table into the old and new values the units are told
 * about, and supplies the calls that tell them. LerAlteracoes joins the table's change log with
 * its rows, and the two Coletar functions map that result to plain structs in which null has
 * become 0 or empty text. They work from the log, so they must run while the changes are still
 * pending. TEnvioCG keeps the sends behind replaceable functions, which DoModulo binds to the data
 * module.
 */
#include "cliente/cadastros/grupos/uEnvioAlteracoesCG.h"

#include <cmath>
#include <random>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

using tabelas::TipoAlteracao;
using tabelas::Valor;

namespace {

// campos and valores run in parallel and must have the same length. An unknown name gives one
// shared null value; otherwise the reference points into valores and is valid only as long as that
// vector is.
const Valor& Procurar(const std::vector<std::string>& campos, const std::vector<Valor>& valores,
                      std::string_view campo) {
  static const Valor nulo;
  for (size_t i = 0; i < campos.size(); ++i)
    if (campos[i] == campo) return valores[i];
  return nulo;
}

int32_t Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<int32_t>(v.ComoInteiro()); }
std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }
TDateTime Data(const Valor& v) { return v.Nulo() ? 0.0 : v.ComoDecimal(); }

}  // namespace

const Valor& TValoresAlteracao::Antigo(std::string_view campo) const { return Procurar(Campos, Antigos, campo); }
const Valor& TValoresAlteracao::Novo(std::string_view campo) const { return Procurar(Campos, Novos, campo); }

std::vector<TValoresAlteracao> LerAlteracoes(tabelas::Tabela& t, const std::vector<std::string>& campos) {
  std::vector<TValoresAlteracao> lista;
  if (!t.Ativa()) return lista;
  // The log names only what an edit changed; the rest of an edited row is read from the row.
  const auto alteracoes = t.Alteracoes();
  // The loop below moves the table to each edited row, so the current record is kept here and
  // restored at the end.
  const auto marcador = t.MarcadorAtual();
  for (const auto& a : alteracoes) {
    TValoresAlteracao v;
    v.Tipo = a.Tipo;
    v.Campos = campos;
    v.Antigos.resize(campos.size());
    v.Novos.resize(campos.size());
    // Only an edit needs its row visited. If the row cannot be reached, fields the log does not
    // name stay null on both sides.
    const bool linha = a.Tipo == TipoAlteracao::Alteracao && t.IrParaMarcador(a.Registro);
    for (size_t i = 0; i < campos.size(); ++i) {
      const tabelas::ValorAlterado* achado = nullptr;
      for (const auto& c : a.Campos)
        if (c.Campo == campos[i]) achado = &c;
      if (a.Tipo == TipoAlteracao::Insercao) {
        if (achado) v.Novos[i] = achado->Novo;
      } else if (a.Tipo == TipoAlteracao::Exclusao) {
        // A deleted row reports under Antigos only: when the log holds no old value, the logged
        // new one stands in for it.
        if (achado) v.Antigos[i] = achado->Antigo.Nulo() ? achado->Novo : achado->Antigo;
      } else if (achado) {
        v.Antigos[i] = achado->Antigo;
        v.Novos[i] = achado->Novo;
      } else if (linha) {
        // Equal values on both sides make an untouched field compare as unchanged.
        v.Antigos[i] = v.Novos[i] = t.ValorCampo(campos[i]);
      }
    }
    lista.push_back(std::move(v));
  }
  if (marcador) t.IrParaMarcador(marcador);
  return lista;
}

std::vector<TAlteracaoMembroGrupo> ColetarAlteracoesGrupo(tabelas::Tabela& veiculos) {
  std::vector<TAlteracaoMembroGrupo> lista;
  for (const auto& a :
       LerAlteracoes(veiculos, {"CODIGOVEICULO", "CODIGODISPOSITIVO", "CODIGOOPERACOES", "CODIGOALARMES",
                                "CODIGOOPERACAOPRIMARIA", "DATAHORA_INI_OPERACAOPRIMARIA", "CODIGOMACRO"})) {
    TAlteracaoMembroGrupo m;
    // For a deleted row each Novo value is null, so the new side, Dispositivo included, ends as 0
    // or empty text.
    m.Veiculo = Inteiro(a.Novo("CODIGOVEICULO"));
    m.Dispositivo = Inteiro(a.Novo("CODIGODISPOSITIVO"));
    m.OperacoesNova = Texto(a.Novo("CODIGOOPERACOES"));
    m.OperacoesAntiga = Texto(a.Antigo("CODIGOOPERACOES"));
    m.AlarmesNovo = Texto(a.Novo("CODIGOALARMES"));
    m.AlarmesAntigo = Texto(a.Antigo("CODIGOALARMES"));
    m.PrimariaNova = Inteiro(a.Novo("CODIGOOPERACAOPRIMARIA"));
    m.PrimariaAntiga = Inteiro(a.Antigo("CODIGOOPERACAOPRIMARIA"));
    m.InicioNovo = Data(a.Novo("DATAHORA_INI_OPERACAOPRIMARIA"));
    m.InicioAntigo = Data(a.Antigo("DATAHORA_INI_OPERACAOPRIMARIA"));
    m.MacroNova = Inteiro(a.Novo("CODIGOMACRO"));
    m.MacroAntiga = Inteiro(a.Antigo("CODIGOMACRO"));
    // A deleted row's old primary operation is still told to the server (its vehicle is the old one).
    if (a.Tipo == TipoAlteracao::Exclusao) m.Veiculo = Inteiro(a.Antigo("CODIGOVEICULO"));
    lista.push_back(std::move(m));
  }
  return lista;
}

std::vector<TAlteracaoSerie> ColetarAlteracoesSeries(tabelas::Tabela& dispositivos) {
  std::vector<TAlteracaoSerie> lista;
  for (const auto& a : LerAlteracoes(dispositivos, {"NUMERO_SERIE"})) {
    TAlteracaoSerie s{Texto(a.Antigo("NUMERO_SERIE")), Texto(a.Novo("NUMERO_SERIE"))};
    // An inserted device gives an empty Antiga and a deleted one an empty Nova, so both pass
    // unless the serial itself is empty. An edit of other fields has equal serials and is dropped.
    if (s.Antiga != s.Nova) lista.push_back(std::move(s));
  }
  return lista;
}

TDateTime SemSegundos(TDateTime t) {
  if (t == 0) return 0;
  // Whole minutes since the format's epoch; a stored 10:15:00 read back a hair below stays 10:15.
  const double minutos = std::floor(t * 1440.0 + 1e-6);
  return minutos / 1440.0;
}

TEnvioCG TEnvioCG::DoModulo() {
  TEnvioCG e;
  // The module is looked up at each call, not when the struct is built. Without one, the sends do
  // nothing and AtualizarVeiculos returns false.
  e.AlterarCRC = [](int32_t veiculo, int32_t crc, const std::string& identificador) {
    if (auto* dm = ServicosListas().Modulo) dm->ServidorDB().AlteraCRCVeiculoCG(veiculo, crc, identificador);
  };
  e.AtualizarVeiculos = [](const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG& lista) {
    auto* dm = ServicosListas().Modulo;
    return dm && dm->SolicitarAtualizarVeiculosCG(lista);
  };
  e.AtualizarOperacaoPrimaria = [](int32_t v, int32_t nova, int32_t antiga, TDateTime iniNova, TDateTime iniAntiga,
                                   int32_t macro) {
    if (auto* dm = ServicosListas().Modulo)
      dm->SolicitarAtualizarOperacaoPrimaria(v, nova, antiga, iniNova, iniAntiga, macro);
  };
  e.AtualizarMacro = [](int32_t v, int32_t macro) {
    if (auto* dm = ServicosListas().Modulo) dm->SolicitarAtualizarMacroOperacaoPrimaria(v, macro);
  };
  e.Logar = [](const std::string& contexto, const std::exception& x) {
    if (ServicosListas().Log) ServicosListas().Log(contexto, &x);
  };
  return e;
}

int32_t NovoCRC() {
  // Seeded once: draws a moment apart never repeat a clock seed's value.
  static std::mt19937 motor{std::random_device{}()};
  // Both bounds are included, so 0 is a possible result.
  return std::uniform_int_distribution<int32_t>(0, 64999)(motor);
}

}  // namespace cliente
