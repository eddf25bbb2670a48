// The service distribution's page: the sectors' meeting points, the collaborators' bases, the
// sectors' polygons in their fill colours and the batch's services, each drawn from the JSON
// arguments of the screen; titles and balloons as text.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  const desenho = { encontros: 0, colaboradores: [], setores: [], clientes: [] };

  function posicao(p, nome) {
    if (!Array.isArray(p) || p.length !== 2 || !Number.isFinite(Number(p[0])) || !Number.isFinite(Number(p[1])))
      throw new Error(nome + ': [lat, lng] esperado');
    return [Number(p[0]), Number(p[1])];
  }

  // addEncontro([lat, lng]): a sector's meeting point.
  M.registrar('addEncontro', (p) => {
    const latlng = posicao(p, 'addEncontro');
    desenho.encontros++;
    return f('adicionarMarcadores')('encontros', [{ id: 'e' + desenho.encontros, latlng, title: 'Ponto de Encontro' }]);
  });

  // addColaborador([lat, lng], registration): a collaborator's base.
  M.registrar('addColaborador', (p, matricula) => {
    const latlng = posicao(p, 'addColaborador');
    const m = typeof matricula === 'string' ? matricula : String(matricula);
    desenho.colaboradores.push(m);
    return f('adicionarMarcadores')('colaboradores', [{ id: 'c' + desenho.colaboradores.length, latlng, title: m }]);
  });

  // addSetor(sector): the sector's polygons (the web-map model's JSON).
  M.registrar('addSetor', (setor) => {
    if (!setor || typeof setor !== 'object' || !Array.isArray(setor.areas)) throw new Error('addSetor: setor esperado');
    desenho.setores.push({ codigo: Number(setor.codigo), areas: setor.areas.length });
    return f('adicionarSetor')('setores', setor);
  });

  // addCliente(sector code, [lat, lng], 0): one service of the batch.
  M.registrar('addCliente', (setor, p) => {
    const latlng = posicao(p, 'addCliente');
    desenho.clientes.push({ setor: Number(setor), lat: latlng[0], lng: latlng[1] });
    return f('adicionarMarcadores')('clientes', [{ id: 'k' + desenho.clientes.length, latlng }]);
  });

  // The address treatment: the services' markers are 'k' + (id + 1), in the order they came.
  const tratamento = { consultas: [], enderecos: [], ocultos: [] };

  // getEndereco(text): the page has no geocoder of its own; it answers at once with no
  // candidate, so the screen asks the map service.
  M.registrar('getEndereco', (texto) => {
    tratamento.consultas.push(String(texto));
    return { ok: '1', endereco: '' };
  });

  // atualizarCliente(id, [lat, lng]): the service's new position.
  M.registrar('atualizarCliente', (id, p) => {
    const latlng = posicao(p, 'atualizarCliente');
    const k = desenho.clientes[Number(id)];
    if (k) {
      k.lat = latlng[0];
      k.lng = latlng[1];
    }
    return f('moverMarcadores')('clientes', [['k' + (Number(id) + 1), latlng[0], latlng[1]]]) > 0;
  });

  // setarEndereco(id, [lat, lng], text): one candidate address of a service.
  M.registrar('setarEndereco', (id, p, texto) => {
    const latlng = posicao(p, 'setarEndereco');
    tratamento.enderecos.push({ id: Number(id), lat: latlng[0], lng: latlng[1], texto: String(texto) });
    return f('adicionarMarcadores')('enderecos', [
      { id: 'g' + tratamento.enderecos.length, latlng, title: String(texto) },
    ]);
  });

  M.registrar('esconderPontos', () => f('limparCamada')('enderecos'));
  M.registrar('esconderEnderecos', () => true);

  // ocultarCliente(id): a service left out of the distribution.
  M.registrar('ocultarCliente', (id) => {
    tratamento.ocultos.push(Number(id));
    return true;
  });

  // What the grids follow: the current sector, service and candidate, and the marked services.
  const exibicao = { setor: null, cliente: null, endereco: null, itinerario: null, cores: {}, zoomSetores: 0 };
  M.registrar('destacarSetor', (codigo, comServicos) => {
    exibicao.setor = { codigo: Number(codigo), servicos: Number(comServicos) };
    return true;
  });
  M.registrar('openInfo', (id) => {
    exibicao.cliente = Number(id);
    return true;
  });
  M.registrar('openInfoItinerario', (ordem) => {
    exibicao.itinerario = Number(ordem);
    return true;
  });
  M.registrar('destacarCliente', () => {
    exibicao.cliente = null;
    return true;
  });
  M.registrar('destacarEndereco', (id, n) => {
    exibicao.endereco = { id: Number(id), n: Number(n) };
    return true;
  });
  M.registrar('mostrarCliente', (id, cor) => {
    exibicao.cores[String(Number(id))] = String(cor);
    return true;
  });
  // The excess treatment of one sector, and the sector a transferred service now belongs to.
  M.registrar('tratarInconformidade', (codigo) => {
    exibicao.tratando = Number(codigo);
    return true;
  });
  M.registrar('finalizarTratamento', () => {
    exibicao.tratando = null;
    return true;
  });
  M.registrar('setorCliente', (id, codigo) => {
    const k = desenho.clientes[Number(id)];
    if (k) k.setor = Number(codigo);
    return true;
  });
  // zoomSetores(): the map fitted to every sector drawn (its polygons), else to the services.
  M.registrar('zoomSetores', () => {
    exibicao.zoomSetores++;
    const caixa = L.latLngBounds([]);
    for (const p of M.camada('setores').poligonos) caixa.extend(p.getBounds());
    if (!caixa.isValid()) for (const m of M.camada('clientes').marcadores.values()) caixa.extend(m.getLatLng());
    if (!caixa.isValid()) return false;
    const mapa = M.mapa();
    mapa.invalidateSize(false);
    mapa.fitBounds(caixa, { animate: false });
    M.empurrarEstado();
    return true;
  });

  // What is drawn (the screen's tests read it).
  M.registrar('desenhoDistribuidor', () => Object.assign({}, desenho, { tratamento, exibicao }));
})();

