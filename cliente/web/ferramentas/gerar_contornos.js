// Turns the Natural Earth 1:110m country outlines (public domain, npm "world-atlas", TopoJSON)
// into the script the map pages draw beneath the tiles, so a page offline still shows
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

// Polygons, each a list of rings, each ring flat: lng, lat, lng, lat... (the page puts them on the
// map's unit square once and draws them itself).
const poligonos = [];
for (const g of topo.objects.countries.geometries) {
  if (g.type === 'Polygon') poligonos.push(g.arcs.map((a) => anel(a).flat()));
  else if (g.type === 'MultiPolygon') g.arcs.forEach((p) => poligonos.push(p.map((a) => anel(a).flat())));
}

process.stdout.write('// Natural Earth 1:110m country outlines (public domain), made by ferramentas/gerar_contornos.js.\n');
process.stdout.write(
  '// Polygons, each a list of rings, each ring its longitudes and latitudes in turn (lng, lat, lng, lat...).\n');
process.stdout.write('// Read with JSON.parse: quicker than the script parser on a literal of this size.\n');
// Only digits, signs, points, commas and brackets: safe inside the quotes.
process.stdout.write("window.NORVALE_CONTORNOS = JSON.parse('" + JSON.stringify(poligonos) + "');\n");
