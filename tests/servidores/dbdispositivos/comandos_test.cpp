// The device command kinds of the store's command builder, against a real embedded database
// seeded with the demonstration fleet.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>

#include "componentes/Utils/uTradutorMQ.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/json/escritor.h"
#include "servidores/dbdispositivos/uComandos.h"
#include "servidores/dbdispositivos/uComandosMotoristas.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"

using namespace dbd;
using namespace teste_dbd;
using namespace plataforma::bd;
using DBDispositivos_Intf::TEnvioComandos;
using TipoGeoReferenciamento_Intf::TComandoDispositivo;

namespace {

using TSaidaComandos = std::vector<std::shared_ptr<TComandoDispositivo>>;

class ComandosDispositivo : public TrabalhadorComBanco {
protected:
  void SetUp() override { PrepararBanco("dbd_cmd"); }
  void TearDown() override {
    construtor.reset();
    TrabalhadorComBanco::TearDown();
  }

  void Iniciar() {
    construtor = std::make_shared<TProcessarEnvioComandos>(ctx, 0);
    construtor->DefinirSaida([this](const TComandoDispositivo& c) {
      std::lock_guard g(m);
      saida.push_back(std::make_unique<TComandoDispositivo>());
      saida.back()->Assign(c);
    });
    construtor->Iniciar();
  }

  // A request as the processors queue it: unit n of the demonstration fleet (vehicle n).
  static std::unique_ptr<TEnvioComandos> Pedido(const char* tipo, int dispositivo) {
    auto r = std::make_unique<TEnvioComandos>();
    auto& p = *r;
    p.TipoComando = tipo;
    p.CodigoDispositivo = dispositivo;
    p.CodigoVeiculo = dispositivo;
    p.NumeroSerie = fmt::format("N{:07}", dispositivo);
    p.IdentificadorDispositivo = "00";
    p.IdentificadorTecnologia = "10";
    p.Descricao = fmt::format("pedido {}", dispositivo);
    p.TunelOrigem = "00";
    return r;
  }

  // Waits until `n` commands came out; a copy of what came out.
  std::vector<std::shared_ptr<TComandoDispositivo>> Saida(size_t n) {
    EXPECT_TRUE(Aguardar([&] {
      std::lock_guard g(m);
      return saida.size() >= n;
    })) << "esperados "
        << n;
    std::lock_guard g(m);
    std::vector<std::shared_ptr<TComandoDispositivo>> r;
    for (auto& c : saida) {
      r.push_back(std::make_shared<TComandoDispositivo>());
      r.back()->Assign(*c);
    }
    return r;
  }
  void Adicionar(const std::unique_ptr<TEnvioComandos>& p) { construtor->AdicionarComando(*p); }
  // Queues `pedidos` then a last request that surely builds (a macro query, unit 99), and waits
  // for that one: whatever the others built came out before it.
  TSaidaComandos Construir(const std::vector<std::unique_ptr<TEnvioComandos>>& pedidos) {
    size_t antes;
    {
      std::lock_guard g(m);
      antes = saida.size();
    }
    for (auto& p : pedidos) Adicionar(p);
    auto marca = Pedido("MCS", 99);
    marca->Descricao = "marca";
    Adicionar(marca);
    EXPECT_TRUE(Aguardar([&] {
      std::lock_guard g(m);
      return std::any_of(saida.begin() + static_cast<long>(antes), saida.end(),
                         [](auto& c) { return c->Descricao == "marca"; });
    }));
    std::lock_guard g(m);
    TSaidaComandos r;
    for (size_t i = antes; i < saida.size(); ++i)
      if (saida[i]->Descricao != "marca") {
        r.push_back(std::make_shared<TComandoDispositivo>());
        r.back()->Assign(*saida[i]);
      }
    return r;
  }
  // Lines of the main log that hold `texto`.
  int LinhasLogPrincipal(const std::string& texto) {
    int n = 0;
    std::ifstream in(logPrincipal.CalcularNomeArquivo(), std::ios::binary);
    std::string linha;
    while (std::getline(in, linha))
      if (linha.find(texto) != std::string::npos) ++n;
    return n;
  }

