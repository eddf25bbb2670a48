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
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/macros/imagens/unImagensTREdita.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/ambiente.h"

using Relogio = std::chrono::steady_clock;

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
    const auto limite = Relogio::now() + std::chrono::seconds(60);
    while (tela->Folhas().size() <= kNos && Relogio::now() < limite) QCoreApplication::processEvents();
    if (tela->Folhas().size() != kNos + 1)
      throw Exception(fmt::format("the editor built {} entries", tela->Folhas().size()));
    tela->trvImagemTR->expandAll();
    // The same nodes and captions for the plain model.
    struct No {
      QString posicao, legenda;
    };
    std::vector<No> nos;
    for (const auto& f : tela->Folhas()) nos.push_back({f->Posicao, f->No->text(0)});
    auto& tabela = tela->qryImagemTRConf();

    // The plain model rebuilt in its own view, as the editor's tree is; and made fresh.
    QTreeView vistaViva;
    QStandardItemModel modeloVivo;
    vistaViva.setModel(&modeloVivo);
    // The view takes the model once its items are in.
    auto preencher = [&](QStandardItemModel& modelo, QTreeView& vista) {
      std::map<QString, QStandardItem*> porPosicao;
      auto* raiz = new QStandardItem(nos.front().legenda);
      modelo.appendRow(raiz);
      porPosicao["00"] = raiz;
      for (size_t i = 1; i < nos.size(); ++i) {
        auto* item = new QStandardItem(nos[i].legenda);
        const QString pai = nos[i].posicao.size() > 2 ? nos[i].posicao.left(nos[i].posicao.size() - 2) : "00";
        porPosicao[pai]->appendRow(item);
        porPosicao[nos[i].posicao] = item;
      }
      if (vista.model() != &modelo) vista.setModel(&modelo);
      vista.expandAll();
      vista.setCurrentIndex(raiz->index());
    };
    preencher(modeloVivo, vistaViva);

    std::vector<double> tTela, tModelo, tNovo, razoes, razoesNovo;
    for (int r = 0; r < rodadas; ++r) {
      double msTela = 0, msModelo = 0, msNovo = 0;
      for (int lado = 0; lado < 2; ++lado) {
        if ((lado == 0) == (r % 2 == 0)) {
          // The edit: one node's description (outside the time), then the rebuild.
          if (!tabela.Localizar("POSICAO", {tabelas::Valor("150510")})) throw Exception("no node 15.05.10");
          tabela.Editar();
          tabela.DefinirValor("DESCRICAO", tabelas::Valor(fmt::format("VALOR EDITADO {}", r)));
          tabela.Gravar();
          const auto e0 = Relogio::now();
          tela->MontarArvore();
          const auto e1 = Relogio::now();
          if (tela->Folhas().size() != kNos + 1) throw Exception("the rebuild lost entries");
          msTela = bancada::Ms(e0, e1);
        } else {
          const auto s0 = Relogio::now();
          // Its quickest rebuild: the view lets go of the model while its items are replaced.
          vistaViva.setModel(nullptr);
          modeloVivo.clear();
          preencher(modeloVivo, vistaViva);
          const auto s1 = Relogio::now();
          msModelo = bancada::Ms(s0, s1);
          {
            const auto n0 = Relogio::now();
            QTreeView vista;
            QStandardItemModel modelo;
            preencher(modelo, vista);
            const auto n1 = Relogio::now();
            msNovo = bancada::Ms(n0, n1);
          }
        }
        QCoreApplication::processEvents();
      }
      tTela.push_back(msTela);
      tModelo.push_back(msModelo);
      tNovo.push_back(msNovo);
      razoes.push_back(msTela / msModelo);
      razoesNovo.push_back(msTela / msNovo);
      fmt::print(
          "run {}: MontarArvore {:.1f} ms, QTreeView over QStandardItemModel rebuilt {:.1f} ms ({:.2f}x), made fresh "
          "{:.1f} ms ({:.2f}x)\n",
          r + 1, msTela, msModelo, msTela / msModelo, msNovo, msTela / msNovo);
    }
    fmt::print(
        "Terminal image rebuild, {} nodes: median {:.1f} ms, the plain model rebuilt {:.1f} ms; median ratio {:.2f}x (goal "
        "<= 2x); against a fresh model {:.1f} ms, {:.2f}x\n",
        kNos, bench::Mediana(tTela), bench::Mediana(tModelo), bench::Mediana(razoes), bench::Mediana(tNovo),
        bench::Mediana(razoesNovo));
    tela.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_imagens_tr_montar: {}\n", e.what());
    return 1;
  }
  return 0;
}
