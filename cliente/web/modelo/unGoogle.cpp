// The web-map model's base: positions, texts and times, boxes, point lists, polylines, polygons
// and the integer list.
#include "cliente/web/modelo/unGoogle.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "componentes/Geo/DistanciaGPS.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::web {

namespace {

// Shared by the whole model and set through DefinirLogModelo. While it is null,
// GArrayLatLng::Carregar still swallows its read errors but writes them nowhere.
TNorvaleLogger* gLog = nullptr;

// Cuts spaces, tabs and line ends from both ends. A blank text lets a meet b and gives "".
std::string Aparar(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return std::string(s.substr(a, b - a));
}

// A number written with "." as decimal separator; the conversion error otherwise.
double LerNumero(std::string_view texto) {
  // Trimmed first because from_chars accepts no leading blanks.
  const std::string t = Aparar(texto);
  double v = 0;
  const char* fim = t.data() + t.size();
  auto [p, ec] = std::from_chars(t.data(), fim, v);
  // from_chars stops at the first character it can't use, so the test on p refuses a text that is
  // only partly a number: "-23,5" stops at the comma and raises instead of being read as -23. An
  // empty text raises too, which is how a missing field in a box or point text is reported.
  if (t.empty() || ec != std::errc() || p != fim)
    throw EConvertError("'" + std::string(texto) + "' is not a valid floating point value");
  return v;
}

// The time of day written "hh:nn:ss".
std::string HoraTexto(TDateTime t) { return plataforma::FormatarDataHora("hh:nn:ss", t); }

const tabelas::Valor& Campo(const tabelas::Tabela& t, const char* nome) { return t.ValorCampo(nome); }

// The distance and time texts of a track point's balloon.
std::string TextoDistanciaInfo(double d) {
  // The limit itself stays in metres: 1000 gives "1000m" and 1500 gives "1.50Km".
  if (d > 1000) return fmt::format("{:.2f}Km", d / 1000);
  if (d > 0) return fmt::format("{:.0f}m", d);
  return "0m";
}

// A time of zero or less, as for the first point of a track or a row dated before the one above
// it, shows as "00s". The distance comes in metres and the time in days.
std::string InfoPonto(int n, TDateTime dataHora, int64_t velocidade, double d, TDateTime t) {
  const std::string tempo =
      t > 0 ? plataforma::FormatarDataHora("nn", t) + "m" + plataforma::FormatarDataHora("ss", t) + "s" : "00s";
  return "<b>" + fmt::format("{} {}", "Informações do trajeto", n) + "</b><br />" + "Data e Hora" + ": <b>" +
         plataforma::FormatarDataHora("dd/mm/yy hh:nn:ss", dataHora) + "</b><br/>" + "Velocidade Máxima" + ": <b>" +
         std::to_string(velocidade) + "Km/h</b><br/>" + "Distância" + ": <b>" + TextoDistanciaInfo(d) + "</b><br/>" +
         "Tempo" + ": <b>" + tempo + "</b>";
}

// The 28 accented letters and their plain ones (UTF-8).
const std::array<std::pair<std::string_view, char>, 28> kAcentos{{
    {"à", 'a'}, {"â", 'a'}, {"ê", 'e'}, {"ô", 'o'}, {"û", 'u'}, {"ã", 'a'}, {"õ", 'o'},
    {"á", 'a'}, {"é", 'e'}, {"í", 'i'}, {"ó", 'o'}, {"ú", 'u'}, {"ç", 'c'}, {"ü", 'u'},
    {"À", 'A'}, {"Â", 'A'}, {"Ê", 'E'}, {"Ô", 'O'}, {"Û", 'U'}, {"Ã", 'A'}, {"Õ", 'O'},
    {"Á", 'A'}, {"É", 'E'}, {"Í", 'I'}, {"Ó", 'O'}, {"Ú", 'U'}, {"Ç", 'C'}, {"Ü", 'U'},
}};

// Default RGB (0xRRGGBB) of the system colours, by index.
constexpr std::array<uint32_t, 31> kCoresSistema{
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000, 0xB4B4B4,
    0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969,
    0xE3E3E3, 0x000000, 0xFFFFE1, 0xB5B5B5, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};

// The options-object reader (a JavaScript object literal of plain values).
class LeitorOpcoes {
public:
  // Keeps only a view of the text, so the string behind it has to outlive the reader;
  // OpcoesParaJSON holds it in a local for that reason.
  explicit LeitorOpcoes(std::string_view t) : t_(t) {}

