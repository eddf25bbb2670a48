#pragma once
// The fleet grid's display table: rows of text cells copied once from a remote table, indexed by
// the unit's serial number, updated in place by the tracking events and written into a string
// grid whenever the screen replots. A data-aware grid over the remote table was too slow for
// dozens of columns changing several times a second. Not thread-safe: the screen uses it on the
// main thread only.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cliente/base/uHashTable.h"

class QTableWidget;
namespace tabelas {
class Tabela;
}

namespace cliente {

// One cell; it also carries its column's attributes, repeated in every row.
struct TVirtualField {
  std::string fName;
  std::string fDisplayName;
  std::string fFieldType;  // "ftString", "ftDateTime", "ftInteger", ...
  std::string fValue;
  uint16_t fSize = 0;  // width in pixels
  bool fVisible = true;
  std::string fColor = "clWhite";
  int16_t fOrder = 0;  // requested position; 0 none
};

struct TVirtualRow {
  std::vector<TVirtualField> fFields;
};

class TVirtualTable {
public:
  static constexpr int AlturaLinha = 16;
  static constexpr const char* FormatoDataHora = "dd/mm hh:nn";

  // Every row of the source, in order; the source's cursor is not moved.
  explicit TVirtualTable(const tabelas::Tabela& origem);
  ~TVirtualTable();
  TVirtualTable(const TVirtualTable&) = delete;
  TVirtualTable& operator=(const TVirtualTable&) = delete;

  // Where the table's errors go (the data module's logger); nothing when unset.
  std::function<void(const std::string&)> Log;
  // The on-texts of sensors 1..3 (the company's texts).
  std::array<std::string, 3> TextosSensorAtivo{"Ligado", "Ligado", "Ligado"};

  int RecordCount() const { return static_cast<int>(fRows.size()); }
  bool IsEmpty() const { return fRows.empty(); }
  void First() { fAtual = 0; }
  void Next();
  bool Eof() const;
  int LinhaAtual() const { return fAtual; }
  // The row the owner's grid selected (its searches start there).
  void DefinirLinhaAtual(int linha) { fAtual = linha; }

  int IndiceCampo(std::string_view nome);
  int IndiceCampoOrdem(std::string_view titulo);
  std::string NomeCampo(std::string_view titulo) const;
  int IndiceLinha(std::string_view nome, std::string_view valor);

  std::string FieldValue(int linha, std::string_view coluna);
  std::string FieldValue(std::string_view coluna);
  std::string GetFieldValue(std::string_view coluna, int linha = -1);
  int64_t GetFieldValueAsInteger(std::string_view coluna, int linha = -1);
  double GetFieldValueAsDateTime(std::string_view coluna, int linha = -1);
  std::string GetFieldColor(std::string_view coluna, int linha = -1);
  void SetFieldColor(std::string_view coluna, int linha, std::string_view cor);
  void SetFieldColor(std::string_view coluna, std::string_view cor);
  uint16_t GetFieldSize(std::string_view coluna);
  void SetFieldSize(std::string_view coluna, uint16_t largura);
  void SetFieldOrder(std::string_view coluna, int posicao);
  void SetFieldVisibility(std::string_view coluna, bool visivel);
  void SetAllFieldsVisibility(bool visivel);
  void ResetFieldsOrder();
  void Ordenar();

  void StringGridPlot(QTableWidget* grade, int posicaoRolagem);

  int Localizar(std::string_view texto) const;
  int LocalizarProximo(std::string_view texto) const;
  int LocalizarAnterior(std::string_view texto) const;

  void AtualizarValor(std::string_view colunaChave, std::string_view valorChave, std::string_view coluna,
                      std::string_view valor);
  void AtualizarAlarmes(int codigo, int codigoZORO, int codigoOperacao, int pendentes, int emTratamento,
                        std::string_view cor);
  void AtualizarStatus(std::string_view numeroSerie, std::string_view conectado, std::string_view ignicao,
                       std::string_view sensor1, std::string_view sensor2, std::string_view sensor3);
  // Raises when a position column is missing.
  bool AtualizarPosicao(std::string_view numeroSerie, std::string_view velocidade, std::string_view dataHora,
                        std::string_view latitude, std::string_view longitude, std::string_view logradouro);

  // Read access for the screens that draw cells themselves.
  const TVirtualRow& Row(int linha) const { return fRows[static_cast<size_t>(linha)]; }

  // Indexes of the known columns, from the first row when the table was built (-1 absent).
  int IdxNumeroSerie = -1, IdxVelocidade = -1, IdxDataHora = -1, IdxLatitude = -1, IdxLongitude = -1,
      IdxSinalCelular = -1, IdxLogradouro = -1;

private:
  // The rows of one serial: nearly always one, kept beside the index entry's list.
  struct ListaLinhas {
    TVirtualRow* primeira = nullptr;
    std::vector<TVirtualRow*> outras;
    void Acrescentar(TVirtualRow* r) {
      if (!primeira)
        primeira = r;
      else
        outras.push_back(r);
    }
    template <class F>
    void ParaCada(F&& f) const {
      if (primeira) f(primeira);
      for (TVirtualRow* r : outras) f(r);
    }
  };

  int PorNome(std::string_view coluna);    // by name, then by title
  int PorTitulo(std::string_view coluna);  // by title, then by name
  int Resolver(int linha) const { return linha < 0 ? fAtual : linha; }
  const TVirtualField* Celula(int linha, int coluna) const;
  TVirtualField* Celula(int linha, int coluna);
  int IndiceExato(std::string_view nome) const;  // by exact name in the first row, no cache
  bool Contem(const TVirtualRow& r, const std::string& agulhaMaiuscula) const;
  void Erro(const std::string& texto);
  void DataClear();

  std::deque<TVirtualRow> fRows;  // a row never moves: the serial index points at it
  int fAtual = 0;
  THashTable<ListaLinhas*> fSeriais{256};
  std::deque<ListaLinhas> fListasSeriais;
  THashTable<int> fCacheNomes{256};
  THashTable<int> fCacheTitulos{256};
  std::array<int, 6> fIdxPosicao{};  // serial and the five position columns
  bool fPosicaoValida = false;
};

// The cell's text as a grid shows it: a date-time column's value as "dd/mm hh:nn" when it reads
// as a date-time, anything else as it is.
std::string TextoExibicao(const TVirtualField& campo);

}  // namespace cliente
