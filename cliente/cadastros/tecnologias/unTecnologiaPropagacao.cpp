// The technology editor's save renews the CG of the vehicles that take a changed fixed value of a
// CG parameter from their device type: a new CRC per vehicle and device type on the server, then
// one request to send the new CG to the vehicles' units.
#include <QApplication>

#include <map>

#include "cliente/administracao/uRegrasConfiguracoesCG.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/cadastros/tecnologias/unTecnologiaEdit.h"
#include "cliente/cadastros/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

using tabelas::Valor;

namespace {

std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }

const Valor* Campo(const tabelas::Alteracao& a, std::string_view nome, bool novo) {
  for (const auto& c : a.Campos)
    if (c.Campo == nome) return novo ? &c.Novo : &c.Antigo;
  return nullptr;
}

// The changed parameters of one save, none yet.
void Esvaziar(tabelas::Tabela& t) {
  auto campo = [](const char* nome, tabelas::TipoCampo tipo, int tamanho) {
    tabelas::DefCampo c;
    c.Nome = nome;
    c.Tipo = tipo;
    c.Tamanho = tamanho;
    return c;
  };
  using tabelas::TipoCampo;
  t.CriarLocal({campo("CODIGO", TipoCampo::Inteiro, 0), campo("TIPODISPOSITIVO", TipoCampo::Texto, 10),
                campo("VALORFIXO_NOVO", TipoCampo::Texto, 100), campo("VALORFIXO_ANTIGO", TipoCampo::Texto, 100),
                campo("INSERIDO", TipoCampo::Texto, 1)});
}

}  // namespace

struct TfrmTecnologiaEdit::TPropagacao {
  tabelas::Tabela Veiculos{"Tecnologias.CGVeiculos", FonteCadastros()};
  tabelas::Tabela Proprios{"Tecnologias.CGVeiculos_Configuracoes", FonteCadastros()};
  tabelas::Tabela Grupo{"Tecnologias.CGGrupo", FonteCadastros()};
  tabelas::Tabela Tipos{"Tecnologias.ListaTiposDispositivos", FonteCadastros()};
  tabelas::Tabela Dispositivos{"CG_Geral.AtualizarVeiculosCG", FonteCadastros()};
  TGeradorCRC Gerador;
  TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG Lista;
  TdmPrincipal* Modulo = nullptr;

  bool VeiculoNaLista(int veiculo, const std::string& identificador) const {
    for (int i = 0; i < Lista.GetCount(); ++i)
      if (Lista.GetItems(i)->CodigoVeiculo == veiculo && Lista.GetItems(i)->IdentificadorDispositivo == identificador)
        return true;
    return false;
  }

  void AlterarCRC(int veiculo, const std::string& identificador, int32_t crc) {
    if (Modulo) Modulo->ServidorDB().AlteraCRCVeiculoCG(veiculo, crc, identificador);
    if (!Dispositivos.Ativa()) {
      // Technologies are every company's: so are the vehicles their CG reaches.
      Dispositivos.DefinirParametro("TODAS", Valor(1));
      Dispositivos.Abrir();
    }
    // The first device of the vehicle of that type, among the rows fetched.
    if (!Dispositivos.Localizar("CODIGOVEICULO;IDENTIFICADOR", {Valor(veiculo), Valor(identificador)})) return;
    auto& v = Lista.Add();
    v.CodigoVeiculo = static_cast<int32_t>(Dispositivos.ValorCampo("CODIGOVEICULO").ComoInteiro());
    const auto& g = Dispositivos.ValorCampo("CODIGO_GRUPO_CG");
    v.CodigoGrupoCGVeiculo = g.Nulo() ? 0 : static_cast<int32_t>(g.ComoInteiro());
    v.CodigoDispositivo = static_cast<int32_t>(Dispositivos.ValorCampo("CODIGODISPOSITIVO").ComoInteiro());
    v.CodigoTipoDispositivo = static_cast<int32_t>(Dispositivos.ValorCampo("CODIGOTIPODISPOSITIVO").ComoInteiro());
    v.NumeroSerie = Texto(Dispositivos.ValorCampo("ZORO"));
    v.NovoCRC = std::to_string(crc);
    v.IdentificadorDispositivo = Texto(Dispositivos.ValorCampo("IDENTIFICADOR"));
  }

  bool Tem(tabelas::Tabela& t, const char* a, int va, const char* b, int vb) {
    t.Fechar();
    t.DefinirParametro(a, Valor(va));
    t.DefinirParametro(b, Valor(vb));
    t.Abrir();
    const bool tem = !t.Vazia();
    t.Fechar();
    return tem;
  }
};

