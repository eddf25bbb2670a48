// The tests' page functions, added to the base page's table.
'use strict';
NorvaleMapa.registrar('externo', (nome, args) => {
  const f = NorvaleMapa.external && NorvaleMapa.external[nome];
  if (!f) throw new Error('sem ' + nome);
  return f.apply(null, args);
});
NorvaleMapa.registrar('nunca', () => new Promise(() => {}));
NorvaleMapa.registrar('falhar', (texto) => {
  throw new Error(texto);
});
NorvaleMapa.registrar('injetado', () => window.__injetado === true);
NorvaleMapa.registrar('navegar', (url) => {
  location.href = url;
  return true;
});
NorvaleMapa.registrar('buscar', (url) => fetch(url).then((r) => r.status, (e) => 'falhou'));
NorvaleMapa.registrar('imagem', (url) => new Promise((resolve) => {
  const img = new Image();
  img.onload = () => resolve([img.naturalWidth, img.naturalHeight]);
  img.onerror = () => resolve('falhou');
  img.src = url;
}));
NorvaleMapa.registrar('erroNoConsole', (texto) => {
  console.error(texto);
  return true;
});
// Stands for the user: a click and a mouse move on the map at a position.
NorvaleMapa.registrar('simularMouse', (evento, lat, lng) => {
  NorvaleMapa.mapa().fire(evento, { latlng: L.latLng(lat, lng) });
  return true;
});
// Whether the page's "no base map" word shows (null: the page has none).
NorvaleMapa.registrar('avisoSemFundo', () => {
  const aviso = document.querySelector('.norvale-sem-fundo');
  return aviso ? aviso.textContent + ':' + (getComputedStyle(aviso).display !== 'none') : null;
});
// The map's size in pixels, as the page sees it.
NorvaleMapa.registrar('tamanho', () => {
  const t = NorvaleMapa.mapa().getSize();
  return [t.x, t.y];
});
// Where a position lies in the view, in whole pixels from its top left corner.
NorvaleMapa.registrar('pixelDe', (lat, lng) => {
  const p = NorvaleMapa.mapa().latLngToContainerPoint([lat, lng]);
  return [Math.round(p.x), Math.round(p.y)];
});
