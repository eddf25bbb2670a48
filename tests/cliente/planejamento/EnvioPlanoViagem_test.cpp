// Sending a travel plan end to end: CentralFrota's program block with the real main window against
// the process's shared PonteCliente on its own seeded database (loopback, Qt offscreen). A unit
// type of the suite's own with its special commands, a vehicle of the demonstration group carrying
// it, alarm rules for it and a plan with posts, a fence, a route and scripts; "Ativar Plano" queues
// the sections the travel-plan service writes into the command tables, and the sending monitor
// follows the pushed statuses of those very rows.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>

#include "cliente/base/unFrameLookUp.h"
#include "cliente/planejamento/parceiros/unParceirosBrowse.h"
#include "cliente/planejamento/parceiros/unParceirosEdita.h"
#include "cliente/planejamento/planos/unEnvioPlanoViagem.h"
#include "cliente/planejamento/planos/unMonitorEnvioPlanoViagem.h"
#include "cliente/planejamento/planos/unPlanoViagemEdita.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"

namespace {

using namespace teste_cli;
using teste_cliente::Aguardar;
namespace sdb = ServidorDataBase_Intf;

constexpr int kTipo = 69101;         // the unit type and its device; vehicle 12 carries it
constexpr int kPlano = 69105;        // the plan sent
constexpr int kPlanoAlheio = 69102;  // a plan of a vehicle the session's user does not hold

template <class T>
using TVigia = teste_cliente::TVigiaModal<T>;

class EnvioPlanoViagem : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_envio_pv"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    std::vector<std::string> c{
        fmt::format(
            "UPDATE OR INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, CODIGOTECNOLOGIA, DESCRICAO, APELIDO, RASTREADOR, "
            "POSICAO, APAGADO, INATIVO, IDENTIFICADOR) VALUES ({0}, 1, 'TESTE ENVIO', 'TENV', 'T', 1, 'F', 'F', "
            "'T69') MATCHING (CODIGO)",
            kTipo),
        fmt::format(
            "UPDATE OR INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, "
            "CONECTADO, STATUS_EQUIPAMENTO, APAGADO, ENVIANDO_PLANOVIAGEM) VALUES ({0}, 'T0069101', {0}, 1, 'F', "
            "'D', 'F', 'F') MATCHING (CODIGO)",
            kTipo),
        fmt::format("UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, APAGADO) "
                    "VALUES ({0}, 'TESTE ENVIO', 'ENV6910', 1, 1, 'F') MATCHING (CODIGO)",
                    kTipo),
        fmt::format("UPDATE OR INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DESCRICAO, "
                    "DATAHORA_ATIVACAO, REMOVIDO, CODIGOAVLS) VALUES ({0}, 12, {0}, 'RASTREADOR', CURRENT_TIMESTAMP, "
                    "'F', 0) MATCHING (CODIGO)",
                    kTipo),
        fmt::format(
            "UPDATE OR INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, APAGADO) VALUES "
            "({0}, 'TESTE ENVIO', 1, 1, 'F') MATCHING (CODIGO)",
            kTipo),
        fmt::format("UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
                    "CODIGODISPOSITIVO, CODIGOOPERACOES, CODIGOALARMES) VALUES ({0}, 1, 12, {0}, 1, {0}) MATCHING "
                    "(CODIGO)",
                    kTipo),
        // Two events the alarm set watches: an alarm (kind E) and a history report (kind H).
        Evento(69101, "EV1", 1, "F"),
        Evento(69102, "EV2", 0, "H"),
        // The unit's special commands in their order: every section kind, 130 as a second 2,
        // and two kinds that send nothing.
        Especial(1, 2, "GERAL"),
        Especial(2, 3, "POSTOS"),
        Especial(3, 4, "CERCAS"),
        Especial(4, 5, "ROTAS"),
        Especial(5, 7, "SCRIPTS"),
        Especial(6, 8, "ALARMES"),
        Especial(7, 130, "GERAL2"),
        Especial(8, 1, "NADA1"),
        Especial(9, 6, "NADA6"),
        "UPDATE OR INSERT INTO DISPOSITIVOS_COMANDOS_PARAM (CODIGO, CODIGODISPOSITIVOCOMANDO, DESCRICAO, MASCARA, "
        "VALORFIXO, POSICAO, ESCALA, ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO, INATIVO, APAGADO) VALUES (69101, 69101, "
        "'P', '', '7', 1, '1', 'N', 2, 'I', 'F', 'F') MATCHING (CODIGO)",
        // A vehicle the session's user does not hold (only the group 69101 it is not in).
        "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES (69101, "
        "'TESTE ALHEIO', 1, 'F', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, "
        "STATUS_EQUIPAMENTO, APAGADO) VALUES (69102, 'T0069102', 69101, 1, 'F', 'D', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, APAGADO) VALUES (69102, "
        "'TESTE ALHEIO', 'ALH6910', 1, 1, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DESCRICAO, "
        "DATAHORA_ATIVACAO, REMOVIDO, CODIGOAVLS) VALUES (69102, 69102, 69102, 'RASTREADOR', CURRENT_TIMESTAMP, 'F', 0) "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
        "CODIGOOPERACOES) VALUES (69102, 69101, 69102, 69102, 1) MATCHING (CODIGO)",
        fmt::format(
            "UPDATE OR INSERT INTO PLANOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA_CRIACAO, "
            "CODIGOPLANOSSTATUS, APAGADO, CODIGOOPERACOES, CODIGOEMPRESA, UTILIZAR_ESCALAS) VALUES ({}, "
            "'TESTE ALHEIO', 69102, 69102, CURRENT_TIMESTAMP, 1, 'F', 1, 1, 'T') MATCHING (CODIGO)",
            kPlanoAlheio),
        // The driver of type 7.
        "UPDATE OR INSERT INTO TIPOS_PARCEIROS (CODIGO, DESCRICAO, TIPO_PESSOA, CODIGOEMPRESA, MOTORISTA, APAGADO) "
        "VALUES (7, 'MOTORISTA', 'F', 1, 'T', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO PARCEIROS (CODIGO, DESCRICAO, CODIGO_TIPO_PARCEIRO, CODIGOEMPRESA, APAGADO) VALUES "
        "(69101, 'TESTE MOTORISTA', 7, 1, 'F') MATCHING (CODIGO)",
    };
    for (const auto& s : c) Executar(s);
  }
  static std::string Evento(int codigo, const char* id, int alarme, const char* relatorio) {
    return fmt::format(
        "EXECUTE BLOCK AS BEGIN "
        "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, APAGADO) "
        "VALUES ({0}, {1}, '{2}', '{2}', 'F') MATCHING (CODIGO); "
        "UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, ALARME_RELATORIO, "
        "ATIVAR_TELEMETRIA) VALUES ({0}, {1}, {0}, {3}, '{4}', 'F') MATCHING (CODIGO); END",
        codigo, kTipo, id, alarme, relatorio);
  }
  static std::string Especial(int posicao, int tipo, const char* id) {
    return fmt::format(
        "UPDATE OR INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
        "TIMEOUT_RECONEXAO, INSTANCIAVISIBILIDADE, INSTANCIAEXECUCAO, POSICAO, CODIGOTIPOCOMANDO, INATIVO, APAGADO) "
        "VALUES ({0}, {1}, '{2}', 'TESTE {2}', '30', 'I', 'I', {3}, {4}, 'F', 'F') MATCHING (CODIGO)",
        69100 + posicao, kTipo, id, posicao, tipo);
  }

  void SetUp() override {
    NucleoPrograma::SetUp();
    // The shared server's database is the process's: the suite's rows are written once a test.
    PrepararBanco();
    PrepararPlano();
  }
  void PrepararPlano() {
    // The plan as the sending finds it: two posts (the second with a schedule and a stored
    // PONTOPARADA 'F'), a fence of four vertices, a route of three points, three scripts (two
    // of the unit's type, one of another), one event of the unit's peripheral.
    const std::vector<std::string> c{
        fmt::format("DELETE FROM COMANDOS_PLANOVIAGEM WHERE CODIGOCOMANDODISPOSITIVO IN (SELECT CODIGO FROM "
                    "COMANDOS_DISPOSITIVOS WHERE CODIGOPLANO IN ({}, {}) OR CODIGODISPOSITIVO IN (69101, 69102))",
                    kPlano, kPlanoAlheio),
        "DELETE FROM COMANDOS_DISPOSITIVOS WHERE CODIGOPLANO IN (69105, 69102) OR CODIGODISPOSITIVO IN (69101, 69102)",
        "DELETE FROM PLANOS_ALARMESENVIADOS WHERE CODIGODISPOSITIVO = 69101",
        "UPDATE PLANOS_PONTOSVIRTUAIS SET POSICAO_AVL = NULL WHERE CODIGOPLANOVIAGEM = 69105",
        "UPDATE DISPOSITIVOS SET ENVIANDO_PLANOVIAGEM = 'F' WHERE CODIGO = 69101",
        fmt::format("UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOALARMES = {0} WHERE CODIGO = {0}", kTipo),
        fmt::format(
            "UPDATE OR INSERT INTO PLANOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGODISPOSITIVO, "
            "DATAHORA_CRIACAO, CODIGOPLANOSSTATUS, APAGADO, CODIGOOPERACOES, CODIGOEMPRESA, UTILIZAR_ESCALAS, "
            "CODIGOMOTORISTA, CELULAR1) VALUES ({0}, 'TESTE ENVIO', 12, {1}, CURRENT_TIMESTAMP, 1, 'F', 1, 1, 'T', "
            "NULL, NULL) "
            "MATCHING (CODIGO)",
            kPlano, kTipo),
        "DELETE FROM SCRIPTS_COMANDOS_PARAMETROS WHERE CODIGO BETWEEN 69100 AND 69199",
        "DELETE FROM SCRIPTS_COMANDOS WHERE CODIGO BETWEEN 69100 AND 69199",
        "UPDATE OR INSERT INTO SCRIPTS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, IDENTIFICADOR_DISPOSITIVO) VALUES (69101, "
        "69105, 'S1', 'T69') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SCRIPTS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, IDENTIFICADOR_DISPOSITIVO) VALUES (69102, "
        "69105, 'S2', '00') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SCRIPTS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, IDENTIFICADOR_DISPOSITIVO) VALUES (69103, "
        "69105, 'S3', 'T69') MATCHING (CODIGO)",
        "INSERT INTO SCRIPTS_COMANDOS (CODIGO, CODIGOSCRIPT, IDENTIFICADOR_COMANDO, IDENTIFICADOR_PERIFERICO) VALUES "
        "(69101, 69103, 'BZ', 'T69')",
        "INSERT INTO SCRIPTS_COMANDOS_PARAMETROS (CODIGO, CODIGOSCRIPTCOMANDO, INDICE, VALOR, ESCALA, ARREDONDAMENTO, "
        "TAMANHOBYTES, TIPO_CAMPO) VALUES (69102, 69101, 1, 'B', '', 'N', 1, 'S')",
        "INSERT INTO SCRIPTS_COMANDOS_PARAMETROS (CODIGO, CODIGOSCRIPTCOMANDO, INDICE, VALOR, ESCALA, ARREDONDAMENTO, "
        "TAMANHOBYTES, TIPO_CAMPO) VALUES (69101, 69101, 0, 'A', '1', 'N', 2, 'I')",
        "UPDATE OR INSERT INTO PLANOS_PONTOSVIRTUAIS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, LATITUDE, LONGITUDE, RAIO, "
        "APAGADO, PONTOPARADA, CHECKPOINT, NOTIFICACAO_ENTRADASAIDA, CODIGOSCRIPTENTRADA, CODIGOSCRIPTSAIDA) VALUES "
        "(69101, 69105, 'P1', -23500000, -46600000, 100, 'F', 'T', 'F', 'F', 69103, 69102) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO PLANOS_PONTOSVIRTUAIS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, LATITUDE, LONGITUDE, RAIO, "
        "APAGADO, PONTOPARADA, CHECKPOINT, NOTIFICACAO_ENTRADASAIDA, CODIGOSCRIPTENTRADA, CODIGOSCRIPTSAIDA) VALUES "
        "(69102, 69105, 'P2', -23600000, -46700000, 50, 'F', 'F', 'T', 'F', NULL, 69101) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO PLANOS_PROGRAMACAOHORARIO (CODIGO, CODIGOPLANOSPONTOS, PERMANENCIA, TOLERANCIA) VALUES "
        "(69101, 69102, 10, 5) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO PLANOS_CERCAS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, CODIGOSCRIPTENTRADA, "
        "CODIGOSCRIPTSAIDA) VALUES (69101, 69105, 'C1', 69101, NULL) MATCHING (CODIGO)",
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 4) DO BEGIN UPDATE OR INSERT INTO "
        "PLANOS_CERCASPONTOS (CODIGO, CODIGOCERCA, X, Y) VALUES (69100 + :I, 69101, -46000000 - :I, -23000000 - :I) "
        "MATCHING (CODIGO); I = I + 1; END END",
        "UPDATE OR INSERT INTO PLANOS_ROTAS (CODIGO, CODIGOPLANO, DESCRICAO, CODIGOSCRIPTENTRADA, CODIGOSCRIPTSAIDA, "
        "LARGURA) VALUES (69101, 69105, 'R1', NULL, 69103, 30) MATCHING (CODIGO)",
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3) DO BEGIN UPDATE OR INSERT INTO "
        "PLANOS_ROTASPONTOS (CODIGO, CODIGOPLANOROTA, X, Y) VALUES (69100 + :I, 69101, -45000000 - :I, -22000000 - :I) "
        "MATCHING (CODIGO); I = I + 1; END END",
        "UPDATE OR INSERT INTO PLANOS_EVENTOS (CODIGO, CODIGOPLANO, IDENTIFICADOR_EVENTO, CODIGOSCRIPT, "
        "IDENTIFICADOR_PERIFERICO) VALUES (69101, 69105, 'EV1', 69103, 'T69') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO PLANOS_EVENTOS_PARAMETROS (CODIGO, CODIGOPLANOEVENTO, INDICE, VALOR, MASCARA, ESCALA, "
        "ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO) VALUES (69101, 69101, 0, '5', '99', '1', 'N', 1, 'I') MATCHING "
        "(CODIGO)",
        "UPDATE OR INSERT INTO PLANOS_CONFIGURACOESGERAIS (CODIGO, CODIGOPLANOVIAGEM, CODIGOTIPO_DISPOSITIVO, DESCRICAO, "
        "IDENTIFICAO, VALORFIXO, POSICAO, INVISIVEL_PLANOVIAGEM, ESCALA, ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO) "
        "VALUES (69102, 69105, 69101, 'OCULTA', 'CG2', '9', 2, 'T', '', 'N', 1, 'I') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO PLANOS_CONFIGURACOESGERAIS (CODIGO, CODIGOPLANOVIAGEM, CODIGOTIPO_DISPOSITIVO, DESCRICAO, "
        "IDENTIFICAO, VALORFIXO, POSICAO, INVISIVEL_PLANOVIAGEM, ESCALA, ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO) "
        "VALUES (69101, 69105, 69101, 'VISIVEL', 'CG1', '3', 1, 'F', '1', 'N', 2, 'I') MATCHING (CODIGO)",
    };
    for (const auto& s : c) Executar(s);
  }

  // Logged in, the session holding its user's vehicles as the fleet screens leave it.
  bool Entrar() {
    if (!Iniciar()) return false;
    programa.DM->ServidorDB().GetOperacoes(programa.DM->CodigoUsuario());
    return true;
  }
  std::unique_ptr<cliente::TfrmPlanoViagemEdita> Editor(int plano) {
    // The unit's one peripheral with the command the plan's script uses.
    cliente::TfrmPlanoViagemEdita::FontePerifericos() = [](bool, int, int, int, const std::string&) {
      auto l = std::make_unique<sdb::ListaPerifericos>();
      auto& p = l->Add();
      p.Codigo = kTipo;
      p.Descricao = "TESTE ENVIO";
      p.Identificador = "T69";
      auto& c = p.GetComandos().Add();
      c.IdentificadorComando = "BZ";
      c.Descricao = "BUZINA";
      c.IndicePeriferico = kTipo;
      for (int i = 0; i < 2; ++i) c.GetParametros().Add().Indice = i;
      return l;
    };
    teste_cliente::TRespondedor respondedor;
    auto e = std::make_unique<cliente::TfrmPlanoViagemEdita>(programa.Principal.get(), plano, QVariantList{1, 1}, 1);
    Aguardar([&] { return e->qryPlanos->Ativa() && !e->Aguarde->isVisible(); });
    EXPECT_EQ(respondedor.Textos().join("|").toStdString(), "");
    return e;
  }
  // The plan's queued commands, "identifier:texts" in order.
  std::vector<std::string> Fila(int plano) {
    std::vector<std::string> r;
    const std::string ids = Texto(fmt::format(
        "SELECT IDENTIFICADOR_COMANDO FROM COMANDOS_DISPOSITIVOS WHERE CODIGOPLANO = {} ORDER BY CODIGO", plano));
    if (ids.empty()) return r;
    size_t i = 0;
    while (i <= ids.size()) {
      const size_t f = ids.find(',', i);
      r.push_back(ids.substr(i, f == std::string::npos ? std::string::npos : f - i));
      if (f == std::string::npos) break;
      i = f + 1;
    }
    return r;
  }
  std::string Dados(const char* comando) {
    return Texto(fmt::format(
        "SELECT FIRST 1 P.PARAMETROS FROM COMANDOS_PLANOVIAGEM P JOIN COMANDOS_DISPOSITIVOS C ON C.CODIGO = "
        "P.CODIGOCOMANDODISPOSITIVO WHERE C.CODIGOPLANO = {} AND C.IDENTIFICADOR_COMANDO = '{}' ORDER BY C.CODIGO",
        kPlano, comando));
  }
  // Pushes, as the event pump does, a status for every command of the plan.
  void Confirmar(sdb::StatusPendencia status, sdb::ResultadoPendencia resultado) {
    const std::string codigos =
        Texto(fmt::format("SELECT CODIGO FROM COMANDOS_DISPOSITIVOS WHERE CODIGOPLANO = {} ORDER BY CODIGO", kPlano));
    size_t i = 0;
    while (i < codigos.size()) {
      const size_t f = codigos.find(',', i);
      sdb::TNovaPendencia p;
      p.Codigo = std::stoll(codigos.substr(i, f == std::string::npos ? std::string::npos : f - i));
      p.Status = status;
      p.Resultado = resultado;
      p.RespostaComando = "EPV";
      programa.DM->AtualizarComandosEnvioPlanoViagem(p);  // p goes away: the monitor keeps a copy
      if (f == std::string::npos) break;
      i = f + 1;
    }
  }
};