  std::shared_ptr<TProcessarEnvioComandos> construtor;
  std::mutex m;
  std::vector<std::unique_ptr<TComandoDispositivo>> saida;
};

const TComandoDispositivo* DaSerie(const TSaidaComandos& v, const std::string& serie) {
  auto it = std::find_if(v.begin(), v.end(), [&](auto& c) { return c->NumeroSerie == serie; });
  return it == v.end() ? nullptr : it->get();
}

// The download kinds fill the command from the registry's template and write their own data in
// the texts the device server reads back at fixed places.
TEST_F(ComandosDispositivo, BaixasDeAlarmesEEstatisticos) {
  Iniciar();
  auto bal = Pedido("BAL", 1);
  bal->UltimoSerial = 37;
  Adicionar(bal);
  auto best = Pedido("BEST", 2);
  best->VersaoFW = "h77";
  Adicionar(best);
  auto best2 = Pedido("BEST", 3);
  best2->VersaoFW = "h78";
  best2->Ultima_DataHora = plataforma::CodificarDataHora(2026, 12, 3, 14, 5, 9);
  Adicionar(best2);
  auto balNegativo = Pedido("BAL", -4);  // an unknown unit: no download asked
  balNegativo->NumeroSerie = "N0000004";
  Adicionar(balNegativo);
  auto bestSemVeiculo = Pedido("BEST", 5);
  bestSemVeiculo->CodigoVeiculo = -1;
  Adicionar(bestSemVeiculo);
  auto bestSemModelo = Pedido("BEST", 7);  // no statistics template for the RFID type: an error
  bestSemModelo->IdentificadorDispositivo = "13";
  Adicionar(bestSemModelo);
  Adicionar(Pedido("BAL", 6));  // the last: once it is out, the others are done
  auto v = Saida(4);
  ASSERT_EQ(v.size(), 4u);
  struct Caso {
    const char* serie;
    const char* informacao;
    const char* resposta;
    const char* identificador;
  };
  for (Caso c : {Caso{"N0000001", "Serial=37", "BAL", "250"},
                 Caso{"N0000002", "Versao=h77DataInicial=01/01/2000 00:00:00", "EST", "251"},
                 Caso{"N0000003", "Versao=h78DataInicial=03/12/2026 14:05:09", "EST", "251"},
                 Caso{"N0000006", "Serial=0", "BAL", "250"}}) {
    SCOPED_TRACE(c.serie);
    auto* cmd = DaSerie(v, c.serie);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->InformacaoAdicional, c.informacao);
    EXPECT_EQ(cmd->RespostaComando, c.resposta);
    EXPECT_EQ(cmd->IdentificadorComando, c.identificador);
    EXPECT_EQ(cmd->TunelOrigem, "00");
    EXPECT_EQ(cmd->Status, "P");
    EXPECT_EQ(cmd->IdentificadorDispositivo, "00");
    EXPECT_EQ(cmd->Parametros, "TimeOut=00:05\rTotalParametros=0");
    EXPECT_EQ(cmd->CodigoAVL, cmd->CodigoDispositivo);
  }
  EXPECT_EQ(LinhasLogPrincipal("BaixaEstatistico[N0000007]"), 1);
}

// The other template kinds: what each writes, which template it takes, which tunnel it names.
TEST_F(ComandosDispositivo, TiposPorModelo) {
  Iniciar();
  struct Caso {
    const char* tipo;
    const char* tipoDispositivo;
    TDateTime data;
    const char* informacao;
    const char* identificador;
    const char* resposta;
    const char* tunel;
  };
  const TDateTime dia2 = plataforma::CodificarDataHora(2008, 12, 2, 10, 0, 0);
  const TDateTime dia3 = plataforma::CodificarDataHora(2008, 12, 3);
  const std::vector<Caso> casos = {
      {"MC1", "00", 0, "01/12/2008 00:00:00", "359", "OBM", "00"},
      {"MC1", "00", dia2, "02/12/2008 10:00:00", "359", "OBM", "00"},
      {"MC2", "00", dia3, "03/12/2008", "359", "OBM", "00"},
      {"TDI", "00", 0, "tabela 7", "298", "DIN", "00"},
      {"BRF", "13", 0, "Serial=41", "247", "BRF", ""},
      {"BCP", "28", 0, "Serial=41", "261", "BCP", ""},
      {"BMF", "31", 0, "Serial=41", "247", "BMF", ""},
      {"COM", "00", 0, "Delta=12CRC=345", "253", "COM", "00"},
      {"CIM", "00", 0, "Delta=12CRC=345", "254", "CIM", "00"},
      {"MCS", "13", 0, "tabela 7", "297", "DIN", "00"},
  };
  std::vector<std::unique_ptr<TEnvioComandos>> pedidos;
  for (size_t i = 0; i < casos.size(); ++i) {
    auto p = Pedido(casos[i].tipo, static_cast<int>(i + 1));
    p->IdentificadorDispositivo = casos[i].tipoDispositivo;
    p->Ultima_DataHora = casos[i].data;
    p->UltimoSerial = 41;
    p->VersaoFW = std::string(casos[i].tipo) == "TDI" || std::string(casos[i].tipo) == "MCS" ? "tabela 7" : "345";
    p->VersaoHW = "12";
    p->NumeroSerieMobile = "M1";
    pedidos.push_back(std::move(p));
  }
  auto v = Construir(pedidos);
  for (size_t i = 0; i < casos.size(); ++i) {
    const auto& c = casos[i];
    SCOPED_TRACE(fmt::format("{} {}", c.tipo, i));
    auto* cmd = DaSerie(v, fmt::format("N{:07}", i + 1));
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->InformacaoAdicional, c.informacao);
    EXPECT_EQ(cmd->IdentificadorComando, c.identificador);
    EXPECT_EQ(cmd->RespostaComando, c.resposta);
    EXPECT_EQ(cmd->TunelOrigem, c.tunel);
    EXPECT_EQ(cmd->NumeroSerieMobile, std::string(c.tipo) == "MC2" ? "M1" : "");
    EXPECT_EQ(cmd->IdentificadorDispositivo, c.tipoDispositivo);
    EXPECT_EQ(cmd->Descricao, fmt::format("pedido {}", i + 1));
    EXPECT_EQ(cmd->CodigoDispositivo, static_cast<int>(i + 1));
  }
  // The macro query's own parameter text: "TempoTimeout", the keypad type's template row, joined
  // with a CR between lines only.
  auto* mcs = DaSerie(v, fmt::format("N{:07}", casos.size()));
  ASSERT_NE(mcs, nullptr);
  EXPECT_EQ(mcs->Parametros,
            "TempoTimeout=00:00\rTotalParametros=1\rESCALA=01:01\rARREDONDAMENTO=T\rTAMANHOBYTES=1\rTIPO_CAMPO=B\r"
            "VALOR=0");
}

