#include "ferramentas/leitorlogs/leitor_linhas.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes_logicas.h"

namespace leitorlogs {

namespace {

// Characters a..b (from 1, both included) of a text; what is missing is left out.
std::string Trecho(std::string_view s, size_t de, size_t ate) {
  if (de < 1 || de > s.size() || ate < de) return {};
  return std::string(s.substr(de - 1, std::min(ate, s.size()) - de + 1));
}
std::string Desde(std::string_view s, size_t de) {
  return de >= 1 && de <= s.size() ? std::string(s.substr(de - 1)) : std::string();
}

// A hexadecimal number; a text that is not one raises (the file's reading ends there).
int Hexa(std::string_view s) {
  if (s.empty()) throw EArgumentException("número hexadecimal vazio");
  int v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      throw EArgumentException(fmt::format("'{}' não é hexadecimal", s));
    v = v * 16 + d;
  }
  return v;
}

int MetadeArredondada(size_t n) { return static_cast<int>(std::lround(n / 2.0)); }

std::string Aparar(std::string s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return s.substr(i);
}

// The first parenthesised text from character `de` on (without the parentheses).
std::string Parenteses(std::string_view s, size_t de) {
  const std::string resto = Desde(s, de);
  const size_t a = resto.find('(');
  if (a == std::string::npos) return {};
  const size_t b = resto.find(')', a + 1);
  return resto.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
}

}  // namespace

std::vector<TTipoPacote> TiposDoNome(const std::string& nome) {
  if (nome == "Macro") return {{"5B21", nome}, {"5B23", nome}};
  if (nome == "Histórico") return {{"5B62", nome}, {"5B08", nome}};
  if (nome == "Eventos (Alarmes)") return {{"5B67", nome}};
  if (nome == "Telemetria") return {{"5B64", nome}, {"5B65", nome}};
  return {};
}

