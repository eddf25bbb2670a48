// The leg scripts of the route pages (the route map and the route calculation window): encoded
// polylines, the route search of one leg through the bridge and the leg text the client reads,
// the joining of two steps' polylines and the cut of a step at a distance along it.
//
// A leg text lists steps, each ended by "@#$@", fields separated by "#@$#": instruction, kind,
// whole metres, whole seconds, latitude, longitude, polyline, levels. A step's polyline runs from
// its position to the next step's (the last step's is its own point), one level character per
// vertex.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const R = {};
  M.rotas = R;

  // ------------------------------------------------------------------ encoded polylines

  R.codificar = (pontos) => {
    let r = '';
    let lat0 = 0;
    let lng0 = 0;
    const valor = (v) => {
      let n = v < 0 ? ~(v << 1) : v << 1;
      while (n >= 0x20) {
        r += String.fromCharCode((0x20 | (n & 0x1f)) + 63);
        n >>= 5;
      }
      r += String.fromCharCode(n + 63);
    };
    for (const [lat, lng] of pontos) {
      const a = Math.round(lat * 1e5);
      const b = Math.round(lng * 1e5);
      valor(a - lat0);
      valor(b - lng0);
      lat0 = a;
      lng0 = b;
    }
    return r;
  };
  R.decodificar = (texto) => {
    const r = [];
    let i = 0;
    let lat = 0;
    let lng = 0;
    const valor = () => {
      let n = 0;
      let deslocamento = 0;
      let b;
      do {
        if (i >= texto.length) throw new Error('polyline incompleta');
        b = texto.charCodeAt(i++) - 63;
        n |= (b & 0x1f) << deslocamento;
        deslocamento += 5;
      } while (b >= 0x20);
      return n & 1 ? ~(n >> 1) : n >> 1;
    };
    while (i < texto.length) {
      lat += valor();
      lng += valor();
      r.push([lat / 1e5, lng / 1e5]);
    }
    return r;
  };
  const nivel = (n) => 'B'.repeat(Math.max(0, n));

  // Metres between two [lat, lng] on the sphere.
  R.metros = (a, b) => {
    const rad = Math.PI / 180;
    const dLat = (b[0] - a[0]) * rad;
    const dLng = (b[1] - a[1]) * rad;
    const h = Math.sin(dLat / 2) ** 2 + Math.cos(a[0] * rad) * Math.cos(b[0] * rad) * Math.sin(dLng / 2) ** 2;
    return 2 * 6371000 * Math.asin(Math.min(1, Math.sqrt(h)));
  };

  // ------------------------------------------------------------------ a leg

  // The map service's route as the bridge hands it on (its positions corrected): the four bare
  // position names quoted, then read as JSON. Any step without its instruction, kind, metres or
  // seconds, or with a number that is not finite, makes the whole leg unreadable (null).
  R.lerRota = (texto, tipoMapa) => {
    if (typeof texto !== 'string' || texto === '' || texto === 'null') return null;
    let passos;
    try {
      passos = JSON.parse(texto.replace(/([{,]\s*)(latS|lonS|latV|lonV)\s*:/g, '$1"$2":'));
    } catch (e) {
      return null;
    }
    if (!Array.isArray(passos) || passos.length === 0) return null;
    const finito = (v) => typeof v === 'number' && isFinite(v);
    const r = [];
    for (const p of passos) {
      if (!p || typeof p !== 'object' || typeof p.instrucao !== 'string' || typeof p.tipo !== 'string' ||
          !finito(p.metros) || !finito(p.segundos))
        return null;
      const lat = tipoMapa === 'S' ? p.latS : p.latV;
      const lng = tipoMapa === 'S' ? p.lonS : p.lonV;
      if (!finito(lat) || !finito(lng)) return null;
      r.push({ instrucao: p.instrucao, tipo: p.tipo, metros: Math.round(p.metros), segundos: Math.round(p.segundos),
               lat, lng });
    }
    return r;
  };

  // The leg text of the steps (the separators taken out of the texts).
  R.textoTrecho = (passos) => {
    const limpo = (t) => String(t).split('#@$#').join(' ').split('@#$@').join(' ');
    return passos.map((p, i) => {
      const fim = passos[i + 1] || p;
      const linha = fim === p ? [[p.lat, p.lng]] : [[p.lat, p.lng], [fim.lat, fim.lng]];
      return [limpo(p.instrucao), limpo(p.tipo), p.metros, p.segundos, p.lat, p.lng, R.codificar(linha),
              nivel(linha.length)].join('#@$#') + '@#$@';
    }).join('');
  };

  // The runs' requests, in order: [from, to] stop indexes.
  R.pedidos = [];

  // One leg between the routing positions a and b ([lat, lng]) of the stops i and k: the bridge's
  // route search, then the leg to the client's ReceberRoteirizacao(i, execucao, trecho, text), the
  // run's number given back where the next stop's index went (the client never read it). An
  // answer that does not read calls nothing back (the client's run then ends at its time-out).
  M.registrar('roteirizar', (i, k, trecho, a, b, execucao) => {
    R.pedidos.push([i, k]);
    if (!Array.isArray(a) || !Array.isArray(b)) throw new Error('roteirizar: posições [lat, lng] esperadas');
    if (!M.external || !M.external.BuscarRota) return false;
    const tipo = M.funcao('estado')().tipo;
    M.external.BuscarRota(String(a[0]), String(a[1]), String(b[0]), String(b[1]), tipo).then((texto) => {
      const passos = R.lerRota(texto, tipo);
      if (!passos) return;
      M.external.ReceberRoteirizacao(i, execucao === undefined ? k : execucao, trecho, R.textoTrecho(passos));
    }, (e) => console.error('roteirizar: ' + e.message));
    return true;
  });
  M.registrar('pedidosRoteirizacao', () => R.pedidos.slice());
  M.registrar('trechoDaRota', (texto, tipoMapa) => {
    const passos = R.lerRota(texto, tipoMapa === 'S' ? 'S' : 'V');
    return passos ? R.textoTrecho(passos) : null;
  });

  // A route's length and time for the calculation window: "metres;seconds", the sums of its
  // steps' "metros" and "segundos" in whole numbers; null when the route does not read.
  R.resumo = (texto, tipo) => {
    const passos = R.lerRota(texto, tipo);
    if (!passos || passos.length === 0) return null;
    let metros = 0;
    let segundos = 0;
    for (const p of passos) {
      metros += Number(p.metros);
      segundos += Number(p.segundos);
    }
    if (!Number.isFinite(metros) || !Number.isFinite(segundos)) return null;
    return Math.round(metros) + ';' + Math.round(segundos);
  };
  M.registrar('resumoDaRota', (texto) => R.resumo(texto, 'V'));

  // One pair of the calculation window's matrix: the bridge's route search between a and b
  // ([lat, lng]), answered to ReceberResumoRoteirizacao(codigo, proximoCodigo, "metres;seconds"),
  // or "erro:<text>" when the search fails or its route does not read.
  M.registrar('roteirizarResumo', (codigo, proximoCodigo, a, b) => {
    if (!Array.isArray(a) || !Array.isArray(b)) throw new Error('roteirizarResumo: posições [lat, lng] esperadas');
    if (!M.external || !M.external.BuscarRota || !M.external.ReceberResumoRoteirizacao) return false;
    const estado = M.funcao('estado');
    const tipo = (estado && estado().tipo) || 'V';
    const responder = (texto) => M.external.ReceberResumoRoteirizacao(codigo, proximoCodigo, texto);
    M.external.BuscarRota(String(a[0]), String(a[1]), String(b[0]), String(b[1]), tipo).then((texto) => {
      const r = R.resumo(texto, tipo);
      responder(r === null ? 'erro:a rota do trecho não pôde ser lida' : r);
    }, (e) => responder('erro:' + (e && e.message ? e.message : String(e))));
    return true;
  });

  // Two steps' polylines ({points, levels} each) joined into one: "polyline;levels".
  M.registrar('unirPolylines', (a, b) => {
    const pa = R.decodificar(String(a && a.points || ''));
    const pb = R.decodificar(String(b && b.points || ''));
    // The second starts where the first ends: that vertex once.
    if (pa.length && pb.length && pa[pa.length - 1][0] === pb[0][0] && pa[pa.length - 1][1] === pb[0][1]) pb.shift();
    const todos = pa.concat(pb);
    return R.codificar(todos) + ';' + nivel(todos.length);
  });

  // The cut of a polyline at `metros` from its start: "lat;lng;km before;km after;polyline
  // before;levels before;polyline after;levels after".
  R.cortar = (polyline, metros) => {
    const pts = R.decodificar(String(polyline || ''));
    if (pts.length === 0) throw new Error('passo sem polyline');
    let total = 0;
    for (let i = 1; i < pts.length; i++) total += R.metros(pts[i - 1], pts[i]);
    let resto = Math.max(0, Math.min(Number(metros) || 0, total));
    let corte = pts[0];
    let indice = 1;
    for (; indice < pts.length; indice++) {
      const d = R.metros(pts[indice - 1], pts[indice]);
      if (resto <= d) {
        const t = d > 0 ? resto / d : 0;
        const a = pts[indice - 1];
        const b = pts[indice];
        corte = [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t];
        break;
      }
      resto -= d;
    }
    if (indice >= pts.length) {
      corte = pts[pts.length - 1];
      indice = pts.length - 1;
    }
    const antes = pts.slice(0, indice).concat([corte]);
    const depois = [corte].concat(pts.slice(indice));
    let kmAntes = 0;
    for (let i = 1; i < antes.length; i++) kmAntes += R.metros(antes[i - 1], antes[i]);
    kmAntes /= 1000;
    const kmDepois = Math.max(0, total / 1000 - kmAntes);
    const seisCasas = (v) => Math.round(v * 1e6) / 1e6;
    return [seisCasas(corte[0]), seisCasas(corte[1]), seisCasas(kmAntes), seisCasas(kmDepois), R.codificar(antes),
            nivel(antes.length), R.codificar(depois), nivel(depois.length)].join(';');
  };
})();
