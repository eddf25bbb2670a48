#pragma once
// What the application server's tests share: its logs read back, statements on its database, and
// a tracking-events client that ignores every event (a test overrides the ones it watches).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"

namespace teste_dbc {

// The whole text of the logs under <pasta>/Logs/DBClient whose file names begin with `prefixo`.
inline std::string LerLog(const std::filesystem::path& pasta, const std::string& prefixo) {
  std::string tudo;
  for (auto& e : std::filesystem::directory_iterator(pasta / "Logs" / "DBClient"))
    if (e.path().filename().string().rfind(prefixo, 0) == 0) {
      std::ifstream f(e.path(), std::ios::binary);
      std::stringstream ss;
      ss << f.rdbuf();
      tudo += ss.str();
    }
  return tudo;
}

// Every log of the program under <pasta>/Logs, concatenated (they are Windows-1252: searches
// keep to ASCII).
inline std::string TodosOsLogs(const std::filesystem::path& pasta) {
  std::string tudo;
  for (auto& e : std::filesystem::recursive_directory_iterator(pasta / "Logs"))
    if (e.is_regular_file()) {
      std::ifstream f(e.path(), std::ios::binary);
      std::stringstream ss;
      ss << f.rdbuf();
      tudo += ss.str();
    }
  return tudo;
}

// One statement committed on the database of connection text `texto`.
inline void Executar(const std::string& texto, const std::string& sql) {
  plataforma::bd::TBancoDados b(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
  plataforma::bd::TTransacao t(b);
  plataforma::bd::TComando(t, sql).Executar();
  t.Commit();
}

struct EventosIgnorados : ServidorDataBase_Intf::IEventosRastreamento {
  void AoAlterarDadosOperacao() override {}
  void AoAlterarStatusAlarme(const ServidorDataBase_Intf::ListaAlarmesNovos*) override {}
  void AoAlterarVeiculoOperacao() override {}
  void AoAtualizarComandos(const ServidorDataBase_Intf::ListaNovasPendencias*) override {}
  void AoAtualizarListaStatusVeiculo(const ServidorDataBase_Intf::ListaStatusVeiculo*) override {}
  void AoAtualizarPlanos() override {}
  void AoAtualizarSetor(const ServidorDataBase_Intf::TListaSetores*) override {}
  void AoAtualizarStatusVeiculo(const ServidorDataBase_Intf::TStatusVeiculo*) override {}
  void AoFinalizarSetor(const ServidorDataBase_Intf::TListaSetores*) override {}
  void AoIniciarSetor(const ServidorDataBase_Intf::TListaSetores*) override {}
  void AoReceberAlarmes(const ServidorDataBase_Intf::ListaAlarmesPendentes*) override {}
  void AoReceberListaPeriodicos(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico*) override {}
  void AoReceberMensagem(const ServidorDataBase_Intf::ListaMensagens*) override {}
  void AoReceberPeriodicos(const TipoGeoReferenciamento_Intf::TPontoPeriodico*) override {}
  void AoTratarMsg(const DataAbstract_Intf::StringArray*) override {}
  void AoAbrirSetor(const ServidorDataBase_Intf::TListaSetores*) override {}
  void AoReceberNovaExportacao() override {}
  void AoAtualizarCumprimentoSetores(const ServidorDataBase_Intf::TListaSetoresCumprimentoPacman*) override {}
  void AoAtualizarParciaisSetores(const ServidorDataBase_Intf::TListaParciais*) override {}
};

}  // namespace teste_dbc
