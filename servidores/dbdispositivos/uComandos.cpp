#include "servidores/dbdispositivos/uComandos.h"

#include <fmt/format.h>

#include <cmath>

#include "plataforma/base/excecoes.h"
#include "servidores/dbdispositivos/uComandosCG.h"
#include "servidores/dbdispositivos/uComandosMotoristas.h"

namespace dbd {

using DBDispositivos_Intf::TEnvioComandos;
using TipoGeoReferenciamento_Intf::TComandoDispositivo;

std::string DataHoraComando(TDateTime dt) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", dt); }

int64_t LerInteiro(const std::string& texto) {
  size_t i = 0;
  while (i < texto.size() && texto[i] == ' ') ++i;
  size_t f = texto.size();
  while (f > i && texto[f - 1] == ' ') --f;
  const std::string t = texto.substr(i, f - i);
  size_t usados = 0;
  int64_t v = 0;
  try {
    v = std::stoll(t, &usados, 10);
  } catch (const std::exception&) {
    usados = 0;
  }
  if (t.empty() || usados != t.size()) throw EConvertError("'" + texto + "' não é um número inteiro válido");
  return v;
}

std::string JuntarTerminado(const std::vector<std::string>& linhas) {
  std::string r;
  for (const auto& l : linhas) {
    r += l;
    r += '\r';
  }
  return r;
}

std::string JuntarSeparado(const std::vector<std::string>& linhas) {
  std::string r;
  for (size_t i = 0; i < linhas.size(); ++i) {
    if (i) r += '\r';
    r += linhas[i];
  }
  return r;
}

void LinhasParametrosComando(plataforma::bd::TComando& q, std::vector<std::string>& linhas, int& total) {
  // ESCALA, ARREDONDAMENTO, TAMANHOBYTES (integer), TIPO_CAMPO, VALORFIXO of the current row.
  linhas.push_back("ESCALA=" + q.Campo("ESCALA").AsString());
  linhas.push_back("ARREDONDAMENTO=" + q.Campo("ARREDONDAMENTO").AsString());
  linhas.push_back(fmt::format("TAMANHOBYTES={}", q.Campo("TAMANHOBYTES").AsInteger()));
  linhas.push_back("TIPO_CAMPO=" + q.Campo("TIPO_CAMPO").AsString());
  linhas.push_back("VALOR=" + q.Campo("VALORFIXO").AsString());
  ++total;
}

namespace {

TModeloComando Modelo(const char* nome, const char* sufixo, const char* respostaModelo, const char* resposta,
                      bool ignorarNegativo, bool filtrarTipo) {
  TModeloComando m;
  m.Nome = nome;
  m.Sufixo = sufixo;
  m.RespostaModelo = respostaModelo;
  m.RespostaComando = resposta;
  m.IgnorarDispositivoNegativo = ignorarNegativo;
  m.FiltrarTipoDispositivo = filtrarTipo;
  return m;
}

// The start of a macro download: a date before 1 December 2008 (or none) asks from that day; the
// time is written only when it is not midnight.
std::string InicioMacros(TDateTime dt) {
  const TDateTime limite = plataforma::CodificarDataHora(2008, 12, 1);
  if (dt <= limite) return "01/12/2008 00:00:00";
  const auto p = plataforma::Decodificar(dt);
  std::string r = plataforma::FormatarDataHora("dd/mm/yyyy", dt);
  if (p.hora != 0 || p.minuto != 0 || p.segundo != 0) r += " " + plataforma::FormatarDataHora("hh:nn:ss", dt);
  return r;
}

// The macro query: the template of command '297' of the keypad type, whatever the unit's type.
void InserirComandoMacrosConsulta(TConstrucaoComando& c, const TEnvioComandos& p) {
  auto passo = [&](const std::string& t) {
    c.Log().AdicionarFmt("InserirComandoMacrosConsulta [%s].%s", false, stDebug, p.NumeroSerie, t);
  };
  const std::string chave = p.IdentificadorDispositivo + "_MCS|MCS|" + p.IdentificadorTecnologia;
  auto comando = std::make_unique<TComandoDispositivo>();
  if (const auto* modelo = c.BuscarModelo(chave)) {
    passo("Copiar Comando");
    comando->Assign(*modelo);
  } else {
    passo("ParametrosEnvioComandoMacro");
    c.AbrirTransacao();
    c.ContarConsultaModelo();
    auto& q = c.Consulta("MacrosConsulta",
                         "SELECT DC.TIMEOUT_RECONEXAO, DC.IDENTIFICADOR, P.ESCALA, P.ARREDONDAMENTO, P.TAMANHOBYTES, "
                         "P.TIPO_CAMPO, P.VALORFIXO FROM DISPOSITIVOS_COMANDOS DC "
                         "JOIN DISPOSITIVOS_COMANDOS_PARAM P ON P.CODIGODISPOSITIVOCOMANDO = DC.CODIGO AND "
                         "P.APAGADO = 'F' AND P.INATIVO = 'F' "
                         "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = DC.CODIGOTIPODISPOSITIVO "
                         "WHERE DC.APAGADO = 'F' AND TD.IDENTIFICADOR = '10' AND DC.IDENTIFICADOR = '297' "
                         "ORDER BY P.POSICAO");
    q.Executar();
    std::vector<std::string> linhas;
    int total = 0;
    std::string timeOut, identificador;
    bool primeira = true;
    while (q.Proximo()) {
      if (primeira) {
        timeOut = q.Campo(0u).IsNull() ? std::string() : q.Campo(0u).AsString();
        identificador = q.Campo(1u).AsString();
        primeira = false;
      }
      LinhasParametrosComando(q, linhas, total);
    }
    linhas.insert(linhas.begin(), {"TempoTimeout=00:00", fmt::format("TotalParametros={}", total)});
    // No row, or a template without a time-out, is an error of the registry: no default here.
    comando->DataHoraTimeOut = TProcessarEnvioComandos::TextoParaHora(timeOut);
    comando->Parametros = JuntarSeparado(linhas);
    comando->IdentificadorDispositivo = p.IdentificadorDispositivo;
    comando->IdentificadorTecnologia = p.IdentificadorTecnologia;
    comando->IdentificadorComando = identificador;
    comando->Status = "P";
    comando->RespostaComando = "DIN";
    c.GuardarModelo(chave, *comando);
  }
  comando->Descricao = p.Descricao;
  comando->CodigoDispositivo = p.CodigoDispositivo;
  comando->CodigoAVL = p.CodigoDispositivo;
  comando->InformacaoAdicional = p.VersaoFW;
  comando->NumeroSerie = p.NumeroSerie;
  comando->TunelOrigem = p.TunelOrigem;
  passo("Enviar Comando");
  c.Entregar(*comando);
  c.Commitar();
}

// The odometer calibration: the new odometer from the pulses the unit counts, the last odometer
// row of its vehicle and the calibration factor of its configuration group.
void InserirCalibracao(TConstrucaoComando& c, const TEnvioComandos& p) {
  auto passo = [&](const std::string& t) {
    c.Log().AdicionarFmt("InserirCalibracao[%s].%s", false, stDebug, p.NumeroSerie, t);
  };
  c.AbrirTransacao();
  passo("Buscando dados do dispositivo");
  // The factor: the vehicle's own active value of the '$51' rule, else its group's, else the
  // rule's fixed value; -1 when the unit's type has no such rule.
  auto& qd =
      c.Consulta("CalibracaoDispositivo",
                 "SELECT D.CODIGO, COALESCE(H.HODOMETRO, -1) AS HODOMETRO, COALESCE(H.PULSOS_ACUMULADOS, 0) AS PULSOS, "
                 "COALESCE((SELECT FIRST 1 VC.VALOR FROM VEICULOS_CG VC WHERE VC.CODIGO_VEICULO = V.CODIGO AND "
                 "VC.CODIGO_CG_DISPOSITIVO = TC.CODIGO AND VC.ATIVO = 'T'), "
                 "(SELECT FIRST 1 GG.VALOR FROM CG_GERAL_GRUPOS GG WHERE GG.CODIGO_CG_GERAL = V.CODIGO_GRUPO_CG AND "
                 "GG.CODIGO_CG_DISPOSITIVO = TC.CODIGO AND GG.ATIVO = 'T'), TC.VALORFIXO, '-1') AS FATORK "
                 "FROM DISPOSITIVOS D "
                 "JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGODISPOSITIVO = D.CODIGO AND VD.REMOVIDO = 'F' "
                 "JOIN VEICULOS V ON V.CODIGO = VD.CODIGOVEICULO AND V.APAGADO = 'F' "
                 "JOIN CG_GERAL G ON G.CODIGO = V.CODIGO_GRUPO_CG AND G.APAGADO = 'F' "
                 "LEFT JOIN TIPOS_DISPOSITIVOS_CG TC ON TC.CODIGOTIPO_DISPOSITIVO = D.CODIGOTIPODISPOSITIVO AND "
                 "TC.IDENTIFICAO = '$51' "
                 "LEFT JOIN VEICULOS_HODOMETRO H ON H.CODIGO = (SELECT MAX(H2.CODIGO) FROM VEICULOS_HODOMETRO H2 "
                 "WHERE H2.CODIGOVEICULO = V.CODIGO) "
                 "WHERE D.NUMERO_SERIE = :NUMERO_SERIE AND D.APAGADO = 'F'");
  qd.SetString("NUMERO_SERIE", p.NumeroSerie);
  qd.Executar();
  if (!qd.Proximo()) {
    passo("Dispositivo não encontrado!");
    return;
  }
  const int32_t codigoDispositivo = qd.Campo(0u).AsInteger();
  const int64_t hodometro = qd.Campo(1u).AsInt64();
  const int64_t pulsosAcumulados = qd.Campo(2u).AsInt64();
  const std::string textoFator = qd.Campo(3u).AsString();
  qd.Fechar();
  const int64_t fatorK = LerInteiro(textoFator);

  auto& qm = c.Consulta("CalibracaoModelo",
                        "SELECT DC.DESCRICAO, DC.IDENTIFICADOR, DC.TIMEOUT_RECONEXAO, P.ESCALA, P.ARREDONDAMENTO, "
                        "P.TAMANHOBYTES, P.TIPO_CAMPO, P.VALORFIXO FROM DISPOSITIVOS_COMANDOS DC "
                        "JOIN DISPOSITIVOS_COMANDOS_PARAM P ON P.CODIGODISPOSITIVOCOMANDO = DC.CODIGO AND "
                        "P.APAGADO = 'F' AND P.INATIVO = 'F' "
                        "WHERE DC.RESPOSTACOMANDO = 'CAL' AND DC.APAGADO = 'F' AND DC.CODIGOTIPODISPOSITIVO = 1 "
                        "ORDER BY P.POSICAO");
  qm.Executar();
  std::vector<std::string> linhas;
  int total = 0;
  std::string descricao, identificador, timeOut;
  while (qm.Proximo()) {
    if (total == 0) {
      descricao = qm.Campo(0u).AsString();
      identificador = qm.Campo(1u).AsString();
      timeOut = qm.Campo(2u).IsNull() ? std::string() : qm.Campo(2u).AsString();
    }
    LinhasParametrosComando(qm, linhas, total);
  }
  if (total == 0) {
    passo("Comando de calibração não cadastrados!");
    return;
  }
  linhas.insert(linhas.begin(), {"TempoTimeout=00:00", fmt::format("TotalParametros={}", total)});

  const int64_t pulsos = p.UltimoSerial;
  int64_t novo;
  if (fatorK != -1 && hodometro != -1) {
    passo(fmt::format("((((Comando.Pulsos[{}] - PULSOS ACUMULADOS[{}]) * 256) / FATORK[{}]) + HODOMETRO[{}]) * 1000",
                      pulsos, pulsosAcumulados, fatorK, hodometro));
    if (fatorK == 0) throw EZeroDivide("Calibração com FATORK 0");
    const int64_t produto = (pulsos - pulsosAcumulados) * 256;
    novo = static_cast<int64_t>(std::trunc(
        (static_cast<double>(produto) / static_cast<double>(fatorK) + static_cast<double>(hodometro)) * 1000.0));
    passo(fmt::format("NovoHodometro = {}", novo));
  } else {
    passo("Parâmetros de calibração incorretos! Setando hodometro do Status");
    novo = pulsos;
  }

  passo("Montando comando");
  TComandoDispositivo comando;
  comando.CodigoDispositivo = codigoDispositivo;
  comando.CodigoAVL = codigoDispositivo;
  comando.Descricao = descricao;
  comando.IdentificadorComando = identificador;
  comando.DataHoraTimeOut = TProcessarEnvioComandos::TextoParaHora(timeOut);
  comando.IdentificadorDispositivo = p.IdentificadorDispositivo;
  comando.IdentificadorTecnologia = p.IdentificadorTecnologia;
  comando.Parametros = JuntarTerminado(linhas);
  comando.InformacaoAdicional =
      JuntarTerminado({"Tamanho=1", "IDENTIFICACAO=$00", "TIPO_CAMPO=S", "ESCALA=01:01", "ARREDONDAMENTO=T",
                       "TAMANHOBYTES=4", fmt::format("VALORFIXO={}", novo)});
  comando.NumeroSerie = p.NumeroSerie;
  comando.Status = "P";
  comando.RespostaComando = p.TipoComando;
  comando.TunelOrigem = p.TunelOrigem;
  passo("Enviar comando");
  c.Entregar(comando);
  c.Commitar();
}

}  // namespace

void RegistrarComandosModelo(TProcessarEnvioComandos& w) {
  // Missing alarm packets: the unit sends again from the serial it is given.
  auto bal = Modelo("BaixaAlarmes", "_BAL", "BAL", "BAL", true, true);
  bal.Completar = [](const TEnvioComandos& p, TComandoDispositivo& c) {
    c.InformacaoAdicional = fmt::format("Serial={}", p.UltimoSerial);
    c.IdentificadorDispositivo = p.IdentificadorDispositivo;
    c.TunelOrigem = p.TunelOrigem;
  };
  w.DefinirModelo("BAL", std::move(bal));

  // Missing statistics: the device server reads three characters of version and the date at a
  // fixed width, so the two parts are written without a separator.
  auto best = Modelo("BaixaEstatistico", "_EST", "EST", "EST", false, true);
  best.FaltaDeModeloEErro = true;
  best.Completar = [](const TEnvioComandos& p, TComandoDispositivo& c) {
    const TDateTime inicio = p.Ultima_DataHora == 0 ? plataforma::CodificarDataHora(2000, 1, 1) : p.Ultima_DataHora;
    c.InformacaoAdicional = "Versao=" + p.VersaoFW + "DataInicial=" + DataHoraComando(inicio);
    c.IdentificadorDispositivo = p.IdentificadorDispositivo;
    c.TunelOrigem = p.TunelOrigem;
  };
  w.DefinirModelo("BEST", std::move(best));

  // Macro downloads: "MC1" takes the macro template of any type of the technology, "MC2" the
  // command '359' of the unit's own type.
  auto mc1 = Modelo("InserirComandosMacros", "_OBM", "OBM", "OBM", false, false);
  mc1.Completar = [](const TEnvioComandos& p, TComandoDispositivo& c) {
    c.InformacaoAdicional = InicioMacros(p.Ultima_DataHora);
    c.TunelOrigem = p.TunelOrigem;
  };
  w.DefinirModelo("MC1", std::move(mc1));
  auto mc2 = Modelo("InserirComandosMacros2", "_OBM", "OBM", "OBM", false, true);
  mc2.IdentificadorFixo = "359";
  mc2.Completar = [](const TEnvioComandos& p, TComandoDispositivo& c) {
    c.InformacaoAdicional = InicioMacros(p.Ultima_DataHora);
    c.TunelOrigem = p.TunelOrigem;
    c.NumeroSerieMobile = p.NumeroSerieMobile;
  };
  w.DefinirModelo("MC2", std::move(mc2));

  auto tdi = Modelo("InserirComandoMacrosTabelasDinamicas", "_TDI", "EMC", "DIN", false, true);
  tdi.IdentificadorFixo = "298";
  tdi.Completar = [](const TEnvioComandos& p, TComandoDispositivo& c) {
    c.InformacaoAdicional = p.VersaoFW;
    c.TunelOrigem = p.TunelOrigem;
  };
  w.DefinirModelo("TDI", std::move(tdi));

  // Peripheral downloads (RFID, Mifare, passenger counter): the serial to start from; these go
  // through the unit's own tunnel road, so no TunelOrigem.
  for (auto [tipo, nome] :
       {std::pair{"BRF", "BaixaRFID"}, std::pair{"BMF", "BaixaMifare"}, std::pair{"BCP", "BaixaAPCEventos"}}) {
    auto m = Modelo(nome, "", tipo, tipo, true, false);
    m.Sufixo = std::string("_") + tipo;
    m.Completar = [](const TEnvioComandos& p, TComandoDispositivo& c) {
      c.InformacaoAdicional = fmt::format("Serial={}", p.UltimoSerial);
    };
    w.DefinirModelo(tipo, std::move(m));
  }

  // Mobile calibrations: the callers put the delta in VersaoHW and the checksum in VersaoFW.
  for (const char* tipo : {"CIM", "COM"}) {
    auto m = Modelo("CalibracaoMobile", "", tipo, tipo, true, true);
    m.Sufixo = std::string("_") + tipo;
    m.Completar = [](const TEnvioComandos& p, TComandoDispositivo& c) {
      c.InformacaoAdicional = "Delta=" + p.VersaoHW + "CRC=" + p.VersaoFW;
      c.TunelOrigem = p.TunelOrigem;
    };
    w.DefinirModelo(tipo, std::move(m));
  }

  TModeloComando mcs;
  mcs.Nome = "InserirComandoMacrosConsulta";
  mcs.Construir = InserirComandoMacrosConsulta;
  w.DefinirModelo("MCS", std::move(mcs));

  TModeloComando cal;
  cal.Nome = "InserirCalibracao";
  cal.Construir = InserirCalibracao;
  w.DefinirModelo("CAL", std::move(cal));
}

void RegistrarComandos(TProcessarEnvioComandos& w) {
  RegistrarComandosModelo(w);
  RegistrarComandoCG(w);
  RegistrarComandosMotoristas(w);
}

}  // namespace dbd
