#include "servidores/dbclient/servicos/uProcessadoresMacros.h"

namespace dbclient {

namespace {

tabelas::Processador SoInsercao(std::string nome) {
  tabelas::Processador p;
  p.Nome = std::move(nome);
  p.Insere = true;
  p.Altera = false;
  return p;
}

}  // namespace

void AdicionarProcessadoresMacros(std::map<std::string, tabelas::Processador, std::less<>>& p) {
  // The terminal image editor: the header is added and changed, its nodes added, changed and
  // marked deleted (an alarm event may still name a node).
  tabelas::Processador imagem;
  imagem.Nome = "bp_ImagensTREdita";
  p["ImagensTR.Edita"] = imagem;
  tabelas::Processador imagemNos;
  imagemNos.Nome = "bp_ImagensTRConf";
  imagemNos.ComandoExclusao = "ImagensTR.Conf.Apagar";
  p["ImagensTR.Conf"] = imagemNos;
  // A clone only adds rows: nothing of a stored macro, status or flag is changed or deleted here.
  for (const char* nome : {"Macros2.Clonar.Lista", "Macros2.Clonar.ListaConf", "Macros2.Clonar.Visibilidade",
                           "Macros2.Clonar.RegrasConsulta", "Macros2.Clonar.TabelaDinamica", "Macros2.Clonar.Status",
                           "Macros2.Clonar.FlagsStatus", "Macros2.Clonar.Flags"})
    p[nome] = SoInsercao(std::string("bp_") + nome);
  // The alarm event of a macro follows its new tree items; it is never created here.
  tabelas::Processador alarme;
  alarme.Nome = "bp_OperacoesMacros2";
  alarme.Insere = false;
  alarme.Altera = true;
  p["Operacoes.Macros2"] = alarme;
  // The "Macros II" list writes a tree's status, superseding mark, activation and deletion mark;
  // trees are made only by the editor and the clone.
  tabelas::Processador lista;
  lista.Nome = "bp_Macros2Browse";
  lista.Insere = false;
  lista.Altera = true;
  p["Macros2.Browse"] = lista;
  // A sector status is added and changed by its editor.
  tabelas::Processador status;
  status.Nome = "bp_OperacoesStatusSetoresEdita";
  p["Operacoes.StatusSetores.Edita"] = status;
  // The tree editor: the header is added and changed (a tree is deleted by its list's mark), its
  // nodes and their rules, query rules and dynamic tables added, changed and removed.
  tabelas::Processador cabecalho;
  cabecalho.Nome = "bp_Macros2Edita";
  p["Macros2.Edita"] = cabecalho;
  for (const char* nome :
       {"Macros2.Conf", "Macros2.Visibilidade", "Macros2.RegrasConsulta", "Macros2.TabelaDinamica"}) {
    tabelas::Processador itens;
    itens.Nome = std::string("bp_") + nome;
    itens.ComandoExclusao = std::string(nome) + ".Apagar";
    p[nome] = itens;
  }
}

}  // namespace dbclient
