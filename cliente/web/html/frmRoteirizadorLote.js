// The service distribution's page: the sectors' meeting points, the collaborators' bases, the
// sectors' polygons in their fill colours and the batch's services, each drawn from the JSON
// arguments of the screen; titles and labels as text, the services' balloons as the screen's
// escaped HTML. While a sector's excess is treated, its services can be dragged onto another
// sector, which the screen is told through AtualizarServico.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);

  // What the screen's tests read back (desenhoDistribuidor, distribuicaoDistribuidor).
  const desenho = { encontros: 0, colaboradores: [], setores: [], clientes: [] };
  const tratamento = { consultas: [], enderecos: [], ocultos: [], movidos: [] };
  const exibicao = {
    setor: null,
    cliente: null,
    endereco: null,
    itinerario: null,
    cores: {},
    zoomSetores: 0,
    tratando: null,
  };
  const estado = { capacidades: {}, itinerarios: [], nomes: {} };

  // The drawn objects: sectors by code, services by id (the order the screen added them),
  // candidate addresses in the order they came.
  const setores = new Map();
  const clientes = [];
  const enderecos = [];
  let grupoPontos = null;
  let grupoClientes = null;
  let grupoEnderecos = null;

  function grupos() {
    if (grupoPontos) return;
    const mapa = M.mapa();
    grupoPontos = L.layerGroup().addTo(mapa);
    grupoClientes = L.layerGroup().addTo(mapa);
    grupoEnderecos = L.layerGroup().addTo(mapa);
  }

  function posicao(p, nome) {
    if (!Array.isArray(p) || p.length !== 2 || !Number.isFinite(Number(p[0])) || !Number.isFinite(Number(p[1])))
      throw new Error(nome + ': [lat, lng] esperado');
    return [Number(p[0]), Number(p[1])];
  }

  // A round or square mark of one colour, drawn by the page (no image files).
  function icone(cor, tamanho, forma, borda) {
    const el = document.createElement('div');
    el.style.width = tamanho + 'px';
    el.style.height = tamanho + 'px';
    el.style.boxSizing = 'border-box';
    el.style.background = cor;
    el.style.border = (borda || 2) + 'px solid ' + (forma === 'quadrado' ? '#000' : '#fff');
    el.style.borderRadius = forma === 'quadrado' ? '2px' : '50%';
    el.style.boxShadow = '0 0 2px #000';
    if (forma === 'losango') el.style.transform = 'rotate(45deg)';
    if (forma === 'losango') el.style.borderRadius = '2px';
    return L.divIcon({ className: 'distribuidor-marca', html: el, iconSize: [tamanho, tamanho],
      iconAnchor: [tamanho / 2, tamanho / 2], popupAnchor: [0, -tamanho / 2] });
  }

  function dica(marcador, t) {
    const div = document.createElement('div');
    div.className = 'norvale-titulo';
    div.style.whiteSpace = 'pre';
    div.textContent = t;
    marcador.bindTooltip(div);
  }

  // ------------------------------------------------------------------ loading

  // addEncontro([lat, lng]): a sector's meeting point, a black-bordered yellow square.
  M.registrar('addEncontro', (p) => {
    grupos();
    const latlng = posicao(p, 'addEncontro');
    desenho.encontros++;
    const m = L.marker(latlng, { icon: icone('#ffd400', 16, 'quadrado'), zIndexOffset: 500 });
    dica(m, 'Ponto de Encontro');
    grupoPontos.addLayer(m);
    return desenho.encontros;
  });

  // addColaborador([lat, lng], registration): a collaborator's base, a purple dot named by its
  // registration.
  M.registrar('addColaborador', (p, matricula) => {
    grupos();
    const latlng = posicao(p, 'addColaborador');
    const t = typeof matricula === 'string' ? matricula : String(matricula);
    desenho.colaboradores.push(t);
    const m = L.marker(latlng, { icon: icone('#7b1fa2', 14, 'redondo'), zIndexOffset: 400 });
    dica(m, 'Colaborador ' + t);
    grupoPontos.addLayer(m);
    return desenho.colaboradores.length;
  });

  // The model writes a sector's fill as "fillcolor"; Leaflet's names are fillColor and color.
  function estiloSetor(opcoes) {
    const o = opcoes && typeof opcoes === 'object' ? opcoes : {};
    const cor = typeof o.fillcolor === 'string' ? o.fillcolor : typeof o.fillColor === 'string' ? o.fillColor : '#3b7dd8';
    return { fillColor: cor, color: cor, weight: 1, opacity: 0.9, fillOpacity: 0.35 };
  }

  // addSetor(sector): the sector's polygons (the web-map model's JSON), each in its fill colour.
  M.registrar('addSetor', (setor) => {
    if (!setor || typeof setor !== 'object' || !Array.isArray(setor.areas)) throw new Error('addSetor: setor esperado');
    const codigo = Number(setor.codigo);
    const c = M.camada('setores');
    const antes = c.poligonos.length;
    const areas = setor.areas.map((a) => Object.assign({}, a, { opcoes: {} }));
    f('adicionarSetor')('setores', { codigo, areas });
    const poligonos = c.poligonos.slice(antes);
    const cor = estiloSetor(setor.areas[0] && setor.areas[0].opcoes).fillColor;
    poligonos.forEach((p, i) => p.setStyle(estiloSetor(setor.areas[i].opcoes)));
    setores.set(codigo, { codigo, poligonos, cor, preenchimento: cor, nome: '', capacidade: '', rotulo: null });
    desenho.setores.push({ codigo, areas: setor.areas.length, cor });
    return c.poligonos.length;
  });

  // A service's mark in its colour; the current one is larger.
  function desenharCliente(k) {
    const atual = exibicao.cliente === k.id;
    k.marcador.setIcon(icone(k.cor, atual ? 18 : 12, 'redondo', atual ? 3 : 2));
    k.marcador.setZIndexOffset(atual ? 1000 : 0);
    if (k.marcador.dragging) {
      if (k.arrastavel) k.marcador.dragging.enable();
      else k.marcador.dragging.disable();
    }
  }
  function exibirCliente(k, sim) {
    k.visivel = sim;
    if (sim && !grupoClientes.hasLayer(k.marcador)) {
      grupoClientes.addLayer(k.marcador);
      desenharCliente(k);
    } else if (!sim && grupoClientes.hasLayer(k.marcador)) {
      k.marcador.closePopup();
      grupoClientes.removeLayer(k.marcador);
    }
  }
  function cliente(id) {
    return clientes[Number(id)] || null;
  }

  // The service's balloon: the screen's HTML, every value in it escaped there.
  function carregarBalao(k) {
    if (!M.external || !M.external.GetDadosInconformidade) return Promise.resolve('');
    return M.external.GetDadosInconformidade(k.id).then(
      (html) => {
        k.marcador.setPopupContent(html || '');
        return html || '';
      },
      (e) => {
        console.error('GetDadosInconformidade: ' + e.message);
        return '';
      });
  }

  // The sector whose polygons hold a point, or null.
  function dentro(anel, lat, lng) {
    let sim = false;
    for (let i = 0, j = anel.length - 1; i < anel.length; j = i++) {
      const a = anel[i];
      const b = anel[j];
      if ((a.lat > lat) !== (b.lat > lat) && lng < ((b.lng - a.lng) * (lat - a.lat)) / (b.lat - a.lat) + a.lng) sim = !sim;
    }
    return sim;
  }
  function setorEm(latlng) {
    for (const s of setores.values())
      for (const p of s.poligonos) {
        const aneis = p.getLatLngs();
        const anel = Array.isArray(aneis[0]) ? aneis[0] : aneis;
        if (dentro(anel, latlng.lat, latlng.lng)) return s.codigo;
      }
    return null;
  }

  // A service dropped on another sector: the screen moves it there (its counters and
  // capacities); the mark goes back to the service's own position, which does not change, and
  // leaves the sector shown, as a transfer does.
  let ultimaSoltura = Promise.resolve();
  function soltarCliente(k) {
    const solto = k.marcador.getLatLng();
    k.marcador.setLatLng(k.latlng);
    const destino = setorEm(solto);
    if (destino === null || destino === k.setor || !M.external || !M.external.AtualizarServico) return;
    ultimaSoltura = M.external.AtualizarServico(k.id, destino).then(
      (r) => {
        if (r !== null && r !== undefined && String(r) !== '0') {
          console.error('AtualizarServico: recusado (' + r + ')');
          return;
        }
        tratamento.movidos.push({ id: k.id, de: k.setor, para: destino });
        k.setor = destino;
        exibirCliente(k, false);
      },
      (e) => console.error('AtualizarServico: ' + e.message));
  }

  // addCliente(sector code, [lat, lng], 0): one service of the batch, id in the order added.
  M.registrar('addCliente', (setor, p) => {
    grupos();
    const latlng = posicao(p, 'addCliente');
    const id = clientes.length;
    const marcador = L.marker(latlng, { icon: icone('#3b7dd8', 12, 'redondo'), draggable: false });
    const k = { id, setor: Number(setor), latlng, marcador, cor: '#3b7dd8', visivel: false, arrastavel: false };
    marcador.bindPopup('');
    marcador.on('click', () => carregarBalao(k));
    marcador.on('dragend', () => soltarCliente(k));
    clientes.push(k);
    desenho.clientes.push({ setor: k.setor, lat: latlng[0], lng: latlng[1] });
    exibirCliente(k, true);
    M.camada('clientes').marcadores.set('k' + (id + 1), marcador);
    return clientes.length;
  });

  // ------------------------------------------------------------------ the address treatment

  // getEndereco(text): the page has no geocoder of its own; it answers at once with no
  // candidate, so the screen asks the map service.
  M.registrar('getEndereco', (texto) => {
    tratamento.consultas.push(String(texto));
    return { ok: '1', endereco: '' };
  });

  // atualizarCliente(id, [lat, lng]): the service's new position.
  M.registrar('atualizarCliente', (id, p) => {
    const latlng = posicao(p, 'atualizarCliente');
    const k = cliente(id);
    if (!k) return false;
    k.latlng = latlng;
    k.marcador.setLatLng(latlng);
    desenho.clientes[k.id].lat = latlng[0];
    desenho.clientes[k.id].lng = latlng[1];
    return true;
  });

  // setarEndereco(id, [lat, lng], text): one candidate address of a service, an orange diamond
  // named by the candidate's text.
  M.registrar('setarEndereco', (id, p, texto) => {
    grupos();
    const latlng = posicao(p, 'setarEndereco');
    const e = { id: Number(id), n: enderecos.filter((x) => x.id === Number(id)).length, texto: String(texto) };
    e.marcador = L.marker(latlng, { icon: icone('#ff8c00', 12, 'losango'), zIndexOffset: 800 });
    dica(e.marcador, e.texto);
    enderecos.push(e);
    grupoEnderecos.addLayer(e.marcador);
    tratamento.enderecos.push({ id: e.id, lat: latlng[0], lng: latlng[1], texto: e.texto });
    return enderecos.length;
  });

  function limparEnderecos() {
    grupoEnderecos && grupoEnderecos.clearLayers();
    enderecos.length = 0;
    exibicao.endereco = null;
    return true;
  }
  // removerEnderecos(): the candidates dropped (the treatment is over).
  M.registrar('removerEnderecos', limparEnderecos);

  // esconderEnderecos(), esconderPontos(): every candidate off the map (they stay, for
  // destacarEndereco while the treatment lasts).
  function esconderEnderecos() {
    for (const e of enderecos) if (grupoEnderecos.hasLayer(e.marcador)) grupoEnderecos.removeLayer(e.marcador);
    exibicao.endereco = null;
    return true;
  }
  M.registrar('esconderEnderecos', esconderEnderecos);
  M.registrar('esconderPontos', esconderEnderecos);

  // destacarEndereco(id, n): the service's candidates shown, the n-th larger with its text open.
  M.registrar('destacarEndereco', (id, n) => {
    const alvo = { id: Number(id), n: Number(n) };
    let achou = null;
    for (const e of enderecos) {
      if (e.id !== alvo.id) continue;
      const este = e.n === alvo.n;
      e.marcador.setIcon(icone(este ? '#d50000' : '#ff8c00', este ? 18 : 12, 'losango'));
      if (!grupoEnderecos.hasLayer(e.marcador)) grupoEnderecos.addLayer(e.marcador);
      if (este) achou = e;
    }
    exibicao.endereco = alvo;
    if (!achou) return false;
    achou.marcador.openTooltip();
    M.mapa().panTo(achou.marcador.getLatLng(), { animate: false });
    return true;
  });

  // ------------------------------------------------------------------ the services shown

  // esconderClientes(): every service off the map (they stay, for mostrarCliente and openInfo).
  M.registrar('esconderClientes', () => {
    exibicao.cliente = null;
    for (const k of clientes) exibirCliente(k, false);
    return true;
  });

  // mostrarCliente(id, colour): the service shown in the colour ("green" inside its sector,
  // "red" outside).
  M.registrar('mostrarCliente', (id, cor) => {
    const k = cliente(id);
    exibicao.cores[String(Number(id))] = String(cor);
    if (!k) return false;
    k.cor = String(cor);
    exibirCliente(k, true);
    desenharCliente(k);
    return true;
  });

  // ocultarCliente(id): the service off the map (left out, or moved to another sector).
  M.registrar('ocultarCliente', (id) => {
    tratamento.ocultos.push(Number(id));
    const k = cliente(id);
    if (k) exibirCliente(k, false);
    return !!k;
  });

  // setorCliente(id, code): the sector a transferred service now belongs to.
  M.registrar('setorCliente', (id, codigo) => {
    const k = cliente(id);
    if (!k) return false;
    k.setor = Number(codigo);
    desenho.clientes[k.id].setor = k.setor;
    k.arrastavel = exibicao.tratando === k.setor;
    return true;
  });

  // openInfo(id): the current service, larger, shown with its balloon open.
  function abrirInfo(k) {
    const anterior = cliente(exibicao.cliente);
    exibicao.cliente = k.id;
    if (anterior && anterior !== k) desenharCliente(anterior);
    exibirCliente(k, true);
    desenharCliente(k);
    return carregarBalao(k).then(() => {
      if (exibicao.cliente !== k.id || !k.visivel) return false;
      k.marcador.openPopup();
      return true;
    });
  }
  M.registrar('openInfo', (id) => {
    const k = cliente(id);
    if (!k) return false;
    return abrirInfo(k);
  });

  // openInfoItinerario(order): the service at that visiting order of the itinerary last shown.
  M.registrar('openInfoItinerario', (ordem) => {
    exibicao.itinerario = Number(ordem);
    const i = estado.itinerarios[estado.atual];
    const k = i ? cliente(i.servicos[Number(ordem) - 1]) : null;
    if (!k) return false;
    return abrirInfo(k);
  });

  // destacarCliente(): no current service.
  M.registrar('destacarCliente', () => {
    const k = cliente(exibicao.cliente);
    exibicao.cliente = null;
    if (k) {
      k.marcador.closePopup();
      desenharCliente(k);
    }
    return true;
  });

  // ------------------------------------------------------------------ sectors

  function rotular(s) {
    const t = [s.nome, s.capacidade].filter((x) => x !== '').join(' ');
    if (s.rotulo) {
      s.poligonos[0].unbindTooltip();
      s.rotulo = null;
    }
    if (t === '' || s.poligonos.length === 0) return;
    const div = document.createElement('div');
    div.className = 'norvale-titulo';
    div.textContent = t;
    // Beneath the marks: a label at the sector's centre must not hide the services there.
    const mapa = M.mapa();
    if (!mapa.getPane('rotulosSetores')) mapa.createPane('rotulosSetores').style.zIndex = 450;
    s.poligonos[0].bindTooltip(div, { permanent: true, direction: 'center', pane: 'rotulosSetores',
      className: 'distribuidor-rotulo', interactive: false });
    s.rotulo = t;
  }
  function pintar(s) {
    const destaque = exibicao.setor && exibicao.setor.codigo === s.codigo;
    for (const p of s.poligonos)
      p.setStyle({
        fillColor: s.preenchimento,
        color: destaque ? '#000' : s.cor,
        weight: destaque ? 3 : 1,
        fillOpacity: destaque ? 0.5 : 0.35,
      });
    if (destaque) for (const p of s.poligonos) p.bringToFront();
  }

  // destacarSetor(code, 0 or 1): the current sector outlined.
  M.registrar('destacarSetor', (codigo, comServicos) => {
    const anterior = exibicao.setor && setores.get(exibicao.setor.codigo);
    exibicao.setor = { codigo: Number(codigo), servicos: Number(comServicos) };
    if (anterior) pintar(anterior);
    const s = setores.get(Number(codigo));
    if (!s) return false;
    pintar(s);
    return true;
  });

  // atualizarSetor(code, capacity text, colour): the sector filled in its capacity's colour and
  // labelled with it (a text that is not a capacity, the sector's name, labels it by name; an
  // empty text keeps the label).
  // atualizarSetor(code, name, null): the sector a service outside its own lies in, named.
  // atualizarSetor(code): the sector back in its own colour, without labels (the itineraries
  // are drawn over it).
  M.registrar('atualizarSetor', (codigo, texto, cor) => {
    const chave = String(Number(codigo));
    const s = setores.get(Number(codigo));
    if (texto === undefined) {
      delete estado.capacidades[chave];
      if (!s) return false;
      s.preenchimento = s.cor;
      s.nome = '';
      s.capacidade = '';
      rotular(s);
      pintar(s);
      return true;
    }
    const t = String(texto);
    if (cor === null || cor === undefined) {
      estado.nomes[chave] = t;
      if (!s) return false;
      s.nome = t;
      rotular(s);
      return true;
    }
    estado.capacidades[chave] = { capacidade: t, cor: String(cor) };
    if (!s) return false;
    s.preenchimento = String(cor);
    if (/%$/.test(t)) s.capacidade = t;
    else if (t !== '') s.nome = t;
    rotular(s);
    pintar(s);
    return true;
  });

  // zoomSetores(): the map fitted to the sectors drawn (while an excess is treated, to that
  // sector and those touching it), else to the services.
  M.registrar('zoomSetores', () => {
    exibicao.zoomSetores++;
    const caixa = L.latLngBounds([]);
    const tratado = exibicao.tratando !== null ? setores.get(exibicao.tratando) : null;
    let alvo = null;
    if (tratado) {
      alvo = L.latLngBounds([]);
      for (const p of tratado.poligonos) alvo.extend(p.getBounds());
    }
    for (const s of setores.values())
      for (const p of s.poligonos) {
        const b = p.getBounds();
        if (!alvo || !alvo.isValid() || alvo.intersects(b)) caixa.extend(b);
      }
    if (!caixa.isValid()) for (const k of clientes) caixa.extend(k.latlng);
    if (!caixa.isValid()) return false;
    const mapa = M.mapa();
    mapa.invalidateSize(false);
    mapa.fitBounds(caixa, { animate: false });
    M.empurrarEstado();
    return true;
  });

  // tratarInconformidade(code): the excess of that sector treated on the map: its services can
  // be dragged onto another sector.
  M.registrar('tratarInconformidade', (codigo) => {
    exibicao.tratando = Number(codigo);
    for (const k of clientes) {
      k.arrastavel = k.setor === exibicao.tratando;
      if (k.visivel) desenharCliente(k);
    }
    return true;
  });
  M.registrar('finalizarTratamento', () => {
    exibicao.tratando = null;
    for (const k of clientes) {
      k.arrastavel = false;
      if (k.visivel) desenharCliente(k);
    }
    return true;
  });

  // arrastarCliente(id, [lat, lng]): a drag of the service's mark ending at that point, through
  // the mark's own drag events (the screen's tests drive it); refused when the mark cannot be
  // dragged. Answers once the screen has answered the move.
  M.registrar('arrastarCliente', (id, p) => {
    const k = cliente(id);
    if (!k || !k.visivel || !k.marcador.dragging || !k.marcador.dragging.enabled()) return false;
    k.marcador.fire('dragstart');
    k.marcador.setLatLng(posicao(p, 'arrastarCliente'));
    k.marcador.fire('dragend');
    return ultimaSoltura.then(() => true);
  });

  // quadros(n): answers after n frames drawn (a capture of the map waits for the fades).
  M.registrar('quadros', (n) => new Promise((resolve) => {
    let falta = Math.max(1, Number(n) || 1);
    const passo = () => (--falta <= 0 ? resolve(true) : requestAnimationFrame(passo));
    requestAnimationFrame(passo);
  }));

  // What is drawn (the screen's tests read it).
  M.registrar('desenhoDistribuidor', () => {
    const visiveis = clientes.filter((k) => k.visivel).map((k) => k.id);
    const arrastaveis = clientes
      .filter((k) => k.visivel && k.marcador.dragging && k.marcador.dragging.enabled())
      .map((k) => k.id);
    const cores = {};
    for (const s of setores.values()) cores[String(s.codigo)] = { cor: s.cor, preenchimento: s.preenchimento,
      rotulo: s.rotulo || '', destaque: !!(exibicao.setor && exibicao.setor.codigo === s.codigo) };
    return Object.assign({}, desenho, { tratamento, exibicao, visiveis, arrastaveis, coresSetores: cores,
      enderecosVisiveis: enderecos.filter((e) => grupoEnderecos.hasLayer(e.marcador)).map((e) => [e.id, e.n]),
      balaoAberto: (() => {
        const k = cliente(exibicao.cliente);
        return k && k.marcador.isPopupOpen() ? k.marcador.getPopup().getElement().textContent : null;
      })() });
  });

  // Reached by the itineraries' part below: the services of a drawn itinerary shown.
  M.distribuidor = { cliente, exibirCliente, desenharCliente, estado };
})();

