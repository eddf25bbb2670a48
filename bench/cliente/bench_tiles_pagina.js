// The tile benchmark page's function: loads the given tile addresses through the client's
// scheme as images, `paralelos` at a time (as the map layer asks for a screenful of them), and
// answers the milliseconds it took with the tiles loaded.
'use strict';
NorvaleMapa.registrar('buscarTiles', async (enderecos, paralelos) => {
  let proximo = 0;
  let tiles = 0;
  const carregar = (endereco) => new Promise((pronto, falha) => {
    const img = new Image();
    img.onload = () => pronto();
    img.onerror = () => falha(new Error('tile não carregou: ' + endereco));
    img.src = endereco;
  });
  const t0 = performance.now();
  const trabalhador = async () => {
    while (proximo < enderecos.length) {
      await carregar(enderecos[proximo++]);
      tiles++;
    }
  };
  await Promise.all(Array.from({ length: paralelos }, trabalhador));
  return [performance.now() - t0, tiles];
});