  // Reads one value and then accepts nothing but blanks, so "{a:1} b" raises instead of dropping
  // the rest.
  Json Ler() {
    Json v = Valor();
    Brancos();
    if (i_ != t_.size()) Erro();
    return v;
  }

private:
  // The position in the message counts bytes from 1, so an accented letter before it counts as
  // two.
  [[noreturn]] void Erro() const {
    throw EConvertError(fmt::format("Opções em formato inválido na posição {}: {}", i_ + 1, t_));
  }
  void Brancos() {
    while (i_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[i_]))) ++i_;
  }
  // Skips blanks even when it answers false, but moves past the character only on a match. The
  // callers can therefore test for one sign after another.
  bool Tem(char c) {
    Brancos();
    if (i_ < t_.size() && t_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // Must be called with i_ on the opening quote. Only the same quote ends the text, so an
  // apostrophe may stand inside double quotes.
  std::string Texto() {
    const char aspa = t_[i_++];
    std::string s;
    while (i_ < t_.size() && t_[i_] != aspa) {
      char c = t_[i_++];
      if (c == '\\' && i_ < t_.size()) {
        // The character after a backslash is taken here, past the loop's own test, so an escaped
        // quote doesn't end the text. Apart from n, t and r it stands for itself.
        c = t_[i_++];
        switch (c) {
          case 'n': c = '\n'; break;
          case 't': c = '\t'; break;
          case 'r': c = '\r'; break;
          default: break;
        }
      }
      s += c;
    }
    // The text ran out before the closing quote.
    if (i_ >= t_.size()) Erro();
    ++i_;
    return s;
  }
  std::string Nome() {
    Brancos();
    if (i_ < t_.size() && (t_[i_] == '"' || t_[i_] == '\'')) return Texto();
    const size_t a = i_;
    while (i_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[i_])) || t_[i_] == '_' || t_[i_] == '$')) ++i_;
    // No character was taken, so there is no name here, as in "{:1}".
    if (a == i_) Erro();
    return std::string(t_.substr(a, i_ - a));
  }
  // Recursive descent: looks at the first character to choose object, list, quoted text or bare
  // word, and leaves i_ just after the value. Objects and lists call it again for their members,
  // so they can nest.
  Json Valor() {
    Brancos();
    if (i_ >= t_.size()) Erro();
    const char c = t_[i_];
    if (c == '{') {
      ++i_;
      Json o = Json::object();
      if (Tem('}')) return o;
      do {
        if (Tem('}')) return o;  // a trailing comma
        std::string nome = Nome();
        if (!Tem(':')) Erro();
        // A repeated name overwrites the earlier value and keeps its first place in the order.
        o[nome] = Valor();
      } while (Tem(','));
      if (!Tem('}')) Erro();
      return o;
    }
    if (c == '[') {
      ++i_;
      Json a = Json::array();
      if (Tem(']')) return a;
      do {
        if (Tem(']')) return a;
        a.push_back(Valor());
      } while (Tem(','));
      if (!Tem(']')) Erro();
      return a;
    }
    if (c == '"' || c == '\'') return Texto();
    const size_t a = i_;
    // Signs and points belong to the word so that "-23.5" and "1e+5" are gathered whole; what the
    // word means is decided afterwards.
    while (i_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[i_])) || t_[i_] == '.' || t_[i_] == '-' ||
                              t_[i_] == '+' || t_[i_] == '_'))
      ++i_;
    const std::string_view palavra = t_.substr(a, i_ - a);
    if (palavra == "true") return true;
    if (palavra == "false") return false;
    if (palavra == "null") return nullptr;
    // The drawing options name the page's stacking and geodesic settings by their constants; the
    // page gets their values (lines above areas, lines geodesic). Any other name stays an error.
    if (palavra == "POLYGON_ZINDEX") return 1;
    if (palavra == "POLYLINE_ZINDEX") return 2;
    if (palavra == "POLYLINE_GEODESIC") return true;
    double v = 0;
    auto [p, ec] = std::from_chars(palavra.data(), palavra.data() + palavra.size(), v);
    if (palavra.empty() || ec != std::errc() || p != palavra.data() + palavra.size()) Erro();
    // A whole number written without point or exponent becomes an integer, so 3 goes to the page
    // as 3 and not 3.0. Below 9.0e15 a double still holds every integer exactly, so the cast loses
    // nothing; larger values stay floating.
    if (v == std::floor(v) && std::fabs(v) < 9.0e15 && palavra.find_first_of(".eE") == std::string_view::npos)
      return static_cast<int64_t>(v);
    return v;
  }

  std::string_view t_;
  size_t i_ = 0;
};

}  // namespace

// Only the pointer is kept: the logger must stay alive until another one, or null, is set here.
void DefinirLogModelo(TNorvaleLogger* log) { gLog = log; }
TNorvaleLogger* LogModelo() { return gLog; }

// ---------------------------------------------------------------- numbers and texts

double SeisDecimais(double v) {
  // Six decimals of a degree are about 0.1 m on the ground. -46.62500049 becomes -46.625.
  const double r = std::round(v * 1e6) / 1e6;
  // A tiny negative such as -0.0000001 rounds to -0.0, which compares equal to 0 and is replaced,
  // so the JSON never shows "-0.0".
  return r == 0 ? 0.0 : r;
}

Json PosicaoJSON(double latitude, double longitude) {
  Json j = Json::object();
  // Json keeps the order of insertion, so the text has lat before lng.
  j["lat"] = SeisDecimais(latitude);
  j["lng"] = SeisDecimais(longitude);
  return j;
}
Json PosicaoJSON(const GLatLng& p) { return PosicaoJSON(p.Latitude, p.Longitude); }

std::string FormatarCoordenada(double v) {
  std::string s = fmt::format("{:.6f}", v);
  // A value such as -0.0000001 is formatted with its sign although all its digits are zero; the
  // text is compared because the number itself isn't 0.
  if (s == "-0.000000") s = "0.000000";
  return s;
}

// Works in a single pass over the input, so the "&" of an inserted entity isn't escaped again:
// "a<b" gives "a&lt;b". Escaping a text twice would do that, so it has to be done once, where the
// HTML is put together. Bytes of accented letters pass unchanged.
std::string EscaparHTML(std::string_view texto) {
  std::string s;
  s.reserve(texto.size() + 8);
  for (char c : texto) {
    switch (c) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '"': s += "&quot;"; break;
      case '\'': s += "&#39;"; break;
      default: s += c;
    }
  }
  return s;
}

