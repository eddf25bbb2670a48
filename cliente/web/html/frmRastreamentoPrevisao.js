// The forecast screen's page: on top of the forecast pages' sectors and vehicles (previsao.js),
// the activities of a run the activities dialog plots (layer "atividades").
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  M.registrar('plotarAtividade', (marcadores) => f('adicionarMarcadores')('atividades', marcadores));
  M.registrar('esconderAtividade', () => f('limparCamada')('atividades'));
})();
