/*
 * Turns a JSON body of vehicles and their points into the contract's objects, and writes such
 * objects out as JSON. Reading is a state machine fed by nlohmann's SAX events: a key is looked up
 * in a table, the value event after it stores into the current vehicle or point, and the bracket
 * events move between the levels. An unexpected value makes the handler return false, which ends
 * the parse and leaves the caller with a null result, not a partial list. Writing needs neither
 * tables nor state: it walks the list and emits the members in the order of the reading tables.
 */
#include "servidores/historico/uLeitorHistoricos.h"

#include <nlohmann/json.hpp>

#include "plataforma/base/datahora.h"
#include "plataforma/json/escritor.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace alim {

using ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp;
using ServidorTramix_Intf::HistoricoTramix_dbDisp;
using ServidorTramix_Intf::VeiculoTramix_dbDisp;

namespace {

// The kind decides which JSON value a member accepts: Int and Int64 take a number cut to its whole
// part, Data a number kept as a double, Texto a string, Enum a one-digit string, Lista and Rfid an
// array. A value of another kind ends the fast read.
enum class K { Int, Int64, Data, Texto, Enum, Lista, Rfid };

struct Campo {
  const char* nome;
  K kind;
  // Used both as the case label in the accessors below and as the bit position in vistos_, so it
  // must be unique within its table and below 64.
  int indice;  // which member (per struct below)
};

// Vehicle members.
constexpr Campo kVeiculo[] = {
    {"Codigo", K::Int, 0},
    {"CodigoDispositivoAVL", K::Int, 1},
    {"CodigoEmpresa", K::Int, 2},
    {"DataUltimoPeriodicoConhecido", K::Data, 3},
    {"DataUltimoPeriodicoConhecidoGMT", K::Data, 4},
    {"NumeroSerieAVL", K::Texto, 5},
    {"HistoricoPeriodico", K::Enum, 6},
    {"ListaHistoricosBus", K::Lista, 7},
};

// Point members.
constexpr Campo kPonto[] = {
    {"AberturaPorta", K::Texto, 0},
    {"Chuva", K::Texto, 1},
    {"Codigo", K::Int64, 2},
    {"Consumo", K::Texto, 3},
    {"DataHora", K::Data, 4},
    {"DataExecucaoSetor", K::Data, 5},
    {"DataHoraGMT", K::Data, 6},
    {"DataHoraGeracao", K::Data, 7},
    {"DataHoraAberturaSetorRealizado", K::Data, 8},
    {"FechamentoPorta", K::Texto, 9},
    {"Hodometro", K::Int, 10},
    {"HodometroSobra", K::Int, 11},
    {"Horimetro", K::Int, 12},
    {"Ignicao", K::Texto, 13},
    {"Latitude", K::Int, 14},
    {"ListaRFID", K::Rfid, 15},
    {"Longitude", K::Int, 16},
    {"Parado", K::Texto, 17},
    {"SequencialControleVeiculo", K::Int, 18},
    {"Velocidade", K::Int, 19},
    {"TempoMovimento", K::Data, 20},
    {"EmColeta", K::Texto, 21},
    {"InfoSetor", K::Texto, 22},
    {"ApelidoSetor", K::Texto, 23},
    {"CodigoSetor", K::Int, 24},
    {"CodigoSetorRealizado", K::Int64, 25},
    {"Trena", K::Int, 26},
    {"TrenaDelta", K::Int, 27},
    {"ConsumoAbsoluto", K::Int, 28},
    {"ControleMacro", K::Texto, 29},
};

template <size_t N>
const Campo* Achar(const Campo (&tabela)[N], const std::string& nome, size_t& dica) {
  // Bodies hold the members in the writer's order: look from the last hit on first.
  for (size_t k = 0; k < N; ++k) {
    // After a hit on the last row the hint equals N, and the remainder brings the search back to
    // row 0. It also tames a hint left by the longer point table: 30 on returning to the 8 vehicle
    // rows starts at row 6.
    const size_t i = (dica + k) % N;
    if (nome == tabela[i].nome) {
      dica = i + 1;
      return &tabela[i];
    }
  }
  // An unknown name costs a full round of the table and leaves the hint as it was.
  return nullptr;
}

// These accessors turn a table index into the field's address, overloaded by struct. Numero and
// string write through the result without a null test, so a new table row needs its case in the
// accessor of its kind before it can be read.
int32_t* Inteiro(VeiculoTramix_dbDisp& v, int i) {
  switch (i) {
    case 0: return &v.Codigo;
    case 1: return &v.CodigoDispositivoAVL;
    case 2: return &v.CodigoEmpresa;
  }
  return nullptr;
}
double* Data(VeiculoTramix_dbDisp& v, int i) {
  return i == 3 ? &v.DataUltimoPeriodicoConhecido : i == 4 ? &v.DataUltimoPeriodicoConhecidoGMT : nullptr;
}
std::string* Texto(VeiculoTramix_dbDisp& v, int i) { return i == 5 ? &v.NumeroSerieAVL : nullptr; }

int64_t* Inteiro64(HistoricoTramix_dbDisp& p, int i) {
  switch (i) {
    case 2: return &p.Codigo;
    case 25: return &p.CodigoSetorRealizado;
  }
  return nullptr;
}
int32_t* Inteiro(HistoricoTramix_dbDisp& p, int i) {
  switch (i) {
    case 10: return &p.Hodometro;
    case 11: return &p.HodometroSobra;
    case 12: return &p.Horimetro;
    case 14: return &p.Latitude;
    case 16: return &p.Longitude;
    case 18: return &p.SequencialControleVeiculo;
    case 19: return &p.Velocidade;
    case 24: return &p.CodigoSetor;
    case 26: return &p.Trena;
    case 27: return &p.TrenaDelta;
    case 28: return &p.ConsumoAbsoluto;
  }
  return nullptr;
}
double* Data(HistoricoTramix_dbDisp& p, int i) {
  switch (i) {
    case 4: return &p.DataHora;
    case 5: return &p.DataExecucaoSetor;
    case 6: return &p.DataHoraGMT;
    case 7: return &p.DataHoraGeracao;
    case 8: return &p.DataHoraAberturaSetorRealizado;
    case 20: return &p.TempoMovimento;
  }
  return nullptr;
}
std::string* Texto(HistoricoTramix_dbDisp& p, int i) {
  switch (i) {
    case 0: return &p.AberturaPorta;
    case 1: return &p.Chuva;
    case 3: return &p.Consumo;
    case 9: return &p.FechamentoPorta;
    case 13: return &p.Ignicao;
    case 17: return &p.Parado;
    case 21: return &p.EmColeta;
    case 22: return &p.InfoSetor;
    case 23: return &p.ApelidoSetor;
    case 29: return &p.ControleMacro;
  }
  return nullptr;
}

// SAX reader: returns false (gives up) on anything outside the plain form.
class Leitor : public nlohmann::json_sax<nlohmann::json> {
public:
  std::unique_ptr<ArrayOfVeiculoTramix_dbDisp> lista = std::make_unique<ArrayOfVeiculoTramix_dbDisp>();
  // Set when the root object closes after a "Mensagem" member; LerReceberHistoricos requires it
  // besides a successful parse.
  bool completo = false;

