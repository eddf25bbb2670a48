// Saving a configuration group of 1,000 vehicles with one band changed, against PonteCliente (in
// this process, loopback TCP, a demo-seeded database of the local Firebird server, Qt offscreen):
// the editor's save (the band stored with its group, the tracker's CRC renewed, a new CRC per
// vehicle and the refresh request), beside the same server calls made alone through the same
// adapter and service in the same run (one band stored, the group's vehicles and devices read,
// each vehicle's own band looked up, each vehicle's CRC changed, one refresh request).
//
//   bench_cg_salvar [runs=5]
#include <QApplication>
#include <QTableView>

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
#include "cliente/administracao/unConfiguracoesEdita.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/base/senha.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

namespace {

// The total in the group, counting the 100 the demo database already has; the insert loop below
// adds just 900.
constexpr int kVeiculos = 1000;
constexpr int kGrupo = 9400;
// The code of the group's speed band: stored with it below, and passed again when looking up
// whether a vehicle has a band of its own.
constexpr int kFaixa = 9410;
const std::string kSenha = "bancada-cg";

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto bd = bancada::PrepararBancoCliente("bench_cg_salvar", kSenha);
    const std::string& texto = bd.Texto;
    // The group with one band of each kind and its tracker CRC; the demo's 100 vehicles and 900
    // more, each with a tracker, in the group.
    bancada::ExecutarSql(texto,
                         fmt::format("INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES ({}, "
                                     "'GRUPO BANCADA', 1, 'F')",
                                     kGrupo));
    // The band starts at 0 and the values written later start at 1, so the first save already
    // changes it.
    bancada::ExecutarSql(texto,
                         fmt::format("INSERT INTO CG_GERAL_FAIXAVELOCIDADE (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) "
                                     "VALUES ({}, {}, 'LENTA', 0)",
                                     kFaixa, kGrupo));
    bancada::ExecutarSql(texto,
                         fmt::format("INSERT INTO CG_GERAL_FAIXAHORARIOMOV (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) "
                                     "VALUES (9411, {}, 'MANHA', '06:00:00')",
                                     kGrupo));
    bancada::ExecutarSql(texto,
                         fmt::format("INSERT INTO CG_GERAL_FAIXAGIROMOTOR (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) "
                                     "VALUES (9412, {}, 'BAIXO', 500)",
                                     kGrupo));
    // Stores one CRC row for each device type of technology 1, with its code made from the type's
    // POSICAO so the codes do not clash: position 0 would get 9420.
    bancada::ExecutarSql(
        texto, fmt::format("INSERT INTO CG_GRUPO_CRC (CODIGO, CODIGO_GRUPO_CG, DISPOSITIVO_IDENTIFICADOR, CRC) "
                           "SELECT 9420 + POSICAO, {}, IDENTIFICADOR, 1 FROM TIPOS_DISPOSITIVOS WHERE "
                           "CODIGOTECNOLOGIA = 1",
                           kGrupo));
    bancada::ExecutarSql(
        texto,
        fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= {}) DO BEGIN "
                    "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, "
                    "STATUS_EQUIPAMENTO, APAGADO) VALUES (10000 + :I, 'B' || LPAD(:I, 7, '0'), 1, 1, 'F', 'D', 'F'); "
                    "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
                    "APAGADO) VALUES (10000 + :I, 'BANCADA ' || :I, 'BCG' || LPAD(:I, 4, '0'), 1, 1, "
                    "LPAD(:I, 4, '0'), 'F'); "
                    "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DESCRICAO, "
                    "REMOVIDO) VALUES (10000 + :I, 10000 + :I, 10000 + :I, 'RASTREADOR', 'F'); I = I + 1; END END",
                    kVeiculos));
    // Puts the demo's vehicles and the new ones in the group together, so it has to run after the
    // insert loop.
    bancada::ExecutarSql(texto,
                         fmt::format("UPDATE VEICULOS SET CODIGO_GRUPO_CG = {} WHERE CODIGOEMPRESA = 1", kGrupo));
    // Gives each vehicle of the company a starting CRC row for device 00, the identifier the bare
    // calls use too. The code is 100000 plus the vehicle's, so vehicle 10101 gets 110101.
    bancada::ExecutarSql(texto,
                         "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) SELECT "
                         "100000 + CODIGO, CODIGO, '00', 1 FROM VEICULOS WHERE CODIGOEMPRESA = 1");
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, bd.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(bd, kSenha);
    // UsuarioLogado returns a const pointer, hence the cast. The value is changed in the client's
    // own object, after the login has filled it and before the first editor is created.
    const_cast<ServidorDataBase_Intf::TUsuarioLogado*>(dm->UsuarioLogado())->PermissaoCG = "C";
    auto fonte = dm->RemoteAdapterDB();
    // Without the broker the server cannot pass the request on; both sides make the same call.
    auto solicitar = [&](const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG& l) {
      dm->SolicitarAtualizarVeiculosCG(l);
      return true;
    };

    // Goes up before each save on either side, so no save writes the value already stored: run 0
    // writes 1 from the editor and 2 alone, run 1 writes 3 alone and 4 from the editor. An
    // unchanged band could leave nothing to save.
    int valor = 0;
    std::vector<double> tEditor, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msEditor = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // Even runs time the editor first and odd runs the bare calls, so a warm server cache does
        // not always help the same side.
        if ((lado == 0) == (r % 2 == 0)) {
          // The editor: one speed band typed, then the save.
          cliente::TfrmConfiguracoesEdita editor(nullptr);
          editor.SetCodigo(kGrupo);
          editor.SetModo(1);
          editor.show();
          editor.SolicitarAtualizacao = solicitar;
          int chamadas = 0;
          // Wraps the editor's own handler to count the calls and still make them. real is a copy
          // taken before the assignment; a reference would lead back to this lambda and call
          // itself without end.
          editor.AlterarCRCVeiculo = [&, real = editor.AlterarCRCVeiculo](int32_t v, int32_t c, const std::string& i) {
            ++chamadas;
            real(v, c, i);
          };
          auto* m = editor.grdVelocidade->model();
          // The column is found by its heading, so its position may change but the heading must
          // stay the same.
          int coluna = 0;
          while (m->headerData(coluna, Qt::Horizontal).toString() != "Valor") ++coluna;
          ++valor;
          const auto e0 = Relogio::now();
          // Row 0 is the group's single speed band. setData returns false when the model refuses
          // the value, and saving then would measure a save with no change.
          if (!m->setData(m->index(0, coluna), valor, Qt::EditRole)) throw Exception("the band was not typed");
          editor.actGravarExecute();
          const auto e1 = Relogio::now();
          // The dialog must have closed as accepted and the handler must have run once for each of
          // the 1,000 vehicles, or the time does not stand for a full save.
          if (editor.result() != QDialog::Accepted || chamadas != kVeiculos)
            throw Exception(fmt::format("the save refreshed {} vehicles", chamadas));
          msEditor = bancada::Ms(e0, e1);
        } else {
          // The same server calls alone.
          ++valor;
          const auto s0 = Relogio::now();
          {
            // The group has one speed band, so the row the table opens on is the one to edit. The
            // block ends the table's life before the vehicles are read.
            tabelas::Tabela faixa("CG_Geral.FaixaVelocidade", fonte);
            faixa.DefinirParametro("CODIGO_CG_GERAL", kGrupo);
            faixa.Abrir();
            faixa.Editar();
            faixa.DefinirValor("VALOR", valor);
            faixa.Gravar();
            faixa.AplicarAtualizacoes();
          }
          tabelas::Tabela veiculos("CG_Geral.CRCVeiculoCG", fonte);
          veiculos.DefinirParametro("CODIGO_GRUPO_CG", kGrupo);
          veiculos.Abrir();
          tabelas::Tabela dispositivos("CG_Geral.AtualizarVeiculosCG", fonte);
          dispositivos.Abrir();
          tabelas::Tabela proprio("CG_Geral.VeiculoVelocidade_CG", fonte);
          TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG lista;
          for (veiculos.Primeiro(); !veiculos.Eof(); veiculos.Proximo()) {
            const auto v = static_cast<int32_t>(veiculos.ValorCampo("CODIGO").ComoInteiro());
            // The table is closed before its parameters change and opened again, which costs one
            // query per vehicle: 1,000 in all.
            proprio.Fechar();
            proprio.DefinirParametro("CODIGOVEICULO", v);
            proprio.DefinirParametro("CODIGO_FAIXA_GRUPO_CG", kFaixa);
            proprio.Abrir();
            // A vehicle with its own band does not follow the group's, so it gets neither a new
            // CRC nor a place in the request. None has one here, as the count below demands all
            // 1,000.
            if (!proprio.Vazia()) continue;
            // The CRC sent is a constant, so this side spends no time working one out.
            dm->ServidorDB().AlteraCRCVeiculoCG(v, 1234, "00");
            auto& item = lista.Add();
            item.CodigoVeiculo = v;
            item.IdentificadorDispositivo = "00";
          }
          // One request carries the whole list, after the loop, rather than one per vehicle.
          solicitar(lista);
          const auto s1 = Relogio::now();
          if (lista.GetCount() != kVeiculos) throw Exception(fmt::format("{} vehicles alone", lista.GetCount()));
          msSozinho = bancada::Ms(s0, s1);
        }
        // Events left by one side run here, outside both clocks, so they do not slow the side that
        // comes next.
        QCoreApplication::processEvents();
      }
      tEditor.push_back(msEditor);
      tSozinho.push_back(msSozinho);
      razoes.push_back(msEditor / msSozinho);
      fmt::print("run {}: editor save {:.1f} ms, the same calls alone {:.1f} ms ({:.2f}x)\n", r + 1, msEditor,
                 msSozinho, msEditor / msSozinho);
    }
    fmt::print(
        "Configuration group save, {} vehicles, one band changed: median {:.1f} ms, the same server calls "
        "alone {:.1f} ms; median ratio {:.2f}x (goal <= 1.3x)\n",
        kVeiculos, bench::Mediana(tEditor), bench::Mediana(tSozinho), bench::Mediana(razoes));
    // The list services are cleared while the module still exists, then the module is destroyed,
    // and the bridge stops last, when no client needs it.
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_cg_salvar: {}\n", e.what());
    return 1;
  }
  return 0;
}
