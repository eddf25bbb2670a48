/*
 * Turns queued alarms into HTML mails and delivers them over SMTP from one worker thread. Callers
 * only append to the queue or raise the reload flag; Execute refreshes the recipient list when
 * due, takes the waiting alarms as a batch and hands them to Enviar. The list maps a key of
 * company, alarm event and plate to addresses, and a company to its SMTP settings. The worker
 * alone uses that list, so it has no lock, while scEmail guards the queue. Loading and sending
 * must build the key with the same GeraChave, or an alarm finds no recipients.
 */
#include "servidores/processos/alarmes/uEnviadorEmail.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

#include "plataforma/bd/banco.h"

namespace processos {

namespace {

std::string Minusculo(std::string s) {
  // The parameter is unsigned because tolower is undefined for negative values, which bytes above
  // 127 become where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Strips spaces and tabs only, so line breaks stay. For " a b " the first kept index is 1 and the
// last is 3, giving the three characters "a b"; a text of blanks gives an empty string.
std::string Aparado(const std::string& s) {
  const auto i = s.find_first_not_of(" \t");
  if (i == std::string::npos) return {};
  return s.substr(i, s.find_last_not_of(" \t") - i + 1);
}

// Packs three bytes into 24 bits and writes them as four 6-bit symbols, padding a short tail with
// "=": "M" gives "TQ==" and "Ma" gives "TWE=".
std::string Base64(const std::string& s) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r;
  size_t i = 0;
  for (; i + 2 < s.size(); i += 3) {
    // Without the casts, a UTF-8 byte above 127 could be sign-extended, and the shifted value
    // would index past the table.
    const unsigned v = (static_cast<unsigned char>(s[i]) << 16) | (static_cast<unsigned char>(s[i + 1]) << 8) |
                       static_cast<unsigned char>(s[i + 2]);
    r += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], t[v & 63]};
  }
  // Here i is the length rounded down to a multiple of three, so one or two bytes are left, or
  // none, in which case neither branch runs. An empty text stays empty.
  if (i + 1 == s.size()) {
    const unsigned v = static_cast<unsigned char>(s[i]) << 16;
    r += {t[v >> 18], t[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == s.size()) {
    const unsigned v = (static_cast<unsigned char>(s[i]) << 16) | (static_cast<unsigned char>(s[i + 1]) << 8);
    r += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], '='};
  }
  return r;
}

// An address usable in an SMTP envelope and header: no line breaks, no angle brackets.
bool EnderecoValido(const std::string& e) {
  return !e.empty() && e.find_first_of("\r\n<>,; ") == std::string::npos && e.find('@') != std::string::npos;
}

// "-1.5": the general number format with a point, whatever the locale.
std::string Coordenada(double microGraus) {
  char b[64];
  std::snprintf(b, sizeof b, "%.15g", microGraus / 1000000.0);
  std::string s = b;
  std::replace(s.begin(), s.end(), ',', '.');
  return s;
}

// Read position in the message being sent. It borrows the text, which must stay alive and
// unchanged until the transfer ends.
struct TLeitura {
  const std::string* Texto;
  size_t Pos = 0;
};

// curl calls this until it returns 0, which marks the end of the message. With a buffer of 65536
// bytes, a message of 70000 goes out as 65536, then 4464, then 0.
size_t Ler(char* destino, size_t tamanho, size_t n, void* dados) {
  auto* l = static_cast<TLeitura*>(dados);
  const size_t k = std::min(tamanho * n, l->Texto->size() - l->Pos);
  std::memcpy(destino, l->Texto->data() + l->Pos, k);
  l->Pos += k;
  return k;
}

}  // namespace

// Three digits is a minimum, not a cut: company 7, event 12 and plate ABC1234 give
// "007_012_ABC1234", while 1234 keeps its four digits. The plate goes in as it is, so a difference
// in case or blanks makes another key.
std::string GeraChave(int32_t codigoEmpresa, int32_t codigoAlarmeEvento, const std::string& placa) {
  return fmt::format("{:03d}_{:03d}_{}", codigoEmpresa, codigoAlarmeEvento, placa);
}

// Each input character is replaced once and the output is not scanned again, so the "&" of an
// inserted "&lt;" is not escaped a second time. Accented UTF-8 bytes pass through unchanged.
std::string EscaparHtml(const std::string& texto) {
  std::string r;
  r.reserve(texto.size());
  for (char c : texto) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      case '\'': r += "&#39;"; break;
      default: r += c;
    }
  }
  return r;
}

