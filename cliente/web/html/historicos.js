// Tracks of a vehicle's history with their stops, for the pages that load this after mapa.js
// (the alarm monitor's and the alarm report preview's). Each track and each stop list comes in
// the vector map's positions and in the satellite's (null when the same); the page shows the form
// of the map type in use and, at a switch of type, the other one, so nothing is sent again and the
// view stays. A click on a track asks the client for the balloon of the segment under the mouse.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  const trilhas = [];  // by the client's index: {legenda, linha, pontos, paradas, polyline, clicavel}

  function numero(v, nome) {
    if (typeof v !== 'number' || !isFinite(v)) throw new Error(nome + ': número esperado');
    return v;
  }
  function indice(v, nome) {
    const i = numero(v, nome);
    if (!Number.isInteger(i) || i < 0) throw new Error(nome + ': índice inválido');
    return i;
  }
  function posicoes(v, nome) {
    if (!Array.isArray(v)) throw new Error(nome + ': lista esperada');
    return v.map((p, k) => {
      if (!p || typeof p !== 'object') throw new Error(nome + '[' + k + ']: posição esperada');
      return { lat: numero(p.lat, nome + '[' + k + '].lat'), lng: numero(p.lng, nome + '[' + k + '].lng') };
    });
  }
  function tipo() {
    return f('estado')().tipo === 'S' ? 'S' : 'V';
  }
  function forma(par) {
    return tipo() === 'S' && par.S ? par.S : par.V;
  }
  function linhaDe(v, nome) {
    if (!v || typeof v !== 'object') throw new Error(nome + ': linha esperada');
    return { pontos: posicoes(v.pontos, nome + '.pontos'), opcoes: v.opcoes && typeof v.opcoes === 'object' ? v.opcoes : {} };
  }
  function paradasDe(v, nome) {
    if (!Array.isArray(v)) throw new Error(nome + ': lista esperada');
    return v.map((p, k) => {
      if (!p || typeof p !== 'object') throw new Error(nome + '[' + k + ']: parada esperada');
      const latlng = posicoes([p.latlng], nome + '[' + k + '].latlng')[0];
      return { latlng, html: typeof p.html === 'string' ? p.html : '', title: typeof p.title === 'string' ? p.title : '' };
    });
  }
  // The segment (points s and s + 1) nearest the click.
  function segmentoMaisProximo(pontos, clique) {
    let melhor = 0;
    let menor = Infinity;
    for (let s = 0; s + 1 < pontos.length; s++) {
      const a = pontos[s];
      const b = pontos[s + 1];
      const d = Math.hypot((a.lat + b.lat) / 2 - clique.lat, (a.lng + b.lng) / 2 - clique.lng);
      if (d < menor) {
        menor = d;
        melhor = s;
      }
    }
    return melhor;
  }

  function camada() {
    return M.camada('historicos');
  }
  function desenharParadas() {
    f('limparCamada')('paradas');
    trilhas.forEach((t, i) => {
      if (!t || !t.paradas || t.oculta) return;
      f('adicionarMarcadores')('paradas', forma(t.paradas).map((p, k) => Object.assign({}, p, { id: i + '_' + k })));
    });
  }
  function redesenhar() {
    for (const t of trilhas) if (t) t.polyline.setLatLngs(forma(t.linha).pontos.map((p) => [p.lat, p.lng]));
    desenharParadas();
  }

  M.registrar('clearHistoricos', () => {
    trilhas.length = 0;
    f('limparCamada')('historicos');
    f('limparCamada')('paradas');
    return true;
  });
  // A track at the client's index: its caption, its line and points in the vector map's
  // positions and in the satellite's (null: the same), and whether a click asks for the balloon.
  M.registrar('addHistorico', (i, legenda, linha, pontos, linhaS, pontosS, centralizar, clicavel) => {
    const k = indice(i, 'addHistorico');
    const t = {
      legenda: typeof legenda === 'string' ? legenda : '',
      linha: { V: linhaDe(linha, 'linha'), S: linhaS === null || linhaS === undefined ? null : linhaDe(linhaS, 'linhaS') },
      pontos: { V: posicoes(pontos, 'pontos'), S: pontosS === null || pontosS === undefined ? null : posicoes(pontosS, 'pontosS') },
      paradas: null,
      clicavel: clicavel !== false,
      oculta: false,
    };
    if (trilhas[k]) camada().grupo.removeLayer(trilhas[k].polyline);
    const l = forma(t.linha);
    f('adicionarPolylines')('historicos', [{ pontos: l.pontos, opcoes: l.opcoes, texto: t.legenda }]);
    const c = camada();
    t.polyline = c.polylines[c.polylines.length - 1];
    // The caption shows on hover; the click asks for the segment's balloon instead.
    t.polyline.unbindPopup();
    if (t.legenda) t.polyline.bindTooltip(t.legenda, { sticky: true });
    t.polyline.on('click', (e) => {
      const n = trilhas.indexOf(t);
      const todos = forma(t.pontos);
      if (n < 0 || !t.clicavel || todos.length < 2 || !M.external || !M.external.GetInfoHistorico) return;
      const s = segmentoMaisProximo(todos, e.latlng);
      const a = todos[s];
      const b = todos[s + 1];
      M.external.GetInfoHistorico(String(n), String(s), String(a.lat), String(a.lng), String(b.lat), String(b.lng))
        .then((html) => { if (html) L.popup().setLatLng(e.latlng).setContent(html).openOn(M.mapa()); },
          (x) => console.error('GetInfoHistorico: ' + x.message));
    });
    trilhas[k] = t;
    if (centralizar === true) M.mapa().fitBounds(t.polyline.getBounds(), { animate: false });
    return trilhas.length;
  });
  // The stops of the track at that index, in both forms (null: the same).
  M.registrar('addParadas', (i, paradas, paradasS) => {
    const t = trilhas[indice(i, 'addParadas')];
    if (!t) return false;
    t.paradas = { V: paradasDe(paradas || [], 'paradas'),
      S: paradasS === null || paradasS === undefined ? null : paradasDe(paradasS, 'paradasS') };
    desenharParadas();
    return forma(t.paradas).length;
  });
  // Every track and its stops off the map; they stay known, so the same period asked again is only
  // shown.
  M.registrar('esconderHistoricos', () => {
    for (const t of trilhas) {
      if (!t) continue;
      t.oculta = true;
      camada().grupo.removeLayer(t.polyline);
    }
    desenharParadas();
    return trilhas.length;
  });
  // The track at that index on the map again with its stops.
  M.registrar('mostrarHistoricos', (i) => {
    const t = trilhas[indice(i, 'mostrarHistoricos')];
    if (!t) return false;
    t.oculta = false;
    camada().grupo.addLayer(t.polyline);
    desenharParadas();
    return true;
  });
  // What each track shows now: its points, first point and stops in the form in use.
  M.registrar('dadosHistoricos', () => trilhas.map((t) => {
    if (!t) return null;
    const p = t.polyline.getLatLngs();
    const ps = t.paradas ? forma(t.paradas) : [];
    return { legenda: t.legenda, visivel: !t.oculta, cor: t.polyline.options.color, pontos: forma(t.pontos).length,
      primeiro: p.length ? { lat: p[0].lat, lng: p[0].lng } : null,
      paradas: ps.length, primeiraParada: ps.length ? ps[0].latlng : null };
  }));

  // A switch of map type shows the tracks in that type's positions.
  const setMapTypeBase = f('setMapType');
  M.registrar('setMapType', (tipoMapa) => {
    const r = setMapTypeBase(tipoMapa);
    redesenhar();
    return r;
  });
  if (M.mapa()) M.mapa().on('baselayerchange', () => setTimeout(redesenhar, 0));
})();
