// bench_paginas_partida's marks: put after each script of a page, it notes when the script before
// it has run, and when the page's DOMContentLoaded handlers before and after it begin.
(function () {
  const marcas = (window.NORVALE_MARCAS = window.NORVALE_MARCAS || []);
  const antes = document.currentScript.previousElementSibling;
  const nome = antes && antes.src ? antes.src.replace(/^.*\//, '') : 'inicio';
  marcas.push(['script ' + nome + ' executado', performance.now()]);
  document.addEventListener('DOMContentLoaded', () => marcas.push(['DOMContentLoaded depois de ' + nome, performance.now()]));
})();
