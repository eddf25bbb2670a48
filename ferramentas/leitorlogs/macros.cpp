#include "ferramentas/leitorlogs/macros.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes_logicas.h"

namespace bd = plataforma::bd;

namespace leitorlogs {

namespace {

std::string Hexa(const std::string& b) {
  static const char* d = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : b) {
    r += d[c >> 4];
    r += d[c & 15];
  }
  return r;
}

// Bytes counted from 1; a byte past the end raises.
struct Leitor {
  const std::string& b;
  int u(size_t i) const {
    if (i < 1 || i > b.size()) throw EListError(fmt::format("byte {} de {}", i, b.size()));
    return static_cast<uint8_t>(b[i - 1]);
  }
  int64_t n(size_t i, int k) const {
    int64_t v = 0;
    for (int j = 0; j < k; ++j) v = v * 256 + u(i + j);
    return v;
  }
  std::string texto(size_t i, int k) const {
    if (k > 0) u(i + k - 1);
    return b.substr(i - 1, static_cast<size_t>(k));
  }
};

std::string Aparar(std::string s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return s.substr(i);
}
std::string TrocarAsterisco(std::string s) {
  for (auto& c : s)
    if (c == '*') c = 'A';
  return s;
}
// Each byte in decimal, two digits at least.
std::string Digitos(const std::string& b) {
  std::string r;
  for (unsigned char c : b) r += fmt::format("{:02}", c);
  return r;
}

}  // namespace

std::vector<std::string> TDecodificadorMacros::QuebrarBaixaMacros(const std::string& b) {
  std::vector<std::string> r;
  if (b == fUltima) {
    Log("Pacote de baixa de macro repetido! = " + Hexa(b));
    return r;
  }
  fUltima = b;
  if (b.size() >= 3 && b[2] == 0) fSobra.clear();
  std::string dados = b.size() > 7 ? b.substr(7) : std::string();
  if (!fSobra.empty()) {
    Log("Adicionando sobra anterior pacote 5B23 = " + Hexa(fSobra));
    dados = fSobra + dados;
    fSobra.clear();
  }
  if (dados.empty()) {
    Log("Pacote de baixa zerado!");
    return r;
  }
  while (!dados.empty()) {
    if (dados.size() < 3) {
      fSobra = dados;
      break;
    }
    const size_t l = static_cast<uint8_t>(dados[2]) + 3;
    if (l > dados.size()) {
      fSobra = dados;
      break;
    }
    r.push_back("[" + dados.substr(0, l));
    dados.erase(0, l);
  }
  return r;
}