std::string CR(std::initializer_list<const char*> linhas) {
  std::string r;
  for (const char* l : linhas) (r += l) += '\r';
  return r;
}

// Each line is key, "=", value and a carriage return alone; a value holding CR, LF or NUL is
// refused naming the entity it belongs to.
TEST(TextoSecao, LinhasEValoresRecusados) {
  cliente::TTextoSecao t;
  t.AdicionarLinha("A", std::string_view("x"));
  t.AdicionarLinha("B", -12LL);
  t.AdicionarLinha("C", tabelas::Valor());
  EXPECT_EQ(t.Texto(), "A=x\rB=-12\rC=\r");
  for (const std::string& valor : {std::string("a\rb"), std::string("a\nb"), std::string("a\0b", 3)}) {
    cliente::TTextoSecao u;
    u.Entidade("o posto de controle \"P1\"");
    try {
      u.AdicionarLinha("LATITUDE", std::string_view(valor));
      ADD_FAILURE() << "accepted";
    } catch (const cliente::TErroSecao& e) {
      EXPECT_NE(std::string(e.what()).find("o posto de controle \"P1\""), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("LATITUDE"), std::string::npos);
    }
    EXPECT_EQ(u.Texto(), "");
  }
}

// The four large sections of a plan drawn at random (a fixed seed): codes out of row order, some
// repeated, masters' rows interleaved, nulls, scripts of another unit and of another plan, links to
// scripts that do not exist. Their bytes, and the numbers the posts are given, must stay those of
// the golden file: a faster encoding that reorders, drops or rewrites a line fails here.
TEST(TextoSecao, PlanoSorteadoIgualAoDourado) {
  using tabelas::DefCampo;
  using tabelas::TipoCampo;
  using tabelas::Valor;
  const auto C = [](const char* nome, TipoCampo t = TipoCampo::Inteiro) {
    DefCampo d;
    d.Nome = nome;
    d.Tipo = t;
    if (t == TipoCampo::Texto) d.Tamanho = 64;
    return d;
  };
  const auto linha = [](tabelas::Tabela& t, std::vector<std::pair<const char*, Valor>> valores) {
    t.Acrescentar();
    for (auto& [campo, v] : valores) t.DefinirValor(campo, std::move(v));
    t.Gravar();
  };
  std::mt19937 r(6969);  // its raw numbers are the same everywhere
  const auto sorteio = [&](int n) { return static_cast<long long>(r() % static_cast<unsigned>(n)); };
  const auto talvez = [&](Valor v) { return sorteio(8) == 0 ? Valor() : v; };
  // Codes 1..n in random order, one in ten repeating the one before.
  const auto codigos = [&](int n) {
    std::vector<long long> c;
    for (int i = 1; i <= n; ++i) c.push_back(!c.empty() && sorteio(10) == 0 ? c.back() : i * 3 + sorteio(3));
    for (size_t i = c.size(); i > 1; --i) std::swap(c[i - 1], c[sorteio(static_cast<int>(i))]);
    return c;
  };

  cliente::TfrmPlanoViagemEdita e(nullptr, 0, QVariantList{1, 1}, 1);
  QCoreApplication::removePostedEvents(&e, cliente::kEventoCarregarDados);
  e.qryPlanos->AoNovoRegistro = nullptr;
  e.qryPlanos->CriarLocal({C("CODIGO")});
  linha(*e.qryPlanos, {{"CODIGO", Valor(1)}});
  e.qryPontosVirtuais->CriarLocal({C("CODIGO"), C("CODIGOPLANOVIAGEM"), C("DESCRICAO", TipoCampo::Texto), C("LATITUDE"),
                                   C("LONGITUDE"), C("PONTOPARADA", TipoCampo::Texto),
                                   C("CHECKPOINT", TipoCampo::Texto), C("NOTIFICACAO_ENTRADASAIDA", TipoCampo::Texto),
                                   C("RAIO"), C("CODIGOSCRIPTENTRADA"), C("CODIGOSCRIPTSAIDA"), C("POSICAO_AVL")});
  e.qryPlanosProgramacaoHorario->CriarLocal({C("CODIGO"), C("CODIGOPLANOSPONTOS")});
  e.qryPlanosCercas->CriarLocal({C("CODIGO"), C("CODIGOPLANOVIAGEM"), C("DESCRICAO", TipoCampo::Texto),
                                 C("CODIGOSCRIPTENTRADA"), C("CODIGOSCRIPTSAIDA")});
  e.qryPlanosCercasPontos->CriarLocal({C("CODIGO"), C("CODIGOCERCA"), C("X"), C("Y")});
  e.qryRotas->CriarLocal({C("CODIGO"), C("CODIGOPLANO"), C("DESCRICAO", TipoCampo::Texto), C("CODIGOSCRIPTENTRADA"),
                          C("CODIGOSCRIPTSAIDA"), C("LARGURA")});
  e.qryRotasPontos->CriarLocal({C("CODIGO"), C("CODIGOPLANOROTA"), C("X"), C("Y")});
  e.qryScripts->CriarLocal({C("CODIGO"), C("CODIGOPLANOVIAGEM"), C("DESCRICAO", TipoCampo::Texto),
                            C("IDENTIFICADOR_DISPOSITIVO", TipoCampo::Texto)});
  e.qryScriptsComandos->CriarLocal({C("CODIGO"), C("CODIGOSCRIPT"), C("IDENTIFICADOR_COMANDO", TipoCampo::Texto),
                                    C("IDENTIFICADOR_PERIFERICO", TipoCampo::Texto)});
  e.qryScriptsComandosParametros->CriarLocal(
      {C("CODIGO"), C("CODIGOSCRIPTCOMANDO"), C("INDICE"), C("VALOR", TipoCampo::Texto), C("ESCALA", TipoCampo::Texto),
       C("ARREDONDAMENTO", TipoCampo::Texto), C("TAMANHOBYTES"), C("TIPO_CAMPO", TipoCampo::Texto)});

  const auto scripts = codigos(40);
  const auto script = [&] { return sorteio(6) == 0 ? Valor(1000 + sorteio(5)) : talvez(Valor(scripts[sorteio(40)])); };
  for (const long long s : scripts)
    linha(*e.qryScripts, {{"CODIGO", Valor(s)},
                          {"CODIGOPLANOVIAGEM", Valor(1 + sorteio(2))},
                          {"DESCRICAO", Valor("S" + std::to_string(s))},
                          {"IDENTIFICADOR_DISPOSITIVO", Valor(sorteio(5) == 0 ? "OUT" : "T69")}});
  const auto comandos = codigos(90);
  for (const long long c : comandos)
    linha(*e.qryScriptsComandos, {{"CODIGO", Valor(c)},
                                  {"CODIGOSCRIPT", Valor(scripts[sorteio(40)])},
                                  {"IDENTIFICADOR_COMANDO", talvez(Valor("K" + std::to_string(sorteio(30))))},
                                  {"IDENTIFICADOR_PERIFERICO", Valor(sorteio(2) ? "T69" : "P2")}});
  for (const long long p : codigos(220))
    linha(*e.qryScriptsComandosParametros, {{"CODIGO", Valor(p)},
                                            {"CODIGOSCRIPTCOMANDO", Valor(comandos[sorteio(90)])},
                                            {"INDICE", Valor(sorteio(4))},
                                            {"VALOR", talvez(Valor(std::to_string(sorteio(1000))))},
                                            {"ESCALA", Valor(sorteio(2) ? "1" : "0.1")},
                                            {"ARREDONDAMENTO", talvez(Valor(sorteio(2) ? "N" : "S"))},
                                            {"TAMANHOBYTES", talvez(Valor(1 + sorteio(4)))},
                                            {"TIPO_CAMPO", Valor(sorteio(2) ? "I" : "H")}});
  const auto postos = codigos(80);
  for (const long long p : postos) {
    linha(*e.qryPontosVirtuais, {{"CODIGO", Valor(p)},
                                 {"CODIGOPLANOVIAGEM", Valor(1)},
                                 {"DESCRICAO", Valor("P" + std::to_string(p))},
                                 {"LATITUDE", talvez(Valor(-23000000 - sorteio(100000)))},
                                 {"LONGITUDE", Valor(-46000000 - sorteio(100000))},
                                 {"PONTOPARADA", talvez(Valor(sorteio(2) ? "T" : "F"))},
                                 {"CHECKPOINT", Valor(sorteio(2) ? "T" : "F")},
                                 {"NOTIFICACAO_ENTRADASAIDA", talvez(Valor(sorteio(2) ? "T" : "F"))},
                                 {"RAIO", Valor(50 + sorteio(200))},
                                 {"CODIGOSCRIPTENTRADA", script()},
                                 {"CODIGOSCRIPTSAIDA", script()},
                                 {"POSICAO_AVL", sorteio(3) == 0 ? Valor(1 + sorteio(80)) : Valor()}});
    for (long long h = sorteio(4) == 0 ? 1 + sorteio(2) : 0; h > 0; --h)
      linha(*e.qryPlanosProgramacaoHorario, {{"CODIGO", Valor(p * 10 + h)}, {"CODIGOPLANOSPONTOS", Valor(p)}});
  }
  linha(*e.qryPlanosProgramacaoHorario, {{"CODIGO", Valor(9999)}, {"CODIGOPLANOSPONTOS", Valor(99999)}});
  // The fences' vertices with some nulls, the routes' integers only.
  const auto formas = [&](tabelas::Tabela& f, tabelas::Tabela& v, const char* plano, const char* mestre, bool largura) {
    const auto c = codigos(20);
    for (const long long k : c) {
      std::vector<std::pair<const char*, Valor>> valores{{"CODIGO", Valor(k)},
                                                         {plano, Valor(1)},
                                                         {"DESCRICAO", Valor("F" + std::to_string(k))},
                                                         {"CODIGOSCRIPTENTRADA", script()},
                                                         {"CODIGOSCRIPTSAIDA", script()}};
      if (largura) valores.emplace_back("LARGURA", talvez(Valor(10 + sorteio(40))));
      linha(f, std::move(valores));
    }
    for (const long long p : codigos(300))
      linha(v, {{"CODIGO", Valor(p)},
                {mestre, Valor(c[sorteio(20)])},
                {"X", Valor(-46000000 - sorteio(100000))},
                {"Y", largura ? Valor(-23000000 - sorteio(100000)) : talvez(Valor(-23000000 - sorteio(100000)))}});
  };
  formas(*e.qryPlanosCercas, *e.qryPlanosCercasPontos, "CODIGOPLANOVIAGEM", "CODIGOCERCA", false);
  formas(*e.qryRotas, *e.qryRotasPontos, "CODIGOPLANO", "CODIGOPLANOROTA", true);

  cliente::TEnvioPlanoViagem envio(e);
  envio.FiltrarScripts("T69");
  std::string obtido;
  for (const std::string& s :
       {envio.MontarPostosControle(), envio.MontarCercas(), envio.MontarRotas(), envio.MontarScripts()})
    (obtido += s) += "\n----\n";
  auto& v = *e.qryPontosVirtuais;
  for (int n = 1; n <= v.QuantidadeRegistros(); ++n)
    obtido += std::to_string(v.ValorNaLinha(n, v.IndiceCampo("CODIGO")).ComoInteiro()) + " -> " +
              v.ValorNaLinha(n, v.IndiceCampo("POSICAO_AVL")).ComoTexto() + "\n";
  const auto dourado = std::filesystem::path(NORVALE_DADOS_PLANOS) / "secoes_plano_sorteado.txt";
  if (std::getenv("NORVALE_GRAVAR_DOURADOS")) std::ofstream(dourado, std::ios::binary) << obtido;
  std::ifstream arquivo(dourado, std::ios::binary);
  std::stringstream esperado;
  esperado << arquivo.rdbuf();
  ASSERT_FALSE(esperado.str().empty()) << dourado;
  EXPECT_EQ(obtido, esperado.str());
}

