#include "servidores/dbdispositivos/uArmazenarCamposMacro.h"

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"

namespace dbd {

using DBDispositivos_Intf::ListaCampos;
using DBDispositivos_Intf::ListaSTR_BD;
using plataforma::bd::TComando;

namespace {

std::string Aparado(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return std::string(s.substr(a, b - a));
}

std::string Maiusculas(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A name as a quoted SQL identifier.
std::string Citado(const std::string& nome) {
  std::string r = "\"";
  for (char c : nome) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

std::string Texto(const TComando& q, unsigned i) { return q.Campo(i).IsNull() ? std::string() : q.Campo(i).AsString(); }

const char* const kSetor = "CD SETOR";
const char* const kRegional = "CD REGIONAL";
const char* const kResiduo = "CD RESIDUO";
const char* const kServico = "CD SERVICO";
const char* const kCentro = "CD CENTRO RESUL";
const char* const kUT = "CD UT";

}  // namespace

std::string TextoValorParametro(const std::string& tipo, const std::string& valor) {
  if (tipo == "INTEGER" || tipo == "DECIMAL") return valor;
  if (tipo == "VARCHAR") {
    std::string r = "'";
    for (char c : valor) {
      if (c == '\'') r += '\'';
      r += c;
    }
    return r + "'";
  }
  return {};
}

void TArmazenarCamposMacro::Log(const std::string& texto, TLogLevel nivel) { log_.Adicionar(texto, false, {}, nivel); }

void TArmazenarCamposMacro::NovaBaixa() {
  for (const char* c : {kSetor, kRegional, kServico, kCentro, kUT}) capturas_.erase(c);
}

void TArmazenarCamposMacro::NovoCiclo() { capturas_.clear(); }

void TArmazenarCamposMacro::Capturar(const std::string& descricao, const std::string& valor, bool somenteSetor) {
  const std::string d = Aparado(descricao);
  if (somenteSetor) {
    if (d == kSetor) capturas_[d] = valor;
    return;
  }
  for (const char* c : {kRegional, kResiduo, kSetor, kServico, kCentro, kUT})
    if (d == c) capturas_[d] = valor;
}

std::optional<std::string> TArmazenarCamposMacro::NomeTabelaEsquema(plataforma::bd::TTransacao& t,
                                                                    const std::string& tabela) {
  const std::string chave = Maiusculas(Aparado(tabela));
  if (chave.empty()) return std::nullopt;
  if (auto it = tabelasEsquema_.find(chave); it != tabelasEsquema_.end()) return it->second;
  TComando q(t,
             "SELECT TRIM(R.RDB$RELATION_NAME) FROM RDB$RELATIONS R WHERE UPPER(TRIM(R.RDB$RELATION_NAME)) = :NOME AND "
             "COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL");
  q.SetString("NOME", chave);
  q.Executar();
  if (!q.Proximo()) return std::nullopt;
  const std::string nome = q.Campo(0u).AsString();
  q.Fechar();
  auto& colunas = colunasEsquema_[nome];
  TComando c(t, "SELECT TRIM(F.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS F WHERE F.RDB$RELATION_NAME = :TABELA");
  c.SetString("TABELA", nome);
  c.Executar();
  while (c.Proximo()) {
    const std::string col = c.Campo(0u).AsString();
    colunas[Maiusculas(col)] = col;
  }
  tabelasEsquema_[chave] = nome;
  return nome;
}

std::optional<std::string> TArmazenarCamposMacro::NomeColunaEsquema(plataforma::bd::TTransacao& t,
                                                                    const std::string& tabela,
                                                                    const std::string& coluna) {
  const auto nome = NomeTabelaEsquema(t, tabela);
  if (!nome) return std::nullopt;
  const auto& colunas = colunasEsquema_[*nome];
  const auto it = colunas.find(Maiusculas(Aparado(coluna)));
  if (it == colunas.end()) return std::nullopt;
  return it->second;
}

std::vector<TArmazenarCamposMacro::TParametro> TArmazenarCamposMacro::Parametros(plataforma::bd::TTransacao& t,
                                                                                 const TMacroArmazenar& m,
                                                                                 std::optional<int32_t> valorValido) {
  TComando q(t,
             std::string("SELECT MP.CODIGO, EA.TABELA, MP.CAMPOTABELA, MP.CAMPO_CHAVE, MP.TIPO, MP.CHAVE_ESTRANGEIRA, "
                         "O.ENVIAR_ESTATISTICODATASUL, E.APELIDO, MP.DESCRICAO FROM OPERACOESMACROS_PARAMETROS MP LEFT "
                         "JOIN EMPRESAS_ALIASTABELAS EA ON EA.CODIGO = MP.TABELA LEFT JOIN OPERACOESMACROS OM ON "
                         "OM.CODIGO = MP.CODIGOMACRO LEFT JOIN OPERACOES O ON O.CODIGO = OM.CODIGO_OPERACAO LEFT JOIN "
                         "EMPRESAS E ON E.CODIGO = O.CODIGOEMPRESA WHERE MP.CODIGOMACRO = :MACRO AND "
                         "MP.CODIGOMACROFUNCOES = :FUNCAO AND MP.APAGADO = 'F' AND ") +
                 (valorValido ? "MP.CODIGOVALORVALIDO = :VALIDO" : "MP.CODIGOVALORVALIDO IS NULL") +
                 " ORDER BY MP.POSICAO, MP.CODIGO");
  q.SetInteger("MACRO", m.CodigoMacro);
  q.SetInteger("FUNCAO", m.CodigoFuncao);
  if (valorValido) q.SetInteger("VALIDO", *valorValido);
  q.Executar();
  std::vector<TParametro> r;
  while (q.Proximo()) {
    TParametro p;
    p.Codigo = q.Campo(0u).AsInteger();
    p.Tabela = Texto(q, 1);
    p.Campo = Texto(q, 2);
    p.Chave = Aparado(Texto(q, 3)) == "T";
    p.Tipo = Maiusculas(Aparado(Texto(q, 4)));
    p.ChaveEstrangeira = Aparado(Texto(q, 5));
    p.EnviarDatasul = Aparado(Texto(q, 6));
    p.Apelido = Aparado(Texto(q, 7));
    p.Descricao = Texto(q, 8);
    r.push_back(std::move(p));
  }
  return r;
}

namespace {
// The field at `posicao`, or the error that ends the cycle.
const DBDispositivos_Intf::TMacros_Campos& CampoEm(const ListaCampos& campos, size_t posicao) {
  if (posicao >= static_cast<size_t>(campos.GetCount()) || !campos[static_cast<int32_t>(posicao)])
    throw EConvertError(fmt::format("Array index out of bounds ({}).", posicao));
  return *campos[static_cast<int32_t>(posicao)];
}
}  // namespace

void TArmazenarCamposMacro::Armazenar(plataforma::bd::TTransacao& t, const TMacroArmazenar& m,
                                      TipoGeoReferenciamento_Intf::ListaNotificacaoColetor& eventos,
                                      const std::function<void()>& aoCampo) {
  const auto& macro = *m.Macro;
  const auto& campos = macro.GetLista_Campos();
  auto params = Parametros(t, m, std::nullopt);
  for (size_t i = 0; i < static_cast<size_t>(campos.GetCount()); ++i) {
    if (i >= params.size()) {
      Log(fmt::format("Campo {} sem parâmetro na função {}: não armazenado", i, m.CodigoFuncao), stWarning);
      continue;
    }
    if (params[i].Inserido) {
      Log(fmt::format("Já inserido campo para {}", params[i].Campo));
      continue;
    }
    TGrupoCampos g;
    AgruparGrupo(t, m, params, i, campos, false, g);
    TipoGeoReferenciamento_Intf::TNotificacaoColetor evento;
    evento.CodigoVeiculo = m.CodigoVeiculo;
    evento.CodigoDispositivo = m.CodigoDispositivo;
    evento.DataHora = macro.Data_Hora;
    evento.Latitude = macro.Latitude;
    evento.Longitude = macro.Longitude;
    evento.CodigoFuncao = m.CodigoFuncao;
    if (InserirGrupo(t, m, evento, campos, g)) eventos.Add().Assign(evento);
    VerificarSetoresClientes(t, m);
    if (aoCampo) aoCampo();
  }
}

void TArmazenarCamposMacro::AgruparGrupo(plataforma::bd::TTransacao& t, const TMacroArmazenar& m,
                                         std::vector<TParametro>& params, size_t i, const ListaCampos& campos,
                                         bool subGrupo, TGrupoCampos& g) {
  g.Tabela = params[i].Tabela;
  g.Apelido = params[i].Apelido;
  for (size_t j = i; j < params.size(); ++j) {
    auto& p = params[j];
    if (p.Inserido || (j != i && p.Tabela != g.Tabela)) continue;
    const std::string& valor = CampoEm(campos, j).Valor;
    auto& c = g.Colunas.Add();
    c.CodigoCampo = p.Codigo;
    c.Posicao = static_cast<int32_t>(j);
    c.StringField = p.Campo;
    c.StringValue = TextoValorParametro(p.Tipo, valor);
    c.CampoChave = p.Chave;
    g.Tipos.push_back(p.Tipo);
    g.Valores.push_back(valor);
    if (p.EnviarDatasul == "T" && !p.ChaveEstrangeira.empty()) {
      TComando e(t,
                 "INSERT INTO EXPORTA_MACROS_DATASUL (CODIGOFUNCAO, CHAVE_ESTRANGEIRA, VALOR) VALUES (:F, :CHAVE, "
                 ":VALOR)");
      e.SetInt64("F", m.CodigoMcrFuncoes);
      e.SetString("CHAVE", p.ChaveEstrangeira);
      e.SetString("VALOR", c.StringValue);
      e.Executar();
    }
    if (!subGrupo)
      Capturar(p.Descricao, valor, false);
    else if (j == i)
      Capturar(p.Descricao, valor, true);
    p.Inserido = true;
  }
}

bool TArmazenarCamposMacro::InserirGrupo(plataforma::bd::TTransacao& t, const TMacroArmazenar& m,
                                         TipoGeoReferenciamento_Intf::TNotificacaoColetor& evento,
                                         const ListaCampos& campos, const TGrupoCampos& g) {
  std::string passo = "Verificar tabela";
  try {
    const auto tabela = NomeTabelaEsquema(t, g.Tabela);
    if (!tabela) throw EConvertError(fmt::format("Tabela [{}] não existe no banco: linha recusada", g.Tabela));
    passo = "Verificar colunas";
    std::string colunas, valores;
    for (int32_t k = 0; k < g.Colunas.GetCount(); ++k) {
      const auto nome = NomeColunaEsquema(t, *tabela, g.Colunas[k]->StringField);
      if (!nome)
        throw EConvertError(
            fmt::format("Coluna [{}] não existe na tabela [{}]: linha recusada", g.Colunas[k]->StringField, *tabela));
      colunas += Citado(*nome) + ", ";
      valores += fmt::format(":V{}, ", k);
    }
    const auto funcao = NomeColunaEsquema(t, *tabela, "CODIGOFUNCAO");
    if (!funcao) throw EConvertError(fmt::format("Tabela [{}] sem a coluna CODIGOFUNCAO: linha recusada", *tabela));
    passo = "Inserir " + *tabela;
    TComando q(t, fmt::format("INSERT INTO {} ({}{}) VALUES ({}:CODIGOFUNCAO)", Citado(*tabela), colunas,
                              Citado(*funcao), valores));
    for (int32_t k = 0; k < g.Colunas.GetCount(); ++k) {
      const std::string nome = fmt::format("V{}", k);
      const std::string& tipo = g.Tipos[static_cast<size_t>(k)];
      if (tipo == "INTEGER" || tipo == "DECIMAL" || tipo == "VARCHAR") {
        q.SetString(nome, g.Valores[static_cast<size_t>(k)]);
      } else {
        Log(fmt::format("InserirCampos: parâmetro {} do tipo [{}] sem tratamento: coluna {} gravada nula",
                        g.Colunas[k]->CodigoCampo, tipo, g.Colunas[k]->StringField),
            stWarning);
        q.SetNull(nome);
      }
    }
    q.SetInt64("CODIGOFUNCAO", m.CodigoMcrFuncoes);
    q.Executar();
  } catch (const std::exception& e) {
    log_.AdicionarErroCritico(&e, "InserirCampos." + passo, false);
    return false;
  }
  for (int32_t k = 0; k < g.Colunas.GetCount(); ++k) {
    const auto& c = *g.Colunas[k];
    if (c.CampoChave && g.Apelido != "TRESK" && g.Apelido != "VENDREL") {
      const std::string& valor = g.Valores[static_cast<size_t>(k)];
      Log("Iniciar Setor (Campo Chave)=" + valor);
      try {
        IniciarSetor(t, m, valor, std::nullopt, std::nullopt, true);
      } catch (const std::exception& e) {
        log_.AdicionarErroCritico(&e, "TProcessarMacrosInserirBaixa.IniciarSetor", false);
      }
    }
    evento.CodigoCampo = c.CodigoCampo;
    evento.CodigoValorValido = 0;
    evento.Valor = c.StringValue;
    try {
      ProcurarValorValido(t, m, evento, c.CodigoCampo, CampoEm(campos, static_cast<size_t>(c.Posicao)));
    } catch (const std::exception& e) {
      log_.AdicionarErroCritico(&e, "ProcurarValorValido.Procurar", false);
    }
  }
  return true;
}

void TArmazenarCamposMacro::ProcurarValorValido(plataforma::bd::TTransacao& t, const TMacroArmazenar& m,
                                                TipoGeoReferenciamento_Intf::TNotificacaoColetor& evento,
                                                int32_t codigoParametro,
                                                const DBDispositivos_Intf::TMacros_Campos& campo) {
  int32_t valido = 0;
  {
    TComando q(t,
               "SELECT FIRST 1 CODIGO FROM OPERACOESMACROS_VLRVALIDO WHERE APAGADO = 'F' AND CODIGOMACRO = :MACRO AND "
               "CODIGOMACROSPARAMETROS = :PARAMETRO AND VALOR = :VALOR ORDER BY CODIGO");
    q.SetInteger("MACRO", m.CodigoMacro);
    q.SetInteger("PARAMETRO", codigoParametro);
    q.SetString("VALOR", campo.Valor);
    q.Executar();
    if (!q.Proximo()) return;
    valido = q.Campo(0u).AsInteger();
  }
  evento.CodigoValorValido = valido;
  auto sub = Parametros(t, m, valido);
  const auto& subCampos = campo.GetLista_Campos();
  for (size_t k = 0; k < static_cast<size_t>(subCampos.GetCount()) && k < sub.size(); ++k) {
    if (sub[k].Inserido) continue;
    TGrupoCampos g;
    AgruparGrupo(t, m, sub, k, subCampos, true, g);
    evento.CodigoCampo = 0;
    evento.CodigoValorValido = 0;
    evento.Valor = "0";
    InserirGrupo(t, m, evento, subCampos, g);
  }
  TComando s(t,
             "SELECT CODIGOMACROS_SCRIPTS, CODIGO_STATUS FROM OPERACOESMACROS_SCRIPS WHERE CODIGOMACRO = :MACRO AND "
             "CODIGOMACROS_VALORVALIDO = :VALIDO ORDER BY CODIGO");
  s.SetInteger("MACRO", m.CodigoMacro);
  s.SetInteger("VALIDO", valido);
  s.Executar();
  if (!s.Proximo()) return;
  const int32_t script = s.Campo(0u).AsInteger(), status = s.Campo(1u).AsInteger();
  s.Fechar();
  if ((script == 2 || script == 3) && InformarSetor)
    InformarSetor(m.CodigoVeiculo, m.CodigoDispositivo, status, m.Macro->Latitude, m.Macro->Longitude,
                  m.Macro->Data_Hora, m.Macro->Data_Hora, m.NumeroSerie, Aparado(m.Macro->PK), m.IdentificadorVeiculo,
                  "", "");
}

void TArmazenarCamposMacro::IniciarSetor(plataforma::bd::TTransacao& t, const TMacroArmazenar& m,
                                         const std::string& controle, const std::optional<std::string>& setor,
                                         const std::optional<std::string>& tipo, bool comIdentificador) {
  TComando q(
      t,
      "INSERT INTO SETORES_BUFFER (CODIGO_VEICULO, CODIGODISPOSITIVOAPONTAMENTO, CODIGO_STATUS, CONTROLE, SETOR, "
      "TIPO, IDENTIFICADOR_VEICULO, NUMERO_SERIE, DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE) VALUES (:VEICULO, "
      ":DISPOSITIVO, 2, :CONTROLE, :SETOR, :TIPO, :IDENTIFICADOR, :SERIE, :DATAHORA, :DATAHORA, :LAT, :LON)");
  q.SetInteger("VEICULO", m.CodigoVeiculo);
  q.SetInteger("DISPOSITIVO", m.CodigoDispositivo);
  q.SetString("CONTROLE", Aparado(controle));
  if (setor)
    q.SetString("SETOR", *setor);
  else
    q.SetNull("SETOR");
  if (tipo)
    q.SetString("TIPO", *tipo);
  else
    q.SetNull("TIPO");
  if (comIdentificador)
    q.SetString("IDENTIFICADOR", m.IdentificadorVeiculo);
  else
    q.SetNull("IDENTIFICADOR");
  q.SetString("SERIE", m.NumeroSerie);
  q.SetDateTime("DATAHORA", m.Macro->Data_Hora);
  q.SetInteger("LAT", m.Macro->Latitude);
  q.SetInteger("LON", m.Macro->Longitude);
  q.Executar();
  if (InformarSetor)
    InformarSetor(m.CodigoVeiculo, m.CodigoDispositivo, 2, m.Macro->Latitude, m.Macro->Longitude, m.Macro->Data_Hora,
                  m.Macro->Data_Hora, m.NumeroSerie, controle, comIdentificador ? m.IdentificadorVeiculo : "",
                  setor.value_or(""), tipo.value_or(""));
}

void TArmazenarCamposMacro::VerificarSetoresClientes(plataforma::bd::TTransacao& t, const TMacroArmazenar& m) {
  auto tem = [&](const char* c) { return capturas_.count(c) > 0; };
  const std::string pk = Aparado(m.Macro->PK);
  if (tem(kSetor) && tem(kRegional) && tem(kServico)) {
    Log("IniciarSetorTresk");
    IniciarSetor(t, m, pk, capturas_[kRegional] + capturas_[kSetor], capturas_[kServico], false);
    for (const char* c : {kSetor, kRegional, kServico}) capturas_.erase(c);
  }
  if (tem(kSetor) && tem(kResiduo) && tem(kServico)) {
    Log("IniciarSetorTresk RSSS");
    IniciarSetor(t, m, pk, capturas_[kResiduo] + capturas_[kSetor], capturas_[kServico], false);
    for (const char* c : {kSetor, kRegional, kServico}) capturas_.erase(c);
  }
  if (tem(kCentro) && tem(kSetor) && tem(kUT)) {
    Log("IniciarSetorVendrel");
    IniciarSetor(t, m, pk, capturas_[kUT] + capturas_[kSetor], capturas_[kCentro], false);
    for (const char* c : {kCentro, kSetor, kUT}) capturas_.erase(c);
  }
}

}  // namespace dbd
