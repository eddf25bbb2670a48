// Driver messages through the store: "AdicionarMensagemHistorico" on the store's topic of a
// private ActiveMQ, rows in MENSAGENS of a database reached through the Firebird server, and the
// copies the application server gets ("InformarNovasMensagens" on "DBClient").
#include <gtest/gtest.h>

#include <asio/post.hpp>
#include <fstream>
#include <map>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uProcessarMensagens.h"
#include "tests/componentes/Utils/mensageria_suporte.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"
#include "tests/suporte/broker_privado.h"

using namespace dbd;
using namespace teste_dbd;

namespace {

class Mensagens : public GravadorComBroker<Mensagens> {
protected:
  void SetUp() override {
    PrepararBanco("dbd_mensagens");
    // Vehicle 1 is on a travel plan in progress (status 2) driven by partner 501; vehicle 2 has
    // only a finished plan.
    Executar(*banco,
             "INSERT INTO PARCEIROS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (501, 'JOSÉ "
             "MOTORISTA', 1, 'F')");
    Executar(*banco,
             "INSERT INTO PLANOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOMOTORISTA, CODIGOPLANOSSTATUS, "
             "APAGADO) VALUES (601, 'PLANO', 1, 501, 2, 'F')");
    Executar(*banco,
             "INSERT INTO PLANOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOMOTORISTA, CODIGOPLANOSSTATUS, "
             "APAGADO) VALUES (602, 'ENCERRADO', 2, 501, 3, 'F')");
    Habilitar("Teclado");
    IniciarGravador();
    ASSERT_TRUE(Aguardar([&] { return Registro().Mensagens() && Registro().Mensagens()->Conectado(); }));
    IniciarRemetente("TecladoQuorel");
  }
  void Enviar(const std::string& serial, const std::string& tecnologia, int usuario, const std::string& mensagem,
              const std::string& resultado, const std::string& envio = {}, bool envioNoCorpo = false) {
    // The send's name rides in the IdentificadorEnvio header; a keypad server of an earlier
    // release put it in the body.
    TEscopoIdentificador nome(envioNoCorpo ? std::string() : envio);
    gerenteRemetente.EnviarMensagemServidores(
        "", kAplicacao, "AdicionarMensagemHistorico",
        fmt::format(
            R"({{"CodigoUsuario":{},"NumeroSerie":"{}","Tecnologia":"{}","Origem":"M",)"
            R"("Mensagem":"{}","ResultadoComando":"{}"{}}})",
            usuario, serial, tecnologia, mensagem, resultado,
            envio.empty() || !envioNoCorpo ? std::string() : fmt::format(R"(,"IdentificadorEnvio":"{}")", envio)));
  }
  // The MENSAGENS row of a message text: its columns as text ("<null>" for null).
  std::map<std::string, std::string> Linha(const std::string& mensagem) {
    std::map<std::string, std::string> r;
    plataforma::bd::TTransacao t(*banco);
    plataforma::bd::TComando q(t,
                               "SELECT CODIGOVEICULO, CODIGOPLANOVIAGEM, CODIGOMOTORISTA, NOME_MOTORISTA, "
                               "CODIGOUSUARIO, NOME_OPERADOR, ORIGEM, RESULTADO, DATAHORA FROM MENSAGENS WHERE "
                               "MENSAGEM = :M");
    q.SetString("M", mensagem);
    q.Executar();
    if (q.Proximo())
      for (unsigned i = 0; i < 9; ++i) r[q.Campo(i).Nome()] = q.Campo(i).IsNull() ? "<null>" : q.Campo(i).AsString();
    q.Fechar();
    t.Commit();
    return r;
  }
  int LinhasDoLog(const std::string& texto) { return teste_dbd::LinhasDoLog(pasta, "TProcessarMensagens_", texto); }
};

// Each message lands in MENSAGENS with its vehicle, the vehicle's plan in progress and that
// plan's driver (none without one), the operator's name when a user sent it (none for user 0, also
// right after a message that had one), and reaches the application server with the same data and
// the result as the contract's enumeration. A serial that is unknown or of another technology
// leads to no vehicle: one line in the worker's log, no row, nothing sent.
TEST_F(Mensagens, MensagemGravadaComPlanoMotoristaEOperadorEChegaAoDBClient) {
  auto dbclient = Par("DBClient");
  Enviar("N0000001", "10", 2, "com operador", "S");
  ASSERT_TRUE(Aguardar([&] { return !Linha("com operador").empty(); }, 15s));
  Enviar("N0000001", "10", 0, "sem operador", "X");
  Enviar("N0000002", "10", 1, "sem plano", "F");
  Enviar("ZZ999999", "10", 1, "desconhecido", "S");
  Enviar("N0000003", "99", 1, "outra tecnologia", "C");
  ASSERT_TRUE(Aguardar([&] { return !Linha("sem plano").empty() && !Linha("sem operador").empty(); }, 15s));

  auto a = Linha("com operador");
  EXPECT_EQ(a["CODIGOVEICULO"], "1");
  EXPECT_EQ(a["CODIGOPLANOVIAGEM"], "601");
  EXPECT_EQ(a["CODIGOMOTORISTA"], "501");
  EXPECT_EQ(a["NOME_MOTORISTA"], "JOSÉ MOTORISTA");
  EXPECT_EQ(a["CODIGOUSUARIO"], "2");
  EXPECT_EQ(a["NOME_OPERADOR"], "OPERADOR");
  EXPECT_EQ(a["ORIGEM"], "M");
  EXPECT_EQ(a["RESULTADO"], "S");
  EXPECT_NE(a["DATAHORA"], "<null>");
  auto b = Linha("sem operador");
  EXPECT_EQ(b["CODIGOPLANOVIAGEM"], "601");
  EXPECT_EQ(b["CODIGOUSUARIO"], "<null>");
  EXPECT_EQ(b["NOME_OPERADOR"], "<null>");
  auto c = Linha("sem plano");
  EXPECT_EQ(c["CODIGOVEICULO"], "2");
  EXPECT_EQ(c["CODIGOPLANOVIAGEM"], "<null>");
  EXPECT_EQ(c["CODIGOMOTORISTA"], "<null>");
  EXPECT_EQ(c["NOME_MOTORISTA"], "<null>");
  EXPECT_EQ(c["NOME_OPERADOR"], "ADMIN");

  std::map<std::string, nlohmann::json> recebidas;
  const auto fim = std::chrono::steady_clock::now() + 15s;
  while (recebidas.size() < 3 && std::chrono::steady_clock::now() < fim)
    if (auto q = dbclient->Receber(200ms); q && q->Cabecalho("Funcao") == "InformarNovasMensagens") {
      const auto corpo = nlohmann::json::parse(q->Corpo);
      for (const auto& m : corpo.at("Lista")) recebidas[m.at("Mensagem").get<std::string>()] = m;
    }
  ASSERT_EQ(recebidas.size(), 3u);
  const auto& ra = recebidas["com operador"];
  EXPECT_EQ(ra.at("CodigoVeiculo"), 1);
  EXPECT_EQ(ra.at("CodigoPlanoViagem"), 601);
  EXPECT_EQ(ra.at("CodigoMotorista"), 501);
  EXPECT_EQ(ra.at("NomeMotorista"), "JOSÉ MOTORISTA");
  EXPECT_EQ(ra.at("NomeOperador"), "OPERADOR");
  EXPECT_EQ(ra.at("Resultado"), "0");  // rpSucesso: the enumeration travels as its ordinal
  EXPECT_EQ(ra.value("Codigo", 0), 0);
  EXPECT_EQ(ra.value("CodigoUsuario", 0), 0);
  EXPECT_EQ(recebidas["sem operador"].value("NomeOperador", "?"), "");
  EXPECT_EQ(recebidas["sem operador"].at("Resultado"), "3");  // rpDesconectado
  EXPECT_EQ(recebidas["sem plano"].at("Resultado"), "1");     // rpFalha
  EXPECT_EQ(recebidas["sem plano"].value("CodigoPlanoViagem", -1), 0);

  ASSERT_TRUE(Aguardar([&] { return LinhasDoLog("sem veículo: descartada") == 2; }));
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM MENSAGENS"), 3);
}

// A text that comes again under the identifier of its send (the keypad server names the frame
// that brought it; the store or the keypad server stopped before acknowledging) stays one row
// and reaches the application server once; different sends are rows of their own, also when
// they come in the same second or say the same thing. Without an identifier each broker message
// is its own send.
TEST_F(Mensagens, UmaLinhaPorEnvioMesmoEntregueDuasVezes) {
  struct TEnvio {
    std::string Texto, Identificador;
    bool NoCorpo = false;  // the identifier in the body, as an earlier keypad server sent it
  };
  struct TCaso {
    const char* Nome;
    std::vector<TEnvio> Envios;
    std::map<std::string, int> Linhas;  // text -> rows
  };
  const std::vector<TCaso> casos = {
      {"o mesmo envio duas vezes", {{"repetida", "ID:teclado-1"}, {"repetida", "ID:teclado-1"}}, {{"repetida", 1}}},
      {"dois textos no mesmo segundo",
       {{"primeiro texto", "ID:teclado-2"}, {"segundo texto", "ID:teclado-3"}},
       {{"primeiro texto", 1}, {"segundo texto", 1}}},
      {"o mesmo texto em dois envios", {{"OK", "ID:teclado-4"}, {"OK", "ID:teclado-5"}}, {{"OK", 2}}},
      {"sem identificador", {{"sem envio", ""}, {"sem envio", ""}}, {{"sem envio", 2}}},
      {"o mesmo envio duas vezes, no corpo",
       {{"versão anterior", "ID:teclado-6", true}, {"versão anterior", "ID:teclado-6", true}},
       {{"versão anterior", 1}}},
  };
  auto dbclient = Par("DBClient");
  auto w = Registro().Mensagens();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    const uint64_t antes = w->MensagensGravadas() + w->MensagensRepetidas();
    for (const auto& e : c.Envios) Enviar("N0000001", "10", 0, e.Texto, "S", e.Identificador, e.NoCorpo);
    ASSERT_TRUE(
        Aguardar([&] { return w->MensagensGravadas() + w->MensagensRepetidas() == antes + c.Envios.size(); }, 15s));
    for (const auto& [texto, linhas] : c.Linhas)
      EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM MENSAGENS WHERE MENSAGEM = '" + texto + "'"), linhas) << texto;
  }
  EXPECT_EQ(w->MensagensRepetidas(), 2u);

  // The application server got each stored row once: the copy set aside is not announced.
  std::map<std::string, int> anunciadas;
  int total = 0;
  const auto fim = std::chrono::steady_clock::now() + 15s;
  while (total < 8 && std::chrono::steady_clock::now() < fim)
    if (auto q = dbclient->Receber(200ms); q && q->Cabecalho("Funcao") == "InformarNovasMensagens") {
      const auto corpo = nlohmann::json::parse(q->Corpo);
      for (const auto& m : corpo.at("Lista")) {
        ++anunciadas[m.at("Mensagem").get<std::string>()];
        ++total;
      }
    }
  EXPECT_EQ(anunciadas, (std::map<std::string, int>{{"repetida", 1},
                                                    {"primeiro texto", 1},
                                                    {"segundo texto", 1},
                                                    {"OK", 2},
                                                    {"sem envio", 2},
                                                    {"versão anterior", 1}}));
}

}  // namespace