// "Ativar Plano": the start command, one section per special command in their order (130 as a
// second kind 2, nothing for 1 and 6), the end command, each text as the unit is to read it; the
// alarm events sent recorded under the unit's device; the monitor lists the sending's rows and
// closes with OK once the pushed statuses say every one succeeded.
TEST_F(EnvioPlanoViagem, AtivarPlanoEnviaSecoesEAcompanha) {
  ASSERT_TRUE(Entrar());
  auto e = Editor(kPlano);
  ASSERT_TRUE(e->btnEnviar->isVisible() || !e->isVisible());
  ASSERT_TRUE(e->actEnviar->isEnabled());
  std::vector<std::string> linhasMonitor;
  bool sucessoAntes = true;
  TVigia<cliente::TfrmComandosEnvioPlanoViagem> monitor([&](cliente::TfrmComandosEnvioPlanoViagem& m) {
    auto& t = *m.qryComandosPendentes;
    for (int n = 1; n <= t.QuantidadeRegistros(); ++n)
      linhasMonitor.push_back(t.ValorNaLinha(n, t.IndiceCampo("STATUS_NOME")).ComoTexto());
    sucessoAntes = m.TodosComandosSucesso();
    if (const char* pasta = std::getenv("NORVALE_CAPTURAS")) m.grab().save(QString(pasta) + "/plano_envio_monitor.png");
    Confirmar(sdb::StatusPendencia_spExecutado, sdb::ResultadoPendencia_rpSucesso);
  });
  teste_cliente::TRespondedor respondedor;
  e->actEnviarExecute();
  EXPECT_EQ(monitor.vezes, 1);
  EXPECT_FALSE(sucessoAntes);
  EXPECT_EQ(e->result(), QDialog::Accepted);
  EXPECT_EQ(respondedor.Textos().join("|").toStdString(),
            "Confirma envio do plano de viagem para o ZORO|Envio de plano de viagem terminado!");
  EXPECT_EQ(Fila(kPlano), (std::vector<std::string>{"IniEnvioPV", "GERAL", "POSTOS", "CERCAS", "ROTAS", "SCRIPTS",
                                                    "ALARMES", "GERAL2", "FimEnvioPV"}));
  EXPECT_EQ(linhasMonitor, std::vector<std::string>(9, "Pendente"));
  EXPECT_EQ(Texto("SELECT RESPOSTACOMANDO FROM COMANDOS_DISPOSITIVOS WHERE CODIGOPLANO = 69105 AND "
                  "IDENTIFICADOR_COMANDO = 'POSTOS'"),
            "EPV");
  // Scripts of the unit's type by code: S1 is 0, S3 is 1; S2 (another type) and none are -1.
  const std::string geral = CR(
      {"Tamanho=2",   "IDENTIFICACAO=CG1", "TIPO_CAMPO=I",     "ESCALA=1",       "ARREDONDAMENTO=N",  "TAMANHOBYTES=2",
       "VALORFIXO=3", "IDENTIFICACAO=CG2", "TIPO_CAMPO=I",     "ESCALA=",        "ARREDONDAMENTO=N",  "TAMANHOBYTES=1",
       "VALORFIXO=9", "Tamanho=1",         "EVENTO=EV1",       "CODIGOSCRIPT=1", "TotalParametros=1", "VALOR=5",
       "MASCARA=99",  "ESCALA=1",          "ARREDONDAMENTO=N", "TAMANHOBYTES=1"});
  EXPECT_EQ(Dados("GERAL"), geral);
  EXPECT_EQ(Dados("GERAL2"), geral);
  EXPECT_EQ(Dados("POSTOS"),
            CR({"Tamanho=2", "Posicao=1", "LATITUDE=-23500000", "LONGITUDE=-46600000", "PONTOPARADA=T", "CHECKPOINT=F",
                "NOTIFICACAOENTRADASAIDA=F", "RAIO=100", "CODIGOSCRIPTENTRADA=1", "CODIGOSCRIPTSAIDA=-1", "Posicao=2",
                "LATITUDE=-23600000", "LONGITUDE=-46700000", "PONTOPARADA=T", "CHECKPOINT=T",
                "NOTIFICACAOENTRADASAIDA=T", "RAIO=50", "CODIGOSCRIPTENTRADA=-1", "CODIGOSCRIPTSAIDA=0"}));
  EXPECT_EQ(Texto("SELECT LIST(POSICAO_AVL, ',') FROM (SELECT POSICAO_AVL FROM PLANOS_PONTOSVIRTUAIS WHERE "
                  "CODIGOPLANOVIAGEM = 69105 ORDER BY CODIGO)"),
            "1,2");
  EXPECT_EQ(Dados("CERCAS"), CR({"Tamanho=1", "Posicao=1", "CODIGOSCRIPTENTRADA=0", "CODIGOSCRIPTSAIDA=-1",
                                 "NumeroPontos=4", "Y=-23000001", "X=-46000001", "Y=-23000002", "X=-46000002",
                                 "Y=-23000003", "X=-46000003", "Y=-23000004", "X=-46000004"}));
  EXPECT_EQ(Dados("ROTAS"), CR({"Tamanho=1", "Posicao=1", "CODIGOSCRIPTENTRADA=-1", "CODIGOSCRIPTSAIDA=1", "LARGURA=30",
                                "TotalPontos=3", "Y=-22000001", "X=-45000001", "Y=-22000002", "X=-45000002",
                                "Y=-22000003", "X=-45000003"}));
  EXPECT_EQ(Dados("SCRIPTS"),
            CR({"Periferico=T69", "TotalScripts=2", "Script=0", "TotalComandos=0", "Script=1", "TotalComandos=1",
                "IDENTIFICADOR_COMANDO=BZ", "IDENTIFICADOR_PERIFERICO=T69", "TotalParametros=2", "ESCALA=1",
                "ARREDONDAMENTO=N", "TAMANHOBYTES=2", "TIPO_CAMPO=I", "VALOR=A", "ESCALA=", "ARREDONDAMENTO=N",
                "TAMANHOBYTES=1", "TIPO_CAMPO=S", "VALOR=B"}));
  EXPECT_EQ(Dados("ALARMES"), CR({"TotalAlarmes=1", "EVENTO=EV1", "TotalAlarmes=2", "EVENTO=EV1", "EVENTO=EV2"}));
  EXPECT_EQ(Texto("SELECT PARAMETROS FROM COMANDOS_DISPOSITIVOS WHERE CODIGOPLANO = 69105 AND IDENTIFICADOR_COMANDO "
                  "= 'GERAL'"),
            CR({"TempoTimeout=30", "TotalParametros=1", "ESCALA=1", "ARREDONDAMENTO=N", "TAMANHOBYTES=2",
                "TIPO_CAMPO=I", "VALOR=7"}));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS WHERE CODIGOPLANO = 69105 AND IDENTIFICADOR_COMANDO = "
                  "'POSTOS' AND PARAMETROS LIKE '%' || ASCII_CHAR(10) || '%'"),
            "0");
  // Filed under the unit's device, the key the server reads them by.
  EXPECT_EQ(Texto("SELECT LIST(IDENTIFICADOR_EVENTO || TIPO_LISTA, ',') FROM (SELECT IDENTIFICADOR_EVENTO, TIPO_LISTA "
                  "FROM PLANOS_ALARMESENVIADOS WHERE CODIGODISPOSITIVO = 69101 AND CODIGOVEICULO = 12 ORDER BY 1)"),
            "EV1E,EV2H");
}