void TfrmTecnologiaEdit::ColetarAlteracoesCg(tabelas::Tabela& t) {
  if (!t.Ativa()) return;
  // One entry per changed row: its value as read against its value now. A row inserted here has
  // no value as read; one deleted here has none now.
  struct TLinha {
    bool Inserida = false, Excluida = false, TemAntigo = false;
    std::string Antigo, Codigo, Tipo;
  };
  std::vector<std::pair<tabelas::Marcador, TLinha>> linhas;
  auto linha = [&](tabelas::Marcador m) -> TLinha& {
    for (auto& [marcador, l] : linhas)
      if (marcador == m) return l;
    return linhas.emplace_back(m, TLinha{}).second;
  };
  for (const auto& a : t.Alteracoes()) {
    TLinha& l = linha(a.Registro);
    if (a.Tipo == tabelas::TipoAlteracao::Insercao) l.Inserida = true;
    if (a.Tipo == tabelas::TipoAlteracao::Exclusao) {
      l.Excluida = true;
      if (const Valor* c = Campo(a, "CODIGO", false)) l.Codigo = Texto(*c);
      if (const Valor* c = Campo(a, "CODIGOTIPO_DISPOSITIVO", false)) l.Tipo = Texto(*c);
    }
    if (const Valor* v = Campo(a, "VALORFIXO", false); v && !l.TemAntigo && !l.Inserida) {
      l.Antigo = Texto(*v);
      l.TemAntigo = true;
    }
  }
  auto todas = t.Clonar();
  for (auto& [marcador, l] : linhas) {
    std::string novo;
    if (!l.Excluida) {
      if (!todas->IrParaMarcador(marcador)) continue;
      novo = Texto(todas->ValorCampo("VALORFIXO"));
      l.Codigo = Texto(todas->ValorCampo("CODIGO"));
      l.Tipo = Texto(todas->ValorCampo("CODIGOTIPO_DISPOSITIVO"));
    }
    // A row whose fixed value no change touched keeps it.
    if (!l.Inserida && !l.TemAntigo) continue;
    if (novo == l.Antigo) continue;
    auto& c = *cdsListaParametros_;
    c.Acrescentar();
    c.DefinirValor("CODIGO", Valor(std::stoll(l.Codigo.empty() ? "0" : l.Codigo)));
    c.DefinirValor("TIPODISPOSITIVO", Valor(l.Tipo));
    c.DefinirValor("VALORFIXO_NOVO", Valor(novo));
    c.DefinirValor("VALORFIXO_ANTIGO", Valor(l.Antigo));
    c.DefinirValor("INSERIDO", Valor(l.Inserida ? "T" : "F"));
    c.Gravar();
  }
}

void TfrmTecnologiaEdit::PropagarVeiculo(TPropagacao& p, int veiculo, int grupo) {
  auto& c = *cdsListaParametros_;
  for (c.Primeiro(); !c.Eof(); c.Proximo()) {
    const int parametro = static_cast<int>(c.ValorCampo("CODIGO").ComoInteiro());
    // A parameter this save creates has no vehicle or group values yet.
    if (c.ValorCampo("INSERIDO").ComoTexto() != "T") {
      if (p.Tem(p.Proprios, "CODIGO_VEICULO", veiculo, "CODIGO_CG_DISPOSITIVO", parametro)) continue;
      if (p.Tem(p.Grupo, "CODIGO_CG_GERAL", grupo, "CODIGO_CG_DISPOSITIVO", parametro)) continue;
    }
    if (!p.Tipos.Ativa()) p.Tipos.Abrir();
    const std::string tipo = c.ValorCampo("TIPODISPOSITIVO").ComoTexto();
    if (tipo.empty() || !p.Tipos.Localizar("CODIGO", {Valor(std::stoll(tipo))})) continue;
    const std::string identificador = Texto(p.Tipos.ValorCampo("IDENTIFICADOR"));
    if (p.VeiculoNaLista(veiculo, identificador)) continue;
    p.AlterarCRC(veiculo, identificador, p.Gerador.Proximo());
  }
}

void TfrmTecnologiaEdit::AlteraCRCVeiculos(tabelas::Tabela& cgVeiculo, tabelas::Tabela& cgDispositivo) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto& c = *cdsListaParametros_;
  Esvaziar(c);
  try {
    ColetarAlteracoesCg(cgVeiculo);
    ColetarAlteracoesCg(cgDispositivo);
    if (!c.Vazia()) {
      TPropagacao p;
      p.Modulo = ServicosListas().Modulo;
      p.Veiculos.Abrir();
      TfrmAguarde aguarde(this);
      const int total = p.Veiculos.QuantidadeRegistros();
      aguarde.Mostrar(total);
      try {
        for (p.Veiculos.Primeiro(); !p.Veiculos.Eof(); p.Veiculos.Proximo()) {
          aguarde.SetMensagem(QString("Atualizando Veículo: %1 de %2").arg(p.Veiculos.NumeroRegistro()).arg(total));
          aguarde.Incrementar();
          PropagarVeiculo(p, static_cast<int>(p.Veiculos.ValorCampo("CODIGO").ComoInteiro()),
                          static_cast<int>(p.Veiculos.ValorCampo("CODIGO_GRUPO_CG").ComoInteiro()));
        }
      } catch (...) {
        aguarde.Fechar();
        throw;
      }
      aguarde.Fechar();
      p.Veiculos.Fechar();
      p.Tipos.Fechar();
      if (p.Lista.GetCount() > 0 && p.Modulo && !p.Modulo->SolicitarAtualizarVeiculosCG(p.Lista))
        Mensagem(
            "Não foi possível o envio da CG. O envio acontecerá no próximo recebimento de periódico de cada "
            "Veículo.",
            this);
    }
  } catch (const std::exception& e) {
    Mensagem("Houveram erros ao tentar alterar a CRC e enviar a CG para os dispositivos.", this);
    if (ServicosListas().Log) ServicosListas().Log("TfrmTecnologiaEdit.AlteraCRCVeiculos", &e);
  }
  Esvaziar(c);
  QApplication::restoreOverrideCursor();
}

}  // namespace cliente
