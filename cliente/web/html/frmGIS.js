// The GIS editor's page: the company's macro-sectors ("macrosetores") and sectors ("setores") as
// polygons, the polygon being drawn (map clicks add vertices) or edited (the drawing plugin's
// vertex handles), the sector centre icons, and what lies under a right click, which the editor
// reads before it opens its menu: the object's code (AreaSelecionada), the polygon's area code
// (field "area") and the point (fields "latitude" and "longitude").
//
// Every value arrives as JSON; descriptions are shown as text only.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  const macros = new Map();   // code -> {poligono, descricao, cor, visivel}
  const setores = new Map();  // code -> {areas: Map(area -> polygon), ocultas: Set, descricao, cor, visivel}
  const centros = new Map();  // sector code -> marker
  let modo = 'macro';
  let iniciado = false;
  let desenho = null;         // {tipo: 'macro' | 'area', pontos: [LatLng], linha, marcas}
  let edicao = null;          // {tipo: 'macro' | 'area', id, setor, camada, original}
  let alvoMenu = null;        // {tipo, id, area} of the polygon under the last right click
  let setorMenu = 0;          // the sector of the last right click on a sector
  let mouse = null;           // last known mouse position (LatLng)

  function mapa() {
    return M.mapa();
  }
  function numero(v, nome) {
    if (typeof v !== 'number' || !isFinite(v)) throw new Error(nome + ': número esperado');
    return v;
  }
  function texto(v) {
    return v === undefined || v === null ? '' : String(v);
  }
  function seis(v) {
    const r = Math.round(Number(v) * 1e6) / 1e6;
    return r === 0 ? 0 : r;
  }
  function posicao(p, nome) {
    if (!p || typeof p !== 'object') throw new Error(nome + ': posição esperada');
    return L.latLng(numero(p.lat, nome + '.lat'), numero(p.lng, nome + '.lng'));
  }
  function pontosDe(objeto, nome) {
    if (!objeto || !Array.isArray(objeto.pontos)) throw new Error(nome + ': pontos esperados');
    return objeto.pontos.map((p, i) => posicao(p, nome + '.pontos[' + i + ']'));
  }
  function opcoesDe(objeto) {
    return objeto && objeto.opcoes && typeof objeto.opcoes === 'object' ? objeto.opcoes : {};
  }
  function idDe(objeto, nome) {
    const id = Number(opcoesDe(objeto).id);
    if (!isFinite(id)) throw new Error(nome + ': id esperado');
    return id;
  }
  // A colour the client sends ("#RRGGBB"); anything else is not a colour and keeps the default.
  function cor(v, padrao) {
    const t = texto(v);
    return /^#[0-9A-Fa-f]{6}$/.test(t) ? t : padrao;
  }
  function estilo(c) {
    return { color: 'black', weight: 2, opacity: 0.8, fillColor: c, fillOpacity: 0.35 };
  }
  // A tooltip holding the description as text.
  function dica(camada, descricao) {
    const div = document.createElement('div');
    div.className = 'norvale-titulo';
    div.textContent = texto(descricao);
    camada.unbindTooltip();
    camada.bindTooltip(div, { sticky: true });
  }
  function grupo(nome) {
    return M.camada(nome).grupo;
  }
  function textoPontos(lista) {
    return lista.map((p) => seis(p.lat) + ',' + seis(p.lng)).join(';');
  }
  function pontosDaCamada(camada) {
    const l = camada.getLatLngs();
    return Array.isArray(l[0]) ? l[0] : l;
  }
  function responder(valor) {
    if (M.external && M.external.RetornoBoolean) {
      M.external.RetornoBoolean(valor).catch((e) => console.error('RetornoBoolean: ' + e.message));
    }
    return valor;
  }

  // ------------------------------------------------------------------ what lies under the mouse

  function marcarAlvo(tipo, id, area) {
    return (e) => {
      alvoMenu = { tipo, id, area };
      if (e && e.latlng) mouse = e.latlng;
    };
  }
  function antesDoMenu(e) {
    mouse = e.latlng;
    M.definirCampo('latitude', String(seis(e.latlng.lat)));
    M.definirCampo('longitude', String(seis(e.latlng.lng)));
    let codigo = 0;
    if (alvoMenu && !desenho && !edicao) {
      codigo = alvoMenu.id;
      if (alvoMenu.tipo === 'setor') {
        setorMenu = alvoMenu.id;
        M.definirCampo('area', String(alvoMenu.area));
      }
    }
    alvoMenu = null;
    if (M.external && M.external.AreaSelecionada) {
      M.external.AreaSelecionada(codigo).catch((er) => console.error('AreaSelecionada: ' + er.message));
    }
  }

  // ------------------------------------------------------------------ drawing and editing

  function redesenhar() {
    if (!desenho) return;
    desenho.linha.setLatLngs(desenho.pontos);
    desenho.marcas.clearLayers();
    desenho.pontos.forEach((p) => desenho.marcas.addLayer(L.circleMarker(p, { radius: 4, color: 'black', weight: 1 })));
  }
  function comecarDesenho(tipo) {
    terminarDesenho();
    const linha = L.polyline([], { color: 'black', weight: 2, dashArray: '4 4', interactive: false });
    const marcas = L.layerGroup();
    grupo('desenho').addLayer(linha);
    grupo('desenho').addLayer(marcas);
    desenho = { tipo, pontos: [], linha, marcas };
    return true;
  }
  function terminarDesenho() {
    if (!desenho) return false;
    grupo('desenho').clearLayers();
    desenho = null;
    return true;
  }
  function aoClicar(e) {
    mouse = e.latlng;
    if (!desenho) return;
    desenho.pontos.push(e.latlng);
    redesenhar();
  }
  // Edits a polygon with the drawing plugin's vertex handles (without the plugin, only vertex
  // deletion edits it).
  function comecarEdicao(tipo, id, setor, pontos, original) {
    terminarEdicao();
    const camada = L.polygon(pontos, Object.assign(estilo('#ffffff'), { dashArray: '4 4' }));
    grupo('edicao').addLayer(camada);
    if (camada.pm) camada.pm.enable({ allowSelfIntersection: true, draggable: false });
    if (original) original.setStyle({ opacity: 0, fillOpacity: 0 });
    edicao = { tipo, id, setor, camada, original };
    return true;
  }
  function terminarEdicao() {
    if (!edicao) return false;
    if (edicao.camada.pm) edicao.camada.pm.disable();
    if (edicao.original) edicao.original.setStyle({ opacity: 0.8, fillOpacity: 0.35 });
    grupo('edicao').clearLayers();
    edicao = null;
    return true;
  }
  function pontosEditados() {
    if (desenho) return desenho.pontos.slice();
    if (edicao) return pontosDaCamada(edicao.camada).slice();
    return [];
  }
  // The vertex of the drawn or edited polygon within 10 pixels of the mouse, or -1.
  function verticeProximo(tipo) {
    if (!mouse) return -1;
    const atual = desenho && desenho.tipo === tipo ? desenho : edicao && edicao.tipo === tipo ? edicao : null;
    if (!atual) return -1;
    const pontos = atual === desenho ? desenho.pontos : pontosDaCamada(edicao.camada);
    const m = mapa().latLngToContainerPoint(mouse);
    let melhor = -1;
    let menor = 10;
    pontos.forEach((p, i) => {
      const d = mapa().latLngToContainerPoint(p).distanceTo(m);
      if (d <= menor) {
        menor = d;
        melhor = i;
      }
    });
    return melhor;
  }
  function deletarVerticeDe(tipo) {
    const i = verticeProximo(tipo);
    if (i < 0) return false;
    if (desenho && desenho.tipo === tipo) {
      desenho.pontos.splice(i, 1);
      redesenhar();
      return true;
    }
    const pontos = pontosDaCamada(edicao.camada).slice();
    pontos.splice(i, 1);
    if (edicao.camada.pm) edicao.camada.pm.disable();
    edicao.camada.setLatLngs(pontos);
    if (edicao.camada.pm) edicao.camada.pm.enable({ allowSelfIntersection: true, draggable: false });
    return true;
  }

  // ------------------------------------------------------------------ macro-sectors

  function novoPoligonoMacro(poligono, descricao) {
    const id = idDe(poligono, 'poligono');
    const c = cor(opcoesDe(poligono).cor, '#000000');
    const camada = L.polygon(pontosDe(poligono, 'poligono'), estilo(c));
    camada.on('contextmenu', marcarAlvo('macro', id, 0));
    dica(camada, descricao);
    const antigo = macros.get(id);
    if (antigo) grupo('macrosetores').removeLayer(antigo.poligono);
    macros.set(id, { poligono: camada, descricao: texto(descricao), cor: c, visivel: true });
    grupo('macrosetores').addLayer(camada);
    return id;
  }
  function macro(id) {
    const m = macros.get(numero(id, 'codigo'));
    if (!m) throw new Error('macro setor inexistente: ' + id);
    return m;
  }

  // ------------------------------------------------------------------ sectors

  function novaCamadaArea(codigoSetor, s, area) {
    const id = idDe(area, 'area');
    const camada = L.polygon(pontosDe(area, 'area'), estilo(s.cor));
    camada.on('contextmenu', marcarAlvo('setor', codigoSetor, id));
    dica(camada, s.descricao);
    s.areas.set(id, camada);
    if (s.visivel) grupo('setores').addLayer(camada);
    return id;
  }
  function setor(codigo) {
    const s = setores.get(numero(codigo, 'codigo'));
    if (!s) throw new Error('setor inexistente: ' + codigo);
    return s;
  }
  function mostrarSetorNoMapa(s, visivel) {
    s.visivel = visivel;
    for (const [id, camada] of s.areas) {
      const mostrar = visivel && !s.ocultas.has(id);
      if (mostrar && !grupo('setores').hasLayer(camada)) grupo('setores').addLayer(camada);
      if (!mostrar && grupo('setores').hasLayer(camada)) grupo('setores').removeLayer(camada);
    }
  }
  function areaAtual() {
    return Number(M.campo('area')) || 0;
  }

  // ------------------------------------------------------------------ the table

  const funcoes = {
    iniciar() {
      if (!iniciado) {
        iniciado = true;
        mapa().on('click', aoClicar);
        mapa().on('mousemove', (e) => {
          mouse = e.latlng;
        });
        M.antesDoMenu(antesDoMenu);
        ['macrosetores', 'setores', 'centros', 'desenho', 'edicao'].forEach((n) => M.camada(n));
      }
      M.definirCampo('area', '0');
      return true;
    },
    alternarModo(novo) {
      const t = texto(novo);
      if (!['macro', 'setor', 'rota'].includes(t)) throw new Error('alternarModo: modo desconhecido: ' + t);
      modo = t;
      return modo;
    },
    // The drawn or edited points into the "edicao" buffer, and back as the answer.
    atualizarPontosDelphi() {
      const t = textoPontos(pontosEditados());
      f('definirEdicao')(t);
      return t;
    },
    novoMacroSetor() {
      return comecarDesenho('macro');
    },
    // The take-back of the last clicked vertex (Esc while a macro-sector or a new sector is drawn).
    retirarVertice() {
      if (!desenho || desenho.tipo !== 'macro') return desenho ? desenho.pontos.length : 0;
      desenho.pontos.pop();
      redesenhar();
      return desenho.pontos.length;
    },
    finalizarNovoMacroSetor() {
      return terminarDesenho();
    },
    cancelarEdicaoMacroSetor() {
      terminarDesenho();
      return terminarEdicao();
    },
    editarMacroSetor(polyline) {
      const pontos = pontosDe(polyline, 'polyline');
      const id = alvoMenuMacro();
      return comecarEdicao('macro', id, 0, pontos, id && macros.get(id) ? macros.get(id).poligono : null);
    },
    salvarEdicaoMacroSetor(poligono) {
      terminarEdicao();
      const id = idDe(poligono, 'poligono');
      const m = macros.get(id);
      const descricao = m ? m.descricao : '';
      const opcoes = Object.assign({}, opcoesDe(poligono));
      if (m && !opcoes.cor) opcoes.cor = m.cor;
      novoPoligonoMacro({ pontos: poligono.pontos, opcoes }, descricao);
      return id;
    },
    addMacroSetor(poligono, descricao) {
      return novoPoligonoMacro(poligono, descricao);
    },
    showMacroSetor(id) {
      const m = macro(id);
      m.visivel = true;
      if (!grupo('macrosetores').hasLayer(m.poligono)) grupo('macrosetores').addLayer(m.poligono);
      return true;
    },
    hideMacroSetor(id) {
      const m = macros.get(numero(id, 'codigo'));
      if (!m) return false;
      m.visivel = false;
      grupo('macrosetores').removeLayer(m.poligono);
      return true;
    },
    alterarMacroSetor(id, c, descricao) {
      const m = macro(id);
      m.cor = cor(c, m.cor);
      m.descricao = texto(descricao);
      m.poligono.setStyle({ fillColor: m.cor });
      dica(m.poligono, m.descricao);
      return true;
    },
    addSetor(s, c, descricao) {
      if (!s || typeof s !== 'object' || !Array.isArray(s.areas)) throw new Error('addSetor: setor esperado');
      const codigo = numero(s.codigo, 'codigo');
      const antigo = setores.get(codigo);
      if (antigo) mostrarSetorNoMapa(antigo, false);
      const novo = { areas: new Map(), ocultas: new Set(), descricao: texto(descricao), cor: cor(c, '#000000'), visivel: true };
      setores.set(codigo, novo);
      s.areas.forEach((a) => novaCamadaArea(codigo, novo, a));
      return novo.areas.size;
    },
    showSetor(codigo) {
      mostrarSetorNoMapa(setor(codigo), true);
      return true;
    },
    hideSetor(codigo) {
      const s = setores.get(numero(codigo, 'codigo'));
      if (!s) return false;
      mostrarSetorNoMapa(s, false);
      return true;
    },
    alterarSetor(codigo, c, descricao) {
      const s = setor(codigo);
      s.cor = cor(c, s.cor);
      s.descricao = texto(descricao);
      for (const camada of s.areas.values()) {
        camada.setStyle({ fillColor: s.cor });
        dica(camada, s.descricao);
      }
      return true;
    },
    mostrarIconeCentro(p, codigo) {
      return funcoes.addIconeCentro(p, codigo);
    },
    addIconeCentro(p, codigo) {
      const c = numero(codigo, 'codigo');
      funcoes.removerIconeCentro(c);
      const marca = L.circleMarker(posicao(p, 'posicao'), { radius: 7, color: '#7a0000', weight: 2, fillColor: '#ff4040', fillOpacity: 1 });
      centros.set(c, marca);
      grupo('centros').addLayer(marca);
      return true;
    },
    removerIconeCentro(codigo) {
      const c = numero(codigo, 'codigo');
      const marca = centros.get(c);
      if (!marca) return false;
      grupo('centros').removeLayer(marca);
      centros.delete(c);
      return true;
    },
    // A new polygon of the sector of the last right click.
    novaArea() {
      return comecarDesenho('area');
    },
    retirarVerticeArea() {
      if (!desenho || desenho.tipo !== 'area') return desenho ? desenho.pontos.length : 0;
      desenho.pontos.pop();
      redesenhar();
      return desenho.pontos.length;
    },
    editarArea() {
      const s = setores.get(setorMenu);
      const camada = s && s.areas.get(areaAtual());
      if (!camada) throw new Error('editarArea: nenhum polígono selecionado');
      return comecarEdicao('area', areaAtual(), setorMenu, pontosDaCamada(camada).slice(), camada);
    },
    // Hides the polygon of the last right click; the answer: how many of its sector's polygons
    // are still shown.
    esconderArea() {
      const s = setores.get(setorMenu);
      const id = areaAtual();
      if (!s || !s.areas.has(id)) return 0;
      s.ocultas.add(id);
      mostrarSetorNoMapa(s, s.visivel);
      return s.areas.size - s.ocultas.size;
    },
    cancelarNovaArea() {
      return terminarDesenho();
    },
    cancelarEdicaoArea() {
      return terminarEdicao();
    },
    exibirArea(id) {
      const a = numero(id, 'area');
      for (const s of setores.values()) {
        if (!s.areas.has(a)) continue;
        s.ocultas.delete(a);
        mostrarSetorNoMapa(s, true);
        return true;
      }
      return false;
    },
    removerArea(id) {
      const a = numero(id, 'area');
      for (const s of setores.values()) {
        const camada = s.areas.get(a);
        if (!camada) continue;
        grupo('setores').removeLayer(camada);
        s.areas.delete(a);
        s.ocultas.delete(a);
        return true;
      }
      return false;
    },
    salvarNovaArea(poligono, descricao) {
      terminarDesenho();
      const s = setor(setorMenu);
      if (descricao !== undefined) s.descricao = texto(descricao);
      return novaCamadaArea(setorMenu, s, poligono);
    },
    salvarEdicaoArea(poligono) {
      const codigoSetor = edicao ? edicao.setor : setorMenu;
      terminarEdicao();
      const s = setor(codigoSetor);
      const id = idDe(poligono, 'poligono');
      const antiga = s.areas.get(id);
      if (antiga) grupo('setores').removeLayer(antiga);
      return novaCamadaArea(codigoSetor, s, poligono);
    },
    // Questions: is the mouse near a vertex of the drawn or edited polygon? The answer goes back
    // as the call's result and through RetornoBoolean.
    verificarPontoProximo() {
      return responder(verticeProximo('macro') >= 0);
    },
    verificarPontoProximoArea() {
      return responder(verticeProximo('area') >= 0);
    },
    deletarVertice() {
      return deletarVerticeDe('macro');
    },
    deletarVerticeArea() {
      return deletarVerticeDe('area');
    },
    // What the page holds, for the screen's checks.
    situacaoGIS() {
      const visiveis = (g) => grupo(g).getLayers().length;
      return {
        modo,
        desenho: desenho ? { tipo: desenho.tipo, pontos: desenho.pontos.length } : null,
        edicao: edicao ? { tipo: edicao.tipo, id: edicao.id, pontos: pontosDaCamada(edicao.camada).length, plugin: !!(edicao.camada.pm && edicao.camada.pm.enabled()) } : null,
        macrosetores: visiveis('macrosetores'),
        setores: visiveis('setores'),
        centros: centros.size,
        descricoes: Array.from(macros.values()).map((m) => m.descricao)
          .concat(Array.from(setores.values()).map((s) => s.descricao)),
      };
    },
    // The description a polygon's tooltip shows, as the page renders it.
    dicaPoligono(tipo, codigo) {
      const alvo = tipo === 'macro' ? macros.get(Number(codigo)) : setores.get(Number(codigo));
      if (!alvo) return null;
      const camada = tipo === 'macro' ? alvo.poligono : alvo.areas.values().next().value;
      camada.openTooltip(camada.getBounds().getCenter());
      const el = camada.getTooltip().getElement();
      return el ? { texto: el.textContent, html: el.innerHTML } : null;
    },
  };
  // The macro-sector the editor last chose (the last right click on a macro-sector).
  let ultimoMacro = 0;
  function alvoMenuMacro() {
    return ultimoMacro;
  }
  M.antesDoMenu((e) => {
    if (alvoMenu && alvoMenu.tipo === 'macro' && !desenho && !edicao) ultimoMacro = alvoMenu.id;
  });
  for (const nome of Object.keys(funcoes)) M.registrar(nome, funcoes[nome]);
})();