std::string TextoLogradouro(std::string_view estado, std::string_view cidade, std::string_view endereco, bool html) {
  std::string r;
  for (std::string_view parte : {estado, cidade, endereco}) {
    const auto ini = parte.find_first_not_of(" \t\r\n");
    // A blank part leaves before substr, which would throw on npos, and before the arrow is added:
    // "SP", " ", "Rua A" gives "SP -> Rua A".
    if (ini == std::string_view::npos) continue;
    parte = parte.substr(ini, parte.find_last_not_of(" \t\r\n") - ini + 1);
    if (!r.empty()) r += " -> ";
    // Each part is escaped on its own, before joining; escaping the joined text would turn the
    // arrows into "-&gt;".
    r += html ? EscaparHTML(parte) : std::string(parte);
  }
  return r;
}

// The index starts at 0. For field 1 of "a;b;c" the loop skips one separator, inicio is 2, fim is
// 3 and the answer is "b". A field past the end gives "", the same as an empty field.
std::string ExtrairCampo(const std::string& texto, int indice, std::string_view separador) {
  // An empty separator would match at every position, so the text then counts as a single field:
  // index 0 is all of it, any other is "".
  if (indice < 0 || separador.empty()) return indice == 0 ? texto : std::string();
  size_t inicio = 0;
  for (int i = 0; i < indice; ++i) {
    const size_t p = texto.find(separador, inicio);
    if (p == std::string::npos) return {};
    inicio = p + separador.size();
  }
  const size_t fim = texto.find(separador, inicio);
  return texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
}

std::string RemoverAcentos(std::string texto) {
  std::string s;
  s.reserve(texto.size());
  for (size_t i = 0; i < texto.size();) {
    bool trocou = false;
    // Plain ASCII bytes can't start an accented letter, so they skip the table search.
    if (static_cast<unsigned char>(texto[i]) >= 0x80) {
      for (const auto& [de, para] : kAcentos) {
        if (texto.compare(i, de.size(), de) == 0) {
          s += para;
          // Moves past the whole UTF-8 sequence, so no stray second byte is left behind. A
          // character outside the table is copied byte by byte and comes out unchanged.
          i += de.size();
          trocou = true;
          break;
        }
      }
    }
    if (!trocou) s += texto[i++];
  }
  return s;
}

std::string RemoverCaracteresEspeciais(std::string texto) {
  // Accents go first, then the six signs become underscores: "São-Paulo/SP" gives "Sao_Paulo_SP".
  std::string s = RemoverAcentos(std::move(texto));
  for (char& c : s)
    if (c == '+' || c == '-' || c == '/' || c == '*' || c == '.' || c == '\\') c = '_';
  return s;
}

std::string RemoverEspacos(std::string texto) {
  // Only the space character goes; tabs and line breaks stay.
  std::erase(texto, ' ');
  return texto;
}
std::string RemoverBrancos(std::string texto) { return RemoverEspacos(std::move(texto)); }

std::string ColorToHTML(TColor cor) {
  uint32_t r, g, b;
  if (cor < 0) {
    // A system colour carries its index in the low byte, and the remainder keeps that index inside
    // the table. 0x80000005 is negative as a TColor, takes entry 5 and gives "#FFFFFF".
    const uint32_t rgb = kCoresSistema[(static_cast<uint32_t>(cor) & 0xFF) % kCoresSistema.size()];
    r = (rgb >> 16) & 0xFF;
    g = (rgb >> 8) & 0xFF;
    b = rgb & 0xFF;
  } else {
    // Red is in the lowest byte here, the reverse of the table above: 0x0000FF gives "#FF0000".
    r = static_cast<uint32_t>(cor) & 0xFF;
    g = (static_cast<uint32_t>(cor) >> 8) & 0xFF;
    b = (static_cast<uint32_t>(cor) >> 16) & 0xFF;
  }
  return fmt::format("#{:02X}{:02X}{:02X}", r, g, b);
}

std::string ColorToHTMLAspas(TColor cor) { return "\"" + ColorToHTML(cor) + "\""; }

// Drops quotes and "#" wherever they stand, so it reads the results of both ColorToHTML and
// ColorToHTMLAspas. A system colour doesn't survive the round trip: it comes back as the plain
// colour it was shown in.
TColor HTMLToColor(const std::string& texto) {
  std::string limpo;
  for (char c : texto)
    if (c != '"' && c != '#') limpo += c;
  limpo = Aparar(limpo);
  const bool hex = limpo.size() == 6 && std::all_of(limpo.begin(), limpo.end(), [](char c) {
                     return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                   });
  if (!hex) throw EConvertError("HTML Color em formato inválido: " + texto + " -> " + limpo);
  // The six digits were checked above, so stoi can't fail here.
  const auto canal = [&](size_t i) { return static_cast<TColor>(std::stoi(limpo.substr(i, 2), nullptr, 16)); };
  // Puts red in the lowest byte: "#FF8000" becomes 0x0080FF. The result is never negative.
  return canal(0) | (canal(2) << 8) | (canal(4) << 16);
}

std::string LatLngToString(double latitude, double longitude) { return PosicaoJSON(latitude, longitude).dump(); }
std::string GLatLngToString(const GLatLng& p) { return LatLngToString(p.Latitude, p.Longitude); }
// y goes first because it holds the latitude.
std::string CoordenadaToGLatLngString(const TCoordenada& c) { return LatLngToString(c.y, c.x); }

