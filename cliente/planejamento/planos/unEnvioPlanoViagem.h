#pragma once
// Sending a saved travel plan to its vehicle's unit: the plan cut into one section per special
// command of the unit's device types, each section two texts of key-and-value lines (key, "=",
// value, one carriage return; no line feed), queued on the application server between a start and
// an end command. Every section is built before anything is queued, so a value that would add
// lines to what the unit receives stops the sending with nothing queued.
#include <QString>

#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plataforma/tabelas/tabela.h"

namespace cliente {

class TfrmPlanoViagemEdita;

// A value that holds a carriage return, a line feed or a NUL, with the entity it belongs to.
class TErroSecao : public std::runtime_error {
public:
  TErroSecao(const std::string& entidade, const std::string& chave);
  const std::string& Entidade() const { return entidade_; }

private:
  std::string entidade_;
};

// One section text being built.
class TTextoSecao {
public:
  // The entity whose values follow, named when one of them is refused.
  void Entidade(std::string nome) {
    entidade_ = std::move(nome);
    tabela_ = nullptr;
  }
  // The current row of t, named by its description only when one of its values is refused.
  void Entidade(const char* tipo, const tabelas::Tabela& t) {
    tipo_ = tipo;
    tabela_ = &t;
    linha_ = t.NumeroRegistro();
  }
  // Row `linha` of t's view (read without moving there).
  void Entidade(const char* tipo, const tabelas::Tabela& t, int linha) {
    tipo_ = tipo;
    tabela_ = &t;
    linha_ = linha;
  }
  void AdicionarLinha(std::string_view chave, std::string_view valor);
  void AdicionarLinha(std::string_view chave, long long valor);
  // A field as the plan stores it: integers in decimal, texts as they are, null as nothing.
  void AdicionarLinha(std::string_view chave, const tabelas::Valor& valor);
  const std::string& Texto() const { return texto_; }
  // The text built, handed over (the section is not used after).
  std::string Tomar() { return std::move(texto_); }
  void Reservar(size_t n) { texto_.reserve(n); }

private:
  std::string NomeEntidade() const;
  void Acrescentar(size_t n);

  std::string texto_;
  std::string entidade_;
  const char* tipo_ = nullptr;
  const tabelas::Tabela* tabela_ = nullptr;
  int linha_ = 0;
};

// A special command of the unit and the two texts of its section.
struct TSecaoPlano {
  long long Comando = 0;
  int Tipo = 0;  // CODIGOTIPOCOMANDO AND 127
  std::string Descricao, Dispositivo, Identificador;
  std::string Parametros, Dados;
};

class TEnvioPlanoViagem {
public:
  explicit TEnvioPlanoViagem(TfrmPlanoViagemEdita& editor);

  // The sections of every special command that sends one, in the commands' order; throws
  // TErroSecao before anything is queued.
  std::vector<TSecaoPlano> MontarSecoes();

  // The section builders over the editor's tables and the current special command.
  std::string MontarEventos();
  std::string MontarPostosControle();
  std::string MontarCercas();
  std::string MontarRotas();
  std::string MontarFormas(tabelas::Tabela& tabela, tabelas::Tabela& vertices, const char* chave, const char* mensagem,
                           const char* entidade, const char* nomeTotal, bool largura);
  std::string MontarScripts();
  std::string MontarAlarmes();
  std::string MontarParametros();

  // 0-based position of a script among the plan's scripts of the current command's device type
  // (by plan, then code); -1 when it is not one of them.
  int IndiceScript(const tabelas::Valor& codigo) const;

  tabelas::Tabela& ComandosEspeciais() { return *comandos_; }
  tabelas::Tabela& PlanosAlarmesVeiculo() { return *alarmes_; }
  void AbrirAlarmes();
  void AbrirComandos();
  // The plan's scripts of a device type, in index order, for the sections that follow.
  void FiltrarScripts(const std::string& dispositivo);

private:
  std::string Campo(const char* nome) const;

  TfrmPlanoViagemEdita& ed_;
  std::unique_ptr<tabelas::Tabela> comandos_, parametros_, alarmes_;
  std::vector<long long> scripts_;                    // the current device type's, in index order
  std::unordered_map<long long, int> indiceScripts_;  // code -> index in scripts_ (the first)
  std::string dispositivoScripts_;
  bool scriptsFiltrados_ = false;
};

}  // namespace cliente
