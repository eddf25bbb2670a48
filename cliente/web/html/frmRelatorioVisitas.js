// The report preview's page (the alarm report's, the stops report's and the visits report's): the
// report's events ("alarmes": alarms red, stops and visits yellow, with their stay as a label on
// demand), the customers and references of the operation ("clientes", "referencias", with their
// radius and area; the areas shown or hidden apart), the realised sectors ("setores") and the
// vehicle's tracks of historicos.js. The page tells the client its visible area after every move
// (AtualizarCliRef), and that a move began (CancelarAtualizarCliRef); the client then shows, hides
// or adds what lies inside it. Every value arrives as JSON; names are shown as text, balloons are
// the client's HTML with every data value escaped.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  const eventos = new Map();  // code -> {marcador, permanencia, visivel}
  let rotulos = false;
  let mostrarCliRef = false;
  const grupos = {};

  function numero(v, nome) {
    if (typeof v !== 'number' || !isFinite(v)) throw new Error(nome + ': número esperado');
    return v;
  }
  function codigo(v, nome) {
    const n = numero(v, nome);
    if (!Number.isInteger(n)) throw new Error(nome + ': código inválido');
    return n;
  }
  function posicao(p, nome) {
    if (!p || typeof p !== 'object') throw new Error(nome + ': posição esperada');
    return L.latLng(numero(p.lat, nome + '.lat'), numero(p.lng, nome + '.lng'));
  }
  function texto(v) {
    return typeof v === 'string' ? v : '';
  }
  function logico(v) {
    return v === true || v === -1 || v === 1;
  }
  function dica(t) {
    return () => {
      const div = document.createElement('div');
      div.className = 'norvale-titulo';
      div.textContent = t;
      return div;
    };
  }
  // The preview's own layer groups.
  function grupo(nome) {
    if (!grupos[nome]) grupos[nome] = L.layerGroup().addTo(M.mapa());
    return grupos[nome];
  }
  function exibir(g, objeto, visivel) {
    if (visivel && !g.hasLayer(objeto)) g.addLayer(objeto);
    if (!visivel && g.hasLayer(objeto)) g.removeLayer(objeto);
  }

  // ------------------------------------------------------------------ the visible area

  // The layer tells the client the visible area after every move; here also that a move began.
  document.addEventListener('DOMContentLoaded', () => {
    M.mapa().on('movestart', () => {
      if (M.external && M.external.CancelarAtualizarCliRef)
        M.external.CancelarAtualizarCliRef().catch((x) => console.error('CancelarAtualizarCliRef: ' + x.message));
    });
    M.mapa().on('zoomend', () => C.aplicarNiveis());
  });

  // Several of the functions below in one call: [[name, [arguments]], ...]; answers their results.
  M.registrar('lote', (chamadas) => {
    if (!Array.isArray(chamadas)) throw new Error('lote: lista esperada');
    return chamadas.map((c) => {
      if (!Array.isArray(c) || typeof c[0] !== 'string' || !Array.isArray(c[1])) throw new Error('lote: chamada inválida');
      const funcao = f(c[0]);
      if (typeof funcao !== 'function' || c[0] === 'lote') throw new Error('função desconhecida na página: ' + c[0]);
      return funcao.apply(null, c[1]);
    });
  });

  // ------------------------------------------------------------------ events

  function rotular(e) {
    e.marcador.unbindTooltip();
    if (rotulos && e.permanencia !== '')
      e.marcador.bindTooltip(dica(e.permanencia), { permanent: true, direction: 'right', className: 'norvale-titulo' });
    else if (e.permanencia !== '') e.marcador.bindTooltip(dica(e.permanencia));
  }
  // An event of the report: code, position, colour ("red" alarm, "yellow" stop or visit), stay
  // text, vehicle code, and whether its stay shows as a label. Its balloon comes from the client
  // when it opens.
  M.registrar('addAlarme', (cod, pos, cor, permanencia, veiculo, comRotulo) => {
    const c = codigo(cod, 'addAlarme');
    const p = posicao(pos, 'addAlarme');
    const antigo = eventos.get(c);
    if (antigo) grupo('alarmes').removeLayer(antigo.marcador);
    const cores = { red: '#d62728', yellow: '#f1c40f' };
    const preenchimento = cores[cor] || cores.red;
    const marcador = L.circleMarker(p, { radius: 8, color: '#202020', weight: 1, fillColor: preenchimento, fillOpacity: 0.9 });
    marcador.norvale = { id: c, veiculo: Number(veiculo) || 0, cor: cores[cor] ? cor : 'red' };
    marcador.bindPopup('');
    marcador.on('popupopen', () => {
      if (!M.external || !M.external.GetInfoAlarme) return;
      M.external.GetInfoAlarme(c).then((html) => marcador.setPopupContent(html || ''),
        (x) => console.error('GetInfoAlarme: ' + x.message));
    });
    const e = { marcador, permanencia: texto(permanencia), visivel: true };
    if (logico(comRotulo)) rotulos = true;
    rotular(e);
    eventos.set(c, e);
    grupo('alarmes').addLayer(marcador);
    return eventos.size;
  });
  // The event chosen in the grid: on the map, in the middle of the view, with its balloon.
  M.registrar('mostrarAlarme', (cod) => {
    const e = eventos.get(codigo(cod, 'mostrarAlarme'));
    if (!e) return false;
    e.visivel = true;
    exibir(grupo('alarmes'), e.marcador, true);
    f('setCenter')(e.marcador.getLatLng().lat, e.marcador.getLatLng().lng);
    e.marcador.openPopup();
    C.avisarArea();
    return true;
  });
  // An event shown or hidden by its code.
  M.registrar('alarmesGet', (cod, visivel) => {
    const e = eventos.get(codigo(cod, 'alarmesGet'));
    if (!e) return false;
    e.visivel = logico(visivel);
    exibir(grupo('alarmes'), e.marcador, e.visivel);
    return true;
  });
  M.registrar('eliminarAlarmes', () => {
    grupo('alarmes').clearLayers();
    eventos.clear();
    return true;
  });
  M.registrar('mostrarTempoPontosParadaLabel', () => {
    rotulos = true;
    for (const e of eventos.values()) rotular(e);
    return eventos.size;
  });
  M.registrar('removerTempoPontosParadasLabel', () => {
    rotulos = false;
    for (const e of eventos.values()) rotular(e);
    return true;
  });

  // ------------------------------------------------------------------ customers and references

  // The layer of clientesreferencias.js, off the map until the user shows it; its circles follow
  // the zoom here.
  const C = M.cliRef;
  C.mostrarCamadas(false);
  const nivelZoomRef = f('NivelZoomRef');
  M.registrar('NivelZoomRef', (referencia, circulo) => {
    const r = nivelZoomRef(referencia, circulo);
    C.aplicarNiveis();
    return r;
  });
  // Customers and references on the map or off it (they stay known); shown, the page asks the
  // client for those of the visible area.
  M.registrar('mostrarEsconderCliRef', (v) => {
    mostrarCliRef = logico(v);
    C.mostrarCamadas(mostrarCliRef);
    if (mostrarCliRef) C.avisarArea();
    return mostrarCliRef;
  });

  // ------------------------------------------------------------------ realised sectors

  // A sector (the model's JSON: {codigo, areas}) with its balloon (the client's escaped HTML).
  M.registrar('addSetor', (setor, html) => {
    if (!setor || typeof setor !== 'object' || !Array.isArray(setor.areas)) throw new Error('addSetor: setor esperado');
    const areas = setor.areas.map((a) => Object.assign({}, a, { html: texto(html) }));
    return f('adicionarSetor')('setores', { codigo: setor.codigo, areas });
  });
  M.registrar('removerSetores', () => f('limparCamada')('setores'));

  // ------------------------------------------------------------------ what the page holds

  // Codes and visibility of the events, customers and references, the sectors' polygons and the
  // labels (the client's tests read it).
  M.registrar('dadosRelatorio', () => {
    const lista = (mapa, g) => Array.from(mapa.entries()).map(([c, o]) => ({ codigo: c,
      visivel: M.mapa().hasLayer(g) && g.hasLayer(o.grupo), area: !!o.area }));
    const alarmes = Array.from(eventos.entries()).map(([c, e]) => ({ codigo: c, cor: e.marcador.norvale.cor,
      visivel: grupo('alarmes').hasLayer(e.marcador), rotulo: !!(e.marcador.getTooltip() &&
        e.marcador.getTooltip().options.permanent) }));
    const setores = f('contagem')().setores;
    const cliRefDados = f('dadosCliRef')();
    return { alarmes, clientes: lista(C.mapas.clientes, C.grupo('clientes')),
      referencias: lista(C.mapas.referencias, C.grupo('referencias')), mostrarCliRef, mostrarAreas: cliRefDados.mostrarAreas,
      niveis: C.niveis,
      setores: setores ? setores.poligonos : 0 };
  });
})();
