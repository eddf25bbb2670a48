/* Route optimisation reads the cached distances of a request's points by their origin codes in one
   query: an index on the origin keeps that a lookup per point instead of a scan of the cache. */
CREATE INDEX IX_ROTERIZACAO_DISTANCIA_0 ON ROTERIZACAO_DISTANCIA (CODIGO_ORIGEM);
COMMIT;
