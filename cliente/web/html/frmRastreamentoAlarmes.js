// The alarm monitor's page: the treated alarm as a marker of the "alarmes" layer in its level's
// colour, its balloon (the screen's escaped HTML), the fences its rule names (one layer each,
// "cerca:<code>", hidden with the alarm and shown again by code; sectors likewise, "setor:<code>"),
// the references of its rule ("referencias"), the logged driver's work orders ("ordens"), his home
// and meeting point ("colaborador"), the pacman points of a
// non-conformity ("pacman", with the colours' legend; an unfulfilled point's "Justificar" link
// hands its code to the client) and the bounds to frame.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  let limites = null;

  function camada() {
    return M.camada('alarmes');
  }
  const cercas = new Map();  // fence code -> its layer, kept when hidden
  const setores = new Map();  // sector code -> its layer, kept when hidden
  M.registrar('clearAlarme', () => {
    f('limparCamada')('alarmes');
    f('limparCamada')('pacman');
    f('limparCamada')('referencias');
    f('limparCamada')('ordens');
    f('limparCamada')('colaborador');
    for (const c of cercas.values()) M.mapa().removeLayer(c.grupo);
    for (const c of setores.values()) M.mapa().removeLayer(c.grupo);
    limites = null;
    return true;
  });
  // A fence: its polygons (the model's JSON) in a layer of its own, shown again by its code.
  // A layer of its own per code ("<prefixo>:<code>"), drawn once and shown again by its code.
  function guardar(mapaCamadas, prefixo, codigo, desenhar) {
    const nome = prefixo + ':' + Math.trunc(codigo);
    f('limparCamada')(nome);
    const n = desenhar(nome);
    mapaCamadas.set(Math.trunc(codigo), M.camada(nome));
    return n;
  }
  function mostrar(mapaCamadas, codigo) {
    const c = mapaCamadas.get(Math.trunc(Number(codigo)));
    if (!c) return false;
    c.grupo.addTo(M.mapa());
    return true;
  }
  M.registrar('addCercaEletronica', (poligonos, codigo) => {
    if (typeof codigo !== 'number' || !isFinite(codigo)) throw new Error('addCercaEletronica: código esperado');
    return guardar(cercas, 'cerca', codigo, (nome) => f('adicionarPoligonos')(nome, poligonos));
  });
  M.registrar('showCercaEletronica', (codigo) => mostrar(cercas, codigo));
  // Pacman points: {posicao, raio, cor, title, codigo, html}. The balloon's "Justificar" link
  // (data-justificar: the row's code) asks the client to justify that point.
  M.registrar('addPacman', (pontos) => {
    if (!Array.isArray(pontos)) throw new Error('addPacman: lista esperada');
    const c = M.camada('pacman');
    const antes = c.circulos.length;
    const n = f('adicionarPacman')('pacman', pontos);
    for (const circulo of c.circulos.slice(antes)) {
      circulo.on('popupopen', (e) => {
        const el = e.popup.getElement();
        const link = el && el.querySelector('a[data-justificar]');
        if (!link || link.norvaleLigado) return;
        link.norvaleLigado = true;
        link.addEventListener('click', (ev) => {
          ev.preventDefault();
          if (M.external && M.external.JustificarPacman)
            M.external.JustificarPacman(String(link.dataset.justificar))
              .catch((x) => console.error('JustificarPacman: ' + x.message));
        });
      });
    }
    return n;
  });
  // The legend of the pacman colours.
  let legenda = null;
  M.registrar('mostrarLegenda', () => {
    if (legenda) return true;
    legenda = L.control({ position: 'bottomright' });
    legenda.onAdd = () => {
      const div = L.DomUtil.create('div', 'norvale-legenda');
      div.style.background = 'white';
      div.style.padding = '4px 8px';
      for (const [cor, texto] of [['yellow', 'Cumprido'], ['blue', 'Cumprido fora de ordem'], ['red', 'Não cumprido']]) {
        const linha = L.DomUtil.create('div', '', div);
        const marca = L.DomUtil.create('span', '', linha);
        marca.style.cssText = 'display:inline-block;width:10px;height:10px;margin-right:4px;background:' + cor;
        linha.appendChild(document.createTextNode(texto));
      }
      return div;
    };
    legenda.addTo(M.mapa());
    return true;
  });
  M.registrar('limparLegenda', () => {
    if (!legenda) return false;
    legenda.remove();
    legenda = null;
    return true;
  });
  // A sector: {codigo, areas} (the model's JSON) in a layer of its own, shown again by its code.
  M.registrar('addSetor', (setor) => {
    if (!setor || typeof setor.codigo !== 'number' || !isFinite(setor.codigo)) throw new Error('addSetor: setor esperado');
    return guardar(setores, 'setor', setor.codigo, (nome) => f('adicionarSetor')(nome, setor));
  });
  M.registrar('showSetor', (codigo) => mostrar(setores, codigo));
  // A reference of the alarm's rule: {id, latlng, title, html}.
  M.registrar('addMarcador', (marcador) => {
    if (!marcador || typeof marcador !== 'object') throw new Error('addMarcador: marcador esperado');
    const m = Object.assign({}, marcador);
    delete m.icone;  // the former map's icon names; the page draws its own dot
    return f('adicionarMarcadores')('referencias', [m]);
  });
  // A dot of the layer in the object's colour (the former map's icon names), its balloon the
  // screen's escaped HTML.
  const coresIcone = { red: '#d62728', yellow: '#e6c700', green: '#2ca02c', casa: '#1f4e9c', start: '#8e44ad' };
  function ponto(nome, objeto, id) {
    if (!objeto || typeof objeto !== 'object') throw new Error(nome + ': objeto esperado');
    const m = Object.assign({}, objeto, { id: String(id) });
    const icone = typeof m.icone === 'string' ? m.icone : '';
    delete m.icone;
    f('adicionarMarcadores')(nome, [m]);
    const marcador = M.camada(nome).marcadores.get(String(id));
    const cor = coresIcone[icone] || '#777777';
    if (marcador && marcador.setStyle) marcador.setStyle({ color: cor, fillColor: cor });
    if (marcador) marcador.norvale.icone = icone;
    return M.camada(nome).marcadores.size;
  }
  // addCliente({latlng, title, html, icone, id}): a work order of the logged driver, coloured by
  // its attendance; any other form is the customer inserted at a point (the customers' layer).
  const inserirCliente = f('addCliente');
  M.registrar('addCliente', (...a) => {
    if (a.length === 1 && a[0] && typeof a[0] === 'object' && a[0].latlng) return ponto('ordens', a[0], a[0].id);
    if (!inserirCliente) throw new Error('addCliente: ordem esperada');
    return inserirCliente(...a);
  });
  // The collaborator's home and meeting point, each once by its id.
  const idDe = (c, padrao) => (c && (typeof c.id === 'string' || typeof c.id === 'number') ? c.id : padrao);
  M.registrar('addColaborador', (c) => ponto('colaborador', c, idDe(c, 'casa')));
  M.registrar('addPontoEncontro', (c) => ponto('colaborador', c, idDe(c, 'encontro')));
  M.registrar('clearClientes', () => {
    f('limparCamada')('ordens');
    f('limparCamada')('colaborador');
    return true;
  });
  // The customers and references inserted on the page.
  M.registrar('removerClientes', () => (f('limparClientes') ? f('limparClientes')() : false));
  M.registrar('removerReferencias', () => (f('limparReferencias') ? f('limparReferencias')() : false));
  M.registrar('closeInfoWindowAlarmes', () => {
    M.mapa().closePopup();
    return true;
  });
  // An alarm: {id, latlng, cor, title, html}; its circle in the level's colour (the user's) under
  // the marker.
  M.registrar('addAlarme', (alarme) => {
    if (!alarme || typeof alarme !== 'object') throw new Error('addAlarme: alarme esperado');
    const cor = typeof alarme.cor === 'string' && /^#[0-9a-fA-F]{6}$/.test(alarme.cor) ? alarme.cor : '#00ffff';
    f('adicionarMarcadores')('alarmes', [alarme]);
    f('adicionarCirculos')('alarmes', [{ centro: alarme.latlng, raio: 40,
      opcoes: { strokeColor: cor, fillColor: cor, fillOpacity: 0.35, strokeWeight: 2 } }]);
    const p = L.latLng(alarme.latlng.lat, alarme.latlng.lng);
    limites = limites ? limites.extend(p) : L.latLngBounds(p, p);
    return cor;
  });
  M.registrar('showAlarme', (id) => {
    const m = camada().marcadores.get(String(id));
    if (!m) return false;
    // The framing the screen asked for stays; an alarm out of sight is brought into it.
    if (!M.mapa().getBounds().contains(m.getLatLng())) M.mapa().panTo(m.getLatLng());
    m.openPopup();
    return true;
  });
  // The map framed on what the alarm layer holds.
  M.registrar('atualizarBounds', () => {
    if (!limites) return false;
    M.mapa().fitBounds(limites.pad(0.2));
    return true;
  });
})();
