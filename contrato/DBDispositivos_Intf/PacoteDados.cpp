#include "contrato/DBDispositivos_Intf/PacoteDados.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/texto.h"

namespace DBDispositivos_Intf {

namespace {

constexpr const char* kFormatoDataHora = "yyyymmddThh:nn:sszzz";
constexpr const char* kFormatoData = "yyyymmdd";
constexpr const char* kFormatoHora = "hh:nn:sszzz";

struct TipoXML {
  TipoColunaPacote tipo;
  const char* fieldtype;
  const char* subtype;  // nullptr when none
};

constexpr TipoXML kTipos[] = {
    {TipoColunaPacote::Inteiro, "i4", nullptr},       {TipoColunaPacote::Inteiro64, "i8", nullptr},
    {TipoColunaPacote::Real, "r8", nullptr},          {TipoColunaPacote::Texto, "string", nullptr},
    {TipoColunaPacote::Memo, "bin.hex", "Text"},      {TipoColunaPacote::DataHora, "dateTime", nullptr},
    {TipoColunaPacote::Data, "date", nullptr},        {TipoColunaPacote::Hora, "time", nullptr},
    {TipoColunaPacote::Booleano, "boolean", nullptr},
};

const TipoXML& DescritorTipo(TipoColunaPacote tipo) {
  for (const auto& t : kTipos)
    if (t.tipo == tipo) return t;
  throw EConvertError("Tipo de coluna desconhecido");
}

TipoColunaPacote TipoDeXML(std::string_view fieldtype, std::string_view subtype) {
  for (const auto& t : kTipos)
    if (fieldtype == t.fieldtype && (t.subtype == nullptr || subtype == t.subtype)) return t.tipo;
  throw EConvertError(fmt::format("Tipo de coluna não suportado no pacote: '{}'", fieldtype));
}

bool Cabe(const ColunaPacote& coluna, const ValorPacote& valor) {
  if (std::holds_alternative<std::monostate>(valor)) return true;
  switch (coluna.Tipo) {
    case TipoColunaPacote::Inteiro:
      if (auto* i = std::get_if<int64_t>(&valor))
        return *i >= std::numeric_limits<int32_t>::min() && *i <= std::numeric_limits<int32_t>::max();
      return false;
    case TipoColunaPacote::Inteiro64: return std::holds_alternative<int64_t>(valor);
    case TipoColunaPacote::Real:
    case TipoColunaPacote::DataHora:
    case TipoColunaPacote::Data:
    case TipoColunaPacote::Hora:
      if (auto* d = std::get_if<double>(&valor)) return std::isfinite(*d);
      return false;
    case TipoColunaPacote::Texto:
    case TipoColunaPacote::Memo: return std::holds_alternative<std::string>(valor);
    case TipoColunaPacote::Booleano: return std::holds_alternative<bool>(valor);
  }
  return false;
}

std::string Texto(const ColunaPacote& coluna, const ValorPacote& valor) {
  switch (coluna.Tipo) {
    case TipoColunaPacote::Inteiro:
    case TipoColunaPacote::Inteiro64: return std::to_string(std::get<int64_t>(valor));
    case TipoColunaPacote::Real: return fmt::format("{}", std::get<double>(valor));
    case TipoColunaPacote::DataHora: return plataforma::FormatarDataHora(kFormatoDataHora, std::get<double>(valor));
    case TipoColunaPacote::Data: return plataforma::FormatarDataHora(kFormatoData, std::get<double>(valor));
    case TipoColunaPacote::Hora: return plataforma::FormatarDataHora(kFormatoHora, std::get<double>(valor));
    case TipoColunaPacote::Texto:
    case TipoColunaPacote::Memo: return std::get<std::string>(valor);
    case TipoColunaPacote::Booleano: return std::get<bool>(valor) ? "TRUE" : "FALSE";
  }
  return {};
}

[[noreturn]] void ValorInvalido(const ColunaPacote& coluna, std::string_view texto) {
  throw EConvertError(fmt::format("Valor inválido para a coluna {}: '{}'", coluna.Nome, texto));
}

ValorPacote Valor(const ColunaPacote& coluna, std::string_view texto) {
  switch (coluna.Tipo) {
    case TipoColunaPacote::Inteiro:
    case TipoColunaPacote::Inteiro64: {
      long long v = 0;
      if (!plataforma::LerInteiro(texto, v)) ValorInvalido(coluna, texto);
      return static_cast<int64_t>(v);
    }
    case TipoColunaPacote::Real: {
      double v = 0;
      auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
      if (erro != std::errc() || fim != texto.data() + texto.size()) ValorInvalido(coluna, texto);
      return v;
    }
    case TipoColunaPacote::DataHora:
    case TipoColunaPacote::Data:
    case TipoColunaPacote::Hora: {
      const char* formato = coluna.Tipo == TipoColunaPacote::DataHora ? kFormatoDataHora
                            : coluna.Tipo == TipoColunaPacote::Data   ? kFormatoData
                                                                      : kFormatoHora;
      auto v = plataforma::LerDataHora(formato, texto);
      if (!v) ValorInvalido(coluna, texto);
      return *v;
    }
    case TipoColunaPacote::Texto:
    case TipoColunaPacote::Memo: return std::string(texto);
    case TipoColunaPacote::Booleano:
      if (plataforma::IgualAsciiSemCaixa(texto, "TRUE")) return true;
      if (plataforma::IgualAsciiSemCaixa(texto, "FALSE")) return false;
      ValorInvalido(coluna, texto);
  }
  return {};
}

}  // namespace

void TPacoteDados::AdicionarColuna(std::string nome, TipoColunaPacote tipo, int tamanho) {
  if (nome.empty()) throw EConvertError("Coluna sem nome no pacote de dados");
  for (const auto& c : colunas_)
    if (plataforma::IgualAsciiSemCaixa(c.Nome, nome))
      throw EConvertError(fmt::format("Coluna repetida no pacote de dados: {}", nome));
  if (!linhas_.empty()) throw EConvertError("Colunas do pacote de dados definidas depois das linhas");
  colunas_.push_back({std::move(nome), tipo, tipo == TipoColunaPacote::Texto ? tamanho : 0});
}

void TPacoteDados::AdicionarLinha(std::vector<ValorPacote> valores) {
  if (valores.size() != colunas_.size())
    throw EConvertError(fmt::format("Linha com {} valores para {} colunas", valores.size(), colunas_.size()));
  for (size_t i = 0; i < valores.size(); ++i)
    if (!Cabe(colunas_[i], valores[i]))
      throw EConvertError(fmt::format("Valor de outro tipo para a coluna {}", colunas_[i].Nome));
  linhas_.push_back(std::move(valores));
}

std::string TPacoteDados::ParaXML() const {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("standalone") = "yes";
  auto pacote = doc.append_child("DATAPACKET");
  pacote.append_attribute("Version") = "2.0";
  auto metadata = pacote.append_child("METADATA");
  auto fields = metadata.append_child("FIELDS");
  for (const auto& c : colunas_) {
    const TipoXML& t = DescritorTipo(c.Tipo);
    auto field = fields.append_child("FIELD");
    field.append_attribute("attrname") = c.Nome.c_str();
    field.append_attribute("fieldtype") = t.fieldtype;
    if (c.Tipo == TipoColunaPacote::Texto) field.append_attribute("WIDTH") = c.Tamanho;
    if (t.subtype != nullptr) field.append_attribute("SUBTYPE") = t.subtype;
  }
  metadata.append_child("PARAMS");
  auto rowdata = pacote.append_child("ROWDATA");
  for (const auto& linha : linhas_) {
    auto row = rowdata.append_child("ROW");
    for (size_t i = 0; i < colunas_.size(); ++i) {
      if (std::holds_alternative<std::monostate>(linha[i])) continue;
      row.append_attribute(colunas_[i].Nome.c_str()) = Texto(colunas_[i], linha[i]).c_str();
    }
  }
  std::ostringstream saida;
  doc.save(saida, "", pugi::format_raw, pugi::encoding_utf8);
  return saida.str();
}

TPacoteDados TPacoteDados::DeXML(std::string_view xml) {
  pugi::xml_document doc;
  auto lido =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
  if (!lido) throw EConvertError(fmt::format("Pacote de dados inválido: {}", lido.description()));
  auto pacote = doc.child("DATAPACKET");
  auto fields = pacote.child("METADATA").child("FIELDS");
  if (!pacote || !fields) throw EConvertError("Pacote de dados sem METADATA/FIELDS");

  TPacoteDados resultado;
  for (auto field : fields.children("FIELD")) {
    TipoColunaPacote tipo = TipoDeXML(field.attribute("fieldtype").as_string(), field.attribute("SUBTYPE").as_string());
    resultado.AdicionarColuna(field.attribute("attrname").as_string(), tipo, field.attribute("WIDTH").as_int());
  }
  for (auto row : pacote.child("ROWDATA").children("ROW")) {
    std::vector<ValorPacote> valores(resultado.colunas_.size());
    for (size_t i = 0; i < resultado.colunas_.size(); ++i) {
      auto atributo = row.attribute(resultado.colunas_[i].Nome.c_str());
      if (atributo) valores[i] = Valor(resultado.colunas_[i], atributo.value());
    }
    resultado.linhas_.push_back(std::move(valores));
  }
  return resultado;
}

void PreencherResultadoQuery(TResultadoQuery& resultado, std::string_view nomeQuery, const TPacoteDados& pacote) {
  resultado.NomeQuery = std::string(nomeQuery);
  resultado.XML = pacote.ParaXML();
}

}  // namespace DBDispositivos_Intf