  bool null() override { return Escalar(); }
  bool boolean(bool) override { return Escalar(); }
  bool number_integer(number_integer_t v) override { return Numero(static_cast<double>(v), v); }
  bool number_unsigned(number_unsigned_t v) override {
    // The cast would change a value above INT64_MAX, so only the double goes on. A Data member
    // still takes it, while an Int64 member refuses it because it is at least 2^63.
    if (v > static_cast<number_unsigned_t>(INT64_MAX)) return Numero(static_cast<double>(v));
    return Numero(static_cast<double>(v), static_cast<int64_t>(v));
  }
  bool number_float(number_float_t v, const string_t&) override { return Numero(v); }
  bool binary(binary_t&) override { return false; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  bool string(string_t& s) override {
    if (pular_) return Escalar();
    // Items of the RFID array have no key before them, so this state is tested before campo_,
    // which is null here.
    if (estado_ == E::Rfid) {
      ponto_->GetListaRFID().Add(s);
      return true;
    }
    if (!campo_) return Valor();
    const Campo c = *campo_;
    // Clearing campo_ marks the key as used up; the copy keeps its kind and index for the rest of
    // the method.
    campo_ = nullptr;
    if (c.kind == K::Texto) {
      std::string* t = estado_ == E::Veiculo ? Texto(*veiculo_, c.indice) : Texto(*ponto_, c.indice);
      *t = std::move(s);
      return true;
    }
    // "2" becomes the enumerator of ordinal 2; "3", "02" or an empty text gives up.
    if (c.kind == K::Enum && s.size() == 1 && s[0] >= '0' && s[0] <= '2') {
      veiculo_->HistoricoPeriodico = static_cast<ServidorTramix_Intf::EHistoricoPeriodicoNet_dbDisp>(s[0] - '0');
      return true;
    }
    return false;
  }

  bool start_object(std::size_t) override {
    // pular_ counts the brackets open inside a skipped value. For an unknown member holding {"a":
    // [1]} it goes 1, 2, 1, 0, and normal handling resumes at 0.
    if (pular_) return ++pular_, true;
    switch (estado_) {
      case E::Inicio: estado_ = E::Raiz; return true;
      case E::Veiculos:
        // The pointer is renewed for each vehicle, so it does not have to outlive the next Add on
        // the list.
        veiculo_ = &lista->Add();
        vistos_ = 0;
        dica_ = 0;
        estado_ = E::Veiculo;
        return true;
      case E::Pontos:
        ponto_ = &veiculo_->GetListaHistoricosBus().Add();
        vistos_ = 0;
        dica_ = 0;
        estado_ = E::Ponto;
        return true;
      // In the other states an object is accepted just as the value of an unknown member, and is
      // then skipped whole.
      default: return Valor() ? (pular_ = 1, true) : false;
    }
  }
  bool end_object() override {
    if (pular_) return --pular_, true;
    switch (estado_) {
      // Without "Mensagem" this returns false and ends the parse, so {} gives no result, whereas
      // {"Mensagem": []} gives an empty list.
      case E::Raiz: estado_ = E::Fim; return completo = mensagem_;
      case E::Veiculo:
        estado_ = E::Veiculos;
        vistosVeiculo_ = 0;
        return true;
      case E::Ponto:
        estado_ = E::Pontos;
        vistos_ = vistosVeiculo_;
        return true;
      default: return false;
    }
  }
  bool start_array(std::size_t) override {
    if (pular_) return ++pular_, true;
    // raizMensagem_ is up only between the "Mensagem" key and its array. Another kind of value
    // there reaches Valor with desconhecido_ down and gives up.
    if (estado_ == E::Raiz && raizMensagem_) {
      raizMensagem_ = false;
      estado_ = E::Veiculos;
      return true;
    }
    if (campo_ && campo_->kind == K::Lista && estado_ == E::Veiculo) {
      campo_ = nullptr;
      // Each point resets vistos_ for its own members, so the vehicle's bits are set aside here
      // and put back when the list ends. A "Codigo" repeated after "ListaHistoricosBus" is thus
      // still noticed as a duplicate.
      vistosVeiculo_ = vistos_;
      estado_ = E::Pontos;
      return true;
    }
    if (campo_ && campo_->kind == K::Rfid && estado_ == E::Ponto) {
      campo_ = nullptr;
      estado_ = E::Rfid;
      return true;
    }
    return Valor() ? (pular_ = 1, true) : false;
  }
  bool end_array() override {
    if (pular_) return --pular_, true;
    switch (estado_) {
      case E::Veiculos: estado_ = E::Raiz; return true;
      case E::Pontos:
        estado_ = E::Veiculo;
        vistos_ = vistosVeiculo_;
        return true;
      case E::Rfid: estado_ = E::Ponto; return true;
      default: return false;
    }
  }
  bool key(string_t& k) override {
    if (pular_) return true;
    switch (estado_) {
      case E::Raiz:
        if (k == "Mensagem") {
          if (mensagem_) return false;  // twice: the generic reader decides
          mensagem_ = raizMensagem_ = true;
          return true;
        }
        // Other root members are tolerated before or after "Mensagem"; their values are skipped.
        desconhecido_ = true;
        return true;
      case E::Veiculo: return Membro(kVeiculo, k);
      case E::Ponto: return Membro(kPonto, k);
      default: return false;
    }
  }

private:
  enum class E { Inicio, Raiz, Veiculos, Veiculo, Pontos, Ponto, Rfid, Fim };

  template <size_t N>
  bool Membro(const Campo (&tabela)[N], const std::string& k) {
    campo_ = Achar(tabela, k, dica_);
    if (!campo_) {
      desconhecido_ = true;  // a member of no field: its value is skipped
      return true;
    }
    // One bit for each member already seen: "Latitude", index 14, sets bit 14, and a second
    // "Latitude" in the same point finds it set.
    const uint64_t bit = uint64_t{1} << campo_->indice;
    if (vistos_ & bit) return false;  // a member twice: the generic reader decides
    vistos_ |= bit;
    return true;
  }
  // A value that belongs to no field is skipped; any other unexpected value gives up.
  bool Valor() {
    // desconhecido_ lasts from an unknown key to its value. A known member with a value of the
    // wrong kind, such as null for "Codigo", arrives with it down and so gives up.
    if (!desconhecido_) return false;
    desconhecido_ = false;
    return true;
  }
  bool Escalar() {
    if (pular_) return true;
    return Valor();
  }
  // `inteiro`: the value itself when it came as an integer, so a key keeps every digit.
  bool Numero(double v, std::optional<int64_t> inteiro = std::nullopt) {
    if (pular_) return true;
    if (!campo_) return Valor();
    const Campo c = *campo_;
    campo_ = nullptr;
    if (c.kind == K::Int64 && estado_ == E::Ponto) {
      const double t = std::trunc(v);
      // The range test matters only when no exact integer came along. The upper bound is strict
      // because 2^63 exists as a double but is one past the largest int64_t. An integer such as
      // 9007199254740993 bypasses the double, which would round it to 9007199254740992.
      if (!inteiro && !(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) return false;
      *Inteiro64(*ponto_, c.indice) = inteiro ? *inteiro : static_cast<int64_t>(t);
      return true;
    }
    if (c.kind == K::Int) {
      const double t = std::trunc(v);
      // The whole part is checked before the cast, since casting an out-of-range double is
      // undefined: 12.9 is stored as 12, while 2147483648 gives up.
      if (!(t >= -2147483648.0 && t <= 2147483647.0)) return false;
      int32_t* d = estado_ == E::Veiculo ? Inteiro(*veiculo_, c.indice) : Inteiro(*ponto_, c.indice);
      *d = static_cast<int32_t>(t);
      return true;
    }
    if (c.kind == K::Data) {
      double* d = estado_ == E::Veiculo ? Data(*veiculo_, c.indice) : Data(*ponto_, c.indice);
      *d = v;
      return true;
    }
    return false;
  }

  E estado_ = E::Inicio;
  // The known member whose value is awaited; null once that value has been taken, and after an
  // unknown key.
  const Campo* campo_ = nullptr;
  size_t dica_ = 0;
  uint64_t vistos_ = 0, vistosVeiculo_ = 0;
  int pular_ = 0;
  bool desconhecido_ = false, mensagem_ = false, raizMensagem_ = false;
  VeiculoTramix_dbDisp* veiculo_ = nullptr;
  HistoricoTramix_dbDisp* ponto_ = nullptr;
};

}  // namespace

std::unique_ptr<ArrayOfVeiculoTramix_dbDisp> LerReceberHistoricos(std::string_view corpo) {
  Leitor l;
  try {
    // sax_parse also fails on text left after the root object, so a body with a trailing remainder
    // is not half accepted.
    if (!nlohmann::json::sax_parse(corpo.begin(), corpo.end(), &l) || !l.completo) return nullptr;
  } catch (const std::exception&) {
    // An exception ends in the same null as an unsuitable body, so the caller has a single sign to
    // test.
    return nullptr;
  }
  // The list is a member of a local object, not a local itself, so the move has to be written out.
  return std::move(l.lista);
}

namespace {

// Fills n places from the right, padding with zeros, and moves p past them: 7 with n = 2 gives
// "07". Digits beyond n are dropped, and v must not be negative.
void Digitos(char*& p, int v, int n) {
  for (int k = n - 1; k >= 0; --k, v /= 10) p[k] = static_cast<char>('0' + v % 10);
  p += n;
}

void Data(plataforma::json::Escritor& e, const char* nome, TDateTime v) {
  const auto d = plataforma::Decodificar(v);
  char buf[32];
  char* p = buf;
  // Four digits cannot hold these years, so the general formatter writes them instead of Digitos.
  if (d.ano < 0 || d.ano > 9999) {
    e.Nome(nome);
    e.Texto(plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", v));
    return;
  }
  Digitos(p, d.ano, 4);
  *p++ = '-';
  Digitos(p, d.mes, 2);
  *p++ = '-';
  Digitos(p, d.dia, 2);
  *p++ = ' ';
  Digitos(p, d.hora, 2);
  *p++ = ':';
  Digitos(p, d.minuto, 2);
  *p++ = ':';
  Digitos(p, d.segundo, 2);
  e.Nome(nome);
  e.Texto(std::string_view(buf, static_cast<size_t>(p - buf)));
}
void Int(plataforma::json::Escritor& e, const char* nome, int64_t v) {
  e.Nome(nome);
  e.Inteiro(v);
}
void Txt(plataforma::json::Escritor& e, const char* nome, const std::string& v) {
  e.Nome(nome);
  e.Texto(v);
}

}  // namespace

// The date-times go out as texts, which LerReceberHistoricos does not accept for Data members: it
// returns null for a body written here that has at least one vehicle.
std::string EscreverRecebeHistoricos(const ArrayOfVeiculoTramix_dbDisp& m) {
  std::string corpo;
  // An estimate from the first vehicle alone, to save regrowth: 1000 points reserve 701024 bytes.
  // A longer body still grows as needed, and the count test keeps GetItems(0) off an empty list.
  corpo.reserve(1024 + 700 * static_cast<size_t>(m.GetCount() ? m.GetItems(0)->GetListaHistoricosBus().GetCount() : 0));
  plataforma::json::Escritor e(corpo);
  e.AbrirObjeto();
  e.Nome("Mensagem");
  e.AbrirLista();
  for (int32_t i = 0; i < m.GetCount(); ++i) {
    const VeiculoTramix_dbDisp& v = *m.GetItems(i);
    e.AbrirObjeto();
    Int(e, "Codigo", v.Codigo);
    Int(e, "CodigoDispositivoAVL", v.CodigoDispositivoAVL);
    Int(e, "CodigoEmpresa", v.CodigoEmpresa);
    Data(e, "DataUltimoPeriodicoConhecido", v.DataUltimoPeriodicoConhecido);
    Data(e, "DataUltimoPeriodicoConhecidoGMT", v.DataUltimoPeriodicoConhecidoGMT);
    Txt(e, "NumeroSerieAVL", v.NumeroSerieAVL);
    // The ordinal goes out as a text, the form the reader takes for this member.
    Txt(e, "HistoricoPeriodico", std::to_string(static_cast<int>(v.HistoricoPeriodico)));
    e.Nome("ListaHistoricosBus");
    e.AbrirLista();
    const auto& l = v.GetListaHistoricosBus();
    for (int32_t k = 0; k < l.GetCount(); ++k) {
      const HistoricoTramix_dbDisp& p = *l.GetItems(k);
      e.AbrirObjeto();
      Txt(e, "AberturaPorta", p.AberturaPorta);
      Txt(e, "Chuva", p.Chuva);
      Int(e, "Codigo", p.Codigo);
      Txt(e, "Consumo", p.Consumo);
      Data(e, "DataHora", p.DataHora);
      Data(e, "DataExecucaoSetor", p.DataExecucaoSetor);
      Data(e, "DataHoraGMT", p.DataHoraGMT);
      Data(e, "DataHoraGeracao", p.DataHoraGeracao);
      Data(e, "DataHoraAberturaSetorRealizado", p.DataHoraAberturaSetorRealizado);
      Txt(e, "FechamentoPorta", p.FechamentoPorta);
      Int(e, "Hodometro", p.Hodometro);
      Int(e, "HodometroSobra", p.HodometroSobra);
      Int(e, "Horimetro", p.Horimetro);
      Txt(e, "Ignicao", p.Ignicao);
      Int(e, "Latitude", p.Latitude);
      e.Nome("ListaRFID");
      e.AbrirLista();
      // The list may never have been created; an empty array is written then, so the member is
      // present in each point.
      if (p.ListaRFID)
        for (int32_t r = 0; r < p.ListaRFID->GetCount(); ++r) e.Texto(p.ListaRFID->GetItems(r));
      e.FecharLista();
      Int(e, "Longitude", p.Longitude);
      Txt(e, "Parado", p.Parado);
      Int(e, "SequencialControleVeiculo", p.SequencialControleVeiculo);
      Int(e, "Velocidade", p.Velocidade);
      // Written as the raw number and not as a date text, although the reading table classes it as
      // Data.
      e.Nome("TempoMovimento");
      e.Numero(p.TempoMovimento);
      Txt(e, "EmColeta", p.EmColeta);
      Txt(e, "InfoSetor", p.InfoSetor);
      Txt(e, "ApelidoSetor", p.ApelidoSetor);
      Int(e, "CodigoSetor", p.CodigoSetor);
      Int(e, "CodigoSetorRealizado", p.CodigoSetorRealizado);
      Int(e, "Trena", p.Trena);
      Int(e, "TrenaDelta", p.TrenaDelta);
      Int(e, "ConsumoAbsoluto", p.ConsumoAbsoluto);
      Txt(e, "ControleMacro", p.ControleMacro);
      e.FecharObjeto();
    }
    e.FecharLista();
    e.FecharObjeto();
  }
  e.FecharLista();
  e.FecharObjeto();
  return corpo;
}

}  // namespace alim