// A cached template serves only the kind, device type and technology it was read for: "MC2"
// wants the command '359' of the unit's own type and must not send the template "MC1" found for
// any type under the same suffix; a unit of another technology gets its technology's template.
TEST_F(ComandosDispositivo, ModeloEmCacheSoParaOMesmoTipoDispositivoETecnologia) {
  Executar(*banco,
           "INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, APAGADO) VALUES (2, 'OUTRA', '20', 'F')");
  Executar(*banco,
           "INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, CODIGOTECNOLOGIA, DESCRICAO, RASTREADOR, IDENTIFICADOR, INATIVO, "
           "APAGADO) VALUES (20, 2, 'OUTRO AVL', 'T', '00', 'F', 'F')");
  Executar(*banco,
           "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
           "RESPOSTACOMANDO, TIMEOUT_RECONEXAO, INATIVO, APAGADO) VALUES (950, 20, '950', 'BAL OUTRA', 'BAL', "
           "'00:07', 'F', 'F')");
  Iniciar();
  std::vector<std::unique_ptr<TEnvioComandos>> pedidos;
  pedidos.push_back(Pedido("MC1", 1));  // keypad type: any macro template of the technology
  pedidos.back()->IdentificadorDispositivo = "10";
  pedidos.push_back(Pedido("MC2", 2));  // keypad type: there is no '359' of that type
  pedidos.back()->IdentificadorDispositivo = "10";
  pedidos.push_back(Pedido("BAL", 3));
  pedidos.push_back(Pedido("BAL", 4));
  pedidos.back()->IdentificadorTecnologia = "20";
  auto v = Construir(pedidos);
  EXPECT_NE(DaSerie(v, "N0000001"), nullptr);
  EXPECT_EQ(DaSerie(v, "N0000002"), nullptr) << DaSerie(v, "N0000002")->IdentificadorComando;
  ASSERT_NE(DaSerie(v, "N0000003"), nullptr);
  ASSERT_NE(DaSerie(v, "N0000004"), nullptr);
  EXPECT_EQ(DaSerie(v, "N0000003")->IdentificadorComando, "250");
  EXPECT_EQ(DaSerie(v, "N0000004")->IdentificadorComando, "950");
  EXPECT_EQ(DaSerie(v, "N0000004")->IdentificadorTecnologia, "20");
  EXPECT_NEAR(DaSerie(v, "N0000004")->DataHoraTimeOut, 7.0 / 1440, 1e-9);
  // A second request of a kind already seen runs no template query.
  const auto consultas = construtor->ConsultasModelo();
  std::vector<std::unique_ptr<TEnvioComandos>> mais;
  mais.push_back(Pedido("BAL", 5));
  v = Construir(mais);
  ASSERT_NE(DaSerie(v, "N0000005"), nullptr);
  EXPECT_EQ(construtor->ConsultasModelo(), consultas);
}

