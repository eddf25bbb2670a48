/*
 * Picks the interface language and the local time zone from the settings file and puts both in
 * force for the process. LerIdioma feeds the gettext translator, which counts as loaded only when
 * a catalogue file is found, and IdiomaInterface turns that outcome into a language name. Qt holds
 * installed translators without owning them, so the caller must keep the returned pointers for as
 * long as texts are to be translated.
 */
#include "cliente/nucleo/uLocalizacao.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include <libintl.h>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "plataforma/base/fuso.h"
#include "plataforma/config/ini.h"

namespace cliente {

std::string LerIdioma(const std::filesystem::path& arquivoConfiguracao) {
  std::string idioma = "Nulo";
  try {
    plataforma::config::ArquivoIni ini(arquivoConfiguracao);
    idioma = ini.LerTexto("Login", "IDIOMA", "Nulo");
    if (idioma == "Nulo") {
      idioma.clear();
      ini.GravarTexto("Login", "IDIOMA", "");
      ini.Salvar();
    }
  } catch (const std::exception& e) {
    // An unreadable settings file yields the defaults; the interface follows the environment.
    std::fprintf(stderr, "CentralFrota: %s: %s\n", arquivoConfiguracao.c_str(), e.what());
    // A failed read leaves the "Nulo" marker here; clearing it lets LANG decide below.
    idioma.clear();
  }
  if (idioma.empty()) {
    const char* lang = std::getenv("LANG");
    idioma = lang ? lang : "";
  }
  // "pt_BR.UTF-8" becomes "pt_BR", the form the catalogue folders are named by. A value from the
  // file is cut the same way.
  if (const auto p = idioma.find('.'); p != std::string::npos) idioma.resize(p);
  return idioma;
}

TTradutorGettext::TTradutorGettext(const std::filesystem::path& pastaLocale, const std::string& idioma) {
  // "C.UTF-8" also ends here, since LerIdioma has already cut it to "C".
  if (idioma.empty() || idioma == "C" || idioma == "POSIX") return;
  for (const char* dominio : {kDominioPrograma, kDominioBibliotecas}) {
    const auto mo = pastaLocale / idioma / "LC_MESSAGES" / (std::string(dominio) + ".mo");
    std::error_code ec;
    // One catalogue of the two is enough. With the error code, an unreadable folder counts as
    // absent instead of throwing.
    if (std::filesystem::exists(mo, ec)) fCarregado = true;
    bindtextdomain(dominio, pastaLocale.c_str());
    // translate decodes with fromUtf8, so gettext must deliver UTF-8 whatever the catalogue's own
    // charset.
    bind_textdomain_codeset(dominio, "UTF-8");
  }
  if (!fCarregado) return;
  // gettext picks the catalogue by LANGUAGE, and only outside the plain "C" message locale;
  // numbers keep the C locale (machine texts always use ".").
  setenv("LANGUAGE", idioma.c_str(), 1);
  if (!std::setlocale(LC_MESSAGES, "C.UTF-8")) std::setlocale(LC_MESSAGES, "");
}

QString TTradutorGettext::translate(const char*, const char* fonte, const char*, int) const {
  // The empty text must stop here, because gettext answers it with the catalogue's header. A null
  // QString makes Qt show the source text.
  if (!fCarregado || !fonte || !*fonte) return {};
  for (const char* dominio : {kDominioPrograma, kDominioBibliotecas}) {
    const char* t = dgettext(dominio, fonte);
    // dgettext returns its argument when it finds nothing; the next domain is then tried.
    if (t != fonte && std::strcmp(t, fonte) != 0) return QString::fromUtf8(t);
  }
  return {};
}

std::unique_ptr<TTradutorGettext> IniciarLocalizacao(const std::filesystem::path& arquivoConfiguracao,
                                                     const std::filesystem::path& pastaLocale) {
  auto tradutor = std::make_unique<TTradutorGettext>(pastaLocale, LerIdioma(arquivoConfiguracao));
  if (!tradutor->Carregado()) return nullptr;
  QCoreApplication::installTranslator(tradutor.get());
  return tradutor;
}

std::string IdiomaInterface(const std::filesystem::path& arquivoConfiguracao, bool catalogosCarregados) {
  if (!catalogosCarregados) return "pt_BR";
  return LerIdioma(arquivoConfiguracao);
}

std::unique_ptr<QTranslator> IniciarTraducoesQt(const std::string& idioma) {
  auto t = std::make_unique<QTranslator>();
  const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!t->load(QLocale(QString::fromStdString(idioma)), "qtbase", "_", pasta)) return nullptr;
  QCoreApplication::installTranslator(t.get());
  return t;
}

std::string FusoHorarioConfigurado(const std::filesystem::path& arquivoConfiguracao) {
  const std::string padrao(plataforma::kFusoHorarioPadrao);
  if (!std::filesystem::exists(arquivoConfiguracao)) return padrao;
  plataforma::config::ArquivoIni ini(arquivoConfiguracao);
  const std::string nome = ini.LerTexto("Configuracoes", "FusoHorario", padrao);
  // A key present but empty counts as absent.
  return nome.empty() ? padrao : nome;
}

std::string AplicarFusoHorario(const std::filesystem::path& arquivoConfiguracao, std::string* aviso) {
  std::string nome = std::string(plataforma::kFusoHorarioPadrao);
  try {
    nome = FusoHorarioConfigurado(arquivoConfiguracao);
    plataforma::DefinirFusoHorario(nome);
  } catch (const std::exception& e) {
    if (aviso) *aviso = e.what();
    nome = std::string(plataforma::kFusoHorarioPadrao);
    // Outside the try: if even the default zone fails, the exception reaches the caller.
    plataforma::DefinirFusoHorario(nome);
  }
  return nome;
}

}  // namespace cliente