std::string DataTableToGLatLngString(const tabelas::Tabela& t) {
  if (t.IndiceCampo("LATITUDE") < 0) throw EDatabaseError("Campo LATITUDE não encontrado no dataset.");
  if (t.IndiceCampo("LONGITUDE") < 0) throw EDatabaseError("Campo LONGITUDE não encontrado no dataset.");
  // Micro-degrees to degrees: -23500000 becomes -23.5.
  return LatLngToString(Campo(t, "LATITUDE").ComoDecimal() / 1e6, Campo(t, "LONGITUDE").ComoDecimal() / 1e6);
}

std::string DataSetToGLatLngString(const tabelas::Tabela& t) {
  GLatLng p;
  // LAT/LNG win when a dataset has both pairs. The values are already degrees, so there is no
  // division as in DataTableToGLatLngString.
  if (t.IndiceCampo("LAT") >= 0 && t.IndiceCampo("LNG") >= 0) {
    return LatLngToString(Campo(t, "LAT").ComoDecimal(), Campo(t, "LNG").ComoDecimal());
  }
  if (t.IndiceCampo("LATITUDE") >= 0 && t.IndiceCampo("LONGITUDE") >= 0)
    return LatLngToString(Campo(t, "LATITUDE").ComoDecimal(), Campo(t, "LONGITUDE").ComoDecimal());
  return {};
}

void DataTableToGLatLng(const tabelas::Tabela& t, GLatLng& p) {
  // Without both fields p keeps what it had and nothing is raised, unlike
  // DataTableToGLatLngString. A caller that reuses p over several rows must allow for that.
  if (t.IndiceCampo("LATITUDE") < 0 || t.IndiceCampo("LONGITUDE") < 0) return;
  p.Latitude = Campo(t, "LATITUDE").ComoDecimal() / 1e6;
  p.Longitude = Campo(t, "LONGITUDE").ComoDecimal() / 1e6;
}

// Writes only the two coordinates; the other members of p stay, and with neither pair of fields p
// stays whole.
void DataSetToGLatLng(const tabelas::Tabela& t, GLatLng& p) {
  if (t.IndiceCampo("LAT") >= 0 && t.IndiceCampo("LNG") >= 0) {
    p.Latitude = Campo(t, "LAT").ComoDecimal();
    p.Longitude = Campo(t, "LNG").ComoDecimal();
  } else if (t.IndiceCampo("LATITUDE") >= 0 && t.IndiceCampo("LONGITUDE") >= 0) {
    p.Latitude = Campo(t, "LATITUDE").ComoDecimal();
    p.Longitude = Campo(t, "LONGITUDE").ComoDecimal();
  }
}

void SetarGLatLng(GLatLng& p, double latitude, double longitude) {
  p.Latitude = latitude;
  p.Longitude = longitude;
}

// Exactly 0,0 stands for "no position", which is also how a new GLatLng starts. A point with just
// one coordinate at 0 is valid, and so are the limits 90 and 180.
bool GLatLngInvalido(const GLatLng& p) {
  return (p.Latitude == 0 && p.Longitude == 0) || p.Latitude < -90 || p.Latitude > 90 || p.Longitude < -180 ||
         p.Longitude > 180;
}

GLatLng PontoMedio(const GLatLng& a, const GLatLng& b) {
  GLatLng m;
  m.Latitude = (a.Latitude + b.Latitude) / 2;
  m.Longitude = (a.Longitude + b.Longitude) / 2;
  return m;
}

