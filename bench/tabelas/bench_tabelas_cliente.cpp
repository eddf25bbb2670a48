// The client's open of a remote table with the application server running: PonteCliente on a
// database of the local Firebird server (scripts/database.sh start), a desktop client over
// loopback TCP opening "Clientes.Browse" (10,000 rows of 12 columns) into a table through
// RemoteAdapterDB, rows/s, beside the raw select of the same statement and rows on the server's
// database (prepared, every value read) in the same run. Five alternated pairs per run; the
// medians and the median of the paired ratios.
//
//   bench_tabelas_cliente [runs=3]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <asio/post.hpp>
#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/canal.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "plataforma/tabelas/tabela.h"
#include "servidores/dbclient/host/uCarregadorOperacoes.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
namespace sdb = ServidorDataBase_Intf;
namespace bd = plataforma::bd;

namespace {

constexpr int kLinhas = 10000, kPares = 5;
// "Senha Ção" at 1,000 rounds: the bench measures tables, not the password check.
constexpr const char* kHash =
    "pbkdf2_sha256$1000$AAECAwQFBgcICQoLDA0ODw==$qORUfvbVtokOY6OwifunGxNCT4kwcpo8t1HtlgHoMWI=";
constexpr const char* kSenha = "Senha Ção";

double Segundos(Relogio::time_point i) { return std::chrono::duration<double>(Relogio::now() - i).count(); }

void Executar(bd::TBancoDados& b, const std::string& sql) {
  bd::TTransacao t(b);
  bd::TComando(t, sql).Executar();
  t.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  try {
    sdb::Registrar();
    const auto pasta = teste::PastaTemporaria("bench_tabelas_cliente");
    plataforma::config::DefinirPastaPrograma(pasta);
    const std::string texto = teste::TextoConexaoTcp(teste::NovoBancoServidor("bench_tabelas_cliente"));
    std::ofstream(pasta / "PonteCliente.con") << texto;
    {
      plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
      dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
      teste::GravarTlsServidor(dat);
      dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
      dat.Salvar();
    }
    bd::TBancoDados banco(bd::ParametrosDeTextoConexao(bd::LerTextoConexao(texto)));
    for (const std::string& sql :
         {std::string(
              "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, APAGADO) VALUES (1, 'EMPRESA UM', 'EMPRESA1', 'F')"),
          std::string("INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) VALUES "
                      "(1, 'ADM', 0, 1, 'F')"),
          fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) "
                      "VALUES (1, 'USUARIO', '{}', 1, 1, 'F')",
                      kHash),
          // The customers' menu item (tag 4), held by the user's type.
          std::string(
              "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, APAGADO) VALUES (4, 0, 'Clientes', 4, 'F')"),
          std::string("INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 4)")})
      Executar(banco, sql);
    {
      bd::TTransacao t(banco);
      bd::TComando q(t,
                     "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CNPJ, CHAVEESTRANGEIRA, CONTATO_FONE, "
                     "ENDERECO, NUMERO, BAIRRO, CIDADE, UF, APAGADO) VALUES (:C, 1, :D, '12.345.678/0001-90', :K, "
                     "'11 5555-0000', 'RUA DAS FLORES', :N, 'CENTRO', 'SAO PAULO', 'SP', 'F')");
      for (int i = 1; i <= kLinhas; ++i) {
        q.SetInt64("C", i);
        q.SetString("D", fmt::format("CLIENTE {:05}", i));
        q.SetString("K", fmt::format("K{}", i));
        q.SetInt64("N", i);
        q.Executar();
      }
      t.Commit();
    }

    teste::LacoPrincipal laco;
    auto dm = bancada::IniciarPonteCliente(laco, pasta);

    remoto::Canal canal(
        {.Host = "127.0.0.1", .Porta = dm->PortaServidor(), .TempoLimite = 120s, .Tls = teste::TlsTeste()});
    {
      sdb::TServiceLogin_Proxy login(canal);
      if (!login.Login("USUARIO%PC1", kSenha, "EMPRESA1")) throw Exception("login refused");
    }
    auto db = std::make_shared<tabelas::RemoteAdapterDB>(canal);
    // The dataset's own statement with its where expression open, as the server runs it.
    std::string sql = tabelas::Catalogo::Embutido().Dataset("Clientes.Browse")->Sql;
    sql.replace(sql.find("{Where}"), 7, "(1 = 1)");
    size_t colunas = 0;

    const auto abrir = [&] {
      const auto i = Relogio::now();
      tabelas::Tabela t("Clientes.Browse", db);
      t.Abrir();
      const double s = Segundos(i);
      if (t.QuantidadeRegistros() != kLinhas) throw Exception("the table did not answer every row");
      colunas = t.Campos().size();
      return kLinhas / s;
    };
    const auto bruto = [&] {
      const auto i = Relogio::now();
      bd::TTransacao t(banco, {.SomenteLeitura = true});
      bd::TComando q(t, sql);
      q.SetInt64("CODIGOEMPRESA", 1);
      q.Executar();
      size_t n = 0, soma = 0;
      while (q.Proximo()) {
        for (unsigned c = 0; c < q.QuantidadeCampos(); ++c) {
          auto f = q.Campo(c);
          if (!f.IsNull()) soma += f.AsString().size();
        }
        ++n;
      }
      const double s = Segundos(i);
      if (n != kLinhas || soma == 0) throw Exception("the raw select did not read every row");
      return kLinhas / s;
    };
    abrir();  // warms the pool, the statement cache and the catalogue
    bruto();

    for (int r = 0; r < rodadas; ++r) {
      std::vector<double> aberturas, selects, razoes;
      for (int p = 0; p < kPares; ++p) {
        const bool primeiroAbrir = p % 2 == 0;  // alternated so load drifts weigh on both
        double a = 0, b = 0;
        if (primeiroAbrir) {
          a = abrir();
          b = bruto();
        } else {
          b = bruto();
          a = abrir();
        }
        aberturas.push_back(a);
        selects.push_back(b);
        razoes.push_back(a / b);
      }
      std::printf(
          "run %d: open %d rows x %zu columns through the server: %.0f rows/s; raw select on the server: %.0f "
          "rows/s; ratio %.1f %%\n",
          r + 1, kLinhas, colunas, bench::Mediana(aberturas), bench::Mediana(selects), 100 * bench::Mediana(razoes));
    }
    canal.Desconectar();
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_tabelas_cliente: %s\n", e.what());
    return 1;
  }
}
