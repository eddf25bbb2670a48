// TServidorRelatorio: macro rows, the odometer at a moment and the collection-report field.
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/relatorios/ServidorRelatorio_Impl.h"

namespace dbclient {

namespace bd = plataforma::bd;
namespace sdb = ServidorDataBase_Intf;

namespace {

// Lists the macro values of vehicles with the odometer at each one, converts a pulse count to an
// odometer reading, and reads single macro fields from tables named in the configuration. SQL
// cannot bind a table or column name, so such names are upper-cased, must pass
// IdentificadorSimples and are checked against the database's system tables before they enter a
// statement; values are bound as parameters. HodometroNoMomento serves both the listing and
// CalcularHodometroRelPeriodicos. The private helpers run on the call's transaction and leave
// commit and rollback to the public operation that called them.
bool IdentificadorSimples(std::string_view s) {
  // The accepted names hold no quote, space or dot, so they cannot end the double quotes placed
  // around them in the SQL. "TAB_1" passes; "1TAB", "A.B" and an empty name do not.
  if (s.empty() || s.size() > 63 || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// Firebird stores unquoted names in upper case and compares quoted ones exactly, so a configured
// "tabela" only matches as "TABELA". The cast to unsigned char keeps toupper defined for bytes
// above 127.
std::string Maiusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Accepts an optional minus and digits only. The digit check comes before the conversion because
// stoll would read "12a" as 12. On a false answer v keeps its old value.
bool NumeroInteiro(const std::string& s, long long& v) {
  if (s.empty()) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
  // Digits alone can still exceed 64 bits; stoll then raises and the text is refused.
  try {
    v = std::stoll(s);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// "###,##0.00" as the system's reports show it: dot between thousands, comma before the cents.
std::string FormatoDecimal(double v) {
  // The sign is taken off first so that it is not counted as a digit in the grouping; it comes
  // back at the end.
  std::string t = fmt::format("{:.2f}", std::fabs(v));
  const size_t ponto = t.find('.');
  std::string inteiro = t.substr(0, ponto), r;
  for (size_t i = 0; i < inteiro.size(); ++i) {
    // A dot goes in when the digits still to come are a multiple of three. For 1234567.891 the
    // whole part "1234567" gets dots at i = 1 and i = 4, giving "1.234.567,89".
    if (i && (inteiro.size() - i) % 3 == 0) r += '.';
    r += inteiro[i];
  }
  r += ',' + t.substr(ponto + 1);
  // A small negative such as -0.001 rounds to "0,00" and is shown without a minus.
  return (v < 0 && r != "0,00" ? "-" : "") + r;
}

}  // namespace

// Runs two datasets per call, one for the calibration factor and one for the reading. Without a
// usable factor or a reading the answer is -1, so callers must not treat the result as a distance
// before checking for it.
double TServidorRelatorio::HodometroNoMomento(int32_t veiculo, int32_t dispositivo, TDateTime momento, int64_t pulsos) {
  auto fator = Dataset("Macros.FatorCalibragem");
  fator.Param("CODIGOVEICULO", veiculo);
  fator.Abrir();
  double f = 0;
  bool temFator = false;
  // The first row with a non-null factor is used; a null factor counts as none.
  while (fator.Proximo())
    if (!temFator && !fator.Campo("FATORCALIBRAGEM").IsNull()) {
      f = fator.Campo("FATORCALIBRAGEM").AsDouble();
      temFator = true;
    }
  auto hod = Dataset("Macros.Hodometro");
  hod.Param("CODIGOVEICULO", veiculo).Param("CODIGODISPOSITIVO", dispositivo).Param("DATAHORA", momento);
  hod.Abrir();
  bool temLeitura = false;
  double hodometro = 0;
  int64_t acumulados = 0;
  // Only the first row counts, so the order of the dataset decides which reading is the base.
  while (hod.Proximo())
    if (!temLeitura) {
      hodometro = hod.Campo("HODOMETRO").AsDouble();
      acumulados = hod.Campo("PULSOS_ACUMULADOS").AsInt64();
      temLeitura = true;
    }
  // A factor that rounds to 0 (halves to the even number) cannot turn pulses into distance.
  if (!temFator || !temLeitura || std::nearbyint(f) == 0) return -1;
  // With a reading of 1500 at 20000 accumulated pulses, a factor of 100 and 20500 pulses at the
  // moment, the result is 1500 + 500 / 100 = 1505. The subtraction is done on 64-bit integers
  // before the conversion to double.
  return hodometro + static_cast<double>(pulsos - acumulados) / f;
}

// Hodometro is the unit's pulse count, not a distance. A count of 0 is answered with -1 without a
// lookup, and a failure of the calculation is logged and also gives -1; only a refused session
// raises.
double TServidorRelatorio::CalcularHodometroRelPeriodicos(int32_t CodVeiculo, int32_t CodDispositivo, int32_t Hodometro,
                                                          TDateTime Data) {
  ExigirSessao();
  double r = -1;
  try {
    if (Hodometro != 0) r = HodometroNoMomento(CodVeiculo, CodDispositivo, Data, Hodometro);
    fConexao.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "CalcularHodometroRelPeriodicos -> Calculando Hodometro", false);
    fConexao.Falhou(e);
  }
  return r;
}

bool TServidorRelatorio::TabelaDoBanco(const std::string& tabela) {
  // Firebird keeps system names in blank-padded columns, hence the TRIM. The comparison is exact,
  // so the argument must already be in upper case.
  bd::TComando q(Transacao(), "SELECT COUNT(*) FROM RDB$RELATIONS WHERE TRIM(RDB$RELATION_NAME) = :T");
  q.SetString("T", tabela);
  q.Executar();
  return q.Proximo() && q.Campo(0u).AsInt64() > 0;
}

std::unique_ptr<sdb::ListaMacros> TServidorRelatorio::MontarRelatorioMacros(
    const sdb::ListaVeiculosMacros* ListaVeiculos) {
  const int32_t n = ListaVeiculos ? ListaVeiculos->GetCount() : 0;
  // The list is held outside the operation's body because a failure there is logged, not raised:
  // the client then receives what had been added up to that point.
  auto r = std::make_unique<sdb::ListaMacros>();
  Operacao(
      [&] {
        for (int32_t i = 0; i < n; ++i) {
          const sdb::TVeiculosMacros* v = ListaVeiculos->GetItems(i);
          if (!v) continue;
          // Added before anything is read, so a vehicle with no macros still appears in the
          // answer, with an empty detail list.
          auto& rel = r->Add();
          rel.CodigoVeiculo = v->CodigoVeiculo;
          rel.CodigoDispositivo = v->CodigoDispositivo;
          rel.Controle = v->Controle;
          auto& detalhes = rel.GetListaMacroDetalhes();
          // "T" selects the second-generation macros, which one dataset returns whole. For other
          // values the code below reads the configured tables, parameter by parameter.
          if (v->Macros2 == "T") {
            auto q = Dataset("RelatorioMacros.GerarMacros2");
            q.Param("SESSAO", v->Controle)
                .Param("CODIGOVEICULO", v->CodigoVeiculo)
                .Param("CODIGODISPOSITIVO", v->CodigoDispositivo);
            q.Abrir();
            // The rows are collected first and their odometers worked out afterwards, so the
            // odometer datasets are not opened while this one is still being fetched. Entry k of
            // pulsos belongs to entry k of lidos, so both must grow together.
            std::vector<std::unique_ptr<sdb::TRelatorioMacrosDetalhes>> lidos;
            std::vector<int64_t> pulsos;
            while (q.Proximo()) {
              auto d = std::make_unique<sdb::TRelatorioMacrosDetalhes>();
              d->Codigo = q.Campo("CODIGO").AsInteger();
              d->Campo = q.Campo("DESCRICAO_CAMPO").AsString();
              d->CodigoMacroFuncao = q.Campo("CODIGO_FUNCAO").AsInteger();
              // The type decides which column holds the value; an unknown type leaves Valor unset.
              // A decimal 12.5 is written "12.5" here, whereas the first-generation path below
              // writes "12,50".
              const std::string tipo = q.Campo("TIPO_DADO").AsString();
              if (tipo == "STRING")
                d->Valor = q.Campo("VALOR_STRING").AsString();
              else if (tipo == "INTEGER")
                d->Valor = std::to_string(q.Campo("VALOR_INTEIRO").AsInt64());
              else if (tipo == "DECIMAL")
                d->Valor = fmt::format("{}", q.Campo("VALOR_FLOAT").AsDouble());
              d->Datahora = q.Campo("DATAHORA").AsDateTime();
              d->Funcao = q.Campo("DESCRICAO_FUNCAO").AsString();
              d->Horimetro = q.Campo("HORIMETRO").AsInteger();
              d->DescricaoValorValido = q.Campo("DESCRICAO_VALORVALIDO").AsString();
              // The HODOMETRO column carries pulses; the reading shown in the report is derived
              // from them in the next loop.
              pulsos.push_back(q.Campo("HODOMETRO").AsInt64());
              lidos.push_back(std::move(d));
            }
            for (size_t k = 0; k < lidos.size(); ++k) {
              lidos[k]->Hodometro =
                  HodometroNoMomento(v->CodigoVeiculo, v->CodigoDispositivo, lidos[k]->Datahora, pulsos[k]);
              detalhes.Add(std::move(lidos[k]));
            }
            continue;
          }
          // First generation: each parameter's values live in a table of the company.
          struct Parametro {
            int32_t Codigo, CodigoMacroFuncoes;
            std::string Tipo, Descricao, CampoTabela, Tabela, Funcao;
          };
          std::vector<Parametro> ps;
          auto arvore = Dataset("Macros.Arvore");
          arvore.Param("CODIGOMACRO", v->CodigoMacro);
          arvore.Abrir();
          while (arvore.Proximo())
            ps.push_back({arvore.Campo("CODIGO").AsInteger(), arvore.Campo("CODIGOMACROFUNCOES").AsInteger(),
                          arvore.Campo("TIPO").AsString(), arvore.Campo("DESCRICAO").AsString(),
                          arvore.Campo("CAMPOTABELA").AsString(), arvore.Campo("TABELA").AsString(),
                          arvore.Campo("FUNCAO").AsString()});
          // Created once outside the loops over parameters and values, so the statement is
          // prepared once and reopened with new values.
          auto valido = Dataset("Macros.ValorValido");
          for (const auto& p : ps) {
            const std::string tabela = Maiusculas(p.Tabela);
            const std::string campo = Maiusculas(p.CampoTabela);
            // The name check runs first, so a malformed name never reaches the database lookup. A
            // refused table or column ends the whole listing, not just this parameter; the
            // vehicles and values already added stay in the answer.
            if (!IdentificadorSimples(tabela) || !TabelaDoBanco(tabela))
              throw EDatabaseError(
                  fmt::format("MontarRelatorioMacros: table \"{}\" of parameter {} is not a table of the database",
                              p.Tabela, p.Codigo));
            if (!IdentificadorSimples(campo))
              throw EDatabaseError(fmt::format(
                  "MontarRelatorioMacros: column \"{}\" of parameter {} is not a plain name", p.CampoTabela, p.Codigo));
            // The company condition goes through the vehicle, so a vehicle code of another company
            // yields no rows. The macro function is not part of the filter; the loop over the rows
            // compares it.
            const std::string sql = fmt::format(
                "SELECT MF.\"{}\" AS VALOR_CAMPO, MFU.DATAHORA AS MFU_DATAHORA, MFU.HORIMETRO AS MFU_HORIMETRO, MFU.ODOMETRO AS "
                "MFU_ODOMETRO, MFU.CODIGOMACROFUNCOES AS MFU_CODIGOMACROFUNCOES FROM \"{}\" MF JOIN MCR_FUNCOES MFU ON "
                "MF.CODIGOFUNCAO = MFU.CODIGO JOIN VEICULOS V ON V.CODIGO = MFU.CODIGOVEICULO WHERE MFU.CHAVE_ESTRANGEIRA = "
                ":CONTROLE AND MFU.CODIGOVEICULO = :CODIGOVEICULO AND MFU.CODIGODISPOSITIVO = :CODIGODISPOSITIVO AND "
                "MFU.DATAHORA >= :DATAHORA AND V.CODIGOEMPRESA = :CODIGOEMPRESA ORDER BY MFU.DATAHORA, MFU.CODIGO",
                campo, tabela);
            fDM.Log().Adicionar("SELECT = " + sql, false, {}, stDebug);
            bd::TComando q(Transacao(), sql);
            q.SetString("CONTROLE", v->Controle);
            q.SetInteger("CODIGOVEICULO", v->CodigoVeiculo);
            q.SetInteger("CODIGODISPOSITIVO", v->CodigoDispositivo);
            // A TDateTime counts days, so floor drops the time of day: 45000.75 becomes 45000, and
            // the period starts at 00:00:01 of that day. The time in the request therefore does
            // not narrow the listing.
            q.SetDateTime("DATAHORA", std::floor(v->DataHora) + plataforma::CodificarHora(0, 0, 1));
            q.SetInt64("CODIGOEMPRESA", Empresa());
            q.Executar();
            struct Valor {
              std::string texto;
              TDateTime quando;
              int32_t horimetro;
              int64_t pulsos;
            };
            // Read to the end before the odometer and valid-value lookups start, as in the
            // second-generation path.
            std::vector<Valor> vs;
            while (q.Proximo()) {
              const int32_t c1 = q.Campo("MFU_CODIGOMACROFUNCOES").AsInteger();
              fDM.Log().Adicionar(fmt::format("C = {} - C1 = {}", p.CodigoMacroFuncoes, c1), false, {}, stDebug);
              // The table may also hold values recorded by other macro functions; only those of
              // this parameter's function are kept.
              if (c1 != p.CodigoMacroFuncoes) continue;
              const auto c = q.Campo("VALOR_CAMPO");
              // INTEGER is printed as a whole number and DECIMAL with the report's separators, so
              // 1234.5 becomes "1.234,50"; every other type keeps the text of the column.
              std::string texto = p.Tipo == "INTEGER"   ? std::to_string(c.AsInt64())
                                  : p.Tipo == "DECIMAL" ? FormatoDecimal(c.AsDouble())
                                                        : c.AsString();
              vs.push_back({texto, q.Campo("MFU_DATAHORA").AsDateTime(), q.Campo("MFU_HORIMETRO").AsInteger(),
                            q.Campo("MFU_ODOMETRO").AsInt64()});
            }
            for (const auto& x : vs) {
              auto& d = detalhes.Add();
              d.Codigo = p.Codigo;
              d.Campo = p.Descricao;
              d.CodigoMacroFuncao = p.CodigoMacroFuncoes;
              d.Valor = x.texto;
              d.Datahora = x.quando;
              d.Funcao = p.Funcao;
              d.Horimetro = x.horimetro;
              d.Hodometro = HodometroNoMomento(v->CodigoVeiculo, v->CodigoDispositivo, x.quando, x.pulsos);
              // The lookup uses the text as formatted for the report, not the raw column value.
              valido.Param("CODIGOCAMPO", p.Codigo).Param("VALOR", x.texto);
              valido.Abrir();
              // The first description found is kept, and a value with no match leaves the
              // description unset.
              bool achou = false;
              while (valido.Proximo())
                if (!achou) {
                  d.DescricaoValorValido = valido.Campo("DESCRICAO").AsString();
                  achou = true;
                }
            }
          }
        }
      },
      [&] { return fmt::format("TServidorRelatorio.MontarRelatorioMacros ListaVeiculos({})", n); },
      "MontarRelatorioMacros -> ");
  return r;
}

// Despite its name this only reads: it returns the chosen field of one macro record as text, or an
// empty text when no record matches. The session, the two names and the three numbers are checked
// before a connection is taken, and unlike the macro listing each failure is raised to the caller.
std::string TServidorRelatorio::AtualizarRD(TDateTime DataIni, const std::string& Tabela, const std::string& Campo,
                                            const std::string& Veiculo, const std::string& Operacao,
                                            const std::string& McrFuncao) {
  ExigirSessao();
  long long veiculo = 0, operacao = 0, funcao = 0;
  const std::string tabela = Maiusculas(Tabela), campo = Maiusculas(Campo);
  if (!IdentificadorSimples(tabela) || !IdentificadorSimples(campo))
    throw EDatabaseError("AtualizarRD: table and column must be plain names");
  if (!NumeroInteiro(Veiculo, veiculo) || !NumeroInteiro(Operacao, operacao) || !NumeroInteiro(McrFuncao, funcao))
    throw EDatabaseError("AtualizarRD: vehicle, operation and macro function must be whole numbers");
  try {
    auto& t = Transacao();
    // Only the table and column of a live report-field parameter of the company, present in the database.
    {
      // A well-formed name is not enough: the pair must be configured as a report field for the
      // session's company and exist as a real column. This keeps a caller from reading other
      // tables through the statement below. Both sides are compared in upper case, as the
      // configuration may be written in any case.
      bd::TComando q(
          t,
          "SELECT COUNT(*) FROM OPERACOESMACROS_PARAMETROS P JOIN EMPRESAS_ALIASTABELAS A ON A.CODIGO = P.TABELA "
          "JOIN RDB$RELATION_FIELDS RF ON TRIM(RF.RDB$RELATION_NAME) = UPPER(A.TABELA) AND TRIM(RF.RDB$FIELD_NAME) = "
          "UPPER(P.CAMPOTABELA) WHERE P.CAMPO_RD = 'T' AND COALESCE(P.APAGADO, 'F') = 'F' AND UPPER(A.TABELA) = :T "
          "AND UPPER(P.CAMPOTABELA) = :C AND A.CODIGO_EMPRESA = :E");
      q.SetString("T", tabela);
      q.SetString("C", campo);
      q.SetInt64("E", Empresa());
      q.Executar();
      if (!q.Proximo() || q.Campo(0u).AsInt64() == 0)
        throw EDatabaseError(
            fmt::format("AtualizarRD: {}.{} is not a report field of the company's macros", Tabela, Campo));
    }
    // Only the checked names are placed in the text. The macro record must match the vehicle,
    // operation and record code together, and both the operation and the vehicle must belong to
    // the session's company.
    const std::string sql = fmt::format(
        "SELECT FIRST 1 MF.\"{}\" AS CAMPO FROM \"{}\" MF JOIN MCR_FUNCOES MFU ON MF.CODIGOFUNCAO = MFU.CODIGO "
        "JOIN OPERACOESMACROS_FUNCOES OMF ON MFU.CODIGOMACROFUNCOES = OMF.CODIGO "
        "JOIN OPERACOESMACROS OM ON OMF.CODIGOOPERACOESMACROS = OM.CODIGO "
        "JOIN OPERACOES O ON O.CODIGO = OM.CODIGO_OPERACAO JOIN VEICULOS V ON V.CODIGO = MFU.CODIGOVEICULO "
        "WHERE EXISTS (SELECT 1 FROM OPERACOESMACROS_PARAMETROS OMP WHERE OMP.CODIGOMACROFUNCOES = OMF.CODIGO AND "
        "OMP.CAMPO_RD = 'T') AND MFU.CODIGOVEICULO = :VEICULO AND OM.CODIGO_OPERACAO = :OPERACAO AND MFU.CODIGO = "
        ":MCRFUNCAO AND MFU.DATAHORA > :DATA AND O.CODIGOEMPRESA = :E AND V.CODIGOEMPRESA = :E",
        campo, tabela);
    bd::TComando q(t, sql);
    q.SetInt64("VEICULO", veiculo);
    q.SetInt64("OPERACAO", operacao);
    q.SetInt64("MCRFUNCAO", funcao);
    // The comparison is strict, so a record stamped exactly at midnight of DataIni's day is left
    // out while one a second later is included.
    q.SetDateTime("DATA", std::floor(DataIni));
    q.SetInt64("E", Empresa());
    q.Executar();
    std::string r;
    if (q.Proximo()) r = q.Campo(0u).AsString();
    // FIRST 1 allows one row at most; this runs the cursor to its end before the commit.
    while (q.Proximo()) {
    }
    fConexao.Commit();
    return r;
  } catch (const std::exception& e) {
    fConexao.Falhou(e);
    throw;
  }
}

// Returns the values in time order, oldest first, and an empty vector when nothing matches. A
// table or column that fails the checks raises, and ending the transaction is left to the caller.
std::vector<TServidorRelatorio::TValorParametro> TServidorRelatorio::ValoresParametro(
    const std::string& tabelaConfigurada, const std::string& campoConfigurado, const std::string& tipo,
    int32_t codigoParametro, const std::string& controle, int32_t veiculo, int32_t dispositivo, TDateTime momento,
    bool momentoExato) {
  const std::string tabela = Maiusculas(tabelaConfigurada), campo = Maiusculas(campoConfigurado);
  if (!IdentificadorSimples(tabela) || !TabelaDoBanco(tabela))
    throw EDatabaseError(
        fmt::format("table \"{}\" of parameter {} is not a table of the database", tabelaConfigurada, codigoParametro));
  if (!IdentificadorSimples(campo))
    throw EDatabaseError(
        fmt::format("column \"{}\" of parameter {} is not a plain name", campoConfigurado, codigoParametro));
  // The time condition is one of two fixed texts. The parameter ATE exists only in the exact form,
  // so the binding below must follow the same flag.
  const std::string sql = fmt::format(
      "SELECT MF.\"{}\" AS VALOR_CAMPO, MFU.DATAHORA AS MFU_DATAHORA FROM \"{}\" MF JOIN MCR_FUNCOES MFU ON MF.CODIGOFUNCAO = "
      "MFU.CODIGO JOIN VEICULOS V ON V.CODIGO = MFU.CODIGOVEICULO WHERE MFU.CHAVE_ESTRANGEIRA = :CONTROLE AND "
      "MFU.CODIGOVEICULO = :CODIGOVEICULO AND MFU.CODIGODISPOSITIVO = :CODIGODISPOSITIVO AND {} AND V.CODIGOEMPRESA = "
      ":CODIGOEMPRESA ORDER BY MFU.DATAHORA, MFU.CODIGO",
      campo, tabela, momentoExato ? "MFU.DATAHORA >= :DATAHORA AND MFU.DATAHORA < :ATE" : "MFU.DATAHORA >= :DATAHORA");
  fDM.Log().Adicionar("SELECT = " + sql, false, {}, stDebug);
  bd::TComando q(Transacao(), sql);
  q.SetString("CONTROLE", controle);
  q.SetInteger("CODIGOVEICULO", veiculo);
  q.SetInteger("CODIGODISPOSITIVO", dispositivo);
  if (momentoExato) {
    // The moment taken to the whole second.
    const TDateTime segundo = std::floor(momento * 86400.0 + 1e-6) / 86400.0;
    // The small addition before floor absorbs rounding in the day fraction: 12:00:05 held as
    // 43204.9999995 seconds would otherwise fall back to 43204, but with 0.000001 added it gives
    // 43205.
    q.SetDateTime("DATAHORA", segundo);
    // The range is half-open: for 12:00:05 a row at 12:00:05.900 is included and one at 12:00:06
    // is not.
    q.SetDateTime("ATE", segundo + 1.0 / 86400.0);
  } else {
    q.SetDateTime("DATAHORA", momento);
  }
  q.SetInt64("CODIGOEMPRESA", Empresa());
  q.Executar();
  std::vector<TValorParametro> r;
  while (q.Proximo()) {
    const auto c = q.Campo("VALOR_CAMPO");
    // Only INTEGER is converted here; a DECIMAL keeps the column's own text, without the
    // separators used in the macro listing.
    r.push_back({tipo == "INTEGER" ? std::to_string(c.AsInt64()) : c.AsString(), q.Campo("MFU_DATAHORA").AsDateTime()});
  }
  return r;
}

}  // namespace dbclient
