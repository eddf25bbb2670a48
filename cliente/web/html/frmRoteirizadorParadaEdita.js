// The stop editor's page: the stop (layer "parada"), its routing position (draggable: the new
// position goes to the client's ReposicionarPonto) and the address found by the search (layer
// "endereco"). The client calls "botao" with {plotCli: [lat, lng, latR, lngR] | "remove"} or
// {z, c: [lat, lng]}, and "marker" with {lat, lng} or "remove".
'use strict';
(function () {
  const M = window.NorvaleMapa;
  let parada = null;
  let roteirizacao = null;
  let endereco = null;
  const finito = (v) => typeof v === 'number' && isFinite(v);

  function remover(m) {
    if (m) M.mapa().removeLayer(m);
    return null;
  }

  M.registrar('botao', (args) => {
    if (!args || typeof args !== 'object') throw new Error('botao: objeto esperado');
    if (args.plotCli === 'remove') {
      parada = remover(parada);
      roteirizacao = remover(roteirizacao);
    } else if (Array.isArray(args.plotCli)) {
      const [la, ln, laR, lnR] = args.plotCli.map(Number);
      if (![la, ln, laR, lnR].every(finito)) throw new Error('plotCli: quatro números esperados');
      parada = remover(parada);
      roteirizacao = remover(roteirizacao);
      parada = L.circleMarker([la, ln], { radius: 8, color: '#1e9e4a', fillOpacity: 0.8 }).addTo(M.mapa());
      roteirizacao = L.marker([laR, lnR], { draggable: true, title: 'Roteirização' }).addTo(M.mapa());
      roteirizacao.on('dragend', () => {
        const p = roteirizacao.getLatLng();
        if (M.external && M.external.ReposicionarPonto)
          M.external.ReposicionarPonto(String(p.lat), String(p.lng)).catch((e) => console.error(e.message));
      });
      M.mapa().setView([la, ln], Math.max(M.mapa().getZoom(), 15), { animate: false });
    }
    if (Array.isArray(args.c)) {
      const [la, ln] = args.c.map(Number);
      const z = Number(args.z);
      if (finito(la) && finito(ln)) M.mapa().setView([la, ln], finito(z) ? z : M.mapa().getZoom(), { animate: false });
    }
    M.empurrarEstado();
    return true;
  });

  M.registrar('marker', (arg) => {
    endereco = remover(endereco);
    if (arg === 'remove' || arg === null || arg === undefined) return true;
    const la = Number(arg.lat);
    const ln = Number(arg.lng);
    if (!finito(la) || !finito(ln)) throw new Error('marker: posição esperada');
    endereco = L.circleMarker([la, ln], { radius: 6, color: '#d23a2a', fillOpacity: 0.9 }).addTo(M.mapa());
    M.mapa().setView([la, ln], Math.max(M.mapa().getZoom(), 15), { animate: false });
    return true;
  });

  // What is drawn, for the client's tests.
  M.registrar('estadoParada', () => {
    const pos = (m) => (m ? [m.getLatLng().lat, m.getLatLng().lng] : null);
    const c = M.mapa().getCenter();
    return { parada: pos(parada), roteirizacao: pos(roteirizacao), endereco: pos(endereco), zoom: M.mapa().getZoom(),
             centro: [c.lat, c.lng] };
  });
})();
