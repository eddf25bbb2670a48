// The driver chat's writing: 1,000 pushed messages over 50 open conversations through
// TfrmChat::ReceberMensagem (the conversations' stores, their marks and the visible pane), beside
// plain appends of the same lines to 50 text documents and a visible one, in the same run. The
// chat runs on a logged-in session of PonteCliente in this process (loopback TCP, a demo-seeded
// database of the local Firebird server, Qt offscreen); the conversations are opened, with their
// stored histories, and the window shown before the clock starts.
//
//   bench_chat [runs=5]
#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreio/unChat.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;
namespace sdb = ServidorDataBase_Intf;

namespace {

constexpr int kConversas = 50, kMensagens = 1000;
const std::string kSenha = "bancada-chat-motorista";

// One operation whose 50 vehicles carry a keypad of the type that takes the text command.
void Operacoes(sdb::ListaOperacoesCliente& l) {
  auto& o = l.Add();
  o.Codigo = 1;
  auto& tipo = o.GetTecnologia().GetListaDispositivos().Add();
  tipo.Codigo = 2;
  tipo.Identificador = "10";
  tipo.IdentificadorTecnologia = "10";
  auto& k = tipo.GetListaComandos().Add();
  k.Codigo = 20006;
  k.Identificador = "11";
  k.RespostaComando = "EMM";
  for (int v = 1; v <= kConversas; ++v) {
    auto& x = o.GetListaVeiculos().Add();
    x.Codigo = 800000 + v;  // no stored history: the conversations start alike on every run
    x.Identificador = fmt::format("V{:03}", v);
    x.CodigoAVL = v;
    auto& d = x.GetListaDispositivos().Add();
    d.Codigo = 1000 + v;
    d.CodigoTipoDispositivo = 2;
  }
}

void Mensagens(sdb::ListaMensagens& l) {
  const double agora = plataforma::Agora();
  for (int i = 0; i < kMensagens; ++i) {
    auto& m = l.Add();
    m.CodigoVeiculo = 800000 + 1 + i % kConversas;
    m.Origem = i % 4 == 3 ? "O" : "M";
    m.NomeMotorista = "MOTORISTA";
    m.NomeOperador = "OPERADOR";
    m.Mensagem = fmt::format("Mensagem de bancada numero {} com texto de tamanho comum", i);
    m.DataHora = agora + i / 86400.0;
  }
}

// The same lines the chat writes, appended to plain documents.
void AcrescentarSimples(QTextDocument& d, const QString& linha) {
  QTextCursor c(&d);
  c.movePosition(QTextCursor::End);
  if (!d.isEmpty()) c.insertBlock();
  c.insertText(linha);
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    sdb::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_chat", kSenha);
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    sdb::ListaOperacoesCliente operacoes;
    Operacoes(operacoes);
    sdb::ListaMensagens mensagens;
    Mensagens(mensagens);

    std::vector<double> tChat, tSimples, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msChat = 0, msSimples = 0;
      for (int lado = 0; lado < 2; ++lado) {
        if ((lado == 0) == (r % 2 == 0)) {
          cliente::TfrmChat chat(*dm);
          chat.AdicionarVeiculosOperacoes(operacoes);
          for (const auto& e : chat.ListaComandosChat()) chat.AdicionarVeiculo(e);
          if (static_cast<int>(chat.ListaChat().size()) != kConversas) throw Exception("conversations not opened");
          // The window as it is once a first message came: shown.
          chat.show();
          QCoreApplication::processEvents();
          const auto a = Relogio::now();
          chat.ReceberMensagem(mensagens);
          msChat = bancada::Ms(a, Relogio::now());
          if (chat.ListaChat().back()->HistoricoChat->blockCount() < 2 * kMensagens / kConversas)
            throw Exception("the chat wrote short");
        } else {
          std::vector<std::unique_ptr<QTextDocument>> docs;
          for (int i = 0; i < kConversas; ++i) docs.push_back(std::make_unique<QTextDocument>());
          QTextDocument visivel;
          const auto a = Relogio::now();
          for (int i = 0; i < mensagens.GetCount(); ++i) {
            const sdb::TMensagem* m = mensagens.GetItems(i);
            const QString origem = m->Origem == "O" ? "(O)" + QString::fromStdString(m->NomeOperador)
                                                    : "(M)" + QString::fromStdString(m->NomeMotorista);
            const QString linha =
                QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", m->DataHora)) + " - " +
                origem + ": " + QString::fromStdString(m->Mensagem);
            QTextDocument& d = *docs[static_cast<size_t>((m->CodigoVeiculo - 800001) % kConversas)];
            AcrescentarSimples(d, linha);
            AcrescentarSimples(d, QString());
            if (m->Origem != "O") {
              AcrescentarSimples(visivel, linha);
              AcrescentarSimples(visivel, QString());
            }
          }
          msSimples = bancada::Ms(a, Relogio::now());
        }
      }
      tChat.push_back(msChat);
      tSimples.push_back(msSimples);
      razoes.push_back(msSimples / msChat);
      fmt::print("run {}: ReceberMensagem {:.1f} ms, plain appends {:.1f} ms ({:.0f}%)\n", r + 1, msChat, msSimples,
                 100 * msSimples / msChat);
    }
    fmt::print(
        "ReceberMensagem of {} messages over {} conversations: median {:.1f} ms, plain appends of the same lines "
        "{:.1f} ms; median speed {:.0f}% of the plain appends (goal >= 30%)\n",
        kMensagens, kConversas, bench::Mediana(tChat), bench::Mediana(tSimples), 100 * bench::Mediana(razoes));
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_chat: {}\n", e.what());
    return 1;
  }
  return 0;
}