std::unique_ptr<TMobile> TDecodificadorMacros::CreatePacoteMacro(const std::string& serial, const std::string& b) {
  std::string passo = "Cabecalho";
  try {
    Leitor r{b};
    auto m = std::make_unique<TMobile>();
    m->Pacote = b;
    m->NumeroSerieAVL = serial;
    m->CabecalhoPacote = r.u(2);
    m->IDPacote = r.u(5);
    m->Latitude = CoordenadaAVL(r.n(6, 4));
    m->Longitude = CoordenadaAVL(r.n(10, 4));
    m->Hodometro = r.n(14, 4);
    m->Horimetro = r.n(18, 4) * 60;
    const bool consumo = r.u(22) & 0x80;
    const int dia = r.u(22) & 0x7F, mes = r.u(23), ano = r.u(24), hora = r.u(25), minuto = r.u(26), segundo = r.u(27);
    size_t p = 28;
    passo = "NumeroSerieMobile";
    const int n = r.u(p);
    m->NumeroSerieMobile = r.texto(p + 1, n);
    p += 1 + n;
    passo = "VersaoArvore";
    m->VersaoArvore = std::to_string(r.n(p, 4));
    p += 4;
    m->CRC = r.n(p, 4);
    p += 4;
    passo = "CodigoCliente";
    int k = r.u(p);
    m->CodigoCliente = r.texto(p + 1, k);
    p += 1 + k;
    passo = "Sessao";
    k = r.u(p);
    m->Sessao = Aparar(TrocarAsterisco(r.texto(p + 1, k)));
    p += 1 + k;
    if (consumo) {
      m->Consumo_Absoluto = static_cast<int>(r.n(p, 4));
      p += 4;
    }
    passo = "IDFuncao";
    k = r.u(p);
    m->IDFuncao = Digitos(r.texto(p + 1, k));
    p += 1 + k;
    passo = "Campos";
    const int campos = static_cast<int>(r.n(p, 2));
    p += 2;
    for (int i = 0; i < campos; ++i) {
      TMobileCampos c;
      k = r.u(p);
      c.IdCampo = Digitos(r.texto(p + 1, k));
      p += 1 + k;
      k = r.u(p);
      c.ValorCampo = TrocarAsterisco(r.texto(p + 1, k));
      p += 1 + k;
      k = r.u(p);
      c.IdValorValido = Digitos(r.texto(p + 1, k));
      p += 1 + k;
      c.Status = r.u(p);
      p += 1;
      m->ListaCampos.push_back(std::move(c));
    }
    // The time: the unit's clock in GMT, local by the area rule.
    const std::string textoData =
        fmt::format("EncodeDate(Ano[{}], Mes[{}], Dia[{}]) + EncodeTime(Hora[{}], Minuto[{}], Segundo[{}], 0)", ano,
                    mes, dia, hora, minuto, segundo);
    if (ano == 0) {
      m->DataHora = fCtx.AgoraServidor();
    } else {
      if (!DataHoraAVL(hora, minuto, segundo, dia, mes, ano, m->DataHoraGMT)) {
        Log(
            fmt::format("TThreadLeitorLogs.CreatePacoteMacro.ProcessarCabecalhoMacros[{}].Erro conversão DataHoraGMT "
                        "- usada data do servidor - {}",
                        serial, textoData));
        m->DataHoraGMT = fCtx.AgoraServidor() + 3.0 / 24;
      }
      // A zone that cannot be looked up costs the macro its local time, not the macro.
      try {
        const int fuso = fCtx.RetornaFusoServidor
                             ? fCtx.RetornaFusoServidor(serial, m->Latitude, m->Longitude, m->DataHoraGMT, 1)
                             : 0;
        m->DataHora = m->DataHoraGMT + fuso / 24.0;
      } catch (const std::exception&) {
        Log(
            fmt::format("TThreadLeitorLogs.CreatePacoteMacro.ProcessarCabecalhoMacros[{}].Erro conversão DataHora - "
                        "usada data do servidor - {}",
                        serial, textoData));
        m->DataHora = fCtx.AgoraServidor();
      }
    }
    return m;
  } catch (const std::exception& e) {
    Log(fmt::format("CreatePacoteMacro [NumeroSerie = {}] - {}: {}", serial, passo, e.what()));
    return nullptr;
  }
}

std::vector<std::unique_ptr<TMobile>> TDecodificadorMacros::IdentificarPacoteMacros(const std::string& serial,
                                                                                    const std::string& b) {
  std::vector<std::unique_ptr<TMobile>> r;
  if (b.size() >= 2 && b[0] == '[' && b[1] == 0x21) {
    Log("Quebra direta de 5B21 = " + Hexa(b));
    if (auto m = CreatePacoteMacro(serial, b)) r.push_back(std::move(m));
  } else if (b.size() >= 2 && b[0] == '[' && b[1] == 0x23) {
    Log("QuebrarBaixaMacros = " + Hexa(b));
    auto pacotes = QuebrarBaixaMacros(b);
    if (!pacotes.empty()) Log(fmt::format("Lista de 5B23 pendentes = {}", pacotes.size()));
    for (auto& p : pacotes) {
      Log("Loop de lista de 5B23 - Quebra de 5B21 = " + Hexa(p));
      if (auto m = CreatePacoteMacro(serial, p)) r.push_back(std::move(m));
    }
    if (!fSobra.empty()) Log("Houve sobra no pacote 5B23 = " + Hexa(fSobra));
  }
  return r;
}

// ---------------------------------------------------------------------------------------------

TReconstrucaoMacros::TReconstrucaoMacros(bd::TBancoDados& banco, TOpcoesReprocessamento opcoes,
                                         std::function<void(const std::string&)> log, std::atomic<bool>& cancelar,
                                         std::function<double()> agora)
    : fBanco(banco),
      fOpcoes(std::move(opcoes)),
      fLog(std::move(log)),
      fCancelar(cancelar),
      fAgora(agora ? std::move(agora) : std::function<double()>([] { return plataforma::Agora(); })) {}