// The odometer calibration: the new odometer from the unit's pulses, the vehicle's last odometer
// row and the factor of its configuration group (the vehicle's own value first, then its
// group's, then the rule's); without an odometer row the pulses are sent as they are.
TEST_F(ComandosDispositivo, CalibracaoDoHodometro) {
  Executar(*banco, "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (1, 'GRUPO', 1, 'F')");
  Executar(*banco, "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 1 WHERE CODIGO IN (1, 2, 3, 4)");
  Executar(*banco,
           "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, IDENTIFICAO, VALORFIXO, POSICAO, "
           "ESCALA, ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO) VALUES (51, 1, '$51', '512', 1, '01:01', 'T', 2, 'W')");
  Executar(*banco,
           "INSERT INTO VEICULOS_CG (CODIGO, CODIGO_VEICULO, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO) VALUES "
           "(1, 3, 51, '256', 'T')");
  Executar(*banco,
           "INSERT INTO CG_GERAL_GRUPOS (CODIGO, CODIGO_CG_GERAL, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO) VALUES "
           "(1, 1, 51, '512', 'T')");
  for (int v : {1, 3, 4})
    Executar(*banco, fmt::format("INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, HODOMETRO, PULSOS_ACUMULADOS) "
                                 "VALUES ({}, {}, 1, 1)",
                                 v * 10, v));
  for (int v : {1, 3})
    Executar(*banco, fmt::format("INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, HODOMETRO, PULSOS_ACUMULADOS) "
                                 "VALUES ({}, {}, 1500, 488)",
                                 v * 10 + 1, v));
  Executar(*banco, "UPDATE CG_GERAL_GRUPOS SET VALOR = '0' WHERE CODIGO = 1");  // vehicle 4: factor 0
  Executar(*banco,
           "INSERT INTO CG_GERAL_GRUPOS (CODIGO, CODIGO_CG_GERAL, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO) "
           "VALUES (2, 2, 51, '512', 'T')");
  Executar(*banco, "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (2, 'GRUPO 2', 1, 'F')");
  Executar(*banco, "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 2 WHERE CODIGO = 1");
  Iniciar();
  struct Caso {
    const char* serie;
    int64_t esperado;  // -1: nothing sent
  };
  // 1: group value 512 (example: ((1000 - 488) * 256 / 512 + 1500) * 1000); 2: no odometer row;
  // 3: the vehicle's own 256; 4: factor 0 fails; a serial with a quote is only not found.
  const std::vector<Caso> casos = {
      {"N0000001", 1756000}, {"N0000002", 1000}, {"N0000003", 2012000}, {"N0000004", -1}, {"N'0000005", -1}};
  std::vector<std::unique_ptr<TEnvioComandos>> pedidos;
  for (const auto& c : casos) {
    auto p = Pedido("CAL", 0);
    p->NumeroSerie = c.serie;
    p->UltimoSerial = 1000;
    pedidos.push_back(std::move(p));
  }
  auto v = Construir(pedidos);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.serie);
    auto* cmd = DaSerie(v, c.serie);
    if (c.esperado < 0) {
      EXPECT_EQ(cmd, nullptr);
      continue;
    }
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->InformacaoAdicional,
              fmt::format("Tamanho=1\rIDENTIFICACAO=$00\rTIPO_CAMPO=S\rESCALA=01:01\rARREDONDAMENTO=T\rTAMANHOBYTES=4\r"
                          "VALORFIXO={}\r",
                          c.esperado));
    EXPECT_EQ(cmd->Parametros,
              "TempoTimeout=00:00\rTotalParametros=1\rESCALA=01:01\rARREDONDAMENTO=T\rTAMANHOBYTES=4\rTIPO_CAMPO=S\r"
              "VALOR=0\r");
    EXPECT_EQ(cmd->CodigoDispositivo, std::stoi(std::string(c.serie).substr(1)));
    EXPECT_EQ(cmd->CodigoAVL, cmd->CodigoDispositivo);
    EXPECT_EQ(cmd->Descricao, "CALIBRAR HODOMETRO");
    EXPECT_EQ(cmd->IdentificadorComando, "252");
    EXPECT_EQ(cmd->RespostaComando, "CAL");
  }
}

// The registry of the configuration-group tests: group 1 for vehicles 1 and 2, three definitions
// of the tracker type (one the '$51' calibration factor), a vehicle value that is empty, a group
// value, two speed ranges (the vehicle overrides the second) and three engine-speed ranges.
void CadastroCG(TBancoDados& banco) {
  Executar(banco, "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (1, 'GRUPO', 1, 'F')");
  Executar(banco, "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 1 WHERE CODIGO IN (1, 2)");
  for (const char* d : {"101, 1, '$10', '5', 1, '01:01', 'T', 1, 'B'", "102, 1, '$20', '7', 2, '01:01', 'T', 1, 'B'",
                        "103, 1, '$51', '512', 3, '01:01', 'T', 2, 'W'"})
    Executar(banco, std::string("INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, IDENTIFICAO, "
                                "VALORFIXO, POSICAO, ESCALA, ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO) VALUES (") +
                        d + ")");
  for (const char* g : {"1, 1, 101, '6', 'T'", "2, 1, 102, '9', 'T'"})
    Executar(banco, std::string("INSERT INTO CG_GERAL_GRUPOS (CODIGO, CODIGO_CG_GERAL, CODIGO_CG_DISPOSITIVO, VALOR, "
                                "ATIVO) VALUES (") +
                        g + ")");
  for (const char* v : {"1, 1, 102, '', 'T'", "2, 2, 102, '', 'T'", "3, 1, 103, '1024', 'T'", "4, 2, 103, '1024', 'T'"})
    Executar(banco, std::string("INSERT INTO VEICULOS_CG (CODIGO, CODIGO_VEICULO, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO) "
                                "VALUES (") +
                        v + ")");
  for (const char* f : {"1, 1, 60", "2, 1, 80"})
    Executar(banco,
             std::string("INSERT INTO CG_GERAL_FAIXAVELOCIDADE (CODIGO, CODIGO_CG_GERAL, VALOR) VALUES (") + f + ")");
  Executar(banco,
           "INSERT INTO VEICULOS_FAIXAVELOCIDADE (CODIGO, CODIGOVEICULO, VALOR, CODIGO_FAIXA_GRUPO_CG) "
           "VALUES (1, 1, '90', 2)");
  for (const char* f : {"1, 1, 10", "2, 1, 20", "3, 1, 30"})
    Executar(banco,
             std::string("INSERT INTO CG_GERAL_FAIXAGIROMOTOR (CODIGO, CODIGO_CG_GERAL, VALOR) VALUES (") + f + ")");
}

