// The itinerary screen's page: the active itineraries' vehicles ("veiculos"), and in the details
// mode one itinerary's service orders ("clientes", coloured by attendance), its micro area
// ("setores"), the collaborator's home and meeting point ("colaborador"), the planned route through
// them ("roteirizacao") and the driven tracks (historicos.js). Titles are shown as text; only the
// screen's balloons (every value escaped there) are HTML.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  const cores = { red: '#d62728', yellow: '#f2c200', green: '#2ca02c' };
  const rotaDaBase = f('roteirizar');

  function numero(v, nome) {
    if (typeof v !== 'number' || !isFinite(v)) throw new Error(nome + ': número esperado');
    return v;
  }
  function posicao(p, nome) {
    if (!p || typeof p !== 'object') throw new Error(nome + ': posição esperada');
    return L.latLng(numero(p.lat, nome + '.lat'), numero(p.lng, nome + '.lng'));
  }
  function texto(v) {
    return v === undefined || v === null ? '' : String(v);
  }
  function dica(t) {
    const div = document.createElement('div');
    div.className = 'norvale-titulo';
    div.textContent = t;
    return div;
  }
  function veiculos() {
    return M.camada('veiculos');
  }
  function limpar(nome) {
    f('limparCamada')(nome);
    return true;
  }
  // A point marker of its own colour in a layer, its title as text, its balloon the screen's HTML.
  function ponto(nome, id, latlng, titulo, cor, html, raio) {
    const c = M.camada(nome);
    const m = L.circleMarker(latlng, { radius: raio || 8, color: '#333', weight: 1, fillColor: cor, fillOpacity: 0.95 });
    m.norvale = { id: texto(id), title: texto(titulo), cor };
    if (titulo) m.bindTooltip(dica(texto(titulo)));
    if (typeof html === 'string' && html !== '') m.bindPopup(html);
    const anterior = c.marcadores.get(texto(id));
    if (anterior) c.grupo.removeLayer(anterior);
    c.marcadores.set(texto(id), m);
    c.grupo.addLayer(m);
    return m;
  }

  M.registrar('closeInfo', () => {
    M.mapa().closePopup();
    return true;
  });
  // The vehicles (the model's JSON) and their markers.
  M.registrar('inicializarVeiculos', (lista) => {
    if (!Array.isArray(lista)) throw new Error('inicializarVeiculos: lista esperada');
    limpar('veiculos');
    return f('adicionarMarcadores')('veiculos', lista);
  });
  M.registrar('addVeiculo', (v) => {
    if (!v || typeof v !== 'object') throw new Error('addVeiculo: veículo esperado');
    const m = veiculos().marcadores.get(texto(v.id));
    if (m) {
      m.setLatLng(posicao(v.latlng, 'latlng'));
      return veiculos().marcadores.size;
    }
    return f('adicionarMarcadores')('veiculos', [v]);
  });
  M.registrar('mostrarVeiculos', () => {
    const c = veiculos();
    for (const m of c.marcadores.values()) c.grupo.addLayer(m);
    return c.marcadores.size;
  });
  // Only that vehicle on the map (0: none).
  M.registrar('mostrarVeiculo', (id) => {
    const c = veiculos();
    for (const [k, m] of c.marcadores) {
      if (k === texto(id)) c.grupo.addLayer(m);
      else c.grupo.removeLayer(m);
    }
    return true;
  });
  M.registrar('marcarVeiculo', (id) => {
    const m = veiculos().marcadores.get(texto(id));
    if (!m) return false;
    const p = m.getLatLng();
    f('setCenter')(p.lat, p.lng);
    return true;
  });
  M.registrar('marcarCliente', (id) => {
    const m = M.camada('clientes').marcadores.get(texto(id));
    if (!m) return false;
    const p = m.getLatLng();
    f('setCenter')(p.lat, p.lng);
    m.openTooltip();
    return true;
  });
  // A service order: {latlng, title, icone (its attendance colour), id}; its balloon comes from the
  // screen when it is clicked.
  M.registrar('addCliente', (cliente, ordem) => {
    if (!cliente || typeof cliente !== 'object') throw new Error('addCliente: ordem esperada');
    const cor = cores[cliente.icone] || '#777';
    const m = ponto('clientes', cliente.id, posicao(cliente.latlng, 'latlng'), cliente.title, cor, '', 8);
    m.norvale.ordem = typeof ordem === 'number' ? ordem : 0;
    m.norvale.icone = texto(cliente.icone);
    if (M.external && M.external.GetInfoCliente) {
      m.bindPopup('');
      m.on('click', () => M.external.GetInfoCliente(texto(cliente.id)).then(
        (html) => m.setPopupContent(html || ''), (e) => console.error('GetInfoCliente: ' + e.message)));
    }
    return M.camada('clientes').marcadores.size;
  });
  M.registrar('addColaborador', (c) => {
    const m = ponto('colaborador', 'casa', posicao(c.latlng, 'latlng'), c.title, '#1f4e9c', c.html, 10);
    m.norvale.icone = texto(c.icone);
    return true;
  });
  M.registrar('addPontoEncontro', (c) => {
    const m = ponto('colaborador', 'encontro', posicao(c.latlng, 'latlng'), c.title, '#8e44ad', c.html, 10);
    m.norvale.icone = texto(c.icone);
    return true;
  });
  // The areas' options as the screen writes them (lower-case names) in the map's names.
  const nomesArea = { fillopacity: 'fillOpacity', fillcolor: 'fillColor', strokeweight: 'strokeWeight',
    strokercolor: 'strokeColor', strokecolor: 'strokeColor', strokeopacity: 'strokeOpacity' };
  M.registrar('addSetor', (setor) => {
    if (setor && Array.isArray(setor.areas)) {
      for (const a of setor.areas) {
        if (!a || !a.opcoes || typeof a.opcoes !== 'object') continue;
        const o = {};
        for (const k of Object.keys(a.opcoes)) {
          const v = a.opcoes[k];
          if (v !== null) o[nomesArea[k] || k] = v;
        }
        a.opcoes = o;
      }
    }
    return f('adicionarSetor')('setores', setor);
  });
  M.registrar('clearSetores', () => limpar('setores'));
  M.registrar('clearClientes', () => limpar('clientes'));
  M.registrar('clearRoteirizacao', () => limpar('roteirizacao'));
  // The planned route through its points in order; two points alone are the map tools' route
  // between two marks.
  M.registrar('roteirizar', (pontos) => {
    if (!Array.isArray(pontos)) throw new Error('roteirizar: lista esperada');
    if (pontos.length === 2 && rotaDaBase) return rotaDaBase(pontos);
    limpar('roteirizacao');
    if (pontos.length < 2) return 0;
    const linha = pontos.map((p, i) => posicao(p, 'roteirizar[' + i + ']'));
    const c = M.camada('roteirizacao');
    const forma = L.polyline(linha, { color: '#2e86c1', weight: 4, opacity: 0.8, dashArray: '8 6' });
    c.polylines.push(forma);
    c.grupo.addLayer(forma);
    return linha.length;
  });
  // What the page shows of the details (the screen's tests read it).
  M.registrar('dadosItinerario', () => {
    const lista = (nome) => Array.from(M.camada(nome).marcadores.values()).map((m) => {
      const p = m.getLatLng();
      const popup = m.getPopup();
      return { id: m.norvale.id !== undefined ? texto(m.norvale.id) : '', title: texto(m.norvale.title),
        icone: texto(m.norvale.icone), lat: Math.round(p.lat * 1e6) / 1e6, lng: Math.round(p.lng * 1e6) / 1e6,
        visivel: M.camada(nome).grupo.hasLayer(m), balao: popup ? String(popup.getContent()) : '' };
    });
    const rota = M.camada('roteirizacao').polylines.map((l) => l.getLatLngs().map((p) => [p.lat, p.lng]));
    return { veiculos: lista('veiculos'), clientes: lista('clientes'), colaborador: lista('colaborador'), rota };
  });
})();
