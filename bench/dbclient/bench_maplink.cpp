// PonteCliente's map-vendor and partner bus services under load, over loopback on a database of
// the local Firebird server (scripts/database.sh start), no broker:
//  - BuscarEndereco from 16 clients through a local fake map gateway (a thread per connection,
//    a fixed reply), calls/s beside raw TCP exchanges of the same request and reply bytes from 16
//    threads straight to the same fake gateway in the same run (goal: 50% or more);
//  - Roterizar of 300 points over 90,000 cached pairs (every ordered pair of the 300 customers and
//    each point with itself), run in process on a client's session (the service's own work, not
//    its 5 MB answer's way to a client), beside one raw select of the same rows read whole (goal:
//    at most 2x);
//  - SOAP requests of 100 bus commands each posted to the listener, commands/s into the dispatch
//    queue (its entry counts them), beside pugixml parsing the same envelopes (goal: 50% or more).
//
//   bench_maplink [runs=3] [seconds per phase=3]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <fmt/format.h>
#include <pugixml.hpp>

#include "bench/comum/medidas.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/canal.h"
#include "servidores/dbclient/host/uClienteGateway.h"
#include "plataforma/base/senha.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/ServidorMapLink_Impl.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
namespace sdb = ServidorDataBase_Intf;
using asio::ip::tcp;