std::unique_ptr<TEnvioComandos> PedidoCG(int dispositivo, int crc) {
  auto p = std::make_unique<TEnvioComandos>();
  p->TipoComando = "ECG";
  p->Descricao = "AEV";
  p->CodigoDispositivo = dispositivo;
  p->CodigoVeiculo = dispositivo;
  p->NumeroSerie = fmt::format("N{:07}", dispositivo);
  p->IdentificadorDispositivo = "00";
  p->IdentificadorTecnologia = "10";
  p->CodigoGrupoCRC = 1;
  p->CodigoTipoDispositivo = 1;
  p->CRC = crc;
  p->TunelOrigem = "00";
  return p;
}

std::vector<std::string> Linhas(const std::string& texto, const std::string& nome) {
  std::vector<std::string> r;
  size_t i = 0;
  while (i < texto.size()) {
    size_t f = texto.find('\r', i);
    if (f == std::string::npos) f = texto.size();
    const std::string l = texto.substr(i, f - i);
    if (l.rfind(nome + "=", 0) == 0) r.push_back(l.substr(nome.size() + 1));
    i = f + 1;
  }
  return r;
}

// The configuration-group command of a tracker with 2 speed and 3 engine-speed ranges: the
// definitions with the vehicle's, the group's or the fixed value, $F2 $F3, $F8 $F9 $FA, the speed
// factor $53 and the checksum $FE; Tamanho counts the definitions plus 7. While it is pending a
// second request within the day builds nothing. A vehicle watching alarm events gets the two
// alarm lists after the checksum.
TEST_F(ComandosDispositivo, GrupoDeConfiguracao) {
  CadastroCG(*banco);
  // Vehicle 2 watches event 5 as an alarm and in reports, event 7 in reports only.
  Executar(*banco,
           "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, APAGADO) VALUES "
           "(1, 'ALARME', 1, 1, 'F')");
  Executar(*banco, "UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOALARMES = 1 WHERE CODIGOVEICULO = 2");
  for (const char* e : {"5, 1, '5', 'CINCO', 'F'", "7, 1, '7', 'SETE', 'F'"})
    Executar(*banco, std::string("INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, "
                                 "DESCRICAO, APAGADO) VALUES (") +
                         e + ")");
  for (const char* e : {"1, 1, 5, 1, 'H', 'F'", "2, 1, 7, 0, 'H', 'F'"})
    Executar(*banco, std::string("INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, "
                                 "ALARME_RELATORIO, ATIVAR_STATUS) VALUES (") +
                         e + ")");
  Iniciar();
  std::vector<std::unique_ptr<TEnvioComandos>> pedidos;
  pedidos.push_back(PedidoCG(1, 4660));
  pedidos.push_back(PedidoCG(2, 17));
  auto v = Construir(pedidos);
  auto* cmd = DaSerie(v, "N0000001");
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(Linhas(cmd->InformacaoAdicional, "Tamanho"), std::vector<std::string>{"10"});
  EXPECT_EQ(Linhas(cmd->InformacaoAdicional, "IDENTIFICACAO"),
            (std::vector<std::string>{"$10", "$20", "$51", "$F2", "$F3", "$F8", "$F9", "$FA", "$53", "$FE"}));
  // $10: the group's 6; $20: the vehicle's empty value gives the definition's 7, not the group's
  // 9; $51: the vehicle's; the second speed range is the vehicle's 90; 921600 / 1024 = 900.
  EXPECT_EQ(Linhas(cmd->InformacaoAdicional, "VALORFIXO"),
            (std::vector<std::string>{"6", "7", "1024", "60", "90", "10", "20", "30", "900", "4660"}));
  EXPECT_EQ(Linhas(cmd->InformacaoAdicional, "ESCALA"),
            (std::vector<std::string>{"01:01", "01:01", "01:01", "01:01", "01:01", "01:50", "01:50", "01:50", "01:01",
                                      "01:01"}));
  // No alarm patterns: the text ends with the checksum entry's last line.
  const std::string fim =
      "IDENTIFICACAO=$FE\rTIPO_CAMPO=W\rESCALA=01:01\rARREDONDAMENTO=T\rTAMANHOBYTES=2\rVALORFIXO=4660\r";
  ASSERT_GE(cmd->InformacaoAdicional.size(), fim.size());
  EXPECT_EQ(cmd->InformacaoAdicional.substr(cmd->InformacaoAdicional.size() - fim.size()), fim);
  EXPECT_GT(cmd->Codigo, 0);
  EXPECT_EQ(cmd->CodigoAVL, 1);  // the request's device-type code
  EXPECT_EQ(cmd->CodigoDispositivo, 1);
  EXPECT_EQ(cmd->CodigoUsuario, 100);
  EXPECT_EQ(cmd->RespostaComando, "AEV");
  EXPECT_EQ(cmd->IdentificadorComando, "256");
  EXPECT_EQ(cmd->IdentificadorTecnologia, "10");
  EXPECT_EQ(cmd->Status, "P");
  EXPECT_EQ(cmd->Parametros,
            "TempoTimeout=00:00\rTotalParametros=1\rESCALA=01:01\rARREDONDAMENTO=T\rTAMANHOBYTES=1\rTIPO_CAMPO=B\r"
            "VALOR=1\r");
  auto* alarmes = DaSerie(v, "N0000002");
  ASSERT_NE(alarmes, nullptr);
  const std::string padrao = "TotalAlarmes=1\rEVENTO=5\rTotalAlarmes=1\rEVENTO=7\r";
  ASSERT_GE(alarmes->InformacaoAdicional.size(), padrao.size());
  EXPECT_EQ(alarmes->InformacaoAdicional.substr(alarmes->InformacaoAdicional.size() - padrao.size()), padrao);

  // The application server stored the first one, still pending: a second within the day is
  // not built.
  Executar(*banco,
           "INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, CODIGODISPOSITIVO, DATAHORA_PEDIDO, STATUS, "
           "IDENTIFICADOR_DISPOSITIVO, IDENTIFICADOR_TECNOLOGIA, IDENTIFICADOR_COMANDO) VALUES "
           "(1, 1, CURRENT_TIMESTAMP, 'P', '00', '10', '256')");
  std::vector<std::unique_ptr<TEnvioComandos>> segundo;
  segundo.push_back(PedidoCG(1, 4661));
  EXPECT_EQ(DaSerie(Construir(segundo), "N0000001"), nullptr);
}

