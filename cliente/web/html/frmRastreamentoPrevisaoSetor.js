// The forecast sector screen's page: on top of the forecast pages' sector and vehicle
// (previsao.js), the active route cut into its four partials (layer "rotas", one line each by its
// id), the vehicle's collection track (layer "historicos") and the run's pacman points (layer
// "pacman"). Every value arrives as JSON.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  const rotas = new Map();  // partial -> points
  let trilha = null;        // {legenda, pontos}

  function numero(v, nome) {
    if (typeof v !== 'number' || !isFinite(v)) throw new Error(nome + ': número esperado');
    return v;
  }
  function linha(v, nome) {
    if (!v || typeof v !== 'object' || !Array.isArray(v.pontos)) throw new Error(nome + ': linha esperada');
    return v;
  }

  // Partial `id` of the route (a line {pontos, opcoes}); an empty one draws nothing.
  M.registrar('addRota', (id, l) => {
    const k = numero(id, 'id');
    linha(l, 'addRota');
    rotas.set(k, l.pontos.length);
    if (l.pontos.length > 0) f('adicionarPolylines')('rotas', [l]);
    return rotas.size;
  });
  M.registrar('removerRotas', () => {
    rotas.clear();
    return f('limparCamada')('rotas');
  });
  // The track: its legend ("0.00Km 00:00"), its line and points, and the satellite's form (null
  // when the same).
  // The track is drawn in the form of the map type shown, and again in the other one's after a
  // switch of type.
  let formas = null;  // {V, S}: the track's line on the vector map and on the satellite (null: V)
  function desenharTrilha() {
    f('limparCamada')('historicos');
    if (!formas) return;
    const l = f('estado')().tipo === 'S' && formas.S ? formas.S : formas.V;
    f('adicionarPolylines')('historicos', [l]);
    trilha.primeiro = l.pontos.length ? l.pontos[0] : null;
  }
  M.registrar('addHistorico', (legenda, l, pontos, lS, pontosS) => {
    linha(l, 'addHistorico');
    const s = lS === null || lS === undefined ? null : linha(lS, 'addHistorico');
    formas = { V: l, S: s };
    trilha = { legenda: String(legenda), pontos: Array.isArray(pontos) ? pontos.length : 0, primeiro: null };
    desenharTrilha();
    return true;
  });
  M.registrar('clearHistoricos', () => {
    formas = null;
    trilha = null;
    return f('limparCamada')('historicos');
  });
  const setMapTypeBase = f('setMapType');
  M.registrar('setMapType', (tipoMapa) => {
    const r = setMapTypeBase(tipoMapa);
    desenharTrilha();
    return r;
  });
  M.registrar('addPacman', (codigo, pontos) => {
    numero(codigo, 'codigo');
    f('limparCamada')('pacman');
    return f('adicionarPacman')('pacman', pontos);
  });
  M.registrar('removerPacman', () => f('limparCamada')('pacman'));
  // The activities dialog's point (one id, so one marker at a time).
  M.registrar('plotarAtividade', (marcadores) => f('adicionarMarcadores')('atividades', marcadores));
  M.registrar('esconderAtividade', () => f('limparCamada')('atividades'));

  // What the page shows of the route and track (the screen's tests read it).
  M.registrar('estadoPrevisaoSetor', () => {
    const r = { rotas: [], trilha, pacman: f('contagem')(), atividades: M.camada('atividades').marcadores.size };
    for (const [id, n] of rotas) r.rotas.push({ id, pontos: n });
    r.rotas.sort((a, b) => a.id - b.id);
    return r;
  });
})();
