// The travel-plan editor's map: the plan's control posts (circles of their radius in metres),
// fences (polygons) and routes (lines of their width in metres), each labelled with its
// description in its font colour; drawing fences and routes click by click, editing their
// vertices, moving fences and posts. The editor keeps the collections; this page mirrors them
// and reports what the user does through the runtime's state (field "evento", numbered), so the
// editor hears every click, close, move and vertex edit in order.
'use strict';
(function () {
  const N = window.NorvaleMapa;
  const postos = new Map();
  const cercas = new Map();
  const rotas = new Map();
  const selecao = { cercas: new Set(), rotas: new Set() };
  let grupo = null;
  let guia = null;
  let desenho = null; // {tipo, pontos: [latlng], regras}
  let edicaoVertices = null; // {tipo, id}
  let arrasto = null; // {tipo, id, inicio}
  let modoVisualizacao = false;
  let seq = 0;

  function texto(v) {
    return v === undefined || v === null ? '' : String(v);
  }
  function numero(v, nome) {
    const n = Number(v);
    if (typeof v !== 'number' || !isFinite(n)) throw new Error(nome + ': número esperado');
    return n;
  }
  function seis(v) {
    const r = Math.round(Number(v) * 1e6) / 1e6;
    return r === 0 ? 0 : r;
  }
  function cor(v, padrao) {
    const t = texto(v);
    return /^#[0-9a-fA-F]{6}$/.test(t) ? t : padrao;
  }
  function pontos(lista, nome) {
    if (!Array.isArray(lista)) throw new Error(nome + ': lista esperada');
    return lista.map((p, i) => L.latLng(numero(p[0], nome + '[' + i + '].lat'), numero(p[1], nome + '[' + i + '].lng')));
  }
  function pontosDe(latlngs) {
    const l = Array.isArray(latlngs[0]) ? latlngs[0] : latlngs;
    return l.map((p) => [seis(p.lat), seis(p.lng)]);
  }
  function id(v) {
    return numero(v, 'id');
  }

  // What happened, for the editor: one numbered report per event.
  function relatar(tipo, dados) {
    seq += 1;
    N.definirCampo('evento', JSON.stringify(Object.assign({ seq, tipo }, dados || {})));
  }
  function relatarSelecao() {
    N.definirCampo('selecao', JSON.stringify({ cercas: [...selecao.cercas], rotas: [...selecao.rotas] }));
  }
  function relatarBuffer() {
    N.definirCampo('buffer', JSON.stringify(desenho ? { tipo: desenho.tipo, pontos: pontosDe(desenho.pontos) } : null));
  }

  // The label: the description as text in its colour, beside the shape. A marker of its own
  // (a plain element the map only moves) rather than a tooltip, which measures itself on the page
  // as it opens: hundreds of them made the plan's loading crawl.
  let rotulos = null;
  function posicaoRotulo(camada) {
    return camada.getLatLng ? camada.getLatLng() : camada.getBounds().getCenter();
  }
  function rotular(camada, descricao, corFonte) {
    const div = document.createElement('div');
    div.className = 'norvale-titulo';
    div.textContent = texto(descricao);
    div.style.color = cor(corFonte, '#000000');
    div.style.whiteSpace = 'nowrap';
    div.style.background = 'rgba(255,255,255,0.75)';
    div.style.padding = '0 3px';
    const icone = L.divIcon({ html: div, className: '', iconSize: null, iconAnchor: [-6, 8] });
    if (camada.norvaleRotulo) {
      camada.norvaleRotulo.setIcon(icone);
      camada.norvaleRotulo.setLatLng(posicaoRotulo(camada));
    } else {
      camada.norvaleRotulo = L.marker(posicaoRotulo(camada), { icon: icone, interactive: false, keyboard: false });
      rotulos.addLayer(camada.norvaleRotulo);
    }
    camada.norvaleTexto = texto(descricao);
  }
  function moverRotulo(camada) {
    if (camada.norvaleRotulo) camada.norvaleRotulo.setLatLng(posicaoRotulo(camada));
  }
  function removerForma(camada) {
    grupo.removeLayer(camada);
    if (camada.norvaleRotulo) rotulos.removeLayer(camada.norvaleRotulo);
  }

  // ---------------------------------------------------------------- sizes in metres

  function metrosPorPixel(lat) {
    const m = N.mapa();
    return (40075016.686 * Math.cos((lat * Math.PI) / 180)) / (256 * Math.pow(2, m.getZoom()));
  }
  // The map's pixels per degree of longitude (the hit tolerances' bands are given in them).
  function pixelsPorGrau() {
    return (256 * Math.pow(2, N.mapa().getZoom())) / 360;
  }
  function larguraRota(r) {
    const c = r.getBounds().getCenter();
    return Math.max(1, Math.round(r.norvale.largura / metrosPorPixel(c.lat)));
  }
  function redimensionarRotas() {
    for (const r of rotas.values()) r.setStyle({ weight: larguraRota(r) });
  }
  function toleranciaRota() {
    const z = pixelsPorGrau();
    if (z <= 18000) return 10;
    if (z <= 40000) return 25;
    if (z <= 80000) return 40;
    if (z <= 110000) return 120;
    return 180;
  }

  // ---------------------------------------------------------------- shapes

  function desenharPosto(p) {
    const codigo = id(p.id);
    const centro = L.latLng(numero(p.lat, 'lat'), numero(p.lng, 'lng'));
    const c = postos.get(codigo);
    const opcoes = { radius: Math.max(1, numero(p.raio, 'raio')), color: cor(p.corPonto, '#ff0000'), weight: 1,
      fillColor: cor(p.corPonto, '#ff0000'), fillOpacity: 0.4 };
    const circulo = c || L.circle(centro, opcoes);
    if (c) {
      circulo.setLatLng(centro);
      circulo.setRadius(opcoes.radius);
      circulo.setStyle(opcoes);
    } else {
      grupo.addLayer(circulo);
      postos.set(codigo, circulo);
    }
    circulo.norvale = { id: codigo, descricao: texto(p.descricao), raio: opcoes.radius };
    rotular(circulo, p.descricao, p.corFonte);
    return circulo;
  }
  function desenharCerca(c) {
    const codigo = id(c.id);
    const vertices = pontos(c.pontos, 'pontos');
    const opcoes = { color: cor(c.cor, '#0000ff'), weight: 2, fillColor: cor(c.cor, '#0000ff'), fillOpacity: 0.3 };
    let poligono = cercas.get(codigo);
    if (poligono) {
      poligono.setLatLngs(vertices);
      poligono.setStyle(opcoes);
    } else {
      poligono = L.polygon(vertices, opcoes);
      grupo.addLayer(poligono);
      cercas.set(codigo, poligono);
    }
    poligono.norvale = { id: codigo, descricao: texto(c.descricao) };
    rotular(poligono, c.descricao, c.corFonte);
    return poligono;
  }
  function desenharRota(r) {
    const codigo = id(r.id);
    const vertices = pontos(r.pontos, 'pontos');
    let linha = rotas.get(codigo);
    const opcoes = { color: cor(r.cor, '#00a000'), opacity: 0.6, lineCap: 'round', lineJoin: 'round' };
    if (linha) {
      linha.setLatLngs(vertices);
      linha.setStyle(opcoes);
    } else {
      linha = L.polyline(vertices, opcoes);
      grupo.addLayer(linha);
      rotas.set(codigo, linha);
    }
    linha.norvale = { id: codigo, descricao: texto(r.descricao), largura: Math.max(1, Number(r.largura) || 50),
      corBorda: cor(r.corBorda, '#000000') };
    linha.setStyle({ weight: larguraRota(linha) });
    rotular(linha, r.descricao, r.corFonte);
    return linha;
  }
  function selecionar(tipo, codigo, somar) {
    const alvo = tipo === 'cerca' ? selecao.cercas : selecao.rotas;
    const formas = tipo === 'cerca' ? cercas : rotas;
    if (!somar) {
      for (const k of alvo) if (formas.get(k)) formas.get(k).setStyle({ dashArray: null });
      alvo.clear();
    }
    if (codigo !== null && formas.get(codigo)) {
      alvo.add(codigo);
      formas.get(codigo).setStyle({ dashArray: '6 4' });
    }
  }

  // ---------------------------------------------------------------- what lies under a point

  function postoEm(latlng) {
    const m = N.mapa();
    const alvo = m.latLngToContainerPoint(latlng);
    let melhor = null;
    let menor = 50;
    for (const [codigo, c] of postos) {
      const d = m.latLngToContainerPoint(c.getLatLng()).distanceTo(alvo);
      if (d <= menor) {
        menor = d;
        melhor = codigo;
      }
    }
    return melhor;
  }
  function dentro(latlng, vertices) {
    let r = false;
    for (let i = 0, j = vertices.length - 1; i < vertices.length; j = i++) {
      const a = vertices[i];
      const b = vertices[j];
      if ((a.lng > latlng.lng) !== (b.lng > latlng.lng) &&
          latlng.lat < ((b.lat - a.lat) * (latlng.lng - a.lng)) / (b.lng - a.lng) + a.lat) r = !r;
    }
    return r;
  }
  function cercaEm(latlng) {
    for (const [codigo, c] of cercas) if (dentro(latlng, c.getLatLngs()[0])) return codigo;
    return null;
  }
  function rotaEm(latlng) {
    const m = N.mapa();
    const p = m.latLngToContainerPoint(latlng);
    const tolerancia = toleranciaRota();
    for (const [codigo, r] of rotas) {
      const v = r.getLatLngs().map((q) => m.latLngToContainerPoint(q));
      if (v.length === 1 && v[0].distanceTo(p) <= tolerancia) return codigo;
      for (let i = 1; i < v.length; i++)
        if (L.LineUtil.pointToSegmentDistance(p, v[i - 1], v[i]) <= tolerancia) return codigo;
    }
    return null;
  }
  function objetoEm(latlng) {
    const posto = postoEm(latlng);
    if (posto !== null) return { tipo: 'posto', id: posto };
    const rota = rotaEm(latlng);
    if (rota !== null) return { tipo: 'rota', id: rota };
    const cerca = cercaEm(latlng);
    if (cerca !== null) return { tipo: 'cerca', id: cerca };
    return null;
  }

  // ---------------------------------------------------------------- drawing

  function limparGuia() {
    if (guia) guia.clearLayers();
  }
  function redesenharGuia(ate) {
    limparGuia();
    if (!desenho || desenho.pontos.length === 0) return;
    const estilo = desenho.tipo === 'cerca' ? { color: '#00c000', weight: 3 } : { color: '#0000ff', weight: 3 };
    const l = desenho.pontos.slice();
    if (ate) l.push(ate);
    guia.addLayer(L.polyline(l, Object.assign({ interactive: false }, estilo)));
  }
  // A fence's vertex rules: at most maxVertices, all within maxGrau of each other in both axes.
  function regraVertice(lista, novo, regras) {
    if (lista.length >= regras.maxVertices) return 'limite';
    for (const p of lista)
      if (Math.abs(p.lat - novo.lat) > regras.maxGrau || Math.abs(p.lng - novo.lng) > regras.maxGrau) return 'distancia';
    return '';
  }

  function clique(latlng, teclas) {
    teclas = teclas || {};
    if (desenho) {
      if (teclas.ctrl) return;
      if (desenho.tipo === 'cerca' && desenho.regras) {
        const falha = regraVertice(desenho.pontos, latlng, desenho.regras);
        if (falha) {
          relatar('recusado', { motivo: falha });
          return;
        }
      }
      desenho.pontos.push(latlng);
      redesenharGuia();
      relatarBuffer();
      return;
    }
    if (!edicaoVertices) {
      // Routes by their distance, fences by containment: each kind keeps its own selection.
      selecionar('rota', rotaEm(latlng), !!teclas.shift);
      selecionar('cerca', cercaEm(latlng), !!teclas.shift);
      relatarSelecao();
    }
    N.definirCampo('sob', JSON.stringify(objetoEm(latlng)));
  }

  function fechar() {
    if (!desenho) return null;
    const r = { tipo: desenho.tipo, pontos: pontosDe(desenho.pontos) };
    desenho = null;
    limparGuia();
    relatarBuffer();
    relatar('fechado', { desenho: r.tipo, pontos: r.pontos });
    return r;
  }

  // ---------------------------------------------------------------- dragging with Alt

  function iniciarArrasto(e) {
    if (modoVisualizacao || desenho || edicaoVertices) return false;
    const posto = postoEm(e.latlng);
    const cerca = posto === null ? cercaEm(e.latlng) : null;
    if (posto === null && cerca === null) return false;
    arrasto = posto !== null ? { tipo: 'posto', id: posto, inicio: e.latlng } : { tipo: 'cerca', id: cerca, inicio: e.latlng,
      originais: cercas.get(cerca).getLatLngs()[0].map((p) => L.latLng(p.lat, p.lng)) };
    N.mapa().dragging.disable();
    return true;
  }
  function continuarArrasto(latlng) {
    if (!arrasto) return;
    const dLat = latlng.lat - arrasto.inicio.lat;
    const dLng = latlng.lng - arrasto.inicio.lng;
    const forma = arrasto.tipo === 'posto' ? postos.get(arrasto.id) : cercas.get(arrasto.id);
    if (arrasto.tipo === 'posto') forma.setLatLng(latlng);
    else forma.setLatLngs(arrasto.originais.map((p) => L.latLng(p.lat + dLat, p.lng + dLng)));
    moverRotulo(forma);
  }
  function terminarArrasto(latlng) {
    if (!arrasto) return;
    continuarArrasto(latlng);
    const a = arrasto;
    arrasto = null;
    N.mapa().dragging.enable();
    if (a.tipo === 'posto') relatar('movido', { alvo: 'posto', id: a.id, pontos: [[seis(latlng.lat), seis(latlng.lng)]] });
    else relatar('movido', { alvo: 'cerca', id: a.id, pontos: pontosDe(cercas.get(a.id).getLatLngs()) });
  }

  // ---------------------------------------------------------------- the page's functions

  const funcoes = {
    // The whole plan: {postos: [...], cercas: [...], rotas: [...], visualizacao}.
    carregarCamadas(plano) {
      if (!plano || typeof plano !== 'object') throw new Error('carregarCamadas: plano esperado');
      grupo.clearLayers();
      rotulos.clearLayers();
      postos.clear();
      cercas.clear();
      rotas.clear();
      selecao.cercas.clear();
      selecao.rotas.clear();
      modoVisualizacao = !!plano.visualizacao;
      (plano.cercas || []).forEach(desenharCerca);
      (plano.rotas || []).forEach(desenharRota);
      (plano.postos || []).forEach(desenharPosto);
      return { postos: postos.size, cercas: cercas.size, rotas: rotas.size };
    },
    addPosto(p) {
      if (postos.has(id(p.id))) return false;
      desenharPosto(p);
      return true;
    },
    atualizarPosto(p) {
      if (!postos.has(id(p.id))) return false;
      desenharPosto(p);
      return true;
    },
    removerPosto(codigo) {
      const c = postos.get(id(codigo));
      if (!c) return false;
      removerForma(c);
      postos.delete(id(codigo));
      return true;
    },
    centralizarPosto(codigo, zoom) {
      const c = postos.get(id(codigo));
      if (!c) return false;
      N.mapa().setView(c.getLatLng(), numero(zoom, 'zoom'), { animate: false });
      N.empurrarEstado();
      return true;
    },
    addCerca(c) {
      if (cercas.has(id(c.id))) return false;
      desenharCerca(c);
      return true;
    },
    atualizarCerca(c) {
      if (!cercas.has(id(c.id))) return false;
      desenharCerca(c);
      return true;
    },
    removerCercas(ids) {
      let n = 0;
      for (const k of ids || []) {
        const c = cercas.get(id(k));
        if (!c) continue;
        removerForma(c);
        cercas.delete(id(k));
        selecao.cercas.delete(id(k));
        n++;
      }
      relatarSelecao();
      return n;
    },
    limparCercas() {
      const n = cercas.size;
      for (const c of cercas.values()) removerForma(c);
      cercas.clear();
      selecao.cercas.clear();
      relatarSelecao();
      return n;
    },
    addRota(r) {
      if (rotas.has(id(r.id))) return false;
      desenharRota(r);
      return true;
    },
    atualizarRota(r) {
      if (!rotas.has(id(r.id))) return false;
      desenharRota(r);
      return true;
    },
    removerRotas(ids) {
      let n = 0;
      for (const k of ids || []) {
        const r = rotas.get(id(k));
        if (!r) continue;
        removerForma(r);
        rotas.delete(id(k));
        selecao.rotas.delete(id(k));
        n++;
      }
      relatarSelecao();
      return n;
    },
    zoomShape(tipo, codigo) {
      const forma = (tipo === 'cerca' ? cercas : tipo === 'rota' ? rotas : postos).get(id(codigo));
      if (!forma) return false;
      N.mapa().fitBounds(forma.getBounds(), { animate: false, maxZoom: 18 });
      N.empurrarEstado();
      return true;
    },
    // Starts drawing a fence ("cerca", with its vertex rules) or a route ("rota").
    iniciarDesenho(tipo, regras) {
      if (modoVisualizacao) return false;
      tipo = tipo === 'rota' ? 'rota' : 'cerca';
      desenho = { tipo, pontos: [], regras: regras && typeof regras === 'object'
        ? { maxVertices: numero(regras.maxVertices, 'maxVertices'), maxGrau: numero(regras.maxGrau, 'maxGrau') } : null };
      limparGuia();
      relatarBuffer();
      return true;
    },
    limparUltimoVertice() {
      if (!desenho) return 0;
      desenho.pontos.pop();
      if (desenho.pontos.length === 0) {
        desenho = null;
        relatar('cancelado', {});
      }
      redesenharGuia();
      relatarBuffer();
      return desenho ? desenho.pontos.length : 0;
    },
    fecharDesenho() {
      return fechar();
    },
    cancelarDesenho() {
      const havia = !!desenho;
      desenho = null;
      limparGuia();
      relatarBuffer();
      return havia;
    },
    // A click at a point with its keys, as the mouse gives it.
    clique(lat, lng, teclas) {
      clique(L.latLng(numero(lat, 'lat'), numero(lng, 'lng')), teclas);
      return true;
    },
    // The shape editor on a fence's or route's vertices (ligar false ends it).
    editarVertices(tipo, codigo, ligar) {
      const formas = tipo === 'rota' ? rotas : cercas;
      if (edicaoVertices) {
        const f = (edicaoVertices.tipo === 'rota' ? rotas : cercas).get(edicaoVertices.id);
        if (f && f.pm) f.pm.disable();
        edicaoVertices = null;
      }
      if (!ligar || modoVisualizacao) return false;
      const forma = formas.get(id(codigo));
      if (!forma) return false;
      edicaoVertices = { tipo: tipo === 'rota' ? 'rota' : 'cerca', id: id(codigo) };
      if (forma.pm) {
        forma.pm.enable({ allowSelfIntersection: true, draggable: false });
        forma.off('pm:edit');
        forma.on('pm:edit', () => moverRotulo(forma));
        forma.on('pm:edit', () => relatar('vertices', { alvo: edicaoVertices ? edicaoVertices.tipo : tipo, id: id(codigo),
          pontos: pontosDe(forma.getLatLngs()) }));
      }
      return true;
    },
    // Moves a fence by a displacement in degrees, as an Alt-drag does.
    moverCerca(codigo, dLat, dLng) {
      const c = cercas.get(id(codigo));
      if (!c || modoVisualizacao) return false;
      const d = [numero(dLat, 'dLat'), numero(dLng, 'dLng')];
      c.setLatLngs(c.getLatLngs()[0].map((p) => L.latLng(p.lat + d[0], p.lng + d[1])));
      moverRotulo(c);
      relatar('movido', { alvo: 'cerca', id: id(codigo), pontos: pontosDe(c.getLatLngs()) });
      return true;
    },
    // The address finder's point on the map.
    plotarEndereco(endereco) {
      if (!endereco || typeof endereco !== 'object') return false;
      const p = L.latLng(numero(endereco.lat, 'lat'), numero(endereco.lng, 'lng'));
      N.mapa().setView(p, 17, { animate: false });
      N.empurrarEstado();
      return true;
    },
    // What the page holds, for the editor's checks: every shape with its size on screen.
    camadasPlano() {
      const r = { postos: [], cercas: [], rotas: [], desenho: desenho ? pontosDe(desenho.pontos) : null,
        selecao: { cercas: [...selecao.cercas], rotas: [...selecao.rotas] }, edicao: edicaoVertices };
      for (const [codigo, c] of postos) {
        const p = c.getLatLng();
        r.postos.push({ id: codigo, lat: seis(p.lat), lng: seis(p.lng), raio: c.getRadius(), rotulo: c.norvaleTexto || '', cor: c.options.color });
      }
      for (const [codigo, c] of cercas) r.cercas.push({ id: codigo, pontos: pontosDe(c.getLatLngs()), cor: c.options.color,
        rotulo: c.norvaleTexto || '' });
      for (const [codigo, c] of rotas) r.rotas.push({ id: codigo, pontos: pontosDe(c.getLatLngs()), largura: c.norvale.largura,
        pixels: c.options.weight, cor: c.options.color });
      return r;
    },
  };
  for (const nome of Object.keys(funcoes)) N.registrar(nome, funcoes[nome]);

  // ---------------------------------------------------------------- the mouse and the keys

  document.addEventListener('DOMContentLoaded', () => {
    const m = N.mapa();
    grupo = L.featureGroup().addTo(m);
    rotulos = L.layerGroup().addTo(m);
    guia = L.layerGroup().addTo(m);
    m.doubleClickZoom.disable();
    m.scrollWheelZoom.disable();
    m.on('zoomend', redimensionarRotas);
    m.on('click', (e) => {
      if (arrasto) return;
      const o = e.originalEvent || {};
      clique(e.latlng, { ctrl: !!o.ctrlKey, shift: !!o.shiftKey, alt: !!o.altKey });
    });
    m.on('dblclick', (e) => {
      if (desenho) fechar();
      else relatar('duploClique', { sob: objetoEm(e.latlng) });
    });
    m.on('mousemove', (e) => {
      if (arrasto) continuarArrasto(e.latlng);
      else if (desenho) redesenharGuia(e.latlng);
    });
    m.on('mousedown', (e) => {
      const o = e.originalEvent || {};
      if (o.button === 0 && o.altKey) iniciarArrasto(e);
    });
    m.on('mouseup', (e) => terminarArrasto(e.latlng));
    // The wheel zooms around the cursor by 1.25 or 0.8 of the scale.
    m.getContainer().addEventListener('wheel', (ev) => {
      ev.preventDefault();
      const fator = ev.deltaY > 0 ? 0.8 : 1.25;
      const ponto = m.mouseEventToContainerPoint(ev);
      m.setZoomAround(ponto, m.getZoom() + Math.log2(fator), { animate: false });
    }, { passive: false });
    document.addEventListener('keydown', (ev) => {
      if (!desenho) return;
      if (ev.key === 'Enter') fechar();
      else if (ev.key === 'Escape') funcoes.limparUltimoVertice();
    });
    N.antesDoMenu((e) => N.definirCampo('sob', JSON.stringify(objetoEm(e.latlng))));
    m.options.zoomSnap = 0;
  });
})();