std::vector<std::string> MontarHTML(const TNovoAlarmeEmail& a, const std::string& urlMapa) {
  std::vector<std::string> l = {"<html>",
                                "<head>",
                                "</head>",
                                "<body>",
                                "<font face=\"Arial\" size =2>",
                                "<br>",
                                "<table border = 1 width =500>"};
  // Only the value is escaped. The label goes in raw, which holds as long as callers pass fixed
  // text, as those below do.
  auto linha = [&](const std::string& rotulo, const std::string& valor) {
    l.insert(l.end(), {"<tr>", "<td align = \"center\">", "<b>", "\t" + rotulo, "</b>", "</td>", "<td>",
                       EscaparHtml(valor), "</td>", "</tr>"});
  };
  linha("Operação:", a.Operacao);
  linha("Descrição do Alarme:", a.DescricaoAlarme);
  linha("DataHora:", plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", a.DataHora));
  l.insert(l.end(), {"<tr>", "<td bgcolor=\"#DDDDDD\" align=\"center\" colspan=2>", "<b>", "\tVeículo", "</b>", "</td>",
                     "</tr>"});
  linha("Placa:", a.Placa);
  linha("Identificador:", a.Identificador);
  // The finished address is escaped as a whole because it sits inside a quoted attribute: "&hl" is
  // written as "&amp;hl" and the mail reader turns it back.
  const std::string link =
      EscaparHtml(urlMapa + "?q=" + Coordenada(a.Lat) + "," + Coordenada(a.Lng) + "&hl=pt-BR&z=17");
  l.insert(l.end(), {"<tr>", "<td align=\"center\" colspan=2>", "<b>", "<a href=\"" + link + "\"> Local Alarme </a>",
                     "</b>", "</td>", "</tr>"});
  l.insert(l.end(), {"</table>", "</font>", "</body>", "</html>"});
  return l;
}

std::optional<TEmpresaSMTP> CriarSMTP(TNorvaleLogger& log, const std::string& servidor, int porta, bool autenticacao,
                                      const std::string& usuario, const std::string& senha, bool ssl,
                                      const std::string& metodoSsl, const std::string& remetente) {
  if (servidor.empty() || porta == 0) {
    log.Adicionar(
        fmt::format("Servidor de e-mail [{}] em branco ou porta[{}] não informada corretamente no cadastro de "
                    "empresa",
                    servidor, porta),
        true, {}, stError);
    return std::nullopt;
  }
  if (autenticacao && (usuario.empty() || senha.empty())) {
    log.Adicionar(
        fmt::format("Autenticação de e-mail exigida, mas usuário [{}] ou senha em branco no cadastro de empresa",
                    usuario),
        true, {}, stError);
    return std::nullopt;
  }
  TEmpresaSMTP s;
  s.Servidor = servidor;
  s.Porta = porta;
  s.Autenticacao = autenticacao;
  s.Usuario = usuario;
  s.Senha = senha;
  s.Remetente = remetente;
  // The registry's SSL methods all meant a connection encrypted from the start; STARTTLS is
  // asked for by name. Without SSL the upgrade is still required: mail never goes in clear.
  s.TlsImplicito = ssl && Minusculo(Aparado(metodoSsl)) != "starttls";
  return s;
}

TEnviadorEmail::TEnviadorEmail(TNorvaleLogger& log, TContextoProcessar contexto, THostEmail host)
    : fLog(&log), fContexto(std::move(contexto)), fHost(std::move(host)) {
  fLog->Adicionar("Criando Componente de tratamento de envio de e-mails");
  // Started last, when the log, context and host settings that Execute uses are already in place.
  fThread = std::jthread([this](std::stop_token t) { Execute(t); });
}

TEnviadorEmail::~TEnviadorEmail() {
  Finalizar();
  // Joined by hand rather than left to the member's destructor, so the closing log line comes
  // after the worker's last one. Finalizar may have been called before; asking again does nothing
  // more.
  if (fThread.joinable()) fThread.join();
  fLog->Adicionar("* * * * * DESTROY");
}

void TEnviadorEmail::InformarNovoAlarme(const TNovoAlarmeEmail& alarme) {
  {
    std::lock_guard g(scEmail);
    fListaNovosEventos.push_back(alarme);
  }
  // Notified after the lock is released, so the woken worker does not block on the mutex at once.
  fEvento.notify_one();
}

// Raises the flag without waking the thread: an idle worker sees it at the next alarm or when its
// 60-second wait ends.
void TEnviadorEmail::AtualizarListaEmail() { fAtualizarLista.store(true); }

void TEnviadorEmail::Finalizar() {
  fThread.request_stop();
  // A plain condition variable knows nothing of stop tokens, so the sleeping worker has to be
  // woken to see the request.
  fEvento.notify_all();
}

void TEnviadorEmail::Execute(std::stop_token parada) {
  // The clock's zero point lies in the past, so the first reload is due at once. Together with the
  // skipped first wait, this loads the list at start, before any alarm arrives.
  auto proxima = std::chrono::steady_clock::time_point{};
  bool primeira = true;
  while (!parada.stop_requested()) {
    std::deque<TNovoAlarmeEmail> trabalho;
    {
      std::unique_lock g(scEmail);
      if (!primeira)
        fEvento.wait_for(g, std::chrono::seconds(60), [&] {
          return parada.stop_requested() || !fListaNovosEventos.empty() || fAtualizarLista.load();
        });
      primeira = false;
    }
    if (parada.stop_requested()) break;
    try {
      if (fAtualizarLista.load() || std::chrono::steady_clock::now() >= proxima) {
        // A failed rebuild keeps the previous list: the recipients it had still get their mail.
        try {
          auto nova = MontarListaEmail();
          fEmail = std::move(nova);
          fRecargas.fetch_add(1);
          fAtualizarLista.store(false);
          proxima = std::chrono::steady_clock::now() + fHost.IntervaloRecarga;
        } catch (const std::exception& e) {
          fLog->AdicionarErroCritico(&e, "Montar Lista email");
        }
      }
      {
        std::lock_guard g(scEmail);
        // Swapping empties the queue in one short step. The SMTP exchanges then run without the
        // lock, so a slow server does not hold up InformarNovoAlarme.
        trabalho.swap(fListaNovosEventos);
      }
      // Null only until a first rebuild has succeeded, since a later failure leaves the older list
      // in place.
      if (!fEmail) {
        if (!trabalho.empty()) fLog->Adicionar("Classe que envia email não foi criada", true, {}, stError);
        fAtualizarLista.store(true);
      } else {
        for (const auto& a : trabalho) {
          // Checked between mails, so a shutdown waits for the mail in progress at most, not for
          // the rest of the batch.
          if (parada.stop_requested()) break;
          Enviar(*fEmail, a);
        }
      }
    } catch (const std::exception& e) {
      // An exception leaving the thread function would end the whole process, so it is logged here
      // and the loop goes on.
      fLog->AdicionarErroCritico(&e, "TEnviadorEmail.Execute");
    }
  }
  // Set as the last act, so Encerrado() turns true only once the worker has finished with the list
  // and the queue.
  fEncerrado.store(true);
}

// Builds a fresh list in one transaction and leaves fEmail alone; Execute swaps it in when
// complete. Servers are read before recipients because a recipient row is kept only if its company
// has usable SMTP settings. passo holds the step reached, so the error log can name it.
std::unique_ptr<TEnviadorEmail::TLista> TEnviadorEmail::MontarListaEmail() {
  std::string passo = "Criar Conexão";
  auto lista = std::make_unique<TLista>();
  try {
    plataforma::bd::TBancoDados banco(ParametrosConexaoProcessos(fContexto.Banco));
    auto conexao = CriarConexao("Email", banco, fContexto.Banco.TimeOutTransacaoSeg);
    conexao->Iniciar();
    passo = "Criar Configuracao";
    {
      // Every company's own server: each recipient row is sent through its company's.
      plataforma::bd::TComando q(conexao->Transacao(),
                                 "SELECT CODIGO AS CODIGOEMPRESA, SERVIDOR_EMAIL, PORTA_EMAIL, AUTENTICACAO_EMAIL, "
                                 "USUARIO_EMAIL, SENHA_EMAIL, EMAIL AS EMAIL_EMPRESA, SSL, METODO_SSL FROM EMPRESAS "
                                 "WHERE APAGADO = 'F' AND ATIVA = 'T' AND SERVIDOR_EMAIL IS NOT NULL AND "
                                 "TRIM(SERVIDOR_EMAIL) <> ''");
      q.Executar();
      while (q.Proximo()) {
        auto s = CriarSMTP(*fLog, Minusculo(Aparado(q.Campo("SERVIDOR_EMAIL").AsString())),
                           q.Campo("PORTA_EMAIL").AsInteger(), q.Campo("AUTENTICACAO_EMAIL").AsString() == "T",
                           Minusculo(q.Campo("USUARIO_EMAIL").AsString()), q.Campo("SENHA_EMAIL").AsString(),
                           q.Campo("SSL").AsString() == "T", q.Campo("METODO_SSL").AsString(),
                           Minusculo(Aparado(q.Campo("EMAIL_EMPRESA").AsString())));
        // A company whose settings CriarSMTP refused gets no entry, and its recipient rows are
        // then skipped below.
        if (s) lista->Servidores[q.Campo("CODIGOEMPRESA").AsInteger()] = std::move(*s);
      }
    }
    passo = "Abrir DataSet";
    // The grouping yields one row per company, alarm event and plate, exactly the parts of the
    // key. LIST joins the distinct addresses with ";", so a user who reaches the same vehicle
    // through two control groups is listed once.
    plataforma::bd::TComando q(
        conexao->Transacao(),
        "SELECT U.CODIGOEMPRESA, AU.CODIGOALARMEEVENTOS, V.PLACA, LIST(DISTINCT LOWER(TRIM(U.EMAIL)), ';') AS "
        "EMAIL_USUARIOS FROM CONSULTA_USUARIOS U "
        "JOIN EMPRESAS E ON E.CODIGO = U.CODIGOEMPRESA AND E.ATIVA = 'T' AND E.APAGADO = 'F' "
        "JOIN ALARMES_USUARIOS AU ON AU.CODIGOUSUARIO = U.CODIGO AND COALESCE(AU.ALARME, 0) <> 0 "
        "JOIN ALARMES_EVENTOS AE ON AE.CODIGO = AU.CODIGOALARMEEVENTOS AND (AE.ALARME > 0 OR AE.ALARME_RELATORIO = 'H' "
        "OR AE.ATIVAR_TELEMETRIA = 'T' OR AE.ATIVAR_STATUS = 'T') "
        "JOIN GRUPOSCONTROLE_VEICULOS GV ON GV.CODIGOALARMES = AE.CODIGOALARME "
        "JOIN USUARIOS_GRUPOSCONTROLE UG ON UG.CODIGOUSUARIO = U.CODIGO AND UG.CODIGOGRUPOCONTROLE = "
        "GV.CODIGOGRUPOCONTROLE "
        "JOIN VEICULOS V ON V.CODIGO = GV.CODIGOVEICULO "
        "WHERE U.APAGADO = 'F' AND U.EMAIL IS NOT NULL AND TRIM(U.EMAIL) <> '' GROUP BY 1, 2, 3 ORDER BY 2");
    q.Executar();
    while (q.Proximo()) {
      const int32_t empresa = q.Campo("CODIGOEMPRESA").AsInteger();
      const auto s = lista->Servidores.find(empresa);
      if (s == lista->Servidores.end()) continue;
      const std::string chave =
          GeraChave(empresa, q.Campo("CODIGOALARMEEVENTOS").AsInteger(), q.Campo("PLACA").AsString());
      lista->Destinatarios[chave] = {q.Campo("EMAIL_USUARIOS").AsString(), empresa};
      fLog->Adicionar(fmt::format("CRIAR = {} - Dest[{}] Rem[{}] - Srv[{}] by [{}]", chave,
                                  lista->Destinatarios[chave].Destinatarios, s->second.Remetente, s->second.Servidor,
                                  s->second.Usuario));
    }
    conexao->Commit();
    fLog->Adicionar(fmt::format("Lista Destinatários montada: {:02d}", lista->Destinatarios.size()));
    return lista;
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "TEmail.Create: " + passo);
    // Passed on so that Execute skips the replacement of fEmail; returning an empty list instead
    // would silently stop all mail.
    throw;
  }
}