// The entries that depend on the device type: the keypad ('10') has its definitions and the
// checksum $5E only; the RFID reader ('13') the vehicle's plate $7A and the checksum $C6.
TEST_F(ComandosDispositivo, GrupoDeConfiguracaoPorTipoDeDispositivo) {
  CadastroCG(*banco);
  for (int tipo : {2, 5}) {
    Executar(*banco, fmt::format("INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, "
                                 "DESCRICAO, RESPOSTACOMANDO, TIMEOUT_RECONEXAO, INATIVO, APAGADO) VALUES "
                                 "({0}, {1}, '256', 'CG', 'AEV', '00:05', 'F', 'F')",
                                 900 + tipo, tipo));
    Executar(*banco,
             fmt::format("INSERT INTO DISPOSITIVOS_COMANDOS_PARAM (CODIGO, CODIGODISPOSITIVOCOMANDO, VALORFIXO, "
                         "POSICAO, ESCALA, ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO, INATIVO, APAGADO) VALUES "
                         "({0}, {0}, '1', 1, '01:01', 'T', 1, 'B', 'F', 'F')",
                         900 + tipo));
  }
  for (const char* d : {"201, 2, '$01', '1'", "202, 2, '$02', '2'", "203, 2, '$03', '3'", "501, 5, '$30', '4'"})
    Executar(*banco, std::string("INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, IDENTIFICAO, "
                                 "VALORFIXO, POSICAO, ESCALA, ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO) VALUES (") +
                         d + ", 1, '01:01', 'T', 1, 'B')");
  Iniciar();
  std::vector<std::unique_ptr<TEnvioComandos>> pedidos;
  pedidos.push_back(PedidoCG(3, 21));
  pedidos.back()->IdentificadorDispositivo = "10";
  pedidos.push_back(PedidoCG(4, 22));
  pedidos.back()->IdentificadorDispositivo = "13";
  auto v = Construir(pedidos);
  struct Caso {
    const char* serie;
    std::vector<std::string> identificacoes, valores;
  };
  for (const Caso& c : {Caso{"N0000003", {"$01", "$02", "$03", "$5E"}, {"1", "2", "3", "21"}},
                        Caso{"N0000004", {"$30", "$7A", "$C6"}, {"4", "NVD0004", "22"}}}) {
    SCOPED_TRACE(c.serie);
    auto* cmd = DaSerie(v, c.serie);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(Linhas(cmd->InformacaoAdicional, "Tamanho"), std::vector<std::string>{std::to_string(c.valores.size())});
    EXPECT_EQ(Linhas(cmd->InformacaoAdicional, "IDENTIFICACAO"), c.identificacoes);
    EXPECT_EQ(Linhas(cmd->InformacaoAdicional, "VALORFIXO"), c.valores);
  }
}

