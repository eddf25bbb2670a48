// The terminal image editor's rebuild of an image of 3,000 nodes (30 functions, each with 9 fields
// of 10 valid values) after an edit, against PonteCliente (in this process, loopback TCP, a
// demo-seeded database of the local Firebird server, Qt offscreen): TfrmImagensTREdita's
// MontarArvore (the old entries dropped, the entries, captions, placement, expansion, selection
// and colours) beside
// a QTreeView over a QStandardItemModel of the same nodes and captions rebuilt in the same run
// (the view lets go of the model, its previous items are cleared, the items made, the view takes
// the model again, expands it and selects the first). Paired passes,
// alternated; the ratio is the median of the paired ratios. Goal: at most 2x. Also shown: the
// ratio against a model made fresh in a new view, whose previous items are not dropped inside the
// time.
//
//   bench_imagens_tr_montar [runs=7]
#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "bench/comum/arvore_montar.h"
#include "bench/comum/cliente_bancada.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/macros/imagens/unImagensTREdita.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/ambiente.h"

namespace {

constexpr int kNos = 3000;
const std::string kSenha = "bancada-imagens-tr";

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_imagens_tr_montar", kSenha);
    // Image 90101 of operation 1.
    for (const char* sql :
         {"INSERT INTO IMAGENS_TR (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, APAGADO) VALUES (90101, 'BANCADA', 1, "
          "'V1', 'F')",
          "EXECUTE BLOCK AS DECLARE F INTEGER = 1; DECLARE C INTEGER; DECLARE V INTEGER; DECLARE N INTEGER = 90000; "
          "BEGIN WHILE (F <= 30) DO BEGIN N = N + 1; INSERT INTO IMAGENS_TR_CONF (CODIGO, CODIGO_IMAGEM_TR, POSICAO, "
          "TIPO, DESCRICAO, APAGADO) VALUES (:N, 90101, LPAD(:F, 2, '0'), 'FN', 'FUNCAO ' || :F, 'F'); C = 1; "
          "WHILE (C <= 9) DO BEGIN N = N + 1; INSERT INTO IMAGENS_TR_CONF (CODIGO, CODIGO_IMAGEM_TR, POSICAO, TIPO, "
          "DESCRICAO, TIPO_DADO, APAGADO) VALUES (:N, 90101, LPAD(:F, 2, '0') || LPAD(:C, 2, '0'), 'CP', 'CAMPO ' || "
          ":C, 'Texto', 'F'); V = 1; WHILE (V <= 10) DO BEGIN N = N + 1; INSERT INTO IMAGENS_TR_CONF (CODIGO, "
          "CODIGO_IMAGEM_TR, POSICAO, TIPO, DESCRICAO, VALOR, APAGADO) VALUES (:N, 90101, LPAD(:F, 2, '0') || "
          "LPAD(:C, 2, '0') || LPAD(:V, 2, '0'), 'VV', 'VALOR ' || :V, :V, 'F'); V = V + 1; END C = C + 1; END F = "
          "F + 1; END END"})
      bancada::ExecutarSql(b.Texto, sql);
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    auto tela = std::make_unique<cliente::TfrmImagensTREdita>(nullptr, *dm, 90101, 1);
    bancada::MedirMontagemArvore(*tela, tela->trvImagemTR, tela->qryImagemTRConf(), kNos, rodadas,
                                 "Terminal image rebuild");
    tela.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_imagens_tr_montar: {}\n", e.what());
    return 1;
  }
  return 0;
}