TCoordenada PontoMedioCoordenadas(const TCoordenada& a, const TCoordenada& b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

double DistanciaLatLng(const GLatLng& a, const GLatLng& b) {
  // DistanciaPontosGPS is given longitude before latitude for each point, the reverse of the order
  // used in GLatLng texts.
  return DistanciaPontosGPS(a.Longitude, a.Latitude, b.Longitude, b.Latitude);
}
double DistanciaCoordenadas(const TCoordenada& a, const TCoordenada& b) {
  return DistanciaPontosGPS(a.x, a.y, b.x, b.y);
}

// Cuts the "hh:nn:ss" text at positions 0, 3 and 6. Zero hours and zero minutes are each left out,
// the seconds always stay: 01:00:05 gives "01h05s" and zero gives "00s".
std::string TempoToStrHMS(TDateTime tempo) {
  const std::string h = HoraTexto(tempo);
  std::string s;
  if (h.substr(0, 2) != "00") s += h.substr(0, 2) + "h";
  if (h.substr(3, 2) != "00") s += h.substr(3, 2) + "m";
  return s + h.substr(6, 2) + "s";
}

// Seconds are dropped, not rounded, so under one minute the answer is "". Zero minutes show only
// after hours: 02:00:40 gives "02h00m".
std::string TempoToStrHM(TDateTime tempo) {
  const std::string h = HoraTexto(tempo);
  std::string s;
  const bool horas = h.substr(0, 2) != "00";
  if (horas) s += h.substr(0, 2) + "h";
  if (h.substr(3, 2) != "00")
    s += h.substr(3, 2) + "m";
  else if (horas)
    s += "00m";
  return s;
}

// The fraction of the day gives the time and the whole part the days, with at least two digits:
// 1.5 gives "01d12h00m00s" and 12.25 gives "12d06h00m00s". Under one day the day part is left out,
// but zero hours and minutes stay.
std::string DuracaoToStr(double dias) {
  const std::string h = HoraTexto(dias);
  const std::string hora = h.substr(0, 2) + "h" + h.substr(3, 2) + "m" + h.substr(6, 2) + "s";
  if (dias < 1) return hora;
  const auto inteiros = static_cast<int64_t>(std::trunc(dias));
  if (dias < 10) return fmt::format("0{}d", inteiros) + hora;
  return fmt::format("{}d", inteiros) + hora;
}

// Under one day there are no seconds; from one day on the text is that of DuracaoToStr, seconds
// included.
std::string DuracaoToStrDHM(double dias) { return dias < 1 ? TempoToStrHM(dias) : DuracaoToStr(dias); }

Json OpcoesParaJSON(const std::string& texto) {
  const std::string t = Aparar(texto);
  // Blank options count as an empty object, so a line or area without options is still written.
  if (t.empty()) return Json::object();
  Json j = LeitorOpcoes(t).Ler();
  // The reader accepts any value at the top, such as "[1]"; the page needs an object.
  if (!j.is_object()) throw EConvertError("Opções em formato inválido: " + texto);
  return j;
}

// ---------------------------------------------------------------- box

GBounds::GBounds(const GLatLng& sudoeste, const GLatLng& nordeste) {
  Extend(sudoeste);
  Extend(nordeste);
}

GBounds::GBounds(const std::string& texto) {
  // The four values are stored as written, without sorting, so the text itself must have north
  // above south and east beyond west for Contem to work.
  NorthEast.Latitude = LerNumero(ExtrairCampo(texto, 0, ";"));
  NorthEast.Longitude = LerNumero(ExtrairCampo(texto, 1, ";"));
  SouthWest.Latitude = LerNumero(ExtrairCampo(texto, 2, ";"));
  SouthWest.Longitude = LerNumero(ExtrairCampo(texto, 3, ";"));
}

void GBounds::Extend(const GLatLng& p) {
  // North and south both at 0 mean a box not yet started. The first point then becomes both
  // corners; taking max and min against the initial zeros would stretch the box to 0,0.
  if (North() == 0 && South() == 0) {
    NorthEast = p;
    SouthWest = p;
    return;
  }
  NorthEast.Latitude = std::max(North(), p.Latitude);
  SouthWest.Latitude = std::min(South(), p.Latitude);
  NorthEast.Longitude = std::max(East(), p.Longitude);
  SouthWest.Longitude = std::min(West(), p.Longitude);
}

void GBounds::ExtendCoordenadas(double latitude, double longitude) {
  GLatLng p;
  SetarGLatLng(p, latitude, longitude);
  Extend(p);
}

void GBounds::Union(const GBounds& o) {
  // An empty box takes the other as it is, since its own corners would otherwise enter the max and
  // min.
  if (Vazio()) {
    NorthEast = o.NorthEast;
    SouthWest = o.SouthWest;
    return;
  }
  NorthEast.Latitude = std::max(North(), o.North());
  NorthEast.Longitude = std::max(East(), o.East());
  SouthWest.Latitude = std::min(South(), o.South());
  SouthWest.Longitude = std::min(West(), o.West());
}

// The borders belong to the box.
bool GBounds::Contem(const GLatLng& p) const {
  return South() <= p.Latitude && p.Latitude <= North() && West() <= p.Longitude && p.Longitude <= East();
}

bool GBounds::Intersecta(const GBounds& o) const {
  // Two boxes meet when a corner of one lies in the other, so both directions are tested; the
  // second finds the case where this box is wholly inside o.
  if (Contem(o.NorthEast) || Contem(o.CantoNoroeste()) || Contem(o.SouthWest) || Contem(o.CantoSudeste())) return true;
  if (o.Contem(NorthEast) || o.Contem(CantoNoroeste()) || o.Contem(SouthWest) || o.Contem(CantoSudeste())) return true;
  // Crossing boxes may have no corner inside each other: latitudes -10 to 10 with longitudes -1 to
  // 1 against latitudes -1 to 1 with longitudes -10 to 10. This line takes the case where this box
  // is the tall one, the next where it is the wide one.
  if (North() >= o.North() && South() <= o.South() && East() <= o.East() && West() >= o.West()) return true;
  return North() <= o.North() && South() >= o.South() && East() >= o.East() && West() <= o.West();
}

GLatLng GBounds::Centro() const {
  GLatLng c;
  SetarGLatLng(c, (North() + South()) / 2, (East() + West()) / 2);
  return c;
}
GLatLng GBounds::CantoNoroeste() const {
  GLatLng c;
  SetarGLatLng(c, North(), West());
  return c;
}
GLatLng GBounds::CantoSudeste() const {
  GLatLng c;
  SetarGLatLng(c, South(), East());
  return c;
}
// Both corners have to be invalid. A default box is empty because its corners are 0,0.
bool GBounds::Vazio() const { return GLatLngInvalido(NorthEast) && GLatLngInvalido(SouthWest); }

Json GBounds::ToJSON() const {
  Json j = Json::object();
  j["sw"] = PosicaoJSON(SouthWest);
  j["ne"] = PosicaoJSON(NorthEast);
  return j;
}

// ---------------------------------------------------------------- point list

GArrayLatLng::GArrayLatLng(const std::string& texto) {
  if (texto.empty()) return;
  size_t inicio = 0;
  // Runs once per ";" and once more for the last part. A ";" at the end therefore makes an empty
  // part, and LerNumero raises on it.
  while (true) {
    const size_t p = texto.find(';', inicio);
    const std::string parte = texto.substr(inicio, p == std::string::npos ? std::string::npos : p - inicio);
    GLatLng ponto;
    ponto.Latitude = LerNumero(ExtrairCampo(parte, 0, ","));
    ponto.Longitude = LerNumero(ExtrairCampo(parte, 1, ","));
    Items.push_back(std::move(ponto));
    if (p == std::string::npos) break;
    inicio = p + 1;
  }
}

GArrayLatLng::GArrayLatLng(tabelas::Tabela& t) { Carregar(t, false); }

// Replaces the list like the constructor from a table, but also requires CODIGO and LOGRADOURO and
// fills in the address of each point.
void GArrayLatLng::CarregarHistorico(tabelas::Tabela& t) { Carregar(t, true); }

// Walks the table once from its first row and so moves the caller's cursor. What is caught below
// never reaches the caller, which can't tell a failed read from the result alone.
void GArrayLatLng::Carregar(tabelas::Tabela& t, bool historico) {
  Items.clear();
  try {
    auto exige = [&](const char* nome) {
      if (t.IndiceCampo(nome) < 0) throw EDatabaseError(fmt::format("Field '{}' not found", nome));
    };
    exige("LATITUDE");
    exige("LONGITUDE");
    if (historico) {
      exige("CODIGO");
      exige("LOGRADOURO");
    }
    const bool temCodigo = t.IndiceCampo("CODIGO") >= 0;
    const bool temData = t.IndiceCampo("DATAHORA") >= 0;
    const bool temVelocidade = t.IndiceCampo("VELOCIDADE") >= 0;
    // Stops are marked only when the table has both fields, though just PARADO is read.
    const bool temParado = t.IndiceCampo("PARADO") >= 0 && t.IndiceCampo("TEMPOMOVIMENTO") >= 0;
    const int n = t.QuantidadeRegistros();
    // Full size before the loop, so the references to the current and previous items stay valid
    // while rows are filled in.
    Items.assign(static_cast<size_t>(n), GLatLng{});
    bool anteriorParado = false;
    int i = 0;
    // The test on i keeps the writes inside Items even if the table yields more rows than it
    // counted.
    for (t.Primeiro(); !t.Eof() && i < n; t.Proximo(), ++i) {
      GLatLng& p = Items[static_cast<size_t>(i)];
      p.Latitude = Campo(t, "LATITUDE").ComoDecimal() / 1e6;
      p.Longitude = Campo(t, "LONGITUDE").ComoDecimal() / 1e6;
      if (temCodigo) p.Codigo = static_cast<int32_t>(Campo(t, "CODIGO").ComoInteiro());
      if (historico) p.Logradouro = Campo(t, "LOGRADOURO").ComoTexto();
      if (temData) {
        p.DataHora = Campo(t, "DATAHORA").ComoDecimal();
        p.TempoParado = 0;
        // A stopped row lasts until the next row's time.
        if (anteriorParado && i > 0) {
          GLatLng& a = Items[static_cast<size_t>(i - 1)];
          // A stopped row at 10:00 followed by one at 10:15 gets 15 minutes, held as a fraction of
          // a day. A row that goes back in time gives 0, and a stopped last row keeps 0 because
          // nothing follows it.
          a.TempoParado = std::max(0.0, p.DataHora - a.DataHora);
        }
        // Set only after the previous row's flag was used above; earlier, a row would be judged by
        // its own state.
        anteriorParado = temParado && Campo(t, "PARADO").ComoTexto() == "T";
      }
      if (temVelocidade) {
        p.Velocidade = static_cast<int32_t>(Campo(t, "VELOCIDADE").ComoInteiro());
        // Needs the position and DataHora of this row, so it comes after them. The balloon is
        // numbered from 0, and the first row, having no previous one, shows no distance and no
        // time.
        const GLatLng* a = i > 0 ? &Items[static_cast<size_t>(i - 1)] : nullptr;
        const double d = a ? DistanciaLatLng(*a, p) : 0;
        const TDateTime dt = a ? p.DataHora - a->DataHora : 0;
        p.Informacao = InfoPonto(i, p.DataHora, p.Velocidade, d, dt);
      }
    }
  } catch (const std::exception& e) {
    if (gLog) gLog->AdicionarErroCritico(&e, "Exception em GArrayLatLng.Create", false);
  }
}

// Gives a copy, so changing it leaves the list alone; SetItems writes back. A negative index
// becomes a huge one in the cast, so at() raises for it too.
GLatLng GArrayLatLng::GetItems(int i) const { return Items.at(static_cast<size_t>(i)); }
void GArrayLatLng::SetItems(int i, const GLatLng& p) { Items.at(static_cast<size_t>(i)) = p; }
GLatLng GArrayLatLng::First() const { return Items.at(0); }
// In an empty list the subtraction wraps to a huge index and at() raises, as First does.
GLatLng GArrayLatLng::Last() const { return Items.at(Items.size() - 1); }

int GArrayLatLng::Add(const GLatLng& p) {
  Items.push_back(p);
  return Count() - 1;
}

int GArrayLatLng::AddPonto(double latitude, double longitude, TDateTime dataHora, int32_t velocidade,
                           TDateTime tempoParado, const std::string& informacao, const std::string& texto) {
  GLatLng p;
  p.Latitude = latitude;
  p.Longitude = longitude;
  p.DataHora = dataHora;
  p.Velocidade = velocidade;
  p.TempoParado = tempoParado;
  p.Informacao = informacao;
  p.Texto = texto;
  return Add(p);
}

// Takes just the position of the current row, in micro-degrees, and leaves the cursor where it is.
// Unlike Carregar it catches nothing.
int GArrayLatLng::AddDataTable(const tabelas::Tabela& t) {
  GLatLng p;
  p.Latitude = Campo(t, "LATITUDE").ComoDecimal() / 1e6;
  p.Longitude = Campo(t, "LONGITUDE").ComoDecimal() / 1e6;
  return Add(p);
}

GLatLng GArrayLatLng::RemoverPrimeiro() {
  // Copied before the erase destroys it. An empty list raises here, before anything changes. The
  // erase shifts all remaining points, so emptying a long list this way is slow.
  GLatLng p = Items.at(0);
  Items.erase(Items.begin());
  return p;
}

Json GArrayLatLng::ToJSON() const {
  Json a = Json::array();
  for (const auto& p : Items) a.push_back(PosicaoJSON(p));
  return a;
}

std::string GArrayLatLng::ItemToString(int i) const { return GLatLngToString(Items.at(static_cast<size_t>(i))); }

double GArrayLatLng::Distancia() const {
  double soma = 0;
  for (size_t i = 1; i < Items.size(); ++i) soma += DistanciaLatLng(Items[i - 1], Items[i]);
  // Only the total is rounded: three steps of 0.4 m give 1, where rounding each step would give 0.
  // A list of one point or none gives 0.
  return std::nearbyint(soma);
}

std::unique_ptr<GArrayLatLng> GArrayLatLng::Clone() const { return std::make_unique<GArrayLatLng>(*this); }

// Compares positions only, exactly and in order; times, speeds and texts may differ.
bool GArrayLatLng::Igual(const GArrayLatLng& o) const {
  if (Count() != o.Count()) return false;
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i].Latitude != o.Items[i].Latitude || Items[i].Longitude != o.Items[i].Longitude) return false;
  return true;
}