(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  const estado = { capacidades: {}, itinerarios: [] };

  // atualizarSetor(code, capacity text, colour): a sector's capacity after the balancing.
  // atualizarSetor(code, name, null): the sector a service outside its own lies in, named.
  M.registrar('atualizarSetor', (codigo, capacidade, cor) => {
    const chave = String(Number(codigo));
    if (cor === null || cor === undefined) {
      estado.nomes = estado.nomes || {};
      estado.nomes[chave] = String(capacidade);
      return true;
    }
    estado.capacidades[chave] = { capacidade: String(capacidade), cor: String(cor) };
    return true;
  });

  M.registrar('esconderClientes', () => f('limparCamada')('clientes'));

  // The metres and seconds of one leg as the bridge's route search answers it (the four bare
  // position names quoted, then JSON): the sums of its steps, or null when it does not read.
  function medirTrecho(texto) {
    if (typeof texto !== 'string' || texto === '' || texto === 'null') return null;
    let passos;
    try {
      passos = JSON.parse(texto.replace(/([{,]\s*)(latS|lonS|latV|lonV)\s*:/g, '$1"$2":'));
    } catch (e) {
      return null;
    }
    if (!Array.isArray(passos) || passos.length === 0) return null;
    let metros = 0;
    let segundos = 0;
    for (const p of passos) {
      if (!p || !Number.isFinite(p.metros) || !Number.isFinite(p.segundos)) return null;
      metros += p.metros;
      segundos += p.segundos;
    }
    return [metros, segundos];
  }

  // An itinerary's line measured leg by leg: [metres, seconds], or null when a leg has no answer.
  async function medirItinerario(pontos) {
    if (!M.external || !M.external.BuscarRota) return null;
    const tipo = f('estado')().tipo;
    let metros = 0;
    let segundos = 0;
    for (let i = 1; i < pontos.length; i++) {
      const a = pontos[i - 1];
      const b = pontos[i];
      const m = medirTrecho(await M.external.BuscarRota(String(a[0]), String(a[1]), String(b[0]), String(b[1]), tipo));
      if (!m) return null;
      metros += m[0];
      segundos += m[1];
    }
    return [Math.round(metros), Math.round(segundos)];
  }

  // The itineraries are measured one after another, so the client reads the answers in the order
  // it drew them.
  let medicoes = Promise.resolve();
  const linhas = {};

  // mostrarItinerario(id, [[lat, lng], ...], [service ids]): a collaborator's itinerary drawn (in
  // place of its earlier line), then measured along the map service's routes and answered to the
  // client's AtualizarItinerario(metres, seconds), -1 for both without an answer.
  M.registrar('mostrarItinerario', (id, caminho, servicos) => {
    if (!Array.isArray(caminho) || !Array.isArray(servicos)) throw new Error('mostrarItinerario: listas esperadas');
    const pontos = caminho.map((p) => [Number(p[0]), Number(p[1])]);
    const chave = Number(id);
    estado.itinerarios[chave] = { pontos: pontos.length, servicos: servicos.map(Number) };
    const c = M.camada('itinerarios');
    const antiga = linhas[chave];
    if (antiga) {
      c.grupo.removeLayer(antiga);
      const k = c.polylines.indexOf(antiga);
      if (k >= 0) c.polylines.splice(k, 1);
    }
    const linha = L.polyline(pontos, { color: 'blue' });
    c.polylines.push(linha);
    c.grupo.addLayer(linha);
    linhas[chave] = linha;
    medicoes = medicoes
      .then(() => medirItinerario(pontos))
      .catch(() => null)
      .then((m) => {
        if (M.external && M.external.AtualizarItinerario)
          return M.external.AtualizarItinerario(m ? m[0] : -1, m ? m[1] : -1);
        return null;
      })
      .catch((e) => console.error('mostrarItinerario: ' + e.message));
    return c.polylines.length;
  });

  M.registrar('distribuicaoDistribuidor', () => estado);
})();