(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  const D = M.distribuidor;
  const estado = D.estado;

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
  let pintor = null;

  // mostrarItinerario(id, [[lat, lng], ...], [service ids]): a collaborator's itinerary drawn (in
  // place of its earlier line, the one shown outlined) with its services, then measured along the
  // map service's routes and answered to the client's AtualizarItinerario(metres, seconds), -1
  // for both without an answer.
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
    const anterior = linhas[estado.atual];
    if (anterior && estado.atual !== chave) anterior.setStyle({ color: '#64b5f6', weight: 3, opacity: 0.8 });
    // Above the sectors and their labels, beneath the marks.
    const mapa = M.mapa();
    if (!mapa.getPane('itinerariosDistribuidor')) {
      mapa.createPane('itinerariosDistribuidor').style.zIndex = 460;
      pintor = L.canvas({ pane: 'itinerariosDistribuidor' });
    }
    const linha = L.polyline(pontos, { color: '#0d47a1', weight: 5, opacity: 1, renderer: pintor,
      pane: 'itinerariosDistribuidor' });
    c.polylines.push(linha);
    c.grupo.addLayer(linha);
    linhas[chave] = linha;
    estado.atual = chave;
    for (const s of servicos) {
      const k = D.cliente(s);
      if (!k) continue;
      if (k.cor !== 'green' && k.cor !== 'red') k.cor = '#1565c0';
      D.exibirCliente(k, true);
      D.desenharCliente(k);
    }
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
