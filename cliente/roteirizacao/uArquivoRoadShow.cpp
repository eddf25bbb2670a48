#include "cliente/roteirizacao/uArquivoRoadShow.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "plataforma/base/cp1252.h"

namespace cliente::roteirizacao {

namespace {

std::string_view Aparar(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Columns a to b (1-based, both included).
std::string_view Colunas(std::string_view linha, size_t a, size_t b) { return linha.substr(a - 1, b - a + 1); }

int Inteiro(std::string_view s, int numero, const char* campo) {
  s = Aparar(s);
  int v = 0;
  const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || erro != std::errc() || fim != s.data() + s.size())
    throw ERoadShow(numero, fmt::format("Linha {} do arquivo: {} \"{}\" não é um número.", numero, campo, s));
  return v;
}

// "HHMM" read as the time "HH:MM".
double Hora(std::string_view s, int numero, const char* campo) {
  const int h = Inteiro(s.substr(0, 2), numero, campo), m = Inteiro(s.substr(2, 2), numero, campo);
  if (h > 23 || m > 59 || h < 0 || m < 0)
    throw ERoadShow(numero, fmt::format("Linha {} do arquivo: {} \"{}\" não é um horário.", numero, campo, s));
  return (h * 60 + m) / 1440.0;
}

}  // namespace

std::vector<std::string> LinhasRoadShow(std::string_view bytes) {
  std::vector<std::string> r;
  size_t inicio = 0;
  while (inicio < bytes.size()) {
    size_t fim = bytes.find('\n', inicio);
    const size_t proximo = fim == std::string_view::npos ? bytes.size() : fim + 1;
    if (fim == std::string_view::npos) fim = bytes.size();
    if (fim > inicio && bytes[fim - 1] == '\r') --fim;
    r.push_back(plataforma::Cp1252ParaUtf8(bytes.substr(inicio, fim - inicio)));
    inicio = proximo;
  }
  return r;
}

TLinhaRoadShow LerLinhaRoadShow(std::string_view linha, int numero) {
  if (linha.size() < 27)
    throw ERoadShow(numero,
                    fmt::format("Linha {} do arquivo: {} caracteres, são necessários 27.", numero, linha.size()));
  TLinhaRoadShow l;
  l.Chave = std::string(Aparar(Colunas(linha, 1, 9)));
  l.Posicao = Inteiro(Colunas(linha, 10, 11), numero, "posição");
  l.Placa = std::string(Aparar(Colunas(linha, 12, 18)));
  l.Inicio = Hora(Colunas(linha, 20, 23), numero, "início");
  l.Termino = Hora(Colunas(linha, 24, 27), numero, "término");
  return l;
}

std::string PlacaSemHifen(std::string placa) {
  if (const size_t p = placa.find('-'); p != std::string::npos) placa.erase(p, 1);
  return placa;
}

double TerminoItinerario(double data, double inicio, double termino) {
  return data + termino + (inicio > termino ? 1 : 0);
}

TResultadoRoadShow ImportarRoadShow(const std::vector<std::string>& linhas,
                                    const std::function<int(const std::string& placa)>& veiculo,
                                    const std::function<const TPontoRoadShow*(const std::string& chave)>& ponto) {
  TResultadoRoadShow r;
  std::set<std::string> divergentes;
  // The points each plate holds already (code * 2 + 1 for a reference point).
  std::unordered_map<std::string, std::unordered_set<int64_t>> paradas;
  std::string placaItinerario, placaParada, placaConsultada;
  int veiculoConsultado = -1;
  bool consultada = false;
  std::unordered_set<int64_t>* pontosDaPlaca = nullptr;
  int posicaoParada = 0;
  for (size_t i = 0; i < linhas.size(); ++i) {
    ++r.Linhas;
    TLinhaRoadShow l;
    try {
      l = LerLinhaRoadShow(linhas[i], static_cast<int>(i) + 1);
    } catch (const ERoadShow& e) {
      r.LinhaErro = e.Linha;
      r.Erro = e.what();
      break;
    }
    // A file lists a vehicle's lines one after the other: its plate is asked once per run of lines.
    if (l.Placa != placaConsultada || !consultada) {
      veiculoConsultado = veiculo(l.Placa);
      placaConsultada = l.Placa;
      pontosDaPlaca = &paradas[l.Placa];
      consultada = true;
    }
    const int v = veiculoConsultado;
    if (v < 0 && divergentes.insert(l.Placa).second) r.Divergencias.push_back({l.Placa, "Veículo Não Encontrado"});
    const TPontoRoadShow* p = ponto(l.Chave);
    if (!p && divergentes.insert(l.Chave).second) r.Divergencias.push_back({l.Chave, "Cliente Não Encontrado"});
    if (v < 0 || !p) continue;
    if (r.Itinerarios.empty() || l.Placa != placaItinerario) {
      r.Itinerarios.push_back({l.Placa, v, {}});
      placaItinerario = l.Placa;
    }
    if (!pontosDaPlaca->insert(int64_t{p->Codigo} * 2 + (p->Referencia ? 1 : 0)).second) continue;
    TParadaRoadShow s;
    s.Codigo = p->Codigo;
    s.Referencia = p->Referencia;
    s.Descricao = p->Descricao;
    s.Posicao = l.Posicao == posicaoParada && l.Placa == placaParada ? l.Posicao + 1 : l.Posicao;
    placaParada = l.Placa;
    posicaoParada = s.Posicao;
    s.JanelaInicio = l.Inicio;
    s.JanelaTermino = l.Termino;
    s.Permanencia = l.Termino - l.Inicio;
    r.Itinerarios.back().Paradas.push_back(std::move(s));
    ++r.Paradas;
  }
  return r;
}

}  // namespace cliente::roteirizacao