bool LerCarimbo(std::string_view t, double& dataHora) {
  // dd/mm/yy hh:nn:ss
  if (t.size() < 17 || t[2] != '/' || t[5] != '/' || t[8] != ' ' || t[11] != ':' || t[14] != ':') return false;
  int v[6];
  const size_t pos[6] = {0, 3, 6, 9, 12, 15};
  for (int i = 0; i < 6; ++i) {
    const char a = t[pos[i]], b = t[pos[i] + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    v[i] = (a - '0') * 10 + (b - '0');
  }
  if (!plataforma::DataValida(2000 + v[2], v[1], v[0]) || v[3] > 23 || v[4] > 59 || v[5] > 59) return false;
  dataHora = plataforma::CodificarDataHora(2000 + v[2], v[1], v[0], v[3], v[4], v[5]);
  return true;
}

TLeitorLinhas::TLeitorLinhas(std::vector<TTipoPacote> tipos, TEventos eventos)
    : fTipos(std::move(tipos)), fEv(std::move(eventos)) {}

bool TLeitorLinhas::TipoPacoteDefinido(std::string_view codigo) const {
  for (auto& t : fTipos)
    if (t.Codigo == codigo) return true;
  return false;
}

int TLeitorLinhas::InicioPacoteAcumulado(std::string_view codigo) const {
  if (fModoParcial) return 17;
  if (codigo == "5B67" || codigo == "5B65") return 1;
  return 9;
}

bool TLeitorLinhas::VerificarAdicionarArquivo(const std::string& serial, const std::filesystem::path& arquivo,
                                              bool modoParcial) {
  std::vector<std::string> linhas;
  std::ifstream f(arquivo, std::ios::binary);
  if (!f) {
    Log("VerificarAdicionarArquivo_Resultado -> arquivo não pôde ser aberto: " + arquivo.string());
    return modoParcial;
  }
  for (std::string l; std::getline(f, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    linhas.push_back(std::move(l));
  }
  return VerificarAdicionarLinhas(serial, linhas, modoParcial);
}

bool TLeitorLinhas::VerificarAdicionarLinhas(const std::string& serial, const std::vector<std::string>& linhas,
                                             bool modoParcial) {
  fModoParcial = modoParcial;
  const int n = static_cast<int>(linhas.size());
  try {
    for (fLinha = 0; fLinha < n; ++fLinha) {
      if (fEv.Progresso) fEv.Progresso(fLinha + 1, n);
      Linha(serial, linhas[static_cast<size_t>(fLinha)]);
    }
  } catch (const std::exception& e) {
    Log(fmt::format("VerificarAdicionarArquivo_Resultado -> [{} de {}] {}: {}", fLinha, n, fPasso, e.what()));
  }
  return fModoParcial;
}

void TLeitorLinhas::Linha(const std::string& serial, const std::string& linha) {
  fPasso = "DefinirPacote";
  const std::string destino = Trecho(linha, 36, 37);
  const bool destino0C = destino == "0C" || destino == "0c";
  const size_t sep = linha.find(" :");
  if (sep == std::string::npos) return;
  double quando;
  if (!LerCarimbo(std::string_view(linha).substr(0, sep), quando)) return;
  if (fEv.NoPeriodo && !fEv.NoPeriodo(quando)) return;
  const std::string trabalho = linha.substr(sep + 2);

  if (fBaixa) {
    if (fBaixa->TamanhoAcumulado < 1) {
      DefinirPacote(serial, trabalho);
    } else {
      const std::string carga = Parenteses(trabalho, 24);
      if (carga.rfind("5B5B", 0) == 0) {
        if (destino0C == fModoParcial) Entregar();
      } else if (Aparar(carga).empty()) {
        if (fModoParcial && fBaixa->ParteAtual > 0) {
          Log(fmt::format("Informação em branco, Tentativa de processar parte de baixa descartada! Linha: {}", fLinha));
          Entregar();
        } else {
          fBaixa.reset();
          Log(fmt::format("Informação em branco, baixa descartada! Linha: {}", fLinha));
        }
      } else if (carga == fBaixa->UltimoTrecho) {
        Log("Acumulando - Pacote de baixa repetido: " + fBaixa->UltimoTrecho);
      } else {
        fBaixa->UltimoTrecho = carga;
        if (fModoParcial) {
          if (carga.rfind("5B65", 0) == 0 && TipoPacoteDefinido("5B64")) {
            fBaixa->ParteAtual = Hexa(Trecho(carga, 5, 8));
            const std::string dados = Desde(carga, 21);
            const int declarado = Hexa(Trecho(carga, 13, 16));
            // A part the log lost is filled with zeros of this part's size, so the records
            // after it keep their places.
            while (fBaixa->ParteAtual - fBaixa->UltimaParte > 1) {
              fBaixa->Acumulado += std::string(dados.size(), '0');
              fBaixa->TamanhoAcumulado += declarado;
              ++fBaixa->UltimaParte;
            }
            if (fBaixa->ParteAtual - fBaixa->UltimaParte == 1) {
              fBaixa->Acumulado += dados;
              fBaixa->TamanhoAcumulado += declarado;
              fBaixa->UltimaParte = fBaixa->ParteAtual;
            }
          }
        } else {
          fBaixa->Acumulado += carga;
          fBaixa->TamanhoAcumulado += MetadeArredondada(carga.size());
        }
        LiberaPacote();
      }
    }
  } else {
    if (trabalho.find("(5B67") != std::string::npos && TipoPacoteDefinido("5B67")) {
      const std::string resto = Desde(trabalho, 24);
      const size_t a = resto.find('(');
      if (a != std::string::npos) {
        const std::string carga = resto.substr(a);  // "(5B67SSSS...)"
        const int declarado = Hexa(Trecho(carga, 6, 9)) * 2;
        const std::string dados = carga.size() >= 11 ? carga.substr(9, carga.size() - 10) : std::string();
        // An alarm packet longer than its frame: the rest comes in the next frames.
        if (static_cast<int>(dados.size()) != declarado) fBaixa = std::make_unique<TBaixaPacotes>();
      }
    }
    DefinirPacote(serial, trabalho);
  }

  // Requests written to the unit open a download; the end of one left open drops it.
  const bool historico = trabalho.find("(6B08") != std::string::npos && TipoPacoteDefinido("5B08");
  const bool telemetria = trabalho.find("(6B65") != std::string::npos && TipoPacoteDefinido("5B64");
  const bool parcial = trabalho.find("(7065") != std::string::npos && TipoPacoteDefinido("5B64");
  if (historico || telemetria || parcial) {
    fModoParcial = trabalho.find("(7065") != std::string::npos;
    fBaixa = std::make_unique<TBaixaPacotes>();
  } else if (trabalho.find("(5B5B") != std::string::npos &&
             (TipoPacoteDefinido("5B08") || TipoPacoteDefinido("5B64")) && fBaixa && fModoParcial == destino0C) {
    fBaixa.reset();
    fModoParcial = false;
  }
}

void TLeitorLinhas::DefinirPacote(const std::string& serial, std::string trabalho) {
  fPasso = "DefinirPacote.Valida o tipo do pacote para a linha encontrada";
  for (auto& tipo : fTipos) {
    const size_t p = trabalho.find("(" + tipo.Codigo);
    if (p == std::string::npos) continue;
    const size_t ini = p + 1 + tipo.Codigo.size();
    const size_t fim = trabalho.find(')', ini);
    const std::string hex =
        tipo.Codigo + trabalho.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
    const std::string& c = tipo.Codigo;
    if ((c != "5B08" && c != "5B65" && c != "5B67") || (c == "5B67" && !fBaixa)) {
      fPasso = "LiberaPacote.AdicionarPacoteEquipamento";
      if (fEv.Pacote) fEv.Pacote(serial, hex, false, tipo);
    } else if (fBaixa) {
      fPasso = "DefinirPacote.Criar BaixaPacotes";
      fBaixa->NumeroSerie = serial;
      fBaixa->Acumulado = Desde(hex, static_cast<size_t>(InicioPacoteAcumulado(c)));
      if (fModoParcial && c == "5B65" && TipoPacoteDefinido("5B64")) {
        fBaixa->ParteAtual = Hexa(Trecho(hex, 5, 8));
        fBaixa->TamanhoEsperado = Hexa(Trecho(hex, 17, 20));
        fBaixa->TamanhoAcumulado = Hexa(Trecho(hex, 13, 16));
        fBaixa->UltimaParte = fBaixa->ParteAtual;
      } else {
        fBaixa->TamanhoEsperado = Hexa(Trecho(hex, 5, 8));
        fBaixa->TamanhoAcumulado = MetadeArredondada(Desde(hex, 9).size());
      }
      fBaixa->UltimoTrecho = Parenteses(trabalho, 24);
      fBaixa->TipoPacote = tipo;
      LiberaPacote();
    }
    fPasso = "DefinirPacote.Fim";
    return;
  }
}

void TLeitorLinhas::LiberaPacote() {
  fPasso = "LiberaPacote";
  if (!fBaixa) return;
  if (fBaixa->TamanhoEsperado == fBaixa->TamanhoAcumulado) {
    Entregar();
  } else if (fBaixa->TamanhoEsperado < fBaixa->TamanhoAcumulado) {
    fPasso = "LiberaPacote.AdicionarPacoteEquipamento.Baixa finalizada, tamanho incorreto!";
    fBaixa.reset();
  }
}

void TLeitorLinhas::Entregar() {
  fPasso = "LiberaPacote.AdicionarPacoteEquipamento";
  auto b = std::move(fBaixa);
  const bool parcial = fModoParcial;
  // The multi-part mode belongs to its download: kept on, it would make a later alarm packet
  // split over frames be gathered as telemetry parts, and lost.
  fModoParcial = false;
  if (b && fEv.Pacote) fEv.Pacote(b->NumeroSerie, b->Acumulado, parcial, b->TipoPacote);
}

}  // namespace leitorlogs
