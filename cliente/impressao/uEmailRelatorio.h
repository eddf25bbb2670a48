#pragma once
// The preview's "E-mail": where the report goes as PDF. The program points the sender at the
// application server, which holds the company's mail settings and password; unset, the preview
// has no "E-mail".
#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace cliente {

// Sends the report as PDF (the address the user typed, the subject, the PDF's bytes); raises what
// the server answered.
std::function<void(const std::string& destinatario, const std::string& assunto, const std::string& pdf)>&
EnvioEmailRelatorio();
// The address asked of the user for "E-mail" ("" : cancelled); tests replace it.
std::function<QString(QWidget* pai)>& EscolhaDestinatarioEmail();

}  // namespace cliente
