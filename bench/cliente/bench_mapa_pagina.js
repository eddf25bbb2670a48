// The benchmark page's functions: the position batches kept in the page and applied by its own
// script (the baseline of the batches sent through PaginaMapa.Chamar), and the bridge round trip
// timed from the page beside an empty call of the channel.
'use strict';
const lotes = [];
NorvaleMapa.registrar('guardarLote', (lote) => {
  lotes.push(lote);
  return lotes.length;
});
// Applies the kept batches `vezes` times through the base page's own moverMarcadores and answers
// the milliseconds it took with the positions moved.
NorvaleMapa.registrar('aplicarLocal', (camada, vezes) => {
  const mover = NorvaleMapa.funcao('moverMarcadores');
  let movidos = 0;
  const t0 = performance.now();
  for (let v = 0; v < vezes; v++) movidos += mover(camada, lotes[v % lotes.length]);
  return [performance.now() - t0, movidos];
});
// The same batches, one per animation frame: the canvas redrawn after each batch, as it is when
// the batches come from the client one call at a time.
NorvaleMapa.registrar('aplicarPorQuadro', async (camada, vezes) => {
  const mover = NorvaleMapa.funcao('moverMarcadores');
  let movidos = 0;
  const t0 = performance.now();
  for (let v = 0; v < vezes; v++) {
    movidos += mover(camada, lotes[v % lotes.length]);
    await new Promise((pronto) => requestAnimationFrame(() => pronto()));
  }
  return [performance.now() - t0, movidos];
});
function percentis(tempos) {
  tempos.sort((a, b) => a - b);
  return { p50: tempos[Math.floor(tempos.length * 0.5)], p99: tempos[Math.floor(tempos.length * 0.99)] };
}
// `n` sequential GetInfoVeiculo calls through the bridge's promise, and `n` calls of the empty
// object's method, timed in groups of 10 (the page's clock is coarse): the per-call time of each
// group, as p50 and p99 in ms.
NorvaleMapa.registrar('idaEVolta', async (n) => {
  const ext = NorvaleMapa.external;
  const vazio = NorvaleMapa.objetos.vazio;
  for (let i = 0; i < 50; i++) {
    await ext.GetInfoVeiculo('7');
    await vazio.Nada();
  }
  const ponte = [];
  const nada = [];
  for (let g = 0; g < n / 10; g++) {
    let t0 = performance.now();
    for (let i = 0; i < 10; i++) await ext.GetInfoVeiculo('7');
    ponte.push((performance.now() - t0) / 10);
    t0 = performance.now();
    for (let i = 0; i < 10; i++) await vazio.Nada();
    nada.push((performance.now() - t0) / 10);
  }
  return { ponte: percentis(ponte), vazio: percentis(nada) };
});