void GArrayLatLng::SetarTemperatura(int i, int sensor, double valor) {
  // An index outside the list is ignored, as is a sensor other than 1 to 5 below.
  if (i < 0 || i >= Count()) return;
  GLatLng& p = Items[static_cast<size_t>(i)];
  switch (sensor) {
    case 1: p.Temperatura1 = valor; break;
    case 2: p.Temperatura2 = valor; break;
    case 3: p.Temperatura3 = valor; break;
    case 4: p.Temperatura4 = valor; break;
    case 5: p.Temperatura5 = valor; break;
    default: break;
  }
}

void GArrayLatLng::SetarInformacao(int i, int32_t valor) {
  if (i >= 0 && i < Count()) Items[static_cast<size_t>(i)].ValorInformacao = valor;
}
void GArrayLatLng::SetarDescricao(int i, const std::string& texto) {
  if (i >= 0 && i < Count()) Items[static_cast<size_t>(i)].DescricaoInformacao = texto;
}
void GArrayLatLng::SetarUnidade(int i, const std::string& texto) {
  if (i >= 0 && i < Count()) Items[static_cast<size_t>(i)].UnidadeInformacao = texto;
}

// -999 marks a sensor without a reading. The members start at 0, so a sensor is left out only if
// -999 was stored in it. Each piece first closes a bold and leaves its own open, so the result has
// to go inside a <b> that the surrounding HTML closes.
std::string GArrayLatLng::GetTemperaturaHML(int i) const {
  if (i < 0 || i >= Count()) return {};
  const GLatLng& p = Items[static_cast<size_t>(i)];
  const double t[5] = {p.Temperatura1, p.Temperatura2, p.Temperatura3, p.Temperatura4, p.Temperatura5};
  std::string s;
  for (int k = 0; k < 5; ++k)
    if (t[k] != -999) s += fmt::format("</b><br/>Temperatura Sensor {}: <b>{:.1f} ºC", k + 1, t[k]);
  return s;
}