// "Cancelar Envio" on the monitor: the plan's open commands end as finished and cancelled, the
// unit no longer receiving, and the editor closes with Cancel.
TEST_F(EnvioPlanoViagem, CancelarEnvioNoMonitor) {
  ASSERT_TRUE(Entrar());
  auto e = Editor(kPlano);
  TVigia<cliente::TfrmComandosEnvioPlanoViagem> monitor(
      [&](cliente::TfrmComandosEnvioPlanoViagem& m) { m.btnCancelarEnvio->click(); });
  teste_cliente::TRespondedor respondedor({"OK", "OK", "OK"});
  e->actEnviarExecute();
  EXPECT_EQ(monitor.vezes, 1);
  EXPECT_EQ(e->result(), QDialog::Rejected);
  EXPECT_EQ(respondedor.Textos().join("|").toStdString(),
            "Confirma envio do plano de viagem para o ZORO|Realmente deseja cancelar o envio do plano de "
            "viagem?|Cancelamento Concluído!");
  EXPECT_EQ(Texto("SELECT LIST(DISTINCT STATUS || RESULTADO) FROM COMANDOS_DISPOSITIVOS WHERE CODIGOPLANO = 69105 "
                  "AND RESPOSTACOMANDO = 'EPV'"),
            "FC");
  EXPECT_EQ(Texto("SELECT ENVIANDO_PLANOVIAGEM FROM DISPOSITIVOS WHERE CODIGO = 69101"), "F");
}