// A failed draw of the command code builds no command (it would reach the application server
// with the code -1).
TEST_F(ComandosDispositivo, GrupoDeConfiguracaoSemCodigoNaoEConstruido) {
  CadastroCG(*banco);
  Executar(*banco, "DROP SEQUENCE GEN_COMANDOS_DISPOSITIVOS");
  Iniciar();
  std::vector<std::unique_ptr<TEnvioComandos>> pedidos;
  pedidos.push_back(PedidoCG(1, 4660));
  auto v = Construir(pedidos);
  EXPECT_TRUE(v.empty()) << v.front()->Codigo;
}

// Driver lists: the whole list sorted and padded, with its closing command (checksum of the
// bytes, batch number); at most 800 cards; the changes with their three $01 header entries; a
// card code that is not hexadecimal or a batch that is not a number: one line in the main log and
// nothing sent; clearing builds nothing.
TEST_F(ComandosDispositivo, ListasDeMotoristas) {
  Iniciar();
  auto lista = [](int dispositivo, const std::string& cartoes, const std::string& lote, const char* tipo = "ELR") {
    auto p = Pedido(tipo, dispositivo);
    p->IdentificadorDispositivo = "13";
    p->VersaoFW = cartoes;
    p->VersaoFW_Key = lote;
    p->TunelOrigem = "11";
    return p;
  };
  std::string novecentos;
  int64_t somaOitocentos = 0;
  for (int i = 1; i <= 900; ++i) {
    novecentos += fmt::format("{}{:016X}", i > 1 ? "," : "", i);
    if (i <= 800) somaOitocentos += (i >> 8) + (i & 0xFF);
  }
  novecentos += ",00000000000000001";  // 17 characters: dropped
  std::vector<std::unique_ptr<TEnvioComandos>> pedidos;
  pedidos.push_back(lista(1, "1A2B,00000000000000FF", "7"));
  pedidos.push_back(lista(2, novecentos, "8"));
  pedidos.push_back(lista(3, "1A2B,12G4", "9"));  // not hexadecimal
  pedidos.push_back(lista(4, "1A2B", "lote"));    // batch not a number
  auto alr = lista(5, "1A2B, 0123456789ABCDE", "3", "ALR");
  alr->VersaoHW = "\"FF\"";
  pedidos.push_back(std::move(alr));
  pedidos.push_back(lista(6, "1A2B", "1", "ZLR"));
  pedidos.push_back(lista(7, "1A2B", "2"));
  pedidos.back()->IdentificadorDispositivo = "31";  // a Mifare reader
  auto v = Construir(pedidos);
  auto daSerie = [&](const char* serie, const char* identificador) -> const TComandoDispositivo* {
    for (auto& c : v)
      if (c->NumeroSerie == serie && c->IdentificadorComando == identificador) return c.get();
    return nullptr;
  };
  auto entrada = [](const char* id, const char* tipo, int tamanho, int64_t valor) {
    return fmt::format("IDENTIFICACAO={}\rTIPO_CAMPO={}\rESCALA=01:01\rARREDONDAMENTO=T\rTAMANHOBYTES={}\rVALORFIXO={}",
                       id, tipo, tamanho, valor);
  };
  auto* l1 = daSerie("N0000001", "257");
  ASSERT_NE(l1, nullptr);
  EXPECT_EQ(l1->InformacaoAdicional, "Tamanho=2\r" + entrada("$00", "W", 8, 255) + "\r" + entrada("$08", "W", 8, 6699));
  EXPECT_EQ(l1->RespostaComando, "DIN");
  EXPECT_EQ(l1->CodigoUsuario, 100);
  EXPECT_EQ(l1->TunelOrigem, "11");
  auto* f1 = daSerie("N0000001", "259");
  ASSERT_NE(f1, nullptr);
  EXPECT_EQ(f1->InformacaoAdicional, "Tamanho=2\r" + entrada("$01", "W", 8, 324) + "\r" + entrada("$03", "W", 2, 7));
  EXPECT_EQ(f1->Descricao, "Finalizar Envio Lista - RFID");

  auto* l2 = daSerie("N0000002", "257");
  ASSERT_NE(l2, nullptr);
  EXPECT_EQ(Linhas(l2->InformacaoAdicional, "Tamanho"), std::vector<std::string>{"800"});
  EXPECT_EQ(Linhas(l2->InformacaoAdicional, "IDENTIFICACAO").back(), "$18F8");
  EXPECT_EQ(Linhas(l2->InformacaoAdicional, "VALORFIXO").back(), "800");
  auto* f2 = daSerie("N0000002", "259");
  ASSERT_NE(f2, nullptr);
  EXPECT_EQ(Linhas(f2->InformacaoAdicional, "VALORFIXO"),
            (std::vector<std::string>{std::to_string(somaOitocentos), "8"}));

  for (const char* serie : {"N0000003", "N0000004", "N0000006"}) {
    SCOPED_TRACE(serie);
    EXPECT_EQ(DaSerie(v, serie), nullptr);
  }
  EXPECT_EQ(LinhasLogPrincipal("12G4"), 1);
  EXPECT_EQ(LinhasLogPrincipal("'lote'"), 1);

  auto* a = daSerie("N0000005", "258");
  ASSERT_NE(a, nullptr);
  // 15 digits stay unpadded and are read from their seven byte pairs.
  EXPECT_EQ(a->InformacaoAdicional, "Tamanho=3\r" + entrada("$01", "B", 1, 2) + "\r" + entrada("$01", "B", 1, 1) +
                                        "\r" + entrada("$01", "W", 2, 3) + "\rTamanho=2\r" +
                                        entrada("$00", "W", 8, 0x0123456789ABCDLL) + "\r" +
                                        entrada("$08", "W", 8, 0x1A2B) + "\rTamanho=1\r" + entrada("$00", "W", 8, 255));
  auto* mifare = daSerie("N0000007", "259");
  ASSERT_NE(mifare, nullptr);
  EXPECT_EQ(mifare->Descricao, "Finalizar Envio Lista - Mifare");
  EXPECT_EQ(v.size(), 7u);
}

