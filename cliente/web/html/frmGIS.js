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
    if (eliminacao) return eliminacao.pontos.slice();
    if (rotaDesenho) return rotaDesenho.pontos.slice();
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
  // ------------------------------------------------------------------ routes

  // A route on the map: its stretches in order, each a polyline with its sequence number and its
  // balloon (the client's HTML, every value escaped there).
  const rotas = new Map();  // code -> {trechos: [{linha, pontos, seq}], visivel}
  // The route being drawn or continued: the stretches confirmed so far and the one being drawn
  // (its first point is the end of the stretch before it).
  let rotaDesenho = null;   // {rota, trechos: [{linha, pontos}], pontos: [], linha, marcas, ativo}
  // A run of stretches being replaced: the marked indexes, and the start of the first stretch
  // after the run once it was deleted (the replacement ends there).
  let trechosEdicao = null; // {rota, ini, fim, proximoInicio, removidos}
  const pacman = { camadas: [], visivel: false, selecionado: null, tipo: false };
  const cumpridos = [];
  const historicos = [];
  let historicoVisivel = true;
  let eliminacao = null;    // {pontos, linha}
  const trechosTipo = [];

  function corTexto(v, padrao) {
    const t = texto(v);
    return /^(#[0-9A-Fa-f]{6}|[a-z]{3,10})$/.test(t) ? t : padrao;
  }
  function balao(camada, html) {
    if (typeof html === 'string' && html) camada.bindPopup(html);
  }
  function linhaTrecho(pontos, cor, html) {
    const l = L.polyline(pontos, { color: corTexto(cor, 'blue'), weight: 4, opacity: 0.8 });
    balao(l, html);
    return l;
  }
  function marcarTrechos() {
    M.definirCampo('iniTrecho', String(trechosEdicao ? trechosEdicao.ini : -1));
    M.definirCampo('fimTrecho', String(trechosEdicao ? trechosEdicao.fim : -1));
  }
  function novaCamadaRota(codigo, trecho, i) {
    trecho.linha.on('contextmenu', (e) => {
      alvoMenu = { tipo: 'rota', id: codigo, area: 0 };
      if (e && e.latlng) mouse = e.latlng;
      M.definirCampo('trechoSelecionado', String(trecho.seq));
    });
    trecho.linha.on('click', () => {
      if (!trechosEdicao || trechosEdicao.rota !== codigo || trechosEdicao.removidos) return;
      const r = rotas.get(codigo);
      const idx = r.trechos.indexOf(trecho);
      if (trechosEdicao.ini < 0) {
        trechosEdicao.ini = idx;
        trechosEdicao.fim = idx;
      } else {
        trechosEdicao.ini = Math.min(trechosEdicao.ini, idx);
        trechosEdicao.fim = Math.max(trechosEdicao.fim, idx);
      }
      r.trechos.forEach((t, k) => t.linha.setStyle({ dashArray: k >= trechosEdicao.ini && k <= trechosEdicao.fim ? '6 6' : null }));
      marcarTrechos();
    });
    return trecho;
  }
  function redesenharRota() {
    if (!rotaDesenho) return;
    rotaDesenho.linha.setLatLngs(rotaDesenho.pontos);
    rotaDesenho.marcas.clearLayers();
    rotaDesenho.pontos.forEach((p) => rotaDesenho.marcas.addLayer(L.circleMarker(p, { radius: 4, color: 'black', weight: 1 })));
  }
  function comecarRota(codigo, inicio) {
    terminarRota(true);
    const linha = L.polyline([], { color: 'black', weight: 2, dashArray: '4 4', interactive: false });
    const marcas = L.layerGroup();
    grupo('desenhoRota').addLayer(linha);
    grupo('desenhoRota').addLayer(marcas);
    rotaDesenho = { rota: codigo, trechos: [], pontos: inicio ? [inicio] : [], linha, marcas, ativo: true };
    redesenharRota();
    return true;
  }
  function terminarRota(destruir) {
    if (!rotaDesenho) return false;
    grupo('desenhoRota').removeLayer(rotaDesenho.linha);
    grupo('desenhoRota').removeLayer(rotaDesenho.marcas);
    if (destruir) rotaDesenho.trechos.forEach((t) => grupo('desenhoRota').removeLayer(t.linha));
    const r = rotaDesenho;
    rotaDesenho = null;
    return r;
  }
  function confirmarTrecho(cor, html) {
    if (!rotaDesenho || rotaDesenho.pontos.length < 2) return false;
    const pontos = rotaDesenho.pontos.slice();
    const linha = linhaTrecho(pontos, cor, html);
    grupo('desenhoRota').addLayer(linha);
    rotaDesenho.trechos.push({ linha, pontos });
    rotaDesenho.pontos = [pontos[pontos.length - 1]];
    redesenharRota();
    return rotaDesenho.trechos.length;
  }
  // The drawn stretches become the route's own (after a save).
  function incorporarDesenho() {
    const d = terminarRota(false);
    if (!d || !rotas.has(d.rota)) {
      if (d) d.trechos.forEach((t) => grupo('desenhoRota').removeLayer(t.linha));
      return false;
    }
    const r = rotas.get(d.rota);
    d.trechos.forEach((t) => {
      grupo('desenhoRota').removeLayer(t.linha);
      const novo = novaCamadaRota(d.rota, { linha: t.linha, pontos: t.pontos, seq: 0 }, 0);
      r.trechos.push(novo);
      if (r.visivel) grupo('rotas').addLayer(novo.linha);
    });
    r.trechos.forEach((t, k) => (t.seq = k + 1));
    return true;
  }
  function ruaDe(endereco) {
    const t = texto(endereco);
    if (!t || t === 'null') return '';
    return t.split(',')[0].split(' - ')[0].trim();
  }
  function buscarRua(p) {
    if (!M.external || !M.external.BuscarEndereco) return Promise.resolve('');
    return M.external.BuscarEndereco(String(seis(p.lat)), String(seis(p.lng))).then(ruaDe, () => '');
  }
  function limparPacman() {
    pacman.camadas.forEach((c) => grupo('pacman').removeLayer(c));
    pacman.camadas.length = 0;
    pacman.selecionado = null;
  }
  function circuloPacman(p, grupoNome) {
    if (!p || typeof p !== 'object') throw new Error('pacman esperado');
    const c = L.circle(posicao(p.posicao, 'posicao'), {
      radius: Math.max(1, Number(p.raio) || 1), color: corTexto(p.cor, 'blue'), weight: 2, fillOpacity: 0.3,
    });
    c.norvale = { cor: corTexto(p.cor, 'blue'), tipo: texto(p.tipo) };
    balao(c, p.html);
    c.bindTooltip(texto(p.sequencia), { permanent: true, direction: 'center', className: 'norvale-titulo' });
    const escolher = () => {
      pacman.selecionado = c;
      const q = c.getLatLng();
      if (M.external && M.external.SelecionarPonto) {
        M.external.SelecionarPonto(String(seis(q.lat)), String(seis(q.lng))).catch((e) => console.error('SelecionarPonto: ' + e.message));
      }
    };
    c.on('click', escolher);
    c.on('contextmenu', (e) => {
      escolher();
      if (grupoNome === 'pacman' && pacman.rota) alvoMenu = { tipo: 'rota', id: pacman.rota, area: 0 };
      if (e && e.latlng) mouse = e.latlng;
    });
    return c;
  }
  function polylineDe(objeto, nome) {
    const l = L.polyline(pontosDe(objeto, nome), { color: corTexto(opcoesDe(objeto).color || opcoesDe(objeto).strokeColor, 'purple'), weight: 3, opacity: 0.8 });
    return l;
  }
  function aoClicarRota(e) {
    if (eliminacao) {
      eliminacao.pontos.push(e.latlng);
      eliminacao.linha.setLatLngs(eliminacao.pontos);
      return;
    }
    if (!rotaDesenho || !rotaDesenho.ativo) return;
    rotaDesenho.pontos.push(e.latlng);
    redesenharRota();
  }
  function tipoMapa() {
    return M.funcao('estado')().tipo;
  }
  function posicionarHistorico(h) {
    const l = h.norvaleLinhas;
    if (l) h.setLatLngs(tipoMapa() === 'S' && l.S ? l.S : l.V);
  }
  let rotasIniciadas = false;
  function iniciarRotas() {
    if (rotasIniciadas) return;
    rotasIniciadas = true;
    ['rotas', 'desenhoRota', 'pacman', 'historico', 'cumpridos', 'eliminacao', 'trechosTipo'].forEach((n) => M.camada(n));
    mapa().on('click', aoClicarRota);
    // The page's own handler records the new type first.
    mapa().on('baselayerchange', () => setTimeout(() => historicos.forEach(posicionarHistorico), 0));
  }

  const funcoesRotas = {
    novaRota() {
      iniciarRotas();
      return comecarRota(0, null);
    },
    continuarRota(codigo) {
      iniciarRotas();
      const r = rotas.get(Number(codigo));
      const ultimo = r && r.trechos.length ? r.trechos[r.trechos.length - 1].pontos : [];
      return comecarRota(Number(codigo), ultimo.length ? ultimo[ultimo.length - 1] : null);
    },
    editarRota(codigo) {
      iniciarRotas();
      trechosEdicao = { rota: Number(codigo), ini: -1, fim: -1, proximoInicio: null, removidos: null };
      marcarTrechos();
      return true;
    },
    finalizarNovaRota() {
      if (rotaDesenho) rotaDesenho.ativo = false;
      return true;
    },
    destruirNovaRota() {
      return !!terminarRota(true);
    },
    finalizarContinuarRota() {
      return !!terminarRota(true);
    },
    salvarRota() {
      const r = incorporarDesenho();
      if (trechosEdicao && trechosEdicao.removidos) {
        trechosEdicao.removidos.forEach((t) => grupo('rotas').removeLayer(t.linha));
      }
      if (trechosEdicao) {
        const rota = rotas.get(trechosEdicao.rota);
        if (rota) rota.trechos.forEach((t) => t.linha.setStyle({ dashArray: null }));
      }
      trechosEdicao = null;
      marcarTrechos();
      return r;
    },
    cancelarEditarRota() {
      terminarRota(true);
      if (trechosEdicao) {
        const rota = rotas.get(trechosEdicao.rota);
        if (rota && trechosEdicao.removidos) {
          rota.trechos.splice(trechosEdicao.ini, 0, ...trechosEdicao.removidos);
          trechosEdicao.removidos.forEach((t) => { if (rota.visivel) grupo('rotas').addLayer(t.linha); });
        }
        if (rota) rota.trechos.forEach((t) => t.linha.setStyle({ dashArray: null }));
      }
      trechosEdicao = null;
      marcarTrechos();
      return true;
    },
    excluirPonto() {
      if (!rotaDesenho || !rotaDesenho.pontos.length) return 0;
      rotaDesenho.pontos.pop();
      redesenharRota();
      return rotaDesenho.pontos.length;
    },
    // Drops the stretch being drawn and the last confirmed one; the drawing goes on from the end
    // of the stretch before it.
    excluirTrecho() {
      if (!rotaDesenho) return 0;
      const ultimo = rotaDesenho.trechos.pop();
      if (ultimo) grupo('desenhoRota').removeLayer(ultimo.linha);
      const antes = rotaDesenho.trechos.length ? rotaDesenho.trechos[rotaDesenho.trechos.length - 1].pontos : null;
      rotaDesenho.pontos = antes ? [antes[antes.length - 1]] : ultimo ? [ultimo.pontos[0]] : [];
      redesenharRota();
      return rotaDesenho.trechos.length;
    },
    // The marked run leaves the map; the replacement is drawn from the end of the stretch before
    // it and closes at the start of the stretch after it.
    excluirTrechos() {
      if (!trechosEdicao || trechosEdicao.ini < 0) return false;
      const r = rotas.get(trechosEdicao.rota);
      if (!r) return false;
      const { ini, fim } = trechosEdicao;
      trechosEdicao.removidos = r.trechos.splice(ini, fim - ini + 1);
      trechosEdicao.removidos.forEach((t) => grupo('rotas').removeLayer(t.linha));
      const depois = r.trechos[ini];
      trechosEdicao.proximoInicio = depois ? depois.pontos[0] : null;
      const antes = ini > 0 ? r.trechos[ini - 1].pontos : null;
      iniciarRotas();
      comecarRota(trechosEdicao.rota, antes ? antes[antes.length - 1] : null);
      return true;
    },
    // The cross streets of the drawn stretch by the addresses of its two ends; the client's
    // dialog answers "colour;balloon" when the stretch is confirmed.
    selecionarTransversais() {
      if (!rotaDesenho || rotaDesenho.pontos.length < 2) return false;
      const pts = rotaDesenho.pontos;
      const fimPonto = pts[pts.length - 1];
      const final = !!(trechosEdicao && trechosEdicao.proximoInicio && mapa().distance(fimPonto, trechosEdicao.proximoInicio) <= 15);
      Promise.all([buscarRua(pts[0]), buscarRua(fimPonto)])
        .then(([anterior, posterior]) => M.external.ConfirmarTransversais(anterior, posterior, final ? 'true' : ''))
        .then((r) => {
          const t = texto(r);
          if (!t || t === 'false') return;
          const i = t.indexOf(';');
          confirmarTrecho(i < 0 ? t : t.slice(0, i), i < 0 ? '' : t.slice(i + 1));
          if (final) funcoesRotas.salvarRota();
        })
        .catch((e) => console.error('ConfirmarTransversais: ' + e.message));
      return true;
    },
    novoTrechoSemGeocode(cor, html) {
      return confirmarTrecho(cor, html);
    },
    addRota(codigo, lista) {
      iniciarRotas();
      const c = numero(codigo, 'codigo');
      if (!Array.isArray(lista)) throw new Error('addRota: trechos esperados');
      const antiga = rotas.get(c);
      if (antiga) antiga.trechos.forEach((t) => grupo('rotas').removeLayer(t.linha));
      const r = { trechos: [], visivel: true };
      lista.forEach((p, i) => {
        const o = opcoesDe(p);
        const trecho = novaCamadaRota(c, { linha: linhaTrecho(pontosDe(p, 'trecho'), o.strokeColor, o.html), pontos: pontosDe(p, 'trecho'), seq: Number(o.sequencia) || i + 1 }, i);
        r.trechos.push(trecho);
        grupo('rotas').addLayer(trecho.linha);
      });
      rotas.set(c, r);
      return r.trechos.length;
    },
    showRota(codigo) {
      const r = rotas.get(Number(codigo));
      if (!r) return false;
      r.visivel = true;
      r.trechos.forEach((t) => grupo('rotas').addLayer(t.linha));
      return true;
    },
    hideRota(codigo) {
      const r = rotas.get(Number(codigo));
      if (!r) return false;
      r.visivel = false;
      r.trechos.forEach((t) => grupo('rotas').removeLayer(t.linha));
      return true;
    },
    addTrecho(polyline) {
      iniciarRotas();
      const l = polylineDe(polyline, 'polyline');
      trechosTipo.push(l);
      grupo('trechosTipo').addLayer(l);
      return trechosTipo.length;
    },
    mostrarTrechosTipo(flag) {
      trechosTipo.forEach((l) => (flag ? grupo('trechosTipo').addLayer(l) : grupo('trechosTipo').removeLayer(l)));
      return !!flag;
    },
    atualizarTrechoSelecionado(html, cor) {
      const seq = Number(M.campo('trechoSelecionado'));
      for (const r of rotas.values()) {
        const t = r.trechos.find((x) => x.seq === seq && alvoUltimaRota === r);
        if (!t) continue;
        t.linha.setStyle({ color: corTexto(cor, 'blue') });
        t.linha.unbindPopup();
        balao(t.linha, texto(html));
        return true;
      }
      return false;
    },
    mostrarSetor(flag) {
      const g = grupo('setores');
      if (flag) mapa().addLayer(g);
      else mapa().removeLayer(g);
      return !!flag;
    },
    iniciarPacman(lista) {
      iniciarRotas();
      if (!Array.isArray(lista)) throw new Error('iniciarPacman: lista esperada');
      limparPacman();
      pacman.rota = alvoUltimaRota ? alvoUltimaRotaCodigo : 0;
      lista.forEach((p) => {
        const c = circuloPacman(p, 'pacman');
        pacman.camadas.push(c);
        grupo('pacman').addLayer(c);
      });
      pacman.visivel = true;
      return pacman.camadas.length;
    },
    mostrarPacman() {
      pacman.camadas.forEach((c) => grupo('pacman').addLayer(c));
      pacman.visivel = true;
      return true;
    },
    esconderPacman() {
      pacman.camadas.forEach((c) => grupo('pacman').removeLayer(c));
      pacman.visivel = false;
      return true;
    },
    esconderPacmanLabel() {
      pacman.camadas.forEach((c) => c.closeTooltip());
      return true;
    },
    mostrarPacmanTipo(flag) {
      pacman.tipo = !!flag;
      pacman.camadas.forEach((c) => c.setStyle({ color: flag ? (c.norvale.tipo === 'DS' ? 'red' : 'blue') : c.norvale.cor }));
      return pacman.tipo;
    },
    excluirPacmanSelecionado() {
      const c = pacman.selecionado;
      if (!c) return false;
      grupo('pacman').removeLayer(c);
      grupo('cumpridos').removeLayer(c);
      const i = pacman.camadas.indexOf(c);
      if (i >= 0) pacman.camadas.splice(i, 1);
      pacman.selecionado = null;
      return true;
    },
    reposicionarPacmanSelecionado(p) {
      if (!pacman.selecionado) return false;
      pacman.selecionado.setLatLng(posicao(p, 'posicao'));
      return true;
    },
    atualizarRaioPacman(raio) {
      if (!pacman.selecionado) return false;
      pacman.selecionado.setRadius(Math.max(1, numero(raio, 'raio')));
      return true;
    },
    removerTodoHistorico() {
      historicos.forEach((h) => grupo('historico').removeLayer(h));
      historicos.length = 0;
      return true;
    },
    addHistorico(polyline) {
      iniciarRotas();
      const h = polylineDe(polyline, 'historico');
      // The map's line and, when the client sent one apart, the satellite's: each shows on its own
      // base layer.
      h.norvaleLinhas = {
        V: h.getLatLngs(),
        S: Array.isArray(polyline.linhaS) ? pontosDe({ pontos: polyline.linhaS }, 'linhaS') : null,
      };
      posicionarHistorico(h);
      historicos.push(h);
      if (historicoVisivel) grupo('historico').addLayer(h);
      return historicos.length;
    },
    mostrarHistorico(flag) {
      historicoVisivel = !!flag;
      historicos.forEach((h) => (flag ? grupo('historico').addLayer(h) : grupo('historico').removeLayer(h)));
      return historicoVisivel;
    },
    mostrarViagens(flag) {
      if (flag === true) funcoesRotas.mostrarHistorico(true);
      return historicos.length;
    },
    removerViagem(i) {
      const k = numero(i, 'indice');
      if (k < 0 || k >= historicos.length) return false;
      grupo('historico').removeLayer(historicos[k]);
      historicos.splice(k, 1);
      return true;
    },
    iniciarEliminacao() {
      iniciarRotas();
      funcoesRotas.finalizarEliminacao();
      const linha = L.polygon([], { color: 'red', weight: 2, dashArray: '4 4', interactive: false });
      grupo('eliminacao').addLayer(linha);
      eliminacao = { pontos: [], linha };
      return true;
    },
    finalizarEliminacao() {
      if (!eliminacao) return false;
      grupo('eliminacao').clearLayers();
      eliminacao = null;
      return true;
    },
    mostrarPacmanCumpridos(codigo, lista) {
      iniciarRotas();
      if (!Array.isArray(lista)) throw new Error('mostrarPacmanCumpridos: lista esperada');
      lista.forEach((p) => {
        const c = circuloPacman(p, 'cumpridos');
        cumpridos.push(c);
        grupo('cumpridos').addLayer(c);
      });
      return cumpridos.length;
    },
    destruirPacmanCumpridos() {
      cumpridos.forEach((c) => grupo('cumpridos').removeLayer(c));
      cumpridos.length = 0;
      return true;
    },
    addPacman(codigo, lista) {
      return funcoesRotas.mostrarPacmanCumpridos(codigo, lista);
    },
    removerPacman() {
      return funcoesRotas.destruirPacmanCumpridos();
    },
    // What the route layers hold, for the screen's checks.
    situacaoRotas() {
      const r = {};
      for (const [c, v] of rotas) r[c] = { trechos: v.trechos.length, visivel: v.visivel, cores: v.trechos.map((t) => t.linha.options.color) };
      return {
        rotas: r,
        desenho: rotaDesenho ? { trechos: rotaDesenho.trechos.length, pontos: rotaDesenho.pontos.length, ativo: rotaDesenho.ativo } : null,
        pacman: { pontos: pacman.camadas.length, visivel: pacman.visivel, raios: pacman.camadas.map((c) => c.getRadius()) },
        cumpridos: cumpridos.length,
        historicos: historicos.length,
        linhasHistoricos: historicos.map((h) => h.getLatLngs().map((p) => [p.lat, p.lng])),
        trechosTipo: { total: trechosTipo.length, visiveis: trechosTipo.filter((l) => grupo('trechosTipo').hasLayer(l)).length, cores: trechosTipo.map((l) => l.options.color) },
        setoresVisiveis: mapa().hasLayer(grupo('setores')),
      };
    },
  };
  // The route of the last right click (the pacman view belongs to it).
  let alvoUltimaRota = null;
  let alvoUltimaRotaCodigo = 0;
  M.antesDoMenu(() => {
    if (alvoMenu && alvoMenu.tipo === 'rota') {
      alvoUltimaRotaCodigo = alvoMenu.id;
      alvoUltimaRota = rotas.get(alvoMenu.id) || null;
    }
  });
  Object.assign(funcoes, funcoesRotas);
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
