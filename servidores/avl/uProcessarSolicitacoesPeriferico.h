#pragma once
// The device servers' broker handler: the functions the tunnel, the stores and the application
// server send to any device server. A device server derives its own for the device-specific
// functions (Acumular, InformarPacotesEnviados, Processar).
#include <string>

#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "plataforma/json/leitor.h"

class TProcessarSolicitacoesPeriferico : public TProcessarSolicitacoes {
public:
  using TProcessarSolicitacoes::TProcessarSolicitacoes;

protected:
  void ProcessarRespostaComando() override;
  void InformarConfiguracoesGerais() override;
  virtual void Acumular(const plataforma::json::Json&) {}
  virtual void InformarPacotesEnviados(const plataforma::json::Json&) {}
  virtual void Processar(const plataforma::json::Json&) {}
  plataforma::json::Json Corpo() const;
};
