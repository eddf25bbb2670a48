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
  const niveis = { referencia: 0, circulo: 0 };
  const eventos = new Map();  // code -> {marcador, permanencia, visivel}
  const cliRef = { clientes: new Map(), referencias: new Map() };  // code -> {grupo, area, visivel}
  let rotulos = false;
  let mostrarCliRef = false;
  let mostrarAreas = true;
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
  // The preview's own layer groups; the customers', references' and areas' are on the map only
  // while they are shown.
  function grupo(nome) {
    if (!grupos[nome]) {
      grupos[nome] = L.layerGroup();
      const cliRefArea = nome === 'clientes' || nome === 'referencias' || nome === 'areas';
      if (!cliRefArea || mostrarCliRef) grupos[nome].addTo(M.mapa());
    }
    return grupos[nome];
  }
  function exibir(g, objeto, visivel) {
    if (visivel && !g.hasLayer(objeto)) g.addLayer(objeto);
    if (!visivel && g.hasLayer(objeto)) g.removeLayer(objeto);
  }

  // ------------------------------------------------------------------ the visible area

  let avisoAgendado = false;
  function avisarArea() {
    if (avisoAgendado || !M.mapa()) return;
    avisoAgendado = true;
    setTimeout(() => {
      avisoAgendado = false;
      const b = M.mapa().getBounds();
      if (M.external && M.external.AtualizarCliRef)
        M.external.AtualizarCliRef(String(b.getNorth()), String(b.getEast()), String(b.getSouth()), String(b.getWest()))
          .catch((x) => console.error('AtualizarCliRef: ' + x.message));
    }, 0);
  }
  document.addEventListener('DOMContentLoaded', () => {
    M.mapa().on('moveend', avisarArea);
    M.mapa().on('movestart', () => {
      if (M.external && M.external.CancelarAtualizarCliRef)
        M.external.CancelarAtualizarCliRef().catch((x) => console.error('CancelarAtualizarCliRef: ' + x.message));
    });
    // The references' circles only from the operation's circle zoom on.
    M.mapa().on('zoomend', () => aplicarNiveis());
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
    avisarArea();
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

  function aplicarNiveis() {
    if (!M.mapa()) return;
    const z = M.mapa().getZoom();
    for (const mapa of Object.values(cliRef))
      for (const o of mapa.values()) if (o.circulo) exibir(o.grupo, o.circulo, z >= niveis.circulo);
  }
  // A customer or a reference: position, code, icon name ("tipo_cliente_<type>": an image of the
  // pages folder's imagens/, drawn when its size came), icon size, radius in metres, name and
  // area (a list of positions, or null).
  function adicionarCliRef(tipo, cor, pos, cod, icone, largura, altura, raio, descricao, area) {
    const c = codigo(cod, tipo);
    const p = posicao(pos, tipo);
    const mapa = cliRef[tipo];
    const antigo = mapa.get(c);
    if (antigo) {
      grupo(tipo).removeLayer(antigo.grupo);
      if (antigo.area) grupo('areas').removeLayer(antigo.area);
    }
    const nome = texto(icone);
    const w = Number(largura) || 0;
    const h = Number(altura) || 0;
    let marcador;
    if (/^tipo_(cliente|referencia)_[0-9]+$/.test(nome) && w > 0 && h > 0) {
      marcador = L.marker(p, { icon: L.icon({ iconUrl: 'imagens/' + nome + '.png', iconSize: [w, h],
        iconAnchor: [w / 2, h / 2], popupAnchor: [0, -h / 2] }) });
    } else {
      marcador = L.circleMarker(p, { radius: 6, color: '#202020', weight: 1, fillColor: cor, fillOpacity: 0.9 });
    }
    marcador.norvale = { id: c, title: texto(descricao) };
    if (texto(descricao) !== '') marcador.bindTooltip(dica(texto(descricao)));
    marcador.bindPopup('');
    marcador.on('popupopen', () => {
      if (!M.external || !M.external.GetInfoCliRef) return;
      M.external.GetInfoCliRef(String(c), tipo === 'referencias' ? 'ref' : 'cli')
        .then((html) => marcador.setPopupContent(html || ''), (x) => console.error('GetInfoCliRef: ' + x.message));
    });
    const o = { grupo: L.layerGroup([marcador]), marcador, circulo: null, area: null, visivel: true };
    const r = Number(raio) || 0;
    if (r > 0) {
      o.circulo = L.circle(p, { radius: r, color: cor, weight: 1, fillOpacity: 0.1, interactive: false });
      if (M.mapa().getZoom() >= niveis.circulo) o.grupo.addLayer(o.circulo);
    }
    if (Array.isArray(area) && area.length > 2) {
      o.area = L.polygon(area.map((q, i) => posicao(q, tipo + '.area[' + i + ']')),
        { color: cor, weight: 1, fillOpacity: 0.15, interactive: false });
      if (mostrarAreas) grupo('areas').addLayer(o.area);
    }
    mapa.set(c, o);
    grupo(tipo).addLayer(o.grupo);
    return mapa.size;
  }
  function visibilidade(tipo) {
    return (cod, visivel) => {
      const o = cliRef[tipo].get(codigo(cod, tipo));
      if (!o) return false;
      o.visivel = logico(visivel);
      exibir(grupo(tipo), o.grupo, o.visivel);
      if (o.area) exibir(grupo('areas'), o.area, o.visivel && mostrarAreas);
      return true;
    };
  }
  function limpar(tipo) {
    return () => {
      grupo(tipo).clearLayers();
      for (const o of cliRef[tipo].values()) if (o.area) grupo('areas').removeLayer(o.area);
      cliRef[tipo].clear();
      return true;
    };
  }
  M.registrar('addCliente', (...a) => adicionarCliRef('clientes', '#1f4e9c', ...a));
  M.registrar('addReferencia', (...a) => adicionarCliRef('referencias', '#1e8449', ...a));
  M.registrar('clientesGet', visibilidade('clientes'));
  M.registrar('referenciasGet', visibilidade('referencias'));
  M.registrar('limparClientes', limpar('clientes'));
  M.registrar('limparReferencias', limpar('referencias'));
  // Customers and references on the map or off it (they stay known); shown, the page asks the
  // client for those of the visible area.
  M.registrar('mostrarEsconderCliRef', (v) => {
    mostrarCliRef = logico(v);
    for (const tipo of Object.keys(cliRef)) {
      if (mostrarCliRef) grupo(tipo).addTo(M.mapa());
      else grupo(tipo).remove();
    }
    if (mostrarCliRef) grupo('areas').addTo(M.mapa());
    else grupo('areas').remove();
    if (mostrarCliRef) avisarArea();
    return mostrarCliRef;
  });
  M.registrar('mostrarEsconderAreasVisiveis', (v) => {
    mostrarAreas = logico(v);
    for (const mapa of Object.values(cliRef))
      for (const o of mapa.values()) if (o.area) exibir(grupo('areas'), o.area, mostrarAreas && o.visivel);
    return mostrarAreas;
  });
  // The operation's zoom levels of the references and of their circles.
  M.registrar('NivelZoomRef', (referencia, circulo) => {
    niveis.referencia = numero(referencia, 'referencia');
    niveis.circulo = numero(circulo, 'circulo');
    aplicarNiveis();
    return niveis;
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
    return { alarmes, clientes: lista(cliRef.clientes, grupo('clientes')),
      referencias: lista(cliRef.referencias, grupo('referencias')), mostrarCliRef, mostrarAreas, niveis,
      setores: setores ? setores.poligonos : 0 };
  });
})();
