// The passage-control page: the area (the passage radius around its centre and the scan radius
// around it), the passages' tracks with their stops, the highlight of one passage with its
// entry and exit headings, the sectors shown (a layer each, "setor:<code>"; a click reports the
// sector) and their routes (a layer each, "rota:<code>"). Every value arrives as JSON; a track's,
// sector's or stretch's balloon is the model's HTML, whose data values the client escaped; every
// other text is shown as text. Hiding keeps a layer's objects: showing it again draws nothing new.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  let area = null;        // {centro, passagem: L.circle, varredura: L.circle}
  let resultados = false;
  const historicos = [];  // index -> {linha, paradas: [marker], visivel}
  let destaque = null;
  const setores = new Map();  // code -> layer name
  const rotas = new Map();    // code -> layer name

  function mapa() {
    return M.mapa();
  }
  function numero(v, nome) {
    if (typeof v !== 'number' || !isFinite(v)) throw new Error(nome + ': número esperado');
    return v;
  }
  function posicao(p, nome) {
    if (!p || typeof p !== 'object') throw new Error(nome + ': posição esperada');
    return L.latLng(numero(p.lat, nome + '.lat'), numero(p.lng, nome + '.lng'));
  }
  function grupo(nome) {
    return M.camada(nome).grupo;
  }
  function texto(v) {
    return v === undefined || v === null ? '' : String(v);
  }
  function dica(camada, t) {
    const div = document.createElement('div');
    div.className = 'norvale-titulo';
    div.textContent = texto(t);
    camada.bindTooltip(div);
  }
  function mostrarCamada(nome, visivel) {
    const g = grupo(nome);
    if (visivel && !mapa().hasLayer(g)) mapa().addLayer(g);
    if (!visivel && mapa().hasLayer(g)) mapa().removeLayer(g);
  }
  // Shows or hides the layer of a listed sector or route; false for a code never drawn.
  function alternar(lista, codigo, visivel) {
    const nome = lista.get(numero(codigo, 'codigo'));
    if (!nome) return false;
    mostrarCamada(nome, visivel);
    return true;
  }
  function semDestaque() {
    if (destaque) grupo('destaque').clearLayers();
    destaque = null;
  }

  const funcoes = {
    addArea(p, raio) {
      funcoes.removerArea();
      const centro = posicao(p, 'centro');
      const passagem = L.circle(centro, { radius: numero(raio, 'raio'), color: '#c00000', weight: 2, fillOpacity: 0.15 });
      const varredura = L.circle(centro, { radius: 300, color: '#0050c0', weight: 1, dashArray: '4 4', fillOpacity: 0.05, interactive: false });
      grupo('area').addLayer(varredura);
      grupo('area').addLayer(passagem);
      area = { centro, passagem, varredura };
      return true;
    },
    alterarRaio(raio) {
      if (!area) return false;
      area.passagem.setRadius(numero(raio, 'raio'));
      return true;
    },
    alterarRaioEscopo(raio) {
      if (!area) return false;
      area.varredura.setRadius(numero(raio, 'raio'));
      return true;
    },
    reposicionar(p) {
      if (!area) return false;
      area.centro = posicao(p, 'centro');
      area.passagem.setLatLng(area.centro);
      area.varredura.setLatLng(area.centro);
      return true;
    },
    removerArea() {
      grupo('area').clearLayers();
      area = null;
      return true;
    },
    limparHistoricos() {
      grupo('historicos').clearLayers();
      historicos.length = 0;
      semDestaque();
      resultados = false;
      return true;
    },
    limparResultados() {
      funcoes.limparHistoricos();
      funcoes.removerArea();
      funcoes.limparSetores();
      funcoes.removerRotas();
      return true;
    },
    // A sector ({codigo, areas: [{pontos, opcoes}]}) and its balloon's HTML; it shows at once.
    addSetor(s, html) {
      if (!s || typeof s !== 'object' || !Array.isArray(s.areas)) throw new Error('addSetor: setor esperado');
      const codigo = numero(s.codigo, 'codigo');
      const nome = 'setor:' + codigo;
      M.funcao('limparCamada')(nome);
      const areas = s.areas.map((a) => Object.assign({}, a, { html: typeof html === 'string' ? html : '' }));
      M.funcao('adicionarSetor')(nome, { areas });
      const c = M.camada(nome);
      c.poligonos.forEach((p) => p.on('click', () => {
        if (M.external && M.external.AreaSelecionada) {
          M.external.AreaSelecionada(codigo).catch((e) => console.error('AreaSelecionada: ' + e.message));
        }
      }));
      setores.set(codigo, nome);
      mostrarCamada(nome, true);
      return c.poligonos.length;
    },
    showSetor(codigo) {
      return alternar(setores, codigo, true);
    },
    hideSetor(codigo) {
      return alternar(setores, codigo, false);
    },
    limparSetores() {
      for (const nome of setores.values()) mostrarCamada(nome, false);
      return true;
    },
    // A route's stretches ([{pontos, opcoes, html}]); it shows at once.
    addRota(codigo, trechos) {
      const nome = 'rota:' + numero(codigo, 'codigo');
      if (!Array.isArray(trechos)) throw new Error('addRota: trechos esperados');
      M.funcao('limparCamada')(nome);
      M.funcao('adicionarPolylines')(nome, trechos);
      rotas.set(codigo, nome);
      mostrarCamada(nome, true);
      return M.camada(nome).polylines.length;
    },
    showRota(codigo) {
      return alternar(rotas, codigo, true);
    },
    removerRotas() {
      for (const nome of rotas.values()) mostrarCamada(nome, false);
      return true;
    },
    mostrarResultados() {
      resultados = true;
      return true;
    },
    // A passage's track: the model's polyline ({pontos, opcoes, html}) and its stops
    // ([{lat, lng, texto}]); it shows at once.
    addHistorico(trilha, paradas) {
      if (!trilha || !Array.isArray(trilha.pontos)) throw new Error('addHistorico: trilha esperada');
      const pontos = trilha.pontos.map((p, i) => posicao(p, 'pontos[' + i + ']'));
      const linha = L.polyline(pontos, { color: 'black', opacity: 0.5, weight: 3 });
      if (typeof trilha.html === 'string' && trilha.html !== '') linha.bindPopup(trilha.html);
      const marcas = (Array.isArray(paradas) ? paradas : []).map((p, i) => {
        const m = L.circleMarker(posicao(p, 'paradas[' + i + ']'), { radius: 5, color: '#804000', fillColor: '#ffa000', fillOpacity: 1 });
        dica(m, p.texto);
        return m;
      });
      const h = { linha, paradas: marcas, visivel: true };
      historicos.push(h);
      grupo('historicos').addLayer(linha);
      marcas.forEach((m) => grupo('historicos').addLayer(m));
      return historicos.length;
    },
    mostrarHistorico(i, mostrar) {
      const h = historicos[numero(i, 'indice')];
      if (!h) return false;
      const v = mostrar === true || mostrar === -1;
      h.visivel = v;
      [h.linha].concat(h.paradas).forEach((c) => {
        if (v) grupo('historicos').addLayer(c);
        else grupo('historicos').removeLayer(c);
      });
      return v;
    },
    destacaHistorico(i, p, inicio, fim) {
      const h = historicos[numero(i, 'indice')];
      if (!h) return false;
      semDestaque();
      const marca = L.circleMarker(posicao(p, 'posicao'), { radius: 8, color: '#ff0000', weight: 3, fillOpacity: 0 });
      dica(marca, 'Entrada ' + texto(inicio) + '° / Saída ' + texto(fim) + '°');
      grupo('destaque').addLayer(marca);
      destaque = { indice: i, inicio: texto(inicio), fim: texto(fim) };
      return true;
    },
    // What the page holds, for the screen's checks.
    situacaoPassagem() {
      return {
        area: area ? { lat: area.centro.lat, lng: area.centro.lng, raio: area.passagem.getRadius(), varredura: area.varredura.getRadius() } : null,
        resultados,
        enderecos: M.enderecos.length,
        historicos: historicos.map((h) => ({ pontos: h.linha.getLatLngs().length, paradas: h.paradas.length, visivel: h.visivel })),
        destaque,
        setores: Array.from(setores.entries()).map(([codigo, nome]) => ({ codigo, visivel: mapa().hasLayer(grupo(nome)), areas: M.camada(nome).poligonos.length })),
        rotas: Array.from(rotas.entries()).map(([codigo, nome]) => ({
          codigo,
          visivel: mapa().hasLayer(grupo(nome)),
          trechos: M.camada(nome).polylines.map((p) => ({ cor: p.options.color, pontos: p.getLatLngs().length })),
        })),
      };
    },
    // The text a track's balloon shows.
    balaoHistorico(i) {
      const h = historicos[numero(i, 'indice')];
      if (!h || !h.linha.getPopup()) return null;
      h.linha.openPopup(h.linha.getLatLngs()[0]);
      const el = h.linha.getPopup().getElement();
      return el ? { texto: el.querySelector('.leaflet-popup-content').textContent, html: el.querySelector('.leaflet-popup-content').innerHTML } : null;
    },
  };
  for (const nome of Object.keys(funcoes)) M.registrar(nome, funcoes[nome]);
})();
