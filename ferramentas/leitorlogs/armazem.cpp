/*
 * Turns the hex text of logged packets into records filed under the unit's serial.
 * AdicionarPacoteEquipamento drives it: the packet code picks the decoding method, each record's
 * time is tested against the period, and what passes goes into the unit's collection for that kind
 * under a millisecond key. The decoding methods cut the packet and return owned results without
 * touching the stored units. The macro decoder is shared by all units and keeps state between
 * packets until LimparMacros.
 */
#include "ferramentas/leitorlogs/armazem.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/excecoes_logicas.h"
#include "servidores/avl/ControleTrajeto.h"

using namespace DBDispositivos_Intf;

namespace leitorlogs {

// The time counts days, so the product is milliseconds: 0.5 gives 43200000. Rounding rather than
// truncating lets two doubles that differ by a tiny fraction of a millisecond usually meet on one
// key.
int64_t ChaveTempo(double dataHora) { return std::llround(dataHora * 86400000.0); }

// Reads two digits per byte, in either case: "5b" gives 5 * 16 + 11 = 91. A single digit left at
// the end is dropped unread.
std::string HexParaBytesEstrito(const std::string& hex) {
  auto d = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw EArgumentException(fmt::format("'{}' não é um dígito hexadecimal", c));
  };
  std::string r;
  r.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2) r.push_back(static_cast<char>(d(hex[i]) * 16 + d(hex[i + 1])));
  return r;
}

// ctx is kept by reference, so it must outlive the store. fMacros is built from the member fLog
// because log has already been moved from; this works since fLog is declared before fMacros in the
// class.
TArmazemPacotes::TArmazemPacotes(const TContextoDecodificacao& ctx, std::function<bool(double)> estaNoPeriodo,
                                 std::function<void(const std::string&)> log)
    : fCtx(ctx), fNoPeriodo(std::move(estaNoPeriodo)), fLog(std::move(log)), fMacros(ctx, fLog) {}

// An unknown serial gives null and creates nothing. The pointer holds until Liberar erases this
// unit; adding others does not move it.
TPacotesUnidade* TArmazemPacotes::Unidade(const std::string& serial) {
  auto it = fUnidades.find(serial);
  return it == fUnidades.end() ? nullptr : &it->second;
}

std::unique_ptr<ListaPontosBaixaHistorico> TArmazemPacotes::DecodificarTrajeto(const std::string& serial,
                                                                               const std::string& bytes) {
  TTrajetoGPS t(fCtx, serial);
  t.Decodificar(bytes);
  auto l = t.getListaBaixaRastreamento();
  if (!l || l->GetCount() == 0) return nullptr;
  return l;
}

// Positions count from 1. Bit 0 of byte 20 set means no history; bytes 21 and 22 hold the track's
// length, high byte first, so 01 2C is 300. A non-zero high half of byte 7 moves the start from
// byte 23 to 24. When fewer bytes remain than the length says, substr passes on what there is.
std::unique_ptr<ListaPontosBaixaHistorico> TArmazemPacotes::ExtrairHistoricoPeriodico(const std::string& serial,
                                                                                      const std::string& b) {
  if (b.size() < 20) {
    Log("Periódico sem pontos de histórico!");
    return nullptr;
  }
  auto byte = [&](size_t i) { return static_cast<uint8_t>(b.at(i - 1)); };
  if (byte(20) & 1) return nullptr;
  if (b.size() < 22) return nullptr;
  const size_t n = (byte(21) << 8) | byte(22);
  if (n == 0) return nullptr;
  const size_t inicio = (byte(7) >> 4) != 0 ? 24 : 23;
  // substr raises when its start lies beyond the end, which a 22-byte packet starting at byte 24
  // would cause.
  if (inicio - 1 > b.size()) return nullptr;
  return DecodificarTrajeto(serial, b.substr(inicio - 1, n));
}

