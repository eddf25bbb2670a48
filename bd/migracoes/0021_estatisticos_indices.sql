/* The statistics reports read a vehicle's unit records of a window and the event rows of each
   record: an index on vehicle, unit and time and one on the events' record keep those lookups
   instead of scans (the events had none: every record scanned them all). */
CREATE INDEX IX_ESTATISTICOS_ZORO_1 ON ESTATISTICOS_ZORO (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA);
CREATE INDEX IX_ESTATISTICOS_ZORO_EVENTOS_0 ON ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO);
COMMIT;
