/*
 * Takes macro downloads queued by other threads and stores them from the worker's cycle. Processar
 * swaps the queue out under SecaoCritica and hands each download to ProcessarBaixa, which finds
 * the unit and its macro set, marks macros already stored, applies the packet sequence rule and
 * then either stores, discards as a copy, or asks the unit again. ArmazenarMacros commits macro by
 * macro, and only then lets news and events leave. The vehicle record's IDPacote and
 * DataHoraBaixaHistorico carry the sequence state from one download to the next. Each of the other
 * queues has its own mutex and is emptied by the worker.
 */
#include "servidores/dbdispositivos/uProcessarMacrosInserirBaixa.h"

#include <cmath>

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"
#include "plataforma/bd/reconexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uNotificacoes.h"
#include "servidores/dbdispositivos/uProcessadores.h"

namespace dbd {

using DBDispositivos_Intf::TBaixaMacros;
using DBDispositivos_Intf::TVeiculoBaixaHistorico;
using plataforma::bd::TComando;

namespace {

// Strips only spaces and tabs, so a line break at either end stays; a text of blanks alone gives
// an empty string.
std::string Aparado(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return std::string(s.substr(a, b - a));
}

// Touches only the ASCII letters a to z, whatever the locale; the bytes of accented UTF-8
// characters pass through unchanged.
std::string Maiusculas(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A decimal text ("12", "12.5", "12,5") as an integer, cut toward zero; raises for anything else.
int32_t InteiroDeDecimal(const std::string& texto, const char* nome) {
  std::string t = Aparado(texto);
  // With the default C locale std::stod stops at a comma, so "12,5" has to become "12.5" first. A
  // text with both marks is refused: "1.234,5" turns into "1.234.5", of which only five of the
  // seven characters are read.
  for (char& c : t)
    if (c == ',') c = '.';
  size_t fim = 0;
  double d = 0;
  // std::stod throws both for text without a number and for one out of double's range. Setting fim
  // to 0 sends these cases to the single check below, where a non-empty text can't have length 0.
  try {
    d = std::stod(t, &fim);
  } catch (const std::exception&) {
    fim = 0;
  }
  // Comparing fim with the length refuses trailing text: "12x" is read up to 2 of 3. std::stod
  // accepts "inf" and "nan", hence isfinite, and the range test comes before the cast because
  // converting a double that doesn't fit in int32_t is undefined behaviour.
  if (t.empty() || fim != t.size() || !std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0)
    throw EConvertError(fmt::format("{} '{}' não é um número decimal", nome, texto));
  // Truncation drops the fraction on both sides of zero: "12,9" gives 12 and "-12,9" gives -12.
  return static_cast<int32_t>(std::trunc(d));
}

// Whole seconds: the stored times and the macros' times are compared without milliseconds.
TDateTime SemMilissegundos(TDateTime t) { return std::floor(t * 86400.0 + 1e-6) / 86400.0; }

const char* TF(bool b) { return b ? "True" : "False"; }

}  // namespace

TProcessarMacrosInserirBaixa::TProcessarMacrosInserirBaixa(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessarMacros("TProcessarMacrosInserirBaixa", std::move(contexto), tempoEspera) {
  // The callback below captures this, which holds because campos_ is owned by this object. It only
  // gathers news in avisosMacro_; ArmazenarMacros decides when they are written and sent.
  campos_ = std::make_unique<TArmazenarCamposMacro>(LogProcessador(), LogPrincipal());
  // Sector news are gathered with the macro and written beside it; they leave after its commit.
  campos_->InformarSetor = [this](int32_t, int32_t, int32_t status, int32_t, int32_t, TDateTime, TDateTime,
                                  const std::string&, const std::string& controle, const std::string& identificador,
                                  const std::string& descricao, const std::string& tipo) {
    if (!Registro().CMD()) return;  // nothing would send them
    TAvisoSetor a;
    a.Status = status;
    a.Controle = controle;
    a.Setor = descricao;
    a.Tipo = tipo;
    a.Identificador = identificador;
    avisosMacro_.push_back(std::move(a));
  };
}

// The worker runs this class's Processar and uses its members, so it has to be ended here; by the
// time the base destructor runs, those members are already destroyed.
TProcessarMacrosInserirBaixa::~TProcessarMacrosInserirBaixa() {
  SoltarAvisosSetor();
  EncerrarThread();
}

void TProcessarMacrosInserirBaixa::InicializarVariaveisBD() {
  TProcessarMacros::InicializarVariaveisBD();
  // An unreadable configuration doesn't stop the start-up: the option falls back to false, the
  // same value used when the key is absent, and macros not later than the last stored one are then
  // skipped.
  try {
    plataforma::config::ArquivoIni ini(plataforma::config::PastaPrograma() / "GravadorDispositivos.dat");
    ProcessaMacrosDataAnterior = ini.LerBooleano("Configuracoes", "ProcessaMacrosDataAnterior", false);
  } catch (const std::exception&) {
    ProcessaMacrosDataAnterior = false;
  }
}

void TProcessarMacrosInserirBaixa::Log(const std::string& texto, TLogLevel nivel) {
  LogProcessador().Adicionar(texto, false, {}, nivel);
}

void TProcessarMacrosInserirBaixa::AdicionarBaixaMacros(const DBDispositivos_Intf::ListaFuncoes& macros,
                                                        const std::string& numeroSerie, bool tipoBaixa,
                                                        const std::string& tecnologia,
                                                        const std::string& identificadorDispositivo,
                                                        std::shared_ptr<void> conclusao) {
  {
    // SecaoCritica guards baixas_ against the swap in Processar. The inner block ends the lock
    // before Acordar, so the woken worker doesn't have to wait for this thread to let go of it.
    std::lock_guard g(SecaoCritica);
    // A failure while building the entry is registered and goes no further: the caller gets no
    // exception, and the download isn't queued.
    try {
      TBaixa b;
      b.Baixa = std::make_unique<TBaixaMacros>();
      b.Baixa->GetMacros().Assign(macros);
      b.Baixa->NumeroSerie = numeroSerie;
      b.Baixa->TipoBaixa = tipoBaixa;
      b.Baixa->Tecnologia = tecnologia;
      b.Baixa->IdentificadorDispositivo = identificadorDispositivo;
      b.Conclusao = std::move(conclusao);
      baixas_.push_back(std::move(b));
    } catch (const std::exception& e) {
      RegistrarErro("AdicionarBaixaMacros", e);
    }
  }
  Acordar();
}

void TProcessarMacrosInserirBaixa::AdicionarComandoMacros(const std::string& numeroSerie,
                                                          const std::string& identificadorDispositivo,
                                                          const std::string& identificadorTecnologia,
                                                          const std::string& descricao,
                                                          const std::string& tunelOrigem) {
  // pedidos_ has its own mutex, so queuing a command doesn't wait for a thread that is adding or
  // taking downloads.
  std::lock_guard g(mPedidos_);
  pedidos_.push_back({numeroSerie, identificadorDispositivo, identificadorTecnologia, descricao, tunelOrigem});
}

// Entries are appended without looking for an earlier one of the same serial. ProcessarBaixa
// applies them in order, so the last version reported wins.
void TProcessarMacrosInserirBaixa::AdicionarFirmwareTeclado(const std::string& numeroSerie, const std::string& versao) {
  std::lock_guard g(mFirmware_);
  firmwares_.emplace_back(numeroSerie, versao);
}

// Setting an empty function brings back the data module's answer. AceitarPacote calls the function
// with mReplicado_ held, so the function must not call DefinirReplicado itself: the mutex isn't
// recursive and the thread would block on itself.
void TProcessarMacrosInserirBaixa::DefinirReplicado(std::function<bool(const std::string&)> f) {
  std::lock_guard g(mReplicado_);
  replicado_ = std::move(f);
}

// Reads the vehicle record, not the database, so after a refused download it gives 800 while the
// table may still hold the last stored packet.
int32_t TProcessarMacrosInserirBaixa::IDPacote(const std::string& numeroSerie) const {
  const auto v = BuscarVeiculo(numeroSerie);
  return v ? v->IDPacote : -1;
}

std::vector<TProcessarMacros::PVeiculo> TProcessarMacrosInserirBaixa::CarregarVeiculos() {
  // Names the step in progress, so that the handler below can log where the loading failed.
  std::string etapa = "Limpar";
  std::vector<PVeiculo> r;
  try {
    etapa = "Abrir";
    AbrirTransacao();
    // The inner joins decide which units this processor knows: a device without a
    // DISPOSITIVOS_INFO_MACROS row, or a vehicle without an active macro group, isn't loaded, and
    // its downloads end as "Veículo não encontrado". A vehicle without a stored CRC gets -1.
    TComando q(
        Transacao(),
        "SELECT D.NUMERO_SERIE, VD.CODIGOVEICULO, VD.CODIGODISPOSITIVO, DIM.DATAHORA_ULTIMO_PACOTE_TR AS MAIOR_DATA, "
        "D.VERSAO_FW_KEY, DIM.ULTIMO_PACOTE_MACRO, V.IDENTIFICADOR AS IDENTIFICADOR_VEICULO, (SELECT FIRST 1 "
        "DK.NUMERO_SERIE FROM VEICULOS_DISPOSITIVOS VK JOIN DISPOSITIVOS DK ON DK.CODIGO = VK.CODIGODISPOSITIVO AND "
        "DK.APAGADO = 'F' JOIN TIPOS_DISPOSITIVOS TK ON TK.CODIGO = DK.CODIGOTIPODISPOSITIVO AND TK.IDENTIFICADOR = "
        "'10' WHERE VK.CODIGOAVLS = D.CODIGO AND VK.REMOVIDO = 'F' ORDER BY VK.CODIGO) AS NUMEROSERIE_KEYB, "
        "COALESCE((SELECT FIRST 1 C.CRC FROM VEICULOS_CG_CRC C WHERE C.CODIGO_VEICULO = V.CODIGO AND "
        "C.DISPOSITIVO_IDENTIFICADOR = '10'), -1) AS CRC, V.CODIGO_GRUPO_CG FROM VEICULOS_DISPOSITIVOS VD JOIN "
        "VEICULOS V ON V.CODIGO = VD.CODIGOVEICULO AND V.APAGADO = 'F' JOIN DISPOSITIVOS D ON D.CODIGO = "
        "VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' JOIN DISPOSITIVOS_INFO_MACROS DIM ON DIM.CODIGODISPOSITIVO = "
        "D.CODIGO JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.RASTREADOR = 'T' JOIN "
        "TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA JOIN CG_GERAL CG ON CG.CODIGO = V.CODIGO_GRUPO_CG AND "
        "CG.APAGADO = 'F' WHERE VD.REMOVIDO = 'F' AND EXISTS (SELECT 1 FROM TIPOS_DISPOSITIVOS_CG TC WHERE "
        "TC.CODIGOTIPO_DISPOSITIVO = TD.CODIGO AND TC.IDENTIFICAO = '$51') ORDER BY D.NUMERO_SERIE, VD.CODIGO");
    etapa = "Ler";
    q.Executar();
    while (q.Proximo()) {
      auto v = std::make_shared<TVeiculoBaixaHistorico>();
      auto texto = [&](unsigned i) { return q.Campo(i).IsNull() ? std::string() : q.Campo(i).AsString(); };
      v->NumeroSerie = texto(0);
      v->CodigoVeiculo = q.Campo(1u).AsInteger();
      v->CodigoDispositivo = q.Campo(2u).AsInteger();
      // A unit with no stored date gets 0, the start of the TDateTime scale, so its first macros
      // with a present-day date count as later and are stored.
      v->DataHoraBaixaHistorico = q.Campo(3u).IsNull() ? 0 : q.Campo(3u).AsDateTime();
      v->Versao_FW_KEY = texto(4);
      // A null count becomes 0, which AceitarPacote reads as "nothing stored yet": for keypads
      // above version 33, whatever non-zero packet comes first is then accepted.
      v->IDPacote = q.Campo(5u).IsNull() ? 0 : q.Campo(5u).AsInteger();
      v->Identificador_Veiculo = texto(6);
      v->NumeroSerieKEYB = texto(7);
      v->CgVeiculoCrc = q.Campo(8u).AsInteger();
      v->CodigoGrupoCgVeiculo = q.Campo(9u).IsNull() ? 0 : q.Campo(9u).AsInteger();
      r.push_back(std::move(v));
    }
    etapa = "Commit";
    Transacao().Commit();
  } catch (const std::exception& e) {
    LogPrincipal().AdicionarErroCritico(&e, NomeClasse() + "." + etapa, false);
    // The transaction may have failed to open or be finished already, so it is rolled back only
    // while active. The exception is then rethrown, so the caller doesn't take a partial list for
    // the whole one.
    if (Transacao().Ativa()) ReverterTransacao(&Transacao());
    Log(fmt::format("TProcessarMacrosInserirBaixa.CarregarVeiculos [{}]: {}", etapa, e.what()), stError);
    throw;
  }
  return r;
}

void TProcessarMacrosInserirBaixa::EnviarComando(const TVeiculoBaixaHistorico& v, const std::string& tipo,
                                                 const std::string& descricao, const std::string& tecnologia,
                                                 const std::string& dispositivo, bool firmware) {
  // Without a command sender the request is dropped silently; callers get no result to tell them
  // so.
  auto w = Registro().EnvioComandos();
  if (!w) return;
  DBDispositivos_Intf::TEnvioComandos p;
  p.TipoComando = tipo;
  p.Descricao = descricao;
  p.IdentificadorTecnologia = tecnologia;
  p.IdentificadorDispositivo = dispositivo;
  // The versions go only with commands that ask for them: the "OBM" request passes true, the "MC1"
  // repeat request passes false.
  if (firmware) {
    p.VersaoFW = v.VersaoFW;
    p.VersaoHW = v.VersaoHW;
    p.VersaoFW_Key = v.Versao_FW_KEY;
  }
  p.NumeroSerie = v.NumeroSerie;
  p.Ultima_DataHora = v.DataHoraBaixaHistorico;
  p.UltimoSerial = 0;
  p.TunelOrigem = "00";
  p.CodigoDispositivo = v.CodigoDispositivo;
  p.CodigoVeiculo = v.CodigoVeiculo;
  p.CodigoTipoDispositivo = v.CodigoTipoDispositivo;
  p.CodigoGrupoCRC = v.CodigoGrupoCgVeiculo;
  p.CRC = v.CgVeiculoCrc;
  w->AdicionarComando(p);
}

void TProcessarMacrosInserirBaixa::ProcessarComandosPendentes() {
  // The requests are swapped out under the lock and handled after it, so threads adding new ones
  // don't wait for the vehicle search or the sending.
  std::vector<TPedido> local;
  {
    std::lock_guard g(mPedidos_);
    local.swap(pedidos_);
  }
  for (const auto& p : local) {
    const auto v = BuscarVeiculo(p.NumeroSerie);
    // A request for an unknown serial is logged and discarded, not put back for a later cycle.
    if (!v) {
      Log(fmt::format("[{}] Comando não foi inserido pois veículo não foi identificado", p.NumeroSerie), stWarning);
      continue;
    }
    EnviarComando(*v, "OBM", p.Descricao, p.IdentificadorTecnologia, p.IdentificadorDispositivo, true);
  }
}

// Decides whether a download follows the last one stored. It reads the first macro's packet
// without checking it, so the caller must have refused an empty list or a null first entry, as
// ProcessarBaixa does. Two counts come in: v.IDPacote, held in memory, and ultimoBanco, read from
// the table for this download.
bool TProcessarMacrosInserirBaixa::AceitarPacote(const TBaixaMacros& b, TVeiculoBaixaHistorico& v,
                                                 int32_t ultimoBanco) {
  const int32_t p = b.GetMacros()[0]->Pacote_Inf, i = v.IDPacote;
  bool replicado = false;
  {
    std::lock_guard g(mReplicado_);
    if (replicado_)
      replicado = replicado_(v.NumeroSerie);
    else if (auto* dm = dmPrincipal())
      replicado = dm->VerificarReplicado(v.NumeroSerie);
  }
  // Replicated serials and forced downloads are accepted before the keypad version is read, so a
  // missing or malformed version doesn't matter to them.
  if (replicado || b.TipoBaixa) return true;
  const std::string fw = Maiusculas(v.Versao_FW_KEY);
  // The version is the fifth and sixth characters: "ABCD34" gives "34". A shorter text gives an
  // empty string and raises below, which ends the cycle through Processar's handler.
  const std::string digitos = fw.size() >= 6 ? fw.substr(4, 2) : std::string();
  if (digitos.size() != 2 || !std::isdigit(static_cast<unsigned char>(digitos[0])) ||
      !std::isdigit(static_cast<unsigned char>(digitos[1])))
    throw EConvertError(fmt::format("'{}' is not a valid integer value (versão do teclado {})", digitos, fw));
  const int versao = std::stoi(digitos);
  // Up to version 33 only an exact repeat of the table's count is refused: with 7 stored, 7 is
  // refused and 9 is accepted. The in-memory count plays no part here, so the 800 mark doesn't
  // hold these keypads back.
  if (versao <= 33) return ultimoBanco != p;
  // Tested ahead of the zero rules below, so packet 0 against a count of 0 is refused as a repeat.
  const bool repetido = p == i;
  Log(fmt::format("F35 - serie : {} Pacote repetido: {}", v.NumeroSerie, TF(repetido)));
  if (repetido) return false;
  // With a count of 41, packet 42 follows and 0 restarts, while 43 is refused. After 255 the
  // sequence goes on at 1, which a plain difference would miss (1 - 255 = -254). With the count at
  // 800, no packet up to 255 is the next one, so only packet 0 passes.
  const bool volta = i == 255 && p == 1, seguinte = p - i == 1, zeroBanco = i == 0, zeroPacote = p == 0;
  Log(fmt::format(" serie : {} 255->1: {} Seguinte: {} Zerado: {} Pacote zero: {}", v.NumeroSerie, TF(volta),
                  TF(seguinte), TF(zeroBanco), TF(zeroPacote)));
  return volta || seguinte || zeroBanco || zeroPacote;
}

// Runs inside the caller's transaction and doesn't commit: the zero becomes lasting with the
// commit in ArmazenarMacros.
void TProcessarMacrosInserirBaixa::ZerarIdPacoteMacro(const std::string& numeroSerie) {
  Log(fmt::format("ZerarIdPacoteMacro [{}]", numeroSerie));
  AbrirTransacao();
  const auto v = BuscarVeiculo(numeroSerie);
  if (!v) {
    Log(fmt::format("Veiculo não encontrado: {}", numeroSerie), stWarning);
    return;
  }
  TComando q(Transacao(), "UPDATE DISPOSITIVOS_INFO_MACROS SET ULTIMO_PACOTE_MACRO = 0 WHERE CODIGODISPOSITIVO = :D");
  q.SetInteger("D", v->CodigoDispositivo);
  q.Executar();
  // Changed only after the UPDATE has run, so a failing statement leaves the in-memory count as it
  // was.
  v->IDPacote = 0;
}

void TProcessarMacrosInserirBaixa::ArmazenarMacros(const TBaixaMacros& b, TVeiculoBaixaHistorico& v,
                                                   int32_t codigoMacro,
                                                   TipoGeoReferenciamento_Intf::ListaNotificacaoColetor& eventos,
                                                   const std::vector<bool>& jaGravadas) {
  const auto& macros = b.GetMacros();
  for (int32_t k = 0; k < macros.GetCount(); ++k) {
    const auto* macro = macros[k];
    if (!macro) continue;
    // The index is checked against the size first, so a list shorter than the download simply
    // means that the remaining macros aren't marked.
    if (static_cast<size_t>(k) < jaGravadas.size() && jaGravadas[static_cast<size_t>(k)]) {
      Log(fmt::format("ProcessarMacro {} de {} já gravada", k + 1, macros.GetCount()));
      continue;
    }
    // Clears what an earlier macro may have left behind when its storing ended in an exception;
    // otherwise its news would go out under this macro.
    avisosMacro_.clear();
    TOrigemAvisos origem;
    Log(fmt::format("ProcessarMacro {} de {} - Data_Hora = {}", k + 1, macros.GetCount(),
                    plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", macro->Data_Hora)));
    TipoGeoReferenciamento_Intf::ListaNotificacaoColetor daMacro;
    // The macro must be later by at least a whole second: 10:00:05.950 after a stored 10:00:05.100
    // counts as equal and is skipped. The date it is compared with moves forward as the macros of
    // this same download are stored, so their order in the list matters unless
    // ProcessaMacrosDataAnterior is set.
    if (SemMilissegundos(macro->Data_Hora) > SemMilissegundos(v.DataHoraBaixaHistorico) ||
        ProcessaMacrosDataAnterior.load()) {
      int32_t funcao = 0;
      bool achou = false;
      {
        TComando q(Transacao(),
                   "SELECT CODIGO, POSICAO FROM OPERACOESMACROS_FUNCOES WHERE CODIGOOPERACOESMACROS = :MACRO AND "
                   "APAGADO = 'F' AND COALESCE(TIPOMACRO, '') <> 'FN' ORDER BY POSICAO, CODIGO");
        q.SetInteger("MACRO", codigoMacro);
        q.Executar();
        while (!achou && q.Proximo()) {
          const bool nula = q.Campo(1u).IsNull();
          // A null position stands for function 0, which also matches a position stored as 0;
          // other ids need an equal position. The first match in POSICAO, CODIGO order is taken.
          // MacroGravada uses the same equivalence and has to change along with this.
          if ((macro->ID_Funcao == 0 && nula) || (!nula && q.Campo(1u).AsInteger() == macro->ID_Funcao)) {
            funcao = q.Campo(0u).AsInteger();
            achou = true;
          }
        }
      }
      if (!achou) {
        // Not filed under another function of the set: the answer would read as something else.
        Log(fmt::format("Função {} não pertence ao conjunto de macros {} [{}]: macro não armazenada", macro->ID_Funcao,
                        codigoMacro, b.NumeroSerie),
            stError);
      } else {
        // Both texts are converted before the key is drawn and the row inserted, so an unreadable
        // value raises before anything of this macro is written. Macros committed earlier in the
        // loop stay stored.
        const int32_t horimetro = InteiroDeDecimal(macro->Horimetro, "Horimetro");
        const int32_t versao = InteiroDeDecimal(macro->Versao_Arvore, "Versao_Arvore");
        // The key is drawn ahead of the INSERT because the macro's field rows and its sector news
        // refer to it as well.
        const int64_t chave = Banco().ProximoValorGerador(Transacao(), "GEN_MCR_FUNCOES");
        TComando i(Transacao(),
                   "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOMACROFUNCOES, DATAHORA, "
                   "LONGITUDE, LATITUDE, ODOMETRO, HORIMETRO, VERSAO_ARVORE, CHAVE_ESTRANGEIRA) VALUES (:CODIGO, "
                   ":VEICULO, :DISPOSITIVO, :FUNCAO, :DATAHORA, :LON, :LAT, :ODOMETRO, :HORIMETRO, :VERSAO, :CHAVE)");
        i.SetInt64("CODIGO", chave);
        i.SetInteger("VEICULO", v.CodigoVeiculo);
        i.SetInteger("DISPOSITIVO", v.CodigoDispositivo);
        i.SetInteger("FUNCAO", funcao);
        i.SetDateTime("DATAHORA", macro->Data_Hora);
        i.SetInteger("LON", macro->Longitude);
        i.SetInteger("LAT", macro->Latitude);
        // Keeps the low 32 bits and stores them as a signed number: 3000000000 goes in as
        // -1294967296. Whoever reads the column has to turn it back into an unsigned value.
        i.SetInteger("ODOMETRO", static_cast<int32_t>(static_cast<uint32_t>(macro->Hodometro_Acumulado & 0xFFFFFFFF)));
        i.SetInteger("HORIMETRO", horimetro);
        i.SetInteger("VERSAO", versao);
        // MacroGravada looks for the key trimmed and cut in this same way; if the two differed, a
        // long or padded key would never be recognised as already stored.
        i.SetString("CHAVE", Aparado(macro->PK).substr(0, 64));
        i.Executar();
        origem = OrigemAvisos(v, *macro);
        origem.CodigoRepositorio = chave;
        TMacroArmazenar m;
        m.Macro = macro;
        m.CodigoFuncao = funcao;
        m.CodigoMcrFuncoes = chave;
        m.CodigoMacro = codigoMacro;
        m.CodigoVeiculo = v.CodigoVeiculo;
        m.CodigoDispositivo = v.CodigoDispositivo;
        m.IdentificadorVeiculo = v.Identificador_Veiculo;
        m.NumeroSerie = b.NumeroSerie;
        // The lambda is the only place here that moves the unit's count and date forward, so a
        // macro skipped for its date or its function leaves both as they were.
        campos_->Armazenar(Transacao(), m, daMacro, [&] {
          v.IDPacote = macro->Pacote_Inf;
          v.DataHoraBaixaHistorico = macro->Data_Hora;
        });
      }
    } else {
      // A skipped macro still goes through the update and the commit below, with an empty event
      // list and no news.
      Log("Macro não executada");
    }
    // The macro's collection events go into the processing server's buffer with the macro, and
    // its sector news and the device's last packet are written in its commit too: a macro
    // committed without its packet would be taken again when the broker brings its download
    // back, and its news would be lost with a store stopped before the broker had them.
    uFuncoesServProcessos::GravarEventosColetor(Transacao(), daMacro);
    // Writes v.IDPacote rather than the macro's own packet, so for a skipped macro the count
    // already held is written again.
    TComando u(Transacao(),
               "UPDATE DISPOSITIVOS_INFO_MACROS SET ULTIMO_PACOTE_MACRO = :P WHERE CODIGODISPOSITIVO = :D");
    u.SetInteger("P", v.IDPacote);
    u.SetInteger("D", v.CodigoDispositivo);
    u.Executar();
    // Has to follow the UPDATE above, whose value it overwrites in the same transaction. A forced
    // download thus leaves the count at 0, and the next non-zero packet is accepted whatever its
    // number.
    if (b.TipoBaixa) ZerarIdPacoteMacro(b.NumeroSerie);
    // The news rows are written before the commit and their codes kept, so that the sending below
    // can be tied to the rows it confirms.
    auto codigos = GuardarAvisosSetor(Transacao(), origem, avisosMacro_);
    Log("Finalizando Resultado (Commit)");
    Transacao().Commit();
    // Events join the cycle's list only after the commit, so those of a macro that was rolled back
    // are never announced.
    for (int32_t e = 0; e < daMacro.GetCount(); ++e) eventos.Add().Assign(*daMacro[e]);
    EnviarAvisosSetor(v.CodigoVeiculo, v.CodigoDispositivo, macro->Latitude, macro->Longitude, macro->Data_Hora,
                      macro->Data_Hora, b.NumeroSerie, v.Identificador_Veiculo, avisosMacro_, std::move(codigos),
                      conclusaoAtual_);
    avisosMacro_.clear();
  }
}

// Builds the identity under which a macro's news are kept. ArmazenarMacros saves with it and
// MacrosJaGravadas searches with it, so both must go through here. The repository code isn't
// filled in, since only the storing side knows it.
TProcessarMacros::TOrigemAvisos TProcessarMacrosInserirBaixa::OrigemAvisos(
    const TVeiculoBaixaHistorico& v, const DBDispositivos_Intf::TMacros_Funcoes& m) {
  TOrigemAvisos o;
  o.Origem = 'M';
  o.CodigoVeiculo = v.CodigoVeiculo;
  o.CodigoDispositivo = v.CodigoDispositivo;
  o.IDPacote = m.Pacote_Inf;
  o.DataHora = m.Data_Hora;
  return o;
}

bool TProcessarMacrosInserirBaixa::MacroGravada(int32_t codigoMacro, const TVeiculoBaixaHistorico& v,
                                                const DBDispositivos_Intf::TMacros_Funcoes& m) {
  // The same unit's macro of the same function, time, place and key: the copy of one stored.
  TComando q(
      Transacao(),
      "SELECT FIRST 1 M.CODIGO FROM MCR_FUNCOES M JOIN OPERACOESMACROS_FUNCOES F ON F.CODIGO = "
      "M.CODIGOMACROFUNCOES WHERE M.CODIGOVEICULO = :VEICULO AND M.DATAHORA = :DATAHORA AND "
      "M.CODIGODISPOSITIVO = :DISPOSITIVO AND M.LATITUDE = :LAT AND M.LONGITUDE = :LON AND "
      "COALESCE(M.CHAVE_ESTRANGEIRA, '') = :CHAVE AND F.CODIGOOPERACOESMACROS = :MACRO AND (F.POSICAO = :POSICAO "
      "OR (F.POSICAO IS NULL AND :POSICAO = 0))");
  q.SetInteger("VEICULO", v.CodigoVeiculo);
  q.SetDateTime("DATAHORA", m.Data_Hora);
  q.SetInteger("DISPOSITIVO", v.CodigoDispositivo);
  q.SetInteger("LAT", m.Latitude);
  q.SetInteger("LON", m.Longitude);
  q.SetString("CHAVE", Aparado(m.PK).substr(0, 64));
  q.SetInteger("MACRO", codigoMacro);
  // The position is compared within the given macro set, so the same position in another set
  // doesn't count as a copy.
  q.SetInteger("POSICAO", m.ID_Funcao);
  q.Executar();
  return q.Proximo();
}

std::vector<bool> TProcessarMacrosInserirBaixa::MacrosJaGravadas(const TBaixaMacros& b, const TVeiculoBaixaHistorico& v,
                                                                 int32_t codigoMacro) {
  const auto& macros = b.GetMacros();
  // One mark for each entry, in the download's order; null entries keep false, and the callers
  // skip them by testing the pointer.
  std::vector<bool> gravadas(static_cast<size_t>(macros.GetCount()), false);
  for (int32_t k = 0; k < macros.GetCount(); ++k) {
    const auto* macro = macros[k];
    if (!macro) continue;
    auto p = AvisosSetorPendentes(OrigemAvisos(v, *macro));
    // Pending news were committed together with their macro, so finding some already proves that
    // the macro is stored. Only without them is MCR_FUNCOES searched.
    if (p.Avisos.empty()) {
      gravadas[static_cast<size_t>(k)] = MacroGravada(codigoMacro, v, *macro);
      continue;
    }
    gravadas[static_cast<size_t>(k)] = true;
    Log(fmt::format("[{}] Macro do pacote {} já gravada: reenviando {} aviso(s) de setor não confirmados",
                    b.NumeroSerie, macro->Pacote_Inf, p.Avisos.size()),
        stWarning);
    // The device code comes from the saved news and not from the vehicle record, which may point
    // to another device by now.
    EnviarAvisosSetor(v.CodigoVeiculo, p.CodigoDispositivo, macro->Latitude, macro->Longitude, macro->Data_Hora,
                      macro->Data_Hora, b.NumeroSerie, v.Identificador_Veiculo, p.Avisos, std::move(p.Codigos),
                      conclusaoAtual_);
  }
  return gravadas;
}

void TProcessarMacrosInserirBaixa::ProcessarBaixa(TBaixa& item,
                                                  TipoGeoReferenciamento_Intf::ListaNotificacaoColetor& eventos,
                                                  std::string& passo, PVeiculo& veiculoAtual) {
  const TBaixaMacros& b = *item.Baixa;
  // passo belongs to Processar: when a step raises, the handler there registers the error under
  // the last name set here.
  auto etapa = [&](const std::string& t) {
    passo = fmt::format("TProcessarMacrosInserirBaixa.Processar.[{}].{}", b.NumeroSerie, t);
    Log(passo);
  };
  etapa("Iniciar");
  AbrirTransacao();
  Log(fmt::format("InserirBaixaMacros.Processar >> NSerie : {} Macros.Count : {} DataHora_ini (Hora atual) : {}",
                  b.NumeroSerie, b.GetMacros().GetCount(),
                  plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", plataforma::Agora())));
  // The first macro's packet is read further down without another check, so an empty list or a
  // null first entry has to stop here.
  if (b.GetMacros().GetCount() == 0 || !b.GetMacros()[0]) {
    Log(fmt::format("InserirBaixaMacros [{}] sem macros: nada a armazenar", b.NumeroSerie), stWarning);
    return;
  }
  bool resultado = false;
  int32_t codigoMacro = 0;
  std::vector<bool> jaGravadas;
  bool copia = false;
  etapa("BuscarVeiculo");
  PVeiculo v = BuscarVeiculo(b.NumeroSerie);
  // Handed out before any later step can raise, so that Processar's handler can mark this unit's
  // count.
  veiculoAtual = v;
  if (!v) {
    Log("Veículo não encontrado", stWarning);
  } else {
    etapa("Firmware");
    {
      std::lock_guard g(mFirmware_);
      // Takes all entries of this serial and leaves the others, which wait until a download of
      // their own serial is processed. It comes before AceitarPacote because the version chooses
      // the packet rule.
      for (auto it = firmwares_.begin(); it != firmwares_.end();)
        if (it->first == b.NumeroSerie) {
          if (v->Versao_FW_KEY != it->second) v->Versao_FW_KEY = it->second;
          it = firmwares_.erase(it);
        } else {
          ++it;
        }
    }
    campos_->NovaBaixa();
    Log(fmt::format("MACROS INICIO INSERÇÃO [{}, {}]", v->CodigoVeiculo, v->CodigoDispositivo));
    etapa("Identificar");
    int32_t ultimoBanco = 0;
    bool identificado = false;
    {
      // A unit may appear under several control groups and operations. Only the first row is used,
      // so the lowest operation code, and within it the lowest macro set code, decides where the
      // macros are filed.
      TComando q(Transacao(),
                 "SELECT DISTINCT V.CODIGO, V.IDENTIFICADOR, VD.CODIGOAVLS, O.CODIGO AS CODIGOOPERACAO, OM.CODIGO AS "
                 "CODIGOMACRO, DIM.ULTIMO_PACOTE_MACRO FROM VEICULOS V JOIN VEICULOS_DISPOSITIVOS VD ON "
                 "VD.CODIGOVEICULO = V.CODIGO AND VD.REMOVIDO = 'F' JOIN DISPOSITIVOS D ON D.CODIGO = "
                 "VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = "
                 "D.CODIGOTIPODISPOSITIVO AND TD.RASTREADOR = 'T' JOIN DISPOSITIVOS_INFO_MACROS DIM ON "
                 "DIM.CODIGODISPOSITIVO = D.CODIGO JOIN GRUPOSCONTROLE_VEICULOS GCV ON GCV.CODIGOVEICULO = V.CODIGO "
                 "AND GCV.CODIGODISPOSITIVO = D.CODIGO JOIN GRUPOSCONTROLE GC ON GC.CODIGO = GCV.CODIGOGRUPOCONTROLE "
                 "AND GC.APAGADO = 'F' JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = GCV.CODIGOOPERACOES JOIN "
                 "TECNOLOGIAS T ON T.CODIGO = OT.CODIGOTECNOLOGIA JOIN OPERACOES O ON O.CODIGO = OT.CODIGOOPERACOES "
                 "AND O.APAGADO = 'F' JOIN OPERACOESMACROS OM ON OM.CODIGO_OPERACAO = O.CODIGO AND OM.APAGADO = 'F' "
                 "AND OM.STATUS = 'V' WHERE V.APAGADO = 'F' AND D.NUMERO_SERIE = :SERIE AND EXISTS (SELECT 1 FROM "
                 "USUARIOS_GRUPOSCONTROLE UG WHERE UG.CODIGOGRUPOCONTROLE = GC.CODIGO) ORDER BY 4, 5");
      q.SetString("SERIE", b.NumeroSerie);
      q.Executar();
      if (q.Proximo()) {
        identificado = true;
        codigoMacro = q.Campo(4u).AsInteger();
        ultimoBanco = q.Campo(5u).IsNull() ? 0 : q.Campo(5u).AsInteger();
      }
    }
    // The download then counts as refused: neither resultado nor copia is set, so the unit is
    // asked again below.
    if (!identificado) {
      Log("Macros não identificada", stWarning);
    } else {
      // A download the broker brings again (the store stopped before its message was
      // acknowledged): the sector news of its macros not yet confirmed by the broker go now, and
      // no macro already stored is stored twice. A repeat whose every macro is stored is that
      // copy, and nothing is left to ask of the unit; any other is judged by the packet rule.
      etapa("MacrosGravadas");
      jaGravadas = MacrosJaGravadas(b, *v, codigoMacro);
      // Starts true and falls with the first non-null macro not yet stored: marks of true, true,
      // false make it a partial download, which only the packet rule can accept.
      copia = !jaGravadas.empty();
      for (int32_t k = 0; k < b.GetMacros().GetCount(); ++k)
        if (b.GetMacros()[k] && !jaGravadas[static_cast<size_t>(k)]) copia = false;
      const int32_t pacote = b.GetMacros()[0]->Pacote_Inf;
      Log(fmt::format("Validando Pacotes Banco ({}) x Pacote ({}) - TipoBaixa = {}", v->IDPacote, pacote,
                      b.TipoBaixa ? "True" : "False"));
      etapa("ValidarPacote");
      resultado = AceitarPacote(b, *v, ultimoBanco);
    }
  }
  Log(fmt::format("[Resultado = {}]", resultado ? "True" : "False"));
  // Acceptance goes before the copy test: an accepted copy enters ArmazenarMacros, where its
  // marked macros are skipped. A refused copy is discarded without a command and without touching
  // the count, so the unit's sequence goes on.
  if (resultado) {
    etapa("ArmazenarMacros");
    ArmazenarMacros(b, *v, codigoMacro, eventos, jaGravadas);
  } else if (copia) {
    Log(fmt::format("[{}] Pacote {} já gravado: cópia descartada", b.NumeroSerie, b.GetMacros()[0]->Pacote_Inf),
        stWarning);
  } else if (v) {
    etapa("Comando MC1");
    Log("Adicionando Comando Baixa Macro");
    EnviarComando(*v, "MC1", "Baixa Macros - Falta Pacote", b.Tecnologia, b.IdentificadorDispositivo, false);
    v->IDPacote = 800;
  }
  // Downloads that were refused, discarded or not identified leave the transaction of their
  // queries open; it is closed here before the next download.
  if (Transacao().Ativa()) Transacao().Commit();
  // The events' buffer rows were committed with their macros (ArmazenarMacros): only the message
  // is left.
  if (eventos.GetCount() > 0) {
    etapa("NotificarEventosColetor");
    Log("Enviar macros para servidor de processos");
    uFuncoesServProcessos::EnviarEventosColetor(eventos);
  }
  // The list is shared by all downloads of the cycle, so it is emptied here; otherwise the next
  // one would send these events again.
  eventos.Clear();
}

void TProcessarMacrosInserirBaixa::Processar() {
  TProcessarMacros::Processar();
  ExcluirAvisosSetorConfirmados();
  ProcessarComandosPendentes();
  std::vector<TBaixa> local;
  {
    std::lock_guard g(SecaoCritica);
    // Downloads arriving from here on wait for the next cycle, and the lock isn't held during the
    // database work.
    local.swap(baixas_);
  }
  if (local.empty()) return;
  campos_->NovoCiclo();
  TipoGeoReferenciamento_Intf::ListaNotificacaoColetor eventos;
  std::string passo = "TProcessarMacrosInserirBaixa.Processar.[00].Copiar Lista de Macros Recebidos";
  PVeiculo atual;
  // Declared outside the try so that the handler knows which download failed and which ones
  // weren't reached.
  size_t i = 0;
  try {
    for (; i < local.size(); ++i) {
      // Forgets the previous unit, so a failure before the next one is found doesn't mark the
      // wrong vehicle.
      atual.reset();
      conclusaoAtual_ = local[i].Conclusao;
      ProcessarBaixa(local[i], eventos, passo, atual);
      conclusaoAtual_.reset();
      // Counted before the token is released, so whoever reacts to the release already finds this
      // download in the count.
      ++baixasProcessadas_;
      local[i].Conclusao.reset();
    }
  } catch (const std::exception& e) {
    conclusaoAtual_.reset();
    if (plataforma::bd::ErroDeConexao(e)) {
      // The database went away: the downloads not done wait for the next attachment, ahead of
      // what came meanwhile.
      std::lock_guard g(SecaoCritica);
      // The failed download goes back too: with five in the cycle and a failure at i = 2, entries
      // 2, 3 and 4 return in order. Their tokens travel with them and so aren't released, and the
      // macros already committed are recognised on the next attempt by MacrosJaGravadas.
      baixas_.insert(baixas_.begin(), std::make_move_iterator(local.begin() + static_cast<ptrdiff_t>(i)),
                     std::make_move_iterator(local.end()));
      throw;
    }
    // The rest of the cycle's downloads are dropped; the unit is asked again at its next one.
    if (atual) atual->IDPacote = 800;
    if (Transacao().Ativa()) ReverterTransacao(&Transacao());
    RegistrarErro(passo, e);
    // Adds the failed download and those not reached: with five and i = 2, the two already counted
    // plus 3 give 5. Their tokens are released when local goes out of scope.
    baixasProcessadas_ += local.size() - i;
    AtualizarVeiculos();
  }
}

}  // namespace dbd
