#include "servidores/dbdispositivos/uComandosMotoristas.h"

#include <fmt/format.h>

#include <algorithm>

#include "plataforma/base/excecoes.h"
#include "servidores/dbdispositivos/uComandos.h"

namespace dbd {

using DBDispositivos_Intf::TEnvioComandos;
using TipoGeoReferenciamento_Intf::TComandoDispositivo;

std::vector<std::string> LerTextoVirgulas(const std::string& texto) {
  std::vector<std::string> r;
  size_t i = 0;
  const size_t n = texto.size();
  auto branco = [&](size_t k) { return static_cast<unsigned char>(texto[k]) <= ' '; };
  while (i < n && branco(i)) ++i;
  while (i < n) {
    std::string item;
    if (texto[i] == '"') {
      ++i;
      while (i < n) {
        if (texto[i] == '"') {
          if (i + 1 < n && texto[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += texto[i++];
      }
    } else {
      while (i < n && texto[i] != ',' && !branco(i)) item += texto[i++];
    }
    r.push_back(std::move(item));
    while (i < n && branco(i)) ++i;
    if (i < n && texto[i] == ',') {
      ++i;
      while (i < n && branco(i)) ++i;
      if (i == n) r.emplace_back();  // a trailing comma ends one more, empty item
    }
  }
  return r;
}

int64_t ValorCartao(const std::string& codigo, int64_t* soma) {
  auto digito = [&](char ch) -> int {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    throw EConvertError("'" + codigo + "' não é um código de cartão hexadecimal válido");
  };
  uint64_t v = 0;
  int64_t s = 0;
  for (size_t k = 0; k + 1 < codigo.size(); k += 2) {  // an odd last digit is not a byte
    const int byte = digito(codigo[k]) * 16 + digito(codigo[k + 1]);
    v = (v << 8) | static_cast<uint64_t>(byte);
    s += byte;
  }
  if (soma) *soma += s;
  return static_cast<int64_t>(v);
}

namespace {

bool MenorSemCaixa(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto m = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    return static_cast<unsigned char>(m(x)) < static_cast<unsigned char>(m(y));
  });
}

// The cards of a comma text: items of 17 characters or more and blank items are dropped.
std::vector<std::string> Cartoes(const std::string& texto, bool completar) {
  std::vector<std::string> r;
  for (auto& item : LerTextoVirgulas(texto)) {
    if (item.size() >= 17 || item.find_first_not_of(' ') == std::string::npos) continue;
    if (completar && item.size() < 16) item.insert(0, 16 - item.size(), '0');
    r.push_back(std::move(item));
  }
  std::stable_sort(r.begin(), r.end(), MenorSemCaixa);
  return r;
}

void Entrada(std::vector<std::string>& l, const std::string& identificacao, const char* tipo, int tamanho,
             int64_t valor) {
  l.push_back("IDENTIFICACAO=" + identificacao);
  l.push_back(std::string("TIPO_CAMPO=") + tipo);
  l.push_back("ESCALA=01:01");
  l.push_back("ARREDONDAMENTO=T");
  l.push_back(fmt::format("TAMANHOBYTES={}", tamanho));
  l.push_back(fmt::format("VALORFIXO={}", valor));
}

// One entry per card, at the table position 8 × k.
void EntradasCartoes(std::vector<std::string>& l, const std::vector<std::string>& cartoes, int64_t* soma) {
  l.push_back(fmt::format("Tamanho={}", cartoes.size()));
  for (size_t k = 0; k < cartoes.size(); ++k)
    Entrada(l, fmt::format("${:02X}", 8 * k), "W", 8, ValorCartao(cartoes[k], soma));
}

TModeloComando ModeloLista(const char* nome, const char* sufixo, const char* identificador) {
  TModeloComando m;
  m.Nome = nome;
  m.Sufixo = sufixo;
  m.RespostaComando = "DIN";
  m.IgnorarDispositivoNegativo = true;
  m.FiltrarTipoDispositivo = true;
  m.IdentificadorFixo = identificador;
  m.CodigoTecnologia = 1;
  m.DescricaoDoModelo = true;
  return m;
}

void EnviarListaMotoristaRFID(TConstrucaoComando& c, const TEnvioComandos& p) {
  auto passo = [&](const std::string& t) {
    c.Log().AdicionarFmt("EnviarListaMotoristaRFID[%s:%s].%s", false, stDebug, p.NumeroSerie,
                         p.IdentificadorDispositivo, t);
  };
  // The list and the batch number are read before anything is built: a bad card code or batch
  // text sends neither the list nor its closing command.
  const auto itens = LerTextoVirgulas(p.VersaoFW);
  passo(fmt::format("Montando lista completa: {}", itens.size()));
  auto cartoes = Cartoes(p.VersaoFW, true);
  if (cartoes.size() > kMaximoCartoes) cartoes.resize(kMaximoCartoes);
  std::vector<std::string> linhas;
  int64_t soma = 0;
  EntradasCartoes(linhas, cartoes, &soma);
  passo(fmt::format("MontarInfoMotoristas - CRC: {}", soma));
  const int64_t lote = LerInteiro(p.VersaoFW_Key);
  const std::string informacao = JuntarSeparado(linhas);

  auto lista = ModeloLista("EnviarListaMotoristaRFID", "_ELR", "257");
  lista.Completar = [&](const TEnvioComandos& r, TComandoDispositivo& cmd) {
    cmd.CodigoUsuario = 100;
    cmd.TunelOrigem = r.TunelOrigem;
    cmd.InformacaoAdicional = informacao;
  };
  if (!c.MontarPorModelo(p, lista)) return;

  auto fim = ModeloLista("FinalizarComandoBaixaMotorista", "_FLR", "259");
  fim.DescricaoDoModelo = false;
  fim.Completar = [&](const TEnvioComandos& r, TComandoDispositivo& cmd) {
    cmd.Descricao = std::string("Finalizar Envio Lista - ") + (r.IdentificadorDispositivo == "31" ? "Mifare" : "RFID");
    cmd.CodigoUsuario = 100;
    cmd.TunelOrigem = r.TunelOrigem;
    std::vector<std::string> l{"Tamanho=2"};
    c.Log().AdicionarFmt("FinalizarComandoBaixaMotorista[%s-%s].Parâmetro: CheckSum", false, stDebug, r.NumeroSerie,
                         r.IdentificadorDispositivo);
    Entrada(l, "$01", "W", 8, soma);
    c.Log().AdicionarFmt("FinalizarComandoBaixaMotorista[%s-%s].Parâmetro: Lote", false, stDebug, r.NumeroSerie,
                         r.IdentificadorDispositivo);
    Entrada(l, "$03", "W", 2, lote);
    cmd.InformacaoAdicional = JuntarSeparado(l);
  };
  c.MontarPorModelo(p, fim);
}

void AlterarListaMotoristaRFID(TConstrucaoComando& c, const TEnvioComandos& p) {
  auto passo = [&](const std::string& t) {
    c.Log().AdicionarFmt("EnviarListaMotoristaRFID[%s].%s", false, stDebug, p.NumeroSerie, t);
  };
  const int64_t lote = LerInteiro(p.VersaoFW_Key);
  std::vector<std::string> listas;
  size_t quantidades[2] = {0, 0};
  const std::string* textos[2] = {&p.VersaoFW, &p.VersaoHW};
  const char* nomes[2] = {"ADD", "DEL"};
  for (int k = 0; k < 2; ++k) {
    passo(fmt::format("Montando lista {} completa: {}", nomes[k], LerTextoVirgulas(*textos[k]).size()));
    const auto cartoes = Cartoes(*textos[k], false);
    quantidades[k] = cartoes.size();
    EntradasCartoes(listas, cartoes, nullptr);
  }
  std::vector<std::string> linhas{"Tamanho=3"};
  Entrada(linhas, "$01", "B", 1, static_cast<int64_t>(quantidades[0]));
  Entrada(linhas, "$01", "B", 1, static_cast<int64_t>(quantidades[1]));
  Entrada(linhas, "$01", "W", 2, lote);
  linhas.insert(linhas.end(), listas.begin(), listas.end());
  const std::string informacao = JuntarSeparado(linhas);

  auto m = ModeloLista("AlterarListaMotoristaRFID", "_ALR", "258");
  m.Completar = [&](const TEnvioComandos& r, TComandoDispositivo& cmd) {
    cmd.CodigoUsuario = 100;
    cmd.TunelOrigem = r.TunelOrigem;
    cmd.InformacaoAdicional = informacao;
  };
  c.MontarPorModelo(p, m);
}

}  // namespace

void RegistrarComandosMotoristas(TProcessarEnvioComandos& w) {
  TModeloComando elr;
  elr.Nome = "EnviarListaMotoristaRFID";
  elr.Construir = EnviarListaMotoristaRFID;
  w.DefinirModelo("ELR", std::move(elr));
  TModeloComando alr;
  alr.Nome = "AlterarListaMotoristaRFID";
  alr.Construir = AlterarListaMotoristaRFID;
  w.DefinirModelo("ALR", std::move(alr));
  // Clearing a reader's list builds no command: the batch's step line is all it leaves.
  TModeloComando zlr;
  zlr.Nome = "ZLR";
  zlr.Construir = [](TConstrucaoComando&, const TEnvioComandos&) {};
  w.DefinirModelo("ZLR", std::move(zlr));
}

}  // namespace dbd
