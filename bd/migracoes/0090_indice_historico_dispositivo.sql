/* The history store asks for a unit's last stored history time when the unit's bookkeeping row has
   none (a unit new to the store, or history written by other means): without this index each such
   question scanned the whole history table, and a fleet of new units made the store crawl. The
   index runs from the newest time down, so the question is one index probe. */
CREATE DESCENDING INDEX IX_RASTREAMENTO_HISTORICO_DISP ON RASTREAMENTO_HISTORICO (CODIGODISPOSITIVO, DATAHORA_GMT);
COMMIT;