namespace {

constexpr int kClientes = 16;
const std::string kResposta = "Rua A, 10 - Bairro B - Cidade C - SP";

// The fake gateway: one thread per connection, reads the 40-byte head and the payload, answers.
class Gateway {
public:
  Gateway() : fAceitador(fIo, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    fThread = std::thread([this] {
      while (!fParar) {
        asio::error_code ec;
        tcp::socket s(fIo);
        fAceitador.accept(s, ec);
        if (ec || fParar) break;
        std::thread([s = std::move(s)]() mutable {
          asio::error_code e;
          std::string cab(40, '\0');
          asio::read(s, asio::buffer(cab), e);
          if (e) return;
          std::string p(static_cast<size_t>(std::stoi(cab.substr(35, 5))), '\0');
          asio::read(s, asio::buffer(p), e);
          asio::write(s, asio::buffer(fmt::format("{:03}", kResposta.size()) + kResposta), e);
        }).detach();
      }
    });
  }
  ~Gateway() {
    fParar = true;
    asio::error_code ec;
    tcp::socket d(fIo);
    d.connect(fAceitador.local_endpoint(), ec);
    fThread.join();
  }
  uint16_t Porta() const { return fAceitador.local_endpoint().port(); }

private:
  asio::io_context fIo;
  tcp::acceptor fAceitador;
  std::thread fThread;
  std::atomic<bool> fParar{false};
};

// Runs `f(i)` on 16 threads for `duracao`; answers calls per second.
template <class F>
double PorSegundo(std::chrono::seconds duracao, F f) {
  std::atomic<long> total{0};
  const auto inicio = Relogio::now();
  const auto fim = inicio + duracao;
  std::vector<std::thread> ts;
  for (int i = 0; i < kClientes; ++i)
    ts.emplace_back([&, i] {
      while (Relogio::now() < fim) {
        f(i);
        ++total;
      }
    });
  for (auto& t : ts) t.join();
  return total / std::chrono::duration<double>(Relogio::now() - inicio).count();
}

std::string EnvelopeBus(int n, int base) {
  std::string itens;
  for (int k = 0; k < n; ++k)
    itens += fmt::format(
        "<TComandoDispositivoBus><Codigo>{}</Codigo><CodigoDispositivo>{}</CodigoDispositivo><CodigoVeiculo>10"
        "</CodigoVeiculo><DataHoraTimeOut>2024-01-02T00:05:00</DataHoraTimeOut><NumeroSerie>N{:07}</NumeroSerie>"
        "<ParametrosList><string>A</string><string>B</string></ParametrosList></TComandoDispositivoBus>",
        base + k, 100 + k % 10, k);
  return R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">)"
         R"(<soap:Body><EnviarComandoBus xmlns="urn:ServidorDataBase"><LComandos>)" +
         itens + "</LComandos></EnviarComandoBus></soap:Body></soap:Envelope>";
}

std::string Postar(uint16_t porta, const std::string& corpo) {
  asio::io_context io;
  tcp::socket s(io);
  s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), porta));
  asio::write(s, asio::buffer(fmt::format("POST /WSServidorTramix HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                          "text/xml\r\nContent-Length: {}\r\n\r\n{}",
                                          corpo.size(), corpo)));
  std::string r;
  asio::error_code ec;
  asio::read(s, asio::dynamic_buffer(r), ec);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const auto segundos = std::chrono::seconds(argc > 2 ? std::max(1, std::atoi(argv[2])) : 3);
  try {
    sdb::Registrar();
    Gateway gateway;
    const auto pasta = teste::PastaTemporaria("bench_maplink");
    plataforma::config::DefinirPastaPrograma(pasta);
    const std::string texto = teste::TextoConexaoTcp(teste::NovoBancoServidor("bench_maplink"));
    std::ofstream(pasta / "PonteCliente.con") << texto;
    const uint16_t portaSoap = teste::PortaLivre();
    {
      plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
      dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
      teste::GravarTlsServidor(dat);
      dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
      dat.GravarTexto("MapLink", "Host", "127.0.0.1");
      dat.GravarTexto("MapLink", "Port", std::to_string(gateway.Porta()));
      dat.GravarTexto("ServidorTramix", "Porta", std::to_string(portaSoap));
      dat.Salvar();
    }
    plataforma::bd::TBancoDados banco(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
    {
      // One user per client (a cheap hash: this measures the services, not the login).
      const std::string sal = "sal";
      const auto h = plataforma::Pbkdf2Sha256("x", sal, 1, 32);
      auto b64 = [](std::string_view d) {
        static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string r;
        for (size_t i = 0; i < d.size(); i += 3) {
          const uint32_t v = (uint8_t(d[i]) << 16) | ((i + 1 < d.size() ? uint8_t(d[i + 1]) : 0) << 8) |
                             (i + 2 < d.size() ? uint8_t(d[i + 2]) : 0);
          r += a[(v >> 18) & 63];
          r += a[(v >> 12) & 63];
          r += i + 1 < d.size() ? a[(v >> 6) & 63] : '=';
          r += i + 2 < d.size() ? a[v & 63] : '=';
        }
        return r;
      };
      const std::string hash = fmt::format("pbkdf2_sha256$1${}${}", b64(sal), b64(std::string(h.begin(), h.end())));
      plataforma::bd::TTransacao t(banco);
      plataforma::bd::TComando(t,
                               "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, APAGADO) VALUES (1, 'EMPRESA UM', "
                               "'EMPRESA1', 'F')")
          .Executar();
      plataforma::bd::TComando(t,
                               "INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, "
                               "APAGADO) VALUES (1, 'OPE', 2, 1, 'F')")
          .Executar();
      for (int i = 0; i < kClientes; ++i)
        plataforma::bd::TComando(t, fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, "
                                                "CODIGOTIPOUSUARIO, APAGADO) VALUES ({}, 'USUARIO{:02}', '{}', 1, 1, "
                                                "'F')",
                                                i + 1, i, hash))
            .Executar();
      // 90,000 cached pairs among customers 1..300.
      plataforma::bd::TComando ins(t,
                                   "INSERT INTO ROTERIZACAO_DISTANCIA (CODIGO, CODIGO_ORIGEM, TIPO_ORIGEM, "
                                   "CODIGO_DESTINO, TIPO_DESTINO, DISTANCIA, TEMPO) VALUES (:C, :O, 'C', :D, 'C', "
                                   ":DI, :T)");
      int k = 0;
      for (int o = 1; o <= 300; ++o)
        for (int d = 1; d <= 300; ++d) {
          ins.SetInteger("C", ++k);
          ins.SetInteger("O", o);
          ins.SetInteger("D", d);
          ins.SetInteger("DI", o * 1000 + d);
          ins.SetDouble("T", d);
          ins.Executar();
        }
      t.Commit();
    }

    teste::LacoPrincipal laco;
    dbclient::TOpcoesDM o;
    o.Pasta = pasta;
    o.IniciarBroker = false;
    o.PrimeiraPassagem = 10ms;
    o.IntervaloEventosClient = 1h;
    auto dm = std::make_unique<dbclient::TdmPrincipal>(laco.Io(), o);
    dm->RegistrarServicos = [](remoto::Servidor& s, dbclient::TdmPrincipal& d) {
      dbclient::RegistrarServicosCliente(s, d, {});
    };
    asio::post(laco.Io(), [&] { dm->Iniciar(); });
    for (auto limite = Relogio::now() + 60s; !dm->ServidorAtivo(); std::this_thread::sleep_for(10ms))
      if (Relogio::now() > limite) throw Exception("the server did not open");
    std::atomic<long> despachados{0};
    dbclient::TEntradasComandos e;
    e.AdicionarComando = [&](const TipoGeoReferenciamento_Intf::TComandoDispositivo&, const std::string&) {
      ++despachados;
      return true;
    };
    dm->DefinirEntradasComandos(std::move(e));

    std::vector<std::unique_ptr<remoto::Canal>> canais;
    for (int i = 0; i < kClientes; ++i) {
      canais.push_back(std::make_unique<remoto::Canal>(remoto::ConfigCanal{
          .Host = "127.0.0.1", .Porta = dm->PortaServidor(), .TempoLimite = 60s, .Tls = teste::TlsTeste()}));
      sdb::TServiceLogin_Proxy login(*canais.back());
      if (!login.Login(fmt::format("USUARIO{:02}%BANCADA", i), "x", "EMPRESA1")) throw Exception("login refused");
    }
    const std::string pedido =
        dbclient::TClienteGateway::MontarRequisicao("End", "USUARIO00", "EMPRESA UM", "-23.5,-46.6");
    auto bruto = [&](int) {
      asio::io_context io;
      tcp::socket s(io);
      s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), gateway.Porta()));
      asio::write(s, asio::buffer(pedido));
      std::string r(3 + kResposta.size(), '\0');
      asio::read(s, asio::buffer(r));
    };
    auto servico = [&](int i) {
      sdb::TServidorMapLink_Proxy mapa(*canais[static_cast<size_t>(i)]);
      if (mapa.BuscarEndereco(-23.5, -46.6, "Bancada") != kResposta) throw Exception("unexpected address");
    };
    PorSegundo(1s, bruto);
    PorSegundo(1s, servico);

    // Roterizar's points: customers 1..300.
    sdb::ListaPontos pontos;
    for (int p = 1; p <= 300; ++p) {
      auto& x = pontos.Add();
      x.Chave = p;
      x.Codigo = p;
      x.Tipo = sdb::TipoPontoRoterizacao_Cliente;
    }
    // In process: the service's own work on client 0's session, apart from the way of its answer
    // (89,700 neighbours, about 5 MB) to a client.
    remoto::Quadro quadro;
    quadro.Interface = "ServidorMapLink";
    quadro.Nome = "Roterizar";
    quadro.ClientId = canais[0]->ClientId();
    remoto::Chamada chamada(quadro, dm->ServidorRemoto()->Sessoes().Procurar(canais[0]->ClientId(), false),
                            *dm->ServidorRemoto());
    auto opMapa = std::make_shared<dbclient::TOpcoesMapLink>();
    dbclient::TServidorMapLink mapa0(*dm, std::make_shared<dbclient::TEstadoServicos>(dbclient::TOpcoesServicos{}),
                                     chamada, opMapa);
    auto roterizar = [&] {
      const auto t0 = bench::AgoraNs();
      auto r = mapa0.Roterizar(&pontos, "Bancada");
      if (!r || r->GetCount() != 300 || r->GetItems(0)->GetListaVizinhos().GetItems(0)->Distancia != 1002)
        throw Exception("unexpected routing");
      return (bench::AgoraNs() - t0) / 1e6;
    };
    auto selectBruto = [&] {
      const auto t0 = bench::AgoraNs();
      plataforma::bd::TTransacao t(banco);
      plataforma::bd::TComando q(t,
                                 "SELECT CODIGO_ORIGEM, TIPO_ORIGEM, CODIGO_DESTINO, TIPO_DESTINO, DISTANCIA, TEMPO "
                                 "FROM ROTERIZACAO_DISTANCIA");
      q.Executar();
      long n = 0;
      double soma = 0;
      while (q.Proximo()) {
        soma += q.Campo(4u).AsDouble() + q.Campo(5u).AsDouble() + q.Campo(0u).AsInteger() + q.Campo(2u).AsInteger();
        n += static_cast<long>(q.Campo(1u).AsString().size() + q.Campo(3u).AsString().size());
      }
      t.Commit();
      if (n != 180000 || soma <= 0) throw Exception("unexpected select");
      return (bench::AgoraNs() - t0) / 1e6;
    };
    // The same rows selected the way the service asks: by the points' codes.
    std::string sqlIn =
        "SELECT CODIGO_ORIGEM, TIPO_ORIGEM, CODIGO_DESTINO, TIPO_DESTINO, DISTANCIA, TEMPO FROM "
        "ROTERIZACAO_DISTANCIA WHERE CODIGO_ORIGEM IN (";
    for (int p = 1; p <= 300; ++p) sqlIn += fmt::format("{}{}", p == 1 ? "" : ",", p);
    sqlIn += ")";
    auto selectIn = [&] {
      const auto t0 = bench::AgoraNs();
      plataforma::bd::TTransacao t(banco);
      plataforma::bd::TComando q(t, sqlIn);
      q.Executar();
      long n = 0;
      while (q.Proximo()) n += q.Campo(2u).AsInteger() > 0;
      t.Commit();
      if (n != 90000) throw Exception("unexpected select");
      return (bench::AgoraNs() - t0) / 1e6;
    };
    roterizar();
    selectBruto();
    std::printf("select by the points' codes: %.1f ms\n", selectIn());

    // SOAP: 16 posters, 100 commands per request (codes without a command row: all queued).
    std::vector<std::string> envelopes;
    for (int i = 0; i < kClientes; ++i) envelopes.push_back(EnvelopeBus(100, 1000000 + i * 1000));
    auto soap = [&](int i) {
      if (Postar(portaSoap, envelopes[static_cast<size_t>(i)]).find(" 200 ") == std::string::npos)
        throw Exception("SOAP request refused");
    };
    auto parse = [&](int i) {
      pugi::xml_document d;
      const auto& env = envelopes[static_cast<size_t>(i)];
      if (!d.load_buffer(env.data(), env.size())) throw Exception("parse");
    };
    PorSegundo(1s, soap);

    std::vector<double> vServico, vBruto, rEnd, tRot, tSel, rRot, vSoap, vParse, rSoap;
    for (int r = 0; r < rodadas; ++r) {
      const double b = PorSegundo(segundos, bruto);
      const double s = PorSegundo(segundos, servico);
      vBruto.push_back(b);
      vServico.push_back(s);
      rEnd.push_back(s / b);
      const double tr = roterizar(), ts = selectBruto();
      tRot.push_back(tr);
      tSel.push_back(ts);
      rRot.push_back(tr / ts);
      const long antes = despachados.load();
      const auto t0 = Relogio::now();
      PorSegundo(segundos, soap);
      const double cmds = (despachados.load() - antes) / std::chrono::duration<double>(Relogio::now() - t0).count();
      const double parses = PorSegundo(segundos, parse) * 100;
      vSoap.push_back(cmds);
      vParse.push_back(parses);
      rSoap.push_back(cmds / parses);
      std::printf(
          "run %d: BuscarEndereco %.0f/s raw %.0f/s (%.0f%%); Roterizar %.1f ms select %.1f ms (%.2fx); "
          "SOAP %.0f commands/s pugixml %.0f commands/s (%.1f%%)\n",
          r + 1, s, b, 100 * s / b, tr, ts, tr / ts, cmds, parses, 100 * cmds / parses);
      std::fflush(stdout);
    }
    std::printf("median: BuscarEndereco %.0f calls/s beside raw %.0f/s: %.0f%% (goal >= 50%%)\n",
                bench::Mediana(vServico), bench::Mediana(vBruto), 100 * bench::Mediana(rEnd));
    std::printf("median: Roterizar 300 points %.1f ms beside raw select %.1f ms: %.2fx (goal <= 2x)\n",
                bench::Mediana(tRot), bench::Mediana(tSel), bench::Mediana(rRot));
    std::printf("median: SOAP %.0f commands/s beside pugixml %.0f commands/s: %.1f%% (goal >= 50%%)\n",
                bench::Mediana(vSoap), bench::Mediana(vParse), 100 * bench::Mediana(rSoap));
    canais.clear();
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_maplink: %s\n", e.what());
    return 1;
  }
  return 0;
}
