#pragma once
// The language of the user interface: [Login] IDIOMA of the settings file (empty: LANG, else
// the system's), GNU gettext catalogues below <program folder>/locale/<language>/LC_MESSAGES,
// one for the program's own texts ("CentralFrota") and one for the library texts
// ("CentralFrotaBibliotecas"). Qt asks the translator for every user text it shows; a text no
// catalogue holds stays as written (Portuguese).
#include <QTranslator>

#include <filesystem>
#include <memory>
#include <string>

namespace cliente {

inline constexpr const char* kDominioPrograma = "CentralFrota";
inline constexpr const char* kDominioBibliotecas = "CentralFrotaBibliotecas";

// Reads IDIOMA ("Nulo" when missing: written back empty) and answers the language to use:
// the value, or LANG when it is empty, cut at the first ".".
std::string LerIdioma(const std::filesystem::path& arquivoConfiguracao);

class TTradutorGettext : public QTranslator {
public:
  // Binds both domains below `pastaLocale` for `idioma`.
  TTradutorGettext(const std::filesystem::path& pastaLocale, const std::string& idioma);
  // Whether a catalogue of the language exists (without one nothing is translated).
  bool Carregado() const { return fCarregado; }
  bool isEmpty() const override { return !fCarregado; }
  QString translate(const char* contexto, const char* fonte, const char* desambiguacao = nullptr,
                    int n = -1) const override;

private:
  bool fCarregado = false;
};

// Installs the translator of the settings' language on the application; answers it (null when
// no catalogue of that language exists).
std::unique_ptr<TTradutorGettext> IniciarLocalizacao(const std::filesystem::path& arquivoConfiguracao,
                                                     const std::filesystem::path& pastaLocale);

// The language the interface shows: the settings' language when its catalogues are installed
// (the translator above loaded), else the one the program is written in, "pt_BR".
std::string IdiomaInterface(const std::filesystem::path& arquivoConfiguracao, bool catalogosCarregados);
// Qt's own texts (the file dialogs, the standard buttons, the context menus of the edits) in that
// language, from Qt's translations folder ("qtbase_<language>.qm", Debian's
// qt6-translations-l10n); installed on the application and answered (null when Qt has none for
// it: its texts then stay in English).
std::unique_ptr<QTranslator> IniciarTraducoesQt(const std::string& idioma);

// The zone of the client's local time, as the servers keep theirs: [Configuracoes] FusoHorario
// (an IANA name; absent: "America/Sao_Paulo"). The dates and hours the windows propose and the
// reports print are the operation's, never the clock of the machine the client runs on.
std::string FusoHorarioConfigurado(const std::filesystem::path& arquivoConfiguracao);
// Makes that zone the process's local zone and answers its name. Call it at start, before the
// application object and before any other thread runs (the zone lives in the environment).
// A name the installed tzdata does not know leaves the default in force; `aviso` then says why.
std::string AplicarFusoHorario(const std::filesystem::path& arquivoConfiguracao, std::string* aviso = nullptr);

}  // namespace cliente
