/* A sector's and a macro-sector's polygon are read by their owner's key (the GIS editor, passage
   control, the sector screens): without an index on it every polygon read scanned all the
   company's vertices, so showing 500 sectors of 4 areas read the whole table 2,000 times. */
CREATE INDEX IX_SETORES_AREAS_COORDENADAS_0 ON SETORES_AREAS_COORDENADAS (CODIGOAREA);
CREATE INDEX IX_MACROSETORES_COORDENADAS_0 ON MACROSETORES_COORDENADAS (CODIGOMACROSETOR);
COMMIT;
