// The operation editor's sector step of its save, against PonteCliente (in this process, loopback
// TCP, a demo-seeded database of the local Firebird server, Qt offscreen): 2,000 sector links of
// one operation chosen in the editor (half as stored, a quarter new, a quarter with a new agenda)
// written and applied, beside the same deltas applied alone to the links table in the same run.
//
//   bench_setores_operacao [runs=5]
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/cadastros/operacao/unOperacoesEdita.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;
using tabelas::Tabela;
using tabelas::Valor;

namespace {

constexpr int kSetores = 2000;
constexpr int kGuardados = kSetores * 3 / 4;  // the first three quarters are stored
constexpr int kNovaAgenda = kSetores / 2;     // from here to kGuardados the agenda changes
constexpr int kOperacao = 9741;
constexpr long long kSetor0 = 97410000, kAgendaA = 9741, kAgendaB = 9742;
const std::string kSenha = "bancada-setores";

// The stored links as each side starts: three quarters of the sectors, all with agenda A.
std::string Restaurar() {
  return fmt::format(
      "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN DELETE FROM OPERACOES_SETORES WHERE CODIGOOPERACAO = {0}; "
      "WHILE (I < {1}) DO BEGIN INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR, CODIGOAGENDA) "
      "VALUES ({2} + :I, {0}, {2} + :I, {3}); I = I + 1; END END",
      kOperacao, kGuardados, kSetor0, kAgendaA);
}

long long Contar(const std::string& texto, const std::string& sql) {
  plataforma::bd::TBancoDados b(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
  plataforma::bd::TTransacao t(b);
  plataforma::bd::TComando q(t, sql);
  q.Executar();
  q.Proximo();
  return q.Campo(0u).AsInt64();
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto bd = bancada::PrepararBancoCliente("bench_setores_operacao", kSenha);
    const std::string& texto = bd.Texto;
    for (const std::string& sql :
         {fmt::format("INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO, VISIVEL) VALUES ({0}, "
                      "'OPERACAO SETORES BANCADA', 1, 'F', 'T')",
                      kOperacao),
          fmt::format("INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES ({0}, 1, "
                      "'MACRO BANCADA', 'MB', 'F')",
                      kOperacao),
          fmt::format("INSERT INTO OPERACOES_MACROSETORES (CODIGO, CODIGOOPERACAO, CODIGOMACROSETOR) VALUES ({0}, {0}, "
                      "{0})",
                      kOperacao),
          fmt::format("INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
                      "APAGADO) VALUES ({0}, 'AGENDA A', 1, {2}, 'A', 'F')",
                      kAgendaA, kAgendaB, kOperacao),
          fmt::format("INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
                      "APAGADO) VALUES ({0}, 'AGENDA B', 1, {1}, 'A', 'F')",
                      kAgendaB, kOperacao),
          fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {0}) DO BEGIN INSERT INTO SETORES "
                      "(CODIGO, CODIGOMACROSETOR, DESCRICAO, APELIDO, APAGADO) VALUES ({1} + :I, {2}, 'SETOR ' || "
                      "LPAD(:I, 5, '0'), 'S' || :I, 'F'); I = I + 1; END END",
                      kSetores, kSetor0, kOperacao),
          std::string("ALTER SEQUENCE GEN_OPERACOES_SETORES RESTART WITH 99000000")})
      bancada::ExecutarSql(texto, sql);
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, bd.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(bd, kSenha);
    auto fonte = dm->RemoteAdapterDB();
    const std::string conferir = fmt::format(
        "SELECT COUNT(*) FROM OPERACOES_SETORES WHERE CODIGOOPERACAO = {0} AND CODIGOAGENDA = IIF(CODIGOSETOR < {1}, "
        "{2}, {3})",
        kOperacao, kSetor0 + kNovaAgenda, kAgendaA, kAgendaB);

