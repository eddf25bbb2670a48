#include "servidores/processos/FuncoesComunsDB.h"

#include <fmt/format.h>

#include <atomic>
#include <new>

#include "plataforma/bd/reconexao.h"
#include "plataforma/bd/texto_conexao.h"

namespace processos {

using namespace plataforma::bd;

ParametrosConexao ParametrosConexaoProcessos(const TConfigBanco& config) {
  return ParametrosDeTextoConexao(LerTextoConexao(config.TextoConexao), config.Role);
}

std::string DescreverConexao(std::string_view textoConexao) {
  const DadosTextoConexao d = LerTextoConexao(textoConexao);
  return fmt::format("Conectado em Server={};Database= {}", d.Servidor, d.Caminho);
}

std::string ProximoNomeTransacao(std::string_view nome) {
  static std::atomic<unsigned> contador{0};
  return fmt::format("cnx_{}_{:03}", nome, ++contador);
}

TConexao::TConexao(TBancoDados& banco, std::string nome, int tempoLimiteSeg)
    : nome_(std::move(nome)),
      tempoLimite_(tempoLimiteSeg > 0 ? tempoLimiteSeg : 16),
      inicio_(std::chrono::steady_clock::now()),
      tra_(banco, OpcoesTransacao{}) {
  tra_.Commit();  // started on demand
}

void TConexao::Iniciar() {
  if (tra_.Ativa()) return;
  tra_.Iniciar();
  inicio_ = std::chrono::steady_clock::now();
}

void TConexao::Commit() {
  if (tra_.Ativa()) tra_.Commit();
}

void TConexao::CommitRetaining() {
  if (!tra_.Ativa()) return;
  tra_.CommitRetaining();
  inicio_ = std::chrono::steady_clock::now();
}

void TConexao::Rollback() {
  if (tra_.Ativa()) tra_.Rollback();
}

bool TConexao::ReverterSeExpirada() {
  if (!tra_.Ativa() || std::chrono::steady_clock::now() - inicio_ < tempoLimite_) return false;
  tra_.Rollback();
  return true;
}

std::unique_ptr<TConexao> CriarConexao(std::string_view nome, TBancoDados& banco, int tempoLimiteSeg) {
  return std::make_unique<TConexao>(banco, ProximoNomeTransacao(nome), tempoLimiteSeg);
}

void ReverterTransacao(TConexao* conexao) noexcept {
  if (!conexao) return;
  try {
    conexao->Rollback();
  } catch (...) {
    // Called on an error path whose failure the caller logs; a rollback on a broken attachment
    // fails too and adds nothing (the server drops the transaction with the attachment).
  }
}

bool ExcecaoFinalizaThread(const std::exception& e) noexcept {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return true;
  if (ErroDeConexao(e)) return false;
  return dynamic_cast<const EBancoDados*>(&e) != nullptr;
}

}  // namespace processos