// A session that does not hold the vehicle yet (its operations not loaded): the server refuses the
// start, the editor shows it over itself (the save's close waits for the sending's end), closes
// with OK afterwards and queues nothing.
TEST_F(EnvioPlanoViagem, InicioRecusadoPeloServidor) {
  ASSERT_TRUE(Iniciar());
  auto e = Editor(kPlano);
  e->show();
  ASSERT_TRUE(Aguardar([&] { return e->isVisible(); }));
  TVigia<cliente::TfrmComandosEnvioPlanoViagem> monitor([](cliente::TfrmComandosEnvioPlanoViagem& m) {
    m.CancelamentoSolicitado = true;
    m.done(QDialog::Rejected);
  });
  // Each box's text, and whether the editor was on screen under it; answered with OK.
  QStringList caixas;
  QTimer vigia;
  vigia.setInterval(5);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* c = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!c || !c->isVisible() || c->property("visto").toBool()) return;
    c->setProperty("visto", true);
    caixas << QString("%1 [%2]").arg(c->text(), e->isVisible() ? "editor" : "sem editor");
    for (auto* b : c->buttons())
      if (b->text() == "OK") b->click();
  });
  vigia.start();
  e->actEnviarExecute();
  vigia.stop();
  EXPECT_EQ(monitor.vezes, 0);
  EXPECT_EQ(caixas.join("|").toStdString(),
            "Confirma envio do plano de viagem para o ZORO [editor]|O servidor recusou o envio do plano de viagem "
            "para este veículo. [editor]");
  EXPECT_FALSE(e->isVisible());
  EXPECT_EQ(e->result(), QDialog::Accepted);
  EXPECT_EQ(Fila(kPlano), std::vector<std::string>{});
  // The plan was saved before the start was asked for, and the session goes on.
  EXPECT_EQ(Texto("SELECT CELULAR1 FROM PLANOS WHERE CODIGO = 69105"), "lixo");
  auto outra = Editor(kPlano);
  EXPECT_TRUE(outra->qryPlanos->Ativa());
}

