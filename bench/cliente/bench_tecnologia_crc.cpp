// The CG propagation of the technology editor's save (AlteraCRCVeiculos) for 5,000 vehicles of one
// CG group with 5 changed fixed values of the tracker type's CG parameters, against PonteCliente
// (in this process, loopback TCP, a demo-seeded database of the local Firebird server, Qt
// offscreen), beside the same server calls made alone through the same adapter and service in the
// same run (the vehicles read, each parameter's own and group values read once, the device types
// and the vehicles' devices read once, one CRC change per vehicle, one request).
//
//   bench_tecnologia_crc [runs=3]
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/cadastros/tecnologias/unTecnologiaEdit.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/senha.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kVeiculos = 5000;
constexpr int kParametros = 5;
constexpr int kGrupo = 9400;
const std::string kSenha = "bancada-tecnologia";

long long Contar(const std::string& texto, const std::string& sql) {
  plataforma::bd::TBancoDados b(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
  plataforma::bd::TTransacao t(b);
  plataforma::bd::TComando q(t, sql);
  q.Executar();
  const long long n = q.Proximo() ? q.Campo(0u).AsInt64() : -1;
  q.Fechar();
  t.Commit();
  return n;
}

double Ms(Relogio::time_point a, Relogio::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_tecnologia_crc", kSenha);
    const std::string& texto = b.Texto;
    // The demo's 100 vehicles and 4,900 more, each with a tracker, in one CG group; five CG
    // parameters of the tracker's type; every CRC at 99999, which no drawn CRC reaches.
    bancada::ExecutarSql(texto,
                         fmt::format("INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES ({}, "
                                     "'GRUPO BANCADA', 1, 'F')",
                                     kGrupo));
    bancada::ExecutarSql(
        texto,
        fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= {}) DO BEGIN "
                    "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, "
                    "STATUS_EQUIPAMENTO, APAGADO) VALUES (10000 + :I, 'B' || LPAD(:I, 7, '0'), 1, 1, 'F', 'D', 'F'); "
                    "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
                    "APAGADO) VALUES (10000 + :I, 'BANCADA ' || :I, 'BTC' || LPAD(:I, 4, '0'), 1, 1, "
                    "LPAD(:I, 4, '0'), 'F'); "
                    "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DESCRICAO, "
                    "REMOVIDO) VALUES (10000 + :I, 10000 + :I, 10000 + :I, 'RASTREADOR', 'F'); I = I + 1; END END",
                    kVeiculos));
    bancada::ExecutarSql(texto,
                         fmt::format("UPDATE VEICULOS SET CODIGO_GRUPO_CG = {} WHERE CODIGOEMPRESA = 1", kGrupo));
    bancada::ExecutarSql(texto,
                         "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) SELECT "
                         "100000 + CODIGO, CODIGO, '00', 99999 FROM VEICULOS WHERE CODIGOEMPRESA = 1");
    for (int p = 0; p < kParametros; ++p)
      bancada::ExecutarSql(
          texto, fmt::format("INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, "
                             "IDENTIFICAO, VALORFIXO, MASCARA, POSICAO, CG_VEICULO) VALUES ({}, 1, 'BANCADA {}', "
                             "'B{}', '1', '9999', {}, 'F')",
                             9500 + p, p, p, p));
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    auto fonte = dm->RemoteAdapterDB();
    // Should the server not pass the request on, its message is the save's only one, answered OK.
    dm->Caixa = [&](cliente::TTipoCaixa, const QString& t) -> int {
      if (!t.startsWith("Não foi possível o envio da CG")) throw Exception("unexpected message: " + t.toStdString());
      return 1;
    };
    QTimer respondedor;
    respondedor.setInterval(5);
    QObject::connect(&respondedor, &QTimer::timeout, [&] {
      auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!caixa || !caixa->isVisible() || caixa->property("respondida").toBool()) return;
      caixa->setProperty("respondida", true);
      if (!caixa->text().startsWith("Não foi possível o envio da CG")) throw Exception("unexpected box");
      caixa->buttons().value(0)->click();
    });
    respondedor.start();
    const auto renovados = [&] {
      return Contar(texto,
                    "SELECT COUNT(*) FROM VEICULOS_CG_CRC WHERE DISPOSITIVO_IDENTIFICADOR = '00' AND CRC < 65000");
    };
    const auto reiniciar = [&] { bancada::ExecutarSql(texto, "UPDATE VEICULOS_CG_CRC SET CRC = 99999"); };

    int valor = 1;
    std::vector<double> tEditor, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msEditor = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        reiniciar();
        ++valor;
        if ((lado == 0) == (r % 2 == 0)) {
          // The editor: five fixed values changed in its table, then the propagation of its save.
          cliente::TfrmTecnologiaEdit editor(nullptr);
          editor.SetCodigo(1);
          editor.SetModo(1);
          editor.show();
          while (editor.trvCg->topLevelItemCount() == 0) QCoreApplication::processEvents();
          auto& t = editor.qryParametrosDispositivos();
          if (!editor.qryTiposDispositivos().Localizar("CODIGO", {tabelas::Valor(1)}))
            throw Exception("no tracker type");
          for (int p = 0; p < kParametros; ++p) {
            if (!t.Localizar("CODIGO", {tabelas::Valor(9500 + p)})) throw Exception("no CG parameter");
            t.Editar();
            t.DefinirValor("VALORFIXO", tabelas::Valor(std::to_string(valor)));
            t.Gravar();
          }
          const auto e0 = Relogio::now();
          editor.AlteraCRCVeiculos(editor.qryCG_Parametros(), t);
          const auto e1 = Relogio::now();
          msEditor = Ms(e0, e1);
        } else {
          // The same server calls alone.
          const auto s0 = Relogio::now();
          tabelas::Tabela veiculos("Tecnologias.CGVeiculos", fonte);
          veiculos.Abrir();
          tabelas::Tabela proprio("Tecnologias.CGVeiculos_Configuracoes", fonte);
          tabelas::Tabela grupo("Tecnologias.CGGrupo", fonte);
          tabelas::Tabela tipos("Tecnologias.ListaTiposDispositivos", fonte);
          tabelas::Tabela dispositivos("CG_Geral.AtualizarVeiculosCG", fonte);
          TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG lista;
          // Each parameter's own and group values, fetched once.
          for (int p = 0; p < kParametros; ++p) {
            for (auto* t : {&proprio, &grupo}) {
              t->Fechar();
              t->DefinirParametro("CODIGO_CG_DISPOSITIVO", 9500 + p);
              t->Abrir();
              if (!t->Vazia()) throw Exception("a CG value of the bench's own");
              t->Fechar();
            }
          }
          tipos.Abrir();
          dispositivos.DefinirParametro("TODAS", 1);
          dispositivos.Abrir();
          for (veiculos.Primeiro(); !veiculos.Eof(); veiculos.Proximo()) {
            const auto v = static_cast<int32_t>(veiculos.ValorCampo("CODIGO").ComoInteiro());
            dm->ServidorDB().AlteraCRCVeiculoCG(v, 1234, "00");
            auto& item = lista.Add();
            item.CodigoVeiculo = v;
            item.IdentificadorDispositivo = "00";
          }
          dm->SolicitarAtualizarVeiculosCG(lista);
          const auto s1 = Relogio::now();
          if (lista.GetCount() != kVeiculos) throw Exception(fmt::format("{} vehicles alone", lista.GetCount()));
          msSozinho = Ms(s0, s1);
        }
        if (const long long n = renovados(); n != kVeiculos)
          throw Exception(fmt::format("{} CRCs renewed on side {}", n, lado));
        QCoreApplication::processEvents();
      }
      tEditor.push_back(msEditor);
      tSozinho.push_back(msSozinho);
      razoes.push_back(msEditor / msSozinho);
      fmt::print("run {}: propagation {:.1f} ms, the same calls alone {:.1f} ms ({:.2f}x)\n", r + 1, msEditor,
                 msSozinho, msEditor / msSozinho);
      std::fflush(stdout);  // a run takes minutes: each one shows as it ends
    }
    // Each side: the vehicles once, the own and group values of each parameter once, the device
    // types and the devices once, one CRC per vehicle, one request.
    const long long idas = 1 + 2LL * kParametros + 2 + kVeiculos + 1;
    fmt::print(
        "CG propagation, {} vehicles x {} changed parameters: median {:.1f} ms, the same server calls alone "
        "{:.1f} ms; median ratio {:.2f}x (goal <= 1.3x); {} round trips a side\n",
        kVeiculos, kParametros, bench::Mediana(tEditor), bench::Mediana(tSozinho), bench::Mediana(razoes), idas);
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_tecnologia_crc: {}\n", e.what());
    return 1;
  }
  return 0;
}