std::vector<std::unique_ptr<TEstatisticoZORO>> TArmazemPacotes::CreatePontoTelemetriaBaixa(const std::string& serial,
                                                                                           const std::string& b,
                                                                                           bool modoParcial) {
  std::vector<std::unique_ptr<TEstatisticoZORO>> r;
  const size_t inicio = modoParcial ? 3 : 5;  // from 1
  if (b.size() < inicio) return r;
  const int versao = static_cast<uint8_t>(b[inicio - 1]);
  if (versao == 1) {
    Log(fmt::format("CreatePontoTelemetriaBaixa[{}].Descartado por não identificar o VersaoProtocolo: \"{}\"", serial,
                    versao));
    return r;
  }
  const std::string dados = b.substr(inicio - 1);
  size_t pos = 0;
  // The 16-byte skip can follow just the first record. With 192 bytes, a first byte of 2 and byte
  // 97 equal to 3, pos goes to 80, then 96, and the next record of 96 bytes ends at 192.
  bool primeiro = true;
  while (pos < dados.size()) {
    const int p = static_cast<uint8_t>(dados[pos]);
    const size_t tamanho = p == 2 ? 80 : (p >= 3 && p <= 8 ? 96 : 103);
    // A record's size is known from its first byte alone, so after one that overruns the data
    // there is no way to find the next start and the loop ends.
    if (pos + tamanho > dados.size()) {
      Log(
          fmt::format("CreatePontoTelemetriaBaixa[{}].Pacote descartado, falha na definição de tamanho de quebra. "
                      "VersaoProtocolo >> {}",
                      serial, p));
      break;
    }
    auto e = ProcessarPontoEstatisticoParcial(fCtx, serial, dados.substr(pos, tamanho), p);
    if (e && e->Processado) r.push_back(std::move(e));
    pos += tamanho;
    // After a first 80-byte record, records of 48 bytes from byte 97 on skip 16 bytes.
    if (primeiro && tamanho == 80 && dados.size() > 96 && static_cast<uint8_t>(dados[96]) == 3 &&
        (dados.size() - 96) % 48 == 0)
      pos += 16;
    primeiro = false;
  }
  return r;
}

std::unique_ptr<Lista_AlarmesV2> TArmazemPacotes::CreatePacoteEventoAlarme(const std::string& serial,
                                                                           const std::string& b) {
  // Works on a copy of the context, so the log and routine name set for alarms do not reach the
  // other decoders through fCtx.
  TContextoDecodificacao ctx = fCtx;
  ctx.Registrar = fLog;
  ctx.RotinaAlarme = "CreatePacoteEventoAlarme";
  return ProcessarAlarmeV2(ctx, serial, b);
}

std::unique_ptr<TEstatisticoZORO> TArmazemPacotes::CreatePontoTelemetria(const std::string& serial,
                                                                         const std::string& b) {
  std::string passo = "Verificar Tipo";
  try {
    if (b.size() < 3) throw EConvertError(fmt::format("byte 3 beyond the packet ({} bytes)", b.size()));
    const int t = static_cast<uint8_t>(b[2]);
    passo = fmt::format("Identificado: {}", t);
    // Type 2 is decoded from byte 4, after the type; other types from byte 3, with the type still
    // in the data. A record not marked Processado gives null without a log line.
    auto r = t == 2 ? ProcessarPontoEstatistico(fCtx, serial, std::string_view(b).substr(3))
                    : ProcessarPontoEstatisticoParcial(fCtx, serial, std::string_view(b).substr(2), t);
    passo = "Verificar Processado";
    if (r && r->Processado) return r;
  } catch (const std::exception& e) {
    Log("CreatePontoTelemetria." + passo + ": " + e.what());
  }
  return nullptr;
}

