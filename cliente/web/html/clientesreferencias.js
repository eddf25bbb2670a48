// The customers' and references' layer of the map pages that register them at a point (the
// single-vehicle screen, the alarm monitor): "clientes" and "referencias", each a marker (its
// type's icon under imagens/ when the client measured one, else a dot), its radius circle (from
// the operation's zoom level, NivelZoomRef) and its area polygon. The page tells the client its
// visible area after every move (AtualizarCliRef); a right click on one leaves "code;cli" or
// "code;ref" in the edit buffer before the menu opens. A page that shows the layer only on demand
// (the report preview) hides its groups with M.cliRef.mostrarCamadas(false) and reads the objects
// through M.cliRef.mapas.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  const niveis = { referencia: 0, circulo: 0 };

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
  const cliRef = { clientes: new Map(), referencias: new Map() };
  const grupos = {};
  let mostrarAreas = true;
  let camadasNoMapa = true;
  let alvoMenu = null;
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
  function grupo(nome) {
    if (!grupos[nome]) {
      grupos[nome] = L.layerGroup();
      if (camadasNoMapa) grupos[nome].addTo(M.mapa());
    }
    return grupos[nome];
  }
  // The customers', references' and areas' groups on the map or off it (the objects stay known).
  function mostrarCamadas(v) {
    camadasNoMapa = v;
    for (const nome of ['clientes', 'referencias', 'areas']) {
      if (v) grupo(nome).addTo(M.mapa());
      else grupo(nome).remove();
    }
  }
  // The circles only from the operation's circle zoom on.
  function aplicarNiveis() {
    if (!M.mapa()) return;
    const z = M.mapa().getZoom();
    for (const mapa of Object.values(cliRef))
      for (const o of mapa.values()) if (o.circulo) exibir(o.grupo, o.circulo, z >= niveis.circulo);
  }
  function exibir(g, objeto, visivel) {
    if (visivel && !g.hasLayer(objeto)) g.addLayer(objeto);
    if (!visivel && g.hasLayer(objeto)) g.removeLayer(objeto);
  }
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
  if (M.mapa()) M.mapa().on('moveend', avisarArea);
  else document.addEventListener('DOMContentLoaded', () => M.mapa().on('moveend', avisarArea));
  M.antesDoMenu(() => {
    f('definirEdicao')(alvoMenu ? alvoMenu.id + ';' + alvoMenu.tipo : '');
    alvoMenu = null;
  });
  const cores = { clientes: '#1f4e9c', referencias: '#1e8449' };
  function adicionarCliRef(tipo, pos, cod, icone, largura, altura, raio, descricao, area) {
    const c = codigo(cod, tipo);
    const p = posicao(pos, tipo);
    remover(tipo, c);
    const cor = cores[tipo];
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
    const o = { grupo: L.layerGroup([marcador]), marcador, circulo: null, area: null, visivel: true,
      descricao: texto(descricao), icone: nome, raio: Number(raio) || 0 };
    if (o.descricao !== '') marcador.bindTooltip(dicaTexto(o.descricao));
    marcador.bindPopup('');
    marcador.on('popupopen', () => {
      if (!M.external || !M.external.GetInfoCliRef) return;
      M.external.GetInfoCliRef(String(c), tipo === 'referencias' ? 'ref' : 'cli')
        .then((html) => marcador.setPopupContent(html || ''), (x) => console.error('GetInfoCliRef: ' + x.message));
    });
    marcador.on('contextmenu', () => {
      alvoMenu = { tipo: tipo === 'referencias' ? 'ref' : 'cli', id: c };
    });
    if (o.raio > 0) {
      o.circulo = L.circle(p, { radius: o.raio, color: cor, weight: 1, fillOpacity: 0.1, interactive: false });
      if (M.mapa().getZoom() >= niveis.circulo) o.grupo.addLayer(o.circulo);
    }
    definirArea(tipo, o, area);
    cliRef[tipo].set(c, o);
    grupo(tipo).addLayer(o.grupo);
    return cliRef[tipo].size;
  }
  function dicaTexto(t) {
    return () => {
      const div = document.createElement('div');
      div.className = 'norvale-titulo';
      div.textContent = t;
      return div;
    };
  }
  function definirArea(tipo, o, area) {
    if (o.area) grupo('areas').removeLayer(o.area);
    o.area = null;
    if (Array.isArray(area) && area.length > 2) {
      o.area = L.polygon(area.map((q, i) => posicao(q, tipo + '.area[' + i + ']')),
        { color: cores[tipo], weight: 1, fillOpacity: 0.15, interactive: false });
      if (mostrarAreas && o.visivel) grupo('areas').addLayer(o.area);
    }
  }
  function remover(tipo, c) {
    const o = cliRef[tipo].get(c);
    if (!o) return false;
    grupo(tipo).removeLayer(o.grupo);
    if (o.area) grupo('areas').removeLayer(o.area);
    cliRef[tipo].delete(c);
    return true;
  }
  function visibilidade(tipo, visivel) {
    return (cod) => {
      const o = cliRef[tipo].get(codigo(cod, tipo));
      if (!o) return false;
      o.visivel = visivel === undefined ? true : visivel;
      exibir(grupo(tipo), o.grupo, o.visivel);
      if (o.area) exibir(grupo('areas'), o.area, o.visivel && mostrarAreas);
      return true;
    };
  }
  for (const [tipo, nome, plural] of [['clientes', 'Cliente', 'Clientes'], ['referencias', 'Referencia', 'Referencias']]) {
    M.registrar('add' + nome, (...a) => adicionarCliRef(tipo, ...a));
    // Many in one call: each item the arguments of add<Nome>.
    M.registrar('add' + nome + 'Lista', (itens) => {
      if (!Array.isArray(itens)) throw new Error('add' + nome + 'Lista: lista esperada');
      itens.forEach((a, i) => {
        if (!Array.isArray(a)) throw new Error('add' + nome + 'Lista[' + i + ']: lista esperada');
        adicionarCliRef(tipo, ...a);
      });
      return cliRef[tipo].size;
    });
    M.registrar('atualizarArea' + nome, (cod, area) => {
      const o = cliRef[tipo].get(codigo(cod, tipo));
      if (!o) return false;
      definirArea(tipo, o, area);
      return true;
    });
    // A new type or description: drawn again with what the client sends.
    M.registrar('atualizarTipo' + nome, (...a) => adicionarCliRef(tipo, ...a));
    M.registrar('atualizarDescricao' + nome, (...a) => adicionarCliRef(tipo, ...a));
    M.registrar('atualizarRaio' + nome, (cod, raio) => {
      const o = cliRef[tipo].get(codigo(cod, tipo));
      if (!o) return false;
      o.raio = numero(raio, 'raio');
      if (o.circulo) o.grupo.removeLayer(o.circulo);
      o.circulo = null;
      if (o.raio > 0) {
        o.circulo = L.circle(o.marcador.getLatLng(), { radius: o.raio, color: cores[tipo], weight: 1, fillOpacity: 0.1,
          interactive: false });
        if (M.mapa().getZoom() >= niveis.circulo) o.grupo.addLayer(o.circulo);
      }
      return true;
    });
    M.registrar('atualizarPosicao' + nome, (cod, pos) => {
      const o = cliRef[tipo].get(codigo(cod, tipo));
      if (!o) return false;
      const p = posicao(pos, 'pos');
      o.marcador.setLatLng(p);
      if (o.circulo) o.circulo.setLatLng(p);
      return true;
    });
    M.registrar('limpar' + plural, () => {
      grupo(tipo).clearLayers();
      for (const o of cliRef[tipo].values()) if (o.area) grupo('areas').removeLayer(o.area);
      cliRef[tipo].clear();
      return true;
    });
    M.registrar('ocultar' + plural, visibilidade(tipo, false));
    M.registrar('exibir' + plural, visibilidade(tipo, true));
    M.registrar('remover' + nome, (cod) => remover(tipo, codigo(cod, tipo)));
    M.registrar(tipo + 'Get', (cod, visivel) => visibilidade(tipo, visivel === undefined ? true : logico(visivel))(cod));
    M.registrar(tipo + 'Remove', (cod) => remover(tipo, codigo(cod, tipo)));
    M.registrar('abrirBalao' + nome, (cod) => {
      const o = cliRef[tipo].get(codigo(cod, tipo));
      if (!o) return false;
      o.marcador.openPopup();
      return true;
    });
  }
  M.registrar('mostrarEsconderAreasVisiveis', (v) => {
    mostrarAreas = logico(v);
    for (const [tipo, mapa] of Object.entries(cliRef))
      for (const o of mapa.values()) if (o.area) exibir(grupo('areas'), o.area, mostrarAreas && o.visivel);
    return mostrarAreas;
  });
  M.registrar('deselecionarCliRef', () => {
    alvoMenu = null;
    f('definirEdicao')('');
    return true;
  });
  // The visible area told again (the client then draws what lies in it).
  M.registrar('atualizarCliRef', () => {
    avisarArea();
    return true;
  });
  // The page's own script reads the levels (its vehicle data shows them) and, on the report
  // preview, drives the layer.
  M.cliRef = { niveis, mapas: cliRef, grupo, mostrarCamadas, aplicarNiveis, avisarArea };
  M.registrar('dadosCliRef', () => {
    const lista = (tipo) => Array.from(cliRef[tipo].entries()).map(([c, o]) => ({ codigo: c, visivel: o.visivel,
      area: !!o.area, icone: o.icone, raio: o.raio, descricao: o.descricao, balao: o.marcador.isPopupOpen(),
      lat: o.marcador.getLatLng().lat, lng: o.marcador.getLatLng().lng }));
    return { clientes: lista('clientes'), referencias: lista('referencias'), mostrarAreas };
  });
})();