std::string GArrayLatLng::GetInformacaoHML(int i) const {
  if (i < 0 || i >= Count()) return {};
  const GLatLng& p = Items[static_cast<size_t>(i)];
  // -99999 means no value, so no line is made. The piece has the same open bold as the temperature
  // lines.
  if (p.ValorInformacao == -99999) return {};
  return "</b><br/>" + EscaparHTML(p.DescricaoInformacao) + ": <b>" + std::to_string(p.ValorInformacao) + " " +
         EscaparHTML(p.UnidadeInformacao);
}

// ---------------------------------------------------------------- polylines and polygons

std::string GPolyline::NormalizarOpcoes(const std::string& opcoes) {
  // Removes every brace and adds one pair, so "a:1" and "{a:1}" both give "{a:1}" and an empty
  // text gives "{}". The options therefore have to be flat, and a quoted text loses its braces
  // too.
  std::string s;
  for (char c : opcoes)
    if (c != '{' && c != '}') s += c;
  return "{" + s + "}";
}

GPolyline::GPolyline(tabelas::Tabela& t, const std::string& opcoes) : Pontos(t), Opcoes(NormalizarOpcoes(opcoes)) {
  // The box is worked out only here; a later change to Pontos doesn't reach it.
  for (const auto& p : Pontos.Items) Bounds.Extend(p);
}

