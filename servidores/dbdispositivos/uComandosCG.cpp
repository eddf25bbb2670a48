#include "servidores/dbdispositivos/uComandosCG.h"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <set>

#include "plataforma/base/datahora.h"
#include "servidores/dbdispositivos/uComandos.h"

namespace dbd {

using DBDispositivos_Intf::TEnvioComandos;
using TipoGeoReferenciamento_Intf::TComandoDispositivo;

namespace {

struct TDefinicaoCG {
  int32_t Codigo = 0;
  std::string Identificacao, TipoCampo, Escala, Arredondamento, ValorFixo;
  int32_t TamanhoBytes = 0;
};

struct TFaixa {
  int32_t Codigo = 0;
  std::string Valor;
};

void Entrada(std::vector<std::string>& l, const std::string& identificacao, const std::string& tipo,
             const std::string& escala, const std::string& arredondamento, int32_t tamanho, const std::string& valor) {
  l.push_back("IDENTIFICACAO=" + identificacao);
  l.push_back("TIPO_CAMPO=" + tipo);
  l.push_back("ESCALA=" + escala);
  l.push_back("ARREDONDAMENTO=" + arredondamento);
  l.push_back(fmt::format("TAMANHOBYTES={}", tamanho));
  l.push_back("VALORFIXO=" + valor);
}

std::map<int32_t, std::string> Valores(plataforma::bd::TComando& q) {
  std::map<int32_t, std::string> r;
  q.Executar();
  while (q.Proximo()) r.emplace(q.Campo(0u).AsInteger(), q.Campo(1u).AsString());  // the first row of a code wins
  return r;
}

std::vector<TFaixa> Faixas(plataforma::bd::TComando& q) {
  std::vector<TFaixa> r;
  q.Executar();
  while (q.Proximo()) r.push_back({q.Campo(0u).AsInteger(), q.Campo(1u).AsString()});
  return r;
}

void InserirComandoEnvioCG(TConstrucaoComando& c, const TEnvioComandos& p) {
  const std::string& tipo = p.IdentificadorDispositivo;
  auto passo = [&](const std::string& t) {
    c.Log().AdicionarFmt("InserirComandoEnvioCG[%s] - %s", false, stDebug, p.NumeroSerie, t);
  };
  passo("Montando informações de CG");
  passo("Iniciar Transação");
  c.AbrirTransacao();
  passo(fmt::format("CriarQuerys Veiculo={} GrupoCG={} Tipo={}", p.CodigoVeiculo, p.CodigoGrupoCRC, tipo));

  // a. The "AEV" template of the unit's type.
  auto& qm = c.Consulta("CGModelo",
                        "SELECT DC.IDENTIFICADOR, DC.DESCRICAO, DC.TIMEOUT_RECONEXAO, P.ESCALA, P.ARREDONDAMENTO, "
                        "P.TAMANHOBYTES, P.TIPO_CAMPO, P.VALORFIXO FROM DISPOSITIVOS_COMANDOS DC "
                        "JOIN DISPOSITIVOS_COMANDOS_PARAM P ON P.CODIGODISPOSITIVOCOMANDO = DC.CODIGO AND "
                        "P.APAGADO = 'F' AND P.INATIVO = 'F' "
                        "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = DC.CODIGOTIPODISPOSITIVO "
                        "WHERE DC.RESPOSTACOMANDO = 'AEV' AND DC.APAGADO = 'F' AND TD.IDENTIFICADOR = :TIPO "
                        "ORDER BY P.POSICAO");
  qm.SetString("TIPO", tipo);
  qm.Executar();
  std::vector<std::string> parametros;
  int totalParametros = 0;
  std::string identificadorComando, descricao, timeOut;
  while (qm.Proximo()) {
    identificadorComando = qm.Campo(0u).AsString();  // the last row read gives the command's fields
    descricao = qm.Campo(1u).AsString();
    timeOut = qm.Campo(2u).IsNull() ? std::string() : qm.Campo(2u).AsString();
    LinhasParametrosComando(qm, parametros, totalParametros);
  }
  if (totalParametros == 0) {
    passo("Comando de CG não cadastrado para o periférico!");
    return;
  }

  // b. One pending configuration command a day is enough.
  auto& qdup = c.Consulta("CGDuplicado",
                          "SELECT FIRST 1 1 FROM COMANDOS_DISPOSITIVOS WHERE CODIGODISPOSITIVO = :DISPOSITIVO AND "
                          "STATUS IN ('P', 'C', 'E') AND DATAHORA_PEDIDO >= :ONTEM AND "
                          "IDENTIFICADOR_DISPOSITIVO = :TIPO AND IDENTIFICADOR_TECNOLOGIA = '10' AND "
                          "IDENTIFICADOR_COMANDO = '256'");
  qdup.SetInteger("DISPOSITIVO", p.CodigoDispositivo);
  qdup.SetString("TIPO", tipo);
  // Yesterday's start in the company's day (the orders' DATAHORA_PEDIDO is its local time).
  qdup.SetDateTime("ONTEM", std::floor(plataforma::Agora()) - 1);
  qdup.Executar();
  const bool duplicado = qdup.Proximo();
  if (duplicado) qdup.Fechar();
  if (duplicado) {
    passo("Comando de CG já existente para o periférico!");
    return;
  }

  // c. The type's definitions.
  auto& qdef = c.Consulta("CGDefinicoes",
                          "SELECT TC.CODIGO, TC.IDENTIFICAO, TC.TIPO_CAMPO, TC.ESCALA, TC.ARREDONDAMENTO, "
                          "TC.TAMANHOBYTES, TC.VALORFIXO FROM TIPOS_DISPOSITIVOS_CG TC "
                          "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = TC.CODIGOTIPO_DISPOSITIVO AND "
                          "TD.IDENTIFICADOR = :TIPO "
                          "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA AND T.IDENTIFICADOR = '10' "
                          "ORDER BY TC.CODIGOTIPO_DISPOSITIVO, TC.IDENTIFICAO, TC.POSICAO");
  qdef.SetString("TIPO", tipo);
  qdef.Executar();
  std::vector<TDefinicaoCG> definicoes;
  while (qdef.Proximo()) {
    TDefinicaoCG d;
    d.Codigo = qdef.Campo(0u).AsInteger();
    d.Identificacao = qdef.Campo(1u).AsString();
    d.TipoCampo = qdef.Campo(2u).AsString();
    d.Escala = qdef.Campo(3u).AsString();
    d.Arredondamento = qdef.Campo(4u).AsString();
    d.TamanhoBytes = qdef.Campo(5u).AsInteger();
    d.ValorFixo = qdef.Campo(6u).AsString();
    definicoes.push_back(std::move(d));
  }
  if (definicoes.empty()) {
    passo("Parâmetros de CG não cadastrado para o periférico!");
    return;
  }

  // d. Active values of the group and of the vehicle.
  auto& qgrupo = c.Consulta("CGGrupo",
                            "SELECT CODIGO_CG_DISPOSITIVO, VALOR FROM CG_GERAL_GRUPOS WHERE CODIGO_CG_GERAL = :GRUPO "
                            "AND ATIVO = 'T' ORDER BY CODIGO");
  qgrupo.SetInteger("GRUPO", p.CodigoGrupoCRC);
  const auto valoresGrupo = Valores(qgrupo);
  auto& qveic = c.Consulta("CGVeiculo",
                           "SELECT CODIGO_CG_DISPOSITIVO, VALOR FROM VEICULOS_CG WHERE CODIGO_VEICULO = :VEICULO "
                           "AND ATIVO = 'T' ORDER BY CODIGO");
  qveic.SetInteger("VEICULO", p.CodigoVeiculo);
  const auto valoresVeiculo = Valores(qveic);

  const bool tipoAVL = tipo == "00";
  const bool tipoRFID = tipo == "13";
  // e. Plate and calibration factor of the vehicle (AVL and RFID units).
  std::string placa;
  double fatorCalibragem = 0;
  if (tipoAVL || tipoRFID) {
    auto& qp = c.Consulta(
        "CGPlaca",
        "SELECT FIRST 1 V.PLACA, COALESCE((SELECT FIRST 1 VC.VALOR FROM VEICULOS_CG VC "
        "JOIN TIPOS_DISPOSITIVOS_CG TC ON TC.CODIGO = VC.CODIGO_CG_DISPOSITIVO AND TC.IDENTIFICAO = '$51' AND "
        "TC.CODIGOTIPO_DISPOSITIVO = D.CODIGOTIPODISPOSITIVO WHERE VC.CODIGO_VEICULO = V.CODIGO AND VC.ATIVO = 'T'), "
        "'0') FROM VEICULOS V "
        "JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGOVEICULO = V.CODIGO AND VD.REMOVIDO = 'F' AND VD.CODIGOAVLS = 0 "
        "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' "
        "WHERE V.CODIGO = :VEICULO AND V.APAGADO = 'F'");
    qp.SetInteger("VEICULO", p.CodigoVeiculo);
    qp.Executar();
    if (qp.Proximo()) {
      placa = qp.Campo(0u).AsString();
      int64_t k = 0;
      try {
        k = LerInteiro(qp.Campo(1u).AsString());
      } catch (const EConvertError&) {
        k = 0;
      }
      fatorCalibragem = static_cast<double>(k) / 256.0;
      qp.Fechar();
    }
  }
  // f. Ranges and speed factor (AVL units).
  std::vector<TFaixa> faixasVelocidade, faixasGiro;
  std::map<int32_t, std::string> velocidadeVeiculo, giroVeiculo;
  int64_t fatorVelocidade = -1;
  if (tipoAVL) {
    auto& qgv = c.Consulta("CGFaixasVelocidade",
                           "SELECT CODIGO, VALOR FROM CG_GERAL_FAIXAVELOCIDADE WHERE CODIGO_CG_GERAL = :GRUPO "
                           "ORDER BY CODIGO");
    qgv.SetInteger("GRUPO", p.CodigoGrupoCRC);
    faixasVelocidade = Faixas(qgv);
    auto& qgg = c.Consulta("CGFaixasGiro",
                           "SELECT CODIGO, VALOR FROM CG_GERAL_FAIXAGIROMOTOR WHERE CODIGO_CG_GERAL = :GRUPO "
                           "ORDER BY CODIGO");
    qgg.SetInteger("GRUPO", p.CodigoGrupoCRC);
    faixasGiro = Faixas(qgg);
    auto& qvv = c.Consulta("CGVeiculoVelocidade",
                           "SELECT CODIGO_FAIXA_GRUPO_CG, VALOR FROM VEICULOS_FAIXAVELOCIDADE WHERE CODIGOVEICULO = "
                           ":VEICULO ORDER BY CODIGO");
    qvv.SetInteger("VEICULO", p.CodigoVeiculo);
    velocidadeVeiculo = Valores(qvv);
    auto& qvg = c.Consulta("CGVeiculoGiro",
                           "SELECT CODIGO_FAIXA_GRUPO_CG, VALOR FROM VEICULOS_FAIXAGIROMOTOR WHERE CODIGOVEICULO = "
                           ":VEICULO ORDER BY CODIGO");
    qvg.SetInteger("VEICULO", p.CodigoVeiculo);
    giroVeiculo = Valores(qvg);
    // 921600 over the vehicle's factor, computed by the database as the unit expects it.
    auto& qf = c.Consulta(
        "CGFatorVelocidade",
        "SELECT FIRST 1 CAST(921600 / NULLIF(CAST(VC.VALOR AS NUMERIC(15, 3)), 0) AS INTEGER) FROM VEICULOS V "
        "JOIN CG_GERAL G ON G.CODIGO = V.CODIGO_GRUPO_CG AND G.APAGADO = 'F' "
        "JOIN VEICULOS_CG VC ON VC.CODIGO_VEICULO = V.CODIGO AND VC.ATIVO = 'T' "
        "JOIN TIPOS_DISPOSITIVOS_CG TC ON TC.CODIGO = VC.CODIGO_CG_DISPOSITIVO AND TC.IDENTIFICAO = '$51' "
        "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = TC.CODIGOTIPO_DISPOSITIVO AND TD.IDENTIFICADOR = :TIPO "
        "WHERE V.CODIGO = :VEICULO");
    qf.SetInteger("VEICULO", p.CodigoVeiculo);
    qf.SetString("TIPO", tipo);
    qf.Executar();
    if (qf.Proximo()) {
      if (!qf.Campo(0u).IsNull()) fatorVelocidade = qf.Campo(0u).AsInt64();
      qf.Fechar();
    }
  }

  const size_t total = definicoes.size() + (tipoAVL ? faixasVelocidade.size() + faixasGiro.size() : 0) + 1 +
                       ((tipoAVL || tipoRFID) ? 1 : 0);

  // A command without its own code cannot be followed by the application server: a failed draw
  // builds nothing.
  const int64_t codigo = c.GerarCodigo();
  if (codigo < 0) {
    passo("Codigo de Pendencia não foi gerada com sucesso");
    return;
  }

  passo("Montar os Parametros");
  std::vector<std::string> info;
  info.push_back(fmt::format("Tamanho={}", total));
  for (const auto& d : definicoes) {
    std::string valor = d.ValorFixo;
    if (auto v = valoresVeiculo.find(d.Codigo); v != valoresVeiculo.end()) {
      if (!v->second.empty()) valor = v->second;  // an empty vehicle value falls back to the definition's
    } else if (auto g = valoresGrupo.find(d.Codigo); g != valoresGrupo.end() && !g->second.empty()) {
      valor = g->second;
    }
    Entrada(info, d.Identificacao, d.TipoCampo, d.Escala, d.Arredondamento, d.TamanhoBytes, valor);
  }
  if (tipoAVL) {
    passo("Inserir as faixas de velocidade");
    for (size_t k = 0; k < faixasVelocidade.size(); ++k) {
      const auto& f = faixasVelocidade[k];
      auto v = velocidadeVeiculo.find(f.Codigo);
      Entrada(info, fmt::format("$F{:X}", 2 + k), "B", "01:01", "T", 1,
              v != velocidadeVeiculo.end() ? v->second : f.Valor);
    }
    passo("Inserir as faixas de giro");
    for (size_t k = 0; k < faixasGiro.size(); ++k) {
      const auto& f = faixasGiro[k];
      auto v = giroVeiculo.find(f.Codigo);
      Entrada(info, fmt::format("$F{:X}", 8 + k), "B", "01:50", "T", 1, v != giroVeiculo.end() ? v->second : f.Valor);
    }
    if (static_cast<int64_t>(std::round(fatorCalibragem * 1e9) / 1e9) == 0)
      c.Log().AdicionarFmt("[%s] Veículo sem fator de calibragem (FatorK)!", false, stError, p.NumeroSerie);
    passo(fmt::format("Novo Fator de Velocidade: {}", fatorVelocidade));
    Entrada(info, "$53", "W", "01:01", "T", 2, std::to_string(fatorVelocidade));
  }
  if (tipoRFID) {
    passo(fmt::format("Placa do Veículo: {}", placa));
    Entrada(info, "$7A", "S", "01:01", "T", 8, placa);
  }
  passo(fmt::format("Novo CRC do Veículo: {}", p.CRC));
  Entrada(info, tipoAVL ? "$FE" : (tipo == "10" ? "$5E" : "$C6"), "W", "01:01", "T", 2, std::to_string(p.CRC));

  passo("Montar Comandos Especiais");
  parametros.insert(parametros.begin(), {"TempoTimeout=00:00", fmt::format("TotalParametros={}", totalParametros)});

  passo("Padrão de Alarmes");
  std::string informacao = JuntarTerminado(info);
  informacao += MontaComandoPadraoAlarmes(c, p.CodigoVeiculo, p.CodigoDispositivo, tipo);

  passo("Setando comando");
  TComandoDispositivo comando;
  comando.Codigo = codigo;
  comando.CodigoAVL = p.CodigoTipoDispositivo;
  comando.CodigoDispositivo = p.CodigoDispositivo;
  comando.CodigoUsuario = 100;
  comando.Descricao = descricao;
  comando.IdentificadorComando = identificadorComando;
  comando.DataHoraTimeOut = TProcessarEnvioComandos::TextoParaHora(timeOut);
  comando.IdentificadorDispositivo = tipo;
  comando.IdentificadorTecnologia = "10";
  comando.InformacaoAdicional = std::move(informacao);
  comando.Parametros = JuntarTerminado(parametros);
  comando.NumeroSerie = p.NumeroSerie;
  comando.RespostaComando = "AEV";
  comando.Status = "P";
  c.Entregar(comando);
  passo("Commitar");
  c.Commitar();
}

}  // namespace

std::string MontaComandoPadraoAlarmes(TConstrucaoComando& c, int32_t codigoVeiculo, int32_t codigoDispositivo,
                                      const std::string& identificadorTipoDispositivo) {
  c.Log().Adicionar("Inserir comando de alterar padrão de alarme do dispositivo", false, {}, stDebug);
  try {
    // The events the vehicle's control groups watch on this unit, of a type the vehicle carries
    // now: alarms ("E"), report events ("H") and status events ("S").
    auto ramo = [](const char* tipo, const char* condicao) {
      return fmt::format(
          "SELECT DISTINCT '{}' AS TIPO, DE.IDENTIFICADOR FROM GRUPOSCONTROLE_VEICULOS GV "
          "JOIN ALARMES A ON A.CODIGO = GV.CODIGOALARMES AND A.APAGADO = 'F' "
          "JOIN ALARMES_EVENTOS AE ON AE.CODIGOALARME = A.CODIGO "
          "JOIN DISPOSITIVOS_EVENTOS DE ON DE.CODIGO = AE.CODIGOEVENTO AND DE.APAGADO = 'F' "
          "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = DE.CODIGOTIPODISPOSITIVO AND TD.IDENTIFICADOR = :TIPO "
          "WHERE GV.CODIGOVEICULO = :VEICULO AND GV.CODIGODISPOSITIVO = :DISPOSITIVO AND ({}) AND EXISTS ("
          "SELECT 1 FROM VEICULOS_DISPOSITIVOS VD JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO "
          "WHERE VD.CODIGOVEICULO = GV.CODIGOVEICULO AND VD.REMOVIDO = 'F' AND "
          "D.CODIGOTIPODISPOSITIVO = DE.CODIGOTIPODISPOSITIVO)",
          tipo, condicao);
    };
    auto& q = c.Consulta("PadraoAlarmes", ramo("E", "AE.ALARME > 0 OR AE.ALARME_RELATORIO = 'E'") + " UNION ALL " +
                                              ramo("H", "AE.ALARME_RELATORIO = 'H'") + " UNION ALL " +
                                              ramo("S", "AE.ATIVAR_STATUS = 'T'"));
    q.SetString("TIPO", identificadorTipoDispositivo);
    q.SetInteger("VEICULO", codigoVeiculo);
    q.SetInteger("DISPOSITIVO", codigoDispositivo);
    q.Executar();
    std::vector<std::pair<std::string, std::string>> linhas;
    std::set<std::string> alarmes;
    while (q.Proximo()) {
      linhas.emplace_back(q.Campo(0u).AsString(), q.Campo(1u).AsString());
      if (linhas.back().first == "E") alarmes.insert(linhas.back().second);
    }
    if (linhas.empty()) {
      c.Log().AdicionarFmt(
          "Nenhum padrão de alarme definido: CodigoVeiculo [%d], CodigoDispositivo [%d], IdentificadorTipoDispositivo "
          "[%s]",
          false, stDebug, codigoVeiculo, codigoDispositivo, identificadorTipoDispositivo);
      return {};
    }
    std::string primeira, segunda;
    int n1 = 0, n2 = 0;
    for (const auto& [tipo, identificador] : linhas) {
      if (tipo == "E") {
        primeira += "EVENTO=" + identificador + '\r';
        ++n1;
      } else if (!alarmes.count(identificador)) {
        segunda += "EVENTO=" + identificador + '\r';
        ++n2;
      }
    }
    return fmt::format("TotalAlarmes={}\r", n1) + primeira + fmt::format("TotalAlarmes={}\r", n2) + segunda;
  } catch (const std::exception& e) {
    c.LogPrincipal().AdicionarErroCritico(&e, "MontaComandoPadraoAlarmes", false);
    throw;
  }
}

void RegistrarComandoCG(TProcessarEnvioComandos& w) {
  TModeloComando m;
  m.Nome = "InserirComandoEnvioCG";
  m.Construir = InserirComandoEnvioCG;
  w.DefinirModelo("ECG", std::move(m));
}

}  // namespace dbd
