// The route map's page: the itinerary's stops (markers with their circles, layer "paradas"), each
// in-route stop's segment (its steps' polylines, layer "segmentos") and the marked stretches
// (layer "trechos"). The client's route sends one call per drawing command with the members of
// the route's literals; every text from data is shown as text, only a toll's markup (escaped by the
// client) as HTML.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const R = M.rotas;
  const cores = { blue: '#2e6fd8', green: '#1e9e4a', red: '#d23a2a', orange: '#f08c00', sleep: '#7b4fc4' };

  const paradas = new Map();    // codigo -> { marker, circulo, dados, info }
  const segmentos = new Map();  // codigo -> { linhas: [L.polyline], pts }
  const indices = new Map();    // position in the route's list -> codigo
  let modoInserir = false;
  let trechos = [];

  const tipoMapa = () => M.funcao('estado')().tipo;
  const lat = (o) => Number(tipoMapa() === 'S' ? o.latS : o.latV);
  const lng = (o) => Number(tipoMapa() === 'S' ? o.lngS : o.lngV);
  const texto = (v) => (v === undefined || v === null ? '' : String(v));

  // A balloon of label / value lines, every value as text; the toll's markup as HTML.
  function balao(linhas, pedagio) {
    const div = document.createElement('div');
    div.className = 'norvale-titulo';
    for (const [rotulo, valor] of linhas) {
      if (valor === undefined || valor === null || valor === '') continue;
      const l = document.createElement('div');
      if (rotulo) {
        const b = document.createElement('b');
        b.textContent = rotulo + ': ';
        l.appendChild(b);
      }
      l.appendChild(document.createTextNode(texto(valor)));
      div.appendChild(l);
    }
    if (typeof pedagio === 'string' && pedagio !== '') {
      const p = document.createElement('div');
      p.innerHTML = pedagio;
      div.appendChild(p);
    }
    return div;
  }
  function linhasParada(d, info) {
    const i = info || {};
    return [['', d.tipoParada ? d.tipoParada + ' - ' + texto(d.descricao) : d.descricao], ['Janela', d.janela],
            ['Chegada', i.chegada !== undefined ? i.chegada : d.chegada], ['Saída', i.saida !== undefined ? i.saida : d.saida],
            ['Permanência', i.permanencia !== undefined ? i.permanencia : d.permanencia],
            ['Tempo', i.tempo !== undefined ? i.tempo : d.tempo], ['Distância', i.distancia !== undefined ? i.distancia : d.distancia]];
  }

  function removerParada(codigo) {
    const p = paradas.get(codigo);
    if (!p) return;
    const c = M.camada('paradas');
    c.grupo.removeLayer(p.marker);
    if (p.circulo) c.grupo.removeLayer(p.circulo);
    c.marcadores.delete(String(codigo));
    paradas.delete(codigo);
  }
  function removerSegmento(codigo) {
    const s = segmentos.get(codigo);
    if (!s) return false;
    const c = M.camada('segmentos');
    for (const l of s.linhas) c.grupo.removeLayer(l);
    c.polylines = c.polylines.filter((l) => !s.linhas.includes(l));
    segmentos.delete(codigo);
    return true;
  }

  M.registrar('alterarmarker', (args) => {
    const d = args && args.marker;
    if (!d || typeof d !== 'object') throw new Error('alterarmarker: marker esperado');
    const codigo = Number(d.codigo);
    const anterior = paradas.get(codigo);
    removerParada(codigo);
    const pos = [lat(d), lng(d)];
    const cor = cores[d.icone] || cores.blue;
    const marker = L.circleMarker(pos, { radius: 8, color: '#222', weight: 1, fillColor: cor, fillOpacity: 0.95 });
    const titulo = texto(d.tipoParada) + ' - ' + texto(d.descricao);
    marker.bindTooltip(() => {
      const div = document.createElement('div');
      div.className = 'norvale-titulo';
      div.textContent = titulo;
      return div;
    });
    const info = anterior ? anterior.info : null;
    marker.bindPopup(() => balao(linhasParada(d, info && info[0])));
    marker.on('click', () => {
      if (M.external && M.external.SelecionarPontoParada) M.external.SelecionarPontoParada(codigo);
    });
    marker.norvale = { title: titulo };
    const raio = Number(d.raio);
    const circulo = raio > 0 ? L.circle(pos, { radius: raio, color: cor, weight: 1, fillOpacity: 0.1 }) : null;
    const c = M.camada('paradas');
    c.grupo.addLayer(marker);
    if (circulo) c.grupo.addLayer(circulo);
    c.marcadores.set(String(codigo), marker);
    paradas.set(codigo, { marker, circulo, dados: d, info });
    indices.set(Number(d.posicao), codigo);
    return paradas.size;
  });

  M.registrar('alterarinfo', (args) => {
    const codigo = Number(args && args.codigo);
    const pts = Array.isArray(args && args.pts) ? args.pts : [];
    const p = paradas.get(codigo);
    if (p) {
      p.info = pts;
      p.marker.setPopupContent(balao(linhasParada(p.dados, pts[0])));
    }
    const s = segmentos.get(codigo);
    if (s) {
      s.linhas.forEach((l, i) => {
        const info = pts[i + 1];
        if (!info) return;
        l.bindPopup(balao([['', info.instrucao], ['Trecho', info.distanciaTrecho], ['Distância', info.distancia],
                           ['Horário', info.datahora], ['Tempo', info.tempo]], info.pedagio));
      });
    }
    return pts.length;
  });

  M.registrar('inserirsegmento', (args) => {
    const codigo = Number(args && args.codigo);
    const pts = Array.isArray(args && args.pts) ? args.pts : [];
    removerSegmento(codigo);
    const c = M.camada('segmentos');
    const linhas = [];
    const passos = pts.slice(1);
    passos.forEach((p, i) => {
      let vertices = [];
      try {
        vertices = p.polyline ? R.decodificar(String(p.polyline)) : [];
      } catch (e) {
        vertices = [];
      }
      if (vertices.length < 2) {
        const prox = passos[i + 1];
        vertices = prox ? [[lat(p), lng(p)], [lat(prox), lng(prox)]] : [[lat(p), lng(p)]];
      }
      const reto = p.polyline === undefined || p.polyline === '';
      const linha = L.polyline(vertices, { color: reto ? '#888' : '#2e86c1', weight: 4, opacity: 0.8,
                                           dashArray: reto ? '6 6' : undefined });
      linha.norvale = { codigo, indice: i };
      linha.bindPopup(balao([['', p.instrucao]], p.pedagio));
      linha.on('click', () => {
        if (modoInserir && M.external && M.external.PosicaoSegmento) {
          modoInserir = false;
          M.external.PosicaoSegmento(codigo);
        }
      });
      c.grupo.addLayer(linha);
      c.polylines.push(linha);
      linhas.push(linha);
    });
    segmentos.set(codigo, { linhas, pts });
    return linhas.length;
  });

  M.registrar('deletesegmento', (args) => removerSegmento(Number(args && args.codigo)));
  M.registrar('excluir', (args) => {
    const codigo = Number(args && args.codigo);
    removerSegmento(codigo);
    removerParada(codigo);
    return true;
  });
  M.registrar('mapearpixel', () => true);
  M.registrar('alterarraio', (args) => {
    const p = paradas.get(Number(args && args.codigo));
    if (!p || !p.circulo) return false;
    p.circulo.setRadius(Number(args.raio) || 0);
    p.dados.raio = Number(args.raio) || 0;
    return true;
  });
  // The next click on a segment tells the client where to put the stop it is inserting.
  M.registrar('inserir', () => {
    modoInserir = true;
    return true;
  });
  M.registrar('iniciar', (args) => {
    const pts = Array.isArray(args && args.pts) ? args.pts : [];
    const validos = pts.filter((p) => p && isFinite(p.lat) && isFinite(p.lng)).map((p) => [p.lat, p.lng]);
    if (validos.length) M.mapa().fitBounds(L.latLngBounds(validos), { animate: false, padding: [20, 20] });
    M.empurrarEstado();
    return validos.length;
  });
  M.registrar('centralizar', (la, ln) => M.funcao('setCenter')(la, ln));

  // The marked stretches: stop index and step index of each start and end.
  M.registrar('marcartrechos', (args) => {
    const c = M.camada('trechos');
    c.grupo.clearLayers();
    c.polylines = [];
    trechos = [];
    if (!args || Number(args.opcao) === 0) return 0;
    for (const t of Array.isArray(args.trechos) ? args.trechos : []) {
      const vertices = [];
      for (let i = Number(t.iArr); i <= Number(t.fArr); i++) {
        const s = segmentos.get(indices.get(i));
        if (!s) continue;
        const de = i === Number(t.iArr) ? Number(t.iSeg) : 0;
        const ate = i === Number(t.fArr) ? Number(t.fSeg) : s.linhas.length;
        for (let j = de; j < ate && j < s.linhas.length; j++) vertices.push(...s.linhas[j].getLatLngs());
      }
      if (vertices.length < 2) continue;
      const linha = L.polyline(vertices, { color: '#e0218a', weight: 7, opacity: 0.6 });
      c.grupo.addLayer(linha);
      c.polylines.push(linha);
      trechos.push(linha);
    }
    return trechos.length;
  });

  // The rest calculation's cuts of stop i's steps (the client's route asks them).
  function passo(i, j) {
    const s = segmentos.get(indices.get(Number(i)));
    const p = s && s.pts[Number(j) + 1];
    if (!p) throw new Error('passo inexistente: ' + i + ',' + j);
    return p;
  }
  M.registrar('encontrarPrimeiroPonto', (i) => {
    const p = passo(i, 0);
    const v = R.decodificar(String(p.polyline || ''));
    return R.cortar(p.polyline, v.length > 1 ? R.metros(v[0], v[1]) : 0);
  });
  M.registrar('encontrarUltimoPonto', (i) => {
    const s = segmentos.get(indices.get(Number(i)));
    if (!s || s.pts.length < 2) throw new Error('segmento inexistente: ' + i);
    const p = s.pts[s.pts.length - 1];
    const v = R.decodificar(String(p.polyline || ''));
    let total = 0;
    for (let k = 1; k < v.length; k++) total += R.metros(v[k - 1], v[k]);
    return R.cortar(p.polyline, v.length > 1 ? total - R.metros(v[v.length - 2], v[v.length - 1]) : 0);
  });
  // Step j - 1 of stop i cut at `metros` from its start.
  M.registrar('encontrarPontoDescanso', (metros, i, j) => R.cortar(passo(i, Number(j) - 1).polyline, metros));

  // The map takes the keyboard focus (the client asks it when the mouse comes over the page, so
  // the wheel and the keys reach the map).
  M.registrar('focarmapa', () => {
    const c = M.mapa().getContainer();
    if (!c.hasAttribute('tabindex')) c.tabIndex = 0;
    c.focus({ preventScroll: true });
    return document.activeElement === c;
  });

  // Several drawing calls in one: [[function, [arguments]], ...]; their answers in order.
  M.registrar('lote', (chamadas) => {
    if (!Array.isArray(chamadas)) throw new Error('lote: lista esperada');
    return chamadas.map((c) => {
      const funcao = Array.isArray(c) ? M.funcao(String(c[0])) : null;
      if (typeof funcao !== 'function') throw new Error('lote: função desconhecida');
      return funcao.apply(null, Array.isArray(c[1]) ? c[1] : []);
    });
  });

  // What the page shows, for the client's checks: each stop's code, title and position, each
  // segment's steps, the marked stretches.
  M.registrar('desenho', () => ({
    paradas: [...paradas.entries()].map(([codigo, p]) => ({
      codigo, titulo: p.marker.norvale.title, lat: p.marker.getLatLng().lat, lng: p.marker.getLatLng().lng,
      raio: p.circulo ? p.circulo.getRadius() : 0 })),
    segmentos: [...segmentos.entries()].map(([codigo, s]) => ({ codigo, passos: s.linhas.length })),
    trechos: trechos.length,
    focoNoMapa: document.activeElement === M.mapa().getContainer(),
  }));
})();