GPolyline::GPolyline(GArrayLatLng pontos, const std::string& opcoes)
    : Pontos(std::move(pontos)), Opcoes(NormalizarOpcoes(opcoes)) {
  for (const auto& p : Pontos.Items) Bounds.Extend(p);
}

Json GPolyline::ToJSON(int tolerancia) {
  // Each call replaces the list of shown points, so a pointer to the earlier one dies here. It is
  // a separate list even without thinning, so Pontos can change without altering what was shown.
  PontosExibidos = tolerancia <= 0 ? Pontos.Clone() : Pontos.Simplificar(tolerancia);
  Exibido = true;
  Json j = Json::object();
  j["pontos"] = PontosExibidos->ToJSON();
  j["opcoes"] = OpcoesParaJSON(Opcoes);
  return j;
}

// The options stay as written, without the braces GPolyline adds, so a text that isn't blank must
// bring its own or ToJSON raises.
GPolygon::GPolygon(tabelas::Tabela& t, const std::string& opcoes) : Pontos(t), Opcoes(opcoes) {
  for (const auto& p : Pontos.Items) Bounds.Extend(p);
}

GPolygon::GPolygon(GArrayLatLng pontos, const std::string& opcoes) : Pontos(std::move(pontos)), Opcoes(opcoes) {
  for (const auto& p : Pontos.Items) Bounds.Extend(p);
}

void GPolygon::SetPontos(GArrayLatLng pontos) {
  Pontos = std::move(pontos);
  // Extend only ever grows a box, so without this reset the old area would stay inside the new
  // one.
  Bounds = GBounds();
  for (const auto& p : Pontos.Items) Bounds.Extend(p);
}

Json GPolygon::ToJSON(int tolerancia) {
  Exibido = true;
  Json j = Json::object();
  // The thinned list is used for this text only and not kept, unlike in GPolyline.
  j["pontos"] = tolerancia > 0 ? Pontos.Simplificar(tolerancia)->ToJSON() : Pontos.ToJSON();
  j["opcoes"] = OpcoesParaJSON(Opcoes);
  return j;
}

// Counts how many edges lie west of the point at its latitude: an odd count means inside. In a
// square from 0 to 10 the point 5,5 has the edge at longitude 0 to its west and the one at 10 to
// its east, so one crossing and inside.
bool GPolygon::Contem(const GLatLng& p) const {
  // A cheap refusal before the walk over the edges. It relies on Bounds matching Pontos, which the
  // constructors and SetPontos see to.
  if (!Bounds.Contem(p)) return false;
  const auto& v = Pontos.Items;
  const size_t n = v.size();
  // Without this, n - 1 below would wrap around.
  if (n == 0) return false;
  bool dentro = false;
  const double yp = p.Latitude, xp = p.Longitude;
  // j trails i and starts at the last point, so the edge that closes the ring is tested even if
  // the first point isn't repeated.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double yi = v[i].Latitude, xi = v[i].Longitude, yj = v[j].Latitude, xj = v[j].Longitude;
    // One end is strictly below and the other at or above, so a corner exactly at this latitude
    // isn't counted twice where the line passes through. A horizontal edge meets neither case,
    // which also keeps yi - yj from being 0 in the division.
    if ((yj < yp && yi >= yp) || (yi < yp && yj >= yp)) {
      if (xj + (yp - yj) / (yi - yj) * (xi - xj) < xp) dentro = !dentro;
    }
  }
  return dentro;
}

Json GArrayPolyline::ToJSON() {
  Json a = Json::array();
  // Tolerance 0 writes all points, and the call marks each polyline as shown.
  for (auto& p : Itens) a.push_back(p->ToJSON(0));
  return a;
}

// ---------------------------------------------------------------- integer list

std::string TIntegerList::FormatarItem(int64_t valor) {
  // Pads to 15 characters: 42 becomes "000000000000042". Longer numbers stay whole, and a minus
  // ends up after the zeros, as in "0000000000000-5".
  std::string s = std::to_string(valor);
  if (s.size() < 15) s.insert(0, 15 - s.size(), '0');
  return s;
}

// Duplicates are kept.
void TIntegerList::Add(int64_t valor) { fItens.push_back(FormatarItem(valor)); }

int TIntegerList::IndexOf(int64_t valor) const {
  // The value goes through the same padding as the stored items, since the search compares texts.
  // It walks the list from the start and finds the first match.
  const std::string k = FormatarItem(valor);
  for (size_t i = 0; i < fItens.size(); ++i)
    if (fItens[i] == k) return static_cast<int>(i);
  return -1;
}

void TIntegerList::Remover(int64_t valor) {
  const int i = IndexOf(valor);
  // Removes only the first match, so a value added twice is still there once; an absent value
  // changes nothing.
  if (i >= 0) fItens.erase(fItens.begin() + i);
}

int64_t TIntegerList::GetItem(int i) const {
  const std::string& s = fItens.at(static_cast<size_t>(i));
  // Skips the padding but stops before the last character, so a stored 0 is read as "0" and not as
  // an empty text, which stoll would refuse. "0000000000000-5" leaves "-5".
  size_t a = 0;
  while (a + 1 < s.size() && s[a] == '0') ++a;
  return std::stoll(s.substr(a));
}

// Goes through the number to give the text without padding: "42", not the stored form.
std::string TIntegerList::GetItemStr(int i) const { return std::to_string(GetItem(i)); }

}  // namespace cliente::web
