// What every tracking page shares beside the page runtime (mapa.js): the map tools of the
// tracking screens' context menu. Distance measuring, the addresses drawn by the geocode and the
// address search, the route between a marked start and a marked arrival.
//
// Layers: "enderecos" (address markers, their balloons the client's escaped HTML), "medicoes"
// (the measured line and its points), "rota" (the start, the arrival and the route's line).
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);

  function posicao(p, nome) {
    if (!p || typeof p !== 'object' || typeof p.lat !== 'number' || typeof p.lng !== 'number' ||
        !isFinite(p.lat) || !isFinite(p.lng))
      throw new Error(nome + ': posição esperada');
    return L.latLng(p.lat, p.lng);
  }
  function balao(html) {
    return typeof html === 'string' ? html : '';
  }

  // ------------------------------------------------------------------ addresses

  // The address markers in drawing order (the balloon trigger opens the last one).
  const enderecos = [];
  M.enderecos = enderecos;

  M.registrar('plotarEndereco', (pos, html) => {
    const marcador = L.marker(posicao(pos, 'plotarEndereco'));
    marcador.bindPopup(balao(html));
    marcador.norvale = { title: '' };
    const c = M.camada('enderecos');
    c.grupo.addLayer(marcador);
    c.marcadores.set('e' + (enderecos.length + 1), marcador);
    enderecos.push(marcador);
    return enderecos.length;
  });
  // Opens the balloon of the last address drawn; answers the text it shows ("" without one).
  M.registrar('trigger', () => {
    const ultimo = enderecos[enderecos.length - 1];
    if (!ultimo) return '';
    ultimo.openPopup();
    const el = ultimo.getPopup().getElement();
    return el ? el.querySelector('.leaflet-popup-content').textContent : '';
  });
  M.registrar('removerEnderecos', () => {
    const c = M.camada('enderecos');
    c.grupo.clearLayers();
    c.marcadores.clear();
    enderecos.length = 0;
    return true;
  });

  // ------------------------------------------------------------------ distance measuring

  let medindo = false;
  let pontosMedicao = [];
  let linhaMedicao = null;
  function metros(pontos) {
    let total = 0;
    for (let i = 1; i < pontos.length; ++i) total += pontos[i - 1].distanceTo(pontos[i]);
    return total;
  }
  function textoDistancia(m) {
    return m >= 1000 ? (m / 1000).toFixed(2) + ' km' : Math.round(m) + ' m';
  }
  function aoClicarMedindo(e) {
    if (!medindo) return;
    const c = M.camada('medicoes');
    pontosMedicao.push(e.latlng);
    c.grupo.addLayer(L.circleMarker(e.latlng, { radius: 4, color: '#c0392b', weight: 1, fillOpacity: 1 }));
    if (!linhaMedicao) {
      linhaMedicao = L.polyline(pontosMedicao, { color: '#c0392b', weight: 3 });
      c.grupo.addLayer(linhaMedicao);
      c.polylines.push(linhaMedicao);
    } else {
      linhaMedicao.setLatLngs(pontosMedicao);
    }
    linhaMedicao.bindTooltip(textoDistancia(metros(pontosMedicao)), { permanent: true }).openTooltip();
  }
  let ouvindo = false;
  // -1 turns measuring on, 0 turns it off (what was measured stays until removerMedicoes).
  M.registrar('medirDistancia', (v) => {
    if (!ouvindo && M.mapa()) {
      M.mapa().on('click', aoClicarMedindo);
      ouvindo = true;
    }
    medindo = Number(v) !== 0;
    pontosMedicao = [];
    linhaMedicao = null;
    return medindo;
  });
  // Adds a measured point as a click would (the client's tests and the route editor reuse it).
  M.registrar('adicionarPontoMedicao', (pos) => {
    aoClicarMedindo({ latlng: posicao(pos, 'adicionarPontoMedicao') });
    return Math.round(metros(pontosMedicao));
  });
  M.registrar('removerMedicoes', () => {
    const c = M.camada('medicoes');
    c.grupo.clearLayers();
    c.polylines = [];
    pontosMedicao = [];
    linhaMedicao = null;
    return true;
  });

  // ------------------------------------------------------------------ route

  function marcarPonto(id, pos, html, cor) {
    const c = M.camada('rota');
    const antigo = c.marcadores.get(id);
    if (antigo) c.grupo.removeLayer(antigo);
    const m = L.circleMarker(posicao(pos, id), { radius: 8, color: cor, weight: 2, fillColor: cor, fillOpacity: 0.8 });
    m.norvale = { title: id };
    m.bindPopup(balao(html));
    c.marcadores.set(id, m);
    c.grupo.addLayer(m);
    m.openPopup();
    return c.marcadores.size;
  }
  M.registrar('addPontoPartida', (pos, html) => marcarPonto('partida', pos, html, '#1e8449'));
  M.registrar('addPontoChegada', (pos, html) => marcarPonto('chegada', pos, html, '#b03a2e'));

  function limparLinhaRota() {
    const c = M.camada('rota');
    for (const p of c.polylines) c.grupo.removeLayer(p);
    c.polylines = [];
  }
  M.registrar('limparPontosRota', () => {
    const c = M.camada('rota');
    c.grupo.clearLayers();
    c.marcadores.clear();
    c.polylines = [];
    return true;
  });

  // The map service's route as points: a JSON list of [lat, lng] or {lat, lng}, or a text of
  // "lat,lng" pairs separated by ";". Anything else: no points.
  function pontosDaRota(texto) {
    if (typeof texto !== 'string' || texto === '' || texto === 'null') return [];
    let v = null;
    try {
      v = JSON.parse(texto);
    } catch (e) {
      v = texto.split(';').map((par) => par.split(',').map(Number));
    }
    if (v && !Array.isArray(v) && Array.isArray(v.pontos)) v = v.pontos;
    if (!Array.isArray(v)) return [];
    const r = [];
    for (const p of v) {
      const lat = Array.isArray(p) ? p[0] : p && p.lat;
      const lng = Array.isArray(p) ? p[1] : p && p.lng;
      if (typeof lat === 'number' && typeof lng === 'number' && isFinite(lat) && isFinite(lng)) r.push([lat, lng]);
    }
    return r;
  }
  // The route between [partida, chegada] through the bridge's route search; answers the points drawn.
  M.registrar('roteirizar', (pontos) => {
    if (!Array.isArray(pontos) || pontos.length !== 2) throw new Error('roteirizar: partida e chegada esperadas');
    const a = posicao(pontos[0], 'partida');
    const b = posicao(pontos[1], 'chegada');
    if (!M.external || !M.external.BuscarRota) return 0;
    const tipo = f('estado')().tipo;
    return M.external.BuscarRota(String(a.lat), String(a.lng), String(b.lat), String(b.lng), tipo).then((texto) => {
      limparLinhaRota();
      const linha = pontosDaRota(texto);
      if (linha.length < 2) return 0;
      const c = M.camada('rota');
      const forma = L.polyline(linha, { color: '#2e86c1', weight: 4, opacity: 0.8 });
      c.polylines.push(forma);
      c.grupo.addLayer(forma);
      return linha.length;
    });
  });
})();
