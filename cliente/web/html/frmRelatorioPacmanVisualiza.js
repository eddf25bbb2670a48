// The sector fulfilment view's page: one sector's outline, its trucks' track pieces (each in the
// colour the client gives, "*" for the pieces past the tenth) and its collection points, burnt
// in yellow and unburnt in red, with a point's balloon opened from the client's grid.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  // The colour the page draws for the pieces the client marks "*".
  const COR_DEMAIS = '#666666';
  let cores = [];
  let setor = 0;
  let viagens = true;
  let info = '';

  M.registrar('addSetor', (s) => {
    if (!s || typeof s !== 'object') throw new Error('addSetor: setor esperado');
    return f('adicionarSetor')('setores', s);
  });

  // One track piece: {pontos, opcoes}; its start is marked while the trips are shown.
  M.registrar('addHistorico', (p) => {
    if (!p || typeof p !== 'object' || !Array.isArray(p.pontos)) throw new Error('addHistorico: trecho esperado');
    const opcoes = Object.assign({}, p.opcoes || {});
    const cor = typeof opcoes.strokeColor === 'string' ? opcoes.strokeColor : '';
    cores.push(cor);
    if (cor === '*') opcoes.strokeColor = COR_DEMAIS;
    const n = f('adicionarPolylines')('historico', [Object.assign({}, p, { opcoes })]);
    if (viagens && p.pontos.length > 0) {
      f('adicionarMarcadores')('inicios', [{ latlng: p.pontos[0], title: cores.length + 'ª Viagem' }]);
    }
    return n;
  });

  M.registrar('mostrarViagens', (mostrar) => {
    viagens = mostrar === true;
    if (!viagens) f('limparCamada')('inicios');
    return viagens;
  });

  M.registrar('addPacman', (codigo, pontos) => {
    if (!Array.isArray(pontos)) throw new Error('addPacman: pontos esperados');
    setor = Number(codigo) || 0;
    return f('adicionarPacman')('pacman', pontos);
  });

  // Opens the balloon of the collection point at that position (six decimals) and answers its
  // text; null when no point lies there.
  M.registrar('exibirInfoPacman', (lat, lng) => {
    const c = M.camada('pacman');
    const alvo = (v) => Math.round(Number(v) * 1e6);
    const circulo = c.circulos.find((k) => {
      const p = k.getLatLng();
      return alvo(p.lat) === alvo(lat) && alvo(p.lng) === alvo(lng);
    });
    if (!circulo) return null;
    if (circulo.getPopup()) {
      circulo.openPopup();
      const el = circulo.getPopup().getElement();
      info = el ? el.querySelector('.leaflet-popup-content').textContent : '';
    }
    return info;
  });

  M.registrar('removerTodoHistorico', () => {
    cores = [];
    f('limparCamada')('inicios');
    return f('limparCamada')('historico');
  });
  M.registrar('removerSetores', () => f('limparCamada')('setores'));
  M.registrar('removerTodosPacman', () => {
    setor = 0;
    return f('limparCamada')('pacman');
  });

  // What the page shows (the client's tests read it): the outlines, the pieces' colours as the
  // client gave them, the points by colour, the sector and the last balloon opened.
  M.registrar('visualizacao', () => {
    const cont = f('contagem')();
    const vazio = { poligonos: 0, polylines: 0, circulos: 0, cores: {} };
    return {
      setor,
      setores: (cont.setores || vazio).poligonos,
      trechos: (cont.historico || vazio).polylines,
      cores: cores.slice(),
      pontos: (cont.pacman || vazio).cores,
      viagens,
      info,
    };
  });
})();
