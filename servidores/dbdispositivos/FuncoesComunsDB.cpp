#include "servidores/dbdispositivos/FuncoesComunsDB.h"

#include <cctype>

#include "plataforma/bd/texto_conexao.h"

namespace dbd {

using namespace plataforma::bd;

ParametrosConexao ParametrosConexaoStore(const TConfigBanco& config) {
  const DadosTextoConexao dados = LerTextoConexao(config.TextoConexao);
  return ParametrosDeTextoConexao(dados, config.Role);
}

std::string DescreverConexao(std::string_view textoConexao) {
  const DadosTextoConexao d = LerTextoConexao(textoConexao);
  return fmt::format("Conectado em Server={};Database= {}", d.Servidor, d.Caminho);
}

std::unique_ptr<TBancoDados> CriarDatabase(const TConfigBanco& config, TNorvaleLogger* log) {
  const ParametrosConexao p = ParametrosConexaoStore(config);
  try {
    return std::make_unique<TBancoDados>(p);
  } catch (const std::exception& e) {
    if (log)
      log->Adicionar(fmt::format("Conexão FIB com problemas em {} - Usuário [{}] Role [{}]: {}", p.Banco, p.Usuario,
                                 p.Role, e.what()),
                     false, {}, stError);
    throw;
  }
}

std::unique_ptr<TTransacao> CriarConexao(TBancoDados& banco) {
  OpcoesTransacao o;
  o.Esperar = false;
  return std::make_unique<TTransacao>(banco, o);
}

void ReverterTransacao(TTransacao* transacao) noexcept {
  try {
    if (transacao && transacao->Ativa()) transacao->Rollback();
  } catch (...) {
    // Called on an error path whose failure the caller logs; a rollback on a broken attachment
    // fails too and adds nothing (the server drops the transaction with the attachment).
  }
}

std::string SerialSeguroParaArquivo(std::string_view serial) {
  std::string r;
  for (unsigned char c : serial) r += (std::isalnum(c) || c == '-' || c == '_') ? static_cast<char>(c) : '_';
  if (r.empty()) r = "_";
  return r;
}

}  // namespace dbd
