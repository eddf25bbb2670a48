// The single-sector screen's page: the sector (layer "setores", its polygons at four levels of
// simplification, the one of the zoom drawn), its vehicles (layer "veiculos"), its routes (one
// layer per route, "rota<id>", of stretches), the alarm under treatment ("alarme"), the day's
// tracks and stops (historicos.js), the activities of a complete history ("atividades" of the
// history, "atividade" of the activities dialog) and the pacman points of a check ("pacman").
// Every value arrives as JSON; balloons are the screen's HTML, its values escaped there.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  const { numero, pontos, exibir, marcadorVeiculo } = M.setoresMapa;
  const setores = new Map();  // code -> {textos, grupo, poligonos, nivel, visivel}
  const rotas = new Map();    // route -> stretches ({pontos, opcoes, html}) drawn
  const rotasVisiveis = new Set();
  let selecionado = 0;
  let clicavel = true;
  let rotaVsHistorico = false;
  let painelViagens = false;

  function nivelDoZoom() {
    const z = M.mapa().getZoom();
    return z >= 16 ? 0 : z >= 14 ? 1 : z >= 12 ? 2 : 3;
  }
  function opcoes(area) {
    const o = area && area.opcoes && typeof area.opcoes === 'object' ? area.opcoes : {};
    const cor = typeof o.fillColor === 'string' ? o.fillColor.replace(/^"|"$/g, '') : '#808080';
    return { color: '#606060', weight: 1, fillColor: cor, fillOpacity: 0.45, interactive: true };
  }
  function desenhar(s, nivel) {
    const texto = s.textos[nivel];
    const areas = Array.isArray(texto.areas) ? texto.areas : [];
    s.grupo.clearLayers();
    s.poligonos = areas.map((a, i) => {
      const p = L.polygon(pontos(a, 'areas[' + i + ']'), opcoes(a));
      if (s.cor) p.setStyle({ fillColor: s.cor });
      s.grupo.addLayer(p);
      return p;
    });
    s.nivel = nivel;
  }
  // The page's own zoom handler: each sector takes the polygons of the new zoom's level.
  function zoomMapa() {
    const n = nivelDoZoom();
    for (const s of setores.values()) if (s.nivel !== n) desenhar(s, n);
  }
  let zoomLigado = false;

  // The sector: its texts at the four levels and its balloon (the screen answers GetInfoSetor).
  M.registrar('addSetor', (textos, html) => {
    if (!Array.isArray(textos) || textos.length !== 4) throw new Error('addSetor: quatro textos esperados');
    const codigo = numero(textos[0] && textos[0].codigo, 'codigo');
    if (!zoomLigado) {
      M.mapa().on('zoomend', zoomMapa);
      zoomLigado = true;
    }
    const antigo = setores.get(codigo);
    if (antigo) exibir(antigo, false);
    const s = { codigo, textos, grupo: L.featureGroup(), poligonos: [], nivel: -1, visivel: false, cor: '' };
    s.info = typeof html === 'string' ? html : '';
    s.grupo.bindPopup('');
    s.grupo.on('click', () => {
      if (!clicavel) return;
      if (M.external && M.external.GetInfoSetor) {
        M.external.GetInfoSetor(codigo).then(
          (h) => s.grupo.setPopupContent(h || ''),
          (e) => console.error('GetInfoSetor: ' + e.message));
      }
    });
    desenhar(s, nivelDoZoom());
    setores.set(codigo, s);
    exibir(s, true);
    return setores.size;
  });
  M.registrar('alterarCorSetor', (codigo, cor) => {
    const s = setores.get(numero(codigo, 'codigo'));
    if (!s) return false;
    const c = String(cor).replace(/^"|"$/g, '');
    if (!/^#[0-9A-Fa-f]{6}$/.test(c)) throw new Error('alterarCorSetor: cor inválida');
    s.cor = c;
    for (const p of s.poligonos) p.setStyle({ fillColor: c });
    return true;
  });
  M.registrar('setorSelecionado', (codigo) => {
    selecionado = numero(codigo, 'codigo');
    return selecionado;
  });
  // 0: a click on the sector opens nothing (the routes and tracks take the clicks).
  M.registrar('setorClickable', (v) => {
    clicavel = !!v;
    return clicavel;
  });
  M.setoresMapa.registrarComuns(setores, 'mostrarVeiculo', 'esconderVeiculo');

  // The vehicles: one marker each, replaced by a second add.
  M.registrar('addVeiculo', (v) => {
    if (!v || typeof v !== 'object') throw new Error('addVeiculo: veículo esperado');
    const c = M.camada('veiculos');
    const chave = String(numero(v.id, 'id'));
    const antigo = c.marcadores.get(chave);
    if (antigo) c.grupo.removeLayer(antigo);
    const m = marcadorVeiculo(v);
    m.bindPopup('');
    m.on('click', () => {
      if (M.external && M.external.GetInfoVeiculo) {
        M.external.GetInfoVeiculo(Number(chave)).then(
          (h) => m.setPopupContent(h || ''),
          (e) => console.error('GetInfoVeiculo: ' + e.message));
      }
    });
    c.marcadores.set(chave, m);
    c.grupo.addLayer(m);
    return c.marcadores.size;
  });
  M.registrar('removerVeiculo', (id) => {
    const c = M.camada('veiculos');
    const m = c.marcadores.get(String(id));
    if (!m) return false;
    c.grupo.removeLayer(m);
    c.marcadores.delete(String(id));
    return true;
  });

  // Routes: their stretches ({pontos, opcoes, html}) kept per route, shown and hidden whole.
  M.registrar('addTrecho', (trecho) => {
    if (!trecho || !Array.isArray(trecho.pontos)) throw new Error('addTrecho: linha esperada');
    const id = numero(trecho.opcoes && trecho.opcoes.id, 'id');
    if (!rotas.has(id)) rotas.set(id, []);
    rotas.get(id).push(trecho);
    if (trecho.pontos.length > 0) f('adicionarPolylines')('rota' + id, [trecho]);
    rotasVisiveis.add(id);
    return rotas.get(id).length;
  });
  M.registrar('addRotaSetor', (id) => {
    rotasVisiveis.add(numero(id, 'id'));
    return true;
  });
  M.registrar('showRota', (id) => {
    const k = numero(id, 'id');
    const trechos = rotas.get(k);
    if (!trechos) return false;
    f('limparCamada')('rota' + k);
    f('adicionarPolylines')('rota' + k, trechos.filter((t) => t.pontos.length > 0));
    rotasVisiveis.add(k);
    return true;
  });
  M.registrar('removerRotas', () => {
    for (const k of rotas.keys()) f('limparCamada')('rota' + k);
    rotasVisiveis.clear();
    clicavel = true;
    return true;
  });
  M.registrar('mostrarRotaVsHistorico', () => {
    rotaVsHistorico = true;
    return true;
  });
  M.registrar('esconderRotaVsHistorico', () => {
    rotaVsHistorico = false;
    return true;
  });

  // The alarm clicked in the treatment grid (none: the marker goes).
  M.registrar('addAlarme', (codigo, ponto, cor) => {
    f('limparCamada')('alarme');
    if (codigo === undefined) return false;
    const c = M.camada('alarme');
    const m = L.circleMarker(L.latLng(numero(ponto && ponto.lat, 'lat'), numero(ponto && ponto.lng, 'lng')),
      { radius: 9, color: '#202020', weight: 1, fillColor: String(cor || 'red'), fillOpacity: 0.9 });
    c.marcadores.set(String(numero(codigo, 'codigo')), m);
    c.grupo.addLayer(m);
    M.mapa().panTo(m.getLatLng());
    return true;
  });

  // History mode: activities of a complete history, the trips' panel and the stop lists.
  M.registrar('addAtividade', (ponto, html, descricao) => f('adicionarMarcadores')('atividadesHistorico',
    [{ latlng: ponto, html: typeof html === 'string' ? html : '', title: String(descricao || '') }]));
  M.registrar('clearAtividades', () => f('limparCamada')('atividadesHistorico'));
  M.registrar('mostrarPainelViagens', () => {
    painelViagens = true;
    return true;
  });
  M.registrar('alterarPontosParada', (i, paradas, paradasS) => f('addParadas')(i, paradas, paradasS));
  M.registrar('removerParadas', () => f('limparCamada')('paradas'));
  M.registrar('removerTodosHistoricos', () => {
    painelViagens = false;
    return f('clearHistoricos')();
  });

  // Pacman points of a check: burnt yellow, the others red (the colour comes with each point).
  M.registrar('addPacman', (codigo, lista) => {
    numero(codigo, 'codigo');
    f('limparCamada')('pacman');
    return f('adicionarPacman')('pacman', lista);
  });
  M.registrar('removerPacman', () => {
    painelViagens = false;
    f('clearHistoricos')();
    return f('limparCamada')('pacman');
  });

  // The activities dialog's point (one at a time).
  M.registrar('plotarAtividade', (ponto, html) => {
    f('limparCamada')('atividade');
    return f('adicionarMarcadores')('atividade', [{ id: 'atividade', latlng: ponto, html: typeof html === 'string' ? html : '' }]);
  });
  M.registrar('esconderAtividade', () => f('limparCamada')('atividade'));

  // What the page shows (the screen's tests read it).
  M.registrar('estadoSetor', () => {
    const r = { setores: [], veiculos: [], rotas: [], selecionado, clicavel, rotaVsHistorico, painelViagens };
    for (const s of setores.values())
      r.setores.push({ codigo: s.codigo, visivel: s.visivel, nivel: s.nivel, poligonos: s.poligonos.length, cor: s.cor });
    for (const [id] of M.camada('veiculos').marcadores) r.veiculos.push(Number(id));
    for (const [id, t] of rotas) {
      const cores = t.map((x) => String((x.opcoes && x.opcoes.strokeColor) || ''));
      r.rotas.push({ id, trechos: t.length, visivel: rotasVisiveis.has(id), cores });
    }
    r.contagem = f('contagem')();
    return r;
  });
})();
