#pragma once
// What the report windows' tests share: a PDF's text as poppler's pdftotext lays it out, and the
// print a window's button makes, written to a PDF instead of the preview.
#include <QPushButton>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/uRelatorio.h"

namespace teste_cli {

inline std::string TextoPdf(const std::filesystem::path& pdf) {
  std::string saida;
  if (FILE* p = ::popen(("pdftotext -layout '" + pdf.string() + "' -").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
    ::pclose(p);
  }
  return saida;
}

// The PDF's text; empty when the click printed nothing.
inline std::string ImprimirPdf(QPushButton& botao, const std::filesystem::path& pdf) {
  std::filesystem::remove(pdf);
  const auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget*) { cliente::GerarPDF(r, pdf); };
  botao.click();
  cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
  return std::filesystem::exists(pdf) ? TextoPdf(pdf) : std::string();
}

}  // namespace teste_cli
