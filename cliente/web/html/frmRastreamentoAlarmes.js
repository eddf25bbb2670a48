// The alarm monitor's page: the treated alarm as a marker of the "alarmes" layer in its level's
// colour, its balloon (the screen's escaped HTML), and the bounds the screen asks to frame.
'use strict';
(function () {
  const M = window.NorvaleMapa;
  const f = (nome) => M.funcao(nome);
  let limites = null;

  function camada() {
    return M.camada('alarmes');
  }
  M.registrar('clearAlarme', () => {
    f('limparCamada')('alarmes');
    limites = null;
    return true;
  });
  M.registrar('closeInfoWindowAlarmes', () => {
    M.mapa().closePopup();
    return true;
  });
  // An alarm: {id, latlng, cor, title, html}; its circle in the level's colour (the user's) under
  // the marker.
  M.registrar('addAlarme', (alarme) => {
    if (!alarme || typeof alarme !== 'object') throw new Error('addAlarme: alarme esperado');
    const cor = typeof alarme.cor === 'string' && /^#[0-9a-fA-F]{6}$/.test(alarme.cor) ? alarme.cor : '#00ffff';
    f('adicionarMarcadores')('alarmes', [alarme]);
    f('adicionarCirculos')('alarmes', [{ centro: alarme.latlng, raio: 40,
      opcoes: { strokeColor: cor, fillColor: cor, fillOpacity: 0.35, strokeWeight: 2 } }]);
    const p = L.latLng(alarme.latlng.lat, alarme.latlng.lng);
    limites = limites ? limites.extend(p) : L.latLngBounds(p, p);
    return cor;
  });
  M.registrar('showAlarme', (id) => {
    const m = camada().marcadores.get(String(id));
    if (!m) return false;
    M.mapa().setView(m.getLatLng(), Math.max(M.mapa().getZoom(), 15));
    m.openPopup();
    return true;
  });
  // The map framed on what the alarm layer holds.
  M.registrar('atualizarBounds', () => {
    if (!limites) return false;
    M.mapa().fitBounds(limites.pad(0.2));
    return true;
  });
})();
