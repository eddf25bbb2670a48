/* The road-distance cache keeps a pair's distance in km: a whole-number column cut every learnt
   pair to the kilometre (4.1 km read back as 4), and the route search then ordered the stops by
   the cut distances. The pairs stored so far keep their whole kilometres. */
ALTER TABLE ROTERIZACAO_DISTANCIA ALTER COLUMN DISTANCIA TYPE DOUBLE PRECISION;
COMMIT;
