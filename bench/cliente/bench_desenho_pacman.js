// The map-drawing benchmark's baseline: a page function that does nothing with its arguments.
'use strict';
window.NorvaleMapa.registrar('vazio', () => null);
