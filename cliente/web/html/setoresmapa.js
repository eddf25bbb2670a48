// What the sector pages share (the sector screen's and the two forecast screens'): a sector is a
// group of polygons in layer "setores" shown or hidden whole, a vehicle a marker in layer
// "veiculos" (a circle in an ignition colour, or the vehicle's own image under imagens/), and
// the functions that show, hide and move them. Every value arrives as JSON; a title is text only.
'use strict';
(function () {
  const M = window.NorvaleMapa;

  function numero(v, nome) {
    if (typeof v !== 'number' || !isFinite(v)) throw new Error(nome + ': número esperado');
    return v;
  }
  function pontos(area, nome) {
    if (!area || !Array.isArray(area.pontos)) throw new Error(nome + ': pontos esperados');
    return area.pontos.map((p, i) => L.latLng(numero(p.lat, nome + '[' + i + '].lat'), numero(p.lng, nome + '[' + i + '].lng')));
  }
  function camadaVeiculos() {
    return M.camada('veiculos');
  }
  // A sector ({grupo, visivel}) on the page or off it.
  function exibir(s, visivel) {
    const g = M.camada('setores').grupo;
    if (visivel && !g.hasLayer(s.grupo)) g.addLayer(s.grupo);
    if (!visivel && g.hasLayer(s.grupo)) g.removeLayer(s.grupo);
    s.visivel = visivel;
  }
  // A vehicle's marker ({id, latlng, icone, iconeWidth, iconeHeight, title}): "gray", "green" and
  // "red" (or none) are circles of that colour, any other icon the vehicle's own image.
  function marcadorVeiculo(v) {
    const pos = L.latLng(numero(v.latlng && v.latlng.lat, 'lat'), numero(v.latlng && v.latlng.lng, 'lng'));
    const icone = typeof v.icone === 'string' ? v.icone : '';
    let m;
    if (icone === '' || icone === 'gray' || icone === 'green' || icone === 'red') {
      m = L.circleMarker(pos, { radius: 6, color: '#202020', weight: 1, fillColor: icone || 'gray', fillOpacity: 0.9 });
    } else {
      const w = Number(v.iconeWidth) || 32;
      const h = Number(v.iconeHeight) || 32;
      m = L.marker(pos, { icon: L.icon({ iconUrl: 'imagens/' + encodeURIComponent(icone) + '.png', iconSize: [w, h], iconAnchor: [w / 2, h / 2] }) });
    }
    const titulo = v.title === undefined || v.title === null ? '' : String(v.title);
    if (titulo !== '') {
      m.bindTooltip(() => {
        const div = document.createElement('div');
        div.className = 'norvale-titulo';
        div.textContent = titulo;
        return div;
      });
    }
    m.norvale = v;
    return m;
  }
  // mostrarSetor and esconderSetor over the page's sectors (code -> sector), and the vehicles'
  // show and hide under the page's own names, and atualizarVeiculo ({lat, lng}).
  function registrarComuns(setores, mostrarVeiculo, esconderVeiculo) {
    const visibilidade = (visivel) => (codigo) => {
      const s = setores.get(numero(codigo, 'codigo'));
      if (!s) return false;
      exibir(s, visivel);
      return true;
    };
    M.registrar('mostrarSetor', visibilidade(true));
    M.registrar('esconderSetor', visibilidade(false));
    const veiculo = (mostrar) => (id) => {
      const m = camadaVeiculos().marcadores.get(String(id));
      if (!m) return false;
      if (mostrar) camadaVeiculos().grupo.addLayer(m);
      else camadaVeiculos().grupo.removeLayer(m);
      return true;
    };
    M.registrar(mostrarVeiculo, veiculo(true));
    M.registrar(esconderVeiculo, veiculo(false));
    M.registrar('atualizarVeiculo', (id, pos) => {
      const m = camadaVeiculos().marcadores.get(String(id));
      if (!m) return false;
      m.setLatLng([numero(pos && pos.lat, 'lat'), numero(pos && pos.lng, 'lng')]);
      return true;
    });
  }

  // A vehicle marker's balloon: the screen's HTML for the vehicle (its values escaped there), asked
  // when the marker is clicked; aoPedir hears which vehicle was asked.
  function balaoVeiculo(m, id, aoPedir) {
    m.bindPopup('');
    m.on('click', () => {
      if (aoPedir) aoPedir(id);
      if (M.external && M.external.GetInfoVeiculo) {
        M.external.GetInfoVeiculo(id).then(
          (h) => m.setPopupContent(typeof h === 'string' ? h : ''),
          (e) => console.error('GetInfoVeiculo: ' + e.message));
      }
    });
  }
  M.setoresMapa = { numero, pontos, exibir, marcadorVeiculo, registrarComuns, balaoVeiculo };
})();
