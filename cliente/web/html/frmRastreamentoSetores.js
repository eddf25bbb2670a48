// The sector screen's page: the day's sectors (layer "setores", a group of polygons each) and the
// vehicles that run them (layer "veiculos"). A sector comes with its polygons simplified at four
// levels; the page draws the one of its zoom and takes the next when the zoom changes. Every
// value arrives as JSON; nothing from data is read as HTML here.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  const setores = new Map();  // code -> {textos, grupo: L.featureGroup, poligonos, nivel, visivel}

  const { numero, pontos, exibir, marcadorVeiculo, balaoVeiculo } = M.setoresMapa;
  let selecionado = 0;  // the grid's sector, drawn with a stronger outline
  function mapa() {
    return M.mapa();
  }
  function camadaSetores() {
    return M.camada('setores');
  }
  function camadaVeiculos() {
    return M.camada('veiculos');
  }
  // The simplification for the zoom: the finest (level 1) close up, the coarsest far away.
  function nivelDoZoom() {
    const z = mapa().getZoom();
    return z >= 16 ? 0 : z >= 14 ? 1 : z >= 12 ? 2 : 3;
  }
  function opcoes(area, codigo) {
    const o = area && area.opcoes && typeof area.opcoes === 'object' ? area.opcoes : {};
    const cor = typeof o.fillColor === 'string' ? o.fillColor : '#808080';
    return { color: '#606060', weight: codigo === selecionado ? 3 : 1, fillColor: cor, fillOpacity: 0.45,
      interactive: true };
  }
  function desenhar(s, nivel) {
    const texto = s.textos[nivel];
    const areas = Array.isArray(texto.areas) ? texto.areas : [];
    if (s.poligonos.length === areas.length) {
      areas.forEach((a, i) => s.poligonos[i].setLatLngs(pontos(a, 'areas[' + i + ']')));
    } else {
      s.grupo.clearLayers();
      s.poligonos = areas.map((a, i) => {
        const p = L.polygon(pontos(a, 'areas[' + i + ']'), opcoes(a, s.codigo));
        s.grupo.addLayer(p);
        return p;
      });
    }
    s.nivel = nivel;
  }
  // A sector: its texts at the four levels, the balloon's HTML (unused: the screen answers
  // GetInfoSetor) and -1 to show it at once, 0 to keep it hidden.
  M.registrar('addSetor', (textos, html, flag) => {
    if (!Array.isArray(textos) || textos.length !== 4) throw new Error('addSetor: quatro textos esperados');
    const codigo = numero(textos[0] && textos[0].codigo, 'codigo');
    const antigo = setores.get(codigo);
    if (antigo) exibir(antigo, false);
    const s = { codigo, textos, grupo: L.featureGroup(), poligonos: [], nivel: -1, visivel: false };
    // The balloon's lines come from the screen (its values escaped there) when it is clicked.
    s.grupo.bindPopup('');
    s.grupo.on('click', () => {
      if (M.external && M.external.GetInfoSetor) {
        M.external.GetInfoSetor(codigo).then(
          (html) => s.grupo.setPopupContent(html || ''),
          (e) => console.error('GetInfoSetor: ' + e.message));
      }
      if (M.external && M.external.AreaSelecionada)
        M.external.AreaSelecionada(codigo).catch((e) => console.error('AreaSelecionada: ' + e.message));
    });
    desenhar(s, nivelDoZoom());
    setores.set(codigo, s);
    exibir(s, numero(flag, 'flag') !== 0);
    return setores.size;
  });
  M.setoresMapa.registrarComuns(setores, 'mostrarVeiculo', 'esconderVeiculo');
  // The grid's sector drawn with a stronger outline.
  M.registrar('selecionarSetor', (codigo) => {
    selecionado = numero(codigo, 'codigo');
    for (const s of setores.values())
      for (const p of s.poligonos) p.setStyle({ weight: s.codigo === selecionado ? 3 : 1 });
    return setores.has(selecionado);
  });
  // Another day: every sector leaves the page.
  M.registrar('removerSetores', () => {
    setores.clear();
    return f('limparCamada')('setores');
  });

  // The vehicles of the sectors: "gray", "green" and "red" are ignition colours, any other icon is
  // the vehicle's own image under imagens/. They come hidden; mostrarVeiculo shows them.
  let veiculoInfo = null;  // the vehicle whose info window was asked last
  // The street of the vehicle's window asked last: the whole window again, with its street.
  M.registrar('atualizarLogradouro', (html) => {
    if (veiculoInfo === null) return false;
    const m = camadaVeiculos().marcadores.get(String(veiculoInfo));
    if (!m || !m.getPopup()) return false;
    m.setPopupContent(typeof html === 'string' ? html : '');
    return true;
  });
  function adicionarVeiculo(v, mostrar) {
    const c = camadaVeiculos();
    const chave = String(numero(v.id, 'id'));
    const antigo = c.marcadores.get(chave);
    if (antigo) c.grupo.removeLayer(antigo);
    const m = marcadorVeiculo(v);
    balaoVeiculo(m, Number(chave), (id) => { veiculoInfo = id; });
    c.marcadores.set(chave, m);
    if (mostrar) c.grupo.addLayer(m);
  }
  M.registrar('inicializarVeiculos', (veiculos, mostrar) => {
    if (!Array.isArray(veiculos)) throw new Error('inicializarVeiculos: lista esperada');
    for (const v of veiculos) adicionarVeiculo(v, !!mostrar);
    return camadaVeiculos().marcadores.size;
  });
  // A vehicle that started a sector: its one marker (a second start replaces the first).
  M.registrar('addVeiculo', (v, mostrar) => {
    adicionarVeiculo(v || {}, !!mostrar);
    return true;
  });
  M.registrar('removerVeiculo', (id) => {
    const c = camadaVeiculos();
    const m = c.marcadores.get(String(id));
    if (!m) return false;
    c.grupo.removeLayer(m);
    c.marcadores.delete(String(id));
    return true;
  });
  // The ignition colour of a vehicle without its own icon: "gray", "green" or "red".
  M.registrar('updateStatusIgnicao', (id, cor) => {
    const m = camadaVeiculos().marcadores.get(String(id));
    if (!m || typeof m.setStyle !== 'function') return false;
    const c = cor === 'green' || cor === 'red' ? cor : 'gray';
    m.setStyle({ fillColor: c });
    m.norvale.icone = c;
    return true;
  });
  // The sector's colour now (a quoted HTML colour arrives as its text).
  M.registrar('alterarCorSetor', (codigo, cor) => {
    const s = setores.get(numero(codigo, 'codigo'));
    if (!s) return false;
    const c = String(cor).replace(/^"|"$/g, '');
    if (!/^#[0-9A-Fa-f]{6}$/.test(c)) throw new Error('alterarCorSetor: cor inválida');
    for (const p of s.poligonos) p.setStyle({ fillColor: c });
    for (const t of s.textos) for (const a of t.areas || []) if (a.opcoes) a.opcoes.fillColor = c;
    return true;
  });
  // An activity of the activities dialog: one marker at its point with its balloon (the screen
  // escaped its values), in place of the one before.
  M.registrar('plotarAtividade', (ponto, html) => {
    f('limparCamada')('atividades');
    return f('adicionarMarcadores')('atividades', [{ id: 'atividade', latlng: ponto, html: typeof html === 'string' ? html : '' }]);
  });
  M.registrar('esconderAtividade', () => f('limparCamada')('atividades'));
  M.registrar('removerVeiculos', () => f('limparCamada')('veiculos'));
  M.registrar('removerIdentificarVeiculo', () => f('limparCamada')('identificar'));
  // The line from a vehicle to its sector's nearest point, in place of the one before, and the
  // box of both ends framed.
  M.registrar('identificarVeiculo', (linhas, caixa) => {
    f('limparCamada')('identificar');
    const n = f('adicionarPolylines')('identificar', linhas);
    if (caixa) f('zoomBounds')(caixa);
    return n;
  });

  // What the page shows (the screen's tests read it): each sector with its visibility, level and
  // colour, each vehicle with its visibility and icon.
  M.registrar('estadoSetores', () => {
    const r = { setores: [], veiculos: [], selecionado };
    for (const s of setores.values()) {
      const p = s.poligonos[0];
      r.setores.push({ codigo: s.codigo, visivel: s.visivel, nivel: s.nivel, poligonos: s.poligonos.length,
        cor: p ? p.options.fillColor : '' });
    }
    const c = camadaVeiculos();
    for (const [id, m] of c.marcadores) {
      const p = m.getLatLng();
      r.veiculos.push({ id: Number(id), visivel: c.grupo.hasLayer(m), icone: String(m.norvale.icone || ''),
        lat: Math.round(p.lat * 1e6) / 1e6, lng: Math.round(p.lng * 1e6) / 1e6 });
    }
    r.atividades = M.camada('atividades').marcadores.size;
    r.identificar = M.camada('identificar').polylines.map((l) => l.getLatLngs().map((p) =>
      [Math.round(p.lat * 1e6) / 1e6, Math.round(p.lng * 1e6) / 1e6]));
    r.setores.sort((a, b) => a.codigo - b.codigo);
    r.veiculos.sort((a, b) => a.id - b.id);
    return r;
  });

  // The zoom chooses the polygons' level; a move tells the screen, which shows the sectors of the
  // visible area and hides the others.
  document.addEventListener('DOMContentLoaded', () => {
    const m = mapa();
    if (!m) return;
    m.on('zoomend', () => {
      const nivel = nivelDoZoom();
      for (const s of setores.values()) if (s.nivel !== nivel) desenhar(s, nivel);
    });
    m.on('moveend', () => {
      if (M.external && M.external.AtualizarTelaSetores)
        M.external.AtualizarTelaSetores().catch((e) => console.error('AtualizarTelaSetores: ' + e.message));
    });
  });
})();
