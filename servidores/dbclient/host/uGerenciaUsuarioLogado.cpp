#include "servidores/dbclient/host/uGerenciaUsuarioLogado.h"

#include <fmt/format.h>
#include <strings.h>

#include <cmath>

#include "plataforma/base/texto.h"
#include "servidores/dbclient/host/uComandosBD.h"
#include "plataforma/base/senha.h"

namespace dbclient {

using namespace plataforma::bd;

bool TGerenciaUsuarioLogado::MenorSemCaixa::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

TGerenciaUsuarioLogado::TGerenciaUsuarioLogado(std::function<TPoolConexoes*()> pool, TNorvaleLogger& log,
                                               TRelogio relogio)
    : pool_(std::move(pool)), log_(log), relogio_(relogio ? std::move(relogio) : TRelogio(plataforma::Agora)) {
  ultimaLimpeza_ = static_cast<int>(std::floor(relogio_()));
}

void TGerenciaUsuarioLogado::MarcarRecargaUsuarios() {
  std::lock_guard g(m_);
  recarregar_ = true;
}

size_t TGerenciaUsuarioLogado::Quantidade() const {
  std::lock_guard g(m_);
  return lista_.size();
}

std::unique_ptr<ServidorDataBase_Intf::TUsuarioLogado> TGerenciaUsuarioLogado::RetornarUsuarioLogado(
    const std::string& usuario, const std::string& senha, const std::string& apelido) {
  log_.InicioProcedimento(fmt::format("RetornarUsuarioLogado[{}.{}].RetornarUsuarioLogado", apelido, usuario), false,
                          true, stDebug);
  struct Fim {
    TNorvaleLogger& l;
    ~Fim() { l.TerminoProcedimento(false, stDebug); }
  } fim{log_};
  TPoolConexoes* pool = pool_ ? pool_() : nullptr;
  if (!pool) return nullptr;

  std::unique_lock g(m_);
  const int hoje = static_cast<int>(std::floor(relogio_()));
  if (recarregar_ || hoje > ultimaLimpeza_) {
    log_.Adicionar(fmt::format("LimparLista ({}) or ({} < {})", recarregar_ ? "true" : "false", ultimaLimpeza_, hoje),
                   false, {}, stDebug);
    lista_.clear();
    recarregar_ = false;
    ultimaLimpeza_ = hoje;
  }
  const std::string chave = fmt::format("{}_{}", plataforma::Aparar(apelido), plataforma::Aparar(usuario));
  log_.Adicionar(fmt::format("Procurando Conexão [{}] em {} registros", chave, lista_.size()), false, {}, stDebug);
  auto it = lista_.find(chave);
  if (it == lista_.end()) {
    auto novo = std::make_unique<TUsuarioLogadoNorvale>();
    try {
      auto c = pool->Obter();
      TComando q(c.Transacao(), sql::UsuarioLogado);
      // Compared with the upper-cased columns as given.
      q.SetString("APELIDO", apelido);
      q.SetString("NOME", usuario);
      q.Executar();
      if (q.Proximo()) {
        auto& u = novo->Usuario;
        u.CodigoUsuario = q.Campo("CODIGO").AsInteger();
        u.NomeEmpresa = q.Campo("NOMEEMPRESA").AsString();
        u.CodigoTipoUsuario = q.Campo("CODIGOTIPOUSUARIO").AsInteger();
        u.TipoUsuario = q.Campo("TIPO_USUARIO").AsString();
        u.CodigoEmpresa = q.Campo("CODIGOEMPRESA").AsInteger();
        u.NomeUsuario = q.Campo("NOME").AsString();
        u.NivelAcesso = q.Campo("NIVEL_ACESSO").AsInteger();
        u.AlarmeNivelAlto = q.Campo("ALARMENIVELALTO").AsString();
        u.AlarmeNivelMedio = q.Campo("ALARMENIVELMEDIO").AsString();
        u.AlarmeNivelBaixo = q.Campo("ALARMENIVELBAIXO").AsString();
        u.ChaveGoogle = q.Campo("CHAVEGOOGLE").AsString();
        u.UsarDatasul = q.Campo("USAR_DATASUL").AsString() == "T";
        u.UsuarioDatasul = q.Campo("USUARIO_DATASUL").AsString();
        u.SenhaDatasul = q.Campo("SENHA_DATASUL").AsString();
        u.VisualizaMsgSetores = q.Campo("VISUALIZA_MSG_SETORES").AsString() == "T";
        novo->Senha = q.Campo("SENHA").AsString();
        q.Fechar();
      }
      c.Commit();
    } catch (const std::exception& e) {
      log_.AdicionarErroCritico(&e, "RetornarUsuarioLogado", false);
      throw;
    }
    log_.Adicionar(fmt::format("| -> Criando nova conexão [{}] na posição {}", chave, lista_.size()), false, {},
                   stDebug);
    it = lista_.emplace(chave, std::move(novo)).first;
  } else {
    log_.Adicionar(fmt::format("Última conexão encontrada na posição: {}", std::distance(lista_.begin(), it)), false,
                   {}, stDebug);
  }
  auto r = std::make_unique<ServidorDataBase_Intf::TUsuarioLogado>();
  r->Assign(it->second->Usuario);
  const std::string hash = it->second->Senha;
  // The hash takes a good part of a second by design: other logins do not wait for it.
  g.unlock();
  if (!plataforma::VerificarSenha(senha, hash)) return nullptr;
  return r;
}

}  // namespace dbclient