// Leaving the monitor without cancelling (its window closed, the question answered OK) is neither
// success nor a cancel: the editor says the sending did not end.
TEST_F(EnvioPlanoViagem, SairDoMonitorSemCancelar) {
  ASSERT_TRUE(Entrar());
  auto e = Editor(kPlano);
  TVigia<cliente::TfrmComandosEnvioPlanoViagem> monitor([](cliente::TfrmComandosEnvioPlanoViagem& m) { m.reject(); });
  teste_cliente::TRespondedor respondedor({"OK", "OK", "OK"});
  e->actEnviarExecute();
  EXPECT_EQ(monitor.vezes, 1);
  EXPECT_EQ(respondedor.Textos().join("|").toStdString(),
            "Confirma envio do plano de viagem para o ZORO|Ainda existem comandos não finalizados, realmente deseja "
            "sair?|O Envio do plano de viagem não foi concluído!\rO AVL não estava conectado");
  EXPECT_EQ(e->result(), QDialog::Accepted);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS WHERE CODIGOPLANO = 69105 AND STATUS = 'P'"), "9");
}

// A unit still receiving a plan: the editor offers "Cancelar Envio" in place of saving and
// sending; it finishes the plan's open sending commands, clears the unit's flag and closes.
TEST_F(EnvioPlanoViagem, EditorCancelaEnvioEmCurso) {
  ASSERT_TRUE(Entrar());
  Executar("UPDATE DISPOSITIVOS SET ENVIANDO_PLANOVIAGEM = 'T' WHERE CODIGO = 69101");
  Executar(
      fmt::format("INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, DESCRICAO, CODIGODISPOSITIVO, CODIGOUSUARIO, "
                  "CODIGOPLANO, STATUS, RESPOSTACOMANDO, DATAHORA_PEDIDO) VALUES (69150, 'TESTE ABERTO', {}, 1, {}, "
                  "'P', 'EPV', CURRENT_TIMESTAMP)",
                  kTipo, kPlano));
  auto e = Editor(kPlano);
  e->show();
  Aguardar([&] { return e->isVisible(); });
  EXPECT_TRUE(e->btnCancelarEnvio->isVisible());
  EXPECT_FALSE(e->actEnviar->isEnabled());
  EXPECT_FALSE(e->btnEnviar->isEnabled());
  e->btnCancelarEnvio->click();
  EXPECT_EQ(e->result(), QDialog::Accepted);
  EXPECT_EQ(Texto("SELECT STATUS || RESULTADO FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = 69150"), "FC");
  EXPECT_EQ(Texto("SELECT ENVIANDO_PLANOVIAGEM FROM DISPOSITIVOS WHERE CODIGO = 69101"), "F");
}