// Sends one message to all recipients of the alarm's key. A missing key means nobody is registered
// for that alarm and vehicle, so it returns without logging. A failed delivery is counted and
// logged, and the alarm is not queued again.
void TEnviadorEmail::Enviar(const TLista& lista, const TNovoAlarmeEmail& a) {
  const std::string chave = GeraChave(a.CodigoEmpresa, a.CodigoAlarmeEvento, a.Placa);
  const auto d = lista.Destinatarios.find(chave);
  if (d == lista.Destinatarios.end()) return;
  const auto s = lista.Servidores.find(d->second.CodigoEmpresa);
  if (s == lista.Servidores.end()) return;
  const TEmpresaSMTP& smtp = s->second;
  fLog->Adicionar(fmt::format("ENVIAR = {} - Dest[{}] Rem[{}] - Srv[{}] by [{}]", chave, d->second.Destinatarios,
                              smtp.Remetente, smtp.Servidor, smtp.Usuario));
  std::vector<std::string> para;
  {
    std::string resto = d->second.Destinatarios;
    size_t p = 0;
    // The bound includes the end of the text: for "x;" the second pass starts at 2, takes an empty
    // piece and leaves by the break. Empty pieces, as in "x;;y", are rejected by EnderecoValido.
    while (p <= resto.size()) {
      const size_t q = resto.find(';', p);
      const std::string e = Aparado(resto.substr(p, q == std::string::npos ? std::string::npos : q - p));
      if (EnderecoValido(e)) para.push_back(e);
      if (q == std::string::npos) break;
      p = q + 1;
    }
  }
  // A bad recipient drops only itself, but a bad sender stops the mail, since it goes into both
  // the From header and the envelope.
  if (para.empty() || !EnderecoValido(smtp.Remetente)) return;
  std::string mensagem = "From: <" + smtp.Remetente + ">\r\nTo: ";
  for (size_t i = 0; i < para.size(); ++i) mensagem += (i ? ", <" : "<") + para[i] + ">";
  // A header may not carry raw accented text, so the subject travels as a Base64 encoded word,
  // which also keeps a line break in the description from starting a new header. The empty line at
  // the end separates headers from body.
  mensagem += "\r\nSubject: =?UTF-8?B?" + Base64("Grupo Tervia - ***ALARME*** - " + a.DescricaoAlarme) +
              "?=\r\nMIME-Version: 1.0\r\nContent-Type: text/html; charset=UTF-8\r\nX-Priority: 1\r\n"
              "Importance: High\r\n\r\n";
  for (const auto& l : MontarHTML(a, fHost.UrlMapa)) mensagem += l + "\r\n";

  CURL* c = curl_easy_init();
  if (!c) {
    fFalhas.fetch_add(1);
    fLog->Adicionar(fmt::format("[{}] Não foi possível conectar no servidor de e-mail", chave));
    return;
  }
  curl_slist* rcpt = nullptr;
  // curl copies each string into the list, so the temporary may go. The list itself is not copied
  // by the handle and is freed only after the transfer.
  for (const auto& e : para) rcpt = curl_slist_append(rcpt, ("<" + e + ">").c_str());
  const std::string url = fmt::format("{}://{}:{}", smtp.TlsImplicito ? "smtps" : "smtp", smtp.Servidor, smtp.Porta);
  const std::string de = "<" + smtp.Remetente + ">";
  TLeitura leitura{&mensagem};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // Makes curl fail when the server does not offer the upgrade, rather than continue unencrypted.
  if (!smtp.TlsImplicito) curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  // Sets the lowest version accepted, not the only one.
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!fHost.ArquivoCA.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, fHost.ArquivoCA.c_str());
  if (smtp.Autenticacao) {
    curl_easy_setopt(c, CURLOPT_USERNAME, smtp.Usuario.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, smtp.Senha.c_str());
  }
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, &Ler);
  // curl keeps just this pointer, so leitura and mensagem must outlive curl_easy_perform. String
  // options such as the address and password are copied.
  curl_easy_setopt(c, CURLOPT_READDATA, &leitura);
  // For SMTP this selects sending a mail, with the text drawn from Ler.
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Bounds the whole exchange, so one silent server delays the other mails by this long at most.
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(fHost.TempoLimite.count()));
  const CURLcode r = curl_easy_perform(c);
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(c);
  // By default curl gives up if the server refuses any recipient, so success means it accepted the
  // message for all of them.
  if (r == CURLE_OK) {
    fEnviados.fetch_add(1);
    fLog->Adicionar(
        fmt::format("[{}] Email '{}' enviado com sucesso para {} ", chave, a.DescricaoAlarme, d->second.Destinatarios));
  } else {
    // curl's text names the step that failed (connection, TLS, authentication); it never holds
    // the password.
    fFalhas.fetch_add(1);
    fLog->Adicionar(
        fmt::format("[{}] Não foi possível conectar no servidor de e-mail ({})", chave, curl_easy_strerror(r)), true,
        {}, stError);
  }
}

}  // namespace processos
