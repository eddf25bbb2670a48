// The macro tree editor's rebuild of a tree of 3,000 nodes (30 functions, each with 9 fields of 10
// valid values) after an edit, against PonteCliente (in this process, loopback TCP, a demo-seeded
// database of the local Firebird server, Qt offscreen): TfrmMacros2Edita's MontarArvore (the
// old entries dropped, the entries, captions, placement, expansion, selection and colours) beside
// a QTreeView over a QStandardItemModel of the same nodes and captions rebuilt in the same run
// (the view lets go of the model, its previous items are cleared, the items made, the view takes
// the model again, expands it and selects the first). Paired passes,
// alternated; the ratio is the median of the paired ratios. Goal: at most 2x. Also shown: the
// ratio against a model made fresh in a new view, whose previous items are not dropped inside the
// time.
//
//   bench_macros_arvore_montar [runs=7]
#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "bench/comum/arvore_montar.h"
#include "bench/comum/cliente_bancada.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/macros/arvore/unMacros2Edita.h"
#include "cliente/macros/uArvoreMacros2.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "tests/cliente/macros/direitos_macros2.h"
#include "tests/suporte/ambiente.h"

namespace {

constexpr int kNos = 3000;
const std::string kSenha = "bancada-macros-arvore";

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_macros_arvore_montar", kSenha);
    // The "Macros II" tab for the demonstration's administrators, and tree 90001 of operation 1.
    for (const auto& sql : teste_macros2::DireitosAbaMacros2()) bancada::ExecutarSql(b.Texto, sql);
    for (const char* sql :
         {"INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, APAGADO, ALTERADO) VALUES "
          "(90001, 'BANCADA', 1, 900, 1, 'E', 'F', 'F')",
          "EXECUTE BLOCK AS DECLARE F INTEGER = 1; DECLARE C INTEGER; DECLARE V INTEGER; DECLARE N INTEGER = 90000; "
          "BEGIN WHILE (F <= 30) DO BEGIN N = N + 1; INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, "
          "DESCRICAO, APAGADO) VALUES (:N, 90001, LPAD(:F, 2, '0'), 'F', 'FUNCAO ' || :F, 'F'); C = 1; "
          "WHILE (C <= 9) DO BEGIN N = N + 1; INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, "
          "DESCRICAO, APAGADO) VALUES (:N, 90001, LPAD(:F, 2, '0') || LPAD(:C, 2, '0'), 'C', 'CAMPO ' || :C, 'F'); "
          "V = 1; WHILE (V <= 10) DO BEGIN N = N + 1; INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, "
          "TIPO, DESCRICAO, VALOR, APAGADO) VALUES (:N, 90001, LPAD(:F, 2, '0') || LPAD(:C, 2, '0') || LPAD(:V, 2, "
          "'0'), 'V', 'VALOR ' || :V, :V, 'F'); V = V + 1; END C = C + 1; END F = F + 1; END END"})
      bancada::ExecutarSql(b.Texto, sql);
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    auto tela = std::make_unique<cliente::TfrmMacros2Edita>(nullptr, *dm, 1, 90001, 1);
    bancada::MedirMontagemArvore(*tela, tela->trvMacros2, tela->qryMacros2Conf(), kNos, rodadas, "Macro tree rebuild");
    tela.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_macros_arvore_montar: {}\n", e.what());
    return 1;
  }
  return 0;
}