// A value that would add lines to the unit's text stops the sending before anything is queued,
// naming the entity; no alarm rule asks first and No sends nothing; a vehicle the session does not
// hold is refused by the server, the error shown, nothing queued.
TEST_F(EnvioPlanoViagem, EnvioRecusadoNadaNaFila) {
  ASSERT_TRUE(Entrar());
  struct Caso {
    const char* nome;
    std::vector<std::string> sql;
    int plano;
    std::deque<QString> respostas;
    const char* textos;
  };
  const std::vector<Caso> casos{
      {"quebra de linha",
       {"UPDATE SCRIPTS_COMANDOS_PARAMETROS SET VALOR = 'A' || ASCII_CHAR(10) || 'B' WHERE CODIGO = 69102"},
       kPlano,
       {"OK"},
       "Confirma envio do plano de viagem para o ZORO|O plano de viagem não foi enviado: o valor de \"VALOR\" em o "
       "script \"S3\" contém quebra de linha ou caractere nulo."},
      {"sem alarmes",
       {"UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOALARMES = NULL WHERE CODIGO = 69101"},
       kPlano,
       {"OK", "&Não"},
       "Confirma envio do plano de viagem para o ZORO|Não há nenhum evento para ser informado!\rDeseja continuar o "
       "envio do plano de viagem?|O plano de viagem não foi enviado!"},
  };
  // A monitor would mean the sending went on: cancelled at once, so the case fails instead of waiting.
  TVigia<cliente::TfrmComandosEnvioPlanoViagem> monitor([](cliente::TfrmComandosEnvioPlanoViagem& m) {
    m.CancelamentoSolicitado = true;
    m.done(QDialog::Rejected);
  });
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    PrepararPlano();
    for (const auto& s : k.sql) Executar(s);
    auto e = Editor(k.plano);
    teste_cliente::TRespondedor respondedor(k.respostas);
    e->actEnviarExecute();
    EXPECT_EQ(respondedor.Textos().join("|").toStdString(), k.textos);
    EXPECT_EQ(Fila(k.plano), std::vector<std::string>{});
    EXPECT_EQ(cliente::TfrmComandosEnvioPlanoViagem::Instancia(), nullptr);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PLANOS_PONTOSVIRTUAIS WHERE CODIGOPLANOVIAGEM = 69105 AND POSICAO_AVL IS NOT "
                    "NULL"),
              "0");
    EXPECT_FALSE(e->qryPlanos->TemAlteracoesPendentes());
    EXPECT_EQ(monitor.vezes, 0);
  }
}

// The server's checks hold whatever the client sends: a plan of a vehicle outside the user's
// groups is not even read, and the sending calls for its unit queue nothing.
TEST_F(EnvioPlanoViagem, ServidorRecusaUnidadeAlheia) {
  ASSERT_TRUE(Entrar());
  auto& pv = programa.DM->ServidorPlanoViagem();
  EXPECT_EQ(pv.IniciarEnvioPV(true, 69102, kPlanoAlheio, "1", "T0069102"), 0);
  pv.ProgramarDados("X", 69102, 69101, kPlanoAlheio, "T69", "GERAL", "1", "T0069102", "", "A=1\r");
  EXPECT_EQ(Fila(kPlanoAlheio), std::vector<std::string>{});
}