    std::vector<double> tEditor, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msEditor = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        bancada::ExecutarSql(texto, Restaurar());
        if ((lado == 0) == (r % 2 == 0)) {
          cliente::TfrmOperacoesEdit editor(nullptr);
          editor.SetCodigo(kOperacao);
          editor.SetModo(1);
          editor.show();
          QCoreApplication::processEvents();
          // The choices as the moves and the agenda dialog leave them on the client.
          auto& sel = editor.qrySetoresSelecionados();
          auto& disp = editor.qrySetoresDisponiveis();
          if (sel.QuantidadeRegistros() != kGuardados || disp.QuantidadeRegistros() != kSetores - kGuardados)
            throw Exception(fmt::format("the editor showed {} selected and {} available sectors",
                                        sel.QuantidadeRegistros(), disp.QuantidadeRegistros()));
          sel.DefinirRegistrarAlteracoes(false);
          for (sel.Primeiro(); !sel.Eof(); sel.Proximo())
            if (sel.ValorCampo("CODIGO").ComoInteiro() >= kSetor0 + kNovaAgenda) {
              sel.Editar();
              sel.DefinirValor("CODIGOAGENDA", Valor(kAgendaB));
              sel.Gravar();
            }
          for (disp.Primeiro(); !disp.Eof(); disp.Proximo()) {
            sel.Acrescentar();
            for (const char* c : {"CODIGO", "CODIGOMACROSETOR", "DESCRICAO", "APELIDO"})
              sel.DefinirValor(c, disp.ValorCampo(c));
            sel.DefinirValor("CODIGOAGENDA", Valor(kAgendaB));
            sel.Gravar();
          }
          sel.DefinirRegistrarAlteracoes(true);
          const auto e0 = Relogio::now();
          editor.GravarSetores();
          const auto e1 = Relogio::now();
          msEditor = bancada::Ms(e0, e1);
        } else {
          const auto s0 = Relogio::now();
          Tabela macros("Operacoes.MacroSetores", fonte);
          macros.DefinirParametro("CODIGOOPERACAO", Valor(static_cast<long long>(kOperacao)));
          macros.DefinirParametro("CODIGOEMPRESA", Valor(1LL));
          macros.Abrir();
          macros.AplicarAtualizacoes();
          Tabela links("Operacoes.Setores", fonte);
          links.DefinirParametro("CODIGOOPERACAO", Valor(static_cast<long long>(kOperacao)));
          links.DefinirParametro("CODIGOEMPRESA", Valor(1LL));
          links.Abrir();
          for (links.Primeiro(); !links.Eof(); links.Proximo())
            if (links.ValorCampo("CODIGOSETOR").ComoInteiro() >= kSetor0 + kNovaAgenda) {
              links.Editar();
              links.DefinirValor("CODIGOAGENDA", Valor(kAgendaB));
              links.Gravar();
            }
          for (int i = kGuardados; i < kSetores; ++i) {
            links.Acrescentar();
            links.DefinirValor("CODIGO", Valor(static_cast<long long>(links.ProximaChaveTemporaria())));
            links.DefinirValor("CODIGOOPERACAO", Valor(static_cast<long long>(kOperacao)));
            links.DefinirValor("CODIGOSETOR", Valor(kSetor0 + i));
            links.DefinirValor("CODIGOAGENDA", Valor(kAgendaB));
            links.Gravar();
          }
          links.AplicarAtualizacoes();
          const auto s1 = Relogio::now();
          msSozinho = bancada::Ms(s0, s1);
        }
        if (const long long n = Contar(texto, conferir); n != kSetores)
          throw Exception(fmt::format("{} links as expected after the save", n));
        QCoreApplication::processEvents();
      }
      tEditor.push_back(msEditor);
      tSozinho.push_back(msSozinho);
      razoes.push_back(msEditor / msSozinho);
      fmt::print("run {}: editor's sector step {:.1f} ms, the same deltas alone {:.1f} ms ({:.2f}x)\n", r + 1, msEditor,
                 msSozinho, msEditor / msSozinho);
    }
    fmt::print(
        "Operation editor's sector step, {} links ({} unchanged, {} new, {} with a new agenda): median {:.1f} ms, the "
        "same deltas alone {:.1f} ms; median ratio {:.2f}x (goal <= 1.5x)\n",
        kSetores, kNovaAgenda, kSetores - kGuardados, kGuardados - kNovaAgenda, bench::Mediana(tEditor),
        bench::Mediana(tSozinho), bench::Mediana(razoes));
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_setores_operacao: {}\n", e.what());
    return 1;
  }
  return 0;
}
