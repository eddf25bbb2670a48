// The device log window's text over 100,000 logged messages (each line built and the whole text
// put into the window's memo), lines per second, beside formatting the same lines into one string
// with fmt in the same run. No server, no database; Qt offscreen.
//
//   bench_logs_equipamento [runs=5]
#include <QApplication>
#include <QPlainTextEdit>

#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/relatorios/estatisticos/unRelatorioLogsEquipamento.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/formatos.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int execucoes = argc > 1 ? std::atoi(argv[1]) : 5;
  constexpr int kLinhas = 100000;
  ServidorDataBase_Intf::ListaRespostaRelLogsEquipamento lista;
  const TDateTime inicio = plataforma::CodificarDataHora(2009, 3, 1, 8);
  for (int i = 0; i < kLinhas; ++i) {
    auto& r = lista.Add();
    r.PREFIXO = "N0000012";
    r.DATAHORA = inicio + i / 86400.0;
    r.IN_OUT = i % 2 == 0;
    // Most messages are one packet between two ends; some have no ends, a few no packets.
    r.ORIGEM = i % 10 == 9 ? "" : "01";
    r.DESTINO = i % 10 == 9 ? "" : "02";
    r.TOTAL_PACOTES = i % 50 == 49 ? 0 : 2;
    r.NUMERO_PACOTE = 1 + i % 2;
    r.MENSAGEM = fmt::format("{:040X}", static_cast<unsigned>(i) * 2654435761u);
  }
  QPlainTextEdit memo;
  std::vector<double> janela, simples, razoes, memoria;
  size_t tamanho = 0;
  for (int e = 0; e < execucoes; ++e) {
    memo.clear();
    long long t0 = bench::AgoraNs();
    const QString linhas = cliente::TfrmRelLogsEquipamentos::Texto(lista, [](const std::exception&) {});
    long long tl = bench::AgoraNs();
    memo.setPlainText(linhas);
    long long t1 = bench::AgoraNs();
    memoria.push_back((t1 - tl) / 1e6);
    std::string texto;
    for (int32_t i = 0; i < lista.GetCount(); ++i) {
      const auto& r = *lista.GetItems(i);
      const std::string t = plataforma::FormatDateTime("dd/mm/yy hh:nn:ss.nn ", r.DATAHORA);
      if (r.TOTAL_PACOTES == 0)
        texto += fmt::format("{} : {}\n", t, r.MENSAGEM);
      else if (!r.ORIGEM.empty())
        texto += fmt::format("{} : {}{}({} {} {:04X}) {}/{}{}({})\n", t, r.IN_OUT ? "IN" : "OUT", r.IN_OUT ? " " : "",
                             r.ORIGEM, r.DESTINO, r.MENSAGEM.size() / 2, r.NUMERO_PACOTE, r.TOTAL_PACOTES,
                             r.IN_OUT ? " " : ">", r.MENSAGEM);
      else
        texto += fmt::format("{} : {} {}/{}{}({})\n", t, r.IN_OUT ? "IN" : "OUT", r.NUMERO_PACOTE, r.TOTAL_PACOTES,
                             r.IN_OUT ? " " : ">", r.MENSAGEM);
    }
    long long t2 = bench::AgoraNs();
    tamanho += texto.size() + static_cast<size_t>(memo.document()->blockCount());
    janela.push_back(kLinhas / ((t1 - t0) / 1e9));
    simples.push_back(kLinhas / ((t2 - t1) / 1e9));
    razoes.push_back(janela.back() / simples.back());
  }
  fmt::print(
      "device log ({} lines): median {:.0f} lines/s into the window, {:.0f} formatted with fmt into one string; "
      "median ratio {:.0f}% (goal >= 50%); of the window's time {:.0f} ms putting the text into the memo  [checksum {}]\n",
      kLinhas, bench::Mediana(janela), bench::Mediana(simples), bench::Mediana(razoes) * 100, bench::Mediana(memoria),
      tamanho / execucoes);
  return 0;
}