// Requests kept by an earlier run while their kind had no builder are built once the builder
// starts, and leave the file.
TEST_F(ComandosDispositivo, PedidosGuardadosSemConstrutorSaoConstruidosNoInicio) {
  DBDispositivos_Intf::ListaEnvioComandos guardados;
  auto p = Pedido("BAL", 3);
  p->UltimoSerial = 77;
  guardados.Add().Assign(*p);
  std::string texto;
  plataforma::json::Escritor w(texto);
  w.AbrirLista();
  CriarListaJSon("", guardados, w, false);
  w.FecharLista();
  const auto arquivo = pasta / "Buffer" / "ComandosSemConstrutor.json";
  std::filesystem::create_directories(arquivo.parent_path());
  std::ofstream(arquivo, std::ios::binary) << texto;
  Iniciar();
  auto v = Saida(1);  // the builder starts with it: nothing else is queued
  auto* cmd = DaSerie(v, "N0000003");
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(cmd->InformacaoAdicional, "Serial=77");
  EXPECT_EQ(construtor->QuantidadeAguardando(), 0u);
  std::ifstream in(arquivo, std::ios::binary);
  std::string resto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(resto.find("N0000003"), std::string::npos);
}

// The periodic worker's requests are built: a status position with another configuration
// checksum gives the configuration-group command, and the vehicle's mobile calibrations their
// odometer and hour-meter commands.
TEST_F(ComandosDispositivo, PeriodicoPedeGrupoDeConfiguracaoECalibracoesMoveis) {
  CadastroCG(*banco);
  Executar(*banco,
           "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES "
           "(1, 1, '00', 4660)");
  Executar(*banco,
           "INSERT INTO VEICULOS_CALIBRACAO_MOBILE (CODIGOVEICULO, CRC_HODOMETRO, DELTA_HODOMETRO, "
           "CRC_HORIMETRO, DELTA_HORIMETRO) VALUES (1, 111, 12, 222, 34)");
  Iniciar();
  Registro().Definir(construtor);
  auto periodico = std::make_shared<TProcessarPeriodico>(ctx, 100);
  periodico->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return periodico->VeiculosEmCache() == 100; }));
  DBDispositivos_Intf::TLocalizacaoZORO pos;
  pos.DataHora = plataforma::CodificarDataHora(2026, 12, 16, 10, 0, 0);
  pos.DataHoraGMT = pos.DataHora + 3.0 / 24;
  pos.Latitude = -23550000;
  pos.Longitude = -46630000;
  pos.Tipo = "P";
  pos.CRC_Veiculo = 1;
  periodico->AdicionarDadosPeriodico("N0000001", "10", false, true, false, pos);
  ASSERT_TRUE(Aguardar([&] {
    std::lock_guard g(m);
    return saida.size() >= 3;
  }));
  periodico.reset();
  std::lock_guard g(m);
  std::map<std::string, std::string> porResposta;
  for (auto& c : saida) {
    EXPECT_EQ(c->NumeroSerie, "N0000001");
    porResposta[c->RespostaComando] = c->InformacaoAdicional;
  }
  ASSERT_EQ(porResposta.size(), 3u);
  EXPECT_EQ(Linhas(porResposta["AEV"], "VALORFIXO").back(), "4660");
  EXPECT_EQ(porResposta["COM"], "Delta=12CRC=111");
  EXPECT_EQ(porResposta["CIM"], "Delta=34CRC=222");
}

}  // namespace
