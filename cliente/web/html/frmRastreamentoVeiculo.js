// The single-vehicle screen's page: the vehicle's marker ("veiculo", its type's icon), the
// reference zoom levels of the operation, the pending alarm shown from the alarm grid ("alarmes",
// one at a time) and the layers the screen's later tools clear (sectors, pacman points).
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  const niveis = M.cliRef.niveis;  // clientesreferencias.js
  let icone = '';
  let ultimo = null;  // {lat, lng, label, parado}

  function numero(v, nome) {
    if (typeof v !== 'number' || !isFinite(v)) throw new Error(nome + ': número esperado');
    return v;
  }
  function posicao(p, nome) {
    if (!p || typeof p !== 'object') throw new Error(nome + ': posição esperada');
    return { lat: numero(p.lat, nome + '.lat'), lng: numero(p.lng, nome + '.lng') };
  }

  // The vehicle type's icon, a file under the pages folder's imagens/ ("" for the plain dot).
  M.registrar('setIconeVeiculo', (arquivo) => {
    const t = typeof arquivo === 'string' ? arquivo : '';
    if (t !== '' && !/^imagens\/[A-Za-z0-9_.-]+\.png$/.test(t)) throw new Error('setIconeVeiculo: arquivo inválido');
    icone = t;
    return icone;
  });
  // The vehicle's newest position with its balloon (built by the client, values escaped), its
  // label and whether it is stopped.
  M.registrar('atualizarPeriodico', (pos, html, label, parado) => {
    const p = posicao(pos, 'pos');
    const m = { id: 'veiculo', latlng: p, html: typeof html === 'string' ? html : '', title: String(label || '') };
    if (icone) Object.assign(m, { icone, iconeWidth: 32, iconeHeight: 32 });
    f('limparCamada')('veiculo');
    f('adicionarMarcadores')('veiculo', [m]);
    ultimo = { lat: p.lat, lng: p.lng, label: m.title, parado: !!parado };
    return true;
  });
  // The alarm chosen in the grid (no arguments: none) with its balloon.
  M.registrar('addAlarme', (html, codigo, pos, cor) => {
    f('limparCamada')('alarmes');
    if (html === undefined) return 0;
    const p = posicao(pos, 'pos');
    const c = typeof cor === 'string' && /^[a-z]+$/.test(cor) ? cor : 'red';
    f('adicionarCirculos')('alarmes', [{ centro: p, raio: 30, opcoes: { color: c, fillColor: c, fillOpacity: 0.6 },
      html: typeof html === 'string' ? html : '', id: numero(codigo, 'codigo') }]);
    return 1;
  });
  // ---- sectors: one layer each ("setor_" + code), drawn once and then shown or hidden; a right
  // click on one leaves its code in "setor" for the client's menu.
  const setores = new Map();  // code -> layer name
  M.registrar('addSetor', (setor, cor, descricao) => {
    if (!setor || typeof setor !== 'object' || !Array.isArray(setor.areas)) throw new Error('addSetor: setor esperado');
    const c = numero(setor.codigo, 'codigo');
    const nome = 'setor_' + c;
    f('limparCamada')(nome);
    const n = f('adicionarSetor')(nome, setor);
    for (const p of M.camada(nome).poligonos) p.on('contextmenu', () => { alvoSetor = c; });
    setores.set(c, nome);
    return n;
  });
  M.registrar('hideSetor', (codigo) => {
    const nome = setores.get(numero(codigo, 'codigo'));
    if (!nome) return false;
    const g = M.camada(nome).grupo;
    if (M.mapa().hasLayer(g)) M.mapa().removeLayer(g);
    return true;
  });
  M.registrar('showSetor', (codigo) => {
    const nome = setores.get(numero(codigo, 'codigo'));
    if (!nome) return false;
    const g = M.camada(nome).grupo;
    if (!M.mapa().hasLayer(g)) M.mapa().addLayer(g);
    return true;
  });
  M.registrar('removerSetores', () => {
    for (const nome of setores.values()) f('limparCamada')(nome);
    setores.clear();
    return f('limparCamada')('setores');
  });
  M.registrar('dadosSetores', () => Array.from(setores.entries()).map(([c, nome]) => ({ codigo: c,
    poligonos: M.camada(nome).poligonos.length, visivel: M.mapa().hasLayer(M.camada(nome).grupo) })));
  let alvoSetor = 0;
  // The compliance check's collection points ("pacman"), coloured burnt or not by the client; the
  // balloons come escaped from it.
  M.registrar('mostrarPacmanCumpridos', (pontos) => {
    if (!Array.isArray(pontos)) throw new Error('mostrarPacmanCumpridos: lista esperada');
    f('limparCamada')('pacman');
    const circulos = pontos.map((p, i) => {
      if (!p || typeof p !== 'object') throw new Error('mostrarPacmanCumpridos: ponto esperado');
      const c = typeof p.cor === 'string' && /^(#[0-9A-Fa-f]{6}|[a-z]+)$/.test(p.cor) ? p.cor : 'blue';
      return { centro: posicao(p.posicao, 'posicao'), raio: Math.max(1, Number(p.raio) || 1),
        opcoes: { color: c, fillColor: c, fillOpacity: 0.3, weight: 2 },
        html: typeof p.html === 'string' ? p.html : '', id: i + 1 };
    });
    f('adicionarCirculos')('pacman', circulos);
    return circulos.length;
  });
  M.registrar('destruirPacmanCumpridos', () => f('limparCamada')('pacman'));
  // ---- history: one polyline per trip ("historico", in trip order) and its stops ("paradas").
  // Each trip comes in the vector map's positions and, where the session's correction areas move
  // them, in the satellite's ("...S"; null when the same): the map type in use picks the form,
  // and a switch of type draws the trips again in the other one.
  const trilhas = [];  // {cor, pontos, linha, paradas, sentidos, polyline}
  let excessos = [];
  let tempos = false;
  function tipo() {
    const e = M.funcao('estado') ? M.funcao('estado')() : null;
    return e && e.tipo === 'S' ? 'S' : 'V';
  }
  function lista(v, nome) {
    if (!Array.isArray(v)) throw new Error(nome + ': lista esperada');
    return v;
  }
  function formas(v, s, nome) {
    const V = lista(v, nome).map((p, i) => posicao(p, nome + '[' + i + ']'));
    const S = s === null || s === undefined ? null : lista(s, nome + 'S').map((p, i) => posicao(p, nome + 'S[' + i + ']'));
    return { V, S };
  }
  function forma(par) {
    return tipo() === 'S' && par.S ? par.S : par.V;
  }
  function paradasDe(v, s) {
    const V = lista(v || [], 'paradas').map((p) => Object.assign({}, p, { latlng: posicao(p.latlng, 'paradas.latlng') }));
    const S = s === null || s === undefined ? null
      : lista(s, 'paradasS').map((p) => Object.assign({}, p, { latlng: posicao(p.latlng, 'paradasS.latlng') }));
    return { V, S };
  }
  function segmentoMaisProximo(pontos, clique) {
    let melhor = 0;
    let menor = Infinity;
    for (let i = 1; i < pontos.length; i++) {
      const a = pontos[i - 1];
      const b = pontos[i];
      const d = Math.hypot((a.lat + b.lat) / 2 - clique.lat, (a.lng + b.lng) / 2 - clique.lng);
      if (d < menor) {
        menor = d;
        melhor = i;
      }
    }
    return melhor;
  }
  function desenharParadas() {
    f('limparCamada')('paradas');
    f('limparCamada')('temposParada');
    trilhas.forEach((t, indice) => {
      f('adicionarMarcadores')('paradas', forma(t.paradas).map((p, k) => Object.assign({}, p, { id: indice + '_' + k })));
    });
    if (tempos) trilhas.forEach((t, indice) => rotularParadas(indice));
  }
  function desenharSentidos() {
    f('limparCamada')('sentidos');
    trilhas.forEach((t, indice) => {
      if (!t.sentidos) return;
      const pos = forma(t.sentidos.posicoes);
      f('adicionarMarcadores')('sentidos', pos.map((p, k) => ({ id: indice + '_' + k, latlng: p,
        title: String(t.sentidos.textos[k] === undefined ? '' : t.sentidos.textos[k]) })));
    });
  }
  function rotularParadas(indice) {
    const t = trilhas[indice];
    if (!t) return 0;
    const ps = forma(t.paradas);
    f('adicionarMarcadores')('temposParada', ps.map((p, k) => ({ id: indice + '_' + k, latlng: p.latlng,
      title: String(p.title || '') })));
    return ps.length;
  }
  function redesenhar() {
    for (const t of trilhas) t.polyline.setLatLngs(forma(t.linha));
    desenharParadas();
    desenharSentidos();
  }
  M.registrar('addHistorico', (listaTrilhas) => {
    for (const t of lista(listaTrilhas, 'addHistorico')) {
      const pontos = formas(t.pontos || [], t.pontosS, 'pontos');
      const linha = t.linha ? formas(t.linha, t.linhaS, 'linha') : pontos;
      const cor = typeof t.cor === 'string' ? t.cor : 'red';
      const opcoes = Object.assign({}, t.opcoes || {}, { color: cor, strokeColor: cor });
      f('adicionarPolylines')('historico', [{ pontos: forma(linha), opcoes }]);
      const camada = M.camada('historico');
      const polyline = camada.polylines[camada.polylines.length - 1];
      const trilha = { cor, pontos, linha, paradas: paradasDe(t.paradas, t.paradasS), sentidos: null, polyline,
        texto: typeof t.texto === 'string' ? t.texto : '', visivel: true };
      polyline.on('click', (e) => {
        const i = trilhas.indexOf(trilha);
        const todos = forma(trilha.pontos);
        const s = segmentoMaisProximo(todos, e.latlng);
        if (i < 0 || s < 1 || !M.external || !M.external.GetInfoHistorico) return;
        const a = todos[s - 1];
        const b = todos[s];
        M.external.GetInfoHistorico(String(i), String(s), String(a.lat), String(a.lng), String(b.lat), String(b.lng))
          .then((html) => L.popup().setLatLng(e.latlng).setContent(html || '').openOn(M.mapa()),
            (x) => console.error('GetInfoHistorico: ' + x.message));
      });
      trilhas.push(trilha);
    }
    desenharParadas();
    return trilhas.length;
  });
  M.registrar('alterarPontosParada', (indice, v, s) => {
    const t = trilhas[numero(indice, 'indice')];
    if (!t) return false;
    t.paradas = paradasDe(v, s);
    desenharParadas();
    return true;
  });
  M.registrar('removerViagem', (indice) => {
    const i = numero(indice, 'indice');
    const t = trilhas[i];
    if (!t) return false;
    const c = M.camada('historico');
    c.grupo.removeLayer(t.polyline);
    c.polylines = c.polylines.filter((p) => p !== t.polyline);
    trilhas.splice(i, 1);
    desenharParadas();
    desenharSentidos();
    preencherPainelViagens();
    return true;
  });
  M.registrar('removerTodosHistoricos', () => {
    trilhas.length = 0;
    for (const nome of ['sentidos', 'historico', 'paradas', 'temposParada']) f('limparCamada')(nome);
    esconderPainelViagens();
    return true;
  });
  M.registrar('mostrarEsconderHistoricos', (visivel) => {
    const mapa = M.mapa();
    for (const nome of ['historico', 'paradas', 'sentidos', 'temposParada']) {
      const g = M.camada(nome).grupo;
      if (visivel && !mapa.hasLayer(g)) mapa.addLayer(g);
      if (!visivel && mapa.hasLayer(g)) mapa.removeLayer(g);
    }
    return !!visivel;
  });
  // The segment of a trip in view, with its balloon.
  M.registrar('mostrarSegmento', (indice, segmento) => {
    const t = trilhas[numero(indice, 'indice')];
    if (!t) return false;
    const pontos = forma(t.pontos);
    if (!pontos.length) return false;
    const s = Math.max(0, Math.min(pontos.length - 1, numero(segmento, 'segmento')));
    f('setCenter')(pontos[s].lat, pontos[s].lng);
    return { indice: trilhas.indexOf(t), segmento: s };
  });
  // The simplification tolerance in metres of one screen pixel at the zoom in use, told to the
  // screen through the bridge before the answer.
  M.registrar('getCompress', () => {
    const mapa = M.mapa();
    const metros = Math.max(1, Math.round(156543.03392 * Math.cos(mapa.getCenter().lat * Math.PI / 180) /
      Math.pow(2, mapa.getZoom())));
    if (!M.external || !M.external.GetCompressao) return metros;
    return M.external.GetCompressao(String(metros)).then(() => metros);
  });
  M.registrar('addExcessosVelocidade', (polylines) => {
    lista(polylines, 'addExcessosVelocidade');
    f('limparCamada')('excessos');
    excessos = polylines;
    return f('adicionarPolylines')('excessos', polylines);
  });
  M.registrar('removerExcessos', () => {
    excessos = [];
    return f('limparCamada')('excessos');
  });
  M.registrar('removerParadas', () => {
    for (const t of trilhas) t.paradas = { V: [], S: null };
    desenharParadas();
    return true;
  });
  M.registrar('MostrarTempoPontosParadaLabel', (indice) => {
    tempos = true;
    return rotularParadas(numero(indice, 'indice'));
  });
  M.registrar('removerTempoPontosParadasLabel', () => {
    tempos = false;
    return f('limparCamada')('temposParada');
  });
  // The polygon of a cut: each click adds a vertex, kept in the page state's edit buffer as
  // "lat,lng;lat,lng" for the screen to read.
  let vertices = null;
  function cliqueEliminacao(e) {
    vertices.push([e.latlng.lat, e.latlng.lng]);
    f('limparCamada')('eliminacao');
    f('adicionarPoligonos')('eliminacao', [{ pontos: vertices.map((v) => ({ lat: v[0], lng: v[1] })),
      opcoes: { color: '#b03a2e', fillOpacity: 0.2 } }]);
    f('definirEdicao')(vertices.map((v) => v[0] + ',' + v[1]).join(';'));
  }
  M.registrar('iniciarEliminacao', () => {
    if (vertices) return false;
    vertices = [];
    f('definirEdicao')('');
    M.mapa().on('click', cliqueEliminacao);
    return true;
  });
  M.registrar('finalizarEliminacao', () => {
    if (vertices) M.mapa().off('click', cliqueEliminacao);
    vertices = null;
    f('limparCamada')('eliminacao');
    f('definirEdicao')('');
    return true;
  });
  // Direction arrows of a track: small dots titled with the direction (0 to 117, in 3 degrees),
  // at the vector map's positions and the satellite's (null when the same).
  M.registrar('addSentidos', (indice, v, s, textos) => {
    const t = trilhas[numero(indice, 'indice')];
    if (!t) return 0;
    t.sentidos = { posicoes: formas(v, s, 'sentidos'), textos: lista(textos, 'textos') };
    desenharSentidos();
    return t.sentidos.posicoes.V.length;
  });
  M.registrar('removerSentidos', () => {
    for (const t of trilhas) t.sentidos = null;
    return f('limparCamada')('sentidos');
  });
  // A switch of map type draws the trips in that type's positions.
  const setMapTypeBase = M.funcao('setMapType');
  M.registrar('setMapType', (tipoMapa) => {
    const r = setMapTypeBase(tipoMapa);
    redesenhar();
    return r;
  });
  M.mapa() && M.mapa().on('baselayerchange', () => setTimeout(redesenhar, 0));
  M.registrar('dadosHistorico', () => trilhas.map((t) => {
    const p = forma(t.pontos);
    return { cor: t.cor, pontos: p.length, paradas: forma(t.paradas).length, primeiro: p[0] || null,
      primeiraParada: (forma(t.paradas)[0] || {}).latlng || null };
  }));
  M.registrar('dadosCamadas', () => f('contagem')());
  // ---- the trips' panel: one line per trip drawn (its colour, number and the length and
  // duration text the client sent), a tick showing or hiding that trip; and the wait message
  // shown while the client draws a history. Texts go in as text, never as markup.
  let painelViagens = null;  // the Leaflet control while shown
  function preencherPainelViagens() {
    if (!painelViagens) return 0;
    const lista = painelViagens.getContainer();
    lista.textContent = '';
    trilhas.forEach((t, i) => {
      const linha = document.createElement('label');
      linha.style.display = 'block';
      linha.style.whiteSpace = 'nowrap';
      const marca = document.createElement('input');
      marca.type = 'checkbox';
      marca.checked = t.visivel;
      marca.addEventListener('change', () => {
        t.visivel = marca.checked;
        const g = M.camada('historico').grupo;
        if (t.visivel && !g.hasLayer(t.polyline)) g.addLayer(t.polyline);
        if (!t.visivel && g.hasLayer(t.polyline)) g.removeLayer(t.polyline);
      });
      const cor = document.createElement('span');
      cor.style.cssText = 'display:inline-block;width:14px;height:4px;margin:0 4px 2px 2px;vertical-align:middle';
      cor.style.background = t.cor;
      const rotulo = document.createElement('span');
      rotulo.textContent = (i + 1) + 'ª Viagem' + (t.texto ? ' ' + t.texto : '');
      linha.append(marca, cor, rotulo);
      lista.appendChild(linha);
    });
    return trilhas.length;
  }
  function esconderPainelViagens() {
    if (painelViagens) painelViagens.remove();
    painelViagens = null;
  }
  M.registrar('mostrarPainelViagens', (visivel) => {
    if (visivel === false || visivel === 0 || !trilhas.length) {
      esconderPainelViagens();
      return 0;
    }
    if (!painelViagens) {
      const Painel = L.Control.extend({ onAdd: () => {
        const div = L.DomUtil.create('div', 'norvale-painel-viagens leaflet-bar');
        div.style.cssText = 'background:#fff;padding:4px 6px;font:12px sans-serif;max-height:40vh;overflow-y:auto';
        L.DomEvent.disableClickPropagation(div);
        L.DomEvent.disableScrollPropagation(div);
        return div;
      } });
      painelViagens = new Painel({ position: 'bottomright' }).addTo(M.mapa());
    }
    return preencherPainelViagens();
  });
  // Each trip's line and its panel line in the trip's own colour.
  M.registrar('atualizarCoresHistoricos', () => {
    for (const t of trilhas) t.polyline.setStyle({ color: t.cor });
    preencherPainelViagens();
    return trilhas.map((t) => t.cor);
  });
  let aviso = null;
  M.registrar('showMsg', (texto) => {
    if (!aviso) {
      aviso = document.createElement('div');
      aviso.className = 'norvale-aviso';
      aviso.style.cssText = 'position:absolute;top:40%;left:50%;transform:translate(-50%,-50%);z-index:1000;' +
        'background:#fff;border:1px solid #888;padding:8px 16px;font:bold 13px sans-serif';
      document.body.appendChild(aviso);
    }
    aviso.textContent = typeof texto === 'string' && texto !== '' ? texto : 'Aguarde...';
    aviso.style.display = 'block';
    return true;
  });
  M.registrar('hideMsg', () => {
    if (aviso) aviso.style.display = 'none';
    return true;
  });
  M.registrar('dadosPainelViagens', () => ({
    visivel: !!painelViagens,
    viagens: painelViagens ? Array.from(painelViagens.getContainer().children).map((l, i) => ({
      texto: l.lastChild.textContent, cor: trilhas[i] ? trilhas[i].cor : '', visivel: l.firstChild.checked,
      linha: trilhas[i] ? String(trilhas[i].polyline.options.color) : '' })) : [],
    mensagem: aviso && aviso.style.display !== 'none' ? aviso.textContent : null,
  }));
  // ---- real time: each point the unit sends in its dense mode, a dot on the "tempoReal"
  // layer joined by a line, the vehicle marker following the newest.
  const tempoReal = [];
  function pontoTempoReal(pos, posS, html, label, parado) {
    const p = posicao(pos, 'pos');
    tempoReal.push(p);
    f('adicionarMarcadores')('tempoReal', [{ id: 'tr' + tempoReal.length, latlng: p,
      html: typeof html === 'string' ? html : '', title: String(label || '') }]);
    ultimo = { lat: p.lat, lng: p.lng, label: String(label || ''), parado: !!parado };
  }
  function linhaTempoReal() {
    const c = M.camada('tempoReal');
    if (c.polylines.length) c.polylines[0].setLatLngs(tempoReal);
    else f('adicionarPolylines')('tempoReal', [{ pontos: tempoReal.slice(), opcoes: { color: '#0000ff' } }]);
  }
  M.registrar('atualizarTempoReal', (pos, posS, html, label, parado) => {
    pontoTempoReal(pos, posS, html, label, parado);
    linhaTempoReal();
    return tempoReal.length;
  });
  // The points of one command answer in one call: each as atualizarTempoReal, the line once.
  M.registrar('atualizarTempoRealLista', (pontos) => {
    lista(pontos, 'pontos').forEach((a, i) => {
      if (!Array.isArray(a)) throw new Error('pontos[' + i + ']: lista esperada');
      pontoTempoReal(...a);
    });
    linhaTempoReal();
    return tempoReal.length;
  });
  M.registrar('removerTempoReal', () => {
    tempoReal.length = 0;
    return f('limparCamada')('tempoReal');
  });
  // ---- the periodic position chosen in the screen's list, with its balloon (built by the
  // client, values escaped) and its label.
  M.registrar('mostrarPeriodico', (pos, html, label) => {
    const p = posicao(pos, 'pos');
    f('limparCamada')('periodicos');
    f('adicionarMarcadores')('periodicos', [{ id: 'periodico', latlng: p, html: typeof html === 'string' ? html : '',
      title: String(label || '') }]);
    return true;
  });
  M.registrar('clickPeriodico', () => {
    if (!f('marcador')('periodicos', 'periodico')) return '';
    return f('abrirPopup')('periodicos', 'marcador', 'periodico');
  });
  M.registrar('removerPeriodicos', () => f('limparCamada')('periodicos'));
  M.registrar('dadosTempoReal', () => ({ pontos: tempoReal.length,
    periodico: f('marcador')('periodicos', 'periodico') }));
  // ---- customers and references: clientesreferencias.js. A right click on a sector leaves its
  // code in "setor".
  M.antesDoMenu(() => {
    M.definirCampo('setor', String(alvoSetor || 0));
    alvoSetor = 0;
  });
  function codigo(v, nome) {
    const n = numero(v, nome);
    if (!Number.isInteger(n)) throw new Error(nome + ': código inválido');
    return n;
  }
  function texto(v) {
    return typeof v === 'string' ? v : '';
  }
  function logico(v) {
    return v === true || v === -1 || v === 1;
  }
  // ---- distances: the origin ("distancia"), the vehicles of the list ("veiculosDistancia") and
  // the line to the target chosen in the screen's list.
  M.registrar('addDistancia', (pos, rotulo) => {
    f('limparCamada')('distancia');
    return f('adicionarMarcadores')('distancia', [{ id: 'origem', latlng: posicao(pos, 'pos'), title: String(rotulo || '') }]);
  });
  M.registrar('addVeiculo', (pos, posS, html, titulo, cod, iconeNome, largura, altura) => {
    const m = { id: codigo(cod, 'codigo'), latlng: posicao(pos, 'pos'), html: texto(html), title: String(titulo || '') };
    if (/^tipo_veiculo_[0-9]+$/.test(texto(iconeNome)) && Number(largura) > 0 && Number(altura) > 0)
      Object.assign(m, { icone: 'imagens/' + iconeNome + '.png', iconeWidth: Number(largura), iconeHeight: Number(altura) });
    return f('adicionarMarcadores')('veiculosDistancia', [m]);
  });
  M.registrar('removerVeiculos', () => f('limparCamada')('veiculosDistancia'));
  M.registrar('removerDistancia', () => {
    for (const nome of ['distancia', 'linhaDistancia', 'veiculosDistancia']) f('limparCamada')(nome);
    return true;
  });
  M.registrar('identificarDistancia', (pontos, caixa, rotulo) => {
    f('limparCamada')('linhaDistancia');
    f('adicionarPolylines')('linhaDistancia', [{ pontos: lista(pontos, 'pontos').map((p, i) => posicao(p, 'pontos[' + i + ']')),
      opcoes: { color: 'green', weight: 3, opacity: 0.75 }, title: String(rotulo || '') }]);
    if (caixa && caixa.sw && caixa.ne) f('zoomBounds')(caixa);
    return String(rotulo || '');
  });
  M.registrar('showInfoVeiculo', (cod) => {
    const m = M.camada('veiculosDistancia').marcadores.get(String(codigo(cod, 'codigo')));
    if (!m) return false;
    m.openPopup();
    return true;
  });
  M.registrar('closeInfo', () => {
    M.mapa().closePopup();
    return true;
  });
  M.registrar('dadosDistancias', () => {
    const c = f('contagem')();
    let balao = null;  // the listed vehicle whose balloon is open
    for (const [id, m] of M.camada('veiculosDistancia').marcadores) if (m.isPopupOpen && m.isPopupOpen()) balao = id;
    return { origem: f('marcador')('distancia', 'origem'), veiculos: (c.veiculosDistancia || {}).marcadores || 0,
      linhas: (c.linhaDistancia || {}).polylines || 0, balao };
  });
  // ---- calibration: each click while calibrating adds a reference point, kept in the page's
  // field "Calibragem" as "lat,lng;lat,lng" for the client to read.
  let calibragem = null;
  let agrupado = false;
  function cliqueCalibragem(e) {
    calibragem.push([e.latlng.lat, e.latlng.lng]);
    f('adicionarMarcadores')('calibragem', [{ id: 'c' + calibragem.length, latlng: e.latlng, title: String(calibragem.length) }]);
    M.definirCampo('Calibragem', calibragem.map((v) => v[0] + ',' + v[1]).join(';'));
  }
  M.registrar('iniciarCalibragem', () => {
    if (!calibragem) M.mapa().on('click', cliqueCalibragem);
    calibragem = [];
    f('limparCamada')('calibragem');
    M.definirCampo('Calibragem', '');
    return true;
  });
  M.registrar('agrupado', (v) => {
    agrupado = logico(v);
    return agrupado;
  });
  M.registrar('cancelarAjuste', () => true);
  M.registrar('cancelarCalibragem', () => {
    if (calibragem) M.mapa().off('click', cliqueCalibragem);
    calibragem = null;
    f('limparCamada')('calibragem');
    M.definirCampo('Calibragem', '');
    return true;
  });
  // ---- correction areas: while a new area is drawn, each click adds a vertex, kept in the edit
  // buffer as "lat,lng;lat,lng" for the client to read; stored areas are shown on their own layer.
  let areaNova = null;
  function desenharAreaNova() {
    f('limparCamada')('areaNova');
    if (areaNova.length > 1)
      f('adicionarPoligonos')('areaNova', [{ pontos: areaNova.map((v) => ({ lat: v[0], lng: v[1] })),
        opcoes: { color: 'red', weight: 2, fillOpacity: 0.2 } }]);
    f('adicionarMarcadores')('areaNova', areaNova.map((v, i) => ({ id: 'v' + i, latlng: { lat: v[0], lng: v[1] },
      title: String(i + 1) })));
    f('definirEdicao')(areaNova.map((v) => v[0] + ',' + v[1]).join(';'));
  }
  function cliqueAreaNova(e) {
    areaNova.push([e.latlng.lat, e.latlng.lng]);
    desenharAreaNova();
  }
  function encerrarAreaNova() {
    if (areaNova) M.mapa().off('click', cliqueAreaNova);
    areaNova = null;
    f('limparCamada')('areaNova');
    f('definirEdicao')('');
  }
  M.registrar('criarNovaArea', () => {
    if (!areaNova) M.mapa().on('click', cliqueAreaNova);
    areaNova = [];
    desenharAreaNova();
    return true;
  });
  M.registrar('cancelarNovaArea', () => {
    encerrarAreaNova();
    return true;
  });
  M.registrar('addAreaCalibragem', (poligono, balao, tipo) => {
    if (!poligono || typeof poligono !== 'object') throw new Error('addAreaCalibragem: polígono esperado');
    const area = Object.assign({}, poligono, { html: texto(balao), tipo: texto(tipo) });
    const n = f('adicionarPoligonos')('areasCalibragem', [area]);
    const c = M.camada('areasCalibragem');
    const forma = c.poligonos[c.poligonos.length - 1];
    if (forma && forma.openPopup) forma.openPopup();
    return n;
  });
  M.registrar('sairModoAreasCalibragem', () => {
    encerrarAreaNova();
    f('limparCamada')('areasCalibragem');
    return true;
  });
  M.registrar('dadosAreasCalibragem', () => {
    const c = M.camada('areasCalibragem');
    return { areas: c.poligonos.map((p) => ({ id: (p.norvale.opcoes || {}).id, tipo: p.norvale.tipo,
      cor: (p.norvale.opcoes || {}).fillColor, html: p.norvale.html, vertices: p.getLatLngs()[0].length })),
      desenhando: areaNova ? areaNova.length : null };
  });
  // What the page holds of the vehicle (for the screen's checks).
  M.registrar('dadosVeiculo', () => Object.assign({ icone, niveis }, ultimo || {}));
})();
