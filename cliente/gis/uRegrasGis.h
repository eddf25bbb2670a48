#pragma once
// The rules of the shapefile importer and of the customer coordinate export that need no screen:
// the attribute filter's text, the colour read from an attribute, the upper-casing of imported
// texts, the run's elapsed time, and the fixed-width fields and coordinates of the export file.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cliente::gis {

// Only the letters a to z change: an accented letter keeps its case ("área" gives "áREA"), as
// the registry's stored descriptions were written.
std::string MaiusculasAZ(std::string_view texto);

// An attribute field of the shapefile's table, as the filter sees it.
struct CampoAtributo {
  std::string Nome;
  bool Texto = false;  // a character field
};

// " (A like 'p') or (B like 'p')" over the text fields in field order, the pattern quoted with
// its quotes doubled; empty without a text field. A field whose name is not a plain identifier
// stays out, so nothing of the file's header reaches the expression unchecked.
std::string MontarFiltro(const std::vector<CampoAtributo>& campos, std::string_view padrao);
// The filter of the typed text: trimmed and upper-cased, then "%" + text + "%"; empty text, no
// filter. The typed % and _ are the pattern's, as the operators write them.
std::string FiltroDoTexto(const std::vector<CampoAtributo>& campos, std::string_view digitado);

// The colour of an attribute written the HTML way ("#FF8000"): every "#" removed, upper-cased,
// the pairs at 5-6, 3-4 and 1-2 put behind "$" and read as a stored colour text, giving
// 0x00BBGGRR (#00FF00 is 65280). Nothing when that text is no colour ("#GG0000", "verde").
std::optional<int32_t> CorHtml(std::string_view valor);

// The first `tamanho` characters of a UTF-8 text: a text longer than its column is cut to it.
std::string CortarTexto(std::string_view texto, size_t tamanho);

// Elapsed seconds as "00h01m05s"; the time since a run's start the same way.
std::string TextoDuracao(int64_t segundos);
std::string TempoDecorrido(std::chrono::steady_clock::time_point inicio);

// The export file's fields work on Windows-1252 bytes, one byte a character: blanks appended up
// to the width, then cut to it.
std::string AjustarTamanho(std::string_view texto, size_t tamanho);
// Degrees (a >= 0) as degrees, minutes, seconds and hundredths run together, each step truncated:
// 10.25 gives "10150000" (latitude, two degree digits) and "010150000" (longitude, three).
std::string FormatarLatitude(double a);
std::string FormatarLongitude(double a);
// A customer's coordinate as the file holds it: the absolute value formatted and the hemisphere
// letter, "N"/"S" for a latitude and "L"/"W" for a longitude (positive: N or L); no value counts
// as 0.
std::string TextoCoordenadaExportacao(std::optional<double> valor, bool latitude);

}  // namespace cliente::gis