// The monitor over the real rows of a sending: its own copies of the pushed statuses, the status
// mapping, a pendency of a row not listed kept for the next tick, an empty list not taken as all
// succeeded.
TEST_F(EnvioPlanoViagem, MonitorAplicaPendencias) {
  ASSERT_TRUE(Entrar());
  const int usuario = programa.DM->CodigoUsuario();
  const double antes = programa.DM->ServidorPlanoViagem().IniciarEnvioPV(true, kTipo, kPlano, "1", "T0069101");
  ASSERT_NE(antes, 0);
  {
    cliente::TfrmComandosEnvioPlanoViagem vazio(programa.Principal.get(), 999999, kTipo, antes);
    EXPECT_EQ(vazio.qryComandosPendentes->QuantidadeRegistros(), 0);
    EXPECT_FALSE(vazio.TodosComandosSucesso());
    vazio.AtualizarPendencias();
    EXPECT_EQ(vazio.result(), 0);
  }
  for (int i = 1; i <= 3; ++i)
    Executar(
        fmt::format("INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, DESCRICAO, CODIGODISPOSITIVO, CODIGOUSUARIO, "
                    "CODIGOPLANO, STATUS, RESPOSTACOMANDO, DATAHORA_PEDIDO) VALUES ({}, 'TESTE {}', {}, {}, {}, "
                    "'{}', 'EPV', CURRENT_TIMESTAMP)",
                    69100 + i, i, kTipo, usuario, kPlano, i == 3 ? "X" : "P"));
  cliente::TfrmComandosEnvioPlanoViagem m(programa.Principal.get(), kPlano, kTipo, antes);
  auto& t = *m.qryComandosPendentes;
  auto linha = [&](long long codigo) {
    EXPECT_TRUE(t.Localizar("CODIGO", {tabelas::Valor(codigo)}));
    return t.ValorCampo("STATUS").ComoTexto() + t.ValorCampo("RESULTADO").ComoTexto() + " " +
           t.ValorCampo("STATUS_NOME").ComoTexto() + "/" + t.ValorCampo("RESULTADO_NOMES").ComoTexto();
  };
  struct Caso {
    long long codigo;
    sdb::StatusPendencia status;
    int resultado;
    const char* esperado;
  };
  const std::vector<Caso> casos{
      {69101, sdb::StatusPendencia_spExecutando, sdb::ResultadoPendencia_rpFalha, "EF Executando/Falha"},
      {69101, sdb::StatusPendencia_spFinalizado, sdb::ResultadoPendencia_rpDesconectado, "ED Executando/Desconectado"},
      {69102, sdb::StatusPendencia_spCarregado, 7, "CE Processado/"},
      {69103, sdb::StatusPendencia_spExecutado, sdb::ResultadoPendencia_rpCancelada, "XC Executado/Cancelado"},
  };
  for (const auto& k : casos) {
    auto p = std::make_unique<sdb::TNovaPendencia>();
    p->Codigo = k.codigo;
    p->Status = k.status;
    p->Resultado = static_cast<sdb::ResultadoPendencia>(k.resultado);
    m.AdicionarPendencia(p.get());
    p.reset();  // the pushed object is gone before the tick
    m.AtualizarPendencias();
    EXPECT_EQ(linha(k.codigo), k.esperado);
    EXPECT_TRUE(m.PendenciasRecebidas.empty());
  }
  sdb::TNovaPendencia fora;
  fora.Codigo = 69199;
  m.AdicionarPendencia(&fora);
  m.AtualizarPendencias();
  EXPECT_EQ(m.PendenciasRecebidas.size(), 1u);
  EXPECT_EQ(m.PendenciasRecebidas[0]->Codigo, 69199);
  m.PendenciasRecebidas.clear();

  // Every row succeeded but one is not executed: the automatic close asks before leaving.
  teste_cliente::TRespondedor respondedor({"Cancelar", "OK"});
  for (const auto& [codigo, status] : std::vector<std::pair<long long, sdb::StatusPendencia>>{
           {69101, sdb::StatusPendencia_spFinalizado},
           {69102, sdb::StatusPendencia_spExecutado},
           {69103, sdb::StatusPendencia_spFinalizado},
           {std::stoll(Texto(fmt::format("SELECT CODIGO FROM COMANDOS_DISPOSITIVOS WHERE CODIGOPLANO = {} AND "
                                         "IDENTIFICADOR_COMANDO = 'IniEnvioPV'",
                                         kPlano))),
            sdb::StatusPendencia_spExecutado}}) {
    sdb::TNovaPendencia p;
    p.Codigo = codigo;
    p.Status = status;
    p.Resultado = sdb::ResultadoPendencia_rpSucesso;
    m.AdicionarPendencia(&p);
  }
  m.AtualizarPendencias();
  EXPECT_TRUE(m.TodosComandosSucesso());
  EXPECT_EQ(m.result(), 0);  // "Cancelar": the monitor stays
  m.AtualizarPendencias();
  EXPECT_EQ(m.result(), QDialog::Accepted);
  EXPECT_EQ(respondedor.Textos().join("|").toStdString(),
            "Ainda existem comandos não finalizados, realmente deseja sair?|Ainda existem comandos não finalizados, "
            "realmente deseja sair?");
}

// The driver: the four controls hidden; the fixed driver enables the lookup over the company's
// drivers, the roster clears the plan's driver and disables it.
TEST_F(EnvioPlanoViagem, MotoristaFixoOuEscala) {
  ASSERT_TRUE(Entrar());
  Executar("UPDATE PLANOS SET UTILIZAR_ESCALAS = 'F', CODIGOMOTORISTA = 69101 WHERE CODIGO = 69105");
  auto e = Editor(kPlano);
  for (QWidget* w : std::vector<QWidget*>{e->bscMotorista, e->lblMotorista, e->cbxUtilizarEscalas, e->cbxMotoristaFixo})
    EXPECT_TRUE(w->isHidden());
  EXPECT_EQ(e->bscMotorista->edtDescricao->text(), "TESTE MOTORISTA");
  EXPECT_TRUE(e->bscMotorista->Habilitado());
  EXPECT_TRUE(e->cbxMotoristaFixo->isChecked());
  e->cbxUtilizarEscalasClick(e->cbxUtilizarEscalas);
  EXPECT_EQ(e->qryPlanos->ValorCampo("UTILIZAR_ESCALAS").ComoTexto(), "T");
  EXPECT_TRUE(e->qryPlanos->ValorCampo("CODIGOMOTORISTA").Nulo());
  EXPECT_FALSE(e->bscMotorista->Habilitado());
  EXPECT_EQ(e->bscMotorista->edtDescricao->text(), "");
  e->cbxUtilizarEscalasClick(e->cbxMotoristaFixo);
  EXPECT_EQ(e->qryPlanos->ValorCampo("UTILIZAR_ESCALAS").ComoTexto(), "F");
  EXPECT_TRUE(e->bscMotorista->Habilitado());
  // A new driver: the partner editor of the drivers' type, which the session takes as its
  // current partner type; cancelled, the plan keeps no driver.
  cliente::TipoParceiroSessao() = -1;
  int tipoNoEditor = 0;
  {
    teste_cliente::TRespondedor respondedor({"&Sim"});  // leaving the new partner unsaved
    TVigia<cliente::TfrmParceirosEdita> parceiro([&](cliente::TfrmParceirosEdita& p) {
      tipoNoEditor = p.TipoParceiro();
      p.reject();
    });
    e->bscMotorista->actInserir->trigger();
    EXPECT_EQ(parceiro.vezes, 1);
  }
  EXPECT_EQ(tipoNoEditor, 7);
  EXPECT_EQ(cliente::TipoParceiroSessao(), 7);
  EXPECT_TRUE(e->qryPlanos->ValorCampo("CODIGOMOTORISTA").Nulo());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
