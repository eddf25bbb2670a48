// The sector screen's page: the day's sectors (layer "setores") and the vehicles that run them
// (layer "veiculos"). This part answers the date reload; the drawing comes with the screen's map.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  // Another day: every sector leaves the page.
  M.registrar('removerSetores', () => f('limparCamada')('setores'));
})();
