// The area view's page: each sector or macro-sector of the screen with its polygons at the four
// compression levels; the level shown follows the zoom (the nearest view the least simplified),
// and each area's balloon is the screen's text for its code (GetInfoSetor).
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  const areas = [];
  let zoomLigado = false;

  // Level 1 near the ground, level 4 from far away.
  function nivelDoZoom(z) {
    if (z >= 15) return 0;
    if (z >= 13) return 1;
    if (z >= 11) return 2;
    return 3;
  }

  function desenhar(i) {
    const a = areas[i];
    const nivel = nivelDoZoom(M.mapa().getZoom());
    if (a.nivel === nivel) return;
    const camada = 'area' + i;
    f('limparCamada')(camada);
    a.nivel = nivel;
    if (!a.visivel) return;
    const setor = a.niveis[nivel];
    f('adicionarSetor')(camada, {
      codigo: setor.codigo,
      areas: setor.areas.map((p) => Object.assign({}, p, { html: a.balao })),
    });
  }

  // addSetor([level 1, level 2, level 3, level 4], balloon, 1 visible | 0 hidden): drawn at once;
  // an empty balloon is asked of the screen and the area drawn again with it.
  M.registrar('addSetor', (niveis, balao, visivel) => {
    if (!Array.isArray(niveis) || niveis.length !== 4) throw new Error('addSetor: quatro níveis esperados');
    niveis.forEach((n, i) => {
      if (!n || typeof n !== 'object' || !Array.isArray(n.areas)) throw new Error('addSetor: nível ' + (i + 1) + ' sem áreas');
    });
    const a = { codigo: Number(niveis[0].codigo), niveis, balao: typeof balao === 'string' ? balao : '',
      visivel: Number(visivel) === 1, nivel: -1 };
    const i = areas.push(a) - 1;
    if (!zoomLigado) {
      zoomLigado = true;
      M.mapa().on('zoomend', () => areas.forEach((_, k) => desenhar(k)));
    }
    desenhar(i);
    if (a.balao === '' && M.external && M.external.GetInfoSetor) {
      M.external.GetInfoSetor(String(a.codigo)).then((texto) => {
        a.balao = texto || '';
        a.nivel = -1;
        desenhar(i);
      }, (e) => console.error('GetInfoSetor: ' + e.message));
    }
    return areas.length;
  });

  // What the page holds of each area, in drawing order (the screen's tests read it): its code,
  // the vertices of its polygons at each level, the level drawn and its balloon.
  M.registrar('areasVisualizacao', () => areas.map((a) => ({
    codigo: a.codigo,
    niveis: a.niveis.map((n) => n.areas.map((p) => (Array.isArray(p.pontos) ? p.pontos.length : 0))),
    nivel: a.nivel + 1,
    visivel: a.visivel,
    balao: a.balao,
  })));
})();
