// The fleet screen's page: every vehicle the dispatcher may see as a marker of the "veiculos"
// layer, its icon by vehicle type, its label and stopped flag, the marked vehicle, the agenda
// sectors ("setores") and the streets the screen reads for the vehicles.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  const tipos = Object.create(null);  // vehicle type code -> icon file under imagens/
  const dados = new Map();            // id -> {label, parado, logradouro, oculto}
  let filtro = { operacao: 0, grupo: 0 };
  let marcado = null;
  let ouvindo = false;

  function numero(v, nome) {
    if (typeof v !== 'number' || !isFinite(v)) throw new Error(nome + ': número esperado');
    return v;
  }
  function camada() {
    return M.camada('veiculos');
  }
  function marcador(id) {
    return camada().marcadores.get(String(id));
  }

  M.registrar('definirFiltro', (operacao, grupo) => {
    filtro = { operacao: numero(operacao, 'operacao'), grupo: numero(grupo, 'grupo') };
    return filtro;
  });
  // The icon of a vehicle type: a file the client wrote under imagens/, named from the code.
  M.registrar('addTipoVeiculo', (codigo) => {
    const c = numero(codigo, 'codigo');
    tipos[c] = 'imagens/tipo_veiculo_' + Math.trunc(c) + '.png';
    return Object.keys(tipos).length;
  });
  // A batch of vehicles (the model's JSON); a type's icon stands for a vehicle without its own.
  M.registrar('addVeiculo', (veiculos) => {
    if (!Array.isArray(veiculos)) throw new Error('addVeiculo: lista esperada');
    const lote = veiculos.map((v) => {
      const m = Object.assign({}, v);
      if (!m.icone && m.codigoTipo !== undefined && tipos[m.codigoTipo]) {
        m.icone = tipos[m.codigoTipo];
        m.iconeWidth = m.iconeWidth || 32;
        m.iconeHeight = m.iconeHeight || 32;
      }
      return m;
    });
    const n = f('adicionarMarcadores')('veiculos', lote);
    for (const v of lote) if (!dados.has(String(v.id))) dados.set(String(v.id), { label: '', parado: false, logradouro: '' });
    return n;
  });
  // Clicks on the vehicles reach the screen: one marks the vehicle, a double click opens it.
  M.registrar('iniciarListeners', () => {
    if (ouvindo) return false;
    ouvindo = true;
    camada().grupo.on('click', (e) => {
      const id = e.layer && e.layer.norvale && e.layer.norvale.id;
      if (id !== undefined && M.external && M.external.MarcarVeiculo)
        M.external.MarcarVeiculo(String(id)).catch((x) => console.error('MarcarVeiculo: ' + x.message));
    });
    camada().grupo.on('dblclick', (e) => {
      const id = e.layer && e.layer.norvale && e.layer.norvale.id;
      if (id !== undefined && M.external && M.external.AbrirVeiculo)
        M.external.AbrirVeiculo(String(id)).catch((x) => console.error('AbrirVeiculo: ' + x.message));
    });
    return true;
  });
  // The marked vehicle; its balloon (the screen's HTML, values escaped there) when one comes.
  M.registrar('marcarVeiculo', (id, centralizar, html) => {
    const m = marcador(id);
    if (!m) return false;
    marcado = String(id);
    if (typeof html === 'string' && html !== '') {
      if (m.getPopup()) m.setPopupContent(html);
      else m.bindPopup(html);
    }
    if (centralizar) {
      const p = m.getLatLng();
      f('setCenter')(p.lat, p.lng);
    }
    return true;
  });
  // A vehicle's new position: both forms (map, satellite) come; the form of the page's type shows.
  M.registrar('atualizarVeiculo', (id, posV, posS, html, label, parado) => {
    const m = marcador(id);
    if (!m) return false;
    const tipo = f('estado')().tipo;
    const p = tipo === 'S' && posS ? posS : posV;
    m.setLatLng([numero(p.lat, 'lat'), numero(p.lng, 'lng')]);
    m.norvale.posV = posV;
    m.norvale.posS = posS || posV;
    if (typeof html === 'string' && html !== '') {
      if (m.getPopup()) m.setPopupContent(html);
      else m.bindPopup(html);
    }
    const d = dados.get(String(id)) || {};
    d.label = typeof label === 'string' ? label : '';
    d.parado = !!parado;
    dados.set(String(id), d);
    return true;
  });
  // One tick's positions in one call: [[id, posV, posS, html, label, parado], ...]; answers how
  // many markers moved.
  M.registrar('atualizarVeiculos', (lista) => {
    if (!Array.isArray(lista)) throw new Error('atualizarVeiculos: lista esperada');
    const um = f('atualizarVeiculo');
    let movidos = 0;
    for (const a of lista) if (Array.isArray(a) && um.apply(null, a)) movidos++;
    return movidos;
  });
  M.registrar('showVeiculo', (id) => {
    const m = marcador(id);
    if (!m) return false;
    camada().grupo.addLayer(m);
    return true;
  });
  M.registrar('hideVeiculo', (id) => {
    const m = marcador(id);
    if (!m) return false;
    camada().grupo.removeLayer(m);
    return true;
  });
  // The markers shown and hidden in one call (the filter, the visible part of the map): two lists
  // of ids; answers how many show afterwards. A hidden marker still follows its positions.
  M.registrar('exibirVeiculos', (mostrar, ocultar) => {
    if (!Array.isArray(mostrar) || !Array.isArray(ocultar)) throw new Error('exibirVeiculos: listas esperadas');
    const grupo = camada().grupo;
    for (const id of ocultar) {
      const m = marcador(id);
      if (m) grupo.removeLayer(m);
    }
    for (const id of mostrar) {
      const m = marcador(id);
      if (m) grupo.addLayer(m);
    }
    return f('veiculosVisiveis')();
  });
  // How many markers show now (hidden ones stay known).
  M.registrar('veiculosVisiveis', () => {
    let n = 0;
    for (const m of camada().marcadores.values()) if (camada().grupo.hasLayer(m)) n++;
    return n;
  });
  M.registrar('veiculoZoom', (id, zoom) => {
    const m = marcador(id);
    if (!m) return false;
    const p = m.getLatLng();
    f('setCenter')(p.lat, p.lng);
    if (zoom !== undefined) f('setZoom')(numero(zoom, 'zoom'));
    return true;
  });
  M.registrar('removerSetores', () => f('limparCamada')('setores'));
  M.registrar('addSetor', (setor) => f('adicionarSetor')('setores', setor));
  // The vehicle's balloon completed with its street line.
  M.registrar('atualizarLogradouro', (id, texto) => {
    const d = dados.get(String(id));
    if (!d) return false;
    d.logradouro = typeof texto === 'string' ? texto : '';
    const m = marcador(id);
    if (m && d.logradouro !== '') {
      if (m.getPopup()) m.setPopupContent(d.logradouro);
      else m.bindPopup(d.logradouro);
    }
    return true;
  });
  // What the page holds of a vehicle (the screen's tests read it).
  M.registrar('dadosVeiculo', (id) => {
    const m = marcador(id);
    if (!m) return null;
    const p = m.getLatLng();
    const d = dados.get(String(id)) || {};
    return { lat: Math.round(p.lat * 1e6) / 1e6, lng: Math.round(p.lng * 1e6) / 1e6, label: d.label || '',
      parado: !!d.parado, logradouro: d.logradouro || '', marcado: marcado === String(id),
      visivel: camada().grupo.hasLayer(m), filtro,
      balao: m.getPopup() ? String(m.getPopup().getContent()) : '' };
  });
  // The map type changed: every vehicle moves to the form of the new type.
  M.registrar('aplicarTipoVeiculos', () => {
    const tipo = f('estado')().tipo;
    for (const m of camada().marcadores.values()) {
      const p = tipo === 'S' ? m.norvale.posS : m.norvale.posV;
      if (p) m.setLatLng([p.lat, p.lng]);
    }
    return tipo;
  });
})();
