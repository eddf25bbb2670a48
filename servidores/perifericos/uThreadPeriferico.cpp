#include "servidores/perifericos/uThreadPeriferico.h"

#include "servidores/avl/GPSUtils.h"
#include "servidores/avl/uDMControleDispositivo.h"

TContextoDecodificacao TThreadPeriferico::Contexto() {
  TContextoDecodificacao ctx;
  ctx.Logger = fDM.Logger.get();
  ctx.RetornaFusoServidor = [this](const std::string& s, int32_t la, int32_t lo, TDateTime d, int t) {
    return fDM.RetornaFusoServidor(s, la, lo, d, t);
  };
  return ctx;
}

bool TThreadPeriferico::AguardarPacotes() {
  for (int i = 0; i < 4 && PacoteAtual != PacoteTotal; ++i) Dormir(500);
  return PacoteTotal > 0 && TodosPacotesRecebidos();
}

bool TThreadPeriferico::JuntarAlarmes(std::string& dados) {
  dados.clear();
  const int n = Pacotes.GetCount();
  long long soma = 0;
  int atual = 0, total = 0;
  for (int i = 0; i < n; ++i) {
    const auto* p = Pacotes.GetItems(i);
    if (!p || p->Buffer.size() < 8) return false;
    const std::string& b = p->Buffer;
    soma += BytesParaInteiro(std::string_view(b).substr(6, 2));
    atual = BytesParaInteiro(std::string_view(b).substr(2, 2));
    total = BytesParaInteiro(std::string_view(b).substr(4, 2));
    if (b.size() > 10) dados += b.substr(10);
  }
  return n > 0 && atual == total && total == n && soma == static_cast<long long>(dados.size());
}
