// The fleet bench page's functions: a tick's updates kept in the page and applied by its own
// script through the page's own atualizarVeiculo (the baseline of the tick sent by the screen).
'use strict';
let guardada = [];
NorvaleMapa.registrar('guardarTick', (lista) => {
  guardada = lista;
  return guardada.length;
});
NorvaleMapa.registrar('aplicarTickLocal', () => {
  const um = NorvaleMapa.funcao('atualizarVeiculo');
  const t0 = performance.now();
  let movidos = 0;
  for (const a of guardada) if (um.apply(null, a)) movidos++;
  return [performance.now() - t0, movidos];
});
