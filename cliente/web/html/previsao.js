// What the two forecast pages share: the sectors (layer "setores", a group of polygons each, in the
// colour of their run) and the vehicles that run them (layer "veiculos"). Every value arrives as
// JSON; nothing from data is read as HTML here (the balloons come from the screen, escaped there).
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const setores = new Map();  // code -> {grupo: L.featureGroup, poligonos, visivel, cor, opacidade}
  let selecionado = 0;

  const { numero, pontos, exibir, marcadorVeiculo, balaoVeiculo } = M.setoresMapa;
  function camadaVeiculos() {
    return M.camada('veiculos');
  }
  function corHTML(cor, nome) {
    const c = String(cor).replace(/^"|"$/g, '');
    if (!/^#[0-9A-Fa-f]{6}$/.test(c)) throw new Error(nome + ': cor inválida');
    return c;
  }
  function corDaArea(area) {
    const o = area && area.opcoes && typeof area.opcoes === 'object' ? area.opcoes : {};
    return typeof o.fillColor === 'string' && /^#[0-9A-Fa-f]{6}$/.test(o.fillColor) ? o.fillColor : '#808080';
  }
  // A sector ({codigo, areas}) and a script to run after it (the screen sends it empty).
  M.registrar('addSetor', (setor, script) => {
    const codigo = numero(setor && setor.codigo, 'codigo');
    const antigo = setores.get(codigo);
    if (antigo) exibir(antigo, false);
    const areas = Array.isArray(setor.areas) ? setor.areas : [];
    const s = { codigo, grupo: L.featureGroup(), poligonos: [], visivel: false, cor: '', opacidade: 0.45 };
    s.poligonos = areas.map((a, i) => {
      const cor = corDaArea(a);
      s.cor = cor;
      const p = L.polygon(pontos(a, 'areas[' + i + ']'), { color: '#606060', weight: 1, fillColor: cor, fillOpacity: 0.45 });
      s.grupo.addLayer(p);
      return p;
    });
    s.grupo.bindPopup('');
    s.grupo.on('click', () => {
      if (M.external && M.external.GetInfoSetor)
        M.external.GetInfoSetor(codigo).then(
          (html) => s.grupo.setPopupContent(html || ''),
          (e) => console.error('GetInfoSetor: ' + e.message));
    });
    setores.set(codigo, s);
    exibir(s, true);
    return setores.size;
  });
  M.setoresMapa.registrarComuns(setores, 'showVeiculo', 'hideVeiculo');
  M.registrar('alterarCorSetor', (codigo, cor) => {
    const s = setores.get(numero(codigo, 'codigo'));
    if (!s) return false;
    const c = corHTML(cor, 'alterarCorSetor');
    for (const p of s.poligonos) p.setStyle({ fillColor: c });
    s.cor = c;
    return true;
  });
  // Every sector's fill made lighter or stronger (0 leaves only the outline, for a route on top).
  M.registrar('mudarCorSetor', (opacidade) => {
    const o = numero(opacidade, 'opacidade');
    if (o < 0 || o > 1) throw new Error('opacidade: entre 0 e 1');
    for (const s of setores.values()) {
      s.opacidade = o;
      for (const p of s.poligonos) p.setStyle({ fillOpacity: o });
    }
    return true;
  });
  // The selected sector drawn with a stronger outline.
  M.registrar('selecionarSetor', (codigo) => {
    selecionado = numero(codigo, 'codigo');
    for (const s of setores.values())
      for (const p of s.poligonos) p.setStyle({ weight: s.codigo === selecionado ? 3 : 1 });
    return setores.has(selecionado);
  });
  M.registrar('closeInfo', () => {
    M.mapa().closePopup();
    return true;
  });

  // A vehicle marker; shown with 1.
  M.registrar('addVeiculo', (v, mostrar) => {
    const c = camadaVeiculos();
    const chave = String(numero(v && v.id, 'id'));
    const antigo = c.marcadores.get(chave);
    if (antigo) c.grupo.removeLayer(antigo);
    const m = marcadorVeiculo(v);
    balaoVeiculo(m, Number(chave));
    c.marcadores.set(chave, m);
    if (mostrar) c.grupo.addLayer(m);
    return c.marcadores.size;
  });

  // What the page shows (the screen's tests read it).
  M.registrar('estadoPrevisao', () => {
    const r = { setores: [], veiculos: [], selecionado, atividades: M.camada('atividades').marcadores.size };
    for (const s of setores.values())
      r.setores.push({ codigo: s.codigo, visivel: M.camada('setores').grupo.hasLayer(s.grupo), cor: s.cor, opacidade: s.opacidade, poligonos: s.poligonos.length });
    const c = camadaVeiculos();
    for (const [id, m] of c.marcadores) {
      const p = m.getLatLng();
      r.veiculos.push({ id: Number(id), visivel: c.grupo.hasLayer(m), lat: Math.round(p.lat * 1e6) / 1e6, lng: Math.round(p.lng * 1e6) / 1e6 });
    }
    r.setores.sort((a, b) => a.codigo - b.codigo);
    r.veiculos.sort((a, b) => a.id - b.id);
    return r;
  });
})();
