/* A periodic position is one unit's report at one GMT time. The store inserts with
   UPDATE OR INSERT ... MATCHING (CODIGODISPOSITIVO, DATAHORA_GMT), so that a position the broker
   delivers again after a crash of the store lands on its first row instead of a second one; the
   unique index makes the match a key look-up and refuses a second row from any other writer.
   Copies already in the buffer are removed first (the oldest row of each position stays). */
DELETE FROM RASTREAMENTO_PERIODICO_TEMP T
 WHERE EXISTS (SELECT 1 FROM RASTREAMENTO_PERIODICO_TEMP O
                WHERE O.CODIGODISPOSITIVO = T.CODIGODISPOSITIVO AND O.DATAHORA_GMT = T.DATAHORA_GMT
                  AND O.CODIGO < T.CODIGO);
COMMIT;
CREATE UNIQUE INDEX UQ_RASTREAMENTO_PERIODICO_TEMP ON RASTREAMENTO_PERIODICO_TEMP (CODIGODISPOSITIVO, DATAHORA_GMT);
