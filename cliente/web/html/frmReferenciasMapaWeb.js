// The placement map's page: the edited customer or reference with its icon, radius circle and
// area, its routing point, and the company's customers or references the client overlays in
// batches. Every text is shown as text (tooltips through textContent); balloons are the client's
// answer to GetInfoCliRef. After each move the page tells the client its visible rectangle
// (AtualizarCliRef); a new move cancels the pass the client may still be making
// (CancelarAtualizarCliRef).
'use strict';
(function () {
  const M = window.NorvaleMapa;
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
    return { lat: numero(p.lat, nome + '.lat'), lng: numero(p.lng, nome + '.lng') };
  }
  function texto(v) {
    return typeof v === 'string' ? v : '';
  }
  const cores = { clientes: '#1f4e9c', referencias: '#1e8449' };
  const cliRef = { clientes: new Map(), referencias: new Map() };
  const grupos = {};
  let pontoRot = null;
  function grupo(nome) {
    if (!grupos[nome]) grupos[nome] = L.layerGroup().addTo(M.mapa());
    return grupos[nome];
  }
  function dica(t) {
    return () => {
      const div = document.createElement('div');
      div.className = 'norvale-titulo';
      div.textContent = t;
      return div;
    };
  }
  // A type icon stands centred on its point; a pin (the routing point) on its tip.
  function icone(nome, w, h, padrao, pino) {
    if (padrao.test(nome) && w > 0 && h > 0)
      return L.icon({ iconUrl: 'imagens/' + nome + '.png', iconSize: [w, h], iconAnchor: [w / 2, pino ? h : h / 2],
        popupAnchor: [0, pino ? -h : -h / 2] });
    return null;
  }

  function remover(tipo, c) {
    const o = cliRef[tipo].get(c);
    if (!o) return;
    grupo(tipo).removeLayer(o.grupo);
    cliRef[tipo].delete(c);
  }
  // (position, code, icon name, width, height, radius, name, area: null or a list of positions)
  function adicionar(tipo, pos, cod, nomeIcone, largura, altura, raio, descricao, area) {
    const c = codigo(cod, tipo + '.codigo');
    const p = posicao(pos, tipo + '.pos');
    remover(tipo, c);
    const cor = cores[tipo];
    const ic = icone(texto(nomeIcone), Number(largura) || 0, Number(altura) || 0, /^tipo_(cliente|referencia)_-?[0-9]+$/);
    const marcador = ic ? L.marker(p, { icon: ic })
      : L.circleMarker(p, { radius: 7, color: '#202020', weight: 1, fillColor: cor, fillOpacity: 0.9 });
    const o = { grupo: L.layerGroup([marcador]), marcador, circulo: null, area: null, visivel: true,
      descricao: texto(descricao), icone: ic ? texto(nomeIcone) : '', raio: Number(raio) || 0 };
    if (o.descricao !== '') marcador.bindTooltip(dica(o.descricao));
    marcador.bindPopup('');
    marcador.on('popupopen', () => {
      if (!M.external || !M.external.GetInfoCliRef) return;
      M.external.GetInfoCliRef(String(c), tipo === 'referencias' ? 'ref' : 'cli')
        .then((html) => marcador.setPopupContent(html || ''), (x) => console.error('GetInfoCliRef: ' + x.message));
    });
    if (o.raio > 0) {
      o.circulo = L.circle(p, { radius: o.raio, color: cor, weight: 1, fillOpacity: 0.1, interactive: false });
      o.grupo.addLayer(o.circulo);
    }
    if (Array.isArray(area) && area.length > 2) {
      o.area = L.polygon(area.map((q, i) => posicao(q, tipo + '.area[' + i + ']')),
        { color: cor, weight: 1, fillOpacity: 0.15, interactive: false });
      o.grupo.addLayer(o.area);
    }
    cliRef[tipo].set(c, o);
    grupo(tipo).addLayer(o.grupo);
    return cliRef[tipo].size;
  }
  function mover(tipo, cod, pos) {
    const o = cliRef[tipo].get(codigo(cod, tipo + '.codigo'));
    if (!o) return false;
    const p = posicao(pos, 'pos');
    o.marcador.setLatLng(p);
    if (o.circulo) o.circulo.setLatLng(p);
    return true;
  }
  function limpar(tipo, manter) {
    for (const c of Array.from(cliRef[tipo].keys())) if (c !== manter) remover(tipo, c);
    return cliRef[tipo].size;
  }
  function exibir(tipo, c, visivel) {
    const o = cliRef[tipo].get(c);
    if (!o || o.visivel === visivel) return;
    o.visivel = visivel;
    if (visivel) grupo(tipo).addLayer(o.grupo);
    else grupo(tipo).removeLayer(o.grupo);
  }
  function tipoDe(v) {
    if (v !== 'clientes' && v !== 'referencias') throw new Error('tipo inválido: ' + String(v));
    return v;
  }

  for (const [tipo, nome, plural] of [['clientes', 'Cliente', 'Clientes'], ['referencias', 'Referencia', 'Referencias']]) {
    M.registrar('add' + nome, (...a) => adicionar(tipo, ...a));
    M.registrar('atualizarPosicao' + nome, (cod, pos) => mover(tipo, cod, pos));
    M.registrar('abrirBalao' + nome, (cod) => {
      const o = cliRef[tipo].get(codigo(cod, tipo + '.codigo'));
      if (!o) return false;
      o.marcador.openPopup();
      return true;
    });
    // Everything goes but the marker of the given code (the edited entity's).
    M.registrar('limpar' + plural, (manter) => limpar(tipo, manter === undefined ? undefined : codigo(manter, 'manter')));
  }
  // A batch of markers of one kind: a list of addCliente/addReferencia argument lists.
  M.registrar('adicionarCliRefs', (tipo, lista) => {
    const t = tipoDe(tipo);
    if (!Array.isArray(lista)) throw new Error('adicionarCliRefs: lista esperada');
    lista.forEach((a, i) => {
      if (!Array.isArray(a)) throw new Error('adicionarCliRefs[' + i + ']: lista esperada');
      adicionar(t, ...a);
    });
    return cliRef[t].size;
  });
  // Drawn markers of one kind shown (true) or hidden (false) by code.
  M.registrar('mostrarCliRefs', (tipo, codigos, visivel) => {
    const t = tipoDe(tipo);
    if (!Array.isArray(codigos)) throw new Error('mostrarCliRefs: lista esperada');
    codigos.forEach((c, i) => exibir(t, codigo(c, 'codigos[' + i + ']'), visivel === true));
    return codigos.length;
  });
  M.registrar('pontoRoteirizacao', (pos, cod, nomeIcone, largura, altura) => {
    const p = posicao(pos, 'pontoRoteirizacao');
    codigo(cod, 'pontoRoteirizacao.codigo');
    if (pontoRot) grupo('roteirizacao').removeLayer(pontoRot);
    const ic = icone(texto(nomeIcone), Number(largura) || 0, Number(altura) || 0, /^pontorot$/, true);
    pontoRot = ic ? L.marker(p, { icon: ic, title: 'Ponto de Roteirização' })
      : L.circleMarker(p, { radius: 5, color: '#a00000', weight: 2, fillColor: '#ff4040', fillOpacity: 1 });
    grupo('roteirizacao').addLayer(pontoRot);
    return true;
  });
  M.registrar('removerPonto', () => {
    if (pontoRot) grupo('roteirizacao').removeLayer(pontoRot);
    pontoRot = null;
    return true;
  });

  // The visible rectangle told to the client after every move; a move while the client draws
  // cancels its pass first (it is told the new rectangle right after).
  let aviso = null;
  function avisarArea() {
    if (!M.mapa() || !M.external || !M.external.AtualizarCliRef) return;
    if (aviso) clearTimeout(aviso);
    aviso = setTimeout(() => {
      aviso = null;
      const b = M.mapa().getBounds();
      M.external.AtualizarCliRef(String(b.getNorth()), String(b.getEast()), String(b.getSouth()), String(b.getWest()))
        .catch((x) => console.error('AtualizarCliRef: ' + x.message));
    }, 0);
  }
  function ligar() {
    M.mapa().on('movestart', () => {
      if (M.external && M.external.CancelarAtualizarCliRef)
        M.external.CancelarAtualizarCliRef().catch((x) => console.error('CancelarAtualizarCliRef: ' + x.message));
    });
    M.mapa().on('moveend', avisarArea);
  }
  if (M.mapa()) ligar();
  else document.addEventListener('DOMContentLoaded', ligar);
  M.registrar('atualizarCliRef', () => {
    avisarArea();
    return true;
  });

  // The tooltip's text as the user sees it (opened and closed again).
  M.registrar('textoDica', (tipo, cod) => {
    const o = cliRef[tipoDe(tipo)].get(codigo(cod, 'codigo'));
    if (!o || !o.marcador.getTooltip()) return null;
    o.marcador.openTooltip();
    const el = o.marcador.getTooltip().getElement();
    const r = el ? el.textContent : null;
    o.marcador.closeTooltip();
    return r;
  });
  // What the page holds (the screen's tests read it).
  M.registrar('dadosCliRef', () => {
    const lista = (tipo) => Array.from(cliRef[tipo].entries()).map(([c, o]) => ({ codigo: c, visivel: o.visivel,
      area: o.area ? o.area.getLatLngs()[0].length : 0, icone: o.icone, raio: o.raio, descricao: o.descricao,
      balao: o.marcador.getPopup() ? String(o.marcador.getPopup().getContent() || '') : '',
      lat: o.marcador.getLatLng().lat, lng: o.marcador.getLatLng().lng }));
    const r = pontoRot ? pontoRot.getLatLng() : null;
    return { clientes: lista('clientes'), referencias: lista('referencias'),
      pontoRoteirizacao: r ? { lat: r.lat, lng: r.lng } : null };
  });
})();
