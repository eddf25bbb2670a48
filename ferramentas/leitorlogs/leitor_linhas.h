#pragma once
// LeitorLogs' reading of one unit day log (the tunnel's "Logs/<serial>/avl_<serial>_<yymmdd>.log"):
// every traffic line "dd/mm/yy hh:nn:ss.zzz : IN (cccccc rr dd llll) i/n (HEX)" or
// "... : OUT(cccccc rr dd llll) i/n>(HEX)" is looked at for the selected packet codes. A packet
// that fits its frame goes straight to the packet store; the answers to the history ("6B08") and
// telemetry ("6B65", multi-part "7065") download requests, which the unit sends over many frames,
// and an alarm packet longer than its frame, are gathered in one TBaixaPacotes first.
//
// Pure text work: the caller gives the file window test and receives the packets (hex text).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace leitorlogs {

// A selected packet kind: the hex code of its first two bytes ("5B21") and the kind's name.
struct TTipoPacote {
  std::string Codigo;
  std::string Nome;
};

// The kinds the window offers, two codes each except alarm events.
std::vector<TTipoPacote> TiposDoNome(const std::string& nome);

// One download being gathered.
struct TBaixaPacotes {
  std::string NumeroSerie;
  int TamanhoEsperado = 0;
  int TamanhoAcumulado = 0;  // 0 while it waits for its first packet
  std::string UltimoTrecho;
  std::string Acumulado;  // hex
  int ParteAtual = 0, UltimaParte = 0;
  TTipoPacote TipoPacote;
};

class TLeitorLinhas {
public:
  struct TEventos {
    // The file window (mode 0): is a line of this time (TDateTime) used at all?
    std::function<bool(double)> NoPeriodo;
    // A whole packet (hex text) of a selected kind.
    std::function<void(const std::string& serial, const std::string& hex, bool modoParcial, const TTipoPacote& tipo)>
        Pacote;
    std::function<void(const std::string&)> Log;
    // Line i of n (from 0), for the unit bar.
    std::function<void(int, int)> Progresso;
  };
  TLeitorLinhas(std::vector<TTipoPacote> tipos, TEventos eventos);

  // A new unit folder: no download open.
  void Limpar() { fBaixa.reset(); }
  // Reads a file's lines; returns the multi-part mode to carry into the next file of the pass.
  // A failure logs "VerificarAdicionarArquivo_Resultado -> " with the step and ends the file.
  bool VerificarAdicionarArquivo(const std::string& serial, const std::filesystem::path& arquivo, bool modoParcial);
  // The same over lines already in memory (tests, benchmarks).
  bool VerificarAdicionarLinhas(const std::string& serial, const std::vector<std::string>& linhas, bool modoParcial);

  bool TipoPacoteDefinido(std::string_view codigo) const;
  const TBaixaPacotes* Baixa() const { return fBaixa.get(); }

private:
  void Linha(const std::string& serial, const std::string& linha);
  void DefinirPacote(const std::string& serial, std::string trabalho);
  void LiberaPacote();
  void Entregar();
  int InicioPacoteAcumulado(std::string_view codigo) const;
  void Log(const std::string& s) {
    if (fEv.Log) fEv.Log(s);
  }

  std::vector<TTipoPacote> fTipos;
  TEventos fEv;
  std::unique_ptr<TBaixaPacotes> fBaixa;
  bool fModoParcial = false;
  int fLinha = 0;
  std::string fPasso;
};

// "dd/mm/yy hh:nn:ss[.zzz]" to the second; false when it is not a date and time.
bool LerCarimbo(std::string_view texto, double& dataHora);

}  // namespace leitorlogs
