/* The visit reports read the areas of the places they check, and for each area row ask for its
   place's first area. Without these indexes Firebird walked the whole area table in key order for
   every row: at 20,000 customers a request for a few hundred places took over 100 s (370 million
   fetches) and ran into the call's time-out. With them each question is an index probe. */
CREATE INDEX IX_CLIENTES_AREAS_0 ON CLIENTES_AREAS (CODIGOCLIENTE, CODIGO);
CREATE INDEX IX_REFERENCIAS_AREAS_0 ON REFERENCIAS_AREAS (CODIGOREFERENCIA, CODIGO);
COMMIT;
