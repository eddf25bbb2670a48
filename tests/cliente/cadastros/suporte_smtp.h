#pragma once
// Local SMTP servers for the mail tests (Debian's python3-aiosmtpd on 127.0.0.1, a free port
// each): "starttls" requires STARTTLS before any login, "tls" is implicit TLS, "plano" offers no
// STARTTLS at all. Each writes the messages it received and the logins it saw (inside TLS or in
// the clear) into its folder, and each attachment of a message as "anexo-<its file name>". The
// certificate is a throw-away one for 127.0.0.1 that only the test trusts.
//
//   teste_smtp::CriarCertificado(pasta);
//   teste_smtp::TServidorSmtp s;
//   ASSERT_TRUE(s.Iniciar(pasta, "starttls", "envio@teste.local", "Senha"));
//   ... s.Porta, s.Mensagens(), s.Logins(), s.Parar()
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"

namespace teste_smtp {

namespace fs = std::filesystem;

// Each message as one line: its recipients, then its subject and body as decoded text.
inline constexpr const char* kServidor = R"(
import os, ssl, sys, time, email, email.policy
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
porta, modo, cert, chave, saida, usuario, senha = sys.argv[1:8]
ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(cert, chave)
class Caixa:
    async def handle_DATA(self, server, session, envelope):
        m = email.message_from_bytes(envelope.original_content or envelope.content, policy=email.policy.default)
        if m.is_multipart():
            corpo = m.get_body(preferencelist=('plain', 'html'))
            texto = corpo.get_content().strip() if corpo else ''
            for a in m.iter_attachments():
                with open(os.path.join(saida, 'anexo-' + os.path.basename(a.get_filename() or 'sem_nome')), 'wb') as g:
                    g.write(a.get_content())
        else:
            texto = m.get_content().strip()
        with open(os.path.join(saida, 'mensagens'), 'a', encoding='utf-8') as f:
            f.write(','.join(envelope.rcpt_tos) + '|' + str(m['subject']) + '|' + texto + '\n')
        return '250 OK'
def autenticar(server, session, envelope, mechanism, data):
    open(os.path.join(saida, 'auth'), 'a').write('%s\n' % ('tls' if session.ssl else 'claro'))
    ok = isinstance(data, LoginPassword) and data.login.decode() == usuario and data.password.decode() == senha
    return AuthResult(success=ok, handled=False)
kw = dict(hostname='127.0.0.1', port=int(porta), authenticator=autenticar, auth_required=bool(usuario))
if modo == 'starttls':
    c = Controller(Caixa(), tls_context=ctx, require_starttls=True, auth_require_tls=True, **kw)
elif modo == 'tls':
    c = Controller(Caixa(), ssl_context=ctx, **kw)
else:
    c = Controller(Caixa(), auth_require_tls=False, **kw)
c.start()
open(os.path.join(saida, 'pronto'), 'w').close()
while True:
    time.sleep(1)
)";

inline std::string Ler(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct TServidorSmtp {
  pid_t Pid = -1;
  fs::path Saida;
  int Porta = 0;
  ~TServidorSmtp() { Parar(); }
  void Parar() {
    if (Pid <= 0) return;
    ::kill(Pid, SIGKILL);
    ::waitpid(Pid, nullptr, 0);
    Pid = -1;
  }
  // The server of `modo` with its script and the certificate in `pasta`; a login is asked for
  // when `usuario` is not empty.
  bool Iniciar(const fs::path& pasta, const std::string& modo, const std::string& usuario, const std::string& senha) {
    Saida = pasta / modo;
    fs::create_directories(Saida);
    Porta = teste::PortaLivre();
    const std::string porta = std::to_string(Porta), script = (pasta / "smtp.py").string(),
                      cert = (pasta / "cert.pem").string(), chave = (pasta / "chave.pem").string(),
                      saida = Saida.string();
    Pid = ::fork();
    if (Pid < 0) return false;
    if (Pid == 0) {
      ::execl("/usr/bin/python3", "python3", script.c_str(), porta.c_str(), modo.c_str(), cert.c_str(), chave.c_str(),
              saida.c_str(), usuario.c_str(), senha.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    using namespace std::chrono_literals;
    return teste::Esperar([&] { return fs::exists(Saida / "pronto"); }, 30s, 10ms);
  }
  std::string Mensagens() const { return Ler(Saida / "mensagens"); }
  std::string Logins() const { return Ler(Saida / "auth"); }
};

// The server's certificate for 127.0.0.1 (cert.pem, its own authority) and key (chave.pem), and
// the servers' script (smtp.py), in `pasta`.
inline bool CriarCertificado(const fs::path& pasta) {
  std::ofstream(pasta / "smtp.py") << kServidor;
  return std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                      "subjectAltName=IP:127.0.0.1 -keyout '" +
                      (pasta / "chave.pem").string() + "' -out '" + (pasta / "cert.pem").string() + "' 2>/dev/null")
                         .c_str()) == 0;
}

}  // namespace teste_smtp
