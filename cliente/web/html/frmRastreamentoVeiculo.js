// The single-vehicle screen's page: the vehicle's marker ("veiculo", its type's icon), the
// reference zoom levels of the operation, the pending alarm shown from the alarm grid ("alarmes",
// one at a time) and the layers the screen's later tools clear (sectors, pacman points).
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  const niveis = { referencia: 0, circulo: 0 };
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

  // The zoom levels from which the operation's references and their circles show.
  M.registrar('NivelZoomRef', (referencia, circulo) => {
    niveis.referencia = numero(referencia, 'referencia');
    niveis.circulo = numero(circulo, 'circulo');
    return niveis;
  });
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
  M.registrar('removerSetores', () => f('limparCamada')('setores'));
  M.registrar('destruirPacmanCumpridos', () => f('limparCamada')('pacman'));
  // ---- history: one polyline per trip ("historico", in trip order) and its stops ("paradas").
  const trilhas = [];  // {cor, pontos, paradas, linha}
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
  M.registrar('addHistorico', (lista) => {
    if (!Array.isArray(lista)) throw new Error('addHistorico: lista esperada');
    for (const t of lista) {
      const pontos = (t.pontos || []).map((p, i) => posicao(p, 'pontos[' + i + ']'));
      const cor = typeof t.cor === 'string' ? t.cor : 'red';
      const indice = trilhas.length;
      const opcoes = Object.assign({}, t.opcoes || {}, { color: cor, strokeColor: cor });
      f('adicionarPolylines')('historico', [{ pontos, opcoes }]);
      const camada = M.camada('historico');
      const linha = camada.polylines[camada.polylines.length - 1];
      const paradas = Array.isArray(t.paradas) ? t.paradas : [];
      f('adicionarMarcadores')('paradas', paradas.map((p, k) => Object.assign({}, p, { id: indice + '_' + k })));
      linha.on('click', (e) => {
        const i = trilhas.findIndex((x) => x.linha === linha);
        const s = segmentoMaisProximo(pontos, e.latlng);
        if (i < 0 || s < 1 || !M.external || !M.external.GetInfoHistorico) return;
        const a = pontos[s - 1];
        const b = pontos[s];
        M.external.GetInfoHistorico(String(i), String(s), String(a.lat), String(a.lng), String(b.lat), String(b.lng))
          .then((html) => L.popup().setLatLng(e.latlng).setContent(html || '').openOn(M.mapa()),
            (x) => console.error('GetInfoHistorico: ' + x.message));
      });
      trilhas.push({ cor, pontos: pontos.length, paradas: paradas.length, linha });
    }
    return trilhas.length;
  });
  M.registrar('removerViagem', (indice) => {
    const i = numero(indice, 'indice');
    const t = trilhas[i];
    if (!t) return false;
    M.camada('historico').grupo.removeLayer(t.linha);
    const c = M.camada('historico');
    c.polylines = c.polylines.filter((p) => p !== t.linha);
    trilhas.splice(i, 1);
    return true;
  });
  M.registrar('removerTodosHistoricos', () => {
    trilhas.length = 0;
    f('limparCamada')('sentidos');
    f('limparCamada')('historico');
    f('limparCamada')('paradas');
    return true;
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
  // Direction arrows of a track: small dots titled with the direction (0 to 117, in 3 degrees).
  M.registrar('addSentidos', (indice, setas) => {
    const i = numero(indice, 'indice');
    if (!Array.isArray(setas)) throw new Error('addSentidos: lista esperada');
    return f('adicionarMarcadores')('sentidos', setas.map((s, k) => ({ id: i + '_' + k, latlng: posicao(s.latlng, 'latlng'),
      title: String(s.title || '') })));
  });
  M.registrar('removerSentidos', () => f('limparCamada')('sentidos'));
  M.registrar('dadosHistorico', () => trilhas.map((t) => ({ cor: t.cor, pontos: t.pontos, paradas: t.paradas })));
  // What the page holds of the vehicle (for the screen's checks).
  M.registrar('dadosVeiculo', () => Object.assign({ icone, niveis }, ultimo || {}));
})();
