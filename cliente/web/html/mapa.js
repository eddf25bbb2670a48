// The client's map page runtime: the Leaflet map, its base layers, the layers of objects the
// screen sends (the web-map model's JSON), the state the page reports to the client and the page
// bridge ("external") wrapped in promises.
//
// The client calls only functions of the table below (NorvaleMapa.registrar adds a screen's own),
// always with JSON values as arguments. Every text from data is shown as text: titles through
// the title attribute, "texto" members through textContent; only "html" members (balloons the
// client's model builds with every data value escaped) are shown as HTML.
'use strict';
(function () {
  const funcoes = Object.create(null);
  const camadas = Object.create(null);
  const estado = { clique: null, mouse: null, edicao: '', tipo: 'V', campos: {} };
  let mapa = null;
  let nucleo = null;
  let baseV = null;
  let baseS = null;
  // The centre the client last set: zooming keeps it exactly (Leaflet would read it back from
  // whole pixels of the old zoom). Any other move (the user's drag or wheel) forgets it.
  let centroPedido = null;
  let movendoAPedido = false;
  function moverPara(centro, zoom) {
    movendoAPedido = true;
    try {
      mapa.setView(centro, zoom, { animate: false });
    } finally {
      movendoAPedido = false;
    }
  }

  // A map opens on its objects: while neither the user nor the screen has chosen a view with
  // objects on the map, each batch of objects brings all of them into view (a screen's opening
  // view, set before it has anything to show, is only where to start).
  let vistaEscolhida = false;
  let ajusteAgendado = false;
  let ajustando = false;
  // The box the screen last fitted the map to, while nobody moved the map since: a new size of
  // the map (a window maximized) fits it again.
  let caixaDaVista = null;
  function haObjetos() {
    for (const nome of Object.keys(camadas)) if (camadas[nome].grupo.getLayers().length > 0) return true;
    return false;
  }
  function escolherVista() {
    caixaDaVista = null;
    if (haObjetos()) vistaEscolhida = true;
  }
  function agendarAjuste() {
    if (vistaEscolhida || ajusteAgendado) return;
    ajusteAgendado = true;
    setTimeout(() => {
      ajusteAgendado = false;
      if (!vistaEscolhida) ajustarAosObjetos();
    }, 0);
  }
  function ajustarAosObjetos() {
    const caixa = L.latLngBounds([]);
    const juntar = (l) => {
      if (l.getBounds) {
        const b = l.getBounds();
        if (b.isValid()) caixa.extend(b);
      } else if (l.getLatLng) {
        caixa.extend(l.getLatLng());
      } else if (l.eachLayer) {
        l.eachLayer(juntar);
      }
    };
    for (const nome of Object.keys(camadas)) camadas[nome].grupo.eachLayer(juntar);
    if (!caixa.isValid()) return;
    ajustando = true;
    try {
      centroPedido = null;
      // A single vehicle is not shown at the street's doorstep.
      mapa.fitBounds(caixa, { animate: false, padding: [24, 24], maxZoom: 16 });
    } finally {
      ajustando = false;
    }
    empurrarEstado();
  }

  const antesDoMenu = [];
  const NorvaleMapa = {
    external: null,
    // A screen's script that must tell the client what lies under a right click before its menu
    // opens (fields, the object under the mouse) adds a hook here.
    antesDoMenu(funcao) {
      antesDoMenu.push(funcao);
    },
    registrar(nome, funcao) {
      if (typeof funcao !== 'function') throw new Error('registrar: ' + nome + ' não é uma função');
      funcoes[nome] = funcao;
    },
    funcoes() {
      return Object.keys(funcoes);
    },
    funcao(nome) {
      return funcoes[nome];
    },
    mapa() {
      return mapa;
    },
    camada,
    empurrarEstado,
    // A named field of the page the client reads in its state (a screen's script fills it).
    definirCampo(nome, valor) {
      estado.campos[texto(nome)] = texto(valor);
      empurrarEstado();
    },
    campo(nome) {
      const v = estado.campos[texto(nome)];
      return v === undefined ? '' : v;
    },
    // The client's way in: runs one function of the table with the arguments of one JSON list
    // (a text read with JSON.parse) and answers through "nucleo".
    executar(id, nome, texto) {
      let resultado;
      try {
        const funcao = funcoes[nome];
        if (typeof funcao !== 'function') throw new Error('função desconhecida na página: ' + nome);
        let argumentos;
        try {
          argumentos = JSON.parse(texto);
        } catch (e) {
          throw new Error('argumentos de ' + nome + ' não são JSON: ' + e.message);
        }
        if (!Array.isArray(argumentos)) throw new Error('argumentos de ' + nome + ' não são uma lista JSON');
        resultado = Promise.resolve(funcao.apply(null, argumentos));
      } catch (e) {
        resultado = Promise.reject(e);
      }
      resultado.then(
        (v) => nucleo && nucleo.Resposta(id, true, JSON.stringify(v === undefined ? null : v)),
        (e) => nucleo && nucleo.Resposta(id, false, String(e && e.message ? e.message : e)));
    },
  };
  window.NorvaleMapa = NorvaleMapa;

  // ------------------------------------------------------------------ numbers and checks

  function seis(v) {
    const r = Math.round(Number(v) * 1e6) / 1e6;
    return r === 0 ? 0 : r;  // never -0
  }
  function numero(v, nome) {
    const n = Number(v);
    if (typeof v !== 'number' || !isFinite(n)) throw new Error(nome + ': número esperado');
    return n;
  }
  function posicao(p, nome) {
    if (!p || typeof p !== 'object') throw new Error(nome + ': posição esperada');
    return L.latLng(numero(p.lat, nome + '.lat'), numero(p.lng, nome + '.lng'));
  }
  function texto(v) {
    return v === undefined || v === null ? '' : String(v);
  }
  function lista(v, nome) {
    if (!Array.isArray(v)) throw new Error(nome + ': lista esperada');
    return v;
  }

  // The model's options (as the screens wrote them for the former map) in Leaflet's names.
  const nomesOpcoes = {
    strokeColor: 'color',
    strokeWeight: 'weight',
    strokeOpacity: 'opacity',
    fillColor: 'fillColor',
    fillOpacity: 'fillOpacity',
    clickable: 'interactive',
    color: 'color',
    weight: 'weight',
    opacity: 'opacity',
    fill: 'fill',
    dashArray: 'dashArray',
  };
  function opcoesLeaflet(opcoes, padrao) {
    const r = Object.assign({}, padrao || {});
    if (opcoes && typeof opcoes === 'object') {
      for (const k of Object.keys(opcoes)) {
        const nome = nomesOpcoes[k];
        const v = opcoes[k];
        if (!nome || (typeof v !== 'string' && typeof v !== 'number' && typeof v !== 'boolean')) continue;
        r[nome] = v;
      }
    }
    return r;
  }

  // A popup with a text shown as text, or with the model's balloon HTML.
  function ligarPopup(camadaLeaflet, objeto) {
    if (typeof objeto.html === 'string' && objeto.html !== '') {
      camadaLeaflet.bindPopup(objeto.html);
    } else if (objeto.texto !== undefined && objeto.texto !== null) {
      const div = document.createElement('div');
      div.className = 'norvale-titulo';
      div.textContent = texto(objeto.texto);
      camadaLeaflet.bindPopup(div);
    }
  }

  // ------------------------------------------------------------------ layers

  function camada(nome) {
    nome = texto(nome);
    let c = camadas[nome];
    if (!c) {
      // A feature group: the clicks on its objects reach the handlers a screen adds to the group.
      c = { grupo: L.featureGroup().addTo(mapa), marcadores: new Map(), polylines: [], poligonos: [], circulos: [] };
      camadas[nome] = c;
    }
    return c;
  }

  function icone(m) {
    if (typeof m.icone !== 'string' || m.icone === '') return new L.Icon.Default();
    const w = Number(m.iconeWidth) || 32;
    const h = Number(m.iconeHeight) || 32;
    return L.icon({ iconUrl: m.icone, iconSize: [w, h], iconAnchor: [w / 2, h / 2], popupAnchor: [0, -h / 2] });
  }

  // A text tooltip made when it first opens (a marker's title, shown as text).
  function dicaDeTexto(t) {
    return () => {
      const div = document.createElement('div');
      div.className = 'norvale-titulo';
      div.textContent = t;
      return div;
    };
  }

  function adicionarMarcador(c, m) {
    // With its icon, a marker of its own; without one, a dot drawn on the map's canvas, so
    // thousands of vehicles move without thousands of page elements.
    const titulo = texto(m.title);
    let marcador;
    if (typeof m.icone === 'string' && m.icone !== '') {
      marcador = L.marker(posicao(m.latlng, 'latlng'), { icon: icone(m), title: titulo });
    } else {
      marcador = L.circleMarker(posicao(m.latlng, 'latlng'),
        { radius: 6, color: '#1f4e9c', weight: 1, fillColor: '#3b7dd8', fillOpacity: 0.9 });
      if (titulo !== '') marcador.bindTooltip(dicaDeTexto(titulo));
    }
    marcador.norvale = m;
    ligarPopup(marcador, m);
    const semBalao = !m.html && (m.texto === undefined || m.texto === null);
    if (m.id !== undefined && semBalao && NorvaleMapa.external && NorvaleMapa.external.GetInfoVeiculo) {
      // The balloon of a vehicle comes from the screen when it is clicked.
      marcador.bindPopup('');
      marcador.on('click', () => {
        NorvaleMapa.external.GetInfoVeiculo(String(m.id)).then(
          (html) => marcador.setPopupContent(html || ''),
          (e) => console.error('GetInfoVeiculo: ' + e.message));
      });
    }
    const chave = m.id !== undefined ? String(m.id) : 'm' + c.marcadores.size;
    const antigo = c.marcadores.get(chave);
    if (antigo) c.grupo.removeLayer(antigo);
    c.marcadores.set(chave, marcador);
    c.grupo.addLayer(marcador);
  }

  function adicionarCaminho(c, objeto, fabrica, destino) {
    const pontos = lista(objeto.pontos, 'pontos').map((p, i) => posicao(p, 'pontos[' + i + ']'));
    const forma = fabrica(pontos, opcoesLeaflet(objeto.opcoes));
    forma.norvale = objeto;
    ligarPopup(forma, objeto);
    destino.push(forma);
    c.grupo.addLayer(forma);
  }

  function adicionarCirculo(c, centro, raio, opcoes, objeto) {
    const circulo = L.circle(centro, Object.assign({ radius: Number(raio) || 10 }, opcoes));
    circulo.norvale = objeto;
    ligarPopup(circulo, objeto);
    c.circulos.push(circulo);
    c.grupo.addLayer(circulo);
  }

  // ------------------------------------------------------------------ state

  let estadoAgendado = false;
  function empurrarEstado() {
    if (!mapa || !nucleo) return;
    const c = centroPedido || mapa.getCenter();
    const b = mapa.getBounds();
    nucleo.Estado(JSON.stringify({
      zoom: mapa.getZoom(),
      centro: { lat: seis(c.lat), lng: seis(c.lng) },
      limites: [b.getNorth(), b.getEast(), b.getSouth(), b.getWest()].map(seis).join(';'),
      tipo: estado.tipo,
      clique: estado.clique,
      mouse: estado.mouse,
      edicao: estado.edicao,
      campos: estado.campos,
    }));
  }
  function agendarEstado() {
    // Mouse moves come by the hundred: one report per 100 ms is enough.
    if (estadoAgendado) return;
    estadoAgendado = true;
    setTimeout(() => {
      estadoAgendado = false;
      empurrarEstado();
    }, 100);
  }

  function definirTipo(tipo) {
    estado.tipo = tipo === 'S' ? 'S' : 'V';
    const ligar = estado.tipo === 'S' ? baseS : baseV;
    const desligar = estado.tipo === 'S' ? baseV : baseS;
    if (mapa.hasLayer(desligar)) mapa.removeLayer(desligar);
    if (!mapa.hasLayer(ligar)) mapa.addLayer(ligar);
    if (avisoSemFundo) avisoSemFundo.style.display = fontes[estado.tipo] ? 'none' : '';
  }

  // ------------------------------------------------------------------ the base function table

  // A box of one point (a screen's single vehicle) is not fitted past the street tiles' last zoom.
  const ZOOM_MAXIMO_CAIXA = 18;
  // Whether the screen has asked for a view of its own (a centre, a zoom or a box).
  let vistaPedida = false;
  const base = {
    // Where the map starts when the screen asks nothing else (the company's city): a view the
    // screen asked for before, or objects already drawn, keep theirs.
    vistaInicial(lat, lng, z) {
      if (vistaPedida || haObjetos()) return false;
      moverPara(L.latLng(numero(lat, 'lat'), numero(lng, 'lng')), numero(z, 'zoom'));
      empurrarEstado();
      return true;
    },
    setCenter(lat, lng) {
      vistaPedida = true;
      // A centre on a box the screen fitted keeps the box's zoom through a new size of the map (a
      // box fitted while the map was still hidden or small is fitted again once it has its size).
      const caixa = caixaDaVista;
      escolherVista();
      caixaDaVista = caixa;
      centroPedido = L.latLng(numero(lat, 'lat'), numero(lng, 'lng'));
      moverPara(centroPedido, mapa.getZoom());
      empurrarEstado();
      return true;
    },
    setZoom(z) {
      vistaPedida = true;
      escolherVista();
      moverPara(centroPedido || mapa.getCenter(), numero(z, 'zoom'));
      empurrarEstado();
      return mapa.getZoom();
    },
    zoomBounds(caixa) {
      if (!caixa || typeof caixa !== 'object') throw new Error('zoomBounds: caixa esperada');
      // A box the screen computed is its view, objects or not.
      vistaEscolhida = true;
      vistaPedida = true;
      centroPedido = null;
      caixaDaVista = L.latLngBounds(posicao(caixa.sw, 'sw'), posicao(caixa.ne, 'ne'));
      ajustando = true;
      try {
        mapa.fitBounds(caixaDaVista, { animate: false, maxZoom: ZOOM_MAXIMO_CAIXA });
      } finally {
        ajustando = false;
      }
      empurrarEstado();
      return true;
    },
    setMapType(tipo) {
      definirTipo(texto(tipo));
      empurrarEstado();
      return estado.tipo;
    },
    definirEdicao(valor) {
      estado.edicao = texto(valor);
      empurrarEstado();
      return true;
    },
    definirCampo(nome, valor) {
      NorvaleMapa.definirCampo(nome, valor);
      return true;
    },
    adicionarMarcadores(nome, marcadores) {
      const c = camada(nome);
      lista(marcadores, 'marcadores').forEach((m) => adicionarMarcador(c, m));
      agendarAjuste();
      return c.marcadores.size;
    },
    // One batch of positions: [[id, lat, lng], ...] or [{id, lat, lng}, ...].
    moverMarcadores(nome, posicoes) {
      const c = camada(nome);
      let movidos = 0;
      for (const p of lista(posicoes, 'posicoes')) {
        const id = Array.isArray(p) ? p[0] : p.id;
        const marcador = c.marcadores.get(String(id));
        if (!marcador) continue;
        const lat = Array.isArray(p) ? p[1] : p.latlng ? p.latlng.lat : p.lat;
        const lng = Array.isArray(p) ? p[2] : p.latlng ? p.latlng.lng : p.lng;
        marcador.setLatLng([numero(lat, 'lat'), numero(lng, 'lng')]);
        movidos++;
      }
      return movidos;
    },
    adicionarPolylines(nome, polylines) {
      const c = camada(nome);
      lista(polylines, 'polylines').forEach((p) => adicionarCaminho(c, p, L.polyline, c.polylines));
      agendarAjuste();
      return c.polylines.length;
    },
    adicionarPoligonos(nome, poligonos) {
      const c = camada(nome);
      lista(poligonos, 'poligonos').forEach((p) => adicionarCaminho(c, p, L.polygon, c.poligonos));
      agendarAjuste();
      return c.poligonos.length;
    },
    adicionarSetor(nome, setor) {
      const c = camada(nome);
      if (!setor || typeof setor !== 'object') throw new Error('adicionarSetor: setor esperado');
      lista(setor.areas, 'areas').forEach((p) => adicionarCaminho(c, p, L.polygon, c.poligonos));
      agendarAjuste();
      return c.poligonos.length;
    },
    // Pacman points: a circle of the point's colour and radius (metres).
    adicionarPacman(nome, pontos) {
      const c = camada(nome);
      lista(pontos, 'pontos').forEach((p) => {
        const cor = texto(p.cor) || 'red';
        adicionarCirculo(c, posicao(p.posicao, 'posicao'), p.raio, { color: cor, fillColor: cor, fillOpacity: 0.5 }, p);
      });
      agendarAjuste();
      return c.circulos.length;
    },
    adicionarCirculos(nome, circulos) {
      const c = camada(nome);
      lista(circulos, 'circulos').forEach((p) => {
        adicionarCirculo(c, posicao(p.centro || p.posicao, 'centro'), p.raio, opcoesLeaflet(p.opcoes), p);
      });
      agendarAjuste();
      return c.circulos.length;
    },
    limparCamada(nome) {
      const c = camadas[texto(nome)];
      if (!c) return false;
      c.grupo.clearLayers();
      c.marcadores.clear();
      c.polylines = [];
      c.poligonos = [];
      c.circulos = [];
      return true;
    },
    // What each layer holds: counts of markers, polylines (and their points), polygons and
    // circles by colour.
    contagem() {
      const r = {};
      for (const nome of Object.keys(camadas)) {
        const c = camadas[nome];
        const cores = {};
        for (const k of c.circulos) cores[k.options.color] = (cores[k.options.color] || 0) + 1;
        let pontos = 0;
        for (const p of c.polylines) pontos += p.getLatLngs().length;
        r[nome] = {
          marcadores: c.marcadores.size,
          polylines: c.polylines.length,
          pontosPolylines: pontos,
          poligonos: c.poligonos.length,
          circulos: c.circulos.length,
          cores,
        };
      }
      return r;
    },
    marcador(nome, id) {
      const c = camadas[texto(nome)];
      const m = c && c.marcadores.get(String(id));
      if (!m) return null;
      const p = m.getLatLng();
      return { lat: seis(p.lat), lng: seis(p.lng), title: texto(m.norvale.title) };
    },
    // Opens an object's popup (a marker by id, or the n-th polyline, polygon or circle) and
    // answers the text it shows.
    abrirPopup(nome, tipo, chave) {
      const c = camadas[texto(nome)];
      if (!c) throw new Error('camada inexistente: ' + nome);
      const alvo = tipo === 'marcador' ? c.marcadores.get(String(chave))
        : (tipo === 'polyline' ? c.polylines : tipo === 'poligono' ? c.poligonos : c.circulos)[Number(chave)];
      if (!alvo || !alvo.getPopup()) throw new Error('objeto sem popup');
      alvo.openPopup();
      const el = alvo.getPopup().getElement();
      return el ? el.querySelector('.leaflet-popup-content').textContent : '';
    },
    // Opens a marker's title and answers the text it shows.
    abrirTitulo(nome, id) {
      const c = camadas[texto(nome)];
      const m = c && c.marcadores.get(String(id));
      if (!m) throw new Error('marcador inexistente: ' + id);
      if (!m.getTooltip()) return m.options.title !== undefined ? m.options.title : '';
      m.openTooltip();
      const el = m.getTooltip().getElement();
      return el ? el.textContent : '';
    },
    estado() {
      const c = centroPedido || mapa.getCenter();
      return { zoom: mapa.getZoom(), lat: seis(c.lat), lng: seis(c.lng), tipo: estado.tipo };
    },
  };
  for (const nome of Object.keys(base)) funcoes[nome] = base[nome];

  // ------------------------------------------------------------------ the bridge in promises

  // Wraps the channel's "external": each method checks its argument count and answers a promise
  // that holds the bridge's text, or fails with the bridge's message.
  function embrulhar(objeto) {
    const esperando = new Map();
    const adiantadas = new Map();
    objeto.resposta.connect((ticket, ok, valor) => {
      const p = esperando.get(ticket);
      if (!p) {
        adiantadas.set(ticket, { ok, valor });
        return;
      }
      esperando.delete(ticket);
      if (ok) p.resolve(valor);
      else p.reject(new Error(valor));
    });
    const w = {};
    const aridades = objeto.aridades || {};
    for (const nome of Object.keys(aridades)) {
      const n = aridades[nome];
      w[nome] = function () {
        const args = Array.prototype.slice.call(arguments);
        if (args.length !== n || args.some((a) => typeof a === 'function'))
          return Promise.reject(new Error(nome + ': ' + n + ' argumento(s) esperado(s), ' + args.length + ' recebido(s)'));
        return objeto[nome].apply(objeto, args).then(
          (r) => {
            if (!r || r.t === undefined) {
              if (r && r.ok) return r.v;
              throw new Error(r ? r.e : nome + ': sem resposta');
            }
            return new Promise((resolve, reject) => {
              const a = adiantadas.get(r.t);
              if (!a) {
                esperando.set(r.t, { resolve, reject });
                return;
              }
              adiantadas.delete(r.t);
              if (a.ok) resolve(a.valor);
              else reject(new Error(a.valor));
            });
          },
          () => {
            throw new Error(nome + ': chamada recusada pela ponte');
          });
      };
    }
    return w;
  }

  // ------------------------------------------------------------------ country outlines

  // The outlines (some 10,000 points) are drawn by a canvas of their own, straight from their
  // points put once on the map's unit square: a Leaflet polygon per country cost a page about
  // 50-70 ms of its start (a point object, a projection and a clip per point in the engine's
  // first, unoptimised run), more than all the screen's own objects. The canvas is the map's own
  // renderer, so it is placed, scaled while zooming and redrawn after each move as a vector layer.
  // At street zooms a country's far points lie millions of pixels off the canvas; it draws them
  // as they are (only what falls on it shows), as the polygons did.
  const LIMITE_MERCATOR = 85.0511287798;
  let contornos = null;  // [{aneis: [Float64Array of x, y], caixa: [x0, y0, x1, y1]}], unit square
  // A ring that crosses the 180th meridian (Fiji, the far east of Russia) lists its points on
  // both sides of it: read as they are they would draw a band around the whole world. Its
  // longitudes are made continuous instead, and the polygon is drawn once more a world-width
  // away, so each side of the meridian shows its part. (Antarctica's edge along the bottom of
  // the map, from 180 to -180, is a true edge and stays.)
  function continuo(anel) {
    let desvio = 0;
    const r = anel.slice();
    for (let i = 2; i + 1 < r.length; i += 2) {
      const salto = anel[i] - anel[i - 2];
      if (Math.abs(salto) > 180 && Math.abs(anel[i + 1]) < 80) desvio -= Math.sign(salto) * 360;
      r[i] = anel[i] + desvio;
    }
    return r;
  }
  function noQuadrado(poligono, desvio) {
    const caixa = [Infinity, Infinity, -Infinity, -Infinity];
    const aneis = poligono.map((anel) => {
      const pontos = new Float64Array(anel.length);
      for (let i = 0; i + 1 < anel.length; i += 2) {
        const lat = Math.max(-LIMITE_MERCATOR, Math.min(LIMITE_MERCATOR, anel[i + 1]));
        const seno = Math.sin((lat * Math.PI) / 180);
        const x = (anel[i] + desvio) / 360 + 0.5;
        const y = 0.5 - Math.log((1 + seno) / (1 - seno)) / (4 * Math.PI);
        pontos[i] = x;
        pontos[i + 1] = y;
        caixa[0] = Math.min(caixa[0], x);
        caixa[1] = Math.min(caixa[1], y);
        caixa[2] = Math.max(caixa[2], x);
        caixa[3] = Math.max(caixa[3], y);
      }
      return pontos;
    });
    return { aneis, caixa };
  }
  function prepararContornos() {
    if (contornos) return contornos;
    contornos = [];
    for (const original of window.NORVALE_CONTORNOS) {
      const poligono = original.map(continuo);
      const p = noQuadrado(poligono, 0);
      contornos.push(p);
      if (p.caixa[2] > 1) contornos.push(noQuadrado(poligono, -360));
      else if (p.caixa[0] < 0) contornos.push(noQuadrado(poligono, 360));
    }
    return contornos;
  }
  // The renderer clears its canvas at every move and zoom and then draws its layers (_draw); it
  // has none, and draws the outlines in their place.
  const CamadaContornos = L.Canvas.extend({
    _draw() {
      const ctx = this._ctx;
      const b = this._bounds;
      if (!ctx || !b) return;
      const escala = this._map.options.crs.scale(this._map.getZoom());
      const origem = this._map.getPixelOrigin();
      ctx.save();
      ctx.lineJoin = 'round';
      ctx.lineCap = 'round';
      ctx.lineWidth = 1;
      ctx.strokeStyle = '#8c8c84';
      ctx.fillStyle = '#f6f3ea';
      for (const c of prepararContornos()) {
        const x0 = c.caixa[0] * escala - origem.x;
        const y0 = c.caixa[1] * escala - origem.y;
        const x1 = c.caixa[2] * escala - origem.x;
        const y1 = c.caixa[3] * escala - origem.y;
        if (x1 < b.min.x || x0 > b.max.x || y1 < b.min.y || y0 > b.max.y) continue;
        ctx.beginPath();
        for (const anel of c.aneis) {
          for (let i = 0; i + 1 < anel.length; i += 2) {
            const x = anel[i] * escala - origem.x;
            const y = anel[i + 1] * escala - origem.y;
            if (i === 0) ctx.moveTo(x, y);
            else ctx.lineTo(x, y);
          }
          ctx.closePath();
        }
        ctx.fill('evenodd');
        ctx.stroke();
      }
      ctx.restore();
    },
  });

  // ------------------------------------------------------------------ start

  let fontes = { V: false, S: false };
  let avisoSemFundo = null;

  function criarMapa() {
    const parametros = new URLSearchParams(location.search);
    mapa = L.map('mapa', { preferCanvas: true, attributionControl: false, center: [-15.8, -47.9], zoom: 4 });
    // Beneath the tiles: the country outlines over the plain ground of the page.
    mapa.createPane('contornos').style.zIndex = 150;
    if (window.NORVALE_CONTORNOS) new CamadaContornos({ pane: 'contornos' }).addTo(mapa);
    estado.tipo = parametros.get('type') === 'S' ? 'S' : 'V';
    mapa.on('movestart', () => {
      if (!movendoAPedido) centroPedido = null;
    });
    // A map that only followed its objects follows them into its new size (a window maximized).
    mapa.on('resize', () => {
      if (caixaDaVista) {
        // The fit's own move events already tell the state: they must tell the centre asked for,
        // not the box's, so the fit counts as a move on request.
        const centro = centroPedido;
        ajustando = true;
        movendoAPedido = true;
        try {
          mapa.fitBounds(caixaDaVista, { animate: false, maxZoom: ZOOM_MAXIMO_CAIXA });
          if (centro) mapa.setView(centro, mapa.getZoom(), { animate: false });
        } finally {
          ajustando = false;
          movendoAPedido = false;
        }
        centroPedido = centro;
        empurrarEstado();
      } else if (!vistaEscolhida && haObjetos()) {
        agendarAjuste();
      } else {
        // The visible bounds change with the size: a screen that hides what lies outside them must
        // not go on with those of the old size (of a map hidden behind another screen, a point).
        empurrarEstado();
      }
    });
    // The user's own drag or zoom is the view from then on.
    mapa.on('dragstart', () => {
      vistaEscolhida = true;
      caixaDaVista = null;
    });
    mapa.on('zoomstart', () => {
      if (!movendoAPedido && !ajustando) escolherVista();
    });
    mapa.on('moveend zoomend', empurrarEstado);
    // A right click marks the point too: the screens' context menu works on it.
    mapa.on('click contextmenu', (e) => {
      estado.clique = { lat: seis(e.latlng.lat), lng: seis(e.latlng.lng) };
      empurrarEstado();
    });
    // The screen opens its own menu at the cursor; the state above has reached it first (the
    // channel keeps the order of the page's calls).
    mapa.on('contextmenu', (e) => {
      for (const funcao of antesDoMenu) {
        try {
          funcao(e);
        } catch (erro) {
          console.error('antesDoMenu: ' + erro.message);
        }
      }
      if (nucleo) nucleo.MenuContexto(seis(e.latlng.lat), seis(e.latlng.lng));
    });
    mapa.on('mousemove', (e) => {
      estado.mouse = { lat: seis(e.latlng.lat), lng: seis(e.latlng.lng) };
      agendarEstado();
    });
  }

  function montarBases(vetorial, satelite) {
    // Without a tile source the base stays empty: the outlines and the ground show, and a quiet
    // word in a corner says why no streets are there.
    fontes = { V: !!vetorial, S: !!satelite };
    const Aviso = L.Control.extend({
      onAdd() {
        avisoSemFundo = L.DomUtil.create('div', 'norvale-sem-fundo');
        avisoSemFundo.textContent = 'sem mapa de fundo';
        return avisoSemFundo;
      },
    });
    new Aviso({ position: 'bottomleft' }).addTo(mapa);
    baseV = vetorial ? L.tileLayer('norvale://tiles/V/{z}/{x}/{y}', { maxZoom: 19 }) : L.layerGroup();
    baseS = satelite ? L.tileLayer('norvale://tiles/S/{z}/{x}/{y}', { maxZoom: 19 }) : L.layerGroup();
    L.control.layers({ Mapa: baseV, 'Satélite': baseS }, null, { position: 'topright' }).addTo(mapa);
    mapa.on('baselayerchange', (e) => {
      estado.tipo = e.layer === baseS ? 'S' : 'V';
      empurrarEstado();
    });
    definirTipo(estado.tipo);
  }

  document.addEventListener('DOMContentLoaded', () => {
    criarMapa();
    if (typeof qt === 'undefined' || !qt.webChannelTransport) {
      montarBases(false, false);
      return;
    }
    new QWebChannel(qt.webChannelTransport, (canal) => {
      nucleo = canal.objects.nucleo;
      // The page's own scripts may reach the channel's objects (they are its own anyway).
      NorvaleMapa.objetos = canal.objects;
      if (canal.objects.external) NorvaleMapa.external = embrulhar(canal.objects.external);
      montarBases(nucleo.tilesVetorial, nucleo.tilesSatelite);
      nucleo.Pronto(Object.keys(funcoes));
      empurrarEstado();
      if (NorvaleMapa.external && NorvaleMapa.external.AtivarBrowser) {
        NorvaleMapa.external.AtivarBrowser('google').catch((e) => console.error('AtivarBrowser: ' + e.message));
      }
    });
  });
})();
