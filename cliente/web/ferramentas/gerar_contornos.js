// Turns the Natural Earth 1:110m country outlines (public domain, npm "world-atlas", TopoJSON)
// into the GeoJSON script the map pages draw beneath the tiles, so a page offline still shows
// where it is. Run once, after `npm install` in cliente/web, and commit the result:
//   node ferramentas/gerar_contornos.js > html/contornos.js
// Positions keep two decimals (about 1 km), plenty at the scale of these outlines.
'use strict';
const path = require('path');
const topo = require(path.join(__dirname, '..', 'node_modules', 'world-atlas', 'countries-110m.json'));

const escala = topo.transform.scale;
const deslocamento = topo.transform.translate;
const arredondar = (v) => Math.round(v * 100) / 100;

// Arcs are stored as quantised deltas: accumulate, then scale and move.
const arcos = topo.arcs.map((arco) => {
  let x = 0;
  let y = 0;
  return arco.map(([dx, dy]) => {
    x += dx;
    y += dy;
    return [arredondar(x * escala[0] + deslocamento[0]), arredondar(y * escala[1] + deslocamento[1])];
  });
});

// A ring lists arc indexes; ~i walks arc i backwards. Consecutive arcs share their joint point.
function anel(indices) {
  const pontos = [];
  for (const i of indices) {
    const arco = i < 0 ? arcos[~i].slice().reverse() : arcos[i];
    arco.forEach((p, k) => {
      if (k > 0 || pontos.length === 0) pontos.push(p);
    });
  }
  return pontos;
}

const feicoes = [];
for (const g of topo.objects.countries.geometries) {
  if (g.type === 'Polygon') {
    feicoes.push({ type: 'Feature', properties: {}, geometry: { type: 'Polygon', coordinates: g.arcs.map(anel) } });
  } else if (g.type === 'MultiPolygon') {
    feicoes.push({
      type: 'Feature',
      properties: {},
      geometry: { type: 'MultiPolygon', coordinates: g.arcs.map((p) => p.map(anel)) },
    });
  }
}

process.stdout.write('// Natural Earth 1:110m country outlines (public domain), made by ferramentas/gerar_contornos.js.\n');
process.stdout.write('window.NORVALE_CONTORNOS = ' + JSON.stringify({ type: 'FeatureCollection', features: feicoes }) + ';\n');