void TArmazemPacotes::AdicionarPacoteEquipamento(const std::string& serial, const std::string& hex, bool modoParcial,
                                                 const TTipoPacote& tipo) {
  try {
    // Creates the unit on its first packet, so Unidade finds it even when nothing was filed.
    auto& u = fUnidades[serial];
    const std::string& c = tipo.Codigo;
    if (c == "5B21" || c == "5B23") {
      for (auto& m : fMacros.IdentificarPacoteMacros(serial, HexParaBytesEstrito(hex))) {
        if (fNoPeriodo && !fNoPeriodo(m->DataHora)) {
          Log("IdentificarPacoteMacros [" + c +
              "] => Fora do range, descartado: " + plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", m->DataHora));
          continue;
        }
        const int64_t k = ChaveTempo(m->DataHora);
        if (!u.Macros.count(k)) u.Macros.emplace(k, std::move(m));
      }
    } else if (c == "5B62" || c == "5B08") {
      const std::string bytes = HexParaBytesEstrito(hex);
      auto lista = c == "5B62" ? ExtrairHistoricoPeriodico(serial, bytes) : DecodificarTrajeto(serial, bytes);
      if (!lista) return;
      for (int i = 0; i < lista->GetCount(); ++i) {
        const TPontosBaixaRastreamento& p = *(*lista)[i];
        if (fNoPeriodo && !fNoPeriodo(p.DataHora)) {
          Log("AdicionaPacote [PACOTE_PERIODICO || PACOTE_HISTORICO] => Fora do range, descartado: " +
              plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", p.DataHora));
          continue;
        }
        const int64_t k = ChaveTempo(p.DataHora);
        if (u.Historico.count(k)) continue;
        // Files a copy made with Assign, since the decoded list is freed at the end of this
        // branch.
        auto copia = std::make_unique<TPontosBaixaRastreamento>();
        copia->Assign(p);
        u.Historico.emplace(k, std::move(copia));
      }
    } else if (c == "5B67") {
      auto lista = CreatePacoteEventoAlarme(serial, HexParaBytesEstrito(hex));
      for (int i = 0; lista && i < lista->GetCount(); ++i) {
        const TAlarmesV2& a = *(*lista)[i];
        if (fNoPeriodo && !fNoPeriodo(a.DataHora)) {
          Log("AdicionaPacote [PACOTE_EVENTOSTP] => Fora do range, descartado: " +
              plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", a.DataHora));
          continue;
        }
        const int64_t k = ChaveTempo(a.DataHora);
        if (u.Alarmes.count(k)) continue;
        auto copia = std::make_unique<TAlarmesV2>();
        copia->Assign(a);
        u.Alarmes.emplace(k, std::move(copia));
      }
    } else if (c == "5B64" || c == "5B65") {
      const std::string b = HexParaBytesEstrito(hex);
      std::vector<std::unique_ptr<TEstatisticoZORO>> registros;
      if (c == "5B64") {
        if (auto r = CreatePontoTelemetria(serial, b)) registros.push_back(std::move(r));
      } else {
        registros = CreatePontoTelemetriaBaixa(serial, b, modoParcial);
      }
      for (auto& r : registros) {
        if (fNoPeriodo && !fNoPeriodo(r->DataHora)) {
          Log("AdicionaPacote [PACOTE_TELEMETRIA] => Fora do range, descartado: " +
              plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", r->DataHora));
          continue;
        }
        const int64_t k = ChaveTempo(r->DataHora);
        // Here a later record can win: it replaces the held one when that has a blank driver,
        // empty or just spaces, and the new one has a driver. With both filled the first stays.
        auto it = u.Telemetria.find(k);
        if (it == u.Telemetria.end()) {
          u.Telemetria.emplace(k, std::move(r));
        } else if (it->second->Motorista.find_first_not_of(' ') == std::string::npos &&
                   r->Motorista.find_first_not_of(' ') != std::string::npos) {
          Log("Troca [PACOTE_TELEMETRIA] => por não possuir motorista: " +
              plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", it->second->DataHora));
          it->second = std::move(r);
        }
      }
    }
  } catch (const std::exception& e) {
    Log("AdicionarPacoteEquipamento [Equipamento = " + serial + " Pacote = " + hex + " TipoPacote = " + tipo.Codigo +
        "]: " + e.what());
  }
}

}  // namespace leitorlogs