std::optional<std::filesystem::path> TReconstrucaoMacros::Processar(
    const TVeiculo& v, TListaMacros& macros, int& processados,
    const std::function<int64_t(int64_t)>& calcularHodometro) {
  // Stored macros of the registration in the window: those found in the logs are dropped.
  try {
    bd::TTransacao t(fBanco, {.SomenteLeitura = true});
    bd::TComando q(t,
                   "SELECT ID_PACOTE, DATAHORA, VERSAO_ARVORE AS VERSAO, CRC FROM TABELAS_REPOSITORIO WHERE "
                   "CODIGOVEICULO = :V AND CODIGODISPOSITIVO = :D AND DATAHORA BETWEEN :I AND :F");
    q.SetInteger("V", v.CodigoVeiculo);
    q.SetInteger("D", v.CodigoDispositivo);
    q.SetDateTime("I", fOpcoes.DataInicio);
    q.SetDateTime("F", fOpcoes.DataFim);
    q.Executar();
    int guardados = 0;
    while (q.Proximo()) {
      ++guardados;
      const int idPacote = q.Campo("ID_PACOTE").AsInteger();
      const int64_t segundo = std::llround(q.Campo("DATAHORA").AsDateTime() * 86400.0);
      const std::string versao = q.Campo("VERSAO").AsString();
      const int64_t crc = q.Campo("CRC").AsInt64();
      for (auto it = macros.begin(); it != macros.end(); ++it) {
        const TMobile& m = *it->second;
        if (m.NumeroSerieAVL == v.NumeroSerie && std::llround(m.DataHora * 86400.0) == segundo && m.CRC == crc &&
            m.VersaoArvore == versao && (idPacote == 0 || idPacote == m.IDPacote)) {
          Log("Apontamento de macro já inserido [" + plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", m.DataHora) +
              "]");
          macros.erase(it);
          break;
        }
      }
    }
    t.Commit();
    Log(fmt::format("Dispositivo [{}] - Macros em banco [{}]", v.NumeroSerie, guardados));
  } catch (const std::exception& e) {
    Log(fmt::format("CarregarMacrosDoBanco [NumeroSerie = {}][CodigoVeiculo = {}][CodigoDispositivo = {}]: {}",
                    v.NumeroSerie, v.CodigoVeiculo, v.CodigoDispositivo, e.what()));
  }
  Log(fmt::format("Total de pocotes de macro ainda não inseridos [{}]", macros.size()));
  TListaComandos lista;
  if (macros.empty()) Log("Lista de macros vazia!");
  std::vector<std::string> colunas = {
      "CODIGO",           "CODIGOVEICULO", "CODIGODISPOSITIVO", "CODIGODISPOSITIVO_MOBILE",
      "CODIGO_CABECALHO", "DATAHORA",      "DATAHORA_GMT",      "LATITUDE",
      "LONGITUDE",        "HODOMETRO"};
  if (fOpcoes.HodometroMetros) colunas.push_back("HODOMETRO_SOBRA");
  for (auto c : {"HORIMETRO", "ID_FUNCAO", "CODIGO_MACROS_ARVORE", "ORIGEM", "ID_PACOTE", "VERSAO_ARVORE", "CRC",
                 "SENHA", "SESSAO", "CODIGO_CLIENTE", "SEQUENCIAL", "CONSUMO_ABSOLUTO"})
    colunas.push_back(c);
  double ultimaInsercao = -1;
  const TMobile* ultima = nullptr;
  for (auto& [k, mp] : macros) {
    if (fCancelar) break;
    const TMobile& m = *mp;
    ultima = &m;
    TListaComandos daMacro;
    try {
      bd::TTransacao t(fBanco);
      auto buscar = [&](const char* tipo, const std::string& posicao, const std::string* valor) -> int64_t {
        bd::TComando q(t, std::string("SELECT FIRST 1 A.CODIGO FROM MACROS_ARVORE A JOIN MACROS M ON M.CODIGO = "
                                      "A.CODIGO_MACRO WHERE A.TIPO = '") +
                              tipo + "' AND A.APAGADO = 'F' AND A.POSICAO = :P AND M.VERSAO = :V AND M.CRC = :C" +
                              (valor ? " AND A.VALOR = :VALOR" : ""));
        q.SetString("P", Aparar(posicao));
        q.SetString("V", m.VersaoArvore);
        q.SetInt64("C", m.CRC);
        if (valor) q.SetString("VALOR", *valor);
        q.Executar();
        if (!q.Proximo()) return -1;
        const int64_t c = q.Campo(0u).AsInt64();
        q.Fechar();
        return c;
      };
      const int64_t funcao = buscar("F", m.IDFuncao, nullptr);
      if (funcao == -1) {
        Log(fmt::format(
            "Falha ao verificar função - CodigoDispositivo [{}] > IDPacote [{:03}] DataHora [{}] - "
            "VersaoArvore [{}] IDFuncao [{}] CRC [{}]",
            v.CodigoDispositivo, m.IDPacote, plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", m.DataHora),
            m.VersaoArvore, m.IDFuncao, m.CRC));
        continue;
      }
      const int64_t codigo = fBanco.ProximoValorGerador(t, "GEN_TABELAS_REPOSITORIO");
      auto c = TComandoSQL::Upsert("TABELAS_REPOSITORIO", colunas, "MATCHING (CODIGOVEICULO, DATAHORA)");
      c.Set("CODIGO", codigo);
      c.Set("CODIGOVEICULO", int64_t{v.CodigoVeiculo});
      c.Set("CODIGODISPOSITIVO", int64_t{v.CodigoDispositivo});
      c.Set("CODIGODISPOSITIVO_MOBILE", int64_t{0});
      c.Set("CODIGO_CABECALHO", int64_t{m.CabecalhoPacote});
      c.Set("DATAHORA", TDataHoraSQL{m.DataHora});
      if (m.DataHoraGMT != 0) c.Set("DATAHORA_GMT", TDataHoraSQL{m.DataHoraGMT});
      c.Set("LATITUDE", int64_t{m.Latitude});
      c.Set("LONGITUDE", int64_t{m.Longitude});
      c.Set("HORIMETRO", m.Horimetro);
      c.Set("ID_FUNCAO", m.IDFuncao);
      c.Set("CODIGO_MACROS_ARVORE", funcao);
      c.Set("ORIGEM", std::string("E"));
      c.Set("ID_PACOTE", int64_t{m.IDPacote});
      c.Set("VERSAO_ARVORE", m.VersaoArvore);
      c.Set("CRC", m.CRC);
      c.Set("SENHA", std::string());
      c.Set("SESSAO", m.Sessao);
      c.Set("CODIGO_CLIENTE", m.CodigoCliente);
      c.Set("SEQUENCIAL", int64_t{300});
      c.Set("CONSUMO_ABSOLUTO", int64_t{m.Consumo_Absoluto});
      if (fOpcoes.HodometroMetros) {
        const int64_t metros = calcularHodometro ? calcularHodometro(m.Hodometro) : m.Hodometro;
        c.Set("HODOMETRO", metros / 1000);
        c.Set("HODOMETRO_SOBRA", metros % 1000);
      } else {
        c.Set("HODOMETRO", m.Hodometro);
      }
      daMacro.Gerar(c);
      for (auto& f : m.ListaCampos) {
        auto d = TComandoSQL::Upsert("TABELAS_REPOSITORIO_CAMPOS",
                                     {"CODIGO_TABELAS_REPOSITORIO", "CODIGO_MACROS_ARVORE", "CODIGO_MACROS_VALORVALIDO",
                                      "VALOR_STRING", "VALOR_INTEIRO", "VALOR_FLOAT", "STATUS"},
                                     "MATCHING (%s)");
        d.Set("CODIGO_TABELAS_REPOSITORIO", codigo);
        d.Set("STATUS", std::to_string(f.Status));
        bd::TComando q(t,
                       "SELECT FIRST 1 A.CODIGO, UPPER(T.DESCRICAO) FROM MACROS_ARVORE A JOIN MACROS M ON M.CODIGO "
                       "= A.CODIGO_MACRO LEFT JOIN TAB_VERT_CAMPOS C ON C.CODIGO = A.CAMPO_TABELA LEFT JOIN "
                       "TAB_VERT_CAMPOS_TIPOS T ON T.CODIGO = C.CODIGO_CAMPO_TIPO WHERE A.TIPO = 'C' AND A.APAGADO "
                       "= 'F' AND A.POSICAO = :P AND M.VERSAO = :V AND M.CRC = :C");
        q.SetString("P", f.IdCampo);
        q.SetString("V", m.VersaoArvore);
        q.SetInt64("C", m.CRC);
        q.Executar();
        if (q.Proximo()) {
          d.Set("CODIGO_MACROS_ARVORE", q.Campo(0u).AsInt64());
          const std::string tipo = q.Campo(1u).AsString();
          q.Fechar();
          if (tipo == "STRING") {
            d.Set("VALOR_STRING", f.ValorCampo);
          } else if (tipo == "INTEGER") {
            size_t fim = 0;
            const long long n = std::stoll(f.ValorCampo, &fim);
            if (fim != f.ValorCampo.size()) throw EArgumentException("'" + f.ValorCampo + "' não é inteiro");
            d.Set("VALOR_INTEIRO", int64_t{n});
          } else if (tipo == "DECIMAL") {
            size_t fim = 0;
            const double x = std::stod(f.ValorCampo, &fim);
            if (fim != f.ValorCampo.size()) throw EArgumentException("'" + f.ValorCampo + "' não é número");
            d.Set("VALOR_FLOAT", x);
          }
        }
        const int64_t valido = buscar("V", f.IdValorValido, &f.ValorCampo);
        if (valido != -1) d.Set("CODIGO_MACROS_VALORVALIDO", valido);
        daMacro.Gerar(d);
      }
      t.Commit();
      for (auto& e : daMacro.Entradas()) {
        if (e.Comando) lista.Gerar(*e.Comando);
      }
      ultimaInsercao = m.DataHora;
      ++processados;
    } catch (const std::exception& e) {
      Log(
          fmt::format("InserirMacrosNoBanco [NumeroSerie = {} CodigoVeiculo = {} CodigoDispositivo = {}\rPacote = {}]: "
                      "{}",
                      v.NumeroSerie, v.CodigoVeiculo, v.CodigoDispositivo, Hexa(m.Pacote), e.what()));
    }
  }
  // The device's last real-time packet mark, when the rebuilt macros are newer than it.
  try {
    double marca = -1;
    {
      bd::TTransacao t(fBanco, {.SomenteLeitura = true});
      bd::TComando q(t, "SELECT DATAHORA_ULTIMO_PACOTE_TR FROM DISPOSITIVOS_INFO_MACROS WHERE CODIGODISPOSITIVO = :D");
      q.SetInteger("D", v.CodigoDispositivo);
      q.Executar();
      if (q.Proximo()) {
        if (!q.Campo(0u).IsNull()) marca = q.Campo(0u).AsDateTime();
        q.Fechar();
      }
      t.Commit();
    }
    if (ultimaInsercao > -1 && marca > -1 && ultimaInsercao > marca && ultima) {
      Log("Validação último pacote(Macro)!");
      auto c = TComandoSQL::Upsert("DISPOSITIVOS_INFO_MACROS",
                                   {"CODIGODISPOSITIVO", "DATAHORA_ULTIMO_PACOTE_TR", "ULTIMO_PACOTE_TR",
                                    "SEQUENCIAL_MACRO", "SESSAO_MACRO", "VERSAO_ARVORE", "CRC"},
                                   "MATCHING (CODIGODISPOSITIVO)");
      c.Set("CODIGODISPOSITIVO", int64_t{v.CodigoDispositivo});
      c.Set("DATAHORA_ULTIMO_PACOTE_TR", TDataHoraSQL{ultimaInsercao});
      c.Set("ULTIMO_PACOTE_TR", int64_t{800});
      c.Set("SEQUENCIAL_MACRO", int64_t{90});
      // The column is a number: a session that is not one is left empty rather than failing the file.
      if (!ultima->Sessao.empty() && ultima->Sessao.find_first_not_of("0123456789") == std::string::npos &&
          ultima->Sessao.size() < 10)
        c.Set("SESSAO_MACRO", int64_t{std::stoll(ultima->Sessao)});
      c.Set("VERSAO_ARVORE", ultima->VersaoArvore);
      c.Set("CRC", ultima->CRC);
      lista.Gerar(c);
    } else if (ultimaInsercao > -1 && marca > -1) {
      Log(fmt::format("[{}] Registros inseridos [{}] anteriores ao último pocote TR [{}]!", v.NumeroSerie,
                      plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", ultimaInsercao),
                      plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", marca)));
    } else {
      Log("Dispositivo não encontrado para a atualização ou não houve inserção! [" + v.NumeroSerie + "]");
    }
  } catch (const std::exception& e) {
    Log(fmt::format("Atualizando a data do último pacote TR [{}]: {}", v.NumeroSerie, e.what()));
  }
  if (!lista.Vazia()) lista.Comentario("-- FIM--");
  std::optional<std::filesystem::path> arquivo;
  try {
    arquivo = GravarArquivoComandos(lista, fOpcoes.CaminhoLogs, "ComandosMacros", v.NumeroSerie, fAgora());
    if (arquivo) Log("Gerando arquivo de comandos: " + arquivo->string());
    if (arquivo && fOpcoes.ExecutarScript) {
      bd::TTransacao t(fBanco);
      const uint64_t n = SalvarEmBanco(lista, t);
      Log(fmt::format("Atualizados/Inseridos {} registros do arquivo \"{}\"", n, arquivo->string()));
    }
  } catch (const std::exception& e) {
    Log(fmt::format("Tentar SalvarEmBanco o arquivo \"{}\" com {} linhas: {}", arquivo ? arquivo->string() : "",
                    lista.Entradas().size(), e.what()));
  }
  return arquivo;
}

}  // namespace leitorlogs
